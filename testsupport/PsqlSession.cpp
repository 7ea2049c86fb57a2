#include "testsupport/PsqlSession.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

namespace {

// After a script: what the script left open is rolled back (as psql's exit would), quietly
// (ROLLBACK outside a transaction warns), and the session made like a new one.
constexpr const char* kReset = "SET client_min_messages = error; ROLLBACK; DISCARD ALL;\n";

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

} // namespace

PsqlSession::PsqlSession(const std::vector<std::string>& argv, std::string database)
    : m_database(std::move(database))
{
  int pair[2];
  if (argv.empty() || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
    return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2})
    posix_spawn_file_actions_adddup2(&actions, pair[1], fd);
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    m_pid = pid;
    m_socket = pair[0];
  } else {
    ::close(pair[0]);
  }
  ::close(pair[1]);
  posix_spawn_file_actions_destroy(&actions);
}

PsqlSession::~PsqlSession()
{
  End();
}

bool PsqlSession::Alive()
{
  return m_pid > 0 && m_socket >= 0 && Reap(std::chrono::milliseconds(0)) < 0;
}

PsqlSession::Outcome PsqlSession::Run(const std::filesystem::path& script, std::string& output,
                                      std::chrono::milliseconds limit)
{
  output.clear();
  if (!Alive())
    return Outcome::ConnectionLost;
  // The marker is echoed once the script and the reset are through; no output of a script
  // carries it.
  static std::atomic<unsigned> sessions{0};
  const std::string marker = "velmora-psql-done-" + std::to_string(::getpid()) + "-" +
                             std::to_string(sessions.fetch_add(1)) + "-" + std::to_string(m_scripts++);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const bool sent = Send("\\i '" + script.string() + "'\n" + kReset + "\\echo " + marker + "\n");
  if (sent && ReadUntil(marker, deadline, output))
    return Outcome::Done;
  // psql ends with 3 on an error of the script (ON_ERROR_STOP), with 2 when its connection went.
  const int status = Reap(std::chrono::milliseconds(MillisecondsUntil(deadline)));
  End();
  return status == 2 || (!sent && output.empty()) ? Outcome::ConnectionLost : Outcome::Failed;
}

bool PsqlSession::Send(const std::string& text)
{
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(m_socket, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool PsqlSession::ReadUntil(const std::string& marker, std::chrono::steady_clock::time_point deadline,
                            std::string& output)
{
  const std::string line = marker + "\n";
  for (;;) {
    const std::size_t at = output.size() < line.size() ? std::string::npos : output.rfind(line);
    if (at != std::string::npos && (at == 0 || output[at - 1] == '\n') && at + line.size() == output.size()) {
      output.erase(at);
      return true;
    }
    pollfd p{m_socket, POLLIN, 0};
    const int ready = ::poll(&p, 1, MillisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      return false;
    char buffer[8192];
    const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    output.append(buffer, static_cast<std::size_t>(n));
  }
}

int PsqlSession::Reap(std::chrono::milliseconds patience)
{
  if (m_pid <= 0)
    return m_status;
  int status = 0;
  pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
  if (ended == 0 && patience.count() > 0) {
    // A descriptor that polls readable when the process ends (the library's wrapper is not
    // declared for C++ here).
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(patience.count()));
      ::close(fd);
    }
    ended = ::waitpid(m_pid, &status, WNOHANG);
  }
  if (ended != m_pid)
    return -1;
  m_pid = -1;
  m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m_status;
}

void PsqlSession::End()
{
  if (m_socket >= 0) {
    // psql ends on "\q" or at the end of its input, and takes its server session with it.
    Send("\\q\n");
    ::shutdown(m_socket, SHUT_WR);
  }
  if (m_pid > 0 && Reap(std::chrono::seconds(5)) < 0) {
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }
  if (m_socket >= 0) {
    ::close(m_socket);
    m_socket = -1;
  }
}

} // namespace testsupport
