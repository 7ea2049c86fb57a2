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
// Before the script: a statement whose answer is thrown away, so a connection the server ended
// shows before anything of the script runs.
constexpr const char* kProbe = "SELECT 1 \\g /dev/null\n";
// More output than any test's script writes: a psql that keeps writing is stopped.
constexpr std::size_t kOutputLimit = 256u << 20;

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
  // The session outlives the test that started it: it must hold none of the test's pipes or
  // sockets open.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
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
  // The first marker is echoed once the probe went through (the script is about to begin), the
  // second once the script and the reset are through; no output of a script carries either.
  static std::atomic<unsigned> runs{0};
  const std::string marker =
      "velmora-psql-" + std::to_string(::getpid()) + "-" + std::to_string(runs.fetch_add(1));
  const std::string began = marker + "-began\n";
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const bool sent = Send(std::string(kProbe) + "\\echo " + marker + "-began\n\\i '" + script.string() + "'\n" +
                         kReset + "\\echo " + marker + "-done\n");
  const bool done = sent && ReadUntil(marker + "-done\n", deadline, output);
  const std::size_t start = output.find(began);
  const bool running = start != std::string::npos;
  if (running)
    output.erase(0, start + began.size());
  if (done)
    return Outcome::Done;
  // psql ends with 3 on an error of the script (ON_ERROR_STOP), with 2 when its connection went.
  const int status = Reap(std::chrono::milliseconds(MillisecondsUntil(deadline)));
  End();
  return !running && (status == 2 || !sent) ? Outcome::ConnectionLost : Outcome::Failed;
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
  for (;;) {
    // The marker is psql's last output before it waits for more input.
    if (output.ends_with(marker)) {
      output.resize(output.size() - marker.size());
      return true;
    }
    if (output.size() > kOutputLimit) {
      output += "\n(output longer than the limit: psql stopped)\n";
      return false;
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
