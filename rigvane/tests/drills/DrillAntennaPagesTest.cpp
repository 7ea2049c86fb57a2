// The drill's antenna pages in the running setup wizard, with real typing: the mounting page's
// signs (the main antenna's offsets and the auxiliary ahead offset negated, the auxiliary right
// offset as stored), the pages' defaults without a drill record, the laser receiver switched to
// 2D and 3D use; the heights page's one model for both antennas, measured heights kept when the
// model changes while the stored reference heights follow the model, and empty values keeping
// the page.
#include "rigvane/drills/DrillAntennaPages.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace drill_antenna_pages_test {

using Mounts = CDrillGPSAntennaMounts;
using Heights = CDrillGPSAntennaHeights;

// Fixture for both antenna pages. The tests put records in the machine file, drive the wizard by
// typing and paging, then read the file again to see what leaving a page wrote.
class DrillAntennaPagesTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
  }
  // The assertion sits in a void helper, so a failure here ends the helper and not the test that
  // called it.
  void StoreDrill(const XMLDrill& drill) { ASSERT_TRUE(File().ModifyRecord(drill, true)); }
  XMLDrill ReadDrill()
  {
    XMLDrill drill;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // after a failed read the caller gets the record as it then stands.
    EXPECT_TRUE(File().ExtractRecord(drill, 0));
    return drill;
  }
  static double Value(CWnd& page, UINT id)
  {
    const std::wstring text = Text(::GetDlgItem(page.m_hWnd, static_cast<int>(id)));
    // stod reads the leading number and ignores text after it, but throws when the field holds no
    // number, so call this on filled fields only.
    return std::stod(text);
  }
  static double HeightOffset(const CString& type)
  {
    const std::unique_ptr<CGNSSAntenna> antenna(
        CAntennaFactory::Instance()->CreateAntenna(std::wstring(type.GetString())));
    // A type the factory cannot make counts as offset 0, so the height checks then expect the
    // typed height itself.
    return antenna ? antenna->VOffset() : 0.0;
  }
  bool ReadReceiver(XMLGPS& gps)
  {
    gps.Name = L"Cab";
    return File().ExtractRecord(gps);
  }
};

} // namespace drill_antenna_pages_test

using namespace drill_antenna_pages_test;

TEST_F(DrillAntennaPagesTest, TheMountingPageShowsTheOffsetsWithTheirSignsAndWritesThemBack)
{
  struct Case {
    const char* what;
    // When false nothing is written beforehand, and the four offsets below are the defaults
    // expected from the page.
    bool stored;
    double mainAhead, mainRight, auxAhead, auxRight; // as stored
  };
  const Case cases[] = {
      {"no drill record: the pages' defaults", false, -1.0, -2.0, -1.0, 0.5},
      {"a stored record", true, 1.25, -0.75, -1.5, -0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops what the previous case left in the file, since leaving the page writes a drill record.
    // It has to come before StoreDrill, or the stored record would go too.
    file.reset();
    if (c.stored) {
      XMLDrill drill;
      drill.MainOffsetAhead = c.mainAhead;
      drill.MainOffsetRight = c.mainRight;
      drill.AuxOffsetAhead = c.auxAhead;
      drill.AuxOffsetRight = c.auxRight;
      StoreDrill(drill);
    }
    Mounts* page = OpenOn<Mounts>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), L"Drill Antenna Mounting");
    // Stored 1.25 shows as -1.25 and stored -0.75 as 0.75, while the auxiliary right offset -0.25
    // stays -0.25.
    EXPECT_DOUBLE_EQ(Value(*page, Mounts::kMainAhead), -c.mainAhead);
    EXPECT_DOUBLE_EQ(Value(*page, Mounts::kMainRight), -c.mainRight);
    EXPECT_DOUBLE_EQ(Value(*page, Mounts::kAuxAhead), -c.auxAhead);
    EXPECT_DOUBLE_EQ(Value(*page, Mounts::kAuxRight), c.auxRight) << "as stored";
    // Nothing edited: written back unchanged; the laser receiver in 2D and 3D use.
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    const XMLDrill drill = ReadDrill();
    EXPECT_DOUBLE_EQ(drill.MainOffsetAhead, c.mainAhead);
    EXPECT_DOUBLE_EQ(drill.MainOffsetRight, c.mainRight);
    EXPECT_DOUBLE_EQ(drill.AuxOffsetAhead, c.auxAhead);
    EXPECT_DOUBLE_EQ(drill.AuxOffsetRight, c.auxRight);
    XMLHobrisk laser;
    // The test stores no laser record itself, so finding one shows that leaving the page made it.
    ASSERT_TRUE(File().ExtractRecord(laser, 0)) << "created when missing";
    EXPECT_TRUE(laser.Use2DMode);
    EXPECT_TRUE(laser.Use3DMode);
    CloseWizard();
  }
}

