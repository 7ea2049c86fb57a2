// The light bar configuration dialog run modally on the headless screen with clicks and keys: it
// edits the entries its owner hands in, lists the IDs that read as non-zero numbers in ordinal
// order and hands the others back unchanged, saves the shown light bar on another ID, "Search" and
// OK but not on Cancel, removes a light bar shown with "None", and starts an entry it has none for
// with every number 0.
#include "rigvane/setup/LightBarDlg.h"

#include "rigvane/tests/setup/LightBarTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace lightbardlgtest {

using namespace lightbartest;
namespace lb = light_bar;

// Distinct light-bar objects for the entries to point at (never dereferenced).
ILightBar* Marker(int n)
{
  // Gives the made-up addresses 16 bytes apart, so Marker(1) is 0x1010 and Marker(2) is 0x1020.
  // Marker(0) is 0x1000 and not null, which keeps an entry with the default marker distinct from a
  // fresh entry, whose pointer is null.
  return reinterpret_cast<ILightBar*>(static_cast<uintptr_t>(0x1000 + 16 * n));
}

// Bar writes `extents` into both Extents and Deadband, so a test that has to tell the two apart
// needs a source table with unequal pairs.
LightBarEntry Entry(const wchar_t* id, const wchar_t* name, double extents, int marker = 0)
{
  LightBarEntry entry;
  entry.lightBar = Marker(marker);
  entry.settings = Bar(id, name, extents);
  return entry;
}

// Keeps the order of the entries, so comparing the returned list checks the sorting as well as
// which entries are there.
std::vector<std::wstring> Ids(const std::vector<LightBarEntry>& entries)
{
  std::vector<std::wstring> ids;
  for (const LightBarEntry& e : entries)
    ids.push_back(e.settings.ID.GetString());
  return ids;
}

// Returns a pointer into `entries`, the first match or null. The vector must outlive the pointer
// and stay unmodified, so the tests store Result() in a local before they search it.
const LightBarEntry* Find(const std::vector<LightBarEntry>& entries, const wchar_t* id)
{
  for (const LightBarEntry& e : entries)
    if (e.settings.ID == id)
      return &e;
  return nullptr;
}

// Builds a new dialog for each test with two sources, "CutFill" and "Slope". An entry naming
// another source, such as "Steering", therefore counts as unknown here.
class LightBarDlgTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    dlg = std::make_unique<CLightBarDlg>(nullptr, 0);
    // A step table holds five pairs of deadband and extents. The zero-based step i reads its
    // deadband at index 2*i and its extents at 2*i+1, so step 3 (i = 2) of kLengthSteps gives 0.03
    // from index 5.
    dlg->AddGuidanceSource(L"CutFill", 13323, kLengthSteps);
    dlg->AddGuidanceSource(L"Slope", 13994, kSlopeSteps);
  }
  // Runs the dialog with `steps` in its loop; its result.
  int Run(std::initializer_list<std::function<void()>> steps) { return RunModal(*dlg, steps); }
  HWND Window() const { return dlg->m_hWnd; }
  void PressOk() { sorviktxtest::Press(Window(), CLightBarDlg::kOk); }
  void PressCancel() { sorviktxtest::Press(Window(), CLightBarDlg::kCancel); }
  std::vector<LightBarEntry> Result() const
  {
    // Starts from a non-empty vector so that GetLightBars has to replace the contents. If it
    // appended, "stale" would turn up in the ID lists that the tests compare.
    std::vector<LightBarEntry> entries{Entry(L"stale", L"", 0)};
    dlg->GetLightBars(entries);
    return entries;
  }

  // Outlives the modal run: the window is gone once DoModal returns, but the edited entries are
  // still read from this object through GetLightBars.
  std::unique_ptr<CLightBarDlg> dlg;
};

