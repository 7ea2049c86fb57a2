#include "testsupport/PostgresCluster.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/PsqlSession.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// A command of the cluster's set-up ends well within this; one that hangs fails the start.
constexpr auto kCommandLimit = std::chrono::seconds(60);

// psql sessions kept at once: the database a test works on and "postgres", which creates it.
constexpr std::size_t kKeptSessions = 2;

// Whether SQL names a database as such (CREATE, DROP, ALTER DATABASE ...): those fail while
// other sessions are connected to the database they name. The word counts whole only
// (current_database() or a table named site_database do not).
bool NamesDatabases(const std::string& sql)
{
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  const std::string name = "DATABASE";
  for (std::size_t i = 0; i + name.size() <= sql.size(); ++i) {
    std::size_t n = 0;
    while (n < name.size() && std::toupper(static_cast<unsigned char>(sql[i + n])) == name[n])
      ++n;
    if (n == name.size() && (i == 0 || !word(sql[i - 1])) &&
        (i + n == sql.size() || !word(sql[i + n])))
      return true;
  }
  return false;
}

// Whether a script holds a psql command of its own (a line starting with a backslash): those
// change psql's state (variables, output settings, the database), which no reset of the
// server's session undoes, so the session that ran it is not kept.
bool HasPsqlCommand(const std::string& sql)
{
  bool lineStart = true;
  for (char c : sql) {
    if (lineStart && c == '\\')
      return true;
    if (c == '\n')
      lineStart = true;
    else if (c != ' ' && c != '\t')
      lineStart = false;
  }
  return false;
}

// Quotes one shell word (the folder names are mkdtemp's, but the SQL file names and the
// login come from elsewhere).
std::string ShellWord(const std::string& word)
{
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string CurrentLogin()
{
  if (const passwd* pw = ::getpwuid(::geteuid()))
    return pw->pw_name;
  return "postgres";
}

std::filesystem::path BinFolder()
{
  std::string out = ShellOutput("pg_config --bindir 2>/dev/null");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  if (!out.empty() && std::filesystem::exists(std::filesystem::path(out) / "initdb"))
    return out;
  return {};
}

int ReadServerPid(const std::filesystem::path& data)
{
  std::ifstream in(data / "postmaster.pid");
  int pid = -1;
  if (!(in >> pid))
    return -1;
  return pid;
}

// Whether the server account can reach a folder (every folder on the way open to others): as
// root the server runs as "postgres", and a test runner's private temporary folder is not.
bool EveryoneMayEnter(const std::filesystem::path& folder)
{
  for (std::filesystem::path p = folder; !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
      return false;
    if (p == p.parent_path())
      break;
  }
  return true;
}

} // namespace

PostgresCluster::PostgresCluster() = default;

PostgresCluster::~PostgresCluster()
{
  Stop();
}

bool PostgresCluster::Run(const std::vector<std::string>& argv, std::string& output,
                          bool asServerAccount) const
{
  std::string command;
  if (asServerAccount && m_asRoot)
    command = "runuser -u postgres -- ";
  for (const std::string& a : argv)
    command += ShellWord(a) + " ";
  const std::filesystem::path capture = m_folder / ("cmd-" + std::to_string(::getpid()) + ".out");
  command += "> " + ShellWord(capture.string()) + " 2>&1";
  int status = -1;
  {
    ChildProcess child({"/bin/sh", "-c", command});
    if (!child.Started()) {
      output = "could not start /bin/sh";
      return false;
    }
    status = child.Wait(kCommandLimit);
    if (status < 0)
      child.Stop();
  }
  output = ReadAll(capture);
  std::error_code ignored;
  std::filesystem::remove(capture, ignored);
  return status == 0;
}

bool PostgresCluster::Start(std::string& error)
{
  if (m_running)
    return true;
  if (!FindBinaries(error))
    return false;
  m_asRoot = ::geteuid() == 0;
  // A short root keeps the socket path ("<folder>/.s.PGSQL.5432") far under its 108 bytes.
  std::error_code ec;
  std::filesystem::path root = std::filesystem::temp_directory_path(ec);
  if (ec || root.string().size() > 60 || (m_asRoot && !EveryoneMayEnter(root)))
    root = "/tmp";
  std::string pattern = (root / "vpg-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    error = "mkdtemp failed in " + root.string();
    return false;
  }
  m_folder = pattern;
  m_kept = false;
  return Boot(error);
}

bool PostgresCluster::StartKept(const std::filesystem::path& folder, std::string& error)
{
  if (m_running)
    return true;
  if (!FindBinaries(error))
    return false;
  m_asRoot = ::geteuid() == 0;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (ec || (absolute / ".s.PGSQL.5432").string().size() >= 108) {
    error = "the folder " + folder.string() + " is too long a path for the server's socket";
    return false;
  }
  std::filesystem::create_directories(absolute, ec);
  if (ec) {
    error = "cannot make " + absolute.string() + ": " + ec.message();
    return false;
  }
  if (m_asRoot && !EveryoneMayEnter(absolute.parent_path())) {
    error = "the postgres account cannot reach " + absolute.string();
    return false;
  }
  m_folder = absolute;
  m_kept = true;
  return Boot(error);
}

