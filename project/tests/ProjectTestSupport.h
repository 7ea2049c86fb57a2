// Test helpers of the design files: a private temporary folder (also holding the registry file),
// whole-file reads and writes, and a file-size limit that cuts writes short.
#pragma once

#include "platform/base/CodePage.h"
#include "platform/base/String.h"
#include "testsupport/FileSizeLimit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace project_test {

using Bytes = std::vector<std::uint8_t>;

class TempFolder {
public:
  TempFolder()
  {
    // mkdtemp overwrites the X's in place with a unique suffix, so it needs this writable string
    // and not a literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "project-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    // The old value is copied into a string because the setenv below may invalidate the pointer
    // that getenv returned.
    if (const char* old = std::getenv("VELMORA_REGISTRY_FILE"))
      savedRegistry_ = old;
    setenv("VELMORA_REGISTRY_FILE", (path_ + "/registry.dat").c_str(), 1);
  }
  ~TempFolder()
  {
    // VELMORA_FUZZ_SEEDS names a folder that collects every design file the tests wrote, to seed
    // the readers' fuzz targets.
    if (const char* seeds = std::getenv("VELMORA_FUZZ_SEEDS")) {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(path_, ignored)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 is a prefix test, so names such as registry.dat.tmp are left out
        // too.
        if (name.rfind("registry.dat", 0) != 0 && entry.is_regular_file())
          std::filesystem::copy_file(entry.path(),
                                     std::filesystem::path(seeds) / (std::to_string(++seedCounter()) + "-" + name),
                                     std::filesystem::copy_options::overwrite_existing, ignored);
      }
    }
    // A variable that was not set is removed again rather than left empty. The environment belongs
    // to the whole process, so nested folders must end in reverse order, as scopes do.
    if (savedRegistry_)
      setenv("VELMORA_REGISTRY_FILE", savedRegistry_->c_str(), 1);
    else
      unsetenv("VELMORA_REGISTRY_FILE");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the same folder a second time and restore the environment twice.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string Native(const std::string& name) const { return path_ + "/" + name; }
  CString File(const std::string& name) const { return platform::FromUtf8(Native(name)); }
  // Every name in the folder but the registry's, sorted.
  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("registry.dat", 0) != 0)
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  // One counter serves the folders of the whole test process, so equal names stay apart: two tests
  // that write a.pt3 give 1-a.pt3 and 2-a.pt3.
  static int& seedCounter()
  {
    static int counter = 0;
    return counter;
  }

  std::string path_;
  std::optional<std::string> savedRegistry_;
};

// A file that does not open gives an empty result, the same as an empty file.
inline Bytes ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any earlier content. A failed write is not reported to the caller.
inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using testsupport::FileSizeLimit;

} // namespace project_test
