// gra_rpt::CWPConfigureExecuteDlg: the grading report's own page (dialog 5001, "Configure &
// Execute"): the target file (chosen with "Browse"), the reference surface from the project's
// surfaces, the tolerance, offset, pass counts, idle and speed triggers, the cell size and the
// UTC option. Its values reach the query object through Serialise only.
#pragma once

#include "nimqext_plugins/common/SettingsPage.h"
#include "nimqext_plugins/duskel/ConfigurePageControls.h"

namespace gra_rpt {

class DuskelQueryObject;

class CWPConfigureExecuteDlg : public CPluginSettingsPage<DuskelQueryObject> {
public:
  CWPConfigureExecuteDlg();
  ~CWPConfigureExecuteDlg() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitialiseControls() override;
  void ResetControls() override;
  void LoadControls(DuskelQueryObject& object) override;
  void SaveControls(DuskelQueryObject& object) override;
  void UpdateExecuteButtons() override;
  void OnBrowse();
  void OnValueChanged();
  void OnSurfaceChanged(NMHDR* header, LRESULT* result);
  void OnColumnClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  ConfigurePageControls m_controls;
};

} // namespace gra_rpt
