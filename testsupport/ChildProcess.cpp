#include "testsupport/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

// Tells the parent through the pipe that the program did not start, then ends the child.
[[noreturn]] void NotStarted(int startedFd)
{
  const int error = errno != 0 ? errno : ECHILD;
  ssize_t ignored = ::write(startedFd, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

// Runs in the forked child, so it calls only what is safe there. The child is killed when the
// thread that started it ends: a test program that dies abruptly (a crash, an X error) takes its
// X server and program with it instead of leaving them holding the test's output open.
[[noreturn]] void RunChild(pid_t parent, char* const* args, char* const* env, const std::filesystem::path& output,
                           int startedFd)
{
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
    NotStarted(startedFd);
  if (!output.empty()) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0)
      NotStarted(startedFd);
    ::close(fd);
  }
  ::execve(args[0], args, env);
  NotStarted(startedFd);
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                           const std::filesystem::path& output)
    : m_argv(argv), m_extraEnv(extraEnv), m_output(output)
{
  Start();
}

bool ChildProcess::Restart()
{
  Stop();
  m_pid = -1;
  Start();
  return Started();
}

void ChildProcess::Start()
{
  if (m_argv.empty())
    return;
  std::vector<char*> args, env;
  for (const std::string& a : m_argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The first definition of a name wins, so the extra entries go first.
  for (const std::string& e : m_extraEnv)
    env.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e)
    env.push_back(*e);
  env.push_back(nullptr);
  // The child learns whether its program started through a pipe closed on exec: nothing read
  // means it runs, an errno read means the exec failed.
  int started[2];
  if (::pipe2(started, O_CLOEXEC) != 0)
    return;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0)
    RunChild(parent, args.data(), env.data(), m_output, started[1]);
  ::close(started[1]);
  int error = 0;
  ssize_t got;
  do
    got = ::read(started[0], &error, sizeof error);
  while (got < 0 && errno == EINTR);
  ::close(started[0]);
  if (pid > 0 && got > 0)
    ::waitpid(pid, nullptr, 0);
  else
    m_pid = pid;
}

ChildProcess::~ChildProcess()
{
  Stop();
}

int ChildProcess::Wait(std::chrono::milliseconds timeout)
{
  if (m_pid <= 0)
    return -1;
  // A process descriptor becomes readable when the process ends (a zombie included).
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
  if (pidfd < 0)
    return -1;
  pollfd p{pidfd, POLLIN, 0};
  int ready;
  do
    ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
  while (ready < 0 && errno == EINTR);
  ::close(pidfd);
  int status = 0;
  if (ready <= 0 || ::waitpid(m_pid, &status, 0) != m_pid)
    return -1;
  m_pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ChildProcess::Stop(std::chrono::milliseconds grace)
{
  if (m_pid <= 0)
    return;
  ::kill(m_pid, SIGTERM);
  if (Wait(grace) == -1 && m_pid > 0) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  m_pid = -1;
}

std::string ReadAll(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ShellOutput(const std::string& command)
{
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
      out += buffer;
    ::pclose(pipe);
  }
  return out;
}

bool ProgramInstalled(const std::string& name)
{
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace testsupport
