// Stand-in for one CAN adapter library (chosen by FAKE_CAN_<NAME>), for the CAN tests. It
// returns success unless a test sets a result, and records its calls (see FakeCanLibrary.h).
#include "dovrel/tests/data/FakeCanLibrary.h"
#include "dovrel/can/CanLibraryApi.h"
#include "dovrel/tests/support/HexBytes.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// extern "C" keeps each exported name unmangled so that it can be looked up by its plain name, and
// default visibility keeps it exported even in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace halvex_can;

namespace {

// Guards the three containers below, which the test's control calls and the adapter functions
// share, possibly from different threads. The mutex is not recursive: Knob, Result, Record and
// TakeFrame take it themselves and must not be called with it held.
std::mutex g_lock;
// Signalled when a record is queued; waited on with g_lock by TakeFrame.
std::condition_variable g_queued;
std::string g_calls;
// Holds only what a test has set; a missing name means the default of the function that asks.
std::map<std::string, long long> g_knobs;
// Raw records, oldest first, each in the layout that the read function of the library in question
// hands out.
std::deque<std::vector<unsigned char>> g_frames;

long long Knob(const std::string& name, long long fallback)
{
  std::lock_guard<std::mutex> guard(g_lock);
  // find rather than operator[], which would insert a zero and so turn a later default, such as
  // 255 for "deviceNr", into 0.
  const auto it = g_knobs.find(name);
  return it == g_knobs.end() ? fallback : it->second;
}

// The key must match the function's name to the letter, as in "result:canBusOn"; a misspelt knob
// goes unnoticed and the function keeps returning 0.
long long Result(const char* function)
{
  return Knob(std::string("result:") + function, 0);
}

// The arguments go straight into snprintf, so each must have the type its format specifier names,
// and strings must be passed as char pointers.
template <class... Args> void Record(const char* format, Args... args)
{
  char line[512];
  // Formatted before the lock is taken. A line longer than 511 characters is cut there, not
  // overrun.
  std::snprintf(line, sizeof line, format, args...);
  std::lock_guard<std::mutex> guard(g_lock);
  g_calls += line;
  g_calls += '\n';
}

// Takes the next queued record into `out` (which is `size` bytes); waits up to `waitMs`.
bool TakeFrame(void* out, size_t size, unsigned waitMs)
{
  // A unique_lock, because the wait has to release the mutex for fakeCanQueue to get in.
  std::unique_lock<std::mutex> guard(g_lock);
  // The condition is tested before waiting and after each wake-up, so a record queued earlier is
  // taken at once and a spurious wake-up does not end the wait. With waitMs at 0 this is a plain
  // poll.
  g_queued.wait_for(guard, std::chrono::milliseconds(waitMs), [] { return !g_frames.empty(); });
  if (g_frames.empty())
    return false;
  // Copied out before pop_front destroys the element.
  const std::vector<unsigned char> frame = g_frames.front();
  g_frames.pop_front();
  // Clearing first makes a short record read as zero-padded: 10 bytes queued for a 16-byte
  // structure leave the last 6 at zero. A longer record is cut to the structure's size.
  std::memset(out, 0, size);
  std::memcpy(out, frame.data(), std::min(size, frame.size()));
  return true;
}

// Only the VCINPL and ZAZIVAD blocks call this; the attribute keeps the other builds free of an
// unused-function warning. The handles are mere marks and nothing here dereferences them.
[[maybe_unused]] HANDLE FakeHandle(UINT_PTR value)
{
  return reinterpret_cast<HANDLE>(value);
}

} // namespace

FAKE_EXPORT void fakeCanSet(const char* name, long long value)
{
  std::lock_guard<std::mutex> guard(g_lock);
  // Setting a knob again replaces its value, which then holds until fakeCanReset.
  g_knobs[name] = value;
}

