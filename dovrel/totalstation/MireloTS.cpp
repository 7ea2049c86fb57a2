// The sister brand's conventional station: framing, exchanges and their time-outs, the command
// set, the connection sequence, measuring and observations.
#include "dovrel/totalstation/MireloTS.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/totalstation/MireloFormats.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/Sync.h"
#include "platform/gui/WinUser.h"
#include "sabrel/LogFile.h"

#include <cmath>
#include <cstring>

namespace {

// With the start position limited to 0, rfind can only match at the very beginning, so a long text
// is not searched further.
bool StartsWith(const std::string& text, const char* prefix)
{
  return text.rfind(prefix, 0) == 0;
}

// Whether a prism constant goes with a reflector type: none given, or one the instrument takes
// (up to 99 mm either way).
bool ReflectorConstantFits(double constant)
{
  // The limit is in metres: -0.030 fits and 0.100 does not. GEO_UNSET has its own test because it
  // stands for "none given" and must not be judged by its size.
  return constant == GEO_UNSET || std::fabs(constant) <= 0.099;
}

} // namespace

CMireloTS::CMireloTS(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CTotalStation(name, file, wakeEvent)
{
  m_wTerminators.store(tsformat::kTerminateCR);
  SetDelimiter(std::string(1, mirelo::kCR));
  // The acknowledgement and the refusal are the single bytes, with no digits after them.
  m_nAckChecksum.store(0);
  m_nNakChecksum.store(0);
  m_nEDMLevel.store(TS_EDM_LEVEL_3);
  m_nZeroVertical.store(0);
  // The units start from the system's settings, 1 for feet and 1 for gons. ConventionalConnection
  // sends these stored values; a later change of the system's units reaches them through
  // ChangeUnits.
  m_nDistUnits.store(SystemFeet() ? 1 : 0);
  m_nCommandAngleUnit.store(CQuantityUnits::Instance()->Angles() == angles_Gons ? 1 : 0);
}

CMireloTS::~CMireloTS()
{
  // The connect sequence and the read thread call this class's overrides: they end while it
  // still exists, not in the base class's destructor.
  CMireloTS::CloseComms();
  ReapStuckThreads(INFINITE);
}

bool CMireloTS::SystemFeet()
{
  return CQuantityUnits::Instance()->HorizontalDistance() != 0;
}

// Both listed orders put the easting first. The answer decides the order SetUnits and SetStation
// write, and whether GetStationSetupData swaps what it reads.
bool CMireloTS::SystemEastFirst()
{
  const units_Coords c = CQuantityUnits::Instance()->Coords();
  return c == coords_ENE || c == coords_XYZ;
}

bool CMireloTS::CloseComms()
{
  return CTotalStation::CloseComms();
}

UINT CMireloTS::GetSurveyMenuFlags()
{
  return CTotalStation::GetSurveyMenuFlags() | 0x04000000u;
}

// --- Link ---

char* CMireloTS::CheckForDelim(char* text)
{
  if (!text)
    return nullptr;
  // A lone ACK or NAK is its own delimiter, but only when it is the whole text. An ACK followed by
  // "12" and CR is delimited by the CR instead, and null is returned until that CR has arrived.
  if ((text[0] == mirelo::kACK || text[0] == mirelo::kNAK) && text[1] == 0)
    return text;
  return std::strchr(text, mirelo::kCR);
}

bool CMireloTS::SendCommandStringWithChecksum(const char* text)
{
  if (!text || !*text)
    return false;
  const std::string frame = mirelo::Frame(text);
  // The frame is written by its length, not as a zero-terminated text. True means it was written,
  // not that the instrument answered.
  return WriteString(frame.data(), static_cast<unsigned long>(frame.size()));
}

bool CMireloTS::SendCommandAndCheck()
{
  // With a simulator the command counts as accepted at once and nothing is sent.
  if (Simulator())
    return true;
  return CTotalStation::SendCommandAndCheck();
}

unsigned long CMireloTS::GetSendCommandRetryTimeout()
{
  const std::string c = CommandText();
  if (StartsWith(c, "*ST2"))
    return 20000;
  if (StartsWith(c, "*SJ"))
    return 60000;
  if (StartsWith(c, "*TBON"))
    return 25000;
  if (StartsWith(c, "*ST3"))
    return 10000;
  if (StartsWith(c, "*ST0"))
    return 3000;
  if (StartsWith(c, "Ea"))
    return 10000;
  // "*ST1", which ReadAngles sends, is in none of the cases above and gets this value. The
  // prefixes exclude each other, so the order of the tests does not matter.
  return 1000;
}

unsigned long CMireloTS::GetSendCommandTimeout()
{
  // This test comes first and so overrides the prefixes: in reflectorless mode "*ST0" gets 6000
  // rather than 3000, and "*ST2" gets 6000 rather than 15000.
  if (!m_pComms || ReflectorlessMode())
    return 6000;
  const std::string c = CommandText();
  if (StartsWith(c, "*ST0"))
    return 3000;
  if (StartsWith(c, "*ST2") || StartsWith(c, "*ST3"))
    return 15000;
  return 4000;
}

double CMireloTS::ParseAngle(char* text, TS_AngleUnits units)
{
  return text ? mirelo::ParseAngle(text, units) : 0.0;
}

std::string CMireloTS::FormatAngle(double angle, int kind)
{
  return mirelo::FormatAngle(angle, kind, m_nCommandAngleUnit.load());
}

// --- Commands ---

bool CMireloTS::PingConnection()
{
  ClearCancelUnlessConnecting();
  // Continuous output is stopped first so that the answer to "A" does not have to be picked out of
  // a stream of angles. Only the exchange decides the result.
  StopAnglesContinuously();
  return Exchange("A", true);
}

bool CMireloTS::StopAnglesContinuously()
{
  // The array has no closing zero, so sizeof gives exactly the two bytes to send. They go out
  // unframed and no acknowledgement is awaited.
  const char stop[] = {mirelo::kStopOutput, mirelo::kCR};
  return WriteString(stop, sizeof stop);
}

bool CMireloTS::StopRepeatMeas()
{
  // The qualified name keeps this to the plain stop bytes even when a derived class overrides
  // StopAnglesContinuously.
  return CMireloTS::StopAnglesContinuously();
}

bool CMireloTS::SetUnits(int distance, int angle, int zeroVertical)
{
  // The wanted units are stored whatever the instrument answers, while the m_*Instrument* members
  // below change only once it has accepted them. After a refusal the two sets can therefore
  // differ.
  m_nDistUnits.store(distance);
  m_nCommandAngleUnit.store(angle);
  m_nZeroVertical.store(zeroVertical);
  const bool eastFirst = SystemEastFirst();
  if (!Exchange(mirelo::UnitsCommand(distance, angle, zeroVertical, eastFirst), false))
    return false;
  m_nInstrumentAngleUnit.store(angle);
  m_bInstrumentFeet.store(distance == 1);
  m_bInstrumentEastFirst.store(eastFirst);
  return true;
}

bool CMireloTS::ChangeUnits()
{
  const int distance = SystemFeet() ? 1 : 0;
  const int angle = CQuantityUnits::Instance()->Angles() == angles_Gons ? 1 : 0;
  return SetUnits(distance, angle, m_nZeroVertical.load());
}

bool CMireloTS::GetUnits()
{
  std::string reply;
  if (!Exchange("B", true, &reply))
    return false;
  const auto units = mirelo::ReadUnitsReply(reply);
  if (!units)
    return false;
  // All three values come from one parsed reply and are stored together; a reply that cannot be
  // read leaves the previous ones in place.
  m_bInstrumentFeet.store(units->feet);
  m_nInstrumentAngleUnit.store(units->angleCode);
  m_bInstrumentEastFirst.store(units->eastFirst);
  return true;
}

// The outputs are written only after both exchanges have succeeded, so a failure leaves the
// caller's values untouched. The two unnamed parameters are never written.
bool CMireloTS::GetStationSetupData(double& n, double& e, double& z, double&, double&, double& h1, double& h2)
{
  std::string reply;
  if (!Exchange("Da", true, &reply))
    return false;
  const auto station = mirelo::ReadStationReply(reply);
  if (!station)
    return false;
  const double scale = SystemFeet() ? TS_FOOT : 1.0;
  double north = station->a * scale, east = station->b * scale;
  // With east first, the reply's first field is the easting: fields 500 and 1000 in metres arrive
  // as north 500 and east 1000, and the swap makes them north 1000 and east 500.
  if (SystemEastFirst())
    std::swap(north, east);
  if (!Exchange("De", true, &reply))
    return false;
  const auto heights = mirelo::ReadHeightReply(reply);
  if (!heights)
    return false;
  n = north;
  e = east;
  z = station->c * scale;
  h1 = heights->a * scale;
  h2 = heights->b * scale;
  return true;
}

bool CMireloTS::SetStation(double north, double east, double elevation)
{
  return Exchange(mirelo::StationCommand(north, east, elevation, SystemEastFirst(), m_nDistUnits.load() == 1),
                  false);
}

bool CMireloTS::SetStation(geo_nee& station, double instrumentHeight)
{
  {
    // The instrument height is folded into the elevation and then kept and sent as 0, so that it
    // is not counted twice: elevation 100 with height 1.5 becomes a station at 101.5 with height
    // 0. The lock ends with this block, so it is not held during the exchanges below.
    std::lock_guard<std::mutex> hold(m_targetLock);
    m_station = {station.north, station.east, station.elev + instrumentHeight};
    m_dInstrumentHeight = 0.0;
  }
  // Without a connection, storing the station is all there is to do, and that counts as success.
  if (!IsConnected())
    return true;
  const bool ok = SetStation(station.north, station.east, station.elev + instrumentHeight);
  SetInstrumentHeight(0.0, GEO_UNSET);
  return ok;
}

bool CMireloTS::SetInstrumentHeight(double instrument, double target)
{
  // When no command can be built from the heights, nothing is sent and the result is false.
  const auto command = mirelo::InstrumentHeightCommand(instrument, target, m_nDistUnits.load() == 1);
  return command && Exchange(*command, false);
}

bool CMireloTS::SetHorizontalCircle(double angle)
{
  return Exchange("/Dc " + FormatAngle(angle, 4), false);
}

bool CMireloTS::SetHorizontalCircleRight()
{
  if (!IsConnected())
    return true;
  return Exchange("Xk", false);
}

bool CMireloTS::SetEDMLevel(TS_EDMLevel level)
{
  // Indexed by level: 1 sends "Xc", 2 "Xd", 3 "Xa", 4 "Xb" and 5 "Xe". The range check below must
  // match the table's length.
  static const char* const commands[] = {nullptr, "Xc", "Xd", "Xa", "Xb", "Xe"};
  if (level < 0 || level > 5)
    return false;
  // Offline the level is only remembered; ConventionalConnection sends the stored level later.
  // Online it is stored after the instrument accepts it, so a refusal keeps the old one.
  if (!IsConnected()) {
    m_nEDMLevel.store(level);
    return true;
  }
  // Level 0 has no command of its own: it is only stored.
  if (commands[level] && !Exchange(commands[level], false))
    return false;
  m_nEDMLevel.store(level);
  return true;
}

// This overload only stores the level and sends nothing, and it refuses 5 (tracking). The
// argument's type picks the overload, so a caller holding an int must cast it to TS_EDMLevel to
// reach the instrument, as ConventionalConnection does.
bool CMireloTS::SetEDMLevel(int level)
{
  if (level < 0 || level > 4)
    return false;
  m_nEDMLevel.store(level);
  return true;
}

// Levels 3 and 4 are fine, 1 and 2 coarse; of each pair the odd one is single and the even one
// repeating. Levels 0 and 5 belong to neither, so this and the next two queries all answer false
// for them.
bool CMireloTS::IsEDMModeFine()
{
  const int l = m_nEDMLevel.load();
  return l == 3 || l == 4;
}

bool CMireloTS::IsEDMModeCoarse()
{
  const int l = m_nEDMLevel.load();
  return l == 1 || l == 2;
}

bool CMireloTS::IsSingleMeasurementMode()
{
  const int l = m_nEDMLevel.load();
  return l == 1 || l == 3;
}

bool CMireloTS::ChangeEDMMode(int mode)
{
  switch (mode) {
  case 0:
    return SetEDMLevel(TS_EDM_LEVEL_3);
  case 1:
    return SetEDMLevel(TS_EDM_LEVEL_1);
  case 2:
    return SetEDMLevel(TS_EDM_LEVEL_TRACKING);
  default:
    return false;
  }
}

// Switches 1 with 2 and 3 with 4, so fine stays fine and coarse stays coarse. Any other level is
// left alone and reported as success.
bool CMireloTS::ChangeSingleRepeatMode()
{
  switch (m_nEDMLevel.load()) {
  case 1:
    return SetEDMLevel(TS_EDM_LEVEL_2);
  case 2:
    return SetEDMLevel(TS_EDM_LEVEL_1);
  case 3:
    return SetEDMLevel(TS_EDM_LEVEL_4);
  case 4:
    return SetEDMLevel(TS_EDM_LEVEL_3);
  default:
    return true;
  }
}

bool CMireloTS::ChangeToSingleMeasurement()
{
  switch (m_nEDMLevel.load()) {
  case 3:
  case 4:
    return SetEDMLevel(TS_EDM_LEVEL_3);
  case 1:
  case 2:
    return SetEDMLevel(TS_EDM_LEVEL_1);
  default:
    return true;
  }
}

bool CMireloTS::StopAutoLock()
{
  EmptyReply();
  return Exchange("*TBSP", false);
}

bool CMireloTS::SetOutputFormat()
{
  return Exchange("L/B 0,0", m_bReplyExpected.load());
}

SENSOR_SETPRISMCONSTANT_Error CMireloTS::SendPrismConstant(double constant, bool remember)
{
  const auto command = mirelo::PrismConstantCommand(constant);
  // A constant that yields no command is turned down before anything is sent or remembered.
  if (!command)
    return SENSOR_PRISM_CONSTANT_OUT_OF_RANGE;
  const bool ok = Exchange(*command, false);
  // The constant is remembered even if the exchange failed, so the next connection sends it again.
  if (remember)
    m_prism.SetConstant(constant);
  // In reflectorless mode a failed exchange still counts as set.
  if (ok || ReflectorlessMode())
    return SENSOR_PRISM_CONSTANT_SET;
  return SENSOR_PRISM_CONSTANT_FAILED;
}

SENSOR_SETPRISMCONSTANT_Error CMireloTS::SetPrismConstant(double constant, bool remember)
{
  return SendPrismConstant(constant, remember);
}

bool CMireloTS::SetReflectorType(int type, double constant, bool remember)
{
  const bool given = constant != GEO_UNSET;
  if (!ReflectorConstantFits(constant))
    return true;
  if (Exchange(mirelo::ReflectorTypeCommand(type, constant), false)) {
    if (remember) {
      if (given)
        m_prism.SetConstant(constant);
      m_nReflectorType.store(type);
    }
    // The mode follows the accepted type even when `remember` is false, since type 2 is the
    // reflectorless one.
    m_bReflectorless.store(type == 2);
    return true;
  }
  // If the type is refused, a given constant is still sent on its own and the type is still
  // remembered for later, but the result stays false.
  if (given)
    SetPrismConstant(constant, remember);
  if (remember)
    m_nReflectorType.store(type);
  return false;
}

bool CMireloTS::GetReflectorType()
{
  std::string reply;
  if (!Exchange("*PG", true, &reply))
    return false;
  const auto reflector = mirelo::ReadReflectorReply(reply);
  if (!reflector)
    return false;
  m_nReflectorType.store(reflector->type);
  return true;
}

bool CMireloTS::SetReflectorlessMode(bool on)
{
  if (on) {
    if (!Exchange("/C 2", false))
      return false;
    m_bReflectorless.store(true);
    return true;
  }
  if (m_nReflectorType.load() == TS_INT_UNSET)
    GetReflectorType();
  const int type = m_nReflectorType.load();
  // A constant the instrument cannot take sends no reflector type: the mode's own command then.
  const double constant = m_prism.Constant();
  // Type 2 would turn reflectorless mode on again, so it also goes to "/C 0". The fit is tested
  // here because SetReflectorType answers true for an unfit constant without sending anything, and
  // the flag would then be cleared with the instrument unchanged.
  if (type != 2 && ReflectorConstantFits(constant) && SetReflectorType(type, constant, false)) {
    m_bReflectorless.store(false);
    return true;
  }
  if (!Exchange("/C 0", false))
    return false;
  m_bReflectorless.store(false);
  return true;
}

// --- Measuring ---

void CMireloTS::LogText(const wchar_t* text)
{
  // The atomic pointer is loaded once, so the test and the call use the same value.
  if (CLogFile* log = m_pLog.load())
    log->Text(text, 1);
}

void CMireloTS::LogHVD(const geo_hvd& hvd, WORD newlines)
{
  if (CLogFile* log = m_pLog.load()) {
    log->Text(L"H=", 0);
    log->Angle(hvd.h, 0);
    log->Text(L"V=", 0);
    log->Angle(hvd.v, 0);
    log->Text(L"D=", 0);
    log->Distance(hvd.d, newlines);
  }
}

void CMireloTS::LogReduceAndFeed(const TS_Measurement& m, double tolerance)
{
  // The reduction needs the distance and both angles; without them the target and the path stay as
  // they were.
  if (!m.HasDistance() || !m.HasAngles()) {
    LogText(L"Obs is not 3D");
    return;
  }
  const geo_hvd hvd{m.horizontalAngle, m.verticalAngle, m.slopeDistance};
  SetTargetHVD(hvd);
  LogHVD(hvd, 1);
  geo_nee grid;
  ReduceToGrid(hvd, grid);
  CGeoPoint point(grid);
  UpdatePath(point, tolerance);
}

void CMireloTS::ApplyBattery(int level, bool pulse)
{
  // The exchange stores the new level and fetches the old one in one step. Only a crossing of 10
  // is announced: 12 to 9 and 9 to 10 are, 9 to 5 is not. An unset level counts as not low, so a
  // first reading of 8 is announced and a first reading of 50 is not.
  const int before = m_nBatteryStatus.exchange(level);
  const bool wasLow = before != TS_INT_UNSET && before < 10;
  if (wasLow == (level < 10))
    return;
  if (pulse)
    ::PulseEvent(BatteryLowEvent());
  NotifyAll(PSM_BATTERY_STATE, 0, 0);
}

bool CMireloTS::TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel)
{
  // The flags are cleared first so that values left in the record by an earlier use do not pass as
  // valid when the exchange or the parsing fails.
  m.flags = 0;
  m.target = 't';
  std::string reply;
  if (Exchange("Ea", true, &reply)) {
    if (const auto ea = mirelo::ReadEaReply(reply)) {
      m.horizontalAngle = ea->m.horizontalAngle;
      m.verticalAngle = ea->m.verticalAngle;
      m.slopeDistance = ea->m.slopeDistance;
      m.flags = ea->m.flags;
      if (ea->tiltError) {
        m.target = '?';
        ::SetEvent(OverTiltedEvent());
      }
    }
  }
  // The time is taken before the stop commands, whose exchanges would otherwise delay it. Both
  // stops are sent even when the reading failed.
  m.time = StationClock().TickCount();
  StopAnglesContinuously();
  StopAutoLock();
  LogReduceAndFeed(m, 0.01);
  if (!m.HasDistance())
    return false;
  PublishExtrapolated(200);
  return true;
}

