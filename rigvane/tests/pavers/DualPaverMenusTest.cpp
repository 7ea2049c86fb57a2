// The dual paver in the cab: the hand-over entry of the tool menu, the reserved working-window
// id, the dual-calibration entries, the display-text choices of the context menus with their ids
// and ticks, the toggles and the texts they add to the screen.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/mc/LPS.h"
#include "dovrel/sensor/MenuTree.h"
#include "rigvane/handover/LPSHandoverDlg.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/tests/handover/TestStation.h"
#include "rigvane/dialogs/WorkingWindowsDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace dual_paver_menus_test {

using namespace pavertest;

// The display-text flags take the four neighbouring bits 24 to 27. In the toggle test the menu
// entry at offset 0 from the context menu's base switches this bit and the entry at offset 3
// switches bit 27, so the entries' order and the bits must change together.
constexpr DWORD kDesignSlopeBit = 1u << 24;
constexpr DWORD kInsertDistanceBit = 1u << 27;
// Each menu builder gets this as its first id and returns the next free one. The tests compare ids
// as offsets from what a builder reports, so the number of entries the base menu adds does not
// matter to them.
constexpr int kFirstId = 40000;

CString DisplayText()
{
  CString text;
  text.LoadString(13661);
  return text;
}

// The children the paver put under the context menu's "Display text" entry: those numbered from
// the base menu's result `base` on (the base's own come before).
std::vector<MenuTree> DisplayChildren(const std::vector<MenuTree>& menus, int base)
{
  const CString label = DisplayText();
  std::vector<MenuTree> own;
  bool found = false;
  for (const MenuTree& item : menus) {
    if (item.text != label)
      continue;
    found = true;
    // A child below the base belongs to the base menu. With a base of 40012, a child numbered
    // 40010 is skipped, while 40012 and 40015 are kept.
    for (const MenuTree& child : item.children)
      if (static_cast<int>(child.commandId) >= base)
        own.push_back(child);
  }
  // An entry without children of the paver's own and a missing entry both give an empty list, so a
  // missing one is reported here rather than passing for "nothing offered".
  EXPECT_TRUE(found) << "no display-text entry";
  return own;
}

// P and S are named as the active stations, which leaves A as the spare a side can be handed over
// to. The mount is a parameter because the second side takes a new station on dual sensors only.
MadePaver TervascPaver(SensorMountPoint mount = SMP_DUAL_SENSORS)
{
  PaverFileSpec spec;
  spec.mount = mount;
  spec.sensorFamily = L"TotalStation";
  spec.positionInput = L"Dostrel-SLR4";
  spec.stations = {{L"P"}, {L"S"}, {L"A"}};
  spec.hasTervasc = true;
  spec.tervasc.PrimaryLPSName = L"P";
  spec.tervasc.SecondaryLPSName = L"S";
  return MakePaverFromFile(spec);
}

// A station with a radio on the channel the test gives it.
class RadioStation : public handovertest::TestStation {
public:
  RadioStation(const wchar_t* name, CXMLMachineFile& file, int channel, bool inUse)
      : handovertest::TestStation(name, file)
  {
    SetChannel(channel);
    SetInUse(inUse);
  }
  // The grouping test counts one radio entry per station, so each of these stations has to report
  // a radio.
  bool HasRadio() override { return true; }
};

