// One psql kept running on a database of a test cluster, fed script files one after another:
// starting psql and its server connection for every statement cost a test tens of milliseconds
// each time, most of a database test's time. Each script runs as `psql -f` would run it (stop at
// the first error, the same output), and the session is reset after it (an open transaction
// rolled back, settings, temporary tables and prepared statements dropped), so a script sees
// what a fresh psql would. psql talks over a socket pair, so a psql that has ended makes writes
// fail instead of raising SIGPIPE, and reads are bounded by a deadline.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

class PsqlSession {
public:
  // What Run found.
  enum class Outcome {
    Done,           // the script ran to its end
    Failed,         // psql stopped on an error of the script or once it had begun (the session has ended)
    ConnectionLost, // the session's connection went before the script began (nothing of it ran)
  };

  // Starts `argv` (psql and its connection options, no script) with the database `database`.
  PsqlSession(const std::vector<std::string>& argv, std::string database);
  ~PsqlSession();
  PsqlSession(const PsqlSession&) = delete;
  PsqlSession& operator=(const PsqlSession&) = delete;

  const std::string& Database() const { return m_database; }
  // Whether psql runs and can take a script.
  bool Alive();
  // Runs the script in `script` within `limit`; its output (errors included) in `output`. A
  // script still running at the limit ends the session and counts as failed.
  Outcome Run(const std::filesystem::path& script, std::string& output, std::chrono::milliseconds limit);

private:
  bool Send(const std::string& text);
  // Reads until `marker` ends the output (true, the marker cut off) or psql ends, the deadline
  // passes or the output passes its limit (false).
  bool ReadUntil(const std::string& marker, std::chrono::steady_clock::time_point deadline, std::string& output);
  // The exit status once psql has ended (waiting at most `patience`), -1 while it still runs.
  int Reap(std::chrono::milliseconds patience);
  void End();

  std::string m_database;
  pid_t m_pid = -1;
  int m_socket = -1;
  int m_status = -1;
};

} // namespace testsupport
