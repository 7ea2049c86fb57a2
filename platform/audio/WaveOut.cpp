// Wave-out devices over the current stream sink. Each open device has one thread that hands
// written blocks back (WHDR_DONE, WOM_DONE) as the stream consumes them.
#include "platform/audio/MmSystem.h"
#include "platform/audio/StreamSink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using platform::audio::OutputStream;

struct HWAVEOUT__ {
  struct Queued {
    WAVEHDR* header;
    unsigned long long end; // stream offset just past the block
  };

  std::unique_ptr<OutputStream> stream;
  WAVEOUTPROC callback = nullptr;
  DWORD_PTR instance = 0;
  DWORD bytesPerSec = 0;

  // Guards the queue, the written count, stopping and the stream. Where the table's lock is needed
  // as well, that one is taken first.
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Queued> queue;
  unsigned long long written = 0;
  bool stopping = false;
  std::thread thread;

  // Runs the callback on the calling thread. Call it without holding the device lock, since a
  // callback that queues its next block through waveOutWrite takes that lock.
  void Notify(UINT message, DWORD_PTR parameter)
  {
    if (callback)
      callback(this, message, instance, parameter, 0);
  }

  void Run();
};

namespace {

std::atomic<DWORD> g_volume{0xFFFFFFFFu};

struct DeviceTable {
  std::mutex lock;
  // Handles are looked up by pointer value alone, so checking a stale one does not touch its
  // memory.
  std::set<HWAVEOUT> open;
};

DeviceTable& Devices()
{
  static DeviceTable table;
  return table;
}

bool IsOpen(HWAVEOUT device)
{
  DeviceTable& t = Devices();
  std::lock_guard<std::mutex> guard(t.lock);
  return device && t.open.count(device) != 0;
}

void MarkDone(WAVEHDR* header)
{
  // WHDR_PREPARED stays set, so the block can be written again without preparing it anew.
  header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
}

} // namespace

// The device thread's loop: it sleeps while nothing is queued, then hands back, oldest first, the
// blocks whose end the stream has reached. A block ending at offset 4000 is done once Consumed()
// returns 4000.
void HWAVEOUT__::Run()
{
  std::unique_lock<std::mutex> guard(lock);
  while (!stopping) {
    if (queue.empty()) {
      changed.wait(guard);
      continue;
    }
    const unsigned long long consumed = stream->Consumed();
    std::vector<WAVEHDR*> done;
    while (!queue.empty() && queue.front().end <= consumed) {
      MarkDone(queue.front().header);
      done.push_back(queue.front().header);
      queue.pop_front();
    }
    if (!done.empty()) {
      // Callbacks run unlocked so that they can queue more blocks. The queue may have changed by
      // the time the lock is back, hence the fresh start of the loop.
      guard.unlock();
      for (WAVEHDR* header : done)
        Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
      guard.lock();
      continue;
    }
    // Look again about when the front block should have played, at least every 20 ms.
    const unsigned long long left = queue.front().end - consumed;
    // At 176400 bytes per second, 1764 bytes left give 10 ms; 17640 give 100, cut to 20; 100 give
    // 0, raised to 1 so that the loop does not spin.
    const auto ms = bytesPerSec ? std::clamp<unsigned long long>(left * 1000 / bytesPerSec, 1, 20) : 20;
    changed.wait_for(guard, std::chrono::milliseconds(ms));
  }
}

UINT waveOutGetNumDevs()
{
  return platform::audio::CurrentStreamSink() ? 1 : 0;
}

