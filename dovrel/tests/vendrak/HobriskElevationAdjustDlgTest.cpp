// The laser receiver's elevation adjust dialog on a headless screen, driven by real clicks on its
// buttons and on the on-screen knob, typed keys and knob messages: the knob step by unit, the
// knob mode, a typed offset and one left alone, Cancel's question, zeroing to the bucket, zeroing
// to the laser only on a road of the site's project, the second reference of a complex slope, the
// compass row, and an owner that feeds the dialog from the hub's laser receiver over the test hub
// on its own thread.
#include "dovrel/dialogs/HobriskElevationAdjustDlg.h"

#include "dovrel/compass/TnrCompass.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPlane.h"
#include "tessam/road/GeoRoad.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace hobriskelevationadjusttest {
namespace {

using Dlg = CHobriskElevationAdjustDlg;
constexpr double kUnset = 2e-308;

// A position sensor that keeps the offset the dialog gives it and records the positions handed
// back to it.
class HobriskAdjustSensor : public sensortest::TestSensor {
public:
  HobriskAdjustSensor() { SetState(COMMS_CONNECTED); }
  ~HobriskAdjustSensor() override { SetState(COMMS_DISCONNECTED); }
  bool SetElevationOffset(double offset) override
  {
    offsets.push_back(offset);
    ElevationIterator().SetAdditionalOffset(offset);
    return true;
  }
  void NewPosition(const CGeoPoint& position) override
  {
    given.push_back(position);
    CPositionSensor::NewPosition(position);
  }
  // The sensor's position, as its driver would store it.
  void Place(double north, double east, double elevation)
  {
    CGeoPoint point;
    point.SetGrid(geo_nee{north, east, elevation});
    CPositionSensor::NewPosition(point);
  }
  std::vector<double> offsets;
  std::vector<CGeoPoint> given;
};

CGeoPoint Point(double north, double east, double elevation)
{
  CGeoPoint point;
  point.SetGrid(geo_nee{north, east, elevation});
  return point;
}

// The site project's current design surface for the length of a test: a simple-slope road, a
// complex-slope road or a plane. The tests start without one; the surface goes again after.
class HobriskAdjustDesign {
public:
  enum class Kind { SimpleRoad, ComplexRoad, Plane };
  explicit HobriskAdjustDesign(Kind kind)
  {
    m_project = CSiteParameters::Instance()->m_pProject;
    m_before = m_project->Surfaces().size();
    const CGeoPoint reference(1000, 2000, 50);
    if (kind == Kind::Plane) {
      auto* plane = new CGeoPlane();
      plane->SetFlatPlane(geo_nee{1000, 2000, 50});
      m_project->AddPlane(plane, 0, 0x0100, 0, 0, L"Plane");
    } else {
      // One graded element of 5 m falling at 2 %.
      CGeoTemplate left;
      left.SetName(CString(L"left"));
      const double grade[2] = {std::atan(-0.02), 5.0};
      left.AddElement(geotemp_Grade, grade);
      CGeoRoad* road = kind == Kind::ComplexRoad
                           ? CGeoRoad::CreateComplexSlopeSurface(reference, &left, nullptr, CString(L"Complex"))
                           : CGeoRoad::CreateSimpleSlopeSurface(reference, 0.02, CString(L"Simple"));
      m_project->AddAlignment(road, 0, 0x0100, 0, 0, L"Road");
    }
    m_project->SetCurrentSurfaceIndex(static_cast<std::uint16_t>(m_project->Surfaces().size() - 1), geosurf_None);
  }
  ~HobriskAdjustDesign()
  {
    while (m_project->Surfaces().size() > m_before)
      m_project->RemoveSurface(static_cast<std::uint16_t>(m_project->Surfaces().size() - 1));
    m_project->SetCurrentSurfaceIndex(qjfile_None16, geosurf_None);
  }
  HobriskAdjustDesign(const HobriskAdjustDesign&) = delete;
  HobriskAdjustDesign& operator=(const HobriskAdjustDesign&) = delete;

private:
  CQJ3File* m_project = nullptr;
  std::size_t m_before = 0;
};

class HobriskElevationAdjustTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    ASSERT_EQ(CSiteParameters::Instance()->m_pProject->CurrentSurface(), nullptr);
    sensor.Place(1000, 2000, 12.0);
    sensor.SetElevationOffset(0.25);
    sensor.offsets.clear();
    file.NewDocument();
    file.CreateHeader(XMLMachine{});
    compass = std::make_unique<CTnrCompass>(file);
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    compass.reset();
  }
  static void Press(Dlg& dlg, UINT id)
  {
    VU21BitmapButton* button = dlg.Button(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(::IsWindowVisible(button->m_hWnd)) << id;
    ClickWindow(button->m_hWnd);
    dlgtest::Pump();
  }
  // A button's command as its control sends it, for the buttons the dialog keeps hidden.
  static void Command(Dlg& dlg, UINT id)
  {
    ::SendMessageW(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    dlgtest::Pump();
  }
  static bool Shown(Dlg& dlg, UINT id)
  {
    VU21BitmapButton* button = dlg.Button(id);
    return button && ::IsWindowVisible(button->m_hWnd);
  }
  void Feed(Dlg& dlg, CGeoPoint bucket, CGeoPoint laser, bool available, double setPoint)
  {
    dlg.Update(bucket, laser, available, setPoint);
    dlgtest::Pump();
  }
  std::vector<std::wstring> Texts() const
  {
    std::vector<std::wstring> texts;
    for (const dialogtest::ShownBox& box : boxes)
      texts.push_back(box.text);
    return texts;
  }

  HobriskAdjustSensor sensor;
  CXMLMachineFile file;
  std::unique_ptr<CTnrCompass> compass;
};

TEST_F(HobriskElevationAdjustTest, OpensOnTheOffsetWithTheKnobBesideIt)
{
  Dlg dlg(&sensor, compass.get(), 0.0, nullptr, 0);
  Open(dlg);
  EXPECT_EQ(Text(dlg.m_hWnd), L"Adjust elevation");
  EXPECT_EQ(Text(Item(dlg, Dlg::kElevationLabel)), L"Elevation (bucket) :");
  EXPECT_EQ(Text(Item(dlg, Dlg::kSetPointLabel)), L"Elevation set point");
  EXPECT_EQ(Text(Item(dlg, Dlg::kCompassLabel)), L"Compass");
  EXPECT_EQ(Text(Item(dlg, Dlg::kExtraOffset)), L"0.250m");
  EXPECT_EQ(Text(dlg.Button(Dlg::kSet)->m_hWnd), L"Set");
  EXPECT_EQ(Text(dlg.Button(Dlg::kZeroBucket)->m_hWnd), L"Zero to bucket");
  EXPECT_EQ(Text(dlg.Button(Dlg::kZeroLaser)->m_hWnd), L"Zero to laser");
  EXPECT_TRUE(dlg.KnobMode());
  EXPECT_TRUE(dlg.SetHighlighted());
  EXPECT_FALSE(ReadOnly(Item(dlg, Dlg::kExtraOffset)));
  EXPECT_TRUE(Shown(dlg, Dlg::kZero));
  // Without a design neither zero to a reference is offered; the compass row stays hidden.
  EXPECT_FALSE(Shown(dlg, Dlg::kZeroBucket));
  EXPECT_FALSE(Shown(dlg, Dlg::kZeroLaser));
  EXPECT_FALSE(Shown(dlg, Dlg::kZeroCompass));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, Dlg::kCompassLabel)));
  EXPECT_FALSE(::IsWindowVisible(Item(dlg, Dlg::kHeading)));
  // The knob sits 55 pixels left of and 27 above the offset edit.
  ASSERT_NE(dlg.Knob(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(dlg.Knob()->m_hWnd));
  CRect edit, knob;
  ::GetWindowRect(Item(dlg, Dlg::kExtraOffset), &edit);
  dlg.Knob()->GetWindowRect(&knob);
  EXPECT_EQ(knob.left, edit.left - 55);
  EXPECT_EQ(knob.top, edit.top - 27);
  EXPECT_FALSE(dlg.Changed());
  Close(dlg);

  // With a design the bucket zero is offered.
  HobriskAdjustDesign design(HobriskAdjustDesign::Kind::Plane);
  Dlg withDesign(&sensor, compass.get(), 0.0, nullptr, 0);
  Open(withDesign);
  EXPECT_TRUE(Shown(withDesign, Dlg::kZeroBucket));
  EXPECT_FALSE(Shown(withDesign, Dlg::kZeroLaser));
  Close(withDesign);
}

