// The light-bar setup page in a running wizard sheet, driven with clicks and keys: the ID list
// holds each non-zero ID of the file once; a light bar opens on the precision step its extents
// match (step 2 otherwise); what is shown is written back when another ID is chosen, on "Search"
// and on leaving, "None" removing the light bar; hidden 2D and automatic-mode groups store their
// sides false and keep the 2D values; the colour pattern wraps and chooses the picture.
#include "rigvane/setup/LightBarWizardDlg.h"

#include "rigvane/tests/setup/LightBarTestSupport.h"

#include <gtest/gtest.h>

namespace lightbarpagetest {

using namespace lightbartest;
namespace lb = light_bar;

// The texts of both precision lists. The step numbers compared in the tests are list indexes, so
// index 0 is "1 (Fine)" and index 3 is "4".
const std::vector<std::wstring> kPrecisions = {L"1 (Fine)", L"2", L"3", L"4", L"5 (Coarse)"};

class LightBarWizardDlgTest : public LightBarPageFixture<CLightBarWizardDlg> {
protected:
  // The sources a grader family adds.
  static void AddSources(CLightBarWizardDlg& p)
  {
    // The order of these calls is the order of the source list after "None".
    p.AddGuidanceSource(L"Implement Left", 13571, kLengthSteps);
    p.AddGuidanceSource(L"CutFill", 13323, kLengthSteps);
    p.AddGuidanceSource(L"Slope", 13994, kSlopeSteps);
  }
  // The page reads the file when it is entered, so records a test wants to see at the start have
  // to be added before this call.
  void OpenWithSources()
  {
    OpenOnPage([](CLightBarWizardDlg& p) { AddSources(p); });
  }
  // Returns the chosen text of a list, not its visibility. It hides the free function of the same
  // name inside the fixture, which is why the visibility checks spell out lightbartest::Shown.
  std::wstring Shown(UINT id) { return sorviktxtest::Chosen(PageWindow(), id); }
};

TEST_F(LightBarWizardDlgTest, TheIdListHoldsEachNonZeroIdOnceAndTheSourcesFollowNone)
{
  // "2" occurs twice and must be listed once. "0" and "Top" do not read as non-zero numbers and
  // must be left out.
  for (const wchar_t* id : {L"2", L"5", L"0", L"2", L"Top"})
    AddRecord(Bar(id, L"CutFill", 0.03));
  OpenWithSources();
  EXPECT_EQ(Items(PageWindow(), lb::kIdList), (std::vector<std::wstring>{L"2", L"5"}));
  EXPECT_EQ(Shown(lb::kIdList), L"2");
  EXPECT_EQ(Items(PageWindow(), lb::kSourceList),
            (std::vector<std::wstring>{L"None", L"Left edge", L"Cut / Fill", L"Slope"}));
  EXPECT_EQ(Items(PageWindow(), lb::kPrecisionList), kPrecisions);
  EXPECT_EQ(Items(PageWindow(), lb::kPrecision2DList), kPrecisions);
  EXPECT_NE(Text(SheetWindow()).find(L"Varnik Setup"), std::wstring::npos);
}

TEST_F(LightBarWizardDlgTest, ALightBarOpensOnTheStepItsExtentsMatchElseOnStepTwo)
{
  // `step` is the zero-based list index, so the fallback to step two appears as 1. Case 4 needs
  // the slope table: 0.005 is its first step and does not occur in the length table.
  const struct {
    const wchar_t* id;
    const wchar_t* name;
    double extents;
    const wchar_t* source;
    int step;
  } cases[] = {
      {L"1", L"CutFill", 0.03, L"Cut / Fill", 2},      {L"2", L"CutFill", 0.07, L"Cut / Fill", 1},
      {L"3", L"Implement Left", 0.1, L"Left edge", 4}, {L"4", L"Slope", 0.005, L"Slope", 0},
      {L"5", L"CutFill", 0.0155, L"Cut / Fill", 0}, // whole millimetres: 15 = 15
      {L"6", L"Steering", 0.03, L"None", 1},        // no such source here
  };
  for (const auto& c : cases)
    AddRecord(Bar(c.id, c.name, c.extents));
  OpenWithSources();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Choosing the next ID saves the one shown before it, so the records are rewritten one after
    // another during the loop. The last one, "6", is saved only by Leave.
    Choose(PageWindow(), lb::kIdList, c.id);
    EXPECT_EQ(Shown(lb::kSourceList), c.source);
    EXPECT_EQ(Selected(PageWindow(), lb::kPrecisionList), c.step);
  }
  Leave();
  EXPECT_FALSE(Record(L"6")) << "a light bar of an unknown source shows None and is removed on leaving";
  ASSERT_TRUE(Record(L"2"));
  // 0.07 opened on index 1, and saving stores that step's table value in place of the number read.
  EXPECT_DOUBLE_EQ(Record(L"2")->Extents, 0.02) << "an unmatched extents is saved as step 2";
}

