// The road feature list on a dialog of the headless screen: its entries built from a road's
// template applications, choices made with the keyboard, one-side lists and the data exchange.
#include "tessam/controls/RoadFeatureCombo.h"

#include "pemrin/tests/DialogTestSupport.h"
#include "tessam/GeoDefs.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"
#include "tessam/tests/data/TessamTestIds.h"
#include "testsupport/HostedDialogs.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using dlgtest::Pump;

// Tests of the road feature list at two levels: comparisons of CRoadFeatureReference need no
// window, while the combo itself is run on a dialog. Roads are put together in code from named
// templates and their applications, and Initialise, mostly called from the onInit hook, turns them
// into entries. Tests then read the list as shown text through ComboItems and SelectedText, and
// the selected entry as data through LoadCurSel, whose result must be 1 before the filled
// structure is looked at.
class CRoadFeatureDlg : public dlgtest::CHookedDlg<CRoadFeatureDlg> {
public:
  CRoadFeatureDlg() : CHookedDlg(IDD_ROAD_FEATURE) {}

  CRoadFeatureCombo features;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    // Without a unit system on the combo this exchange fails, which makes UpdateData return FALSE;
    // the last test relies on that.
    DDX_RoadFeatureControl(pDX, IDC_FEATURE, features);
  }
  void OnOK() override {}
  void OnCancel() override {}
};

// A template whose elements are grades, named as given ("" leaves one unnamed).
CGeoTemplate Template(const wchar_t* templateName, const std::vector<const wchar_t*>& elementNames)
{
  // The position of a name in the list is the element index reported later: {"", "A", "", "B"}
  // puts A at 1 and B at 3. The grade values are the same throughout, since the tests look at
  // names, sides and indexes.
  CGeoTemplate t;
  t.SetName(CString(templateName));
  for (std::size_t k = 0; k < elementNames.size(); ++k) {
    const double values[2] = {-0.02, 3.0};
    // The element has to exist before the next call can name it by its index k.
    t.AddElement(geotemp_Grade, values);
    t.SetElementFeatureName(static_cast<int>(k), CString(elementNames[k]));
  }
  return t;
}

using dlgtest::ComboItems;

std::wstring SelectedText(CComboBox& combo)
{
  // GetCurSel gives -1 when nothing is selected, and that is no index to ask a text for.
  const int i = combo.GetCurSel();
  if (i < 0)
    return L"";
  CString text;
  combo.GetLBText(i, text);
  return text.GetString();
}

class RoadFeatureCombo : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // Elements A (1) and B (3) of one template applied on both sides.
    CGeoTemplate t = Template(L"Main", {L"", L"A", L"", L"B"});
    m_road.AddTemplate(&t);
    m_road.AddTemplateApplication(CString(L"Main"), 0.0, geodef_BothSides);
  }
  void TearDown() override
  {
    // Closes the dialogs while the base fixture is still set up.
    m_features.CloseAll();
    DialogFixture::TearDown();
  }

  // With no hook given the combo is bound to its window but never initialised with a road.
  CRoadFeatureDlg* OpenFeatures(const std::function<void(CRoadFeatureDlg&)>& onInit = {})
  {
    return m_features.Open(onInit);
  }

  CGeoRoad m_road;
  // Declared after m_road and so destroyed before it: combos that were given the road's address do
  // not outlast the road.
  testsupport::HostedDialogs<CRoadFeatureDlg> m_features{&Pump};
};

} // namespace

