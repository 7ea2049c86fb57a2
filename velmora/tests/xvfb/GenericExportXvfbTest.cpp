// The generic export from the running program on a private X server (Xvfb), driven with the
// keyboard: the test program's database server (a private socket folder) holds a site with one
// dozer, its machine object, operators with non-ASCII names and a short logged path, and the
// program's registry lists that server as a recent site server. Tarvello3D > "Tarvello3D
// database query..." opens the chooser, the generic export is taken and worked through its ten
// pages: the connection, the machine, the activities and delays and the materials (every one),
// the period the wizard proposes, reversing as a state that must be off, the project's closed
// polyline as the area, the settings page (the target file through Browse, six fields ticked in
// the list, headings and UTC times), Execute, and the results page with its counts. The file it
// wrote is compared with the one worked out here from the path: the reversing record and the one
// outside the polyline never reach the export, and the time deltas count over them. Saved from
// the settings page, the query comes back in the next session's chooser and writes the same file
// again. Every window is known by its caption, what a page shows by its lines drawn as the
// program draws them; every wait is a condition with a limit. The database server is the one the
// program of these tests starts for all of its suites.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/base/DateFormat.h"
#include "project/QJ3File.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/WaitFor.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"
#include "velmora/tests/xvfb/DialogTextPixels.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "velmora/tests/xvfb/QueryProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kExportQuery = "Generic export";
constexpr const char* kExportMachine = "Dozer 7";
constexpr const char* kExportDatabase = "velmora_export_site";
constexpr int kExportSite = 3, kExportMachineId = 12, kExportClient = 7;

// One logged position, a second apart from the path's start: the receiver's northing (easting
// 1002), its two flag words and its operator.
struct Logged {
  int second;
  double northing;
  int status, positioning;
  int op;
  // Whether the host hands it to the export: reversing is a state that must be off, and the
  // polyline ends at northing 2030.
  bool delivered;
};
constexpr int kAutomaticOn = 0x400, kReversingOn = 0x8000, kRtkFixedGnssFix = 0x80001, kGnssOnly = 0x1;
const Logged kLogged[] = {
    {0, 2002, kAutomaticOn, kRtkFixedGnssFix, 1, true},
    {1, 2003, 0, kRtkFixedGnssFix, 1, true},
    {2, 2004, kReversingOn, kRtkFixedGnssFix, 1, false},
    {3, 2005, kAutomaticOn, kGnssOnly, 0, true},
    {4, 2040, 0, kRtkFixedGnssFix, 1, false},
    {5, 2006, 0, kRtkFixedGnssFix, 2, true},
};

std::tm UtcOf(std::time_t at)
{
  std::tm tm{};
  gmtime_r(&at, &tm);
  return tm;
}

// The UTC time of day as the user's locale writes it (the program's locale is this process's,
// whose environment it inherits).
std::string UtcTimeText(std::time_t at)
{
  const std::tm tm = UtcOf(at);
  SYSTEMTIME record{};
  record.wYear = static_cast<WORD>(tm.tm_year + 1900);
  record.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  record.wDay = static_cast<WORD>(tm.tm_mday);
  record.wHour = static_cast<WORD>(tm.tm_hour);
  record.wMinute = static_cast<WORD>(tm.tm_min);
  record.wSecond = static_cast<WORD>(tm.tm_sec);
  wchar_t time[32] = {};
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &record, nullptr, time, 32) <= 0)
    return "(no text)";
  return CStringA(time).GetString();
}

class GenericExportOnX : public xvfbquery::QueryProgramOnX {
protected:
  GenericExportOnX() : QueryProgramOnX(kExportDatabase) {}

