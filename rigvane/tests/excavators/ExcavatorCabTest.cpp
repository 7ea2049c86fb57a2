// The excavator's cab rules: the attachment sub-menu's ids and ticks, the elevation-reference
// button's cycle, and the simulator's key and joystick steps of the arm.
#include "rigvane/excavators/ExcavatorCabRules.h"

#include "rigvane/excavators/ExcavatorAttachmentsDlg.h"

#include "dovrel/implement/ExcavatorAttachment.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/excavators/ExcavatorCabTestSupport.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"
#include "rigvane/views/SensorButtonList.h"

#include "platform/audio/MmSystem.h"
#include "platform/gui/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Two, three and five degrees in radians. They are written out as literals because the key test
// compares with EXPECT_EQ: a step from the rules has to be the very same double, not just a close
// one.
constexpr double kCabTwoDegrees = 0.03490658503988659;
constexpr double kCabThreeDegrees = 0.05235987755982989;
constexpr double kCabFiveDegrees = 0.08726646259971647;

// Four list sizes and ticks are covered: an empty list, one name, five names with the fourth
// current, and a current name that is in no entry, where nothing may be ticked.
TEST(ExcavatorAttachmentMenu, EntriesSeparatorAndAddEditByCount)
{
  struct Case {
    std::vector<CString> names;
    CString current;
  };
  const UINT base = 4000;
  const Case cases[] = {
      {{}, L"Ditch"},
      {{L"Ditch"}, L"Ditch"},
      {{L"Ditch", L"Grading", L"Tilt 1.8", L"Rock", L"Hammer"}, L"Rock"},
      {{L"Ditch", L"Grading"}, L"Nothing listed"},
  };
  for (const Case& c : cases) {
    MenuTree parent;
    // The map goes in with an entry under 99, which no case can produce. The later size check
    // against n fails unless the call empties the map before it fills it.
    std::map<int, CString> names{{99, L"stale"}};
    UINT addEdit = 0;
    const int next = ExcavatorAttachmentSubmenu(parent, base, c.names, c.current, names, addEdit);
    const std::size_t n = c.names.size();
    EXPECT_EQ(next, static_cast<int>(n + base + 1));
    // With base 4000 and five names the attachments take 4011 to 4015 and Add/Edit follows at
    // 4016. With no names Add/Edit itself takes 4011, so its id moves with the list and has to be
    // handed back through addEdit.
    EXPECT_EQ(addEdit, base + 11 + n);
    // The separator exists only to part the names from Add/Edit, so it is left out of an empty
    // list: five names give seven children, none gives one.
    ASSERT_EQ(parent.children.size(), n + (n ? 2 : 1));
    ASSERT_EQ(names.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      const MenuTree& entry = parent.children[i];
      EXPECT_EQ(entry.commandId, base + 11 + i);
      EXPECT_EQ(entry.text, c.names[i]);
      EXPECT_EQ(entry.ticked, c.names[i] == c.current);
      // The map's keys are offsets from the base, 11 for the first name, and not the command ids
      // the entries carry. A lookup has to subtract the base first.
      EXPECT_EQ(names.at(static_cast<int>(11 + i)), c.names[i]);
    }
    if (n) {
      const MenuTree& separator = parent.children[n];
      EXPECT_EQ(separator.commandId, 0u);
      EXPECT_TRUE(separator.text.IsEmpty());
    }
    const MenuTree& last = parent.children.back();
    EXPECT_EQ(last.commandId, addEdit);
    EXPECT_EQ(last.text, CString(L"Add/Edit..."));
    EXPECT_FALSE(last.ticked);
  }
}

// The entries function is the part without separator and Add/Edit. From base 700 three names get
// 711 to 713, and the last one is stored under 713 - 700 = 13.
TEST(ExcavatorAttachmentMenu, ShortcutListingHasOnlyTheAttachments)
{
  std::vector<MenuTree> out;
  std::map<int, CString> names;
  ExcavatorAttachmentEntries(out, 700, {L"A", L"B", L"C"}, L"B", names);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].commandId, 711u);
  EXPECT_EQ(out[2].commandId, 713u);
  EXPECT_FALSE(out[0].ticked);
  EXPECT_TRUE(out[1].ticked);
  EXPECT_EQ(names.at(13), CString(L"C"));
}

