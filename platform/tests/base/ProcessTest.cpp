/*
 * Runs the Win32 process functions against real Linux child processes and checks results, error
 * codes and side effects. Most tests start a short shell or sleep command through Start, then
 * follow it with WaitExitCode, IsSignalled or WaitForSingleObject and close the handles. Expected
 * values are read independently where possible: from files the child writes, from /proc, or from
 * POSIX calls such as waitid and kill. The ProcessDescriptors tests first take a count of open
 * descriptors with the process watcher already running, then poll until the count is back at that
 * level.
 */
#include "platform/base/Process.h"

#include "platform/base/Handle.h"
#include "platform/base/Heap.h"
#include "platform/base/Sync.h"
#include "platform/base/WaitLock.h"
#include "platform/base/WinError.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Polls every 10 ms for up to 3000 rounds, about 30 seconds. A child that never ends leaves
// STILL_ACTIVE in the result, so the caller's comparison with the expected code fails instead of
// the test hanging.
DWORD WaitExitCode(HANDLE process)
{
  DWORD code = STILL_ACTIVE;
  for (int i = 0; i < 3000 && GetExitCodeProcess(process, &code) && code == STILL_ACTIVE; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return code;
}

// Reads the state once and does not wait. IsSignalledLocked is called with the wait lock held; as
// the lock is declared after the object, it is released before the object reference is dropped.
bool IsSignalled(HANDLE handle)
{
  auto object = platform::LookupHandle(handle);
  std::lock_guard<std::mutex> lock(platform::WaitLock());
  return object && object->IsWaitable() && object->IsSignalledLocked();
}

// Starts a program and returns its process handle (the thread handle is closed).
HANDLE Start(LPCWSTR application, std::wstring commandLine, LPCWSTR folder = nullptr,
             LPVOID environment = nullptr, DWORD flags = 0)
{
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW takes a writable command line, which is why the string is a by-value copy
  // passed through data(). The failure path makes no further Win32 call, so callers can still read
  // GetLastError after getting null.
  if (!CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, flags, environment, folder,
                      &si, &pi))
    return nullptr;
  // An EXPECT and not an ASSERT, because gtest's fatal assertions only work in functions returning
  // void.
  EXPECT_NE(pi.dwProcessId, 0u);
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

std::string TempFolder()
{
  // mkdtemp overwrites the X characters in place, so the template has to be a local array and not
  // a literal. An empty string tells the caller that no folder was made.
  char templ[] = "/tmp/velmora-process-XXXXXX";
  return ::mkdtemp(templ) ? std::string(templ) : std::string();
}

// A file that cannot be opened reads as an empty string, so a child that wrote nothing shows up as
// a mismatch in the caller's comparison.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Widens byte by byte without decoding UTF-8, so it is meant for ASCII text such as the paths and
// arguments used here.
std::wstring Wide(const std::string& s)
{
  return std::wstring(s.begin(), s.end());
}

} // namespace

TEST(Process, ChildExitCodeIsReportedAndItsHandleSignalled)
{
  HANDLE child = Start(L"/bin/sh", L"sh -c \"exit 3\"");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(WaitExitCode(child), 3u);
  EXPECT_TRUE(IsSignalled(child));
  CloseHandle(child);
}

