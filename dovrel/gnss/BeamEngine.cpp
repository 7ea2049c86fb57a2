// The laser-augmented receiver's beam engine: the full configuration built from the project's
// transmitter stations and the beam-receiver settings, the receiver's beam gain and time
// correlation, event-marker clock synchronisation, transmitter resection and location, and the
// attitude rows. Every command is a row of the receiver command table.
#include "dovrel/gnss/ReceiverVariants.h"

#include "project/SorvikTransmitterParams.h"
#include "sabrel/LogFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// Used both for single commands and for whole passes, so the two multiply: a configuration may run
// five times, and its commands are given five tries in each pass.
constexpr int kTries = 5;

bool IsSet(double v)
{
  // The exact comparison works because the unset value is assigned as a marker and not computed.
  return v != JGPS_UnsetDouble;
}

long long Int(long long v)
{
  // Gives integer arguments one type, long long, before they become command fills.
  return v;
}

// -0 and values just below zero go out as 0, so the receiver never reads "-0.000".
double NoNegativeZero(double v)
{
  // signbit also catches -0.0, which a test for v < 0 would miss. -0.0004 becomes 0, while -0.0006
  // is returned unchanged.
  return (std::signbit(v) && v > -0.0005) ? 0.0 : v;
}

bool ChannelInRange(unsigned channel)
{
  // A negative channel cast to unsigned becomes a very large number, so the upper bound refuses it
  // as well.
  return channel >= 1 && channel <= 4;
}

// The beam sensor's line protocol: "%NSP>R%" and a command letter, its fields, '@', two upper-case
// hexadecimal check digits, CR LF.
constexpr DWORD kPipeSettleMs = 200;
constexpr DWORD kPipeClosedMs = 100;
constexpr DWORD kPurgeForMs = 1000;
constexpr DWORD kStaticBluetoothPauseMs = 500;
constexpr DWORD kStaticSettleMs = 50;
// The command time-out of the static mode's commands: the receiver is slower to stop and switch
// its message sets than to answer a setting.
constexpr DWORD kStaticCommandTimeoutMs = 1000;

std::string SensorLine(const std::string& upToAt, unsigned check)
{
  char tail[8];
  std::snprintf(tail, sizeof tail, "%02X\r\n", check & 0xFFu);
  return upToAt + tail;
}

// The check digits of a gain line: fixed per gain, 0 for a gain the sensor does not know.
unsigned GainCheck(int gain)
{
  switch (gain) {
  case 0: return 0x0A;
  case 1: return 0x4A;
  case 2: return 0x8A;
  case 3: return 0xCA;
  case 9: return 0x48;
  default: return 0;
  }
}

bool HasCalibrationTable(const CSorvikTransmitterParams& station)
{
  // A table of zeros counts as no table; one non-zero word is enough to have the station's lines
  // sent.
  for (const auto& line : station.m_calibrationTable)
    for (std::int16_t word : line)
      if (word != 0)
        return true;
  return false;
}

// The identification in a sensor's answer: after the first ',' up to ",@"; empty when the answer
// is only the question's echo.
std::string IdentificationOf(const std::string& answer)
{
  // The bare echo "%NSP>R%P,@D7" has "@D7" after its comma, which the last test turns into an
  // empty text. An answer ending in ",ABC,@5F" gives "ABC".
  const std::size_t comma = answer.find(',');
  if (comma == std::string::npos)
    return {};
  std::string text = answer.substr(comma + 1);
  if (const std::size_t end = text.find(",@"); end != std::string::npos)
    text.resize(end);
  return text.find("@D7") == std::string::npos ? text : std::string();
}

} // namespace

