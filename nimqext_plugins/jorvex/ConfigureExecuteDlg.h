// mst_rpt::CWPConfigureExecuteDlg: the machine status report's own page (dialog 5001, "Configure
// & Execute"): the target file (chosen with "Browse"), the idle trigger in seconds and the
// heading and UTC options. Its values reach the query object through Serialise only.
#pragma once

#include "nimqext_plugins/common/SettingsPage.h"
#include "nimqext_plugins/jorvex/ConfigurePageControls.h"

namespace mst_rpt {

class JorvexQueryObject;

class CWPConfigureExecuteDlg : public CPluginSettingsPage<JorvexQueryObject> {
public:
  CWPConfigureExecuteDlg();
  ~CWPConfigureExecuteDlg() override;

  const ConfigurePageControls& Controls() const { return m_controls; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void InitialiseControls() override;
  void ResetControls() override;
  void LoadControls(JorvexQueryObject& object) override;
  void SaveControls(JorvexQueryObject& object) override;
  void UpdateExecuteButtons() override;
  void OnBrowse();
  void OnValueChanged();
  DECLARE_MESSAGE_MAP()

private:
  ConfigurePageControls m_controls;
};

} // namespace mst_rpt
