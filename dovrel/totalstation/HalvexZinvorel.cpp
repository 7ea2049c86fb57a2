/*
 * Drives a robotic station with its own command set: pure functions cut fixed-width replies into
 * fields and build command texts, and the class wraps them in requests. Connecting sends the
 * stored settings in a fixed order before the state becomes connected. While tracking,
 * ExtractMeasurement fills the shared measurement under a lock and raises an event, EventOccurred
 * turns it into a position, and EventTimeout deals with silence by checking the mode and, if
 * needed, turning back to the centre of the search window.
 */
#include "dovrel/totalstation/HalvexZinvorel.h"

#include "dovrel/totalstation/TotalStationFormats.h"
#include "pemvis/TSElevationControlButton.h"
#include "sabrel/LogFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * kPi;

// Brings an angle into the range from 0 up to a full turn. fmod keeps the sign of its argument, so
// -90 degrees stays -90 and needs the added turn to become 270.
double Wrap2Pi(double a)
{
  a = std::fmod(a, kTwoPi);
  if (a < 0.0)
    a += kTwoPi;
  return a;
}

// The part of a reply from its first 'Q' ("" without one).
std::string FromQ(const std::string& reply)
{
  const auto q = reply.find('Q');
  return q == std::string::npos ? std::string() : reply.substr(q);
}

// A number field: false when it holds no number at all, or one that is not finite (a "nan" or
// "inf" of the instrument measures nothing).
bool Number(const std::string& field, double& out)
{
  if (field.empty())
    return false;
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  // Text behind a leading number is accepted, since strtod stops there. On failure the output is
  // left untouched, which lets callers preset a default.
  if (end == field.c_str() || !std::isfinite(v))
    return false;
  out = v;
  return true;
}

// Only 'f' means feet; any other unit character is taken as metres.
double DistanceInMetres(double value, char unit) { return unit == 'f' ? value * TS_FOOT : value; }

} // namespace