TEST(ExcavatorReferenceButton, FourPressesFromTheLeftEdgeComeBack)
{
  struct Step {
    ExcavatorReference next;
    UINT message;
  };
  const Step expected[] = {{ExcavatorReference::Middle, 13518},
                           {ExcavatorReference::Right, 13519},
                           {ExcavatorReference::BestFit, 14485},
                           {ExcavatorReference::Left, 13517}};
  // The position is carried from each answer into the next press, so a wrong step also upsets the
  // ones after it. The message id names the reference moved to, not the one left: the press on
  // Left answers 13518, the text for Middle.
  ExcavatorReference at = ExcavatorReference::Left;
  for (const Step& s : expected) {
    const ExcavatorReferenceStep step = ExcavatorNextReference(at);
    EXPECT_EQ(step.next, s.next);
    EXPECT_EQ(step.messageId, s.message);
    at = step.next;
  }
}

// The braces run pitch offset, body roll, boom, secondary boom, stick, attachment, attachment
// roll. A key for a link adds the same angle to the links farther out as well: F4 turns stick and
// attachment by 5 degrees, F6 the attachment alone by 2.
TEST(ExcavatorSimulatorKeys, KeysStepTheArmAndBody)
{
  struct Case {
    unsigned char key;
    bool shift;
    bool secondaryBoom;
    ExcavatorArmStep step;
  };
  const double d2 = kCabTwoDegrees, d5 = kCabFiveDegrees;
  const Case cases[] = {
      {'I', false, false, {-d2, 0, 0, 0, 0, 0, 0}},
      {'U', false, false, {d2, 0, 0, 0, 0, 0, 0}},
      {'Q', false, false, {0, d2, 0, 0, 0, 0, 0}},
      {'W', false, false, {0, -d2, 0, 0, 0, 0, 0}},
      {VK_F2, false, true, {0, 0, d5, d5, d5, d5, 0}},
      {VK_F2, true, true, {0, 0, 0, d5, d5, d5, 0}},  // Shift leaves the boom with a secondary boom
      {VK_F2, true, false, {0, 0, d5, d5, d5, d5, 0}}, // and moves it without one
      {VK_F3, true, true, {0, 0, 0, -d5, -d5, -d5, 0}},
      {VK_F3, false, false, {0, 0, -d5, -d5, -d5, -d5, 0}},
      {VK_F4, false, false, {0, 0, 0, 0, d5, d5, 0}},
      {VK_F5, false, false, {0, 0, 0, 0, -d5, -d5, 0}},
      {VK_F6, false, false, {0, 0, 0, 0, 0, d2, 0}},
      {VK_F7, false, false, {0, 0, 0, 0, 0, -d2, 0}},
      {VK_F8, false, false, {0, 0, 0, 0, 0, 0, d2}},
      {VK_F9, true, true, {0, 0, 0, 0, 0, 0, -d2}},
  };
  for (const Case& c : cases) {
    ExcavatorArmStep step;
    step.boom = 99.0; // a step starts from nothing
    ASSERT_TRUE(ExcavatorSimulatorKeyStep(c.key, c.shift, c.secondaryBoom, step)) << int(c.key);
    EXPECT_EQ(step.pitchOffset, c.step.pitchOffset) << int(c.key);
    EXPECT_EQ(step.bodyRoll, c.step.bodyRoll) << int(c.key);
    EXPECT_EQ(step.boom, c.step.boom) << int(c.key) << " shift " << c.shift;
    EXPECT_EQ(step.secondaryBoom, c.step.secondaryBoom) << int(c.key);
    EXPECT_EQ(step.stick, c.step.stick) << int(c.key);
    EXPECT_EQ(step.attachment, c.step.attachment) << int(c.key);
    EXPECT_EQ(step.attachmentRoll, c.step.attachmentRoll) << int(c.key);
  }
  // Key codes for letters are the capitals; a small i has the code of the numeric keypad's 9 and
  // must not act as I. F1 and F10 lie just outside the range F2 to F9 that does move something.
  for (unsigned char other : {static_cast<unsigned char>('i'), static_cast<unsigned char>('A'),
                              static_cast<unsigned char>(VK_F1), static_cast<unsigned char>(VK_F10)}) {
    ExcavatorArmStep step;
    EXPECT_FALSE(ExcavatorSimulatorKeyStep(other, false, true, step)) << int(other);
  }
}

