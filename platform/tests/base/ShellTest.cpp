/*
 * Runs the shell calls against a scratch folder made fresh for each test: looking up special
 * folders, building folder chains, starting programs and handing documents to a desktop opener.
 * The launched programs are small shell scripts that write what they received into a text file,
 * which the test then polls, as a script may still be running when the launch call returns.
 * Environment variables steer the lookups, and an Environment object puts them back at the end of
 * its test.
 */
#include "platform/base/Shell.h"

#include "platform/base/Handle.h"
#include "platform/base/Process.h"
#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Widens char by char without decoding, so it is right for ASCII text only, which the scratch
// paths and names here are.
std::wstring Wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

// Polls up to 500 times with 10 ms pauses, about five seconds, and takes the text as complete once
// it ends in a newline. A script must therefore write its newline last. On timeout the result is
// empty, which fails the caller's comparison.
std::string ReadWhenWritten(const std::string& path)
{
  for (int i = 0; i < 500; ++i) {
    // Opened anew in each round: a file that does not exist yet just reads as empty and is tried
    // again.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (!text.str().empty() && text.str().back() == '\n')
      return text.str();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

void WriteScript(const std::string& path, const std::string& body)
{
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before it is made executable and started.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  ::chmod(path.c_str(), 0755);
}

// Saves and restores environment variables a test changes.
class Environment {
public:
  void Set(const char* name, const std::string& value)
  {
    // Must come before the change, or the test's own value would be saved as the old one.
    Remember(name);
    ::setenv(name, value.c_str(), 1);
  }
  void Unset(const char* name)
  {
    Remember(name);
    ::unsetenv(name);
  }
  // Puts each saved variable back; one that was not set before is removed again, not left empty.
  ~Environment()
  {
    for (const auto& [name, value] : saved_)
      value ? (void)::setenv(name.c_str(), value->c_str(), 1) : (void)::unsetenv(name.c_str());
  }

private:
  void Remember(const char* name)
  {
    // Only the first value seen is the original. A second change of the same variable must not
    // overwrite it.
    for (const auto& entry : saved_)
      if (entry.first == name)
        return;
    // Copied into a string, since a later setenv may invalidate the pointer getenv returns.
    const char* value = std::getenv(name);
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class ShellTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp replaces the X's in place, so the template has to be a writable array.
    char templ[] = "/tmp/velmora-shell-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    folder_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

} // namespace

TEST_F(ShellTest, SpecialFoldersAreTheUsersDesktopFolders)
{
  Environment env;
  const std::string home = folder_ + "/home";
  env.Set("HOME", home);
  env.Set("XDG_CONFIG_HOME", folder_ + "/config");
  // With these two unset, the lookups must fall back to .local/share and .cache below HOME.
  env.Unset("XDG_DATA_HOME");
  env.Unset("XDG_CACHE_HOME");
  env.Set("VELMORA_INSTALL_PREFIX", "/opt/velmora");
  std::filesystem::create_directories(folder_ + "/config");
  // Only the documents folder is named here, with $HOME to be expanded; the desktop folder has no
  // entry and falls back to its default name, Desktop.
  std::ofstream(folder_ + "/config/user-dirs.dirs")
      << "# user folders\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  struct Case {
    int csidl;
    std::string folder;
    bool alwaysPresent; // exists on every Windows, so made on first use
  };
  // The order matters: the local application data case creates folders below home, so home itself
  // already exists when CSIDL_PROFILE is reached.
  const Case cases[] = {
      {CSIDL_APPDATA, folder_ + "/config", true},
      {CSIDL_LOCAL_APPDATA, home + "/.local/share", true},
      {CSIDL_COMMON_APPDATA, home + "/.local/share/velmora/ProgramData", true},
      {CSIDL_INTERNET_CACHE, home + "/.cache", true},
      {CSIDL_PERSONAL, home + "/Dokumente", false},
      {CSIDL_DESKTOPDIRECTORY, home + "/Desktop", false},
      {CSIDL_PROFILE, home, false},
      {CSIDL_PROGRAM_FILES, "/opt/velmora", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csidl);
    // Filled beforehand to show that a failed lookup clears the buffer.
    wchar_t path[MAX_PATH] = L"old";
    if (!c.alwaysPresent && !std::filesystem::exists(c.folder)) {
      EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL);
      EXPECT_STREQ(path, L"");
      // CSIDL_FLAG_DONT_VERIFY names the folder though it is missing; CSIDL_FLAG_CREATE below
      // makes it.
      EXPECT_EQ(
          SHGetFolderPathW(nullptr, c.csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_DEFAULT, path),
          S_OK);
      EXPECT_EQ(std::wstring(path), Wide(c.folder));
      if (c.csidl == CSIDL_PROGRAM_FILES)
        continue; // never created by a test
      EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
                S_OK);
    }
    EXPECT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_DEFAULT, path), S_OK);
    EXPECT_EQ(std::wstring(path), Wide(c.folder));
    EXPECT_TRUE(std::filesystem::is_directory(c.folder));
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, c.csidl, FALSE));
  }
  wchar_t path[MAX_PATH];
  // An unsupported folder id gives E_INVALIDARG, unlike a known folder that is missing, which
  // gives E_FAIL.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, 0, path), E_INVALIDARG);
}

