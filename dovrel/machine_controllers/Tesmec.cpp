/*
 * Turns elevation, cross-track and depth errors into 16-bit words in two outgoing CAN frames, and
 * decodes the trencher's boom and body angles from incoming ones. The setters only patch the
 * stored frames; SendElevationData puts both on the bus, while SendSteeringData just adjusts the
 * front cross-track word for a later send. Both sends depend on the two 3D sensor flags and on the
 * times these were last good. Received angles are kept with their arrival time, and the getters
 * refuse them once they are too old.
 */
#include "dovrel/machine_controllers/Tesmec.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/TesmecDiagnosticsDlg.h"
#include "dovrel/sensor/SensorClock.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
constexpr BYTE kOutOfDesignBit = 0x08;

} // namespace

CTesmec::CTesmec(CXMLMachineFile&)
    : m_clock(&CSensorClock::System()), m_boomPitch(GEO_UNSET), m_bodyPitch(GEO_UNSET), m_bodyRoll(GEO_UNSET)
{
  m_bitRate = 4;
  m_extendedIds = true;
  // Both frames get their identifiers here, before a setter patches them or a send writes them.
  m_frames.Prepare(FRAME_COMMAND, kCommandId, CAN_FLAG_EXTENDED);
  m_frames.Prepare(FRAME_DEPTH, kDepthId, CAN_FLAG_EXTENDED);
}

CTesmec::~CTesmec()
{
  CHalvexCAN::CloseComms();
  // The page works through a plain pointer to this controller, so it must not outlive it.
  EndDiagnostics();
}

DWORD CTesmec::Now() const
{
  return m_clock->TickCount();
}

int CTesmec::Word(double value, double factor)
{
  // This test has to come first: std::clamp passes not-a-number through, and it would reach the
  // integer conversion.
  if (std::isnan(value))
    return 0;
  // With a factor of 1000 the limit of 30 gives at most 30000, which fits; with 2000 a value of 20
  // gives 40000, which is held at 32767.
  return controller_values::Int16Field(std::clamp(value, -kValueLimit, kValueLimit) * factor);
}

int CTesmec::Side(ImplementControlPosition position)
{
  // The results are indexes into the per-side arrays, so callers must drop the -1 of any other
  // position before indexing.
  if (position == IMPLEMENT_CONTROL_LEFT)
    return 0;
  if (position == IMPLEMENT_CONTROL_RIGHT)
    return 1;
  return -1;
}

// ---- link ----

