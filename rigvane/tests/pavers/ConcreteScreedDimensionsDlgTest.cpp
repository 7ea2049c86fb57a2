// The concrete screed dimensions page between two plain pages of a running setup wizard on the
// headless screen: the sides it shows, the sensor heights stored with the antenna's vertical
// offset (none for prisms) and shown without it, the receiver records it writes for both sides,
// the default antenna points it drops, and the empty edit that keeps it from being left. Values
// are typed with real keys; message boxes are answered by the fixture.
#include "rigvane/pavers/ConcreteScreedDimensionsDlg.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/tests/setup/SitePagesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace concrete_screed_dimensions_test {
namespace {

using Dims = CConcreteScreedDimensionsDlg;
constexpr const wchar_t* kAntennaModel = L"Halvex Pallix";

class ScreedDimensionsPage : public sitepagestest::SitePageFixture {
protected:
  void SetUp() override
  {
    SitePageFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  // The file's screed and, unless for prisms, the receivers with an antenna of a known offset.
  void Prepare(const std::vector<XMLOffset3D>& points, bool receivers)
  {
    XMLImplement screed;
    screed.Name = L"Screed";
    screed.Type = L"Screed";
    screed.Width = 3.0;
    screed.PointsOfInterest = points;
    ASSERT_TRUE(file->CreateRecord(screed));
    if (!receivers)
      return;
    for (const wchar_t* name : {L"pzGPS", L"Implement Left"}) {
      XMLGPS gps;
      gps.Name = name;
      gps.MountedOn = L"Implement Left";
      gps.Antenna.Type = kAntennaModel;
      gps.Antenna.Name = L"Implement Left";
      ASSERT_TRUE(file->CreateRecord(gps));
    }
  }
  Dims& MakePage(bool left, bool right, bool prisms)
  {
    Dims& page = Make<Dims>();
    page.m_leftShown = left;
    page.m_rightShown = right;
    page.m_totalStation = prisms;
    return page;
  }
  // Replaces an edit's text with `text`, typed (decimal points and signs included).
  void Enter(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(Page(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr);
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
  }
  static double AntennaOffset()
  {
    XMLGNSSAntenna record{kAntennaModel, L"Implement Left"};
    std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(record));
    return antenna ? antenna->VOffset() : 0.0;
  }
  std::vector<XMLOffset3D> Points() const
  {
    XMLImplement screed;
    screed.Name = L"Screed";
    EXPECT_TRUE(file->ExtractRecord(screed, 0));
    return screed.PointsOfInterest;
  }
  static double Number(const std::wstring& text) { return text.empty() ? -999.0 : std::stod(text); }
};

TEST_F(ScreedDimensionsPage, AHeightIsStoredWithTheAntennaOffsetAndShownWithoutIt)
{
  const double v = AntennaOffset();
  ASSERT_NE(v, 0.0) << "the test needs an antenna with a vertical offset";
  for (const bool prisms : {false, true}) {
    SCOPED_TRACE(prisms ? "prisms" : "receiver");
    Close();
    NewFile();
    Prepare({}, !prisms);
    MakePage(true, false, prisms);
    Open();
    Enter(Dims::kLeftHeight, L"1.5");
    Enter(Dims::kLeftOffset, L"0.25");
    NextAndBack();
    const std::vector<XMLOffset3D> points = Points();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].Name, CString(L"Implement Left"));
    EXPECT_NEAR(points[0].Above, prisms ? 1.5 : 1.5 + v, 1e-9);
    EXPECT_NEAR(points[0].Right, 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(points[0].Ahead, 0.0);
    EXPECT_NEAR(Number(ItemText(Dims::kLeftHeight)), 1.5, 1e-6) << "shown again without the offset";
    EXPECT_FALSE(Shown(Dims::kRightHeight));
    EXPECT_FALSE(Shown(Dims::kRightOffset));
  }
}

// The page shows the height it stores less the side's own receiver's antenna offset, the one it
// adds back on leaving: another receiver record of the file, or none, changes neither, so a
// page passed without an edit keeps the stored height.
TEST_F(ScreedDimensionsPage, ThePageShowsAndStoresAHeightByTheSidesOwnAntenna)
{
  const double v = AntennaOffset();
  struct Case {
    const char* name;
    const wchar_t* otherModel; // the antenna of a "pzGPS" record of the file; none when null
  } cases[] = {{"no other receiver", nullptr}, {"another receiver's antenna", L"Halvex Subrel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Close();
    NewFile();
    Prepare({{L"Implement Left", 0, 1.5 + v, 0.0, 0.25}}, false);
    XMLGPS own;
    own.Name = own.MountedOn = own.Antenna.Name = L"Implement Left";
    own.Antenna.Type = kAntennaModel;
    ASSERT_TRUE(file->CreateRecord(own));
    if (c.otherModel) {
      XMLGPS other;
      other.Name = L"pzGPS";
      other.MountedOn = other.Antenna.Name = L"Implement Left";
      other.Antenna.Type = c.otherModel;
      ASSERT_TRUE(file->CreateRecord(other));
    }
    MakePage(true, false, false);
    Open();
    EXPECT_NEAR(Number(ItemText(Dims::kLeftHeight)), 1.5, 1e-6);
    NextAndBack();
    NextAndBack();
    const std::vector<XMLOffset3D> points = Points();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].Above, 1.5 + v, 1e-6);
    EXPECT_NEAR(Number(ItemText(Dims::kLeftHeight)), 1.5, 1e-6);
  }
}