TEST(Process, TerminateEndsTheChildWithTheGivenCode)
{
  // With exec the shell turns into sleep instead of starting it as a child, so the process being
  // ended is the sleeper itself and no orphan stays behind.
  HANDLE child = Start(L"/bin/sh", L"sh -c \"exec sleep 30\"");
  ASSERT_NE(child, nullptr);
  // Starts at 0 so that STILL_ACTIVE below can only have come from the call.
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(child, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_FALSE(IsSignalled(child));
  ASSERT_TRUE(TerminateProcess(child, 42));
  // A Linux process killed by a signal has no exit code of its own, so 42 has to be remembered
  // from the TerminateProcess call.
  EXPECT_EQ(WaitExitCode(child), 42u);
  EXPECT_TRUE(IsSignalled(child));
  // Ending a process that has already ended fails as on Windows.
  EXPECT_FALSE(TerminateProcess(child, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(child);
}

// A process that has ended on its own is not killed any more, even before the layer has
// recorded its end: the kill fails as on Windows and the exit code stays the one the process
// ended with (for a process opened by id, whose code Linux does not give us, 0 rather than the
// code the failed kill asked for).
TEST(Process, TerminateOfAProcessThatHasJustEndedFailsAndKeepsItsExitCode)
{
  // Both passes use a child that exits with 7. The one started through the layer must report 7,
  // the one opened by id 0, and neither may report the 9 passed to the late kill.
  for (const bool openedById : {false, true}) {
    SCOPED_TRACE(openedById ? "opened by id" : "started here");
    HANDLE process = nullptr;
    DWORD ownCode = 0;
    {
      // While the wait lock is held the layer cannot record the end it has seen.
      std::lock_guard<std::mutex> lock(platform::WaitLock());
      if (openedById) {
        char sh[] = "sh", dashC[] = "-c", script[] = "exit 7";
        char* argv[] = {sh, dashC, script, nullptr};
        pid_t pid = 0;
        // Spawned directly, so the test is the one that must reap it and the layer knows it only
        // through OpenProcess.
        ASSERT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ), 0);
        process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pid));
        ASSERT_NE(process, nullptr);
        // The handle was opened before this, as the pid can no longer be opened once the child is
        // reaped.
        ASSERT_EQ(::waitpid(pid, nullptr, 0), pid); // its parent, this test, collects it
      } else {
        process = Start(L"/bin/sh", L"sh -c \"exit 7\"");
        ASSERT_NE(process, nullptr);
        ownCode = 7;
        const auto pid = static_cast<pid_t>(GetProcessId(process));
        // The layer's watcher collects it; waitid then no longer finds the child.
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
              siginfo_t info{};
              // WNOWAIT leaves an ended child collectable, so this poll cannot take the exit
              // status away from the watcher, and WNOHANG keeps it from blocking. While the child
              // is running or uncollected waitid returns 0; ECHILD means it has been collected.
              return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 &&
                     errno == ECHILD;
            },
            std::chrono::seconds(5), std::chrono::milliseconds(1)));
      }
    }
    // The lock was released at the end of the block above, so the end may or may not be recorded
    // by now. The result has to be the same either way.
    EXPECT_FALSE(TerminateProcess(process, 9));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(WaitExitCode(process), ownCode);
    CloseHandle(process);
  }
}