// Talks to the beam sensor through the receiver, over two one-way pipes between the beam port and
// the driver's own port. False means that a pipe could not be opened; missing or odd answers from
// the sensor do not change the result. The identification the sensor gives is stored in params.
bool CpzGPS::UploadSorvikSensor(CSorvikReceiverParams& params, const std::vector<CSorvikTransmitterParams>& stations)
{
  const std::string beamPort = SorvikPortPath();
  const std::string ownPort = Port();
  Parameters().Set({beamPort});
  RetryJCommand(0x003, kTries);

  // The sensor talks at its fixed rate, 8 data bits, no parity, no flow control.
  const unsigned long rate = static_cast<unsigned long>(params.m_nSpeed);
  int fromSensor = PipeOpen(beamPort.c_str(), ownPort.c_str(), rate, 0, 8, 1);
  if (fromSensor < 0)
    return false;
  int toSensor = PipeOpen(ownPort.c_str(), beamPort.c_str(), rate, 0, 8, 1);
  if (toSensor < 0) {
    // The first pipe must not stay open without its partner, so it is closed before giving up.
    PipeClose(fromSensor);
    return false;
  }
  // Closing the pipes leaves the sensor's port taking commands.
  SetPipeRestore(fromSensor, 0x015);
  if (CLogFile* log = m_pLog.load())
    log->Text(L"Bidirectional pipe open", 1);
  PauseFor(kPipeSettleMs);

  auto send = [&](const std::string& line) {
    PipeSend(toSensor, reinterpret_cast<const unsigned char*>(line.data()), static_cast<int>(line.size()));
  };
  // Returns just the bytes that arrived, at most answerLength; a time-out or an error (zero or a
  // negative count) gives an empty text.
  auto ask = [&](const std::string& line, int answerLength) {
    std::string answer(static_cast<std::size_t>(answerLength), '\0');
    const int got =
        PipeSendAndReceive(toSensor, fromSensor, reinterpret_cast<const unsigned char*>(line.data()),
                           static_cast<int>(line.size()), reinterpret_cast<unsigned char*>(answer.data()),
                           answerLength, Waits().BeamSensorAnswer);
    answer.resize(static_cast<std::size_t>(std::max(got, 0)));
    return answer;
  };

  send(SensorLine("%NSP>R%C,@", 0x13));
  const DWORD purgeStart = Clock().TickCount();
  // Drains what is still arriving, so that old bytes are not taken for the answer to the next
  // question. The time limit ends the loop when the sensor keeps talking.
  while (PipePurgeComms() > 0 && Clock().TickCount() - purgeStart < kPurgeForMs) {
  }

  const std::string answer = ask(SensorLine("%NSP>R%P,@", 0xD7), 25);
  // An answer without a comma leaves the stored identification alone, whereas a bare echo empties
  // it.
  if (answer.find(',') != std::string::npos)
    params.m_strIdentification = CString(IdentificationOf(answer).c_str());

  for (const CSorvikTransmitterParams& station : stations) {
    if (!station.m_stationSetUp || !ChannelInRange(static_cast<unsigned>(station.m_channel)) || !HasCalibrationTable(station))
      continue;
    for (int line = 0; line < 4; ++line) {
      const std::int16_t* w = station.m_calibrationTable[line];
      char body[160];
      // Each word goes out with its sign and at least four digits: 12 as "+0012", -345 as "-0345".
      // Even with ten five-digit words the line has 84 characters, so it fits the buffer.
      std::snprintf(body, sizeof body, "%%NSP>R%%Y,%i,%i,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,%+05hd,@",
                    static_cast<int>(station.m_channel), line + 1, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8],
                    w[9]);
      // The check covers the line from its command letter up to and including the '@'.
      const std::string text = body;
      // The 7 characters left out of the check are the prefix "%NSP>R%".
      const std::uint8_t check = CSorvikTransmitterParams::CheckSum(
          reinterpret_cast<const std::uint8_t*>(text.data()) + 7, static_cast<std::int32_t>(text.size() - 7));
      // The answer is dropped, but waiting for it keeps the next line from going out before the
      // sensor has replied or the wait has run out.
      ask(SensorLine(text, check), 10);
    }
  }

  ask(SensorLine("%NSP>R%z," + std::to_string(params.m_nGain) + ",@", GainCheck(params.m_nGain)), 10);
  send(SensorLine("%NSP>R%B,@", 0x53));
  PipeClose(toSensor);
  PipeClose(fromSensor);
  if (CLogFile* log = m_pLog.load())
    log->Text(L"Bidirectional pipe closed", 1);
  PauseFor(kPipeClosedMs);
  return true;
}

