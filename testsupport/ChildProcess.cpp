#include "testsupport/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                           const std::filesystem::path& output)
{
  if (argv.empty())
    return;
  std::vector<char*> args, env;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The first definition of a name wins, so the extra entries go first.
  for (const std::string& e : extraEnv)
    env.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e; ++e)
    env.push_back(*e);
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), env.data()) != 0)
    m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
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
