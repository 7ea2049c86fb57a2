#include "pemrin/AudioPlayer.h"

#include "pemrin/AudioToneGenerator.h"

#include "platform/audio/MmSystem.h"
#include "platform/base/Module.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <cstring>

namespace {

WAVEFORMATEX OutputFormat()
{
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = AudioToneGenerator::Channels;
  format.nSamplesPerSec = AudioToneGenerator::SampleRate;
  format.wBitsPerSample = AudioToneGenerator::BitsPerSample;
  format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  format.cbSize = 0;
  return format;
}

} // namespace

AudioPlayer::AudioPlayer()
{
  Setup();
  m_generator = std::make_unique<AudioToneGenerator>();
  waveOutGetVolume(nullptr, &m_waveOutVolume);
}

AudioPlayer::~AudioPlayer()
{
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_wavs.clear();
  }
  close();
  resetVolumes();
  for (HANDLE& event : m_events) {
    if (event)
      ::CloseHandle(event);
    event = nullptr;
  }
}

void AudioPlayer::Setup()
{
  for (HANDLE& event : m_events)
    event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void AudioPlayer::resetVolumes()
{
  waveOutSetVolume(nullptr, m_waveOutVolume);
}

// Two seconds of output in total, cut into blocks of 40 ms.
void AudioPlayer::SetupBuffers()
{
  const size_t perSecond = static_cast<size_t>(AudioToneGenerator::Channels) * AudioToneGenerator::BitsPerSample *
                           AudioToneGenerator::SampleRate;
  m_totalBytes = (perSecond + 39) / 40;
  m_blockBytes = (perSecond + 39) / 200;
  m_blockCount = static_cast<int>(m_totalBytes / m_blockBytes);
}

void AudioPlayer::allocateBlocks()
{
  m_blockData.assign(static_cast<size_t>(m_blockCount) * m_blockBytes, 0);
  m_headers = std::make_unique<WAVEHDR[]>(static_cast<size_t>(m_blockCount));
  for (int i = 0; i < m_blockCount; ++i) {
    m_headers[i] = WAVEHDR{};
    m_headers[i].lpData = m_blockData.data() + static_cast<size_t>(i) * m_blockBytes;
  }
  std::lock_guard<std::mutex> guard(m_blockLock);
  m_freeBlocks = m_blockCount;
  m_nextBlock = 0;
}

void AudioPlayer::FreeBuffers()
{
  if (m_headers && m_device)
    for (int i = 0; i < m_blockCount; ++i)
      if (m_headers[i].dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(m_device, &m_headers[i], sizeof(WAVEHDR));
  m_headers.reset();
  m_blockData.clear();
  m_blockData.shrink_to_fit();
  std::lock_guard<std::mutex> guard(m_blockLock);
  m_freeBlocks = 0;
  m_nextBlock = 0;
}

bool AudioPlayer::open()
{
  std::lock_guard<std::mutex> guard(m_openLock);
  if (m_open || m_closed)
    return m_open;
  SetupBuffers();
  allocateBlocks();
  const WAVEFORMATEX format = OutputFormat();
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&AudioPlayer::waveOutProc),
                  reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    FreeBuffers();
    return false;
  }
  m_device = device;
  m_thread = std::thread([this] { AudioPlayerEventThread(); });
  m_open = true;
  return true;
}

void AudioPlayer::close()
{
  std::lock_guard<std::mutex> guard(m_openLock);
  if (!m_open)
    return;
  // The worker ends after the step in progress (a sound that is playing plays to its end)
  // and closes the device itself.
  ::SetEvent(m_events[StopThread]);
  m_thread.join();
  for (HANDLE& event : m_events) {
    ::CloseHandle(event);
    event = nullptr;
  }
  m_closed = true;
  FreeBuffers();
  m_generator->Reset();
  {
    std::lock_guard<std::mutex> queueGuard(m_queueLock);
    m_wavs.clear();
  }
  m_tonePlaying = false;
  m_open = false;
}

void AudioPlayer::Signal(Event event)
{
  if (m_open && m_events[event])
    ::SetEvent(m_events[event]);
}

void AudioPlayer::playTone(AudibleGuidance::Tones tone)
{
  if (m_generator->CurrentTone() == tone)
    return;
  // The tone changes before the flush, so that the worker cannot refill the device with the
  // old tone between the two.
  m_generator->SetCurrentTone(tone);
  Signal(ResetOutput);
}

void AudioPlayer::start()
{
  Signal(StartTone);
}

void AudioPlayer::stop()
{
  Signal(StopTone);
}

void AudioPlayer::resetAudio()
{
  Signal(ResetOutput);
}

void AudioPlayer::reset()
{
  m_generator->Reset();
}

void AudioPlayer::playWavs(const std::list<std::wstring>& names)
{
  {
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_wavs.insert(m_wavs.end(), names.begin(), names.end());
  }
  Signal(PlayWavs);
}

void AudioPlayer::Silence()
{
  std::lock_guard<std::mutex> guard(m_queueLock);
  m_wavs.clear();
}