TEST_F(DrillAntennaPagesTest, TypedMountingOffsetsAreStoredWithTheirSigns)
{
  Mounts* page = OpenOn<Mounts>();
  ASSERT_NE(page, nullptr);
  Retype(*page, Mounts::kMainAhead, L"2.5");
  Retype(*page, Mounts::kMainRight, L"0.5");
  Retype(*page, Mounts::kAuxAhead, L"1.5");
  Retype(*page, Mounts::kAuxRight, L"1.25");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLDrill drill = ReadDrill();
  // These differ from the page's defaults, so the typed text must have reached the record.
  EXPECT_DOUBLE_EQ(drill.MainOffsetAhead, -2.5);
  EXPECT_DOUBLE_EQ(drill.MainOffsetRight, -0.5);
  EXPECT_DOUBLE_EQ(drill.AuxOffsetAhead, -1.5);
  EXPECT_DOUBLE_EQ(drill.AuxOffsetRight, 1.25);
}

TEST_F(DrillAntennaPagesTest, OneModelForBothAntennasAndTheTypedHeightsKeptAcrossAModelChange)
{
  Heights* page = OpenOn<Heights>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(SheetWindow()), L"Drill Antenna Heights");
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, Heights::kAntennasLabel)), L"Antennas :");
  VU21ComboBox& list = page->AntennaList();
  ASSERT_GE(list.GetCount(), 2) << "two models to choose between";
  // GetCurSel is negative without a selection; the first pass relies on a model being chosen
  // already.
  ASSERT_GE(list.GetCurSel(), 0);
  Retype(*page, Heights::kMainAbove, L"2.0");
  Retype(*page, Heights::kAuxAbove, L"1.5");
  Retype(*page, Heights::kBoomPivot, L"1.8");
  double previous = 0.0;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 1) {
      // Another model: the typed heights stay, the stored ones follow the model's offset.
      list.SetCurSel(list.GetCurSel() == 0 ? 1 : 0);
    }
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    XMLGPS gps;
    ASSERT_TRUE(ReadReceiver(gps));
    EXPECT_EQ(gps.MountedOn, L"Cab");
    EXPECT_EQ(gps.Antenna.Name, L"Main");
    EXPECT_EQ(gps.SecondAntenna.Name, L"Aux");
    EXPECT_EQ(gps.SecondAntenna.Type, gps.Antenna.Type);
    EXPECT_FALSE(gps.RazorivMode);
    // Taken from the stored type, so the expected heights hold for whichever models the list
    // offers.
    const double h = HeightOffset(gps.Antenna.Type);
    const XMLDrill drill = ReadDrill();
    // With a model offset of 0.1, a typed 2.0 is stored as 2.1. The boom pivot height below gets
    // no offset.
    EXPECT_DOUBLE_EQ(drill.MainOffsetAbove, 2.0 + h);
    EXPECT_DOUBLE_EQ(drill.AuxOffsetAbove, 1.5 + h);
    EXPECT_DOUBLE_EQ(drill.BoomPivotHeightAboveTracks, 1.8);
    if (pass == 1) {
      EXPECT_NE(h, previous) << "the two models differ in height offset";
    }
    previous = h;
    // Returning makes the page show the heights without the offset again, and the second pass
    // needs it active to switch models. The comparison has a tolerance because adding and
    // subtracting the offset can round.
    PressBack();
    ASSERT_EQ(ActivePage(), page);
    EXPECT_NEAR(Value(*page, Heights::kMainAbove), 2.0, 1e-9);
    EXPECT_NEAR(Value(*page, Heights::kAuxAbove), 1.5, 1e-9);
  }
}

TEST_F(DrillAntennaPagesTest, AnEmptyValueKeepsEitherPage)
{
  for (const bool heights : {false, true}) {
    SCOPED_TRACE(heights ? "heights" : "mounting");
    file.reset();
    // Clears earlier message boxes so that the count of one below belongs to this page alone.
    boxes.clear();
    // The casts give both branches the common base type, which the conditional operator needs.
    CRigvanePageBase* page = heights ? static_cast<CRigvanePageBase*>(OpenOn<Heights>())
                                     : static_cast<CRigvanePageBase*>(OpenOn<Mounts>());
    ASSERT_NE(page, nullptr);
    Retype(*page, heights ? Heights::kBoomPivot : Mounts::kAuxRight, L"");
    PressNext();
    EXPECT_EQ(ActivePage(), page);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    CloseWizard();
  }
}
