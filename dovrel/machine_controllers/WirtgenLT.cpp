#include "dovrel/machine_controllers/WirtgenLT.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/can/ControllerValues.h"
#include "dovrel/machine_controllers/WirtgenLTDiagnosticsDlg.h"
#include "dovrel/sensor/CommsState.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "zentha/GeoTypes.h"

#include <cmath>

using controller_values::ClampedInt;
using controller_values::PutInt16BE;

namespace {

constexpr BYTE kElevationKind = 0x01;
constexpr BYTE kErrorKind = 0x05;
constexpr BYTE kSlopeFrame = 0x02;
constexpr BYTE kStatusFrame = 0x05;
constexpr int kWordLimit = 9999;
// The record type the machine file writes as "Wirtgen".
constexpr int kRecordKind = 2;

} // namespace

CWirtgenLT::CWirtgenLT(CXMLMachineFile&) : m_clock(&CSensorClock::System()), m_workingWindow(GEO_UNSET)
{
  m_bitRate = 5;
  m_acceptanceFilter1 = kSlopeId;
  m_frames.Prepare(FRAME_LEFT_ELEVATION, kLeftId, 0, {kElevationKind});
  m_frames.Prepare(FRAME_RIGHT_ELEVATION, kRightId, 0, {kElevationKind});
  m_frames.Prepare(FRAME_LEFT_ERROR, kLeftId, 0, {kErrorKind});
  m_frames.Prepare(FRAME_RIGHT_ERROR, kRightId, 0, {kErrorKind});
  m_slopeSensor = new CSlopeSensor(L"Wirtgen", SLOPE_AXIS_CROSS);
  m_slopeSensor->SetCommsState(COMMS_CONNECTED);
  m_slopeSensor->NewSlope(0.0);
  m_slopeSensor->SetSlopeValid(true);
  m_slopeSensor->SetMountPoint(SLOPE_MOUNT_BODY);
}

CWirtgenLT::~CWirtgenLT()
{
  // No frame reaches HandlePacket once the link is closed.
  CHalvexCAN::CloseComms();
  EndDiagnostics();
  delete m_slopeSensor;
}

bool CWirtgenLT::OpenComms()
{
  if (!CHalvexCAN::OpenComms())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  return true;
}

bool CWirtgenLT::CloseComms()
{
  SetControlCommsState(COMMS_DISCONNECTED);
  return CHalvexCAN::CloseComms();
}

int CWirtgenLT::Side(ImplementControlPosition position)
{
  if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_FRONT)
    return 0;
  if (position == IMPLEMENT_CONTROL_RIGHT || position == IMPLEMENT_CONTROL_REAR)
    return 1;
  return -1;
}

// ---- values ----

void CWirtgenLT::SetImplementCrossSlope(ImplementControlPosition position, double angle, bool)
{
  if (position != IMPLEMENT_CONTROL_LEFT && position != IMPLEMENT_CONTROL_RIGHT &&
      position != IMPLEMENT_CONTROL_MAIN)
    return;
  const int word = controller_values::SlopeTenThousandths(angle);
  for (int side = 0; side < 2; ++side)
    if (position == IMPLEMENT_CONTROL_MAIN || Side(position) == side)
      m_frames.Patch(FRAME_LEFT_ELEVATION + side, [&](BYTE* data) { PutInt16BE(data + 3, word); });
}

void CWirtgenLT::SetImplementElevation(ImplementControlPosition position, double value, bool)
{
  const int only = Side(position);
  if (only < 0 && position != IMPLEMENT_CONTROL_MAIN)
    return;
  const int word = ClampedInt(value * 10000.0, -kWordLimit, kWordLimit);
  for (int side = 0; side < 2; ++side)
    if (only < 0 || only == side)
      m_frames.Patch(FRAME_LEFT_ELEVATION + side, [&](BYTE* data) { PutInt16BE(data + 1, word); });
}

void CWirtgenLT::Set3DSensorOK(ImplementControlPosition position, bool ok)
{
  if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_RIGHT)
    m_3DGood[position] = ok;
}

void CWirtgenLT::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_RIGHT)
    m_pzOn[position] = on;
}

void CWirtgenLT::SetLPSTracking(ImplementControlPosition position, bool on)
{
  SetpzGPSOn(position, on);
}

void CWirtgenLT::SetCornerOfSorvikTx(ImplementControlPosition position, bool on)
{
  if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_RIGHT)
    m_corner[position] = on;
}

// ---- sending ----

bool CWirtgenLT::StopTest()
{
  return m_stopped.load() || !m_3DGood[0].load() || !m_3DGood[1].load() || !m_sideGood[0].load() ||
         !m_sideGood[1].load();
}

bool CWirtgenLT::Write(Frame frame, WORD length)
{
  BYTE data[8];
  m_frames.CopyData(frame, data);
  m_copies.Keep(frame, data);
  return m_frames.SendNow(frame, [&](const tagCAN_PACKET& packet) {
    tagCAN_PACKET sized = packet;
    sized.dlc = length;
    return WriteCANPacket(&sized);
  });
}

