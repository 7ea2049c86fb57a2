// Test helpers: a private temporary folder that stands in for the user's configuration folder
// while a test runs, and small file helpers.
#pragma once

#include "platform/base/CodePage.h"
#include "platform/base/String.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

namespace pemrin_test {

// Gives a test a fresh folder and points XDG_CONFIG_HOME at it for the object's lifetime. The
// destructor puts the earlier value back, or removes the variable if there was none, then deletes
// the folder with its contents. The variable belongs to the whole process, so overlapping objects
// must end in reverse order of creation.
class TempUserFolder {
public:
  TempUserFolder()
  {
    // mkdtemp writes the final name over the X characters, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "pemrin-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    if (const char* old = std::getenv("XDG_CONFIG_HOME"))
      saved_ = old;
    setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
  }
  ~TempUserFolder()
  {
    if (saved_)
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    // The error_code overload keeps a failed delete from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempUserFolder(const TempUserFolder&) = delete;
  TempUserFolder& operator=(const TempUserFolder&) = delete;

  const std::string& Path() const { return path_; }
  CString File(const std::string& name) const { return platform::FromUtf8(path_ + "/" + name); }

private:
  std::string path_;
  std::optional<std::string> saved_;
};

inline std::string ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

} // namespace pemrin_test