TEST_F(ShellTest, CreateDirectoryExBuildsTheWholeChain)
{
  std::ofstream(folder_ + "/file") << "x";
  struct Case {
    std::wstring path;
    int result;
  };
  // The cases run in order on one folder: the first creates a\b\c, so the same path then already
  // exists. A file at the end of the path and a file in the middle of it give different codes.
  const Case cases[] = {
      {Wide(folder_) + L"\\a\\b\\c", ERROR_SUCCESS},
      {Wide(folder_) + L"\\a\\b\\c", ERROR_ALREADY_EXISTS},
      {Wide(folder_) + L"/a", ERROR_ALREADY_EXISTS},
      {Wide(folder_) + L"\\file", ERROR_FILE_EXISTS},
      {Wide(folder_) + L"\\file\\below", ERROR_PATH_NOT_FOUND},
      {L"relative\\folder", ERROR_BAD_PATHNAME},
      {L"", ERROR_BAD_PATHNAME},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, c.path.c_str(), nullptr), c.result)
        << std::string(c.path.begin(), c.path.end());
  EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/a/b/c"));
}

TEST_F(ShellTest, OpenStartsProgramsDirectlyWithLiteralParameters)
{
  const std::string script = folder_ + "/tool";
  WriteScript(script, "printf '%s|' \"$@\" > args.txt\npwd >> args.txt\nexit 5\n");
  // Quotes group words, but no shell expands the rest: the script gets four parameters, a, then b
  // c, then $HOME;x and `id` as plain text.
  const INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, L"open", Wide(script).c_str(), L"a \"b c\" $HOME;x `id`", Wide(folder_).c_str(), SW_SHOW));
  EXPECT_GT(result, 32);
  EXPECT_EQ(ReadWhenWritten(folder_ + "/args.txt"), "a|b c|$HOME;x|`id`|" + folder_ + "\n");

  // The extended form hands out the started program.
  std::filesystem::remove(folder_ + "/args.txt");
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"open";
  info.lpFile = L"tool"; // relative to the folder
  info.lpDirectory = Wide(folder_).c_str();
  std::wstring folderWide = Wide(folder_);
  info.lpDirectory = folderWide.c_str();
  info.nShow = SW_HIDE;
  ASSERT_TRUE(ShellExecuteExW(&info));
  EXPECT_GT(reinterpret_cast<INT_PTR>(info.hInstApp), 32);
  ASSERT_NE(info.hProcess, nullptr);
  // Waits up to about five seconds. A program still running leaves STILL_ACTIVE here and fails the
  // check for the script's exit code 5.
  DWORD code = STILL_ACTIVE;
  for (int i = 0; i < 500 && GetExitCodeProcess(info.hProcess, &code) && code == STILL_ACTIVE; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(code, 5u);
  CloseHandle(info.hProcess);
}

