// A fresh folder of a test's own under its temporary folder (TMPDIR): "<stem>-XXXXXX" with a
// random end, so two copies of a test program never share one. Removed with what it holds when
// the object goes, unless kept (for what a failed test left there).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class TempFolder {
public:
  explicit TempFolder(const std::string& stem)
  {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / (stem + "-XXXXXX")).string();
    if (!error && ::mkdtemp(pattern.data()))
      m_path = pattern;
  }
  ~TempFolder()
  {
    std::error_code ignored;
    if (!m_path.empty() && !m_keep)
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
  void Keep() { m_keep = true; }

private:
  std::filesystem::path m_path;
  bool m_keep = false;
};

} // namespace testsupport