namespace zinvorel {

bool ReadDistanceReply(const std::string& reply, ZinvorelDistanceReply& out)
{
  // The exact length is checked first because the fixed offsets below rely on it. The fields end
  // at index 30, and the last four characters are not read.
  if (reply.size() != 35 || reply[0] != 'Q')
    return false;
  out.distance = reply.substr(1, 10);
  out.distanceUnit = reply[11];
  out.vertical = reply.substr(12, 8);
  out.horizontal = reply.substr(20, 9);
  out.angleUnit = reply[29];
  out.status = reply[30];
  return true;
}

bool ReadTrackingLine(const std::string& line, ZinvorelTrackingLine& out)
{
  // The first character and the last two are not used, and no leading 'Q' is required, so the
  // length alone identifies a tracking line.
  if (line.size() != 30)
    return false;
  out.distance = line.substr(1, 6);
  out.vertical = line.substr(7, 7);
  out.horizontal = line.substr(14, 7);
  out.difference = line.substr(21, 5);
  out.status = line[26];
  out.trackingStatus = line[27];
  return true;
}

bool ReadPrismConstant(const std::string& reply, double& metres)
{
  const std::string q = FromQ(reply);
  double mm = 0.0;
  // Expects 'Q' and three characters in whole millimetres: "Q-30" gives -0.030 m.
  if (q.size() != 4 || !Number(q.substr(1), mm))
    return false;
  metres = mm / 1000.0;
  return true;
}

char ReadTrackingMode(const std::string& reply)
{
  // The mode is returned as the character itself, with 0 for a reply of any other form.
  return reply.size() == 4 && reply[0] == 'Q' ? reply[1] : 0;
}

bool ReadAngleReply(const std::string& reply, std::string& vertical, std::string& horizontal, char& unit)
{
  if (reply.size() != 29 || reply[0] != 'Q')
    return false;
  vertical = reply.substr(1, 7);    // 8 characters, the last dropped
  horizontal = reply.substr(9, 8);  // 9 characters, the last dropped
  unit = reply[24];                 // after 6 characters that are not read
  return true;
}

bool ReadStationReply(const std::string& reply, int width, double& north, double& east, double& elevation)
{
  const std::string q = FromQ(reply);
  // The length is the 'Q', three fields and the unit: 35 characters for width 11 and 41 for width
  // 13.
  if (q.size() != static_cast<size_t>(3 * width + 2))
    return false;
  double v[3] = {};
  // The values go to a local array first, so a bad third field does not leave the caller with a
  // half-changed station.
  for (int i = 0; i < 3; ++i)
    if (!Number(q.substr(1 + i * width, width), v[i]))
      return false;
  const char unit = q[1 + 3 * width];
  // The fields count ten-thousandths of the unit: 1234567 becomes 123.4567, which is then
  // converted if the unit is feet.
  north = DistanceInMetres(v[0] / 10000.0, unit);
  east = DistanceInMetres(v[1] / 10000.0, unit);
  elevation = DistanceInMetres(v[2] / 10000.0, unit);
  return true;
}

bool ReadHeightReply(const std::string& reply, double& height)
{
  const std::string q = FromQ(reply);
  double v = 0.0, second = 0.0;
  // The second height must be a number for the reply to count, but its value is then dropped.
  if (q.size() != 18 || !Number(q.substr(1, 8), v) || !Number(q.substr(9, 8), second))
    return false;
  height = DistanceInMetres(v / 10000.0, q[17]);
  return true;
}

std::string PrismConstantCommand(double metres)
{
  // Written as a negated comparison so that a NaN is refused too. The empty text is the
  // out-of-range answer that SetPrismConstant tests for.
  if (!(std::fabs(metres) <= 0.099 + 1e-12))
    return std::string();
  // Millimetres truncated toward zero; the small bias keeps 0.099 at 99 despite rounding.
  const long mm = static_cast<long>(std::trunc(std::fabs(metres) * 1000.0 + 1e-9));
  char text[16];
  // The sign is written separately from the absolute value, so -0.030 m becomes "ZP1-30".
  std::snprintf(text, sizeof text, "ZP1%c%02ld", metres < 0.0 ? '-' : '+', mm);
  return text;
}

std::string UnitsCommand(int distance, int angle, int zeroVertical)
{
  std::string command = "C4D";
  // Unlisted codes fall back to the last choice of each part. Example: distance 1, angle 2 and
  // zero 1 give "C4D7220"; all three at 0 give "C4D7001".
  command += angle == 1 ? "71" : angle == 2 ? "72" : "70";
  command += distance == 1 ? '2' : '0';
  command += zeroVertical == 1 ? '0' : '1';
  return command;
}

std::string SearchRangeCommand(char mode, double verticalRad, double horizontalRad)
{
  // Rounds to whole degrees and turns a negative range into 0, since the field has no place for a
  // sign.
  auto degrees = [](double rad) {
    const double d = std::floor(rad * 180.0 / kPi + 0.5);
    return d < 0.0 ? 0u : static_cast<unsigned>(d);
  };
  char text[32];
  // The vertical range comes first, and the remainder by 10000 keeps each field at four digits.
  // Mode '1' with 5 degrees vertical and 10 horizontal gives "ZC400050010d0".
  std::snprintf(text, sizeof text, "ZC4%04u%04ud%c", degrees(verticalRad) % 10000u, degrees(horizontalRad) % 10000u,
                mode == '1' ? '0' : '1');
  return text;
}

} // namespace zinvorel