TEST_F(LightBarWizardDlgTest, NoneRemovesEveryRecordOfTheIdAndItIsGoneAtTheNextActivation)
{
  // Two records share ID "3" with another one between them. "None" has to remove both, not just
  // the first one found, and leave "7" alone.
  AddRecord(Bar(L"3", L"CutFill", 0.03));
  AddRecord(Bar(L"7", L"Slope", 0.02));
  AddRecord(Bar(L"3", L"Slope", 0.02));
  OpenWithSources();
  Choose(PageWindow(), lb::kSourceList, L"None");
  Leave();
  EXPECT_EQ(RecordIds(), (std::vector<std::wstring>{L"7"}));
  // The list is filled again on entry, so the removed ID no longer appears.
  Return();
  EXPECT_EQ(Items(PageWindow(), lb::kIdList), (std::vector<std::wstring>{L"7"}));
}

TEST_F(LightBarWizardDlgTest, LeavingWritesTheChoicesAndHiddenGroupsStoreTheirSidesFalse)
{
  XMLLightBar bar = Bar(L"4", L"CutFill", 0.03);
  bar.LateralOffset = 0.25;
  // Both sides start out true in the file and are expected false after leaving, since their groups
  // are hidden. The 2D numbers are in neither step table, so a recomputed value would stand out.
  bar.Is2DLeft = true;
  bar.IsAutoLeft = true;
  bar.Extents2DSlope = 0.5;
  bar.Deadband2DSlope = 0.4;
  bar.Extents2DElevation = 0.6;
  bar.Deadband2DElevation = 0.7;
  AddRecord(bar);
  OpenOnPage([](CLightBarWizardDlg& p) {
    AddSources(p);
    // Set while the page is being configured, before it is entered. The name ends up in the
    // ImplementName of the saved record.
    p.m_implementName = L"Mixer Head";
  });
  for (UINT id : {lb::kPrecision2DList, lb::k2DLeft, lb::k2DRight, lb::k2DLabel1, lb::k2DLabel2,
                  lb::kAutoLeft, lb::kAutoRight, lb::kAutoLabel})
    EXPECT_FALSE(lightbartest::Shown(PageWindow(), id)) << "control " << id << " hidden by default";
  EXPECT_TRUE(Checked(PageWindow(), lb::kCentred));
  Choose(PageWindow(), lb::kSourceList, L"Slope");
  Choose(PageWindow(), lb::kPrecisionList, L"4");
  // The clicks toggle the boxes: Inverted goes on, while Centred, checked at first, goes off.
  ClickItem(PageWindow(), lb::kInverted);
  ClickItem(PageWindow(), lb::kCentred);
  Leave();
  const std::optional<XMLLightBar> written = Record(L"4");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->Name, L"Slope");
  EXPECT_EQ(written->ImplementName, L"Mixer Head");
  // Step 4 of the slope table is 0.03. The same step of the cut/fill table would give 0.05, so the
  // newly chosen source must supply the value.
  EXPECT_DOUBLE_EQ(written->Extents, 0.03);
  EXPECT_DOUBLE_EQ(written->Deadband, 0.03);
  EXPECT_TRUE(written->Inverted);
  EXPECT_FALSE(written->Centred);
  EXPECT_FALSE(written->Is2DLeft);
  EXPECT_FALSE(written->IsAutoLeft);
  // No step of this test touches the offset, so it has to be carried over from the record that was
  // read.
  EXPECT_DOUBLE_EQ(written->LateralOffset, 0.25);
  EXPECT_DOUBLE_EQ(written->Extents2DSlope, 0.5) << "the 2D values stay as read";
  EXPECT_DOUBLE_EQ(written->Deadband2DSlope, 0.4);
  EXPECT_DOUBLE_EQ(written->Extents2DElevation, 0.6);
  EXPECT_DOUBLE_EQ(written->Deadband2DElevation, 0.7);
}

