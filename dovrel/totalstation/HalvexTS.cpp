/*
 * Turns station operations into short serial commands and their replies into measurements and
 * settings. Setters send a command through Request and succeed when it does, while the readers
 * repeat "C" until a usable reply comes or their time is up. Such a reply is parsed, then copied
 * by TakeMeasurement, and only TrackAndReadHVD goes on to reduce it to grid and feed the motion
 * path. Both readers depend on a mode command being accepted before the first "C".
 */
#include "dovrel/totalstation/HalvexTS.h"

#include <cstdio>

CHalvexTS::CHalvexTS(CString name, CXMLMachineFile& file, void* wakeEvent) : CTotalStation(name, file, wakeEvent)
{
}

CHalvexTS::~CHalvexTS()
{
  // The connect thread runs this class's OpenSensorComms: the link closes while it still exists.
  CTotalStation::CloseComms();
}

CHalvexTS& CHalvexTS::operator=(const CHalvexTS& other)
{
  CTotalStation::operator=(other);
  m_bContinuousAngles = other.m_bContinuousAngles;
  return *this;
}

bool CHalvexTS::PingConnection()
{
  ClearCancelUnlessConnecting();
  // The ping is the single-measurement command itself, so a successful ping also leaves the
  // instrument in that mode.
  return Request("Z34", false);
}

bool CHalvexTS::ChangeToSingleMeasurement()
{
  if (!Request("Z34", false))
    return false;
  StationClock().Sleep(m_waits.SingleMeasurementSettle);
  return true;
}

void CHalvexTS::AskForSingleMeasurement()
{
  SendCommandStringWithChecksum("Z34");
}

bool CHalvexTS::SetReflectorlessMode(bool on)
{
  const bool ok = Request(on ? "ZB1" : "ZB0", false);
  // The remembered mode changes only once the instrument has accepted the command, so a refusal
  // leaves the old value standing.
  if (ok)
    m_bReflectorless.store(on);
  return ok;
}

bool CHalvexTS::SetInstrumentHeight(double height, double second)
{
  char a[32] = {}, b[32] = {};
  FormatDist(height, 8, 10000, a);
  FormatDist(second, 8, 10000, b);
  // An empty field means that the height could not be written in its eight characters; sending it
  // would shift the fields behind it.
  if (!*a || !*b)
    return false;
  char command[64];
  std::snprintf(command, sizeof command, "LS4%s%s%c", a, b, DistanceCharacter());
  return Request(command, false);
}

SENSOR_SETPRISMCONSTANT_Error CHalvexTS::SetPrismConstant(double constant, bool apply)
{
  const auto command = tsformat::PrismConstantCommand(constant);
  if (!command)
    return SENSOR_PRISM_CONSTANT_OUT_OF_RANGE;
  const bool ok = Request(*command, false);
  // With apply set the constant is remembered even when the request failed, so a caller that needs
  // both sides to agree must look at the result.
  if (apply)
    m_prism.SetConstant(constant);
  return ok ? SENSOR_PRISM_CONSTANT_SET : SENSOR_PRISM_CONSTANT_FAILED;
}

bool CHalvexTS::GetPrismConstant(double* out)
{
  std::string reply;
  if (!Request("PMR", true, &reply))
    return false;
  const auto constant = tsformat::ParsePrismConstant(reply);
  if (!constant)
    return false;
  if (out)
    *out = *constant;
  return true;
}

bool CHalvexTS::GetStationSetupData(double& n, double& e, double& z, double& angle, double&, double& h1,
                                    double& h2)
{
  // The fifth parameter has no name because it is not filled; the caller's variable keeps its
  // value.
  return ReadStationSetup(100000.0, n, e, z, angle, h1, h2);
}

bool CHalvexTS::OpenSensorComms(bool flag)
{
  if (!CTotalStation::OpenSensorComms(flag))
    return false;
  // The stored constant is offered to the instrument first. If that fails, the instrument's own
  // constant is read and adopted, so that later distances use the one really in force. Neither
  // outcome stops the connection.
  if (SetPrismConstant(m_prism.Constant(), true) == SENSOR_PRISM_CONSTANT_FAILED) {
    double constant = GEO_UNSET;
    if (GetPrismConstant(&constant) && constant != GEO_UNSET)
      m_prism.SetConstant(constant);
  }
  ProgressConnection(5);
  return true;
}

