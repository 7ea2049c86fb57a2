// The production query sheet on a headless screen: the query options page shows the record and
// its grids, the data options page browses servers and databases through a scripted ODBC driver
// that the driver manager loads from an odbcinst.ini of the test's own, and OK checks the values
// before anything reaches the record and the profile.
#include "velmora/dialogs/ProductionQueryPropertiesDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/CommDlg.h"
#include "platform/gui/Input.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/ModalScript.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/OdbcBrowse.h"
#include "velmora/resources/ProductionQueryResource.h"
#include "velmora/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform::gui {
// Declared by hand here, so the parameter types must stay those of the definition or the program
// won't link.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace production_query_test {

namespace fs = std::filesystem;

// The driver's folder, registered for the process as it starts and removed at exit. The driver
// manager takes the folder of its configuration from the environment once, at its first use in
// the process, and keeps it: a folder named later is never read. So the folder is named before
// any test runs, whichever test reaches the driver manager first and in whatever order they run.
class OdbcScript {
public:
  static OdbcScript& Instance()
  {
    // Built on the first call and destroyed at normal exit, when the destructor removes the folder
    // from disk.
    static OdbcScript script;
    return script;
  }
  const fs::path& Folder() const { return m_folder; }
  // Each test scripts the driver in a folder of its own: nothing one test wrote can answer
  // another's browse. End removes it and gives the driver back the folder it had before.
  void Begin()
  {
    // Ends a script that is still active. Otherwise its folder would stay behind, and its path
    // would be saved below as the value to give back.
    End();
    // A variable that is not set is kept apart from one set to an empty text, so End can restore
    // either. The value is copied because the pointer from getenv need not survive the setenv
    // below.
    const char* before = std::getenv("VELMORA_TEST_ODBC_DIR");
    m_before = before ? std::optional<std::string>(before) : std::nullopt;
    // The counter gives each Begin a fresh name, script-1, script-2 and so on, so a folder that
    // could not be removed is not used again in this run.
    m_script = m_folder / ("script-" + std::to_string(++m_scripts));
    fs::create_directories(m_script);
    ::setenv("VELMORA_TEST_ODBC_DIR", m_script.c_str(), 1);
  }
  // Can be called more than once: Begin, the fixture's TearDown and the destructor all call it,
  // and only the first call after a Begin does any work.
  void End()
  {
    // An empty path means no script is active. Going on would overwrite the environment with a
    // stale saved value.
    if (m_script.empty())
      return;
    // With an error code the removal reports failure instead of throwing, which matters because
    // End also runs from the destructor.
    std::error_code ignored;
    fs::remove_all(m_script, ignored);
    m_script.clear();
    if (m_before)
      ::setenv("VELMORA_TEST_ODBC_DIR", m_before->c_str(), 1);
    else
      ::unsetenv("VELMORA_TEST_ODBC_DIR");
  }
  // Replaces any earlier answer. The temporary stream is closed at the end of the statement, so
  // the whole text is in the file before the next browse can read it.
  void Answer(const std::string& text)
  {
    std::ofstream(m_script / "answer.txt", std::ios::binary) << text;
  }
  // Without the answer file a browse fails. Removing a file that isn't there is no error, so this
  // also works before any Answer.
  void NoAnswer()
  {
    std::error_code ignored;
    fs::remove(m_script / "answer.txt", ignored);
  }
  // This marker file and the next one stay until End removes the folder. Neither Answer nor
  // NoAnswer clears them, so they apply to every later browse of the same test.
  void RefuseIntegratedSecurity() { std::ofstream(m_script / "refuse-1203") << "1"; }
  void FailAfterAnswer() { std::ofstream(m_script / "fail-after-answer") << "1"; }
  // Returns what the driver logged for one kind of call, with the kind and its space cut off: for
  // "attr1203" the line "attr1203 1" gives "1". The log is read anew each time, and a log not yet
  // written gives an empty list.
  std::vector<std::string> Calls(const std::string& kind) const
  {
    std::vector<std::string> lines;
    std::ifstream log(m_script / "calls.log");
    for (std::string line; std::getline(log, line);)
      if (line.rfind(kind + " ", 0) == 0)
        lines.push_back(line.substr(kind.size() + 1));
    return lines;
  }

private:
  OdbcScript()
  {
    // The process id keeps test programs running at the same time out of each other's folders.
    m_folder = fs::temp_directory_path() / ("velmora-odbc-" + std::to_string(::getpid()));
    fs::create_directories(m_folder);
    // The section name has to be the driver name the pages put in their connection strings,
    // "Driver={SQL Server}". That is how the code under test loads the scripted driver without
    // knowing about it.
    std::ofstream(m_folder / "odbcinst.ini") << "[SQL Server]\nDescription = scripted test driver\nDriver = "
                                             << VELMORA_TEST_ODBC_DRIVER << "\n";
    // An empty list of data sources, named in the environment below, so that the user's own file
    // is not the one consulted.
    std::ofstream(m_folder / "odbc.ini") << "";
    ::setenv("ODBCSYSINI", m_folder.c_str(), 1);
    ::setenv("ODBCINSTINI", "odbcinst.ini", 1);
    ::setenv("ODBCINI", (m_folder / "odbc.ini").c_str(), 1);
  }
  ~OdbcScript()
  {
    // The environment is put back and the script's folder removed before the folder that contains
    // it goes.
    End();
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
  }
  fs::path m_folder;
  // The active script's folder; empty while no script is active, which End relies on.
  fs::path m_script;
  // The value the driver's folder variable had before Begin, or nothing if it was not set.
  std::optional<std::string> m_before;
  int m_scripts = 0;
};

// Made as the program starts, before the first test (see OdbcScript).
const OdbcScript& g_odbcAtStart = OdbcScript::Instance();

// One message box caught by the fixture's hook: its text, and its type flags, from which the tests
// pick out the icon.
struct PqShown {
  std::wstring text;
  UINT type;
};

std::wstring PqTextOf(HWND window)
{
  // The buffer starts zeroed, so a null window or a failed read gives an empty text. Longer texts
  // are cut at 599 characters.
  wchar_t text[600] = {};
  ::GetWindowTextW(window, text, 600);
  return text;
}