// The four stations sit on channels 1 to 4. A standby that is not in use stays out of the group
// and keeps its radio entry at the top level, so the grouped and top-level entries add up to four
// in each case: 4 + 0, 3 + 1 and 2 + 2. One standby in use is enough for the hand-over entry.
TEST(DualPaverMenus, RadioEntriesAreGroupedBySideAndChannel)
{
  struct Case {
    const char* label;
    bool leftStandbyInUse, rightStandbyInUse;
    std::vector<const wchar_t*> grouped; // in menu order
    size_t leftAtTop;                     // radio entries left at the top level
    bool handover;
  };
  const Case cases[] = {
      {"both standbys in use", true, true,
       {L"Primary Left (Channel 1)", L"Secondary Left (Channel 2)", L"Primary Right (Channel 3)",
        L"Secondary Right (Channel 4)"},
       0, true},
      {"left standby not in use", false, true,
       {L"Primary Left (Channel 1)", L"Primary Right (Channel 3)", L"Secondary Right (Channel 4)"}, 1, true},
      {"no standby in use", false, false, {L"Primary Left (Channel 1)", L"Primary Right (Channel 3)"}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto made = MakePaverFromFile(PaverFileSpec{});
    TestPaver& paver = *made.paver;
    CXMLMachineFile& file = *made.file;
    auto* left = new RadioStation(L"L", file, 1, true);
    auto* leftStandby = new RadioStation(L"LS", file, 2, c.leftStandbyInUse);
    auto* right = new RadioStation(L"R", file, 3, true);
    auto* rightStandby = new RadioStation(L"RS", file, 4, c.rightStandbyInUse);
    paver.UseAllStations(left, leftStandby, right, rightStandby);
    std::vector<MenuTree> menus;
    const int next = paver.GetToolMenuIDs(kFirstId, menus);
    const int n = paver.LPSHandoverMenuId();
    // The hand-over id is taken even when its entry is not shown, as in the last case, so the ids
    // that follow do not shift with the standbys.
    EXPECT_EQ(next, n + 1);
    CString groupLabel;
    groupLabel.LoadString(13275);
    // The group is searched for by its text, so the search needs a label even when the string
    // table gives none.
    if (groupLabel.IsEmpty())
      groupLabel = L"Configure LPS Radio";
    const MenuTree* group = nullptr;
    size_t handovers = 0, atTop = 0;
    CString radioLabel;
    radioLabel.LoadString(15181);
    for (const MenuTree& item : menus) {
      if (item.text == groupLabel)
        group = &item;
      // Counting instead of setting a flag makes a doubled hand-over entry fail as well as a
      // missing one.
      if (static_cast<int>(item.commandId) == n)
        ++handovers;
      // An item with id 0 carries no command, so it is not counted as a station's entry even if
      // its text matches.
      if (item.commandId != 0 && item.text == radioLabel)
        ++atTop;
    }
    // The children are read through this pointer next, so a missing group has to end the test
    // here.
    ASSERT_NE(group, nullptr);
    std::vector<CString> labels;
    std::vector<UINT> ids;
    for (const MenuTree& child : group->children) {
      labels.push_back(child.text);
      ids.push_back(child.commandId);
      EXPECT_NE(child.commandId, 0u) << "a grouped entry keeps the station's own id";
    }
    ASSERT_EQ(labels.size(), c.grouped.size());
    for (size_t i = 0; i < labels.size(); ++i)
      EXPECT_EQ(labels[i], CString(c.grouped[i])) << i;
    // The ids were given out in the order left, left standby, right, right standby. Grouping moves
    // the entries without numbering them again, so they still rise from the first to the last.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << "stations are listed in the order they were asked";
    EXPECT_EQ(atTop, c.leftAtTop);
    EXPECT_EQ(handovers, c.handover ? 1u : 0u);
  }
}

// Offset 0 is the design slope text and offset 3 the insertion text. Of the sources listed only 1
// offers the slope, the insertion text appears only once there are insert points, and source 9
// does not offer it even then.
TEST(DualPaverMenus, ContextMenuOffersTheSourcesDisplayTexts)
{
  struct Case {
    int source;
    bool inserts;
    std::vector<int> offsets; // ids of the children, from the base menu's result
  };
  // No side does thickness control in the default mode: only the slope and insertion texts.
  const Case cases[] = {
      {1, false, {0}}, {1, true, {0, 3}}, {0, false, {}}, {0, true, {3}}, {4, true, {3}},
      {8, true, {3}},  {9, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.source << (c.inserts ? " with inserts" : ""));
    auto made = MakePaverFromFile(PaverFileSpec{});
    TestPaver& paver = *made.paver;
    if (c.inserts)
      paver.SetInsertPoints({{10.0, 1}});
    std::vector<MenuTree> menus;
    const int next = paver.GetContextMenuIDs(static_cast<ContextSource>(c.source), kFirstId, menus);
    const int b = paver.ContextMenuBase();
    // The base reads 0 when another menu was built last, and the offsets worked out from it below
    // would then mean nothing.
    ASSERT_NE(b, 0);
    std::vector<int> offsets;
    for (const MenuTree& child : DisplayChildren(menus, b)) {
      offsets.push_back(static_cast<int>(child.commandId) - b);
      EXPECT_FALSE(child.ticked);
      EXPECT_TRUE(child.children.empty());
    }
    EXPECT_EQ(offsets, c.offsets);
    // Offsets are fixed places and not a running count, so a gap still uses up ids: with {0, 3}
    // the next free id is b + 4, with {0} it is b + 1. With nothing offered the base id itself is
    // still taken, which also gives b + 1.
    const int largest = c.offsets.empty() ? b : b + c.offsets.back();
    EXPECT_EQ(next, largest + 1);
  }
}

TEST(DualPaverMenus, DisplayTextToggleTwiceRestoresTheFlagAndTicks)
{
  auto made = MakePaverFromFile(PaverFileSpec{});
  TestPaver& paver = *made.paver;
  paver.SetInsertPoints({{10.0, 1}});
  const auto source = static_cast<ContextSource>(1);
  // The whole word is kept, not just the two bits, so that the final comparison also shows that
  // the toggles left the other flags alone.
  const DWORD before = *paver.GetContextMenuFlags(source);
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    std::vector<MenuTree> menus;
    paver.GetContextMenuIDs(source, kFirstId, menus);
    // The base is read again on each pass because it belongs to the menu just built.
    const int b = paver.ContextMenuBase();
    CWnd* dialog = reinterpret_cast<CWnd*>(1);
    unsigned result = 0;
    // Offset 3 is toggled before offset 0, and the layout change is checked between them, so it is
    // the first request alone that must have reported it.
    EXPECT_TRUE(paver.MenuRequest(static_cast<unsigned>(b + 3), &dialog, nullptr, 0, result));
    EXPECT_TRUE(paver.ViewLayoutChangedAfterRequest());
    EXPECT_TRUE(paver.MenuRequest(static_cast<unsigned>(b), &dialog, nullptr, 0, result));
    const DWORD flags = *paver.GetContextMenuFlags(source);
    const bool on = pass == 1;
    EXPECT_EQ((flags & kInsertDistanceBit) != 0, on);
    EXPECT_EQ((flags & kDesignSlopeBit) != 0, on);
    // The next menu ticks what is shown.
    menus.clear();
    paver.GetContextMenuIDs(source, kFirstId, menus);
    const std::vector<MenuTree> own = DisplayChildren(menus, paver.ContextMenuBase());
    EXPECT_EQ(own.size(), 2u);
    for (const MenuTree& child : own)
      EXPECT_EQ(child.ticked, on);
  }
  EXPECT_EQ(*paver.GetContextMenuFlags(source), before);
  // Two passes with two toggles each make four saves.
  EXPECT_EQ(paver.heldAtSave.size(), 4u) << "every toggle saves the machine file";
  // An id past the four is not the paver's.
  std::vector<MenuTree> menus;
  // The menu is built again so that the base is current. The four ids run from b to b + 3, which
  // makes b + 4 the first one the paver must refuse.
  paver.GetContextMenuIDs(source, kFirstId, menus);
  unsigned result = 0;
  EXPECT_FALSE(paver.MenuRequest(static_cast<unsigned>(paver.ContextMenuBase() + 4), nullptr, nullptr, 0, result));
}

