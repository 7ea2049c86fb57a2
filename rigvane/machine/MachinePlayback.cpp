// Playback of a machine position log: its start, the playback thread that applies one record
// after the other at the recorded pace, and its end.
#include "rigvane/machine/MachinePlayback.h"

#include "rigvane/machine/PositionLogPlaybackReader.h"

#include "dovrel/sensor/SensorClock.h"
#include "platform/mfc/WinThread.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <string>

namespace {

// SimulatorPlaybackUpdate's "end playback".
constexpr DWORD kPlaybackEnd = 0xFFFFFFFF;
// How long a thread may take to stop before a destroyed playback says so.
constexpr DWORD kPlaybackStopWarningTime = 5000;

ULONGLONG JoinParameters(DWORD low, DWORD high)
{
  return (static_cast<ULONGLONG>(high) << 32) | low;
}

} // namespace

ULONGLONG PlaybackStartTime(ULONGLONG first, ULONGLONG last, ULONGLONG offset, ULONGLONG startTime)
{
  if (startTime != 0)
    return std::clamp(startTime, first, std::max(first, last));
  const ULONGLONG duration = last > first ? last - first : 0;
  return duration == 0 ? first : first + offset % duration;
}

// ---- The playback's own state ----

CMachinePlayback::~CMachinePlayback()
{
  StopThread(kPlaybackStopWarningTime);
}

void CMachinePlayback::StopThread(DWORD warnAfter)
{
  if (thread) {
    // The thread ends at its next wake-up; it never applies a record once asked to stop.
    stop.store(true);
    ::SetEvent(event);
    if (::WaitForSingleObject(thread->m_hThread, warnAfter) == WAIT_TIMEOUT) {
      Poco::Logger::get("Rigvane.Machine")
          .warning("The playback thread did not stop within %u ms; waiting for it", unsigned(warnAfter));
      ::WaitForSingleObject(thread->m_hThread, INFINITE);
    }
    delete thread;
    thread = nullptr;
  }
  if (event) {
    ::CloseHandle(event);
    event = nullptr;
  }
  stop.store(false);
}

// ---- The machine's side ----

void CMachine::SetSimulatorPlaybackFile(const CString& path, ULONGLONG offset, ULONGLONG startTime)
{
  SetSimulatorPlaybackFile(path, static_cast<DWORD>(offset), static_cast<DWORD>(offset >> 32),
                           static_cast<DWORD>(startTime), static_cast<DWORD>(startTime >> 32));
}

bool CMachine::PlaybackThreadRunning() const
{
  return m_playback && m_playback->thread &&
         ::WaitForSingleObject(m_playback->thread->m_hThread, 0) == WAIT_TIMEOUT;
}

bool CMachine::BeginSimulatorPlayback()
{
  if (PlaybackThreadRunning())
    return false;
  // Read-only, and no writer while it plays; a playback that cannot open its log ends.
  auto file = std::make_unique<CMachinePositionLogFile>();
  if (m_simulatorPlaybackFile.IsEmpty() ||
      !file->Open(m_simulatorPlaybackFile, CFile::modeRead | CFile::shareDenyWrite)) {
    EndSimulatorPlayback();
    return false;
  }
  return BeginSimulatorPlayback(CPositionLogPlaybackReader::Over(std::move(file), this));
}