TEST(Process, WaitFunctionsWaitForTheProcessToEnd)
{
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring line = L"sh -c \"exec sleep 30\"";
  ASSERT_TRUE(
      CreateProcessW(L"/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // The child sleeps for 30 seconds, so a 50 ms wait must run out.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  ASSERT_TRUE(TerminateProcess(pi.hProcess, 4));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  // A zero timeout only tests the state: once the process handle is signalled, the thread handle
  // must be signalled too, without a further wait.
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 4u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(Process, ArgumentsReachTheChildWithoutAShell)
{
  const std::string folder = TempFolder();
  const std::string out = folder + "/args.txt";
  // The child receives sh, -c, the script, and then the words after it. The second sh becomes $0,
  // so "$@" begins at plain. The unquoted $HOME, ; and * would be expanded or acted on if a shell
  // saw the whole line.
  std::wstring line = L"sh -c \"printf '%s|' \\\"$@\\\" > " + Wide(out) +
                      L"\" sh plain \"two words\" \"quote\\\"inside\" $HOME ; * \"\"";
  HANDLE child = Start(L"/bin/sh", line);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(WaitExitCode(child), 0u);
  CloseHandle(child);
  // printf repeats its format for each argument and puts a bar after each one. The final empty
  // argument therefore adds a bar of its own, which gives the two bars at the end.
  EXPECT_EQ(ReadFile(out), "plain|two words|quote\"inside|$HOME|;|*||");
  std::filesystem::remove_all(folder);
}

TEST(Process, ProgramIsFoundOnThePathAndWithoutItsExeSuffix)
{
  // With no application given, the program name comes from the first word of the line. The last
  // spelling needs both the suffix dropped and the upper-case name matched to sh.
  for (const wchar_t* line : {L"sh -c \"exit 7\"", L"sh.exe -c \"exit 7\"", L"SH.EXE -c \"exit 7\""}) {
    SCOPED_TRACE(testing::Message() << std::string(line, line + std::wcslen(line)));
    HANDLE child = Start(nullptr, line);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(WaitExitCode(child), 7u);
    CloseHandle(child);
  }
}

TEST(Process, StartFailuresReportWindowsErrors)
{
  // A text file without execute permission, and one with it but no known format.
  const std::string folder = TempFolder();
  const std::wstring plain = Wide(folder + "/plain.txt");
  const std::wstring noFormat = Wide(folder + "/noformat");
  for (const auto& [path, mode] :
       {std::pair{folder + "/plain.txt", 0644}, std::pair{folder + "/noformat", 0755}}) {
    // The temporary stream is closed at the end of this statement. Linux refuses to execute a file
    // that is still open for writing, which would hide the format error the second file is there
    // for. The chmod that follows sets the exact mode whatever the umask is.
    std::ofstream(path) << "\x01\x02 not a program\n";
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
  }
  struct Case {
    const wchar_t* application;
    const wchar_t* commandLine;
    const wchar_t* folder;
    DWORD flags;
    DWORD error;
  };
  // Each row fails for one reason: missing program by path or by search, empty command line,
  // missing folder, no execute permission, unknown format, unsupported flag. The rows hold
  // pointers into plain and noFormat, which must outlive the table.
  const Case cases[] = {
      {L"/no/such/program", L"x", nullptr, 0, ERROR_FILE_NOT_FOUND},
      {nullptr, L"no-such-program-velmora --x", nullptr, 0, ERROR_FILE_NOT_FOUND},
      {nullptr, L"", nullptr, 0, ERROR_INVALID_PARAMETER},
      {L"/bin/sh", L"sh -c true", L"/no/such/folder", 0, ERROR_DIRECTORY},
      {plain.c_str(), L"plain", nullptr, 0, ERROR_ACCESS_DENIED},
      {noFormat.c_str(), L"noformat", nullptr, 0, ERROR_BAD_EXE_FORMAT},
      {L"/bin/sh", L"sh -c true", nullptr, CREATE_SUSPENDED, ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    // Clears the error left by the previous row. The first two rows expect the same code, so
    // without this the second could pass on the first one's error.
    SetLastError(0);
    EXPECT_EQ(Start(c.application, c.commandLine, c.folder, nullptr, c.flags), nullptr);
    EXPECT_EQ(GetLastError(), c.error)
        << std::string(c.commandLine, c.commandLine + std::wcslen(c.commandLine));
  }
  std::filesystem::remove_all(folder);
}

TEST(Process, FolderAndEnvironmentBlockReachTheChild)
{
  const std::string folder = TempFolder();
  std::wstring block = L"VELMORA_GREETING=hello there";
  // The terminators are appended one by one because a wide literal assigned to a string stops at
  // its first null. The block is NAME=value entries, each ended by a null, with one more null
  // closing the list.
  block += L'\0';
  block += L"PATH=/usr/bin:/bin";
  block += L'\0';
  block += L'\0';
  // The relative out.txt is created in the child's working folder, so finding it there already
  // shows that the folder was applied. The temporary from Wide lives until the full call ends,
  // long enough for Start.
  HANDLE child = Start(L"/bin/sh", L"sh -c \"pwd > out.txt; printf %s \\\"$VELMORA_GREETING\\\" >> out.txt\"",
                       Wide(folder).c_str(), block.data(), CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(WaitExitCode(child), 0u);
  CloseHandle(child);
  // pwd ends its line with a newline and printf adds none, hence the exact text.
  EXPECT_EQ(ReadFile(folder + "/out.txt"), folder + "\nhello there");
  std::filesystem::remove_all(folder);
}

TEST(Process, CommandLineSplitsAsWindowsDoes)
{
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> args;
  };
  // Backslashes count as escapes only directly before a quote. Two and a quote give one backslash
  // and open or close quoting, so a\\"b c" becomes a\b c; three and a quote give one backslash and
  // a literal quote, so a\\\"b becomes a\"b. In a\\b both stay. A doubled quote inside quotes
  // gives one literal quote.
  const Case cases[] = {
      {L"prog a b", {L"prog", L"a", L"b"}},
      {L"\"C:\\Program Files\\x.exe\" arg", {L"C:\\Program Files\\x.exe", L"arg"}},
      {L"C:\\dir\\prog.exe x", {L"C:\\dir\\prog.exe", L"x"}},
      {L"prog \"a b\" c", {L"prog", L"a b", L"c"}},
      {L"prog a\\\\b", {L"prog", L"a\\\\b"}},
      {L"prog a\\\"b", {L"prog", L"a\"b"}},
      {L"prog a\\\\\"b c\"", {L"prog", L"a\\b c"}},
      {L"prog a\\\\\\\"b", {L"prog", L"a\\\"b"}},
      {L"prog \"a\"\"b c\"", {L"prog", L"a\"b c"}},
      {L"prog \"\" x", {L"prog", L"", L"x"}},
      {L"prog  \t a \t ", {L"prog", L"a"}},
      {L"prog \"unterminated arg", {L"prog", L"unterminated arg"}},
      {L"prog a\"b c\"d", {L"prog", L"ab cd"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SplitCommandLine(c.line), c.args)
        << std::string(c.line, c.line + std::wcslen(c.line));
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(c.line, &argc);
    ASSERT_NE(argv, nullptr);
    // Fatal on purpose: the loop below indexes both lists by argc.
    ASSERT_EQ(argc, static_cast<int>(c.args.size()));
    for (int i = 0; i < argc; ++i)
      EXPECT_EQ(argv[i], c.args[static_cast<size_t>(i)]);
    EXPECT_EQ(argv[argc], nullptr);
    // The pointers and strings are one allocation, so a single LocalFree releases everything; it
    // returns null on success.
    EXPECT_EQ(LocalFree(argv), nullptr);
  }
}

TEST(Process, QuotedArgumentsSplitBackUnchanged)
{
  // Chosen for what quoting can break: the empty argument would vanish without quotes, and a
  // trailing backslash must be doubled, or it would escape the closing quote.
  const std::vector<std::wstring> args = {
      L"/usr/bin/my prog", L"",           L"plain",           L"two words",          L"tab\there",
      L"quote\"in",        L"trailing\\", L"back\\\\\"quote", L"\\\\server\\share\\"};
  EXPECT_EQ(platform::SplitCommandLine(platform::JoinCommandLine(args)), args);
  // Always between quotes, a plain word too, and each splits back as one argument.
  for (const std::wstring& a : args) {
    const std::wstring quoted = platform::QuoteArgumentAlways(a);
    EXPECT_EQ(quoted.front(), L'"');
    EXPECT_EQ(quoted.back(), L'"');
    // The leading word puts the quoted text in argument position, since Windows parses the program
    // name by simpler rules without backslash escapes.
    EXPECT_EQ(platform::SplitCommandLine(L"program " + quoted), (std::vector<std::wstring>{L"program", a}));
  }
  // The program's own command line splits back into its arguments.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::wstring> own;
  std::string arg;
  // Linux ends each argument in this file with a null, so splitting on nulls keeps empty arguments
  // and yields no extra one at the end.
  while (std::getline(in, arg, '\0'))
    own.push_back(Wide(arg));
  EXPECT_EQ(platform::SplitCommandLine(GetCommandLineW()), own);
}

TEST(Process, SnapshotListsThisProcessWithItsWindowsName)
{
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, nullptr);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry{};
  EXPECT_FALSE(Process32FirstW(snapshot, &entry)); // dwSize not set
  EXPECT_EQ(GetLastError(), 24u);
  entry.dwSize = sizeof entry;
  char exe[PATH_MAX] = {};
  // readlink does not terminate its result. The zeroed buffer and the one byte held back keep the
  // path a valid string.
  ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  const std::string base = std::filesystem::path(exe).filename().string();
  // A program file called tests is expected as tests.exe, while a name that already contains a dot
  // is expected unchanged.
  const std::wstring expected = Wide(base.find('.') == std::string::npos ? base + ".exe" : base);
  bool found = false;
  size_t count = 0;
  // The walk goes on after the match, because the error checked after the loop is the one set when
  // the list runs out.
  for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
    ++count;
    if (entry.th32ProcessID != GetCurrentProcessId())
      continue;
    found = true;
    EXPECT_EQ(entry.th32ParentProcessID, static_cast<DWORD>(::getppid()));
    EXPECT_GE(entry.cntThreads, 1u);
    EXPECT_EQ(std::wstring(entry.szExeFile), expected);
  }
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(found);
  EXPECT_GE(count, 2u);
  CloseHandle(snapshot);
}

TEST(Process, OpenProcessSharesTheChildsStateAndRefusesTheUnknown)
{
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::wstring line = L"sh -c \"exec sleep 30\"";
  ASSERT_TRUE(
      CreateProcessW(L"/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  HANDLE opened = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pi.dwProcessId);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(GetProcessId(opened), pi.dwProcessId);
  EXPECT_FALSE(TerminateProcess(opened, 1)); // the handle lacks PROCESS_TERMINATE
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE killer = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pi.dwProcessId);
  ASSERT_TRUE(TerminateProcess(killer, 9));
  // The kill went through one handle and the code is read through another, so the two must share
  // one process state.
  EXPECT_EQ(WaitExitCode(opened), 9u);
  EXPECT_TRUE(IsSignalled(pi.hThread));
  for (HANDLE h : {opened, killer, pi.hProcess, pi.hThread})
    CloseHandle(h);

  // Far above any pid Linux hands out, so no process can have it.
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0x7FFFFFF0u), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Root may open init, so the refusal can only be checked as another user.
  if (::getuid() != 0) {
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 1), nullptr); // init belongs to root
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(GetCurrentProcess(), &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(GetProcessId(GetCurrentProcess()), static_cast<DWORD>(::getpid()));
}

TEST(Process, EnvironmentVariablesFollowWindowsLengthRules)
{
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELMORA_TEST_VAR", L"value"));
  wchar_t buffer[16];
  // On success the result leaves out the terminator: 5 for value. When the buffer is too small it
  // is the size needed with the terminator, so a buffer of 5 gives 6.
  EXPECT_EQ(GetEnvironmentVariableW(L"VELMORA_TEST_VAR", buffer, 16), 5u);
  EXPECT_STREQ(buffer, L"value");
  EXPECT_EQ(GetEnvironmentVariableW(L"velmora_test_var", buffer, 16), 5u); // names are case-blind
  EXPECT_EQ(GetEnvironmentVariableW(L"VELMORA_TEST_VAR", buffer, 5), 6u);  // needs the terminator
  EXPECT_EQ(GetEnvironmentVariableW(L"VELMORA_TEST_VAR", nullptr, 0), 6u);
  // A null value deletes the variable.
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELMORA_TEST_VAR", nullptr));
  // Zero is also the length of an empty value, so only the last error tells a missing variable
  // apart; it is cleared first to rule out an old one.
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableW(L"VELMORA_TEST_VAR", buffer, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_FALSE(SetEnvironmentVariableW(L"A=B", L"x"));

  ASSERT_TRUE(SetEnvironmentVariableW(L"VELMORA_ROOT", L"D:\\Data"));
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  };
  // Unknown names and lone percent signs stay as written. In the fourth row the first two percent
  // signs enclose " of ", which is no variable, so the second one must still be able to open
  // VELMORA_ROOT.
  const Case cases[] = {
      {L"%VELMORA_ROOT%\\Inbox", L"D:\\Data\\Inbox"},
      {L"%velmora_root%", L"D:\\Data"},
      {L"%VELMORA_NO_SUCH_NAME%\\x", L"%VELMORA_NO_SUCH_NAME%\\x"},
      {L"100% of %VELMORA_ROOT%", L"100% of D:\\Data"},
      {L"%%", L"%%"},
      {L"50%", L"50%"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    wchar_t out[64];
    const DWORD n = ExpandEnvironmentStringsW(c.in, out, 64);
    EXPECT_STREQ(out, c.out);
    EXPECT_EQ(n, std::wcslen(c.out) + 1);
  }
  // D:\Data has 7 characters, and the terminator makes 8.
  EXPECT_EQ(ExpandEnvironmentStringsW(L"%VELMORA_ROOT%", nullptr, 0), 8u);
  // The environment belongs to the whole process, so the variable is removed before later tests
  // run.
  SetEnvironmentVariableW(L"VELMORA_ROOT", nullptr);
}

TEST(Process, ComputerAndUserNamesFollowWindowsSizeRules)
{
  wchar_t name[16];
  DWORD size = 16;
  ASSERT_TRUE(GetComputerNameW(name, &size));
  // Here the count leaves out the terminator, while GetUserNameW below includes it.
  EXPECT_EQ(size, std::wcslen(name));
  EXPECT_GE(size, 1u);
  EXPECT_LE(size, 15u);
  // Only the first label of a dotted host name may appear, with no lower-case letters.
  for (const wchar_t* p = name; *p; ++p) {
    EXPECT_NE(*p, L'.');
    EXPECT_FALSE(std::iswlower(static_cast<wint_t>(*p)));
  }
  DWORD tooSmall = size; // no room for the terminator
  EXPECT_FALSE(GetComputerNameW(name, &tooSmall));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  // A name of 4 characters offered a buffer of 4 fails and reports 5.
  EXPECT_EQ(tooSmall, size + 1);

  wchar_t user[UNLEN + 1];
  DWORD userSize = UNLEN + 1;
  ASSERT_TRUE(GetUserNameW(user, &userSize));
  EXPECT_EQ(userSize, std::wcslen(user) + 1);
  DWORD small = 1;
  EXPECT_FALSE(GetUserNameW(user, &small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The size reported on failure equals the count reported on success, so a caller can allocate
  // exactly that and retry.
  EXPECT_EQ(small, userSize);
}

TEST(Process, ImageNameIsTheFullPathOfTheProgramFile)
{
  // A copy of sleep under a name of its own, so the path found is the one started.
  const std::string folder = TempFolder();
  ASSERT_FALSE(folder.empty());
  // The space in the name checks that the application path is taken whole and not split like a
  // command line.
  const std::string program = folder + "/Copied Sleep";
  std::filesystem::copy_file("/bin/sleep", program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  // The command line calls the program plain sleep, so the full path expected below cannot come
  // from its first argument.
  HANDLE child = Start(Wide(program).c_str(), L"sleep 30");
  ASSERT_NE(child, nullptr);
  WCHAR name[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetProcessId(child));
  ASSERT_NE(opened, nullptr);
  // The size goes in as the buffer's capacity and comes back as the length without the terminator,
  // so it is set again before each later call.
  ASSERT_TRUE(QueryFullProcessImageNameW(opened, 0, name, &size));
  const std::wstring found(name, size);
  EXPECT_EQ(found, Wide(program));
  EXPECT_EQ(size, program.size());

  // Too small a buffer: the size needed is not written, the call fails.
  WCHAR tiny[4] = {};
  DWORD tinySize = 4;
  EXPECT_FALSE(QueryFullProcessImageNameW(opened, 0, tiny, &tinySize));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // This process names its own program.
  size = MAX_PATH;
  ASSERT_TRUE(QueryFullProcessImageNameW(GetCurrentProcess(), 0, name, &size));
  EXPECT_EQ(std::filesystem::path(std::wstring(name, size)), std::filesystem::read_symlink("/proc/self/exe"));

  // An ended process has no image any more.
  ASSERT_TRUE(TerminateProcess(child, 0));
  // Waits until the end is recorded, so the query below meets a process known to have ended. The
  // code itself does not matter here.
  WaitExitCode(child);
  size = MAX_PATH;
  EXPECT_FALSE(QueryFullProcessImageNameW(child, 0, name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  size = MAX_PATH;
  EXPECT_FALSE(QueryFullProcessImageNameW(nullptr, 0, name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(opened);
  CloseHandle(child);
  std::filesystem::remove_all(folder);
}

namespace {

// The descriptors this process holds open now (the listing's own one is not counted).
size_t OpenDescriptors()
{
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Whether a process has gone entirely (reaped, not lingering as a zombie).
bool Gone(pid_t pid)
{
  // Signal 0 sends nothing and only checks that the pid exists. A zombie still counts as existing,
  // and a refusal for lack of permission gives a different error, so ESRCH means the process was
  // reaped.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Upper limit for polling, as reaping and closing descriptors may finish a little after the call
// that led to them.
constexpr std::chrono::milliseconds kSettle{10000};

// The descriptors open once the process watcher runs (its own ones are opened with the first
// process and kept): one child is started, waited for and closed first.
size_t DescriptorsOnceWatching()
{
  HANDLE child = Start(L"/bin/sh", L"sh -c \"exit 0\"");
  EXPECT_NE(child, nullptr);
  EXPECT_EQ(WaitForSingleObject(child, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(child);
  return OpenDescriptors();
}

} // namespace

// Every handle of a child that was started, waited for and closed gives back its descriptors.
TEST(ProcessDescriptors, ChildrenStartedWaitedForAndClosedLeaveNoneOpen)
{
  // Taken with the watcher already running, so the descriptors it keeps are not mistaken for
  // leaks.
  const size_t before = DescriptorsOnceWatching();
  // Forty rounds make a leak of even one descriptor per child stand out clearly.
  for (int i = 0; i < 40; ++i) {
    // Both handles kept, a second one opened by id and a duplicate: four handles, one process.
    PROCESS_INFORMATION pi{};
    std::wstring line = L"sh -c \"exit 0\"";
    ASSERT_TRUE(
        CreateProcessW(L"/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    HANDLE opened = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pi.dwProcessId);
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), pi.hProcess, GetCurrentProcess(), &copy, 0, FALSE, 0));
    // Waiting on the duplicate shows that it follows the same process as the original handle.
    ASSERT_EQ(WaitForSingleObject(copy, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    for (HANDLE h : {pi.hProcess, pi.hThread, opened, copy})
      CloseHandle(h);
  }
  // At most the earlier count, not exactly it, since that count may include something that was
  // still being closed.
  EXPECT_TRUE(testsupport::WaitFor([&] { return OpenDescriptors() <= before; }, kSettle))
      << OpenDescriptors() << " descriptors open, " << before << " before";
}

// A child whose handles are closed while it runs is still reaped when it ends, and its
// descriptor is closed then.
TEST(ProcessDescriptors, ChildClosedWhileRunningIsReapedAndLeavesNoneOpen)
{
  const size_t before = DescriptorsOnceWatching();
  HANDLE child = Start(L"/bin/sh", L"sh -c \"exec sleep 30\"");
  ASSERT_NE(child, nullptr);
  // Read before the handle is closed, as the pid is the only way to reach the child afterwards.
  const auto pid = static_cast<pid_t>(GetProcessId(child));
  CloseHandle(child);
  // Closing the last handle must not end the process.
  ASSERT_FALSE(Gone(pid));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // The test never waits for this pid itself, so it can only disappear if the layer reaps it.
  EXPECT_TRUE(testsupport::WaitFor([&] { return Gone(pid); }, kSettle)) << "the child was not reaped";
  EXPECT_TRUE(testsupport::WaitFor([&] { return OpenDescriptors() <= before; }, kSettle))
      << OpenDescriptors() << " descriptors open, " << before << " before";
}

// A running process that is only looked at (opened and closed again, as a process list
// does for each entry) keeps no descriptor once its handle is closed, however often.
TEST(ProcessDescriptors, RunningProcessOpenedAndClosedAgainLeavesNoneOpen)
{
  // Not started through this layer, so not one of its children.
  pid_t pid = 0;
  char sleepName[] = "sleep";
  char seconds[] = "30";
  char* argv[] = {sleepName, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ), 0);
  // Counted while the sleeper runs but before any handle to it is opened, so each descriptor
  // opened for it counts as extra.
  const size_t before = DescriptorsOnceWatching();
  for (int i = 0; i < 100; ++i) {
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pid));
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    CloseHandle(process);
  }
  // The last handle of one kept open while the process ends still sees its end.
  HANDLE kept = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(pid));
  ASSERT_NE(kept, nullptr);
  // One more than before is allowed for the handle still held.
  EXPECT_TRUE(testsupport::WaitFor([&] { return OpenDescriptors() <= before + 1; }, kSettle))
      << OpenDescriptors() << " descriptors open, " << before << " before";
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // The child is dead but not yet reaped at this point, so the wait has to end on its death and
  // not on its pid going away.
  EXPECT_EQ(WaitForSingleObject(kept, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(kept);
  // Succeeds only if nobody else collected the child, so the layer must leave processes it merely
  // opened to their real parent.
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  EXPECT_TRUE(testsupport::WaitFor([&] { return OpenDescriptors() <= before; }, kSettle))
      << OpenDescriptors() << " descriptors open, " << before << " before";
}
