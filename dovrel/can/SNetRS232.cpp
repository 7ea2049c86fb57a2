#include "dovrel/can/SNetRS232.h"

#include "dovrel/comms/SerialComms.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "platform/base/Sync.h"
#include "platform/mfc/WinThread.h"

#include <cstring>

namespace {

// Bits 3 to 6 of an elevation packet's status byte, which the serial link always carries.
constexpr BYTE kSerialStatusBits = 0x78;
constexpr size_t kWriteBuffer = 128;

XMLComms DefaultSerialRecord()
{
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  comms.BaudRate[0] = 9600;
  comms.BaudRateIndex = 0;
  return comms;
}

} // namespace

CSNetRS232::CSNetRS232(CXMLMachineFile& file) : CSNet(file)
{
  m_serial = new CSerialComms(DefaultSerialRecord());
  m_sendEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_stopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  const BYTE none[8] = {};
  m_frame = snet_serial::MakeFrame(none, none, none);
  m_frame[snet_serial::kLeftOffset + 6] = kSerialStatusBits;
  m_frame[snet_serial::kRightOffset + 6] = kSerialStatusBits;
  m_handOver = m_frame;
}

CSNetRS232::~CSNetRS232()
{
  CSNetRS232::CloseComms();
  delete m_serial;
  CloseHandle(m_sendEvent);
  CloseHandle(m_stopEvent);
}

void CSNetRS232::SetSerialParameters(const XMLComms& comms)
{
  std::lock_guard hold(m_openLock);
  if (m_writer)
    return;
  delete m_serial;
  m_serial = new CSerialComms(comms);
}

void CSNetRS232::GetXMLParameters(XMLSNet& record)
{
  record.Kind = 4;
}

bool CSNetRS232::OpenComms()
{
  std::lock_guard hold(m_openLock);
  if (m_writer)
    return true;
  if (!m_serial || !m_serial->CommsOpen())
    return false;
  SetControlCommsState(COMMS_CONNECTED);
  ResetEvent(m_stopEvent);
  m_writer = AfxBeginThread(&CSNetRS232::WriterThread, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!m_writer) {
    m_serial->CommsClose();
    SetControlCommsState(COMMS_DISCONNECTED);
    return false;
  }
  m_writer->m_bAutoDelete = FALSE;
  m_writer->ResumeThread();
  return true;
}

bool CSNetRS232::CloseComms()
{
  std::lock_guard hold(m_openLock);
  if (m_writer) {
    SetEvent(m_stopEvent);
    WaitForSingleObject(m_writer->m_hThread, INFINITE);
    delete m_writer;
    m_writer = nullptr;
  }
  if (m_serial)
    m_serial->CommsClose();
  SetControlCommsState(COMMS_DISCONNECTED);
  return true;
}

UINT CSNetRS232::WriterThread(LPVOID self)
{
  static_cast<CSNetRS232*>(self)->WriterLoop();
  return 0;
}

// Writes the latest frame handed over each time the send event comes; a frame handed over twice
// before the writer ran is written once, with the newer content. Write failures are not
// repeated: the next hand-over writes the whole frame again.
void CSNetRS232::WriterLoop()
{
  const HANDLE events[2] = {m_sendEvent, m_stopEvent};
  for (;;) {
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0)
      return;
    BYTE buffer[kWriteBuffer];
    size_t length = 0;
    GetCyclicTxPacket(buffer, sizeof buffer, length);
    DWORD written = 0;
    if (length > 0)
      m_serial->WriteBytes(buffer, static_cast<DWORD>(length), &written);
  }
}

void CSNetRS232::SendCyclicTxPacket()
{
  {
    std::lock_guard hold(m_handOverLock);
    m_handOver = m_frame;
  }
  SetEvent(m_sendEvent);
}

void CSNetRS232::GetCyclicTxPacket(BYTE* buffer, size_t size, size_t& length)
{
  if (size < snet_serial::kFrameSize) {
    length = 0;
    return;
  }
  std::lock_guard hold(m_handOverLock);
  std::memcpy(buffer, m_handOver.data(), snet_serial::kFrameSize);
  length = snet_serial::kFrameSize;
}

// The serial link always carries bits 3 to 6 of an elevation packet's status byte; they are
// set before the packet is copied, so the first frame carries them as every later one does.
void CSNetRS232::CopyIntoFrame(Packet packet, size_t offset)
{
  std::lock_guard hold(m_packetLock);
  BYTE* data = m_packets[packet].data;
  if (packet == PACKET_LEFT || packet == PACKET_RIGHT)
    data[6] |= kSerialStatusBits;
  std::memcpy(m_frame.data() + offset, data, 8);
}

bool CSNetRS232::SendLeftElevationPacket()
{
  CopyIntoFrame(PACKET_LEFT, snet_serial::kLeftOffset);
  SendCyclicTxPacket();
  return true;
}

bool CSNetRS232::SendRightElevationPacket()
{
  CopyIntoFrame(PACKET_RIGHT, snet_serial::kRightOffset);
  SendCyclicTxPacket();
  return true;
}

void CSNetRS232::SendSteeringData()
{
  CopyIntoFrame(PACKET_STEERING, snet_serial::kSteeringOffset);
  SendCyclicTxPacket();
}

snet_serial::Frame CSNetRS232::SerialFrame() const
{
  std::lock_guard hold(m_handOverLock);
  return m_handOver;
}