// Raw readings: 32767 is the centre, 65534 full travel; 38993 is 0.19 from the centre.
TEST(ExcavatorJoysticks, DeadZoneAndFullTravel)
{
  // The rate starts from zero at the edge of the dead zone instead of jumping to 0.2. For the last
  // case 19661 / 32767 is 0.6 of the travel, and (0.6 - 0.2) / 0.8 gives 0.5; the whole-number
  // reading puts it about 0.00003 off, hence the tolerance below.
  struct Case {
    UINT raw;
    double rate;
  } cases[] = {{32767, 0.0}, {38993, 0.0}, {26541, 0.0}, {65534, 1.0}, {0, -1.0}, {32767 + 19661, 0.5}};
  for (const Case& c : cases)
    EXPECT_NEAR(ExcavatorJoystickRate(ExcavatorJoystickAxis(c.raw)), c.rate, 1e-4) << c.raw;
  // The edge value 0.2 itself still belongs to the dead zone. The comparison is exact, because a
  // tiny remainder would make an untouched joystick creep.
  EXPECT_EQ(ExcavatorJoystickRate(0.2), 0.0);
  EXPECT_EQ(ExcavatorJoystickRate(0.19), 0.0);
  EXPECT_EQ(ExcavatorJoystickRate(-0.19), 0.0);
}

TEST(ExcavatorJoysticks, FirstJoystickDrivesAndCurls)
{
  // The fields are X, Y, Z and buttons. X and Y sit 0.19 to either side of the centre, within the
  // dead zone. Z has no centre here: 65535 is rest and gives velocity 0, while 0 in the second
  // reading gives full velocity 1.
  JOYINFO still{38993, 26541, 65535, 0};
  const ExcavatorJoystickStep none = ExcavatorJoy1Step(still);
  EXPECT_FALSE(none.adjustHeading);
  EXPECT_EQ(none.arm.stick, 0.0);
  EXPECT_EQ(none.arm.attachment, 0.0);
  EXPECT_EQ(none.velocity, 0.0);

  JOYINFO full{65534, 65534, 0, 0};
  const ExcavatorJoystickStep step = ExcavatorJoy1Step(full);
  EXPECT_DOUBLE_EQ(step.velocity, 1.0);
  EXPECT_TRUE(step.adjustHeading);
  EXPECT_DOUBLE_EQ(step.headingAdjustment, 1.0);
  // Full travel turns stick and attachment by 2 * 2 = 4 degrees a move, twice what the second
  // joystick does to the stick.
  EXPECT_DOUBLE_EQ(step.arm.stick, -2.0 * kCabTwoDegrees);
  EXPECT_DOUBLE_EQ(step.arm.attachment, -2.0 * kCabTwoDegrees);
  EXPECT_EQ(step.arm.boom, 0.0);
}

TEST(ExcavatorJoysticks, SecondJoystickLiftsTurnsAndRolls)
{
  struct Case {
    JOYINFO joy;
    double boom, stick, attachment, roll;
  };
  // Y moves boom, stick and attachment together by up to 2 degrees, while X curls the attachment
  // alone by up to 2 + 5 = 7. The two add up: Y full and X at 0 leave the attachment at 2 - 7 = -5
  // degrees. Bits 0x08 and 0x10 of the buttons are buttons 4 and 5, which roll it 3 degrees either
  // way.
  const double d2 = kCabTwoDegrees, d7 = kCabTwoDegrees + kCabFiveDegrees, d3 = kCabThreeDegrees;
  const Case cases[] = {
      {{32767, 32767, 0, 0}, 0, 0, 0, 0},
      {{38993, 26541, 0, 0}, 0, 0, 0, 0}, // both axes 0.19 off centre
      {{32767, 65534, 0, 0}, d2, d2, d2, 0},
      {{32767, 0, 0, 0}, -d2, -d2, -d2, 0},
      {{65534, 32767, 0, 0}, 0, 0, d7, 0},
      {{0, 65534, 0, 0}, d2, d2, d2 - d7, 0},
      {{32767, 32767, 0, 0x08}, 0, 0, 0, -d3},
      {{32767, 32767, 0, 0x10}, 0, 0, 0, d3},
      {{32767, 32767, 0, 0x18}, 0, 0, 0, -d3}, // button 4 wins
  };
  for (const Case& c : cases) {
    const ExcavatorArmStep step = ExcavatorJoy2Step(c.joy);
    EXPECT_NEAR(step.boom, c.boom, 1e-12) << c.joy.wXpos << "," << c.joy.wYpos;
    EXPECT_NEAR(step.stick, c.stick, 1e-12);
    EXPECT_NEAR(step.attachment, c.attachment, 1e-12);
    EXPECT_NEAR(step.attachmentRoll, c.roll, 1e-12);
    // Unlike the F2 key, lifting with this joystick leaves the secondary boom's step at zero,
    // whatever the axes say.
    EXPECT_EQ(step.secondaryBoom, 0.0);
  }
}