// "Top" is not a number and "0" reads as zero, so neither is listed. Ordinal order compares
// characters, which puts "10" before "2" and gives "0", "10", "2", "Top" for the whole result.
TEST_F(LightBarDlgTest, NumericIdsAreListedInOrdinalOrderAndTheOthersComeBackUnchanged)
{
  LightBarEntry top = Entry(L"Top", L"Slope", 0.77, 3);
  top.settings.LateralOffset = 1.5;
  const LightBarEntry zero = Entry(L"0", L"CutFill", 0.123, 4);
  // 0.07 matches no step of the cut/fill table. Were this entry saved by mistake, its extents
  // would be replaced by a table value and the comparison below would fail.
  const LightBarEntry two = Entry(L"2", L"CutFill", 0.07, 2);
  dlg->SetLightBars({two, Entry(L"10", L"CutFill", 0.03, 1), top, zero});
  std::vector<std::wstring> listed;
  ASSERT_EQ(Run({[&] {
              // Read inside the step because the list control exists only while the dialog is
              // open.
              listed = Items(Window(), lb::kIdList);
              // OK saves the light bar on show, which is "10", the first one listed. "2" is listed
              // too but never shown, so it has to come back as it was given.
              PressOk();
            }}),
            IDOK);
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"10", L"2"}));
  const std::vector<LightBarEntry> result = Result();
  EXPECT_EQ(Ids(result), (std::vector<std::wstring>{L"0", L"10", L"2", L"Top"}));
  for (const LightBarEntry* unchanged : {Find(result, L"Top"), Find(result, L"0"), Find(result, L"2")}) {
    // Has to be an ASSERT: the pointer is dereferenced right below.
    ASSERT_NE(unchanged, nullptr);
    const LightBarEntry& given = unchanged->settings.ID == L"Top" ? top
                                 : unchanged->settings.ID == L"0" ? zero
                                                                  : two;
    EXPECT_EQ(unchanged->settings, given.settings) << "entry " << given.settings.ID.GetString();
    EXPECT_EQ(unchanged->lightBar, given.lightBar);
  }
  const LightBarEntry* shown = Find(result, L"10");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->lightBar, Marker(1)) << "the light bar pointer is carried through a save";
  // Entry leaves ImplementName empty, so this text can only come from the save. It shows that "10"
  // really was written and did not just pass through.
  EXPECT_EQ(shown->settings.ImplementName, L"Fixed Blade");
  EXPECT_DOUBLE_EQ(shown->settings.Extents, 0.03);
}

// The source list has no "Steering", so the dialog falls back to "None". Choosing ID "2" then
// saves "1" with "None", which removes it, and the later Cancel does not bring it back.
TEST_F(LightBarDlgTest, AnUnknownSourceShowsNoneAndStepTwoAndIsRemovedOnLeavingItsId)
{
  LightBarEntry unknown = Entry(L"1", L"Steering", 0.03);
  // 0.03 would match step 3 of the cut/fill table. The 2D list is still expected on index 1, so an
  // unknown source also sets the 2D step to the default.
  unknown.settings.Extents2DElevation = 0.03;
  dlg->SetLightBars({unknown, Entry(L"2", L"CutFill", 0.05)});
  std::wstring source;
  int step = -1, step2D = -1;
  ASSERT_EQ(Run({[&] {
                   source = sorviktxtest::Chosen(Window(), lb::kSourceList);
                   step = Selected(Window(), lb::kPrecisionList);
                   step2D = Selected(Window(), lb::kPrecision2DList);
                   // This choice triggers the save of "1", so the values above must be read before
                   // it.
                   Choose(Window(), lb::kIdList, L"2");
                 },
                 [&] { PressCancel(); }}),
            IDCANCEL);
  EXPECT_EQ(source, L"None");
  EXPECT_EQ(step, 1);
  EXPECT_EQ(step2D, 1);
  const std::vector<LightBarEntry> result = Result();
  EXPECT_EQ(Ids(result), (std::vector<std::wstring>{L"2"}));
  EXPECT_DOUBLE_EQ(result[0].settings.Extents, 0.05) << "the light bar shown at Cancel is not saved";
}

// Separates the two moments of saving. Leaving "1" stores step 5, which is 0.1 in the cut/fill
// table, while the step 1 chosen for "2" (0.015) is dropped by Cancel and its 0.03 stays.
TEST_F(LightBarDlgTest, CancelKeepsWhatAnEarlierIdSavedAndLosesTheShownChanges)
{
  dlg->SetLightBars({Entry(L"1", L"CutFill", 0.03), Entry(L"2", L"CutFill", 0.03)});
  ASSERT_EQ(Run({[&] {
                   Choose(Window(), lb::kPrecisionList, L"5 (Coarse)");
                   Choose(Window(), lb::kIdList, L"2");
                 },
                 [&] {
                   Choose(Window(), lb::kPrecisionList, L"1 (Fine)");
                   PressCancel();
                 }}),
            IDCANCEL);
  const std::vector<LightBarEntry> result = Result();
  ASSERT_EQ(Ids(result), (std::vector<std::wstring>{L"1", L"2"}));
  EXPECT_DOUBLE_EQ(result[0].settings.Extents, 0.1);
  EXPECT_DOUBLE_EQ(result[1].settings.Extents, 0.03);
}

