// The radio types: every correction link a receiver can use, one class each, derived from
// CGNSSRadio. A type adds no data of its own (the direct network type adds its network client):
// it is a row of constants (identity, option lists and default arguments, behaviours), kept as
// data in RadioTypes.cpp and read by the one class CTabledRadio that all types derive from.
#pragma once

#include "dovrel/comms/NetworkCorrectionsClient.h"
#include "dovrel/radio/GNSSRadio.h"

#include <array>

namespace radio_types {

// A list builder call of a constructor: (value, current) as CGNSSRadio's Add... take them;
// kLookedUp as current stands for the value looked up from the constructor's text (or its port
// argument); kEnd ends a list.
inline constexpr int kLookedUp = -1000;
inline constexpr int kEnd = -1001;
struct ListCall {
  int value = kEnd;
  int current = kEnd;
};
using ListCalls = std::array<ListCall, 4>;

// The type's own restriction rule.
enum class Restriction {
  Base,
  Without8,       // base with bit 8 cleared
  With8,          // base with bit 8 set
  InternalUHF,    // bit 8 unless the antenna is of the accepted family
  DigitalProfile, // the digital CDMA and GSM 2 modems
  Drelvin,
  TarvelloDirect,
  DirectNetwork,
  Cinterion,
  Alinco2,
  BTTervasc,
};

// The rover set-up, rover shutdown and base set-up behaviours.
enum class Rover {
  Base,
  Standard,
  StandardSharing,  // the standard radio after the sharing check
  StandardCMR,      // CMR limits, then the standard radio
  AlincoInternal,   // HP2 switch, a pause, CMR limits, then the standard radio
  SatelInternal,
  Presence,
  GSMDialup,
  GSMDialupProfile, // the dial-up with the profile's corrections port
  NetworkGPRS,
  NetworkCDMA,
  TarvelloSerial,
  TarvelloDirect,
  DirectNetwork,
  Tervasc,
  UDPRelay,
};
enum class Shutdown { Base, CloseRedirection, ClosePPP, CloseNetwork, DisableTunnel, StopTervasc };
enum class BaseSetup { Base, CMRLimits, TervascService, ATAnswer };

// Type flags.
inline constexpr unsigned kDialup = 1;
inline constexpr unsigned kNetwork = 2;
inline constexpr unsigned kUDPSerial = 4;
inline constexpr unsigned kTervasc = 8;

struct TypeData {
  const wchar_t* identifier;
  UINT stringId;
  const char* modemId;
  const wchar_t* transport;
  bool configurable;
  bool showCombos;
  unsigned flags;
  ListCalls gnss;
  ListCalls corrections;
  ListCalls ports;
  std::array<DWORD, 8> bauds; // 0 ends the list
  Restriction restriction;
  Rover rover;
  Shutdown shutdown;
  BaseSetup base;
  int cmrSatellites; // the CMR limits of the Alinco types
  int cmrGlonassOffset;
};

} // namespace radio_types

// The receiver set-up's fixed pauses (the Alinco radios' 5000 ms after their switch, the AT
// answer set-up's 1500 ms guard times and its 5000 ms replies); tests make them short.
struct RadioSetupWaits {
  DWORD AlincoSwitch = 5000;
  DWORD ModemGuard = 1500;
  DWORD ModemReply = 5000;
  // How a pause is taken (Sleep unless a test counts them instead).
  void (*Pause)(DWORD ms) = nullptr;
};