bool CMireloTS::ReadAngles(TS_Measurement& m)
{
  m.flags = 0;
  m.target = 't';
  std::string reply;
  if (Exchange("*ST1", true, &reply) && reply.size() >= 22 && StartsWith(reply, "*ST1")) {
    if (const auto line = mirelo::ReadStLine(reply, m_nCommandAngleUnit.load(), SystemFeet())) {
      m.status = mirelo::AngleReadStatus(line->statusNumber, m.status);
      ApplyBattery(line->battery, true);
      m.horizontalAngle = line->m.horizontalAngle;
      m.verticalAngle = line->m.verticalAngle;
      // Only the angles are copied from the line, so any distance flag it carries is masked out.
      m.flags = line->m.flags & TS_ANGLES_VALID;
      if (line->tiltError) {
        m.target = '?';
        ::SetEvent(OverTiltedEvent());
      }
    }
  }
  m.time = StationClock().TickCount();
  StopRepeatMeas();
  return m.HasAngles();
}

bool CMireloTS::ExtractAngleMeasurement(const char* message, bool)
{
  // The line is acknowledged before it is parsed, so an unreadable one is acknowledged too.
  SendCommandStringWithChecksum("ACK");
  const std::string line = message ? message : "";
  const auto parsed = mirelo::ReadAngleMessage(line, m_nCommandAngleUnit.load());
  if (!parsed) {
    if (line.size() != 30) {
      // On the read thread nothing may wait for an answer the read thread itself delivers: the
      // single-measurement level is asked for without waiting for its acknowledgement.
      const int level = m_nEDMLevel.load();
      // Level 4 asks for level 3's command and level 2 for level 1's, which keeps fine or coarse.
      // The stored level is not changed here.
      if (level == 4 || level == 2)
        SendCommandStringWithChecksum(level == 4 ? "Xa" : "Xc");
    }
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(m_measurementLock);
    TS_Measurement& m = m_trackMeasurement;
    m.time = StationClock().TickCount();
    m.verticalAngle = parsed->m.verticalAngle;
    m.horizontalAngle = parsed->m.horizontalAngle;
    m.slopeDistance = parsed->m.slopeDistance;
    m.flags |= parsed->m.flags;
    // Only a full message carries status, target and face. A shorter one leaves the earlier status
    // and target standing, and so does an unknown target character for the target.
    if (parsed->full) {
      m.status = parsed->trackingStatus;
      if (parsed->target == '*' || parsed->target == '?' || parsed->target == 't')
        m.target = parsed->target;
    }
  }
  if (parsed->full)
    LearnFace(parsed->face);
  // The result is false for a parsed line as well; the measurement is handed over through
  // m_trackMeasurement, not through the return value.
  return false;
}