TEST_F(HobriskElevationAdjustTest, FiveDetentsMoveTheOffsetByFiveSteps)
{
  struct Case {
    units_VerticalDistance unit;
    double step;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {vdist_Meters, 0.001, L"0.255m"},
      {vdist_USSurveyFeet, 0.01 * 1200.0 / 3937.0, nullptr},
      {vdist_IntFeet, 0.01 * 0.3048, nullptr},
  };
  for (const Case& c : cases) {
    CQuantityUnits::Instance()->SetVerticalDistance(c.unit);
    sensor.SetElevationOffset(0.25);
    Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
    Open(dlg);
    EXPECT_NEAR(dlg.KnobStep(), c.step, 1e-12) << c.unit;
    // The first message only says where the knob stands.
    Knob(dlg, 40);
    EXPECT_EQ(sensor.AdditionalElevationOffset(), 0.25);
    EXPECT_FALSE(dlg.Changed());
    EXPECT_EQ(dlg.LastKnobTime(), 0u);
    Knob(dlg, 45);
    EXPECT_NEAR(sensor.AdditionalElevationOffset(), 0.25 + 5 * c.step, 1e-12) << c.unit;
    EXPECT_NEAR(dlg.ShownOffset(), 0.25 + 5 * c.step, 1e-12);
    if (c.shown) {
      EXPECT_EQ(Text(Item(dlg, Dlg::kExtraOffset)), c.shown);
    }
    EXPECT_TRUE(dlg.Changed());
    // The same count again changes nothing; back down moves the other way.
    Knob(dlg, 45);
    EXPECT_NEAR(sensor.AdditionalElevationOffset(), 0.25 + 5 * c.step, 1e-12);
    Knob(dlg, 43);
    EXPECT_NEAR(sensor.AdditionalElevationOffset(), 0.25 + 3 * c.step, 1e-12);
    Close(dlg);
  }
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
}