// Height of the station's optical centre, built on the station height. A slant measurement is
// reduced to its vertical part: 1.3 measured with a mark offset of 0.5 adds 1.2. A slant no longer
// than the offset forms no triangle and adds nothing. A vertical measurement adds the mark's
// height above the base as well.
double CpzGPS::OpticalCentreHeight(const CSorvikTransmitterParams& station)
{
  double height = station.m_height;
  if (station.m_slantHeight) {
    const double d = station.m_measuredHeight;
    const double m = station.MarkOffsetfromCenter();
    if (d > m)
      height += std::sqrt(d * d - m * m);
  } else {
    height += station.MarkAboveBase() + station.m_measuredHeight;
  }
  return height + station.OpticalCenterAboveMark();
}

// Sends the whole beam configuration in a fixed order: the sensor over the pipes if asked, the
// ports, clock synchronisation, transmitter positions, filter settings, transmitter selection and
// height compensation. Null params stand for the stored ones. The result covers the rows sent
// through okRetry and the few that set ok directly.
bool CpzGPS::SetSorvikRover(CSorvikReceiverParams* params, double, double, bool viaPipe, bool withoutTransmitters)
{
  // SendSorvikSensorAttitudeData takes this lock again further down on the same thread, so it has
  // to be a recursive one.
  std::lock_guard serial(m_beamCommandLock);
  if (!params)
    params = m_pReceiverParams.get();
  if (!params || !Connected())
    return false;
  m_nSorvikPort.store(params->m_nPort);
  ClearEventMarker();
  if (viaPipe && !UploadSorvikSensor(*params, ProjectStations()))
    return false;

  JCommandParameters& p = Parameters();
  const std::string beamPort = SorvikPortPath();
  const std::string ownPort = Port();

  // The driver's own port takes commands while it is configured.
  int mode = 0;
  // The answer to 0x013 arrives through this pointer to a local, so it is cleared right after the
  // command. Without an answer the mode stays 0 and the port is not switched.
  p.InputMode = &mode;
  p.Set({ownPort});
  SendJCommand(0x013);
  p.InputMode = nullptr;
  const bool switchedOwnPort = mode == 0x020;
  if (switchedOwnPort) {
    p.Set({ownPort});
    SendJCommand(0x015);
  }

  // A key for scrambling the beam rows, when the receiver hands one out.
  JGPS_GetEncryptionKeyHandler("");
  p.Set({});
  SendJCommand(0x0D7);
  m_bScramblingOn.store(KeyText()[0] != '\0');

  bool ok = true;
  // Once one of these rows has failed, the later ones are skipped and the configuration counts as
  // failed.
  auto okRetry = [&](jgps_CommandType number, std::initializer_list<JFill> fills) {
    if (!ok)
      return;
    p.Set(fills);
    ok = RetryJCommand(number, kTries);
  };
  // These rows go out whatever happened before, and their own failure does not count. Moving a row
  // between the two helpers therefore changes what the method returns.
  auto retry = [&](jgps_CommandType number, std::initializer_list<JFill> fills = {}) {
    p.Set(fills);
    RetryJCommand(number, kTries);
  };

  p.Set({beamPort});
  ok = RetryJCommand(0x004, kTries);
  okRetry(0x021, {beamPort});
  okRetry(0x020, {beamPort});

  const std::vector<CSorvikTransmitterParams> stations = ProjectStations();
  bool anyStation = false;
  if (!withoutTransmitters)
    anyStation = std::any_of(stations.begin(), stations.end(),
                             [](const CSorvikTransmitterParams& s) { return s.m_stationSetUp != 0; });
  okRetry(anyStation ? 0x0B2 : 0x0B3, {});

  // Synchronising needs a transmitter that is set up; otherwise the other set of rows goes out
  // even if the setting is on. SynchroniseClockToEventMarker sends the same two sequences, so a
  // change here belongs there too.
  if (params->m_bSynchronizeClock && anyStation) {
    for (jgps_CommandType n : {0x0A5, 0x0AD, 0x0A7, 0x0AE, 0x0AF, 0x0B1})
      retry(n);
  } else {
    for (jgps_CommandType n : {0x0A9, 0x0B0, 0x04C})
      retry(n);
  }

  okRetry(0x0B4, {});
  // All four channels are zeroed before the stations are written, so a channel that has lost its
  // station does not keep the earlier position.
  for (long long channel = 1; channel <= 4; ++channel)
    retry(0x0B6, {channel, 0.0, 0.0, 0.0});
  if (!withoutTransmitters)
    for (const CSorvikTransmitterParams& s : stations)
      if (s.m_stationSetUp && s.m_channel >= 1 && s.m_channel <= 4)
        okRetry(0x0B6, {Int(s.m_channel), s.m_latitude, s.m_longitude, OpticalCentreHeight(s)});

  // 0 stands for the default 50 and the rest is held to 1 to 100: 250 becomes 100 and -3 becomes
  // 1. The corrected value is written back, so the stored settings match what is sent.
  int gain = params->m_nConservatism == 0 ? 50 : params->m_nConservatism;
  gain = std::clamp(gain, 1, 100);
  params->m_nConservatism = gain;
  okRetry(0x0BE, {Int(gain)});
  okRetry(0x0C0, {static_cast<double>(params->m_fCOR)});
  okRetry(params->m_bSynchronizeClock ? 0x0D1 : 0x0D0, {});
  okRetry(0x0C2, {static_cast<double>(static_cast<float>(params->m_dHeightOffset))});
  okRetry(params->m_bFilterOn ? 0x0C3 : 0x0C4, {});
  okRetry(0x0C5, {params->m_bGPSDownWeight ? 1.0 : 0.0});

  retry(0x0D8);
  retry(0x0D9);
  retry(0x0DB);
  retry(0x0DC, {0.0, 0.0});
  if (params->m_bModifiedGGA)
    retry(0x0DA);

  // The port is named by the last character of its path; a path ending in "/c" gives 'c'.
  okRetry(0x0D2, {beamPort.empty() ? 'b' : beamPort.back()});

  // Transmitter selection and what to do when the beam is lost.
  const int selection = params->m_nTransmitter;
  // A negative selection leaves the choice among the project's transmitters open: stations on
  // channels 1 and 3 give y, n, y, n. A selection of 3 gives n, n, y, n and names that channel in
  // 0x0BD.
  if (selection < 0) {
    char list[4];
    for (unsigned channel = 1; channel <= 4; ++channel)
      list[channel - 1] =
          !withoutTransmitters && CSorvikTransmitterParams::TransmitterOnChannel(stations, channel) != -1 ? 'y' : 'n';
    okRetry(0x0D5, {list[0], list[1], list[2], list[3]});
    if (ok) {
      p.Set({});
      ok = SendJCommand(0x0BC);
    }
    p.Set({});
    SendJCommand(0x0DF);
    if (selection == -1) {
      okRetry(0x0BC, {});
      // 0x0DF has already gone out above, so a strategy not listed here leaves it as the last such
      // row sent.
      switch (params->m_eLossStrategy) {
      case SorvikLossPermanent: retry(0x0DD); break;
      case SorvikLossAuto: retry(0x0DE); break;
      case SorvikLossArrange: retry(0x0DF); break;
      }
    } else {
      okRetry(0x0BB, {});
    }
  } else {
    char list[4] = {'n', 'n', 'n', 'n'};
    if (selection >= 1 && selection <= 4)
      list[selection - 1] = 'y';
    okRetry(0x0D5, {list[0], list[1], list[2], list[3]});
    okRetry(0x0BD, {Int(selection)});
  }

  retry(0x0E0, {params->m_dSearchTime, params->m_dHoldTime});
  switch (params->m_eHeightCompensation) {
  case SorvikHeightConstant:
    retry(0x0E1);
    retry(0x0E3);
    break;
  case SorvikHeightDisappearing:
    retry(0x0E1);
    retry(0x0E4);
    break;
  default:
    retry(0x0E2);
    break;
  }

  // With a second receiver on the machine its phase checks are left to the beam engine.
  if (InDualReceiverMode()) {
    retry(0x03E);
    retry(0x03F);
    retry(0x048, {Int(PosElevationMask())});
  }

  // Both calls return without sending while m_bConfiguring is set, as it is during
  // UpdateSorvikConfiguration, or while fast positioning is off.
  SendSorvikSensorAttitudeData(0, 0, 0);
  SendSorvikSensorRollPitchHeadingData(0, 0, 0);
  // No return lies between the switch above and this point, so the port gets its former mode back
  // even when a row has failed.
  if (switchedOwnPort) {
    p.Set({ownPort});
    SendJCommand(0x020);
  }
  return ok;
}

