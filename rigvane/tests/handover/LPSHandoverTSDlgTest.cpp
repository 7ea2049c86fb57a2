// The rule-based hand-over page of one side, hosted on the headless screen and driven tick by
// tick as its owner drives it, with real clicks on its buttons and combo: the tolerance rules
// (equal is within, beyond highlights northing and easting, a negative tolerance counts as its
// magnitude), the emptied fields while an instrument is offline, the travelled distance and the
// progress bar (clamped to its 16-bit range), the combo locked while the alternate is in use,
// the entries of both modes, and instruments of one name.
#include "rigvane/handover/LPSHandoverTSDlg.h"
#include "rigvane/tests/handover/HandoverTestSupport.h"

#include <gtest/gtest.h>

#include <cwctype>

namespace lpshandovertsdlgtest {
namespace {

using namespace handovertest;

// Sets a station's state, lets Tick carry it into the page, and reads the result back from the
// page's fields, colours and button texts. A click works the other way and changes the stations'
// standby or transition state. The page takes its tolerances and mode from Tick, so a click
// follows the mode of the tick before it. A recorded hand-over waits in the page, reported by the
// value Tick returns, until GetHandoverEntry takes it.
constexpr double kNo = handover::kNoValue;

class HandoverPage : public HandoverFixture {
protected:
  void SetUp() override
  {
    HandoverFixture::SetUp();
    // The last transition is static state of the page class and outlives a page. It is forgotten
    // here and again in TearDown, so that a test does not start with the transition of an earlier
    // one.
    CLPSHandoverTSDlg::ForgetLastTransition();
    host = ::CreateWindowExW(0, L"#32770", L"Host", WS_POPUP | WS_VISIBLE, 0, 0, 760, 560, nullptr, nullptr,
                             nullptr, nullptr);
    // The two positions differ by 0.3 in northing, 0.4 in easting and 0.02 in elevation, which
    // makes a horizontal distance of sqrt(0.09 + 0.16) = 0.5. Many expected values below come from
    // these numbers.
    mine = Station(L"TS Main", {1000.0, 2000.0, 50.0});
    mine->SetSlopeDistance(42.5);
    other = Station(L"TS Far", {1000.3, 2000.4, 50.02});
    other->SetSlopeDistance(88.25);
    other->SetStandby(true);
    machine = Machine();
  }
  void TearDown() override
  {
    // A test may have destroyed the window already, which leaves m_hWnd null. Otherwise the page's
    // window goes before its object and before the host, since destroying a parent also destroys
    // its child windows.
    if (page && page->m_hWnd)
      page->DestroyWindow();
    page.reset();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    HandoverFixture::TearDown();
    CLPSHandoverTSDlg::ForgetLastTransition();
  }
  CLPSHandoverTSDlg& Open(std::vector<CHalvexRoboticTS*> instruments, double transitionDistance = 2.0)
  {
    page = std::make_unique<CLPSHandoverTSDlg>(machine.get(), mine.get(), instruments, nullptr);
    // Set before Create, so that the distance field and the bar's range hold it as soon as the
    // window is up, without a tick.
    page->SetTransitionDistance(transitionDistance);
    EXPECT_TRUE(page->Create(CLPSHandoverTSDlg::IDD, CWnd::FromHandle(host)));
    page->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    return *page;
  }
  CLPSHandoverTSDlg& Open() { return Open({other.get()}); }
  // One tick of the owner with these rules; whether an entry waits.
  bool Tick(double horizontal = 0.01, double elevation = 0.01, bool transition = true)
  {
    // The default tolerances of 0.01 lie below the fixture's differences of 0.5 and 0.02, so a
    // plain Tick() highlights; with transition true, a click on Activate starts a transition. The
    // flag starts false, so a page that leaves it alone reports no entry.
    bool pending = false;
    page->UpdateHandover(horizontal, elevation, transition, &pending);
    dlgtest::Pump();
    return pending;
  }
  std::wstring ButtonText(UINT id) { return TextOf(page->Button(id)); }
  COLORREF Face(UINT id) { return page->Button(id) ? page->Button(id)->FaceColor() : 0; }