  // Site 3 ("Quarry") with the dozer, its machine object, two operators and the path, logged
  // two hours ago (inside the period the wizard proposes).
  void MakeSite()
  {
    using namespace testsupport::sitedb;
    ASSERT_TRUE(MakeDatabase());
    ASSERT_TRUE(DefinePositionHistory(*m_db));
    ASSERT_TRUE(m_db->AddVersion(28, "v28"));
    ASSERT_TRUE(m_db->AddSite(kExportSite, "Quarry"));
    ASSERT_TRUE(m_db->AddMachine(kExportSite, kExportMachineId, kExportMachine, "Dozer"));
    ASSERT_TRUE(m_db->AddCatalogueRow(Catalogue::Operator, kExportSite, 1, "J\xC3\xBCrgen"));
    ASSERT_TRUE(m_db->AddCatalogueRow(Catalogue::Operator, kExportSite, 2, "Zo\xC3\xAB"));
    ASSERT_TRUE(m_db->AddMachineObject(kExportSite, kExportMachineId, kExportClient, "2020-01-01 00:00:00",
                                       xvfbquery::DozerObject(CString(kExportMachine))));
    m_start = std::time(nullptr) - 2 * 3600;
    for (const Logged& l : kLogged) {
      PositionRow r;
      r.machineId = kExportMachineId;
      r.clientId = kExportClient;
      r.time = xvfbquery::DatabaseTime(m_start + l.second);
      r.x = 1002;
      r.y = l.northing;
      r.z = 100.5;
      r.veskFlags = l.status;
      r.logFlags = l.positioning;
      r.reverse = (l.status & kReversingOn) != 0;
      r.operatorId = l.op;
      ASSERT_TRUE(AddPosition(*m_db, r));
    }
  }

  // The cluster's socket folder as the program's first recent site server.
  void ListServer()
  {
    xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
    platform::RegistryReloadForTest();
    ASSERT_TRUE(
        registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, xvfbprogram::kProgramSettingsKey, 0, nullptr, 0, KEY_WRITE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring server = fs::path(testsupport::PostgresEnvironment::Cluster().Folder()).wstring();
    const LSTATUS status = ::RegSetValueExW(key, L"TarvelloServerName01", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(server.c_str()),
                                            static_cast<DWORD>((server.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
    ASSERT_EQ(status, ERROR_SUCCESS);
  }

  // A project with one layer "Pad" holding a closed square polyline over the path's start,
  // 30 m a side from (E 1000, N 2000).
  bool WritePadProject(const fs::path& file)
  {
    CQJ3File project;
    const std::uint16_t layer = project.CreateNewLayer(L"Pad", 5, L"1", L"");
    const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
    for (const geo_nee& v : {geo_nee{2000, 1000, 100}, geo_nee{2000, 1030, 100}, geo_nee{2030, 1030, 100},
                             geo_nee{2030, 1000, 100}})
      project.AddPLineVertex(layer, pline, v, 0);
    project.ClosePLine(layer, pline);
    return project.Write(file.wstring().c_str(), nullptr) != 0;
  }

  std::unique_ptr<testsupport::ChildProcess> StartOnPad()
  {
    MakeSite();
    ListServer();
    if (HasFatalFailure() || !WritePadProject(m_work / "pad.qj3"))
      return nullptr;
    return StartProgram(m_work / "pad.qj3");
  }

  bool Becomes(const std::string& caption)
  {
    if (CaptionBecomes([&](const std::string& c) { return c == caption; }))
      return true;
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / ("not-" + caption + ".ppm"));
    return false;
  }
  static std::string Page(const std::string& title) { return std::string(kExportQuery) + " - " + title; }
  // Next, and the page of `title` comes.
  void NextTo(const std::string& title)
  {
    Keys("alt+n");
    ASSERT_TRUE(Becomes(Page(title))) << "\"" << ActiveCaption() << "\"";
  }
  // Whether the screen comes to show every line of `lines` (each in one picture of it) within a
  // minute, drawn on the dialog colour; the missing ones are listed.
  void ExpectShown(const std::vector<std::wstring>& lines)
  {
    std::vector<bool> seen(lines.size(), false);
    testsupport::WaitFor(
        [&] {
          const xgrab::Picture now = xgrab::GrabNamedWindow(m_display, "Velmora");
          bool all = true;
          for (size_t i = 0; i < lines.size(); ++i) {
            seen[i] = seen[i] ||
                      xvfbprogram::ShowsInk(
                          now, xvfbprogram::DialogTextInk(lines[i], GetSysColor(COLOR_3DFACE), RGB(0, 0, 0)));
            all = all && seen[i];
          }
          return all;
        },
        60s, kLook);
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(seen[i]) << "the page does not show \"" << CStringA(lines[i].c_str()).GetString() << "\"";
  }

  // The file as worked out from the path: headings in list order, then the delivered records.
  std::string ExpectedFile() const
  {
    std::string file = "\xEF\xBB\xBF"
                       "Time,TimeDelta,MachineName,OperatorName,Automatic control,RTK fixed\r\n";
    const char* operators[] = {"", "J\xC3\xBCrgen", "Zo\xC3\xAB"};
    int last = -1;
    for (const Logged& l : kLogged) {
      if (!l.delivered)
        continue;
      char delta[16];
      std::snprintf(delta, sizeof delta, "%.3f", last < 0 ? 0.0 : static_cast<double>(l.second - last));
      last = l.second;
      std::string line = UtcTimeText(m_start + l.second) + "," + delta + "," + kExportMachine + "," +
                         operators[l.op] + "," + ((l.status & kAutomaticOn) ? "1" : "0") + "," +
                         ((l.positioning & 0x80000) ? "1" : "0");
      file += line + "\r\n";
    }
    return file;
  }

  // The program started on the pad over the site: the start of every test here.
  std::unique_ptr<testsupport::ChildProcess> StartProgram(const fs::path& pad)
  {
    auto program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), pad.string()}, m_folder.Environment(m_display));
    if (!program->Started() || !WaitForWindow(program.get()))
      return nullptr;
    if (!CaptionBecomes([](const std::string& c) { return c.find("pad.qj3") != std::string::npos; }))
      return nullptr;
    m_main = ActiveCaption();
    return program;
  }

