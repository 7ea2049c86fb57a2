// The sensor-button catalogue: templates give buttons their controls, the default and its
// fall-back, what is usable and what is two-dimensional.
#include "rigvane/views/SensorButtonList.h"

#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

namespace {

// Neither controlId nor enabled is set. The list fills in controlId when the button is added, and
// the tests rely on a new button being enabled.
SensorButtonID ButtonListButton(const wchar_t* identifier, SensorMountPoint point, bool is3D)
{
  SensorButtonID id;
  id.identifier = identifier;
  id.mountPoint = point;
  id.is3D = is3D;
  return id;
}

// AddButtonCombination writes the control ids into the caller's own vector, so they can be read
// from there.
std::vector<unsigned> ButtonListControls(const std::vector<SensorButtonID>& buttons)
{
  std::vector<unsigned> ids;
  for (const SensorButtonID& b : buttons)
    ids.push_back(b.controlId);
  return ids;
}

// The two 2D buttons share their identifier and differ only in mount point, so a match on the
// identifier alone would mix them up.
const SensorButtonID kButtonListLeft2D = ButtonListButton(L"2DSensor", SMP_IMPLEMENT_LEFT, false);
const SensorButtonID kButtonListRight2D = ButtonListButton(L"2DSensor", SMP_IMPLEMENT_RIGHT, false);
const SensorButtonID kButtonListSlope = ButtonListButton(L"ImplementCrossSlope", SMP_IMPLEMENT_MIDDLE, true);
const SensorButtonID kButtonListGps = ButtonListButton(L"Implement Left", SMP_IMPLEMENT_LEFT, true);

} // namespace

TEST(SensorButtonList, ButtonsTakeTheTemplateOfTheirCountElseTheLargestAndLoseWhatItCannotHold)
{
  CWnd parent;
  // The ids passed to the constructor become the template for one button, and AddIDTemplate files
  // its list under its length, here two.
  std::vector<unsigned> first{100};
  CSensorButtonList list(&parent, first);
  list.AddIDTemplate({200, 201});

  std::vector<SensorButtonID> one{kButtonListGps};
  list.AddButtonCombination(13010, one);
  EXPECT_EQ(ButtonListControls(one), (std::vector<unsigned>{100}));

  std::vector<SensorButtonID> two{kButtonListLeft2D, kButtonListRight2D};
  list.AddButtonCombination(13013, two);
  EXPECT_EQ(ButtonListControls(two), (std::vector<unsigned>{200, 201}));

  // No template of three: the largest (two) is taken, the third button is dropped from the
  // caller's list and from the stored combination.
  std::vector<SensorButtonID> three{kButtonListLeft2D, kButtonListSlope, kButtonListRight2D};
  list.AddButtonCombination(13015, three);
  ASSERT_EQ(three.size(), 2u);
  EXPECT_EQ(ButtonListControls(three), (std::vector<unsigned>{200, 201}));
  unsigned id = 13015;
  // GetButtonList takes the id by reference, because it may replace it, and returns the parent
  // window when it finds something usable.
  std::vector<SensorButtonID> out;
  EXPECT_EQ(list.GetButtonList(id, out), &parent);
  ASSERT_EQ(out.size(), 2u);
  // Buttons keep their order and are cut from the end, so the slope button in the middle stays and
  // the right one goes.
  EXPECT_EQ(out[1].identifier, CString(L"ImplementCrossSlope"));
}

// The constructor's list is filed under a count of one even with three ids in it. As the only
// template it is also the largest, so two buttons take its first two ids, 7 and 8.
TEST(SensorButtonList, OneTemplateHoldsTheWholeFirstListWhateverItsLength)
{
  std::vector<unsigned> ids{7, 8, 9};
  CSensorButtonList list(nullptr, ids);
  // Two buttons find no template of two and use key 1, which holds all three ids.
  std::vector<SensorButtonID> two{kButtonListLeft2D, kButtonListRight2D};
  list.AddButtonCombination(13013, two);
  EXPECT_EQ(ButtonListControls(two), (std::vector<unsigned>{7, 8}));

  // Built from a single id, the list has room for one button, so the second of the pair is
  // dropped.
  CSensorButtonList single(nullptr, 5u);
  std::vector<SensorButtonID> pair{kButtonListLeft2D, kButtonListRight2D};
  single.AddButtonCombination(13013, pair);
  EXPECT_EQ(ButtonListControls(pair), (std::vector<unsigned>{5}));
  // An empty template is ignored: the single id still governs.
  single.AddIDTemplate({});
  std::vector<SensorButtonID> again{kButtonListLeft2D, kButtonListRight2D};
  single.AddButtonCombination(13018, again);
  EXPECT_EQ(again.size(), 1u);
}

