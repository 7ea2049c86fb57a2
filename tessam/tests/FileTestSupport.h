// A test fixture with a scratch folder of its own, removed after the test, and whole-file reads
// and writes of raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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
  void TearDown() override { fs::remove_all(dir_); }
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
};

} // namespace filetest
