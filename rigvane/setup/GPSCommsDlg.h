// CGPSCommsDlg: the setup page on which the user says how the control system talks to one GNSS
// receiver: a serial port, TCP/IP, UDP/IP or the system's Bluetooth, with the port, or the
// address, port number and password that go with it. It edits the primary communications block
// (and, for the machine network's default receiver over TCP, the secondary block) of the GNSS
// position-sensor record named by m_gpsName and m_gpsType. The record is read on every entry and
// written on every exit, Back included; the page never holds the user back.
//
// A machine family constructs one page per receiver and sets the public members before the
// wizard shows it.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemvis/COMPortCombo.h"
#include "rigvane/setup/RigvanePage.h"

#include <optional>

class VU21BitmapButton;
struct XMLGPS;
struct XMLGNSSAntenna;

class CGPSCommsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13015;
  // Connection-type entries, in list order (the index is what the page stores and tests).
  enum ConnectionIndex { kSerial = 0, kTcp = 1, kUdp = 2, kBluetooth = 3 };

  CGPSCommsDlg();
  ~CGPSCommsDlg() override;

  // ---- Set by the machine family ----
  CString m_gpsName = L"Implement Left"; // Name of the record edited
  CString m_gpsType;                     // Type of the record; the GNSS receiver's identifier
  UINT m_titleID = 13477;                // sheet title while active ("GPS Comms Configuration")
  CString m_antennaName = L"Antenna";    // the antenna entry whose model may restrict the port
  bool m_secondary = false;              // a new record starts from the secondary defaults

  // Copies the record's antenna entry named m_antennaName (first entry tested first) into
  // `antenna`; false when neither entry has that name.
  bool ExtractAntennaType(const XMLGPS& gps, XMLGNSSAntenna& antenna) const;
  // Refills the serial-port list honouring the antenna model's port restriction and selects
  // `port` (the page itself does not call it).
  void DetermineAvailableCOMPorts(unsigned char port);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // The connection type was chosen: re-reads the record and lays the page out for the type.
  afx_msg void OnSelendokComboConnectionType();
  // "Defaults": the shared default connection's values for the chosen type into the edits.
  afx_msg void OnButtonDefaultClicked();
  // Loads the picture for the chosen connection type and repaints it.
  void ChangeMCBitmap();
  // The bitmap id of the picture for the selected type (0 when none is selected).
  UINT CurrentBitmapId() const { return m_bitmapId; }

  // The operating-system code and handheld model code the page follows (-1: the running
  // system's), for tests of other platforms. Set before the page's window is made.
  void SetPlatformCodes(int operatingSystem, int handheldModel)
  {
    m_operatingSystem = operatingSystem;
    m_handheldModel = handheldModel;
  }

  // ---- Controls, for the tests and the family's checks ----
  VU21ComboBox& ConnectionCombo() { return m_connection; }
  CCOMPortCombo& PortCombo() { return m_port; }
  CIntegerEdit& OctetEdit(int i) { return m_octets[i]; }
  CIntegerEdit& PortEdit() { return m_ipPort; }
  CDescriptionEdit& PasswordEdit() { return m_password; }
  VU21BitmapButton* DefaultsButton() const { return m_defaults; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  int OperatingSystem() const;
  int HandheldModel() const;
  XMLGPS ReadRecord(bool withDefaults) const;
  int SelectedIndex() const;
  void SelectConnection(int index);
  void SelectPort(int port);
  void SelectByConnectionType(const XMLComms& comms);
  void ShowAddressControls(bool address, bool password);
  void LayOut(const XMLComms& comms);
  void PutAddressAndPort(DWORD address, WORD port);
  void PutPassword(const CString& password);
  // The address of the four octet edits; nothing when one is empty or outside 0-255.
  std::optional<DWORD> AddressFromEdits() const;
  static CString EditText(const CWnd& edit);
  WORD PortFromEdit() const;
  void StoreSerial(XMLComms& comms) const;
  void StoreInto(XMLGPS& gps) const;

  VU21ComboBox m_connection;
  CCOMPortCombo m_port;
  CIntegerEdit m_octets[4];
  CIntegerEdit m_ipPort;
  CDescriptionEdit m_password;
  CWnd m_comLabel;
  CWnd m_portLabel;
  CWnd m_passwordLabel;
  CWnd m_dots[3];
  VU21BitmapButton* m_defaults = nullptr;
  CDC m_memDC;
  CBitmap m_bitmap;
  RECT m_pictureRect{};
  UINT m_bitmapId = 0;
  int m_operatingSystem = -1;
  int m_handheldModel = -1;
};