bool CMachine::BeginSimulatorPlayback(std::unique_ptr<CMachinePlaybackLog> log)
{
  if (PlaybackThreadRunning())
    return false;
  if (!m_playback) {
    auto playback = std::make_unique<CMachinePlayback>();
    m_playback = playback.get();
    m_ownedComponents.push_back(std::move(playback));
  }
  CMachinePlayback& playback = *m_playback;
  // A thread that ended by itself at the end of its log goes before a new one starts.
  playback.StopThread(m_timing.StopWarningTime);
  playback.log = std::move(log);

  mblog_Position first;
  mblog_Position last;
  CMachinePlaybackLog* reader = playback.log.get();
  if (!reader || !reader->SeekToFirstPosition() || !reader->ReadPosition(first) ||
      !reader->SeekToLastPosition() || !reader->ReadPosition(last)) {
    EndSimulatorPlayback();
    return false;
  }
  playback.logStart = reader->StartTime();
  playback.offset = JoinParameters(m_simulatorPlaybackParameters[0], m_simulatorPlaybackParameters[1]);
  playback.startTime = JoinParameters(m_simulatorPlaybackParameters[2], m_simulatorPlaybackParameters[3]);
  playback.lastRecordTime = last.time;
  const ULONGLONG start = PlaybackStartTime(first.time, last.time, playback.offset, playback.startTime);
  if (!reader->SeekToPosition(start)) {
    EndSimulatorPlayback();
    return false;
  }
  playback.record = mblog_Position{};
  playback.lastOffset = 0;
  // Signalled: the thread's first pass reads the first record to play.
  playback.event = ::CreateEventW(nullptr, FALSE, TRUE, nullptr);
  m_playbackMode.store(true);
  CWinThread* thread = playback.event ? AfxBeginThread(&CMachine::PlaybackThreadProc, this,
                                                       THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED, nullptr)
                                      : nullptr;
  if (!thread) {
    EndSimulatorPlayback();
    return false;
  }
  thread->m_bAutoDelete = FALSE;
  playback.thread = thread;
  thread->ResumeThread();
  return true;
}

void CMachine::EndSimulatorPlayback()
{
  if (m_playback) {
    m_playback->StopThread(m_timing.StopWarningTime);
    m_playback->log.reset();
  }
  m_simulatorPlaybackFile.Empty();
  m_playbackMode.store(false);
}

const mblog_Position& CMachine::PlaybackRecord() const
{
  static const mblog_Position none{};
  return m_playback ? m_playback->record : none;
}

UINT CMachine::PlaybackThreadProc(void* machine)
{
  static_cast<CMachine*>(machine)->RunPlaybackThread();
  return 0;
}

void CMachine::RunPlaybackThread()
{
  CMachinePlayback& playback = *m_playback;
  const CSensorClock* clock = m_clock.load();
  if (!clock)
    clock = &CSensorClock::System();
  DWORD wait = INFINITE;
  for (;;) {
    const DWORD result = clock->Wait(playback.event, wait);
    if (playback.stop.load() || (result != WAIT_OBJECT_0 && result != WAIT_TIMEOUT))
      break;
    wait = SimulatorPlaybackUpdate(result == WAIT_OBJECT_0);
    if (wait == kPlaybackEnd)
      break;
  }
  m_playbackMode.store(false);
}

DWORD CMachine::SimulatorPlaybackUpdate(bool restart)
{
  CMachinePlayback& playback = *m_playback;
  CMachinePlaybackLog& log = *playback.log;
  if (restart) {
    // Shown at once.
    if (!log.ReadPosition(playback.record))
      return kPlaybackEnd;
    playback.lastOffset = static_cast<DWORD>(playback.record.time - playback.logStart);
    return 0;
  }

  {
    // The event thread reads the pose between its passes: a record lands within none.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    if (playback.stop.load())
      return kPlaybackEnd;
    OnSimulatorPlaybackUpdate();
  }

  mblog_Position next;
  if (log.ReadPosition(next)) {
    playback.record = next;
    const DWORD offset = static_cast<DWORD>(next.time - playback.logStart);
    // The recorded time between the two records; a record out of time order shows at once.
    const DWORD gap = offset >= playback.lastOffset ? offset - playback.lastOffset : 0;
    playback.lastOffset = offset;
    return gap;
  }

  // The end of the log: playback starts over where it began. A log whose records carry one
  // time has nothing to loop over and ends with its record shown.
  if (playback.record.time <= playback.logStart)
    return kPlaybackEnd;
  const ULONGLONG target =
      PlaybackStartTime(playback.logStart, playback.record.time, playback.offset, playback.startTime);
  if (!log.SeekToPosition(target) || !log.ReadPosition(playback.record))
    return kPlaybackEnd;
  playback.lastOffset = static_cast<DWORD>(playback.record.time - playback.logStart);
  // The first record of the new round follows the last one at once.
  return 0;
}
