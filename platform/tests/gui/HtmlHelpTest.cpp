// Help files open through the desktop's opener; a missing file is refused.
#include "platform/gui/HtmlHelp.h"

#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(HtmlHelp, OpensAnExistingFileWithTheShellOpenerAndRefusesAMissingOne)
{
  // The process id keeps runs at the same time apart, and leftovers of an earlier run are cleared
  // first.
  const fs::path folder = fs::temp_directory_path() / ("velmora-help-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "Help");
  const fs::path opener = folder / "opener", log = folder / "opened.txt";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << log.string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  std::ofstream(folder / "Help" / "Guide.chm") << "help";
  ::setenv("VELMORA_SHELL_OPENER", opener.c_str(), 1);

  // Windows separators follow a native folder here, and a topic is added in the call; the opener
  // must still receive the plain native path of the file.
  const std::wstring file = folder.wstring() + L"\\Help\\Guide.chm";
  EXPECT_NE(HtmlHelpW(nullptr, (file + L"::/start.htm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
  std::string opened;
  // The opener may finish after the call returns, so the log is polled for at least 200 * 20 ms =
  // 4 seconds before giving up.
  for (int i = 0; i < 200 && opened.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(log);
    std::getline(in, opened);
  }
  EXPECT_EQ(opened, (folder / "Help" / "Guide.chm").string());

  EXPECT_EQ(HtmlHelpW(nullptr, (folder.wstring() + L"\\Help\\Missing.chm").c_str(), HH_DISPLAY_TOC, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Closing opens nothing, so no window handle is expected even though the file exists.
  EXPECT_EQ(HtmlHelpW(nullptr, file.c_str(), HH_CLOSE_ALL, 0), nullptr);
  ::unsetenv("VELMORA_SHELL_OPENER");
  fs::remove_all(folder);
}

} // namespace