size_t AudioPlayer::bytesFree() const
{
  std::lock_guard<std::mutex> guard(m_blockLock);
  return static_cast<size_t>(m_freeBlocks) * m_blockBytes;
}

void AudioPlayer::setResourceModule(const wchar_t* name)
{
  std::lock_guard<std::mutex> guard(m_queueLock);
  m_resourceModule = name ? name : L"";
  m_moduleChanged = true;
}

void AudioPlayer::waveOutProc(HWAVEOUT__*, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
  if (message != WOM_DONE)
    return;
  auto* self = reinterpret_cast<AudioPlayer*>(instance);
  std::lock_guard<std::mutex> guard(self->m_blockLock);
  self->m_freeBlocks = std::min(self->m_freeBlocks + 1, self->m_blockCount);
}

// Fills free blocks with the next bytes and hands them to the device; returns the bytes taken.
size_t AudioPlayer::WriteAudio(HWAVEOUT__* device, const uint8_t* bytes, size_t length)
{
  size_t taken = 0;
  while (taken < length) {
    {
      // The block is taken before it is written, so that its return (which may come at once)
      // is counted after it.
      std::lock_guard<std::mutex> guard(m_blockLock);
      if (m_freeBlocks <= 0)
        break;
      --m_freeBlocks;
    }
    WAVEHDR& header = m_headers[m_nextBlock];
    if (header.dwFlags & WHDR_PREPARED)
      waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR));
    const size_t n = std::min(m_blockBytes, length - taken);
    std::memcpy(header.lpData, bytes + taken, n);
    header.dwBufferLength = static_cast<DWORD>(n);
    header.dwFlags = 0;
    if (waveOutPrepareHeader(device, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
        waveOutWrite(device, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
      std::lock_guard<std::mutex> guard(m_blockLock);
      ++m_freeBlocks;
      break;
    }
    m_nextBlock = (m_nextBlock + 1) % m_blockCount;
    taken += n;
  }
  return taken;
}

HMODULE AudioPlayer::SoundModule()
{
  std::lock_guard<std::mutex> guard(m_queueLock);
  return SoundModuleLocked();
}

HMODULE AudioPlayer::SoundModuleLocked()
{
  m_moduleChanged = false;
  if (m_resourceModule.empty())
    return platform::ModuleOfAddress(reinterpret_cast<const void*>(&AudioPlayer::waveOutProc));
  return AfxGetResourceHandle();
}

// Plays the queued names in order, each to its end; others may append between two names. Names
// appended after a change of the resource module come from the new module, even while the
// batch before them is still playing.
void AudioPlayer::PlayQueuedWavs(HMODULE& module)
{
  std::unique_lock<std::mutex> guard(m_queueLock);
  while (!m_wavs.empty()) {
    if (m_moduleChanged)
      module = SoundModuleLocked();
    const std::wstring name = m_wavs.front();
    ::PlaySoundW(name.c_str(), module, SND_RESOURCE | SND_SYNC | SND_NOSTOP);
    if (!m_wavs.empty())
      m_wavs.pop_front();
    guard.unlock();
    guard.lock();
  }
}

void AudioPlayer::AudioPlayerEventThread()
{
  m_generator->ClearQueue();
  HMODULE module = SoundModule();
  std::vector<uint8_t> inProgress;
  size_t written = 0;
  bool hasBuffer = false;
  bool playing = false;
  auto flush = [&] {
    waveOutReset(m_device);
    m_generator->ClearQueue();
    hasBuffer = false;
    written = 0;
  };
  for (;;) {
    const DWORD woken = ::WaitForMultipleObjects(EventCount, m_events, FALSE, playing ? 10 : INFINITE);
    if (woken == WAIT_OBJECT_0 + StopThread || woken == WAIT_FAILED)
      break;
    switch (static_cast<int>(woken - WAIT_OBJECT_0)) {
    case StopTone:
      flush();
      playing = false;
      break;
    case StartTone:
      flush();
      playing = true;
      break;
    case ResetOutput:
      flush();
      break;
    case PlayWavs: {
      // The wake-up has cleared the event already. Clearing it again once the queue ran dry
      // would lose the signal of names appended just after the last look at the queue: they
      // would wait for the next announcement. A signal that comes during the drain only wakes
      // the loop once more.
      waveOutReset(m_device);
      bool changed;
      {
        std::lock_guard<std::mutex> guard(m_queueLock);
        changed = m_moduleChanged;
      }
      if (changed)
        module = SoundModule();
      PlayQueuedWavs(module);
      break;
    }
    default:
      break;
    }
    m_tonePlaying = playing;
    if (playing && !m_generator->IsCurrentToneMuted()) {
      if (!hasBuffer) {
        hasBuffer = m_generator->TakeBuffer(inProgress);
        written = 0;
      }
      if (hasBuffer) {
        written += WriteAudio(m_device, inProgress.data() + written, inProgress.size() - written);
        if (written >= inProgress.size())
          hasBuffer = false;
      }
    }
  }
  waveOutReset(m_device);
  FreeBuffers();
  waveOutClose(m_device);
  m_device = nullptr;
}
