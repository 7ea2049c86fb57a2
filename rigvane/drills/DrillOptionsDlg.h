// CDrillOptionsDlg ("Drill Options"): the drill's options page of the machine setup wizard. On
// top of the three choices of every options page (position input, control output, sensor input;
// "Hublen", "None" and "DO1" when the file names none) it says whether the rig has a secondary
// boom and a swing boom (the drill record's flags). Leaving it writes the choices and the flags
// and, for the hub's sensor or position input (never with sensor input "DO1"), points the sensor
// hub at the file's hub record or the default address with ports 3000 and 3001. Next rebuilds the
// pages behind it and skips the swing-boom page for a rig without a swing boom.
#pragma once

#include "platform/mfc/Controls.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <cstdint>
#include <functional>

class CDrillOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CDrillOptionsDlg)
public:
  static constexpr UINT IDD = 13214;
  static constexpr UINT kSecondaryBoom = 14858, kSwingBoom = 14822;
  static constexpr UINT kPositionLabel = 14533, kSensorLabel = 14625, kControlLabel = 14261;
  static constexpr std::uint16_t kHubTcpPort = 3000, kHubUdpPort = 3001;

  // Where the sensor hub is told its address and ports (the process's hub by default).
  using HubConnector = std::function<void(const CString& address, std::uint16_t tcp, std::uint16_t udp)>;

  CDrillOptionsDlg();
  ~CDrillOptionsDlg() override;

  void SetHubConnector(HubConnector connector) { m_connectHub = std::move(connector); }
  // The pages around the swing-boom page, set by the drill's setup-page list.
  void SetSwingNeighbours(CRigvanePage* before, CRigvanePage* after)
  {
    m_beforeSwing = before;
    m_afterSwing = after;
  }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  virtual void OnSelectControlType();

protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

private:
  void ConnectHub();

  CButton m_secondaryBoom, m_swingBoom;
  CRigvanePage* m_beforeSwing = nullptr; // not owned
  CRigvanePage* m_afterSwing = nullptr;  // not owned
  HubConnector m_connectHub;
};