TEST_F(ScreedDimensionsPage, LeavingWithOneSideShownWritesBothReceiverRecords)
{
  Prepare({}, false);
  MakePage(true, false, true);
  Open();
  Enter(Dims::kLeftHeight, L"1");
  Enter(Dims::kLeftOffset, L"0");
  Next();
  ASSERT_EQ(Active(), 2);
  for (const wchar_t* name : {L"Implement Left", L"Implement Right"}) {
    SCOPED_TRACE(CStringA(name).GetString());
    XMLGPS gps;
    gps.Name = name;
    ASSERT_TRUE(file->ExtractRecord(gps, 0));
    EXPECT_EQ(gps.Name, CString(name));
    EXPECT_EQ(gps.MountedOn, CString(name));
    EXPECT_EQ(gps.Antenna.Name, CString(name));
    EXPECT_TRUE(gps.SecondAntenna.Name.IsEmpty());
  }
}

TEST_F(ScreedDimensionsPage, DefaultAntennaPointsGoTheFirstTimeThePageIsLeft)
{
  Prepare({{L"DefaultAntenna", 0, 1.0, 0.0, 0.0},
           {L"Implement Left", 0, 0.4, 0.0, 0.1},
           {L"Edge", 0, 0.0, 0.0, 2.0},
           {L"DefaultAntenna", 0, 2.0, 0.0, 0.0}},
          false);
  MakePage(true, true, true);
  Open();
  EXPECT_NEAR(Number(ItemText(Dims::kLeftHeight)), 0.4, 1e-6);
  Enter(Dims::kRightHeight, L"0.6");
  Enter(Dims::kRightOffset, L"-0.1");
  Next();
  ASSERT_EQ(Active(), 2);
  const std::vector<XMLOffset3D> points = Points();
  std::vector<std::wstring> names;
  for (const XMLOffset3D& p : points)
    names.push_back(p.Name.GetString());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Implement Left", L"Edge", L"Implement Right"}));
  EXPECT_NEAR(points[0].Above, 0.4, 1e-9);
  EXPECT_NEAR(points[2].Above, 0.6, 1e-9);
  EXPECT_NEAR(points[2].Right, -0.1, 1e-9);
}

TEST_F(ScreedDimensionsPage, AnEmptyRequiredEditKeepsThePage)
{
  const struct {
    bool left, right;
    UINT emptied;
  } cases[] = {
      {true, false, Dims::kLeftHeight},
      {true, true, Dims::kRightOffset},
      {false, true, Dims::kRightHeight},
      {true, false, Dims::kWidth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.emptied);
    Close();
    NewFile();
    Prepare({}, false);
    MakePage(c.left, c.right, true);
    Open();
    Enter(c.emptied, L"");
    Next();
    EXPECT_EQ(Active(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  }
}

} // namespace
} // namespace concrete_screed_dimensions_test
