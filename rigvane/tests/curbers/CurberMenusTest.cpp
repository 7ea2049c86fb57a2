// The curber in the cab: the mold submenu's ids and ticks and the id the next menu starts at, the
// stand-still switches, choosing a mold, the hand-over entry of a dual-station curber, the range
// pole calibration (its pages, what it is given and what it changes) and the hand-over's result.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/HydraulicLeg.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "rigvane/calibration/ImplementCalibrateEdgeDlg.h"
#include "rigvane/calibration/ImplementCalibrateIntroDlg.h"
#include "rigvane/calibration/ImplementCalibrateResultDlg.h"
#include "rigvane/calibration/ImplementCalibrateTrackResultsDlg.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"
#include "rigvane/curbers/CurberMoldDlg.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

using namespace curbertest;

namespace {

// Tests that build several menus for one curber add 100, 200 or 300 to this, so that the ids of
// one menu cannot meet those of another.
constexpr int kFirstId = 40000;

// A curber that records each save and whether the control loop was held for it.
class CabCurber : public CCurber {
public:
  // The file is read in the body, once the CCurber part is complete, so a curber from Build
  // already has its molds, sensors and tracks when the test gets it.
  explicit CabCurber(CXMLMachineFile& file) : CCurber(L"Curber 2", file) { UpdateParametersFromXML(file); }
  bool SaveXML(bool reapply) override
  {
    // Noted before the base class saves, so the entry shows whether the loop was held when the
    // save began, and it is there whatever the base call returns.
    heldAtSave.push_back(ControlLoopInhibited());
    return CCurber::SaveXML(reapply);
  }
  using CCurber::SaveXML;
  // One element for each save, true if the loop was held. The size alone counts the saves;
  // comparing with std::vector<bool>(n, true) checks the count and the hold together.
  std::vector<bool> heldAtSave;
};

class CurberMenusFixture : public rigvanetest::MachineFactoryFixture {
protected:
  // The fixture owns the file, so it outlives the curber that a test holds in a local variable. A
  // second Build destroys the file of the first, which is why the tests that loop over cases build
  // the curber inside the loop body and let it go at the end of each pass.
  std::unique_ptr<CabCurber> Build(const CurberFileSpec& spec)
  {
    m_file = MakeCurberFile(spec);
    return std::make_unique<CabCurber>(*m_file);
  }
  std::unique_ptr<CXMLMachineFile> m_file;
};

// Three tracks, molds "A" and "B" with "B" current.
CurberFileSpec TwoMolds(CurberFileSpec spec = {})
{
  // The fifth number is the length: 1.2 for A and 1.4 for B. They differ so that a test can tell
  // by the length alone which mold is current. Only the curber record of the given spec is
  // replaced, so this can be laid over LongLinkSpec() and keep its stations and tracks.
  XMLCurber record;
  record.CurrentMold = L"B";
  record.Molds[L"A"] = Mold(L"A", 0.5, 0.2, 0.0, 1.2, 0.45);
  record.Molds[L"B"] = Mold(L"B", 0.9, -0.3, 0.1, 1.4, 0.5);
  spec.curber = record;
  return spec;
}

// Looks at one level only; to search a submenu, pass its children. The result points into the
// given vector, so it is good only until that vector is changed or cleared. Null means no entry
// has that text.
const MenuTree* FindText(const std::vector<MenuTree>& menus, const CString& text)
{
  const auto found = std::find_if(menus.begin(), menus.end(), [&](const MenuTree& m) { return m.text == text; });
  return found == menus.end() ? nullptr : &*found;
}

std::string Narrow(const CString& text)
{
  // The text is copied into the string before the converter's temporary buffer goes at the end of
  // the statement. Narrow strings also print readably when an expectation fails.
  return std::string(CW2A(text.GetString()));
}

} // namespace

TEST_F(CurberMenusFixture, TheMoldSubmenuNumbersItsEntriesAndTheNextMenuStartsPastThem)
{
  struct Case {
    const char* what;
    bool twoMolds;
  };
  for (const Case c : {Case{"molds A and B", true}, Case{"no molds", false}}) {
    SCOPED_TRACE(c.what);
    const auto curber = Build(c.twoMolds ? TwoMolds() : CurberFileSpec{});
    std::vector<MenuTree> menus;
    const int next = curber->GetControlMenuIDs(kFirstId, menus);
    // Read after the menu is built, because the build sets it. The curber may start above the id
    // it was offered, so the ids below are all counted from b and not from kFirstId.
    const int b = curber->ControlMenuBase();
    ASSERT_GE(b, kFirstId);
    const MenuTree* mold = FindText(menus, L"Mold");
    ASSERT_NE(mold, nullptr);
    // The heading only opens the submenu, so it carries no command id of its own.
    EXPECT_EQ(mold->commandId, 0u);
    struct Entry {
      std::string text;
      int id;
      bool ticked;
    };
    // Listed in display order, which is not id order: the two switches come last but hold the
    // lowest ids. If b were 40000, A would be 40002, B 40003, "Add/Edit..." 40004 and the switches
    // 40000 and 40001, so the next menu starts at 40005. Without molds "Add/Edit..." is 40002 and
    // the next menu starts at 40003.
    std::vector<Entry> expected;
    if (c.twoMolds)
      expected = {{"A", b + 2, false}, {"B", b + 3, true}, {"Add/Edit...", b + 4, false}};
    else
      expected = {{"Add/Edit...", b + 2, false}};
    expected.push_back({"Elev 0 Vel 0", b, true});
    expected.push_back({"Steer 0 Vel 0", b + 1, true});
    ASSERT_EQ(mold->children.size(), expected.size());
    // The last child is a switch with a low id, so the largest id has to be searched for and
    // cannot be taken from the end of the list.
    int largest = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(expected[i].text);
      EXPECT_EQ(Narrow(mold->children[i].text), expected[i].text);
      EXPECT_EQ(static_cast<int>(mold->children[i].commandId), expected[i].id);
      EXPECT_EQ(mold->children[i].ticked, expected[i].ticked);
      largest = std::max(largest, expected[i].id);
    }
    // One past the largest id: the next menu's first entry never takes "Add/Edit..."'s id.
    EXPECT_EQ(next, largest + 1);
    EXPECT_EQ(next, b + (c.twoMolds ? 5 : 3));
    // This id moves with the number of molds, so a caller has to ask for it after each build and
    // must not keep an old one.
    EXPECT_EQ(curber->AddEditMenuID(), c.twoMolds ? b + 4 : b + 2);
  }
}

