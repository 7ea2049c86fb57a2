// Test support for the chat log: a scratch folder, a clock that steps by a fixed amount on every
// reading, and a time zone set for the length of a test.
#pragma once

#include "lorvik/LogTime.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lorvik_test {

class ScratchFolder {
public:
  ScratchFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "lorvik-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("no scratch folder");
    m_path = pattern;
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& Path() const { return m_path; }
  std::wstring Wide() const { return m_path.wstring(); }
  std::wstring File(const std::string& name) const { return (m_path / name).wstring(); }

private:
  std::filesystem::path m_path;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Every reading of the log's clock returns the start and then steps `stepMs` further.
class SteppingClock {
public:
  SteppingClock(int year, int month, int day, int hour, int minute, int second, int stepMs = 250)
      : m_stepMs(stepMs)
  {
    m_start.SetFields(year, month, day, hour, minute, second);
    m_start.SetUTC(true);
    Lorvik::SetUTCClock([this] { return Now(); });
  }
  ~SteppingClock() { Lorvik::SetUTCClock(nullptr); }
  SteppingClock(const SteppingClock&) = delete;
  SteppingClock& operator=(const SteppingClock&) = delete;

  xmlbind::CDateTime Now()
  {
    const long long ms = m_readings++ * m_stepMs;
    std::tm tm{};
    tm.tm_year = m_start.Year() - 1900;
    tm.tm_mon = m_start.Month() - 1;
    tm.tm_mday = m_start.Day();
    tm.tm_hour = m_start.Hour();
    tm.tm_min = m_start.Minute();
    tm.tm_sec = m_start.Second();
    std::time_t t = timegm(&tm) + static_cast<std::time_t>(ms / 1000);
    std::tm out{};
    gmtime_r(&t, &out);
    xmlbind::CDateTime now;
    now.SetFields(out.tm_year + 1900, out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec,
                  static_cast<int>(ms % 1000) * 1000000);
    now.SetUTC(true);
    return now;
  }
  long long Readings() const { return m_readings; }

private:
  xmlbind::CDateTime m_start;
  long long m_readings = 0;
  int m_stepMs;
};

// The local time zone for the length of a test ("<+01>-1" is one hour east of UTC).
using ZoneGuard = testsupport::ZoneGuard;

} // namespace lorvik_test