  // Tarvello3D's last command but the as-built pop-up below it: the query chooser.
  void OpenChooser()
  {
    ASSERT_TRUE(OpenMenu("alt+d")) << "the Tarvello3D menu did not open";
    Keys("Up Up");
    Settled();
    Keys("Return");
    ASSERT_TRUE(Becomes("Site database query")) << "no query chooser: \"" << ActiveCaption() << "\"";
  }

  // From the connection page of a new query to the settings page: the listed server, Connect,
  // the test's database and its site; the dozer, the only machine, and every operator; every
  // activity, delay and material; the proposed period; reversing (the status word's sixth state)
  // as a state that must be off; only positions inside the project's polyline, the first area
  // offered.
  void PagesToSettings()
  {
    ASSERT_TRUE(Becomes(Page("Site database"))) << "\"" << ActiveCaption() << "\"";
    Keys("alt+s Down");
    Keys("alt+c");
    Keys("alt+d v");
    Keys("alt+i q");
    ASSERT_NO_FATAL_FAILURE(NextTo("Machines and operators"));
    Keys("Tab Down alt+a");
    ASSERT_NO_FATAL_FAILURE(NextTo("Activities and delays"));
    ASSERT_NO_FATAL_FAILURE(NextTo("Materials"));
    ASSERT_NO_FATAL_FAILURE(NextTo("Period"));
    ASSERT_NO_FATAL_FAILURE(NextTo("Machine state filter"));
    Keys("alt+f Home Down Down Down Down Down space");
    ASSERT_NO_FATAL_FAILURE(NextTo("Area filter"));
    Keys("alt+i Tab Home space");
    ASSERT_NO_FATAL_FAILURE(NextTo("Export Settings"));
  }