// The ids 13517 to 13519 and 14485 are the messages the reference button answers with, so these
// rows tie its cycle to the words the operator reads; the best-fit stop reads "Auto". A missing
// string ends the test at once, with its id in the output.
TEST(ExcavatorCabTexts, ButtonAndReferenceTextsLoadByTheirIds)
{
  struct Case {
    UINT id;
    const wchar_t* text;
  } cases[] = {
      {13001, L"2D"},
      {13025, L"3D"},
      {13027, L"Halvex Orvan"},
      {13517, L"Reference : Left"},
      {13518, L"Reference : Middle"},
      {13519, L"Reference : Right"},
      {14485, L"Reference : Auto"},
      {13689, L"Move bucket to reference point on slope. Press OK to continue."},
      {13955, L"Select bucket/attachment"},
      {13956, L"Select reference point"},
      {13958, L"Set reference elevation to bucket"},
      {13959, L"Set reference elevation to laser"},
  };
  for (const Case& c : cases) {
    CString text;
    ASSERT_TRUE(text.LoadString(c.id)) << c.id;
    EXPECT_EQ(text, CString(c.text)) << c.id;
  }
}

// ---- The excavator's own menus, buttons, keys and joysticks ----

// The sub-menu of that title among the entries, or null.
const MenuTree* CabSubmenu(const std::vector<MenuTree>& menus, const wchar_t* title)
{
  // Only the top level is searched. Sub-menus and separators both carry id 0, but a separator has
  // an empty text and so doesn't match a title. The result points into the vector and dies when
  // the menus are cleared or rebuilt.
  for (const MenuTree& entry : menus)
    if (entry.commandId == 0 && entry.text == title)
      return &entry;
  return nullptr;
}

// Searches depth first through the sub-menus and returns null when the id isn't there. Id 0 is
// refused as a match because sub-menus and separators share it, yet their children are still
// searched. The pointer lasts only as long as the menus it points into.
const MenuTree* CabEntry(const std::vector<MenuTree>& menus, int id)
{
  for (const MenuTree& entry : menus) {
    if (static_cast<int>(entry.commandId) == id && id != 0)
      return &entry;
    if (const MenuTree* child = CabEntry(entry.children, id))
      return child;
  }
  return nullptr;
}

// Takes at most five attachments, the length of the name table, and makes the first one current.
// The names are out of alphabetical order from the third on, so a later sort can be seen, and each
// bucket gets its own length and width.
XMLExcavator CabRecord(int attachments)
{
  XMLExcavator record;
  const wchar_t* names[] = {L"Ditch", L"Grading", L"Rock", L"Trench", L"Hammer"};
  for (int i = 0; i < attachments; ++i)
    record.Attachments.push_back(excavtest::Bucket(names[i], 1.0 + 0.1 * i, 1.0 + 0.2 * i));
  if (attachments > 0)
    record.CurrentBucket = names[0];
  return record;
}

TEST(ExcavatorCabMenus, ControlMenuListsTheAttachmentsFromBPlusEleven)
{
  for (int count : {0, 5}) {
    const XMLExcavator record = CabRecord(count);
    auto file = excavtest::DiggerFile(&record);
    excavtest::CabExcavator machine(*file);
    std::vector<MenuTree> menus;
    const int next = machine.GetControlMenuIDs(500, menus);
    // The first id is read back from the machine after the menu is built, since it need not be the
    // 500 passed in. The offsets below all count from it.
    const int b = machine.ControlMenuFirstID();
    ASSERT_GE(b, 500);
    const MenuTree* reference = CabSubmenu(menus, L"Elev. Reference");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->bitmapId, 13165u);
    for (int offset : {0, 1, 2, 10, 4, 3})
      EXPECT_NE(CabEntry(reference->children, b + offset), nullptr) << offset;
    const MenuTree* attachments = CabSubmenu(menus, L"Attachment");
    ASSERT_NE(attachments, nullptr) << count;
    ASSERT_EQ(attachments->children.size(), static_cast<std::size_t>(count ? count + 2 : 1));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(static_cast<int>(attachments->children[static_cast<std::size_t>(i)].commandId), b + 11 + i);
      EXPECT_EQ(attachments->children[static_cast<std::size_t>(i)].ticked, i == 0);
    }
    EXPECT_EQ(static_cast<int>(attachments->children.back().commandId), b + 11 + count);
    EXPECT_EQ(attachments->children.back().text, CString(L"Add/Edit..."));
    EXPECT_EQ(machine.BucketAddEditMenuID(), b + 11 + count);
    EXPECT_GT(next, b + 11 + count - (count ? 0 : 1));

    // Add/Edit hands out the attachment editor holding the machine's list; when it ends the
    // machine takes the list back, in name order, the current attachment kept. An attachment
    // entry makes that one current.
    unsigned result = 0;
    CWnd* dialog = nullptr;
    EXPECT_TRUE(machine.MenuRequest(static_cast<unsigned>(b + 11 + count), &dialog, nullptr, 0, result));
    auto* editor = dynamic_cast<CExcavatorBucketsEditDlg*>(dialog);
    ASSERT_NE(editor, nullptr);
    std::vector<XMLExcavatorAttachment> listed;
    editor->GetAttachments(listed);
    EXPECT_EQ(listed.size(), static_cast<std::size_t>(count));
    bool save = false;
    // The editor is ended with Cancel, and the list is still taken back: the record went in as
    // Ditch, Grading, Rock, Trench, Hammer and is checked in name order afterwards.
    EXPECT_TRUE(machine.EndMenuRequest(static_cast<unsigned>(b + 11 + count), IDCANCEL, save));
    ASSERT_EQ(machine.NumberExcavatorAttachments(), count);
    const wchar_t* byName[] = {L"Ditch", L"Grading", L"Hammer", L"Rock", L"Trench"};
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(machine.ExcavatorRecord().Attachments[static_cast<std::size_t>(i)].Name, CString(byName[i])) << i;
    if (count) {
      EXPECT_EQ(machine.CurrentExcavatorAttachment(), CString(L"Ditch"));
    }
    dialog = nullptr;
    if (count) {
      // Offset 14 is the entry at index 14 - 11 = 3. In the sorted list that is Rock; in the order
      // the menu was built with it was Trench. After the editor ends, an id therefore means a
      // place in the new list.
      EXPECT_TRUE(machine.MenuRequest(static_cast<unsigned>(b + 14), &dialog, nullptr, 0, result));
      EXPECT_EQ(machine.CurrentExcavatorAttachment(), CString(L"Rock"));
      // The choice has to reach the live attachment as well as the name in the record, so both are
      // checked.
      ASSERT_NE(machine.Attachment(), nullptr);
      EXPECT_EQ(machine.Attachment()->Name(), CString(L"Rock"));
    }
  }
}

