// CSorvikTXSetupDlg: the dialog in which the project's laser transmitters are set up for the
// laser-augmented receiver. Two pages: "Transmitters", the list of known transmitters with
// their calibration data, and "Channel", the four channels with the transmitter, control point
// and height used on each. The pages and the dialogs they open edit the project's station list in
// place and raise the flags below; OK sends the setup to the receiver when the stations changed,
// Cancel puts back the list saved at opening and, when the receiver was sent a setup meanwhile,
// sends it the restored one.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/TabbedDialogs.h"
#include "project/SorvikTransmitterParams.h"

#include <memory>
#include <vector>

class CpzGPS;
class CSorvikChannelSetupTabDlg;
class CSorvikReceiverParams;
class CSorvikTxSetupTabDlg;

class CSorvikTXSetupDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15089;
  static constexpr UINT kTabs = 16337;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  // Started by the pages while the transmitter link may open a handheld's Bluetooth port.
  static constexpr UINT_PTR kBluetoothTimer = 19;

  CSorvikTXSetupDlg(CpzGPS* receiver, CSorvikReceiverParams* receiverSettings, CWnd* parent = nullptr);
  ~CSorvikTXSetupDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Sends the setup to the receiver (never opens the receiver's link): true on success; a
  // simulator succeeds at once, a receiver that is not connected fails.
  bool Upload();

  CpzGPS* Receiver() const { return m_pReceiver; }
  CSorvikReceiverParams* ReceiverSettings() const { return m_pReceiverSettings; }
  CSorvikTxSetupTabDlg* TransmittersPage() const { return m_pTransmittersPage.get(); }
  CSorvikChannelSetupTabDlg* ChannelPage() const { return m_pChannelPage.get(); }
  VU21TabbedDialogs& Tabs() { return m_tabs; }
  // The pause between an upload on OK and closing (250 ms).
  void SetClosePause(DWORD ms) { m_closePauseMs = ms; }

  // The project's station list changed: OK uploads.
  bool m_bStationChanged = false;
  // The next receiver configuration also sends the transmitter stations.
  bool m_bUploadTransmitters = false;
  // The receiver was sent a configuration since the dialog opened: Cancel uploads the restored list.
  bool m_bReceiverChanged = false;
  // The transmitter's serial port, chosen on the "Transmitters" page.
  int m_nTransmitterPort = 1;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CpzGPS* m_pReceiver;
  CSorvikReceiverParams* m_pReceiverSettings;
  VU21TabbedDialogs m_tabs;
  std::vector<CSorvikTransmitterParams> m_savedStations;
  std::unique_ptr<CSorvikTxSetupTabDlg> m_pTransmittersPage;
  std::unique_ptr<CSorvikChannelSetupTabDlg> m_pChannelPage;
  DWORD m_closePauseMs = 250;
};