  HWND host = nullptr;
  // The page is given plain pointers to the machine and the stations, so it is declared after
  // them: members are destroyed in reverse order and the page goes first.
  std::unique_ptr<TestStation> mine, other;
  std::unique_ptr<SwapCountingMachine> machine;
  std::unique_ptr<CLPSHandoverTSDlg> page;
};

TEST_F(HandoverPage, OpensWithItsTextsTheFirstNameAndTheTransitionDistance)
{
  auto near = Station(L"TS Near", {0, 0, 0});
  CLPSHandoverTSDlg& p = Open({other.get(), near.get()}, 3.25);
  struct Label {
    UINT id;
    const wchar_t* text;
  };
  for (const Label& l :
       {Label{14818, L"Distance to TS"}, Label{14820, L"Distance to TS"}, Label{14807, L"Difference"},
        Label{14481, L"Northing :"}, Label{14307, L"Easting :"}, Label{14320, L"Elevation :"},
        Label{14367, L"Horizontal"}, Label{14423, L"Transition Distance"}, Label{14819, L"Travelled"}})
    EXPECT_EQ(TextOf(p.m_hWnd, l.id), l.text) << l.id;
  EXPECT_EQ(TextOf(p.m_hWnd, CLPSHandoverTSDlg::kName), L"TS Main");
  EXPECT_EQ(dlgtest::ComboItems(p.Combo()), (std::vector<std::wstring>{L"TS Far", L"TS Near"}));
  EXPECT_EQ(p.AlternateInstrument(), other.get()) << "the first name in order";
  EXPECT_EQ(p.SelectedName(), L"TS Far");
  EXPECT_DOUBLE_EQ(p.TransitionDistanceField(), 3.25);
  int low = -1, high = -1;
  p.Progress().GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 3250);
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kMachineInfo), L"Info");
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kAlternateActivate), L"Activate");
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kMachineActivate), L"Active");
}

TEST_F(HandoverPage, TheProgressRangeStopsAtSixteenBitsInsteadOfWrapping)
{
  struct Case {
    double metres;
    int top;
  };
  // The bar counts millimetres, and 65.535 m is the longest distance that fits. One millimetre
  // more would wrap to 0 in 16 bits, and 100 m to 100000 - 65536 = 34464, so both stop at 65535.
  // Zero and negative distances give an empty range.
  for (const Case& k : {Case{2.0, 2000}, Case{65.535, 65535}, Case{65.536, 65535}, Case{100.0, 65535},
                        Case{0.0, 0}, Case{-5.0, 0}}) {
    CLPSHandoverTSDlg& p = Open({other.get()}, k.metres);
    int low = -1, high = -1;
    p.Progress().GetRange(low, high);
    EXPECT_EQ(high, k.top) << k.metres;
    p.DestroyWindow();
  }
  // Positions are clamped like the range. 1.2349 m is 1234.9 mm and counts as 1234; a distance
  // without a value counts as 0.
  EXPECT_EQ(handover::ProgressPosition(70.0), 65535u);
  EXPECT_EQ(handover::ProgressPosition(1.2349), 1234u) << "truncated toward zero";
  EXPECT_EQ(handover::ProgressPosition(kNo), 0u);
}

