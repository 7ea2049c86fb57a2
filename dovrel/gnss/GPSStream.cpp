// The receiver's message stream as the driver takes it: each framed message is identified and
// handed to its handler; the navigation messages store their values under the data lock and
// drive the position notification; the wrapped-data message carries a second receiver's
// stream. Every handler reads only inside the body that arrived.
#include "dovrel/gnss/GPS.h"

#include "pemvis/GPSElevationControlButton.h"
#include "platform/base/WinTime.h"
#include "sabrel/LogFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// One missing coordinate is enough here, because the attitude step in JGPS_WrappedDataHandler
// needs a whole position; AllUnset is the looser test that HandleGPSTime uses. Both compare with
// ==, so the unset marker has to be a value that equals itself, which a NaN does not.
bool AnyUnset(const geo_llh& p)
{
  return p.lat == JGPS_UnsetDouble || p.lon == JGPS_UnsetDouble || p.height == JGPS_UnsetDouble;
}

bool AllUnset(const geo_llh& p)
{
  return p.lat == JGPS_UnsetDouble && p.lon == JGPS_UnsetDouble && p.height == JGPS_UnsetDouble;
}

// Copies the bytes because a double inside a byte record need not be aligned for direct access.
// The value is taken in the machine's own byte order, and the caller guarantees eight readable
// bytes at p.
double ReadDouble(const std::uint8_t* p)
{
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

} // namespace

// The :: is essential in both wrappers: without it the name would resolve to the member itself and
// the call would recurse without end.
bool CGPS::ResponseCharacterInRange(std::uint8_t c)
{
  return ::ResponseCharacterInRange(c);
}

bool CGPS::ResponseCharacterIsHex(std::uint8_t c)
{
  return ::ResponseCharacterIsHex(c);
}

// `end` points just behind the bytes that arrived and must itself be writable, because a
// terminating zero is stored there. `length` is passed on separately from the arrived count, end -
// message.
void CGPS::ParseJGPSData(std::uint8_t* message, std::uint8_t* end, std::size_t length)
{
  if (!message || !end || end < message)
    return;
  *end = 0;
  const JGPSMessage m = ParseJGPSMessage(message, static_cast<std::size_t>(end - message), length);
  HandleMessage(m, message);
}

void CGPS::RefreshButtonComms()
{
  WithButton([](CGPSElevationControlButton& b) { b.UpdateCommsStatus(true); });
}

