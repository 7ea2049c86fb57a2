/*
 * Runs the Windows process, snapshot, command-line, environment and name calls on Linux processes,
 * `/proc` and pidfds. Creating a process resolves the program, splits the command line, spawns the
 * child and hands its shared state to one watcher thread, which waits on pidfds, reaps children
 * and records exit codes. Handles share that state, so waiting, querying and terminating see the
 * same end of the process. The exit fields are guarded by `WaitLock()`, while the watcher's own
 * lists have a separate mutex, and neither lock is taken while the other is held. A process must
 * be registered with the watcher for its handles ever to become signalled.
 */
#include "platform/base/Process.h"

#include "platform/base/Handle.h"
#include "platform/base/Heap.h"
#include "platform/base/Path.h"
#include "platform/base/WaitLock.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

#ifndef ERROR_BAD_LENGTH
// `NextEntry` reports this code when the caller's entry structure is too small; the guard keeps a
// definition from the included headers in force.
#define ERROR_BAD_LENGTH 24
#endif

namespace platform {
namespace {

// Goes through the raw system call and returns -1 with `errno` set on failure. A pidfd keeps
// naming the same process even after its number is given to another one, which a plain pid cannot
// promise.
int PidfdOpen(pid_t pid)
{
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int PidfdSignal(int pidfd, int sig)
{
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
}
// Whether the process has ended, seen by its pidfd before the watcher may have recorded it.
bool PidfdEnded(int pidfd)
{
  // The zero timeout makes this a look without waiting. A pidfd turns readable when its process
  // terminates, even if nobody has reaped it yet.
  pollfd fd{pidfd, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0;
}

// What is known of one process; shared by every handle that names it.
struct ProcessState {
  pid_t pid = 0;
  bool child = false;
  // Set for the calling process opened by its own id: such a state has no pidfd, is not watched
  // and so never becomes exited.
  bool self = false;
  // Owned by this state and closed with it, so whoever polls or signals the descriptor must hold a
  // `shared_ptr` to the state meanwhile.
  int pidfd = -1;
  // How many handle objects name this process (a child's process and thread handles, the
  // handles OpenProcess gives for it).
  std::atomic<int> handles{0};
  // Guarded by WaitLock().
  bool exited = false;
  DWORD exitCode = STILL_ACTIVE;
  // Set before the kill signal is sent, so that `Finish` can report the code given to
  // `TerminateProcess` rather than the signal.
  bool terminated = false;
  DWORD terminateCode = 0;

  ~ProcessState()
  {
    if (pidfd >= 0)
      ::close(pidfd);
  }
};

// A process or thread handle: the process and the access the handle grants.
class ProcessHandle : public KernelObject {
public:
  ProcessHandle(std::shared_ptr<ProcessState> state, DWORD access) : state_(std::move(state)), access_(access)
  {
    // Counts handle objects, not `shared_ptr` copies: the watcher's own references must not keep a
    // foreign process watched.
    ++state_->handles;
  }
  bool IsWaitable() const override { return true; }
  bool IsSignalledLocked() const override { return state_->exited; }
  // Stops the watching of a process that is not our child once no handle names it.
  void OnLastHandleClosed() override;
  const std::shared_ptr<ProcessState>& State() const { return state_; }
  DWORD Access() const { return access_; }

private:
  std::shared_ptr<ProcessState> state_;
  DWORD access_;
};

// Watches every started or opened process and records its end: one thread polls the
// processes' pidfds and reaps our children. A child is watched until it ends (it must be
// reaped, whether or not anyone still holds a handle to it); any other process only while
// a handle names it, so that closing the handle of a long-lived process we only looked at
// also closes its pidfd. The watcher thread holds the states it polls, so a pidfd is
// closed (with its last state) only when no poll uses it.
class ProcessWatcher {
public:
  static ProcessWatcher& Instance()
  {
    static ProcessWatcher watcher;
    return watcher;
  }

  // The thread is started with the first watched process. The state is listed before the wake-up,
  // so the pass that follows already polls its pidfd.
  void Watch(const std::shared_ptr<ProcessState>& state)
  {
    std::lock_guard<std::mutex> guard(mutex_);
    watched_.push_back(state);
    if (state->child)
      children_[state->pid] = state;
    if (!thread_.joinable())
      thread_ = std::thread([this] { Run(); });
    Wake();
  }

  // Stops watching a process that is not our child, once no handle names it any more.
  void Forget(const std::shared_ptr<ProcessState>& state)
  {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto it = std::find(watched_.begin(), watched_.end(), state);
    // The process may have ended first, in which case `Finish` has already taken it off the list.
    if (it == watched_.end())
      return;
    watched_.erase(it);
    // The thread lets go of the state (and its pidfd) on its next pass.
    Wake();
  }

  // The state of one of our children that is still known, or null.
  std::shared_ptr<ProcessState> Child(pid_t pid)
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = children_.find(pid);
    // The weak entry can be locked while `watched_` still holds the child, that is until it has
    // been reaped. After that the caller gets null and must treat the number as that of a foreign
    // process.
    return it == children_.end() ? nullptr : it->second.lock();
  }

  ~ProcessWatcher()
  {
    {
      // The flag is set under the mutex, but the join happens after it is released, since `Run`
      // needs the mutex to read the flag. The event descriptor is closed last because the thread
      // polls it until it returns.
      std::lock_guard<std::mutex> guard(mutex_);
      stop_ = true;
      Wake();
    }
    if (thread_.joinable())
      thread_.join();
    ::close(wake_);
  }

private:
  ProcessWatcher() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
  {
    // The wait lock and condition must outlive this object, whose thread uses them until
    // it is joined: making them first makes them go last.
    WaitLock();
    WaitCondition();
  }

  void Wake()
  {
    // An eventfd adds up what is written to it, so several wake-ups before the next pass merge
    // into one and none is lost.
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
  }

  void Run()
  {
    for (;;) {
      std::vector<std::shared_ptr<ProcessState>> states;
      {
        std::lock_guard<std::mutex> guard(mutex_);
        if (stop_)
          return;
        // The copy lets the poll run without the mutex, and its references keep the pidfds open
        // even if `Forget` drops a state meanwhile.
        states = watched_;
      }
      // Slot 0 is the wake-up event, so `states[i]` belongs to `fds[i + 1]`; with two processes
      // there are three slots.
      std::vector<pollfd> fds(1 + states.size());
      fds[0] = {wake_, POLLIN, 0};
      for (size_t i = 0; i < states.size(); ++i)
        fds[i + 1] = {states[i]->pidfd, POLLIN, 0};
      // Without a wake-up descriptor, poll skips the negative entry and the 100 ms timeout makes
      // the thread pick up list changes instead. An interrupted poll simply starts a new pass.
      if (::poll(fds.data(), fds.size(), wake_ >= 0 ? -1 : 100) < 0)
        continue;
      std::uint64_t count = 0;
      // Resets the counter, otherwise the next poll would return at once. The descriptor is
      // non-blocking, so the read does not hang when a process, not a wake-up, ended the poll.
      [[maybe_unused]] ssize_t n = ::read(wake_, &count, sizeof count);
      for (size_t i = 0; i < states.size(); ++i)
        if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))
          Finish(states[i]);
    }
  }

