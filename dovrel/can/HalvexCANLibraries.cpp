// The adapter-library back-ends of CHalvexCAN: the Welbarn control box's channel library and
// the IXXAT, SYS TEC, Kvaser and PEAK libraries. Each library is loaded when its back-end is
// tried and its functions are looked up by name at each use; a library or function that is
// not there makes the operation fail. A back-end that refuses after loading its library
// releases what it opened, so a later attempt starts clean.
#include "dovrel/can/CanLibraryApi.h"
#include "dovrel/can/HalvexCAN.h"

#include "platform/base/Module.h"
#include "platform/base/Path.h"
#include "zentha/DebugOutput.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace halvex_can;

// Gives null both for a library that is not loaded and for a name it does not export, so callers
// need one test for the two cases.
template <class Fn> Fn Proc(HMODULE module, const char* name)
{
  return module ? platform::FunctionAs<Fn>(GetProcAddress(module, name)) : nullptr;
}

// Calls a library function when the library has it; `failed` when it has not.
template <class Fn, class Result, class... Args>
Result CallOr(HMODULE module, const char* name, Result failed, Args... args)
{
  // The result takes the type of `failed`, which is why callers write BYTE{0xFF} or DWORD{1} where
  // the status is not an int. Each caller picks a value that fails its own success test: -1 or
  // 0xFF where 0 means success, and 0 where a count is wanted.
  const Fn fn = Proc<Fn>(module, name);
  return fn ? static_cast<Result>(fn(args...)) : failed;
}

CString ProgramFolder()
{
  // The buffer starts zeroed, so a failed name lookup leaves an empty path. Cutting the last
  // component turns C:\prog\app.exe into C:\prog, without a trailing backslash; the caller adds
  // it.
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  PathRemoveFileSpecW(path);
  return path;
}

// The length is narrowed to a byte without a limit here, so the caller has to refuse anything
// above 8 first, as Welbarn_Write does.
ZaziVADRecord WelbarnRecordOf(const tagCAN_PACKET& packet)
{
  ZaziVADRecord record;
  record.flags = WelbarnFlagsOf(packet.flags);
  record.length = static_cast<BYTE>(packet.dlc);
  record.id = packet.id;
  std::memcpy(record.data, packet.data, sizeof record.data);
  return record;
}

// A library's frame fields into a packet; false for a length above 8, which is dropped.
bool FillPacket(tagCAN_PACKET& packet, DWORD id, WORD flags, UINT length, const BYTE* data)
{
  // Checked before the packet is cleared, so a refused frame leaves the caller's packet untouched.
  // The data pointer must always offer eight readable bytes, because the copy below ignores the
  // length.
  if (length > CAN_MAX_DLC)
    return false;
  packet = tagCAN_PACKET{};
  packet.id = id;
  packet.flags = flags;
  packet.dlc = static_cast<WORD>(length);
  std::memcpy(packet.data, data, sizeof packet.data);
  return true;
}

} // namespace

// A configured adapter folder wins over everything, including programFolderOnly. Without one, the
// flag chooses between the program's own folder and the platform's library search. The result is
// null when loading fails, and the caller keeps the module for FreeAdapterLibrary.
HMODULE CHalvexCAN::LoadAdapterLibrary(const wchar_t* fileName, bool programFolderOnly) const
{
  if (!m_adapterLibraryFolder.IsEmpty())
    return LoadLibraryW((m_adapterLibraryFolder + L"\\" + fileName).GetString());
  if (programFolderOnly)
    return LoadLibraryW((ProgramFolder() + L"\\" + fileName).GetString());
  return LoadLibraryW(fileName);
}

// Works on the caller's member and sets it to null, so a second release does nothing and later
// lookups through Proc find no function instead of calling into an unloaded library.
void CHalvexCAN::FreeAdapterLibrary(HMODULE& module)
{
  if (module)
    FreeLibrary(module);
  module = nullptr;
}

// ---- Welbarn channel library ----

