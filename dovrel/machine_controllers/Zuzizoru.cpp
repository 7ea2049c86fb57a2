#include "dovrel/machine_controllers/Zuzizoru.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/ZuzizoruDiagnosticsDlg.h"
#include "pemrin/machinefile/XMLControllerRecords.h"

#include <algorithm>
#include <cstring>

CZuzizoru::CZuzizoru(CXMLMachineFile& file) : CSNet(file)
{
  m_bitRate = 4;
  m_extendedIds = true;
  // The heartbeat comes from any source address and every other frame is counted: the adapter
  // takes every identifier.
  m_acceptanceFilter1 = 0xFFFFFFFF;
  std::lock_guard hold(m_packetLock);
  const DWORD ids[4] = {kLeftElevationId, kRightElevationId, 0, 0};
  for (int i = 0; i < 4; ++i) {
    m_packets[i].id = ids[i];
    m_packets[i].flags = CAN_FLAG_EXTENDED;
    m_packets[i].dlc = 8;
  }
  std::memset(m_packets[PACKET_LEFT].data, 0, 8);
  std::memset(m_packets[PACKET_RIGHT].data, 0, 8);
}

CZuzizoru::~CZuzizoru()
{
  CHalvexCAN::CloseComms();
  EndDiagnostics();
}

void CZuzizoru::HandlePacket(tagCAN_PACKET& packet)
{
  if (!IsHeartbeat(packet.id)) {
    ++m_otherFrames;
    return;
  }
  std::array<BYTE, 8> bytes{};
  std::memcpy(bytes.data(), packet.data, std::min<size_t>(packet.dlc, 8));
  const DWORD now = Now();
  {
    std::lock_guard hold(m_heartbeatLock);
    m_heartbeatBytes = bytes;
    m_heartbeatTime = now;
    m_heartbeatOK = true;
    // A heartbeat too short for byte 1 keeps the directions the last one brought.
    if (packet.dlc >= 2) {
      m_screedDirection = bytes[1] & 0x03;
      m_drivingDirection = (bytes[1] >> 2) & 0x03;
    }
  }
  ++m_heartbeats;
}

void CZuzizoru::SendElevationData()
{
  SendLeftElevationPacket();
  bool lost = false;
  {
    std::lock_guard hold(m_heartbeatLock);
    if (m_overrideActive.load()) {
      m_heartbeatOK = m_overrideValue.load();
    } else if (m_heartbeatOK && m_heartbeatTime != 0 && Now() - m_heartbeatTime > kHeartbeatTimeoutMs) {
      m_heartbeatTime = 0;
      m_heartbeatOK = false;
      lost = true;
    }
  }
  // Outside the lock: the close joins the receive thread, which may be waiting for it.
  if (lost)
    CHalvexCAN::CloseComms();
}

void CZuzizoru::SetpzGPSOn(ImplementControlPosition position, bool on)
{
  if (position == IMPLEMENT_CONTROL_LEFT || position == IMPLEMENT_CONTROL_RIGHT)
    SetpzGPSBitAtOnce(position == IMPLEMENT_CONTROL_LEFT ? 0 : 1, on);
}

bool CZuzizoru::HeartbeatOK()
{
  std::lock_guard hold(m_heartbeatLock);
  return m_heartbeatOK;
}

ZuzizoruScreedDirection CZuzizoru::ScreedDirection() const
{
  std::lock_guard hold(m_heartbeatLock);
  return static_cast<ZuzizoruScreedDirection>(m_screedDirection);
}

ZuzizoruDrivingDirection CZuzizoru::DrivingDirection() const
{
  std::lock_guard hold(m_heartbeatLock);
  return static_cast<ZuzizoruDrivingDirection>(m_drivingDirection);
}

void CZuzizoru::OverrideMachineControlConnected()
{
  // One toggle at a time: two callers at once each flip the value once.
  std::lock_guard hold(m_heartbeatLock);
  m_overrideValue = !m_overrideValue.load();
  m_overrideActive = true;
}

void CZuzizoru::GetPacketContents(std::vector<BYTE>& bytes)
{
  bytes.assign(8 * PACKET_COUNT + 8, 0);
  CSNet::GetPacketContents(bytes.data());
  std::lock_guard hold(m_heartbeatLock);
  std::memcpy(bytes.data() + 8 * PACKET_COUNT, m_heartbeatBytes.data(), 8);
}

void CZuzizoru::GetPacketCounts(int& left, int& right, int& other, int& heartbeats)
{
  int steering = 0;
  int configuration = 0;
  CSNet::GetPacketCounts(left, right, steering, configuration);
  other = m_otherFrames.load();
  heartbeats = m_heartbeats.load();
}

void CZuzizoru::GetXMLParameters(XMLSNet& record)
{
  record.Kind = kRecordKind;
  record.NopzTimeout = 0;
}

void CZuzizoru::SetXMLParameters(const XMLSNet& record)
{
  if (record.Kind == kRecordKind)
    SetNopzTimeout(0);
}

void CZuzizoru::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  EndDiagnostics();
  m_page = new CZuzizoruDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}

void CZuzizoru::EndDiagnostics()
{
  controller_menus::DestroyPage(m_page);
}
