// act_rpt::CWPExportSettingsDlg: the activities and delays report's own page (dialog 5002,
// "Export settings"): the target file (chosen with "Browse") and the two export options, column
// headings and times in UTC. Its values reach the query object through Serialise only.
#pragma once

#include "nimqext_plugins/common/SettingsPage.h"

namespace act_rpt {

class FenwarQueryObject;

class CWPExportSettingsDlg : public CPluginSettingsPage<FenwarQueryObject> {
public:
  CWPExportSettingsDlg();
  ~CWPExportSettingsDlg() override;

  // The page's chosen format and file (shown in the file box).
  int FormatIndex() const { return m_formatIndex; }
  const CString& FileName() const { return m_fileName; }

protected:
  // The controls' values taken, then no format, no file, both boxes clear.
  void ResetControls() override;
  void LoadControls(FenwarQueryObject& object) override;
  void SaveControls(FenwarQueryObject& object) override;
  // Execute and Save are offered once a file is chosen.
  void UpdateExecuteButtons() override;
  void OnBrowse();
  DECLARE_MESSAGE_MAP()

private:
  void ShowFile();
  // Headings belong to the line formats: the box is off while the chosen format writes XML.
  void EnableHeadingsBox();

  int m_formatIndex = -1;
  CString m_fileName;
};

} // namespace act_rpt
