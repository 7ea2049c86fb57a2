// CGNSSRadioDlg: the setup page that chooses a GNSS receiver's correction radio or modem and its
// settings (what it is connected to, baud rate, correction format, base station, GSM modem data,
// network base addresses, the PC serial port of a UDP-bridged radio) and stores them in the
// radio record inside the receiver's GPS record. Which radios exist and which settings each
// needs is the radio catalogue's business; the page shows and hides its controls by its answers.
// The settings are also written into every further GPS record the family adds (AddGPSRecord).
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/RigvanePage.h"

#include <vector>

class VU21BitmapButton;

class CGNSSRadioDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13060;
  // Control ids of the template.
  static constexpr UINT kRadioType = 13369;
  static constexpr UINT kConnectedTo = 13325;
  static constexpr UINT kBaud = 13323;
  static constexpr UINT kFormat = 13324;
  static constexpr UINT kBaseStation = 13297;
  static constexpr UINT kPCSerialPort = 13406;
  static constexpr UINT kBaseAddress = 13327;
  static constexpr UINT kUdpPort = 14002;
  static constexpr UINT kGsmPin = 13694;
  static constexpr UINT kGsmNumber = 13693;
  static constexpr UINT kSet = 13077;
  static constexpr UINT kNetwork = 13141;

  CGNSSRadioDlg();
  ~CGNSSRadioDlg() override;

  // ---- Set by the machine family ----
  CString m_gpsName = L"Implement Left"; // mounting location (Name) of the GPS record
  CString m_gpsType;                     // sensor identifier (Type); the GNSS receiver's
  CString m_implementName = L"Blade";    // written into a GPS record the page creates
  UINT m_titleID = 13484;                // sheet title while active ("GPS radio configuration")

  // A further GPS record that gets the same radio settings when the page is left.
  void AddGPSRecord(const CString& name, const CString& type, const CString& implementName);

  DWORD WizardButtons() override;
  // True when the radio type, receiver port, baud rate or correction type last saved differs
  // from the value found at the first activation.
  bool ReloadRequired() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

  // Runs the external radio dialog on a copy of the page's serial connection; OK takes it back.
  void EditExternalRadio();

  // ---- Controls and state, for the tests ----
  VU21ComboBox& RadioTypeCombo() { return m_radioType; }
  VU21ComboBox& ConnectedToCombo() { return m_connectedTo; }
  VU21ComboBox& BaudCombo() { return m_baud; }
  VU21ComboBox& FormatCombo() { return m_format; }
  VU21ComboBox& BaseStationCombo() { return m_baseStation; }
  VU21ComboBox& PCSerialPortCombo() { return m_pcSerialPort; }
  VU21ComboBox& BaseAddressCombo() { return m_baseAddress; }
  CDescriptionEdit& GSMPinEdit() { return m_gsmPin; }
  CDescriptionEdit& GSMNumberEdit() { return m_gsmNumber; }
  VU21BitmapButton* SetButton() const { return m_set; }
  VU21BitmapButton* NetworkButton() const { return m_network; }
  const XMLIPModem& IPModem() const { return m_ipModem; }
  const XMLSerialConnection& SerialConnection() const { return m_serial; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelendokRadioType();
  afx_msg void OnSelendokFormat();
  afx_msg void OnSetBaseAddress();
  afx_msg void OnNetwork();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  struct GPSTarget {
    CString name;
    CString type;
    CString implementName;
  };
  // What the catalogue says about the selected radio type.
  struct RadioTraits {
    CString identifier;
    DWORD stringId = 0; // the radio-type item's data
    bool udpSerial = false;
    bool dialup = false;
    bool network = false;
    bool network2 = false;
    bool configurable = false;
    CString caption;
    bool showCombos = false;
  };
  // The four values ReloadRequired compares.
  struct RadioKey {
    CString radioType;
    int port = 0;
    DWORD baud = 0;
    CString correction;
    bool operator==(const RadioKey&) const = default;
  };

  // The GPS record of that Name and Type (`found`: whether the file has it).
  XMLGPS ReadGPS(const CString& name, const CString& type, bool* found = nullptr) const;
  void TakeSerialConnection(const XMLGNSSRadio& radio);
  void TakeDefaultRadio();
  RadioTraits SelectedTraits() const;
  void ShowGroups(const RadioTraits& traits);
  // Refills the connected-to, baud-rate and format combos for m_radio's type; with `reselect`
  // the item data selected before is selected again where it still exists.
  void FillOtherCombos(const RadioTraits& traits, bool reselect);
  void FillBaseAddressCombo();
  // The checks of Next, Finish and the network button; false after showing the refusal.
  bool ChecksPass();
  void BuildRadioRecord(XMLGNSSRadio& radio);
  void SaveInto(const GPSTarget& target);
  static bool SelectData(VU21ComboBox& combo, DWORD data);

  std::vector<GPSTarget> m_further;
  XMLGNSSRadio m_radio;          // the radio record as read at the last activation
  XMLComms m_primaryComms;       // the GPS record's primary connection
  std::vector<CString> m_antennas;
  XMLIPModem m_ipModem;
  XMLSerialConnection m_serial;
  bool m_activated = false;
  RadioKey m_initial;
  RadioKey m_saved;

  VU21ComboBox m_radioType;
  VU21ComboBox m_connectedTo;
  VU21ComboBox m_baud;
  VU21ComboBox m_format;
  VU21ComboBox m_baseStation;
  VU21ComboBox m_pcSerialPort;
  VU21ComboBox m_baseAddress;
  CIntegerEdit m_udpPort;
  CDescriptionEdit m_gsmPin;
  CDescriptionEdit m_gsmNumber;
  VU21BitmapButton* m_set = nullptr;
  VU21BitmapButton* m_network = nullptr;
};