TEST_F(CurberMenusFixture, EachStandStillSwitchChosenTwiceIsRestored)
{
  const auto curber = Build(TwoMolds());
  std::vector<MenuTree> menus;
  curber->GetControlMenuIDs(kFirstId, menus);
  const int b = curber->ControlMenuBase();
  // Turns an id's distance from the base into the switch it controls: 0 is the elevation switch
  // and 1 the steering switch. That is also why 1 - offset below names the other one.
  const auto read = [&](int offset) {
    return offset == 0 ? curber->Elevation0WhenVelocity0() : curber->Steering0WhenVelocity0();
  };
  for (const int offset : {0, 1}) {
    SCOPED_TRACE(offset);
    const bool before = read(offset);
    const bool other = read(1 - offset);
    for (int pass = 1; pass <= 2; ++pass) {
      // A marker that is never dereferenced. Starting from null, the check below would pass even
      // if MenuRequest left the pointer alone; starting from this value, it passes only if
      // MenuRequest clears it.
      CWnd* dialog = reinterpret_cast<CWnd*>(1);
      unsigned result = 0;
      EXPECT_TRUE(curber->MenuRequest(static_cast<unsigned>(b + offset), &dialog, nullptr, 0, result));
      EXPECT_EQ(dialog, nullptr) << "a switch opens no dialog";
      // The first choice flips the switch and the second flips it back, so the loop leaves the
      // curber as it found it and the next offset starts from the loaded state.
      EXPECT_EQ(read(offset), pass == 1 ? !before : before);
    }
    EXPECT_EQ(read(1 - offset), other) << "the other switch is left alone";
  }
  // The tick follows the switch on the next build.
  unsigned result = 0;
  // The loop restored the elevation switch to on, so this single choice turns it off. No place for
  // a dialog is passed, so MenuRequest has to accept a null there for an entry that opens none.
  curber->MenuRequest(static_cast<unsigned>(b), nullptr, nullptr, 0, result);
  // FindText returns the first match, so an entry left over from the first build could be found in
  // place of the new one, with its old tick.
  menus.clear();
  curber->GetControlMenuIDs(kFirstId, menus);
  const MenuTree* mold = FindText(menus, L"Mold");
  ASSERT_NE(mold, nullptr);
  const MenuTree* elev = FindText(mold->children, L"Elev 0 Vel 0");
  ASSERT_NE(elev, nullptr);
  EXPECT_FALSE(elev->ticked);
}

