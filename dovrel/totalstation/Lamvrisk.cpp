/*
 * Turns machine control requests into short text messages for the instrument and refuses survey
 * commands while its machine-control mode is on. The free functions pack flagged values into
 * items, format messages and parse replies without touching the instrument; the class adds state,
 * limits and sending. A request runs from SendControlData through FillItems, the window test and
 * CalculateVA to SendControlDataInfo, or to the X and Y texts in the other style. The mode must be
 * on and the target locked before SendControlData sends. Started outside that mode,
 * StartFastPositioning zeroes the control window, so SetControlWindow has to follow it.
 */
#include "dovrel/totalstation/Lamvrisk.h"

#include "morvath/Geo7PTrans.h"
#include "pemvis/TSElevationControlButton.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Keeps a number within the digits of its message field. The limit must not be negative, since
// std::clamp needs its low bound at or below its high one.
long Limit(long v, long limit) { return std::clamp(v, -limit, limit); }
long Nint(double x) { return static_cast<long>(std::lround(x)); }
long Trunc(double x) { return static_cast<long>(std::trunc(x)); }
bool AllFinite(std::initializer_list<double> values)
{
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

std::string Printf(const char* format, auto... values)
{
  // Longer text is cut at 159 characters without notice; the longest message formatted here, the Y
  // text, has 49.
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The instrument reads the hex digits 10-15 as ':' to '?'.
std::string Shifted(std::string text)
{
  // Subtracting 7 takes 'A' (65) to ':' (58) and 'F' (70) to '?' (63). The whole message passes
  // through, which leaves the head alone because V, X and Y lie beyond F.
  for (char& c : text)
    if (c >= 'A' && c <= 'F')
      c = static_cast<char>(c - 7);
  return text;
}

} // namespace

namespace lamvrisk {

int StatusWord(int statusCharacter, bool controlModeOn)
{
  // The character's value and the mode bit do not overlap: '*' with control mode on gives 0x11,
  // 't' with it off gives 0x22.
  int word = 0;
  if (statusCharacter == '*')
    word = 1;
  else if (statusCharacter == '?')
    word = 3;
  else if (statusCharacter == 't')
    word = 2;
  return word + (controlModeOn ? 0x10 : 0x20);
}

std::string ControlDataText(const lamvrisk_ControlData& data, int statusWord)
{
  // The vertical angle needs control mode on, so a caller that sets verticalAnglePresent with the
  // mode off gets a "VY" text without an angle.
  const bool on = data.controlModeOn != 0;
  const bool angle = on && data.verticalAnglePresent != 0;
  const bool status = data.statusPresent != 0;
  const int count = std::clamp(data.count, 0, 8);
  // The instrument reads the number of items from the one character after the head: a message
  // of more than nine items (with the angle and status items) has no count it could read.
  if (count + (angle ? 1 : 0) + (status ? 1 : 0) > 9)
    return std::string();
  const std::string head = on ? "VX" : "VY";
  std::string angleText;
  if (angle) {
    angleText = Printf("%05X", static_cast<unsigned>(data.verticalAngleSeconds));
    // Keeps the low 20 bits, because a negative number prints as eight hex digits. From -90 to 90
    // degrees the seconds stay within 324000 (4F1A0) either way, so the five digits remain
    // unambiguous in two's complement.
    angleText = angleText.substr(angleText.size() - 5);
  }
  const std::string statusText = Printf("04%04hX", static_cast<unsigned short>(statusWord));
  // The count digit includes the angle and status items, which go ahead of the data items in that
  // order. Both the digit and the order have to match what is appended below.
  std::string text;
  if (angle && status)
    text = "VX" + std::to_string(count + 2) + "FF" + angleText + statusText;
  else if (angle)
    text = "VX" + std::to_string(count + 1) + "FF" + angleText;
  else if (status)
    text = head + std::to_string(count + 1) + statusText;
  else
    text = head + std::to_string(count);
  for (int i = 0; i < count; ++i)
    text += Printf("%02X%04hX", static_cast<unsigned>(data.ids[i]), static_cast<unsigned short>(data.values[i]));
  return Shifted(text);
}

std::string LCModeText(const std::string& angleText, double slope, double b, double c)
{
  // The fields go out as slope, c, b, not in parameter order, and each limit matches its field
  // width. A slope with tangent 0.02, c = 0 and b = -0.05 give "+020+00000-0050" after the angle.
  return Printf("X%s%+04ld%+06ld%+05ld", angleText.c_str(), Limit(Nint(std::tan(slope) * 1000.0), 999),
                Limit(Trunc(c * 1000.0), 16383), Limit(Nint(b * 1000.0), 9999));
}

std::string VTModeText(double a, double b, double c, double slope, double d, double e)
{
  auto big = [](double v) { return Limit(Trunc(std::clamp(v * 1000.0, -1e12, 1e12)), 9999999999L); };
  return Printf("Y%+011ld%+011ld%+011ld%+06ld%+05ld%+04ld", big(a), big(b), big(c), Limit(Trunc(e * 1000.0), 16383),
                Limit(Nint(d * 1000.0), 9999), Limit(Nint(std::tan(slope) * 1000.0), 999));
}

bool FillItems(const lamvrisk_Control& c, double stationN, double stationE, double stationZ, lamvrisk_ControlData& d)
{
  // Restarts the list, so a reused structure keeps no old items. On false it may be partly filled
  // and must not be sent. The order of the tests below is the order of the items in the message.
  d.count = 0;
  bool fits = true;
  auto add = [&](int id, long value) {
    // A ninth item is dropped and reported through the result; the arrays hold eight.
    if (d.count >= 8) {
      fits = false;
      return;
    }
    d.ids[d.count] = static_cast<std::uint8_t>(id);
    d.values[d.count] = static_cast<std::int16_t>(value);
    ++d.count;
  };
  // A value that is no number would reach the instrument as the end of its field (the nearest
  // integer of NaN is the most negative one): an item of one is refused like a tenth item.
  auto near = [&](double x) {
    if (!std::isfinite(x))
      fits = false;
    return Nint(x);
  };
  const std::uint32_t f = c.flags;
  // The sign is turned round: 0.05 m above design goes out as -50.
  if (f & 0x4)
    add(2, -Limit(near(c.dZ * 1000.0), 9999));
  if (f & 0x10)
    add(1, Limit(near(std::tan(c.slopeAngle) * 1000.0), 999));
  // Shares id 1 with the item above but has ten times the resolution; a tangent of 0.02 is 200
  // here and 20 there.
  if (f & 0x8000)
    add(1, -Limit(near(std::tan(c.slopeAngle) * 10000.0), 16384));
  if (f & 0x8)
    add(11, Limit(near(std::tan(c.crossAngle) * 10000.0), 16384));
  if (f & 0x40)
    add(3, Limit(near(c.value3 * 100.0), 9999));
  // Packs two numbers into 15 bits: value3 in steps of 0.002 as nine-bit two's complement, and
  // above it the angle in steps of 2 degrees as six bits. Value 0.1 and 10 degrees give 50 | (5 <<
  // 9) = 2610.
  if (f & 0x10000) {
    const long v = Limit(near(c.value3 * 500.0), 255) & 0x1FF;
    const long a = near(c.angle3 / (2.0 * kPi / 180.0)) & 0x3F;
    add(3, v | (a << 9));
  }
  // Two tangents in steps of 0.02, five bits each in two's complement, then two mode fields of two
  // bits. Tangents 0.1 and -0.1 with mode1 = 0 and mode2 = 1 give 5 | (27 << 5) | (2 << 10) | (1
  // << 12) = 7013.
  if (f & 0x80) {
    const long a = Limit(near(std::tan(c.angleA) * 50.0), 15) & 0x1F;
    const long b = Limit(near(std::tan(c.angleB) * 50.0), 15) & 0x1F;
    // The codes are not the mode numbers: 0 becomes 2, 1 stays 1, 2 becomes 3, and other values
    // become 0.
    const long m1 = c.mode1 == 0 ? 2 : c.mode1 == 1 ? 1 : c.mode1 == 2 ? 3 : 0;
    const long m2 = c.mode2 >= 1 && c.mode2 <= 3 ? c.mode2 : 0;
    add(12, a | (b << 5) | (m1 << 10) | (m2 << 12));
  }
  // Flag 0x100 asks for all three coordinates, the other flags for one each. North and east count
  // 2 cm steps from the station and stick at 327.66 m; 10 m north is 500.
  if (f & (0x100 | 0x800))
    add(12, Limit(near((c.north - stationN) * 50.0), 16383));
  if (f & (0x100 | 0x1000))
    add(13, Limit(near((c.east - stationE) * 50.0), 16383));
  // Elevation is finer, in 2 mm steps, and sticks at 32.766 m from the station's elevation.
  if (f & (0x100 | 0x2000))
    add(14, Limit(near((c.elevation - stationZ) * 500.0), 16383));
  // The status item takes none of the eight places here, but ControlDataText counts it towards its
  // nine.
  d.statusPresent = (f & 0x4000) ? 1 : 0;
  return fits;
}

bool ReadFanBeamAngle(const std::string& reply, double& radians)
{
  // Characters before the 'Q' are ignored, and exactly seven must follow it. On failure radians
  // keeps its value.
  const auto q = reply.find('Q');
  if (q == std::string::npos || reply.size() - q != 8)
    return false;
  const std::string digits = reply.substr(q + 1);
  char* end = nullptr;
  // Base 10 is given so that leading zeros do not mean octal. "Q0003600" is 3600 seconds, which is
  // 1 degree or about 0.01745 rad.
  const long seconds = std::strtol(digits.c_str(), &end, 10);
  if (end == digits.c_str())
    return false;
  radians = seconds / 3600.0 * kPi / 180.0;
  return true;
}

bool ReadVersions(const std::string& reply, std::wstring& main, std::wstring& scan, std::wstring& reference)
{
  // After the 'Q' come three groups of four characters with one character between them, 15 in all.
  // The separators at offsets 5 and 10 are skipped unchecked.
  const auto q = reply.find('Q');
  if (q == std::string::npos || reply.size() - q != 15)
    return false;
  auto wide = [&](size_t at) {
    std::wstring w;
    // The cast through unsigned char keeps a character above 127 from being sign-extended into a
    // wrong wide character.
    for (size_t i = 0; i < 4; ++i)
      w += static_cast<wchar_t>(static_cast<unsigned char>(reply[q + at + i]));
    return w;
  };
  main = wide(1);
  scan = wide(6);
  reference = wide(11);
  return true;
}

} // namespace lamvrisk

CLamvrisk::CLamvrisk(CString name, CXMLMachineFile& file, void* wakeEvent) : CHalvexZinvorel(name, file, wakeEvent)
{
  // These defaults reach the instrument in the connect sequence. In degrees the search limits are
  // 1 and 359 horizontally and 85 and 95 vertically, the vertical ones measured from the zenith.
  m_prism.SetConstant(0.031);
  m_dSearchLimitL.store(0.017453292519943295);
  m_dSearchLimitR.store(6.265732014659643);
  m_dSearchLimitD.store(1.4835298641951802);
  m_dSearchLimitU.store(1.6580627893946132);
}

CLamvrisk::~CLamvrisk()
{
  // The connect sequence and the read thread call this class's overrides: they end while it
  // still exists. The close is the base class's: this class's own skips a link not yet connected.
  CHalvexZinvorel::CloseComms();
  ReapStuckThreads(INFINITE);
}

bool CLamvrisk::CloseComms()
{
  // A connect sequence that fails closes before the station counts as connected: its port and
  // read thread go too.
  return GetCommsState() != COMMS_DISCONNECTED || m_bConnectingNow.load() ? CHalvexZinvorel::CloseComms() : true;
}

SENSOR_SETPRISMCONSTANT_Error CLamvrisk::SetPrismConstant(double constant, bool remember)
{
  if (m_bOrvanMode.load())
    return SENSOR_PRISM_CONSTANT_FAILED;
  return CHalvexZinvorel::SetPrismConstant(constant, remember);
}

bool CLamvrisk::PrepareToUpdateStakoutTarget()
{
  if (m_bTrackingActive.load())
    AutoTrackingMode();
  return true;
}

bool CLamvrisk::SetStation(geo_nee& station, double instrumentHeight)
{
  // The instrument is given north and east divided by 100 and the elevation of its own axis, while
  // the members keep the undivided coordinates and the ground elevation. Without a connection the
  // values are just remembered, and that counts as success.
  if (m_bOrvanMode.load())
    return false;
  // An instrument that refuses the coordinates has no station set up: that is no success.
  const bool sent = !Connected() || CHalvexZinvorel::SetStation(station.north / 100.0, station.east / 100.0,
                                                                station.elev + instrumentHeight);
  // Taken after the exchange, so the lock is not held while the instrument answers.
  std::lock_guard<std::mutex> hold(m_targetLock);
  m_dInstrumentHeight = instrumentHeight;
  m_station = station;
  return sent;
}

bool CLamvrisk::GetStationCoords()
{
  if (m_bOrvanMode.load())
    return false;
  const bool ok = CHalvexZinvorel::GetStationCoords();
  std::lock_guard<std::mutex> hold(m_targetLock);
  // Undoes the scale SetStation applies: a north of 1234.5 from the instrument is 123450 here.
  // Elevation is not scaled.
  m_station.north *= 100.0;
  m_station.east *= 100.0;
  return ok;
}

bool CLamvrisk::SetHorizontalCircle(double angle)
{
  return !m_bOrvanMode.load() && CHalvexZinvorel::SetHorizontalCircle(angle);
}

bool CLamvrisk::LockAndReadHVD(geo_hvd& hvd)
{
  return !m_bOrvanMode.load() && CHalvexZinvorel::LockAndReadHVD(hvd);
}

bool CLamvrisk::ReadHV(geo_hvd& hvd)
{
  return !m_bOrvanMode.load() && CHalvexZinvorel::ReadHV(hvd);
}

bool CLamvrisk::SetOrvanModeOn()
{
  if (m_bOrvanMode.load())
    return true;
  // The flag changes only once the instrument has accepted the command, because the survey
  // operations are refused on the strength of it.
  const bool ok = Request("C4A1", false);
  if (ok)
    m_bOrvanMode.store(true);
  return ok;
}

bool CLamvrisk::SetOrvanModeOff()
{
  // Sent even when the flag is already off. The result tells whether the mode is off afterwards,
  // so a failed request still returns true if it was off before.
  if (Request("C4A0", false))
    m_bOrvanMode.store(false);
  return !m_bOrvanMode.load();
}

bool CLamvrisk::SetLCMode()
{
  if (!m_bOrvanMode.load())
    return false;
  // Nothing is sent here: the X message that follows carries the data itself.
  m_bLCData.store(true);
  return true;
}

bool CLamvrisk::SetVTMode()
{
  if (!m_bOrvanMode.load())
    return false;
  // The 48 asterisks fill the width of the data fields of a Y message, so the text is as long as
  // one with values. If sending fails, the LC flag is left on.
  const bool ok = SendCommandStringWithChecksum(("Y" + std::string(48, '*')).c_str());
  m_bLCData.store(!ok);
  return ok;
}

bool CLamvrisk::SendLCModeData(double angle, double slope, double b, double c)
{
  if (!m_bOrvanMode.load())
    return false;
  if (!AllFinite({angle, slope, b, c})) {
    LogLine("LC data refused: a value that is no number");
    return false;
  }
  // Brings a negative angle into the 0 to 360 degree range, -0.1 becoming about 6.183. One turn is
  // enough for CalculateVA's angles, which lie between -90 and 90 degrees.
  if (angle < 0.0)
    angle += 2.0 * kPi;
  char text[32] = {};
  FormatAngle(angle, text, 0, false);
  std::string a = text;
  if (!a.empty() && a[0] == '+')
    a.erase(0, 1);
  return SendCommandStringWithChecksum(lamvrisk::LCModeText(a, slope, b, c).c_str());
}

bool CLamvrisk::SendVTModeData(double a, double b, double c, double slope, double d, double e)
{
  if (!m_bOrvanMode.load())
    return false;
  if (!AllFinite({a, b, c, slope, d, e})) {
    LogLine("VT data refused: a value that is no number");
    return false;
  }
  return SendCommandStringWithChecksum(lamvrisk::VTModeText(a, b, c, slope, d, e).c_str());
}

bool CLamvrisk::SendControlDataInfo(lamvrisk_ControlData& data)
{
  TS_Measurement m;
  GetTrackHVD(m);
  // Overwrites whatever the caller put there, so the message head and the status word follow this
  // object's mode.
  data.controlModeOn = m_bControlModeOn.load() ? 1 : 0;
  const std::string text = lamvrisk::ControlDataText(data, lamvrisk::StatusWord(m.target, data.controlModeOn != 0));
  if (text.empty()) {
    LogLine("Control data refused: more than nine items in one message");
    return false;
  }
  m_bLCData.store(data.verticalAnglePresent != 0);
  return SendCommandStringWithChecksum(text.c_str());
}

void CLamvrisk::LogLine(const char* text)
{
  // One load serves both the null test and the call, so a change of the pointer in between cannot
  // slip past the test.
  if (CLogFile* log = m_pLog.load())
    log->SBText(text, 1);
}

void CLamvrisk::LogWindow(double dZ)
{
  LogLine(Printf("Try to send dZ = %.4f", dZ).c_str());
  LogLine(Printf("Max Z-down = %.4f", m_dLowerLimit.load()).c_str());
  LogLine(Printf("Max Z-up = %.4f", m_dUpperLimit.load()).c_str());
}

bool CLamvrisk::ControlBlocked(double dZ)
{
  LogWindow(dZ);
  // Callers take a block as handled: they return true and send nothing, not even the other items.
  if (m_bControlAllowed.load())
    return false;
  UpdateStatistic();
  return true;
}

bool CLamvrisk::TargetAngle(const lamvrisk_Control& control, double dZ, CGeo7PTrans& transformation, double& angle)
{
  // CalculateVA leaves the angle alone on failure, so callers see GEO_UNSET then and the last good
  // angle stays remembered. The log shows the zenith angle instead: 0.1 rad above the horizon is
  // logged as 1.470796.
  angle = GEO_UNSET;
  const bool got = CalculateVA(control.crossAngle, control.slopeAngle, dZ, angle, transformation);
  LogLine(Printf("Set vert. angle = %.6f", kPi / 2.0 - angle).c_str());
  if (got)
    m_dLastVerticalAngle.store(angle);
  return got;
}

bool CLamvrisk::InsideWindow(double dZ) const
{
  const double lower = m_dLowerLimit.load(), upper = m_dUpperLimit.load();
  // A negative limit closes the window altogether, even for dZ = 0.
  if (lower < 0.0 || upper < 0.0)
    return false;
  // With control on, the point may sink to the lower limit and rise to the upper one; to start
  // control it has to be within the opposite pair.
  const bool on = m_bControlModeOn.load();
  const double below = on ? upper : lower;
  const double above = on ? lower : upper;
  // Both bounds are inclusive, and a dZ that is no number fails both halves and so counts as
  // outside.
  return (dZ >= 0.0 && dZ <= above) || (dZ < 0.0 && -dZ <= below);
}

void CLamvrisk::UpdateStatistic()
{
  const DWORD last = m_dwLastTrackedTick.load();
  // 0xffffffff means nothing has been tracked since the start; the delay then stays as it is. The
  // unsigned difference remains right when the tick counter wraps: from 0xfffffff0 to 0x10 is 32
  // ms.
  if (last != 0xffffffff)
    m_dwMeasurementDelay.store(StationClock().TickCount() - last);
}

bool CLamvrisk::CalculateVA(double, double, double dZ, double& result, CGeo7PTrans& transformation)
{
  // The offset is added before the transformation, so it follows the machine's own vertical axis
  // and tilts with it.
  geo_nee p{0.0, 0.0, dZ + 0.1185};
  transformation.Transform(p);
  geo_nee station;
  GetStation(station);
  const double height = GetInstrumentHeight();
  const double dN = p.north - station.north;
  const double dE = p.east - station.east;
  // The remembered station elevation excludes the instrument height, so it is added here to get
  // the height of the axis.
  const double dz = p.elev - (station.elev + height);
  // Solves g*sin(a) + 0.066 = dz*cos(a), where 0.066 m is a constant offset. Squaring gives m*x*x
  // + k*x + (0.004356 - dz*dz) = 0 for x = sin(a). With g = 10 and dz = 1, m is 101, k is 1.32 and
  // x about 0.0930, an angle of about 5.33 degrees.
  const double g = std::sqrt(dE * dE + dN * dN);
  const double l = dz * dz;
  const double m = l + g * g;
  const double k = 2.0 * g * 0.066;
  const double disc = k * k - (0.004356 - l) * 4.0 * m;
  // Written as negated comparisons so that NaN is refused as well. An m near zero means the point
  // lies at the instrument, where the division below would fail.
  if (!(disc > 0.0) || !(std::fabs(m) > 1e-8))
    return false;
  // Squaring lost the sign of dz, so it picks the root: the larger for a point above the axis, the
  // smaller for one below.
  const double root = dz < 0.0 ? -std::sqrt(disc) : std::sqrt(disc);
  const double x = (root - k) / (2.0 * m);
  if (!(x >= -1.0 && x <= 1.0))
    return false;
  result = std::asin(x);
  return true;
}

bool CLamvrisk::SendControlData(const lamvrisk_Control& control)
{
  CGeo7PTrans identity;
  return SendControlData(control, identity);
}

bool CLamvrisk::SendControlData(const lamvrisk_Control& control, CGeo7PTrans& transformation)
{
  if (!m_bOrvanMode.load() || !m_bTargetLocked.load())
    return false;
  // The other style has its own messages and does not use the item list, so it branches off before
  // FillItems can refuse anything.
  if (control.otherStyle)
    return SendVardelStyleControlData(control, transformation);
  geo_nee station;
  GetStation(station);
  lamvrisk_ControlData data;
  // A message holds eight items: flags asking for more, or an item of a value that is no
  // number, are refused, nothing is sent.
  if (!lamvrisk::FillItems(control, station.north, station.east, station.elev, data))
    return false;
  // Remembered only after FillItems accepted the request, so a refused one changes no state.
  if (control.flags & (0x10 | 0x8000))
    m_dSlopeAngle.store(control.slopeAngle);
  if (control.flags & 0x8)
    m_dCrossAngle.store(control.crossAngle);
  data.verticalAnglePresent = 0;
  if (control.flags & 0x200) {
    const double dZ = control.dZ;
    if (ControlBlocked(dZ))
      return true;
    // Read before the window test and the stores below, which decide by it whether control is just
    // starting or just ending.
    const bool wasOn = m_bControlModeOn.load();
    if (InsideWindow(dZ)) {
      double angle = GEO_UNSET;
      const bool got = TargetAngle(control, dZ, transformation, angle);
      if (got) {
        // Whole seconds, cut towards zero: 0.0931 rad is 19203 seconds, which ControlDataText
        // writes as "04;03".
        data.verticalAngleSeconds = static_cast<int>(std::trunc(angle * 180.0 / kPi * 3600.0));
        if (!wasOn)
          m_bControlAllowed.store(false);
      }
      // Without an angle there is nothing to tilt the beam to: no vertical-angle item goes out.
      data.verticalAnglePresent = got ? 1 : 0;
      m_bControlModeOn.store(true);
    } else {
      if (wasOn) {
        LogLine("Not within control window - control mode off");
        m_bControlAllowed.store(false);
      }
      m_bControlModeOn.store(false);
    }
    m_nReserved.store(0);
    UpdateStatistic();
  } else if (!(control.flags & 0x400)) {
    // Without a vertical request control mode ends, unless flag 0x400 asks for it to stay as it
    // is.
    m_bControlModeOn.store(false);
    m_nReserved.store(0);
  }
  return SendControlDataInfo(data);
}

bool CLamvrisk::SendVardelStyleControlData(const lamvrisk_Control& control, CGeo7PTrans& transformation)
{
  const bool vertical = (control.flags & 0x200) != 0;
  const double dZ = vertical ? control.dZ : 0.0;
  // This style takes over just the slope: the remembered cross angle is cleared, and so is the
  // slope when flag 0x10 is missing.
  m_dCrossAngle.store(0.0);
  m_dSlopeAngle.store(0.0);
  if (control.flags & 0x10)
    m_dSlopeAngle.store(control.slopeAngle);
  const double slope = m_dSlopeAngle.load();
  const bool wasOn = m_bControlModeOn.load();
  m_nReserved.store(0);
  if (vertical) {
    if (ControlBlocked(dZ))
      return true;
    if (InsideWindow(dZ)) {
      double angle = GEO_UNSET;
      const bool got = TargetAngle(control, dZ, transformation, angle);
      if (got) {
        // On entry into the window the LC flag is switched before the first X message goes out.
        if (!wasOn) {
          m_bControlAllowed.store(false);
          LogLine("Set LC mode ");
          SetLCMode();
        }
      }
      m_bControlModeOn.store(true);
      UpdateStatistic();
      // The "X" message carries the vertical angle: without one it does not go out.
      return got && SendLCModeData(angle, slope, -dZ, 0.0);
    }
    if (wasOn) {
      m_bControlAllowed.store(false);
      LogLine("Set VT mode ");
      SetVTMode();
    }
    UpdateStatistic();
    // On leaving the window permission was cleared just above, so the asterisk message goes out
    // alone. If control was already off, permission still holds and the Y data is sent.
    if (m_bControlAllowed.load())
      SendVTModeData(0.0, 0.0, 0.0, slope, -dZ, 0.0);
    m_bControlModeOn.store(false);
    return true;
  }
  // The asterisk message goes first when control was on or nothing has been tracked yet; the data
  // follows in either case, with dZ as 0.
  if (wasOn || m_dwLastTrackedTick.load() == 0xffffffff) {
    m_bControlAllowed.store(false);
    SetVTMode();
  }
  m_bControlModeOn.store(false);
  UpdateStatistic();
  return SendVTModeData(0.0, 0.0, 0.0, slope, -dZ, 0.0);
}

bool CLamvrisk::GetFanBeamAdjustmentAngle(double& radians)
{
  std::string reply;
  return Request("C4H0", true, &reply) && lamvrisk::ReadFanBeamAngle(reply, radians);
}

bool CLamvrisk::SetSearchScanRange(char mode)
{
  // Without a connection this succeeds with nothing sent, whatever the mode character.
  if (!Connected())
    return true;
  if (mode < '1' || mode > '3')
    return false;
  return Request(std::string("ZD1") + mode, false);
}

bool CLamvrisk::GetVersionInfo(std::wstring& main, std::wstring& scan, std::wstring& reference)
{
  std::string reply;
  if (!Request("C4F0", true, &reply) || !lamvrisk::ReadVersions(reply, main, scan, reference))
    return false;
  // Stored only once the whole reply has been read, so a failed request keeps the earlier
  // versions.
  m_mainVersion = main;
  m_scanVersion = scan;
  m_referenceVersion = reference;
  if (CSiteParameters* site = CSiteParameters::Instance()) {
    FirmwareVersionInfo info;
    info.device = Identifier() + L" " + Name();
    info.version = main.c_str();
    site->AddFirmwareID(info);
  }
  return true;
}

// --- Connection and tracking ---

bool CLamvrisk::OpenSensorComms(bool)
{
  // The link must be open before the event thread restarts and the settings are sent. Failure here
  // leaves nothing for this method to undo.
  if (!OpenTotalStationComms())
    return false;
  RestartEventThread();
  // The settings reach the instrument during this sequence, before the station counts as
  // connected.
  struct Connecting {
    std::atomic<bool>& flag;
    explicit Connecting(std::atomic<bool>& f) : flag(f) { flag.store(true); }
    ~Connecting() { flag.store(false); }
  } connecting(m_bConnectingNow);
  ProgressConnection(4);
  double constant = 0.0;
  // The chain stops at the first setting refused. Units come early, before the search limits,
  // which are angles.
  const bool ok = SetAutoTrackOff() && SetUnits(TS_DIST_METRES, TS_ANGLE_DDDMMSS, TS_ZERO_VERTICAL_ZENITH) &&
                  SetTilt(TS_TILT_DUAL) && SetSearchWaitTime(m_nSearchWaitTime.load()) &&
                  SetSearchWindow(m_dSearchLimitL.load(), m_dSearchLimitR.load(), m_dSearchLimitD.load(),
                                  m_dSearchLimitU.load(), true) &&
                  SetTrackingSensitivity(m_nTrackingSensitivity.load()) &&
                  SetTrackingSpeed(m_nTrackingSpeed.load()) && GetPrismConstant(&constant) &&
                  CHalvexZinvorel::SetEDMLevel(static_cast<TS_EDMLevel>(m_nEDMLevel.load()));
  if (!ok) {
    // The guard above still holds its flag, which lets CloseComms through although the station
    // never counted as connected.
    CloseComms();
    return false;
  }
  // Neither this nor the version query decides the connection: their results are ignored.
  GetStationCoords();
  ProgressConnection(17);
  std::wstring main, scan, reference;
  GetVersionInfo(main, scan, reference);
  ProgressConnection(17);
  // Set before the listeners are told, so that they find the station connected when they ask.
  SetCommsState(COMMS_CONNECTED);
  NotifyAll(PSM_CONNECTED, 0, 0);
  WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(true); });
  return true;
}

