// Test helpers for the position log: a fixed clock, a unit system of the test's own, a folder
// of scratch files and the bytes of a file.
#pragma once

#include "pemrin/QuantityUnits.h"
#include "platform/base/Path.h"
#include "sabrel/LogClock.h"
#include "sabrel/LogFile.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace logfile_test {

// Tuesday, June 8th, 2021, 8:45 in the morning; the counter runs at 10 MHz.
class FixedClock : public CLogClock {
public:
  LONGLONG frequency = 10'000'000;
  LONGLONG counter = 123'456'789;
  LONGLONG Frequency() const override { return frequency; }
  LONGLONG Counter() const override { return counter; }
  SYSTEMTIME LocalTime() const override
  {
    SYSTEMTIME t{};
    t.wYear = 2021;
    t.wMonth = 6;
    t.wDayOfWeek = 2;
    t.wDay = 8;
    t.wHour = 8;
    t.wMinute = 45;
    t.wSecond = 18;
    return t;
  }
};
inline constexpr const char* kFixedDate = "Tuesday, June 8th, 2021, 8:45AM";

// A unit system in metres (otherwise the defaults) that no registry holds.
class TestUnits : public CQuantityUnits {
public:
  TestUnits()
  {
    SetHorizontalDistance(hdist_Meters);
    SetVerticalDistance(vdist_Meters);
  }
  ~TestUnits() override = default;
};

inline std::string ReadBytes(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own under the temporary folder, removed with everything in it.
class ScratchFolder {
public:
  ScratchFolder()
  {
    static std::atomic<int> next{0};
    m_path = std::filesystem::temp_directory_path() /
             ("sabrel_tests_" + std::to_string(::getpid()) + "_" + std::to_string(next++));
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    // The logs a test wrote seed the playback reader's fuzz target.
    for (const auto& entry : std::filesystem::directory_iterator(m_path, ignored))
      if (entry.is_regular_file())
        testsupport::LeaveFuzzSeed("sabrel-logpos",
                                   m_path.filename().string() + "-" + entry.path().filename().string(),
                                   ReadBytes(entry.path()));
    std::filesystem::remove_all(m_path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::filesystem::path Native(const char* name) const { return m_path / name; }
  // The path as the system's code passes it.
  std::wstring Path(const char* name) const { return platform::PathFromUtf8((m_path / name).string()); }

private:
  std::filesystem::path m_path;
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts the process-wide playback state back to its starting values.
inline void ResetPlayback()
{
  CLogFile(nullptr).CloseLogFile();
  CLogFile::tickcount = 0;
  CLogFile::fix = 0;
  CLogFile::numSVs = 0;
  CLogFile::m_Northing = 0;
  CLogFile::m_Easting = 0;
  CLogFile::m_Elevation = 0;
  CLogFile::rms = 0;
  CLogFile::pdop = 0;
  CLogFile::sensorName.Empty();
}

} // namespace logfile_test
