// act_rpt::CWPExportSettingsDlg: the activities and delays report's own page (dialog 5002,
// "Export settings"): the target file (chosen with "Browse") and the two export options, column
// headings and times in UTC. Its values reach the query object through Serialise only.
#pragma once

#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/TargetFilePage.h"

namespace act_rpt {

class FenwarQueryObject;

class CWPExportSettingsDlg : public nimq_ext::CWizardPage {
public:
  CWPExportSettingsDlg();
  ~CWPExportSettingsDlg() override;

  CString GetTitle() override;
  // With a window: the controls' values taken, then no format, no file, both boxes clear.
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Leaving the page (Next, which Execute presses, or Back) stores its values in the query
  // object first.
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // The save dialog "Browse" shows (the framework's unless a test gives its own).
  void SetFileChooser(SaveFileChooser choose) { m_choose = std::move(choose); }
  // The page's chosen format and file (shown in the file box).
  int FormatIndex() const { return m_formatIndex; }
  const CString& FileName() const { return m_fileName; }

protected:
  void OnBrowse();
  DECLARE_MESSAGE_MAP()

private:
  FenwarQueryObject* Object() const;
  void ShowFile();
  // Execute and Save are offered once a file is chosen.
  void UpdateExecuteButtons();
  // Headings belong to the line formats: the box is off while the chosen format writes XML.
  void EnableHeadingsBox();

  int m_formatIndex = -1;
  CString m_fileName;
  SaveFileChooser m_choose = ShowSaveFileDialog;
};

} // namespace act_rpt
