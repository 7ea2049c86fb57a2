// The drill's cab menus: the hole selection, the steer indication only with an alignment in 3D,
// every entry with an id of its own and the drilling options last; the view focus and text
// option entries of the context menus with their marks; the feeder entries.
#include "dovrel/sensor/MenuTree.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/drills/DrillTestSupport.h"
#include "rigvane/tests/support/MachineMenusTestSupport.h"
#include "tessam/road/GeoRoad.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace drill_menus_test {

using drilltest::DrillFromRecord;
using drilltest::NamedHead;
using menutest::MenuNarrow;

// Walks the tree depth first, a parent's id before its children's, and appends to `ids` without
// clearing it. Entries with id 0 are left out, so several of them in one menu don't count as an id
// given twice.
void CollectIds(const std::vector<MenuTree>& items, std::vector<int>& ids)
{
  for (const MenuTree& item : items) {
    if (item.commandId != 0)
      ids.push_back(static_cast<int>(item.commandId));
    CollectIds(item.children, ids);
  }
}

// Returns the first entry whose whole text matches, searching an entry's children before its next
// sibling, or null when there is none. The pointer leads into the caller's vector and holds only
// while that menu is left unchanged.
const MenuTree* Find(const std::vector<MenuTree>& items, const std::string& text)
{
  for (const MenuTree& item : items) {
    if (MenuNarrow(item.text) == text)
      return &item;
    if (const MenuTree* inner = Find(item.children, text))
      return inner;
  }
  return nullptr;
}

// The process's project gets an alignment for one test, removed whatever the outcome.
struct ProjectAlignment {
  // Selection and removal both use index 0, so the project must hold no alignment of its own when
  // this is built. Without a project nothing is added and `project` stays null, which the test
  // asserts against.
  ProjectAlignment()
  {
    project = CSiteParameters::Instance()->m_pProject;
    if (project) {
      project->AddAlignment(new CGeoRoad, 0xFFFF, 0x100, 0, 0);
      project->SetCurrentAlignmentIndex(0);
    }
  }
  ~ProjectAlignment()
  {
    if (project)
      project->RemoveAlignment(0);
  }
  CQJ3File* project = nullptr;
};

} // namespace drill_menus_test

using namespace drill_menus_test;