bool CHalvexCAN::Welbarn_Initialise()
{
  // Welbarn_OpenChannel frees the library itself when it fails, so nothing is left to undo here.
  // After it has succeeded, a failure has to go through Welbarn_CloseChannel.
  if (!Welbarn_OpenChannel(m_channel))
    return false;
  const DWORD bitRate = BitRateOfIndex(m_bitRate);
  if (bitRate == 0 || !Welbarn_SetBitrate(bitRate, 75)) {
    Welbarn_CloseChannel();
    return false;
  }
  return true;
}

bool CHalvexCAN::Welbarn_OpenChannel(int channel)
{
  // Only the copy in the program's folder is loaded, never one found through the current
  // folder, which anyone who can place a file there would control.
  m_welbarnModule = LoadAdapterLibrary(L"zazivad.dll", true);
  // Channels count from 0, so channel 1 needs a count of at least 2. A library without the count
  // function reports 0 and is refused in the same test.
  const INT count = CallOr<ZazivadGetChannelCountFn>(m_welbarnModule, "zazivadGetChannelCount", 0);
  const auto open = Proc<ZazivadOpenChannelFn>(m_welbarnModule, "zazivadOpenChannel");
  if (count < channel + 1 || !open) {
    FreeAdapterLibrary(m_welbarnModule);
    return false;
  }
  m_device = open(channel);
  // The library has its own invalid handle. It is translated to INVALID_HANDLE_VALUE, the value by
  // which the other back-ends recognise that m_device is not open.
  if (m_device == WelbarnInvalidHandle()) {
    m_device = INVALID_HANDLE_VALUE;
    FreeAdapterLibrary(m_welbarnModule);
    return false;
  }
  return true;
}

// The bus is switched on only after the bit rate has been accepted. A missing function counts as a
// refusal, because -1 is not 0.
bool CHalvexCAN::Welbarn_SetBitrate(DWORD bitRate, DWORD samplePoint)
{
  return CallOr<ZazivadSetBitrateFn>(m_welbarnModule, "zazivadSetBitrate", -1, m_device, bitRate,
                                     samplePoint) == 0 &&
         CallOr<ZazivadBusOnFn>(m_welbarnModule, "zazivadBusOn", -1, m_device) == 0;
}

void CHalvexCAN::Welbarn_CloseChannel()
{
  // The channel is closed while the library is still loaded; once it is freed, the close function
  // could no longer be looked up.
  CallOr<ZazivadCloseChannelFn>(m_welbarnModule, "zazivadCloseChannel", -1, m_device);
  FreeAdapterLibrary(m_welbarnModule);
  // The library owned the handle.
  m_device = INVALID_HANDLE_VALUE;
}

bool CHalvexCAN::Welbarn_Write(const tagCAN_PACKET& packet)
{
  if (packet.dlc > CAN_MAX_DLC)
    return false;
  const ZaziVADRecord record = WelbarnRecordOf(packet);
  const INT result = CallOr<ZazivadWriteFn>(m_welbarnModule, "zazivadWrite", -1, m_device, &record);
  if (result != 0) {
    CString text;
    text.Format(L"Welbarn_Write %d\r\n", result);
    qelv_util::DebugOutput(text);
  }
  return result == 0;
}

bool CHalvexCAN::Welbarn_Read(tagCAN_PACKET& packet)
{
  ZaziVADRecord record;
  const INT result = CallOr<ZazivadReadFn>(m_welbarnModule, "zazivadRead", -1, m_device, &record);
  // A result of -1 passes without a trace, and that is also what a missing function gives. Lower
  // values are logged, and a frame is taken only from a result of 0 or more.
  if (result < -1) {
    CString text;
    text.Format(L"Welbarn_Read %d dlc %d\r\n", result, static_cast<int>(record.length));
    qelv_util::DebugOutput(text);
  }
  return result >= 0 &&
         FillPacket(packet, record.id, FlagsOfWelbarn(record.flags), record.length, record.data);
}

