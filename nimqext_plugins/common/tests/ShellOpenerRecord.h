// What a report's Open and Explore links hand the shell, recorded: while the record lives, the
// shell's opener (VELMORA_SHELL_OPENER) is a script that appends each argument it is given as one
// line to a file in the given folder.
#pragma once

#include "testsupport/WaitFor.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace plugintest {

class ShellOpenerRecord {
public:
  explicit ShellOpenerRecord(const std::filesystem::path& folder) : m_record(folder / "opened.txt")
  {
    const std::filesystem::path opener = folder / "opener";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << m_record.string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("VELMORA_SHELL_OPENER", opener.c_str(), 1);
  }
  ~ShellOpenerRecord() { ::unsetenv("VELMORA_SHELL_OPENER"); }
  ShellOpenerRecord(const ShellOpenerRecord&) = delete;
  ShellOpenerRecord& operator=(const ShellOpenerRecord&) = delete;

  // Every argument the shell was handed so far, one a line.
  std::string Opened() const
  {
    std::ifstream in(m_record);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Waits until at least `lines` were handed over (the opener runs as a process of its own).
  bool WaitForLines(std::size_t lines) const
  {
    return testsupport::WaitFor(
        [&] {
          const std::string text = Opened();
          return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
        },
        std::chrono::seconds(20));
  }

private:
  std::filesystem::path m_record;
};

} // namespace plugintest
