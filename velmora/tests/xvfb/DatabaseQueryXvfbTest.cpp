// The site-database query from the running program on a private X server (Xvfb), driven with the
// keyboard: the test program's own database server (a private socket folder, no TCP) holds a site
// with one dozer and a short logged path over the project's TIN, and the program's registry lists
// that server as a recent site server. Tarvello3D > "Tarvello3D database query..." opens the
// query chooser, the grading report is taken and worked through its pages (connection, machine,
// period, its configure page with the target file and the TIN as reference surface, Execute) to
// its results page, and the report file it wrote is read back against values worked out here
// from the path. Saved from its configure page, the query comes back in the chooser of the
// program's next session and runs again to the same report; a report whose folder went before
// the run says on its results page that it could not be written. Every window is known by its
// caption, what a page shows by its lines drawn as the program draws them; every wait is a
// condition with a limit.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/base/DateFormat.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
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
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::sitedb::PositionRow;

// The test program's one database server, started before the first test and stopped after the
// last.
::testing::Environment* const g_cluster =
    ::testing::AddGlobalTestEnvironment(new testsupport::PostgresEnvironment);

constexpr const char* kQuery = "Grading report";
constexpr const char* kMachine = "Dozer 7";
constexpr const char* kSurface = "Ground";
constexpr const char* kDatabase = "velmora_grading_site";
constexpr int kSite = 3, kMachineId = 12, kClient = 7;

// The positioning word of every sample: a GNSS position with an RTK fixed solution (the report
// then takes a movement of 0.1 m as one).
constexpr int kRtkFixedGnss = 0x80001;
// Status bits of the machine's word the report reads.
constexpr int kAutomatic = 0x400, kReversing = 0x8000;

// A level TIN at elevation 100 over 30 m by 30 m from (E 1000, N 2000).
CGeoTIN* GroundTin()
{
  auto* tin = new CGeoTIN;
  const geo_nee corners[] = {{2000, 1000, 100}, {2000, 1030, 100}, {2030, 1000, 100},
                             {2000, 1030, 100}, {2030, 1030, 100}, {2030, 1000, 100}};
  geotin_Error error = geotin_NoError;
  EXPECT_TRUE(tin->CreateTriangles(2, corners, nullptr, nullptr, &error, 0.0));
  tin->SetName(CString(kSurface));
  return tin;
}

// One step of the logged path, a second apart: the receiver's northing and elevation (easting
// 1002, heading north) and its status word.
struct Step {
  int second;
  double northing, elevation;
  int status;
};
// The blade 0.5 m below the receiver: at 100.5 it is on the TIN, at 101.5 a metre above it, far
// outside the on-grade tolerance the test types (0.05 ft).
const Step kPath[] = {
    {0, 2002, 100.5, 0},          // the first position: the reference
    {1, 2003, 100.5, kAutomatic}, // on grade, automatic
    {2, 2004, 100.5, kAutomatic}, // on grade, automatic
    {3, 2005, 101.5, 0},          // a metre high
    {4, 2006, 101.5, 0},          // a metre high
    {5, 2005, 100.5, kReversing}, // backing a metre, on grade
    {6, 2019, 100.5, 0},          // a jump of 14 m: dropped, a new reference
    {7, 2020, 100.5, 0},          // on grade
};
constexpr double kSquareMetresPerSquareFoot = 0.3048 * 0.3048;

// "<m>m, <s>s" as the report writes a duration under an hour of whole seconds ("0s" for none).
std::string Duration(int seconds)
{
  return seconds == 0 ? "0s" : std::to_string(seconds / 60) + "m, " + std::to_string(seconds % 60) + "s";
}