FAKE_EXPORT int fakeCanCalls(char* buffer, int size)
{
  std::lock_guard<std::mutex> guard(g_lock);
  if (size > 0) {
    // One byte is kept for the terminator: with size 10 and a 25-character record, 9 characters
    // are copied and 25 is returned. A size of 0 leaves the buffer alone, so a caller can ask for
    // the length first and then allocate one byte more.
    const size_t n = std::min(static_cast<size_t>(size - 1), g_calls.size());
    std::memcpy(buffer, g_calls.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int>(g_calls.size());
}

FAKE_EXPORT void fakeCanQueue(const void* record, int size)
{
  {
    // The inner scope releases the lock before the notification, so that a woken reader does not
    // run straight into a held mutex.
    std::lock_guard<std::mutex> guard(g_lock);
    const auto* bytes = static_cast<const unsigned char*>(record);
    // The bytes are copied, so the caller may reuse its record as soon as this returns.
    g_frames.emplace_back(bytes, bytes + size);
  }
  g_queued.notify_all();
}

FAKE_EXPORT void fakeCanReset()
{
  // The state lives as long as the loaded library, so without a reset one test's knobs, calls and
  // unread frames carry over into the next.
  std::lock_guard<std::mutex> guard(g_lock);
  g_calls.clear();
  g_knobs.clear();
  g_frames.clear();
}

#ifdef FAKE_CAN_VCINPL
FAKE_EXPORT LONG vciEnumDeviceOpen(HANDLE* enumerator)
{
  // The handles given out here, 0x10, 0x20, 0x30 and 0x40, differ per kind, so the call record
  // shows which one a later call was passed. They are written whatever result is set.
  Record("vciEnumDeviceOpen()");
  *enumerator = FakeHandle(0x10);
  return static_cast<LONG>(Result("vciEnumDeviceOpen"));
}
FAKE_EXPORT LONG vciEnumDeviceNext(HANDLE enumerator, VciDeviceInfo* info)
{
  Record("vciEnumDeviceNext(%p)", enumerator);
  // Each call reports this same device, so the enumeration ends only when a test sets a result for
  // it. A caller that passes the id on is recorded as vciDeviceOpen(0x1234).
  info->vciObjectId = 0x1234;
  return static_cast<LONG>(Result("vciEnumDeviceNext"));
}
FAKE_EXPORT LONG vciEnumDeviceClose(HANDLE enumerator)
{
  Record("vciEnumDeviceClose(%p)", enumerator);
  return static_cast<LONG>(Result("vciEnumDeviceClose"));
}
FAKE_EXPORT LONG vciDeviceOpen(ULONGLONG id, HANDLE* device)
{
  // The cast gives %llx exactly the type it requires, whatever ULONGLONG is defined as.
  Record("vciDeviceOpen(0x%llx)", static_cast<unsigned long long>(id));
  *device = FakeHandle(0x20);
  return static_cast<LONG>(Result("vciDeviceOpen"));
}
FAKE_EXPORT LONG vciDeviceClose(HANDLE device)
{
  // The close calls that return a plain 0 have no result knob; a test can see them in the record
  // but cannot make them fail.
  Record("vciDeviceClose(%p)", device);
  return 0;
}
FAKE_EXPORT LONG canChannelOpen(HANDLE device, UINT bus, BOOL exclusive, HANDLE* channel)
{
  Record("canChannelOpen(%p, %u, %d)", device, bus, exclusive);
  *channel = FakeHandle(0x30);
  return static_cast<LONG>(Result("canChannelOpen"));
}
FAKE_EXPORT LONG canChannelInitialize(HANDLE channel, WORD rx, WORD rxThreshold, WORD tx, WORD txThreshold)
{
  Record("canChannelInitialize(%p, %u, %u, %u, %u)", channel, rx, rxThreshold, tx, txThreshold);
  return static_cast<LONG>(Result("canChannelInitialize"));
}
FAKE_EXPORT LONG canChannelActivate(HANDLE channel, BOOL enable)
{
  Record("canChannelActivate(%p, %d)", channel, enable);
  return static_cast<LONG>(Result("canChannelActivate"));
}
FAKE_EXPORT LONG canControlOpen(HANDLE device, UINT bus, HANDLE* control)
{
  Record("canControlOpen(%p, %u)", device, bus);
  *control = FakeHandle(0x40);
  return static_cast<LONG>(Result("canControlOpen"));
}
FAKE_EXPORT LONG canControlInitialize(HANDLE control, BYTE mode, BYTE btr0, BYTE btr1)
{
  Record("canControlInitialize(%p, %u, 0x%02x, 0x%02x)", control, mode, btr0, btr1);
  return static_cast<LONG>(Result("canControlInitialize"));
}
FAKE_EXPORT LONG canControlSetAccFilter(HANDLE control, BOOL extended, UINT code, UINT mask)
{
  Record("canControlSetAccFilter(%p, %d, %u, %u)", control, extended, code, mask);
  return static_cast<LONG>(Result("canControlSetAccFilter"));
}
FAKE_EXPORT LONG canControlStart(HANDLE control, BOOL start)
{
  Record("canControlStart(%p, %d)", control, start);
  return static_cast<LONG>(Result("canControlStart"));
}
FAKE_EXPORT LONG canChannelSendMessage(HANDLE channel, UINT timeoutMs, const VciCanMessage* message)
{
  // The temporary string from HexBytes lives until the end of the whole statement, so its c_str()
  // stays valid throughout Record.
  Record("canChannelSendMessage(%p, %u, %s)", channel, timeoutMs, HexBytes(message, sizeof *message).c_str());
  return static_cast<LONG>(Result("canChannelSendMessage"));
}
FAKE_EXPORT LONG canChannelReadMessage(HANDLE, UINT timeoutMs, VciCanMessage* message)
{
  // The one read here that really waits, up to timeoutMs; the other adapters' reads poll. Reads
  // leave no line in the record, so how often a link polls does not disturb a comparison of calls.
  return TakeFrame(message, sizeof *message, timeoutMs) ? 0 : 1;
}
FAKE_EXPORT LONG canChannelClose(HANDLE channel)
{
  Record("canChannelClose(%p)", channel);
  return 0;
}
FAKE_EXPORT LONG canControlClose(HANDLE control)
{
  Record("canControlClose(%p)", control);
  return 0;
}
#endif

#ifdef FAKE_CAN_USBCAN32
FAKE_EXPORT BYTE UcanInitHardware(BYTE* handle, BYTE deviceNumber, void* callback)
{
  // The callback is recorded only as present or null, since its address could change from run to
  // run.
  Record("UcanInitHardware(%u, %s)", deviceNumber, callback ? "callback" : "null");
  *handle = 7;
  return static_cast<BYTE>(Result("UcanInitHardware"));
}
FAKE_EXPORT BYTE UcanInitCanEx(BYTE handle, const UcanInitParam* param)
{
  Record("UcanInitCanEx(%u, %s)", handle, HexBytes(param, sizeof *param).c_str());
  return static_cast<BYTE>(Result("UcanInitCanEx"));
}
FAKE_EXPORT BYTE UcanWriteCanMsg(BYTE handle, const UcanMessage* message)
{
  Record("UcanWriteCanMsg(%u, %s)", handle, HexBytes(message, sizeof *message).c_str());
  return static_cast<BYTE>(Result("UcanWriteCanMsg"));
}
FAKE_EXPORT BYTE UcanReadCanMsg(BYTE, UcanMessage* message)
{
  // 0x40 is this adapter's answer to an empty queue; the caller's message is then left untouched.
  return TakeFrame(message, sizeof *message, 0) ? 0 : 0x40;
}
FAKE_EXPORT BYTE UcanDeinitCan(BYTE handle)
{
  Record("UcanDeinitCan(%u)", handle);
  return static_cast<BYTE>(Result("UcanDeinitCan"));
}
FAKE_EXPORT BYTE UcanDeinitHardware(BYTE handle)
{
  Record("UcanDeinitHardware(%u)", handle);
  return static_cast<BYTE>(Result("UcanDeinitHardware"));
}
#endif

#ifdef FAKE_CAN_CANLIB32
FAKE_EXPORT void canInitializeLibrary()
{
  Record("canInitializeLibrary()");
}
FAKE_EXPORT INT canOpenChannel(INT channel, INT flags)
{
  Record("canOpenChannel(%d, %d)", channel, flags);
  // The return value is the handle itself, so there is no result knob here: whatever "handle" is
  // set to, negative values included, comes back unchanged.
  return static_cast<INT>(Knob("handle", 0));
}
FAKE_EXPORT INT canSetBusParams(INT handle, LONG bitRate, UINT tseg1, UINT tseg2, UINT sjw, UINT samples,
                                UINT sync)
{
  Record("canSetBusParams(%d, %d, %u, %u, %u, %u, %u)", handle, bitRate, tseg1, tseg2, sjw, samples, sync);
  return static_cast<INT>(Result("canSetBusParams"));
}
FAKE_EXPORT INT canBusOn(INT handle)
{
  Record("canBusOn(%d)", handle);
  return static_cast<INT>(Result("canBusOn"));
}
FAKE_EXPORT INT canBusOff(INT handle)
{
  Record("canBusOff(%d)", handle);
  return static_cast<INT>(Result("canBusOff"));
}
FAKE_EXPORT INT canClose(INT handle)
{
  Record("canClose(%d)", handle);
  return static_cast<INT>(Result("canClose"));
}
FAKE_EXPORT INT canWrite(INT handle, LONG id, const void* data, UINT dlc, UINT flag)
{
  // Eight data bytes are dumped whatever dlc says, so the caller's buffer must hold eight even for
  // a shorter frame.
  Record("canWrite(%d, 0x%x, %s, %u, %u)", handle, id, HexBytes(data, 8).c_str(), dlc, flag);
  return static_cast<INT>(Result("canWrite"));
}
FAKE_EXPORT INT canRead(INT, LONG* id, void* data, UINT* dlc, UINT* flag, DWORD* time)
{
  // canRead returns its fields through separate pointers, so a test queues this packed structure
  // and it is taken apart below.
  FakeKvaserFrame frame;
  if (!TakeFrame(&frame, sizeof frame, 0))
    return -2;
  *id = frame.id;
  // All eight bytes are written regardless of dlc, so the caller must provide room for them.
  std::memcpy(data, frame.data, 8);
  *dlc = frame.dlc;
  *flag = frame.flag;
  *time = 0;
  return 0;
}
#endif

#ifdef FAKE_CAN_PCAN_USB
FAKE_EXPORT DWORD GetUSBDeviceNr(DWORD* number)
{
  Record("GetUSBDeviceNr()");
  *number = static_cast<DWORD>(Knob("deviceNr", 255));
  return static_cast<DWORD>(Result("GetUSBDeviceNr"));
}
FAKE_EXPORT DWORD CAN_Init(WORD timing, INT frameType)
{
  Record("CAN_Init(0x%04x, %d)", timing, frameType);
  return static_cast<DWORD>(Result("CAN_Init"));
}
FAKE_EXPORT DWORD CAN_Write(const PeakMessage* message)
{
  Record("CAN_Write(%s)", HexBytes(message, sizeof *message).c_str());
  return static_cast<DWORD>(Result("CAN_Write"));
}
FAKE_EXPORT DWORD CAN_Read(PeakMessage* message)
{
  // An empty queue is reported as 0x20, without waiting and without a line in the record.
  return TakeFrame(message, sizeof *message, 0) ? 0 : 0x20;
}
FAKE_EXPORT DWORD CAN_Close()
{
  Record("CAN_Close()");
  return 0;
}
#endif

#ifdef FAKE_CAN_ZAZIVAD
FAKE_EXPORT INT zazivadGetChannelCount()
{
  Record("zazivadGetChannelCount()");
  return static_cast<INT>(Knob("channels", 1));
}
FAKE_EXPORT HANDLE zazivadOpenChannel(INT channel)
{
  Record("zazivadOpenChannel(%d)", channel);
  // The function returns a handle and no status, so any non-zero result knob is turned into the
  // invalid handle.
  return Result("zazivadOpenChannel") ? WelbarnInvalidHandle() : FakeHandle(0x50);
}
FAKE_EXPORT INT zazivadSetBitrate(HANDLE channel, DWORD bitRate, DWORD samplePoint)
{
  Record("zazivadSetBitrate(%p, %u, %u)", channel, bitRate, samplePoint);
  return static_cast<INT>(Result("zazivadSetBitrate"));
}
FAKE_EXPORT INT zazivadBusOn(HANDLE channel)
{
  Record("zazivadBusOn(%p)", channel);
  return static_cast<INT>(Result("zazivadBusOn"));
}
FAKE_EXPORT INT zazivadWrite(HANDLE channel, const ZaziVADRecord* record)
{
  Record("zazivadWrite(%p, %s)", channel, HexBytes(record, sizeof *record).c_str());
  return static_cast<INT>(Result("zazivadWrite"));
}
FAKE_EXPORT INT zazivadRead(HANDLE, ZaziVADRecord* record)
{
  // Unlike the other adapters, the answer to an empty queue can be set, through "readEmpty"; a
  // record that was delivered returns 0 regardless.
  if (!TakeFrame(record, sizeof *record, 0))
    return static_cast<INT>(Knob("readEmpty", -1));
  return 0;
}
FAKE_EXPORT INT zazivadCloseChannel(HANDLE channel)
{
  Record("zazivadCloseChannel(%p)", channel);
  return 0;
}
#endif