// ---- IXXAT VCI ----

bool CHalvexCAN::IXXAT_Initialise()
{
  // The two steps can stop at any point. IXXAT_FinalizeApp tests each handle before closing it, so
  // it can clear up after any of them.
  if (IXXAT_SelectDevice() && IXXAT_InitSocket())
    return true;
  IXXAT_FinalizeApp();
  return false;
}

bool CHalvexCAN::IXXAT_SelectDevice()
{
  m_ixxatModule = LoadAdapterLibrary(L"vcinpl.dll", false);
  if (!m_ixxatModule)
    return false;
  HANDLE enumerator = nullptr;
  VciDeviceInfo info;
  if (CallOr<VciEnumDeviceOpenFn>(m_ixxatModule, "vciEnumDeviceOpen", -1, &enumerator) != 0)
    return false;
  const LONG next = CallOr<VciEnumDeviceNextFn>(m_ixxatModule, "vciEnumDeviceNext", -1, enumerator, &info);
  // The enumerator is closed before either result is judged, so it is released even when no device
  // was found. The device opened is the first one listed.
  const LONG closed = CallOr<VciEnumDeviceCloseFn>(m_ixxatModule, "vciEnumDeviceClose", -1, enumerator);
  return next == 0 && closed == 0 &&
         CallOr<VciDeviceOpenFn>(m_ixxatModule, "vciDeviceOpen", -1, info.vciObjectId, &m_ixxatDevice) == 0;
}

// Opens and starts the channel and the controller as one chain that stops at the first refusal.
// Handles obtained before that stay in the members, where IXXAT_FinalizeApp finds and closes them.
// A bit rate index without a timing is refused before anything is opened.
bool CHalvexCAN::IXXAT_InitSocket()
{
  BusTiming timing;
  if (!m_ixxatDevice || !IxxatBusTiming(m_bitRate, timing))
    return false;
  const HMODULE m = m_ixxatModule;
  const BYTE mode = m_extendedIds ? VCI_CONTROL_MODE_EXTENDED : VCI_CONTROL_MODE_STANDARD;
  // The message channel is opened non-exclusively, with a receive queue of 1024 and a transmit
  // queue of 128 messages. It is activated before the controller starts, so the channel is ready
  // for the first frame. The filter's code 0 with mask 0 lets every 11-bit id through.
  return CallOr<CanChannelOpenFn>(m, "canChannelOpen", -1, m_ixxatDevice, 0u, FALSE, &m_ixxatChannel) == 0 &&
         CallOr<CanChannelInitializeFn>(m, "canChannelInitialize", -1, m_ixxatChannel, WORD{1024}, WORD{1},
                                        WORD{128}, WORD{1}) == 0 &&
         CallOr<CanChannelActivateFn>(m, "canChannelActivate", -1, m_ixxatChannel, TRUE) == 0 &&
         CallOr<CanControlOpenFn>(m, "canControlOpen", -1, m_ixxatDevice, 0u, &m_ixxatControl) == 0 &&
         CallOr<CanControlInitializeFn>(m, "canControlInitialize", -1, m_ixxatControl, mode, timing.btr0,
                                        timing.btr1) == 0 &&
         CallOr<CanControlSetAccFilterFn>(m, "canControlSetAccFilter", -1, m_ixxatControl, FALSE, 0u, 0u) ==
             0 &&
         CallOr<CanControlStartFn>(m, "canControlStart", -1, m_ixxatControl, TRUE) == 0;
}

// The channel and the control go before the device they were opened on, and the library goes last
// because each close is looked up in it. Clearing the handles allows a repeated call.
void CHalvexCAN::IXXAT_FinalizeApp()
{
  if (m_ixxatChannel)
    CallOr<CanChannelCloseFn>(m_ixxatModule, "canChannelClose", -1, m_ixxatChannel);
  if (m_ixxatControl)
    CallOr<CanControlCloseFn>(m_ixxatModule, "canControlClose", -1, m_ixxatControl);
  if (m_ixxatDevice)
    CallOr<VciDeviceCloseFn>(m_ixxatModule, "vciDeviceClose", -1, m_ixxatDevice);
  m_ixxatChannel = m_ixxatControl = m_ixxatDevice = nullptr;
  FreeAdapterLibrary(m_ixxatModule);
}