// A time of the report's period as it writes it: the local short date, a comma and two blanks,
// and the local time of day, both as the user's locale writes them (the program's locale is this
// process's, whose environment it inherits).
std::string PeriodText(std::time_t t)
{
  std::tm tm{};
  localtime_r(&t, &tm);
  SYSTEMTIME record{};
  record.wYear = static_cast<WORD>(tm.tm_year + 1900);
  record.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  record.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  record.wDay = static_cast<WORD>(tm.tm_mday);
  record.wHour = static_cast<WORD>(tm.tm_hour);
  record.wMinute = static_cast<WORD>(tm.tm_min);
  record.wSecond = static_cast<WORD>(std::min(tm.tm_sec, 59));
  wchar_t date[128] = {}, time[64] = {};
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &record, nullptr, date, 128) <= 0 ||
      GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &record, nullptr, time, 64) <= 0)
    return "(no text)";
  return CStringA(date).GetString() + std::string(",  ") + CStringA(time).GetString();
}

// The report file's rows as label -> value ("label,value" a line; a quoted value unquoted).
std::map<std::string, std::string> ReportRows(const fs::path& file)
{
  std::map<std::string, std::string> rows;
  std::ifstream in(file);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // The file starts with the UTF-8 byte-order mark.
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0)
      line.erase(0, 3);
    first = false;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const size_t comma = line.find(',');
    if (comma == std::string::npos)
      continue;
    std::string value = line.substr(comma + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    rows[line.substr(0, comma)] = value;
  }
  return rows;
}

class DatabaseQueryOnX : public xvfbquery::QueryProgramOnX {
protected:
  DatabaseQueryOnX() : QueryProgramOnX(kDatabase) {}