// Uses the second ID on purpose: if Search refilled the list and simply went to its first entry,
// "1" would be shown instead of "2".
TEST_F(LightBarDlgTest, SearchSavesTheShownLightBarAndKeepsItsIdShown)
{
  dlg->SetLightBars({Entry(L"1", L"CutFill", 0.03), Entry(L"2", L"CutFill", 0.03)});
  std::wstring shownAfterSearch;
  int stepAfterSearch = -1;
  ASSERT_EQ(Run({[&] {
                   Choose(Window(), lb::kIdList, L"2");
                   Choose(Window(), lb::kPrecisionList, L"4");
                   sorviktxtest::Press(Window(), lb::kSearch);
                 },
                 [&] {
                   shownAfterSearch = sorviktxtest::Chosen(Window(), lb::kIdList);
                   stepAfterSearch = Selected(Window(), lb::kPrecisionList);
                   PressCancel();
                 }}),
            IDCANCEL);
  EXPECT_EQ(shownAfterSearch, L"2");
  // Entry "4" of the list has index 3, and its extents in the cut/fill table are 0.05, the value
  // checked after Cancel.
  EXPECT_EQ(stepAfterSearch, 3);
  const std::vector<LightBarEntry> result = Result();
  ASSERT_EQ(result.size(), 2u);
  EXPECT_DOUBLE_EQ(result[1].settings.Extents, 0.05) << "what Search saved stays after Cancel";
}

TEST_F(LightBarDlgTest, NoneAndOkRemovesTheLightBarWhileHidden2DKeepsTheValuesHandedIn)
{
  LightBarEntry bar = Entry(L"3", L"Slope", 0.02);
  // The 2D side is handed in true and must come back false, because the 2D group is hidden. The
  // four 2D numbers differ from one another and occur in neither step table, so a swapped or
  // recomputed value would show.
  bar.settings.Is2DLeft = true;
  bar.settings.Extents2DSlope = 0.5;
  bar.settings.Deadband2DSlope = 0.4;
  bar.settings.Extents2DElevation = 0.6;
  bar.settings.Deadband2DElevation = 0.7;
  dlg->SetLightBars({bar, Entry(L"4", L"CutFill", 0.03)});
  ASSERT_EQ(Run({[&] {
                   Choose(Window(), lb::kPrecisionList, L"4");
                   // Saves "3" with step 4 of the slope table, which is 0.03. The second step then
                   // works on "4" only, and OK with "None" removes that one.
                   Choose(Window(), lb::kIdList, L"4");
                 },
                 [&] {
                   Choose(Window(), lb::kSourceList, L"None");
                   PressOk();
                 }}),
            IDOK);
  const std::vector<LightBarEntry> result = Result();
  ASSERT_EQ(Ids(result), (std::vector<std::wstring>{L"3"}));
  const XMLLightBar& saved = result[0].settings;
  EXPECT_DOUBLE_EQ(saved.Extents, 0.03);
  EXPECT_FALSE(saved.Is2DLeft);
  EXPECT_DOUBLE_EQ(saved.Extents2DSlope, 0.5);
  EXPECT_DOUBLE_EQ(saved.Deadband2DSlope, 0.4);
  EXPECT_DOUBLE_EQ(saved.Extents2DElevation, 0.6);
  EXPECT_DOUBLE_EQ(saved.Deadband2DElevation, 0.7);
}

// Needs a dialog of its own, because the fixture's already has both "CutFill" and "Slope", and the
// 2D values would be taken from those.
TEST_F(LightBarDlgTest, WithoutSlopeAndCutFillSourcesTheChosenSourceGivesThe2DValues)
{
  CLightBarDlg edgeOnly(nullptr, 0);
  // Deadbands and extents differ in each pair, so a mix-up between them is visible. The stored
  // 0.05 matches step 4 (deadband 0.013), and the 2D choice "3" gives extents 0.03 with deadband
  // 0.012.
  const std::array<double, 10> edge = {0.01, 0.015, 0.011, 0.02, 0.012, 0.03, 0.013, 0.05, 0.014, 0.1};
  edgeOnly.AddGuidanceSource(L"Implement Left", 13571, edge);
  // Set before the dialog runs, so that the 2D list and the "2D left" box are on screen and can be
  // clicked.
  edgeOnly.m_hide2D = false;
  edgeOnly.SetLightBars({Entry(L"5", L"Implement Left", 0.05)});
  ASSERT_EQ(RunModal(edgeOnly, {[&] {
                       Choose(edgeOnly.m_hWnd, lb::kPrecision2DList, L"3");
                       ClickItem(edgeOnly.m_hWnd, lb::k2DLeft);
                       sorviktxtest::Press(edgeOnly.m_hWnd, CLightBarDlg::kOk);
                     }}),
            IDOK);
  std::vector<LightBarEntry> result;
  edgeOnly.GetLightBars(result);
  ASSERT_EQ(result.size(), 1u);
  const XMLLightBar& s = result[0].settings;
  EXPECT_TRUE(s.Is2DLeft);
  EXPECT_DOUBLE_EQ(s.Extents, 0.05);
  EXPECT_DOUBLE_EQ(s.Deadband, 0.013);
  // With one source only, the slope pair and the elevation pair both come from the same step of
  // its table.
  EXPECT_DOUBLE_EQ(s.Extents2DSlope, 0.03);
  EXPECT_DOUBLE_EQ(s.Deadband2DSlope, 0.012);
  EXPECT_DOUBLE_EQ(s.Extents2DElevation, 0.03);
  EXPECT_DOUBLE_EQ(s.Deadband2DElevation, 0.012);
}

