// What the project-import benchmarks share: the whole import of a file into a new project through
// the import driver (the plug-in loaded by name), and the minimum and median of a run's ratios.
#pragma once

#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "wendlo/IEImport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

namespace importbench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point from)
{
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Waits for the report that ends an import.
class EndOfImport : public ImportCallback {
public:
  void Invoke(const ImportMessage& message) override
  {
    if (!(message.flags & (importmsg_Completed | importmsg_Failed | importmsg_Stopped)))
      return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_completed = (message.flags & importmsg_Completed) != 0;
    m_changed.notify_all();
  }
  bool Wait()
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ended; });
    return m_completed;
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_ended = false;
  bool m_completed = false;
};

struct Imported {
  bool completed = false;
  int tins = 0;
  std::uint32_t triangles = 0; // of the first TIN
};

// The whole import of the file's data of the given kinds (IE_DATA bits) into a new project.
inline Imported WholeImport(const std::filesystem::path& path, EImportType type, unsigned long kinds)
{
  EndOfImport end;
  CQJ3File project;
  CIEImport import;
  Imported result;
  if (!import.ReadFromFile(&end, &project, path.wstring().c_str(), type, kinds))
    return result;
  result.completed = end.Wait();
  import.Cleanup();
  result.tins = project.NumberOfTins();
  if (result.tins > 0)
    result.triangles = project.Tin(0)->NumberOfTriangles();
  return result;
}

struct Spread {
  double min, median;
};

inline Spread MinMedian(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  if (values.empty())
    return {0, 0};
  const std::size_t n = values.size();
  return {values.front(), n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2])};
}

} // namespace importbench
