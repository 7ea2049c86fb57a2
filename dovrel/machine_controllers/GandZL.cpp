/*
 * Turns two received slope frames into readings for two slope sensors, and exposes the
 * controller's gains, loss timeout and diagnostics to the program's pages, menu and machine file.
 * A frame is stored and decoded under the receive lock, then passed with its offset to the
 * matching sensor after the lock is released. Index 0 or 1 ties together a frame identifier, its
 * last bytes, count, slope, offset and sensor. Gains and the saved settings live in the shared
 * tuning object, which the valve, menu and file methods go through.
 */
#include "dovrel/machine_controllers/GandZL.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/GandZLDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cstring>

namespace {

using park_bully::Tuning;

constexpr double kPi = 3.14159265358979323846;

// The slope of a frame of `format` with the value `v`; false for a format it does not know.
bool DecodeSlope(BYTE format, int v, double& slope)
{
  // With v = 500, format 0 gives 0.05, format 1 reads 5.00 degrees and gives about 0.0873 rad, and
  // format 2 gives atan(0.05), about 0.04996. An unknown format leaves the output untouched.
  switch (format) {
  case 0:
    slope = v / 10000.0;
    return true;
  case 1:
    slope = v / 100.0 * kPi / 180.0;
    return true;
  case 2:
    slope = std::atan(v / 10000.0);
    return true;
  default:
    return false;
  }
}

WORD GainHundredths(double gain)
{
  // 1.25 becomes 125. A negative gain gives 0, and one above 655.35 is held at 65535.
  return static_cast<WORD>(controller_values::ClampedInt(gain * 100.0, 0, 0xFFFF));
}

} // namespace

// Both slopes start at the no-value marker, which HandlePacket tests so that a sensor gets no
// reading before a first slope has been decoded. The two sensors share one axis and differ by
// mount point, which is how GetSlopeSensor tells them apart.
CGandZL::CGandZL(CXMLMachineFile&) : m_slope{GEO_UNSET, GEO_UNSET}
{
  const SlopeSensorMountPoint mounts[2] = {SLOPE_MOUNT_IMPLEMENT, SLOPE_MOUNT_IMPLEMENT_SECONDARY};
  for (int i = 0; i < 2; ++i) {
    m_slopeSensors[i] = new CSlopeSensor(L"G and Z Slope Sensor", SLOPE_AXIS_MAIN);
    m_slopeSensors[i]->SetMountPoint(mounts[i]);
    m_slopeSensors[i]->SetControlInterface(this);
  }
}

CGandZL::~CGandZL()
{
  // No frame may reach HandlePacket once the members it uses are gone.
  CHalvexCAN::CloseComms();
  // The page was built with a pointer to this object, so it goes before the sensors and the other
  // members do.
  EndDiagnostics();
  delete m_keypad;
  for (CSlopeSensor*& sensor : m_slopeSensors) {
    delete sensor;
    sensor = nullptr;
  }
}

// Each use defines a getter and its setter for one gain kind at one end of the machine, both going
// straight to the tuning object.
#define GANDZ_GAIN(Name, kind, side)                                                                         \
  double CGandZL::Name()                                                                                     \
  {                                                                                                          \
    return m_tuning.GainOf(Tuning::kind, Tuning::side);                                                      \
  }                                                                                                          \
  void CGandZL::Set##Name(double gain)                                                                       \
  {                                                                                                          \
    m_tuning.SetGain(Tuning::kind, Tuning::side, gain);                                                      \
  }
GANDZ_GAIN(SteeringGainFront, GAIN_STEERING, kFront)
GANDZ_GAIN(SteeringGainRear, GAIN_STEERING, kRear)
GANDZ_GAIN(CrossTrackGainFront, GAIN_CROSS_TRACK, kFront)
GANDZ_GAIN(CrossTrackGainRear, GAIN_CROSS_TRACK, kRear)
#undef GANDZ_GAIN

// ---- valve gains: raise is the front elevation gain, lower the rear one ----

bool CGandZL::SetRaiseElevationValveGain(WORD gain)
{
  // The caller edits hundredths while the tuning keeps a factor, so 125 is stored as 1.25.
  m_tuning.SetGain(Tuning::GAIN_ELEVATION, Tuning::kFront, gain / 100.0);
  return true;
}

WORD CGandZL::RaiseElevationValveGain()
{
  return GainHundredths(m_tuning.GainOf(Tuning::GAIN_ELEVATION, Tuning::kFront));
}

bool CGandZL::SetLowerElevationValveGain(WORD gain)
{
  m_tuning.SetGain(Tuning::GAIN_ELEVATION, Tuning::kRear, gain / 100.0);
  return true;
}

WORD CGandZL::LowerElevationValveGain()
{
  return GainHundredths(m_tuning.GainOf(Tuning::GAIN_ELEVATION, Tuning::kRear));
}

// ---- received frames and slope sensors ----