TEST(DrillMenus, TheControlMenuGivesEveryEntryAnIdOfItsOwn)
{
  struct Case {
    const char* what;
    bool alignment, in2D, steer;
  };
  // Steering needs both conditions at once: the second case has them, the first lacks the
  // alignment and the third is in 2D.
  const Case cases[] = {
      {"no alignment", false, false, false},
      {"alignment in 3D", true, false, true},
      {"alignment in 2D", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the drill, so the drill is destroyed first and the alignment outlasts it. It
    // goes at the end of each pass, also when an ASSERT returns early, and the next case starts
    // without it.
    std::unique_ptr<ProjectAlignment> alignment;
    if (c.alignment) {
      alignment = std::make_unique<ProjectAlignment>();
      ASSERT_NE(alignment->project, nullptr);
    }
    const auto drill = DrillFromRecord(XMLDrill());
    drill->Enter2D(c.in2D);
    std::vector<MenuTree> menu;
    const int next = drill->GetControlMenuIDs(100, menu);
    // The ids below are checked relative to this base, which may lie above the 100 passed in.
    const int n = static_cast<int>(drill->ControlMenuBase());
    EXPECT_GE(n, 100);

    const MenuTree* holes = Find(menu, "Hole selection");
    ASSERT_NE(holes, nullptr);
    EXPECT_EQ(holes->bitmapId, 14865u);
    ASSERT_EQ(holes->children.size(), 3u);
    EXPECT_EQ(MenuNarrow(holes->children[0].text), "Automatic");
    // The offsets from the base are fixed: with a base of 100, "Automatic" is 106 and the
    // proximity entry 107, whether or not the steer entry is there.
    EXPECT_EQ(static_cast<int>(holes->children[0].commandId), n + 6);
    EXPECT_EQ(holes->children[0].ticked, drill->AutoDesignTargetPtSwitchingEnabled());
    EXPECT_TRUE(menutest::IsSeparator(holes->children[1]));
    const std::string proximity = MenuNarrow(holes->children[2].text);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The value between the brackets is left open.
    EXPECT_EQ(proximity.rfind("Proximity (", 0), 0u) << proximity;
    EXPECT_EQ(proximity.substr(proximity.size() - 4), ")...") << proximity;
    EXPECT_EQ(static_cast<int>(holes->children[2].commandId), n + 7);

    const MenuTree* steer = Find(menu, "Steer indication...");
    EXPECT_EQ(steer != nullptr, c.steer);
    // The steer entry takes the base id itself; without the entry the drill reports 0, the value
    // CollectIds passes over.
    EXPECT_EQ(drill->SteerIndicationId(), c.steer ? n : 0);
    if (steer) {
      EXPECT_EQ(static_cast<int>(steer->commandId), n);
      EXPECT_EQ(steer->bitmapId, 13292u);
    }

    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(MenuNarrow(menu.back().text), "Drilling Options");
    // `next` is the first id still free, so the last entry also holds the highest id given out.
    EXPECT_EQ(static_cast<int>(menu.back().commandId), next - 1);
    EXPECT_EQ(drill->DrillingOptionsCommand(), menu.back().commandId);
    std::vector<int> ids;
    CollectIds(menu, ids);
    // The set drops repeats, so the two sizes agree only when every id is different.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size()) << "no id given twice";
    for (int id : ids)
      EXPECT_LT(id, next);
    drill->Enter2D(false);
  }
}

TEST(DrillMenus, TheFocusEntriesFollowTheRecordsDistances)
{
  struct Case {
    const char* what;
    ContextSource source;
    double profile, plan;
    bool bodyMarked;
  };
  // Each case gives the other view's distance the opposite state, so reading the wrong field would
  // flip the mark. The navigation text follows the plan distance: 4.0 there marks the body
  // although the profile distance is unset.
  const Case cases[] = {
      {"profile, never set", ContextProfileViewLeft, 2e-308, 3.0, false},
      {"profile, set", ContextProfileViewRight, 1.5, 2e-308, true},
      {"plan, never set", ContextPlanViewMid, 1.5, 2e-308, false},
      {"plan, set", ContextPlanViewLeft, 2e-308, 4.0, true},
      {"navigation text, set", ContextNavigationText, 2e-308, 4.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLDrill record;
    record.ProfileViewFocusDistFromBoomPivot = c.profile;
    record.PlanViewFocusDistFromBoomPivot = c.plan;
    const auto drill = DrillFromRecord(record);
    std::vector<MenuTree> menu;
    const int next = drill->GetContextMenuIDs(c.source, 500, menu);
    const int base = static_cast<int>(drill->ContextMenuBase());
    ASSERT_GE(menu.size(), 2u);
    // The focus entries are the last two of the menu; the size check above keeps this index from
    // wrapping below zero.
    const MenuTree& body = menu[menu.size() - 2];
    const MenuTree& attachment = menu.back();
    const std::string bodyText = MenuNarrow(body.text);
    EXPECT_EQ(bodyText.rfind("Focus body (", 0), 0u) << bodyText;
    if (!c.bodyMarked) {
      EXPECT_NE(bodyText.find("0"), std::string::npos) << "an unset distance shows 0: " << bodyText;
    }
    EXPECT_EQ(static_cast<int>(body.commandId), base);
    EXPECT_EQ(body.ticked, c.bodyMarked);
    EXPECT_EQ(MenuNarrow(attachment.text), "Focus Attachment");
    EXPECT_EQ(static_cast<int>(attachment.commandId), base + 1);
    // Exactly one of the two entries is marked: the attachment whenever the body has no distance.
    EXPECT_EQ(attachment.ticked, !c.bodyMarked);
    EXPECT_EQ(next, base + 2);
  }
}

TEST(DrillMenus, TheSectionAreasTextOptions)
{
  struct Case {
    DWORD flags;
    bool name, crossSlope;
  };
  // 0x10000 marks the name and 0x40000 the cross-slope; 0x50000 is both bits together.
  const Case cases[] = {{0, false, false}, {0x10000, true, false}, {0x40000, false, true}, {0x50000, true, true}};
  for (const Case& c : cases) {
    const auto drill = DrillFromRecord(XMLDrill());
    for (ContextSource source : {ContextSectionViewLeft, ContextSectionViewMid, ContextSectionViewRight}) {
      *drill->GetContextMenuFlags(source) = c.flags;
      std::vector<MenuTree> menu;
      const int next = drill->GetContextMenuIDs(source, 700, menu);
      const int base = static_cast<int>(drill->ContextMenuBase());
      // The drill's two entries come after the machine's own.
      ASSERT_GE(menu.size(), 2u);
      const MenuTree* name = &menu[menu.size() - 2];
      const MenuTree* slope = &menu.back();
      EXPECT_EQ(MenuNarrow(name->text), "Attachment name");
      EXPECT_EQ(MenuNarrow(slope->text), "Cross-slope");
      // The ids are not consecutive: with a base of 700 the name is 702, the cross-slope 704 and
      // the next free id 705.
      EXPECT_EQ(static_cast<int>(name->commandId), base + 2);
      EXPECT_EQ(static_cast<int>(slope->commandId), base + 4);
      EXPECT_EQ(name->ticked, c.name) << c.flags;
      EXPECT_EQ(slope->ticked, c.crossSlope) << c.flags;
      EXPECT_EQ(next, base + 5);
      EXPECT_EQ(Find(menu, "Focus Attachment"), nullptr);
    }
  }
  // The text view's area adds nothing of the drill's.
  const auto drill = DrillFromRecord(XMLDrill());
  std::vector<MenuTree> menu;
  const int next = drill->GetContextMenuIDs(ContextTextViewLeft, 700, menu);
  // The returned id still moves one past the base, although no entry in the menu uses the base id.
  EXPECT_EQ(next, static_cast<int>(drill->ContextMenuBase()) + 1);
  std::vector<int> ids;
  CollectIds(menu, ids);
  for (int id : ids)
    EXPECT_LT(id, static_cast<int>(drill->ContextMenuBase())) << "only the machine's own entries";
}

TEST(DrillMenus, TheFeederEntries)
{
  XMLDrill record;
  record.Heads = {NamedHead(L"Short"), NamedHead(L"Long"), NamedHead(L"Tilt")};
  record.CurrentHead = L"Long";
  const auto drill = DrillFromRecord(record);
  std::vector<MenuTree> menu;
  // Called for the base the feeder ids are counted from; the menu itself is not looked at.
  drill->GetControlMenuIDs(100, menu);
  const int base = static_cast<int>(drill->ControlMenuBase());
  MenuTree parent;
  // The result is the number of heads plus the number passed in plus one: 3 + 40 + 1 = 44.
  EXPECT_EQ(drill->Feeders(parent, 40), 3 + 40 + 1);
  ASSERT_EQ(parent.children.size(), 4u);
  const char* names[] = {"Short", "Long", "Tilt"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(MenuNarrow(parent.children[static_cast<std::size_t>(i)].text), names[i]);
    // The ids come from the control menu's base, not from the 40 passed in: with a base of 100
    // they are 108, 109 and 110, just after the hole selection's 106 and 107.
    EXPECT_EQ(static_cast<int>(parent.children[static_cast<std::size_t>(i)].commandId), base + 8 + i);
    EXPECT_EQ(parent.children[static_cast<std::size_t>(i)].ticked, i == 1);
  }
  EXPECT_TRUE(menutest::IsSeparator(parent.children[3]));

  const auto bare = DrillFromRecord(XMLDrill());
  MenuTree none;
  // With no heads the sum is 0 + 40 + 1, so the extra one is counted even when no separator is
  // added.
  EXPECT_EQ(bare->Feeders(none, 40), 41);
  EXPECT_TRUE(none.children.empty()) << "no separator without heads";
}
