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
#include <system_error>

namespace testsupport {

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
