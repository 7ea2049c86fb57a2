// The two setup pages on which a machine tracked by a robotic total station gets its link to it.
//
// CLPSCommsDlg sets up the serial radio link of one station, or of a primary and a secondary
// station: the connection kind (a serial port is the only one), the radio's COM port and the radio
// channel of each. Leaving the page, whichever way, writes the stations' records (created when
// missing); Next refuses two stations on one port or one channel. ReloadRequired tells the wizard
// whether a port, a channel or the secondary's use changed since the page was first shown.
//
// mc::CLPSCommsDlg sets up a station the control box reaches over the long-range Bluetooth link:
// the station's device address in six two-digit groups, its passkey and, when the machine family
// asks for it, the instrument series. Next refuses an address group that is not hexadecimal.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/StringEdit.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>

struct XMLTotalStation;

class CLPSCommsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13147;
  static constexpr UINT kTitleStrip = 13199;
  static constexpr UINT kConnection = 13343;
  static constexpr UINT kPort = 13345;
  static constexpr UINT kChannel = 13338;
  static constexpr UINT kSecondaryConnection = 13377;
  static constexpr UINT kSecondaryPort = 13378;
  static constexpr UINT kSecondaryChannel = 13376;
  static constexpr UINT kConnectionLabel = 14452;
  static constexpr UINT kPortLabel = 14451;
  static constexpr UINT kChannelLabel = 14446;
  static constexpr UINT kSecondaryConnectionLabel = 14611;
  static constexpr UINT kSecondaryPortLabel = 14610;
  static constexpr UINT kSecondaryChannelLabel = 14609;

  CLPSCommsDlg();
  ~CLPSCommsDlg() override;

  bool ReloadRequired() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // ---- Set by the creator before the page is shown ----
  CString m_primaryName = L"Implement Left";
  CString m_primaryType; // the total stations' type identifier
  CString m_primaryMount = L"Implement Left";
  CString m_secondaryName = L"Implement Left Secondary";
  CString m_secondaryType;
  CString m_secondaryMount = L"Implement Left";
  int m_titleId = 0; // the wizard title's string id while the page is active
  bool m_singleStation = true;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelendokComboConnectionType();
  afx_msg void OnSelendokComboSecondaryConnectionType();
  DECLARE_MESSAGE_MAP()

private:
  // Ports, channels and the secondary's use (+1 in use, -1 not used); 0 while not yet taken.
  struct Values {
    int primaryPort = 0;
    int secondaryPort = 0;
    int primaryChannel = 0;
    int secondaryChannel = 0;
    int secondaryInUse = 0;
  };

  bool SecondaryNotUsed();
  // Selects the record's channel (channel 6 when `found` is false or the channel is out of range)
  // and, when found, its port.
  static void ShowStation(const XMLTotalStation& record, bool found, VU21ComboBox& port,
                          VU21ComboBox& channel);
  // Writes one station's record from its combos; returns it as written.
  XMLTotalStation WriteStation(const CString& name, const CString& type, const CString& mount,
                               VU21ComboBox& port, VU21ComboBox& channel, const bool* inUse);

  VU21ComboBox m_connection;
  VU21ComboBox m_port;
  VU21ComboBox m_channel;
  VU21ComboBox m_secondaryConnection;
  VU21ComboBox m_secondaryPort;
  VU21ComboBox m_secondaryChannel;
  Values m_first;
  Values m_last;
};

namespace mc {

class CLPSCommsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13195;
  static constexpr UINT kFirstGroup = 14762; // 14762..14767 the address groups
  static constexpr UINT kPasskey = 14768;
  static constexpr UINT kAddressLabel = 14769;
  static constexpr UINT kPasskeyLabel = 14770;
  static constexpr UINT kSeries = 14934;
  static constexpr UINT kSeriesLabel = 14935;
  static constexpr int kGroups = 6;

  CLPSCommsDlg();
  ~CLPSCommsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  // ---- Set by the creator before the page is shown ----
  CString m_name = L"Implement Left";
  CString m_type; // the total stations' type identifier
  CString m_mount = L"Implement Left";
  bool m_showSeries = false;

protected:
  void DoDataExchange(CDataExchange* dx) override;

private:
  // The station's record by the page's name and type (the record defaults when there is none).
  XMLTotalStation ReadStation();
  CString GroupText(int group);
  // Field 1 as typed, then ":" and the first two characters of each further field ("00" when
  // empty).
  CString JoinedAddress();

  std::array<CNameEdit, kGroups> m_groups;
  CNameEdit m_passkey;
  VU21ComboBox m_series;
};

} // namespace mc
