// The long-range Bluetooth hand-over dialog on the headless screen with its five tabs, driven
// tick by tick as its poll timer drives it, with real clicks and keys: the tab captions by the
// machine's layout, the status tab's paging and states, rules that count as typed, the log of
// hand-overs (made on a side page, logged once that page is selected), Reset with both answers,
// the saved report compared byte for byte, and what OK hands back.
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/handover/LPSHandoverTSDlg.h"
#include "rigvane/handover/LPSHandoverTSReportDlg.h"
#include "rigvane/handover/LPSHandoverTSRuleDlg.h"
#include "rigvane/handover/LPSHandoverTSStatusDlg.h"
#include "rigvane/dialogs/FileSaveDlg.h"
#include "rigvane/tests/handover/HandoverTestSupport.h"

#include "platform/base/Registry.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace lpshandoverlrbtdlgtest {
namespace {

using namespace handovertest;

// A fixture builds the instruments, the machine and the dialog, and each test then selects tabs,
// clicks, types and calls Tick itself. The tabs share their state through the dialog, so a test
// acts on one page, ticks, and reads the outcome from another page or from the dialog's own
// members. Settings and the saved report go to files that belong to one test. The poll period
// below is set so long that the explicit ticks, not the timer, move the dialog on.
constexpr UINT kFarOff = 3600000;

// A save dialog that answers at once: OK with `path`, or Cancel when it is empty; it records the
// title and extension it was made with.
class AnsweringSaveDlg : public CFileSaveDlg {
public:
  // The answer is taken by value and moved into the member, so the dialog keeps its own text
  // whatever becomes of the caller's string.
  AnsweringSaveDlg(const CString& title, const CString& extension, std::wstring answer)
      : CFileSaveDlg(title, extension), m_answer(std::move(answer))
  {
  }
  INT_PTR DoModal() override
  {
    if (m_answer.empty())
      return IDCANCEL;
    // The inherited m_path is filled before IDOK goes back, because a caller can only read the
    // choice once DoModal has returned.
    m_path = m_answer.c_str();
    return IDOK;
  }

private:
  std::wstring m_answer;
};

// The fixture owns what the dialog points to: the dialog gets plain pointers to the machine and
// the stations. It must therefore be destroyed before them, and a test that opens several dialogs
// closes and resets each one before it makes the next.
class LRBtHandover : public HandoverFixture {
protected:
  void SetUp() override
  {
    HandoverFixture::SetUp();
    // The last transition is kept statically, outside any one dialog. It is forgotten before and
    // after each test so that a test neither starts from nor leaves behind another's state.
    CLPSHandoverTSDlg::ForgetLastTransition();
    // A private settings file: no maker's name set by anyone else.
    if (const char* old = ::getenv("VELMORA_REGISTRY_FILE"))
      savedRegistry = old;
    // The process id and the test's name make the path unique, so test processes running side by
    // side do not share a file.
    const std::string base = ::testing::TempDir() + "lrbt-handover-" + std::to_string(::getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    registryFile = base + ".dat";
    reportFile = base + ".txt";
    // A file left by an earlier run under the same name would count as stored settings, or as a
    // report in the tests that expect none.
    std::remove(registryFile.c_str());
    std::remove(reportFile.c_str());
    ::setenv("VELMORA_REGISTRY_FILE", registryFile.c_str(), 1);
    // The reload has to follow the setenv, since the variable names the file to read.
    platform::RegistryReloadForTest();
    // The two instruments stand 10 m apart in easting. The slope distance of 42.5 is the number
    // the status tab test later expects in row 0.
    first = Station(L"TS Left", {1000.0, 2000.0, 50.0});
    first->SetSlopeDistance(42.5);
    second = Station(L"TS Right", {1000.0, 2010.0, 50.0});
    machine = Machine();
  }
  void TearDown() override
  {
    // A test may leave its dialog open, also when a failed ASSERT ends it early. A test that has
    // already reset dlg skips this step.
    if (dlg)
      Close(*dlg);
    // Destroyed here, while the stations and the machine still exist and before the base fixture
    // is torn down.
    dlg.reset();
    HandoverFixture::TearDown();
    CLPSHandoverTSDlg::ForgetLastTransition();
    if (savedRegistry)
      ::setenv("VELMORA_REGISTRY_FILE", savedRegistry->c_str(), 1);
    else
      ::unsetenv("VELMORA_REGISTRY_FILE");
    // Reloaded once the variable is back to its former state, so later tests do not go on with
    // this test's settings.
    platform::RegistryReloadForTest();
    std::remove(registryFile.c_str());
    std::remove(reportFile.c_str());
  }
  // A candidate on standby, 0.3 m north and 0.4 m east of the first instrument.
  TestStation& Candidate(const wchar_t* name, const geo_nee& at = {1000.3, 2000.4, 50.02})
  {
    candidates.push_back(Station(name, at));
    candidates.back()->SetStandby(true);
    // The reference stays valid when more candidates are added: a growing vector moves the
    // unique_ptrs, not the stations they own.
    return *candidates.back();
  }
  // The list is a snapshot in the order of adding, so candidates have to be added before Open; one
  // added later is unknown to a dialog already made.
  std::vector<CHalvexRoboticTS*> CandidateList()
  {
    std::vector<CHalvexRoboticTS*> list;
    for (auto& c : candidates)
      list.push_back(c.get());
    return list;
  }
  // The dialog made and opened; `configure` sets its stored settings first.
  CLPSHandoverLRBtDlg& Open(bool twoSided, int layout = CLPSHandoverLRBtDlg::kLayoutLeftRight,
                            const std::function<void(CLPSHandoverLRBtDlg&)>& configure = {})
  {
    dlg = std::make_unique<CLPSHandoverLRBtDlg>(machine.get(), layout, first.get(),
                                                twoSided ? second.get() : nullptr, CandidateList(), nullptr, 0);
    dlg->SetPollPeriod(kFarOff);
    // This runs between construction and opening because the tabs fill their fields from the
    // dialog's members as they open. A horizontal tolerance of 0.05 set here is what the rules
    // tab's edit shows.
    if (configure)
      configure(*dlg);
    // This is the base fixture's overload. The using-declaration below keeps it visible; without
    // it the Open declared here would hide it.
    Open(*dlg);
    return *dlg;
  }
  using HandoverFixture::Open;
  std::vector<std::wstring> Captions()
  {
    std::vector<std::wstring> captions;
    for (int tab = 0; tab < dlg->Tabs().GetItemCount(); ++tab) {
      // The buffer starts zeroed, so an item that cannot be read gives an empty caption instead of
      // stray characters. Its 64 characters must match cchTextMax.
      wchar_t text[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 64;
      dlg->Tabs().GetItem(tab, &item);
      captions.push_back(text);
    }
    return captions;
  }
  void Select(int tab)
  {
    // A failed ASSERT leaves only this helper, not the test that called it: the test is marked as
    // failed but runs on.
    ASSERT_TRUE(dlg->Tabs().SetActiveTab(static_cast<unsigned>(tab)));
    // Handles the messages still queued after the change of tab, before the test looks at the
    // page.
    dlgtest::Pump();
  }
  // Reads the cells as the list shows them, not the numbers in the log. Columns 0 to 3 are time,
  // side, from and to; 4 to 6 are northing, easting and elevation as formatted text.
  std::vector<std::vector<std::wstring>> ReportRows()
  {
    VU21ListCtrl& list = dlg->ReportTab()->List();
    std::vector<std::vector<std::wstring>> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
      std::vector<std::wstring> cells;
      for (int column = 0; column < CLPSHandoverTSReportDlg::kColumns; ++column)
        cells.push_back(list.GetItemText(row, column).GetString());
      rows.push_back(cells);
    }
    return rows;
  }
  static LPSHandoverEntry Entry(const wchar_t* time, const wchar_t* side, const wchar_t* from, const wchar_t* to,
                                double n, double e, double z)
  {
    return LPSHandoverEntry{time, side, from, to, n, e, z};
  }
  void SetCompany(const std::wstring& name)
  {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan\\Handover", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value is in bytes and includes the closing null, hence the one added to
    // the length.
    RegSetValueExW(key, L"ReportCompany", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  // Saves through the report tab's Save button with the save dialog answering `path` (Cancel
  // when empty), dated `now`.
  void Save(const std::wstring& path, std::time_t now)
  {
    CLPSHandoverTSReportDlg* report = dlg->ReportTab();
    // The path is captured by copy because the report tab keeps the maker after Save has returned.
    // The fixture's members are captured by reference and outlive the dialog.
    report->SetSaveDialogMaker([&, path](const CString& title, const CString& extension) {
      savedTitle = title.GetString();
      savedExtension = extension.GetString();
      return std::make_unique<AnsweringSaveDlg>(title, extension, path);
    });
    // A fixed clock lets the test work out the exact date text with Stamp from the same `now`.
    report->SetClock([now] { return now; });
    // Report is the last tab. Two-sided, the tabs are Status, Left, Right, Rules and Report, so
    // the index is 4 - 0 = 4; without a window for the second side page it is 4 - 1 = 3.
    Select(4 - (dlg->SecondTab() && dlg->SecondTab()->m_hWnd ? 0 : 1));
    Click(report->SaveButton());
  }
  static std::string Slurp(const std::string& path)
  {
    // Binary mode keeps each "\r\n" as written. A missing file reads as an empty text, so tests
    // that expect no file check the stream's good() instead.
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The title's date as the report writes it, by another route than the dialog's.
  static std::string Stamp(std::time_t now)
  {
    std::tm local{};
    ::localtime_r(&now, &local);
    // The text takes 10 + 1 + 8 = 19 characters and a closing null, well within 32. It is in local
    // time, so the expected report is worked out at run time and holds in any time zone.
    char text[32] = {};
    std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return text;
  }
  // Widens byte by byte, which is right only while the path is plain ASCII.
  std::wstring WideReport() const { return std::wstring(reportFile.begin(), reportFile.end()); }

  // `second` is made for each test but handed to the dialog only by a two-sided Open.
  std::unique_ptr<TestStation> first, second;
  std::vector<std::unique_ptr<TestStation>> candidates;
  std::unique_ptr<SwapCountingMachine> machine;
  // Declared after the stations and the machine, so that it would also be destroyed before them as
  // a member.
  std::unique_ptr<CLPSHandoverLRBtDlg> dlg;
  // Empty when the variable was not set at all, which is not the same as set to an empty text.
  // TearDown unsets it in the first case and puts the old text back in the second.
  std::optional<std::string> savedRegistry;
  std::string registryFile, reportFile;
  std::wstring savedTitle, savedExtension;
};

TEST_F(LRBtHandover, TabCaptionsFollowTheSidesAndTheLayout)
{
  // One-sided, the layout makes no difference. Two-sided, 12 and 13 give Left and Right, and 3
  // gives Main and Aux, while 0 leaves a single Active page although a second instrument is
  // passed.
  const struct {
    bool twoSided;
    int layout;
    std::vector<std::wstring> captions;
  } cases[] = {
      {false, 12, {L"Status", L"Active", L"Rules", L"Report"}},
      {false, 3, {L"Status", L"Active", L"Rules", L"Report"}},
      {true, 12, {L"Status", L"Left", L"Right", L"Rules", L"Report"}},
      {true, 13, {L"Status", L"Left", L"Right", L"Rules", L"Report"}},
      {true, 3, {L"Status", L"Main", L"Aux", L"Rules", L"Report"}},
      {true, 0, {L"Status", L"Active", L"Rules", L"Report"}},
  };
  Candidate(L"TS Far");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.twoSided << " " << c.layout);
    Open(c.twoSided, c.layout);
    EXPECT_EQ(Captions(), c.captions);
    // Without this the next Open would build its dialog while the old one was still open, since
    // the assignment destroys the old one only after the new one is made.
    Close(*dlg);
    dlg.reset();
  }
}

TEST_F(LRBtHandover, StatusShowsFiveInstrumentsAtATimeAndMorePagesOnAndBack)
{
  // The first instrument and four candidates: one screen, no "More".
  for (const wchar_t* name : {L"C1", L"C2", L"C3", L"C4"})
    Candidate(name);
  // The instrument in use counts as a row: 1 + 4 candidates fill the five rows exactly.
  CLPSHandoverLRBtDlg& d = Open(false);
  CLPSHandoverTSStatusDlg* status = d.StatusTab();
  ASSERT_NE(status, nullptr);
  Tick(d);
  for (int row = 0; row < CLPSHandoverTSStatusDlg::kRows; ++row)
    EXPECT_TRUE(Shown(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[row])) << row;
  EXPECT_EQ(TextOf(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[0]), L"TS Left");
  EXPECT_EQ(TextOf(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[4]), L"C4");
  // Buttons 0 to kRows - 1 belong to the rows; the index one past them is "More".
  EXPECT_FALSE(Visible(status->Button(CLPSHandoverTSStatusDlg::kRows))) << "five: no More";
  Close(d);
  dlg.reset();

  // The four earlier candidates are still in the fixture, so this one makes six instruments.
  Candidate(L"C5");
  CLPSHandoverLRBtDlg& six = Open(false);
  status = six.StatusTab();
  Tick(six);
  ASSERT_TRUE(Visible(status->Button(CLPSHandoverTSStatusDlg::kRows)));
  Click(status->Button(CLPSHandoverTSStatusDlg::kRows));
  // FirstRow is the index in the whole list of the instrument in the top row. The second screen
  // starts at 5 and holds only C5, so rows 1 to 4 must be hidden with their name, distance and
  // button.
  EXPECT_EQ(status->FirstRow(), 5);
  EXPECT_TRUE(Shown(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[0]));
  EXPECT_EQ(TextOf(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[0]), L"C5");
  EXPECT_TRUE(Visible(status->Button(0)));
  for (int row = 1; row < CLPSHandoverTSStatusDlg::kRows; ++row) {
    EXPECT_FALSE(Shown(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[row])) << row;
    EXPECT_FALSE(Shown(status->m_hWnd, CLPSHandoverTSStatusDlg::kDistances[row])) << row;
    EXPECT_FALSE(Visible(status->Button(row))) << row;
  }
  Tick(six);
  EXPECT_EQ(status->FirstRow(), 5) << "a tick keeps the screen";
  // A further step of five would start at 10, past the six instruments, so paging returns to the
  // first screen.
  Click(status->Button(CLPSHandoverTSStatusDlg::kRows));
  EXPECT_EQ(status->FirstRow(), 0);
  EXPECT_EQ(TextOf(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[0]), L"TS Left");
  EXPECT_TRUE(Shown(status->m_hWnd, CLPSHandoverTSStatusDlg::kNames[4]));
}

TEST_F(LRBtHandover, StatusRowsShowEachInstrumentsStateAndSlopeDistance)
{
  Candidate(L"Searching").Search();
  Candidate(L"Idle").LoseTracking();
  Candidate(L"Gone").LosePosition();
  CLPSHandoverLRBtDlg& d = Open(true);
  // The order fixes the row numbers used below: the instruments in use come first, then the
  // candidates as added, so candidate 0 is row 2.
  EXPECT_EQ(d.StatusList(), (std::vector<CHalvexRoboticTS*>{first.get(), second.get(), candidates[0].get(),
                                                             candidates[1].get(), candidates[2].get()}));
  Tick(d);
  CLPSHandoverTSStatusDlg* status = d.StatusTab();
  const struct {
    int row;
    const wchar_t* text;
    COLORREF face;
  } rows[] = {
      {0, L"Tracking", handover::kGreen},
      // The station's position counts only while it is locked on the prism: searching or not
      // tracking, it is offline.
      {2, L"Offline", handover::kRed},
      {3, L"Offline", handover::kRed},
      {4, L"Offline", handover::kRed},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(TextOf(status->Button(r.row)), r.text) << r.row;
    EXPECT_EQ(status->Button(r.row)->FaceColor(), r.face) << r.row;
  }
  EXPECT_DOUBLE_EQ(status->DistanceEdit(0).m_value, 42.5);
  // kNoValue is a marker and is compared exactly; the edit then shows an empty text rather than a
  // number.
  EXPECT_EQ(status->DistanceEdit(4).m_value, handover::kNoValue) << "no valid position: empty";
  EXPECT_EQ(TextOf(status->m_hWnd, CLPSHandoverTSStatusDlg::kDistances[4]), L"");

  // The same row showed 42.5 and Tracking a moment ago, so the tick has to clear an old value, not
  // merely leave a new row empty.
  first->LosePosition();
  Tick(d);
  EXPECT_EQ(TextOf(status->Button(0)), L"Offline");
  EXPECT_EQ(status->DistanceEdit(0).m_value, handover::kNoValue);
}

TEST_F(LRBtHandover, StatusInfoRunsTheInstrumentsStatusWindowAndItsChangeCountsOnOk)
{
  Candidate(L"TS Far");
  CLPSHandoverLRBtDlg& d = Open(false);
  std::vector<CHalvexRoboticTS*> shownFor;
  // The maker below captures this by reference, so changing it later alters what the next window
  // reports without setting a new maker.
  bool reportChange = false;
  d.StatusTab()->SetStatusDialogMaker([&](CHalvexRoboticTS* station, CMachine* owner) {
    shownFor.push_back(station);
    EXPECT_EQ(owner, machine.get());
    auto window = std::make_unique<TestStatusWindow>();
    window->reportChange = reportChange;
    return window;
  });
  Tick(d);
  Click(d.StatusTab()->Button(1));
  EXPECT_EQ(shownFor, (std::vector<CHalvexRoboticTS*>{candidates[0].get()}));
  // Running the window is not enough to mark the tab as modified; the window has to report a
  // change.
  EXPECT_FALSE(d.StatusTab()->Modified());
  reportChange = true;
  Click(d.StatusTab()->Button(0));
  EXPECT_TRUE(d.StatusTab()->Modified());
  Press(d.m_hWnd, CLPSHandoverLRBtDlg::kOk);
  EXPECT_TRUE(d.m_changed) << "no hand-over, but the status window changed something";
}

TEST_F(LRBtHandover, ATypedToleranceHighlightsTheSidePageAtTheNextTickWithoutOk)
{
  Candidate(L"TS Far"); // 0.5 m away horizontally, 0.02 m in elevation
  CLPSHandoverLRBtDlg& d = Open(false, 12, [](CLPSHandoverLRBtDlg& h) {
    h.m_horizontalTolerance = 1.0;
    h.m_elevationTolerance = 1.0;
  });
  // The offset is the root of 0.3² + 0.4², which is 0.5 and under the tolerance of 1.0, as is the
  // 0.02 in elevation. Neither is highlighted yet.
  Select(1);
  Tick(d);
  EXPECT_FALSE(d.FirstTab()->HorizontalHighlighted());
  EXPECT_FALSE(d.FirstTab()->ElevationHighlighted());

  Select(2);
  ClickWindow(Item(*d.RulesTab(), CLPSHandoverTSRuleDlg::kHorizontal));
  // With 0.1 typed, the offset of 0.5 is too large, while the elevation tolerance is still 1.0.
  // Only the horizontal highlight may change.
  Type(L"0.1");
  EXPECT_DOUBLE_EQ(d.RulesTab()->m_horizontalTolerance, 0.1) << "taken as typed";
  Select(1);
  Tick(d);
  EXPECT_TRUE(d.FirstTab()->HorizontalHighlighted());
  EXPECT_FALSE(d.FirstTab()->ElevationHighlighted());
  EXPECT_DOUBLE_EQ(d.m_horizontalTolerance, 1.0) << "the dialog's own value waits for OK";
}

TEST_F(LRBtHandover, TheRulesTabShowsTheStoredRulesAndOkHandsBackTheEditedOnes)
{
  Candidate(L"TS Far");
  // The five numbers all differ, so a value that lands in the wrong field or side page shows up.
  CLPSHandoverLRBtDlg& d = Open(true, 12, [](CLPSHandoverLRBtDlg& h) {
    h.m_horizontalTolerance = 0.05;
    h.m_elevationTolerance = 0.02;
    h.m_prismSeparationTolerance = 0.3;
    h.m_transitionElevation = false;
    h.m_firstTransitionDistance = 3.5;
    h.m_secondTransitionDistance = 4.25;
  });
  CLPSHandoverTSRuleDlg* rules = d.RulesTab();
  const struct {
    UINT id;
    const wchar_t* text;
  } labels[] = {{14320, L"Elevation Tolerance"},
                {14367, L"Horizontal Tolerance"},
                {14368, L"Handover Elevation:"},
                {14369, L"Prism Separation Tolerance"}};
  for (const auto& l : labels)
    EXPECT_EQ(TextOf(rules->m_hWnd, l.id), l.text) << l.id;
  EXPECT_EQ(dlgtest::ComboItems(rules->Mode()), (std::vector<std::wstring>{L"Transition", L"Hold and Apply"}));
  // A false m_transitionElevation selects index 1 and a true one index 0, which is why choosing
  // index 0 below has to hand back true.
  EXPECT_EQ(rules->Mode().GetCurSel(), 1) << "Hold and Apply stored";
  EXPECT_DOUBLE_EQ(rules->HorizontalEdit().m_value, 0.05);
  EXPECT_DOUBLE_EQ(rules->ElevationEdit().m_value, 0.02);
  EXPECT_DOUBLE_EQ(rules->PrismSeparationEdit().m_value, 0.3);
  EXPECT_DOUBLE_EQ(d.FirstTab()->TransitionDistanceField(), 3.5);
  EXPECT_DOUBLE_EQ(d.SecondTab()->TransitionDistanceField(), 4.25);

  Select(3);
  ClickWindow(Item(*rules, CLPSHandoverTSRuleDlg::kPrismSeparation));
  Type(L"0.75");
  // SetCurSel changes the selection without notifying the parent, so the CBN_SELCHANGE that a
  // user's choice would cause is sent by hand.
  rules->Mode().SetCurSel(0);
  ::SendMessageW(rules->m_hWnd, WM_COMMAND, MAKEWPARAM(CLPSHandoverTSRuleDlg::kMode, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(rules->Mode().m_hWnd));
  EXPECT_TRUE(rules->m_transitionMode);
  Press(d.m_hWnd, CLPSHandoverLRBtDlg::kOk);
  EXPECT_DOUBLE_EQ(d.m_prismSeparationTolerance, 0.75);
  EXPECT_DOUBLE_EQ(d.m_horizontalTolerance, 0.05);
  EXPECT_DOUBLE_EQ(d.m_elevationTolerance, 0.02);
  EXPECT_TRUE(d.m_transitionElevation);
  EXPECT_DOUBLE_EQ(d.m_firstTransitionDistance, 3.5);
  EXPECT_DOUBLE_EQ(d.m_secondTransitionDistance, 4.25);
  // The new instruments below are filled in although no hand-over was made, so a caller has to
  // look at m_changed and not at whether they are set.
  EXPECT_FALSE(d.m_changed);
  EXPECT_EQ(d.m_newFirst, candidates[0].get()) << "the side page's alternate";
  EXPECT_EQ(d.m_newSecond, candidates[0].get());
}

// The tolerances show three decimals of the user's units. Opening the dialog passes the focus
// through the rules' first fields, and OK after typing only a prism separation hands back the
// tolerances the owner gave, not what their shown texts read as (in US feet, 0.0125 m shows as
// 0.041 ft, which is 0.012497 m).
TEST_F(LRBtHandover, TolerancesLeftAloneKeepTheirValues)
{
  // These values need more than three decimals in their units. For example, 0.0333 m is 0.10925
  // international feet and shows as 0.109, which would read back as about 0.03322 m.
  const struct {
    units_HorizontalDistance horizontal;
    units_VerticalDistance vertical;
    double horizontalTolerance, elevationTolerance;
  } cases[] = {
      {hdist_Meters, vdist_Meters, 0.0125, 0.0234},
      {hdist_USSurveyFeet, vdist_USSurveyFeet, 0.0125, 0.02},
      {hdist_IntFeet, vdist_IntFeet, 0.05, 0.0333},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.horizontal);
    // The units are set before the dialog opens, so that its fields are filled in them.
    CQuantityUnits::Instance()->SetHorizontalDistance(c.horizontal);
    CQuantityUnits::Instance()->SetVerticalDistance(c.vertical);
    Candidate(L"TS Far");
    CLPSHandoverLRBtDlg& d = Open(false, 12, [&](CLPSHandoverLRBtDlg& h) {
      h.m_horizontalTolerance = c.horizontalTolerance;
      h.m_elevationTolerance = c.elevationTolerance;
      h.m_prismSeparationTolerance = 0.3;
    });
    CLPSHandoverTSRuleDlg* rules = d.RulesTab();
    Select(2);
    // Through the horizontal tolerance on the way, without typing in it.
    ClickWindow(Item(*rules, CLPSHandoverTSRuleDlg::kHorizontal));
    ClickWindow(Item(*rules, CLPSHandoverTSRuleDlg::kPrismSeparation));
    Type(L"0.75");
    EXPECT_DOUBLE_EQ(rules->m_horizontalTolerance, c.horizontalTolerance) << "what the side pages judge by";
    Press(d.m_hWnd, CLPSHandoverLRBtDlg::kOk);
    EXPECT_DOUBLE_EQ(d.m_horizontalTolerance, c.horizontalTolerance);
    EXPECT_DOUBLE_EQ(d.m_elevationTolerance, c.elevationTolerance);
    // The typed number is in the user's units: 0.75 is 0.75 m only in the first case and about
    // 0.2286 m in feet. The expected value therefore comes from the same parser.
    EXPECT_NEAR(d.m_prismSeparationTolerance, CQuantityUnits::Instance()->ParseDistance(L"0.75"), 1e-12);
    Close(*dlg);
    dlg.reset();
    // Cleared only after the dialog that points to them is gone. Otherwise the next case would
    // list a second "TS Far".
    candidates.clear();
  }
}

TEST_F(LRBtHandover, AHandoverMadeOnASidePageIsLoggedWhenThatTabIsSelectedAgain)
{
  Candidate(L"TS Far");
  // With Hold and Apply, a click on the alternate's button requests the hand-over at once, so the
  // test needs no transition to run its course.
  CLPSHandoverLRBtDlg& d = Open(true, 12, [](CLPSHandoverLRBtDlg& h) { h.m_transitionElevation = false; });
  Select(1);
  Tick(d);
  Click(d.FirstTab()->Button(CLPSHandoverTSDlg::kAlternateActivate));
  EXPECT_TRUE(d.FirstHandoverRequested()) << "the take-over acted at once";
  EXPECT_FALSE(d.SecondHandoverRequested());
  Select(0);
  Tick(d);
  Select(3);
  Tick(d);
  EXPECT_TRUE(d.Log().empty()) << "not logged while another tab is selected";
  Select(1);
  Tick(d);
  ASSERT_EQ(d.Log().size(), 1u);
  EXPECT_EQ(d.Log()[0].side, L"Left");
  EXPECT_EQ(d.Log()[0].from, L"TS Left");
  EXPECT_EQ(d.Log()[0].to, L"TS Far");
  // The list on the report tab is checked as well as the log, because a new entry has to reach
  // both.
  const auto rows = ReportRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], L"Left");
  EXPECT_EQ(rows[0][2], L"TS Left");
  EXPECT_EQ(rows[0][3], L"TS Far");
  Tick(d);
  EXPECT_EQ(d.Log().size(), 1u) << "taken once";
  Press(d.m_hWnd, CLPSHandoverLRBtDlg::kOk);
  EXPECT_TRUE(d.m_changed);
}

TEST_F(LRBtHandover, OneSidedEntriesCarryAnEmptySideLabel)
{
  Candidate(L"TS Far");
  CLPSHandoverLRBtDlg& d = Open(false, 12, [](CLPSHandoverLRBtDlg& h) {
    h.m_transitionElevation = false;
    // The entry is given the label "Left", but a one-sided dialog drops it on adding; the next
    // test shows a two-sided one keeping it.
    h.AddHandoverEntry(Entry(L"08:00:00", L"Left", L"A", L"B", 0.1, 0.2, 0.3));
  });
  Select(1);
  Tick(d);
  Click(d.FirstTab()->Button(CLPSHandoverTSDlg::kAlternateActivate));
  Tick(d);
  ASSERT_EQ(d.Log().size(), 2u);
  EXPECT_EQ(d.Log()[0].side, L"") << "a stored entry";
  EXPECT_EQ(d.Log()[1].side, L"") << "a hand-over of this run";
  EXPECT_EQ(d.Log()[1].to, L"TS Far");
}

TEST_F(LRBtHandover, GetNextHandoverEntryWalksTheLogAndRestartsOnlyWhenAsked)
{
  // This dialog is never opened: adding and reading entries needs no window.
  CLPSHandoverLRBtDlg d(machine.get(), 12, first.get(), second.get(), {}, nullptr, 0);
  d.AddHandoverEntry(Entry(L"08:00:00", L"Left", L"A", L"B", 0.1, 0.2, 0.3));
  d.AddHandoverEntry(Entry(L"09:30:15", L"Right", L"C", L"D", -1.0, 2.0, -0.5));
  struct Read {
    bool restart;
    bool found;
    const wchar_t* time;
  };
  CString time, side, from, to;
  double n = 0, e = 0, z = 0;
  // The first read starts at the first entry without a restart. Past the end, reads keep failing
  // rather than starting over. A restart returns the first entry itself, so the read after it
  // gives the second.
  for (const Read& r : {Read{false, true, L"08:00:00"}, Read{false, true, L"09:30:15"}, Read{false, false, L""},
                        Read{false, false, L""}, Read{true, true, L"08:00:00"}, Read{true, true, L"08:00:00"},
                        Read{false, true, L"09:30:15"}}) {
    // Cleared so that a time left by the previous read cannot pass for a fresh one.
    time = L"";
    EXPECT_EQ(d.GetNextHandoverEntry(time, side, from, to, n, e, z, r.restart), r.found);
    if (r.found) {
      EXPECT_EQ(time, r.time);
    }
  }
  EXPECT_EQ(side, L"Right") << "two-sided: the label is kept";
  EXPECT_EQ(from, L"C");
  EXPECT_EQ(to, L"D");
  EXPECT_DOUBLE_EQ(n, -1.0);
  EXPECT_DOUBLE_EQ(e, 2.0);
  EXPECT_DOUBLE_EQ(z, -0.5);

  CLPSHandoverLRBtDlg empty(machine.get(), 12, first.get(), nullptr, {}, nullptr, 0);
  EXPECT_FALSE(empty.GetNextHandoverEntry(time, side, from, to, n, e, z, true));
}

TEST_F(LRBtHandover, ResetAnsweredNoKeepsTheListAndYesClearsItAndEveryInstrumentsCorrections)
{
  Candidate(L"TS Far");
  Candidate(L"TS Spare", {990.0, 1990.0, 49.0});
  CLPSHandoverLRBtDlg& d = Open(true, 12, [](CLPSHandoverLRBtDlg& h) {
    h.AddHandoverEntry(Entry(L"08:00:00", L"Left", L"A", L"B", 0.1, 0.2, 0.3));
  });
  // Instruments in use and candidates alike, since Reset has to reach the whole list and not just
  // those in use.
  std::vector<TestStation*> all{first.get(), second.get(), candidates[0].get(), candidates[1].get()};
  for (TestStation* s : all) {
    s->SetTransitionNorthingCorrection(0.11);
    s->SetTransitionEastingCorrection(-0.22);
    // The station keeps no elevation correction of its own: the call is made, nothing is kept.
    s->SetTransitionElevationCorrection(0.033);
  }
  Select(4);
  answer = IDNO;
  Click(d.ReportTab()->ResetButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Reset Transition Error. This could cause an instant horizontal change. Are you sure?");
  // The low four bits of the type hold the button set and the next four the icon, so other flags
  // in it do not disturb these checks.
  EXPECT_EQ(boxes[0].type & 0x0Fu, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<UINT>(MB_ICONEXCLAMATION));
  // Reset passes on its zeroing at a tick, so only after one is it certain that No has left
  // nothing pending.
  Tick(d);
  EXPECT_EQ(d.Log().size(), 1u);
  EXPECT_EQ(ReportRows().size(), 1u);
  for (TestStation* s : all) {
    EXPECT_DOUBLE_EQ(s->GetTransitionNorthingCorrection(), 0.11) << s->Name().GetString();
    EXPECT_DOUBLE_EQ(s->GetTransitionEastingCorrection(), -0.22);
  }

  answer = IDYES;
  Click(d.ReportTab()->ResetButton());
  EXPECT_TRUE(d.Log().empty());
  EXPECT_TRUE(ReportRows().empty());
  EXPECT_DOUBLE_EQ(candidates[1]->GetTransitionNorthingCorrection(), 0.11) << "zeroed on the owner's tick";
  Tick(d);
  for (TestStation* s : all) {
    EXPECT_EQ(s->GetTransitionNorthingCorrection(), 0.0) << s->Name().GetString();
    EXPECT_EQ(s->GetTransitionEastingCorrection(), 0.0);
  }
}

// The company is read at the length it has: a long name is not taken for a missing one and
// replaced by the default.
TEST_F(LRBtHandover, ALongCompanyNameComesBackWholeNotAsTheDefault)
{
  // The lengths 254 to 256 lie around the point where a buffer of 256 characters, closing null
  // included, would run out: 255 still fits and 256 does not.
  for (const std::size_t length : {1u, 254u, 255u, 256u, 300u, 2000u}) {
    SCOPED_TRACE(length);
    std::wstring name;
    for (std::size_t i = 0; i < length; ++i)
      name += static_cast<wchar_t>(L'A' + i % 26);
    SetCompany(name);
    EXPECT_EQ(std::wstring(handover::ReportCompanyName().GetString()), name);
  }
}

TEST_F(LRBtHandover, TheSavedReportHoldsTitleHeaderAndRowsJoinedAlsoAfterEmptyCells)
{
  SetCompany(L"Vestrum Works");
  Open(false, 12, [](CLPSHandoverLRBtDlg& h) {
    h.AddHandoverEntry(Entry(L"08:00:00", L"", L"TS A", L"TS B", 0.1234, -0.2, 0.0305));
    // The side and the sender are both empty here. Their separators are still written, giving
    // "09:30:15, , , TS C", so each later cell keeps its place.
    h.AddHandoverEntry(Entry(L"09:30:15", L"", L"", L"TS C", 1.0, 2.0, -3.0));
  });
  const std::time_t now = 1767100000;
  Save(WideReport(), now);
  EXPECT_EQ(savedTitle, L"Save LPS Handover Report");
  EXPECT_EQ(savedExtension, L".txt");
  const auto rows = ReportRows();
  ASSERT_EQ(rows.size(), 2u);
  // The three numbers are taken from the list's own text, so the file must match what the user
  // sees; their format is checked separately below.
  const std::string expected = "Vestrum Works LPS Handover Report " + Stamp(now) +
                               "\r\n"
                               "Time:   Side: From: To:  Northing: Easting: Elevation:\r\n"
                               "08:00:00, , TS A, TS B, " +
                               CStringA(rows[0][4].c_str()).GetString() + ", " +
                               CStringA(rows[0][5].c_str()).GetString() + ", " +
                               CStringA(rows[0][6].c_str()).GetString() +
                               "\r\n"
                               "09:30:15, , , TS C, " +
                               CStringA(rows[1][4].c_str()).GetString() + ", " +
                               CStringA(rows[1][5].c_str()).GetString() + ", " +
                               CStringA(rows[1][6].c_str()).GetString() + "\r\n";
  EXPECT_EQ(Slurp(reportFile), expected);
  // The cells as the list shows them, 3 decimals in metres.
  EXPECT_NE(rows[0][4].find(L"0.123"), std::wstring::npos) << rows[0][4];
  EXPECT_NE(rows[0][5].find(L"-0.200"), std::wstring::npos) << rows[0][5];
  EXPECT_NE(rows[1][6].find(L"-3.000"), std::wstring::npos) << rows[1][6];
}

TEST_F(LRBtHandover, AnEmptyListSavesTheTitleAndHeaderOnlyUnderTheDefaultMaker)
{
  // No company is set and the private settings file starts out absent, so the title has to fall
  // back on the built-in name.
  CLPSHandoverLRBtDlg& d = Open(false);
  const std::time_t now = 1700000000;
  Save(WideReport(), now);
  EXPECT_EQ(Slurp(reportFile), "Halvex LPS Handover Report " + Stamp(now) +
                                   "\r\nTime:   Side: From: To:  Northing: Easting: Elevation:\r\n");
  (void)d;
}

TEST_F(LRBtHandover, CancelledOrUnwritableSavesLeaveNoFileAndAnEarlierReportWhole)
{
  CLPSHandoverLRBtDlg& d = Open(false, 12, [](CLPSHandoverLRBtDlg& h) {
    h.AddHandoverEntry(Entry(L"08:00:00", L"", L"TS A", L"TS B", 0.1, 0.2, 0.3));
  });
  Save(L"", 1700000000);
  EXPECT_FALSE(std::ifstream(reportFile).good()) << "Cancel writes nothing";
  {
    // The inner block closes the stream, so the text is on disk before the next save.
    std::ofstream earlier(reportFile, std::ios::binary);
    earlier << "earlier";
  }
  // Neither folder in this path exists, and opening a file for writing creates no folders, so the
  // save fails at the open.
  const std::string missing = reportFile + ".d/none/report.txt";
  Save(std::wstring(missing.begin(), missing.end()), 1700000000);
  EXPECT_EQ(Slurp(reportFile), "earlier");
  EXPECT_TRUE(boxes.empty()) << "no message";
  (void)d;
}

TEST_F(LRBtHandover, SaveRunsTheRemovableDriveSaveDialogAndItsCancelWritesNothing)
{
  CLPSHandoverLRBtDlg& d = Open(false);
  Select(3);
  std::wstring title;
  // Prepared before the click, because the click does not return until the modal dialog has been
  // closed from inside the script.
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
  script.Run({[&] {
    HWND save = ::GetActiveWindow();
    title = Text(save);
    Press(save, CFileSaveDlg::kCancel);
  }});
  // No dialog maker was set in this test, so the button brings up the tab's own save dialog.
  Click(d.ReportTab()->SaveButton());
  // Shows that the script found its dialog and was not merely left waiting.
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(title, L"Save LPS Handover Report");
  EXPECT_FALSE(std::ifstream(reportFile).good());
}

TEST_F(LRBtHandover, TheReportWritesAnUnconvertibleDateAsZerosAndMinusOnes)
{
  // A time of -1 stands for no time at all and gives a fixed text instead of a date. The row has
  // three cells rather than seven: the cells are joined as given, the empty one included.
  const std::string text = handover::ReportText(L"Halvex", static_cast<std::time_t>(-1), {{L"a", L"", L"b"}});
  EXPECT_EQ(text, "Halvex LPS Handover Report 00/00/00 -1:-1:-1\r\n"
                  "Time:   Side: From: To:  Northing: Easting: Elevation:\r\n"
                  "a, , b\r\n");
  // Cells and the maker are written in the ANSI code page, one byte a character.
  EXPECT_EQ(handover::ReportText(L"Caf\u00e9", 0, {}).substr(0, 4), "Caf\xe9");
}

} // namespace
} // namespace lpshandoverlrbtdlgtest