// Cases that only store values set `refresh` and break; those with a larger handler return,
// leaving the button to that handler. A message that fails to decode returns without a refresh, so
// damaged data does not count as a live link.
void CGPS::HandleMessage(const JGPSMessage& m, std::uint8_t*)
{
  const bool connected = Connected();
  bool refresh = false;
  switch (m.Type) {
  case JGPS_ResponseRE:
  case JGPS_ResponseER:
    HandleAnswer(m);
    return;
  case JGPS_GeodeticPosition:
    HandleGeodeticPosition(m);
    return;
  case JGPS_GeodeticPositionWithSorvik:
    HandleSorvikPosition(m);
    return;
  case JGPS_DilutionOfPrecision: {
    jgps_DOP dop;
    if (!connected || !DecodeJGPSDilutionOfPrecision(m, dop))
      return;
    // The lock lives in the braces of this case, so the break releases it before
    // RefreshButtonComms runs below. The other cases that lock here follow the same pattern.
    std::lock_guard lock(m_csPosition);
    m_dPDOP = dop.PDOP();
    refresh = true;
    break;
  }
  case JGPS_PositionAccuracy: {
    jgps_Accuracy accuracy;
    if (!connected || !DecodeJGPSPositionAccuracy(m, accuracy))
      return;
    SetPosRMS(accuracy.HorizontalRMS, accuracy.VerticalRMS);
    refresh = true;
    break;
  }
  case JGPS_PositionCovariance: {
    jgps_Covariance c;
    if (!connected || !DecodeJGPSPositionCovariance(m, c))
      return;
    std::lock_guard lock(m_csPosition);
    const float values[6] = {c.xx, c.yy, c.zz, c.xy, c.xz, c.yz};
    for (int i = 0; i < 6; ++i)
      m_covariance[i] = values[i];
    refresh = true;
    break;
  }
  case JGPS_PositionStats: {
    jgps_SVStatus status;
    if (!connected || !DecodeJGPSPositionStats(m, status))
      return;
    // Laser aiding is judged from the height that HandleSorvikPosition stored last: it writes the
    // unset marker there whenever a record does not qualify, so the fix word follows the latest
    // aiding state.
    JGPS_PositionStatsHandler(status, m_dSorvikHeightB != JGPS_UnsetDouble);
    refresh = true;
    break;
  }
  case JGPS_XPositionStats: {
    jgps_SVStatusExt ext;
    if (!connected || !DecodeJGPSXPositionStats(m, ext))
      return;
    JGPS_XPositionStatsHandler(ext, m_dSorvikHeightB != JGPS_UnsetDouble);
    refresh = true;
    break;
  }
  case JGPS_GPSTime:
    HandleGPSTime(m);
    return;
  case JGPS_ReceiverTime:
    HandleReceiverTime(m);
    return;
  case JGPS_GeodeticVelocity: {
    jgps_Velocity v;
    if (!connected || !DecodeJGPSGeodeticVelocity(m, v))
      return;
    std::lock_guard lock(m_csPosition);
    m_dVelN = v.North;
    m_dVelE = v.East;
    m_dVelU = v.Up;
    m_dVelSEP = v.SEP;
    refresh = true;
    break;
  }
  case JGPS_UTCParameters:
    HandleUTCParameters(m);
    return;
  case JGPS_DataLinkStatus:
    HandleDataLink(m);
    return;
  case JGPS_WrappedData: {
    const CommsState state = State();
    JGPSWrappedData wrapped;
    // Wrapped data is also accepted while still connecting, unlike the measurements above, but the
    // button is refreshed only in the connected state. The state is read once, before the handler
    // runs, so both decisions rest on the same value.
    if ((state == COMMS_CONNECTED || state == COMMS_CONNECTING) && GetJGPSWrappedData(m, wrapped))
      JGPS_WrappedDataHandler(wrapped.Port, wrapped.Data, wrapped.Capacity, wrapped.Count);
    refresh = state == COMMS_CONNECTED;
    break;
  }
  case JGPS_SatelliteIndices:
  case JGPS_SatelliteElevations:
  case JGPS_SatelliteAzimuths:
  case JGPS_SatelliteStatus:
  case JGPS_GPSAlmanac:
  case JGPS_GLONASSAlmanac:
  case JGPS_XA:
    refresh = HandleSkyMessage(m);
    break;
  case JGPS_BD:
  case JGPS_SD:
  case JGPS_BE:
  case JGPS_Bs:
    refresh = HandleDiscoveryMessage(m);
    break;
  case JGPS_DN:
  case JGPS_Dn:
  case JGPS_DM:
  case JGPS_DI:
  case JGPS_Da:
  case JGPS_RR:
  case JGPS_LC:
    refresh = HandleMachineMessage(m);
    break;
  default:
    // An identifier without a handler still shows the link alive.
    refresh = connected && (m.Type == JGPS_UnknownResponse || m.ChecksumGood);
    break;
  }
  if (refresh)
    RefreshButtonComms();
}

void CGPS::HandleGeodeticPosition(const JGPSMessage& m)
{
  if (!Connected())
    return;
  // A body needs at least 30 bytes to get as far as decoding, so a short record is reported as a
  // length error and not as a checksum error.
  if (!m.Complete || m.Length <= 29) {
    Trace("GPS::ParseJGPSData JGPS_GeodeticPosition length bad\r\n");
    return;
  }
  jgps_GeodeticPosition p;
  if (!DecodeJGPSGeodeticPosition(m, p)) {
    Trace("GPS::ParseJGPSData JGPS_GeodeticPosition checksum != check\r\n");
    return;
  }
  // A value that is not finite is no position: the record is dropped as one that cannot be read,
  // so the next epoch's time passes on no such position.
  if (!std::isfinite(p.Latitude) || !std::isfinite(p.Longitude) || !std::isfinite(p.Height)) {
    Trace("GPS::ParseJGPSData JGPS_GeodeticPosition not finite\r\n");
    return;
  }
  {
    std::lock_guard lock(m_csPosition);
    m_geodetic = p;
    // Marks that a position arrived since the last time message. HandleGPSTime takes and clears
    // the mark, which is how it tells a fresh position from a stored one passed on again.
    m_bPositionThisEpoch = true;
  }
  RefreshButtonComms();
}