CHalvexZinvorel::CHalvexZinvorel(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CHalvexRoboticTS(name, file, wakeEvent)
{
}

CHalvexZinvorel::~CHalvexZinvorel()
{
  // The connect sequence and the read thread call this class's overrides: they end while it
  // still exists, not in a base class's destructor.
  CHalvexRoboticTS::CloseComms();
  ReapStuckThreads(INFINITE);
}

CHalvexZinvorel& CHalvexZinvorel::operator=(const CHalvexZinvorel& other)
{
  if (this == &other)
    return *this;
  CHalvexRoboticTS::operator=(other);
  m_zwaits = other.m_zwaits;
  // Atomics cannot be copied as a whole, so their values are loaded and stored one at a time. If
  // the source changes meanwhile, the copy can mix old and new values.
  m_modeTag.store(other.m_modeTag.load());
  m_bWindowSet.store(other.m_bWindowSet.load());
  m_dCentreH.store(other.m_dCentreH.load());
  m_dCentreV.store(other.m_dCentreV.load());
  return *this;
}

bool CHalvexZinvorel::PingConnection()
{
  ClearCancelUnlessConnecting();
  return Acked("ZP1+00");
}

SENSOR_SETPRISMCONSTANT_Error CHalvexZinvorel::SetPrismConstant(double constant, bool remember)
{
  const std::string command = zinvorel::PrismConstantCommand(constant);
  if (command.empty())
    return SENSOR_PRISM_CONSTANT_OUT_OF_RANGE;
  // Tracking is switched off around the command and on again afterwards, even if the command was
  // refused; a station that was not tracking is not started.
  const bool restart = IsConnected() && m_bTrackingActive.load();
  if (restart)
    SetAutoTrackOff();
  const bool ok = Acked(command);
  if (restart)
    SetAutoTrackOn();
  // The constant is remembered whether or not the instrument took it; only the return value tells
  // the difference.
  if (remember)
    m_prism.SetConstant(constant);
  return ok ? SENSOR_PRISM_CONSTANT_SET : SENSOR_PRISM_CONSTANT_FAILED;
}

bool CHalvexZinvorel::GetPrismConstant(double* out)
{
  std::string reply;
  double metres = 0.0;
  if (!Request("ZP2", true, &reply) || !zinvorel::ReadPrismConstant(reply, metres))
    return false;
  if (out)
    *out = metres;
  return true;
}

bool CHalvexZinvorel::SetEDMLevel(TS_EDMLevel level)
{
  const int n = static_cast<int>(level);
  // The level is sent as one digit, so a value outside 0 to 4 is refused before anything goes out.
  if (n < 0 || n > 4)
    return false;
  return Acked("ZB2" + std::to_string(n));
}

bool CHalvexZinvorel::SetTilt(TS_TiltMode mode)
{
  switch (mode) {
  case TS_TILT_OFF:
    return Acked("ZB50");
  case TS_TILT_SINGLE:
    return Acked("ZB51");
  case TS_TILT_DUAL:
    return Acked("ZB52");
  }
  return false;
}

bool CHalvexZinvorel::SetZeroVertical(TS_ZeroVertical code)
{
  m_nZeroVertical.store(static_cast<int>(code));
  return StoredAcked("ZB61");
}

bool CHalvexZinvorel::SetUnits(TS_DistUnits distance, TS_AngleUnits angle, TS_ZeroVertical zero)
{
  // Its result is dropped because the units command carries the zero direction as well, and that
  // command decides the answer.
  SetZeroVertical(zero);
  return StoredAcked(zinvorel::UnitsCommand(distance, angle, zero));
}

TS_AutoTrackMode CHalvexZinvorel::AutoTrackingMode()
{
  std::string reply;
  if (!Request("C50", true, &reply))
    return TS_AUTOTRACK_NONE;
  // The mode character is used directly as the enumeration's value, so the enumerators must stay
  // equal to the characters of the reply.
  return static_cast<TS_AutoTrackMode>(zinvorel::ReadTrackingMode(reply));
}

bool CHalvexZinvorel::SetAutoTrackingMode(TS_AutoTrackMode mode, int waitMs)
{
  const char* command = AutoTrackCommand(mode);
  if (!command || !Acked(command))
    return false;
  // Without a wait the acknowledgement is enough, and the mode is not read back.
  if (waitMs <= 0)
    return true;
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  // The link counts while connecting too (the connection sequence itself waits for a mode): it
  // is lost when the read loop ended or the transport closed.
  auto linked = [this] { return !m_bReadEnded.load(); };
  for (;;) {
    if (!linked())
      return false;
    const TS_AutoTrackMode now = AutoTrackingMode();
    // When a search is asked for, an instrument still searching counts as having reached the mode.
    // The link is tested again because it may have ended during the request.
    if (now == mode || (mode == TS_AUTOTRACK_SEARCH && now == TS_AUTOTRACK_SEARCHING))
      return linked();
    // The limit is tested after a reading, so even a very short wait reads the mode once.
    if (clock.TickCount() - start >= static_cast<DWORD>(waitMs))
      return false;
    clock.Sleep(m_zwaits.ModePoll);
  }
}

bool CHalvexZinvorel::SetSearchPattern(TS_SearchMode pattern)
{
  if (pattern != TS_SEARCH_SPIRAL && pattern != TS_SEARCH_OTHER)
    return false;
  // With no way to reach the instrument, a valid pattern is accepted without being sent.
  if (!SettingsReachInstrument())
    return true;
  return Acked(pattern == TS_SEARCH_SPIRAL ? "ZC30" : "ZC31");
}

bool CHalvexZinvorel::SetSearchRange(TS_SearchMode mode, double vertical, double horizontal)
{
  return Acked(zinvorel::SearchRangeCommand(static_cast<char>(mode), vertical, horizontal));
}

bool CHalvexZinvorel::SetSearchWaitTime(int seconds)
{
  // The value is kept as given and only the sent one is limited: 12000 is stored as 12000 but goes
  // out as "ZD39999".
  m_nSearchWaitTime.store(seconds);
  // Four digits, at the field's limit beyond it as the robotic station sends the wait.
  char text[24];
  std::snprintf(text, sizeof text, "ZD3%04i", std::clamp(seconds, 0, 9999));
  return StoredAcked(text);
}

bool CHalvexZinvorel::SetTrackingSensitivity(int n)
{
  m_nTrackingSensitivity.store(n);
  return StoredAcked("ZC5" + std::to_string(n));
}

bool CHalvexZinvorel::SetTrackingSpeed(int n)
{
  const char* command = "ZD20";
  // For a model limited to fast tracking, 1 and 2 select "ZD21" and 0 keeps "ZD20"; other values
  // return before the stored speed changes.
  if (CanOnlyTrackFast()) {
    if (n == 1 || n == 2)
      command = "ZD21";
    else if (n != 0)
      return false;
  }
  m_nTrackingSpeed.store(n);
  return StoredAcked(command);
}

bool CHalvexZinvorel::SetHorizontalCircle(double angle)
{
  char text[32] = {};
  // The command ends in a fixed 'g', so the angle is formatted with unit code 1 whatever unit is
  // in force. The old code is put back before sending, so a refused command cannot leave it
  // changed.
  const int unit = m_nCommandAngleUnit.exchange(1);
  FormatAngle(Wrap2Pi(angle), text, 0, true);
  m_nCommandAngleUnit.store(unit);
  if (!Acked(std::string("ZB1") + text + 'g'))
    return false;
  // The window is given as circle readings, so it is sent again once the circle has been set.
  if (m_bWindowSet.load())
    return SetSearchWindow(m_dSearchLimitL.load(), m_dSearchLimitR.load(), m_dSearchLimitD.load(),
                           m_dSearchLimitU.load(), true);
  return true;
}

bool CHalvexZinvorel::RotateHead(double horizontal, double vertical, bool absolute, bool second)
{
  // Picks the shorter way round: 350 degrees becomes -10, while 180 stays 180.
  auto relative = [](double a) {
    a = Wrap2Pi(a);
    return a > kPi ? a - kTwoPi : a;
  };
  if (!absolute) {
    horizontal = relative(horizontal);
    vertical = relative(vertical);
  }
  char v[32] = {}, h[32] = {};
  FormatAngle(vertical, v, 0, !absolute);
  FormatAngle(horizontal, h, 0, !absolute);
  const char* head = absolute ? (second ? "T1d" : "T1a") : (second ? "T13" : "T10");
  // The vertical angle precedes the horizontal one in the command, the reverse of the parameter
  // order.
  return Acked(std::string(head) + v + h + AngleCharacter());
}

bool CHalvexZinvorel::TurnFace()
{
  geo_hvd hvd{};
  // The angles are not used afterwards, but the turn is ordered only if the instrument could be
  // read, and Face is asked after that read.
  if (!ReadHV(hvd))
    return false;
  return Acked(Face() == 0 ? "T201" : "T200");
}

bool CHalvexZinvorel::StopRotation()
{
  StationClock().Sleep(m_zwaits.StopRotationPause);
  return true;
}

bool CHalvexZinvorel::SetStation(double north, double east, double elevation)
{
  auto command = [&](const char* head, int width) {
    char n[40] = {}, e[40] = {}, z[40] = {};
    FormatDist(north, width, 10000, n);
    FormatDist(east, width, 10000, e);
    FormatDist(elevation, width, 10000, z);
    // A coordinate wider than its field goes in no command.
    return *n && *e && *z ? std::string(head) + n + e + z + DistanceCharacter() : std::string();
  };
  // This narrow form decides the result. The wider "ZBC" form follows after a pause and its
  // outcome is ignored. Coordinates that fit 11 characters also fit 13.
  const std::string station = command("ZB3", 11);
  if (station.empty() || !Acked(station))
    return false;
  StationClock().Sleep(m_zwaits.StationGap);
  Acked(command("ZBC", 13));
  return true;
}

bool CHalvexZinvorel::SetStation(geo_nee& station, double instrumentHeight)
{
  // The height is folded into the elevation and then kept as zero, so it is not added twice:
  // elevation 100 with height 1.5 is stored as 101.5 and 0.
  const geo_nee stored{station.north, station.east, station.elev + instrumentHeight};
  {
    // The lock covers only the assignment and is released before the commands, which wait for
    // replies.
    std::lock_guard<std::mutex> hold(m_targetLock);
    m_station = stored;
    m_dInstrumentHeight = 0.0;
  }
  // The stored station counts whether or not the instrument takes it, so the results of both
  // commands are not looked at.
  if (Connected()) {
    SetStation(stored.north, stored.east, stored.elev);
    SetInstrumentHeight(0.0, 0.0);
  }
  return true;
}

bool CHalvexZinvorel::SetInstrumentHeight(double instrument, double target)
{
  if (!HasExtendedStationCoordCommand())
    return false;
  char i[40] = {}, t[40] = {};
  FormatDist(instrument, 8, 10000, i);
  FormatDist(target, 8, 10000, t);
  if (!*i || !*t)
    return false;
  // Heights the instrument refused are not set.
  return Acked(std::string("ZBD") + i + t + DistanceCharacter());
}

bool CHalvexZinvorel::GetStationCoords()
{
  std::string reply;
  if (!Request("C90", true, &reply))
    return false;
  ProgressConnection(7);
  bool result = false;
  // Coordinates and height change under one lock. The height goes to zero because it belonged to
  // the previous station; the "C94" reply below may replace it.
  auto store = [&](double n, double e, double z) {
    std::lock_guard<std::mutex> hold(m_targetLock);
    m_station = {n, e, z};
    m_dInstrumentHeight = 0.0;
  };
  double n = 0.0, e = 0.0, z = 0.0;
  // A reply of another length is no failure in itself: it leaves the result false and the extended
  // commands are still tried.
  if (FromQ(reply).size() == 35) {
    if (!zinvorel::ReadStationReply(reply, 11, n, e, z))
      return false;
    store(n, e, z);
    result = true;
  }
  if (HasExtendedStationCoordCommand()) {
    StationClock().Sleep(m_zwaits.StationGap);
    ClearReply();
    if (!Request("C93", true, &reply))
      return result;
    // The 13-character coordinates replace those just stored from the narrower reply. If "C93"
    // gets no answer, the outcome of "C90" stands.
    if (FromQ(reply).size() == 41) {
      if (!zinvorel::ReadStationReply(reply, 13, n, e, z))
        return false;
      store(n, e, z);
    }
    ClearReply();
    if (!Request("C94", true, &reply))
      return false;
    if (FromQ(reply).size() == 18) {
      double height = 0.0;
      if (!zinvorel::ReadHeightReply(reply, height))
        return false;
      std::lock_guard<std::mutex> hold(m_targetLock);
      m_dInstrumentHeight = height;
    }
  }
  return result;
}

bool CHalvexZinvorel::ReadAngles(TS_Measurement& m)
{
  m.flags = 0;
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  std::string reply, v, h;
  char unit = 'd';
  // A failed request ends the read at once, but a reply of another form is asked for again after a
  // pause until the time is up.
  for (;;) {
    if (!Request("C31", true, &reply))
      return false;
    if (zinvorel::ReadAngleReply(reply, v, h, unit))
      break;
    if (clock.TickCount() - start >= m_zwaits.ReadAnglesLimit)
      return false;
    clock.Sleep(m_zwaits.ReadAnglesPause);
  }
  const auto units = static_cast<TS_AngleUnits>(AngleCharToEnum(unit));
  m.verticalAngle = ParseAngle(v.data(), units);
  m.horizontalAngle = ParseAngle(h.data(), units);
  m.flags = TS_ANGLES_VALID;
  StampMode(m);
  m.time = clock.TickCount();
  return true;
}

bool CHalvexZinvorel::TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel level)
{
  m.flags = 0;
  const int wait = static_cast<int>(m_zwaits.AutoTrackWait);
  const bool wasTracking = AutoTrackingMode() == TS_AUTOTRACK_SEARCH;
  // Remembers whether this call did the locking. Only then is tracking switched off at the end, so
  // tracking that was already running is left alone.
  const bool lockHere = !wasTracking && m_bAutoLockMeasure.load();
  if (lockHere && !SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, wait)) {
    // The search may already have begun when the wait ran out, so it is ended before giving up.
    SetAutoTrackingMode(TS_AUTOTRACK_OFF, wait);
    return false;
  }
  if (!SetEDMLevel(level)) {
    if (lockHere)
      SetAutoTrackingMode(TS_AUTOTRACK_OFF, wait);
    return false;
  }
  DWORD budget = m_zwaits.OtherBudget;
  if (level == TS_EDM_LEVEL_1)
    budget = m_zwaits.Level1Budget;
  else if (level == TS_EDM_LEVEL_3)
    budget = m_zwaits.Level3Budget;
  else if (level == TS_EDM_LEVEL_4)
    budget = m_zwaits.Level4Budget;

  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  bool sawMeasuring = false;
  bool ok = false;
  std::string reply;
  while (!ok && clock.TickCount() - start < budget) {
    if (!Request("C12", true, &reply))
      continue;
    ZinvorelDistanceReply r;
    if (!zinvorel::ReadDistanceReply(reply, r))
      continue;
    m.time = clock.TickCount();
    const auto units = static_cast<TS_AngleUnits>(AngleCharToEnum(r.angleUnit));
    // The last character of each angle field is dropped, leaving 7 and 8 characters, as
    // ReadAngleReply does.
    std::string v = r.vertical.substr(0, 7), h = r.horizontal.substr(0, 8);
    m.verticalAngle = ParseAngle(v.data(), units);
    m.horizontalAngle = ParseAngle(h.data(), units);
    // The flags start afresh with each reply, so a distance bit from an earlier pass does not
    // survive a reply without one.
    m.flags = TS_ANGLES_VALID | TS_STATUS_VALID;
    m.target = r.status;
    double d = 0.0;
    // An asterisk in the distance field marks a measurement still in progress. A number counts as
    // final only after one has been seen, because until then it may belong to the previous
    // measurement. With the replies 123450, asterisks, 123500, the third ends the loop with 12.35
    // m.
    if (r.distance.find('*') != std::string::npos) {
      sawMeasuring = true;
    } else if (Number(r.distance, d)) {
      m.slopeDistance = DistanceInMetres(d / 10000.0, r.distanceUnit);
      m.flags |= TS_DISTANCE_VALID;
      ok = sawMeasuring;
    } else {
      break;
    }
    m.status = '1';
    StampMode(m);
  }
  SetEDMLevel(static_cast<TS_EDMLevel>(0));
  if (lockHere)
    SetAutoTrackingMode(TS_AUTOTRACK_OFF, wait);
  return ok;
}