TEST_F(HobriskElevationAdjustTest, TheOnScreenKnobsClicksReachTheDialog)
{
  Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
  Open(dlg);
  TurnKnob(dlg, 2);
  EXPECT_EQ(sensor.AdditionalElevationOffset(), 0.25);
  TurnKnob(dlg, 5);
  EXPECT_NEAR(sensor.AdditionalElevationOffset(), 0.255, 1e-12);
  EXPECT_EQ(Text(Item(dlg, Dlg::kExtraOffset)), L"0.255m");
  TurnKnob(dlg, -2);
  EXPECT_NEAR(sensor.AdditionalElevationOffset(), 0.253, 1e-12);
  EXPECT_NE(dlg.LastKnobTime(), 0u);
  Close(dlg);
}

TEST_F(HobriskElevationAdjustTest, SetTurnsTheKnobModeOffAndOnAgain)
{
  Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
  Open(dlg);
  Knob(dlg, 0);
  Press(dlg, Dlg::kSet);
  EXPECT_FALSE(dlg.KnobMode());
  EXPECT_FALSE(dlg.SetHighlighted());
  EXPECT_FALSE(::IsWindowVisible(dlg.Knob()->m_hWnd));
  EXPECT_TRUE(ReadOnly(Item(dlg, Dlg::kExtraOffset)));
  // With the mode off the knob moves nothing.
  Knob(dlg, 3);
  Knob(dlg, 9);
  EXPECT_EQ(sensor.AdditionalElevationOffset(), 0.25);
  Press(dlg, Dlg::kSet);
  EXPECT_TRUE(dlg.KnobMode());
  EXPECT_TRUE(dlg.SetHighlighted());
  EXPECT_TRUE(::IsWindowVisible(dlg.Knob()->m_hWnd));
  EXPECT_FALSE(ReadOnly(Item(dlg, Dlg::kExtraOffset)));
  // The count the knob had before is forgotten: the next message is a new start.
  Knob(dlg, 20);
  EXPECT_EQ(sensor.AdditionalElevationOffset(), 0.25);
  Knob(dlg, 21);
  EXPECT_NEAR(sensor.AdditionalElevationOffset(), 0.251, 1e-12);
  Close(dlg);
}