void CGPS::HandleSorvikPosition(const JGPSMessage& m)
{
  if (!Connected() || !m.Body)
    return;
  // Keeps the raw body even when its checksum fails. The copy is cut to the buffer and the rest
  // zeroed, while m_nLastNDLength holds the message's full length and may therefore exceed the
  // bytes kept.
  const std::size_t kept = std::min<std::size_t>(m.Received, sizeof m_lastND);
  bool aided = false;
  bool corner = false;
  {
    std::lock_guard lock(m_csPosition);
    std::memset(m_lastND, 0, sizeof m_lastND);
    std::memcpy(m_lastND, m.Body, kept);
    m_nLastNDLength = static_cast<int>(m.Length);
    m_bLastNDGood = m.ChecksumGood;
  }
  if (!m.ChecksumGood || m.Length <= sizeof m_sorvikRecord) {
    Trace("GPS::ParseJGPSData JGPS_GeodeticPositionWithSorvik checksum != check\r\n");
    if (CLogFile* log = m_pLog.load())
      log->Text(L"Checksum incorrect ND", 1);
    return;
  }
  {
    std::lock_guard lock(m_csPosition);
    std::memcpy(m_sorvikRecord, m.Body, sizeof m_sorvikRecord);
    const double heightB = ReadDouble(m_sorvikRecord + 24);
    const double beam = ReadDouble(m_sorvikRecord + 40);
    const std::uint8_t code = m_sorvikRecord[39];
    // This must run before m_dSorvikBeamAngle is overwritten below, since the previous angle can
    // stand in for a missing one. With a finite height and a code other than 1, beams of 0.2, NaN,
    // NaN give aided, aided, not aided: the second record leans on 0.2, the third finds only the
    // NaN stored by the second.
    aided = std::isfinite(heightB) && (std::isfinite(beam) || std::isfinite(m_dSorvikBeamAngle)) && code != 1;
    m_dSorvikHeightB = heightB;
    m_dSorvikBeamAngle = beam;
    if (!aided) {
      const double unset = JGPS_UnsetDouble;
      // The stored record is blanked as well as the member, because HandleGPSTime copies the
      // record itself and hands it to JGPS_GPSTimeHandler.
      std::memcpy(m_sorvikRecord + 24, &unset, sizeof unset);
      std::memcpy(m_sorvikRecord + 40, &unset, sizeof unset);
      m_dSorvikHeightB = JGPS_UnsetDouble;
    }
    corner = code == 13;
  }
  // Both notifications run after the lock is released, on flags worked out under it. The corner
  // flag depends on the code alone, so code 13 is reported even when the record does not count as
  // aided.
  JGPS_SorvikAiding(aided);
  if (!aided)
    Trace("JGPS_SorvikAiding(false)\r\n");
  if (corner)
    JGPS_CornerOfTx(true);
  RefreshButtonComms();
}

void CGPS::JGPS_PositionStatsHandler(jgps_SVStatus status, bool laserAided)
{
  {
    std::lock_guard lock(m_csPosition);
    m_nGPSSVs = status.GPSUsed;
    m_nGLOSVs = status.GLONASSUsed;
    m_nSVs = m_nGPSSVs + m_nGLOSVs;
  }
  // In this mode only the satellite counts are taken from the message; the fix word is left alone.
  if (m_bRazorivMode)
    return;
  std::uint16_t fix = 0;
  // A solution type without a fix word leaves the current fix standing.
  if (JGPSFixWordForSolution(status.SolutionType, laserAided, fix))
    SetPosFix(fix);
  // Clears bit 0x10 of the fix once the second receiver has been silent too long, for example
  // 0x0013 becomes 0x0003. It has to follow the SetPosFix above, which could otherwise set the bit
  // again. JGPS_WrappedDataHandler renews the time stamp.
  if (m_bOstrevel && Now() - m_dwLastGoodSecondReceiver.load() > m_waits.StaleSecondReceiver)
    SetPosFix(static_cast<WORD>(PosFix() & 0xFFEF));
}