std::vector<std::wstring> PqComboEntries(HWND combo)
{
  std::vector<std::wstring> entries;
  // A failed count is -1, and the loop then doesn't run.
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // CB_GETLBTEXT takes no buffer length, so an entry has to fit in 255 characters and the
    // terminator.
    wchar_t text[256] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

// The attributes of a connection string as the driver reads them: KEY=value pairs split at ';',
// a value in braces taken whole with "}}" standing for '}'; keys in capitals.
std::map<std::string, std::string> PqAttributes(const std::string& text)
{
  std::map<std::string, std::string> attributes;
  size_t i = 0;
  while (i < text.size()) {
    // Text left over without an '=' ends the parsing, and what was read so far is returned.
    const size_t equals = text.find('=', i);
    if (equals == std::string::npos)
      break;
    std::string key = text.substr(i, equals - i);
    // The cast is needed because toupper is defined only for unsigned char values and EOF, and a
    // plain char can be negative.
    for (char& ch : key)
      ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string value;
    i = equals + 1;
    // A braced value may hold ';' and '='. For example "{a}}b;DATABASE=x}" is read as the one
    // value "a}b;DATABASE=x", not as a value and a second attribute.
    if (i < text.size() && text[i] == '{') {
      for (++i; i < text.size(); ++i) {
        if (text[i] == '}') {
          // Two closing braces stand for one in the value: this steps onto the second and the loop
          // steps past it.
          if (i + 1 < text.size() && text[i + 1] == '}') {
            value += '}';
            ++i;
            continue;
          }
          // A single closing brace ends the value. The index moves past it, so that it stands on
          // the ';' or at the end of the text.
          ++i;
          break;
        }
        value += text[i];
      }
    } else {
      // Without braces the value stops at the first ';', so "PWD=pa;ss" would give "pa" here and
      // leave "ss" to be read as the start of the next key.
      const size_t end = text.find(';', i);
      value = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? text.size() : end;
    }
    // A key that appears twice keeps its last value.
    attributes[key] = value;
    if (i < text.size() && text[i] == ';')
      ++i;
  }
  return attributes;
}

// Real input: a left click in the middle of the window.
void PqClickOn(HWND window)
{
  // The rectangle is in screen coordinates, so the control has to be showing and uncovered at its
  // centre for the click to reach it.
  RECT r{};
  ::GetWindowRect(window, &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

SYSTEMTIME PqAt(int y, int mo, int d, int h, int mi, int s)
{
  // The day of the week and the milliseconds stay 0.
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(mo);
  t.wDay = static_cast<WORD>(d);
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(mi);
  t.wSecond = static_cast<WORD>(s);
  return t;
}

// Gives each test its own driver script, user files, application, display and units. A test fills
// a record, offers grids and runs the sheet with steps that store what they see in local
// variables; it checks them, the caught messages, the record and the profile after the sheet has
// closed.
class ProductionQuery : public ::testing::Test {
protected:
  void SetUp() override
  {
    OdbcScript::Instance().Begin();
    files = std::make_unique<velmora::test::PrivateUserFiles>();
    // The two browse tests pick this folder in the folder browser, so it has to exist on disk.
    fs::create_directories(files->Folder() / "work");
    app = std::make_unique<CWinAppEx>(TRUE);
    // With a registry key set, the application's profile calls work under that key; Stored and
    // StoredNumber read back through the same application object.
    app->SetRegistryKey(L"Halvex");
    platform::gui::UseHeadlessDisplay(1024, 768);
    platform::gui::ResetInputState();
    // Keeps each message box in `shown` and answers OK at once, so no real box opens and waits in
    // the middle of a script.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      shown.push_back({text ? text : L"", type});
      return IDOK;
    });
    // A copy of the units taken before anything below changes the shared ones. TearDown writes it
    // back, which is why a test may switch the distance unit freely.
    units = CQuantityUnits::LocalInstance();
    CQuantityUnits::Instance()->EnablePopUps(0);
    // Metres are the starting point, so a tolerance typed as "1" is stored as 1 unless a test
    // chooses another unit.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  // The shared units are restored from the copy before the copy is destroyed, the application goes
  // before the files it was created after, and the driver script ends last.
  void TearDown() override
  {
    *CQuantityUnits::Instance() = *units;
    CQuantityUnits::DestroyLocalInstance(units);
    // The hook holds a pointer to this fixture, so it must not stay installed once the fixture is
    // gone.
    platform::mfc::SetMessageBoxHook(nullptr);
    platform::gui::ResetInputState();
    app.reset();
    files.reset();
    OdbcScript::Instance().End();
  }

  // A record as the command hands it over.
  static void Fill(CQueryAction& q)
  {
    // The sheet's starting values. Tests compare against them to show that a refusal or Cancel
    // left the record alone, so a change here also changes expectations further down.
    q.m_workDirectory = L"C:\\Work\\";
    q.m_dataSource = CQueryAction::kPositionLogs;
    q.m_positionLogsDirectory = L"C:\\Logs\\";
    q.m_dbServer = L"SRV1";
    q.m_windowsAuthentication = false;
    q.m_dbLogin = L"surveyor";
    q.m_dbPassword = L"secret";
    q.m_dbDatabase = L"Production";
    q.m_startTime = PqAt(2021, 3, 5, 14, 30, 0);
    q.m_timeInterval = 30;
    q.m_timeLength = 12;
    q.m_rehandleTolerance = 1.25;
    q.m_swellFactor = 12.5;
    q.m_recalculateTravel = true;
    // The four flags with a check box on the page alternate: on, off, on, off. Two boxes exchanged
    // with their neighbours would show up at once.
    q.m_useGridNameAsDirectory = true;
    q.m_updateStartModel = false;
    q.m_updateStartDate = true;
    q.m_createReports = false;
    // The end time is derived from the start and the length, so this comes after both are set:
    // 14:30 on 5 March plus 12 hours is 02:30 on 6 March.
    q.UpdateEndTime();
  }
  // Offers grids the test keeps, as a project keeps its own (the page never deletes them).
  void Offer(CProductionQueryPropertiesDlg& sheet, std::initializer_list<const wchar_t*> names)
  {
    for (const wchar_t* name : names) {
      auto grid = std::make_unique<CGeoZGrid>();
      grid->SetGrid(0.0, 0.0, 0.0, 1.0, 2, 2);
      grid->SetName(name);
      // The page takes over the surface, while the surface gets only a plain pointer to the grid.
      sheet.m_queryPage.AddCandidateGrid(std::make_unique<CQJ3Surface>(nullptr, grid.get(), geosurf_Grid));
      // Moving the owner leaves the grid at the same address, so the pointer just handed over
      // stays good for as long as `offered` holds it.
      offered.push_back(std::move(grid));
    }
  }
  // Runs the sheet with `steps` while it is up; the script cancels a sheet still up at the end.
  INT_PTR Run(CProductionQueryPropertiesDlg& sheet, const std::vector<std::function<void()>>& steps)
  {
    // The script is set up before DoModal because DoModal does not return until the sheet closes;
    // the steps run from inside its message loop. Injected input has to pass through that loop
    // too, so a click and the look at its effect usually sit in separate steps.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = sheet.DoModal();
    // A script that gave up would leave the tests' local variables at their starting values, so
    // this is reported apart from the checks that follow.
    EXPECT_FALSE(script.GaveUp());
    return result;
  }
  // OK, Cancel and Apply belong to the sheet's own window, not to a page.
  static HWND SheetItem(CProductionQueryPropertiesDlg& sheet, int id) { return ::GetDlgItem(sheet.m_hWnd, id); }
  // A property page has no window until it is first shown, so controls of the data options page
  // can be found only after a step has made that page active.
  static HWND PageItem(CPropertyPage& page, int id) { return ::GetDlgItem(page.m_hWnd, id); }
  // Replaces the whole text in one call instead of sending keys; the tests that need real keys
  // inject them.
  static void Type(CPropertyPage& page, int id, const wchar_t* text) { ::SetDlgItemTextW(page.m_hWnd, id, text); }
  static void SelectRows(CProductionQueryPropertiesDlg& sheet, std::initializer_list<int> rows)
  {
    CListCtrl& list = sheet.m_queryPage.m_gridList;
    // Deselects every row first, since the sheet may have selected the current grid. The mask
    // limits the change to the selection bit, and an empty list of rows leaves nothing selected.
    for (int i = 0; i < list.GetItemCount(); ++i)
      list.SetItemState(i, 0, LVIS_SELECTED);
    for (int row : rows)
      list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  // The default text tells a value that was not written from one stored as empty.
  CString Stored(const wchar_t* key) { return app->GetProfileString(L"Query Info", key, L"<missing>"); }
  // The tests type no -7, so reading it back means the number was not written to the profile.
  int StoredNumber(const wchar_t* key) { return static_cast<int>(app->GetProfileInt(L"Query Info", key, -7)); }

  std::unique_ptr<velmora::test::PrivateUserFiles> files;
  std::unique_ptr<CWinAppEx> app;
  CQuantityUnits* units = nullptr;
  // The message boxes in the order they appeared. Tests that loop over cases clear it at the start
  // of each round.
  std::vector<PqShown> shown;
  // Owns the grids behind the offered surfaces; they have to stay alive while a sheet that lists
  // them is up.
  std::vector<std::unique_ptr<CGeoZGrid>> offered;
};

} // namespace production_query_test

using namespace production_query_test;

// ----- Query options --------------------------------------------------------------------------------

TEST_F(ProductionQuery, TheQueryPageShowsTheRecordAndSelectsTheCurrentGrid)
{
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  Offer(sheet, {L"North", L"South", L"East"});
  // The index counts from 0, so this is "South", and row 1 should be the only row selected.
  sheet.m_currentGrid = 1;
  // The steps only collect values and the checks come after Run, because the windows exist only
  // while the sheet is up.
  std::wstring caption, tab, work, interval, period, tolerance, swell, start;
  std::vector<int> checks, radios, selected;
  HWND focus = nullptr, listWindow = nullptr;
  int rows = 0;
  Run(sheet, {[&] {
    CProductionQueryInfoDlg& page = sheet.m_queryPage;
    caption = PqTextOf(sheet.m_hWnd);
    tab = PqTextOf(page.m_hWnd);
    work = PqTextOf(PageItem(page, IDC_PQ_WORK_DIRECTORY));
    interval = PqTextOf(PageItem(page, IDC_PQ_INTERVAL));
    period = PqTextOf(PageItem(page, IDC_PQ_PERIOD));
    tolerance = PqTextOf(PageItem(page, IDC_PQ_TOLERANCE));
    swell = PqTextOf(PageItem(page, IDC_PQ_SWELL));
    SYSTEMTIME shownStart{};
    // If the control holds no valid date, `start` stays empty and the comparison below fails.
    // Numbers are not padded, so March is written as 3.
    if (page.m_startTime.GetTime(&shownStart) == GDT_VALID)
      start = std::to_wstring(shownStart.wYear) + L"-" + std::to_wstring(shownStart.wMonth) + L"-" +
              std::to_wstring(shownStart.wDay) + L" " + std::to_wstring(shownStart.wHour) + L":" +
              std::to_wstring(shownStart.wMinute);
    listWindow = page.m_gridList.m_hWnd;
    // The order of the ids is the order of the expected list: on, off, on, off, as Fill sets them.
    for (int id : {IDC_PQ_GRID_NAME_DIRECTORY, IDC_PQ_UPDATE_START_MODEL, IDC_PQ_UPDATE_START_DATE, IDC_PQ_CREATE_REPORTS})
      checks.push_back(static_cast<int>(::IsDlgButtonChecked(page.m_hWnd, id)));
    for (int id : {IDC_PQ_TRAJECTORY_FILE, IDC_PQ_POSITION_LOGS, IDC_PQ_DATABASE})
      radios.push_back(static_cast<int>(::IsDlgButtonChecked(page.m_hWnd, id)));
    rows = page.m_gridList.GetItemCount();
    // Collects every selected row, so an extra selection would be seen as well as a missing one.
    POSITION p = page.m_gridList.GetFirstSelectedItemPosition();
    while (p)
      selected.push_back(page.m_gridList.GetNextSelectedItem(p));
    // Read before the sheet is told to close, while the focus is still where opening the sheet put
    // it.
    focus = ::GetFocus();
    sheet.PressButton(PSBTN_CANCEL);
  }});
  EXPECT_EQ(caption, L"Dozer Production Query");
  EXPECT_EQ(tab, L"Query Options");
  EXPECT_EQ(work, L"C:\\Work\\");
  EXPECT_EQ(interval, L"30");
  EXPECT_EQ(period, L"12");
  wchar_t expected[64] = {};
  // The expected text comes from the same formatter the units offer, with two decimals. The next
  // check looks for "1.25" itself, so an error in the formatter could not satisfy both sides.
  EXPECT_EQ(tolerance, std::wstring(CQuantityUnits::Instance()->FormatHDistance(1.25, 2, expected, 64)));
  EXPECT_NE(tolerance.find(L"1.25"), std::wstring::npos);
  EXPECT_EQ(swell, L"12.50");
  EXPECT_EQ(start, L"2021-3-5 14:30");
  EXPECT_EQ(checks, (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(radios, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(selected, (std::vector<int>{1}));
  EXPECT_EQ(focus, listWindow) << "the focus is on the grid list";
}

TEST_F(ProductionQuery, OkTakesThePageValuesIntoTheRecordAndTheProfile)
{
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  Offer(sheet, {L"North", L"South", L"East"});
  // "North" starts out as the current grid; the script then selects only row 2, so the record must
  // name "East" and nothing else.
  sheet.m_currentGrid = 0;
  const INT_PTR result = Run(sheet, {[&] {
                                       CProductionQueryInfoDlg& page = sheet.m_queryPage;
                                       SelectRows(sheet, {2});
                                       PqClickOn(PageItem(page, IDC_PQ_DATABASE));
                                     },
                                     [&] {
                                       CProductionQueryInfoDlg& page = sheet.m_queryPage;
                                       Type(page, IDC_PQ_INTERVAL, L"15");
                                       Type(page, IDC_PQ_PERIOD, L"2");
                                       Type(page, IDC_PQ_TOLERANCE, L"0");
                                       Type(page, IDC_PQ_SWELL, L"7.5");
                                       // Chosen so that the period crosses midnight: 23:30 on 5
                                       // March plus 2 hours is 01:30 on 6 March, which the end
                                       // time checks below expect.
                                       SYSTEMTIME late = PqAt(2021, 3, 5, 23, 30, 0);
                                       page.m_startTime.SetTime(&late);
                                       // Fill leaves this flag off, so one click turns it on.
                                       PqClickOn(PageItem(page, IDC_PQ_CREATE_REPORTS));
                                     },
                                     [&] { PqClickOn(SheetItem(sheet, IDOK)); }});
  EXPECT_EQ(result, IDOK);
  // On failure this prints the first message that was shown, which tells why the sheet refused.
  EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : std::string(shown[0].text.begin(), shown[0].text.end()));
  const CQueryAction& q = sheet.m_query;
  ASSERT_EQ(q.m_gridNames.size(), 1u);
  EXPECT_EQ(q.m_gridNames[0], CString(L"East"));
  // The database source is accepted here although its page was never shown, because the record
  // already holds a server and a database name.
  EXPECT_EQ(q.m_dataSource, CQueryAction::kDatabase);
  EXPECT_EQ(q.m_timeInterval, 15);
  EXPECT_EQ(q.m_timeLength, 2);
  EXPECT_DOUBLE_EQ(q.m_rehandleTolerance, 0.0) << "a tolerance of 0 is accepted";
  EXPECT_DOUBLE_EQ(q.m_swellFactor, 7.5);
  EXPECT_TRUE(q.m_createReports);
  EXPECT_TRUE(q.m_recalculateTravel) << "carried through although the page has no control for it";
  EXPECT_EQ(q.m_endTime.wDay, 6);
  EXPECT_EQ(q.m_endTime.wHour, 1);
  EXPECT_EQ(q.m_endTime.wMinute, 30);
  // The data options page was never opened: the stored connection stays.
  EXPECT_EQ(q.m_dbServer, CString(L"SRV1"));
  EXPECT_EQ(q.m_dbDatabase, CString(L"Production"));
  EXPECT_EQ(q.m_dbPassword, CString(L"secret"));
  EXPECT_EQ(StoredNumber(L"Time Length"), 2);
  // The start is stored as text with a two-digit day and the month's name, and it is the time set
  // on the page, not the one Fill gave.
  EXPECT_EQ(Stored(L"Start DateTime"), CString(L"05 March 2021 23:30:00"));
  EXPECT_EQ(Stored(L"DB Server"), CString(L"SRV1"));
}

TEST_F(ProductionQuery, ASwellFactorTypedAsNoFiniteNumberIsTakenAsOneWithoutANumber)
{
  // A text without a number gives a swell factor of 0; so do those the C library reads as no
  // finite number, which would otherwise go into the record and the profile.
  for (const wchar_t* text : {L"abc", L"nan", L"-INF", L"1e400"}) {
    SCOPED_TRACE(CStringA(text).GetString());
    // All the texts run within one test, so the messages of the round before have to go first.
    shown.clear();
    CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
    Fill(sheet.m_query);
    Offer(sheet, {L"North"});
    sheet.m_currentGrid = 0;
    const INT_PTR result = Run(sheet, {[&] { Type(sheet.m_queryPage, IDC_PQ_SWELL, text); },
                                       [&] { PqClickOn(SheetItem(sheet, IDOK)); }});
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(shown.empty());
    // "nan" and "-INF" are number texts to the C library, and "1e400" overflows to infinity. Each
    // has to end as 0 without a message, just like "abc".
    EXPECT_EQ(sheet.m_query.m_swellFactor, 0.0);
    EXPECT_EQ(Stored(L"Swell Factor"), CString(L"0.000000"));
  }
}

TEST_F(ProductionQuery, RefusalsKeepTheSheetOpenAndWriteNothing)
{
  struct Case {
    const char* what;
    // Used twice: as the index of the radio button to click and as the value expected in the
    // record, 0 for the trajectory file, 1 for position logs and 2 for the database.
    int source;
    bool selectGrid;
    const wchar_t* interval;
    const wchar_t* period;
    const wchar_t* tolerance;
    // Null and empty differ here. Null leaves the field untouched, while an empty text clears it;
    // if both are null the data options page isn't opened at all.
    const wchar_t* server;   // null: the stored one
    const wchar_t* database; // null: the stored one
    const wchar_t* message;  // null: accepted
    UINT icon;
  };
  const wchar_t* noGrid = L"Please select at least one Grid";
  const wchar_t* null = L"Null value not allowed";
  const wchar_t* database = L"Please complete Database details";
  // Each refused case breaks one rule and keeps the other values good, so the message can be
  // traced to it. An empty server and database are refused only for source 2; sources 0 and 1 pass
  // without them.
  const Case cases[] = {
      {"no grid", 1, false, L"30", L"12", L"1", nullptr, nullptr, noGrid, 0},
      {"interval 0", 1, true, L"0", L"12", L"1", nullptr, nullptr, null, MB_ICONSTOP},
      {"period 0", 1, true, L"30", L"0", L"1", nullptr, nullptr, null, MB_ICONSTOP},
      {"negative tolerance", 1, true, L"30", L"12", L"-0.5", nullptr, nullptr, null, MB_ICONSTOP},
      {"empty tolerance", 1, true, L"30", L"12", L"", nullptr, nullptr, null, MB_ICONSTOP},
      {"database without server", 2, true, L"30", L"12", L"1", L"", L"Production", database, MB_ICONSTOP},
      {"database without name", 2, true, L"30", L"12", L"1", L"SRV1", L"", database, MB_ICONSTOP},
      {"trajectory file, no database", 0, true, L"30", L"12", L"1", L"", L"", nullptr, 0},
      {"position logs, no database", 1, true, L"30", L"12", L"1", L"", L"", nullptr, 0},
      {"database complete", 2, true, L"30", L"12", L"1", L"SRV2", L"Tonnes", nullptr, 0},
  };
  // The order has to follow the record's data source values, because the same number selects the
  // button and is compared with the record.
  const int radios[] = {IDC_PQ_TRAJECTORY_FILE, IDC_PQ_POSITION_LOGS, IDC_PQ_DATABASE};
  for (const Case& c : cases) {
    shown.clear();
    // A null key deletes the whole section. Without this, the interval 30 stored by an accepted
    // case could be mistaken for a write by a later refused one.
    app->WriteProfileString(L"Query Info", nullptr, nullptr);
    CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
    Fill(sheet.m_query);
    Offer(sheet, {L"North"});
    // With -1 no grid is current, so the list opens with nothing selected.
    sheet.m_currentGrid = c.selectGrid ? 0 : -1;
    bool openAfterOk = false;
    std::wstring typedInterval;
    const INT_PTR result = Run(
        sheet, {[&] {
                  CProductionQueryInfoDlg& page = sheet.m_queryPage;
                  PqClickOn(PageItem(page, radios[c.source]));
                  Type(page, IDC_PQ_INTERVAL, c.interval);
                  Type(page, IDC_PQ_PERIOD, c.period);
                  Type(page, IDC_PQ_TOLERANCE, c.tolerance);
                  // The page is made active one step before its fields are typed into, because its
                  // controls don't exist until then.
                  if (c.server || c.database)
                    sheet.SetActivePage(&sheet.m_dataPage);
                },
                [&] {
                  if (c.server)
                    Type(sheet.m_dataPage, IDC_PDO_SERVER, c.server);
                  if (c.database)
                    Type(sheet.m_dataPage, IDC_PDO_DATABASE, c.database);
                  PqClickOn(SheetItem(sheet, IDOK));
                },
                [&] {
                  // After an accepted OK the window is gone by this step and there is nothing left
                  // to cancel. After a refusal the sheet is still up and has to be closed here, or
                  // DoModal would not return.
                  openAfterOk = ::IsWindow(sheet.m_hWnd) && ::IsWindowVisible(sheet.m_hWnd);
                  if (openAfterOk) {
                    sheet.SetActivePage(&sheet.m_queryPage);
                    // Read back from the page to show that the refused value is still there to be
                    // corrected.
                    typedInterval = PqTextOf(PageItem(sheet.m_queryPage, IDC_PQ_INTERVAL));
                    PqClickOn(SheetItem(sheet, IDCANCEL));
                  }
                }});
    if (c.message) {
      ASSERT_EQ(shown.size(), 1u) << c.what;
      EXPECT_EQ(shown[0].text, c.message) << c.what;
      // The mask leaves only the icon bits of the type. The message about a missing grid has no
      // icon, so 0 is expected for it.
      EXPECT_EQ(shown[0].type & MB_ICONMASK, c.icon) << c.what;
      EXPECT_TRUE(openAfterOk) << c.what << ": the sheet stays open";
      EXPECT_EQ(typedInterval, c.interval) << c.what << ": with what was typed";
      EXPECT_EQ(result, IDCANCEL) << c.what;
      EXPECT_EQ(StoredNumber(L"Time Interval"), -7) << c.what << ": nothing written";
      // In the database cases another radio button was clicked before OK, so an unchanged source
      // shows that nothing was copied from the page before the check failed.
      EXPECT_EQ(sheet.m_query.m_dataSource, CQueryAction::kPositionLogs) << c.what << ": the record unchanged";
    } else {
      EXPECT_TRUE(shown.empty()) << c.what;
      EXPECT_EQ(result, IDOK) << c.what;
      // The accepted cases all type an interval of 30, and the section was cleared before the
      // sheet opened, so this value comes from this OK.
      EXPECT_EQ(StoredNumber(L"Time Interval"), 30) << c.what;
      EXPECT_EQ(sheet.m_query.m_dataSource, c.source) << c.what;
    }
  }
}

TEST_F(ProductionQuery, ApplyDoesNothingAndCancelWritesNothing)
{
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  Offer(sheet, {L"North"});
  sheet.m_currentGrid = 0;
  bool openAfterApply = false;
  const INT_PTR result =
      Run(sheet, {[&] {
                    Type(sheet.m_queryPage, IDC_PQ_INTERVAL, L"45");
                    // A property sheet keeps Apply disabled until a page reports a change, so the
                    // step enables it by hand to make sure the click arrives.
                    const HWND apply = SheetItem(sheet, ID_APPLY_NOW);
                    ASSERT_NE(apply, nullptr);
                    ::EnableWindow(apply, TRUE);
                    PqClickOn(apply);
                  },
                  [&] {
                    // Looked at one step later, after the click has been handled: Apply must not
                    // have closed the sheet.
                    openAfterApply = ::IsWindow(sheet.m_hWnd) && ::IsWindowVisible(sheet.m_hWnd);
                    PqClickOn(SheetItem(sheet, IDCANCEL));
                  }});
  EXPECT_TRUE(openAfterApply);
  EXPECT_EQ(result, IDCANCEL);
  // The record still has the 30 from Fill, not the 45 typed before Apply, so neither Apply nor
  // Cancel took it over.
  EXPECT_EQ(sheet.m_query.m_timeInterval, 30);
  EXPECT_EQ(StoredNumber(L"Time Interval"), -7);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ProductionQuery, TheWorkDirectoryTakesTheBrowsedFolderWithOneTrailingBackslash)
{
  // A drive root such as "C:\" already ends in a backslash and must not get a second one.
  const struct {
    const wchar_t* picked;
    const wchar_t* stored;
  } cases[] = {{L"C:\\Work", L"C:\\Work\\"}, {L"C:\\", L"C:\\"}, {L"D:\\Jobs\\Pit 4\\", L"D:\\Jobs\\Pit 4\\"}};
  for (const auto& c : cases)
    EXPECT_EQ(CProductionQueryInfoDlg::WithTrailingBackslash(c.picked), CString(c.stored)) << c.picked;

  // The real folder browser, answered with Enter on a folder of the test's own.
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  Offer(sheet, {L"North"});
  // This path has no backslash at its end, so the one expected below has to come from the page.
  const CString folder((files->Folder() / "work").wstring().c_str());
  std::wstring browserTitle, shownWork;
  Run(sheet, {[&] { PqClickOn(PageItem(sheet.m_queryPage, IDC_PQ_BROWSE)); },
              [&] {
                // By this step the folder browser is the active window. TRUE in the message below
                // says that the selection is given as a path text, not as an item id list.
                browserTitle = PqTextOf(::GetDlgItem(::GetActiveWindow(), platform::gui::kFolderTitleId));
                ::SendMessageW(::GetActiveWindow(), BFFM_SETSELECTION, TRUE,
                               reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(folder)));
              },
              [&] { platform::gui::InjectKeyPress(VK_RETURN); },
              [&] {
                // The browser was closed with Enter in the step before, so the page already shows
                // the picked folder.
                shownWork = PqTextOf(PageItem(sheet.m_queryPage, IDC_PQ_WORK_DIRECTORY));
                sheet.PressButton(PSBTN_CANCEL);
              }});
  EXPECT_EQ(browserTitle, L"Work Directory");
  EXPECT_EQ(shownWork, std::wstring(folder) + L"\\");
}

TEST_F(ProductionQuery, AProjectWithoutGridsOpensAnEmptyListAndOkAsksForAGrid)
{
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  // Index 0 names no row here, and opening the sheet has to cope with that.
  sheet.m_currentGrid = 0;
  // Starts at a value no list can have, so a step that did not run is not mistaken for an empty
  // list.
  int rows = -1;
  Run(sheet, {[&] {
                rows = sheet.m_queryPage.m_gridList.GetItemCount();
                PqClickOn(SheetItem(sheet, IDOK));
              },
              [&] { PqClickOn(SheetItem(sheet, IDCANCEL)); }});
  EXPECT_EQ(rows, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Please select at least one Grid");
}

TEST(ProductionQueryList, TheGridListTakesAwayTheScrollBarsItSuppresses)
{
  // This test doesn't use the fixture, so it sets up the headless screen itself before creating a
  // window.
  platform::gui::UseHeadlessDisplay(800, 600);
  // Each case gives the setting and the scroll bar styles that should remain. The last one, 2,
  // suppresses neither bar.
  const struct {
    int hidden;
    DWORD kept;
  } cases[] = {{CListCtrlHiddenSB::kHorizontal, WS_VSCROLL},
               {CListCtrlHiddenSB::kVertical, WS_HSCROLL},
               {CListCtrlHiddenSB::kBoth, 0},
               {2, WS_HSCROLL | WS_VSCROLL}};
  CListCtrlHiddenSB fresh;
  EXPECT_EQ(fresh.m_hiddenScrollBars, CListCtrlHiddenSB::kBoth) << "a new list suppresses both";
  for (const auto& c : cases) {
    CListCtrlHiddenSB list;
    list.m_hiddenScrollBars = c.hidden;
    ASSERT_TRUE(list.Create(WS_POPUP | WS_VISIBLE | LVS_REPORT | WS_HSCROLL | WS_VSCROLL, CRect(0, 0, 200, 100),
                            CWnd::GetDesktopWindow(), 1));
    // Puts both styles back in case creating the window already took them away, so the message
    // below starts from a list with both bars.
    list.ModifyStyle(0, WS_HSCROLL | WS_VSCROLL);
    // With FALSE the message carries a single rectangle. This structure begins with one, so it is
    // large enough for either form of the message.
    NCCALCSIZE_PARAMS params{};
    list.SendMessage(WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params));
    EXPECT_EQ(list.GetStyle() & (WS_HSCROLL | WS_VSCROLL), c.kept) << c.hidden;
    // Destroys the window before the list object goes out of scope, so each case starts with a new
    // one.
    list.DestroyWindow();
  }
}

// ----- Data options ---------------------------------------------------------------------------------

TEST(ProductionQueryBrowse, TheBrowseAnswerGivesTheValuesBetweenTheBracesAfterTheKey)
{
  const struct {
    const wchar_t* output;
    const wchar_t* key;
    // Says whether a braced list was found after the key, not whether it held names: "{}" and "{ ,
    // ,}" count as listed with no values, while a missing brace on either side or another key does
    // not.
    bool listed;
    std::vector<std::wstring> values;
  } cases[] = {
      {L"SERVER:Server={SRV1, SRV2,,(local)};UID:Login ID=?", L"SERVER:Server=", true, {L"SRV1", L"SRV2", L"(local)"}},
      {L"DATABASE:Database={master,  Production ,tempdb}", L"DATABASE:Database=", true,
       {L"master", L"Production", L"tempdb"}},
      {L"SERVER:Server={}", L"SERVER:Server=", true, {}},
      {L"SERVER:Server={ , ,}", L"SERVER:Server=", true, {}},
      {L"SERVER:Server={SRV1", L"SERVER:Server=", false, {}},
      {L"SERVER:Server=SRV1}", L"SERVER:Server=", false, {}},
      {L"DATABASE:Database={a}", L"SERVER:Server=", false, {}},
      {L"", L"SERVER:Server=", false, {}},
      {L"x SERVER:Server= {ONE}", L"SERVER:Server=", true, {L"ONE"}},
  };
  for (const auto& c : cases) {
    // The target starts with an old entry, because it has to be emptied even when nothing is
    // found.
    std::vector<CString> target = {L"left over"};
    EXPECT_EQ(CProductionDataOptionsDlg::ParseBrowseOutput(c.output, c.key, target), c.listed) << c.output;
    std::vector<std::wstring> values(target.begin(), target.end());
    EXPECT_EQ(values, c.values) << c.output;
  }
  // Here the result means that at least one value was found, so blanks alone give false, unlike an
  // empty list in braces above. Blanks around a value are dropped and those inside it stay: "one
  // two,three" gives "one two" and "three".
  const struct {
    const wchar_t* text;
    bool result;
    std::vector<std::wstring> values;
  } splits[] = {
      {L"", false, {}},        {L"   ", false, {}},          {L"a", true, {L"a"}},
      {L" a , b ,", true, {L"a", L"b"}}, {L",,a,,", true, {L"a"}}, {L"one two,three", true, {L"one two", L"three"}},
  };
  for (const auto& s : splits) {
    std::vector<CString> target = {L"left over"};
    EXPECT_EQ(CProductionDataOptionsDlg::SplitValueList(s.text, target), s.result) << s.text;
    EXPECT_EQ(std::vector<std::wstring>(target.begin(), target.end()), s.values) << s.text;
  }
}

TEST(ProductionQueryBrowse, TypedValuesCannotAddOrChangeAttributesOfTheConnection)
{
  // A value holding ';' or a brace goes into braces, with each '}' doubled: "a}b;DATABASE=x"
  // becomes "{a}}b;DATABASE=x}", which the driver reads as one password. An opening brace is not
  // doubled. With the Windows login, UID and PWD stay empty even if a login was typed.
  const struct {
    bool windows;
    const wchar_t* server;
    const wchar_t* login;
    const wchar_t* password;
    const wchar_t* connection;
  } cases[] = {
      {true, L"SRV1", L"who", L"pw", L"Driver={SQL Server};SERVER=SRV1;UID=;PWD="},
      {false, L"SRV1", L"who", L"pw", L"Driver={SQL Server};SERVER=SRV1;UID=who;PWD=pw"},
      {false, L"SRV1", L"who", L"pa;ss", L"Driver={SQL Server};SERVER=SRV1;UID=who;PWD={pa;ss}"},
      {false, L"SRV1", L"who", L"a}b;DATABASE=x", L"Driver={SQL Server};SERVER=SRV1;UID=who;PWD={a}}b;DATABASE=x}"},
      {true, L"SRV1;UID=sa", L"", L"", L"Driver={SQL Server};SERVER={SRV1;UID=sa};UID=;PWD="},
      {false, L"S", L"{x", L"", L"Driver={SQL Server};SERVER=S;UID={{x};PWD="},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CProductionDataOptionsDlg::DatabaseConnection(c.windows, c.server, c.login, c.password),
              CString(c.connection))
        << c.password;
  // The row count is held between 1 and 7: an empty list still drops one row, and ten entries show
  // seven.
  EXPECT_EQ(CProductionDataOptionsDlg::DropDownRows(0), 1);
  EXPECT_EQ(CProductionDataOptionsDlg::DropDownRows(3), 3);
  EXPECT_EQ(CProductionDataOptionsDlg::DropDownRows(10), 7);
}

// A browse for a driver the driver manager does not know runs and fails with no answer; it is
// made outside the data options fixture, so the driver manager is in use before or after the
// fixture's tests depending on the order they run in.
TEST(ProductionQueryBrowse, ABrowseForADriverNobodyRegisteredGivesNoAnswer)
{
  const velmora::odbc::BrowseAnswer answer =
      velmora::odbc::BrowseConnect(u"Driver={Unregistered Test Driver}", false, 1024);
  // Whether the browse ran and whether it succeeded are two separate answers: here it ran, and the
  // return code reports the failure.
  EXPECT_TRUE(answer.ran);
  EXPECT_EQ(answer.lastReturnCode, -1) << "SQL_ERROR";
  EXPECT_TRUE(answer.output.empty());
}

TEST_F(ProductionQuery, TheServerListHoldsLocalOnceWithTheBrowsedServersAndIsBrowsedOnce)
{
  OdbcScript& odbc = OdbcScript::Instance();
  // The answer is out of order, has an empty name and already holds "(local)". The list should
  // come out sorted, without the empty name and with "(local)" once.
  odbc.Answer("SERVER:Server={SRV2, SRV1,,(local)};UID:Login ID=?;PWD:Password=?");
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  std::vector<std::wstring> first, second;
  int fieldHeight = 0, droppedHeight = 0, itemHeight = 0;
  // Showing the page is a step of its own, because the combo box has no window before it.
  Run(sheet, {[&] { sheet.SetActivePage(&sheet.m_dataPage); },
              [&] {
                // Opening the list by message notifies the page first, and the send returns only
                // after that is handled. The entries read next therefore already include the
                // browse result.
                const HWND server = PageItem(sheet.m_dataPage, IDC_PDO_SERVER);
                ::SendMessageW(server, CB_SHOWDROPDOWN, TRUE, 0);
                first = PqComboEntries(server);
                RECT window{}, dropped{};
                ::GetWindowRect(server, &window);
                ::SendMessageW(server, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
                fieldHeight = window.bottom - window.top;
                // The dropped rectangle covers the field as well, so the field's height is taken
                // off to leave only the list part.
                droppedHeight = dropped.bottom - dropped.top - fieldHeight;
                itemHeight = static_cast<int>(::SendMessageW(server, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
                ::SendMessageW(server, CB_SHOWDROPDOWN, FALSE, 0);
              },
              [&] {
                const HWND server = PageItem(sheet.m_dataPage, IDC_PDO_SERVER);
                ::SendMessageW(server, CB_SHOWDROPDOWN, TRUE, 0);
                second = PqComboEntries(server);
                ::SendMessageW(server, CB_SHOWDROPDOWN, FALSE, 0);
                sheet.PressButton(PSBTN_CANCEL);
              }});
  EXPECT_EQ(first, (std::vector<std::wstring>{L"(local)", L"SRV1", L"SRV2"}));
  EXPECT_EQ(second, first);
  // The list was opened twice but the log has one browse, so the second opening used the names
  // already fetched.
  const std::vector<std::string> browses = odbc.Calls("browse");
  ASSERT_EQ(browses.size(), 1u) << "browsed once";
  // The driver name is the only attribute sent: finding servers passes on neither the record's
  // server nor its login.
  EXPECT_EQ(PqAttributes(browses[0]), (std::map<std::string, std::string>{{"DRIVER", "SQL Server"}}));
  EXPECT_TRUE(odbc.Calls("attr1203").empty()) << "the server browse uses no integrated login";
  EXPECT_EQ(droppedHeight, 3 * itemHeight) << "three names listed";
}

TEST_F(ProductionQuery, AFailedServerBrowseLeavesLocalAloneAndBrowsesAgainNextTime)
{
  OdbcScript& odbc = OdbcScript::Instance();
  // With no answer file the first browse fails.
  odbc.NoAnswer();
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  std::vector<std::wstring> first, second;
  Run(sheet, {[&] { sheet.SetActivePage(&sheet.m_dataPage); },
              [&] {
                const HWND server = PageItem(sheet.m_dataPage, IDC_PDO_SERVER);
                ::SendMessageW(server, CB_SHOWDROPDOWN, TRUE, 0);
                first = PqComboEntries(server);
                ::SendMessageW(server, CB_SHOWDROPDOWN, FALSE, 0);
                // The answer arrives after the first opening, so "SRV9" can appear only if the
                // second opening really asks again.
                odbc.Answer("SERVER:Server={SRV9}");
              },
              [&] {
                const HWND server = PageItem(sheet.m_dataPage, IDC_PDO_SERVER);
                ::SendMessageW(server, CB_SHOWDROPDOWN, TRUE, 0);
                second = PqComboEntries(server);
                ::SendMessageW(server, CB_SHOWDROPDOWN, FALSE, 0);
                sheet.PressButton(PSBTN_CANCEL);
              }});
  EXPECT_EQ(first, (std::vector<std::wstring>{L"(local)"}));
  EXPECT_EQ(second, (std::vector<std::wstring>{L"(local)", L"SRV9"}));
  // A failed browse does not count as done, unlike a successful one, which is not repeated.
  EXPECT_EQ(odbc.Calls("browse").size(), 2u);
  EXPECT_TRUE(shown.empty()) << "a failed browse shows no message";
}

// A browse that fails leaves "(local)" alone whatever text came back with the failure (the
// driver manager can hand back an earlier answer's text).
TEST_F(ProductionQuery, AFailedBrowseListsNoServersWhateverTextCameWithIt)
{
  OdbcScript& odbc = OdbcScript::Instance();
  // The driver is told to hand out a well-formed server list and then fail, so a page that read
  // only the text would list SRV1 and SRV2.
  odbc.Answer("SERVER:Server={SRV1,SRV2}");
  odbc.FailAfterAnswer();
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  std::vector<std::wstring> entries;
  Run(sheet, {[&] { sheet.SetActivePage(&sheet.m_dataPage); },
              [&] {
                const HWND server = PageItem(sheet.m_dataPage, IDC_PDO_SERVER);
                ::SendMessageW(server, CB_SHOWDROPDOWN, TRUE, 0);
                entries = PqComboEntries(server);
                ::SendMessageW(server, CB_SHOWDROPDOWN, FALSE, 0);
                sheet.PressButton(PSBTN_CANCEL);
              }});
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"(local)"}));
  EXPECT_EQ(odbc.Calls("browse").size(), 1u);
}

TEST_F(ProductionQuery, TheDatabaseListIsBrowsedForEachNewServerAndShowsAtMostSevenRows)
{
  OdbcScript& odbc = OdbcScript::Instance();
  odbc.Answer("DATABASE:Database={db0,db1,db2,db3,db4,db5,db6,db7,db8,db9}");
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  // Replaces the server login from Fill, so the connection goes out with an empty UID and PWD and
  // asks for the integrated login.
  sheet.m_query.m_windowsAuthentication = true;
  struct Drop {
    size_t entries;
    int rows;
  };
  std::vector<Drop> drops;
  // Opens the list, measures it and closes it again. It is used as a script step three times, and
  // each run adds one entry to `drops`.
  auto dropDatabase = [&] {
    const HWND database = PageItem(sheet.m_dataPage, IDC_PDO_DATABASE);
    ::SendMessageW(database, CB_SHOWDROPDOWN, TRUE, 0);
    RECT window{}, dropped{};
    ::GetWindowRect(database, &window);
    ::SendMessageW(database, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    const int item = static_cast<int>(::SendMessageW(database, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    const int extra = (dropped.bottom - dropped.top) - (window.bottom - window.top);
    // The visible rows are the list's extra height divided by the row height, with -1 standing for
    // a height that could not be read.
    drops.push_back({PqComboEntries(database).size(), item > 0 ? extra / item : -1});
    ::SendMessageW(database, CB_SHOWDROPDOWN, FALSE, 0);
  };
  // The first two openings use the same server. Then the server is changed and the driver's answer
  // taken away, so the third opening shows whether the old names are dropped.
  Run(sheet, {[&] { sheet.SetActivePage(&sheet.m_dataPage); }, dropDatabase, dropDatabase,
              [&] {
                // The driver is told first: typing may already bring the new server's browse.
                odbc.NoAnswer();
                Type(sheet.m_dataPage, IDC_PDO_SERVER, L"SRV2");
              },
              dropDatabase, [&] { sheet.PressButton(PSBTN_CANCEL); }});
  ASSERT_EQ(drops.size(), 3u);
  EXPECT_EQ(drops[0].entries, 10u);
  EXPECT_EQ(drops[0].rows, 7) << "ten databases show seven rows";
  EXPECT_EQ(drops[1].entries, 10u) << "no second browse for the same server";
  // The ten names of SRV1 must not stay in the list for SRV2, even though the new browse brought
  // nothing.
  EXPECT_EQ(drops[2].entries, 0u) << "the new server's browse failed";
  EXPECT_EQ(drops[2].rows, 1) << "no databases show one row";
  const std::vector<std::string> browses = odbc.Calls("browse");
  ASSERT_EQ(browses.size(), 2u) << "once per server";
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(PqAttributes(browses[static_cast<size_t>(i)]),
              (std::map<std::string, std::string>{
                  {"DRIVER", "SQL Server"}, {"SERVER", i == 0 ? "SRV1" : "SRV2"}, {"UID", ""}, {"PWD", ""}}))
        << browses[static_cast<size_t>(i)];
  // The attribute is set once for each browse, the failed one included.
  EXPECT_EQ(odbc.Calls("attr1203"), (std::vector<std::string>{"1", "1"})) << "the integrated login asked for";
}

TEST_F(ProductionQuery, TheLoginFollowsTheAuthenticationAndAPasswordWithASemicolonArrivesWhole)
{
  OdbcScript& odbc = OdbcScript::Instance();
  odbc.Answer("DATABASE:Database={Production}");
  // In force for both browses of this test, though only the second, with the Windows login, asks
  // for the attribute.
  odbc.RefuseIntegratedSecurity();
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  std::vector<std::wstring> listed;
  // The starting values are the opposite of what is expected, so a step that did not run makes the
  // checks fail.
  bool loginEnabledAtStart = false, loginEnabledForWindows = true;
  std::wstring loginKept;
  int windowsChecked = -1, serverChecked = -1;
  Run(sheet, {[&] { sheet.SetActivePage(&sheet.m_dataPage); },
              [&] {
                CProductionDataOptionsDlg& page = sheet.m_dataPage;
                loginEnabledAtStart = ::IsWindowEnabled(PageItem(page, IDC_PDO_LOGIN)) != FALSE;
                // The separator inside the password is the point here: sent without protection,
                // the text after it would be read as further attributes.
                Type(page, IDC_PDO_PASSWORD, L"pa;ss;word");
                const HWND database = PageItem(page, IDC_PDO_DATABASE);
                ::SendMessageW(database, CB_SHOWDROPDOWN, TRUE, 0);
                listed = PqComboEntries(database);
                ::SendMessageW(database, CB_SHOWDROPDOWN, FALSE, 0);
                // The change of login is clicked in one step and its effect on the fields read in
                // the next.
                PqClickOn(PageItem(page, IDC_PDO_WINDOWS_LOGIN));
              },
              [&] {
                CProductionDataOptionsDlg& page = sheet.m_dataPage;
                loginEnabledForWindows = ::IsWindowEnabled(PageItem(page, IDC_PDO_LOGIN)) != FALSE;
                loginKept = PqTextOf(PageItem(page, IDC_PDO_LOGIN));
                windowsChecked = static_cast<int>(::IsDlgButtonChecked(page.m_hWnd, IDC_PDO_WINDOWS_LOGIN));
                serverChecked = static_cast<int>(::IsDlgButtonChecked(page.m_hWnd, IDC_PDO_SERVER_LOGIN));
                // The database list is browsed per server, so a new server name makes the next
                // opening browse again, this time with the Windows login.
                Type(page, IDC_PDO_SERVER, L"SRV3");
              },
              [&] {
                const HWND database = PageItem(sheet.m_dataPage, IDC_PDO_DATABASE);
                ::SendMessageW(database, CB_SHOWDROPDOWN, TRUE, 0);
                // Overwrites the first list, so the check at the end is about the second browse,
                // the one whose attribute was refused.
                listed = PqComboEntries(database);
                ::SendMessageW(database, CB_SHOWDROPDOWN, FALSE, 0);
                Type(sheet.m_queryPage, IDC_PQ_INTERVAL, L"30");
                sheet.SetActivePage(&sheet.m_queryPage);
              },
              [&] {
                SelectRows(sheet, {});
                PqClickOn(SheetItem(sheet, IDCANCEL));
              }});
  EXPECT_TRUE(loginEnabledAtStart) << "a server login";
  EXPECT_FALSE(loginEnabledForWindows);
  EXPECT_EQ(loginKept, L"surveyor") << "a disabled edit keeps its text";
  EXPECT_EQ(windowsChecked, 1);
  EXPECT_EQ(serverChecked, 0);
  const std::vector<std::string> browses = odbc.Calls("browse");
  ASSERT_EQ(browses.size(), 2u);
  // Only the server and the login are taken from the parsed form. The password is looked for in
  // the raw text below, because without braces the parser would cut it at its first semicolon.
  const std::map<std::string, std::string> server = PqAttributes(browses[0]);
  EXPECT_EQ(server.at("SERVER"), "SRV1");
  EXPECT_EQ(server.at("UID"), "surveyor");
  // The whole password reaches the driver, its semicolon included. (Debian's driver manager
  // rebuilds the string for the driver without the braces the page puts around such a value.)
  EXPECT_NE(browses[0].find("PWD=pa;ss;word"), std::string::npos) << browses[0];
  EXPECT_EQ(PqAttributes(browses[1]), (std::map<std::string, std::string>{
                                          {"DRIVER", "SQL Server"}, {"SERVER", "SRV3"}, {"UID", ""}, {"PWD", ""}}))
      << "no login with the Windows login";
  EXPECT_EQ(odbc.Calls("attr1203").size(), 1u) << "set for the Windows login only";
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"Production"})) << "the refused attribute is ignored";
}

TEST_F(ProductionQuery, EnterInAnEditChecksTheValuesAsOkDoes)
{
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  Offer(sheet, {L"North"});
  sheet.m_currentGrid = 0;
  bool openAfterEnter = false;
  const INT_PTR result = Run(sheet, {[&] {
                                       // An interval of 0 is refused, so this first Enter must
                                       // bring the message and leave the sheet open.
                                       Type(sheet.m_queryPage, IDC_PQ_INTERVAL, L"0");
                                       ::SetFocus(PageItem(sheet.m_queryPage, IDC_PQ_INTERVAL));
                                       platform::gui::InjectKeyPress(VK_RETURN);
                                     },
                                     [&] {
                                       // Seen after the first Enter was handled; the same step
                                       // then corrects the value and presses Enter again, which
                                       // should close the sheet.
                                       openAfterEnter = ::IsWindow(sheet.m_hWnd) && ::IsWindowVisible(sheet.m_hWnd);
                                       Type(sheet.m_queryPage, IDC_PQ_INTERVAL, L"20");
                                       ::SetFocus(PageItem(sheet.m_queryPage, IDC_PQ_INTERVAL));
                                       platform::gui::InjectKeyPress(VK_RETURN);
                                     }});
  // Exactly one message: the first Enter was refused and the second, with 20, went through.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, L"Null value not allowed");
  EXPECT_TRUE(openAfterEnter);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(StoredNumber(L"Time Interval"), 20);
}

TEST_F(ProductionQuery, TheLogFilesDirectoryTakesTheBrowsedFolderAndOkTakesItIntoTheRecord)
{
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  Offer(sheet, {L"North"});
  sheet.m_currentGrid = 0;
  const CString folder((files->Folder() / "work").wstring().c_str());
  std::wstring browserTitle, shownLogs;
  const INT_PTR result =
      Run(sheet, {[&] { sheet.SetActivePage(&sheet.m_dataPage); },
                  [&] { PqClickOn(PageItem(sheet.m_dataPage, IDC_PDO_BROWSE)); },
                  [&] {
                    // The active window is now the folder browser opened by the click in the step
                    // before; its title text shows which of the two browse buttons was used.
                    browserTitle = PqTextOf(::GetDlgItem(::GetActiveWindow(), platform::gui::kFolderTitleId));
                    ::SendMessageW(::GetActiveWindow(), BFFM_SETSELECTION, TRUE,
                                   reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(folder)));
                  },
                  [&] { platform::gui::InjectKeyPress(VK_RETURN); },
                  [&] {
                    shownLogs = PqTextOf(PageItem(sheet.m_dataPage, IDC_PDO_LOGS_DIRECTORY));
                    // OK is clicked while the data options page is in front, and the values of
                    // both pages have to be taken.
                    PqClickOn(SheetItem(sheet, IDOK));
                  }});
  EXPECT_EQ(browserTitle, L"Log Files Directory");
  EXPECT_EQ(shownLogs, std::wstring(folder) + L"\\");
  EXPECT_EQ(result, IDOK);
  // Compared with the text the page showed, so the record holds the folder including its added
  // backslash.
  EXPECT_EQ(sheet.m_query.m_positionLogsDirectory, CString(shownLogs.c_str()));
  EXPECT_EQ(Stored(L"Machine Position Logs Directory"), CString(shownLogs.c_str()));
}

TEST_F(ProductionQuery, TheToleranceIsShownAndTypedInTheUsersDistanceUnit)
{
  // Set before the sheet opens, so the tolerance is already formatted in this unit when the page
  // first shows it.
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_IntFeet);
  CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
  Fill(sheet.m_query);
  // One international foot is 0.3048 m, so 0.6096 m shows as 2.00. The 3 typed below comes back as
  // 3 x 0.3048 = 0.9144 m.
  sheet.m_query.m_rehandleTolerance = 0.6096;
  Offer(sheet, {L"North"});
  sheet.m_currentGrid = 0;
  std::wstring shownTolerance;
  const INT_PTR result = Run(sheet, {[&] {
                                       shownTolerance = PqTextOf(PageItem(sheet.m_queryPage, IDC_PQ_TOLERANCE));
                                       Type(sheet.m_queryPage, IDC_PQ_TOLERANCE, L"3");
                                       PqClickOn(SheetItem(sheet, IDOK));
                                     }});
  EXPECT_NE(shownTolerance.find(L"2.00"), std::wstring::npos) << "0.6096 m is 2 ft";
  EXPECT_EQ(result, IDOK);
  EXPECT_NEAR(sheet.m_query.m_rehandleTolerance, 0.9144, 1e-9) << "3 ft stored in metres";
  // The profile holds metres as well, with six decimals, whatever unit the user sees.
  EXPECT_EQ(Stored(L"Rehandle Tolerance"), CString(L"0.914400"));
}

// The tolerance shows two decimals of the user's distance unit and the swell factor two decimals.
// OK after changing only the interval hands back the tolerance and swell the query had, not what
// their shown texts read as (in US feet, 0.1 m shows as 0.33 ft, which is 0.10058 m).
TEST_F(ProductionQuery, AToleranceAndSwellLeftAloneKeepTheirValues)
{
  // Each case has at least one value that two decimals can't hold. In international feet 0.25 m
  // shows as 0.82, which would read back as 0.249936 m, and a swell factor of 0.004 shows as 0.00.
  const struct {
    units_HorizontalDistance unit;
    double tolerance, swell;
  } cases[] = {
      {hdist_Meters, 0.125, 12.345},
      {hdist_USSurveyFeet, 0.1, 7.5},
      {hdist_IntFeet, 0.25, 0.004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit);
    CQuantityUnits::Instance()->SetHorizontalDistance(c.unit);
    CProductionQueryPropertiesDlg sheet(velmora::ResourceString(IDS_PQ_SHEET_CAPTION));
    Fill(sheet.m_query);
    sheet.m_query.m_rehandleTolerance = c.tolerance;
    sheet.m_query.m_swellFactor = c.swell;
    Offer(sheet, {L"North"});
    sheet.m_currentGrid = 0;
    const INT_PTR result = Run(sheet, {[&] {
                                 // One other field is changed, so OK has a real edit to take over
                                 // while the tolerance and the swell factor stay untouched.
                                 Type(sheet.m_queryPage, IDC_PQ_INTERVAL, L"15");
                                 PqClickOn(SheetItem(sheet, IDOK));
                               }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(sheet.m_query.m_timeInterval, 15);
    // These compare with the full stored values, so a result rebuilt from the two decimals on the
    // page would fail.
    EXPECT_DOUBLE_EQ(sheet.m_query.m_rehandleTolerance, c.tolerance);
    EXPECT_DOUBLE_EQ(sheet.m_query.m_swellFactor, c.swell);
    offered.clear();
  }
}