bool CHalvexZinvorel::ExtractMeasurement(const char* line, bool)
{
  if (!line)
    return false;
  // The read loop offers the line with the instrument's checksum digits still on it.
  std::string text(line);
  // A negative length is raised to 0 before the conversion, which would otherwise make it huge.
  // With three checksum digits, a line of 33 characters shrinks to the 30 that ReadTrackingLine
  // requires.
  const size_t checksum = static_cast<size_t>(std::max(m_nChecksumLength.load(), 0));
  if (checksum != 0 && text.size() >= checksum)
    text.resize(text.size() - checksum);
  ZinvorelTrackingLine t;
  if (!zinvorel::ReadTrackingLine(text, t))
    return false;
  {
    // The block ends before the events are set, so a thread they wake can take the lock at once.
    std::lock_guard<std::mutex> hold(m_measurementLock);
    TS_Measurement& m = m_trackMeasurement;
    m.time = StationClock().TickCount();
    m.flags = 0;
    // The line gives the vertical angle from the horizon, and the measurement keeps it from the
    // zenith: 10 degrees up becomes 80.
    m.verticalAngle = Wrap2Pi(kPi / 2.0 - tsformat::ParseAngle(t.vertical, TS_ANGLE_DDDMMSS));
    m.horizontalAngle = tsformat::ParseAngle(t.horizontal, TS_ANGLE_DDDMMSS);
    double seconds = 0.0;
    Number(t.difference, seconds);
    // The difference is in arc seconds, so 3600 becomes one degree in radians. Values beyond 9997
    // either way are set to a quarter turn, and an unreadable field counts as 0.
    if (seconds > 9997.0)
      m.modelValue1 = kPi / 2.0;
    else if (seconds < -9997.0)
      m.modelValue1 = -kPi / 2.0;
    else
      m.modelValue1 = seconds / 3600.0 * kPi / 180.0;
    m.flags = TS_ANGLES_VALID | TS_STATUS_VALID;
    m.target = t.status;
    double cm = 0.0;
    // An asterisk means no distance yet, and the angles are still kept. The number is in
    // centimetres: 1234 gives 12.34 m.
    if (t.distance.find('*') == std::string::npos && Number(t.distance, cm)) {
      m.slopeDistance = cm / 100.0;
      m.flags |= TS_DISTANCE_VALID;
    }
    m.status = t.trackingStatus;
    StampMode(m);
  }
  ::SetEvent(NewTrackEvent());
  if (t.status == '?')
    ::SetEvent(OverTiltedEvent());
  return true;
}

