// The kernel-driver back-ends of CHalvexCAN: the Tobrink control box's two CAN controller
// drivers (82527 and SJA1000), which take the frame record itself, and the zazivad kernel
// driver with its 32-byte record. Each is opened as a device by name; where the driver is not
// installed the open fails and the back-end refuses.
#include "dovrel/can/CanRecords.h"
#include "dovrel/can/HalvexCAN.h"

#include "platform/base/Device.h"
#include "platform/base/File.h"
#include "zentha/DebugOutput.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace halvex_can;

// A driver takes an event handle as a 4-byte value.
DWORD EventValue(HANDLE event)
{
  // The cast goes through UINT_PTR because a pointer cannot be static_cast to an integer. On a
  // 64-bit build the upper half is dropped, so the handle's value has to fit in 32 bits.
  return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(event));
}

HANDLE OpenDriverDevice(const CString& name, DWORD shareMode)
{
  // OPEN_EXISTING makes an absent device a failure. The overlapped flag is not given, so the later
  // reads, writes and controls, which pass a null OVERLAPPED, block until the driver completes
  // them.
  return CreateFileW(name.GetString(), GENERIC_READ | GENERIC_WRITE, shareMode, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

} // namespace

bool CHalvexCAN::DeviceControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                               DWORD& returned)
{
  // Cleared first, so a caller that compares the returned size with its record cannot see an old
  // count after a failure.
  returned = 0;
  return DeviceIoControl(m_device, code, const_cast<void*>(in), inSize, out, outSize, &returned, nullptr) !=
         FALSE;
}

// Common opening for the two controller drivers, which differ in device name and configuration
// record. A link that is already open is closed first, because m_device is about to be
// overwritten.
bool CHalvexCAN::OpenControllerDriver(const wchar_t* deviceFormat, const void* config, DWORD configSize)
{
  if (m_bitRate == 0)
    return false;
  if (m_interface.load() != CANInterfaceNone)
    CloseComms();
  CString name;
  name.Format(deviceFormat, static_cast<int>(m_channel));
  m_device = OpenDriverDevice(name, 0);
  if (m_device == INVALID_HANDLE_VALUE)
    return false;
  DWORD returned = 0;
  // The order matters: an index without a bit rate stops before any control is sent, and the
  // events are registered only with a driver that has accepted its configuration.
  if (BitRateOfIndex(m_bitRate) == 0 ||
      !DeviceControl(kIoctlConfigure, config, configSize, nullptr, 0, returned) || !RegisterTobrinkEvents()) {
    CloseComms();
    return false;
  }
  return true;
}

bool CHalvexCAN::CAN82527_Initialise()
{
  const CAN82527Config config = Make82527Config(m_acceptanceFilter1, m_bitRate, m_extendedIds);
  // The channel is padded to three digits after a fixed 0, so channel 1 opens CAN82527_0001.
  return OpenControllerDriver(L"\\\\.\\CAN82527_0%03d", &config, sizeof config);
}

bool CHalvexCAN::CANSJA1000_Initialise()
{
  const CANSJA1000Config config = MakeSJA1000Config(m_acceptanceFilter1, m_acceptanceFilter2, m_bitRate);
  return OpenControllerDriver(L"\\\\.\\CANSJA1000_0%03d", &config, sizeof config);
}

bool CHalvexCAN::RegisterTobrinkEvents()
{
  if (m_device == INVALID_HANDLE_VALUE)
    return false;
  for (size_t i = 0; i < std::size(kIoctlRegisterEvents); ++i) {
    const DWORD event = EventValue(m_events[i]);
    DWORD returned = 0;
    if (!DeviceControl(kIoctlRegisterEvents[i], &event, sizeof event, nullptr, 0, returned)) {
      // A refusal partway withdraws the events registered so far, so the driver is not left
      // holding some of them.
      DeregisterTobrinkEvents();
      return false;
    }
  }
  qelv_util::DebugOutput(L"Registered OK\r\n");
  return true;
}

