// gra_rpt::CWPConfigureExecuteDlg: the grading report's own page (dialog 5001, "Configure &
// Execute"): the target file (chosen with "Browse"), the reference surface from the project's
// surfaces, the tolerance, offset, pass counts, idle and speed triggers, the cell size and the
// UTC option. Its values reach the query object through Serialise only.
#pragma once

#include "nimqext/WizardPage.h"
#include "nimqext_plugins/duskel/GradingPageValues.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DataExchange.h"

#include <vector>

namespace gra_rpt {

class DuskelQueryObject;

class CWPConfigureExecuteDlg : public nimq_ext::CWizardPage {
public:
  CWPConfigureExecuteDlg();
  ~CWPConfigureExecuteDlg() override;

  CString GetTitle() override;
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnBrowse();
  void OnValueChanged();
  void OnSurfaceChanged(NMHDR* header, LRESULT* result);
  void OnColumnClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  DuskelQueryObject* Object() const;
  void FillSurfaceList();
  void ShowValues(const DuskelQueryObject& object);
  int SelectedEntry() const;
  void UpdateExecuteButtons();

  CListCtrl m_surfaces;
  CVerticalDistanceEdit m_tolerance;
  CVerticalDistanceEdit m_offset;
  CIntegerEdit m_passCounts;
  CRealEdit m_idleSeconds;
  CRealEdit m_speedTrigger;
  CHorizontalDistanceEdit m_cellSize;
  std::vector<SurfaceEntry> m_entries;
  int m_sortColumn = -1;
  int m_formatIndex = -1;
  CString m_fileName;
};

} // namespace gra_rpt
