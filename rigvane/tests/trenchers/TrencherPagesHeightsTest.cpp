// The trencher antenna heights page in the running setup wizard on the headless screen: the
// edits, box and picture each mount point shows; the heights and aheads written for each mount
// point with the antenna model's vertical offset; the box turning the values along the boom into
// upright ones and back; a total station with no antenna model; the receiver record's antennas;
// the orientation sensors' offsets kept and "?" clearing their bus node; the messages on Next.
#include "rigvane/trenchers/TrencherPagesHeights.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace trencher_heights_page_test {

using Page = CTrencherGPSAntennaHeights;

// The vertical offset of the model the factory makes by default, the one the page's selector
// falls back on in a file without an antenna.
double DefaultVOffset()
{
  CAntennaFactory& factory = *CAntennaFactory::Instance();
  const std::unique_ptr<CGNSSAntenna> antenna(factory.CreateAntenna(factory.DefaultIdentifier()));
  return antenna ? antenna->VOffset() : 0.0;
}

class TrencherHeightsPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
  }
  static XMLTrencher Stored(double boomSlope = 0.0)
  {
    XMLTrencher trencher;
    trencher.MainOffsetAbove = 2.0;
    trencher.MainOffsetAhead = -1.5;
    trencher.MainOffsetRight = -0.25;
    trencher.AuxOffsetAbove = 1.8;
    trencher.AuxOffsetAhead = -2.0;
    trencher.AuxOffsetRight = 0.6;
    trencher.BoomSlopeAtZero = boomSlope;
    trencher.BodySensor.NodeID = 7;
    trencher.BodySensor.PitchOffset = 0.01;
    trencher.BodySensor.RollOffset = -0.02;
    trencher.BoomSensor.NodeID = 9;
    trencher.BoomSensor.PitchOffset = 0.03;
    trencher.BoomSensor.RollOffset = -0.04;
    return trencher;
  }
  // A fresh wizard on the page over a file holding `trencher`.
  Page* OpenAt(SensorMountPoint mount, const XMLTrencher& trencher, bool cuttingWheel = false,
               bool totalStation = false)
  {
    CloseWizard();
    file.reset();
    boxes.clear();
    EXPECT_TRUE(File().ModifyRecord(trencher, true));
    return OpenOn<Page>([=](Page& page) {
      page.m_mountPoint = mount;
      page.m_cuttingWheel = cuttingWheel;
      page.m_totalStation = totalStation;
      page.m_sensorId = IdentifierFromSensorMountPoint(mount);
    });
  }
  XMLTrencher ReadTrencher()
  {
    XMLTrencher trencher;
    EXPECT_TRUE(File().ExtractRecord(trencher));
    return trencher;
  }
  static bool Shown(CWnd& page, UINT id) { return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))); }
  // The focused box toggled from the keyboard.
  static void ToggleWithSpace()
  {
    dlgtest::Key(VK_SPACE);
    dlgtest::Pump();
  }
  static bool Checked(CWnd& page) { return ::IsDlgButtonChecked(page.m_hWnd, Page::kAlongBoom) == BST_CHECKED; }
};

