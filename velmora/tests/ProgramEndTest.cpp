// The program started as a user starts it (without a screen) and ended by the session with
// SIGTERM: it ends as File > Exit ends it, with exit status 0, its settings, window placement and
// recent-file list written, its named objects gone, and the open project file left as it was.
// A second copy started with a file hands it to the running copy, which opens that very file.
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A project holding one small TIN, for the program to open.
bool WriteSmallProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"site");
  auto* tin = new CGeoTIN;
  const double corners[] = {1000, 2000, 10, 1060, 1980, 11, 1120, 2000, 12, 1060, 2020, 13};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  if (!tin->SetBasicTINData(corners, 4, triangles, 2, nullptr))
    return false;
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

// The values of one key of the registry file the program wrote ("val <name> <type> <data>"
// lines under "key <path>"), by name.
std::map<std::string, std::string> ValuesOfKey(const fs::path& file, const std::string& key)
{
  std::map<std::string, std::string> values;
  std::ifstream in(file);
  bool inKey = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("key ", 0) == 0)
      inKey = line.substr(4) == key;
    else if (inKey && line.rfind("val ", 0) == 0) {
      const std::size_t nameEnd = line.find(' ', 4);
      if (nameEnd != std::string::npos)
        values[line.substr(4, nameEnd - 4)] = line.substr(nameEnd + 1);
    }
  }
  return values;
}

// A value of the registry file as it was stored (its bytes beyond plain ASCII written "%XX").
std::string Unescaped(const std::string& text)
{
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '%' && i + 2 < text.size()) {
      plain += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      plain += text[i];
    }
  return plain;
}

// The named objects (shared-memory blocks) of a session.
int NamedObjectsOf(const std::string& session)
{
  const std::string prefix = "velmora-" + std::to_string(::getuid()) + "-" + session + "-";
  int n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/dev/shm", ec))
    n += entry.path().filename().string().rfind(prefix, 0) == 0;
  return n;
}

// Whether a process has a handler of its own for SIGTERM (the program's comes first in its run).
bool CatchesSigterm(pid_t pid)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0)
      return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

// The program started in `folder` (as from a shell there) with `environment` and `arguments`.
// The shell keeps one of each name it inherits, not always the first, so the entries are given
// again to the program's own start.
std::vector<std::string> StartedIn(const fs::path& folder, const fs::path& program,
                                   const std::vector<std::string>& environment,
                                   const std::vector<std::string>& arguments)
{
  std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$0\" && exec /usr/bin/env \"$@\"", folder.string()};
  argv.insert(argv.end(), environment.begin(), environment.end());
  argv.push_back(program.string());
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// Which watched folder a file named `name` was read from: the folder of the first such file a
// process opened for reading and closed again.
class ReadWatch {
public:
  explicit ReadWatch(std::string name)
      : m_name(std::move(name)), m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
  {
  }
  ~ReadWatch()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;

  bool Watch(const fs::path& folder)
  {
    const int wd = m_fd < 0 ? -1 : ::inotify_add_watch(m_fd, folder.c_str(), IN_CLOSE_NOWRITE);
    if (wd < 0)
      return false;
    m_folders[wd] = folder;
    return true;
  }
  // The folder of the first such read, empty while none came.
  const fs::path& First()
  {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; m_first.empty() && (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (m_first.empty() && event->len > 0 && m_name == event->name)
          m_first = m_folders[event->wd];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    return m_first;
  }

private:
  std::string m_name;
  int m_fd;
  std::map<int, fs::path> m_folders;
  fs::path m_first;
};

class ProgramEnd : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_folder.Made());
    m_work = m_folder.Path();
    for (const char* sub : {"bin", "home", "tmp", "run"})
      fs::create_directories(m_work / sub);
    fs::permissions(m_work / "run", fs::perms::owner_all, fs::perm_options::replace);
    // The program runs from a folder of its own: its log goes beside it.
    ASSERT_TRUE(fs::exists(VELMORA_PROGRAM)) << VELMORA_PROGRAM;
    m_program = m_work / "bin" / "Velmora";
    fs::copy_file(VELMORA_PROGRAM, m_program);
    m_session = "end-" + std::to_string(::getpid());
  }
  std::vector<std::string> Environment() const
  {
    return {"VELMORA_DISPLAY=headless",
            "VELMORA_SCREEN=1024x768",
            "HOME=" + (m_work / "home").string(),
            "XDG_CONFIG_HOME=" + (m_work / "home" / ".config").string(),
            "XDG_DATA_HOME=" + (m_work / "home" / ".local" / "share").string(),
            "TMPDIR=" + (m_work / "tmp").string(),
            "XDG_RUNTIME_DIR=" + (m_work / "run").string(),
            "VELMORA_SESSION=" + m_session,
            "VELMORA_REGISTRY_FILE=" + (m_work / "registry.dat").string()};
  }

  testsupport::TempFolder m_folder{"velmora-end"};

  fs::path m_work;
  fs::path m_program;
  std::string m_session;
};

