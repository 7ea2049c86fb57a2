// gen_exp::CWPExportSettingsDlg: the generic export's own page (dialog 5002, "Export Settings"):
// the target file (chosen with "Browse", which also chooses the format), the fields to export
// and the headings and UTC options. Its values reach the query object through Serialise only.
#pragma once

#include "nimqext/WizardPage.h"
#include "nimqext_plugins/holtrem/ExportSettingsControls.h"

namespace gen_exp {

class HoltremQueryObject;

class CWPExportSettingsDlg : public nimq_ext::CWizardPage {
public:
  CWPExportSettingsDlg();
  ~CWPExportSettingsDlg() override;

  CString GetTitle() override;
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Leaving the page (Next, which Execute presses, or Back) stores its values in the query
  // object first.
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  ExportSettingsControls& Controls() { return m_controls; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnBrowse();
  void OnSelectAll();
  void OnSelectNone();
  void OnFieldChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  HoltremQueryObject* Object() const;
  void UpdateExecuteButtons();

  ExportSettingsControls m_controls;
};

} // namespace gen_exp
