// The snow groomer's control menu (the record form of the data output) and its three shortcut
// buttons: which free buttons it takes, the pictures they show and what each press does and
// answers.
#include "rigvane/tests/smallmachines/SnowGroomerTestSupport.h"

#include "dovrel/sensor/MenuTree.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/machine/PointOfInterestName.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace groomer_menus_test {

using namespace groomertest;

// A shortcut button that keeps the picture it was last given.
class PictureButton : public VU21BitmapButton {
public:
  // The base is built before this class's members, so its rectangle is an argument: a member
  // would be read before it holds anything.
  explicit PictureButton(CRect rect = CRect(0, 0, 48, 48)) : VU21BitmapButton(nullptr, rect) {}
  void Update(LPCWSTR upBitmap, LPCWSTR downBitmap, BOOL redraw) override
  {
    picture = upBitmap;
    VU21BitmapButton::Update(upBitmap, downBitmap, redraw);
  }
  CString picture;
};

struct Buttons {
  explicit Buttons(int count)
  {
    for (int i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<PictureButton>());
      free.push_back(owned.back().get());
    }
  }
  PictureButton* At(int i) { return owned[static_cast<size_t>(i)].get(); }
  std::vector<std::unique_ptr<PictureButton>> owned;
  std::vector<VU21BitmapButton*> free;
  CAppShortcutMgr bar{nullptr, 0, 0, 10, 10, 10, 10, true, true, true};
};

TEST(SnowGroomerMenus, TheControlMenuChoosesTheRecordFormWithoutSaving)
{
  auto file = GroomerFile({});
  TestGroomer groomer(kGroomerName, *file);
  for (bool twoEdges : {false, true, false}) {
    SCOPED_TRACE(twoEdges);
    std::vector<MenuTree> menus;
    const int next = groomer.GetControlMenuIDs(100, menus);
    const unsigned base = groomer.ControlMenuBase();
    EXPECT_EQ(next, static_cast<int>(base) + 2);
    ASSERT_FALSE(menus.empty());
    const MenuTree& output = menus.back();
    EXPECT_EQ(output.text, CString(L"PowerGis Output"));
    EXPECT_EQ(output.bitmapId, 13288u);
    ASSERT_EQ(output.children.size(), 2u);
    EXPECT_EQ(output.children[0].commandId, base);
    EXPECT_EQ(output.children[0].text, CString(L"Center"));
    EXPECT_EQ(output.children[1].commandId, base + 1);
    EXPECT_EQ(output.children[1].text, CString(L"Left and Right Edge"));
    EXPECT_EQ(output.children[0].ticked, !twoEdges);
    EXPECT_EQ(output.children[1].ticked, twoEdges);
    // The next choice.
    bool save = false;
    EXPECT_TRUE(groomer.EndMenuRequest(twoEdges ? base : base + 1, 1, save));
    EXPECT_EQ(groomer.TwoEdgeOutput(), !twoEdges);
    EXPECT_FALSE(save);
  }
  // Ids past the groomer's are the machine's.
  bool save = false;
  EXPECT_FALSE(groomer.EndMenuRequest(groomer.ControlMenuBase() + 2, 1, save));
}

TEST(SnowGroomerMenus, TheButtonsAreTakenInOrderAsFarAsTheFreeOnesGo)
{
  struct Case {
    int free;
    int start;
    const wchar_t* controlType;
    int taken;
  };
  const Case cases[] = {{4, 0, L"None", 3}, {3, 0, L"None", 3}, {2, 0, L"None", 2}, {1, 0, L"None", 1},
                        {0, 0, L"None", 0}, {3, 2, L"None", 1}, {3, 3, L"None", 0}, {3, 0, L"", 0}};
  const wchar_t* pictures[] = {L"ARENAACTIVE", L"ANCHOROFF", L"SNOW_HEIGHT_AT_BLADE"};
  const wchar_t* names[] = {L"Dudoz output", L"Snow anchor", L"Snow height POI"};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.free << " from " << c.start << " '" << CStringA(c.controlType).GetString()
                                    << "'");
    GroomerFileSpec spec;
    spec.controlType = c.controlType;
    auto file = GroomerFile(spec);
    TestGroomer groomer(kGroomerName, *file);
    Buttons buttons(c.free);
    int next = c.start;
    groomer.GetShortcutButtons(buttons.bar, buttons.free, next);
    EXPECT_EQ(next, c.start + c.taken);
    ASSERT_EQ(buttons.bar.size(), static_cast<size_t>(c.taken));
    for (int i = 0; i < c.taken; ++i) {
      EXPECT_EQ(buttons.At(c.start + i)->picture, CString(pictures[i])) << i;
      EXPECT_EQ(buttons.bar[static_cast<size_t>(i)].m_pButton, buttons.At(c.start + i));
      EXPECT_EQ(buttons.bar[static_cast<size_t>(i)].m_strKey, CString(names[i])) << i;
    }
  }
}