TEST_F(LightBarDlgTest, AnEmptyListShowsTheFreshDefaultsAndTheSpinButtonWraps)
{
  // The locals start at values the checks reject, for example `centred` false and `inverted` true,
  // so a step that never ran cannot pass unnoticed.
  std::wstring source;
  int step = -1, step2D = -1, down = -1, up = -1, bitmap = -1;
  bool centred = false, inverted = true, extraLabel = false;
  dlg->m_hideAuto = false;
  ASSERT_EQ(Run({[&] {
              source = sorviktxtest::Chosen(Window(), lb::kSourceList);
              step = Selected(Window(), lb::kPrecisionList);
              step2D = Selected(Window(), lb::kPrecision2DList);
              centred = Checked(Window(), lb::kCentred);
              inverted = Checked(Window(), lb::kInverted);
              extraLabel = lightbartest::Shown(Window(), lb::kExtraLabel);
              bitmap = dlg->Controls().Bitmap();
              // The pattern runs from 0 to 2. The left arrow goes from 0 to 2 and the right arrow
              // from 2 back to 0, so both ends of the range are crossed.
              ClickSpin(Window(), lb::kPatternSpin, false);
              down = dlg->Controls().Pattern();
              ClickSpin(Window(), lb::kPatternSpin, true);
              up = dlg->Controls().Pattern();
              PressOk();
            }}),
            IDOK);
  EXPECT_EQ(source, L"None");
  EXPECT_EQ(step, 1);
  EXPECT_EQ(step2D, 1);
  EXPECT_TRUE(centred);
  EXPECT_FALSE(inverted);
  EXPECT_TRUE(extraLabel);
  EXPECT_EQ(bitmap, 13211);
  EXPECT_EQ(down, 2) << "down from pattern 0";
  EXPECT_EQ(up, 0) << "up from pattern 2";
  // Pressing OK on an empty list with "None" shown must not create an entry.
  EXPECT_TRUE(Result().empty());
}

// The dialog is never run here: the duplicate is already resolved between SetLightBars and
// GetLightBars. The later entry wins as a whole, with its settings and its light bar pointer.
TEST_F(LightBarDlgTest, OfEntriesWithOneIdTheLastStaysAndAFreshEntryHasEveryNumberZero)
{
  dlg->SetLightBars({Entry(L"4", L"CutFill", 0.03, 1), Entry(L"4", L"Slope", 0.01, 2)});
  const std::vector<LightBarEntry> result = Result();
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].settings.Name, L"Slope");
  EXPECT_EQ(result[0].lightBar, Marker(2));

  const LightBarEntry fresh = CLightBarDlg::FreshEntry();
  EXPECT_EQ(fresh.lightBar, nullptr);
  const XMLLightBar& s = fresh.settings;
  for (double number : {s.LateralOffset, s.Extents, s.Deadband, s.Extents2DSlope, s.Deadband2DSlope,
                        s.Extents2DElevation, s.Deadband2DElevation})
    EXPECT_EQ(number, 0.0);
  EXPECT_EQ(s.ColorPattern, 0);
  // Centred is the one flag that starts out true, which agrees with the checked box an empty list
  // shows.
  EXPECT_TRUE(s.Centred);
  EXPECT_FALSE(s.Inverted || s.IsAutoLeft || s.IsAutoRight || s.Is2DLeft || s.Is2DRight);
  EXPECT_TRUE(s.Name.IsEmpty() && s.ID.IsEmpty() && s.ImplementName.IsEmpty());
}

} // namespace lightbardlgtest