TEST_F(TrencherHeightsPageTest, EachMountPointShowsAndWritesItsHeights)
{
  const double vo = DefaultVOffset();
  ASSERT_NE(vo, 0.0) << "the offset must show in what is written";
  const struct {
    SensorMountPoint mount;
    bool cuttingWheel;
    bool second, third, box; // shown
    int bitmap;
    bool frontAntenna; // the receiver gets a second antenna
    // The record after typing 1.2, 0.7 and 0.9 into the shown edits, the boom level.
    double mainAbove, mainAhead, mainRight, auxAbove, auxAhead, auxRight;
  } cases[] = {
      {SMP_BODY, false, false, false, false, 13302, false, 1.2 + vo, -1.5, -0.25, 1.2 + vo, -2.0, 0.6},
      {SMP_BODY, true, false, false, false, 13365, false, 1.2 + vo, -1.5, -0.25, 1.2 + vo, -2.0, 0.6},
      {SMP_BOOM, false, true, false, true, 13360, false, 1.2 + vo, -0.7, 0.0, 1.2 + vo, 0.3, 0.0},
      {SMP_BOOM, true, true, false, false, 13361, false, 1.2 + vo, -0.7, 0.0, 1.2 + vo, 0.3, 0.0},
      {SMP_BODY_AND_BOOM, false, true, true, true, 13363, true, 1.2 + vo, -0.7, -0.25, 0.9 + vo, -2.0, 0.6},
      {SMP_BODY_AND_BOOM, true, true, true, false, 13364, true, 1.2 + vo, -0.7, -0.25, 0.9 + vo, -2.0, 0.6},
      // The second edit holds the front antenna's height there.
      {SMP_BODY_FRONT_AND_REAR, false, true, false, false, 13299, true, 1.2 + vo, -1.5, -0.25, 0.7 + vo, -2.0, 0.6},
      {SMP_BODY_FRONT_AND_REAR, true, true, false, false, 13281, true, 1.2 + vo, -1.5, -0.25, 0.7 + vo, -2.0, 0.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mount << (c.cuttingWheel ? " wheel" : ""));
    Page* page = OpenAt(c.mount, Stored(), c.cuttingWheel);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), L"Trencher Antenna Heights");
    EXPECT_EQ(page->BitmapId(), c.bitmap);
    EXPECT_TRUE(Shown(*page, Page::kFirst));
    EXPECT_TRUE(Shown(*page, Page::kAntennaType));
    for (UINT id : {Page::kSecond, Page::kSecondLabel})
      EXPECT_EQ(Shown(*page, id), c.second) << id;
    for (UINT id : {Page::kThird, Page::kThirdLabel})
      EXPECT_EQ(Shown(*page, id), c.third) << id;
    EXPECT_EQ(Shown(*page, Page::kAlongBoom), c.box);
    EXPECT_TRUE(Checked(*page)) << "the page opens measuring along the boom";
    // What is shown: the stored heights without the antenna's vertical offset.
    EXPECT_NEAR(page->Edit(Page::kFirst).m_value, 2.0 - vo, 1e-12);
    if (c.mount == SMP_BOOM || c.mount == SMP_BODY_AND_BOOM) {
      EXPECT_NEAR(page->Edit(Page::kSecond).m_value, 1.5, 1e-12) << "ahead on the boom, negated";
    }
    if (c.mount == SMP_BODY_FRONT_AND_REAR) {
      EXPECT_NEAR(page->Edit(Page::kSecond).m_value, 1.8 - vo, 1e-12);
    }
    if (c.third) {
      EXPECT_NEAR(page->Edit(Page::kThird).m_value, 1.8 - vo, 1e-12);
    }

    Retype(*page, Page::kFirst, L"1.2");
    if (c.second)
      Retype(*page, Page::kSecond, L"0.7");
    if (c.third)
      Retype(*page, Page::kThird, L"0.9");
    PressNext();
    ASSERT_EQ(ActivePage(), after);
    EXPECT_TRUE(boxes.empty());
    const XMLTrencher written = ReadTrencher();
    EXPECT_NEAR(written.MainOffsetAbove, c.mainAbove, 1e-9);
    EXPECT_NEAR(written.MainOffsetAhead, c.mainAhead, 1e-9);
    EXPECT_NEAR(written.MainOffsetRight, c.mainRight, 1e-9);
    EXPECT_NEAR(written.AuxOffsetAbove, c.auxAbove, 1e-9);
    EXPECT_NEAR(written.AuxOffsetAhead, c.auxAhead, 1e-9);
    EXPECT_NEAR(written.AuxOffsetRight, c.auxRight, 1e-9);
    // The orientation sensors' offsets go back as read; "?" takes both off the bus.
    EXPECT_DOUBLE_EQ(written.BodySensor.PitchOffset, 0.01);
    EXPECT_DOUBLE_EQ(written.BodySensor.RollOffset, -0.02);
    EXPECT_DOUBLE_EQ(written.BoomSensor.PitchOffset, 0.03);
    EXPECT_DOUBLE_EQ(written.BoomSensor.RollOffset, -0.04);
    EXPECT_EQ(written.BodySensor.NodeID, 0u);
    EXPECT_EQ(written.BoomSensor.NodeID, 0u);

    XMLGPS gps;
    gps.Name = IdentifierFromSensorMountPoint(c.mount);
    ASSERT_TRUE(File().ExtractRecord(gps)) << "the receiver record is made";
    EXPECT_EQ(gps.MountedOn, IdentifierFromSensorMountPoint(c.mount));
    EXPECT_EQ(gps.Antenna.Name, CString(L"Trencher Rear"));
    EXPECT_EQ(gps.Antenna.Type, CString(CAntennaFactory::Instance()->DefaultIdentifier().c_str()));
    EXPECT_EQ(gps.SecondAntenna.Name, CString(c.frontAntenna ? L"Trencher Front" : L""));
    EXPECT_EQ(gps.SecondAntenna.Type, c.frontAntenna ? gps.Antenna.Type : CString());
  }
}

TEST_F(TrencherHeightsPageTest, TheBoxTurnsValuesAlongTheBoomIntoUprightOnesAndBack)
{
  const double vo = DefaultVOffset();
  const double slope = 0.3, s = std::sin(slope), c = std::cos(slope);
  Page* page = OpenAt(SMP_BOOM, Stored(slope));
  ASSERT_NE(page, nullptr);
  // Along the boom: the ahead and height in the boom's frame, the offset taken off.
  const double a = -(-1.5) - s * vo, h = 2.0 - c * vo;
  EXPECT_NEAR(page->Edit(Page::kFirst).m_value, h, 1e-9);
  EXPECT_NEAR(page->Edit(Page::kSecond).m_value, a, 1e-9);
  const int alongBitmap = page->BitmapId();

  Click(*page, Page::kAlongBoom);
  ASSERT_FALSE(Checked(*page));
  EXPECT_NEAR(page->Edit(Page::kFirst).m_value, c * h - s * a, 1e-9) << "upright height";
  EXPECT_NEAR(page->Edit(Page::kSecond).m_value, c * a + s * h, 1e-9) << "upright ahead";
  EXPECT_EQ(page->BitmapId(), 13356);
  EXPECT_NE(page->BitmapId(), alongBitmap);

  // Again with the space bar: a second click on the same spot would be a double click.
  ToggleWithSpace();
  ASSERT_TRUE(Checked(*page));
  EXPECT_NEAR(page->Edit(Page::kFirst).m_value, h, 1e-9) << "the values along the boom come back";
  EXPECT_NEAR(page->Edit(Page::kSecond).m_value, a, 1e-9);
  EXPECT_EQ(page->BitmapId(), alongBitmap);

  // Left with the box clear, the upright values are turned back before they are stored.
  ToggleWithSpace();
  ASSERT_FALSE(Checked(*page));
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLTrencher written = ReadTrencher();
  EXPECT_NEAR(written.MainOffsetAbove, c * vo + h, 1e-9);
  EXPECT_NEAR(written.MainOffsetAhead, -1.5, 1e-9);
  EXPECT_NEAR(written.AuxOffsetAhead, -0.5, 1e-9);
}