TEST_F(CurberMenusFixture, ChoosingAMoldMakesItCurrentAndSaves)
{
  const auto curber = Build(TwoMolds());
  std::vector<MenuTree> menus;
  curber->GetControlMenuIDs(kFirstId, menus);
  const int b = curber->ControlMenuBase();
  unsigned result = 0;
  CWnd* dialog = nullptr;
  // With two molds, b + 2 is A. B is current in the file, so this is a real change.
  ASSERT_TRUE(curber->MenuRequest(static_cast<unsigned>(b + 2), &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_EQ(curber->CurrentMold(), CString(L"A"));
  EXPECT_DOUBLE_EQ(curber->Mold()->Length(), 1.2);
  // The save belongs to MenuRequest. The end of the request below is accepted but adds no second
  // save, as the count checked at the end of the test shows.
  EXPECT_EQ(curber->heldAtSave.size(), 1u);
  bool save = false;
  EXPECT_TRUE(curber->EndMenuRequest(static_cast<unsigned>(b + 2), 1, save));

  // An id past the menu is not taken, and saves nothing.
  EXPECT_FALSE(curber->MenuRequest(static_cast<unsigned>(b + 40), &dialog, nullptr, 0, result));
  // The last id of this menu is b + 4, so b + 40 belongs to nobody. Both calls have to refuse it.
  EXPECT_FALSE(curber->EndMenuRequest(static_cast<unsigned>(b + 40), 1, save));
  EXPECT_EQ(curber->heldAtSave.size(), 1u);
  EXPECT_EQ(curber->CurrentMold(), CString(L"A"));
}

TEST_F(CurberMenusFixture, TheHandoverEntryIsOnlyOnATotalStationDualCurber)
{
  struct Case {
    const char* what;
    const wchar_t* sensorType;
    SensorMountPoint mount;
    bool entry;
  };
  const Case cases[] = {
      {"total station, dual curber", L"TotalStation", SMP_DUAL_CURBER, true},
      {"total station on the mold", L"TotalStation", SMP_MOLD, false},
      {"pzGPS, dual curber", L"pzGPS", SMP_DUAL_CURBER, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three cases share the stations and tracks of this spec and differ only in sensor type
    // and mount point, so the entry depends on both: changing either one removes it.
    CurberFileSpec spec = LongLinkSpec();
    spec.sensorType = c.sensorType;
    spec.mount = c.mount;
    const auto curber = Build(spec);
    std::vector<MenuTree> control;
    curber->GetControlMenuIDs(kFirstId, control);
    // Checked here so that the zero expected after the tool menu is built shows a reset and not a
    // base that was never set.
    ASSERT_NE(curber->ControlMenuBase(), 0);
    std::vector<MenuTree> tools;
    const int next = curber->GetToolMenuIDs(kFirstId + 100, tools);
    const int b = curber->HandoverMenuID();
    // The id is used up whether or not the entry is shown: the two cases without an entry still
    // have a handover id, and the next menu still starts one past it.
    EXPECT_EQ(next, b + 1);
    EXPECT_EQ(curber->ControlMenuBase(), 0) << "the tool menu forgets the control menu's ids";
    const MenuTree* handover = FindText(tools, L"LPS Handover...");
    EXPECT_EQ(handover != nullptr, c.entry);
    if (handover) {
      EXPECT_EQ(static_cast<int>(handover->commandId), b);
    }
    // And the other way round.
    control.clear();
    // Building either menu zeroes the ids of the other, so ids are good only until the other menu
    // is built. Read them, and send their requests, after the latest build.
    curber->GetControlMenuIDs(kFirstId, control);
    EXPECT_EQ(curber->HandoverMenuID(), 0);
  }
}

// ---- the range pole calibration ----

namespace {

// The order matters, because the expected values are written as bare braces: {0.5, 0.25, -0.75} is
// 0.5 ahead, 0.25 above and 0.75 to the left.
struct Offsets {
  double ahead, above, right;
};

// The wizard of a freshly built dual-calibration submenu; its id.
unsigned OpenWizard(CCurber& curber, int firstId = kFirstId + 300)
{
  MenuTree menu;
  const int next = curber.GetDualCalibrateSubMenus(firstId, menu);
  // The submenu itself takes firstId and its one entry the id after it. From the default start of
  // 40300 the entry is 40301 and the next free id is 40302.
  EXPECT_EQ(next, firstId + 2);
  EXPECT_EQ(menu.children.size(), 1u);
  // A function that returns a value cannot use the ASSERT macros, so the size is tested again here
  // to keep children[0] from being read out of an empty list.
  if (menu.children.size() == 1u) {
    EXPECT_EQ(Narrow(menu.children[0].text), "Range Pole");
    EXPECT_EQ(static_cast<int>(menu.children[0].commandId), firstId + 1);
    EXPECT_EQ(menu.children[0].bitmapId, 13021u);
  }
  CWnd* dialog = nullptr;
  unsigned result = 0;
  EXPECT_TRUE(curber.MenuRequest(static_cast<unsigned>(firstId + 1), &dialog, nullptr, 0, result));
  EXPECT_NE(dialog, nullptr);
  // The dialog handed out is the curber's own wizard. The curber keeps it until EndMenuRequest is
  // called with the id returned here, or until another one is opened.
  EXPECT_EQ(dialog, static_cast<CWnd*>(curber.CalibrationWizard()));
  return static_cast<unsigned>(firstId + 1);
}

} // namespace

TEST_F(CurberMenusFixture, TheRangePoleEntryNeedsBothSensors)
{
  const auto curber = Build(LongLinkSpec({L"B"}));
  // The primary sensor is there, so it is the lack of the second one that leaves the submenu
  // empty.
  ASSERT_NE(curber->PrimarySensor(), nullptr);
  MenuTree menu;
  // The heading still takes its id, so the next free id is kFirstId + 1, where a submenu with the
  // entry would give kFirstId + 2.
  EXPECT_EQ(curber->GetDualCalibrateSubMenus(kFirstId, menu), kFirstId + 1);
  EXPECT_TRUE(menu.children.empty());
}

TEST_F(CurberMenusFixture, TheWizardsPagesFollowTheControlTypeAndTheTracks)
{
  struct PageRow {
    int kind;
    int measurement;
    int picture;
    bool twoDimensional;
    bool skippable;
  };
  struct Case {
    const char* what;
    const wchar_t* control;
    bool fourTracks;
    bool tsGps;
    // In page order: one row for each track, then the page of kind 3, then the heading reference
    // of kind 5. In each row the measurement is the kind less 3, so kind 6 fills measurement 3 and
    // kind 5 fills measurement 2.
    std::vector<PageRow> edges;
    // In order, the expected m_fourTracks, m_thirdTrackRight and m_trackTwoAtRear of the track
    // results page. The first is not the same as HasFourTracks(): "Power Curber 7700" has three
    // tracks here and still expects true.
    std::array<bool, 3> layout;
  };
  const Case cases[] = {
      {"three tracks",
       L"",
       false,
       false,
       {{6, 3, 13082, true, true}, {7, 4, 13082, true, true}, {8, 5, 13082, true, true}, {3, 0, 13077, false, true},
        {5, 2, 13076, true, true}},
       {false, true, false}},
      {"four tracks",
       L"",
       true,
       false,
       {{6, 3, 13108, true, true},
        {7, 4, 13108, true, true},
        {8, 5, 13108, true, true},
        {9, 6, 13108, true, true},
        {3, 0, 13100, false, true},
        {5, 2, 13102, true, true}},
       {true, false, false}},
      {"Power Curber, total station and GPS",
       L"Power Curber",
       false,
       true,
       {{6, 3, 13276, true, true}, {7, 4, 13276, true, true}, {8, 5, 13276, true, true}, {3, 0, 13268, false, true},
        {5, 2, 13267, true, true}},
       {false, true, true}},
      {"Power Curber 7700",
       L"Power Curber 7700",
       false,
       false,
       {{6, 3, 13056, true, true}, {7, 4, 13056, true, true}, {8, 5, 13056, true, true}, {3, 0, 13069, false, true},
        {5, 2, 13073, true, true}},
       {true, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurberFileSpec spec = LongLinkSpec();
    spec.controlType = c.control;
    spec.sensorInput = c.control;
    if (c.tsGps)
      spec.sensorType = L"TotalStation+GPS";
    if (c.fourTracks)
      spec.propulsion = CString(L"4Track");
    const auto curber = Build(spec);
    // Fails here, with a clear cause, if the propulsion was not taken from the spec, and not later
    // as a puzzling page count.
    ASSERT_EQ(curber->HasFourTracks(), c.fourTracks);
    OpenWizard(*curber);
    const std::vector<CPropertyPage*> pages = curber->CalibrationPages();
    // The intro, the edge pages, then the track results and two result pages: 1 + 5 + 3 = 9 with
    // three tracks and 1 + 6 + 3 = 10 with four. This has to stop the test on a mismatch, because
    // the code below indexes the pages by these positions.
    ASSERT_EQ(pages.size(), 1 + c.edges.size() + 3);
    EXPECT_NE(dynamic_cast<CImplementCalibrateIntroDlg*>(pages[0]), nullptr);
    int step = 0;
    for (size_t i = 0; i < c.edges.size(); ++i) {
      SCOPED_TRACE(i);
      auto* page = dynamic_cast<CImplementCalibrateEdgeDlg*>(pages[1 + i]);
      ASSERT_NE(page, nullptr);
      // The last edge row is the heading reference, the only edge page made from the GPS2 class.
      // That class derives from the edge page, so the cast above accepts it too.
      const bool reference = i + 1 == c.edges.size();
      EXPECT_EQ(dynamic_cast<CImplementCalibrateEdgeGPS2Dlg*>(page) != nullptr, reference);
      EXPECT_EQ(page->m_kind, c.edges[i].kind);
      EXPECT_EQ(page->m_measurementIndex, c.edges[i].measurement);
      EXPECT_EQ(page->m_bitmapId, c.edges[i].picture);
      EXPECT_EQ(page->m_twoDimensional, c.edges[i].twoDimensional);
      EXPECT_EQ(page->m_skippable, c.edges[i].skippable);
      // The numbering skips the intro and runs on through the result pages. With three tracks the
      // edges are 1 to 5, the track results 6 and the two results 7 and 8.
      EXPECT_EQ(page->m_pageIndex, ++step);
      EXPECT_EQ(page->m_step, 1);
      EXPECT_EQ(page->m_sheet, curber->CalibrationWizard());
    }
    auto* tracks = dynamic_cast<CImplementCalibrateTrackResultsDlg*>(pages[1 + c.edges.size()]);
    ASSERT_NE(tracks, nullptr);
    // The track results reuse the picture of the first track page.
    EXPECT_EQ(tracks->m_bitmapId, c.edges[0].picture);
    EXPECT_EQ(tracks->m_pageIndex, ++step);
    EXPECT_EQ(tracks->m_fourTracks, c.layout[0]);
    EXPECT_EQ(tracks->m_thirdTrackRight, c.layout[1]);
    EXPECT_EQ(tracks->m_trackTwoAtRear, c.layout[2]);
    for (int r = 0; r < 2; ++r) {
      auto* result = dynamic_cast<CImplementCalibrateResultDlg*>(pages[2 + c.edges.size() + r]);
      ASSERT_NE(result, nullptr);
      // The two results belong to the last two edge pages, kinds 3 and 5, in the same order.
      EXPECT_EQ(result->m_kind, r == 0 ? 3 : 5);
      EXPECT_EQ(result->m_pageIndex, ++step);
    }
    // A page and its sheet each have their own help flag, so the pages are checked here and the
    // sheet below.
    for (CPropertyPage* page : pages)
      EXPECT_EQ(page->m_psp.dwFlags & PSP_HASHELP, 0u);
    CImplementCalibrateWizard* wizard = curber->CalibrationWizard();
    EXPECT_TRUE(wizard->IsWizard());
    EXPECT_NE(wizard->m_psh.dwFlags & PSH_NOAPPLYNOW, 0u);
    EXPECT_EQ(wizard->m_psh.dwFlags & PSH_HASHELP, 0u);
    EXPECT_EQ(wizard->GetPageCount(), static_cast<int>(pages.size()));
  }
}

// Next and Back in the shown wizard go one page at a time, so every track, the mold's edge, the
// heading reference and each result page are offered in turn.
TEST_F(CurberMenusFixture, TheWizardsNextAndBackVisitEveryPageInTurn)
{
  // This test creates real windows, so the display has to be in place before the first one.
  platform::gui::UseHeadlessDisplay(1024, 768);
  for (const bool fourTracks : {false, true}) {
    SCOPED_TRACE(fourTracks ? "four tracks" : "three tracks");
    CurberFileSpec spec = LongLinkSpec();
    if (fourTracks)
      spec.propulsion = CString(L"4Track");
    const auto curber = Build(spec);
    const unsigned id = OpenWizard(*curber);
    CImplementCalibrateWizard* wizard = curber->CalibrationWizard();
    ASSERT_NE(wizard, nullptr);
    // Nothing is observed: the pages' order is what is looked at.
    wizard->m_sensor1 = wizard->m_sensor2 = nullptr;
    // Created modeless, because a modal wizard would run its own loop and not return until closed.
    // The test pumps the messages itself and can look at the wizard between clicks.
    ASSERT_TRUE(wizard->Create(nullptr));
    wizard->ShowWindow(SW_SHOW);
    dlgtest::Pump();
    const int last = wizard->GetPageCount() - 1;
    const auto press = [&](int button) {
      dlgtest::Click(::GetDlgItem(wizard->m_hWnd, button), 5, 5);
      dlgtest::Pump();
    };
    // With three tracks the last index is 8: eight presses of Next visit 1 to 8, then eight of
    // Back visit 7 down to 0. Four tracks add one page each way. The test stops at the first wrong
    // page, since all later indexes would be off as well.
    for (int page = 1; page <= last; ++page) {
      press(ID_WIZNEXT);
      ASSERT_EQ(wizard->GetActiveIndex(), page);
    }
    for (int page = last - 1; page >= 0; --page) {
      press(ID_WIZBACK);
      ASSERT_EQ(wizard->GetActiveIndex(), page);
    }
    // Its window goes first, as a wizard run in its own loop has gone when the menu hears its end.
    wizard->DestroyWindow();
    dlgtest::Pump();
    bool save = false;
    EXPECT_TRUE(curber->EndMenuRequest(id, IDCANCEL, save));
    dlgtest::Pump();
  }
}

TEST_F(CurberMenusFixture, TheWizardIsGivenTheSensorsMoldLegAndTrackOffsets)
{
  const auto curber = Build(TwoMolds(LongLinkSpec()));
  // The arguments are above, ahead, right, while the wizard's offsets are ahead, above, right. So
  // 0.25, 0.5, -0.75 has to arrive as {0.5, 0.25, -0.75}; the values differ so that a swapped pair
  // shows.
  curber->Mold()->ChangeSensorOffset(0.25, 0.5, -0.75);
  curber->Leg()->ChangeSensorOffset(1.25, -2.0, 0.5);
  OpenWizard(*curber);
  CImplementCalibrateWizard& wizard = *curber->CalibrationWizard();
  EXPECT_EQ(wizard.m_sensor1, curber->PrimarySensor());
  EXPECT_EQ(wizard.m_sensor2, curber->SecondaryPositionSensor());
  EXPECT_EQ(wizard.m_mode, implcal_SingleEdge);
  EXPECT_DOUBLE_EQ(wizard.m_width, 1.4) << "the current mold's length";
  const auto expect = [](const ImplementOffsets& got, Offsets want) {
    EXPECT_DOUBLE_EQ(got.ahead, want.ahead);
    EXPECT_DOUBLE_EQ(got.above, want.above);
    EXPECT_DOUBLE_EQ(got.right, want.right);
  };
  expect(wizard.m_offsets[implcal_LeftSensor], {0.5, 0.25, -0.75});
  expect(wizard.m_offsets[implcal_RightSensor], {-2.0, 1.25, 0.5});
  // Front left, then the right leg (the front right of three tracks), then rear left; no fourth.
  const C3Track& tracks = *curber->ThreeTrack();
  EXPECT_DOUBLE_EQ(wizard.m_offsets[implcal_Track1Offset].ahead, tracks.FrontLeftLeg().ahead);
  EXPECT_DOUBLE_EQ(wizard.m_offsets[implcal_Track1Offset].right, tracks.FrontLeftLeg().right);
  EXPECT_DOUBLE_EQ(wizard.m_offsets[implcal_Track2Offset].ahead, tracks.RightLeg().ahead);
  EXPECT_DOUBLE_EQ(wizard.m_offsets[implcal_Track3Offset].right, tracks.RearLeftLeg().right);
  // GEO_UNSET marks an offset with no value. With three tracks the fourth slot keeps it.
  EXPECT_EQ(wizard.m_offsets[implcal_Track4Offset].ahead, GEO_UNSET);
}

TEST_F(CurberMenusFixture, AFinishedWizardMovesMoldLegAndTheTracksItMeasured)
{
  struct Case {
    const char* what;
    // What the closed dialog returned. A modeless wizard is ended with 1 (IDOK), a modal one
    // returns ID_WIZFINISH, and both have to apply the offsets; 2 is IDCANCEL.
    int result;
    bool applied;
  };
  for (const Case c : {Case{"finished", 1, true}, Case{"finished as a modal wizard", ID_WIZFINISH, true},
                       Case{"cancelled", 2, false}}) {
    SCOPED_TRACE(c.what);
    const auto curber = Build(TwoMolds(LongLinkSpec()));
    const double moldAhead = curber->Mold()->SensorOffsetAhead();
    const double legAbove = curber->Leg()->SensorOffsetAbove();
    const C3Track::Leg frontLeft = curber->ThreeTrack()->FrontLeftLeg();
    const C3Track::Leg right = curber->ThreeTrack()->RightLeg();
    const C3Track::Leg rearLeft = curber->ThreeTrack()->RearLeftLeg();
    const unsigned id = OpenWizard(*curber);
    // This reference dies with the wizard in EndMenuRequest, so nothing below that call may use
    // it.
    CImplementCalibrateWizard& wizard = *curber->CalibrationWizard();
    wizard.m_offsets[implcal_LeftSensor] = {0.125, 0.375, -0.25};
    wizard.m_offsets[implcal_RightSensor] = {-1.5, 0.625, 0.75};
    // For a track only ahead and right are taken over, so above stays unset.
    wizard.m_offsets[implcal_Track1Offset] = {3.25, GEO_UNSET, -1.25};
    // The right leg was left empty in the wizard.
    wizard.m_offsets[implcal_Track2Offset] = {GEO_UNSET, GEO_UNSET, 9.0};
    wizard.m_offsets[implcal_Track3Offset] = {-3.5, GEO_UNSET, -1.125};
    bool save = false;
    EXPECT_TRUE(curber->EndMenuRequest(id, c.result, save));

    EXPECT_EQ(curber->CalibrationWizard(), nullptr);
    EXPECT_TRUE(curber->CalibrationPages().empty()) << "the wizard's pages go with it";
    // Mold, leg and tracks are changed together and written by one save. A cancel writes nothing.
    EXPECT_EQ(curber->heldAtSave.size(), c.applied ? 1u : 0u);
    if (c.applied) {
      EXPECT_DOUBLE_EQ(curber->Mold()->SensorOffsetAhead(), 0.125);
      EXPECT_DOUBLE_EQ(curber->Mold()->SensorOffsetAbove(), 0.375);
      EXPECT_DOUBLE_EQ(curber->Mold()->SensorOffsetRight(), -0.25);
      EXPECT_DOUBLE_EQ(curber->Leg()->SensorOffsetAhead(), -1.5);
      EXPECT_DOUBLE_EQ(curber->Leg()->SensorOffsetAbove(), 0.625);
      EXPECT_DOUBLE_EQ(curber->Leg()->SensorOffsetRight(), 0.75);
      EXPECT_DOUBLE_EQ(curber->ThreeTrack()->FrontLeftLeg().ahead, 3.25);
      EXPECT_DOUBLE_EQ(curber->ThreeTrack()->FrontLeftLeg().right, -1.25);
      EXPECT_DOUBLE_EQ(curber->ThreeTrack()->RearLeftLeg().ahead, -3.5);
      EXPECT_DOUBLE_EQ(curber->ThreeTrack()->RearLeftLeg().right, -1.125);
    } else {
      EXPECT_DOUBLE_EQ(curber->Mold()->SensorOffsetAhead(), moldAhead);
      EXPECT_DOUBLE_EQ(curber->Leg()->SensorOffsetAbove(), legAbove);
      EXPECT_DOUBLE_EQ(curber->ThreeTrack()->FrontLeftLeg().ahead, frontLeft.ahead);
      EXPECT_DOUBLE_EQ(curber->ThreeTrack()->RearLeftLeg().right, rearLeft.right);
    }
    // The empty leg keeps its offsets either way.
    EXPECT_DOUBLE_EQ(curber->ThreeTrack()->RightLeg().ahead, right.ahead);
    EXPECT_DOUBLE_EQ(curber->ThreeTrack()->RightLeg().right, right.right);
  }
}

TEST_F(CurberMenusFixture, OnFourTracksTheWizardsFourTrackOffsetsGoToTheirLegs)
{
  CurberFileSpec spec = LongLinkSpec();
  spec.propulsion = CString(L"4Track");
  const auto curber = Build(spec);
  ASSERT_NE(curber->FourTrack(), nullptr);
  const C4Track::Leg frontRight = curber->FourTrack()->FrontRightLeg();
  const unsigned id = OpenWizard(*curber);
  CImplementCalibrateWizard& wizard = *curber->CalibrationWizard();
  // With four tracks the fourth slot holds the rear right leg. The others are front left, front
  // right and rear left, in that order.
  EXPECT_DOUBLE_EQ(wizard.m_offsets[implcal_Track4Offset].ahead, curber->FourTrack()->RearRightLeg().ahead);
  wizard.m_offsets[implcal_Track1Offset] = {2.25, GEO_UNSET, -1.5};
  wizard.m_offsets[implcal_Track2Offset] = {GEO_UNSET, GEO_UNSET, 4.0};
  wizard.m_offsets[implcal_Track3Offset] = {-2.75, GEO_UNSET, -1.25};
  wizard.m_offsets[implcal_Track4Offset] = {-2.5, GEO_UNSET, 1.75};
  bool save = false;
  ASSERT_TRUE(curber->EndMenuRequest(id, 1, save));
  const C4Track& tracks = *curber->FourTrack();
  EXPECT_DOUBLE_EQ(tracks.FrontLeftLeg().ahead, 2.25);
  EXPECT_DOUBLE_EQ(tracks.FrontLeftLeg().right, -1.5);
  EXPECT_DOUBLE_EQ(tracks.FrontRightLeg().ahead, frontRight.ahead) << "left empty in the wizard";
  EXPECT_DOUBLE_EQ(tracks.FrontRightLeg().right, frontRight.right);
  EXPECT_DOUBLE_EQ(tracks.RearLeftLeg().ahead, -2.75);
  EXPECT_DOUBLE_EQ(tracks.RearLeftLeg().right, -1.25);
  EXPECT_DOUBLE_EQ(tracks.RearRightLeg().ahead, -2.5);
  EXPECT_DOUBLE_EQ(tracks.RearRightLeg().right, 1.75);
}

TEST_F(CurberMenusFixture, AShownWizardIsReplacedOrCancelledWithItsPages)
{
  platform::gui::UseHeadlessDisplay(1024, 768);
  const auto curber = Build(LongLinkSpec());
  // Both passes use one curber. The first leaves its second wizard open without a window, so the
  // OpenWizard of the next pass has to replace that one as well.
  for (const bool reopen : {true, false}) {
    SCOPED_TRACE(reopen);
    const unsigned id = OpenWizard(*curber);
    CImplementCalibrateWizard* wizard = curber->CalibrationWizard();
    ASSERT_TRUE(wizard->Create(nullptr));
    dlgtest::Pump();
    ASSERT_NE(wizard->GetSafeHwnd(), nullptr);
    if (reopen) {
      OpenWizard(*curber);
      EXPECT_NE(curber->CalibrationWizard(), nullptr);
      // Nine is one full set for three tracks; pages left over from the first wizard would raise
      // the count.
      EXPECT_EQ(curber->CalibrationPages().size(), 9u) << "the first wizard's pages are gone";
      // The first wizard had a window, so the lack of one shows that this is the new wizard.
      // Comparing addresses would not do, since a new object may be given the address of the
      // deleted one.
      EXPECT_EQ(curber->CalibrationWizard()->GetSafeHwnd(), nullptr);
    } else {
      bool save = false;
      // Unlike the paging test, the window still exists here, so ending the request has to take
      // down a wizard that is on screen.
      EXPECT_TRUE(curber->EndMenuRequest(id, IDCANCEL, save));
      EXPECT_EQ(curber->CalibrationWizard(), nullptr);
      EXPECT_TRUE(curber->CalibrationPages().empty());
    }
    dlgtest::Pump();
  }
}

// ---- the hand-over ----

namespace {

// Builds the tool menu first, since only that build sets the handover id. Returns the id for the
// matching EndMenuRequest.
unsigned OpenHandover(CCurber& curber)
{
  std::vector<MenuTree> menus;
  curber.GetToolMenuIDs(kFirstId + 200, menus);
  const auto id = static_cast<unsigned>(curber.HandoverMenuID());
  CWnd* dialog = nullptr;
  unsigned result = 0;
  EXPECT_TRUE(curber.MenuRequest(id, &dialog, nullptr, 0, result));
  EXPECT_NE(dialog, nullptr);
  EXPECT_EQ(dialog, static_cast<CWnd*>(curber.HandoverDialog()));
  return id;
}

} // namespace

TEST_F(CurberMenusFixture, AHandoverTakesTheChosenStationsUnderTheHeldLoopAndTellsTheWindowsOnce)
{
  struct Case {
    const char* what;
    // Null means that no new station was chosen on that side.
    const wchar_t* newFront;
    const wchar_t* newRear;
    // The result decides only about the rates. In "new rear, cancelled" station A still becomes
    // the rear one and is saved, but the 7.0 is dropped and the left rate stays 3.5.
    int result;
    double rate; // the dialog's first rate when it closes
    const wchar_t* front;
    const wchar_t* rear;
    double leftRate;
    // A changed station or an accepted new rate costs one save. Choosing the station that is
    // already in place counts as no change and saves nothing.
    size_t saves;
  };
  // B front, C rear, A spare; the rates are 3.5 and 4.5.
  const Case cases[] = {
      {"new front", L"A", nullptr, 1, 7.0, L"A", L"C", 7.0, 1},
      {"new rear, cancelled", nullptr, L"A", 2, 7.0, L"B", L"A", 3.5, 1},
      {"a rate only", nullptr, nullptr, 1, 7.0, L"B", L"C", 7.0, 1},
      {"nothing", nullptr, nullptr, 1, 3.5, L"B", L"C", 3.5, 0},
      {"the same front again", L"B", nullptr, 2, 3.5, L"B", L"C", 3.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto curber = Build(LongLinkSpec());
    rigvanetest::MachineWindows windows;
    CWnd* window = windows.Make();
    curber->Attach(window);
    mc::CLPS* a = curber->Stations().at(L"A");
    mc::CLPS* b = curber->Stations().at(L"B");
    mc::CLPS* st = curber->Stations().at(L"C");
    // The two offsets differ, so the one found on A afterwards tells whose place it took: 0.125
    // from B in front, 0.25 from C at the rear.
    b->SetElevationOffset(0.125);
    st->SetElevationOffset(0.25);
    const unsigned id = OpenHandover(*curber);
    CLPSHandoverLRBtDlg& dialog = *curber->HandoverDialog();
    EXPECT_DOUBLE_EQ(dialog.m_firstTransitionDistance, 3.5);
    EXPECT_DOUBLE_EQ(dialog.m_secondTransitionDistance, 4.5);
    const auto station = [&](const wchar_t* name) { return name ? curber->Stations().at(name) : nullptr; };
    dialog.m_newFirst = station(c.newFront);
    dialog.m_newSecond = station(c.newRear);
    dialog.m_firstTransitionDistance = c.rate;
    bool save = false;
    EXPECT_TRUE(curber->EndMenuRequest(id, c.result, save));

    EXPECT_EQ(curber->HandoverDialog(), nullptr);
    EXPECT_FALSE(curber->ControlLoopInhibited());
    EXPECT_EQ(curber->heldAtSave, std::vector<bool>(c.saves, true)) << "saved with the control loop held";
    ASSERT_NE(curber->FrontStation(), nullptr);
    ASSERT_NE(curber->RearStation(), nullptr);
    EXPECT_EQ(Narrow(curber->FrontStation()->Name()), Narrow(c.front));
    EXPECT_EQ(Narrow(curber->RearStation()->Name()), Narrow(c.rear));
    EXPECT_EQ(Narrow(curber->PrimaryStationName()), Narrow(c.front));
    EXPECT_EQ(Narrow(curber->SecondaryStationName()), Narrow(c.rear));
    EXPECT_EQ(curber->PrimarySensor(), static_cast<CPositionSensor*>(curber->FrontStation()));
    EXPECT_EQ(curber->SecondaryPositionSensor(), static_cast<CPositionSensor*>(curber->RearStation()));
    EXPECT_DOUBLE_EQ(curber->LeftTransitionRate(), c.leftRate);
    EXPECT_DOUBLE_EQ(curber->RightTransitionRate(), 4.5);
    // Naming B again is not a switch, because B is already in front. The CString is needed to
    // compare the text; two wchar_t pointers would compare as addresses.
    const bool switched = (c.newFront && CString(c.newFront) != L"B") || c.newRear;
    if (c.newFront && switched) {
      EXPECT_DOUBLE_EQ(a->AdditionalElevationOffset(), 0.125) << "the new station takes the old one's offset";
      EXPECT_EQ(a->MountPosition(), 10);
    }
    if (c.newRear) {
      EXPECT_DOUBLE_EQ(a->AdditionalElevationOffset(), 0.25);
      EXPECT_EQ(a->MountPosition(), 3);
    }
    windows.Pump();
    // The message is counted only after the pump has delivered it. A switch sends exactly one; a
    // changed rate is saved but sends none.
    EXPECT_EQ(windows.Count(window, MM_SENSORS_CHANGED), switched ? 1u : 0u);
    // Detached while the window still exists, since the windows are destroyed before the curber at
    // the end of each pass.
    curber->Detach(window);
  }
}

TEST_F(CurberMenusFixture, TheHandoverWaitsForTheEventThreadsPassWithTheLoopHeld)
{
  const auto curber = Build(LongLinkSpec());
  mc::CLPS* a = curber->Stations().at(L"A");
  const unsigned id = OpenHandover(*curber);
  curber->HandoverDialog()->m_newFirst = a;

  // A pass of the event thread is under way: it holds the pass lock until told to finish.
  std::mutex m;
  std::condition_variable cv;
  bool held = false;
  bool finish = false;
  std::thread pass([&] {
    CSingleLock lock(&curber->EventProcessingLock(), TRUE);
    std::unique_lock hold(m);
    // Set only after the pass lock is taken, so once the main thread sees it the lock is surely
    // held. Waiting on the condition variable releases m but not the pass lock.
    held = true;
    cv.notify_all();
    cv.wait(hold, [&] { return finish; });
  });
  {
    std::unique_lock hold(m);
    cv.wait(hold, [&] { return held; });
  }
  std::atomic<bool> ended{false};
  std::thread ui([&] {
    bool save = false;
    curber->EndMenuRequest(id, 1, save);
    ended = true;
  });
  // The loop is held at once; the stations wait for the pass.
  while (!curber->ControlLoopInhibited() && !ended)
    std::this_thread::yield();
  // The loop above also stops on ended, so a hand-over that did not wait fails here and does not
  // leave the test spinning for ever.
  EXPECT_FALSE(ended.load());
  EXPECT_TRUE(curber->heldAtSave.empty());
  {
    // The flag is changed under m because the waiting thread tests it under m. Without that, the
    // notification could fall between its test and its wait and be lost.
    std::lock_guard hold(m);
    finish = true;
  }
  cv.notify_all();
  pass.join();
  // Joined after the pass, because the hand-over can finish only once the pass has let go of its
  // lock. The checks below then read what both threads left behind.
  ui.join();
  EXPECT_EQ(curber->FrontStation(), static_cast<CTotalStation*>(a));
  EXPECT_EQ(curber->heldAtSave, std::vector<bool>{true});
  EXPECT_FALSE(curber->ControlLoopInhibited());
}

TEST_F(CurberMenusFixture, AddEditOpensTheMoldsEditorOnACopyWhoseMoldsReplaceTheCurbersWhenItEnds)
{
  const auto curber = Build(TwoMolds());
  std::vector<MenuTree> menus;
  curber->GetControlMenuIDs(kFirstId, menus);
  const unsigned addEdit = static_cast<unsigned>(curber->AddEditMenuID());
  ASSERT_NE(addEdit, 0u);
  unsigned result = 0;
  CWnd* dialog = nullptr;
  ASSERT_TRUE(curber->MenuRequest(addEdit, &dialog, nullptr, 0, result));
  CCurberMoldsEditDlg* editor = curber->MoldsEditDialog();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(dialog, editor) << "the editor is the dialog to show";
  curber_molds::MoldTable shown;
  editor->GetMolds(shown);
  EXPECT_EQ(shown, curber->Molds()) << "the editor starts on the curber's molds";
  EXPECT_TRUE(curber->heldAtSave.empty()) << "opening saves nothing";

  // What the editor ends with (A edited, B gone, C new) replaces the curber's molds and is saved.
  curber_molds::MoldTable edited = {{L"A", Mold(L"A", -0.4, 0.2, 0.0, 1.5, 0.45)},
                                    {L"C", Mold(L"C", 0.0, 0.1, 0.1, 1.0, 2e-308)}};
  // The table has lost B, so the name given with it has no mold there. The curber still has to end
  // up with exactly this table.
  editor->SetMolds(edited, L"B");
  bool save = false;
  EXPECT_TRUE(curber->EndMenuRequest(addEdit, 1, save));
  EXPECT_EQ(curber->Molds(), edited);
  EXPECT_EQ(curber->MoldsEditDialog(), nullptr) << "the editor is gone";
  EXPECT_EQ(curber->heldAtSave.size(), 1u);
  // What the save writes (the fixture's curber has no file path to write to).
  curber->BuildXML(*m_file);
  XMLCurber record;
  ASSERT_TRUE(m_file->ExtractRecord(record, 0));
  // Compared exactly, 2e-308 included. That is below the smallest normal double, about 2.2e-308,
  // and some text conversions report such a number as out of range, so writing and reading both
  // have to keep it.
  EXPECT_EQ(record.Molds, edited);

  // An end without an editor open changes nothing and saves nothing.
  EXPECT_TRUE(curber->EndMenuRequest(addEdit, 1, save));
  EXPECT_EQ(curber->heldAtSave.size(), 1u);
  EXPECT_EQ(curber->Molds(), edited);
}