  // `key` opens a file dialog over the page: the path is typed into it and confirmed, and the
  // page is active again.
  void NameInFileDialog(const std::string& key, const fs::path& path)
  {
    const std::string page = ActiveCaption();
    Keys(key);
    ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return !c.empty() && c != page; }))
        << "no file dialog from " << key;
    XDo("type --delay 5 '" + path.string() + "'");
    Settled();
    Keys("Return");
    ASSERT_TRUE(Becomes(page)) << "\"" << ActiveCaption() << "\"";
  }

  // The settings page: the target file through Browse; Time, TimeDelta, MachineName,
  // OperatorName (items 1, 2, 3, 5), then from the end of the list RTK fixed and, six above it,
  // automatic control (reversing is not offered); headings and UTC.
  void Settings(const fs::path& target)
  {
    ASSERT_NO_FATAL_FAILURE(NameInFileDialog("alt+b", target));
    Keys("alt+f Home Down space Down space Down space Down Down space End space Up Up Up Up Up Up space");
    Keys("alt+h alt+u");
  }

  // Execute, the results page's counts and the file; Done closes the wizard.
  void ExecuteToResults(const fs::path& target)
  {
    Keys("alt+x");
    ASSERT_TRUE(Becomes(Page("Results Summary"))) << "\"" << ActiveCaption() << "\"";
    ExpectShown({L"Export completed successfully.", L"Total Machines:  1", L"Exported Machines:  1",
                 L"Total Records:  4", L"Exported Records:  4", L"Dropped Records:  0"});
    ASSERT_TRUE(fs::exists(target)) << "no export file";
    EXPECT_EQ(testsupport::ReadAll(target), ExpectedFile());
    Keys("Return");
    ASSERT_TRUE(Becomes(m_main)) << "\"" << ActiveCaption() << "\"";
  }

  std::time_t m_start = 0;
  std::string m_main;
};

} // namespace

TEST_F(GenericExportOnX, GenericExportRunsThroughItsTenPagesAndWritesItsFile)
{
  auto program = StartOnPad();
  ASSERT_NE(program, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenChooser());
  // The generic export is taken by its first letter in the query list.
  Keys("alt+q g Return");
  ASSERT_NO_FATAL_FAILURE(PagesToSettings());
  const fs::path target = m_work / "export.csv";
  ASSERT_NO_FATAL_FAILURE(Settings(target));
  ASSERT_NO_FATAL_FAILURE(ExecuteToResults(target));
  ExitProgram(*program);
}

// Saved from the settings page, the export comes back in the chooser of the program's next
// session with its fields, options and filters, and runs again to the same file.
TEST_F(GenericExportOnX, SavedExportRunsAgainInTheNextSession)
{
  auto program = StartOnPad();
  ASSERT_NE(program, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenChooser());
  Keys("alt+q g Return");
  ASSERT_NO_FATAL_FAILURE(PagesToSettings());
  const fs::path target = m_work / "export.csv";
  ASSERT_NO_FATAL_FAILURE(Settings(target));
  const fs::path saved = m_work / "export-query.xml";
  ASSERT_NO_FATAL_FAILURE(NameInFileDialog("alt+v", saved));
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(saved); }, 60s, kLook))
      << "the query was not saved";
  const std::string savedText = testsupport::ReadAll(saved);
  for (const char* element :
       {"<Format>0</Format>", "<ExportHeadings>1</ExportHeadings>", "<ExportUTC>1</ExportUTC>",
        "<SelExportFields>1,2,3,5,24,30</SelExportFields>", "<ExcludedFlags1>32768</ExcludedFlags1>"})
    EXPECT_NE(savedText.find(element), std::string::npos) << element << "\n" << savedText;
  ASSERT_NO_FATAL_FAILURE(ExecuteToResults(target));
  const std::string first = testsupport::ReadAll(target);
  ExitProgram(*program);
  ASSERT_TRUE(fs::remove(target));

  // The next session: the saved query taken from the chooser fills every page; Connect finds the
  // saved database and site again, and Execute on the settings page writes the same file.
  program = StartProgram(m_work / "pad.qj3");
  ASSERT_NE(program, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenChooser());
  Keys("alt+v Down Return");
  ASSERT_TRUE(Becomes(Page("Site database"))) << "\"" << ActiveCaption() << "\"";
  Keys("alt+c");
  for (const char* title : {"Machines and operators", "Activities and delays", "Materials", "Period",
                            "Machine state filter", "Area filter", "Export Settings"})
    ASSERT_NO_FATAL_FAILURE(NextTo(title));
  ASSERT_NO_FATAL_FAILURE(ExecuteToResults(target));
  EXPECT_EQ(testsupport::ReadAll(target), first);
  ExitProgram(*program);
}