bool CHalvexCAN::IXXAT_Write(const tagCAN_PACKET& packet)
{
  if (packet.dlc > CAN_MAX_DLC)
    return false;
  VciCanMessage message;
  message.id = packet.id;
  message.type = VCI_MSGTYPE_DATA;
  message.dlc = static_cast<BYTE>(packet.dlc);
  message.flags = IxxatMessageFlagsOf(packet.flags);
  std::memcpy(message.data, packet.data, sizeof message.data);
  // Waits up to 50 ms for room in the transmit queue; a frame that still does not fit is reported
  // as a failed write.
  return CallOr<CanChannelSendMessageFn>(m_ixxatModule, "canChannelSendMessage", -1, m_ixxatChannel, 50u,
                                         &message) == 0;
}

bool CHalvexCAN::IXXAT_Read(tagCAN_PACKET& packet)
{
  VciCanMessage message;
  // The wait for a frame is bounded by m_ixxatReadWaitMs, so a quiet bus returns false and does
  // not hold the caller for good.
  if (CallOr<CanChannelReadMessageFn>(m_ixxatModule, "canChannelReadMessage", -1, m_ixxatChannel,
                                      m_ixxatReadWaitMs, &message) != 0)
    return false;
  // A length above 8 is cut to 8 here, so such a frame is kept; the other library reads let
  // FillPacket drop it.
  return FillPacket(packet, message.id, FlagsOfIxxatMessageFlags(message.flags),
                    std::min<UINT>(message.dlc, CAN_MAX_DLC), message.data);
}

// ---- SYS TEC USB-CAN ----

bool CHalvexCAN::SystecUSB_Initialise()
{
  BusTiming timing;
  // The timing is looked up first, so an index without one fails before the library is loaded.
  if (!SystecBusTiming(m_bitRate, timing))
    return false;
  m_systecModule = LoadAdapterLibrary(L"usbcan32.dll", false);
  if (!m_systecModule)
    return false;
  // Initialises device number 0 and passes no callback; frames are fetched by polling in
  // SystecUSB_Read.
  if (CallOr<UcanInitHardwareFn>(m_systecModule, "UcanInitHardware", BYTE{0xFF}, &m_systecHandle, BYTE{0},
                                 static_cast<void*>(nullptr)) != 0) {
    FreeAdapterLibrary(m_systecModule);
    return false;
  }
  UcanInitParam param;
  param.mode = 0;
  param.btr0 = timing.btr0;
  param.btr1 = timing.btr1;
  param.outputControl = 0x1A;
  // A set mask bit means that the id bit is not compared, so all ones with code 0 accepts every
  // frame.
  param.acceptanceMask = 0xFFFFFFFF;
  param.acceptanceCode = 0;
  param.baudRate = 0;
  param.rxBufferEntries = 4096;
  param.txBufferEntries = 4096;
  if (CallOr<UcanInitCanExFn>(m_systecModule, "UcanInitCanEx", BYTE{0xFF}, m_systecHandle, &param) != 0) {
    // The hardware was initialised above, so it is released before the library is freed; otherwise
    // a later attempt could find the device still taken.
    CallOr<UcanDeinitHardwareFn>(m_systecModule, "UcanDeinitHardware", BYTE{0xFF}, m_systecHandle);
    FreeAdapterLibrary(m_systecModule);
    return false;
  }
  return true;
}