TEST_F(HobriskElevationAdjustTest, ATypedOffsetGoesToTheSensorAtOnce)
{
  Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
  Open(dlg);
  const HWND edit = Item(dlg, Dlg::kExtraOffset);
  ClickWindow(edit);
  dlgtest::Pump();
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  Type(L"-0.125");
  dlgtest::Pump();
  EXPECT_DOUBLE_EQ(sensor.AdditionalElevationOffset(), -0.125);
  EXPECT_TRUE(dlg.Changed());
  // An emptied edit is an offset of 0, and shows so.
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  dlgtest::Key(VK_BACK);
  dlgtest::Pump();
  EXPECT_EQ(sensor.AdditionalElevationOffset(), 0.0);
  EXPECT_EQ(Text(edit), L"0.000m");
  // Zero puts the offset to 0 from any value.
  sensor.SetElevationOffset(0.4);
  Press(dlg, Dlg::kZero);
  EXPECT_EQ(sensor.AdditionalElevationOffset(), 0.0);
  EXPECT_EQ(Text(edit), L"0.000m");
  Close(dlg);
}

// The offset shows three decimals and puts up four on taking the focus. A click into it and OK,
// with nothing typed, leave the sensor's offset as it was.
TEST_F(HobriskElevationAdjustTest, AnOffsetLeftAloneKeepsTheSensorsOffset)
{
  for (const auto& c : dialogtest::kUntypedOffsetCases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit << ", offset " << c.offset);
    CQuantityUnits::Instance()->SetVerticalDistance(c.unit);
    sensor.SetElevationOffset(c.offset);
    sensor.offsets.clear();
    Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
    Open(dlg);
    dialogtest::ClickInAndOk(Item(dlg, Dlg::kExtraOffset), dlg.OkButton()->m_hWnd);
    EXPECT_TRUE(sensor.offsets.empty());
    EXPECT_DOUBLE_EQ(sensor.AdditionalElevationOffset(), c.offset);
    EXPECT_DOUBLE_EQ(dlg.ShownOffset(), c.offset);
    EXPECT_FALSE(dlg.Changed());
    Close(dlg);
  }

  // Typed, the shown decimals are the offset.
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  sensor.SetElevationOffset(0.2504);
  Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
  Open(dlg);
  dialogtest::TypeInAndOk(Item(dlg, Dlg::kExtraOffset), L"0.250", dlg.OkButton()->m_hWnd);
  EXPECT_DOUBLE_EQ(sensor.AdditionalElevationOffset(), 0.25);
  EXPECT_TRUE(dlg.Changed());
  Close(dlg);
}

TEST_F(HobriskElevationAdjustTest, CancelAsksOnlyAfterTheOffsetChanged)
{
  struct Case {
    int answer;
    int detents;
    bool asked;
    double offset;
    bool changed;
  };
  const Case cases[] = {
      {IDNO, 4, true, 0.25, false},   // No puts the opening offset back
      {IDYES, 4, true, 0.254, true},  // Yes keeps the new one
      {IDNO, 0, false, 0.25, false},  // nothing changed: no question
  };
  for (const Case& c : cases) {
    answer = c.answer;
    boxes.clear();
    sensor.SetElevationOffset(0.25);
    Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
    Open(dlg);
    Knob(dlg, 0);
    Knob(dlg, c.detents);
    ClickWindow(dlg.CancelButton()->m_hWnd);
    dlgtest::Pump();
    EXPECT_EQ(Texts(), c.asked ? std::vector<std::wstring>{L"Save changes ?"} : std::vector<std::wstring>{})
        << c.answer << " " << c.detents;
    EXPECT_NEAR(sensor.AdditionalElevationOffset(), c.offset, 1e-12);
    EXPECT_EQ(dlg.Changed(), c.changed);
    Close(dlg);
  }
}