  // Reaps the process if it is our child, publishes its exit code, wakes waiters and stops the
  // watching. The exit status of a foreign process cannot be collected, so it ends with 0 or with
  // the code passed to `TerminateProcess` here.
  void Finish(const std::shared_ptr<ProcessState>& state)
  {
    int status = 0;
    pid_t reaped = -1;
    if (state->child) {
      do {
        // The pidfd has already reported the end, so this collects the status rather than waiting
        // for the process to run. It is done before `WaitLock()` is taken.
        reaped = ::waitpid(state->pid, &status, 0);
      } while (reaped < 0 && errno == EINTR);
    }
    {
      std::lock_guard<std::mutex> lock(WaitLock());
      // A real exit status wins over a requested one. A child returning 3 gives 3, one that dies
      // of signal 11 gives 128 + 11 = 139, and one killed through `TerminateProcess(h, 7)` keeps
      // 7, because the SIGKILL is then known to be ours.
      DWORD code = state->terminated ? state->terminateCode : 0;
      if (reaped == state->pid && WIFEXITED(status))
        code = static_cast<DWORD>(WEXITSTATUS(status));
      else if (reaped == state->pid && WIFSIGNALED(status) &&
               !(state->terminated && WTERMSIG(status) == SIGKILL))
        code = static_cast<DWORD>(128 + WTERMSIG(status));
      state->exitCode = code;
      // Code and flag change under the same lock, so a reader that sees the process as exited also
      // sees its final code.
      state->exited = true;
      NotifyWaitersLocked();
    }
    std::lock_guard<std::mutex> guard(mutex_);
    watched_.erase(std::remove(watched_.begin(), watched_.end(), state), watched_.end());
    auto it = children_.find(state->pid);
    // Once reaped, the pid may already belong to a newer child that has replaced this map entry;
    // comparing the states keeps that child's entry in place.
    if (it != children_.end() && it->second.lock() == state)
      children_.erase(it);
  }