// Checks the arguments, opens a stream on the current sink and starts the device thread, which
// sleeps until a block arrives. Once the pointers are accepted, an error return leaves *device
// null.
MMRESULT waveOutOpen(LPHWAVEOUT device, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags)
{
  if (!device || !format)
    return MMSYSERR_INVALPARAM;
  *device = nullptr;
  const DWORD kind = flags & CALLBACK_TYPEMASK;
  if ((kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) || (flags & ~CALLBACK_TYPEMASK) != 0)
    return MMSYSERR_INVALFLAG;
  if (id != 0 && id != WAVE_MAPPER)
    return MMSYSERR_BADDEVICEID;
  if (format->wFormatTag != WAVE_FORMAT_PCM || (format->nChannels != 1 && format->nChannels != 2) ||
      (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) || format->nSamplesPerSec == 0 ||
      format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8)
    return WAVERR_BADFORMAT;
  platform::audio::StreamSink* sink = platform::audio::CurrentStreamSink();
  if (!sink)
    return MMSYSERR_BADDEVICEID;
  platform::audio::StreamFormat streamFormat{format->nChannels, format->nSamplesPerSec, format->wBitsPerSample};
  std::unique_ptr<OutputStream> stream = sink->Open(streamFormat);
  if (!stream)
    return MMSYSERR_BADDEVICEID;
  stream->SetVolume(g_volume.load());

  auto* opened = new HWAVEOUT__;
  opened->stream = std::move(stream);
  opened->callback = kind == CALLBACK_FUNCTION ? reinterpret_cast<WAVEOUTPROC>(callback) : nullptr;
  opened->instance = instance;
  opened->bytesPerSec = streamFormat.BytesPerSec();
  opened->thread = std::thread([opened] { opened->Run(); });
  {
    DeviceTable& t = Devices();
    std::lock_guard<std::mutex> guard(t.lock);
    t.open.insert(opened);
  }
  *device = opened;
  // The handle is already stored and in the table, so the callback can use it.
  opened->Notify(WOM_OPEN, 0);
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device)
{
  {
    DeviceTable& t = Devices();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!device || t.open.count(device) == 0)
      return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> deviceGuard(device->lock);
    if (!device->queue.empty())
      return WAVERR_STILLPLAYING;
    // Set under the device lock, so the thread cannot miss it between testing stopping and
    // starting to wait.
    device->stopping = true;
    t.open.erase(device);
  }
  device->changed.notify_all();
  // The thread may still be delivering WOM_DONE for blocks it took off the queue. Joining it here
  // puts those calls before WOM_CLOSE and ends the thread before the device is deleted.
  device->thread.join();
  device->Notify(WOM_CLOSE, 0);
  delete device;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
  if (!IsOpen(device))
    return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR) || (!header->lpData && header->dwBufferLength))
    return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(device->lock);
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
  if (!IsOpen(device))
    return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR))
    return MMSYSERR_INVALPARAM;
  std::lock_guard<std::mutex> guard(device->lock);
  if (header->dwFlags & WHDR_INQUEUE)
    return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
  if (!IsOpen(device))
    return MMSYSERR_INVALHANDLE;
  if (!header || size < sizeof(WAVEHDR))
    return MMSYSERR_INVALPARAM;
  {
    std::lock_guard<std::mutex> guard(device->lock);
    if (!(header->dwFlags & WHDR_PREPARED))
      return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE)
      return WAVERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    // The stream and the written count advance under one lock, so a block's end matches the
    // stream's own offsets. Blocks of 1000 and 500 bytes written to a new device end at 1000 and
    // 1500.
    device->stream->Write(reinterpret_cast<const BYTE*>(header->lpData), header->dwBufferLength);
    device->written += header->dwBufferLength;
    device->queue.push_back({header, device->written});
  }
  device->changed.notify_all();
  return MMSYSERR_NOERROR;
}

// Drops the unplayed data and hands the queued blocks back, in order, on the calling thread. The
// written count is not zeroed, because the stream's consumed count jumps up to it instead of
// starting over.
MMRESULT waveOutReset(HWAVEOUT device)
{
  if (!IsOpen(device))
    return MMSYSERR_INVALHANDLE;
  std::vector<WAVEHDR*> dropped;
  {
    std::lock_guard<std::mutex> guard(device->lock);
    device->stream->Reset();
    for (const HWAVEOUT__::Queued& q : device->queue) {
      MarkDone(q.header);
      dropped.push_back(q.header);
    }
    device->queue.clear();
  }
  for (WAVEHDR* header : dropped)
    device->Notify(WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
  return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT device, LPDWORD volume)
{
  if (device && !IsOpen(device))
    return MMSYSERR_INVALHANDLE;
  if (!volume)
    return MMSYSERR_INVALPARAM;
  *volume = g_volume.load();
  return MMSYSERR_NOERROR;
}

// The volume belongs to the process: a handle is only checked for being open, and the new value
// goes to every open device.
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume)
{
  DeviceTable& t = Devices();
  // Held through the loop: waveOutClose erases a device under this lock before deleting it, so
  // none being visited can be freed.
  std::lock_guard<std::mutex> guard(t.lock);
  if (device && t.open.count(device) == 0)
    return MMSYSERR_INVALHANDLE;
  g_volume.store(volume);
  for (HWAVEOUT open : t.open) {
    std::lock_guard<std::mutex> deviceGuard(open->lock);
    open->stream->SetVolume(volume);
  }
  return MMSYSERR_NOERROR;
}