TEST(SnowGroomerMenus, EachPressSwitchesItsStateAndAnswers)
{
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  groomer.Pose(CGeoPoint(1000.0, 2000.0, 100.0), 0.0);
  Buttons buttons(3);
  int next = 0;
  groomer.GetShortcutButtons(buttons.bar, buttons.free, next);
  const auto press = [&](int index) {
    unsigned message = 99;
    bool flag = true;
    MachineShortcutAction action = MachineShortcutOpenMenu;
    EXPECT_TRUE(groomer.OnMachineShortcutButton(buttons.At(index), message, flag, action));
    EXPECT_EQ(action, MachineShortcutNothing);
    EXPECT_FALSE(flag);
    return message;
  };

  // Data output: on after the start, off, on again.
  EXPECT_EQ(press(0), 14328u);
  EXPECT_FALSE(groomer.DataOutputOn());
  EXPECT_EQ(buttons.At(0)->picture, CString(L"ARENANOTACTIVE"));
  EXPECT_EQ(press(0), 14327u);
  EXPECT_TRUE(groomer.DataOutputOn());
  EXPECT_EQ(buttons.At(0)->picture, CString(L"ARENAACTIVE"));

  // Anchor: set at the blade's left edge, then released.
  EXPECT_EQ(press(1), 14343u);
  ASSERT_TRUE(groomer.IsAnchored());
  CGeoPoint edge;
  ASSERT_TRUE(groomer.Blade()->LeftEdge(edge, true, false));
  CGeoPoint anchor = groomer.AnchorPoint();
  EXPECT_EQ(anchor.Northing(), edge.Northing());
  EXPECT_EQ(anchor.Easting(), edge.Easting());
  EXPECT_EQ(buttons.At(1)->picture, CString(L"ANCHORON"));
  EXPECT_EQ(press(1), 14342u);
  EXPECT_FALSE(groomer.IsAnchored());
  EXPECT_EQ(buttons.At(1)->picture, CString(L"ANCHOROFF"));

  // Snow height: the body centre becomes the elevation and steering point, then the blade's.
  ASSERT_TRUE(groomer.BladeCenterPrimary());
  EXPECT_EQ(press(2), 14376u);
  EXPECT_FALSE(groomer.BladeCenterPrimary());
  EXPECT_EQ(groomer.Implement(), groomer.BodyImplement());
  EXPECT_EQ(buttons.At(2)->picture, CString(L"SNOW_HEIGHT_AT_BODY"));
  for (int type : {0, 1}) {
    std::vector<PointOfInterestName> list;
    EXPECT_EQ(groomer.GetPOINames(static_cast<PointOfInterestType>(type), list).implementName, CString(L"Body"));
  }
  EXPECT_EQ(press(2), 14377u);
  EXPECT_TRUE(groomer.BladeCenterPrimary());
  EXPECT_EQ(groomer.Implement(), groomer.Blade());
  EXPECT_EQ(buttons.At(2)->picture, CString(L"SNOW_HEIGHT_AT_BLADE"));

  // A button that is not the groomer's.
  PictureButton other;
  unsigned message = 0;
  bool flag = false;
  MachineShortcutAction action = MachineShortcutNothing;
  EXPECT_FALSE(groomer.OnMachineShortcutButton(&other, message, flag, action));
  EXPECT_EQ(message, 0u);
}

} // namespace groomer_menus_test

