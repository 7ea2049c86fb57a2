// The trencher in the cab: its control, tool and context menus with their ids, ticks and
// results; the elevation reference, focus, depth-of-cut and offset-right commands, each saved at
// once; the hand-over between long-range-link stations (the candidates, the exchange, the log and
// the transition values, the control loop held over the save, the sensor buttons and the
// sensors-changed message); the zero button; the depth-of-cut text; the diagnostics pages.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/sensor/MenuTree.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/KeypadIds.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/dialogs/WorkingWindowsDlg.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"
#include "rigvane/trenchers/TrencherDiagnosticsDlg.h"
#include "rigvane/views/SensorButtonList.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace trencher_menus_test {

using namespace trenchertest;

// The units the texts and the keypad are checked in; the process's come back afterwards.
class UnitsScope {
public:
  // The members are initialised in the order they are declared, m_units first, so both old units
  // are read from it before the body sets new ones.
  explicit UnitsScope(units_HorizontalDistance h = hdist_Meters, units_VerticalDistance v = vdist_Meters)
      : m_units(*CQuantityUnits::Instance()), m_h(m_units.HorizontalDistance()),
        m_v(m_units.VerticalDistance())
  {
    m_units.SetHorizontalDistance(h);
    m_units.SetVerticalDistance(v);
  }
  // Runs on each way out of the scope, also when a failed ASSERT returns from the middle of a
  // loop, so a unit chosen for one case does not reach the next test.
  ~UnitsScope()
  {
    m_units.SetHorizontalDistance(m_h);
    m_units.SetVerticalDistance(m_v);
  }
  CQuantityUnits& operator*() { return m_units; }

private:
  // A reference to the process-wide object, not a copy: what is set here changes the units for
  // everything in the process. It must stay declared before the two saved units, which are read
  // through it.
  CQuantityUnits& m_units;
  units_HorizontalDistance m_h;
  units_VerticalDistance m_v;
};

// An implement whose grid edges the test sets.
class EdgeImplement : public CNoImplement {
public:
  explicit EdgeImplement(CXMLMachineFile& file) : CNoImplement(file) {}
  // Ignores both flags and reports success, so the caller gets a point whose height alone carries
  // meaning. The fields are read at each call, so a test can change them between two text updates.
  bool LeftEdge(CGeoPoint& point, bool, bool) override
  {
    point = CGeoPoint(0.0, 0.0, left);
    return true;
  }
  bool RightEdge(CGeoPoint& point, bool, bool) override
  {
    point = CGeoPoint(0.0, 0.0, right);
    return true;
  }
  // Heights in metres, in the same frame as the ground the test sets up; the lower number is the
  // deeper edge.
  double left = 0.0, right = 0.0;
};

// The trencher with what the cab tests reach into: the base's context flags, the body frame,
// the implement, the sensor-button list, and whether the control loop was held at each save.
class CabTrencher : public TrencherUnderTest {
public:
  using TrencherUnderTest::TrencherUnderTest;
  // Puts the trencher's own implement back before the base destructors run. A test's implement is
  // a local that is gone by the time the fixture destroys the trencher, so the pointer to it must
  // not stay behind.
  ~CabTrencher() override
  {
    if (m_keptImplement)
      m_implement = m_keptImplement;
  }
  // Notes whether the control loop was held, then saves as the base does. This override hides the
  // base's other SaveXML overloads, which is why the using declaration follows it; Build needs the
  // one that takes a path.
  bool SaveXML(bool reapply) override
  {
    heldAtSave.push_back(ControlLoopInhibited());
    return CMachine::SaveXML(reapply);
  }
  using CMachine::SaveXML;
  // Returns a reference, so a test can both preset the word and compare it. The index is the same
  // source number that GetContextMenuIDs takes.
  DWORD& Flags(int source) { return m_contextMenuFlags[source]; }
  // Replaces the whole body transform with a plain height shift, so the heights expected from it
  // can be worked out by hand.
  void PlaceBody(double shiftZ) { m_bodyTrans = CGeo7PTrans(0.0, 0.0, shiftZ); }
  void UseImplement(CImplement* implement)
  {
    // Only the first call remembers the implement in place. Without this check a second call would
    // keep the test's first implement as if it were the trencher's own, and the destructor would
    // put that one back.
    if (!m_keptImplement)
      m_keptImplement = m_implement;
    m_implement = implement;
  }
  // Deletes the list it replaces, so the one handed in must come from new and belongs to the
  // trencher from here on.
  void UseButtonList(CSensorButtonList* list)
  {
    delete m_sensorButtonList;
    m_sensorButtonList = list;
  }
  CSensorButtonList* Buttons() const { return m_sensorButtonList; }
  unsigned CurrentCombination() const { return m_currentCombination; }
  // The number is cast unchecked, so a test must pass a value that is a real mount point; the
  // tests use 3 and 13.
  void SetMount(int mount) { m_currentMountPoint = static_cast<SensorMountPoint>(mount); }
  CPositionSensor* PrimarySensor() const { return m_primarySensor; }
  CPositionSensor* SecondarySensor() const { return m_secondarySensor; }

  // One entry for each save that goes through the override above, in order. Its size therefore
  // tells how often a command saved, and its values whether the control loop was held each time.
  std::vector<bool> heldAtSave;

private:
  // Null until UseImplement is first called, which the destructor takes to mean that there is
  // nothing to put back.
  CImplement* m_keptImplement = nullptr;
};

// Turns a wide text into a narrow one, so that it can be compared with a plain literal and is
// readable in a failure message.
std::string Narrow(const CString& text)
{
  return std::string(CStringA(text).GetString());
}

// Takes the ids of this one level in menu order; children are not visited.
std::vector<int> Ids(const std::vector<MenuTree>& items)
{
  std::vector<int> ids;
  for (const MenuTree& item : items)
    ids.push_back(static_cast<int>(item.commandId));
  return ids;
}

// Searches one level only and returns the first match or null, so a submenu is searched by passing
// its children. The pointer points into the given vector and is good only while that vector lives
// unchanged.
const MenuTree* Find(const std::vector<MenuTree>& items, const char* text)
{
  for (const MenuTree& item : items)
    if (Narrow(item.text) == text)
      return &item;
  return nullptr;
}

// The mount point a station exchanged as the secondary gets; a primary never has it.
constexpr int kNewSecondaryMountForTest = 6;