bool CLamvrisk::StartFastPositioning()
{
  // In machine-control mode tracking is left as it is, with no reset and no command; at most the
  // button is refreshed.
  if (m_bOrvanMode.load()) {
    if (m_bPositionValid.load())
      WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(true); });
    return true;
  }
  m_bFastPositioning.store(false);
  m_dLowerLimit.store(0.0);
  m_dUpperLimit.store(0.0);
  m_bTargetLocked.store(false);
  m_bControlModeOn.store(false);
  m_dSlopeAngle.store(0.0);
  m_dCrossAngle.store(0.0);
  m_bControlAllowed.store(true);
  m_nReserved.store(0);
  const DWORD now = StationClock().TickCount();
  // Places the last lock so that one second of the search wait time is left: with 10 s at tick
  // 50000 it becomes 41000.
  m_dwLastLockTime.store(now - static_cast<DWORD>(GetSearchWaitTime()) * 1000u + 1000u);
  m_nCounter1.store(0);
  m_nCounter2.store(0);
  m_dwEventTimeout.store(m_zwaits.TrackTimeout);
  m_dwLastTrackedTick.store(0xffffffff);
  m_dwMeasurementDelay.store(0);
  geo_hvd hvd{};
  ReadHV(hvd);
  double fan = 0.0;
  // A failed reading counts as no adjustment and does not stop the start.
  m_dFanBeamAdjustment.store(GetFanBeamAdjustmentAngle(fan) ? fan : 0.0);
  if (!SetAutoTrackOn()) {
    WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(false); });
    return false;
  }
  // Set only after the instrument accepted tracking. StopFastPositioning needs this flag or the
  // next to have anything to stop.
  m_bSearchRequested.store(true);
  m_bTrackingActive.store(true);
  m_bFastPositioning.store(true);
  if (m_bPositionValid.load())
    WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(true); });
  return true;
}

bool CLamvrisk::StopFastPositioning()
{
  WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(false); });
  if (!Connected() || !(m_bSearchRequested.load() || m_bTrackingActive.load()))
    return false;
  // Cleared before the commands go out, so tracking counts as stopped here even if the instrument
  // then refuses.
  m_bTargetLocked.store(false);
  m_bSearchRequested.store(false);
  m_bTrackingActive.store(false);
  m_bFastPositioning.store(false);
  m_dwEventTimeout.store(0);
  const bool off = SetOrvanModeOff();
  // Tracking is switched off only once machine-control mode has been left; the pause below follows
  // only when both succeeded.
  if (!(off && SetAutoTrackOff()))
    return false;
  StationClock().Sleep(m_zwaits.StopTrackingPause);
  return true;
}