// The common class of every radio type: answers and behaviours from the type's row.
class CTabledRadio : public CGNSSRadio {
public:
  CString Identifier() const override { return m_type.identifier; }
  UINT StringID() const override { return m_type.stringId; }
  CStringA GRIL_ID() const override { return m_type.modemId; }
  CString TransportIdentifier() const override { return m_type.transport; }
  bool IsUDPSerial() const override { return (m_type.flags & radio_types::kUDPSerial) != 0; }
  bool IsDialupModem() const override { return (m_type.flags & radio_types::kDialup) != 0; }
  bool IsNetworkModem() const override { return (m_type.flags & radio_types::kNetwork) != 0; }
  bool IsBTTervascModem() const override { return (m_type.flags & radio_types::kTervasc) != 0; }
  bool IsConfigurable() const override { return m_type.configurable; }
  bool ShowAnyCombos() const override { return m_type.showCombos; }
  WORD Restrictions(const CString& receiverIdentifier, XMLGNSSRadio& preferences) override;
  bool SetupRTKRover(CGPS* receiver, bool& link, int& portIndex) override;
  void ShutdownRTKRover(CGPS* receiver) override;
  bool SetupRTKBase(CGPS* receiver) override;
  // The type's configuration dialog (bound in RadioTypes.cpp), not shown; null for a type
  // without one.
  CDialog* GetConfigurationDlg(CGPS* receiver, CWnd* parent, CProgressCtrl* progress, bool flag) override;
  const radio_types::TypeData& Type() const { return m_type; }
  void SetSetupWaits(const RadioSetupWaits& waits) { m_waits = waits; }
  const RadioSetupWaits& SetupWaits() const { return m_waits; }

protected:
  CTabledRadio(const radio_types::TypeData& type, const CString& correctionType, int port, DWORD baudRate,
               const CString& gnssType);

private:
  void Pause(DWORD ms) const;

  const radio_types::TypeData& m_type;
  RadioSetupWaits m_waits;
};

// The two cellular modem bases.
class CGPRSRadio : public CTabledRadio {
protected:
  using CTabledRadio::CTabledRadio;
};
class CCDMARadio : public CTabledRadio {
protected:
  using CTabledRadio::CTabledRadio;
};

#define VELMORA_RADIO_TYPE(Class, Base, corr, port, baud, gnss)                                                  \
  class Class : public Base {                                                                                    \
  public:                                                                                                        \
    static CString StaticIdentifier();                                                                           \
    explicit Class(const CString& correctionType = corr, int gnssPort = port, DWORD baudRate = baud,             \
                   const CString& gnssType = gnss);                                                              \
  };

#define VELMORA_RADIO_STANDARD(Class, Base) VELMORA_RADIO_TYPE(Class, Base, L"CMR", 1, 38400, L"Machine Control Box")

VELMORA_RADIO_STANDARD(CRadioPacificCrestRFM, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioPacificCrestSS, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioSatel2AS, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioSatel3AS, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioHalvexBolvarn, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioTeleDesignUHF, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioInternalGSM, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioInternalSS, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioInternalUHF, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioUnknownExternal, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioUDPIP2Serial, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioHalvex915GPRS, CGPRSRadio)
VELMORA_RADIO_STANDARD(CRadioHalvex915HSPA, CGPRSRadio)
VELMORA_RADIO_STANDARD(CRadioAirlinkGPRS, CGPRSRadio)
VELMORA_RADIO_STANDARD(CRadioAirlinkCDMA, CCDMARadio)
VELMORA_RADIO_STANDARD(CRadioArwestUHF, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioArwestGPRS, CGPRSRadio)
VELMORA_RADIO_STANDARD(CRadioArwestCDMA, CCDMARadio)
VELMORA_RADIO_STANDARD(CRadioDigitalUHF2, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioDigitalCDMA2, CCDMARadio)
VELMORA_RADIO_STANDARD(CRadioDigitalGPRS2, CGPRSRadio)
VELMORA_RADIO_STANDARD(CRadioDigitalGSM2, CTabledRadio)
VELMORA_RADIO_TYPE(CRadioTarvelloSerial, CTabledRadio, L"CMR", 1, 115200, L"Machine Control Box")
VELMORA_RADIO_TYPE(CRadioTarvelloDirect, CTabledRadio, L"CMR", 1, 115200, L"Machine Control Box")
VELMORA_RADIO_STANDARD(CRadioSatelInternalUHF, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioSatelInternalGPRS, CGPRSRadio)
VELMORA_RADIO_STANDARD(CRadioSatelInternalGSM, CTabledRadio)
VELMORA_RADIO_TYPE(CRadioBTTervasc, CTabledRadio, L"RTCM30", 1, 115200, L"Machine Control Box")
VELMORA_RADIO_STANDARD(CRadioSatelM3UHF, CTabledRadio)
VELMORA_RADIO_STANDARD(CRadioCinterionGPRS, CGPRSRadio)
VELMORA_RADIO_TYPE(CRadioAlincoAnalog, CTabledRadio, L"CMR", 2, 38400, L"Machine Control Box")
VELMORA_RADIO_TYPE(CRadioAlincoDigital, CTabledRadio, L"CMR", 2, 38400, L"Machine Control Box")
VELMORA_RADIO_STANDARD(CRadioAlincoExternal, CTabledRadio)
VELMORA_RADIO_TYPE(CRadioAlinco2, CTabledRadio, L"CMR", 2, 38400, L"Machine Control Box")
VELMORA_RADIO_TYPE(CRadioDrelvinUHF, CTabledRadio, L"CMR", 4, 38400, L"Machine Control Box")
VELMORA_RADIO_TYPE(CRadioDrelvinSS, CTabledRadio, L"CMR", 4, 38400, L"Machine Control Box")
VELMORA_RADIO_STANDARD(CRadioHalvexKesmund, CTabledRadio)
VELMORA_RADIO_TYPE(CRadioSatelM3TR49, CTabledRadio, L"CMR", 1, 115200, L"Machine Control Box")
VELMORA_RADIO_TYPE(CRadioMabrose, CTabledRadio, L"CMR", 1, 115200, L"Machine Control Box")
VELMORA_RADIO_STANDARD(CRadioAlincoAnalogExternal, CTabledRadio)
VELMORA_RADIO_TYPE(CRadioNULL, CTabledRadio, L"", -2, 0, L"")