  // The site database: site 3 ("Quarry") with the dozer, its machine object and the path, logged
  // two hours ago (inside the period the wizard proposes, the last day).
  void MakeSite()
  {
    ASSERT_TRUE(MakeDatabase());
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*m_db));
    ASSERT_TRUE(m_db->AddVersion(28, "v28"));
    ASSERT_TRUE(m_db->AddSite(kSite, "Quarry"));
    ASSERT_TRUE(m_db->AddMachine(kSite, kMachineId, kMachine, "Dozer"));
    ASSERT_TRUE(m_db->AddMachineObject(kSite, kMachineId, kClient, "2020-01-01 00:00:00", xvfbquery::DozerObject(CString(kMachine))));
    const std::time_t start = std::time(nullptr) - 2 * 3600;
    for (const Step& s : kPath) {
      PositionRow r;
      r.machineId = kMachineId;
      r.clientId = kClient;
      r.time = xvfbquery::DatabaseTime(start + s.second);
      r.x = 1002;
      r.y = s.northing;
      r.z = s.elevation;
      r.veskFlags = s.status;
      r.logFlags = kRtkFixedGnss;
      r.reverse = (s.status & kReversing) != 0;
      ASSERT_TRUE(AddPosition(*m_db, r));
    }
  }

  // The cluster's socket folder as the program's first recent site server.
  void ListServer()
  {
    xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
    // This process may have read another registry file before: the runs' one is read afresh.
    platform::RegistryReloadForTest();
    // Settings in the current layout, which the program reads as they are.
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
    DWORD type = 0;
    std::vector<BYTE> stored;
    ASSERT_TRUE(registry.Read(xvfbprogram::kProgramSettingsKey, L"TarvelloServerName01", type, stored))
        << "the server is not in the file";
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  }

  std::unique_ptr<testsupport::ChildProcess> Start(const fs::path& project)
  {
    auto program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), project.string()},
        m_folder.Environment(m_display));
    if (!program->Started() || !WaitForWindow(program.get()))
      return nullptr;
    EXPECT_GT(Settled().width, 0);
    const std::string name = project.filename().string();
    EXPECT_TRUE(CaptionBecomes([&](const std::string& c) { return c.find(name) != std::string::npos; }))
        << "the caption does not name the project: " << ActiveCaption();
    m_main = ActiveCaption();
    return program;
  }
  void Shot(const std::string& name)
  {
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / name);
  }
  // Whether the active window comes to be captioned `caption`; a picture of the screen is left
  // in the folder when it does not.
  bool Becomes(const std::string& caption)
  {
    if (CaptionBecomes([&](const std::string& c) { return c == caption; }))
      return true;
    Shot("not-" + caption + ".ppm");
    return false;
  }
  // The wizard's caption on one of the grading report's pages.
  static std::string Page(const std::string& title) { return std::string(kQuery) + " - " + title; }

  // Whether the screen comes to show all of `lines` within a minute, each in one picture of it
  // (a caret blinking beside a line may keep two pictures from ever agreeing); the ones it did
  // not show are left in `missing`.
  bool ScreenShows(const std::vector<xvfbprogram::TextInk>& lines, std::vector<size_t>& missing)
  {
    std::vector<bool> seen(lines.size(), false);
    testsupport::WaitFor(
        [&] {
          const xgrab::Picture now = xgrab::GrabNamedWindow(m_display, "Velmora");
          bool all = true;
          for (size_t i = 0; i < lines.size(); ++i) {
            seen[i] = seen[i] || xvfbprogram::ShowsInk(now, lines[i]);
            all = all && seen[i];
          }
          return all;
        },
        60s, kLook);
    missing.clear();
    for (size_t i = 0; i < lines.size(); ++i)
      if (!seen[i])
        missing.push_back(i);
    return missing.empty();
  }
  // Whether the screen comes to show `text` as a list or an edit draws it, on its row's
  // highlight or on the window colour.
  // Of a line wider than `shownWidth` pixels, only its start is looked for: a list box cuts it at
  // its right edge, and a path's width depends on the temporary folder's name.
  bool ShowsListText(const std::wstring& text, int shownWidth = std::numeric_limits<int>::max())
  {
    const xvfbprogram::TextInk chosen = xvfbprogram::LeftOfInk(
        xvfbprogram::DialogTextInk(text, GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)),
        shownWidth);
    const xvfbprogram::TextInk plain = xvfbprogram::LeftOfInk(
        xvfbprogram::DialogTextInk(text, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)),
        shownWidth);
    return testsupport::WaitFor(
        [&] {
          const xgrab::Picture now = xgrab::GrabNamedWindow(m_display, "Velmora");
          return xvfbprogram::ShowsInk(now, chosen) || xvfbprogram::ShowsInk(now, plain);
        },
        60s, kLook);
  }

  // The site, the server listed, the project with the TIN written and the program started on it.
  std::unique_ptr<testsupport::ChildProcess> StartOnSite()
  {
    MakeSite();
    ListServer();
    if (HasFatalFailure())
      return nullptr;
    const fs::path site = m_work / "site.qj3";
    CQJ3File project;
    project.AddTin(GroundTin(), 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    if (!project.Write(site.wstring().c_str(), nullptr)) {
      ADD_FAILURE() << "the project was not written";
      return nullptr;
    }
    auto program = Start(site);
    if (program && m_main.empty()) {
      ADD_FAILURE() << "no main caption";
      return nullptr;
    }
    return program;
  }

  // Tarvello3D's last command but the as-built pop-up below it (Up wraps to the menu's end and
  // passes over the separator): the query chooser, which lists the grading report.
  void OpenChooser()
  {
    ASSERT_TRUE(OpenMenu("alt+d")) << "the Tarvello3D menu did not open";
    Keys("Up Up");
    Settled();
    Keys("Return");
    ASSERT_TRUE(Becomes("Site database query")) << "no query chooser: \"" << ActiveCaption() << "\"";
    EXPECT_TRUE(ShowsListText(L"Grading report")) << "the chooser does not list the grading report";
  }

  // From the connection page of a new query to its configure page: the recent server (the only
  // one listed, which the page offers), Connect, the test's database and its site, each chosen
  // by its first letter; the dozer, the only machine; the proposed period, the last day, which
  // holds the path.
  void PagesToConfigure()
  {
    ASSERT_TRUE(Becomes(Page("Site database"))) << "\"" << ActiveCaption() << "\"";
    // Down in the server's box takes the first entry its list offers: nothing is typed, so the
    // connection that follows is to the listed server. (The address, a folder under the test's
    // temporary one, may be wider than the box, so it is not looked for on the screen.)
    Keys("alt+s Down");
    Keys("alt+c");
    Keys("alt+d v");
    Keys("alt+i q");
    Keys("alt+n");
    ASSERT_TRUE(Becomes(Page("Machines and operators"))) << "\"" << ActiveCaption() << "\"";
    // Next is off until a machine is chosen, so the keyboard is on Cancel: Tab takes it round to
    // the page's first list.
    Keys("Tab Down alt+a");
    Keys("alt+n");
    ASSERT_TRUE(Becomes(Page("Period"))) << "\"" << ActiveCaption() << "\"";
    Keys("alt+n");
    ASSERT_TRUE(Becomes(Page("Configure & Execute"))) << "\"" << ActiveCaption() << "\"";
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

  // The configure page, each control by its key: the target file through Browse and the save
  // dialog, the first entry of the surface list (the TIN), then the parameters, each replaced:
  // the tolerance, no pass counts, no idle trigger, a speed trigger of 0 (the offset is left).
  void Configure(const fs::path& report)
  {
    ASSERT_NO_FATAL_FAILURE(NameInFileDialog("alt+b", report));
    Keys("alt+f Down");
    for (const auto& [key, text] :
         {std::pair{"alt+t", "0.05"}, {"alt+p", "0"}, {"alt+i", "0"}, {"alt+d", "0"}}) {
      Keys(std::string(key) + " End shift+Home");
      XDo(std::string("type --delay 5 '") + text + "'");
    }
  }

  // Execute, and the results page: the outcome and the counts of the positions (eight, the jump
  // dropped), each line found on the screen as the page draws it. Counts that were wrong would
  // draw other pixels.
  void ExecuteToResults()
  {
    Keys("alt+x");
    ASSERT_TRUE(Becomes(Page("Results Summary"))) << "\"" << ActiveCaption() << "\"";
    const std::vector<std::wstring> shown = {L"Query completed successfully.", L"Total Positions:  8",
                                             L"Valid Positions:  7", L"Dropped Positions:  1"};
    std::vector<xvfbprogram::TextInk> inks;
    for (const std::wstring& line : shown)
      inks.push_back(xvfbprogram::DialogTextInk(line, GetSysColor(COLOR_3DFACE), RGB(0, 0, 0)));
    std::vector<size_t> missing;
    if (!ScreenShows(inks, missing))
      Shot("results.ppm");
    for (size_t i : missing)
      ADD_FAILURE() << "the results page does not show \"" << CStringA(shown[i].c_str()).GetString() << "\"";
    // A count the page does not show is not found either: the search tells one line from another.
    EXPECT_FALSE(
        xvfbprogram::ShowsDialogText(xgrab::GrabNamedWindow(m_display, "Velmora"), L"Total Positions:  9"));
  }

  // Done closes the wizard.
  void Done()
  {
    Keys("Return");
    ASSERT_TRUE(Becomes(m_main)) << "\"" << ActiveCaption() << "\"";
  }

  // The report as worked out from the path (see CheckReportRows).
  static void CheckReport(const fs::path& report, std::time_t opened);

  std::string m_main;
};

} // namespace

