// A test fixture with a scratch folder of its own, removed after the test, and whole-file reads
// and writes of raw bytes.
#pragma once

#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace filetest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class ScratchFolderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("tessam_" + std::string(test->test_suite_name()) + "_" +
                                        std::to_string(::getpid()) + "_" + test->name());
    fs::create_directories(dir_);
  }
  void TearDown() override
  {
    LeaveFuzzSeeds();
    fs::remove_all(dir_);
  }
  std::wstring Path(const std::string& name) const { return (dir_ / name).wstring(); }
  static Bytes Load(const fs::path& path)
  {
    std::ifstream in{path, std::ios::binary};
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void Save(const fs::path& path, const Bytes& bytes)
  {
    std::ofstream out{path, std::ios::binary};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  fs::path dir_;

private:
  // The grid, plane and TIN files a test wrote seed their readers' fuzz targets; the grid target
  // takes a first byte that picks the plain (odd) or the elevation grid's reader.
  void LeaveFuzzSeeds() const
  {
    if (!std::getenv("VELMORA_FUZZ_SEEDS"))
      return;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir_, ignored)) {
      if (!entry.is_regular_file(ignored))
        continue;
      const std::string extension = entry.path().extension().string();
      const std::string name = dir_.filename().string() + "-" + entry.path().filename().string();
      const Bytes bytes = Load(entry.path());
      const std::string text(bytes.begin(), bytes.end());
      if (extension == ".gd3") {
        testsupport::LeaveFuzzSeed("tessam-gd3", "plain-" + name, '\x01' + text);
        testsupport::LeaveFuzzSeed("tessam-gd3", "elevation-" + name, '\x00' + text);
      } else if (extension == ".pl3") {
        testsupport::LeaveFuzzSeed("tessam-pl3", name, text);
      } else if (extension == ".tn3" || extension == ".cf3") {
        testsupport::LeaveFuzzSeed("tessam-tn3", name, text);
      }
    }
  }
};

} // namespace filetest