void CGandZL::HandlePacket(tagCAN_PACKET& packet)
{
  int i = -1;
  if (packet.id == kSlope1Id)
    i = 0;
  else if (packet.id == kSlope2Id)
    i = 1;
  else
    return;
  bool feed = false;
  double slope = GEO_UNSET;
  {
    std::lock_guard hold(m_receiveLock);
    // Counted before decoding, so short frames and those of unknown format are included: the count
    // shows arrivals, not usable slopes.
    ++m_received[i];
    // Bytes at and beyond the frame's length are not the sender's.
    const size_t length = packet.dlc < 8 ? packet.dlc : 8;
    // Clearing first keeps the tail of an earlier, longer frame from showing behind a shorter one.
    std::memset(m_lastFrame[i], 0, 8);
    std::memcpy(m_lastFrame[i], packet.data, length);
    double decoded = 0.0;
    // A slope needs three bytes, the format and a signed 16-bit value, high byte first: 00 01 F4
    // is format 0 with 500, a slope of 0.05. When the test fails, the stored slope keeps its
    // earlier value.
    if (length >= 3 && DecodeSlope(packet.data[0], controller_values::GetInt16BE(packet.data + 1), decoded))
      m_slope[i] = decoded;
    // A frame that brought no slope feeds the one the sensor had, once there is one.
    slope = m_slope[i];
    feed = slope != GEO_UNSET;
  }
  // The sensor takes its own lock and signals its owners: outside the receive lock.
  CSlopeSensor* sensor = m_slopeSensors[i];
  if (!sensor || !feed)
    return;
  // The offset is added here and not to the stored slope, so GetDiagnosticData reports the slope
  // without it, and a changed offset reaches the sensor with the next frame fed.
  sensor->NewSlope(slope + m_slopeOffset[i].load());
  sensor->SetSlopeValid(true);
}

CSlopeSensor* CGandZL::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint mount)
{
  if (axis != SLOPE_AXIS_MAIN)
    return nullptr;
  // Any mount point other than the secondary one gets the first sensor.
  CSlopeSensor* sensor = m_slopeSensors[mount == SLOPE_MOUNT_IMPLEMENT_SECONDARY ? 1 : 0];
  if (sensor)
    sensor->SetControlInterface(this);
  return sensor;
}

void CGandZL::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  // The pointers stay owned by this object, whose destructor deletes them.
  for (CSlopeSensor* sensor : m_slopeSensors)
    out.push_back(sensor);
}

int CGandZL::SensorIndex(CSlopeSensor* sensor) const
{
  for (int i = 0; i < 2; ++i)
    if (sensor && m_slopeSensors[i] == sensor)
      return i;
  // A null or foreign sensor ends here; SetSlopeOffset then does nothing and GetSlopeOffset
  // returns 0.
  return -1;
}

void CGandZL::SetSlopeOffset(CSlopeSensor* sensor, double offset)
{
  const int i = SensorIndex(sensor);
  if (i >= 0)
    m_slopeOffset[i] = offset;
}

double CGandZL::GetSlopeOffset(CSlopeSensor* sensor, bool)
{
  const int i = SensorIndex(sensor);
  return i >= 0 ? m_slopeOffset[i].load() : 0.0;
}

// ---- pages ----

void CGandZL::GetPacketContents(std::vector<BYTE>& bytes)
{
  bytes.assign(kPacketBytes, 0);
  // Called before the receive lock is taken, so the lock covers just the two copies. The last
  // frames go in afterwards at bytes 16 and 24.
  FrameContents(bytes.data());
  std::lock_guard hold(m_receiveLock);
  std::memcpy(bytes.data() + 16, m_lastFrame[0], 8);
  std::memcpy(bytes.data() + 24, m_lastFrame[1], 8);
}

void CGandZL::GetPacketCounts(int& elevation, int& steering, int& stop, int& received151, int& received150)
{
  SentCounts(elevation, steering, stop);
  received151 = m_received[0];
  received150 = m_received[1];
}

void CGandZL::GetDiagnosticData(double& frontLegAngle, double& frontError, double& rearLegAngle,
                                double& rearError, double& slope1, double& slope2, double& velocity,
                                bool& stopped, bool& reversing)
{
  MachineValues(frontLegAngle, frontError, rearLegAngle, rearError, velocity, stopped, reversing);
  // One lock for both copies, so no frame is stored between them. A slope still reads GEO_UNSET
  // until its first frame is decoded.
  std::lock_guard hold(m_receiveLock);
  slope1 = m_slope[0];
  slope2 = m_slope[1];
}

void CGandZL::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // One page is tracked at a time, so an earlier one is destroyed before its pointer is
  // overwritten.
  EndDiagnostics();
  m_page = new CGandZLDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CGandZL::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- menu ----

int CGandZL::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // The identifier is claimed even when neither receiver is in use and no entry is added, so the
  // numbering of later menus does not depend on that setting.
  m_menuId = firstId;
  if (UsingpzGPSA() || UsingpzGPSB())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId)));
  return firstId + 1;
}

bool CGandZL::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  // The keypad starts from the current timeout and stays in m_keypad until EndMenuRequest handles
  // its result.
  CWnd* opened = controller_menus::OpenTimeoutKeypad(m_keypad, parent, NopzTimeout());
  if (dialog)
    *dialog = opened;
  return true;
}

bool CGandZL::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  // The timeout is stored and the change reported just when the keypad's close returns true;
  // otherwise `changed` keeps the caller's value. The request counts as handled either way.
  DWORD timeout = NopzTimeout();
  if (controller_menus::CloseTimeoutKeypad(m_keypad, result, timeout)) {
    SetNopzTimeout(timeout);
    changed = true;
  }
  return true;
}

// ---- machine file ----

void CGandZL::BuildXML(CXMLMachineFile& file)
{
  XMLGandZ r; // the in-radius gains are written with their defaults
  m_tuning.ToRecord(r.NopzTimeout, r.HalfTrackLength);
  m_tuning.ToRecord(r.Multipliers, true);
  file.ModifyRecord(r, true, 0, nullptr);
}

void CGandZL::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLGandZ r;
  file.ExtractRecord(r, 0, nullptr);
  // Reads back the same fields that BuildXML writes, in the same two groups; a setting added to
  // one method needs its counterpart in the other to survive a save and reload.
  m_tuning.FromRecord(r.NopzTimeout, r.HalfTrackLength);
  m_tuning.FromRecord(r.Multipliers, true);
}