// With onThread, true means only that the work was started; otherwise the result tells whether
// both the configuration and the start of fast positioning succeeded.
bool CpzGPS::UpdateSorvikConfiguration(bool onThread, bool viaPipe)
{
  if (onThread) {
    // Counted before the thread exists, so that a wait for the uploads cannot find none under way
    // just before this one begins. The thread uses this object, which must outlive it.
    IncrementTxUploadCount();
    std::lock_guard lock(m_updateLock);
    m_updateThreads.emplace_back([this, viaPipe] {
      UpdateSorvikConfiguration(false, viaPipe);
      DecrementTxUploadCount();
    });
    return true;
  }
  m_bConfiguring.store(true);
  bool configured = false;
  for (int i = 0; i < kTries && !configured && !ConnectAborted(); ++i)
    configured = SetSorvikRover(nullptr, 0, 0, viaPipe, false);
  bool fast = false;
  // Tried even when the configuration failed, so the receiver may be positioning although the
  // result is false.
  for (int i = 0; i < kTries && !fast && !ConnectAborted(); ++i)
    fast = StartFastPositioning();
  m_bConfiguring.store(false);
  return configured && fast;
}

// Configures on the calling thread, then waits for uploads started on other threads. It blocks
// until both are done, and the outcome of the configuration is not passed on.
void CpzGPS::EndSorvikReceiverConfiguration(bool viaPipe)
{
  UpdateSorvikConfiguration(false, viaPipe);
  WaitForUploadsToEnd(Waits().UploadPoll);
}