// Builds a trencher from a layout, drives it by menu ids as a host would, and rereads the saved
// file into a second trencher to see what was kept.
class TrencherMenusTest : public testing::Test {
protected:
  // The change callback edits the file before the trencher is made from it, which is how a test
  // sets header fields and records that Layout does not cover. A failed ASSERT in here leaves only
  // Build; the calling test goes on.
  void Build(const Layout& layout, const std::function<void(CXMLMachineFile&)>& change = {})
  {
    // The old trencher must go before its file is replaced, since it was made on a reference to
    // that file.
    trencher.reset();
    file = LayoutFile(layout);
    if (change)
      change(*file);
    trencher = std::make_unique<CabTrencher>(L"Trencher One", *file);
    trencher->UpdateParametersFromXML(*file);
    // This first save puts a file at Path(), the place from which Reloaded reads what later
    // commands saved.
    ASSERT_TRUE(trencher->SaveXML(CString(Path().wstring().c_str()), false));
    // Starts the record afresh, so the entries a test counts come from its own commands and not
    // from building.
    trencher->heldAtSave.clear();
  }
  // A long-range-link trencher with stations Main (primary), Aux (secondary), Third and Fourth.
  void BuildLinked(int mount = 3)
  {
    // The link record refers to its stations by name, so the names given there must match the
    // total station records made in the loop below.
    Build(Mount(L"Body", L"Body"), [mount](CXMLMachineFile& f) {
      XMLMachine header;
      ASSERT_TRUE(f.ExtractHeader(header, 0));
      header.CurrentPositionInput = L"DOSTREL-SLR4";
      // ExtractHeader filled a separate header object, so the edited one has to be written back to
      // take effect.
      ASSERT_TRUE(f.ModifyHeader(header, 0));
      XMLTervascLPS link;
      link.PrimaryLPSName = L"Main";
      link.SecondaryLPSName = L"Aux";
      link.LeftLPSTransitionRate = 2.5;
      link.LPSElevationTolerance = 0.02;
      // One entry is in the log from the start, so a test can tell a log that was carried on from
      // one that was started anew.
      XMLTransitionError old;
      old.Time = L"08:00:00";
      old.From = L"Aux";
      old.To = L"Main";
      link.TransitionErrors = {old};
      f.CreateRecord(link);
      for (const wchar_t* name : {L"Main", L"Aux", L"Third", L"Fourth"}) {
        XMLTotalStation record;
        record.Name = name;
        record.Type = L"TotalStation";
        f.CreateRecord(record);
      }
    });
    // Set after Build, because Build makes a new trencher and a mount set earlier would be lost
    // with the old one.
    trencher->SetMount(mount);
  }
  std::filesystem::path Path() const { return m_temp.Path() / "Trencher One.mx3"; }
  // The trencher as the saved file makes it.
  std::unique_ptr<CabTrencher> Reloaded()
  {
    // Frees the file that the previous reloaded trencher was made on, so that trencher must be
    // gone before the next call. The tests keep to this by using a temporary or a variable local
    // to the loop.
    saved = std::make_unique<CXMLMachineFile>();
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    EXPECT_TRUE(saved->ReadFromFile(CString(Path().wstring().c_str())));
    auto again = std::make_unique<CabTrencher>(L"Trencher One", *saved);
    again->UpdateParametersFromXML(*saved);
    return again;
  }
  mc::CLPS* Station(const wchar_t* name) { return trencher->Stations().at(name); }
  // Passes the command on and returns whether the trencher took it. The id counts from the base
  // stored when that menu was last built, so the matching Get...MenuIDs call must come first.
  bool Request(unsigned id, CWnd** shown = nullptr)
  {
    unsigned result = 0;
    CWnd* dialog = nullptr;
    const bool handled = trencher->MenuRequest(id, &dialog, nullptr, 0, result);
    // Written also when no dialog came up, so the caller then reads null and not an old pointer.
    if (shown)
      *shown = dialog;
    return handled;
  }
  // Ends a request with the result its dialog closed with. The save flag is dropped here; the
  // tests judge saving by heldAtSave and by the file.
  bool End(unsigned id, int result)
  {
    bool save = false;
    return trencher->EndMenuRequest(id, result, save);
  }

  // Declared before the trencher on purpose: members are destroyed in reverse order, so the
  // trencher goes while the file it refers to still exists.
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CXMLMachineFile> saved;
  std::unique_ptr<CabTrencher> trencher;

private:
  testsupport::TempFolder m_temp{"trencher-menus"};
};