TEST(ExcavatorCabMenus, ReferenceLockAndAutoSelectToggle)
{
  auto file = excavtest::DiggerFile();
  excavtest::CabExcavator machine(*file);
  std::vector<MenuTree> menus;
  machine.GetControlMenuIDs(100, menus);
  const int b = machine.ControlMenuFirstID();
  unsigned result = 0;
  CWnd* dialog = nullptr;
  // The starting flags are kept, so the checks hold whichever way the lock bit stands in a default
  // record; XOR also shows that no other flag changed.
  const WORD flags = machine.ExcavatorRecord().Flags;
  EXPECT_TRUE(machine.MenuRequest(static_cast<unsigned>(b + 4), &dialog, nullptr, 0, result));
  EXPECT_EQ(machine.ExcavatorRecord().Flags, flags ^ 0x0008);
  const bool bestFit = machine.Implement()->IsBestFitElevationControl();
  EXPECT_TRUE(machine.MenuRequest(static_cast<unsigned>(b + 10), &dialog, nullptr, 0, result));
  EXPECT_NE(machine.Implement()->IsBestFitElevationControl(), bestFit);
  // Cleared first, so that the entry found comes from the menu built after the press and not from
  // the earlier one.
  menus.clear();
  machine.GetControlMenuIDs(100, menus);
  const MenuTree* locked = CabEntry(menus, b + 4);
  ASSERT_NE(locked, nullptr);
  // One press has turned the bit over, so the tick now shows the opposite of the starting value: a
  // lock that was clear is ticked.
  EXPECT_EQ(locked->ticked, (flags & 0x0008) == 0);
}