void CpzGPS::SynchroniseClockToEventMarker(bool on)
{
  std::lock_guard serial(m_beamCommandLock);
  // Stored before the connection test, so a choice made while disconnected goes out with the next
  // configuration.
  if (m_pReceiverParams)
    m_pReceiverParams->m_bSynchronizeClock = on;
  if (!Connected())
    return;
  const std::vector<CSorvikTransmitterParams> stations = ProjectStations();
  const bool anyStation = std::any_of(stations.begin(), stations.end(),
                                      [](const CSorvikTransmitterParams& s) { return s.m_stationSetUp != 0; });
  JCommandParameters& p = Parameters();
  p.Set({});
  RetryJCommand(anyStation ? 0x0B2 : 0x0B3, kTries);
  if (on && anyStation) {
    for (jgps_CommandType n : {0x0A5, 0x0AD, 0x0A7, 0x0AE, 0x0AF, 0x0B1}) {
      p.Set({});
      RetryJCommand(n, kTries);
    }
  } else {
    for (jgps_CommandType n : {0x0A9, 0x0B0, 0x04C}) {
      p.Set({});
      RetryJCommand(n, kTries);
    }
  }
}

bool CpzGPS::GetSynchroniseClockToEventMarker()
{
  return m_pReceiverParams && m_pReceiverParams->m_bSynchronizeClock;
}

int CpzGPS::GetPZGpsConservatism()
{
  std::lock_guard serial(m_beamCommandLock);
  // The marker is what the caller gets when no answer replaces it. The lock keeps a second caller
  // from resetting it in between.
  m_nConservatism.store(INT_MAX);
  Parameters().Set({});
  SendJCommand(0x0BF);
  return m_nConservatism.load();
}

bool CpzGPS::SetPZGpsConservatism(int gain)
{
  std::lock_guard serial(m_beamCommandLock);
  if (gain == 0)
    gain = 50;
  gain = std::clamp(gain, 1, 100);
  Parameters().Set({Int(gain)});
  const bool sent = SendJCommand(0x0BE);
  // Kept only once the receiver has accepted it, so a failed command leaves the earlier setting in
  // place.
  if (sent && m_pReceiverParams)
    m_pReceiverParams->m_nConservatism = gain;
  return sent;
}

