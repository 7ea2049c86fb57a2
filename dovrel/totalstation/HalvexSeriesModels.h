// The maker's total-station series models: thin classes over its conventional station, its
// robotic station and its external-link station that fix the identifier and display name, the
// serial settings the connection dialog offers and proposes (every model proposes 7 data bits,
// one stop bit and even parity), the connection kinds they accept, whether the handheld's
// built-in radio reaches them, and a few protocol details: the acknowledgement as the ACK byte
// with its checksum digits, how the prism is locked, the measurement output mode, the extended
// station-coordinate command.
//
// Link terms: radio is the robotic station's IsRadioConnection (the handheld's built-in radio
// port), serial remote its IsFervoConnection, remote modem the external link on the
// remote-controller unit's radio modem (the comms layer's "Serial Quillon Modem").
#pragma once

#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/HalvexTS.h"
#include "dovrel/totalstation/SeriesSerialProfile.h"

namespace seriesstrings {
constexpr UINT kHolvard = 15279;  // "Holvard / Jastrel"
constexpr UINT kArvelund = 15357; // "Arvelund"
constexpr UINT kBelmoran = 15358; // "Belmoran"
constexpr UINT kCantrevo = 15359; // "Cantrevo"
constexpr UINT kDelvosk = 15361;  // "Delvosk"
constexpr UINT kEmberlin = 15362; // "Emberlin"
constexpr UINT kFalvorin = 15363; // "Falvorin"
constexpr UINT kBalmoor = 15684;  // "Balmoor / Tummsel"
constexpr UINT kWendrast = 15679; // "Wendrast"
} // namespace seriesstrings

// The bytes of the ACK byte form of the acknowledgement: 0x06, its checksum digits "006" and ETX
// (then the station's line terminators).
std::string SeriesAckBytes(WORD terminators);

// --- Conventional models ---

class CHalvexSeriesTS : public CCableOnlyProfile<CHalvexTS> {
public:
  using CCableOnlyProfile::CCableOnlyProfile;

protected:
  // The ACK byte form, written directly (never through the command buffer, which holds the
  // command in flight).
  void SendAckBytes();
};

class CHolvard : public CHalvexSeriesTS {
public:
  using CHalvexSeriesTS::CHalvexSeriesTS;
  static CString StaticIdentifier() { return L"Holvard"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kHolvard; }
  bool EightBitParitySelectionAllowed() override { return false; }
  void SendAckResponse() override { SendAckBytes(); }

protected:
  const SeriesSerialProfile& Profile() override;
};

class CArvelund : public CHalvexSeriesTS {
public:
  using CHalvexSeriesTS::CHalvexSeriesTS;
  static CString StaticIdentifier() { return L"Arvelund"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kArvelund; }
  bool EightBitParitySelectionAllowed() override { return false; }

protected:
  const SeriesSerialProfile& Profile() override;
};

class CBelmoran : public CHalvexSeriesTS {
public:
  using CHalvexSeriesTS::CHalvexSeriesTS;
  static CString StaticIdentifier() { return L"Belmoran"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kBelmoran; }
  bool EightBitParitySelectionAllowed() override { return false; }
  void SendAckResponse() override { SendAckBytes(); }

protected:
  const SeriesSerialProfile& Profile() override;
};

class CCantrevo : public CHalvexSeriesTS {
public:
  using CHalvexSeriesTS::CHalvexSeriesTS;
  static CString StaticIdentifier() { return L"Cantrevo"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kCantrevo; }

protected:
  const SeriesSerialProfile& Profile() override;
};

class CDelvosk : public CHalvexSeriesTS {
public:
  using CHalvexSeriesTS::CHalvexSeriesTS;
  static CString StaticIdentifier() { return L"Delvosk"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kDelvosk; }
  void SendAckResponse() override { SendAckBytes(); }

protected:
  const SeriesSerialProfile& Profile() override;
};

// --- Robotic models and external-link forms ---