// The first combination added becomes the default, and later ones do not displace it. Only
// SetDefaultCombination does, and it refuses an id that is not held.
TEST(SensorButtonList, TheFirstCombinationIsTheDefaultUnlessOneWasSet)
{
  CSensorButtonList list(nullptr, 1u);
  EXPECT_FALSE(list.SetDefaultCombination(13010)); // nothing held yet
  std::vector<SensorButtonID> a{kButtonListGps};
  list.AddButtonCombination(13010, a);
  std::vector<SensorButtonID> b{kButtonListLeft2D};
  list.AddButtonCombination(13013, b);
  EXPECT_EQ(list.DefaultCombination(), 13010u);
  EXPECT_TRUE(list.SetDefaultCombination(13013));
  EXPECT_EQ(list.DefaultCombination(), 13013u);
}

TEST(SensorButtonList, AnUnknownOrDisabledCombinationFallsBackToAUsableDefault)
{
  CWnd parent;
  CSensorButtonList list(&parent, 1u);
  list.AddIDTemplate({1, 2});
  std::vector<SensorButtonID> gps{kButtonListGps};
  list.AddButtonCombination(13010, gps);
  std::vector<SensorButtonID> twoD{kButtonListLeft2D, kButtonListRight2D};
  list.AddButtonCombination(13013, twoD);

  // idAfter is the id as the call leaves it: the default's id when it fell back, or the id asked
  // for when nothing was usable. In that last case the result is null and the list of buttons is
  // empty.
  struct Case {
    const char* what;
    unsigned asked;
    bool disableRight2D;
    bool disableGps;
    CWnd* parent;
    unsigned idAfter;
    std::size_t buttons;
  };
  const Case cases[] = {
      {"held and usable", 13013, false, false, &parent, 13013, 2},
      {"names no combination", 99, false, false, &parent, 13010, 1},
      {"one of its buttons disabled", 13013, true, false, &parent, 13010, 1},
      {"default disabled too", 13013, true, true, nullptr, 13013, 0},
      {"unknown, default disabled", 99, false, true, nullptr, 99, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both buttons are set afresh in every round, whether on or off, because the list keeps the
    // state from the case before.
    SensorButtonID right = kButtonListRight2D;
    right.enabled = !c.disableRight2D;
    list.EnableButton(right);
    SensorButtonID p = kButtonListGps;
    p.enabled = !c.disableGps;
    list.EnableButton(p);
    unsigned id = c.asked;
    std::vector<SensorButtonID> out{kButtonListSlope}; // emptied first
    EXPECT_EQ(list.GetButtonList(id, out), c.parent);
    EXPECT_EQ(id, c.idAfter);
    EXPECT_EQ(out.size(), c.buttons);
  }
}

// The default is kept as a bare id, and removing its combination does not clear it. A fall-back
// then finds nothing, while combinations asked for by their own id still work.
TEST(SensorButtonList, RemovingTheDefaultLeavesItNamingNothing)
{
  CWnd parent;
  CSensorButtonList list(&parent, 1u);
  std::vector<SensorButtonID> gps{kButtonListGps};
  list.AddButtonCombination(13010, gps);
  std::vector<SensorButtonID> twoD{kButtonListLeft2D};
  list.AddButtonCombination(13013, twoD);
  list.RemoveButtonCombination(13010);
  EXPECT_EQ(list.DefaultCombination(), 13010u);
  EXPECT_FALSE(list.IsCombinationValid(13010));

  // The id is one that is not held, so the call has to try the default.
  unsigned id = 12345;
  std::vector<SensorButtonID> out;
  EXPECT_EQ(list.GetButtonList(id, out), nullptr);
  EXPECT_TRUE(out.empty());
  id = 13013; // still held and usable
  EXPECT_EQ(list.GetButtonList(id, out), &parent);
  // A combination added now does not become the default: one is set, if to nothing.
  std::vector<SensorButtonID> more{kButtonListRight2D};
  list.AddButtonCombination(13019, more);
  EXPECT_EQ(list.DefaultCombination(), 13010u);
}

TEST(SensorButtonList, EnableButtonMatchesIdentifierWithCaseAndMountPoint)
{
  CSensorButtonList list(nullptr, 1u);
  list.AddIDTemplate({1, 2});
  std::vector<SensorButtonID> a{kButtonListLeft2D, kButtonListRight2D};
  list.AddButtonCombination(13013, a);
  std::vector<SensorButtonID> b{kButtonListLeft2D, kButtonListSlope};
  list.AddButtonCombination(13015, b);
  // A combination without buttons has none that could be disabled, so it stays in the list of
  // usable ones throughout.
  std::vector<SensorButtonID> empty;
  list.AddButtonCombination(13099, empty);

  std::vector<unsigned> ids;
  list.Combinations(ids);
  EXPECT_EQ(ids, (std::vector<unsigned>{13013, 13015, 13099}));

  // The button passed in serves as a key, identifier and mount point, and carries the new enabled
  // state. It acts on each stored button that matches, so one call switches off both 13013 and
  // 13015.
  SensorButtonID off = kButtonListLeft2D;
  off.enabled = false;
  off.identifier = L"2dsensor"; // another case: no match
  list.EnableButton(off);
  list.Combinations(ids);
  EXPECT_EQ(ids.size(), 3u);
  off.identifier = L"2DSensor";
  off.mountPoint = SMP_IMPLEMENT_MIDDLE; // another place: no match
  list.EnableButton(off);
  list.Combinations(ids);
  EXPECT_EQ(ids.size(), 3u);
  off.mountPoint = SMP_IMPLEMENT_LEFT; // in both combinations
  list.EnableButton(off);
  ids.push_back(1); // emptied first
  list.Combinations(ids);
  EXPECT_EQ(ids, (std::vector<unsigned>{13099}));
  off.enabled = true;
  list.EnableButton(off);
  list.Combinations(ids);
  EXPECT_EQ(ids.size(), 3u);
}

// A single 3D button is enough to make a combination not 2D, whether it comes first, as in 13018,
// or second, as in 13019. An empty combination and an id that is not held also give false.
TEST(SensorButtonList, TwoDimensionalCombinationsAreThoseWithButtonsNoneOf3D)
{
  CSensorButtonList list(nullptr, 1u);
  list.AddIDTemplate({1, 2});
  std::vector<SensorButtonID> threeD{kButtonListGps, kButtonListSlope};
  list.AddButtonCombination(13005, threeD);
  std::vector<SensorButtonID> mixed{kButtonListGps, kButtonListRight2D};
  list.AddButtonCombination(13018, mixed);
  std::vector<SensorButtonID> mixedRight{kButtonListLeft2D, kButtonListGps};
  list.AddButtonCombination(13019, mixedRight);
  std::vector<SensorButtonID> twoD{kButtonListLeft2D, kButtonListRight2D};
  list.AddButtonCombination(13013, twoD);
  std::vector<SensorButtonID> empty;
  list.AddButtonCombination(13099, empty);

  const struct {
    unsigned id;
    bool twoD;
  } cases[] = {{13005, false}, {13018, false}, {13019, false}, {13013, true}, {13099, false}, {4242, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The flag starts as true so that the check can see the call write false to it.
    bool flag = true;
    EXPECT_EQ(list.IsCombination2D(c.id, flag), c.twoD);
    EXPECT_FALSE(flag); // always left false
  }
}

// This test is looser than IsCombination2D: 13019 counts here because its first button is 2D,
// although its second is 3D. Adding and then removing it turns the answer on and off again.
TEST(SensorButtonList, Any2DCombinationsLooksAtFirstButtonsOfNonEmptyCombinations)
{
  CSensorButtonList list(nullptr, 1u);
  list.AddIDTemplate({1, 2});
  std::vector<SensorButtonID> empty;
  list.AddButtonCombination(13099, empty);
  EXPECT_FALSE(list.Any2DCombinations());
  std::vector<SensorButtonID> mixed{kButtonListGps, kButtonListRight2D};
  list.AddButtonCombination(13018, mixed);
  EXPECT_FALSE(list.Any2DCombinations()); // a 2D button, but not first
  std::vector<SensorButtonID> mixedRight{kButtonListLeft2D, kButtonListGps};
  list.AddButtonCombination(13019, mixedRight);
  EXPECT_TRUE(list.Any2DCombinations());
  list.RemoveButtonCombination(13019);
  EXPECT_FALSE(list.Any2DCombinations());
}

// Removing a combination from the copy and changing its parent must not reach the original, so the
// copy may not share its stored combinations.
TEST(SensorButtonList, ACopyKeepsItsOwnCombinations)
{
  CWnd parent;
  CSensorButtonList list(&parent, 1u);
  std::vector<SensorButtonID> gps{kButtonListGps};
  list.AddButtonCombination(13010, gps);
  CSensorButtonList copy(list);
  copy.RemoveButtonCombination(13010);
  copy.SetParent(nullptr);
  EXPECT_TRUE(list.IsCombinationValid(13010));
  EXPECT_EQ(list.Parent(), &parent);
}
