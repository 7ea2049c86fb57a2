// The radio records of a machine whose guidance computer is the control box: the radio is built
// into the box or cabled to it and runs as a component of the box's machine-control runtime.
//
// - `mc::CAlinco`: a generic external Alinco radio; it only describes itself and its choices.
// - `mc::CFH915` and its variants: the 915 MHz frequency-hopping radio, the runtime component
//   "fh915". Its configuration (protocol, base, location, extrlink, rlink) is read with the
//   component's operation "LoadConfigurations" and written with "SaveConfigurations"; once the
//   receiver is set up as an RTK rover the component's correction bytes feed the receiver.
//
// The UHF radio of the box is in McRadioUhf.h.
#pragma once

#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/McRadioLink.h"

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace mc {

// The correction type of a decoder identifier the box's receiver link reports: 'C' CMR (0),
// 'R' RTCM21 (1), 'T' RTCM30 (3), anything else none (9).
int CorrectionTypeFromDecoderId(char id);

// True for the receivers whose radio the box reaches on its modem port.
bool IsPomveraReceiver(const CString& receiverIdentifier);
// Fixes the modem port (4) at `baudRate` for those receivers and keeps the radio usable.
WORD ModemPortRestrictions(WORD base, const CString& receiverIdentifier, XMLGNSSRadio& preferences,
                           DWORD baudRate);

class CAlinco : public CGNSSRadio {
public:
  CAlinco();
  CAlinco(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType);
  CAlinco(const CAlinco& other) = default;
  CAlinco& operator=(const CAlinco& other) = default;
  ~CAlinco() override;

  static CString StaticIdentifier() { return L"Alinco Digital External"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 16499; }
  CStringA GRIL_ID() const override { return "alinco external"; }
  CString TransportIdentifier() const override { return L"UHF"; }
  bool IsConfigurable() const override { return false; }
  WORD Restrictions(const CString& receiverIdentifier, XMLGNSSRadio& preferences) override;
};

// The FH915 radio's configuration under the component's key names.
struct FH915Settings {
  std::int32_t protocol = 0;
  std::int32_t base = 0;
  std::int32_t location = 0;
  std::int32_t extrlink = 0;
  std::int32_t rlink = 0;
};

// Takes the members "base", "extrlink", "rlink", "location" and "protocol" (exact names) of a
// "LoadConfigurations" reply; others are ignored, missing ones stay. A reply that is not an
// object or a named member that is not an integer changes nothing and is false.
bool ReadFH915Configuration(const Json::Value& reply, FH915Settings& settings);

class CFH915 : public CGNSSRadio {
public:
  CFH915();
  CFH915(const CString& correctionType, int port, DWORD baudRate, const CString& gnssType);
  CFH915(const CFH915&) = delete;
  CFH915& operator=(const CFH915&) = delete;
  ~CFH915() override;

  static CString StaticIdentifier() { return L"Farnook FH915"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 16114; }
  CStringA GRIL_ID() const override { return "satel"; }
  CString TransportIdentifier() const override { return L"FH915"; }
  bool IsConfigurable() const override { return true; }
  // The box's spread-spectrum radio dialog on this driver (the caller runs and deletes it).
  CDialog* GetConfigurationDlg(CGPS* receiver, CWnd* parent, CProgressCtrl* progress, bool flag) override;
  bool SetupRTKRover(CGPS* receiver, bool& link, int& portIndex) override;
  virtual bool IsFH915ProtocolSupported() const { return false; }

  // Binds the component "fh915"; true when it exists and is Running.
  bool Connect();
  bool GetConfigurations(int& protocol, int& base, int& rlink, int& extrlink, int& location);
  bool SetConfigurations(int protocol, int base, int rlink, int extrlink, int location);
  bool SaveConfigurations();
  using CGNSSRadio::SetCorrectionType;
  bool SetCorrectionType(const std::string& text);
  const std::string& CorrectionTypeText() const { return m_correctionText; }

  // The runtime link (a test sets its deployment manager there).
  RadioComponentLink& Link() { return m_link; }

protected:
  bool RefreshConfigurations();
  bool OpenComponents();

private:
  RadioComponentLink m_link{"fh915"};
  std::string m_correctionText = "none";
  FH915Settings m_settings;
};

class CFH915Ext : public CFH915 {
public:
  CFH915Ext() = default;
  using CFH915::CFH915;
  ~CFH915Ext() override;
  static CString StaticIdentifier() { return L"MC FH915 external"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 16153; }
};

class CFH915Vantrel : public CFH915 {
public:
  CFH915Vantrel() = default;
  using CFH915::CFH915;
  ~CFH915Vantrel() override;
  static CString StaticIdentifier() { return L"MC Vantrel FH915"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 16488; }
  CStringA GRIL_ID() const override { return "halvex"; }
  WORD Restrictions(const CString& receiverIdentifier, XMLGNSSRadio& preferences) override;
  bool IsFH915ProtocolSupported() const override { return true; }
};

} // namespace mc