#undef VELMORA_RADIO_STANDARD
#undef VELMORA_RADIO_TYPE

// The one type that overrides the platform question (with the base's answer).
class CRadioPacificCrestPDL : public CTabledRadio {
public:
  static CString StaticIdentifier();
  explicit CRadioPacificCrestPDL(const CString& correctionType = L"CMR", int gnssPort = 1, DWORD baudRate = 38400,
                                 const CString& gnssType = L"Machine Control Box");

protected:
  bool PlatformOK() const override { return true; }
};

// Lists every GNSS type, correction type, port and baud rate, so that a combo's string id can
// be turned back into its value. Built only with ("CMR", 1, 38400, "Machine Control Box").
class AllOptionRadio : public CTabledRadio {
public:
  AllOptionRadio(const CString& correctionType, int gnssPort, DWORD baudRate, const CString& gnssType);
};

// A direct NTRIP or plain TCP connection on the controller, tunnelled into the receiver.
class CRadioDirectNetwork : public CTabledRadio, public CNetworkCorrectionsClient {
public:
  static CString StaticIdentifier();
  explicit CRadioDirectNetwork(const CString& correctionType = L"CMR", int gnssPort = 1, DWORD baudRate = 38400,
                               const CString& gnssType = L"Machine Control Box");
  CRadioDirectNetwork(const CRadioDirectNetwork& other);
  ~CRadioDirectNetwork() override;
  CNetworkCorrectionsClient* NetworkCorrectionsClient() override { return this; }
};

// The direct network connection's callbacks (the user argument is the receiver), run on the
// network client's thread.
namespace radio_network {
bool PositionCallback(geo_llh& position, SYSTEMTIME& utc, float& dop, int& satellites, int& fix, void* receiver);
bool DataCallback(const unsigned char* bytes, int count, void* receiver);
bool StateCallback(netrtk_State state, void* receiver);
// The trouble and source-table messages are posted at most once per this many ms.
inline constexpr DWORD kStateMessageInterval = 5000;
// The tick count the state callback reads (GetTickCount unless a test sets another); null
// restores it. The process-wide stamp of the last posted message starts at 0.
void SetStateClock(DWORD (*clock)());
void ResetStateStamp();
} // namespace radio_network