bool CHalvexZinvorel::SetSearchWindow(double left, double right, double down, double up, bool)
{
  // The limits are stored before anything is sent, so that OpenSensorComms and SetHorizontalCircle
  // can send the same window again.
  m_dSearchLimitL.store(left);
  m_dSearchLimitR.store(right);
  m_dSearchLimitD.store(down);
  m_dSearchLimitU.store(up);
  // Wrapping the width makes a window across zero work: left 350 and right 10 degrees give a width
  // of 20, a half of 10 and a centre at 0.
  const double halfH = Wrap2Pi(right - left) / 2.0;
  // Vertical angles grow downwards from the zenith, so the upper limit is subtracted: up 80 and
  // down 100 degrees give a half of 10 and a centre at 90.
  const double halfV = Wrap2Pi(down - up) / 2.0;
  m_dCentreH.store(Wrap2Pi(right - halfH));
  m_dCentreV.store(Wrap2Pi(down - halfV));
  m_bWindowSet.store(true);
  if (!SettingsReachInstrument())
    return true;
  if (SearchControlledByTS())
    return SetSearchPattern(TS_SEARCH_OTHER);
  // The first result is kept aside so that the range is sent even if the pattern was refused; both
  // must succeed for true.
  const bool pattern = SetSearchPattern(TS_SEARCH_OTHER);
  return SetSearchRange(TS_SEARCH_OTHER, halfV, halfH) && pattern;
}

