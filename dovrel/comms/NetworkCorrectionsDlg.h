// CNetworkCorrectionsDlg: edits the settings of a network correction link (an XMLIPModem record):
// the modem's cellular settings, the NTRIP user and password, the network type and the mount
// point, which the user picks from a list fetched from the caster; a status tab shows the link's
// state once a second.
//
// Receiver mode (a GNSS receiver, no client) sets up and asks the receiver's own modem; client
// mode (a correction client) fetches the mount points with a client of the dialog's own and
// leaves the cellular fields alone. The caller copies the record in, runs the dialog modally and
// on OK copies the record back and saves it.
#pragma once

#include "dovrel/comms/CommsWaits.h"
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <array>
#include <memory>
#include <vector>

class CGPS;
struct CGPSNTRIPMountPoint;
class CNetworkCorrectionsClient;
struct XMLIPModem;

class CNetworkCorrectionsDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15040;
  static constexpr UINT kMountPointsButton = 15064;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kServer = 15723;
  static constexpr UINT kNtripUser = 15724;
  static constexpr UINT kNtripPassword = 15722;
  static constexpr UINT kMountPoint = 15290;
  static constexpr UINT kNetworkType = 15325;
  static constexpr UINT kDialNumber = 15718;
  static constexpr UINT kApn = 15717;
  static constexpr UINT kNetworkUser = 15720;
  static constexpr UINT kNetworkPassword = 15719;
  static constexpr UINT kSimPin = 15809;
  static constexpr UINT kStatus = 15839;
  static constexpr UINT kTabs = 16336;
  static constexpr UINT_PTR kStatusTimer = 27;

  // The record, receiver and client belong to the caller; one of receiver and client is given.
  CNetworkCorrectionsDlg(XMLIPModem* record, CGPS* receiver, CNetworkCorrectionsClient* client,
                         CWnd* parent = nullptr);
  ~CNetworkCorrectionsDlg() override;

  // The waits of the client that fetches mount points, and the pause before a fetch.
  void SetWaits(const CommsWaits& waits) { m_waits = waits; }

  // Fills the network-type combo from the record and selects its type. The radio catalogue's
  // (CRadioFactory::PopulateVRSNetworkTypeCombo) is given by the radio dialog that opens this
  // one, since this floor does not reach the catalogue; without one the combo stays empty and
  // the record's type is kept. Set before the dialog opens.
  using NetworkTypeFiller = void (*)(const XMLIPModem& record, VU21ComboBox& combo);
  void SetNetworkTypeFiller(NetworkTypeFiller filler) { m_fillNetworkTypes = filler; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The mount-points button, while the dialog has it.
  VU21BitmapButton* MountPointsButton() const { return m_mountPointsButton.get(); }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnButtonMountPts();
  afx_msg void OnSelchangingTab(NMHDR* header, LRESULT* result);
  afx_msg void OnSelchangeTab(NMHDR* header, LRESULT* result);
  afx_msg void OnEnChangeEditNtripUsername();
  afx_msg void OnEnChangeEditNtripPassword();
  DECLARE_MESSAGE_MAP()

private:
  enum class Page { Network, NTRIP, Status };
  Page PageOfTab(int tab) const;
  template <size_t N> void ShowControls(const std::array<UINT, N>& controls, int command);
  void HideAll();
  void ShowPage(Page page);
  void ApplyMountPointRule();
  void FillMountPointCombo();
  void RecordToControls();
  void StoreNtripSelection();
  bool ReceiverConnected() const;
  bool FetchMountPoints();
  void TakeMountPoints(const std::vector<CGPSNTRIPMountPoint>& fetched);
  void UpdateStatus();

  CDescriptionEdit m_server;
  CNameEdit m_ntripUser;
  CNameEdit m_ntripPassword;
  VU21ComboBox m_mountPoint;
  VU21ComboBox m_networkType;
  NetworkTypeFiller m_fillNetworkTypes = nullptr;
  CNameEdit m_dialNumber;
  CNameEdit m_apn;
  CNameEdit m_networkUser;
  CNameEdit m_networkPassword;
  CNameEdit m_simPin;
  CDescriptionEdit m_status;
  VU21TabCtrl m_tabs;
  CGPS* m_receiver;
  CNetworkCorrectionsClient* m_client;
  XMLIPModem* m_record;
  std::unique_ptr<VU21BitmapButton> m_mountPointsButton;
  CommsWaits m_waits;
};