TEST_F(HandoverPage, ShowsBothDistancesAndTheDifferencesMachineMinusAlternate)
{
  CLPSHandoverTSDlg& p = Open();
  Tick(1.0, 1.0);
  EXPECT_DOUBLE_EQ(p.MachineDistanceEdit().m_value, 42.5);
  EXPECT_DOUBLE_EQ(p.AlternateDistanceEdit().m_value, 88.25);
  // These three differences keep their sign, 1000.0 - 1000.3 = -0.3 for northing, while the
  // horizontal one is a length and positive. A small margin is needed because 1000.3 has no exact
  // binary form.
  EXPECT_NEAR(p.NorthingEdit().m_value, -0.3, 1e-9);
  EXPECT_NEAR(p.EastingEdit().m_value, -0.4, 1e-9);
  EXPECT_NEAR(p.ElevationEdit().m_value, -0.02, 1e-9);
  EXPECT_NEAR(p.HorizontalEdit().m_value, 0.5, 1e-9);
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kMachineInfo), L"Tracking");
  EXPECT_EQ(Face(CLPSHandoverTSDlg::kMachineInfo), handover::kGreen);
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kMachineActivate), L"Active");
  EXPECT_EQ(Face(CLPSHandoverTSDlg::kMachineActivate), handover::kGreen);
  EXPECT_FALSE(p.Button(CLPSHandoverTSDlg::kMachineActivate)->IsWindowEnabled());
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kAlternateActivate), L"Activate");
  EXPECT_EQ(Face(CLPSHandoverTSDlg::kAlternateActivate), handover::kBlue);
  EXPECT_TRUE(p.Button(CLPSHandoverTSDlg::kAlternateActivate)->IsWindowEnabled());
}

TEST_F(HandoverPage, TheTolerancesHighlightOnlyStrictlyBeyondTheirMagnitude)
{
  // Differences exact in binary: northing 0.75, easting 1.0, so horizontal 1.25; elevation 0.25.
  other->MoveTo({1000.75, 2001.0, 50.25});
  struct Case {
    double horizontal;
    double elevation;
    bool horizontalBeyond;
    bool elevationBeyond;
  };
  CLPSHandoverTSDlg& p = Open();
  // One page runs through all rows, so a plain row after a highlighted one also shows that the
  // highlight is taken back. With a tolerance of 0 the elevation difference of 0.25 is beyond it;
  // a NaN tolerance counts as not exceeded, as with a plain greater-than comparison.
  for (const Case& k : {Case{1.25, 0.25, false, false}, Case{1.2499, 0.2499, true, true},
                        Case{-1.25, -0.25, false, false}, Case{-1.2499, -0.2499, true, true},
                        Case{2.0, 0.0, false, true}, Case{0.0, std::nan(""), true, false}}) {
    Tick(k.horizontal, k.elevation);
    EXPECT_EQ(p.HorizontalHighlighted(), k.horizontalBeyond) << k.horizontal;
    EXPECT_EQ(p.ElevationHighlighted(), k.elevationBeyond) << k.elevation;
  }
}

