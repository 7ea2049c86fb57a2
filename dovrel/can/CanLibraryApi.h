// The functions and records of the CAN adapter libraries that the back-ends load by file name
// and call by function name. Only the calls, arguments and records the back-ends use are here;
// the libraries belong to the adapters' makers and are not part of the system. On a machine
// without them every back-end that needs one refuses.
#pragma once

#include "dovrel/can/CanRecords.h"
#include "platform/base/WinTypes.h"

namespace halvex_can {

#pragma pack(push, 1)

// IXXAT VCI: the device found by the enumeration and one CAN message.
struct VciDeviceInfo {
  ULONGLONG vciObjectId = 0;
  char description[64]{};
};

struct VciCanMessage {
  DWORD time = 0;
  DWORD id = 0;
  BYTE type = 0; // VCI_MSGTYPE_*
  BYTE dlc = 0;
  BYTE flags = 0; // VCI_MSGFLAG_*
  BYTE reserved = 0;
  BYTE data[8]{};
};
static_assert(sizeof(VciCanMessage) == 20);

// SYS TEC: the init-parameter record of UcanInitCanEx and one CAN message.
struct UcanInitParam {
  DWORD size = sizeof(UcanInitParam);
  BYTE mode = 0;
  BYTE btr0 = 0;
  BYTE btr1 = 0;
  BYTE outputControl = 0;
  DWORD acceptanceMask = 0;
  DWORD acceptanceCode = 0;
  DWORD baudRate = 0; // 0: BTR0/BTR1 hold the timing
  WORD rxBufferEntries = 0;
  WORD txBufferEntries = 0;
};
static_assert(sizeof(UcanInitParam) == 24);

struct UcanMessage {
  DWORD id = 0;
  BYTE frameFormat = 0; // UCAN_FRAME_*
  BYTE dlc = 0;
  BYTE data[8]{};
  WORD reserved = 0;
  DWORD time = 0;
};
static_assert(sizeof(UcanMessage) == 20);

// PEAK: one CAN message.
struct PeakMessage {
  DWORD id = 0;
  BYTE messageType = 0; // PEAK_MSGTYPE_*
  BYTE length = 0;
  BYTE data[8]{};
  WORD reserved = 0;
};
static_assert(sizeof(PeakMessage) == 16);

#pragma pack(pop)

constexpr BYTE VCI_MSGTYPE_DATA = 0;
constexpr BYTE VCI_MSGFLAG_REMOTE = 0x01;
constexpr BYTE VCI_MSGFLAG_EXTENDED = 0x02;
constexpr BYTE VCI_CONTROL_MODE_STANDARD = 1;
constexpr BYTE VCI_CONTROL_MODE_EXTENDED = 2;

constexpr BYTE UCAN_FRAME_EXTENDED = 0x80;
constexpr BYTE UCAN_FRAME_REMOTE = 0x40;

constexpr UINT KVASER_MSG_REMOTE = 1;
constexpr UINT KVASER_MSG_STANDARD = 2;
constexpr UINT KVASER_MSG_EXTENDED = 4;

constexpr BYTE PEAK_MSGTYPE_REMOTE = 0x01;
constexpr BYTE PEAK_MSGTYPE_EXTENDED = 0x02;
// The device number a PEAK adapter reports when it has none set.
constexpr DWORD PEAK_NO_DEVICE_NUMBER = 255;

// The Welbarn channel library's invalid channel handle.
inline HANDLE WelbarnInvalidHandle()
{
  return reinterpret_cast<HANDLE>(~static_cast<UINT_PTR>(0));
}

// IXXAT VCI ("vcinpl.dll"); every function returns 0 on success.
using VciEnumDeviceOpenFn = LONG (*)(HANDLE* enumerator);
using VciEnumDeviceNextFn = LONG (*)(HANDLE enumerator, VciDeviceInfo* info);
using VciEnumDeviceCloseFn = LONG (*)(HANDLE enumerator);
using VciDeviceOpenFn = LONG (*)(ULONGLONG vciObjectId, HANDLE* device);
using VciDeviceCloseFn = LONG (*)(HANDLE device);
using CanChannelOpenFn = LONG (*)(HANDLE device, UINT bus, BOOL exclusive, HANDLE* channel);
using CanChannelInitializeFn = LONG (*)(HANDLE channel, WORD rxFifoSize, WORD rxThreshold, WORD txFifoSize,
                                        WORD txThreshold);
using CanChannelActivateFn = LONG (*)(HANDLE channel, BOOL enable);
using CanChannelSendMessageFn = LONG (*)(HANDLE channel, UINT timeoutMs, const VciCanMessage* message);
using CanChannelReadMessageFn = LONG (*)(HANDLE channel, UINT timeoutMs, VciCanMessage* message);
using CanChannelCloseFn = LONG (*)(HANDLE channel);
using CanControlOpenFn = LONG (*)(HANDLE device, UINT bus, HANDLE* control);
using CanControlInitializeFn = LONG (*)(HANDLE control, BYTE mode, BYTE btr0, BYTE btr1);
using CanControlSetAccFilterFn = LONG (*)(HANDLE control, BOOL extended, UINT code, UINT mask);
using CanControlStartFn = LONG (*)(HANDLE control, BOOL start);
using CanControlCloseFn = LONG (*)(HANDLE control);

// SYS TEC USB-CAN ("usbcan32.dll"); every function returns 0 on success.
using UcanInitHardwareFn = BYTE (*)(BYTE* handle, BYTE deviceNumber, void* callback);
using UcanInitCanExFn = BYTE (*)(BYTE handle, const UcanInitParam* param);
using UcanWriteCanMsgFn = BYTE (*)(BYTE handle, const UcanMessage* message);
using UcanReadCanMsgFn = BYTE (*)(BYTE handle, UcanMessage* message);
using UcanDeinitCanFn = BYTE (*)(BYTE handle);
using UcanDeinitHardwareFn = BYTE (*)(BYTE handle);

// Kvaser CANlib ("canlib32.dll"); 0 is success, a negative value an error.
using CanInitializeLibraryFn = void (*)();
using CanOpenChannelFn = INT (*)(INT channel, INT flags);
using CanSetBusParamsFn = INT (*)(INT handle, LONG bitRate, UINT tseg1, UINT tseg2, UINT sjw, UINT samples,
                                  UINT syncMode);
using CanBusOnFn = INT (*)(INT handle);
using CanBusOffFn = INT (*)(INT handle);
using CanCloseFn = INT (*)(INT handle);
using CanWriteFn = INT (*)(INT handle, LONG id, const void* data, UINT dlc, UINT flag);
using CanReadFn = INT (*)(INT handle, LONG* id, void* data, UINT* dlc, UINT* flag, DWORD* time);

// PEAK PCAN-USB ("Pcan_usb.dll"); 0 is success.
using PeakGetUSBDeviceNrFn = DWORD (*)(DWORD* number);
using PeakCanInitFn = DWORD (*)(WORD busTiming, INT frameType);
using PeakCanWriteFn = DWORD (*)(const PeakMessage* message);
using PeakCanReadFn = DWORD (*)(PeakMessage* message);
using PeakCanCloseFn = DWORD (*)();

// The Welbarn control box's channel library ("zazivad.dll").
using ZazivadGetChannelCountFn = INT (*)();
using ZazivadOpenChannelFn = HANDLE (*)(INT channel);
using ZazivadSetBitrateFn = INT (*)(HANDLE channel, DWORD bitRate, DWORD samplePoint);
using ZazivadBusOnFn = INT (*)(HANDLE channel);
using ZazivadWriteFn = INT (*)(HANDLE channel, const ZaziVADRecord* record);
using ZazivadReadFn = INT (*)(HANDLE channel, ZaziVADRecord* record);
using ZazivadCloseChannelFn = INT (*)(HANDLE channel);

} // namespace halvex_can
