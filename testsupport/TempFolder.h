// A fresh folder of a test's own under its temporary folder (TMPDIR): "<stem>-XXXXXX" with a
// random end, so two copies of a test program never share one. Removed with what it holds when
// the object goes; one made to be kept for a failed test stays when the test has failed by then
// (for what the test left there), and its path is said.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace testsupport {

// A memory-backed folder that every user may enter ("/dev/shm") when the machine has one, else
// "/tmp": for the folders of tests whose files sync on every change (a database's journal), since
// a disk's sync takes milliseconds and the syncs are not what those tests check. The folder made
// in it stays the test's own (a random name, removed by the test).
inline std::string SyncFreeTempRoot()
{
  const char* memory = "/dev/shm";
  struct stat st {};
  const bool inMemory = ::stat(memory, &st) == 0 && S_ISDIR(st.st_mode) && ::access(memory, W_OK | X_OK) == 0;
  return inMemory ? memory : "/tmp";
}

class TempFolder {
public:
  enum class OnFailure { Remove, Keep };

  explicit TempFolder(const std::string& stem, OnFailure onFailure = OnFailure::Remove)
      : m_onFailure(onFailure)
  {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (stem + "-XXXXXX")).string();
    if (!error && ::mkdtemp(pattern.data()))
      m_path = pattern;
  }
  ~TempFolder()
  {
    if (m_path.empty())
      return;
    if (m_onFailure == OnFailure::Keep && ::testing::Test::HasFailure()) {
      std::cerr << "kept for the failed test: " << m_path.string() << "\n";
      return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool Made() const { return !m_path.empty(); }
  const std::filesystem::path& Path() const { return m_path; }
  // The random end of its name (letters and digits): a name of its own, for a session.
  std::string Tag() const
  {
    const std::string name = m_path.filename().string();
    return name.substr(name.size() < 6 ? 0 : name.size() - 6);
  }

private:
  std::filesystem::path m_path;
  OnFailure m_onFailure;
};

} // namespace testsupport