// Both releases are attempted whatever the first one answers, and the library is freed in any
// case. The result is true only when both reported 0.
bool CHalvexCAN::SystecUSB_ShutDown()
{
  const BYTE can = CallOr<UcanDeinitCanFn>(m_systecModule, "UcanDeinitCan", BYTE{0xFF}, m_systecHandle);
  const BYTE hardware =
      CallOr<UcanDeinitHardwareFn>(m_systecModule, "UcanDeinitHardware", BYTE{0xFF}, m_systecHandle);
  FreeAdapterLibrary(m_systecModule);
  return can == 0 && hardware == 0;
}

bool CHalvexCAN::SystecUSB_Write(const tagCAN_PACKET& packet)
{
  UcanMessage message;
  message.id = packet.id;
  message.frameFormat = SystecFrameFormatOf(packet.flags);
  // A longer length is cut to 8 here, where the Welbarn and IXXAT writes refuse the frame.
  message.dlc = static_cast<BYTE>(std::min<WORD>(packet.dlc, CAN_MAX_DLC));
  std::memcpy(message.data, packet.data, sizeof message.data);
  return CallOr<UcanWriteCanMsgFn>(m_systecModule, "UcanWriteCanMsg", BYTE{0xFF}, m_systecHandle, &message) ==
         0;
}

bool CHalvexCAN::SystecUSB_Read(tagCAN_PACKET& packet)
{
  UcanMessage message;
  return CallOr<UcanReadCanMsgFn>(m_systecModule, "UcanReadCanMsg", BYTE{0xFF}, m_systecHandle, &message) ==
             0 &&
         FillPacket(packet, message.id, FlagsOfSystecFrameFormat(message.frameFormat), message.dlc,
                    message.data);
}

// ---- Kvaser CANlib ----

bool CHalvexCAN::KVaser_Initialise()
{
  if (!KVaser_InitializeLibrary())
    return false;
  const DWORD bitRate = BitRateOfIndex(m_bitRate);
  // KVaser_StartCAN may fail with the channel already open. KVaser_ShutDown covers both cases,
  // since it calls the library only for a handle of 0 or more.
  if (bitRate == 0 || !KVaser_StartCAN(static_cast<LONG>(bitRate))) {
    KVaser_ShutDown();
    return false;
  }
  return true;
}

bool CHalvexCAN::KVaser_InitializeLibrary()
{
  m_kvaserModule = LoadAdapterLibrary(L"canlib32.dll", false);
  // A library without canInitializeLibrary is treated as absent and freed at once; the other
  // functions are looked up only when used.
  const auto initialise = Proc<CanInitializeLibraryFn>(m_kvaserModule, "canInitializeLibrary");
  if (!initialise) {
    FreeAdapterLibrary(m_kvaserModule);
    return false;
  }
  initialise();
  return true;
}

bool CHalvexCAN::KVaser_StartCAN(LONG bitRate)
{
  if (bitRate == 0)
    return false;
  const HMODULE m = m_kvaserModule;
  // CANlib returns a handle of 0 or more, or a negative error. The bus parameters are set before
  // the channel goes on the bus.
  m_kvaserHandle = CallOr<CanOpenChannelFn>(m, "canOpenChannel", -1, static_cast<INT>(m_channel), 0);
  return m_kvaserHandle >= 0 &&
         CallOr<CanSetBusParamsFn>(m, "canSetBusParams", -1, m_kvaserHandle, bitRate, 0u, 0u, 0u, 0u, 0u) ==
             0 &&
         CallOr<CanBusOnFn>(m, "canBusOn", -1, m_kvaserHandle) == 0;
}

bool CHalvexCAN::KVaser_ShutDown()
{
  // Stays -1 when no channel was open, so the call then reports false although the library is
  // still freed. With both functions present, the result is that of the close, which replaces the
  // bus-off result.
  INT result = -1;
  if (m_kvaserHandle >= 0) {
    if (const auto busOff = Proc<CanBusOffFn>(m_kvaserModule, "canBusOff"))
      result = busOff(m_kvaserHandle);
    if (const auto close = Proc<CanCloseFn>(m_kvaserModule, "canClose"))
      result = close(m_kvaserHandle);
  }
  m_kvaserHandle = -1;
  FreeAdapterLibrary(m_kvaserModule);
  return result == 0;
}