TEST_F(HandoverPage, AHighlightedFieldIsWhiteOnDarkRed)
{
  CLPSHandoverTSDlg& p = Open();
  // Repaints the field at once and reads one pixel near its right edge, so the colour comes from
  // the screen and not from the page's own flag.
  auto background = [&](CWnd& edit) {
    ::RedrawWindow(edit.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    dlgtest::Pump();
    RECT r{};
    ::GetClientRect(edit.m_hWnd, &r);
    return dlgtest::ClientPixel(edit.m_hWnd, r.right - 3, r.bottom / 2);
  };
  // Northing and easting are coloured by the horizontal distance, not by their own size: 0.5 is
  // beyond 0.1. The elevation difference of 0.02 stays within 1.0.
  Tick(0.1, 1.0);
  EXPECT_EQ(background(p.NorthingEdit()), handover::kHighlightBack);
  EXPECT_EQ(background(p.EastingEdit()), handover::kHighlightBack);
  EXPECT_NE(background(p.HorizontalEdit()), handover::kHighlightBack) << "never highlighted";
  EXPECT_NE(background(p.ElevationEdit()), handover::kHighlightBack);
  Tick(1.0, 1.0);
  EXPECT_NE(background(p.NorthingEdit()), handover::kHighlightBack);
}

TEST_F(HandoverPage, BothOnlineWithoutTransitionShowNoTravelAndTheTransitionFillsTheBar)
{
  CLPSHandoverTSDlg& p = Open({other.get()}, 5.0);
  Tick();
  EXPECT_EQ(p.TravelledEdit().m_value, kNo);
  EXPECT_EQ(TextOf(p.m_hWnd, CLPSHandoverTSDlg::kTravelled), L"");
  EXPECT_EQ(p.Progress().GetPos(), 0);

  Click(p.Button(CLPSHandoverTSDlg::kAlternateActivate));
  ASSERT_TRUE(other->isTransitioning());
  other->Travel({1001.534, 2000.4, 50.02}); // 1.234 m north of where the transition started
  Tick();
  // 1001.534 - 1000.3 = 1.234 m, which is 1234 on the bar's millimetre scale; the range here ends
  // at 5000.
  EXPECT_NEAR(p.TravelledEdit().m_value, 1.234, 1e-9);
  EXPECT_EQ(p.Progress().GetPos(), 1234);
}

TEST_F(HandoverPage, AnOfflineInstrumentEmptiesTheFieldsAndKeepsTheColours)
{
  CLPSHandoverTSDlg& p = Open();
  Tick(0.1, 0.001);
  ASSERT_TRUE(p.HorizontalHighlighted());
  // The ticks that follow use tolerances of 10, which would clear both highlights if they were
  // worked out again. That they stay on shows that an offline tick leaves the colours alone.
  other->LosePosition();
  Tick(10.0, 10.0); // two ticks: the buttons show the state of the tick before
  Tick(10.0, 10.0);
  EXPECT_TRUE(p.AlternateOffline());
  EXPECT_FALSE(p.MachineOffline());
  for (CDistanceEdit* edit : std::initializer_list<CDistanceEdit*>{
           &p.NorthingEdit(), &p.EastingEdit(), &p.ElevationEdit(), &p.HorizontalEdit(), &p.TravelledEdit(),
           &p.AlternateDistanceEdit()})
    EXPECT_EQ(edit->m_value, kNo);
  EXPECT_DOUBLE_EQ(p.MachineDistanceEdit().m_value, 42.5);
  EXPECT_EQ(p.Progress().GetPos(), 0);
  EXPECT_TRUE(p.HorizontalHighlighted()) << "the colours keep their last state";
  EXPECT_TRUE(p.ElevationHighlighted());
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kAlternateInfo), L"Offline");
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kAlternateActivate), L"Offline");
  EXPECT_EQ(Face(CLPSHandoverTSDlg::kAlternateActivate), handover::kRed);

  Click(p.Button(CLPSHandoverTSDlg::kAlternateActivate));
  EXPECT_TRUE(handover::IsStandby(other.get())) << "an offline instrument does not take over";
  EXPECT_EQ(machine->swaps, 0);
}

TEST_F(HandoverPage, AnInstrumentThatDoesNotTrackDoesNotTakeOver)
{
  CLPSHandoverTSDlg& p = Open();
  // Tracking is on without a lock on the prism while the position is still valid: the station is
  // not offline, yet it may not take over.
  other->Search();
  Tick();
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kAlternateInfo), L"Searching");
  Click(p.Button(CLPSHandoverTSDlg::kAlternateActivate));
  EXPECT_TRUE(handover::IsStandby(other.get()));
  EXPECT_FALSE(Tick(1.0, 1.0, false));
}

TEST_F(HandoverPage, TheComboIsLockedWhileTheAlternateIsInUse)
{
  CLPSHandoverTSDlg& p = Open();
  Tick(1.0, 1.0, false);
  EXPECT_TRUE(p.Combo().IsWindowEnabled());
  // The selected name decides which station AlternateInstrument returns, so a new choice while the
  // alternate is in use would point the page at a different one. The combo stays locked until the
  // machine's station is active again.
  Click(p.Button(CLPSHandoverTSDlg::kAlternateActivate));
  ASSERT_TRUE(handover::IsStandby(mine.get()));
  Tick(1.0, 1.0, false);
  EXPECT_FALSE(p.Combo().IsWindowEnabled());
  Tick(1.0, 1.0, false);
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kMachineActivate), L"Activate");
  Click(p.Button(CLPSHandoverTSDlg::kMachineActivate));
  ASSERT_FALSE(handover::IsStandby(mine.get()));
  Tick(1.0, 1.0, false);
  EXPECT_TRUE(p.Combo().IsWindowEnabled());
  EXPECT_EQ(machine->swaps, 2);
}