TEST_F(TrencherHeightsPageTest, ATotalStationHasNoAntennaModel)
{
  Page* page = OpenAt(SMP_BODY_AND_BOOM, Stored(), false, true);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(Shown(*page, Page::kAntennaType));
  EXPECT_EQ(Text(::GetDlgItem(page->m_hWnd, Page::kAntennasLabel)), L"");
  EXPECT_NEAR(page->Edit(Page::kFirst).m_value, 2.0, 1e-12) << "no vertical offset";
  Retype(*page, Page::kFirst, L"1.4");
  Retype(*page, Page::kThird, L"1.1");
  PressNext();
  ASSERT_EQ(ActivePage(), after);
  const XMLTrencher written = ReadTrencher();
  EXPECT_NEAR(written.MainOffsetAbove, 1.4, 1e-12);
  EXPECT_NEAR(written.AuxOffsetAbove, 1.1, 1e-12);
  XMLGPS gps;
  gps.Name = IdentifierFromSensorMountPoint(SMP_BODY_AND_BOOM);
  EXPECT_FALSE(File().ExtractRecord(gps)) << "no receiver record is written";
}

TEST_F(TrencherHeightsPageTest, NextAsksForMissingValuesAndWarnsOfOneSensorTwice)
{
  const struct {
    const char* what;
    SensorMountPoint mount;
    UINT emptied; // 0: none
    bool sameSensor;
    int answer;
    const wchar_t* message; // none: Next goes on without asking
    bool leaves;
  } cases[] = {
      {"no height", SMP_BODY, Page::kFirst, false, IDOK, L"Measurement information is not complete !", false},
      {"no ahead", SMP_BOOM, Page::kSecond, false, IDOK, L"Measurement information is not complete !", false},
      {"no aux height", SMP_BODY_AND_BOOM, Page::kThird, false, IDOK, L"Measurement information is not complete !",
       false},
      {"no front height", SMP_BODY_FRONT_AND_REAR, Page::kSecond, false, IDOK,
       L"Measurement information is not complete !", false},
      {"same sensor, Cancel", SMP_BODY, 0, true, IDCANCEL,
       L"Warning: You have selected two machine parts with the same sensor", false},
      {"same sensor, OK", SMP_BODY, 0, true, IDOK,
       L"Warning: You have selected two machine parts with the same sensor", true},
      {"complete", SMP_BODY_FRONT_AND_REAR, 0, false, IDOK, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Page* page = OpenAt(c.mount, Stored());
    ASSERT_NE(page, nullptr);
    const std::wstring before = FileText();
    if (c.emptied)
      Retype(*page, c.emptied, L"");
    if (c.sameSensor)
      for (UINT id : {Page::kBodySensor, Page::kBoomSensor}) {
        VU21ComboBox& selector = page->Selector(id);
        selector.SetCurSel(selector.AddString(L"05 Sensor", 0, 5));
      }
    answer = c.answer;
    PressNext();
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(ActivePage() == after, c.leaves);
    if (!c.leaves) {
      EXPECT_EQ(FileText(), before) << "nothing is written while the page stays";
    }
  }
}

TEST_F(TrencherHeightsPageTest, ChoosingASensorAsksForTheLaterPagesToBeRebuilt)
{
  Page* page = OpenAt(SMP_BODY, Stored());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->ReloadRequired());
  HWND body = ::GetDlgItem(page->m_hWnd, Page::kBodySensor);
  ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kBodySensor, CBN_SELENDOK), reinterpret_cast<LPARAM>(body));
  dlgtest::Pump();
  EXPECT_TRUE(page->ReloadRequired());
  EXPECT_FALSE(Shown(*page, Page::kBodyConfigure)) << "\"?\" has nothing to configure";
}

TEST(TrencherHeightsPage, IsARuntimeClassMadeByName)
{
  CRuntimeClass* runtime = CRuntimeClass::FromName("CTrencherGPSAntennaHeights");
  ASSERT_NE(runtime, nullptr);
  std::unique_ptr<CObject> made(runtime->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRigvanePage)));
}

} // namespace trencher_heights_page_test