bool CHalvexZinvorel::OpenSensorComms(bool)
{
  if (!OpenTotalStationComms())
    return false;
  // The stored settings go to the instrument during this sequence, before the station counts as
  // connected; otherwise none of them would ever reach it on connecting.
  struct Connecting {
    // The destructor clears the flag on every way out of the function, so a failed connection
    // cannot leave it set.
    std::atomic<bool>& flag;
    explicit Connecting(std::atomic<bool>& f) : flag(f) { flag.store(true); }
    ~Connecting() { flag.store(false); }
  } connecting(m_bConnectingNow);
  if (CLogFile* log = m_pLog.load())
    log->Text(L"Opened port", 1);
  // The chain stops at the first refused setting and the port is then closed, so no station counts
  // as connected with only part of its settings.
  const bool ok = SetAutoTrackOff() && SetUnits(TS_DIST_METRES, TS_ANGLE_DDDMMSS, TS_ZERO_VERTICAL_ZENITH) &&
                  SetTilt(TS_TILT_DUAL) && SetSearchWaitTime(m_nSearchWaitTime.load()) &&
                  SetSearchWindow(m_dSearchLimitL.load(), m_dSearchLimitR.load(), m_dSearchLimitD.load(),
                                  m_dSearchLimitU.load(), true) &&
                  SetTrackingSensitivity(m_nTrackingSensitivity.load()) &&
                  SetTrackingSpeed(m_nTrackingSpeed.load());
  double constant = 0.0;
  if (!ok || !GetPrismConstant(&constant)) {
    CloseComms();
    return false;
  }
  // The instrument's constant replaces the stored one, and a failed read of it has already ended
  // the connection above.
  m_prism.SetConstant(constant);
  // A station that cannot be read does not stop the connection; the result is ignored.
  GetStationCoords();
  if (CanReflectorless())
    SetReflectorlessMode(ReflectorlessMode());
  // The state changes before the notification goes out, so whoever it reaches finds the station
  // already connected.
  SetCommsState(COMMS_CONNECTED);
  NotifyAll(PSM_CONNECTED, 0, 0);
  return true;
}