void CGPS::JGPS_XPositionStatsHandler(jgps_SVStatusExt status, bool laserAided)
{
  // The shared handler runs first because it sets the fix and a total of GPS and GLONASS only; the
  // lines below then replace the counts with those of six systems. Used counts of 8, 5, 0, 6, 4
  // and 0 give a total of 23. The lock is taken after the call, since that handler locks for
  // itself.
  JGPS_PositionStatsHandler(JGPSStatusFromExt(status), laserAided);
  std::lock_guard lock(m_csPosition);
  m_nGPSSVs = status.Systems[0][2];
  m_nGLOSVs = status.Systems[1][2];
  m_nSBASSVs = status.Systems[2][2];
  m_nGalileoSVs = status.Systems[3][2];
  m_nBeidouSVs = status.Systems[4][2];
  m_nQZSSSVs = status.Systems[5][2];
  m_nSVs = m_nGPSSVs + m_nGLOSVs + m_nSBASSVs + m_nGalileoSVs + m_nBeidouSVs + m_nQZSSSVs;
}

// The time message closes an epoch: position, fix and aiding record are copied under one lock so
// that they belong together, and the handlers then work on the copies with the lock released.
void CGPS::HandleGPSTime(const JGPSMessage& m)
{
  jgps_GPSTime t;
  if (!Connected() || !DecodeJGPSGPSTime(m, t))
    return;
  geo_llh position{};
  WORD fix = 0;
  double beam = JGPS_UnsetDouble;
  std::uint8_t sorvik[sizeof m_sorvikRecord];
  bool newPosition = false;
  {
    std::lock_guard lock(m_csPosition);
    // The epoch's time closes it: a tilt reading that did not come with it is stale, since the
    // pole has moved on and no longer leans as it did.
    if (!m_bTiltThisEpoch)
      ClearTiltLocked();
    m_bTiltThisEpoch = false;
    newPosition = m_bPositionThisEpoch;
    // Cleared before the early return below, so the mark never carries over into the next epoch.
    m_bPositionThisEpoch = false;
    const geo_llh stored{m_geodetic.Latitude, m_geodetic.Longitude, m_geodetic.Height};
    // With no position stored, the epoch ends here and the previous week and time of week stay as
    // they were. HandleReceiverTime brings this about by unsetting m_geodetic.
    if (AllUnset(stored))
      return;
    m_dwTimeOfWeek = t.TimeOfWeek;
    m_wWeek = t.Week;
    position = stored;
    fix = m_wFix;
    beam = ReadDouble(m_sorvikRecord + 40);
    std::memcpy(sorvik, m_sorvikRecord, sizeof sorvik);
  }
  if (!m_bRazorivMode) {
    JGPS_GPSTimeHandler(position, sorvik);
    PassOnEpochPosition(position, fix, t.TimeOfWeek, newPosition);
  }
  if (CLogFile* log = m_pLog.load()) {
    // The beam angle is kept in radians and logged in degrees: 0.5 is written as 28.647890.
    char line[96];
    std::snprintf(line, sizeof line, "%i, %0.3f, %0.6f", static_cast<int>(PosMsecsOfWeek()), position.height,
                  beam * 180.0 / std::numbers::pi);
    log->SBText(line, 1);
  }
  const bool connected = Connected();
  // The time of week is in milliseconds, so the three tests pick whole seconds, every fifth and
  // every tenth. 345605000 meets the first two, 345610000 all three and 345600100 none. The polls,
  // unlike the notification, also go out in Razoriv mode.
  if (t.TimeOfWeek % 1000 == 0 && connected && !m_bRazorivMode)
    PositionChange1Hz();
  if (t.TimeOfWeek % 5000 == 0 && connected && m_bPPPOverModem) {
    char poll[64];
    // Both forms put single percent signs on the wire: %% in the first format and a %c argument in
    // the second each yield one. With port c the second sends
    // %PPP_REPORT%print,/par/com/c/cur/report.
    if (!m_bPPPProfile)
      std::snprintf(poll, sizeof poll, "%%PPP_STATE%%print,/par/ppp/state\r\n");
    else
      std::snprintf(poll, sizeof poll, "%cPPP_REPORT%cprint,/par/com/%c/cur/report\r\n", '%', '%', m_cPPPPort.load());
    SendBytes(poll, static_cast<DWORD>(std::strlen(poll)));
  }
  if (t.TimeOfWeek % 10000 == 0 && connected && m_bUseCorrections && UsesDifferentialCorrections() &&
      !m_bIsAuxiliary) {
    static constexpr char kPoll[] = "%REF_POS%print,/par/rover/base/pos/got/gps/xyz\r\n";
    // Sent as it stands and not through a format, so its percent signs are single; the subtraction
    // leaves out the terminating zero.
    SendBytes(kPoll, sizeof kPoll - 1);
  }
  RefreshButtonComms();
}