TEST_F(LightBarWizardDlgTest, ShownGroupsKeepOneSideEachAndTakeThe2DValuesFromSlopeAndCutFill)
{
  AddRecord(Bar(L"6", L"Implement Left", 0.02));
  // Deadbands unlike the extents, so that each lands where it belongs.
  const std::array<double, 10> slope = {0.001, 0.005, 0.002, 0.01, 0.004, 0.02, 0.006, 0.03, 0.008, 0.04};
  // The last pair of this table is 0.014/0.1 and that of the slope table is 0.008/0.04. The four
  // 2D results are therefore all different, and each can be traced to one table and one position.
  const std::array<double, 10> cutFill = {0.01, 0.015, 0.011, 0.02, 0.012, 0.03, 0.013, 0.05, 0.014, 0.1};
  OpenOnPage([&](CLightBarWizardDlg& p) {
    p.AddGuidanceSource(L"Implement Left", 13571, kLengthSteps);
    p.AddGuidanceSource(L"CutFill", 13323, cutFill);
    p.AddGuidanceSource(L"Slope", 13994, slope);
    p.m_hide2D = false;
    p.m_hideAuto = false;
  });
  for (UINT id : {lb::kPrecision2DList, lb::k2DLeft, lb::k2DRight, lb::kAutoLeft, lb::kAutoRight})
    EXPECT_TRUE(lightbartest::Shown(PageWindow(), id)) << "control " << id;
  // The order of the clicks matters: the first side has to be checked before the second can be
  // seen to clear it. The automatic pair is clicked in the opposite order, right and then left, so
  // clearing is tested in both directions.
  ClickItem(PageWindow(), lb::k2DLeft);
  ClickItem(PageWindow(), lb::k2DRight);
  EXPECT_FALSE(Checked(PageWindow(), lb::k2DLeft)) << "2D right unchecks 2D left";
  ClickItem(PageWindow(), lb::kAutoRight);
  ClickItem(PageWindow(), lb::kAutoLeft);
  EXPECT_FALSE(Checked(PageWindow(), lb::kAutoRight)) << "automatic left unchecks automatic right";
  Choose(PageWindow(), lb::kPrecision2DList, L"5 (Coarse)");
  Leave();
  const std::optional<XMLLightBar> written = Record(L"6");
  ASSERT_TRUE(written);
  EXPECT_TRUE(written->Is2DRight);
  EXPECT_FALSE(written->Is2DLeft);
  EXPECT_TRUE(written->IsAutoLeft);
  EXPECT_FALSE(written->IsAutoRight);
  EXPECT_DOUBLE_EQ(written->Extents2DSlope, 0.04);
  EXPECT_DOUBLE_EQ(written->Deadband2DSlope, 0.008);
  EXPECT_DOUBLE_EQ(written->Extents2DElevation, 0.1);
  EXPECT_DOUBLE_EQ(written->Deadband2DElevation, 0.014);
  // The 2D list has its own step: choosing "5 (Coarse)" there must not move the main precision,
  // which still gives the 0.02 of step 2.
  EXPECT_DOUBLE_EQ(written->Extents, 0.02) << "the precision step is still step 2 of the edge source";
}

TEST_F(LightBarWizardDlgTest, TheSpinButtonWrapsThePatternBothWaysAndThePictureFollows)
{
  AddRecord(Bar(L"1", L"CutFill", 0.03));
  OpenWithSources();
  // The pattern and the picture number are read from the controls object, while the changes are
  // made with clicks on the spin button.
  CLightBarControls& controls = page->Controls();
  EXPECT_EQ(controls.Pattern(), 0);
  EXPECT_EQ(controls.Bitmap(), 13211) << "pattern 0, centred, not inverted";
  ClickSpin(PageWindow(), lb::kPatternSpin, false);
  EXPECT_EQ(controls.Pattern(), 2) << "down from 0 wraps to 2";
  EXPECT_EQ(controls.Bitmap(), 13219);
  ClickSpin(PageWindow(), lb::kPatternSpin, true);
  EXPECT_EQ(controls.Pattern(), 0) << "up from 2 wraps to 0";
  // An ordinary step from 0 to 1, after both wraps. It leaves a non-zero pattern, so the value
  // read back from the file cannot be mistaken for the default.
  ClickSpin(PageWindow(), lb::kPatternSpin, true);
  EXPECT_EQ(controls.Pattern(), 1);
  ClickItem(PageWindow(), lb::kInverted);
  EXPECT_EQ(controls.Bitmap(), 13214) << "pattern 1, centred, inverted";
  Leave();
  ASSERT_TRUE(Record(L"1"));
  EXPECT_EQ(Record(L"1")->ColorPattern, 1);
  EXPECT_TRUE(Record(L"1")->Inverted);
}

