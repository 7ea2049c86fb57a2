// The process-wide collector of timing statistics for named code sections, per thread, with a
// text report written through a `FileLogger`.
//
// `Begin(label)` / `End()` enter and leave a section on the calling thread (sections nest).
// Per label and thread the profiler keeps call counts per second, durations (average, minimum,
// maximum, total) and the last 50 durations.
//
// Locks: the output lock guards the thread map, the log file and the report; the data lock
// guards the statistics. Where both are held the output lock is taken first; Begin and End look
// their thread's data up before taking the data lock and write warnings after releasing it.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "zentha/FileLogger.h"
#include "zentha/Timer.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qelv_util {

class Profiler {
public:
  static constexpr int kHistorySize = 50;

  // The single instance, made on the first call and destroyed at process exit.
  static Profiler& Get();
  ~Profiler();
  Profiler(const Profiler&) = delete;
  Profiler& operator=(const Profiler&) = delete;

  // Opens the report file when one is named; true.
  bool Init(const char* logFile);
  void SetLogFile(const char* file);

  void Begin(const CString& label);
  void End();
  // Writes the report of every thread, or of the calling thread only.
  void DumpData(bool allThreads);
  // All statistics start afresh at their next Begin; with discard, also Done(false).
  void Reset(bool discard);
  // With dump, first DumpData(true); then forgets every thread's data, warning about threads
  // that are still inside a section.
  void Done(bool dump);

private:
  struct Stats {
    float avgDuration = 0.0f;
    float minDuration = 3.4028235e38f;
    float maxDuration = 1.1754944e-38f;
    float totalDuration = 0.0f;
    float startOffset = 0.0f;
    int avgCallsPerSecond = 0;
    int minCallsPerSecond = 0x7FFFFFFF;
    int maxCallsPerSecond = -0x7FFFFFFF - 1;
    int completedCalls = 0;
    int completedSeconds = 0;
    int callsThisSecond = 0;
    float history[kHistorySize];
    int historyPos = -1;
    bool active = false;
    int generation = 0;
    CString label;
    HiResTimer timer;

    Stats(const CString& name, int gen);
    void Fresh(int gen);
  };
  struct ThreadData {
    std::map<std::wstring, Stats*> byLabel;
    std::vector<std::unique_ptr<Stats>> order; // creation order
    std::vector<std::wstring> stack;
  };

  Profiler();
  std::shared_ptr<ThreadData> ThreadDataFor(DWORD threadId);
  void Log(const CString& text);
  void DumpThread(DWORD id, const ThreadData& data);
  static void DumpLabel(const Stats& s, CString& out);
  static DWORD CurrentThreadId();

  std::recursive_mutex m_outputLock;
  std::recursive_mutex m_dataLock;
  std::map<DWORD, std::shared_ptr<ThreadData>> m_threads;
  int m_generation = 0;
  FileLogger m_logger;
};

} // namespace qelv_util
