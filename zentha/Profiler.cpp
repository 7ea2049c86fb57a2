/*
 * Times labelled code sections per thread and writes the figures as text. Begin pushes the label
 * on the calling thread's stack and notes a start offset; End pops the top label, so sections must
 * close in reverse order of opening, and adds the duration to that label's statistics. Calls are
 * grouped into batches, which End closes once more than one second has passed since the batch
 * began. Reset only raises a generation number that Begin compares later, while Done drops the
 * threads' records.
 */
#include "zentha/Profiler.h"

#include "platform/base/Thread.h"

namespace qelv_util {

Profiler::Stats::Stats(const CString& name, int gen) : label(name), timer(name, false)
{
  Fresh(gen);
}

// Leaves active, label and timer alone; with callsThisSecond back at 0, Begin restarts the timer
// right afterwards.
void Profiler::Stats::Fresh(int gen)
{
  avgDuration = 0.0f;
  minDuration = 3.4028235e38f;
  maxDuration = 1.1754944e-38f;
  totalDuration = 0.0f;
  startOffset = 0.0f;
  avgCallsPerSecond = 0;
  minCallsPerSecond = 0x7FFFFFFF;
  maxCallsPerSecond = -0x7FFFFFFF - 1;
  completedCalls = 0;
  completedSeconds = 0;
  callsThisSecond = 0;
  // A negative value marks a slot without a duration; DumpLabel stops at it.
  for (float& h : history)
    h = -1.0f;
  historyPos = -1;
  generation = gen;
}

Profiler& Profiler::Get()
{
  static Profiler instance;
  return instance;
}

Profiler::Profiler() = default;

Profiler::~Profiler()
{
  Done(false);
}

DWORD Profiler::CurrentThreadId()
{
  return GetCurrentThreadId();
}

bool Profiler::Init(const char* logFile)
{
  if (logFile)
    SetLogFile(logFile);
  return true;
}

void Profiler::SetLogFile(const char* file)
{
  std::scoped_lock out(m_outputLock);
  m_logger.Open(file, "w");
}

void Profiler::Log(const CString& text)
{
  std::scoped_lock out(m_outputLock);
  m_logger.Write(text);
  m_logger.Flush();
}

std::shared_ptr<Profiler::ThreadData> Profiler::ThreadDataFor(DWORD threadId)
{
  std::scoped_lock out(m_outputLock);
  // A new map entry starts as a null pointer. Callers get a shared owner, so the record outlives a
  // Done that clears the map during their Begin or End.
  std::shared_ptr<ThreadData>& slot = m_threads[threadId];
  if (!slot)
    slot = std::make_shared<ThreadData>();
  return slot;
}

void Profiler::Begin(const CString& label)
{
  const std::shared_ptr<ThreadData> td = ThreadDataFor(CurrentThreadId());
  bool reentered = false;
  {
    std::scoped_lock data(m_dataLock);
    const std::wstring key(label.GetString(), label.GetLength());
    Stats* s = nullptr;
    auto it = td->byLabel.find(key);
    if (it == td->byLabel.end()) {
      // byLabel points at objects owned through unique_ptr, so growth of this vector does not move
      // them.
      td->order.push_back(std::make_unique<Stats>(label, m_generation));
      s = td->order.back().get();
      td->byLabel.emplace(key, s);
    } else {
      s = it->second;
      reentered = s->active;
    }
    s->active = true;
    td->stack.push_back(key);
    if (s->generation < m_generation)
      s->Fresh(m_generation);
    // No calls in the batch means a new one starts, and its clock runs from this Begin.
    if (s->callsThisSecond == 0)
      s->timer.Reset();
    s->startOffset = s->timer.GetElapsedS();
  }
  // Logging under the data lock could deadlock with a DumpData that holds the output lock and
  // waits for the data lock.
  if (reentered) {
    CString text;
    text.Format(L"Profile label '%s' entered while already active!\n", label.GetString());
    Log(text);
  }
}

void Profiler::End()
{
  const std::shared_ptr<ThreadData> td = ThreadDataFor(CurrentThreadId());
  bool empty = false;
  {
    std::scoped_lock data(m_dataLock);
    if (td->stack.empty()) {
      empty = true;
    } else {
      Stats& s = *td->byLabel.at(td->stack.back());
      const float e = s.timer.GetElapsedS();
      ++s.callsThisSecond;
      // Closing batches of 30 and then 41 calls gives completedCalls 71 and completedSeconds 2, so
      // the average is 71 / 2 = 35 in integer division.
      if (e > 1.0f) {
        s.completedCalls += s.callsThisSecond;
        ++s.completedSeconds;
        s.avgCallsPerSecond = s.completedCalls / s.completedSeconds;
        s.minCallsPerSecond = std::min(s.minCallsPerSecond, s.callsThisSecond);
        s.maxCallsPerSecond = std::max(s.maxCallsPerSecond, s.callsThisSecond);
        s.callsThisSecond = 0;
      }
      const float d = e - s.startOffset;
      s.totalDuration += d;
      // A closed batch has moved into completedCalls and left callsThisSecond at 0, so no call
      // counts twice. The divisor is at least 1, since this call is already included.
      s.avgDuration = s.totalDuration / static_cast<float>(s.completedCalls + s.callsThisSecond);
      s.minDuration = std::min(s.minDuration, d);
      s.maxDuration = std::max(s.maxDuration, d);
      s.historyPos = (s.historyPos + 1) % kHistorySize;
      s.history[s.historyPos] = d;
      td->stack.pop_back();
      s.active = false;
    }
  }
  if (empty)
    Log(CString(L"End profile called with no current profile label!\n"));
}

void Profiler::DumpLabel(const Stats& s, CString& out)
{
  CString line;
  line.Format(L" -- Profiler label: '%s':\n", s.label.GetString());
  out += line;
  line.Format(L"    Call data: Avg(/s) = %d, Min(/s) = %d, Max(/s) = %d, Total = %d\n", s.avgCallsPerSecond,
              s.minCallsPerSecond, s.maxCallsPerSecond, s.completedCalls + s.callsThisSecond);
  out += line;
  line.Format(L"    Time data: Avg(s) = %.6f, Min(s) = %.6f, Max(s) = %.6f, Total(s) = %.6f\n",
              static_cast<double>(s.avgDuration), static_cast<double>(s.minDuration),
              static_cast<double>(s.maxDuration), static_cast<double>(s.totalDuration));
  out += line;
  if (s.historyPos >= 0) {
    CString history(L"    Time history:");
    // The slot after the newest is the oldest once the ring is full; if still unused, the oldest
    // is slot 0. After 3 durations historyPos is 2 and slot 3 is unused, so slots 0 to 2 are
    // printed; after 52 it is 1, and printing runs from slot 2 round to slot 1.
    const int after = (s.historyPos + 1) % kHistorySize;
    int slot = s.history[after] != -1.0f ? after : 0;
    for (int n = 0; n < kHistorySize && s.history[slot] != -1.0f; ++n) {
      if (n % 10 == 0)
        history += L"\n        ";
      line.Format(L"%.6f, ", static_cast<double>(s.history[slot]));
      history += line;
      slot = (slot + 1) % kHistorySize;
    }
    history = history.Left(history.GetLength() - 2) + L"\n";
    out += history;
  }
  out += L"\n";
}

void Profiler::DumpThread(DWORD id, const ThreadData& data)
{
  CString text;
  text.Format(L" ## Thread id: %x\n\n", id);
  if (!data.stack.empty())
    text += L" >> Warning: Dumping during active profile label - data will be inaccurate!\n";
  m_logger.Write(text);
  for (const auto& s : data.order) {
    CString label;
    DumpLabel(*s, label);
    m_logger.Write(label);
  }
}

void Profiler::DumpData(bool allThreads)
{
  std::scoped_lock out(m_outputLock);
  // The statistics are read under the data lock too (taken after the output lock, the order
  // Done uses), so a report never sees a half-updated record.
  std::scoped_lock data(m_dataLock);
  m_logger.Write(CString(allThreads ? L"\n ---- PROFILER DUMP (all threads) ---- \n\n\n"
                                    : L"\n --- PROFILER DUMP --- \n\n"));
  const DWORD self = CurrentThreadId();
  for (const auto& [id, td] : m_threads) {
    if (allThreads || id == self)
      DumpThread(id, *td);
  }
  m_logger.Flush();
}

void Profiler::Reset(bool discard)
{
  {
    std::scoped_lock data(m_dataLock);
    ++m_generation;
  }
  // Called with the data lock released, because Done takes the output lock first.
  if (discard)
    Done(false);
}

// A section open across this call loses its stack entry; its End then finds an empty stack and
// only logs a warning.
void Profiler::Done(bool dump)
{
  if (dump)
    DumpData(true);
  std::scoped_lock out(m_outputLock);
  std::scoped_lock data(m_dataLock);
  for (const auto& [id, td] : m_threads) {
    if (!td->stack.empty())
      m_logger.Write(CString(L"Profiler stack not empty at shutdown!\n"));
  }
  m_threads.clear();
  m_logger.Flush();
}

} // namespace qelv_util
