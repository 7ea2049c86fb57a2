// The page of the three external light bars in a running wizard sheet, driven with clicks and
// keys: each bar offers "None" and its owner's quantities, opens on the level its record's
// extents match (level 1 otherwise), and leaving replaces every light-bar record of the file by
// one record per bar in use, built from the bar's precision table and the top bar's 2D values.
#include "rigvane/setup/RusmaneLightBarWizardDlg.h"

#include "rigvane/tests/setup/LightBarTestSupport.h"

#include <gtest/gtest.h>

namespace rusmanetest {

using namespace lightbartest;
using Page = CRusmaneLightBarWizardDlg;

class LightBarRusmanePageTest : public LightBarPageFixture<Page> {
protected:
  // Offers three quantities on the top bar, two on the left and one on the right. Bars are
  // numbered 0 to 2, so the call for bar 3 must have no effect.
  static void OfferAll(Page& p)
  {
    for (const wchar_t* key : {L"Slope", L"CutFill", L"Steering"})
      p.AddQuantity(0, key);
    p.AddQuantity(1, L"CutFillLeft");
    p.AddQuantity(1, L"Mainfall");
    p.AddQuantity(2, L"CutFillRight");
    p.AddQuantity(3, L"CutFill"); // no such bar: ignored
  }
};

TEST_F(LightBarRusmanePageTest, WithoutOfferedKeysEveryBarShowsNoneAndLeavingRemovesEveryRecord)
{
  AddRecord(Bar(L"Rusmane Top", L"Slope", 0.02));
  AddRecord(Bar(L"3", L"CutFill", 0.03));
  // Offers nothing, so "None" is the only choice for each bar, even though the file has a record
  // for the top bar. Leaving then removes that record and also "3", which belongs to none of the
  // bars.
  OpenOnPage([](Page&) {});
  for (int bar = 0; bar < 3; ++bar) {
    EXPECT_EQ(Items(PageWindow(), CRusmaneBarControls::kQuantity[bar]), (std::vector<std::wstring>{L"None"}))
        << "bar " << bar;
    EXPECT_EQ(Items(PageWindow(), CRusmaneBarControls::kPrecision[bar]),
              (std::vector<std::wstring>{L"1 (Fine)", L"2", L"3", L"4", L"5 (Coarse)"}));
    EXPECT_FALSE(Shown(PageWindow(), CRusmaneBarControls::kInverted[bar]))
        << "the unread Inverted boxes are hidden";
  }
  EXPECT_NE(Text(SheetWindow()).find(L"Rusmane Light Bars"), std::wstring::npos);
  Leave();
  EXPECT_TRUE(RecordIds().empty());
}

TEST_F(LightBarRusmanePageTest, LeavingWritesOneRecordPerBarInUseFromTheTablesAndTheTopBar2DValues)
{
  AddRecord(Bar(L"Old", L"CutFill", 0.03));
  OpenOnPage([](Page& p) { OfferAll(p); });
  // The list shows display texts in the order in which the keys were added, after "None". The
  // records store the key, so "Cross-slope" is written as "Slope".
  EXPECT_EQ(Items(PageWindow(), CRusmaneBarControls::kQuantity[0]),
            (std::vector<std::wstring>{L"None", L"Cross-slope", L"Cut/fill", L"Steering x-track"}));
  Choose(PageWindow(), CRusmaneBarControls::kQuantity[0], L"Cross-slope");
  Choose(PageWindow(), CRusmaneBarControls::kPrecision[0], L"3");
  Choose(PageWindow(), CRusmaneBarControls::kQuantity[2], L"Cut/fill right");
  Choose(PageWindow(), CRusmaneBarControls::kPrecision[2], L"1 (Fine)");
  Leave();
  // The left bar stays on "None" and so gets no record. This ASSERT also guards the two
  // dereferences of Record below.
  ASSERT_EQ(RecordIds(), (std::vector<std::wstring>{L"Rusmane Top", L"Rusmane Right"}))
      << "the other record is removed and not written back";
  const XMLLightBar top = *Record(L"Rusmane Top");
  EXPECT_EQ(top.Name, L"Slope");
  EXPECT_DOUBLE_EQ(top.Extents, 0.02);
  EXPECT_DOUBLE_EQ(top.Deadband, 0.02);
  EXPECT_TRUE(top.Inverted) << "the top bar showing Slope is inverted";
  // The top bar is on level 3, so its 2D values are the third pair of its slope table (0.02) and
  // of its cut/fill table (0.03).
  EXPECT_DOUBLE_EQ(top.Extents2DSlope, 0.02);
  EXPECT_DOUBLE_EQ(top.Deadband2DSlope, 0.02);
  EXPECT_DOUBLE_EQ(top.Extents2DElevation, 0.03);
  EXPECT_DOUBLE_EQ(top.Deadband2DElevation, 0.03);
  EXPECT_FALSE(top.Is2DLeft || top.Is2DRight);
  const XMLLightBar right = *Record(L"Rusmane Right");
  EXPECT_EQ(right.Name, L"CutFillRight");
  // Level 1 of the cut/fill table gives 0.015. The same level of the top bar's slope table gives
  // the 0.005 checked below.
  EXPECT_DOUBLE_EQ(right.Extents, 0.015);
  EXPECT_TRUE(right.Is2DRight);
  EXPECT_FALSE(right.Inverted);
  EXPECT_DOUBLE_EQ(right.Extents2DSlope, 0.005) << "the top bar's table at the right bar's level";
  EXPECT_TRUE(right.ImplementName.IsEmpty());
  EXPECT_TRUE(right.Centred);
}

TEST_F(LightBarRusmanePageTest, AStoredRecordOpensOnTheLevelItsExtentsMatchElseOnLevelOne)
{
  AddRecord(Bar(L"Rusmane Top", L"CutFill", 0.05));
  // 0.07 matches no cut/fill level, so this bar opens on index 0. The page for numbered light bars
  // falls back to index 1 instead.
  AddRecord(Bar(L"Rusmane Left", L"CutFillLeft", 0.07));
  AddRecord(Bar(L"Rusmane Right", L"Steering", 0.03)); // not offered on the right bar
  OpenOnPage([](Page& p) { OfferAll(p); });
  EXPECT_EQ(sorviktxtest::Chosen(PageWindow(), CRusmaneBarControls::kQuantity[0]), L"Cut/fill");
  EXPECT_EQ(Selected(PageWindow(), CRusmaneBarControls::kPrecision[0]), 3);
  EXPECT_EQ(sorviktxtest::Chosen(PageWindow(), CRusmaneBarControls::kQuantity[1]), L"Cut/fill left");
  EXPECT_EQ(Selected(PageWindow(), CRusmaneBarControls::kPrecision[1]), 0);
  EXPECT_EQ(sorviktxtest::Chosen(PageWindow(), CRusmaneBarControls::kQuantity[2]), L"None");
  Leave();
  // The right bar's record is gone because the bar showed "None" on leaving.
  EXPECT_EQ(RecordIds(), (std::vector<std::wstring>{L"Rusmane Top", L"Rusmane Left"}));
  // Entering the page again reads the file, which checks that the written extents lead back to the
  // same level.
  Return();
  EXPECT_EQ(sorviktxtest::Chosen(PageWindow(), CRusmaneBarControls::kQuantity[0]), L"Cut/fill");
  EXPECT_EQ(Selected(PageWindow(), CRusmaneBarControls::kPrecision[0]), 3);
  EXPECT_EQ(sorviktxtest::Chosen(PageWindow(), CRusmaneBarControls::kQuantity[2]), L"None");
}

TEST_F(LightBarRusmanePageTest, OwnTablesGiveEachValueItsOwnDeadbandAndOutOfRangeSettersAreIgnored)
{
  OpenOnPage([](Page& p) {
    p.AddQuantity(1, L"Mainfall");
    // The arguments are the bar, the table and five deadband/extents pairs. Table 0 serves
    // cut/fill and table 1 serves the slopes, as the values written below show.
    p.SetPrecisions(0, 0, {0.011, 0.021, 0.012, 0.022, 0.013, 0.023, 0.014, 0.024, 0.015, 0.025});
    p.SetPrecisions(0, 1, {0.001, 0.006, 0.002, 0.007, 0.003, 0.008, 0.004, 0.009, 0.005, 0.0105});
    p.SetPrecisions(1, 1, {0.1, 0.2, 0.1, 0.3, 0.1, 0.4, 0.1, 0.5, 0.1, 0.6});
    // Bar 3, table 3 and table -1 do not exist. The 9s match no expected value, so one that landed
    // in a table in use would show up.
    p.SetPrecisions(3, 1, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    p.SetPrecisions(1, 3, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    p.SetPrecisions(1, -1, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  });
  Choose(PageWindow(), CRusmaneBarControls::kQuantity[1], L"Main-slope");
  Choose(PageWindow(), CRusmaneBarControls::kPrecision[1], L"2");
  Leave();
  const std::optional<XMLLightBar> left = Record(L"Rusmane Left");
  ASSERT_TRUE(left);
  EXPECT_EQ(left->Name, L"Mainfall");
  // Level 2 reads the second pair of the left bar's own slope table, deadband 0.1 and extents 0.3.
  EXPECT_DOUBLE_EQ(left->Extents, 0.3);
  EXPECT_DOUBLE_EQ(left->Deadband, 0.1);
  EXPECT_TRUE(left->Is2DLeft);
  // The 2D values come from the top bar's tables even though the top bar itself shows "None":
  // second pair 0.002/0.007 for the slope and 0.012/0.022 for the elevation.
  EXPECT_DOUBLE_EQ(left->Extents2DSlope, 0.007);
  EXPECT_DOUBLE_EQ(left->Deadband2DSlope, 0.002);
  EXPECT_DOUBLE_EQ(left->Extents2DElevation, 0.022);
  EXPECT_DOUBLE_EQ(left->Deadband2DElevation, 0.012)
      << "the deadband, not the extents, of the cut/fill level";
  Return();
  EXPECT_EQ(Selected(PageWindow(), CRusmaneBarControls::kPrecision[1]), 1)
      << "read back on the level it was written at";
}

} // namespace rusmanetest
