// The dump truck's haul count dialog (counts, averages, durations, Reset, the list of the last
// hauls and its visibility switch) and its haul settings dialog (what OK writes, what Cancel
// keeps, which controls the leading boxes enable), run modally with the test's script.
#include "rigvane/haul/DumpTruckHaulDlg.h"
#include "rigvane/haul/DumpTruckHaulSettingsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"
#include "rigvane/tests/haul/DumpTruckTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace dumptruck_dialogs_test {

using namespace machinedlgtest;

// Puts a truck into a chosen state, opens one of its two dialogs modally, and checks the texts on
// screen or what the truck holds afterwards. The script gets its steps before DoModal starts and
// runs them while the dialog is up, when the page windows exist; values are therefore read into
// locals there and checked once DoModal has returned. The last step has to press OK or Cancel, or
// the dialog would stay open. Message boxes are collected in boxes and get the reply held in
// answer.
constexpr ULONGLONG kStart = 1798000000000ull; // a day in 2026, ms since 1970

// Time stands still until a test moves it, so durations come out exact. The value is atomic, which
// keeps a read from another thread well defined.
class HandClock : public CSensorClock {
public:
  ULONGLONG JavaTime() const override { return now.load(); }
  // Cut to 32 bits, so it is not the same number as JavaTime: kStart gives 1798000000000 - 418 *
  // 4294967296 = 2703670272.
  DWORD TickCount() const override { return static_cast<DWORD>(now.load()); }
  std::atomic<ULONGLONG> now{kStart};
};

// A truck whose haul state and list a test sets directly.
class StateTruck : public CDumpTruck {
public:
  using CDumpTruck::CDumpTruck;
  using State_t = CDumpTruck::HaulState;
  // Both accessors return references into the truck, so a write changes its state directly and no
  // load or dump processing runs.
  HaulState& State() { return m_haul; }
  std::vector<HaulItem>& List() { return m_haulList; }
};