void CHalvexCAN::DeregisterTobrinkEvents()
{
  qelv_util::DebugOutput(L"DeRegistered\r\n");
  // A handle value of 0 replaces the event under each code. The answers are ignored, since this
  // also runs after a partial registration, when some codes have nothing to withdraw.
  for (DWORD code : kIoctlRegisterEvents) {
    const DWORD none = 0;
    DWORD returned = 0;
    DeviceControl(code, &none, sizeof none, nullptr, 0, returned);
  }
}

bool CHalvexCAN::ControllerDriverWrite(const tagCAN_PACKET& packet)
{
  // The driver's answer does not count: the record has been handed over.
  DWORD written = 0;
  WriteFile(m_device, &packet, sizeof packet, &written, nullptr);
  return true;
}

bool CHalvexCAN::ControllerDriverRead(tagCAN_PACKET& packet)
{
  DWORD read = 0;
  // A short read counts as no frame. The buffer may then be partly overwritten, so the packet is
  // meaningful only on true.
  return ReadFile(m_device, &packet, sizeof packet, &read, nullptr) && read == sizeof packet;
}

bool CHalvexCAN::GetCAN82527Info(tagCAN82527_INFO& info)
{
  DWORD returned = 0;
  return DeviceControl(kIoctlReadInfo, nullptr, 0, &info, sizeof info, returned) && returned == sizeof info;
}

// The caller's buffer must have room for 256 bytes; a shorter answer from the driver is a failure.
bool CHalvexCAN::GetCAN82527Registers(BYTE* registers)
{
  constexpr DWORD kRegisterBytes = 256;
  DWORD returned = 0;
  return DeviceControl(kIoctlReadRegisters, nullptr, 0, registers, kRegisterBytes, returned) &&
         returned == kRegisterBytes;
}

bool CHalvexCAN::ZaziVAD_Initialise()
{
  if (m_bitRate == 0)
    return false;
  if (m_interface.load() != CANInterfaceNone)
    CloseComms();
  CString name;
  name.Format(L"\\\\.\\zazivad%d", static_cast<int>(m_channel));
  // Opened shared, unlike the controller drivers, whose share mode of 0 excludes a second open.
  m_device = OpenDriverDevice(name, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (m_device == INVALID_HANDLE_VALUE)
    return false;
  const DWORD bitRate = BitRateOfIndex(m_bitRate);
  DWORD event = EventValue(m_events[0]);
  DWORD rate[2] = {bitRate, 75};
  DWORD returned = 0;
  // The receive event and the bit rate are set before the start control, so the driver has both
  // when frames begin to arrive.
  if (bitRate == 0 ||
      !DeviceControl(kZaziVADIoctlReceiveEvent, &event, sizeof event, &event, sizeof event, returned) ||
      !DeviceControl(kZaziVADIoctlBitRate, rate, sizeof rate, rate, sizeof rate, returned) ||
      !DeviceControl(kZaziVADIoctlStart, nullptr, 0, nullptr, 0, returned)) {
    CloseComms();
    return false;
  }
  return true;
}

bool CHalvexCAN::ZaziVADDeviceWrite(const tagCAN_PACKET& packet)
{
  ZaziVADRecord record;
  record.flags = ZaziVADFlagsOf(packet.flags);
  // A length above 8 is cut to 8, so 12 goes out as 8; the eight data bytes are copied whatever
  // the length.
  record.length = static_cast<BYTE>(std::min<WORD>(packet.dlc, CAN_MAX_DLC));
  record.id = packet.id;
  std::memcpy(record.data, packet.data, sizeof record.data);
  DWORD written = 0;
  return WriteFile(m_device, &record, sizeof record, &written, nullptr) != FALSE;
}

bool CHalvexCAN::ZaziVADDeviceRead(tagCAN_PACKET& packet)
{
  ZaziVADRecord record;
  DWORD read = 0;
  if (!ReadFile(m_device, &record, sizeof record, &read, nullptr) || read != sizeof record)
    return false;
  // Clearing the packet gives 0 to whatever the 32-byte record does not carry. A failed read
  // returns above and leaves the caller's packet as it was.
  packet = tagCAN_PACKET{};
  packet.id = record.id;
  packet.flags = FlagsOfZaziVAD(record.flags);
  packet.dlc = std::min<WORD>(record.length, CAN_MAX_DLC);
  std::memcpy(packet.data, record.data, sizeof packet.data);
  return true;
}
