// mst_rpt::CWPConfigureExecuteDlg: the machine status report's own page (dialog 5001, "Configure
// & Execute"): the target file (chosen with "Browse"), the idle trigger in seconds and the
// heading and UTC options. Its values reach the query object through Serialise only.
#pragma once

#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/TargetFilePage.h"
#include "nimqext_plugins/jorvex/ConfigurePageControls.h"

namespace mst_rpt {

class JorvexQueryObject;

class CWPConfigureExecuteDlg : public nimq_ext::CWizardPage {
public:
  CWPConfigureExecuteDlg();
  ~CWPConfigureExecuteDlg() override;

  CString GetTitle() override;
  void ResetState() override;
  bool Serialise(bool load) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Leaving the page (Next, which Execute presses, or Back) stores its values in the query
  // object first.
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // The save dialog "Browse" shows (the framework's unless a test gives its own).
  void SetFileChooser(SaveFileChooser chooser) { m_chooser = std::move(chooser); }
  const ConfigurePageControls& Controls() const { return m_controls; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnBrowse();
  void OnValueChanged();
  DECLARE_MESSAGE_MAP()

private:
  JorvexQueryObject* Object() const;
  void UpdateExecuteButtons();

  ConfigurePageControls m_controls;
  SaveFileChooser m_chooser = ShowSaveFileDialog;
  // While the page fills its controls: the edit's change notices then come from the filling.
  bool m_showing = false;
};

} // namespace mst_rpt