TEST(ExcavatorCabMenus, BucketTeethTogglesTheRenderFlagAndAnswersFalse)
{
  auto file = excavtest::DiggerFile();
  excavtest::CabExcavator machine(*file);
  for (ContextSource source : {ContextSectionViewLeft, ContextPlanViewMid, ContextNavigationText}) {
    std::vector<MenuTree> menus;
    machine.GetContextMenuIDs(source, 700, menus);
    const int c = machine.ContextMenuFirstID();
    const MenuTree* teeth = CabEntry(menus, c + 4);
    ASSERT_NE(teeth, nullptr) << source;
    EXPECT_EQ(teeth->text, CString(L"Bucket teeth"));
    // Read afresh in each round, as the round before has already turned the bit over.
    const DWORD before = *machine.RenderFlags();
    EXPECT_EQ(teeth->ticked, (before & 4) != 0);
    unsigned result = 0;
    CWnd* dialog = nullptr;
    // False here does not mean that nothing happened: the render flag is flipped all the same. A
    // caller can't use this answer to tell whether the id was known.
    EXPECT_FALSE(machine.MenuRequest(static_cast<unsigned>(c + 4), &dialog, nullptr, 0, result));
    EXPECT_EQ(*machine.RenderFlags(), before ^ 4u);
  }
  // The profile view has no teeth entry but the focus pair, the section view the name.
  std::vector<MenuTree> profile;
  machine.GetContextMenuIDs(ContextProfileViewLeft, 700, profile);
  const int c = machine.ContextMenuFirstID();
  const MenuTree* body = CabEntry(profile, c + 0);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->text.Find(L"Focus body ("), 0);
  EXPECT_FALSE(body->ticked); // no focus distance set
  ASSERT_NE(CabEntry(profile, c + 1), nullptr);
  // With no focus distance set, the attachment is the focus, so its entry has the tick and the
  // body entry has none.
  EXPECT_TRUE(CabEntry(profile, c + 1)->ticked);
  EXPECT_EQ(CabEntry(profile, c + 4), nullptr);

  std::vector<MenuTree> section;
  machine.GetContextMenuIDs(ContextSectionViewRight, 700, section);
  const int cs = machine.ContextMenuFirstID();
  ASSERT_NE(CabEntry(section, cs + 2), nullptr);
  unsigned result = 0;
  CWnd* dialog = nullptr;
  EXPECT_TRUE(machine.MenuRequest(static_cast<unsigned>(cs + 2), &dialog, nullptr, 0, result));
  // Only bit 24 is looked at, so other text flags of the area may stand as they like.
  EXPECT_EQ(machine.TextFlags(2) & (1u << 24), 1u << 24);
}

TEST(ExcavatorCabMenus, FocusKeypadSetsAndFocusAttachmentClearsThePlanFocus)
{
  auto file = excavtest::DiggerFile();
  excavtest::CabExcavator machine(*file);
  const CQuantityUnits* units = CQuantityUnits::Instance();
  ASSERT_NE(units, nullptr);
  struct Case {
    const wchar_t* typed;
    int result;
    bool stored;
  } cases[] = {{L"7.5", IDOK, true}, {L"2", IDCANCEL, false}, {L"12abc", IDOK, false}, {L"", IDOK, false}};
  double expected = GEO_UNSET;
  for (const Case& c : cases) {
    std::vector<MenuTree> menus;
    machine.GetContextMenuIDs(ContextPlanViewLeft, 300, menus);
    const int base = machine.ContextMenuFirstID();
    unsigned result = 0;
    CWnd* dialog = nullptr;
    ASSERT_TRUE(machine.MenuRequest(static_cast<unsigned>(base), &dialog, nullptr, 0, result));
    auto* keypad = dynamic_cast<CNumericKeypad*>(dialog);
    ASSERT_NE(keypad, nullptr);
    keypad->m_text = c.typed;
    bool save = false;
    EXPECT_TRUE(machine.EndMenuRequest(static_cast<unsigned>(base), c.result, save));
    if (c.stored)
      expected = units->HDistanceToMetres(7.5);
    EXPECT_EQ(machine.ExcavatorRecord().PlanViewFocusDistFromExcavatorBoomPivot, expected) << c.typed;
    // The view whose menu was opened decides which focus is written, so the profile view's
    // distance stays empty throughout.
    EXPECT_EQ(machine.ExcavatorRecord().ProfileViewFocusDistFromExcavatorBoomPivot, XML_NULL_DOUBLE);
  }
  // The focus entry is ticked with a distance set; "Focus Attachment" clears it.
  std::vector<MenuTree> menus;
  // The distance was set from the left plan view and is read here from the right one: the plan
  // views share one focus.
  machine.GetContextMenuIDs(ContextPlanViewRight, 300, menus);
  const int base = machine.ContextMenuFirstID();
  ASSERT_NE(CabEntry(menus, base), nullptr);
  EXPECT_TRUE(CabEntry(menus, base)->ticked);
  unsigned result = 0;
  CWnd* dialog = nullptr;
  EXPECT_TRUE(machine.MenuRequest(static_cast<unsigned>(base + 1), &dialog, nullptr, 0, result));
  EXPECT_EQ(machine.ExcavatorRecord().PlanViewFocusDistFromExcavatorBoomPivot, GEO_UNSET);
  // The section view has no focus: the keypad is not offered.
  menus.clear();
  machine.GetContextMenuIDs(ContextSectionViewMid, 300, menus);
  // The same offset 0 opened the keypad in the plan view. The id's meaning depends on the menu
  // built last, so a request has to follow its own menu.
  EXPECT_FALSE(machine.MenuRequest(static_cast<unsigned>(machine.ContextMenuFirstID()), &dialog, nullptr, 0, result));
}