TEST_F(HobriskElevationAdjustTest, ZeroToTheBucketMakesTheBucketReadZero)
{
  HobriskAdjustDesign design(HobriskAdjustDesign::Kind::Plane);
  Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
  Open(dlg);
  CGeoPoint first, second;
  bool toLaser = true;
  EXPECT_FALSE(dlg.GetReferenceResult(first, second, toLaser));
  Feed(dlg, Point(1001, 2002, 10.5), Point(1001, 2002, 11.0), false, 0.0);
  EXPECT_DOUBLE_EQ(dlg.ShownElevation(), 10.5);
  EXPECT_EQ(Text(Item(dlg, Dlg::kElevation)), L"10.500m");
  Press(dlg, Dlg::kZeroBucket);
  ASSERT_EQ(sensor.given.size(), 1u);
  EXPECT_DOUBLE_EQ(sensor.given[0].Elevation(), 12.0 - 10.5);
  EXPECT_DOUBLE_EQ(sensor.given[0].Northing(), 1000.0);
  ASSERT_TRUE(dlg.GetReferenceResult(first, second, toLaser));
  EXPECT_FALSE(toLaser);
  EXPECT_DOUBLE_EQ(first.Northing(), 1001.0);
  EXPECT_DOUBLE_EQ(first.Easting(), 2002.0);
  EXPECT_EQ(first.Elevation(), 0.0);
  EXPECT_TRUE(Texts().empty());
  Close(dlg);
}

// A zero needs whole grid positions of the sensor and of the point zeroed to: with either
// missing nothing is handed back and no reference is taken.
TEST_F(HobriskElevationAdjustTest, ZeroToTheBucketNeedsBothPositions)
{
  HobriskAdjustDesign design(HobriskAdjustDesign::Kind::Plane);
  struct Case {
    const char* what;
    CGeoPoint bucket;
    bool sensorAnswers;
  };
  const Case cases[] = {
      {"bucket without elevation", Point(1001, 2002, kUnset), true},
      {"no bucket position", CGeoPoint(), true},
      {"sensor without a position", Point(1001, 2002, 10.5), false},
  };
  for (const Case& c : cases) {
    sensor.given.clear();
    sensor.SetState(c.sensorAnswers ? COMMS_CONNECTED : COMMS_DISCONNECTED);
    Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
    Open(dlg);
    Feed(dlg, c.bucket, Point(1001, 2002, 11.0), false, 0.0);
    Press(dlg, Dlg::kZeroBucket);
    EXPECT_TRUE(sensor.given.empty()) << c.what;
    CGeoPoint first, second;
    bool toLaser = false;
    EXPECT_FALSE(dlg.GetReferenceResult(first, second, toLaser)) << c.what;
    Close(dlg);
  }
  sensor.SetState(COMMS_CONNECTED);
}

TEST_F(HobriskElevationAdjustTest, ZeroToTheLaserOnlyOnARoad)
{
  struct Case {
    const char* what;
    std::optional<HobriskAdjustDesign::Kind> design;
    bool available;
    bool offered;
    bool zeroes;
  };
  const Case cases[] = {
      {"no design", std::nullopt, true, false, false},
      {"a plane", HobriskAdjustDesign::Kind::Plane, true, true, false},
      {"a road, laser lost", HobriskAdjustDesign::Kind::SimpleRoad, false, false, true},
      {"a road", HobriskAdjustDesign::Kind::SimpleRoad, true, true, true},
  };
  for (const Case& c : cases) {
    std::optional<HobriskAdjustDesign> design;
    if (c.design)
      design.emplace(*c.design);
    sensor.given.clear();
    boxes.clear();
    Dlg dlg(&sensor, nullptr, 0.3, nullptr, 0);
    Open(dlg);
    EXPECT_FALSE(Shown(dlg, Dlg::kZeroLaser)) << c.what;
    Feed(dlg, Point(1001, 2002, 10.5), Point(1001, 2002, 11.25), c.available, 0.4);
    EXPECT_EQ(Shown(dlg, Dlg::kZeroLaser), c.offered) << c.what;
    if (c.offered)
      Press(dlg, Dlg::kZeroLaser);
    else
      Command(dlg, Dlg::kZeroLaser);
    CGeoPoint first, second;
    bool toLaser = false;
    const bool zeroed = dlg.GetReferenceResult(first, second, toLaser);
    EXPECT_EQ(zeroed, c.zeroes) << c.what;
    EXPECT_EQ(sensor.given.size(), c.zeroes ? 1u : 0u) << c.what;
    if (c.zeroes && !sensor.given.empty()) {
      // The sensor's elevation less the laser's, plus the set point the owner passed last.
      EXPECT_NEAR(sensor.given[0].Elevation(), 12.0 - 11.25 + 0.4, 1e-12) << c.what;
      EXPECT_TRUE(toLaser);
      EXPECT_DOUBLE_EQ(first.Northing(), 1001.0);
      EXPECT_EQ(first.Elevation(), 0.0);
    }
    // A simple slope takes no second reference, so nothing is asked.
    EXPECT_TRUE(Texts().empty()) << c.what;
    Close(dlg);
    sensor.Place(1000, 2000, 12.0);
  }
}