bool PostgresCluster::FindBinaries(std::string& error)
{
  m_bin = BinFolder();
  if (m_bin.empty())
    error = "pg_config --bindir names no folder with initdb (is postgresql installed?)";
  return !m_bin.empty();
}

bool PostgresCluster::Boot(std::string& error)
{
  m_login = CurrentLogin();
  if (m_asRoot) {
    const passwd* pw = ::getpwnam("postgres");
    if (!pw || ::chown(m_folder.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      error = "cannot hand " + m_folder.string() + " to the postgres account";
      return false;
    }
  }
  const std::filesystem::path data = m_folder / "data";
  std::string out;
  // A kept folder whose initdb never finished (no PG_VERSION) is made again from nothing.
  std::error_code ec;
  if (m_kept && std::filesystem::exists(data / "PG_VERSION", ec) &&
      Run({(m_bin / "pg_ctl").string(), "status", "-D", data.string()}, out, true)) {
    // Another program's server: left alone (Stop must not end it).
    error = "a server already runs on " + m_folder.string();
    m_folder.clear();
    return false;
  }
  const bool made = std::filesystem::exists(data / "PG_VERSION", ec);
  if (ec) {
    // Not knowing whether a cluster is there is no reason to remove what may be one.
    error = "cannot look into " + data.string() + ": " + ec.message();
    return false;
  }
  if (!made) {
    std::filesystem::remove_all(data, ec);
    if (!Run({(m_bin / "initdb").string(), "-D", data.string(), "-U", m_login, "-E", "UTF8",
              "--locale=C.UTF-8", "--no-sync", "--auth-local=peer", "--auth-host=reject"},
             out, true)) {
      error = "initdb failed:\n" + out;
      return false;
    }
  }
  // Peer for the tests' own login; passwords for every other role (the login-by-password cases).
  {
    std::ofstream hba(data / "pg_hba.conf", std::ios::trunc);
    hba << "local all " << m_login << " peer\n"
        << "local all all scram-sha-256\n";
    if (!hba) {
      error = "cannot write pg_hba.conf";
      return false;
    }
  }
  const std::filesystem::path log = m_folder / "server.log";
  const std::string options = "-k " + m_folder.string() + " -c listen_addresses='' -c fsync=off";
  if (!Run({(m_bin / "pg_ctl").string(), "start", "-w", "-D", data.string(), "-l", log.string(), "-o",
            options},
           out, true)) {
    error = "pg_ctl start failed:\n" + out + "\nserver.log:\n" + ReadAll(log);
    m_running = true; // a half-started server is still stopped by Stop
    Stop();
    return false;
  }
  m_running = true;
  m_serverPid = ReadServerPid(data);
  StartWatchdog();
  return true;
}

void PostgresCluster::StartWatchdog()
{
  // A shell in a session of its own waits on a pipe that only this process holds open; when the
  // process ends in any way (a crash or a kill skips every destructor) the pipe closes and the
  // shell stops the server and removes the folder. After a normal Stop it finds nothing left.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return;
  const std::string data = (m_folder / "data").string();
  std::string stop = ShellWord((m_bin / "pg_ctl").string()) + " stop -m immediate -w -D " + ShellWord(data);
  if (m_asRoot)
    stop = "runuser -u postgres -- " + stop;
  std::string script =
      "read ignored; if [ -d " + ShellWord(data) + " ]; then " + stop + " >/dev/null 2>&1; fi";
  if (!m_kept)
    script += "; rm -rf " + ShellWord(m_folder.string());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ) == 0) {
    m_watchdogPid = pid;
    m_watchdogPipe = fds[1];
  } else {
    ::close(fds[1]);
  }
  ::close(fds[0]);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

void PostgresCluster::Stop()
{
  if (m_folder.empty())
    return;
  EndSessions();
  if (m_running) {
    std::string out;
    if (!Run({(m_bin / "pg_ctl").string(), "stop", "-m", "fast", "-w", "-D", (m_folder / "data").string()},
             out, true)) {
      // The server may not have started at all; one that did is ended hard so nothing stays.
      const int pid = ReadServerPid(m_folder / "data");
      if (pid > 0)
        ::kill(pid, SIGKILL);
    }
    m_running = false;
  }
  m_serverPid = -1;
  std::error_code ignored;
  if (!m_kept)
    std::filesystem::remove_all(m_folder, ignored);
  m_folder.clear();
  if (m_watchdogPipe >= 0) {
    ::close(m_watchdogPipe);
    m_watchdogPipe = -1;
  }
  if (m_watchdogPid > 0) {
    int status = 0;
    ::waitpid(m_watchdogPid, &status, 0);
    m_watchdogPid = -1;
  }
}