// Acts as the watchdog for positions: receiver time can still arrive when positions have stopped.
// While the last position is too old, each such message clears the position state again and
// notifies, so listeners see the loss and not a frozen position.
void CGPS::HandleReceiverTime(const JGPSMessage& m)
{
  std::uint32_t timeOfDay = 0;
  if (!Connected() || !DecodeJGPSReceiverTime(m, timeOfDay))
    return;
  DWORD lastTick = 0;
  {
    std::lock_guard lock(m_csPosition);
    lastTick = m_dwLastPositionTick;
  }
  if (Now() - lastTick > m_waits.StalePosition) {
    SetPosFix(0);
    {
      std::lock_guard lock(m_csPosition);
      m_dwTimeOfWeek = 0;
      m_dPDOP = 0.0;
      m_nSVs = m_nGPSSVs = m_nGLOSVs = m_nSBASSVs = m_nGalileoSVs = m_nBeidouSVs = m_nQZSSSVs = 0;
      m_dHRMS = m_dVRMS = m_d3DRMS = JGPS_UnsetDouble;
      m_position = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
      // The receiver's last position record goes too: the next time message would pass it on
      // again as the epoch's position, and as a fresh one.
      m_geodetic = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble, 0.0f, 0};
      m_basePosition = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
      m_dVelN = m_dVelE = m_dVelU = m_dVelSEP = JGPS_UnsetDouble;
      ClearTiltLocked();
    }
    if (Connected()) {
      PositionChange10Hz();
      if (timeOfDay % 1000 == 0)
        PositionChange1Hz();
    }
  }
  RefreshButtonComms();
}

void CGPS::HandleUTCParameters(const JGPSMessage& m)
{
  jgps_UTCParameters utc;
  if (!Connected() || !DecodeJGPSUTCParameters(m, utc))
    return;
  {
    std::lock_guard lock(m_csPosition);
    m_utc = utc;
    m_bUTCReceived = true;
  }
  // The request is one-shot: it is dropped only once the new time is accepted, so a failed attempt
  // is repeated with the next UTC message.
  if (!m_bSetClock.load())
    return;
  // The computer's clock is set only through the receiver's clock setting, never by default.
  SYSTEMTIME now{};
  if (GetUTCTime(now)) {
    std::function<bool(const SYSTEMTIME&)> setter;
    {
      std::lock_guard lock(m_clockLock);
      // Copied under its lock and called without it, so a slow setter does not hold up others
      // using the clock setting. When none is installed, the system call below sets the clock.
      setter = m_clockSetting.Setter;
    }
    const bool accepted = setter ? setter(now) : ::SetSystemTime(&now) != FALSE;
    if (accepted)
      m_bSetClock.store(false);
  }
  RefreshButtonComms();
}