bool CWirtgenLT::SendElevationPacket(int side)
{
  const auto frame = static_cast<Frame>(FRAME_LEFT_ELEVATION + side);
  const auto zeroWord = [&] { m_frames.Patch(frame, [](BYTE* data) { data[1] = data[2] = 0; }); };
  m_sideGood[side] = true;
  const DWORD now = m_clock->TickCount();

  const bool pzInUse = side == 0 ? UsingpzGPSA() : UsingpzGPSB();
  const DWORD timeout = m_nopzTimeout.load();
  if (pzInUse && !m_pzOn[side].load() && timeout != 0) {
    if (now - m_lastPzOn[side].load() < timeout)
      zeroWord();
    else
      m_sideGood[side] = false;
  } else {
    m_lastPzOn[side] = now;
  }

  if (m_3DGood[side].load())
    m_last3DGood[side] = now;
  else if (now - m_last3DGood[side].load() < k3DSensorGraceMs)
    zeroWord();
  else
    m_sideGood[side] = false;

  const bool stop = StopTest();
  if (stop)
    zeroWord();
  m_frames.Patch(FRAME_LEFT_ERROR + side, [&](BYTE* data) { data[2] = stop ? 1 : 0; });
  return Write(frame, kElevationLength);
}

bool CWirtgenLT::SendErrorPacket(int side)
{
  return Write(static_cast<Frame>(FRAME_LEFT_ERROR + side), kErrorLength);
}

void CWirtgenLT::SendElevationData()
{
  SendLeftElevationPacket();
  SendLeftElevationErrorPacket();
  SendRightElevationPacket();
  SendRightElevationErrorPacket();
}

// ---- receiving ----

void CWirtgenLT::HandlePacket(tagCAN_PACKET& packet)
{
  // Bytes at and beyond the frame's length are not the machine's: a status needs its kind byte,
  // a slope the two bytes after it as well.
  if (packet.id != kSlopeId || packet.dlc < 1)
    return;
  bool slopeFrame = false;
  double slope = 0.0;
  {
    std::lock_guard hold(m_receiveLock);
    if (packet.data[0] == kSlopeFrame && packet.dlc >= 3) {
      slope = std::atan(controller_values::GetInt16BE(packet.data + 1) / 10000.0);
      m_slope = slope;
      m_slopeError = false;
      m_copies.Keep(kSlopeCopy, packet.data);
      ++m_slopeFrames;
      slopeFrame = true;
    } else if (packet.data[0] == kStatusFrame) {
      m_slopeError = true;
      m_copies.Keep(kStatusCopy, packet.data);
      ++m_statusFrames;
    }
  }
  // The sensor takes its own lock: the receive lock is not held while it runs.
  if (slopeFrame)
    m_slopeSensor->NewSlope(slope);
}

void CWirtgenLT::GetSlope(double& slope, bool& error) const
{
  slope = m_slope.load();
  error = m_slopeError.load();
}

void CWirtgenLT::GetPacketContents(BYTE* bytes)
{
  m_copies.CopyAll(bytes);
}

void CWirtgenLT::GetPacketCounts(int& leftElevation, int& rightElevation, int& leftError, int& rightError,
                                 int& slopes, int& statuses)
{
  leftElevation = m_frames.SentCount(FRAME_LEFT_ELEVATION);
  rightElevation = m_frames.SentCount(FRAME_RIGHT_ELEVATION);
  leftError = m_frames.SentCount(FRAME_LEFT_ERROR);
  rightError = m_frames.SentCount(FRAME_RIGHT_ERROR);
  slopes = m_slopeFrames.load();
  statuses = m_statusFrames.load();
}

// ---- menus ----

int CWirtgenLT::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  return m_menu.GetIDs(firstId, UsingpzGPSA() || UsingpzGPSB(), menus);
}

bool CWirtgenLT::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT, UINT&)
{
  return m_menu.Request(id, dialog, parent, NopzTimeout());
}

bool CWirtgenLT::EndMenuRequest(UINT id, int result, bool& changed)
{
  DWORD timeout = NopzTimeout();
  bool typed = false;
  if (!m_menu.End(id, result, timeout, typed))
    return false;
  if (typed) {
    SetNopzTimeout(timeout);
    changed = true;
  }
  return true;
}

// ---- machine file ----

void CWirtgenLT::BuildXML(CXMLMachineFile& file)
{
  XMLSNet record;
  record.Kind = kRecordKind;
  record.CanPort = 0;
  record.NopzTimeout = NopzTimeout();
  record.WorkingWindow = WorkingWindow();
  record.AzimuthPositionOffsetAhead = 0.0;
  if (!file.ModifyRecord(record, false, 0, nullptr)) {
    file.RemoveRecord(record, 0, nullptr);
    file.CreateRecord(record, nullptr);
  }
}

void CWirtgenLT::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLSNet record;
  record.NopzTimeout = 2000;
  record.WorkingWindow = 0.0;
  file.ExtractRecord(record, 0, nullptr);
  SetNopzTimeout(record.NopzTimeout);
  SetWorkingWindow(record.WorkingWindow);
}

// ---- pages ----

void CWirtgenLT::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  EndDiagnostics();
  m_page = new CWirtgenLTDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CWirtgenLT::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}