  // Guards the two lists, the stop flag and the starting of the thread.
  std::mutex mutex_;
  std::vector<std::shared_ptr<ProcessState>> watched_;
  // Weak, so that the index by pid does not prolong the life of a state; `watched_` is what keeps
  // a running child's state alive.
  std::map<pid_t, std::weak_ptr<ProcessState>> children_;
  int wake_;
  bool stop_ = false;
  std::thread thread_;
};

void ProcessHandle::OnLastHandleClosed()
{
  // A child stays watched without handles because it still has to be reaped, and our own process
  // was never on the list.
  if (--state_->handles == 0 && !state_->child && !state_->self)
    ProcessWatcher::Instance().Forget(state_);
}

// A pseudo handle that is not looked up in the handle table, so the functions below compare
// against it before they call `HandleOf`.
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

std::shared_ptr<ProcessHandle> HandleOf(HANDLE process)
{
  return LookupHandleAs<ProcessHandle>(process);
}

DWORD SpawnError(int err)
{
  switch (err) {
  case ENOENT:
  case ENOTDIR:
    return ERROR_FILE_NOT_FOUND;
  case EACCES:
  case EPERM:
    return ERROR_ACCESS_DENIED;
  case ENOEXEC:
    return ERROR_BAD_EXE_FORMAT;
  default:
    return ErrorFromErrno(err);
  }
}

// Cuts the last component off the running program's path: "/opt/app/tool" gives "/opt/app".
// `readlink` writes no terminator, so the length it returns is what bounds the text. A failed read
// gives an empty folder, which `FindProgram` skips.
std::string ExecutableFolder()
{
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0)
    return {};
  std::string exe(path, static_cast<size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

// Follows symbolic links and asks only for a regular file. Whether it may be executed is found out
// by the spawn, whose error becomes the last error.
bool IsRunnableFile(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EndsWithExe(const std::wstring& name)
{
  // Longer than four characters, so that a bare ".exe" is not stripped down to an empty name.
  return name.size() > 4 && NamesEqualNoCase(std::wstring_view(name).substr(name.size() - 4), L".exe");
}

// The program file for a path or name: as given, then without a ".exe" it may carry.
std::string ExistingProgram(const std::wstring& spelled)
{
  // "tool.exe" is looked for as "tool.exe" first and then as "tool", so a Windows program name
  // finds a Linux binary. The result is empty when neither exists.
  std::string mapped = MapPath(spelled);
  if (IsRunnableFile(mapped))
    return mapped;
  if (EndsWithExe(spelled)) {
    mapped = MapPath(spelled.substr(0, spelled.size() - 4));
    if (IsRunnableFile(mapped))
      return mapped;
  }
  return {};
}

// Each call makes a separate handle object with its own access rights over the same shared state.
HANDLE NewHandle(const std::shared_ptr<ProcessState>& state, DWORD access)
{
  return RegisterHandle(std::make_shared<ProcessHandle>(state, access));
}

// Environment block of CreateProcess: "name=value\0...\0\0", wide or UTF-8.
std::vector<std::string> EnvironmentFromBlock(LPVOID block, bool wide)
{
  // Each step skips one text and its terminator; the block ends where the next text is empty. The
  // block must therefore end with that extra terminator, or the loop runs past it.
  std::vector<std::string> entries;
  if (wide) {
    for (auto p = static_cast<const wchar_t*>(block); *p; p += std::wcslen(p) + 1)
      entries.push_back(PathToUtf8(p));
  } else {
    for (auto p = static_cast<const char*>(block); *p; p += std::strlen(p) + 1)
      entries.emplace_back(p);
  }
  return entries;
}

// The pointers lead into the strings' own buffers, so the vector must stay alive and unchanged
// while they are used. The closing null is the end mark that exec-style calls require.
std::vector<char*> PointersTo(std::vector<std::string>& strings)
{
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// posix_spawn with a clean signal state and the given folder; the child's pid or -errno.
pid_t Spawn(const std::string& program, std::vector<std::string> argv, std::vector<std::string>* env,
            const std::string& folder, bool newGroup)
{
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder change takes place in the child only; the current directory of this process stays
  // as it is.
  if (!folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Ignored signals would otherwise stay ignored in the new program, and the empty mask does the
  // same job for blocked ones. SIGKILL and SIGSTOP are left out because their handling cannot be
  // changed.
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP)
      sigaddset(&defaults, sig);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (newGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 means a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  std::vector<char*> args = PointersTo(argv);
  std::vector<char*> envp;
  if (env)
    envp = PointersTo(*env);
  pid_t pid = 0;
  // The error comes back as the return value, not in `errno`. It is negated to tell it from a pid:
  // ENOENT (2) returns -2, and `Start` turns it back to 2. A null `env` passes on this process's
  // current environment.
  const int err =
      ::posix_spawn(&pid, program.c_str(), &actions, &attr, args.data(), env ? envp.data() : environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err ? -err : pid;
}

// An ended child keeps its pid until it is reaped, and only the watcher or the fallback below
// reaps it, so the pidfd is sure to name this child.
std::shared_ptr<ProcessState> WatchChild(pid_t pid)
{
  auto state = std::make_shared<ProcessState>();
  state->pid = pid;
  state->child = true;
  state->pidfd = PidfdOpen(pid);
  if (state->pidfd < 0) {
    // Without a pidfd the child cannot be watched; reap it here rather than leave it.
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return nullptr;
  }
  ProcessWatcher::Instance().Watch(state);
  return state;
}

// Starts a program and fills the process information; false with the last error set.
bool Start(const std::string& program, std::vector<std::string> argv, std::vector<std::string>* env,
           const std::string& folder, DWORD flags, LPPROCESS_INFORMATION info)
{
  // Refused before anything is spawned, so a failure here leaves no process behind.
  if (flags & CREATE_SUSPENDED) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  if (!folder.empty()) {
    struct stat st;
    // Checked beforehand so that a bad folder is reported as such; the spawn itself would give the
    // same "not found" error as for a missing program.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return false;
    }
  }
  const pid_t pid = Spawn(program, std::move(argv), env, folder, (flags & CREATE_NEW_PROCESS_GROUP) != 0);
  if (pid < 0) {
    SetLastError(SpawnError(-pid));
    return false;
  }
  std::shared_ptr<ProcessState> state = WatchChild(pid);
  if (!state) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // Without an information structure the child is still watched and reaped, just not reachable
  // through a handle. Process and thread handle both name the process, and the pid serves as
  // thread id, as it does for a Linux main thread. The caller has to close both handles.
  if (info) {
    info->hProcess = NewHandle(state, PROCESS_ALL_ACCESS);
    info->hThread = NewHandle(state, PROCESS_ALL_ACCESS);
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
  }
  return true;
}

std::wstring WideOrEmpty(LPCWSTR text)
{
  return text ? std::wstring(text) : std::wstring();
}

std::vector<std::string> Utf8All(const std::vector<std::wstring>& wide)
{
  std::vector<std::string> out;
  for (const std::wstring& w : wide)
    out.push_back(PathToUtf8(w));
  return out;
}

// The owner of /proc/<pid>, or -1 when the process does not exist.
long OwnerOf(pid_t pid)
{
  // The owner of the `/proc` folder stands for the user the process runs as, which `OpenProcess`
  // compares with our own.
  struct stat st;
  const std::string path = "/proc/" + std::to_string(pid);
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_uid) : -1;
}

} // namespace

// ---- command lines ----

std::vector<std::wstring> SplitCommandLine(std::wstring_view line)
{
  // The result holds at least one element, since the program name is added even when it is empty.
  std::vector<std::wstring> args;
  size_t i = 0;
  const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  // The program name: quoted up to the next quote, or up to the first blank.
  std::wstring program;
  // Backslashes are not escapes in the program name, so `"C:\my dir\" x` gives `C:\my dir\` and
  // `x`.
  if (i < line.size() && line[i] == L'"') {
    ++i;
    while (i < line.size() && line[i] != L'"')
      program += line[i++];
    if (i < line.size())
      ++i;
  } else {
    while (i < line.size() && !blank(line[i]))
      program += line[i++];
  }
  args.push_back(program);
  for (;;) {
    while (i < line.size() && blank(line[i]))
      ++i;
    if (i >= line.size())
      break;
    std::wstring arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !blank(line[i]))) {
      // A run of backslashes counts as escapes only in front of a quote. Three and a quote give
      // one backslash and a literal quote; two and a quote give one backslash, and the quote is
      // left for the next turn, where it opens or closes quoting. Elsewhere they are copied
      // unchanged.
      if (line[i] == L'\\') {
        size_t slashes = 0;
        while (i < line.size() && line[i] == L'\\') {
          ++slashes;
          ++i;
        }
        if (i < line.size() && line[i] == L'"') {
          arg.append(slashes / 2, L'\\');
          if (slashes % 2) {
            arg += L'"';
            ++i;
          }
        } else {
          arg.append(slashes, L'\\');
        }
      } else if (line[i] == L'"') {
        // A doubled quote inside quoted text is one literal quote and quoting goes on: `"a""b"`
        // becomes `a"b`. A lone `""` outside quotes opens and closes, which yields an empty
        // argument.
        if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          arg += L'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += line[i++];
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

std::wstring QuoteArgument(std::wstring_view arg)
{
  // An empty argument has to be quoted, or it would vanish between the blanks when the line is
  // split again.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring_view::npos)
    return std::wstring(arg);
  return QuoteArgumentAlways(arg);
}

// The counterpart of the argument rules in `SplitCommandLine`: what is quoted here splits back to
// the same text. Backslashes are counted first and written once the character after them is known.
std::wstring QuoteArgumentAlways(std::wstring_view arg)
{
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
    } else if (c == L'"') {
      // The run is doubled and one more backslash escapes the quote itself: `a\"b` is written as
      // `"a\\\"b"`.
      out.append(slashes * 2 + 1, L'\\');
      slashes = 0;
    } else {
      out.append(slashes, L'\\');
      slashes = 0;
    }
    if (c != L'\\')
      out += c;
  }
  // The closing quote follows directly, so a trailing run is doubled to keep it from escaping that
  // quote: `a b\` becomes `"a b\\"`.
  out.append(slashes * 2, L'\\');
  out += L'"';
  return out;
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments)
{
  std::wstring line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i)
      line += L' ';
    const std::wstring& a = arguments[i];
    // The program name gets plain quotes without escapes, matching how `SplitCommandLine` reads
    // the first item.
    if (i == 0)
      line += (a.empty() || a.find_first_of(L" \t") != std::wstring::npos) ? L"\"" + a + L"\"" : a;
    else
      line += QuoteArgument(a);
  }
  return line;
}

std::string FindProgram(const std::wstring& name)
{
  if (name.empty())
    return {};
  // A name with a separator is a path and is not searched for. A bare name is tried in this
  // program's folder, then the current directory, then the PATH folders in order, and the first
  // hit wins.
  if (name.find_first_of(L"\\/") != std::wstring::npos)
    return ExistingProgram(name);
  std::vector<std::string> folders{ExecutableFolder(), "."};
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
      // Without a further colon the end is the list's length, and the next start lies beyond it,
      // which ends the loop. Empty entries are dropped: "/a::/b" adds "/a" and "/b".
      const size_t end = std::min(list.find(':', start), list.size());
      if (end > start)
        folders.push_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  for (const std::string& folder : folders) {
    if (folder.empty())
      continue;
    std::string found = ExistingProgram(PathFromUtf8(folder) + L"/" + name);
    if (!found.empty())
      return found;
  }
  return {};
}

// `argv` is passed on as given, so its first element must already be the program name. The child
// inherits the environment. The caller owns the returned process handle; null means failure with
// the last error set.
HANDLE SpawnProgram(const std::string& program, const std::vector<std::string>& argv,
                    const std::string& folder)
{
  PROCESS_INFORMATION info{};
  if (!Start(program, argv, nullptr, folder, 0, &info))
    return nullptr;
  CloseHandle(info.hThread);
  return info.hProcess;
}

} // namespace platform

