// The program started as a user starts it (without a screen) and ended by the session with
// SIGTERM: it ends as File > Exit ends it, with exit status 0, its settings, window placement and
// recent-file list written, its named objects gone, and the open project file left as it was.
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

} // namespace