TEST(DualPaverMenus, MachineTextPutsDesignSlopeFirstAndSideTextsLast)
{
  auto made = MakePaverFromFile(PaverFileSpec{});
  TestPaver& paver = *made.paver;
  for (int source : {0, 1, 2}) {
    SCOPED_TRACE(source);
    const auto area = static_cast<ContextSource>(source);
    std::vector<CString*> plain;
    // The base's own lines are taken before a flag is set. They are compared by pointer later, so
    // the same string objects have to come back, not just equal texts.
    paver.GetMachineText(plain, area);
    *paver.GetContextMenuFlags(static_cast<ContextSource>(1)) |= kDesignSlopeBit;
    *paver.GetContextMenuFlags(area) |= (1u << 25) | (1u << 26) | kInsertDistanceBit;
    std::vector<CString*> lines;
    paver.GetMachineText(lines, area);
    // The slope bit is set in source 1's flags on each round, yet only source 1 gets the line in
    // front. For sources 0 and 2 the base's lines must start at index 0.
    const size_t head = source == 1 ? 1 : 0;
    // With four base lines, source 1 would have 1 + 4 + 3 = 8 lines and the others 7. The size is
    // asserted because the indexes below count from both ends of the list.
    ASSERT_EQ(lines.size(), plain.size() + head + 3);
    for (size_t i = 0; i < plain.size(); ++i)
      EXPECT_EQ(lines[head + i], plain[i]);
    // The three side texts are distinct lines after the base's, in bit order.
    EXPECT_NE(lines[lines.size() - 3], lines[lines.size() - 2]);
    EXPECT_NE(lines[lines.size() - 2], lines[lines.size() - 1]);
    if (source == 1) {
      EXPECT_NE(lines[0], lines.back());
    }
    *paver.GetContextMenuFlags(static_cast<ContextSource>(1)) &= ~kDesignSlopeBit;
    *paver.GetContextMenuFlags(area) &= ~((1u << 25) | (1u << 26) | kInsertDistanceBit);
  }
}