bool CHalvexCAN::KVaser_Write(const tagCAN_PACKET& packet)
{
  return CallOr<CanWriteFn>(m_kvaserModule, "canWrite", -1, m_kvaserHandle, static_cast<LONG>(packet.id),
                            static_cast<const void*>(packet.data), static_cast<UINT>(packet.dlc),
                            KvaserFlagOf(packet.flags)) == 0;
}

bool CHalvexCAN::KVaser_Read(tagCAN_PACKET& packet)
{
  LONG id = 0;
  // Zeroed because FillPacket copies eight bytes whatever the length: a frame with dlc 3 then has
  // zeros in bytes 3 to 7.
  BYTE data[8] = {};
  UINT dlc = 0;
  UINT flag = 0;
  DWORD time = 0;
  return CallOr<CanReadFn>(m_kvaserModule, "canRead", -1, m_kvaserHandle, &id, static_cast<void*>(data), &dlc,
                           &flag, &time) == 0 &&
         FillPacket(packet, static_cast<DWORD>(id), FlagsOfKvaserFlag(flag), dlc, data);
}

// ---- PEAK PCAN-USB ----

bool CHalvexCAN::PeakCAN_Initialise()
{
  WORD timing = 0;
  if (!PeakBusTimingWord(m_bitRate, timing) || !PeakCAN_Init(timing, m_extendedIds ? 1 : 0)) {
    CloseComms();
    return false;
  }
  return true;
}

bool CHalvexCAN::PeakCAN_Init(WORD busTiming, int frameType)
{
  // The library stays loaded once it has been.
  if (!m_peakModule)
    m_peakModule = LoadAdapterLibrary(L"Pcan_usb.dll", false);
  if (!m_peakModule)
    return false;
  // Another adapter than this link's device is not used.
  if (const auto deviceNumber = Proc<PeakGetUSBDeviceNrFn>(m_peakModule, "GetUSBDeviceNr")) {
    // The number starts as the "no number" value, so an adapter without a number, or a library
    // that cannot tell, is accepted. Only a number that is set and differs refuses: adapter 3 is
    // not used by channel 1.
    DWORD number = PEAK_NO_DEVICE_NUMBER;
    if (deviceNumber(&number) == 0 && number != PEAK_NO_DEVICE_NUMBER && number != m_channel)
      return false;
  }
  return CallOr<PeakCanInitFn>(m_peakModule, "CAN_Init", DWORD{1}, busTiming, static_cast<INT>(frameType)) ==
         0;
}

// Closes the adapter but keeps the library loaded, so the next PeakCAN_Init goes straight to the
// device check. It has no effect before the library has been loaded.
void CHalvexCAN::PeakCAN_Close()
{
  CallOr<PeakCanCloseFn>(m_peakModule, "CAN_Close", DWORD{1});
}

bool CHalvexCAN::PeakCAN_Write(const tagCAN_PACKET& packet)
{
  PeakMessage message;
  message.id = packet.id;
  message.messageType = PeakMessageTypeOf(packet.flags);
  // The length is cut to 8, the size of the data field.
  message.length = static_cast<BYTE>(std::min<WORD>(packet.dlc, CAN_MAX_DLC));
  std::memcpy(message.data, packet.data, sizeof message.data);
  return CallOr<PeakCanWriteFn>(m_peakModule, "CAN_Write", DWORD{1}, &message) == 0;
}

bool CHalvexCAN::PeakCAN_Read(tagCAN_PACKET& packet)
{
  PeakMessage message;
  return CallOr<PeakCanReadFn>(m_peakModule, "CAN_Read", DWORD{1}, &message) == 0 &&
         FillPacket(packet, message.id, FlagsOfPeakMessageType(message.messageType), message.length,
                    message.data);
}