bool CHalvexZinvorel::StartFastPositioning()
{
  const CStationClock& clock = StationClock();
  const DWORD now = clock.TickCount();
  // The start is set back so that the search wait runs out about one second from now: with 30 s it
  // is 29 s in the past. Unsigned arithmetic keeps this right across a tick wrap.
  m_dwSearchWaitFrom.store(now - static_cast<DWORD>(GetSearchWaitTime()) * 1000u + 1000u);
  m_bSearchWaitElapsed.store(false);
  m_nCounter1.store(0);
  m_nCounter2.store(0);
  m_dwEventTimeout.store(m_zwaits.TrackTimeout);
  m_dwLastTrackedTick.store(0xffffffff);
  geo_hvd hvd{};
  // Tracking is ordered only after the angles could be read, and the active flags are set only
  // once both have succeeded.
  const bool ok = ReadHV(hvd) && SetAutoTrackOn();
  if (!ok) {
    ShowTracking(false);
    return false;
  }
  m_bTrackingActive.store(true);
  m_bFastPositioning.store(true);
  const bool valid = m_bPositionValid.load();
  WithButton([&](CTSElevationControlButton& b) {
    b.UpdateSupposedlyTracking(true);
    if (valid)
      b.UpdateTracking(true);
  });
  return true;
}