TEST(DualPaverMenus, HandoverEntryOnlyWithTervascOrAStandbyInUse)
{
  {
    SCOPED_TRACE("receivers only");
    auto made = MakePaverFromFile(PaverFileSpec{});
    std::vector<MenuTree> menus;
    const int next = made.paver->GetToolMenuIDs(kFirstId, menus);
    const int n = made.paver->LPSHandoverMenuId();
    // The id is reserved although the loop below finds no entry that carries it.
    EXPECT_EQ(next, n + 1);
    for (const MenuTree& item : menus)
      EXPECT_NE(static_cast<int>(item.commandId), n);
  }
  {
    SCOPED_TRACE("Tervasc stations");
    auto made = TervascPaver();
    std::vector<MenuTree> menus;
    const int next = made.paver->GetToolMenuIDs(kFirstId, menus);
    const int n = made.paver->LPSHandoverMenuId();
    EXPECT_EQ(next, n + 1);
    // The last entry is read next, and taking the back of an empty vector is undefined.
    ASSERT_FALSE(menus.empty());
    EXPECT_EQ(static_cast<int>(menus.back().commandId), n);
    EXPECT_TRUE(menus.back().children.empty());
    // Building the tool menu forgets the other menus' ids.
    EXPECT_EQ(made.paver->ContextMenuBase(), 0);
    EXPECT_EQ(made.paver->ControlMenuBase(), 0);
  }
}