void CHalvexTS::TakeMeasurement(const tsformat::ParsedMeasurement& p, TS_Measurement& m)
{
  // The flags are saved because the next assignment overwrites them. Bits gathered from earlier
  // replies of the same read therefore survive, and the callers clear the flags before they start.
  const DWORD flags = m.flags;
  m = p.m;
  m.flags |= flags;
  m.time = StationClock().TickCount();
  LearnFace(p.face);
}

bool CHalvexTS::ReduceAndFeed(const TS_Measurement& m, double tolerance)
{
  if (!m.HasDistance() || !m.HasAngles())
    return false;
  const geo_hvd hvd{m.horizontalAngle, m.verticalAngle, m.slopeDistance};
  SetTargetHVD(hvd);
  geo_nee grid;
  ReduceToGrid(hvd, grid);
  CGeoPoint point(grid);
  UpdatePath(point, tolerance);
  return true;
}

bool CHalvexTS::TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel)
{
  m.flags = 0;
  if (!Request("Z34", false))
    return false;
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  ClearReply();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 32 ms.
  while (!m.HasDistance() && clock.TickCount() - start < m_waits.TrackReadLimit) {
    std::string reply;
    // A failed request or a reply of another kind is asked for again, whereas a '?' reply that
    // does not parse ends the loop.
    if (!Request("C", true, &reply) || reply.empty() || reply[0] != '?')
      continue;
    const auto parsed = tsformat::ParseConventionalMeasurement(reply);
    if (!parsed)
      break;
    TakeMeasurement(*parsed, m);
    SendAckResponse();
    clock.Sleep(m_waits.AckPause);
    SendCommandStringWithChecksum("N");
  }
  DrainLateReply('?');
  // The result is not needed: a reading without distance or angles is simply not fed to the path.
  ReduceAndFeed(m, 0.01);
  PublishExtrapolated(200);
  return m.HasDistance();
}

bool CHalvexTS::ReadAngles(TS_Measurement& m)
{
  m.flags = 0;
  if (!Request("Z10", false))
    return false;
  const CStationClock& clock = StationClock();
  clock.Sleep(m_waits.AnglesPause);
  ClearReply();
  const DWORD start = clock.TickCount();
  bool result = false;
  auto isAngles = [](const std::string& r) { return !r.empty() && (r[0] == '<' || r[0] == '?' || r[0] == '\''); };
  while (clock.TickCount() - start < m_waits.ReadAnglesLimit) {
    if (!Request("C", true))
      break;
    std::string reply = ReplyText();
    const DWORD asked = clock.TickCount();
    // The text may arrive after the request has returned, so it is polled for a while before "C"
    // is sent again. The outer limit is tested only between commands, so the read can run past it
    // by about one request and poll.
    while (!isAngles(reply) && clock.TickCount() - asked < m_waits.ReadAnglesPoll) {
      clock.Sleep(m_waits.ReplyPoll);
      reply = ReplyText();
    }
    if (!isAngles(reply))
      continue;
    const auto parsed = tsformat::ParseAngleReply(reply, true);
    if (!parsed) {
      ChangeToSingleMeasurement();
      return false;
    }
    TakeMeasurement(*parsed, m);
    result = true;
    break;
  }
  DrainLateReply('<');
  SetEDMLevel(0);
  ChangeToSingleMeasurement();
  return result;
}

bool CHalvexTS::StopAnglesContinuously()
{
  if (!m_bContinuousAngles)
    return true;
  return CTotalStation::StopAnglesContinuously();
}

bool CHalvexTS::ExtractAngleMeasurement(const char* message, bool)
{
  // The acknowledgement goes out before parsing, so the instrument gets one for an unreadable
  // message too.
  SendAckResponse();
  const auto parsed = tsformat::ParseAngleMessage(message ? message : "");
  if (!parsed) {
    AskForSingleMeasurement();
    return false;
  }
  const bool full = (parsed->m.flags & TS_STATUS_VALID) != 0;
  // The lock is held until the return, so a reader taking the same lock cannot see new angles
  // beside an old time, status or flags.
  std::lock_guard<std::mutex> hold(m_measurementLock);
  TS_Measurement& m = m_trackMeasurement;
  m.time = StationClock().TickCount();
  m.flags = TS_ANGLES_VALID;
  m.verticalAngle = parsed->m.verticalAngle;
  m.horizontalAngle = parsed->m.horizontalAngle;
  m.angleUnit = 0;
  // The message carries angles only: no distance bit without a distance.
  if (full) {
    m.status = parsed->m.status;
    m.target = parsed->m.target;
    LearnFace(parsed->face);
    m.flags |= TS_STATUS_VALID;
  }
  return false;
}
