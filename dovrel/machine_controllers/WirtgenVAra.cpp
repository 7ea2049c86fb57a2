/*
 * Adds its own frames and a receive side to the S-Net link it derives from. Setters put status
 * bits and the machine configuration into the base's packets under m_packetLock, while track
 * values, chainage and position go into m_frames. The left elevation send is the clock for the
 * configuration frames, which go out after a set number of its calls. Received frames are matched
 * by id and length, kept with their counts under m_receiveLock, then passed to the elevation and
 * slope sensors, which this class owns.
 */
#include "dovrel/machine_controllers/WirtgenVAra.h"

#include "dovrel/can/ControllerValues.h"
#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/Wirtgen2DSensor.h"
#include "dovrel/machine_controllers/WirtgenVAraRxDiagnosticsDlg.h"
#include "dovrel/sensor/CommsState.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/machinefile/XMLControllerRecords.h"

#include <cmath>
#include <cstring>

using controller_values::ClampedInt32;
using controller_values::Int16Field;
using controller_values::PutInt16;
using controller_values::PutUInt32BE;

namespace {

// Status byte 7 bits of the S-Net elevation frames that this network reads.
constexpr BYTE kLpsInUse = 0x02;
constexpr BYTE kLpsTracking = 0x04;

// The cadence counter is raised while it is at most 9, so ten sends bring it to 10 and the
// eleventh sends the configuration and sets it back to 0.
constexpr int kSecondaryFrameLimit = 9;

void PutDouble(BYTE* at, double value)
{
  // IEEE-754, least significant byte first, whatever the host's order.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i)
    at[i] = static_cast<BYTE>(bits >> (8 * i));
}

} // namespace

CWirtgenVAra::CWirtgenVAra(CXMLMachineFile& file) : CSNet(file)
{
  m_acceptanceFilter1 = kAcceptance;
  for (int i = 0; i < FRAME_COUNT; ++i)
    m_frames.Prepare(i, kFrameIds[i], 0);

  // A and B on the body, C and D on its second mount; A and C main slope, B and D cross slope.
  const SlopeSensorAxis axes[4] = {SLOPE_AXIS_MAIN, SLOPE_AXIS_CROSS, SLOPE_AXIS_MAIN, SLOPE_AXIS_CROSS};
  const SlopeSensorMountPoint mounts[4] = {SLOPE_MOUNT_BODY, SLOPE_MOUNT_BODY, SLOPE_MOUNT_BODY_SECONDARY,
                                           SLOPE_MOUNT_BODY_SECONDARY};
  for (int i = 0; i < 4; ++i) {
    m_slopeSensors[i] = new CSlopeSensor(L"Wirtgen", axes[i]);
    m_slopeSensors[i]->SetCommsState(COMMS_CONNECTED);
    // Until the first slope frame arrives the sensors already count as connected and valid, with a
    // slope of 0.
    m_slopeSensors[i]->NewSlope(0.0);
    m_slopeSensors[i]->SetSlopeValid(true);
    m_slopeSensors[i]->SetMountPoint(mounts[i]);
    m_slopes[i] = 0.0;
  }
  m_elevationSensors[0] = new CWirtgen2DSensor(L"Wirtgen 2D Sensor", SMP_IMPLEMENT_LEFT);
  m_elevationSensors[1] = new CWirtgen2DSensor(L"Wirtgen 2D Sensor", SMP_IMPLEMENT_RIGHT);
}

CWirtgenVAra::~CWirtgenVAra()
{
  // No frame reaches HandlePacket once the link is closed.
  CHalvexCAN::CloseComms();
  // The page was built with a pointer to this controller, so it goes before anything it could
  // still read.
  controller_menus::DestroyPage(m_rxPage);
  for (CSlopeSensor*& sensor : m_slopeSensors) {
    delete sensor;
    sensor = nullptr;
  }
  std::lock_guard hold(m_sensorLock);
  for (CWirtgen2DSensor*& sensor : m_elevationSensors) {
    delete sensor;
    sensor = nullptr;
  }
}

// ---- pages ----

void CWirtgenVAra::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  CSNet::GetDiagnosticPages(pages, sheet);
  controller_menus::DestroyPage(m_rxPage);
  m_rxPage = new CWirtgenVAraRxDiagnosticsDlg(this, sheet);
  pages.push_back(m_rxPage);
}

void CWirtgenVAra::EndDiagnostics()
{
  CSNet::EndDiagnostics();
  controller_menus::DestroyPage(m_rxPage);
}

// ---- sending ----

bool CWirtgenVAra::WriteFrame(Frame frame)
{
  return m_frames.SendNow(frame, [this](const tagCAN_PACKET& p) { return WriteCANPacket(&p); });
}