class DumpTruckDialogs : public MachineDialogsFixture {
protected:
  void SetUp() override
  {
    MachineDialogsFixture::SetUp();
    // The distance unit belongs to a shared singleton, so the old one is kept and put back in
    // TearDown; left at metres, it would carry over into later tests of the same process.
    m_h = CQuantityUnits::Instance()->HorizontalDistance();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file = dumptrucktest::TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
    truck = dumptrucktest::MakeTruck<StateTruck>(*file);
    // The truck is handed a pointer to this clock, so the clock is declared before the truck and
    // outlives it.
    truck->SetEventClock(&clock);
  }
  void TearDown() override
  {
    truck.reset();
    CQuantityUnits::Instance()->SetHorizontalDistance(m_h);
    MachineDialogsFixture::TearDown();
  }
  static std::wstring TextOf(CWnd& page, UINT id)
  {
    wchar_t text[256] = {};
    ::GetWindowTextW(Item(page, id), text, 256);
    return text;
  }
  static bool Checked(CWnd& page, UINT id)
  {
    return ::SendMessageW(Item(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  static bool Enabled(CWnd& page, UINT id) { return ::IsWindowEnabled(Item(page, id)) != FALSE; }
  // Turns the box over first and then sends the click notification itself, because BM_SETCHECK
  // does not notify the parent. Unlike a real click, these messages also reach a disabled control,
  // which the test of disabled settings relies on.
  static void Click(CWnd& page, UINT id)
  {
    HWND box = Item(page, id);
    const LRESULT state = ::SendMessageW(box, BM_GETCHECK, 0, 0);
    ::SendMessageW(box, BM_SETCHECK, state == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
  }
  static void Type(CWnd& page, UINT id, const wchar_t* text) { ::SetWindowTextW(Item(page, id), text); }

  // The count page's texts, read while the dialog is up; the dialog then closes with OK.
  struct CountTexts {
    std::wstring count, current, total, average, lastLeg, cycle, currentTime, totalTime, averageTime;
  };
  CountTexts ReadCountPage()
  {
    CDumpTruckHaulDlg dlg(truck.get());
    CountTexts t;
    script.Run({[&] {
      CDumpTruckHaulCountDlg& page = *dlg.CountPage();
      using P = CDumpTruckHaulCountDlg;
      // Filled by position: the ids must stay in the order of the fields in CountTexts. All of
      // them are strings, so a swapped pair would still compile.
      t = {TextOf(page, P::kLoadCount),        TextOf(page, P::kCurrentDistance), TextOf(page, P::kTotalDistance),
           TextOf(page, P::kAverageDistance),  TextOf(page, P::kLastLegDistance), TextOf(page, P::kLastCycle),
           TextOf(page, P::kCurrentDuration),  TextOf(page, P::kTotalDuration),   TextOf(page, P::kAverageDuration)};
      Press(dlg.m_hWnd, CDumpTruckHaulDlg::kOk);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    return t;
  }

  HandClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<StateTruck> truck;

private:
  units_HorizontalDistance m_h = hdist_Meters;
};

TEST(DumpTruckHaulTexts, DurationsTimesAndStartTimesAreFormattedAsShown)
{
  struct Case {
    ULONGLONG ms;
    const wchar_t* duration;
    const wchar_t* minutesSeconds;
  };
  // Milliseconds are dropped, not rounded: 3723.999 s is 01:02:03, or 62:03 where minutes run past
  // the hour, and 3599.999 s stays 59:59 instead of becoming an hour. A null in the last column
  // means that this text is not checked.
  const Case cases[] = {
      {(3600 + 120 + 3) * 1000ull + 999, L"01:02:03", L"62:03"},
      {(59 * 60 + 59) * 1000ull + 999, L"59:59", L"59:59"},
      {0, L"00:00", L"00:00"},
      {CDumpTruck::kUnsetTime, L"00:00", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(std::wstring(dumptruck::DurationText(c.ms).GetString()), c.duration);
    if (c.minutesSeconds) {
      EXPECT_EQ(std::wstring(dumptruck::MinutesSecondsText(c.ms).GetString()), c.minutesSeconds);
    }
  }
  EXPECT_TRUE(dumptruck::TimeOfDayText(CDumpTruck::kUnsetTime).IsEmpty());
  EXPECT_EQ(dumptruck::TimeOfDayText(kStart).GetLength(), 8);
  // The start time is what follows the blank in a haul's name; without a blank the whole name is
  // given back.
  EXPECT_EQ(dumptruck::HaulStartText(L"LOAD_3 12:04:05"), CString(L"12:04:05"));
  EXPECT_EQ(dumptruck::HaulStartText(L"LOAD_3"), CString(L"LOAD_3"));
}

TEST_F(DumpTruckDialogs, WithNoLoadsTheCountIsZeroAndTheAveragesAreTheTotals)
{
  // No load ever: the totals are unset, so the averages show the current values.
  const CountTexts none = ReadCountPage();
  EXPECT_EQ(none.count, L"0");
  EXPECT_EQ(none.average, none.total);
  EXPECT_EQ(none.total, none.current);
  EXPECT_EQ(none.currentTime, L"00:00");
  EXPECT_EQ(none.averageTime, none.currentTime);
  EXPECT_EQ(none.totalTime, none.currentTime);
  EXPECT_EQ(none.cycle, L"00:00");

  // With a total distance but still no load, the average is that total.
  truck->State().totalHaulDistance = 250.0;
  truck->State().currentHaulDistance = 40.0;
  // 250 and 40 differ, so an average that fell back on the current haul would be noticed here. At
  // n = 0 loads a division by 2n - 1 legs would divide by -1 and turn the average negative, so the
  // total is shown undivided.
  const CountTexts distance = ReadCountPage();
  EXPECT_EQ(distance.average, distance.total);
  EXPECT_NE(distance.total, distance.current);
}

TEST_F(DumpTruckDialogs, CurrentHaulDurationsShowHoursOnlyFromOneHourOn)
{
  const struct {
    ULONGLONG sinceLoad;
    const wchar_t* shown;
  } cases[] = {{(3600 + 2 * 60 + 3) * 1000ull, L"01:02:03"}, {(59 * 60 + 59) * 1000ull + 500, L"59:59"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sinceLoad);
    truck->State().loaded = true;
    // For a loaded truck the current duration is the clock minus the last load time, so moving the
    // clock sets it: 3723 s passes the hour and gets an hours part, 3599.5 s does not.
    truck->State().lastLoadTime = kStart;
    clock.now = kStart + c.sinceLoad;
    EXPECT_EQ(ReadCountPage().currentTime, c.shown);
  }
}

TEST_F(DumpTruckDialogs, ALoadedTruckOfOneLoadShowsTheTotalAsAverageAndTheCurrentHaulAsAverageTime)
{
  StateTruck::State_t& h = truck->State();
  h.loaded = true;
  h.loadCount = 1;
  // While loaded, the total time runs from the first load to the last, 600000 ms or 10:00, and the
  // current haul from the last load to the clock, 75000 ms or 01:15. Those 75 s are not part of
  // the total. The last cycle of 125000 ms reads 02:05.
  h.firstLoadTime = kStart;
  h.lastLoadTime = kStart + 600000; // a second load 10 min after the first: a non-zero total
  h.totalHaulDistance = 320.0;
  h.currentHaulDistance = 15.0;
  h.lastDumpLoadDistance = 160.0;
  h.lastLoadDumpDistance = 150.0;
  h.lastLoadDumpCycle = 125000;
  clock.now = kStart + 600000 + 75000;
  const CountTexts t = ReadCountPage();
  EXPECT_EQ(t.count, L"1");
  EXPECT_EQ(t.average, t.total) << "no finished leg yet: the average is unset";
  EXPECT_EQ(t.totalTime, L"10:00");
  EXPECT_EQ(t.currentTime, L"01:15");
  EXPECT_EQ(t.averageTime, t.currentTime) << "no division by zero legs";
  EXPECT_EQ(t.cycle, L"02:05");

  // Empty after the second load's dump: total / (2n - 1) legs.
  h.loaded = false;
  h.loadCount = 2;
  // Once empty, the total time runs up to the last dump instead: 900000 ms or 15:00, without the 5
  // s since then. The average is a third of it, 05:00, as n = 2 loads make 2 * 2 - 1 = 3 legs.
  h.lastDumpTime = kStart + 900000;
  h.totalHaulDistance = 300.0;
  clock.now = kStart + 900000 + 5000;
  const CountTexts empty = ReadCountPage();
  EXPECT_EQ(empty.totalTime, L"15:00");
  EXPECT_EQ(empty.averageTime, L"05:00");
  EXPECT_NE(empty.average, empty.total);
}

// The count page paints the truck as it was when the page opened, stretched into its frame with
// olive left out: a heap on the bed only when loaded, the cab in both; the list holds the
// images of a hidden and a shown haul track.
TEST_F(DumpTruckDialogs, TheCountPageShowsTheTruckLoadedOrEmptyAndTheListItsTwoImages)
{
  struct Case {
    bool loaded;
    UINT picture;
  };
  const Case cases[] = {{true, CDumpTruckHaulCountDlg::kLoadedBitmap},
                        {false, CDumpTruckHaulCountDlg::kEmptyBitmap}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loaded);
    truck->State().loaded = c.loaded;
    CDumpTruckHaulDlg dlg(truck.get());
    UINT shown = 0;
    // CLR_INVALID is also what GetPixel returns for a point it cannot read. In the empty case heap
    // and beside could then match by accident; the check of the cab's colour catches a picture
    // that was not read at all.
    COLORREF heap = CLR_INVALID, cab = CLR_INVALID, beside = CLR_INVALID;
    int images = 0;
    script.Run({[&] {
      CDumpTruckHaulCountDlg& page = *dlg.CountPage();
      shown = page.PictureId();
      const CRect frame = page.PictureRect();
      ::InvalidateRect(page.m_hWnd, nullptr, TRUE);
      ::UpdateWindow(page.m_hWnd);
      dlgtest::Pump();
      // The picture is 120 x 80: the heap's middle at (43, 27), the cab's side at (98, 48).
      const auto at = [&](HDC dc, int x, int y) {
        // Scales a point of the picture to the frame, whatever its size. Multiplying before
        // dividing keeps integer division from cutting the factor: in a frame 180 wide, x = 43
        // gives 43 * 180 / 120 = 64.
        return ::GetPixel(dc, frame.left + x * frame.Width() / 120, frame.top + y * frame.Height() / 80);
      };
      HDC dc = ::GetDC(page.m_hWnd);
      heap = at(dc, 43, 27);
      cab = at(dc, 98, 48);
      beside = ::GetPixel(dc, frame.left - 1, frame.top);
      ::ReleaseDC(page.m_hWnd, dc);
      images = dlg.ListPage()->Images().GetImageCount();
      Press(dlg.m_hWnd, CDumpTruckHaulDlg::kOk);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, c.picture);
    EXPECT_EQ(cab, RGB(230, 180, 0));
    if (c.loaded) {
      EXPECT_EQ(heap, RGB(140, 100, 50));
    } else {
      EXPECT_EQ(heap, beside) << "above the empty bed the page shows through";
    }
    EXPECT_EQ(images, 2);
  }
}

TEST_F(DumpTruckDialogs, ResetAsksAndOnlyYesClearsTheCountTheListAndSetsBothFlags)
{
  for (int reply : {IDNO, IDYES}) {
    SCOPED_TRACE(reply);
    boxes.clear();
    answer = reply;
    truck->State().loadCount = 4;
    truck->State().loaded = true;
    truck->List().assign(3, CDumpTruck::HaulItem{});
    CDumpTruckHaulDlg dlg(truck.get());
    std::wstring countAfter;
    script.Run({[&] {
      // Calls the handler directly. It returns after the question has been answered, so the text
      // read next already shows the outcome.
      dlg.CountPage()->OnReset();
      countAfter = TextOf(*dlg.CountPage(), CDumpTruckHaulCountDlg::kLoadCount);
      Press(dlg.m_hWnd, CDumpTruckHaulDlg::kOk);
    }});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(L"reset the load count"), std::wstring::npos);
    // The low byte holds the set of buttons and the icon; the mask leaves out the flags above it,
    // such as the default button.
    EXPECT_EQ(boxes[0].type & 0xFFu, 0x24u);
    const bool yes = reply == IDYES;
    EXPECT_EQ(truck->GetLoadCount(), yes ? 0 : 4);
    EXPECT_EQ(truck->HaulList().size(), yes ? 0u : 3u);
    EXPECT_EQ(truck->IsLoaded(), !yes);
    EXPECT_EQ(countAfter, yes ? L"0" : L"4");
    EXPECT_EQ(dlg.ResetStarted(), yes);
    EXPECT_EQ(dlg.ResetDone(), yes);
  }
}

TEST_F(DumpTruckDialogs, TheListShowsTwentyHaulsNewestFirstAndAClickTogglesOnlyThatHaul)
{
  std::vector<CDumpTruck::HaulItem>& list = truck->List();
  // The truck's list runs from oldest to newest, so item 19 becomes row 0 and item 18 row 1. Item
  // 19 is odd and therefore Empty, lasts 61 + 19 = 80 s, shown as 01:20, has a name without a
  // blank, and starts as the one visible haul.
  for (int i = 0; i < 20; ++i) {
    CDumpTruck::HaulItem item;
    item.full = i % 2 == 0;
    item.name.Format(i == 19 ? L"NOBLANK%d" : L"LOAD_%d 10:%02d:00", i, i);
    item.material = L"Gravel";
    item.distance = 100.0 + i;
    item.duration = static_cast<DWORD>((61 + i) * 1000);
    item.visible = i == 19;
    list.push_back(item);
  }
  CDumpTruckHaulDlg dlg(truck.get());
  int rows = 0;
  std::wstring newestName, newestHaul, secondStart, newestDuration;
  script.Run({[&] {
    CDumpTruckHaulCountListDlg& page = *dlg.ListPage();
    // Activated by hand, because the script does not switch to this page; the rows are read after
    // it.
    page.OnSetActive();
    CListCtrl& ctrl = page.List();
    rows = ctrl.GetItemCount();
    newestName = ctrl.GetItemText(0, 3).GetString();
    newestHaul = ctrl.GetItemText(0, 1).GetString();
    secondStart = ctrl.GetItemText(1, 3).GetString();
    newestDuration = ctrl.GetItemText(0, 5).GetString();
    // Column 0 is the visibility switch, so this turns item 19 off. The click in column 2 of the
    // next row must leave item 18 as it was.
    page.ClickCell(0, 0);
    page.ClickCell(1, 2); // not the switch column
    Press(dlg.m_hWnd, CDumpTruckHaulDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(rows, 20);
  EXPECT_EQ(newestName, L"NOBLANK19") << "a name without a blank is shown whole";
  EXPECT_EQ(newestHaul, L"Empty");
  EXPECT_EQ(secondStart, L"10:18:00");
  EXPECT_EQ(newestDuration, L"01:20");
  // The toggle lands in the dialog's own list, which keeps the truck's order: index 19 is still
  // the newest haul.
  ASSERT_EQ(dlg.Hauls().size(), 20u);
  EXPECT_FALSE(dlg.Hauls()[19].visible) << "the newest haul was toggled off";
  for (size_t i = 0; i < 19; ++i)
    EXPECT_FALSE(dlg.Hauls()[i].visible) << i;
  EXPECT_TRUE(truck->HaulList()[19].visible) << "the host hands nothing back to the truck";
}

// ---- Settings ----

TEST_F(DumpTruckDialogs, SettingsShowWholeSecondsAndOkStoresThemBack)
{
  truck->SetCheckForAutoHaulCount(true);
  // 1500 ms is shown as 1, and OK writes back what is shown, 1 * 1000 = 1000. Opening the dialog
  // and pressing OK thus drops the part below a second.
  truck->SetStoppingTimeTolerance(1500);
  truck->SetStoppingTolerance(4.0);
  CDumpTruckHaulSettingsDlg dlg(truck.get());
  std::wstring seconds;
  script.Run({[&] {
    seconds = TextOf(*dlg.CountPage(), CDumpTruckHaulSettingsCountDlg::kStoppingTime);
    Press(dlg.m_hWnd, CDumpTruckHaulSettingsDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(seconds, L"1");
  EXPECT_EQ(truck->GetStoppingTimeTolerance(), 1000u);
  EXPECT_DOUBLE_EQ(truck->GetStoppingTolerance(), 4.0);
  EXPECT_TRUE(truck->CheckForAutoHaulCount());
  EXPECT_TRUE(truck->CheckForStandStill());
}

TEST_F(DumpTruckDialogs, ClearingAutomaticCountingDisablesTheRestButOkStillWritesIt)
{
  truck->SetCheckForAutoHaulCount(true);
  truck->SetCheckForStandStill(true);
  truck->SetCheckForSameArea(false);
  CDumpTruckHaulSettingsDlg dlg(truck.get());
  bool enabledBefore = false, disabledAfter = false;
  script.Run({[&] {
    CDumpTruckHaulSettingsCountDlg& page = *dlg.CountPage();
    using P = CDumpTruckHaulSettingsCountDlg;
    enabledBefore = Enabled(page, P::kSameArea) && Enabled(page, P::kStoppingTime) && Enabled(page, P::kForLabel);
    Click(page, P::kAutoCount);
    disabledAfter = true;
    for (UINT id : {P::kSameArea, P::kInZone, P::kStoppingTolerance, P::kStoppingTime, P::kAreaTolerance,
                    P::kLabel1, P::kLabel2, P::kForLabel, P::kSecondsLabel})
      disabledAfter = disabledAfter && !Enabled(page, id);
    // Disabled controls keep what they hold, and it is written.
    Type(page, P::kStoppingTime, L"45");
    // Same area starts off, so this click on its disabled box turns it on. The 45 typed above is
    // in seconds and reaches the truck as 45000 ms.
    Click(page, P::kSameArea);
    Press(dlg.m_hWnd, CDumpTruckHaulSettingsDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(enabledBefore);
  EXPECT_TRUE(disabledAfter);
  EXPECT_FALSE(truck->CheckForAutoHaulCount());
  // The stand-still check follows automatic counting: it was on before, no step touches a box for
  // it, and OK turns it off.
  EXPECT_FALSE(truck->CheckForStandStill());
  EXPECT_TRUE(truck->CheckForSameArea());
  EXPECT_EQ(truck->GetStoppingTimeTolerance(), 45000u);
}

TEST_F(DumpTruckDialogs, CancelKeepsEverySetting)
{
  truck->SetCheckForAutoHaulCount(true);
  truck->SetCheckForPolygon(true);
  truck->SetSaveHaulTracks(true);
  truck->SetStoppingTimeTolerance(1500);
  CDumpTruckHaulSettingsDlg dlg(truck.get());
  script.Run({[&] {
    Click(*dlg.CountPage(), CDumpTruckHaulSettingsCountDlg::kAutoCount);
    Click(*dlg.CountPage(), CDumpTruckHaulSettingsCountDlg::kInZone);
    Type(*dlg.CountPage(), CDumpTruckHaulSettingsCountDlg::kAreaTolerance, L"99");
    // The display page is changed as well, so a Cancel that held back one page but wrote the other
    // would show.
    Click(*dlg.DisplayPage(), CDumpTruckHaulSettingsDisplayDlg::kSaveTracks);
    Click(*dlg.DisplayPage(), CDumpTruckHaulSettingsDisplayDlg::kSaveSpots);
    Press(dlg.m_hWnd, CDumpTruckHaulSettingsDlg::kCancel);
  }});
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(truck->CheckForAutoHaulCount());
  EXPECT_TRUE(truck->CheckForPolygon());
  EXPECT_TRUE(truck->IsSaveHaulTracks());
  EXPECT_FALSE(truck->IsSaveDumpLoadSpots());
  // OK would have cut this to 1000, so 1500 shows that the time was not written back.
  EXPECT_EQ(truck->GetStoppingTimeTolerance(), 1500u);
  EXPECT_DOUBLE_EQ(truck->GetLoadAreaTolerance(), 10.0);
}

TEST_F(DumpTruckDialogs, WithoutSavedTracksShowAllIsDisabledAndStillWritten)
{
  truck->SetSaveHaulTracks(true);
  truck->SetShowAllHaulTracks(false);
  CDumpTruckHaulSettingsDlg dlg(truck.get());
  bool enabled = false, disabled = false;
  script.Run({[&] {
    CDumpTruckHaulSettingsDisplayDlg& page = *dlg.DisplayPage();
    using P = CDumpTruckHaulSettingsDisplayDlg;
    enabled = Enabled(page, P::kShowAll);
    // Turned on while it is still enabled. Clearing the box for saved tracks then greys it out
    // without clearing it, and OK writes both.
    Click(page, P::kShowAll);
    Click(page, P::kSaveTracks);
    disabled = !Enabled(page, P::kShowAll);
    Press(dlg.m_hWnd, CDumpTruckHaulSettingsDlg::kOk);
  }});
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(disabled);
  EXPECT_FALSE(truck->IsSaveHaulTracks());
  EXPECT_TRUE(truck->IsShowAllHaulTracks());
}

// An emptied stopping tolerance, stopping time or area tolerance is no value for the truck: OK
// is refused as a null value and the dialog stays open, and Cancel then keeps every setting.
TEST_F(DumpTruckDialogs, SettingsOkRefusesAnEmptiedTolerance)
{
  using P = CDumpTruckHaulSettingsCountDlg;
  for (const UINT emptied : {P::kStoppingTolerance, P::kStoppingTime, P::kAreaTolerance}) {
    SCOPED_TRACE(emptied);
    boxes.clear();
    // Set afresh in each round, so a value written in one round cannot carry over into the next.
    truck->SetCheckForAutoHaulCount(true);
    truck->SetStoppingTolerance(4.0);
    truck->SetStoppingTimeTolerance(30000);
    truck->SetLoadAreaTolerance(7.0);
    truck->SetSaveHaulTracks(false);
    CDumpTruckHaulSettingsDlg dlg(truck.get());
    bool stayed = false;
    // Two steps are needed: the first presses OK, and the second runs after the refusal, in the
    // dialog that is still open, and cancels it.
    testsupport::ModalScript steps(500, testsupport::ModalScript::Start::Dialog);
    steps.Run({[&] {
                 HWND edit = Item(*dlg.CountPage(), emptied);
                 ::SetFocus(edit);
                 dlgtest::Pump();
                 ::SendMessageW(edit, EM_SETSEL, 0, -1);
                 dlgtest::Key(VK_DELETE);
                 // A change on the other page, so that a refused OK which still wrote the display
                 // page would be noticed below.
                 Click(*dlg.DisplayPage(), CDumpTruckHaulSettingsDisplayDlg::kSaveTracks);
                 Press(dlg.m_hWnd, CDumpTruckHaulSettingsDlg::kOk);
               },
               [&] {
                 // Looked up here, because the window is gone once DoModal has returned.
                 stayed = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
                 Press(dlg.m_hWnd, CDumpTruckHaulSettingsDlg::kCancel);
               }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed) << "the refused OK closed the dialog";
    EXPECT_EQ(boxes.size(), 1u);
    // The checks above do not stop the test when they fail, so boxes[0] is read just when a box
    // was recorded.
    EXPECT_EQ(boxes.empty() ? std::wstring() : boxes[0].text, L"Null value not allowed");
    EXPECT_DOUBLE_EQ(truck->GetStoppingTolerance(), 4.0);
    EXPECT_EQ(truck->GetStoppingTimeTolerance(), 30000u);
    EXPECT_DOUBLE_EQ(truck->GetLoadAreaTolerance(), 7.0);
    EXPECT_FALSE(truck->IsSaveHaulTracks()) << "the display page was written by the refused OK";
  }
}

// A typed value the truck cannot hold is refused as an emptied one, the dialog staying open with
// nothing written: a negative stopping time or one whose milliseconds pass the truck's unsigned
// count (it would wrap round to about 50 days or to under a second), and a negative stopping or
// area tolerance (the truck would never stand still, or never be in the same area). No stopping
// time at all and the longest one that fits are taken.
TEST_F(DumpTruckDialogs, SettingsOkRefusesAValueTheTruckCannotHold)
{
  using P = CDumpTruckHaulSettingsCountDlg;
  // The truck counts milliseconds in 32 bits, at most 4294967295. 4294967 s gives 4294967000 and
  // fits; 4294968 s would wrap to 4294968000 - 4294967296 = 704 ms, and -5 s would become
  // 4294962296 ms.
  const struct {
    const char* what;
    UINT id;
    const wchar_t* typed;
    bool taken;
    unsigned ms; // the stopping time taken
  } cases[] = {
      {"negative stopping time", P::kStoppingTime, L"-5", false, 0},
      {"stopping time past the count", P::kStoppingTime, L"4294968", false, 0},
      {"negative stopping tolerance", P::kStoppingTolerance, L"-1", false, 0},
      {"negative area tolerance", P::kAreaTolerance, L"-0.5", false, 0},
      {"no stopping time", P::kStoppingTime, L"0", true, 0u},
      {"longest stopping time", P::kStoppingTime, L"4294967", true, 4294967000u},
      {"no stopping tolerance", P::kStoppingTolerance, L"0", true, 30000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    truck->SetCheckForAutoHaulCount(true);
    truck->SetStoppingTolerance(4.0);
    truck->SetStoppingTimeTolerance(30000);
    truck->SetLoadAreaTolerance(7.0);
    CDumpTruckHaulSettingsDlg dlg(truck.get());
    bool stayed = false;
    testsupport::ModalScript steps(500, testsupport::ModalScript::Start::Dialog);
    std::vector<std::function<void()>> run{[&] {
      // Typed as the user types: into the focused edit.
      HWND edit = Item(*dlg.CountPage(), c.id);
      ::SetFocus(edit);
      dlgtest::Pump();
      ::SetWindowTextW(edit, c.typed);
      Press(dlg.m_hWnd, CDumpTruckHaulSettingsDlg::kOk);
    }};
    // Added for refused values alone: an accepted OK closes the dialog, and a step after it would
    // have no window in which to press Cancel.
    if (!c.taken)
      run.push_back([&] {
        stayed = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
        Press(dlg.m_hWnd, CDumpTruckHaulSettingsDlg::kCancel);
      });
    steps.Run(run);
    EXPECT_EQ(dlg.DoModal(), c.taken ? IDOK : IDCANCEL);
    EXPECT_FALSE(steps.GaveUp());
    if (c.taken) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(truck->GetStoppingTimeTolerance(), c.ms);
      // A stopping tolerance of 0 is taken as typed; in the other accepted rows the 4.0 set above
      // comes back unchanged.
      EXPECT_DOUBLE_EQ(truck->GetStoppingTolerance(), c.id == P::kStoppingTolerance ? 0.0 : 4.0);
      continue;
    }
    EXPECT_TRUE(stayed) << "the refused OK closed the dialog";
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.empty() ? std::wstring() : boxes[0].text, L"Null value not allowed");
    EXPECT_DOUBLE_EQ(truck->GetStoppingTolerance(), 4.0);
    EXPECT_EQ(truck->GetStoppingTimeTolerance(), 30000u);
    EXPECT_DOUBLE_EQ(truck->GetLoadAreaTolerance(), 7.0);
  }
}

TEST_F(DumpTruckDialogs, TheTruckKeepsOnlyTheLastDialogOfEachKind)
{
  // The two pointers are not compared: the first dialog is gone when the second call returns, and
  // a new object may be given the same address.
  CDumpTruckHaulDlg* first = truck->GetHaulCountDialog();
  CDumpTruckHaulDlg* second = truck->GetHaulCountDialog();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Truck(), truck.get());
  (void)first; // deleted by the second call; the truck deletes the second
  CDumpTruckHaulSettingsDlg* settings = truck->GetHaulSettingsDialog();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Truck(), truck.get());
}

} // namespace dumptruck_dialogs_test