// Equality takes the name, the element kind and the sign of the index, not its size: 2 equals 5,
// but neither -2 nor 0, which stands for the centre line.
TEST(CRoadFeatureReference, EqualOnOneSideWhateverTheElement)
{
  const CRoadFeatureReference a(CString(L"Edge"), geotemp_Grade, 2);
  struct Case {
    const char* what;
    CRoadFeatureReference other;
    bool equal;
  };
  const Case cases[] = {
      {"another element on the same side", {CString(L"Edge"), geotemp_Grade, 5}, true},
      {"the other side", {CString(L"Edge"), geotemp_Grade, -2}, false},
      {"the centre line", {CString(L"Edge"), geotemp_Grade, 0}, false},
      {"a name in other letter case", {CString(L"edge"), geotemp_Grade, 2}, false},
      {"another element kind", {CString(L"Edge"), geotemp_HVDist, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(a == c.other, c.equal);
  }
  // The index orders before the name: Z at -3 precedes A at -1. With equal indexes the name
  // decides, as the next two checks show in both directions.
  EXPECT_TRUE(CRoadFeatureReference(CString(L"Z"), 22, -3) < CRoadFeatureReference(CString(L"A"), 22, -1));
  EXPECT_TRUE(CRoadFeatureReference(CString(L"A"), 22, 1) < CRoadFeatureReference(CString(L"B"), 22, 1));
  EXPECT_FALSE(CRoadFeatureReference(CString(L"B"), 22, 1) < CRoadFeatureReference(CString(L"A"), 22, 1));
}

TEST(CRoadFeatureReference, TheCentreLineAndTheSidesAsThePaverTableNamesThem)
{
  const struct {
    CRoadFeatureReference a, b;
    bool equal;
  } cases[] = {
      {{CString(L"CL###"), 25, 0}, {CString(L"CL###"), 25, 0}, true},
      {{CString(L"Edge"), 24, -1}, {CString(L"Edge"), 24, -3}, true},
      {{CString(L"Edge"), 24, -1}, {CString(L"Edge"), 24, 2}, false},
      {{}, {CString(), 0, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal);
    const CRoadFeatureReference copy = c.a;
    // Compares the fields as well, because == alone would not notice a changed index on the same
    // side: -1 and -3 are equal to it.
    EXPECT_TRUE(copy == c.a && copy.type == c.a.type && copy.index == c.a.index && copy.name == c.a.name);
  }
}

TEST_F(RoadFeatureCombo, ListsLeftOutsideInThenCentreLineThenRightInsideOut)
{
  CRoadFeatureDlg* d = OpenFeatures([this](CRoadFeatureDlg& dlg) { dlg.features.Initialise(&m_road); });
  ASSERT_TRUE(d->m_hWnd);
  // The left side runs from the higher element index to the lower (B at 3, A at 1), the right side
  // the other way. The unnamed elements 0 and 2 give no entry.
  const std::vector<std::wstring> expected{L"B - Left", L"A - Left", L"Centerline", L"A - Right", L"B - Right"};
  EXPECT_EQ(ComboItems(d->features), expected);
  EXPECT_EQ(SelectedText(d->features), L"Centerline");

  geotemp_RoadFeature chosen;
  ASSERT_EQ(d->features.LoadCurSel(&chosen), 1);
  // The centre line belongs to no template element: it comes back under its stored name, not the
  // text shown, and its index of -1 must not be used to look up an element.
  EXPECT_EQ(std::wstring(chosen.name), L"CL###");
  EXPECT_EQ(chosen.elementIndex, -1);
  EXPECT_EQ(chosen.side, geodef_BothSides);
  EXPECT_EQ(chosen.type, geotemp_None);
}

TEST_F(RoadFeatureCombo, ChoiceMadeWithTheKeyboardIsReadBack)
{
  CRoadFeatureDlg* d = OpenFeatures([this](CRoadFeatureDlg& dlg) { dlg.features.Initialise(&m_road); });
  ASSERT_TRUE(d->m_hWnd);
  // The keys below go to the window that has the focus.
  d->features.SetFocus();
  Pump();
  dlgtest::Key(VK_F4); // open the list
  // The list opens on the preselected centre line, item 2 of 0 to 4, so two steps down reach item
  // 4, the outermost feature on the right.
  dlgtest::Key(VK_DOWN);
  dlgtest::Key(VK_DOWN);
  dlgtest::Key(VK_RETURN);
  EXPECT_EQ(SelectedText(d->features), L"B - Right");
  geotemp_RoadFeature chosen;
  ASSERT_EQ(d->features.LoadCurSel(&chosen), 1);
  EXPECT_EQ(std::wstring(chosen.name), L"B");
  EXPECT_EQ(chosen.elementIndex, 3);
  EXPECT_EQ(chosen.side, geodef_RightSide);
  EXPECT_EQ(chosen.type, geotemp_Feature);

  dlgtest::Key(VK_HOME);
  ASSERT_EQ(d->features.LoadCurSel(&chosen), 1);
  EXPECT_EQ(std::wstring(chosen.name), L"B");
  // Both ends of the list are named B, so the side is what tells this choice from the one before.
  EXPECT_EQ(chosen.side, geodef_LeftSide);
}

TEST_F(RoadFeatureCombo, StoredChoiceIsRestoredByExactNameAndSide)
{
  CRoadFeatureDlg* d = OpenFeatures([this](CRoadFeatureDlg& dlg) { dlg.features.Initialise(&m_road); });
  ASSERT_TRUE(d->m_hWnd);
  CRoadFeatureCombo& combo = d->features;
  EXPECT_EQ(combo.SetCurSel(geodef_LeftSide, CString(L"A")), 1);
  EXPECT_EQ(SelectedText(combo), L"A - Left");
  // A failed search returns 0 and leaves the earlier selection in place, as the check after the
  // next line shows.
  EXPECT_EQ(combo.SetCurSel(geodef_RightSide, CString(L"a")), 0); // letter case counts
  EXPECT_EQ(combo.SetCurSel(geodef_RightSide, CString(L"C")), 0);
  EXPECT_EQ(SelectedText(combo), L"A - Left");
  EXPECT_EQ(combo.SetCurSel(geodef_BothSides, CString(L"CL###")), 1);
  EXPECT_EQ(SelectedText(combo), L"Centerline");
}

TEST_F(RoadFeatureCombo, OneSideListsDropTheCentreLine)
{
  CRoadFeatureDlg* d = OpenFeatures([this](CRoadFeatureDlg& dlg) { dlg.features.Initialise(&m_road); });
  ASSERT_TRUE(d->m_hWnd);
  d->features.ShowLeftOnly();
  EXPECT_EQ(ComboItems(d->features), (std::vector<std::wstring>{L"B - Left", L"A - Left"}));
  EXPECT_EQ(d->features.SetCurSel(geodef_BothSides, CString(L"CL###")), 0);

  // Fills the list again, because ShowLeftOnly has left no right-side entry in it.
  d->features.Initialise(&m_road);
  d->features.ShowRightOnly();
  EXPECT_EQ(ComboItems(d->features), (std::vector<std::wstring>{L"A - Right", L"B - Right"}));
}

TEST_F(RoadFeatureCombo, RoadsWithoutUsableTemplates)
{
  CGeoRoad unresolved;
  // The application names a template the road does not have; it adds no entry, and the centre line
  // remains.
  unresolved.AddTemplateApplication(CString(L"missing"), 0.0, geodef_BothSides);
  CRoadFeatureDlg* d = OpenFeatures([&](CRoadFeatureDlg& dlg) { dlg.features.Initialise(&unresolved); });
  ASSERT_TRUE(d->m_hWnd);
  EXPECT_EQ(ComboItems(d->features), std::vector<std::wstring>{L"Centerline"});

  // A null road empties the list, centre line included, so LoadCurSel has nothing to give and
  // returns 0.
  d->features.Initialise(nullptr);
  EXPECT_EQ(d->features.GetCount(), 0);
  geotemp_RoadFeature chosen;
  EXPECT_EQ(d->features.LoadCurSel(&chosen), 0);
}

TEST_F(RoadFeatureCombo, OneNamePerSideKeepsTheInnermostElement)
{
  // "Edge" at element 1 of one template and element 2 of another, both on the right; a third
  // template on the left only; a name longer than 32 characters is cut.
  CGeoTemplate first = Template(L"First", {L"", L"Edge"});
  CGeoTemplate second = Template(L"Second", {L"", L"", L"Edge"});
  // The name has 37 characters and is listed as its first 32, "Toe" and 29 digits, with the side
  // added after the cut. It sits on element 0, so a template's first element is listed too when it
  // has a name.
  CGeoTemplate third = Template(L"Third", {L"Toe0123456789012345678901234567890123"});
  CGeoRoad road;
  road.AddTemplate(&first);
  road.AddTemplate(&second);
  road.AddTemplate(&third);
  road.AddTemplateApplication(CString(L"First"), 0.0, geodef_RightSide);
  road.AddTemplateApplication(CString(L"Second"), 100.0, geodef_RightSide);
  road.AddTemplateApplication(CString(L"Third"), 0.0, geodef_LeftSide);
  CRoadFeatureDlg* d = OpenFeatures([&](CRoadFeatureDlg& dlg) { dlg.features.Initialise(&road); });
  ASSERT_TRUE(d->m_hWnd);
  EXPECT_EQ(ComboItems(d->features), (std::vector<std::wstring>{L"Toe01234567890123456789012345678 - Left",
                                                              L"Centerline", L"Edge - Right"}));
  ASSERT_EQ(d->features.SetCurSel(geodef_RightSide, CString(L"Edge")), 1);
  geotemp_RoadFeature chosen;
  ASSERT_EQ(d->features.LoadCurSel(&chosen), 1);
  // Edge is at index 1 in First and 2 in Second; the lower index is the one kept.
  EXPECT_EQ(chosen.elementIndex, 1);
}

TEST_F(RoadFeatureCombo, OneNamePerSideWhenOtherNamesSitBetweenItsElements)
{
  // "Edge" at element 1 of one template and at element 2 of another, with "Kerb" at element 1
  // of the second: in element order Kerb falls between the two Edges, which are still one
  // feature of each side.
  CGeoTemplate first = Template(L"First", {L"", L"Edge"});
  CGeoTemplate second = Template(L"Second", {L"", L"Kerb", L"Edge"});
  CGeoRoad road;
  road.AddTemplate(&first);
  road.AddTemplate(&second);
  road.AddTemplateApplication(CString(L"First"), 0.0, geodef_BothSides);
  road.AddTemplateApplication(CString(L"Second"), 100.0, geodef_BothSides);
  CRoadFeatureDlg* d = OpenFeatures([&](CRoadFeatureDlg& dlg) { dlg.features.Initialise(&road); });
  ASSERT_TRUE(d->m_hWnd);
  const std::vector<std::wstring> items = ComboItems(d->features);
  for (const wchar_t* name : {L"Edge - Left", L"Kerb - Left", L"Edge - Right", L"Kerb - Right"}) {
    SCOPED_TRACE(testing::Message() << name);
    EXPECT_EQ(std::count(items.begin(), items.end(), std::wstring(name)), 1);
  }
  // Two names on two sides and the centre line make five. The order is not checked here.
  EXPECT_EQ(items.size(), 5u);
  ASSERT_EQ(d->features.SetCurSel(geodef_RightSide, CString(L"Edge")), 1);
  geotemp_RoadFeature chosen;
  ASSERT_EQ(d->features.LoadCurSel(&chosen), 1);
  EXPECT_EQ(chosen.elementIndex, 1) << "the element the single element order meets first";
}

TEST_F(RoadFeatureCombo, ExchangeFailsWithoutAUnitSystem)
{
  CRoadFeatureDlg* d = OpenFeatures();
  ASSERT_TRUE(d->m_hWnd);
  EXPECT_EQ(d->features.m_nCtrlID, IDC_FEATURE);
  EXPECT_EQ(d->features.m_hDialog, d->m_hWnd);
  // Kept so that the second half can put it back and show that the missing unit system alone made
  // the exchange fail.
  CQuantityUnits* units = d->features.Units();
  d->features.SetUnits(nullptr);
  EXPECT_FALSE(d->UpdateData(FALSE));
  EXPECT_FALSE(d->UpdateData(TRUE));
  d->features.SetUnits(units);
  // The combo was never given a road, so an empty list is no obstacle to the exchange in either
  // direction.
  EXPECT_TRUE(d->UpdateData(FALSE));
  EXPECT_TRUE(d->UpdateData(TRUE));
}