bool PostgresCluster::Sql(const std::string& database, const std::string& sql, std::string* output) const
{
  if (!m_running)
    return false;
  static std::atomic<int> counter{0};
  const std::filesystem::path file =
      m_folder / ("sql-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".sql");
  {
    std::ofstream out(file);
    out << sql << "\n";
  }
  // The file must be readable by whoever runs psql (the test's own login).
  std::string out;
  bool ok = false;
  if (NamesDatabases(sql))
    EndSessions(database);
  // A kept session whose connection went before the script began (the server ended it) is
  // replaced once; a script that began is never run again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<PsqlSession> session = TakeSession(database);
    if (!session) {
      out = "could not start psql";
      break;
    }
    // The session runs unlocked: a statement waiting on the server (a lock another test
    // thread's statement holds) keeps no other thread's statements waiting.
    const PsqlSession::Outcome outcome = session->Run(file, out, kCommandLimit);
    ok = outcome == PsqlSession::Outcome::Done;
    if (ok) {
      if (!HasPsqlCommand(sql))
        KeepSession(std::move(session));
      break;
    }
    if (outcome != PsqlSession::Outcome::ConnectionLost)
      break;
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  if (output)
    *output = out;
  return ok;
}

std::unique_ptr<PsqlSession> PostgresCluster::TakeSession(const std::string& database) const
{
  std::unique_ptr<PsqlSession> ended;
  {
    std::lock_guard guard(m_sessionsLock);
    auto kept = std::find_if(m_sessions.rbegin(), m_sessions.rend(),
                             [&](const auto& s) { return s->Database() == database; });
    if (kept != m_sessions.rend()) {
      std::unique_ptr<PsqlSession> session = std::move(*kept);
      m_sessions.erase(std::next(kept).base());
      if (session->Alive())
        return session;
      ended = std::move(session);
    }
  }
  auto session = std::make_unique<PsqlSession>(
      std::vector<std::string>{(m_bin / "psql").string(), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h",
                               m_folder.string(), "-U", m_login, "-d", database},
      database);
  if (!session->Alive())
    return nullptr;
  return session;
}

void PostgresCluster::KeepSession(std::unique_ptr<PsqlSession> session) const
{
  std::unique_ptr<PsqlSession> oldest;
  std::lock_guard guard(m_sessionsLock);
  m_sessions.push_back(std::move(session));
  if (m_sessions.size() > kKeptSessions) {
    oldest = std::move(m_sessions.front());
    m_sessions.erase(m_sessions.begin());
  }
}

void PostgresCluster::EndSessions(const std::string& except) const
{
  // Taken out under the lock, ended outside it (an end may wait for psql to finish).
  std::vector<std::unique_ptr<PsqlSession>> ending;
  {
    std::lock_guard guard(m_sessionsLock);
    for (auto& session : m_sessions)
      if (session->Database() != except)
        ending.push_back(std::move(session));
    std::erase(m_sessions, nullptr);
  }
}

bool PostgresCluster::CreateDatabase(const std::string& name, const std::string& templateName) const
{
  std::string out;
  const bool ok =
      Sql("postgres", "CREATE DATABASE \"" + name + "\" TEMPLATE \"" + templateName + "\" STRATEGY = FILE_COPY;", &out);
  if (!ok)
    std::cerr << "CREATE DATABASE " << name << " failed: " << out << "\n";
  return ok;
}

std::string PostgresCluster::DatabaseNameForTest()
{
  static std::atomic<int> counter{0};
  std::string name = "t";
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    name += std::string("_") + info->test_suite_name() + "_" + info->name();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  for (char& c : name)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  name = name.substr(0, 50) + "_" + std::to_string(counter.fetch_add(1));
  return name;
}

std::string PostgresCluster::OdbcConnectionString(const std::string& database) const
{
  return "Driver={PostgreSQL Unicode};Servername={" + m_folder.string() + "};Database={" + database + "};";
}

PostgresCluster& PostgresEnvironment::Cluster()
{
  static PostgresCluster cluster;
  return cluster;
}

void PostgresEnvironment::SetUp()
{
  std::string error;
  if (!Cluster().Start(error)) {
    std::cerr << error << "\n";
    FAIL() << "the test's PostgreSQL cluster did not start: " << error;
  }
}

void PostgresEnvironment::TearDown()
{
  Cluster().Stop();
  // The database driver may keep a communication log of this process in /tmp (the system's
  // driver settings turn it on): this program's litter, removed with the cluster.
  for (const auto& log : DriverLogsOfThisProcess()) {
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
  }
}

std::vector<std::filesystem::path> DriverLogsOfThisProcess()
{
  const std::string tail = std::to_string(::getpid()) + ".log";
  std::vector<std::filesystem::path> logs;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/tmp", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("psqlodbc_", 0) == 0 && name.size() > tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
      logs.push_back(entry.path());
  }
  return logs;
}

} // namespace testsupport
