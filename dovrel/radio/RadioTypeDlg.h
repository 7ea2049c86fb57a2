// CRadioTypeDlg: the set-up dialog of a GNSS receiver's correction radio. The operator picks the
// radio type, its port, baud rate and correction format, and, as the type needs them, the base
// station, the dial-up PIN and number, the UDP bridge's COM port or the list of network bases;
// Configure opens the radio's own configuration dialog and restarts the rover.
//
// The dialog edits a copy of the receiver's radio record. OK builds a radio from the choices and,
// only when the record differs from the receiver's, hands the receiver the new radio and record
// and sets up its rover (and that of an auxiliary receiver that shares its corrections); an
// unchanged OK and Cancel leave the receiver alone. Everything runs on the dialog's thread; the
// radio set-up links report their baud search with message 0x8028.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"

#include <functional>

class CGNSSRadio;
class CGPS;

class CRadioTypeDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15041;
  // Controls.
  static constexpr UINT kRadioType = 15300;
  static constexpr UINT kPort = 15271;
  static constexpr UINT kBaud = 15269;
  static constexpr UINT kFormat = 15270;
  static constexpr UINT kBridge = 15324;
  static constexpr UINT kUdpPort = 15888;
  static constexpr UINT kBaseStation = 15247;
  static constexpr UINT kPin = 15570;
  static constexpr UINT kPhone = 15569;
  static constexpr UINT kBaseList = 15276;
  static constexpr UINT kStatus = 15988;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kConfigure = 15022;
  static constexpr UINT kSet = 15004;
  static constexpr UINT kNetwork = 15069;
  static constexpr UINT kTitle = 15139;
  // Labels.
  static constexpr UINT kRadioTypeLabel = 16234;
  static constexpr UINT kPortLabel = 16032;
  static constexpr UINT kBaudLabel = 16011;
  static constexpr UINT kFormatLabel = 16074;
  static constexpr UINT kBridgeLabel = 16307;
  static constexpr UINT kUdpPortLabel = 16309;
  static constexpr UINT kBaseStationLabel = 16007;
  static constexpr UINT kPinLabel = 16112;
  static constexpr UINT kPhoneLabel = 16111;
  static constexpr UINT kBaseListLabel = 16148;
  // The progress message of the radio set-up links: wParam is the baud rate tried, or 0.
  static constexpr UINT kConnectingMessage = 0x8028;

  // The dialog edits a copy of the receiver's radio record; `centreControlId` goes to the base.
  CRadioTypeDlg(CGPS* receiver, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CRadioTypeDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // A radio made from the current choices (the caller owns it), with its record in `out`; null
  // after telling the operator why none can be made.
  CGNSSRadio* BuildRadio(XMLGNSSRadio& out);

  // The record as the dialog has it now.
  const XMLGNSSRadio& Record() const { return m_record; }
  VU21BitmapButton* ConfigureButton() const { return m_configure; }
  VU21BitmapButton* SetButton() const { return m_set; }
  VU21BitmapButton* NetworkButton() const { return m_network; }

  // Opens the letter keypad on `text` (with the "/" key) and answers whether it closed with OK;
  // the control set's keypad by default, replaceable for a caller that asks differently.
  using KeypadEntry = std::function<bool(CString& text)>;
  void SetKeypadEntry(KeypadEntry entry) { m_keypad = std::move(entry); }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnRadioTypeChosen();
  afx_msg void OnFormatChosen();
  afx_msg void OnBaseChosen();
  afx_msg void OnConfigure();
  afx_msg void OnSet();
  afx_msg void OnNetwork();
  afx_msg LRESULT OnConnecting(WPARAM baudRate, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  struct TypeFlags {
    bool udpSerial = false;
    bool dialup = false;
    bool network = false;
    bool network2 = false;
    bool configurable = false;
    bool showCombos = true;
    CString transport;
  };
  TypeFlags SelectedType(CString& identifier);
  void RefillOtherCombos();
  void FillBaseList();
  void ShowItem(UINT id, bool show);

  CGPS* m_receiver;
  XMLGNSSRadio m_record;
  VU21ComboBox m_radioType;
  VU21ComboBox m_port;
  VU21ComboBox m_baud;
  VU21ComboBox m_format;
  VU21ComboBox m_bridge;
  VU21ComboBox m_baseStation;
  VU21ComboBox m_baseList;
  CDescriptionEdit m_pin;
  CDescriptionEdit m_phone;
  CIntegerEdit m_udpPort;
  VU21BitmapButton* m_configure = nullptr;
  VU21BitmapButton* m_set = nullptr;
  VU21BitmapButton* m_network = nullptr;
  bool m_configurable = false;
  KeypadEntry m_keypad;
};