TEST_F(HobriskElevationAdjustTest, AComplexSlopeRecordsTheNextBucketPositionAsSecondReference)
{
  HobriskAdjustDesign design(HobriskAdjustDesign::Kind::ComplexRoad);
  answer = IDOK;
  Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
  Open(dlg);
  Feed(dlg, Point(1001, 2002, 10.5), Point(1001, 2002, 11.25), true, 0.0);
  Press(dlg, Dlg::kZeroLaser);
  ASSERT_EQ(Texts(), std::vector<std::wstring>{L"Move bucket to reference point on slope. Press OK to continue."});
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  CGeoPoint first, second;
  bool toLaser = false;
  ASSERT_TRUE(dlg.GetReferenceResult(first, second, toLaser));
  EXPECT_TRUE(toLaser);
  EXPECT_FALSE(second.Ok2DGrid());
  // The next feed's bucket becomes the second reference, and only that one.
  Feed(dlg, Point(1010, 2020, 9.75), Point(1010, 2020, 11.0), true, 0.0);
  Feed(dlg, Point(1030, 2040, 9.0), Point(1030, 2040, 11.0), true, 0.0);
  ASSERT_TRUE(dlg.GetReferenceResult(first, second, toLaser));
  EXPECT_TRUE(toLaser);
  EXPECT_DOUBLE_EQ(second.Northing(), 1010.0);
  EXPECT_DOUBLE_EQ(second.Easting(), 2020.0);
  EXPECT_DOUBLE_EQ(second.Elevation(), 9.75);
  EXPECT_DOUBLE_EQ(first.Northing(), 1001.0);
  EXPECT_EQ(Texts().size(), 1u);
  // A zero to the bucket afterwards is no zero to the laser any more.
  Press(dlg, Dlg::kZeroBucket);
  ASSERT_TRUE(dlg.GetReferenceResult(first, second, toLaser));
  EXPECT_FALSE(toLaser);
  EXPECT_DOUBLE_EQ(first.Northing(), 1030.0);
  Close(dlg);
}

TEST_F(HobriskElevationAdjustTest, TheCompassHeadingIsShownAndZeroedWithAWarning)
{
  compass->SetOnline(true);
  compass->SetEnabled(true);
  compass->SetInUse(true);
  compass->SetHeading(0.5);
  Dlg dlg(&sensor, compass.get(), 0.0, nullptr, 0);
  Open(dlg);
  Feed(dlg, Point(1001, 2002, 10.5), Point(1001, 2002, 11.0), false, 0.0);
  CString shown;
  ::GetWindowTextW(Item(dlg, Dlg::kHeading), shown.GetBuffer(64), 64);
  shown.ReleaseBuffer();
  EXPECT_FALSE(shown.IsEmpty());
  Command(dlg, Dlg::kZeroCompass);
  EXPECT_NEAR(compass->GetHeading(), 0.0, 1e-12);
  ASSERT_EQ(Texts(), std::vector<std::wstring>{
                         L"Warning! The surface reference may now have been lost.\r\nPlease set the surface reference again"});
  Close(dlg);

  // Without a compass the command does nothing.
  boxes.clear();
  Dlg without(&sensor, nullptr, 0.0, nullptr, 0);
  Open(without);
  Command(without, Dlg::kZeroCompass);
  EXPECT_TRUE(Texts().empty());
  Close(without);
}