// --- Connection ---

bool CMireloTS::OpenSensorComms(bool flag)
{
  if (!CTotalStation::OpenSensorComms(flag))
    return false;
  return ConventionalConnection(flag);
}

bool CMireloTS::ConventionalConnection(bool)
{
  bool stationOk = false;
  // If the units or the station coordinates fail, the EDM level and the circle are skipped and the
  // sequence ends in failure, though the reflector and the prism constant are still read or sent.
  if (SetUnits(m_nDistUnits.load(), m_nCommandAngleUnit.load(), m_nZeroVertical.load())) {
    ProgressConnection(4);
    if (GetStationCoords()) {
      geo_nee station;
      GetStation(station);
      SetCurrentGrid(station);
      ProgressConnection(5);
      stationOk = true;
    }
  }
  int level = TS_INT_UNSET;
  // This class's GetEDMMode returns false, so the stored level stands unless a derived class reads
  // one from the instrument.
  if (GetEDMMode(&level) && level != TS_INT_UNSET)
    m_nEDMLevel.store(level);
  bool settingsOk = false;
  if (stationOk) {
    settingsOk = SetEDMLevel(static_cast<TS_EDMLevel>(m_nEDMLevel.load()));
    ProgressConnection(6);
    // The call stands before the && so that the circle command is sent even when the EDM level was
    // refused.
    settingsOk = SetHorizontalCircleRight() && settingsOk;
    ProgressConnection(7);
  }
  // An unknown type is read from the instrument; a known one is imposed on it.
  if (m_nReflectorType.load() == TS_INT_UNSET)
    GetReflectorType();
  else
    SetReflectorType(m_nReflectorType.load(), m_prism.Constant(), true);
  ProgressConnection(8);
  if (CanReflectorless()) {
    if (settingsOk && SetReflectorlessMode(ReflectorlessMode()))
      ProgressConnection(9);
    else
      settingsOk = false;
  } else if (settingsOk) {
    ProgressConnection(9);
  }
  double constant = GEO_UNSET;
  if (GetPrismConstant(&constant) && constant != GEO_UNSET)
    m_prism.SetConstant(constant);
  // Only SENSOR_PRISM_CONSTANT_FAILED ends the connection. A constant out of range passes, as
  // nothing was sent that the instrument could have refused.
  if (settingsOk && SetPrismConstant(m_prism.Constant(), true) != SENSOR_PRISM_CONSTANT_FAILED) {
    ProgressConnection(10);
    return true;
  }
  ::MessageBeep(MB_ICONHAND);
  SetProgressString(tsstrings::kNoResponse);
  return false;
}