bool CTesmec::OpenComms()
{
  {
    std::lock_guard hold(m_stateLock);
    // Times from an earlier connection must not extend the steering hold, so both sides start
    // without a good time.
    m_lastGood[0] = m_lastGood[1] = 0;
  }
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CTesmec::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

bool CTesmec::WriteFrame(size_t frame)
{
  return m_frames.SendNow(frame, [this](const tagCAN_PACKET& packet) {
    tagCAN_PACKET copy = packet;
    return WriteCANPacket(&copy);
  });
}

void CTesmec::HandlePacket(tagCAN_PACKET& packet)
{
  // A length above 8 is cut to the buffer, and a shorter frame leaves zeros in the remaining
  // bytes.
  const size_t length = std::min<size_t>(packet.dlc, 8);
  BYTE data[8] = {};
  std::memcpy(data, packet.data, length);
  const DWORD now = Now();
  // A frame too short for its words carries stale bytes beyond its length: it is not decoded.
  if (IsBoom(packet.id) && length >= 2) {
    {
      std::lock_guard hold(m_receivedLock);
      // The word counts tenths of a degree: 125 is 12.5 degrees, stored as about 0.218 rad.
      m_boomPitch = controller_values::GetInt16(data) / 10.0 * kDegree;
      std::memcpy(m_boomData, data, 8);
      m_boomTime = now;
      m_boomReceived = true;
    }
    ++m_boomFrames;
  }
  if (IsBody(packet.id) && length >= 6) {
    {
      std::lock_guard hold(m_receivedLock);
      m_bodyRoll = controller_values::GetInt16(data + 2) / 100.0 * kDegree;
      m_bodyPitch = controller_values::GetInt16(data + 4) / 100.0 * kDegree;
      std::memcpy(m_bodyData, data, 8);
      m_bodyTime = now;
      m_bodyReceived = true;
    }
    ++m_bodyFrames;
  }
}

double CTesmec::GetBoomPitch() const
{
  const DWORD now = Now();
  std::lock_guard hold(m_receivedLock);
  if (!m_boomReceived || now - m_boomTime > kAngleMaxAgeMs)
    return GEO_UNSET;
  // The sense of rotation is reversed here: a received 10 degrees is given as 350.
  return geo_normalised_bearing(2.0 * kPi - m_boomPitch);
}

double CTesmec::GetBodyPitch() const
{
  const DWORD now = Now();
  std::lock_guard hold(m_receivedLock);
  // Roll and pitch come in the same frame, so they share one arrival time and go stale together.
  if (!m_bodyReceived || now - m_bodyTime > kAngleMaxAgeMs)
    return GEO_UNSET;
  return m_bodyPitch;
}

double CTesmec::GetBodyRoll() const
{
  const DWORD now = Now();
  std::lock_guard hold(m_receivedLock);
  if (!m_bodyReceived || now - m_bodyTime > kAngleMaxAgeMs)
    return GEO_UNSET;
  return m_bodyRoll;
}

// ---- values ----

void CTesmec::SetImplementElevation(ImplementControlPosition, double error, bool)
{
  // The sign is turned: with the default multiplier of 1000 an error of 0.25 is sent as -250. The
  // position is ignored, as the frame has one elevation word.
  const int word = Word(error, -m_elevationMultiplier.load());
  m_frames.Patch(FRAME_COMMAND, [&](BYTE* d) { controller_values::PutInt16(d, word); });
}

void CTesmec::SetCrossTrackError(SteeringControlPosition position, double error)
{
  const int at = static_cast<int>(position);
  // The front error goes to bytes 2-3 and the rear one to bytes 4-5; other positions leave the
  // frame as it was.
  if (at != kSteerFront && at != kSteerRear)
    return;
  const int word = Word(error, m_crossTrackMultiplier.load());
  m_frames.Patch(FRAME_COMMAND, [&](BYTE* d) { controller_values::PutInt16(d + (at == kSteerFront ? 2 : 4), word); });
}

void CTesmec::SetDepthOfCut(double depth)
{
  // The factor is fixed, so the page's multipliers do not touch the depth: 1.5 becomes -1500.
  const int word = Word(depth, -1000.0);
  m_frames.Patch(FRAME_DEPTH, [&](BYTE* d) { controller_values::PutInt16(d, word); });
}

void CTesmec::SetStatusBit(BYTE bit, bool on)
{
  // Reading and writing the byte inside one Patch keeps the other flags as they are.
  m_frames.Patch(FRAME_COMMAND, [&](BYTE* d) { d[6] = static_cast<BYTE>(on ? d[6] | bit : d[6] & ~bit); });
}

void CTesmec::SetStatus(bool gps, bool p, bool r, bool d, bool bd, bool bm)
{
  {
    std::lock_guard hold(m_stateLock);
    m_3DSensorOK[0] = m_3DSensorOK[1] = gps;
  }
  // The array order fixes the bit numbers: gps and r alone give 0x01 | 0x04 = 0x05. The whole byte
  // is replaced, so a bit 3 set earlier by SetOutOfDesign gives way to d.
  const bool bits[6] = {gps, p, r, d, bd, bm};
  BYTE status = 0;
  for (int i = 0; i < 6; ++i)
    if (bits[i])
      status = static_cast<BYTE>(status | (1 << i));
  m_frames.Patch(FRAME_COMMAND, [&](BYTE* data) {
    data[6] = status;
    data[7] = 0;
  });
}

void CTesmec::SetOutOfDesign(ImplementControlPosition, bool outOfDesign)
{
  // The bit is set while the implement is within design and cleared when it is out, the reverse of
  // the argument.
  SetStatusBit(kOutOfDesignBit, !outOfDesign);
}

// These flags steer what the two sends do with the error words; the status byte in the frame is
// not changed here.
void CTesmec::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  const int side = Side(position);
  if (side < 0)
    return;
  std::lock_guard hold(m_stateLock);
  m_3DSensorOK[side] = ok;
}

void CTesmec::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side < 0)
    return;
  std::lock_guard hold(m_stateLock);
  m_pzGPSOn[side] = on;
}

void CTesmec::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  const int side = Side(position);
  if (side < 0)
    return;
  std::lock_guard hold(m_stateLock);
  m_cornerOfTx[side] = on;
}

// ---- sends ----