// The owner reads the hub's laser receiver on a thread of its own and feeds the dialog: the bucket
// at the sensor's point, the laser at the bucket raised by the receiver's height, usable while the
// receiver sees the beam. The dialog offers the laser zero only then, and zeroes to that height.
TEST_F(HobriskElevationAdjustTest, AnOwnerOnTheHubsLaserReceiverFeedsTheDialog)
{
  constexpr std::uint8_t kLaserUid = 6;
  constexpr auto kPatience = std::chrono::seconds(20);
  vendraktest::TestHub hub;
  hub.SetSensor(vendrak::SensorInfo(kLaserUid, true, vendrak::kCapHobrisk, "laser", "", true));
  const std::uint16_t dataPort = vendraktest::FreeUdpPort();
  std::atomic<std::int64_t> now{1'700'000'000};
  vendrak::CSensorFactory::Settings settings;
  settings.clock = [&] { return now.load(); };
  settings.tickMs = 1;
  settings.dataSelectMs = 10;
  settings.dataIdleMs = 5;
  settings.connectRetryMs = 5;
  vendrak::CSensorFactory factory(settings);
  ASSERT_TRUE(factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return factory.BoundDataPort() == dataPort; }, kPatience));
  factory.ForceRefreshSensorList();
  ASSERT_TRUE(testsupport::WaitForQuickly(
      [&] { return factory.GetHobriskSensor(kLaserUid, false) != nullptr; }, kPatience));

  HobriskAdjustDesign design(HobriskAdjustDesign::Kind::SimpleRoad);
  Dlg dlg(&sensor, nullptr, 0.0, nullptr, 0);
  Open(dlg);
  std::atomic<bool> stop{false};
  std::atomic<int> feeds{0};
  std::thread owner([&] {
    std::uint32_t last = 0xFFFFFFFF;
    while (!stop.load()) {
      vendrak::CHobriskSensor* laser = factory.GetHobriskSensor(kLaserUid, false);
      if (!laser) {
        std::this_thread::yield();
        continue;
      }
      const std::uint32_t words = std::uint32_t{laser->GetHeightWord()} << 16 | laser->GetStatusWord();
      if (words == last) {
        std::this_thread::yield();
        continue;
      }
      last = words;
      vendrak::HobriskData data;
      laser->GetData(data);
      dlg.Update(Point(1001, 2002, 10.5), Point(1001, 2002, 10.5 + data.height), data.HasUsableHeight(), 0.0);
      ++feeds;
    }
  });
  const auto send = [&](std::uint16_t height, std::uint16_t status, int& time) {
    hub.SendData(dataPort, vendraktest::DataFrame(vendrak::kHobriskDataId, ++time, kLaserUid,
                                                  vendraktest::Le().u16(height).u16(status).bytes));
  };
  const auto shownWithin = [&](bool shown) {
    return testsupport::WaitForQuickly(
        [&] {
          dlgtest::Pump();
          return Shown(dlg, Dlg::kZeroLaser) == shown && dlg.ShownElevation() == 10.5;
        },
        kPatience);
  };
  int time = 0;
  // No beam: the laser point is not usable.
  send(0x8000, 0xB2A4, time);
  EXPECT_TRUE(shownWithin(false));
  // On the beam, 0.8 m above the receiver's centre.
  send(0x1F40, 0xF2A4, time);
  EXPECT_TRUE(shownWithin(true));
  stop.store(true);
  owner.join();
  EXPECT_GE(feeds.load(), 1);
  Press(dlg, Dlg::kZeroLaser);
  ASSERT_EQ(sensor.given.size(), 1u);
  EXPECT_NEAR(sensor.given[0].Elevation(), 12.0 - (10.5 + 0.8), 1e-9);
  Close(dlg);
}

} // namespace
} // namespace hobriskelevationadjusttest