// What every robotic model and external-link form shares: serial options and the cable, external
// and serial-remote kinds only off the radio, the modem always, 8-bit parity selection, the ACK
// byte form sent through the checksummed frame, and the switch to single measurement before a
// track-and-read.
template <class Base> class CHalvexSeriesRobotic : public CWithSerialProfile<Base> {
public:
  using CWithSerialProfile<Base>::CWithSerialProfile;
  bool SevenDataBitsAllowed() override { return !this->IsRadioConnection(); }
  bool TwoStopBitsAllowed() override { return !this->IsRadioConnection(); }
  bool OddParityAllowed() override { return !this->IsRadioConnection(); }
  bool EvenParityAllowed() override { return !this->IsRadioConnection(); }
  bool EightDataBitsAllowed() override { return true; }
  bool OneStopBitAllowed() override { return true; }
  bool NoParityAllowed() override { return true; }
  bool EightBitParitySelectionAllowed() override { return true; }
  bool SerialCableOK() override { return !this->IsRadioConnection(); }
  bool SerialExternalOK() override { return !this->IsRadioConnection(); }
  bool SerialModemOK() override { return true; }
  bool SerialRemoteOK() override { return !this->IsRadioConnection(); }
  bool CanReflectorless() override { return true; }
  void SendAckResponse() override
  {
    const char ack[] = {0x06, 0};
    this->SendCommandStringWithChecksum(ack);
  }
  bool SetTrackAndReadMeasurementMode() override { return this->ChangeToSingleMeasurement(); }
};

class CEmberlin : public CHalvexSeriesRobotic<CHalvexRoboticTS> {
public:
  using CHalvexSeriesRobotic::CHalvexSeriesRobotic;
  static CString StaticIdentifier() { return L"Emberlin"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kEmberlin; }
  bool LockOntoPrism() override;
  bool CanTurnToTarget() override { return true; }

protected:
  const SeriesSerialProfile& Profile() override;
};

class CFalvorin : public CHalvexSeriesRobotic<CHalvexRoboticTS> {
public:
  using CHalvexSeriesRobotic::CHalvexSeriesRobotic;
  static CString StaticIdentifier() { return L"Falvorin"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kFalvorin; }
  bool LockOntoPrism() override;
  bool HasExtendedStationCoordCommand() override { return true; }
  bool CanConnectViaRadio() override;
  UINT GetSetupMenuFlags() override;
  // The wait of LockOntoPrism on a serial cable, the system's 3000 ms by default.
  void SetLockWait(int ms) { m_nLockWait = ms; }

protected:
  const SeriesSerialProfile& Profile() override;
  // Handheld version 13 uses the radio port of version 6.
  virtual bool Version13LikeVersion6() { return true; }

private:
  int m_nLockWait = 3000;
};

class CBalmoor : public CFalvorin {
public:
  using CFalvorin::CFalvorin;
  static CString StaticIdentifier() { return L"Tummsel_Balmoor"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kBalmoor; }
  bool CanOnlyTrackFast() override { return false; }

protected:
  bool Version13LikeVersion6() override { return false; }
};

// The external-link forms share their radio answer: through the built-in radio port (port 2 on
// handheld version 6, else 3) or a remote modem.
class CHalvexSeriesExtLink : public CHalvexSeriesRobotic<CHalvexExtLinkTS> {
public:
  using CHalvexSeriesRobotic::CHalvexSeriesRobotic;
  bool SetMeasurementOuputMode(bool on) override;
  // The remote-controller unit's radio modem carries the link.
  bool IsTovexConnection() { return IsQuillonModem(); }
};

class CEmberlinExtLink : public CHalvexSeriesExtLink {
public:
  using CHalvexSeriesExtLink::CHalvexSeriesExtLink;
  static CString StaticIdentifier() { return L"Emberlin"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kEmberlin; }
  bool LockOntoPrism() override;

protected:
  const SeriesSerialProfile& Profile() override;
};

class CFalvorinExtLink : public CHalvexSeriesExtLink {
public:
  using CHalvexSeriesExtLink::CHalvexSeriesExtLink;
  static CString StaticIdentifier() { return L"Falvorin"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kFalvorin; }
  bool LockOntoPrism() override;
  bool HasExtendedStationCoordCommand() override { return true; }
  bool CanConnectViaRadio() override;
  UINT GetSetupMenuFlags() override;

protected:
  const SeriesSerialProfile& Profile() override;
};

class CBalmoorExtLink : public CFalvorinExtLink {
public:
  using CFalvorinExtLink::CFalvorinExtLink;
  static CString StaticIdentifier() { return L"Tummsel_Balmoor"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kBalmoor; }
  bool CanOnlyTrackFast() override { return false; }
};

class CWendrastExtLink : public CFalvorinExtLink {
public:
  using CFalvorinExtLink::CFalvorinExtLink;
  static CString StaticIdentifier() { return L"Wendrast"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return seriesstrings::kWendrast; }
  bool CanOnlyTrackFast() override { return false; }
  bool IsMireloTS() override { return true; }
  bool UlmarOK() override { return true; }
  bool CanChangeReflectorType() override { return m_bReflectorTypeChangeable.load(); }
  bool GetReflectorType() override;
  UINT GetSurveyMenuFlags() override;

private:
  std::atomic<bool> m_bReflectorTypeChangeable{true};
};