// "3D/2D control..." lists the sensor button list's combinations in its order from E + 10, and
// an entry picks the combination it showed.
TEST(ExcavatorCabMenus, TwoDThreeDEntriesFollowTheButtonList)
{
  struct Case {
    const char* what;
    bool use2D, use3D;
  };
  const Case cases[] = {{"3D only", false, true}, {"2D only", true, false}, {"both", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLHobrisk hobrisk;
    hobrisk.Use2DMode = c.use2D;
    hobrisk.Use3DMode = c.use3D;
    excavatortest::ExcavatorFileSpec spec;
    spec.hobrisk = &hobrisk;
    auto file = excavatortest::ExcavatorFile(spec);
    auto machine = excavatortest::OpenExcavator::FromFile(*file);
    machine->UseSimulator(*file, CGeoPoint(100.0, 200.0, 30.0));
    // The button list has to exist before the menu is built, because the entries and their order
    // are taken from it.
    machine->MakeButtonList();
    std::vector<unsigned> listed;
    machine->ButtonList()->Combinations(listed);
    std::vector<MenuTree> menus;
    const int e = 800;
    const int next = machine->GetControlMenuIDsEnd(e, menus);
    const MenuTree* control = CabSubmenu(menus, L"3D/2D control...");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->bitmapId, 13000u);
    ASSERT_EQ(control->children.size(), listed.size());
    // With both combinations listed the entries are 810 and 811 and the next free id is 812.
    EXPECT_EQ(next, e + 10 + static_cast<int>(listed.size()));
    for (std::size_t k = 0; k < listed.size(); ++k) {
      const MenuTree& entry = control->children[k];
      EXPECT_EQ(static_cast<int>(entry.commandId), e + 10 + static_cast<int>(k));
      EXPECT_EQ(entry.text, CString(listed[k] == CExcavator::kCombination2D ? L"2D" : L"3D"));
      EXPECT_EQ(entry.ticked, listed[k] == machine->CurrentCombination());
    }
    if (listed.size() == 2) {
      // The place of 2D is looked up instead of assumed, so the test holds for either order. With
      // a single combination there is nothing to switch to and the press is skipped.
      const auto twoD = std::find(listed.begin(), listed.end(), CExcavator::kCombination2D) - listed.begin();
      unsigned result = 0;
      CWnd* dialog = nullptr;
      ASSERT_TRUE(machine->MenuRequest(static_cast<unsigned>(e + 10 + twoD), &dialog, nullptr, 0, result));
      EXPECT_TRUE(machine->In2DMode());
      EXPECT_EQ(machine->CurrentCombination(), CExcavator::kCombination2D);
    }
  }
}

TEST(ExcavatorCabButtons, ReferenceButtonStepsFromTheLeftEdgeRoundToItAgain)
{
  auto file = excavtest::DiggerFile();
  excavtest::CabExcavator machine(*file);
  CRect rect(0, 0, 10, 10);
  // The owning vector keeps the buttons alive; the machine is handed plain pointers to them and
  // stores two.
  std::vector<std::unique_ptr<VU21BitmapButton>> owned;
  std::vector<VU21BitmapButton*> buttons;
  for (int i = 0; i < 6; ++i) {
    owned.push_back(std::make_unique<VU21BitmapButton>(nullptr, rect));
    buttons.push_back(owned.back().get());
  }
  CAppShortcutMgr shortcuts{nullptr, 0, 0, 10, 10, 10, 10, true, true, true};
  int next = 0;
  machine.GetShortcutButtons(shortcuts, buttons, next);
  ASSERT_NE(machine.SelectBucketButton(), nullptr);
  ASSERT_NE(machine.BucketReferenceButton(), nullptr);
  EXPECT_NE(machine.SelectBucketButton(), machine.BucketReferenceButton());
  EXPECT_EQ(next, static_cast<int>(shortcuts.size())); // 3D: the two zero buttons stay out

  unsigned message = 0;
  bool flag = false;
  MachineShortcutAction action = MachineShortcutNothing;
  EXPECT_TRUE(machine.OnMachineShortcutButton(machine.SelectBucketButton(), message, flag, action));
  EXPECT_EQ(action, MachineShortcutOpenMenu);

  // Left is a state made of two settings, best fit off and the left edge primary. Both are set
  // here so that the first press is sure to start there.
  machine.Implement()->EnableBestFitElevationControl(false);
  machine.SetLeftEdgeAsPrimary(POI_TYPE_CONTROL);
  const UINT expected[] = {13518, 13519, 14485, 13517};
  for (UINT id : expected) {
    ASSERT_TRUE(machine.OnMachineShortcutButton(machine.BucketReferenceButton(), message, flag, action));
    EXPECT_EQ(message, id);
    EXPECT_EQ(action, MachineShortcutNothing);
    // Best fit is on at the third stop alone, so the fourth press has to turn it off again as well
    // as return to the left edge.
    EXPECT_EQ(machine.Implement()->IsBestFitElevationControl(), id == 14485);
  }
  EXPECT_TRUE(machine.Implement()->LeftIsPrimaryPOI());

  // The select button's menu is the attachment list, from S + 11.
  std::vector<MenuTree> menu;
  // With an empty list the next id is 900 + 0 + 1 = 901, the same sum as in the sub-menu test.
  EXPECT_EQ(machine.GetShortcutMenuIDs(machine.SelectBucketButton(), 900, menu), 901);
  EXPECT_TRUE(menu.empty()); // no attachment records
  EXPECT_EQ(machine.GetShortcutMenuIDs(machine.BucketReferenceButton(), 900, menu), 901);
  EXPECT_TRUE(menu.empty());
}