float CpzGPS::GetPZGpsTCor()
{
  std::lock_guard serial(m_beamCommandLock);
  // Without an answer the result is 0, which a caller cannot tell from a real value of 0.
  m_fTCOR.store(0.0f);
  Parameters().Set({});
  SendJCommand(0x0C1);
  return m_fTCOR.load();
}

bool CpzGPS::SetPZGpsTCor(float value)
{
  std::lock_guard serial(m_beamCommandLock);
  Parameters().Set({static_cast<double>(value)});
  const bool sent = SendJCommand(0x0C0);
  if (sent && m_pReceiverParams)
    m_pReceiverParams->m_fCOR = value;
  return sent;
}

bool CpzGPS::ApplySorvikBiasToRTK()
{
  return m_pReceiverParams && m_pReceiverParams->m_bApplyBiasToRTK;
}

void CpzGPS::SetApplySorvikBiasToRTK(bool apply)
{
  if (m_pReceiverParams)
    m_pReceiverParams->m_bApplyBiasToRTK = apply;
}

float CpzGPS::SorvikBiasFilterTerm()
{
  // Without receiver settings the term reads as 0, and the setter below does nothing.
  return m_pReceiverParams ? m_pReceiverParams->m_fFilterBias : 0.0f;
}

void CpzGPS::SetSorvikBiasFilterTerm(float value)
{
  if (m_pReceiverParams)
    m_pReceiverParams->m_fFilterBias = value;
}