TEST_F(ProgramEnd, SigtermEndsTheProgramAsExitDoesWithoutSavingTheProject)
{
  const fs::path site = m_work / "site.qj3";
  ASSERT_TRUE(WriteSmallProject(site));
  const std::string before = testsupport::ReadAll(site);
  const auto written = fs::last_write_time(site);

  testsupport::ChildProcess program({m_program.string(), site.string()}, Environment());
  ASSERT_TRUE(program.Started());
  // Its single-instance objects exist once start-up runs, and the session's request to end is
  // taken from before then on.
  ASSERT_TRUE(testsupport::WaitFor([&] { return NamedObjectsOf(m_session) > 0; }, 60s));
  ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
  EXPECT_EQ(program.Wait(60s), 0);

  EXPECT_EQ(NamedObjectsOf(m_session), 0);
  const fs::path registry = m_work / "registry.dat";
  const auto settings = ValuesOfKey(registry, "HKEY_CURRENT_USER\\Software\\Halvex\\Orvan\\Velmora");
  EXPECT_TRUE(settings.count("Print%20font%20size"));
  EXPECT_TRUE(settings.count("Window%20placement")) << "the main window was not closed";
  const auto recent = ValuesOfKey(registry, "HKEY_CURRENT_USER\\Software\\Halvex\\Recent%20File%20List");
  ASSERT_TRUE(recent.count("File1"));
  EXPECT_NE(recent.at("File1").find("site.qj3"), std::string::npos) << recent.at("File1");
  EXPECT_EQ(fs::last_write_time(site), written);
  EXPECT_EQ(testsupport::ReadAll(site), before);
}

// A copy killed while it ran (a crash, a session's hard end) and not yet collected by its parent
// leaves its single-instance objects behind; the next start still runs as the only copy, instead
// of reporting another one and ending: it ends on SIGTERM with its window placement written.
TEST_F(ProgramEnd, AKilledCopyDoesNotKeepTheNextStartFromRunning)
{
  const fs::path site = m_work / "site.qj3";
  ASSERT_TRUE(WriteSmallProject(site));
  testsupport::ChildProcess killed({m_program.string(), site.string()}, Environment());
  ASSERT_TRUE(killed.Started());
  ASSERT_TRUE(testsupport::WaitFor([&] { return NamedObjectsOf(m_session) > 0; }, 60s));
  ASSERT_EQ(::kill(killed.Pid(), SIGKILL), 0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(killed.Pid()), &info, WEXITED | WNOWAIT), 0);
  EXPECT_GT(NamedObjectsOf(m_session), 0); // left behind

  testsupport::ChildProcess next({m_program.string(), site.string()}, Environment());
  ASSERT_TRUE(next.Started());
  ASSERT_TRUE(testsupport::WaitFor([&] { return CatchesSigterm(next.Pid()); }, 60s));
  ASSERT_EQ(::kill(next.Pid(), SIGTERM), 0);
  EXPECT_EQ(next.Wait(60s), 0);
  const auto settings =
      ValuesOfKey(m_work / "registry.dat", "HKEY_CURRENT_USER\\Software\\Halvex\\Orvan\\Velmora");
  EXPECT_TRUE(settings.count("Window%20placement")) << "the second start did not run";
  EXPECT_EQ(NamedObjectsOf(m_session), 0);
}

// A copy started in one job's folder with a project named there without its folder hands the
// file to the copy that runs already, started in another job's folder that holds a project of
// the same name: the running copy opens the project the user named, not its own folder's one,
// and lists it under its full path.
TEST_F(ProgramEnd, ASecondCopyHandsOverTheFileItWasGivenUnderItsFullPath)
{
  const fs::path running = m_work / "jobs" / "north";
  const fs::path named = m_work / "jobs" / "south";
  fs::create_directories(running);
  fs::create_directories(named);
  ASSERT_TRUE(WriteSmallProject(running / "site.qj3"));
  ASSERT_TRUE(WriteSmallProject(named / "site.qj3"));

  testsupport::ChildProcess first(StartedIn(running, m_program, Environment(), {}), Environment());
  ASSERT_TRUE(first.Started());
  // It takes hand-overs once its channel is open.
  const fs::path channel = m_work / "run" / ("velmora-" + m_session) / "Velmora.dde";
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(channel); }, 60s));

  ReadWatch reads("site.qj3");
  ASSERT_TRUE(reads.Watch(running));
  ASSERT_TRUE(reads.Watch(named));
  testsupport::ChildProcess second(StartedIn(named, m_program, Environment(), {"site.qj3"}), Environment());
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(testsupport::WaitFor([&] { return !reads.First().empty(); }, 60s)) << "nothing was opened";
  EXPECT_EQ(reads.First(), named);
  second.Stop();

  ASSERT_EQ(::kill(first.Pid(), SIGTERM), 0);
  EXPECT_EQ(first.Wait(60s), 0);
  const auto recent =
      ValuesOfKey(m_work / "registry.dat", "HKEY_CURRENT_USER\\Software\\Halvex\\Recent%20File%20List");
  ASSERT_TRUE(recent.count("File1"));
  // The value is the type, "s" and the text with its closing NUL.
  std::string listed = Unescaped(recent.at("File1"));
  while (!listed.empty() && listed.back() == '\0')
    listed.pop_back();
  EXPECT_TRUE(listed.ends_with(" " + (named / "site.qj3").string())) << listed;
  EXPECT_FALSE(recent.count("File2")) << recent.at("File2");
}

} // namespace