// The report as worked out from the path: eight positions, the jump dropped; the time of the six
// steps swept (the jump's is no step), four of them with the blade on the TIN, two of them in
// automatic, one in reverse; the reversing step counts in no speed range, the others in the upper
// one (the trigger is 0). The period is the day up to a moment after `opened`.
void DatabaseQueryOnX::CheckReport(const fs::path& report, std::time_t opened)
{
  ASSERT_TRUE(fs::exists(report)) << "no report file";
  const std::map<std::string, std::string> rows = ReportRows(report);
  const auto value = [&](const std::string& label) {
    const auto found = rows.find(label);
    return found == rows.end() ? std::string("(no row)") : found->second;
  };
  EXPECT_EQ(value("Machine name:"), kMachine);
  EXPECT_EQ(value("Reference surface name:"), kSurface);
  // The period as the wizard proposed it: the day up to the moment its page came, some second
  // between `opened` and now.
  bool period = false;
  for (std::time_t end = opened - 1; end <= std::time(nullptr) && !period; ++end)
    period =
        value("Query ended:") == PeriodText(end) && value("Query started:") == PeriodText(end - 24 * 3600);
  EXPECT_TRUE(period) << value("Query started:") << " to " << value("Query ended:") << ", not the day up to "
                      << PeriodText(opened) << " or later";
  EXPECT_EQ(value("Total time:"), Duration(6));
  EXPECT_EQ(value("Idle time:"), Duration(0));
  EXPECT_EQ(value("Time in speed range 1:"), Duration(0));
  EXPECT_EQ(value("Time in speed range 2:"), Duration(5));
  EXPECT_EQ(value("Time in automatic:"), Duration(2));
  EXPECT_EQ(value("Time when machine is within on-grade tolerance:"), Duration(4));
  EXPECT_EQ(value("Time when machine is out of on-grade tolerance:"), Duration(2));
  EXPECT_EQ(value("Time when machine is in reverse:"), Duration(1));
  // Four one-metre strips of the 3.2 m blade swept on grade, in 1 m cells: three or four cells a
  // strip. The program shows lengths in feet, so areas come in square feet.
  const std::string areaText = value("Total area where machine is within on-grade tolerance:");
  ASSERT_NE(areaText.find("ft"), std::string::npos) << areaText;
  const double area = std::atof(areaText.c_str()) * kSquareMetresPerSquareFoot;
  EXPECT_GE(area, 12.0 - 1e-3) << areaText;
  EXPECT_LE(area, 16.0 + 1e-3) << areaText;
  // The rate is that area per hour of the six seconds.
  const std::string rateText = value("Average rate where machine is within on-grade tolerance:");
  const double rate = std::atof(rateText.c_str()) * kSquareMetresPerSquareFoot;
  EXPECT_NEAR(rate, area * 600.0, 1.0) << rateText;
  EXPECT_NE(rateText.find("/h"), std::string::npos) << rateText;
  // The parameters as typed (in feet) and left.
  EXPECT_EQ(value("On-grade tolerance:"), "0.0500'");
  EXPECT_EQ(value("Surface offset:"), "0.0000'");
}