TEST_F(TrencherMenusTest, TheControlMenuFollowsTheBaseAndTicksTheAttachmentsPrimaryPoint)
{
  Build(Layout{});
  std::vector<MenuTree> probe;
  // Asked once from 1000 just to learn how many ids the machine base uses. If the trencher's base
  // came out as 1007, seven were used, so the first id becomes 1000 + (100 - 1007) = 93, and 93 +
  // 7 lands on 100.
  trencher->GetControlMenuIDs(1000, probe);
  // The first id for which the machine base's own items end at 100.
  const int first = 1000 + (100 - trencher->ControlMenuBase());

  // The trencher is built once for all cases, so each starts from the point the one before it
  // chose, and a tick left behind would show. The offsets follow the menu order: 0 left, 1 middle,
  // 2 right.
  const struct {
    const char* what;
    unsigned offset; // the command chosen
    bool left, middle, right;
  } cases[] = {
      {"left", 0, true, false, false},
      {"right", 2, false, false, true},
      {"middle", 1, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MenuTree> menus;
    const int next = trencher->GetControlMenuIDs(first, menus);
    ASSERT_EQ(trencher->ControlMenuBase(), 100);
    // Six ids from 100: three reference points, 103 with no item, then 104 and 105.
    EXPECT_EQ(next, 106);
    const MenuTree* reference = Find(menus, "Elev. Reference");
    ASSERT_NE(reference, nullptr);
    // The parent carries no command of its own; it only opens the three points.
    EXPECT_EQ(reference->commandId, 0u);
    EXPECT_EQ(reference->bitmapId, 13165u);
    ASSERT_EQ(reference->children.size(), 3u);
    EXPECT_EQ(Ids(reference->children), (std::vector<int>{100, 101, 102}));
    const MenuTree* offset = Find(menus, "Offset Right");
    const MenuTree* window = Find(menus, "Working Window");
    ASSERT_NE(offset, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(offset->commandId, 104u);
    EXPECT_EQ(window->commandId, 105u);
    EXPECT_EQ(window->bitmapId, 13320u);

    EXPECT_TRUE(Request(100 + c.offset));
    std::vector<MenuTree> after;
    // The menu is built anew because the ticks in the first list were set before the command ran.
    trencher->GetControlMenuIDs(first, after);
    const MenuTree* ticked = Find(after, "Elev. Reference");
    ASSERT_NE(ticked, nullptr);
    EXPECT_EQ(ticked->children[0].ticked, c.left);
    EXPECT_EQ(ticked->children[1].ticked, c.middle);
    EXPECT_EQ(ticked->children[2].ticked, c.right);
    // Saved at once: the file names the attachment's point as the machine's elevation point.
    saved = std::make_unique<CXMLMachineFile>();
    // Read straight from the disk, so the check sees what the command wrote and not what the
    // trencher holds in memory.
    ASSERT_TRUE(saved->ReadFromFile(CString(Path().wstring().c_str())));
    XMLMachine header;
    ASSERT_TRUE(saved->ExtractHeader(header, 0));
    EXPECT_EQ(Narrow(header.ElevationPOI), c.left    ? "Implement Left"
                                           : c.right ? "Implement Right"
                                                     : "Implement Middle");
    EXPECT_EQ(header.ElevationImplement, trencher->Attachment()->Name());
    // ... and the trencher the file makes ticks the same point.
    auto again = Reloaded();
    std::vector<MenuTree> reread;
    again->GetControlMenuIDs(first, reread);
    const MenuTree* kept = Find(reread, "Elev. Reference");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->children[0].ticked, c.left);
    EXPECT_EQ(kept->children[1].ticked, c.middle);
    EXPECT_EQ(kept->children[2].ticked, c.right);
  }
  // Every id from c to c + 6 is the trencher's; the one past is not.
  for (unsigned offset : {3u, 5u, 6u})
    EXPECT_TRUE(Request(100 + offset)) << offset;
  // The range taken is one wider than the menu: GetControlMenuIDs returned 106 as the next id, yet
  // 106 is still answered, and 107 is the first one refused.
  EXPECT_FALSE(Request(107));
  EXPECT_TRUE(End(106, 1));
  EXPECT_FALSE(End(107, 1));
}

TEST_F(TrencherMenusTest, OnlyALongLinkTrencherOffersTheHandoverAndTheResultIsAlwaysOnePast)
{
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "long-range link" : "receiver");
    if (linked)
      BuildLinked();
    else
      Build(Layout{});
    std::vector<MenuTree> menus;
    const int next = trencher->GetToolMenuIDs(500, menus);
    const int t = trencher->ToolMenuBase();
    // The id is reserved even when the item is missing, so the ids that follow do not depend on
    // whether the trencher has a long-range link.
    EXPECT_EQ(next, t + 1);
    const MenuTree* handover = Find(menus, "LPS Handover...");
    // Must be an ASSERT on both being the same: the item has to be there for the linked trencher
    // and absent for the other.
    ASSERT_EQ(handover != nullptr, linked);
    if (handover) {
      EXPECT_EQ(static_cast<int>(handover->commandId), t);
      EXPECT_EQ(handover->bitmapId, 15082u);
    }
    EXPECT_EQ(trencher->ControlMenuBase(), 0) << "each build clears the other bases";
  }
}

TEST_F(TrencherMenusTest, TheContextMenuOffersFocusByAreaAndDepthOfCutUnderDisplayText)
{
  Layout layout;
  // A focus is stored as 0 for the boom, 1 for the body and 2 for the steer point. The two views
  // get different values, so a tick taken from the wrong view is seen.
  layout.planFocus = 2;
  layout.profileFocus = 1;
  Build(layout);
  const struct {
    int source;
    bool focus;              // the three focus items
    std::vector<bool> ticks; // body, boom, steer point
    bool depthOfCut;
    // Depth of Cut keeps the fourth id even where the focus items are left out. A section area
    // with that one item therefore ends at 4, the plan view with only the focus items at 3, and
    // source 11 with neither at 1.
    int next; // from the context base
  } cases[] = {
      {12, true, {false, false, true}, false, 3}, // the plan view: no text flag word
      {6, true, {false, false, true}, true, 4},   // the plan view's left text area
      {4, true, {true, false, false}, true, 4},   // the profile view's middle text area
      {0, false, {}, true, 4},                    // a section-view text area
      {2, false, {}, true, 4},
      {11, false, {}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<MenuTree> menus;
    const int next = trencher->GetContextMenuIDs(static_cast<ContextSource>(c.source), 2000, menus);
    const int g = trencher->ContextMenuBase();
    EXPECT_EQ(next - g, c.next);
    const MenuTree* body = Find(menus, "Focus Body");
    // Stops a case whose focus items are not as expected, before the block below follows the
    // pointer.
    ASSERT_EQ(body != nullptr, c.focus);
    if (c.focus) {
      const MenuTree* boom = Find(menus, "Focus Boom");
      const MenuTree* steer = Find(menus, "Focus SteerPoint");
      ASSERT_TRUE(boom && steer);
      EXPECT_EQ(static_cast<int>(body->commandId), g);
      EXPECT_EQ(static_cast<int>(boom->commandId), g + 1);
      EXPECT_EQ(static_cast<int>(steer->commandId), g + 2);
      EXPECT_EQ((std::vector<bool>{body->ticked, boom->ticked, steer->ticked}), c.ticks);
    }
    const MenuTree* display = Find(menus, "Display text");
    // Areas without a text flag word may have no Display text item at all, so the search below it
    // is made only if it was found.
    const MenuTree* depth = display ? Find(display->children, "Depth of Cut") : nullptr;
    ASSERT_EQ(depth != nullptr, c.depthOfCut);
    if (depth) {
      // Counted from the context base and not from the items shown, so the id is the same whether
      // the focus items are listed or not.
      EXPECT_EQ(static_cast<int>(depth->commandId), g + 3);
      EXPECT_FALSE(depth->ticked);
    }
    EXPECT_EQ(Find(menus, "Depth of Cut"), nullptr) << "never at the top";
  }
}

TEST_F(TrencherMenusTest, AFocusCommandSetsOnlyTheFocusOfItsViewAndIsSaved)
{
  Layout layout;
  layout.planFocus = 2;
  layout.profileFocus = 2;
  Build(layout);
  // The trencher is built once, so the plan and profile columns give the state after all the steps
  // so far. From 2 and 2 the first case makes 1 and 2, the second 1 and 0, the third 2 and 0, and
  // the refused last one changes nothing.
  const struct {
    int source;
    int offset;
    bool handled;
    int plan, profile;
  } cases[] = {
      {12, 0, true, 1, 2}, // "Focus Body" on the plan view
      {5, 1, true, 1, 0},  // "Focus Boom" on the profile's right text area
      {7, 2, true, 2, 0},  // "Focus SteerPoint" on the plan's middle text area
      {1, 0, false, 2, 0}, // a section area has no focus
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<MenuTree> menus;
    // Also tells the trencher which area the next command is for. The request carries only an id,
    // and the same id means the plan focus or the profile focus depending on this call.
    trencher->GetContextMenuIDs(static_cast<ContextSource>(c.source), 2000, menus);
    const int g = trencher->ContextMenuBase();
    EXPECT_EQ(Request(static_cast<unsigned>(g + c.offset)), c.handled);
    EXPECT_EQ(trencher->PlanFocus(), c.plan);
    EXPECT_EQ(trencher->ProfileFocus(), c.profile);
    auto again = Reloaded();
    EXPECT_EQ(again->PlanFocus(), c.plan);
    EXPECT_EQ(again->ProfileFocus(), c.profile);
    // The end is judged by the id alone, so it is answered in the last case too, where the request
    // itself was refused.
    EXPECT_TRUE(End(static_cast<unsigned>(g + c.offset), 1));
  }
}

TEST_F(TrencherMenusTest, DepthOfCutTwiceRestoresTheFlagWordAndAnAreaWithoutOneIsStillAnswered)
{
  Build(Layout{});
  // Two other bits are preset, so a command that overwrote the word instead of switching its one
  // bit would show: 0x5 must become 0x1000005 and then 0x5 again.
  trencher->Flags(6) = 0x5;
  std::vector<MenuTree> menus;
  trencher->GetContextMenuIDs(static_cast<ContextSource>(6), 2000, menus);
  const unsigned depth = static_cast<unsigned>(trencher->ContextMenuBase() + 3);
  EXPECT_TRUE(Request(depth));
  EXPECT_EQ(trencher->Flags(6), 0x5u | 0x1000000u);
  EXPECT_EQ(Reloaded()->Flags(6), 0x5u | 0x1000000u) << "saved at once";
  std::vector<MenuTree> ticked;
  trencher->GetContextMenuIDs(static_cast<ContextSource>(6), 2000, ticked);
  const MenuTree* display = Find(ticked, "Display text");
  ASSERT_NE(display, nullptr);
  const MenuTree* item = Find(display->children, "Depth of Cut");
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->ticked);
  // The id is still right because the menu was rebuilt from the same start for the same area. The
  // second request clears the bit that the first one set.
  EXPECT_TRUE(Request(depth));
  EXPECT_EQ(trencher->Flags(6), 0x5u);

  // The plan view itself has no flag word: the command changes nothing and is answered.
  std::vector<MenuTree> plan;
  trencher->GetContextMenuIDs(static_cast<ContextSource>(12), 2000, plan);
  // The plan view's own menu ends before this id, yet the id is still within the trencher's range
  // and has to be answered.
  EXPECT_TRUE(Request(static_cast<unsigned>(trencher->ContextMenuBase() + 3)));
  EXPECT_FALSE(Request(static_cast<unsigned>(trencher->ContextMenuBase() + 4)));
  EXPECT_FALSE(End(static_cast<unsigned>(trencher->ContextMenuBase() + 4), 1));
}