TEST_F(ShellTest, DocumentsFoldersAndAddressesGoToTheDesktopOpener)
{
  Environment env;
  const std::string opener = folder_ + "/opener";
  const std::string log = folder_ + "/opened.txt";
  // The script appends, so an unwanted second launch could show up as an extra line.
  WriteScript(opener, "printf '%s\\n' \"$*\" >> '" + log + "'\n");
  env.Set("VELMORA_SHELL_OPENER", opener);
  std::ofstream(folder_ + "/report.txt") << "text";
  std::filesystem::create_directories(folder_ + "/Jobs");

  struct Case {
    const wchar_t* verb;
    std::wstring file;
    std::string opened;
  };
  // The first file is found despite its different letter case, and the address must arrive
  // unchanged, with its space and $(id) intact.
  const Case cases[] = {
      {L"open", Wide(folder_) + L"\\REPORT.TXT", folder_ + "/report.txt"},
      {nullptr, Wide(folder_) + L"\\Jobs", folder_ + "/Jobs"},
      {L"explore", Wide(folder_) + L"\\Jobs", folder_ + "/Jobs"},
      {L"open", L"https://example.invalid/a b?x=1&y=$(id)", "https://example.invalid/a b?x=1&y=$(id)"},
  };
  for (const Case& c : cases) {
    // Without this, the previous case's line could be read as this one's answer.
    std::filesystem::remove(log);
    const INT_PTR result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, c.verb, c.file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    EXPECT_GT(result, 32);
    EXPECT_EQ(ReadWhenWritten(log), c.opened + "\n");
  }

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  const std::wstring report = Wide(folder_) + L"\\report.txt";
  info.lpFile = report.c_str();
  std::filesystem::remove(log);
  EXPECT_TRUE(ShellExecuteExW(&info));
  // The opener took the document, so there is no process handle although one was asked for, and
  // nothing to close.
  EXPECT_EQ(info.hProcess, nullptr);
  EXPECT_EQ(ReadWhenWritten(log), folder_ + "/report.txt\n");
}

TEST_F(ShellTest, FailuresReturnWindowsCodes)
{
  Environment env;
  env.Set("PATH", folder_); // no desktop opener to be found
  env.Unset("VELMORA_SHELL_OPENER");
  std::ofstream(folder_ + "/report.txt") << "text";
  struct Case {
    const wchar_t* verb;
    std::wstring file;
    INT_PTR result;
  };
  // A missing file and a missing folder on the way to it are told apart. The existing report fails
  // for want of a handler, but as the target of explore it counts as not found.
  const Case cases[] = {
      {L"open", Wide(folder_) + L"\\missing.txt", SE_ERR_FNF},
      {L"open", Wide(folder_) + L"\\no\\such\\folder\\x.txt", SE_ERR_PNF},
      {L"print", Wide(folder_) + L"\\report.txt", SE_ERR_NOASSOC},
      {L"open", Wide(folder_) + L"\\report.txt", SE_ERR_NOASSOC},
      {L"explore", Wide(folder_) + L"\\report.txt", SE_ERR_FNF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, c.verb, c.file.c_str(), nullptr, nullptr, SW_SHOW)),
        c.result)
        << std::string(c.file.begin(), c.file.end());

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  const std::wstring missing = Wide(folder_) + L"\\missing.exe";
  info.lpFile = missing.c_str();
  // Cleared so that the error read below can only come from this call.
  SetLastError(0);
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), SE_ERR_FNF);
  // A structure size that does not match is refused.
  info.cbSize = 12;
  EXPECT_FALSE(ShellExecuteExW(&info));
}