namespace groomer_menus_test {

// The items of a context menu as (offset from g, ticked), submenus flattened in order.
struct Offered {
  std::vector<int> offsets;
  std::vector<bool> ticked;
};
Offered Flatten(const std::vector<MenuTree>& menus, int g)
{
  Offered out;
  for (const MenuTree& entry : menus) {
    const std::vector<MenuTree> single{entry};
    for (const MenuTree& item : entry.children.empty() ? single : entry.children) {
      out.offsets.push_back(static_cast<int>(item.commandId) - g);
      out.ticked.push_back(item.ticked);
    }
  }
  return out;
}

TEST(SnowGroomerMenus, EachContextSourceOffersItsTextsImageAndFocusItems)
{
  struct Case {
    int source;
    std::vector<int> offsets;
    int next; // past the last id, from g
  };
  const Case cases[] = {
      {0, {6, 3, 8}, 9},           {1, {5, 2, 8}, 9},           {2, {7, 4, 8}, 9},
      {4, {5, 2, 8, 9, 10}, 11},   {3, {6, 3, 8, 9, 10}, 11},   {7, {5, 2, 8, 0, 1, 9, 10}, 11},
      {9, {2, 8}, 9},              {12, {9, 10}, 11},           {10, {}, 1},
  };
  auto file = GroomerFile({});
  TestGroomer groomer(kGroomerName, *file);
  constexpr int g = 500;
  for (const Case& c : cases) {
    std::vector<MenuTree> menus;
    EXPECT_EQ(groomer.GetContextMenuIDs(static_cast<ContextSource>(c.source), g, menus), g + c.next) << c.source;
    EXPECT_EQ(Flatten(menus, g).offsets, c.offsets) << c.source;
  }
  // The ticks follow the area's flag word; each text item flips its bit.
  std::vector<MenuTree> menus;
  groomer.GetContextMenuIDs(static_cast<ContextSource>(4), g, menus);
  *groomer.GetContextMenuFlags(static_cast<ContextSource>(4)) = 0x1 | 0x2000;
  menus.clear();
  groomer.GetContextMenuIDs(static_cast<ContextSource>(4), g, menus);
  EXPECT_EQ(Flatten(menus, g).ticked, (std::vector<bool>{true, false, true, false, true}));
  bool save = false;
  EXPECT_TRUE(groomer.EndMenuRequest(g + 2, 1, save));
  EXPECT_TRUE(groomer.EndMenuRequest(g + 5, 1, save));
  EXPECT_EQ(*groomer.GetContextMenuFlags(static_cast<ContextSource>(4)), DWORD{0x4000 | 0x2000});
}

// The user's horizontal unit is the metre while it lives; the unit before comes back after.
class MetreUnits {
public:
  MetreUnits() : m_before(CQuantityUnits::Instance()->HorizontalDistance())
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  ~MetreUnits() { CQuantityUnits::Instance()->SetHorizontalDistance(m_before); }
  MetreUnits(const MetreUnits&) = delete;
  MetreUnits& operator=(const MetreUnits&) = delete;

private:
  decltype(CQuantityUnits::Instance()->HorizontalDistance()) m_before;
};

TEST(SnowGroomerMenus, TheKeypadReadsTheFocusInTheUsersUnit)
{
  // In the process's unit, whatever it is: the typed number converted to metres.
  auto file = GroomerFile({});
  TestGroomer groomer(kGroomerName, *file);
  constexpr int g = 300;
  struct Case {
    const wchar_t* typed;
    double number; // what the typed text reads as
  };
  for (const Case& c : {Case{L"7.25", 7.25}, Case{L"2.5m", 2.5}, Case{L"abc", 0.0}}) {
    std::vector<MenuTree> menus;
    groomer.GetContextMenuIDs(static_cast<ContextSource>(12), g, menus);
    CWnd* dialog = nullptr;
    unsigned result = 0;
    ASSERT_TRUE(groomer.MenuRequest(g + 9, &dialog, nullptr, 0, result));
    groomer.FocusKeypad()->m_text = c.typed;
    bool save = false;
    EXPECT_TRUE(groomer.EndMenuRequest(g + 9, 1, save));
    EXPECT_DOUBLE_EQ(groomer.GroomerRecord().PlanViewFocusDistFromBoomPivot,
                     CQuantityUnits::Instance()->HDistanceToMetres(c.number))
        << CStringA(c.typed).GetString();
  }
}

// A typed text the C library reads as a number that is not finite ("nan", "inf", "1e400") has no
// distance in it: it reads as a text without a number, not as a focus at NaN or infinity.
TEST(SnowGroomerMenus, TheKeypadReadsATextOfNoFiniteNumberAsNone)
{
  auto file = GroomerFile({});
  TestGroomer groomer(kGroomerName, *file);
  constexpr int g = 300;
  for (const wchar_t* typed : {L"nan", L"inf", L"-infinity", L"1e400"}) {
    SCOPED_TRACE(CStringA(typed).GetString());
    std::vector<MenuTree> menus;
    groomer.GetContextMenuIDs(static_cast<ContextSource>(12), g, menus);
    CWnd* dialog = nullptr;
    unsigned result = 0;
    ASSERT_TRUE(groomer.MenuRequest(g + 9, &dialog, nullptr, 0, result));
    groomer.FocusKeypad()->m_text = typed;
    bool save = false;
    EXPECT_TRUE(groomer.EndMenuRequest(g + 9, 1, save));
    EXPECT_EQ(groomer.GroomerRecord().PlanViewFocusDistFromBoomPivot, 0.0);
  }
}

TEST(SnowGroomerMenus, TheFocusKeypadSetsThePlanFocusAndFocusBladeClearsOnlyItsView)
{
  MetreUnits metres;
  GroomerFileSpec spec;
  XMLSnowGroomer record;
  record.ProfileViewFocusDistFromBoomPivot = 3.0;
  spec.record = record;
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  constexpr int g = 700;
  const auto request = [&](int source, int offset) {
    std::vector<MenuTree> menus;
    groomer.GetContextMenuIDs(static_cast<ContextSource>(source), g, menus);
    CWnd* dialog = nullptr;
    unsigned result = 0;
    const bool handled = groomer.MenuRequest(g + offset, &dialog, nullptr, 0, result);
    return std::make_pair(handled, dialog);
  };

  // Cancelled: nothing stored, the keypad gone.
  auto [handled, dialog] = request(7, 9);
  ASSERT_TRUE(handled);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog, groomer.FocusKeypad());
  bool save = false;
  EXPECT_TRUE(groomer.EndMenuRequest(g + 9, 2, save));
  EXPECT_EQ(groomer.FocusKeypad(), nullptr);
  EXPECT_EQ(groomer.GroomerRecord().PlanViewFocusDistFromBoomPivot, 2e-308);