TEST_F(TrencherMenusTest, TheOffsetRightKeypadShowsTheOffsetAndStoresWhatItClosesWith)
{
  // The typed text is read in the user's unit and stored in metres: 10 feet are 10 x 0.3048 =
  // 3.048. A text without a number stores 0 and does not keep the old 1.25; only a cancel keeps
  // it.
  const struct {
    const char* what;
    units_HorizontalDistance unit;
    const wchar_t* typed;
    int result;
    double stored; // metres
  } cases[] = {
      {"metres", hdist_Meters, L"0.75", IDOK, 0.75},
      {"a leading number", hdist_Meters, L"-1.5m", IDOK, -1.5},
      {"no number", hdist_Meters, L"abc", IDOK, 0.0},
      {"cancelled", hdist_Meters, L"3", IDCANCEL, 1.25},
      {"feet", hdist_IntFeet, L"10", IDOK, 3.048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to cover both the request and its end, since the shown text is formatted, and the typed
    // text converted, in the unit set at that moment.
    UnitsScope units(c.unit);
    Layout layout;
    layout.offsetRight = 1.25;
    Build(layout);
    std::vector<MenuTree> menus;
    trencher->GetControlMenuIDs(100, menus);
    const unsigned offsetRight = static_cast<unsigned>(trencher->ControlMenuBase() + 4);
    CWnd* shown = nullptr;
    ASSERT_TRUE(Request(offsetRight, &shown));
    ASSERT_NE(trencher->OffsetKeypad(), nullptr);
    EXPECT_EQ(shown, trencher->OffsetKeypad());
    wchar_t buffer[65] = {};
    // The expected text comes from the same formatter with three decimals, so the check holds in
    // feet as well as in metres.
    EXPECT_EQ(Narrow(trencher->OffsetKeypad()->m_text),
              Narrow((*units).FormatHDistance(1.25, 3, buffer, 65)));
    // Stands in for typing: the text is put into the keypad's member and no window is opened.
    trencher->OffsetKeypad()->m_text = c.typed;
    EXPECT_TRUE(End(offsetRight, c.result));
    EXPECT_EQ(trencher->OffsetKeypad(), nullptr) << "deleted at the end";
    EXPECT_NEAR(trencher->OffsetRight(), c.stored, 1e-9);
    EXPECT_NEAR(Reloaded()->OffsetRight(), c.stored, 1e-9);
    EXPECT_EQ(trencher->heldAtSave.size(), c.result == IDOK ? 1u : 0u) << "saved only on OK";
  }
}

// The cab's way with a menu command: the menu built, the command requested, the dialog handed
// back run modally with real clicks on its keys, the request ended with the dialog's result.
TEST_F(TrencherMenusTest, TheCabHostRunsTheOffsetKeypadWithRealKeysAndEndsItWithItsResult)
{
  // The keypad is really shown in this test, so a display must be there before the first window is
  // made.
  platform::gui::UseHeadlessDisplay(1024, 768);
  UnitsScope units;
  const struct {
    const char* what;
    // Since the text comes up selected, the first key replaces the old 1.25 and is not added to
    // it. The last digits of the second case thus give "-.25", read as -0.25.
    std::vector<int> keys; // pressed after the keypad came up with its text selected
    int close;             // the key that closes it
    double stored;
  } cases[] = {
      {"1.5 and OK", {IDC_KEY_0 + 1, IDC_KEY_POINT, IDC_KEY_0 + 5}, IDC_KEYPAD_OK, 1.5},
      {"-0.25 and OK", {IDC_KEY_MINUS, IDC_KEY_POINT, IDC_KEY_0 + 2, IDC_KEY_0 + 5}, IDC_KEYPAD_OK, -0.25},
      {"a point only", {IDC_KEY_POINT}, IDC_KEYPAD_OK, 0.0},
      {"7 and Cancel", {IDC_KEY_0 + 7}, IDC_KEYPAD_CANCEL, 1.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Layout layout;
    layout.offsetRight = 1.25;
    Build(layout);
    std::vector<MenuTree> menus;
    trencher->GetControlMenuIDs(100, menus);
    const MenuTree* item = Find(menus, "Offset Right");
    ASSERT_NE(item, nullptr);
    CWnd* dialog = nullptr;
    unsigned unused = 0;
    ASSERT_TRUE(trencher->MenuRequest(item->commandId, &dialog, nullptr, 0, unused));
    auto* keypad = dynamic_cast<CNumericKeypad*>(dialog);
    ASSERT_NE(keypad, nullptr);
    // All the clicks must be queued before DoModal, which does not return until one of them closes
    // the keypad.
    std::vector<std::function<void()>> steps;
    for (int key : c.keys)
      steps.push_back([key] {
        // Looked up when the step runs, because the buttons do not exist until the dialog is up;
        // by then the keypad is the active window.
        HWND button = ::GetDlgItem(::GetActiveWindow(), key);
        RECT r{};
        ::GetClientRect(button, &r);
        dlgtest::Click(button, r.right / 2, r.bottom / 2);
      });
    // The closing key is copied into the step, like the keys above, as the step runs later from
    // the script.
    steps.push_back([close = c.close] {
      HWND button = ::GetDlgItem(::GetActiveWindow(), close);
      RECT r{};
      ::GetClientRect(button, &r);
      dlgtest::Click(button, r.right / 2, r.bottom / 2);
    });
    testsupport::ModalScript script(100, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const int result = static_cast<int>(keypad->DoModal());
    script.Stop();
    EXPECT_FALSE(script.GaveUp());
    // The keypad's own key ids are not what DoModal returns; OK and Cancel come back as the
    // standard dialog results, which EndMenuRequest expects.
    EXPECT_EQ(result, c.close == IDC_KEYPAD_OK ? IDOK : IDCANCEL);
    bool save = false;
    EXPECT_TRUE(trencher->EndMenuRequest(item->commandId, result, save));
    EXPECT_EQ(trencher->OffsetKeypad(), nullptr);
    EXPECT_NEAR(trencher->OffsetRight(), c.stored, 1e-9);
    EXPECT_NEAR(Reloaded()->OffsetRight(), c.stored, 1e-9);
  }
}

TEST_F(TrencherMenusTest, ASecondKeypadReplacesTheFirstAndTheUnusedIdClosesIt)
{
  Build(Layout{});
  std::vector<MenuTree> menus;
  trencher->GetControlMenuIDs(100, menus);
  const unsigned c = static_cast<unsigned>(trencher->ControlMenuBase());
  ASSERT_TRUE(Request(c + 4));
  // Marks the first keypad. If the second request handed the same one back, its text would still
  // be 9 and not the formatted offset of 0.
  trencher->OffsetKeypad()->m_text = L"9";
  ASSERT_TRUE(Request(c + 4));
  ASSERT_NE(trencher->OffsetKeypad(), nullptr);
  wchar_t buffer[65] = {};
  EXPECT_EQ(Narrow(trencher->OffsetKeypad()->m_text),
            Narrow(CQuantityUnits::Instance()->FormatHDistance(0.0, 3, buffer, 65)))
      << "a new keypad";
  // This id has no menu item, but ending it still closes the keypad. Nothing is stored even with
  // IDOK.
  EXPECT_TRUE(End(c + 3, IDOK));
  EXPECT_EQ(trencher->OffsetKeypad(), nullptr);
  EXPECT_DOUBLE_EQ(trencher->OffsetRight(), 0.0);
  // The working window shows the controllers' working windows; its end saves, whatever the result.
  CWnd* shown = nullptr;
  ASSERT_TRUE(Request(c + 5, &shown));
  EXPECT_NE(dynamic_cast<CWorkingWindowsDlg*>(shown), nullptr);
  EXPECT_TRUE(End(c + 5, IDCANCEL));
  // Counts over the whole test, so it also shows that the end of the unused id above did not save.
  EXPECT_EQ(trencher->heldAtSave.size(), 1u);
}

TEST_F(TrencherMenusTest, TheHandoverOffersOnlyOtherStationsInUseWithTheStoredSettingsAndLog)
{
  BuildLinked();
  // Taken out of use, Fourth must drop out of the candidates, while Third stays as the only
  // station that is neither in the pair nor out of use.
  Station(L"Fourth")->SetInUse(false);
  std::vector<MenuTree> menus;
  trencher->GetToolMenuIDs(500, menus);
  const unsigned t = static_cast<unsigned>(trencher->ToolMenuBase());
  CWnd* shown = nullptr;
  ASSERT_TRUE(Request(t, &shown));
  CLPSHandoverLRBtDlg* dialog = trencher->HandoverDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(shown, dialog);
  // Main, Aux, then the one candidate.
  const std::vector<CHalvexRoboticTS*> expected{Station(L"Main"), Station(L"Aux"), Station(L"Third")};
  EXPECT_EQ(dialog->StatusList(), expected);
  EXPECT_DOUBLE_EQ(dialog->m_firstTransitionDistance, 2.5);
  EXPECT_DOUBLE_EQ(dialog->m_elevationTolerance, 0.02);
  // The entry that BuildLinked put in the file; the dialog starts with the stored log.
  ASSERT_EQ(dialog->Log().size(), 1u);
  EXPECT_EQ(Narrow(dialog->Log()[0].from), "Aux");
  // A second request replaces the dialog.
  ASSERT_TRUE(Request(t));
  // Asked of the trencher again, because the earlier pointer belongs to the dialog that was just
  // replaced and must not be used any more.
  EXPECT_NE(trencher->HandoverDialog(), nullptr);
}

TEST_F(TrencherMenusTest, TheHandoverEndExchangesWhatWasChosenAndKeepsTheValuesUnlessOK)
{
  // The exchange does not wait for OK: a station chosen in the dialog has already taken over, so
  // it counts on cancel too. Only the edited rate depends on the result. A second station is
  // exchanged on mount 13 but not on mount 3, where Aux stays.
  const struct {
    const char* what;
    int mount;
    int result;
    bool firstChosen, secondChosen;
    const char* primary;
    const char* secondary;
    double rate; // the left transition rate afterwards
  } cases[] = {
      {"first, cancelled", 3, IDCANCEL, true, false, "Third", "Aux", 2.5},
      {"first, OK", 3, IDOK, true, false, "Third", "Aux", 7.0},
      {"second on a body mount", 3, IDOK, false, true, "Main", "Aux", 7.0},
      {"second on dual sensors", 13, IDOK, false, true, "Main", "Third", 7.0},
      {"nothing chosen", 13, IDCANCEL, false, false, "Main", "Aux", 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BuildLinked(c.mount);
    // The test supplies its own list, so that it can read the buttons back after an exchange; the
    // trencher takes it over.
    trencher->UseButtonList(new CSensorButtonList(nullptr, 1u));
    rigvanetest::MachineWindows windows;
    CWnd* window = windows.Make();
    // Only an attached window is told of changed sensors, so this has to come before the request
    // is ended.
    trencher->Attach(window);
    // Two different offsets show from which side the new station took its value: 0.125 when it
    // replaces Main, 0.25 when it replaces Aux.
    Station(L"Main")->SetElevationOffset(0.125);
    Station(L"Aux")->SetElevationOffset(0.25);
    std::vector<MenuTree> menus;
    trencher->GetToolMenuIDs(500, menus);
    const unsigned t = static_cast<unsigned>(trencher->ToolMenuBase());
    ASSERT_TRUE(Request(t));
    // Good only until the request is ended, which deletes the dialog.
    CLPSHandoverLRBtDlg& dialog = *trencher->HandoverDialog();
    // What the operator did in the dialog: a chosen side's station went on standby and names the
    // station that took over; the log holds the new entry; the rate was edited.
    if (c.firstChosen) {
      Station(L"Main")->SetNoChangeEvent(true);
      dialog.m_newFirst = Station(L"Third");
    }
    if (c.secondChosen) {
      Station(L"Aux")->SetNoChangeEvent(true);
      dialog.m_newSecond = Station(L"Third");
    }
    LPSHandoverEntry entry;
    entry.time = L"09:30:00";
    entry.from = L"Main";
    entry.to = L"Third";
    entry.northing = 0.01;
    dialog.AddHandoverEntry(entry);
    dialog.m_firstTransitionDistance = 7.0;

    EXPECT_TRUE(End(t, c.result));
    EXPECT_EQ(trencher->HandoverDialog(), nullptr);
    EXPECT_FALSE(trencher->ControlLoopInhibited());
    // Holds for every case, so even a cancelled dialog with nothing chosen is saved once; its log
    // has to reach the file.
    EXPECT_EQ(trencher->heldAtSave, std::vector<bool>{true}) << "saved once with the control loop held";
    ASSERT_TRUE(trencher->PrimaryStation());
    EXPECT_EQ(Narrow(trencher->PrimaryStation()->Name()), c.primary);
    ASSERT_TRUE(trencher->SecondaryStation());
    EXPECT_EQ(Narrow(trencher->SecondaryStation()->Name()), c.secondary);
    // The machine base keeps its own sensor pointers beside the trencher's stations, and both must
    // name the same objects after the exchange.
    EXPECT_EQ(trencher->PrimarySensor(), trencher->PrimaryStation());
    EXPECT_EQ(trencher->SecondarySensor(), trencher->SecondaryStation());
    const bool exchanged = std::string(c.primary) != "Main" || std::string(c.secondary) != "Aux";
    if (std::string(c.primary) == "Third") {
      // A station gets a different mount position by the side it takes, 5 as the new primary and 6
      // as the new secondary.
      EXPECT_EQ(Station(L"Third")->MountPosition(), 5);
      EXPECT_DOUBLE_EQ(Station(L"Third")->AdditionalElevationOffset(), 0.125);
    }
    if (std::string(c.secondary) == "Third") {
      EXPECT_EQ(Station(L"Third")->MountPosition(), 6);
      EXPECT_DOUBLE_EQ(Station(L"Third")->AdditionalElevationOffset(), 0.25);
    }
    // The file: the names, the log replaced by the dialog's, the rate only on OK.
    auto again = Reloaded();
    XMLTervascLPS link;
    // Reloaded has just filled `saved` from the disk, so this record is the one the handover
    // wrote.
    ASSERT_TRUE(saved->ExtractRecord(link));
    EXPECT_EQ(Narrow(link.PrimaryLPSName), c.primary);
    EXPECT_EQ(Narrow(link.SecondaryLPSName), c.secondary);
    // The old entry and the one added in the dialog. Both are there in the cancelled cases as
    // well, so the log is written whatever the result.
    ASSERT_EQ(link.TransitionErrors.size(), 2u);
    EXPECT_EQ(Narrow(link.TransitionErrors[0].Time), "08:00:00");
    EXPECT_EQ(Narrow(link.TransitionErrors[1].To), "Third");
    EXPECT_DOUBLE_EQ(link.TransitionErrors[1].Northing, 0.01);
    EXPECT_DOUBLE_EQ(link.LeftLPSTransitionRate, c.rate);
    EXPECT_DOUBLE_EQ(link.LPSElevationTolerance, 0.02);
    // An exchange rebuilds the buttons on the new primary and tells the windows.
    windows.Pump();
    EXPECT_EQ(windows.Count(window, MM_SENSORS_CHANGED), exchanged ? 1u : 0u);
    if (exchanged) {
      EXPECT_EQ(trencher->CurrentCombination(), 13010u);
      unsigned combination = 13010;
      std::vector<SensorButtonID> buttons;
      trencher->Buttons()->GetButtonList(combination, buttons);
      ASSERT_EQ(buttons.size(), 1u);
      // On dual sensors only the secondary changed, so the single button still names Main.
      EXPECT_EQ(Narrow(buttons[0].identifier), c.primary);
    }
    // Detached while the window still exists; `windows` is destroyed at the end of this round, and
    // the trencher lives on into the next Build.
    trencher->Detach(window);
  }
}

// What the cab commands change in the views: the plan's centre follows the focus chosen and the
// offset typed, the text area lists the depth of cut once it is switched on; each saved at once.
TEST_F(TrencherMenusTest, TheCommandsMoveThePlanCentreAndListTheDepthOfCut)
{
  // Metres are fixed here so that the "2" typed further down means two metres.
  UnitsScope units;
  Build(Layout{});
  CGeoPoint antenna(1000.0, 2000.0, 100.0);
  trencher->UpdatePosition(antenna, 0.0, 0.0, 0.0, 0.0);
  const auto planCentre = [&] {
    CGeoPoint plan, profile, section;
    trencher->GetViewPoints(plan, profile, section);
    return plan;
  };
  // Builds the area's menu and returns the wanted id. As an argument it is evaluated before the
  // request runs, so the trencher already knows which area the command is for.
  const auto context = [&](int source, int offset) {
    std::vector<MenuTree> menus;
    trencher->GetContextMenuIDs(static_cast<ContextSource>(source), 2000, menus);
    return static_cast<unsigned>(trencher->ContextMenuBase() + offset);
  };
  CGeoPoint boom = planCentre();
  // "Focus Body": the plan centres on the body, ahead of the boom pivot.
  ASSERT_TRUE(Request(context(12, 0)));
  CGeoPoint body = planCentre();
  // Asks only that the centre moved clearly; how far depends on the machine's layout.
  EXPECT_GT(std::hypot(body.Northing() - boom.Northing(), body.Easting() - boom.Easting()), 0.1);
  EXPECT_EQ(Reloaded()->PlanFocus(), 1);
  // "Offset Right" 2 m: the body centre moves 2 m across the heading (north: across is east).
  std::vector<MenuTree> control;
  trencher->GetControlMenuIDs(100, control);
  const unsigned offset = static_cast<unsigned>(trencher->ControlMenuBase() + 4);
  ASSERT_TRUE(Request(offset));
  trencher->OffsetKeypad()->m_text = L"2";
  ASSERT_TRUE(End(offset, IDOK));
  CGeoPoint moved = planCentre();
  EXPECT_NEAR(std::hypot(moved.Northing() - body.Northing(), moved.Easting() - body.Easting()), 2.0, 1e-6);
  // With the northing unchanged, the whole 2 m must lie in the easting. The distance check above
  // does not tell along from across.
  EXPECT_NEAR(moved.Northing(), body.Northing(), 1e-6);
  EXPECT_DOUBLE_EQ(Reloaded()->OffsetRight(), 2.0);
  // "Depth of Cut" on the plan's left text area: one text more there.
  std::vector<CString*> before;
  // Collects pointers to the trencher's own texts, so a list stays short or long as it was made
  // while the texts it points to can change.
  trencher->GetMachineText(before, static_cast<ContextSource>(6));
  ASSERT_TRUE(Request(context(6, 3)));
  std::vector<CString*> after;
  trencher->GetMachineText(after, static_cast<ContextSource>(6));
  // Guards the use of back() below and shows that the command added exactly one text.
  ASSERT_EQ(after.size(), before.size() + 1);
  // The list was made before this update; since it holds pointers, the new wording is seen through
  // it without collecting again.
  trencher->DoMachineTextUpdate(false);
  EXPECT_EQ(*after.back(), trencher->DepthOfCutText());
  EXPECT_EQ(Reloaded()->Flags(6) & 0x1000000u, 0x1000000u);
}

// A pass of the event thread (it holds the pass lock) always finds the stations a whole pair:
// the machine's sensors the trencher's stations, two different ones, and the control loop held
// while the pair is in the middle of being exchanged is never seen.
TEST_F(TrencherMenusTest, AnEventPassNeverSeesAHalfExchangedPair)
{
  // Mount 13 is the one with two sensors in use, so both halves of the pair matter to a pass.
  BuildLinked(13);
  constexpr int kHandovers = 20;
  std::atomic<bool> done{false};
  std::atomic<int> passes{0}, torn{0};
  std::thread events([&] {
    // Goes on for at least five passes even if all handovers are over before this thread first
    // runs; otherwise the test could succeed without having looked.
    while (!done.load() || passes.load() < 5) {
      // Locks at once and releases at the end of each round, so all the reads of one pass fall
      // under a single hold of the lock and the main thread gets its turn in between.
      CSingleLock pass(&trencher->EventProcessingLock(), TRUE);
      mc::CLPS* primary = trencher->PrimaryStation();
      mc::CLPS* secondary = trencher->SecondaryStation();
      // Null is tested first, so the mount position is read only from a station that is there. A
      // primary with the secondary's mount would mean a station seen between the two roles.
      if (!primary || !secondary || primary == secondary || trencher->PrimarySensor() != primary ||
          trencher->SecondarySensor() != secondary || primary->MountPosition() == kNewSecondaryMountForTest)
        torn.fetch_add(1);
      passes.fetch_add(1);
    }
  });
  // Main and Third take turns as the primary station.
  for (int i = 0; i < kHandovers; ++i) {
    std::vector<MenuTree> menus;
    trencher->GetToolMenuIDs(500, menus);
    const unsigned t = static_cast<unsigned>(trencher->ToolMenuBase());
    ASSERT_TRUE(Request(t));
    CLPSHandoverLRBtDlg& dialog = *trencher->HandoverDialog();
    mc::CLPS* from = trencher->PrimaryStation();
    // What the dialog does to the station that is relieved; the end of the request looks for it
    // together with the new station.
    from->SetNoChangeEvent(true);
    // Main starts as the primary, so round 0 brings in Third, round 1 Main again, and so on
    // through the 20 rounds.
    dialog.m_newFirst = from == Station(L"Main") ? Station(L"Third") : Station(L"Main");
    ASSERT_TRUE(End(t, IDOK));
    // Taken off standby again, because this station is the one that takes over in the next round.
    from->SetNoChangeEvent(false);
  }
  // Must be set before the join, as the thread's loop waits for it.
  done.store(true);
  events.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GE(passes.load(), 5);
  // Twenty handovers give twenty saves, each with the loop held.
  EXPECT_EQ(trencher->heldAtSave, std::vector<bool>(kHandovers, true));
  EXPECT_FALSE(trencher->ControlLoopInhibited());
}

TEST_F(TrencherMenusTest, TheZeroButtonIsTakenForABoomSensorThatNeedsABenchmarkAndSetsIt)
{
  // The later cases each change one thing that the button depends on: the control type, a free
  // button, or the place of the receiver.
  const struct {
    const char* what;
    Layout layout;
    const wchar_t* controlType;
    int freeButtons;
    bool taken;
  } cases[] = {
      {"boom receiver", Mount(L"Boom", L"Boom"), L"Kordel", 1, true},
      {"no control type", Mount(L"Boom", L"Boom"), L"", 1, false},
      {"no free button", Mount(L"Boom", L"Boom"), L"Kordel", 0, false},
      {"body receiver with inclinometers", Mount(L"Body", L"Body"), L"Kordel", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring control = c.controlType;
    // The control type goes into the header before the trencher is built, so it is there when the
    // trencher first reads the file.
    Build(c.layout, [&](CXMLMachineFile& f) {
      XMLMachine header;
      ASSERT_TRUE(f.ExtractHeader(header, 0));
      header.CurrentControlType = control.c_str();
      ASSERT_TRUE(f.ModifyHeader(header, 0));
    });
    CRect place(0, 0, 40, 30);
    VU21BitmapButton button(nullptr, place);
    std::vector<VU21BitmapButton*> buttons;
    for (int i = 0; i < c.freeButtons; ++i)
      buttons.push_back(&button);
    CAppShortcutMgr manager(nullptr, 0, 0, 10, 10, 10, 10, true, true, true);
    // The manager may hold entries from elsewhere, so the check below counts what was added and
    // not the total.
    const size_t before = manager.size();
    int next = 0;
    trencher->GetShortcutButtons(manager, buttons, next);
    EXPECT_EQ(trencher->ZeroButton() != nullptr, c.taken);
    // The remaining checks need the button and the manager's last entry to be the trencher's.
    if (!c.taken)
      continue;
    ASSERT_EQ(manager.size(), before + 1);
    EXPECT_EQ(Narrow(manager.back().m_strKey), "Trencher Zero");
    EXPECT_EQ(Narrow(manager.back().m_strDescription), "Benchmark Trencher");
    EXPECT_EQ(manager.back().m_pButton, &button);
    CBitmap picture;
    EXPECT_TRUE(picture.LoadBitmap(L"TRENCHERZERO")) << "the button's picture is a resource";

    DrivenSensor sensor;
    trencher->Drive(&sensor);
    OrientationSensor* boom = trencher->Chain()->GetBoomOrientation();
    ASSERT_NE(boom, nullptr);
    // The refused presses come first, while no benchmark exists yet: validity alone or a position
    // alone gives 13137 and leaves the boom offline. Only the press with both gives 13138 and
    // brings it online.
    const struct {
      bool valid, position;
      unsigned answer;
    } presses[] = {{false, true, 13137}, {true, false, 13137}, {true, true, 13138}};
    for (const auto& p : presses) {
      sensor.SetValid(p.valid);
      if (p.position)
        sensor.SetPosition(CGeoPoint(10.0, 20.0, 101.5));
      else
        sensor.ClearPosition();
      unsigned answer = 0;
      bool flag = false;
      MachineShortcutAction action{};
      trencher->OnMachineShortcutButton(&button, answer, flag, action);
      EXPECT_EQ(answer, p.answer);
      EXPECT_EQ(boom->Online(), p.answer == 13138) << "the estimator works from its benchmark";
    }
    // The sensor is a local of this round, so the trencher must let go of it before the round
    // ends.
    trencher->Drive(nullptr);
  }
}

TEST_F(TrencherMenusTest, TheDepthOfCutIsTheDeeperEdgeBelowTheGroundInTheUsersUnit)
{
  Layout layout;
  // These two heights give the ground level: the body is placed at 103.4 below, and 103.4 - 1.4 -
  // 2.0 = 100.
  layout.pivotHeight = 1.4;
  layout.mainOffsetAbove = 2.0;
  Build(layout);
  EdgeImplement implement(*file);
  trencher->UseImplement(&implement);
  DrivenSensor sensor;
  trencher->Drive(&sensor);
  // The ground under the pivot stands at 100 m.
  trencher->PlaceBody(100.0 + 1.4 + 2.0);
  // The depth is the ground at 100 less the lower edge: 100 - 98.80 = 1.20, 100 - 98.25 = 1.75.
  // With both edges above the ground the lower one still counts, 100 - 100.10 = -0.10, and is
  // shown as a negative depth.
  const struct {
    const char* what;
    units_VerticalDistance unit;
    bool valid;
    bool clear;
    double left, right;
    double depth; // metres; < 0: the text is fixed
    const char* fixed;
  } cases[] = {
      {"the left edge deeper", vdist_Meters, true, false, 98.80, 99.10, 1.20, ""},
      {"the right edge deeper", vdist_Meters, true, false, 99.50, 98.25, 1.75, ""},
      {"in feet", vdist_IntFeet, true, false, 98.80, 99.10, 1.20, ""},
      {"above the ground", vdist_Meters, true, false, 100.30, 100.10, -0.10, ""},
      {"no valid position", vdist_Meters, false, false, 98.80, 99.10, -1e9, " ?"},
      {"cleared", vdist_Meters, true, true, 98.80, 99.10, -1e9, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the vertical unit changes between the cases; the depth is a height and does not follow
    // the horizontal one.
    UnitsScope units(hdist_Meters, c.unit);
    sensor.SetValid(c.valid);
    implement.left = c.left;
    implement.right = c.right;
    trencher->DoMachineTextUpdate(c.clear);
    std::string expected = c.fixed;
    // The marker for a fixed text is -1e9. The limit lies far below zero because -0.10 is a real
    // depth and must go through the formatter.
    if (c.depth > -1e8) {
      wchar_t buffer[65] = {};
      expected = "DoC " + Narrow((*units).FormatVDistance(c.depth, (*units).VDistPrecision(), buffer, 65));
    }
    EXPECT_EQ(Narrow(trencher->DepthOfCutText()), expected);
  }
  // Lets go of the local sensor before it is destroyed. The implement, a local as well, is taken
  // back in the trencher's destructor.
  trencher->Drive(nullptr);
}

TEST_F(TrencherMenusTest, TheDepthOfCutTextIsListedWhereItsBitIsSet)
{
  Build(Layout{});
  // One area has the bit and its neighbour has it cleared outright, so the result does not rest on
  // what the layout puts there.
  trencher->Flags(3) = 0x1000000;
  trencher->Flags(4) = 0;
  std::vector<CString*> shown;
  trencher->GetMachineText(shown, static_cast<ContextSource>(3));
  // Needed before back() is used, here and in the two loops below.
  ASSERT_FALSE(shown.empty());
  trencher->DoMachineTextUpdate(false);
  EXPECT_EQ(*shown.back(), trencher->DepthOfCutText());
  std::vector<CString*> other;
  trencher->GetMachineText(other, static_cast<ContextSource>(4));
  // Compares addresses and not wording: another text may happen to read the same, but the depth of
  // cut's own string must not be in this list.
  for (CString* text : other)
    EXPECT_NE(text, shown.back());
  std::vector<CString*> none;
  // Source 12 is the plan view itself, which has no flag word and so cannot list the text.
  trencher->GetMachineText(none, static_cast<ContextSource>(12));
  for (CString* text : none)
    EXPECT_NE(text, shown.back());
}

TEST_F(TrencherMenusTest, TheDiagnosticsPageComesFirstIsReplacedByTheNextAndEndsWithTheDiagnostics)
{
  Build(Layout{});
  std::vector<VU21TabDialog*> pages;
  trencher->GetDiagnosticPages(pages, nullptr);
  // Guards front() on the next line.
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.front(), trencher->DiagnosticsPage());
  EXPECT_EQ(trencher->DiagnosticsPage()->TabName(), std::wstring(L"Trencher"));
  std::vector<VU21TabDialog*> again;
  // A fresh vector is used because the first one still holds the address of the page this call
  // replaces; that address must not be followed any more.
  trencher->GetDiagnosticPages(again, nullptr);
  EXPECT_EQ(again.front(), trencher->DiagnosticsPage());
  trencher->EndDiagnostics();
  // The trencher has to forget its page here, as later calls would otherwise find a pointer to a
  // page that has ended.
  EXPECT_EQ(trencher->DiagnosticsPage(), nullptr);
}

} // namespace trencher_menus_test