TEST(ExcavatorCabKeys, SimulatorKeysMoveTheArmOnlyWhileSimulating)
{
  XMLExcavator record;
  // Shift makes a difference only on a machine with a secondary boom, so the record needs the
  // flag.
  record.Flags = CExcavator::kSecondaryBoomFlag;
  record.SecondaryBoomLength = 2.0;
  auto file = excavtest::DiggerFile(&record);
  excavtest::CabExcavator machine(*file);
  // Boom, secondary boom, stick, attachment and attachment roll get five different angles, so a
  // step added to the wrong joint can't pass.
  machine.UpdateArmAngles(0.1, 0.2, 0.3, 0.4, 0.5);
  EXPECT_FALSE(machine.KeyPressed(VK_F2)); // not simulating: the base's answer
  EXPECT_EQ(machine.ExcavatorBoomAngle(), 0.1);

  machine.SetSimulatorActive(true);
  BYTE keys[256] = {};
  ASSERT_TRUE(GetKeyboardState(keys));
  BYTE shifted[256];
  std::copy(std::begin(keys), std::end(keys), std::begin(shifted));
  // KeyPressed gets no Shift argument, so the state is put into the thread's keyboard table, where
  // the high bit 0x80 means the key is down. The saved table goes back right after the press;
  // otherwise the second F2 would leave the boom still too.
  shifted[VK_SHIFT] = 0x80;
  ASSERT_TRUE(SetKeyboardState(shifted));
  EXPECT_TRUE(machine.KeyPressed(VK_F2));
  SetKeyboardState(keys);
  EXPECT_EQ(machine.ExcavatorBoomAngle(), 0.1); // Shift leaves the boom of a two-piece boom
  EXPECT_NEAR(machine.ExcavatorSecondaryBoomAngle(), 0.2 + kCabFiveDegrees, 1e-15);
  EXPECT_NEAR(machine.ExcavatorStickAngle(), 0.3 + kCabFiveDegrees, 1e-15);
  EXPECT_NEAR(machine.ExcavatorAttachmentAngle(), 0.4 + kCabFiveDegrees, 1e-15);
  EXPECT_TRUE(machine.KeyPressed(VK_F2));
  EXPECT_NEAR(machine.ExcavatorBoomAngle(), 0.1 + kCabFiveDegrees, 1e-15);
  EXPECT_TRUE(machine.KeyPressed('I'));
  EXPECT_NEAR(machine.SimulatorPitchOffset(), -kCabTwoDegrees, 1e-15);
  EXPECT_TRUE(machine.KeyPressed(VK_F9));
  EXPECT_NEAR(machine.ExcavatorAttachmentRoll(), 0.5 - kCabTwoDegrees, 1e-15);
  EXPECT_FALSE(machine.KeyPressed('Z'));

  // The second joystick: 0.19 off centre moves nothing, full travel 2 degrees a move.
  JOYINFO dead{38993, 38993, 0, 0};
  const double boom = machine.ExcavatorBoomAngle();
  machine.Joy2Moved(dead);
  EXPECT_EQ(machine.ExcavatorBoomAngle(), boom);
  JOYINFO full{32767, 65534, 0, 0};
  machine.Joy2Moved(full);
  // One full move adds 2 degrees. The same value is expected once the simulator is off, which
  // shows that the second move added nothing.
  EXPECT_NEAR(machine.ExcavatorBoomAngle(), boom + kCabTwoDegrees, 1e-12);
  machine.SetSimulatorActive(false);
  machine.Joy2Moved(full); // a real machine's arm is not the joystick's
  EXPECT_NEAR(machine.ExcavatorBoomAngle(), boom + kCabTwoDegrees, 1e-12);
}

} // namespace