  // Confirmed with 12.5 (metres, the default unit).
  std::tie(handled, dialog) = request(7, 9);
  ASSERT_NE(groomer.FocusKeypad(), nullptr);
  groomer.FocusKeypad()->m_text = L"12.5";
  EXPECT_TRUE(groomer.EndMenuRequest(g + 9, 1, save));
  EXPECT_EQ(groomer.GroomerRecord().PlanViewFocusDistFromBoomPivot, 12.5);
  EXPECT_EQ(groomer.FocusKeypad(), nullptr);
  std::vector<MenuTree> menus;
  groomer.GetContextMenuIDs(static_cast<ContextSource>(12), g, menus);
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_GE(menus[0].text.Find(L"12.5"), 0) << CStringA(menus[0].text).GetString();
  EXPECT_TRUE(menus[0].ticked);
  EXPECT_FALSE(menus[1].ticked);

  // "Focus Blade" on a profile area clears the profile focus alone.
  std::tie(handled, dialog) = request(4, 10);
  EXPECT_TRUE(handled);
  EXPECT_EQ(dialog, nullptr);
  EXPECT_EQ(groomer.GroomerRecord().ProfileViewFocusDistFromBoomPivot, 2e-308);
  EXPECT_EQ(groomer.GroomerRecord().PlanViewFocusDistFromBoomPivot, 12.5);
  // Not on a section area.
  EXPECT_FALSE(request(0, 10).first);
}

} // namespace groomer_menus_test