void CGPS::HandleDataLink(const JGPSMessage& m)
{
  if (!Connected() || !JGPSTextChecksumGood(m))
    return;
  // The text without its two checksum digits.
  const std::string text(m.Text.data(), m.Text.size() >= 2 ? m.Text.size() - 2 : 0);
  const std::size_t dlink = text.find("DLINK");
  if (dlink == std::string::npos)
    return;
  const std::string corrections = CorrectionsPort();
  {
    std::lock_guard lock(m_csPosition);
    const int remembered = m_nCorrectionAge;
    // Starts from "no corrections", with 1000 as the age that marks it, or 0 for an auxiliary
    // slave. A matching link below overwrites this; a list that is read through without a match
    // leaves it.
    m_nCorrectionAge = IsAnAuxiliaryOstrevelSlave() ? 0 : 1000;
    m_dLinkQuality = 0.0;
    m_nCorrectionType = GPS_CORRECTION_NONE;
    std::size_t at = dlink + 5;
    if (at < text.size())
      ++at; // the separator
    int links = 0;
    if (std::sscanf(text.c_str() + std::min(at, text.size()), "%d", &links) != 1)
      links = 0;
    std::size_t entry = text.find('{', at);
    for (int i = 0; i < links; ++i) {
      char id = 0, decoder = 0;
      int a = 0, age = 0, b = 0, c = 0;
      float quality = 0.0f;
      // The second pattern accepts a colon before the quality, where the first stops after six
      // values. {x,y,0001,002,0003,0004,95.0} gives an age of 2 and a quality of 95.
      if (entry == std::string::npos ||
          (std::sscanf(text.c_str() + entry, "{%c,%c,%04d,%03d,%04d,%04d,%f}", &id, &decoder, &a, &age, &b, &c,
                       &quality) != 7 &&
           std::sscanf(text.c_str() + entry, "{%c,%c,%04d,%03d,%04d,%04d,:%f}", &id, &decoder, &a, &age, &b, &c,
                       &quality) != 7)) {
        // An unreadable or missing entry proves nothing about the age, so the earlier one returns
        // in place of the 1000 mark; the type and quality stay reset. This also happens when the
        // message announces two links but holds one that does not match.
        if (m_nCorrectionAge == 1000)
          m_nCorrectionAge = remembered;
        break;
      }
      const std::string port = JGPSDataLinkPortName(id);
      const int type = JGPSCorrectionType(decoder);
      // The empty name must be ruled out first, because find locates an empty string in any text
      // and the link would match every port.
      if (!port.empty() && corrections.find(port) != std::string::npos && type != GPS_CORRECTION_NONE) {
        m_nCorrectionType = type;
        m_nCorrectionAge = age;
        m_dLinkQuality = quality;
        break;
      }
      const std::size_t close = text.find('}', entry);
      // Steps over the closing brace and one separator to the next entry. If nothing follows, npos
      // makes the next round take the unreadable branch above.
      entry = close == std::string::npos || close + 2 >= text.size() ? std::string::npos : close + 2;
    }
  }
  if (Connected())
    RadioLinkMessage();
  RefreshButtonComms();
}

// A wrapped receiver, when there is one, takes the data whatever its port; otherwise only the
// attitude port is heeded. A message may be spread over several calls, so the bytes go through the
// wrapped receiver's own reassembly and then its own parser, which applies that receiver's
// connection state.
void CGPS::JGPS_WrappedDataHandler(char port, const std::uint8_t* data, std::size_t, std::size_t length)
{
  if (m_pWrappedGPS) {
    CGPS* wrapped = m_pWrappedGPS;
    wrapped->m_reassembly.Append(data, length, [wrapped](const std::uint8_t* message, std::size_t bodyLength) {
      // The reassembly buffer hands out its own bytes; the parser writes a terminating zero
      // behind the body, so it works on a copy with room for it.
      std::uint8_t copy[JGPS_HeaderLength + JGPS_MaxBodyLength + 1];
      const std::size_t whole = JGPS_HeaderLength + bodyLength;
      // The copy relies on the reassembly never handing out a body longer than JGPS_MaxBodyLength;
      // the extra byte is where ParseJGPSData writes its zero.
      std::memcpy(copy, message, whole);
      wrapped->ParseJGPSData(copy, copy + whole, bodyLength);
    });
    return;
  }
  if (m_bOstrevel && port == m_cOstrevelPort) {
    {
      std::lock_guard lock(m_csPosition);
      if (AnyUnset(m_position))
        return;
    }
    // Only an attitude whose fix carries bit 0x10 renews the time stamp. Attitudes without it let
    // the stamp age until JGPS_PositionStatsHandler takes that bit out of the position fix.
    if (ReadAndDecodeAttitude(data, length) && (m_wAttitudeFix.load() & 0x10))
      m_dwLastGoodSecondReceiver.store(Now());
  }
}