bool CHalvexZinvorel::StopFastPositioning()
{
  // The button is cleared before the connection is tested, so it stops showing tracking even when
  // the call returns false.
  WithButton([](CTSElevationControlButton& b) {
    b.UpdateSupposedlyTracking(false);
    b.UpdateTracking(false);
  });
  if (!Connected() || !m_bTrackingActive.load())
    return false;
  m_bTargetLocked.store(false);
  // The flag falls before the command goes out, so EventOccurred ignores tracking lines still
  // arriving, and it stays down if the command fails.
  m_bTrackingActive.store(false);
  m_bFastPositioning.store(false);
  m_dwEventTimeout.store(0);
  if (!SetAutoTrackOff())
    return false;
  StationClock().Sleep(m_zwaits.StopTrackingPause);
  return true;
}

void CHalvexZinvorel::EventOccurred(HANDLE event)
{
  if (event == NewTrackEvent()) {
    if (!m_bTrackingActive.load())
      return;
    TS_Measurement m;
    GetTrackHVD(m);
    // A line with status '3' yields no position: tracking is ordered again and, after a pause, the
    // handler returns without touching the button.
    if (m.status == '3') {
      SetAutoTrackOn();
      StationClock().Sleep(m_zwaits.RetrackPause);
      return;
    }
    NewTrackingPosition(static_cast<int>(m_zwaits.NewTrackTimeout));
  }
  const bool valid = m_bPositionValid.load();
  WithButton([&](CTSElevationControlButton& b) { b.UpdatePositionDataValid(valid); });
}

void CHalvexZinvorel::EventTimeout()
{
  if (m_bStopping.load() || !m_bTrackingActive.load())
    return;
  const TS_AutoTrackMode mode = AutoTrackingMode();
  const CStationClock& clock = StationClock();
  // The target is still held although no line came, so the search wait starts over and no loss is
  // reported.
  if (mode == TS_AUTOTRACK_SEARCH) {
    m_bSearchWaitElapsed.store(false);
    m_dwSearchWaitFrom.store(clock.TickCount());
    return;
  }
  // Once set, this mark stays until tracking is found again or restarted, so later timeouts can
  // repeat the turn below.
  if (clock.TickCount() - m_dwSearchWaitFrom.load() > static_cast<DWORD>(GetSearchWaitTime()) * 1000u)
    m_bSearchWaitElapsed.store(true);
  // The head turns to the window's centre only if the target is lost, the wait has run out, the
  // instrument does not run the search itself and a centre is known.
  const double h = m_dCentreH.load(), v = m_dCentreV.load();
  if (m_bSearchWaitElapsed.load() && mode == TS_AUTOTRACK_LOST && !SearchControlledByTS() && h != GEO_UNSET &&
      v != GEO_UNSET)
    RotateHead(h, v, true, true);
  // The lock and position marks are cleared before listeners are told, so they do not find the old
  // position still marked valid.
  m_bTargetLocked.store(false);
  if (CLogFile* log = m_pLog.load())
    log->Text(L"Not tracking target", 1);
  ShowTracking(false);
  m_bPositionValid.store(false);
  NotifyAll(PSM_TRACKING_LOST, 0, 0);
}
