// The commands the generic total station sends itself, and the angle and distance formats all
// the stations share (converted at the command boundary by tsformat).
#include "dovrel/totalstation/TotalStation.h"

#include <cstdio>
#include <cstring>

namespace {

// Every text a number format writes fits 32 characters: callers give buffers of that size.
constexpr size_t kNumberText = 32;

// A longer text is cut to 31 characters and its terminator, never written past the buffer. A null
// buffer comes back as null with nothing written.
char* CopyOut(const std::string& text, char* out)
{
  if (!out)
    return out;
  std::snprintf(out, kNumberText, "%s", text.c_str());
  return out;
}

} // namespace

// The unit is read from m_nCommandAngleUnit at the moment of the call, which is what lets
// SetHorizontalCircle switch it for a single command.
char* CTotalStation::FormatAngle(double angle, char* out, int precision, bool withSign)
{
  return CopyOut(tsformat::FormatAngle(angle, precision, withSign, m_nCommandAngleUnit.load()), out);
}

// An empty string in the buffer is the only sign that the number could not be written, because the
// return value is the caller's pointer either way. SetStation relies on this.
char* CTotalStation::FormatDist(double metres, int width, int scale, char* out)
{
  if (auto text = tsformat::FormatDist(metres, width, scale, m_nDisplayDistanceUnit.load()))
    CopyOut(*text, out);
  else if (out)
    out[0] = '\0';
  return out;
}

// A null text gives 0.0, which a caller cannot tell from a real zero angle.
double CTotalStation::ParseAngle(char* text, TS_AngleUnits units)
{
  return text ? tsformat::ParseAngle(text, units) : 0.0;
}

char CTotalStation::AngleCharacter()
{
  return tsformat::AngleCharacter(m_nCommandAngleUnit.load());
}

char CTotalStation::DistanceCharacter()
{
  return tsformat::DistanceCharacter(m_nDisplayDistanceUnit.load());
}

int CTotalStation::AngleCharToEnum(char c)
{
  return tsformat::AngleCharToEnum(c);
}

bool CTotalStation::PingConnection()
{
  ClearCancelUnlessConnecting();
  return Request("Z10", false);
}

// The unnamed fifth argument is never written, so the caller's variable keeps what it held.
bool CTotalStation::GetStationSetupData(double& n, double& e, double& z, double& angle, double&, double& h1,
                                        double& h2)
{
  return ReadStationSetup(10000.0, n, e, z, angle, h1, h2);
}

// The outputs and the remembered units change only after the whole reply has parsed; on failure
// the caller's values stay as they were.
bool CTotalStation::ReadStationSetup(double angleScale, double& n, double& e, double& z, double& angle, double& h1,
                                     double& h2)
{
  std::string reply;
  if (!Request("LR1", true, &reply))
    return false;
  const auto setup = tsformat::ParseStationSetup(reply, angleScale);
  if (!setup)
    return false;
  n = setup->northing;
  e = setup->easting;
  z = setup->elevation;
  angle = setup->angle;
  h1 = setup->instrumentHeight;
  h2 = setup->secondHeight;
  m_bInstrumentFeet.store(setup->distanceUnit == 'f');
  // Any other unit character leaves the unit learned earlier in place.
  if (setup->angleUnit == 'g')
    m_nInstrumentAngleUnit.store(1);
  else if (setup->angleUnit == 'd')
    m_nInstrumentAngleUnit.store(0);
  else if (setup->angleUnit == 'm')
    m_nInstrumentAngleUnit.store(2);
  return true;
}

void CTotalStation::PublishExtrapolated(DWORD aheadMs)
{
  CGeoPoint p;
  if (!ExtrapolatePosition(aheadMs, 0.0, p) || !p.Ok3DGrid())
    return;
  NewPosition(p);
  if (AdjustDialogOpen())
    NotifyAll(PSM_NEW_POSITION, 0, 0);
}

bool CTotalStation::SetHorizontalCircle(double angle)
{
  double n = GEO_UNSET, e = GEO_UNSET, z = GEO_UNSET, a = GEO_UNSET, f = GEO_UNSET, h1 = GEO_UNSET, h2 = GEO_UNSET;
  // Read for its side effect: it refreshes m_nInstrumentAngleUnit. The values are dropped and a
  // failure is not fatal, since the last unit learned is then used.
  GetStationSetupData(n, e, z, a, f, h1, h2);
  std::string text;
  {
    std::lock_guard<std::recursive_mutex> hold(m_requestLock);
    // FormatAngle and AngleCharacter both take their unit from m_nCommandAngleUnit, so the
    // instrument's unit stands there for the two calls and the digits agree with the letter. A
    // quarter turn in degrees gives "LS1+09000000d".
    const int saved = m_nCommandAngleUnit.exchange(m_nInstrumentAngleUnit.load());
    char digits[kNumberText];
    text = std::string("LS1") + FormatAngle(angle, digits, 1, true) + AngleCharacter();
    m_nCommandAngleUnit.store(saved);
  }
  return Request(text, false);
}