// Asks for a transmitter's position and then its two RMS values. The outputs start as unset, but a
// late failure can leave the position or hrms filled although the result is false, so callers must
// go by the result.
bool CpzGPS::GetSorvikTransmitterLocation(CSorvikReceiverParams*, unsigned channel, bool selfSurveyed,
                                          geo_llh* position, double* hrms, double* vrms)
{
  std::lock_guard serial(m_beamCommandLock);
  if (position)
    *position = {JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  if (hrms)
    *hrms = JGPS_UnsetDouble;
  if (vrms)
    *vrms = JGPS_UnsetDouble;
  if (!ChannelInRange(channel))
    return false;
  JCommandParameters& p = Parameters();
  p.Set({Int(channel)});
  // The rows that follow carry no channel and rely on this selection, so it has to come first.
  const bool selected = SendJCommand(0x0BD);
  geo_llh found{JGPS_UnsetDouble, JGPS_UnsetDouble, JGPS_UnsetDouble};
  if (selfSurveyed) {
    p.Set({});
    if (!selected || !SendJCommand(0x0B7))
      return false;
    found = {p.LaserReference[0], p.LaserReference[1], p.LaserReference[2]};
    if (position)
      *position = found;
  } else if (!selected) {
    return false;
  }
  if (!IsSet(found.lat) || !IsSet(found.lon) || !IsSet(found.height))
    return false;
  p.Set({});
  if (!SendJCommand(0x0B8))
    return false;
  // Both RMS answers arrive in the same field; this one must be copied before 0x0B9 is sent.
  if (hrms)
    *hrms = p.LaserReferenceRMS;
  p.Set({});
  if (!SendJCommand(0x0B9))
    return false;
  if (vrms)
    *vrms = p.LaserReferenceRMS;
  return true;
}

bool CpzGPS::ResetSorvikTransmitterResection(CSorvikReceiverParams*, unsigned channel)
{
  std::lock_guard serial(m_beamCommandLock);
  if (!ChannelInRange(channel))
    return false;
  JCommandParameters& p = Parameters();
  p.Set({Int(channel)});
  if (!SendJCommand(0x0BD))
    return false;
  p.Set({});
  return SendJCommand(0x0CC);
}

// Writes a known position to a channel and then brings back the transmitter selection of the
// settings, since the first row changes it. A row goes out only if those before it were accepted.
// The height is sent as given, whereas SetSorvikRover sends the computed optical centre.
bool CpzGPS::SetSorvikTransmitterPositionFixed(CSorvikReceiverParams* params, unsigned channel,
                                               const geo_llh& position)
{
  std::lock_guard serial(m_beamCommandLock);
  if (!params)
    params = m_pReceiverParams.get();
  if (!params || !ChannelInRange(channel))
    return false;
  JCommandParameters& p = Parameters();
  p.Set({Int(channel)});
  bool ok = SendJCommand(0x0BD);
  p.Set({});
  ok = ok && SendJCommand(0x0B4);
  p.Set({Int(channel), position.lat, position.lon, position.height});
  ok = ok && SendJCommand(0x0B6);
  if (params->m_nTransmitter == -1) {
    p.Set({});
    ok = ok && SendJCommand(0x0BC);
  } else if (params->m_nTransmitter == -2) {
    p.Set({});
    ok = ok && SendJCommand(0x0BB);
  } else {
    p.Set({Int(params->m_nTransmitter)});
    ok = ok && SendJCommand(0x0BD);
  }
  return ok;
}

// Begins measuring at a site, where sites is the number already done. At 0 the channel's resection
// is first reset with 0x0CC, the row ResetSorvikTransmitterResection uses; later sites skip this
// and add to what was gathered.
bool CpzGPS::StartSorvikTransmitterResection(CSorvikReceiverParams*, unsigned channel, int sites)
{
  std::lock_guard serial(m_beamCommandLock);
  if (!ChannelInRange(channel))
    return false;
  JCommandParameters& p = Parameters();
  auto send = [&](jgps_CommandType n, std::initializer_list<JFill> fills = {}) {
    p.Set(fills);
    return SendJCommand(n);
  };
  if (sites == 0)
    send(0x0B3);
  bool ok = send(0x0B2);
  // Sent even if the row before it failed, though that failure still counts; from here on the
  // first failure stops the sequence.
  ok = send(0x0B4) && ok;
  ok = ok && send(0x0BD, {Int(channel)});
  if (sites == 0) {
    ok = ok && send(0x0CC);
    ok = ok && send(0x0B2);
  }
  ok = ok && send(0x0C9);
  // The site count asked for is one more than those done, but at least 3: 0 and 2 both give 3, and
  // 5 gives 6.
  ok = ok && send(0x0C7, {Int(sites < 3 ? 3 : sites + 1)});
  ok = ok && send(0x0C8, {Int(sites)});
  ok = ok && send(0x0CB);
  return ok;
}

bool CpzGPS::StopSorvikTransmitterResection(CSorvikReceiverParams*, unsigned channel, int site, bool)
{
  std::lock_guard serial(m_beamCommandLock);
  if (!ChannelInRange(channel))
    return false;
  JCommandParameters& p = Parameters();
  p.Set({});
  if (!SendJCommand(0x0CA))
    return false;
  bool accepted = false;
  // The site may not be accepted at once, so it is offered up to three times, with a pause before
  // the second and third.
  for (int i = 0; i < 3 && !accepted; ++i) {
    if (i > 0)
      PauseFor(Waits().ResectionStatusPause);
    p.Set({Int(site)});
    accepted = SendJCommand(0x0CD);
  }
  return accepted;
}

int CpzGPS::GetSorvikResectionSiteCount(unsigned channel)
{
  std::lock_guard serial(m_beamCommandLock);
  if (!ChannelInRange(channel))
    return -1;
  JCommandParameters& p = Parameters();
  p.Set({Int(channel)});
  if (!SendJCommand(0x0BD))
    return -1;
  // Preset so that an accepted command that brings no count still gives -1 and not a number left
  // by an earlier query.
  p.Count = -1;
  p.Set({});
  return SendJCommand(0x0C6) ? p.Count : -1;
}

int CpzGPS::GetSorvikResectionMeasurementCount(unsigned channel)
{
  std::lock_guard serial(m_beamCommandLock);
  if (!ChannelInRange(channel))
    return -1;
  JCommandParameters& p = Parameters();
  p.Count = -1;
  // The channel travels in the row itself, so unlike the site count this query does not send a
  // selection first.
  p.Set({Int(channel)});
  return SendJCommand(0x0D6) ? p.Count : -1;
}

void CpzGPS::SendSorvikSensorAttitudeData(double a, double b, double c)
{
  std::lock_guard serial(m_beamCommandLock);
  // Nothing is sent while the pipes to the sensor are open, before fast positioning runs or during
  // a configuration. The caller is not told.
  if (PipePairOpen() || !FastPositioningActive() || m_bConfiguring.load())
    return;
  a = NoNegativeZero(a);
  b = NoNegativeZero(b);
  c = NoNegativeZero(c);
  // The first argument goes out last. The offset is added after the clean-up, so -0.0003 becomes 0
  // and is sent as 0.0001.
  Parameters().Set({b, c, a + 0.0001});
  SendJCommand(0x0CE);
}

void CpzGPS::SendSorvikSensorRollPitchHeadingData(double roll, double pitch, double heading)
{
  std::lock_guard serial(m_beamCommandLock);
  if (PipePairOpen() || !FastPositioningActive() || m_bConfiguring.load())
    return;
  Parameters().Set({heading, pitch, roll + 0.0001});
  SendJCommand(0x0CF);
}

bool CpzGPS::SetMotionRoving()
{
  std::lock_guard serial(m_beamCommandLock);
  Parameters().Set({});
  return SendJCommand(0x039);
}

bool CpzGPS::SetRoverMode()
{
  if (m_pReceiverParams)
    m_nSorvikPort.store(m_pReceiverParams->m_nPort);
  bool rover = false;
  // The beam is configured only after the base class has set the mode; five failures or an aborted
  // connection end here with false.
  for (int i = 0; i < kTries && !rover && !ConnectAborted(); ++i)
    rover = CGPS::SetRoverMode();
  if (!rover)
    return false;
  ReportStatus(IDS_SETTING_UP_PZGPS);
  return ConfigureBeamAfterMode();
}

// --- Modes and message sets ---

bool CpzGPS::ConfigureBeamAfterMode()
{
  // Stops at the first pass that succeeds. Each pass repeats the sensor upload, because viaPipe is
  // true.
  for (int i = 0; i < kTries && !ConnectAborted(); ++i)
    if (SetSorvikRover(nullptr, 0, 0, true, false))
      return true;
  return false;
}

bool CpzGPS::SetOstrevelMode()
{
  bool dual = false;
  for (int i = 0; i < kTries && !dual && !ConnectAborted(); ++i)
    dual = CGPS::SetOstrevelMode();
  return dual && ConfigureBeamAfterMode();
}

jgps_CommandType CpzGPS::BinaryMessagingCommand()
{
  const bool raw = RawRecordsAccepted();
  // Mastless mode is tested first and wins if both modes are on. The firmware bound is strict: 4.5
  // gives 0x00C and 4.6 gives 0x205.
  if (MastlessMode())
    return raw ? 0x11C : 0x11B;
  if (RazorivMode())
    return raw ? 0x116 : 0x115;
  return FirmwareVersionNumber() > 4.5 ? 0x205 : 0x00C;
}

bool CpzGPS::SetMotionStatic()
{
  // The longer time-out holds for this operation's commands only.
  const DWORD previousTimeout = CommandTimeout();
  SetCommandTimeout(kStaticCommandTimeoutMs);
  // The sending is a method of its own so that its early return still passes through the line that
  // restores the time-out.
  const bool result = SendStaticMessageSet();
  SetCommandTimeout(previousTimeout);
  return result;
}

bool CpzGPS::SendStaticMessageSet()
{
  const std::string port = Port();
  JCommandParameters& p = Parameters();
  p.Set({port});
  // The earlier output is dealt with before the static set is asked for, and a Bluetooth link gets
  // extra time in between.
  SendJCommand(0x00A);
  if (IsWindowsBluetoothConnection())
    PauseFor(kStaticBluetoothPauseMs);
  const jgps_CommandType set = MastlessMode()                  ? 0x11D
                               : RazorivMode()                 ? 0x117
                               : FirmwareVersionNumber() > 4.5 ? 0x207
                                                               : 0x00E;
  p.Set({port, 1.0});
  const bool output = SendJCommand(set);
  PauseFor(kStaticSettleMs);
  p.Set({});
  // Sent even if the message set was refused. If this row fails, the fast-positioning flag keeps
  // its value; if it succeeds, the flag is cleared and the result is that of the message set.
  if (!SendJCommand(0x03A))
    return false;
  m_bFastPositioning.store(false);
  return output;
}