void CTesmec::SendElevationData()
{
  const DWORD now = Now();
  bool zero = false;
  {
    // Each good side gets a fresh time for the hold in SendSteeringData; one bad side is enough to
    // zero the elevation.
    std::lock_guard hold(m_stateLock);
    for (int side = 0; side < 2; ++side) {
      if (m_3DSensorOK[side])
        m_lastGood[side] = now;
      else
        zero = true;
    }
  }
  // The zero has to go in before WriteFrame, and it stays in the frame until SetImplementElevation
  // writes a new word.
  if (zero)
    m_frames.Patch(FRAME_COMMAND, [](BYTE* d) { d[0] = d[1] = 0; });
  WriteFrame(FRAME_COMMAND);
  WriteFrame(FRAME_DEPTH);
}

void CTesmec::SendSteeringData()
{
  // The state lock is taken before the frame's own lock inside Patch; taking them in the other
  // order elsewhere could deadlock.
  std::lock_guard hold(m_stateLock);
  if (m_3DSensorOK[0] && m_3DSensorOK[1]) {
    // Patch is used here just to read: while both sensors are good, the current front word is
    // remembered for a later loss.
    m_frames.Patch(FRAME_COMMAND, [&](BYTE* d) {
      m_heldSteering[0] = d[2];
      m_heldSteering[1] = d[3];
    });
    return;
  }
  const DWORD now = Now();
  // If a side was last good at tick 10000, the held word stays until 11999 and becomes 0 at 12000.
  // The unsigned difference also holds when the tick count wraps.
  const bool lost = now - m_lastGood[0] >= kSteeringHoldMs || now - m_lastGood[1] >= kSteeringHoldMs;
  m_frames.Patch(FRAME_COMMAND, [&](BYTE* d) {
    d[2] = lost ? 0 : m_heldSteering[0];
    d[3] = lost ? 0 : m_heldSteering[1];
  });
}

// ---- page data ----

void CTesmec::GetPacketContents(BYTE* bytes)
{
  // The buffer must hold 32 bytes. The frames and the received data are copied under separate
  // locks, so the parts may come from different moments.
  m_frames.CopyData(FRAME_COMMAND, bytes);
  m_frames.CopyData(FRAME_DEPTH, bytes + 8);
  std::lock_guard hold(m_receivedLock);
  std::memcpy(bytes + 16, m_boomData, 8);
  std::memcpy(bytes + 24, m_bodyData, 8);
}

void CTesmec::GetPacketContents(std::vector<BYTE>& bytes)
{
  bytes.assign(32, 0);
  GetPacketContents(bytes.data());
}

void CTesmec::GetPacketCounts(int& command, int& depth, int& boom, int& body)
{
  command = m_frames.SentCount(FRAME_COMMAND);
  depth = m_frames.SentCount(FRAME_DEPTH);
  boom = m_boomFrames.load();
  body = m_bodyFrames.load();
}

void CTesmec::GetDiagnosticData(bool& stopped, bool& reversing)
{
  stopped = m_stopped.load();
  reversing = m_reversing.load();
}

void CTesmec::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // An earlier page is destroyed first, as m_page can keep track of only one.
  EndDiagnostics();
  m_page = new CTesmecDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CTesmec::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}

// ---- machine file ----

void CTesmec::BuildXML(CXMLMachineFile& file)
{
  XMLTesmec r;
  r.NopzTimeout = m_nopzTimeout.load();
  r.BodySensorInUse = m_bodySensorInUse.load();
  // One multiplier fills both the front and the rear field; UpdateParametersFromXML reads back
  // only the front ones.
  r.Multipliers.SteeringFront = r.Multipliers.SteeringRear = m_steeringMultiplier.load();
  r.Multipliers.CrossTrackFront = r.Multipliers.CrossTrackRear = m_crossTrackMultiplier.load();
  r.Multipliers.ElevationFront = r.Multipliers.ElevationRear = m_elevationMultiplier.load();
  file.ModifyRecord(r, true, 0, nullptr);
}

void CTesmec::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLTesmec r;
  file.ExtractRecord(r, 0, nullptr);
  m_nopzTimeout = r.NopzTimeout;
  m_bodySensorInUse = r.BodySensorInUse;
  m_steeringMultiplier = r.Multipliers.SteeringFront;
  m_crossTrackMultiplier = r.Multipliers.CrossTrackFront;
  m_elevationMultiplier = r.Multipliers.ElevationFront;
}