// --- Observations ---

bool CMireloTS::MakeObservation(SensorObservation& observation)
{
  if (!IsConnected())
    return false;
  VU21WaitCursor wait;
  // Noted before fast positioning is stopped, because both the success and the failure path need
  // it to decide whether to start it again.
  const bool tracking = FastPositioningActive();
  m_bMeasuring.store(true);
  if (tracking)
    StopFastPositioning();
  const int level = m_nEDMLevel.load();
  geo_nee point{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (!LockAndReadNEZ(point)) {
    if (!tracking && level == TS_EDM_LEVEL_TRACKING)
      StopRepeatMeas();
    MessageBoxText(tsstrings::kMeasurementFailed, MB_ICONEXCLAMATION);
    if (tracking)
      StartFastPositioning();
    m_bMeasuring.store(false);
    return false;
  }
  // Restarted positioning and the stop of repeated measuring exclude each other: the stop is sent
  // only when positioning was not running and the level was tracking.
  if (tracking)
    StartFastPositioning();
  else if (level == TS_EDM_LEVEL_TRACKING)
    StopRepeatMeas();
  // The observation is filled only on success; after a failure the caller's object is unchanged.
  observation.sensor = this;
  observation.point.SetGrid(point);
  m_bMeasuring.store(false);
  return true;
}