// Checks the form HH:MM:SS and not the range, so 99:99:99 passes too. The length is tested first,
// which makes the fixed indexes after it valid.
bool IsTimeOfDay(const CString& text)
{
  const std::wstring t = text.GetString();
  if (t.size() != 8 || t[2] != L':' || t[5] != L':')
    return false;
  for (size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (!std::iswdigit(t[i]))
      return false;
  return true;
}

TEST_F(HandoverPage, HoldAndApplyRecordsEveryHandover)
{
  CLPSHandoverTSDlg& p = Open();
  mine->SetTransitionNorthingCorrection(0.05);
  mine->SetTransitionEastingCorrection(-0.02);
  EXPECT_FALSE(Tick(1.0, 1.0, false));
  Click(p.Button(CLPSHandoverTSDlg::kAlternateActivate));
  EXPECT_FALSE(other->isTransitioning()) << "hold and apply takes over at once";
  EXPECT_TRUE(Tick(1.0, 1.0, false));
  EXPECT_TRUE(Tick(1.0, 1.0, false)) << "the flag stays set until the entry is taken";
  LPSHandoverEntry e;
  ASSERT_TRUE(p.GetHandoverEntry(e));
  EXPECT_EQ(e.from, L"TS Main");
  EXPECT_EQ(e.to, L"TS Far");
  EXPECT_TRUE(IsTimeOfDay(e.time)) << e.time.GetString();
  // The alternate's offset from the machine instrument, less the corrections the machine
  // instrument had.
  EXPECT_NEAR(e.northing, 0.3 - 0.05, 1e-9);
  // The entry runs from the old station to the new one, opposite in sign to the page's difference
  // fields, which show -0.3 and -0.4 for the same positions. Northing is 0.3 - 0.05 = 0.25 and
  // easting 0.4 - (-0.02) = 0.42.
  EXPECT_NEAR(e.easting, 0.4 + 0.02, 1e-9);
  EXPECT_NEAR(e.elevation, 0.02, 1e-9);
  // Taking the entry clears the waiting flag, so a second call returns false and the next tick
  // reports nothing.
  EXPECT_FALSE(p.GetHandoverEntry(e)) << "taken";
  EXPECT_FALSE(Tick(1.0, 1.0, false));

  Tick(1.0, 1.0, false);
  Click(p.Button(CLPSHandoverTSDlg::kMachineActivate));
  EXPECT_TRUE(Tick(1.0, 1.0, false));
  ASSERT_TRUE(p.GetHandoverEntry(e));
  EXPECT_EQ(e.from, L"TS Far");
  EXPECT_EQ(e.to, L"TS Main");
}

TEST_F(HandoverPage, ASecondHandoverBeforeTheEntryIsTakenOverwritesItAndTakingAgainCopiesTheLast)
{
  CLPSHandoverTSDlg& p = Open();
  Tick(1.0, 1.0, false);
  Click(p.Button(CLPSHandoverTSDlg::kAlternateActivate));
  // The first entry is waiting at this tick but is not taken, so the next hand-over writes over
  // it: the page holds one entry, not a queue.
  Tick(1.0, 1.0, false);
  Click(p.Button(CLPSHandoverTSDlg::kMachineActivate));
  EXPECT_TRUE(Tick(1.0, 1.0, false));
  LPSHandoverEntry e;
  ASSERT_TRUE(p.GetHandoverEntry(e));
  EXPECT_EQ(e.from, L"TS Far") << "the later hand-over's entry";
  EXPECT_EQ(e.to, L"TS Main");
  LPSHandoverEntry again;
  // The return value, not the content, tells whether an entry is new, because the output is filled
  // either way.
  EXPECT_FALSE(p.GetHandoverEntry(again));
  EXPECT_EQ(again.from, L"TS Far") << "the last entry is copied also when none waits";
  EXPECT_DOUBLE_EQ(again.northing, e.northing);
}

TEST_F(HandoverPage, TransitionModeRecordsAtTheHandoverThatEndsTheTransition)
{
  CLPSHandoverTSDlg& p = Open();
  Tick();
  Click(p.Button(CLPSHandoverTSDlg::kAlternateActivate));
  ASSERT_TRUE(other->isTransitioning());
  EXPECT_FALSE(Tick()) << "a hand-over that starts a transition records nothing";
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kAlternateActivate), L"Trans...");
  EXPECT_EQ(Face(CLPSHandoverTSDlg::kAlternateActivate), handover::kYellow);

  Click(p.Button(CLPSHandoverTSDlg::kAlternateActivate));
  EXPECT_FALSE(other->isTransitioning());
  EXPECT_TRUE(Tick());
  CString time, from, to;
  double n = 0, e = 0, z = 0;
  // This overload hands out the same single entry as separate values. No corrections are set in
  // this test, so northing is the full 1000.3 - 1000.0 = 0.3.
  ASSERT_TRUE(p.GetHandoverEntry(time, from, to, n, e, z));
  EXPECT_EQ(from, L"TS Main");
  EXPECT_EQ(to, L"TS Far");
  EXPECT_NEAR(n, 0.3, 1e-9);
  EXPECT_NEAR(z, 0.02, 1e-9);
}