bool CTotalStation::SetStation(double northing, double easting, double elevation)
{
  char n[kNumberText] = {}, e[kNumberText] = {}, z[kNumberText] = {};
  // Each field is a sign and ten digits in ten-thousandths: 1234.5 shown in metres becomes
  // "+0012345000", and 999999.9999 is the largest that fits.
  FormatDist(northing, 11, 10000, n);
  FormatDist(easting, 11, 10000, e);
  FormatDist(elevation, 11, 10000, z);
  // One coordinate that does not fit stops the whole command, since a missing field would shift
  // those after it.
  if (!*n || !*e || !*z)
    return false;
  char command[128];
  std::snprintf(command, sizeof command, "LS2%s%s%s%c", n, e, z, DistanceCharacter());
  return Request(command, false);
}

// Only the angle is sent; the other two arguments are ignored.
bool CTotalStation::SetStakeoutData(double angle, double, geo_nee)
{
  return Request(tsformat::StakeoutCommand(angle), false);
}

namespace {

// Leaves the distance fields of m alone and adds to its flags, so the caller must clear the flags
// first or an old distance would still count as valid.
void FillFromAngleReply(const tsformat::ParsedMeasurement& p, TS_Measurement& m, DWORD now)
{
  m.time = now;
  m.verticalAngle = p.m.verticalAngle;
  m.horizontalAngle = p.m.horizontalAngle;
  m.flags |= p.m.flags;
  m.angleUnit = p.m.angleUnit;
  m.target = p.m.target;
  if (p.m.flags & TS_STATUS_VALID)
    m.status = p.m.status;
}

} // namespace

bool CTotalStation::ReadAngles(TS_Measurement& m)
{
  m.flags = 0;
  if (!Request("Z10", false))
    return false;
  // A reply stored before this read (a late one, or the instrument's own angle message) holds
  // the angles of a moment gone: only a reply to this read's "C" counts.
  ClearReply();
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  bool result = false;
  // The limit is tested before each request, so the last round may run past it by one request and
  // one pause.
  while (clock.TickCount() - start < m_waits.ReadAnglesLimit) {
    if (!Request("C", false))
      break;
    const std::string reply = ReplyText();
    // A reply with another first character is not an error; the loop pauses and asks again until
    // the limit.
    if (!reply.empty() && (reply[0] == '<' || reply[0] == '?')) {
      const auto parsed = tsformat::ParseAngleReply(reply, false);
      if (!parsed)
        return false; // an unexpected length fails at once, without the tail
      FillFromAngleReply(*parsed, m, clock.TickCount());
      if (parsed->m.flags & TS_STATUS_VALID)
        LearnFace(parsed->face);
      result = true;
      break;
    }
    clock.Sleep(m_waits.ReadAnglesRetry);
  }
  // Reached on success, on a failed request and on timeout alike.
  StopAnglesContinuously();
  return result;
}

void CTotalStation::DrainLateReply(char kind)
{
  // Cleared before the pause, so that what is found afterwards must have arrived during it.
  ClearReply();
  StationClock().Sleep(m_waits.DrainWait);
  const std::string reply = ReplyText();
  if (!reply.empty() && reply[0] == kind) {
    SendCommandStringWithChecksum("ACK");
    StationClock().Sleep(m_waits.AckPause);
    SendCommandStringWithChecksum("N");
  }
}

void CTotalStation::LearnFace(char face)
{
  if (face == 'l')
    m_nFace.store(0);
  else if (face == 'r')
    m_nFace.store(1);
}

bool CTotalStation::StopAnglesContinuously()
{
  DrainLateReply('<');
  SetEDMLevel(0);
  return true;
}

bool CTotalStation::ExtractAngleMeasurement(const char* message, bool)
{
  // Acknowledged before parsing, so a message of the wrong length is answered too.
  SendAckResponse();
  // The message as the read loop hands it on still ends in its checksum.
  const auto parsed = tsformat::ParseAngleMessage(message ? message : "");
  if (!parsed)
    return false;
  TS_Measurement m;
  // Fields not set below keep what this call put into m.
  GetTrackHVD(m);
  m.time = StationClock().TickCount();
  m.horizontalAngle = parsed->m.horizontalAngle;
  m.verticalAngle = parsed->m.verticalAngle;
  // The continuous message carries no distance: only the angles and the status are valid.
  m.flags = TS_ANGLES_VALID | TS_STATUS_VALID;
  m.status = 0;
  m.target = 't';
  SetTrackMeasurement(m);
  // False is returned even when the measurement was stored, so the result does not tell success
  // from failure.
  return false;
}