// Changes one bit and leaves the rest of byte 7 alone: 0x02 with 0x04 switched on becomes 0x06.
// Nothing is sent here; the bit waits in the packet. Positions other than left and right are
// ignored.
void CWirtgenVAra::SetByte7Bit(ImplementControlPosition position, BYTE bit, bool on)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT)
    return;
  std::lock_guard hold(m_packetLock);
  BYTE& status = m_packets[position == IMPLEMENT_CONTROL_LEFT ? PACKET_LEFT : PACKET_RIGHT].data[7];
  status = static_cast<BYTE>(on ? (status | bit) : (status & ~bit));
}

void CWirtgenVAra::SetLPSSystemInUse(ImplementControlPosition position, bool on)
{
  SetByte7Bit(position, kLpsInUse, on);
}

void CWirtgenVAra::SetLPSTracking(ImplementControlPosition position, bool on)
{
  SetByte7Bit(position, kLpsTracking, on);
}

void CWirtgenVAra::SetMachineConfiguration(TSDMachineType machine, TSDSensorType sensor, TSDMounting mounting,
                                           TSDTrackConfiguration tracks, TSDSensorType secondSensor)
{
  std::lock_guard hold(m_packetLock);
  // Byte 1 doubles as the sign that a configuration exists: SendLeftElevationPacket sends this
  // packet only when it is not 0. Bytes 0, 5 and 7 keep what they held.
  BYTE* data = m_packets[PACKET_CONFIGURATION].data;
  data[1] = static_cast<BYTE>(machine);
  data[2] = static_cast<BYTE>(sensor);
  data[3] = static_cast<BYTE>(mounting);
  data[4] = static_cast<BYTE>(tracks);
  data[6] = static_cast<BYTE>(secondSensor);
}

bool CWirtgenVAra::SendLeftElevationPacket()
{
  // Zeroing at send time overrides any elevation set since the last send, and it precedes the copy
  // below so that the right packet takes the zeros too.
  if (m_slopeInUseLeft.load()) {
    std::lock_guard hold(m_packetLock);
    m_packets[PACKET_LEFT].data[0] = m_packets[PACKET_LEFT].data[1] = 0;
  }
  bool sent = false;
  if (RightSidePrimary()) {
    bool configured = false;
    {
      std::lock_guard hold(m_packetLock);
      // Six bytes only: byte 7, with the LPS bits of SetByte7Bit, stays the right side's own.
      std::memcpy(m_packets[PACKET_RIGHT].data, m_packets[PACKET_LEFT].data, 6);
      configured = m_packets[PACKET_CONFIGURATION].data[1] != 0;
    }
    // Naming the base class passes over this class's SendRightElevationPacket, so
    // m_slopeInUseRight has no say in bytes 0 and 1 here; the left flag has already decided them.
    sent = CSNet::SendRightElevationPacket();
    // The machine configuration rides along on every eleventh send.
    if (configured) {
      if (m_secondaryCadence.load() <= kSecondaryFrameLimit) {
        ++m_secondaryCadence;
      } else {
        SendPacket(PACKET_CONFIGURATION);
        m_secondaryCadence = 0;
      }
    }
  } else {
    sent = CSNet::SendLeftElevationPacket();
  }
  // Counted in both branches. The counter restarts whether or not the track frame went out, and
  // the result returned is that of the elevation send alone.
  if (++m_configCadence >= kConfigCadence) {
    SendConfigPacket();
    m_configCadence = 0;
  }
  return sent;
}

bool CWirtgenVAra::SendRightElevationPacket()
{
  if (m_slopeInUseRight.load()) {
    std::lock_guard hold(m_packetLock);
    m_packets[PACKET_RIGHT].data[0] = m_packets[PACKET_RIGHT].data[1] = 0;
  }
  return CSNet::SendRightElevationPacket();
}

void CWirtgenVAra::SetTrackConfiguration(WirtgenTrackOffset index, double first, double second)
{
  std::lock_guard hold(m_trackLock);
  m_tracks[static_cast<int>(index)] = Track{CString(), first, second};
}

// Sends one track per call, the index running 1, 2, 3, 4 and back to 1. An index with no entry
// sends nothing and is tried again at the next call.
bool CWirtgenVAra::SendConfigPacket()
{
  const int index = m_configIndex.load();
  Track track;
  {
    std::lock_guard hold(m_trackLock);
    const auto found = m_tracks.find(index);
    if (found == m_tracks.end())
      return false;
    track = found->second;
  }
  m_frames.Patch(FRAME_TRACK_CONFIG, [&](BYTE* data) {
    data[0] = static_cast<BYTE>(index);
    // The second value goes first: first 1.5 and second 0.25 give 25 at byte 1 and 150 at byte 3.
    PutInt16(data + 1, Int16Field(track.second * 100.0));
    PutInt16(data + 3, Int16Field(track.first * 100.0));
    data[5] = data[6] = data[7] = 0;
  });
  // Moved on before the write, so a failed write does not hold back the next track.
  m_configIndex = index >= 4 ? 1 : index + 1;
  return WriteFrame(FRAME_TRACK_CONFIG);
}