TEST_F(DatabaseQueryOnX, GradingReportRunsThroughItsPagesAndWritesItsFile)
{
  auto program = StartOnSite();
  ASSERT_NE(program, nullptr);
  const fs::path report = m_work / "grading.csv";
  const std::time_t opened = std::time(nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenChooser());
  // The chooser's default button takes the query it has chosen, the one plug-in built.
  Keys("Return");
  ASSERT_NO_FATAL_FAILURE(PagesToConfigure());
  ASSERT_NO_FATAL_FAILURE(Configure(report));
  ASSERT_NO_FATAL_FAILURE(ExecuteToResults());
  CheckReport(report, opened);
  ASSERT_NO_FATAL_FAILURE(Done());
  ExitProgram(*program);
}

TEST_F(DatabaseQueryOnX, SavedGradingQueryRunsAgainInTheNextSession)
{
  auto program = StartOnSite();
  ASSERT_NE(program, nullptr);
  const fs::path report = m_work / "grading.csv";
  const fs::path saved = m_work / "grading-query.xml";
  const std::time_t opened = std::time(nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenChooser());
  Keys("Return");
  ASSERT_NO_FATAL_FAILURE(PagesToConfigure());
  ASSERT_NO_FATAL_FAILURE(Configure(report));
  // Save query, named in its file dialog: the query's values as the pages hold them.
  ASSERT_NO_FATAL_FAILURE(NameInFileDialog("alt+v", saved));
  // The file is written once its dialog has closed.
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::exists(saved); }, 60s, kLook))
      << "the query was not saved";
  const std::string savedText = testsupport::ReadAll(saved);
  EXPECT_NE(savedText.find(kDatabase), std::string::npos) << savedText;
  EXPECT_NE(savedText.find(report.filename().string()), std::string::npos) << savedText;
  ASSERT_NO_FATAL_FAILURE(ExecuteToResults());
  CheckReport(report, opened);
  const std::string first = testsupport::ReadAll(report);
  ASSERT_NO_FATAL_FAILURE(Done());
  ExitProgram(*program);
  ASSERT_TRUE(fs::remove(report));

  // In the program's next session the chooser lists the saved query; taken, its values fill the
  // pages: Connect finds the saved database and site again (no password is kept, none is
  // needed), the machine and the period come as saved and Execute writes the same report.
  program = Start(m_work / "site.qj3");
  ASSERT_NE(program, nullptr);
  ASSERT_NO_FATAL_FAILURE(OpenChooser());
  // The saved queries' list shows a full path in its 240 dialog units (about 340 pixels inside its
  // border and scroll bar); its first 200 pixels are there whatever the folder's length. The
  // list holds only what this test's session saved.
  EXPECT_TRUE(ShowsListText(saved.wstring(), 200)) << "the chooser does not list the saved query";
  Keys("alt+v Down Return");
  ASSERT_TRUE(Becomes(Page("Site database"))) << "\"" << ActiveCaption() << "\"";
  Keys("alt+c");
  Keys("alt+n");
  ASSERT_TRUE(Becomes(Page("Machines and operators"))) << "\"" << ActiveCaption() << "\"";
  Keys("alt+n");
  ASSERT_TRUE(Becomes(Page("Period"))) << "\"" << ActiveCaption() << "\"";
  Keys("alt+n");
  ASSERT_TRUE(Becomes(Page("Configure & Execute"))) << "\"" << ActiveCaption() << "\"";
  // The saved tolerance is on the page (the saved target file is where the run writes).
  EXPECT_TRUE(ShowsListText(L"0.050'")) << "the saved tolerance is not on the page";
  // The saved zeros of the pass counts and the two triggers are on the page as numbers: Execute
  // runs the query as saved, nothing typed again.
  ASSERT_NO_FATAL_FAILURE(ExecuteToResults());
  ASSERT_TRUE(fs::exists(report)) << "the saved query wrote no report";
  EXPECT_EQ(testsupport::ReadAll(report), first);
  ASSERT_NO_FATAL_FAILURE(Done());
  ExitProgram(*program);
}