TEST(DualPaverMenus, ControlMenuKeepsTheWorkingWindowIdAndForgetsTheOthers)
{
  auto made = TervascPaver();
  TestPaver& paver = *made.paver;
  std::vector<MenuTree> tool;
  paver.GetToolMenuIDs(kFirstId, tool);
  // The id has to be set at this point, or finding it 0 after the control menu is built would
  // prove nothing.
  ASSERT_NE(paver.LPSHandoverMenuId(), 0);
  std::vector<MenuTree> menus;
  const int next = paver.GetControlMenuIDs(kFirstId, menus);
  const int n = paver.ControlMenuBase();
  EXPECT_EQ(paver.LPSHandoverMenuId(), 0);
  // With the screed's blade-control entry in the menu three ids are taken, else one.
  bool blade = false;
  // The screed's id is compared only when it is not 0, since an item without a command also has id
  // 0 and would otherwise pass for the blade-control entry.
  for (const MenuTree& item : menus)
    blade = blade || (paver.Screed()->BladeControlMenuID() != 0 &&
                      static_cast<int>(item.commandId) == paver.Screed()->BladeControlMenuID());
  // If n were 40007, the next free id would be 40010 with the blade-control entry and 40008
  // without it.
  EXPECT_EQ(next, blade ? n + 3 : n + 1);

  // The command opens the controller's working windows; a second one replaces the first, and
  // closing it, OK or not, deletes it.
  unsigned result = 0;
  CWnd* dialog = nullptr;
  ASSERT_TRUE(paver.MenuRequest(static_cast<unsigned>(n + 2), &dialog, nullptr, 0, result));
  ASSERT_NE(paver.WorkingWindowsDialog(), nullptr);
  EXPECT_EQ(dialog, static_cast<CWnd*>(paver.WorkingWindowsDialog()));
  // The first dialog is still open here. The paver has to return the one it now holds, so the
  // caller's pointer and the paver's must agree again.
  ASSERT_TRUE(paver.MenuRequest(static_cast<unsigned>(n + 2), &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, static_cast<CWnd*>(paver.WorkingWindowsDialog()));
  bool save = false;
  // The result 2 is IDCANCEL, so this is the closing without OK.
  EXPECT_TRUE(paver.EndMenuRequest(static_cast<unsigned>(n + 2), 2, save));
  EXPECT_EQ(paver.WorkingWindowsDialog(), nullptr);

  // It is a command only while the control menu is the last one built.
  std::vector<MenuTree> context;
  paver.GetContextMenuIDs(static_cast<ContextSource>(1), next, context);
  // Cleared first, so that the null check at the end shows that the refused request wrote nothing
  // to it.
  dialog = nullptr;
  EXPECT_FALSE(paver.MenuRequest(static_cast<unsigned>(n + 2), &dialog, nullptr, 0, result));
  EXPECT_EQ(paver.WorkingWindowsDialog(), nullptr);
  EXPECT_EQ(dialog, nullptr);
}

// Two receivers get a single entry, at offset 0. Two stations get a second one at offset 1.
TEST(DualPaverMenus, DualCalibrationEntriesFollowTheSensors)
{
  struct Case {
    const char* label;
    bool tervasc;
    std::vector<int> offsets;
  };
  const Case cases[] = {
      {"two receivers", false, {0}},
      {"two stations", true, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    // Only the case without stations uses this list; the other one builds its own file
    // description.
    spec.receivers = {{L"L"}, {L"R"}};
    auto made = c.tervasc ? TervascPaver() : MakePaverFromFile(spec);
    TestPaver& paver = *made.paver;
    MenuTree menu;
    const int next = paver.CallDualCalibrateSubMenus(kFirstId, menu);
    EXPECT_EQ(paver.DualCalibrateMenuId(), kFirstId);
    std::vector<int> offsets;
    for (const MenuTree& child : menu.children)
      offsets.push_back(static_cast<int>(child.commandId) - kFirstId);
    ASSERT_NE(paver.Primary(), nullptr);
    ASSERT_NE(paver.Secondary(), nullptr);
    EXPECT_EQ(offsets, c.offsets);
    // The next id follows the last entry: 40001 for one entry and 40002 for two. The check for an
    // empty list is there because back() needs an element.
    EXPECT_EQ(next, kFirstId + static_cast<int>(c.offsets.empty() ? 0 : c.offsets.back()) + 1);
  }
}

// Opens the hand-over from a freshly built tool menu; its id.
unsigned OpenHandover(TestPaver& paver)
{
  std::vector<MenuTree> menus;
  paver.GetToolMenuIDs(kFirstId, menus);
  // The id is known only after the menu is built and is forgotten when another kind of menu
  // follows. The caller keeps it because the same id has to close the dialog.
  const auto id = static_cast<unsigned>(paver.LPSHandoverMenuId());
  CWnd* dialog = nullptr;
  unsigned result = 0;
  EXPECT_TRUE(paver.MenuRequest(id, &dialog, nullptr, 0, result));
  EXPECT_NE(dialog, nullptr);
  return id;
}

// The stations change hands inside the dialog, so cancelling it does not undo that: the cancelled
// case still ends with A as the primary and only loses the edited rate. On the left-and-right
// mount a new second station is ignored and S stays.
TEST(DualPaverHandover, LinkedHandoverTakesTheChosenSidesAndHoldsTheLoopOverTheSave)
{
  struct Case {
    const char* what;
    SensorMountPoint mount;
    int result;
    bool first, second; // the sides handed over in the dialog
    const wchar_t* primary;
    const wchar_t* secondary;
    bool settingsTaken; // the dialog's edited rate comes back
  };
  const Case cases[] = {
      {"first side", SMP_DUAL_SENSORS, IDOK, true, false, L"A", L"S", true},
      {"first side, cancelled", SMP_DUAL_SENSORS, IDCANCEL, true, false, L"A", L"S", false},
      {"second side on dual sensors", SMP_DUAL_SENSORS, IDOK, false, true, L"P", L"A", true},
      {"second side on one receiver", SMP_IMPLEMENT_LEFT_AND_RIGHT, IDOK, false, true, L"P", L"S", true},
      {"nothing", SMP_DUAL_SENSORS, IDOK, false, false, L"P", L"S", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto made = TervascPaver(c.mount);
    TestPaver& paver = *made.paver;
    mc::CLPS* p = paver.LPSByName().at(L"P");
    mc::CLPS* s = paver.LPSByName().at(L"S");
    mc::CLPS* a = paver.LPSByName().at(L"A");
    // The two offsets differ, so a station that took over the wrong side's offset would show up
    // below.
    p->SetElevationOffset(0.125);
    s->SetElevationOffset(0.25);
    const unsigned id = OpenHandover(paver);
    CLPSHandoverLRBtDlg* dialog = paver.HandoverLRBtDialog();
    ASSERT_NE(dialog, nullptr);
    // The candidate is the one station in use that is not active (the list shows the active ones too).
    const auto& listed = dialog->StatusList();
    EXPECT_NE(std::find(listed.begin(), listed.end(), a), listed.end());
    // Read before the dialog is closed, as it is the value the cancelled case must still have
    // afterwards.
    const double rateBefore = paver.LeftLPSTransitionRate();
    EXPECT_DOUBLE_EQ(dialog->m_firstTransitionDistance, rateBefore);
    // What the operator did: the side's station went on standby, naming the one that took over.
    if (c.first) {
      p->SetNoChangeEvent(true);
      dialog->m_newFirst = a;
    }
    if (c.second) {
      s->SetNoChangeEvent(true);
      dialog->m_newSecond = a;
    }
    // The entry is given to the dialog only. Finding it in the paver's log later shows that the
    // paver took it over when the dialog closed.
    LPSHandoverEntry entry;
    entry.time = L"09:30:00";
    entry.from = L"P";
    entry.to = L"A";
    dialog->AddHandoverEntry(entry);
    dialog->m_firstTransitionDistance = 7.0;
    bool save = false;
    // The paver lets go of the dialog in this call, so the local pointer must not be used after
    // it.
    EXPECT_TRUE(paver.EndMenuRequest(id, c.result, save));

    EXPECT_EQ(paver.HandoverLRBtDialog(), nullptr);
    EXPECT_FALSE(paver.ControlLoopInhibited());
    // The list gets one element per save, telling whether the loop was held at that moment. A
    // single true therefore rules out a second save as well as one with the loop running.
    EXPECT_EQ(paver.heldAtSave, std::vector<bool>{true}) << "saved once with the control loop held";
    ASSERT_NE(paver.PrimaryLPS(), nullptr);
    ASSERT_NE(paver.SecondaryLPS(), nullptr);
    EXPECT_EQ(paver.PrimaryLPS()->Name(), CString(c.primary));
    EXPECT_EQ(paver.SecondaryLPS()->Name(), CString(c.secondary));
    EXPECT_EQ(paver.PrimaryLPSName(), CString(c.primary));
    EXPECT_EQ(paver.SecondaryLPSName(), CString(c.secondary));
    // The general sensor pointer and the station pointer have to move together, or one part of the
    // paver would go on with the old station.
    EXPECT_EQ(paver.Primary(), paver.PrimaryLPS());
    EXPECT_EQ(paver.Secondary(), paver.SecondaryLPS());
    EXPECT_DOUBLE_EQ(paver.LeftLPSTransitionRate(), c.settingsTaken ? 7.0 : rateBefore);
    // The log is taken over in each case, the cancelled one included, unlike the rate.
    ASSERT_EQ(paver.HandoverLog().size(), 1u);
    EXPECT_EQ(paver.HandoverLog()[0].to, CString(L"A"));
    if (c.first) {
      EXPECT_DOUBLE_EQ(a->AdditionalElevationOffset(), 0.125) << "the new station takes the old one's offset";
      EXPECT_EQ(a->MountPosition(), 5);
    }
    // On the other mount A never takes the side, so it has neither the offset nor the mount
    // position to check.
    if (c.second && c.mount == SMP_DUAL_SENSORS) {
      EXPECT_DOUBLE_EQ(a->AdditionalElevationOffset(), 0.25);
      EXPECT_EQ(a->MountPosition(), 6);
    }
  }
}

TEST(DualPaverHandover, TheLogIsOfferedAgainOnTheNextOpening)
{
  auto made = TervascPaver();
  TestPaver& paver = *made.paver;
  unsigned id = OpenHandover(paver);
  LPSHandoverEntry entry;
  entry.time = L"10:00:00";
  entry.from = L"S";
  entry.to = L"A";
  entry.elevation = 0.004;
  paver.HandoverLRBtDialog()->AddHandoverEntry(entry);
  bool save = false;
  // Closed with cancel on purpose: the log must survive that too.
  paver.EndMenuRequest(id, IDCANCEL, save);
  id = OpenHandover(paver);
  CString time, side, from, to;
  double n = 0, e = 0, z = 0;
  // The last argument true starts from the first entry and false goes on to the next. There is one
  // entry, so the second call has to find nothing.
  ASSERT_TRUE(paver.HandoverLRBtDialog()->GetNextHandoverEntry(time, side, from, to, n, e, z, true));
  EXPECT_EQ(time, CString(L"10:00:00"));
  EXPECT_EQ(to, CString(L"A"));
  EXPECT_DOUBLE_EQ(z, 0.004);
  EXPECT_FALSE(paver.HandoverLRBtDialog()->GetNextHandoverEntry(time, side, from, to, n, e, z, false));
  paver.EndMenuRequest(id, IDCANCEL, save);
}

// The side follows the station's standby state alone, while the reported change decides only about
// the save. In the third case both sides switch and nothing is written.
TEST(DualPaverHandover, AHandedOverPairSwitchesItsSideAndTheRateIsShared)
{
  struct Case {
    const char* what;
    bool leftHanded, rightHanded;
    bool changed; // the dialog reports a change: the file is saved
    const wchar_t* primary;
    const wchar_t* secondary;
  };
  const Case cases[] = {
      {"left pair", true, false, true, L"LS", L"R"},
      {"right pair", false, true, true, L"L", L"RS"},
      {"both pairs, no change reported", true, true, false, L"LS", L"RS"},
      {"nothing", false, false, false, L"L", L"R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto made = MakePaverFromFile(PaverFileSpec{});
    TestPaver& paver = *made.paver;
    CXMLMachineFile& file = *made.file;
    auto* l = new RadioStation(L"L", file, 1, true);
    auto* ls = new RadioStation(L"LS", file, 2, true);
    auto* r = new RadioStation(L"R", file, 3, true);
    auto* rs = new RadioStation(L"RS", file, 4, true);
    paver.UseAllStations(l, ls, r, rs);
    // All four stations are known to the paver after the line above; this one makes L and R the
    // active ones that a hand-over can replace.
    paver.UseActiveStations(l, r);
    l->SetElevationOffset(0.125);
    r->SetElevationOffset(0.25);
    const unsigned id = OpenHandover(paver);
    CLPSHandoverDlg* dialog = paver.HandoverDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->TwoPairs());
    // What the operator did: the active station of a handed-over pair went on standby.
    if (c.leftHanded)
      l->SetStandby(true);
    if (c.rightHanded)
      r->SetStandby(true);
    dialog->m_changed = c.changed;
    // One rate is entered for both pairs, and closing must write it to the left and the right side
    // alike, even when nothing was handed over.
    dialog->m_transitionRate = 4.5;
    bool save = false;
    EXPECT_TRUE(paver.EndMenuRequest(id, IDOK, save));
    EXPECT_EQ(paver.HandoverDialog(), nullptr);
    EXPECT_FALSE(paver.ControlLoopInhibited());
    // An empty list means that the file was not saved at all.
    EXPECT_EQ(paver.heldAtSave, c.changed ? std::vector<bool>{true} : std::vector<bool>{});
    ASSERT_NE(paver.PrimaryLPS(), nullptr);
    ASSERT_NE(paver.SecondaryLPS(), nullptr);
    EXPECT_EQ(paver.PrimaryLPS()->Name(), CString(c.primary));
    EXPECT_EQ(paver.SecondaryLPS()->Name(), CString(c.secondary));
    EXPECT_EQ(paver.Primary(), paver.PrimaryLPS());
    EXPECT_EQ(paver.Secondary(), paver.SecondaryLPS());
    EXPECT_DOUBLE_EQ(paver.LeftLPSTransitionRate(), 4.5);
    EXPECT_DOUBLE_EQ(paver.RightLPSTransitionRate(), 4.5);
    if (c.leftHanded) {
      EXPECT_DOUBLE_EQ(ls->AdditionalElevationOffset(), 0.125) << "the standby in use takes the offset";
    }
    if (c.rightHanded) {
      EXPECT_DOUBLE_EQ(rs->AdditionalElevationOffset(), 0.25);
    }
  }
}

// One thread plays the event thread inside a pass and another closes the dialog. The main thread
// looks at the paver while the closing is stuck between holding the loop and exchanging the
// stations.
TEST(DualPaverHandover, TheExchangeWaitsForTheEventThreadsPass)
{
  auto made = TervascPaver();
  TestPaver& paver = *made.paver;
  const unsigned id = OpenHandover(paver);
  mc::CLPS* a = paver.LPSByName().at(L"A");
  paver.LPSByName().at(L"P")->SetNoChangeEvent(true);
  paver.HandoverLRBtDialog()->m_newFirst = a;

  // A pass of the event thread is under way: it holds the pass lock until told to finish.
  std::mutex m;
  std::condition_variable cv;
  bool held = false, finish = false;
  std::thread pass([&] {
    // The pass lock is taken before the mutex, and the wait below gives up only the mutex. The
    // pass lock therefore stays held until finish is set.
    CSingleLock lock(&paver.EventProcessingLock(), TRUE);
    std::unique_lock hold(m);
    held = true;
    cv.notify_all();
    cv.wait(hold, [&] { return finish; });
  });
  {
    std::unique_lock hold(m);
    // The closing thread must not start before the pass lock is held, or it could exchange the
    // stations at once and there would be no wait to see.
    cv.wait(hold, [&] { return held; });
  }
  // Atomic because the main thread polls it without the mutex. It also ends the polling loop if
  // the closing runs through without being seen to hold the loop.
  std::atomic<bool> ended{false};
  std::thread ui([&] {
    bool save = false;
    paver.EndMenuRequest(id, IDOK, save);
    ended = true;
  });
  // The loop is held at once; the stations wait for the pass.
  while (!paver.ControlLoopInhibited() && !ended)
    std::this_thread::yield();
  EXPECT_FALSE(ended.load());
  // Nothing may be saved yet, since the file would still name the old station.
  EXPECT_TRUE(paver.heldAtSave.empty());
  EXPECT_NE(paver.PrimaryLPS(), static_cast<CPositionSensor*>(a));
  {
    std::lock_guard hold(m);
    finish = true;
  }
  cv.notify_all();
  // The pass ends first and releases its lock, which lets the closing thread finish. After both
  // joins the paver can be read without a lock.
  pass.join();
  ui.join();
  EXPECT_EQ(paver.PrimaryLPS(), static_cast<CPositionSensor*>(a));
  EXPECT_EQ(paver.heldAtSave, std::vector<bool>{true});
  EXPECT_FALSE(paver.ControlLoopInhibited());
}

// With no left stations the menu id still exists and the request counts as handled, but no dialog
// is made.
TEST(DualPaverHandover, ARightPairAloneOpensNothing)
{
  auto made = MakePaverFromFile(PaverFileSpec{});
  TestPaver& paver = *made.paver;
  paver.UseAllStations(nullptr, nullptr, new RadioStation(L"R", *made.file, 3, true),
                       new RadioStation(L"RS", *made.file, 4, true));
  std::vector<MenuTree> menus;
  paver.GetToolMenuIDs(kFirstId, menus);
  const auto id = static_cast<unsigned>(paver.LPSHandoverMenuId());
  // A made-up pointer that is not null and is never followed: it shows that the request itself
  // sets the result to null.
  CWnd* dialog = reinterpret_cast<CWnd*>(1);
  unsigned result = 0;
  EXPECT_TRUE(paver.MenuRequest(id, &dialog, nullptr, 0, result));
  EXPECT_EQ(dialog, nullptr);
  EXPECT_EQ(paver.HandoverDialog(), nullptr);
  bool save = false;
  // Closing is asked for although no dialog was opened. It must be accepted without saving and
  // without leaving the control loop held.
  EXPECT_TRUE(paver.EndMenuRequest(id, IDOK, save));
  EXPECT_FALSE(paver.ControlLoopInhibited());
  EXPECT_TRUE(paver.heldAtSave.empty());
}

} // namespace dual_paver_menus_test
