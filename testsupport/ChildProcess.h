// Programs the tests start and stop: a child process launched with its own arguments and extra
// environment, its standard output optionally kept in a file, stopped (TERM, then KILL) when the
// object goes. Waiting for its end waits on the process itself, not on a polling loop. The child
// is killed when the thread that started it ends, so a test program that dies abruptly leaves no
// X server or program behind holding the test's output open.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

class ChildProcess {
public:
  // Starts argv[0] (a path) with `argv`. Entries of `extraEnv` ("NAME=value") take precedence
  // over the inherited environment.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
               const std::filesystem::path& output = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // The exit status once it ended within `timeout` (128 + n when killed by signal n), else -1.
  int Wait(std::chrono::milliseconds timeout);
  // TERM, then KILL when it has not ended within `grace`.
  void Stop(std::chrono::milliseconds grace = std::chrono::seconds(3));
  // Stops it (if it still runs) and starts the same program with the same arguments and
  // environment again; whether it started.
  bool Restart();

private:
  void Start();

  std::vector<std::string> m_argv;
  std::vector<std::string> m_extraEnv;
  std::filesystem::path m_output;
  pid_t m_pid = -1;
};

// The whole content of a file (empty when it cannot be read).
std::string ReadAll(const std::filesystem::path& path);
// What a shell command writes to its standard output.
std::string ShellOutput(const std::string& command);
// Whether a program is found on the search path.
bool ProgramInstalled(const std::string& name);

} // namespace testsupport