TEST_F(HandoverPage, InstrumentsOfOneNameShowOnceAndTheLaterIsChosen)
{
  auto first = Station(L"TS Twin", {0, 0, 0});
  auto later = Station(L"TS Twin", {1, 1, 1});
  CLPSHandoverTSDlg& p = Open({first.get(), other.get(), later.get()});
  EXPECT_EQ(dlgtest::ComboItems(p.Combo()), (std::vector<std::wstring>{L"TS Far", L"TS Twin"}));
  // The click opens the list, Down moves from the preselected TS Far to TS Twin, and F4 closes the
  // list and keeps the choice. The shared name then stands for the station passed last.
  ClickWindow(&p.Combo());
  dlgtest::Key(VK_DOWN);
  dlgtest::Key(VK_F4);
  EXPECT_EQ(p.SelectedName(), L"TS Twin");
  EXPECT_EQ(p.AlternateInstrument(), later.get());
}

TEST_F(HandoverPage, WithoutHandoverInstrumentsTheAlternateStaysUntouched)
{
  // With an empty list the alternate is null: the tick leaves the Info text the page opened with,
  // and a click on Activate has to do nothing.
  CLPSHandoverTSDlg& p = Open({});
  EXPECT_EQ(p.AlternateInstrument(), nullptr);
  Tick();
  EXPECT_EQ(ButtonText(CLPSHandoverTSDlg::kAlternateInfo), L"Info");
  EXPECT_TRUE(p.AlternateOffline());
  Click(p.Button(CLPSHandoverTSDlg::kAlternateActivate));
  EXPECT_EQ(machine->swaps, 0);
}

TEST_F(HandoverPage, AStatusDialogThatReportsAChangeMarksThePageModified)
{
  CLPSHandoverTSDlg& p = Open();
  std::vector<CHalvexRoboticTS*> shown;
  bool report = false;
  // Stands in for the real status dialog and notes which station each button asks for. report is
  // captured by reference, so setting it to true below reaches the second dialog, and the page
  // must become modified from that one alone.
  p.SetStatusDialogMaker([&](CHalvexRoboticTS* station, CMachine*) {
    shown.push_back(station);
    auto status = std::make_unique<TestStatusWindow>();
    status->reportChange = report;
    return std::unique_ptr<CSensorStatusDlg>(std::move(status));
  });
  Click(p.Button(CLPSHandoverTSDlg::kMachineInfo));
  EXPECT_FALSE(p.Modified());
  report = true;
  Click(p.Button(CLPSHandoverTSDlg::kAlternateInfo));
  EXPECT_TRUE(p.Modified());
  EXPECT_EQ(shown, (std::vector<CHalvexRoboticTS*>{mine.get(), other.get()}));
}

} // namespace
} // namespace lpshandovertsdlgtest