TEST_F(DatabaseQueryOnX, GradingReportThatCannotBeWrittenSaysSo)
{
  auto program = StartOnSite();
  ASSERT_NE(program, nullptr);
  // The target file's folder is there when the file is chosen and gone when the run writes.
  const fs::path folder = m_work / "out";
  ASSERT_TRUE(fs::create_directory(folder));
  const fs::path report = folder / "grading.csv";
  ASSERT_NO_FATAL_FAILURE(OpenChooser());
  Keys("Return");
  ASSERT_NO_FATAL_FAILURE(PagesToConfigure());
  ASSERT_NO_FATAL_FAILURE(Configure(report));
  ASSERT_TRUE(fs::remove(folder));
  Keys("alt+x");
  ASSERT_TRUE(Becomes(Page("Results Summary"))) << "\"" << ActiveCaption() << "\"";
  std::vector<size_t> missing;
  const bool shown = ScreenShows({xvfbprogram::DialogTextInk(L"Failed to write to target file.",
                                                             GetSysColor(COLOR_3DFACE), RGB(0, 0, 0))},
                                 missing);
  if (!shown)
    Shot("failed.ppm");
  EXPECT_TRUE(shown) << "the results page does not say the file could not be written";
  EXPECT_FALSE(fs::exists(folder));
  ASSERT_NO_FATAL_FAILURE(Done());
  ExitProgram(*program);
}