void CWirtgenVAra::SetSlopeControlInUse(bool left, bool right)
{
  m_slopeInUseLeft = left;
  m_slopeInUseRight = right;
}

// Point 0 only fills bytes 0 to 3; point 1 fills bytes 4 to 7 and sends. Set point 0 first, or the
// frame carries its value from the cycle before.
void CWirtgenVAra::SetStationing(SteeringControlPosition position, double station)
{
  const int point = static_cast<int>(position);
  if (point != 0 && point != 1)
    return;
  // Clamping to the signed range comes before the unsigned cast, which keeps negative chainages as
  // two's complement: 12.5 gives 00 00 30 D4, -1.0 gives FF FF FC 18.
  const auto millimetres = static_cast<std::uint32_t>(ClampedInt32(station * 1000.0));
  const int offset = point == 0 ? 0 : 4;
  m_frames.Patch(FRAME_CHAINAGE, [&](BYTE* data) { PutUInt32BE(data + offset, millimetres); });
  if (point == 1)
    WriteFrame(FRAME_CHAINAGE);
}

// Each double fills a whole frame, so a position takes three frames, which relies on consecutive
// Frame values. The first failed write ends it, leaving the later coordinates neither stored nor
// sent.
bool CWirtgenVAra::SetNEZ(double northing, double easting, double elevation)
{
  const double values[3] = {northing, easting, elevation};
  for (int i = 0; i < 3; ++i) {
    m_frames.Patch(FRAME_NORTHING + i, [&](BYTE* data) { PutDouble(data, values[i]); });
    if (!WriteFrame(static_cast<Frame>(FRAME_NORTHING + i)))
      return false;
  }
  return true;
}

void CWirtgenVAra::GetXMLParameters(XMLSNet& record)
{
  record.Kind = 2;
}

// ---- receiving ----

void CWirtgenVAra::HandlePacket(tagCAN_PACKET& packet)
{
  int kept = -1;
  for (int i = 0; i < RX_COUNT; ++i)
    if (packet.id == kReceivedIds[i])
      kept = i;
  if (kept < 0)
    return;
  // Bytes at and beyond the frame's length are not the machine's: a frame too short for what it
  // carries (a depth with its bytes 2 and 5, an elevation word, the four slope words) is not
  // decoded, kept or counted.
  const size_t needed = kept <= RX_DEPTH_RIGHT ? 6 : kept == RX_SLOPES ? 8 : 2;
  if (packet.dlc < needed)
    return;
  const BYTE* data = packet.data;
  double slopes[4] = {};
  {
    std::lock_guard hold(m_receiveLock);
    std::memcpy(m_received[kept].data(), data, 8);
    ++m_receivedCounts[kept];
    if (kept <= RX_DEPTH_RIGHT) {
      // The depth entries of the receive ids come first and index m_depths directly, so both enums
      // must keep the same order.
      Depth& depth = m_depths[kept];
      // High byte first: 01 2C is 300, which GetRxDiagnosticData turns into 0.3.
      depth.depth = controller_values::GetUInt16BE(data);
      depth.byte2 = data[2];
      depth.byte5 = data[5];
      depth.fresh = true;
      return;
    }
    if (kept == RX_ELEVATION_A)
      m_elevationA = controller_values::GetUInt16(data);
    else if (kept == RX_ELEVATION_B)
      m_elevationB = controller_values::GetUInt16(data);
    else
      for (int i = 0; i < 4; ++i) {
        slopes[i] = std::atan(controller_values::GetInt16(data + 2 * i) / 10000.0);
        m_slopes[i] = slopes[i];
      }
  }
  // The sensors take their own locks: none of this object's is held while they run.
  if (kept == RX_ELEVATION_A || kept == RX_ELEVATION_B) {
    const double value = controller_values::GetUInt16(data);
    m_elevationSensors[kept == RX_ELEVATION_A ? 0 : 1]->NewElevation(value);
    return;
  }
  // The machine's A and B (and C and D) come crosswise to the sensors' axes.
  m_slopeSensors[1]->NewSlope(slopes[0]);
  // Words 100 and 200 thus put atan 0.02 on sensor 0, the main slope, and atan 0.01 on sensor 1,
  // the cross slope; m_slopes keeps the machine's order.
  m_slopeSensors[0]->NewSlope(slopes[1]);
  m_slopeSensors[3]->NewSlope(slopes[2]);
  m_slopeSensors[2]->NewSlope(slopes[3]);
}

