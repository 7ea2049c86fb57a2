// gen_exp::CWPExportSettingsDlg: the generic export's own page (dialog 5002, "Export Settings"):
// the target file (chosen with "Browse", which also chooses the format), the fields to export
// and the headings and UTC options. Its values reach the query object through Serialise only.
#pragma once

#include "nimqext_plugins/common/SettingsPage.h"
#include "nimqext_plugins/holtrem/ExportSettingsControls.h"

namespace gen_exp {

class HoltremQueryObject;

class CWPExportSettingsDlg : public CPluginSettingsPage<HoltremQueryObject> {
public:
  CWPExportSettingsDlg();
  ~CWPExportSettingsDlg() override;

  ExportSettingsControls& Controls() { return m_controls; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitialiseControls() override;
  void ResetControls() override;
  void LoadControls(HoltremQueryObject& object) override;
  void SaveControls(HoltremQueryObject& object) override;
  void UpdateExecuteButtons() override;
  void OnBrowse();
  void OnSelectAll();
  void OnSelectNone();
  void OnFieldChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  ExportSettingsControls m_controls;
};

} // namespace gen_exp