TEST_F(LightBarWizardDlgTest, ThePictureIsDrawnOverThePlaceholderWithPureBlueLeftTransparent)
{
  AddRecord(Bar(L"1", L"CutFill", 0.03));
  OpenWithSources();
  const RECT r = page->Controls().PictureRect();
  ASSERT_GT(r.bottom - r.top, 0) << "the placeholder's rectangle";
  // The comparison colour is sampled from the page itself, so the check does not depend on the
  // system's dialog colour.
  const COLORREF around = dlgtest::ClientPixel(PageWindow(), 1, 1); // the page's own background
  // The first lamp from the top and the picture's blue corner.
  EXPECT_EQ(dlgtest::ClientPixel(PageWindow(), r.left + 44, r.top + 37), RGB(255, 220, 0)) << "a yellow lamp";
  // The offsets count from the picture's own corner. This pixel lies in a pure blue part, so the
  // page background must show through.
  EXPECT_EQ(dlgtest::ClientPixel(PageWindow(), r.left + 2, r.top + 2), around) << "blue is not drawn";
  // Goes down from pattern 0 and wraps to pattern 2. The same lamp position must change colour,
  // which shows that the page is repainted and not only the number changed.
  ClickSpin(PageWindow(), lb::kPatternSpin, false);
  EXPECT_EQ(dlgtest::ClientPixel(PageWindow(), r.left + 44, r.top + 37), RGB(40, 90, 255))
      << "pattern 2 starts with a blue lamp";
}

TEST_F(LightBarWizardDlgTest, AnotherIdOrSearchSavesTheShownLightBarFirst)
{
  AddRecord(Bar(L"2", L"CutFill", 0.03));
  AddRecord(Bar(L"5", L"CutFill", 0.05));
  OpenWithSources();
  Choose(PageWindow(), lb::kPrecisionList, L"1 (Fine)");
  Choose(PageWindow(), lb::kIdList, L"5");
  ASSERT_TRUE(Record(L"2"));
  EXPECT_DOUBLE_EQ(Record(L"2")->Extents, 0.015) << "written when another ID was chosen";
  // "5" opens on the step its own 0.05 matches, index 3, and does not take over the step chosen
  // for "2".
  EXPECT_EQ(Selected(PageWindow(), lb::kPrecisionList), 3);
  Choose(PageWindow(), lb::kPrecisionList, L"5 (Coarse)");
  // Written straight to the file while the page is open. The ID list learns of it only when Search
  // reads the file again.
  AddRecord(Bar(L"9", L"Slope", 0.01));
  sorviktxtest::Press(PageWindow(), lb::kSearch);
  dlgtest::Pump();
  EXPECT_EQ(Items(PageWindow(), lb::kIdList), (std::vector<std::wstring>{L"2", L"5", L"9"}));
  EXPECT_EQ(Shown(lb::kIdList), L"5") << "Search keeps the shown ID";
  EXPECT_DOUBLE_EQ(Record(L"5")->Extents, 0.1) << "written before the list was refilled";
  // After Search the light bar is read back from the file, and the 0.1 just saved matches index 4.
  EXPECT_EQ(Selected(PageWindow(), lb::kPrecisionList), 4);
}

TEST_F(LightBarWizardDlgTest, AFileWithoutLightBarsShowsNoIdAndLeavingWritesNothing)
{
  OpenWithSources();
  EXPECT_TRUE(Items(PageWindow(), lb::kIdList).empty());
  // A source can be chosen even with no ID shown, but there is no ID to store it under, so leaving
  // must not create a record.
  Choose(PageWindow(), lb::kSourceList, L"Slope");
  Leave();
  EXPECT_TRUE(RecordIds().empty());
}

// Needs no wizard, because the function depends on its three arguments alone. Patterns outside 0
// to 2 give 13211 whatever the flags are, the same picture as pattern 0 centred and not inverted.
TEST(LightBarPicture, EachPatternCentredAndInvertedHasItsBitmap)
{
  // The numbers are listed one by one because they do not follow a plain formula: 13210 is
  // skipped, so pattern 0 has a gap after its first picture while patterns 1 and 2 run on without
  // one.
  const struct {
    int pattern;
    bool centred;
    bool inverted;
    int bitmap;
  } cases[] = {
      {0, true, true, 13209},   {0, true, false, 13211}, {0, false, true, 13212}, {0, false, false, 13213},
      {1, true, true, 13214},   {1, true, false, 13215}, {1, false, true, 13216}, {1, false, false, 13217},
      {2, true, true, 13218},   {2, true, false, 13219}, {2, false, true, 13220}, {2, false, false, 13221},
      {3, false, false, 13211}, {-1, true, true, 13211},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lb::PictureBitmap(c.pattern, c.centred, c.inverted), c.bitmap)
        << c.pattern << " " << c.centred << " " << c.inverted;
}

} // namespace lightbarpagetest