// Hands out the last depth even when it is old. The result is true at most once per received
// frame, so of two callers only the first sees it as new.
bool CWirtgenVAra::ReadDepth(Side side, unsigned short& depth, BYTE& byte2, BYTE& byte5)
{
  std::lock_guard hold(m_receiveLock);
  Depth& kept = m_depths[side];
  depth = kept.depth;
  byte2 = kept.byte2;
  byte5 = kept.byte5;
  const bool fresh = kept.fresh;
  kept.fresh = false;
  return fresh;
}

bool CWirtgenVAra::DepthOfCutLeft(unsigned short& depth, BYTE& byte2, BYTE& byte5)
{
  return ReadDepth(DEPTH_LEFT, depth, byte2, byte5);
}

bool CWirtgenVAra::DepthOfCutRight(unsigned short& depth, BYTE& byte2, BYTE& byte5)
{
  return ReadDepth(DEPTH_RIGHT, depth, byte2, byte5);
}

bool CWirtgenVAra::DepthOfCutCentre(unsigned short& depth, BYTE& byte2, BYTE& byte5)
{
  return ReadDepth(DEPTH_CENTRE, depth, byte2, byte5);
}

void CWirtgenVAra::GetSlope(double& a, double& b, double& c, double& d) const
{
  a = m_slopes[0];
  b = m_slopes[1];
  c = m_slopes[2];
  d = m_slopes[3];
}

void CWirtgenVAra::GetRxPacketContents(std::vector<BYTE>& bytes)
{
  bytes.resize(8 * RX_COUNT);
  GetRxPacketContents(bytes.data());
}

// The buffer must hold 8 * RX_COUNT bytes, laid out in the order of the receive ids.
void CWirtgenVAra::GetRxPacketContents(BYTE* bytes)
{
  std::lock_guard hold(m_receiveLock);
  for (int i = 0; i < RX_COUNT; ++i)
    std::memcpy(bytes + 8 * i, m_received[i].data(), 8);
}

void CWirtgenVAra::GetRxPacketCounts(int& depthLeft, int& depthCentre, int& depthRight, int& elevationA,
                                     int& elevationB, int& slopes)
{
  std::lock_guard hold(m_receiveLock);
  depthLeft = m_receivedCounts[RX_DEPTH_LEFT];
  depthCentre = m_receivedCounts[RX_DEPTH_CENTRE];
  depthRight = m_receivedCounts[RX_DEPTH_RIGHT];
  elevationA = m_receivedCounts[RX_ELEVATION_A];
  elevationB = m_receivedCounts[RX_ELEVATION_B];
  slopes = m_receivedCounts[RX_SLOPES];
}

void CWirtgenVAra::GetRxDiagnosticData(double& depthLeft, double& depthCentre, double& depthRight,
                                       double& elevationA, double& elevationB, double& slopeA, double& slopeB,
                                       double& slopeC, double& slopeD)
{
  {
    // Reads the depths without clearing the fresh flag, so showing them does not take a new depth
    // away from the DepthOfCut calls.
    std::lock_guard hold(m_receiveLock);
    depthLeft = m_depths[DEPTH_LEFT].depth / 1000.0;
    depthCentre = m_depths[DEPTH_CENTRE].depth / 1000.0;
    depthRight = m_depths[DEPTH_RIGHT].depth / 1000.0;
  }
  elevationA = m_elevationA;
  elevationB = m_elevationB;
  GetSlope(slopeA, slopeB, slopeC, slopeD);
}

// ---- sensors ----

C2DElevationSensor* CWirtgenVAra::GetElevationSensor(SensorMountPoint mount)
{
  std::lock_guard hold(m_sensorLock);
  for (CWirtgen2DSensor* sensor : m_elevationSensors)
    if (sensor && sensor->MountPoint() == mount)
      return sensor;
  return nullptr;
}

void CWirtgenVAra::GetElevationSensors(std::vector<C2DElevationSensor*>& out)
{
  std::lock_guard hold(m_sensorLock);
  for (CWirtgen2DSensor* sensor : m_elevationSensors)
    out.push_back(sensor);
}

CSlopeSensor* CWirtgenVAra::GetSlopeSensor(SlopeSensorAxis axis, CString, SlopeSensorMountPoint mount)
{
  // Mounts other than the two secondary ones get the body pair, and the name plays no part in the
  // choice.
  const bool second = mount == SLOPE_MOUNT_BODY_SECONDARY || mount == SLOPE_MOUNT_IMPLEMENT_SECONDARY;
  if (axis == SLOPE_AXIS_MAIN)
    return m_slopeSensors[second ? 2 : 0];
  if (axis == SLOPE_AXIS_CROSS)
    return m_slopeSensors[second ? 3 : 1];
  return nullptr;
}

void CWirtgenVAra::GetSlopeSensors(std::vector<CSlopeSensor*>& out)
{
  out.insert(out.end(), m_slopeSensors.begin(), m_slopeSensors.end());
}