// ---- processes ----

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION processInformation)
{
  using namespace platform;
  const std::wstring line = WideOrEmpty(commandLine);
  std::vector<std::wstring> args;
  // A command line of blanks alone counts as none, so it cannot produce an empty program name.
  if (line.find_first_not_of(L" \t") != std::wstring::npos)
    args = SplitCommandLine(line);
  std::string program;
  if (applicationName && *applicationName) {
    program = ExistingProgram(applicationName);
    // Nothing was found, but the mapped path is still handed to the spawn, so that its failure
    // sets the last error.
    if (program.empty())
      program = MapPath(applicationName);
    // The application name decides which file runs, while the command line supplies the arguments;
    // only without one does the name become the first argument.
    if (args.empty())
      args.push_back(applicationName);
  } else {
    if (args.empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    program = FindProgram(args[0]);
    if (program.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    }
  }
  std::vector<std::string> env;
  // An empty block is not the same as none: it starts the child without variables, whereas a null
  // pointer lets it inherit ours.
  if (environment)
    env = EnvironmentFromBlock(environment, (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
  const std::string folder =
      currentDirectory && *currentDirectory ? MapPath(currentDirectory) : std::string();
  return Start(program, Utf8All(args), environment ? &env : nullptr, folder, creationFlags,
               processInformation)
             ? TRUE
             : FALSE;
}

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION processInformation)
{
  using platform::PathFromUtf8;
  // Null stays null in the wide call, since it means something other than an empty text there. The
  // environment block goes through unconverted; `CREATE_UNICODE_ENVIRONMENT` tells its encoding.
  const std::wstring app = applicationName ? PathFromUtf8(applicationName) : std::wstring();
  std::wstring line = commandLine ? PathFromUtf8(commandLine) : std::wstring();
  const std::wstring folder = currentDirectory ? PathFromUtf8(currentDirectory) : std::wstring();
  return CreateProcessW(applicationName ? app.c_str() : nullptr, commandLine ? line.data() : nullptr,
                        processAttributes, threadAttributes, inheritHandles, creationFlags, environment,
                        currentDirectory ? folder.c_str() : nullptr, nullptr, processInformation);
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (process == platform::kCurrentProcess) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto handle = platform::HandleOf(process);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(handle->Access() & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Until the watcher has recorded the end, the answer remains `STILL_ACTIVE`, in step with what a
  // wait on the handle would see.
  std::lock_guard<std::mutex> lock(platform::WaitLock());
  *exitCode = handle->State()->exited ? handle->State()->exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
  // Ends at once without exit handlers or static destructors, unlike `ExitProcess`. Linux passes
  // only the low 8 bits on to the parent.
  if (process == platform::kCurrentProcess)
    ::_exit(static_cast<int>(exitCode));
  auto handle = platform::HandleOf(process);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const auto& state = handle->State();
  if (!(handle->Access() & PROCESS_TERMINATE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (state->self)
    ::_exit(static_cast<int>(exitCode));
  {
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    // A process that has ended on its own is not killed: its exit code stays its own.
    if (state->exited || platform::PidfdEnded(state->pidfd)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Recorded before the signal goes out, because the watcher may handle the end as soon as the
    // process dies.
    state->terminated = true;
    state->terminateCode = exitCode;
  }
  if (platform::PidfdSignal(state->pidfd, SIGKILL) != 0) {
    // Saved first, since later calls may overwrite `errno`.
    const int error = errno;
    std::lock_guard<std::mutex> lock(platform::WaitLock());
    // Takes the request back, so a later end of the process is not reported with a code that was
    // never applied.
    state->terminated = false;
    // ESRCH: the process ended (and was collected) since the look above.
    if (error == ESRCH)
      SetLastError(ERROR_ACCESS_DENIED);
    else
      platform::SetLastErrorFromErrno(error);
    return FALSE;
  }
  return TRUE;
}

HANDLE OpenProcess(DWORD access, BOOL, DWORD processId)
{
  using namespace platform;
  const auto pid = static_cast<pid_t>(processId);
  // Besides 0, this rejects ids above the signed range, which turn negative in the cast.
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (pid == ::getpid()) {
    auto state = std::make_shared<ProcessState>();
    state->pid = pid;
    state->self = true;
    return NewHandle(state, access);
  }
  // A child we are still watching must share its existing state: only the watcher can reap it, and
  // the exit code is recorded there.
  if (auto child = ProcessWatcher::Instance().Child(pid))
    return NewHandle(child, access);
  const long owner = OwnerOf(pid);
  if (owner < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Processes of other users are refused whatever access is asked for.
  if (owner != static_cast<long>(::getuid())) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto state = std::make_shared<ProcessState>();
  state->pid = pid;
  state->pidfd = PidfdOpen(pid);
  if (state->pidfd < 0) {
    // ESRCH means the process ended after its owner was read, so it is reported like an id that
    // does not exist.
    SetLastError(errno == ESRCH ? ERROR_INVALID_PARAMETER : ERROR_ACCESS_DENIED);
    return nullptr;
  }
  ProcessWatcher::Instance().Watch(state);
  return NewHandle(state, access);
}

HANDLE GetCurrentProcess()
{
  return platform::kCurrentProcess;
}

DWORD GetCurrentProcessId()
{
  return static_cast<DWORD>(::getpid());
}

DWORD GetProcessId(HANDLE process)
{
  if (process == platform::kCurrentProcess)
    return GetCurrentProcessId();
  auto handle = platform::HandleOf(process);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Taken from the stored state, so the id can still be read after the process has ended.
  return static_cast<DWORD>(handle->State()->pid);
}

namespace platform {
namespace {

// The program file of a process, without the mark Linux adds once the file is deleted.
bool ImagePathOf(pid_t pid, std::string& path)
{
  char target[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  // Fails for processes that have ended, for kernel threads and where the link may not be read.
  // Callers must have a fallback or report an error.
  if (n <= 0)
    return false;
  path.assign(target, static_cast<size_t>(n));
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  return true;
}

} // namespace
} // namespace platform

BOOL QueryFullProcessImageNameW(HANDLE process, DWORD, LPWSTR name, LPDWORD size)
{
  if (!name || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pid_t pid = 0;
  if (process == platform::kCurrentProcess) {
    pid = ::getpid();
  } else {
    auto handle = platform::HandleOf(process);
    if (!handle) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    const auto& state = handle->State();
    {
      std::lock_guard<std::mutex> lock(platform::WaitLock());
      // An ended process is refused because its number may already name another program.
      if (state->exited) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
    }
    pid = state->pid;
  }
  std::string path;
  if (!platform::ImagePathOf(pid, path)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::wstring wide = platform::PathFromUtf8(path);
  // The size counts characters including the terminator: a path of 10 needs 11. When it is too
  // small, neither the buffer nor the size is changed; on success the size becomes the length
  // without the terminator.
  if (wide.size() + 1 > *size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::wmemcpy(name, wide.c_str(), wide.size());
  name[wide.size()] = L'\0';
  *size = static_cast<DWORD>(wide.size());
  return TRUE;
}

void ExitProcess(UINT exitCode)
{
  // Runs exit handlers and static destructors, among them the watcher's, which stops and joins its
  // thread.
  std::exit(static_cast<int>(exitCode));
}

// ---- snapshot ----

namespace platform {
namespace {

// A list taken once and then only read, with a position shared by all users of the handle; the
// mutex keeps two callers from receiving the same step.
class Snapshot : public KernelObject {
public:
  std::mutex mutex;
  std::vector<PROCESSENTRY32W> entries;
  size_t next = 0;
};

// The program file name of a process as Windows shows it.
std::wstring ExeNameOf(pid_t pid, const std::string& comm)
{
  // The kernel cuts this short name to 15 characters, so the name from the program's path is
  // preferred and this one only stands in when the link cannot be read.
  std::string name = comm;
  std::string path;
  if (ImagePathOf(pid, path))
    name = path.substr(path.rfind('/') + 1);
  // "bash" becomes "bash.exe", while a name that already has a dot, such as "tool.bin", stays as
  // it is.
  if (name.find('.') == std::string::npos)
    name += ".exe";
  return PathFromUtf8(name);
}

bool EntryOf(pid_t pid, PROCESSENTRY32W& entry)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  // A process may end between the listing of `/proc` and this read; it is then left out.
  if (!std::getline(in, stat))
    return false;
  const size_t open = stat.find('(');
  // The name itself may hold blanks and parentheses, so it reaches from the first "(" to the last
  // ")": "42 (a) b) S 1" gives "a) b".
  const size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    return false;
  const std::string comm = stat.substr(open + 1, close - open - 1);
  // Fields after the name: state(3) ppid(4) ... num_threads(20).
  std::istringstream rest(stat.substr(close + 1));
  std::string field;
  std::vector<std::string> fields;
  // The first text read here is field 3, so field n is at index n - 3: the parent at 4 - 3 = 1 and
  // the thread count at 20 - 3 = 17. Hence 18 texts are needed.
  while (rest >> field && fields.size() < 18)
    fields.push_back(field);
  if (fields.size() < 18)
    return false;
  entry = PROCESSENTRY32W{};
  entry.dwSize = sizeof(PROCESSENTRY32W);
  entry.th32ProcessID = static_cast<DWORD>(pid);
  entry.th32ParentProcessID = static_cast<DWORD>(std::strtoul(fields[1].c_str(), nullptr, 10));
  entry.cntThreads = static_cast<DWORD>(std::strtoul(fields[17].c_str(), nullptr, 10));
  entry.pcPriClassBase = 8;
  const std::wstring name = ExeNameOf(pid, comm);
  // A longer name is cut to leave room for the terminator.
  const size_t length = std::min<size_t>(name.size(), MAX_PATH - 1);
  std::wmemcpy(entry.szExeFile, name.c_str(), length);
  entry.szExeFile[length] = L'\0';
  return true;
}

std::vector<PROCESSENTRY32W> ListProcesses()
{
  std::vector<PROCESSENTRY32W> entries;
  DIR* dir = ::opendir("/proc");
  if (!dir)
    return entries;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    // Keeps only purely numeric names: "self" converts to 0, and "12x" leaves a rest behind the
    // number.
    if (pid <= 0 || *end)
      continue;
    PROCESSENTRY32W entry;
    if (EntryOf(static_cast<pid_t>(pid), entry))
      entries.push_back(entry);
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const PROCESSENTRY32W& a, const PROCESSENTRY32W& b) {
    return a.th32ProcessID < b.th32ProcessID;
  });
  return entries;
}

BOOL NextEntry(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first)
{
  auto snap = LookupHandleAs<Snapshot>(snapshot);
  if (!snap) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The caller must set `dwSize` before the first call. The copied entry carries the right size
  // too, so the same structure can be used for the next one.
  if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(snap->mutex);
  if (first)
    snap->next = 0;
  // The position stays at the end, so further calls keep failing until a "first" call resets it.
  if (snap->next >= snap->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *entry = snap->entries[snap->next++];
  return TRUE;
}

} // namespace
} // namespace platform

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
  auto snapshot = std::make_shared<platform::Snapshot>();
  // Without this flag the snapshot is valid but empty, and the first query reports that there are
  // no more entries.
  if (flags & TH32CS_SNAPPROCESS)
    snapshot->entries = platform::ListProcesses();
  return platform::RegisterHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
  return platform::NextEntry(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
  return platform::NextEntry(snapshot, entry, false);
}

// ---- command line ----

LPWSTR GetCommandLineW()
{
  // Built once, on the first call, and kept for the life of the process. Callers share this one
  // writable buffer, so a change made by one is seen by the others.
  static std::wstring line = [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::wstring> args;
    std::string arg;
    // Arguments are separated by NUL characters, so an empty argument comes back as an empty text
    // and is kept.
    while (std::getline(in, arg, '\0'))
      args.push_back(platform::PathFromUtf8(arg));
    return platform::JoinCommandLine(args);
  }();
  return line.data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* argc)
{
  if (!argc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::wstring> args;
  // An empty command line yields the path of the running program as the only argument.
  if (!commandLine || !*commandLine) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    args.push_back(platform::PathFromUtf8(std::string(path, n > 0 ? static_cast<size_t>(n) : 0)));
  } else {
    args = platform::SplitCommandLine(commandLine);
  }
  size_t chars = 0;
  for (const std::wstring& a : args)
    chars += a.size() + 1;
  // Pointers and texts share one block, so a single free releases everything. For "a" and "bc" on
  // 64-bit Linux, three pointers take 24 bytes, then 2 + 3 characters of 4 bytes follow, 44 bytes
  // in all. With the pointers first, both parts are aligned.
  const size_t pointers = (args.size() + 1) * sizeof(LPWSTR);
  auto block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, pointers + chars * sizeof(wchar_t)));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto argv = reinterpret_cast<LPWSTR*>(block);
  auto text = reinterpret_cast<LPWSTR>(block + pointers);
  for (size_t i = 0; i < args.size(); ++i) {
    argv[i] = text;
    std::wmemcpy(text, args[i].c_str(), args[i].size() + 1);
    text += args[i].size() + 1;
  }
  argv[args.size()] = nullptr;
  *argc = static_cast<int>(args.size());
  return argv;
}

// ---- environment ----

namespace platform {
namespace {

bool LookupEnvironment(const std::wstring& name, std::wstring& value)
{
  const std::string key = PathToUtf8(name);
  // The exact spelling wins; only then is the list searched without regard to case, where the
  // first match counts. Windows code may thus ask for "Path" and get PATH.
  if (const char* exact = std::getenv(key.c_str())) {
    value = PathFromUtf8(exact);
    return true;
  }
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq && NamesEqualNoCase(PathFromUtf8(std::string(*e, static_cast<size_t>(eq - *e))), name)) {
      value = PathFromUtf8(eq + 1);
      return true;
    }
  }
  return false;
}

DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size)
{
  // A result below the given size means success, a larger one is the size to allocate. "abc" with
  // size 4 is copied and returns 3; with size 3 nothing is written and 4 is returned.
  if (!buffer || size <= text.size())
    return static_cast<DWORD>(text.size() + 1);
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

} // namespace
} // namespace platform

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
  std::wstring value;
  // A variable set to an empty text can also return 0, but this function then sets no last error,
  // which is how a caller tells the cases apart.
  if (!name || !platform::LookupEnvironment(name, value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return platform::CopyOut(value, buffer, size);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
  // An "=" would make the end of the name ambiguous in a "name=value" entry.
  if (!name || !*name || std::wcschr(name, L'=')) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string key = platform::PathToUtf8(name);
  // A null value removes the variable, and removing one that does not exist succeeds; an empty
  // text keeps it with an empty value.
  const int result =
      value ? ::setenv(key.c_str(), platform::PathToUtf8(value).c_str(), 1) : ::unsetenv(key.c_str());
  if (result != 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
  if (!source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::wstring in = source;
  std::wstring out;
  size_t i = 0;
  while (i < in.size()) {
    // With A unknown and B set to "x", "%A%B%" first yields "%A", then the second "%" opens "%B%",
    // giving "%Ax". For "%%" the name would be empty, so the first sign is copied as it stands.
    // Inserted values are not expanded again.
    const size_t close = in[i] == L'%' ? in.find(L'%', i + 1) : std::wstring::npos;
    std::wstring value;
    if (close != std::wstring::npos && close > i + 1 &&
        platform::LookupEnvironment(in.substr(i + 1, close - i - 1), value)) {
      out += value;
      i = close + 1;
    } else if (close != std::wstring::npos && close > i + 1) {
      // An unknown name stays as written, and its closing '%' may open the next one.
      out += in.substr(i, close - i);
      i = close;
    } else {
      out += in[i++];
    }
  }
  // The result counts the terminator whether or not the text was copied, unlike `CopyOut`. A
  // buffer that is too small stays untouched, and the caller compares the result with its size.
  if (destination && size > out.size())
    std::wmemcpy(destination, out.c_str(), out.size() + 1);
  return static_cast<DWORD>(out.size() + 1);
}

// ---- names ----

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Zero-filled and passed with one character less, so the name is terminated even if
  // `gethostname` cuts it.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0)
    std::strcpy(host, "localhost");
  std::string name(host);
  // Only the part before the first dot is used, then shortened and put in upper case:
  // "host.example" becomes "HOST".
  name = name.substr(0, name.find('.'));
  if (name.size() > MAX_COMPUTERNAME_LENGTH)
    name.resize(MAX_COMPUTERNAME_LENGTH);
  std::wstring wide = platform::PathFromUtf8(name);
  for (wchar_t& c : wide)
    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  // The size means two things: on failure it is set to the space needed with the terminator (5 for
  // "HOST"), on success to the length without it (4).
  if (!buffer || *size <= wide.size()) {
    *size = static_cast<DWORD>(wide.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
  *size = static_cast<DWORD>(wide.size());
  return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name;
  passwd pw{};
  passwd* found = nullptr;
  char scratch[4096];
  // The record's texts lie in `scratch`, so the name is copied out at once. If the user database
  // has no answer, USER is taken, and without that the name stays empty.
  if (::getpwuid_r(::getuid(), &pw, scratch, sizeof scratch, &found) == 0 && found)
    name = found->pw_name;
  else if (const char* user = std::getenv("USER"))
    name = user;
  const std::wstring wide = platform::PathFromUtf8(name);
  if (!buffer || *size <= wide.size()) {
    *size = static_cast<DWORD>(wide.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Unlike for the computer name, the size reported on success includes the terminator: "ann"
  // gives 4.
  std::wmemcpy(buffer, wide.c_str(), wide.size() + 1);
  *size = static_cast<DWORD>(wide.size() + 1);
  return TRUE;
}
