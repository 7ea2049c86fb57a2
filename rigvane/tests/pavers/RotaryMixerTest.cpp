// The rotary mixer model and its geometry: what its file gives (pivot, resting boom angle, body
// width, records written back), its pages and menus, the simulator and its boom keys, the drum
// centre from the boom, the inclinometer pitch, the avoidance outline, the as-built shapes, the
// drawing lists and the site record's arm fields; and the mixer driven by its simulated receiver over
// a sloped plane, its drum's cut or fill the design above the drum's point.
#include "rigvane/pavers/RotaryMixer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/MixerDrum.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/machine/MachineSiteLink.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LightBarWizardDlg.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"
#include "rigvane/tests/support/PlanWindowTestSupport.h"
#include "rigvane/tests/support/ViewTestSupport.h"
#include "rigvane/views/ProfileWnd.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoPolyLine.h"
#include "vesk/data/VeskMachinePosition.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "platform/base/Sync.h"
#include "rigvane/tests/haul/DumpTruckTestSupport.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <typeinfo>

namespace rotary_mixer_test {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

class ProbeMixer : public CRotaryMixer {
public:
  using CRotaryMixer::CRotaryMixer;
  ProbeMixer() = default;
  void SetPitch(double pitch) { m_mainSlope = pitch; }
  double Pitch() const { return m_mainSlope; }
  double Roll() const { return m_crossSlope; }
  double BodyWidth() const { return m_bodyWidth; }
  int SteerIndicationId() const { return m_steerIndicationId; }
  void ForceSteerIndicationId(int id) { m_steerIndicationId = id; }
  ContextSource LastContextSource() const { return m_contextSource; }
  void Face(double heading) { m_heading = heading; }
  // The machine's sensors become `sensor` alone (the receiver stays the machine's to delete).
  void UseOnlySensor(CPositionSensor* sensor)
  {
    m_positionSensors = {sensor};
    m_primarySensor = sensor;
  }
  void MarkSimulating(bool on) { m_simulatorActive.store(on); }
  COLORREF BodyColour() const { return m_bodyColor; }
  void IdentityBody() { m_bodyTrans.Set(geo_nee{0, 0, 0}, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0); }
};

// A position sensor that keeps where the machine last moved its simulated position.
class RecordingSensor : public CNoPositionSensor {
public:
  void ChangeSimulatorPos(CGeoPoint& position) override
  {
    moved = position;
    ++moves;
  }
  void SetSimulatorHeightOffset(double offset) override { heightOffset = offset; }
  CGeoPoint moved;
  int moves = 0;
  double heightOffset = -1.0;
};

struct MixerFileSpec {
  bool boomSensor = false;
  double boomLength = 2.0;
  double pivotHeight = 1.0;
  bool withImplement = true;
  // The main antenna seen from the pivot: above, ahead, right.
  double above = 1.5, ahead = -0.8, right = 0.4;
  // A second antenna (heading by the dual-antenna vector) at these offsets from the pivot.
  bool aux = false;
  double auxAbove = 1.4, auxAhead = -0.9, auxRight = -0.5;
  double drumWidth = 2.6;
  bool withDimensions = false;
  double width = 2.5;
};

std::unique_ptr<CXMLMachineFile> MixerFile(const MixerFileSpec& spec)
{
  auto file = rigvanetest::TypedMachineFile(CRotaryMixer::StaticIdentifier(), L"Mixer 1");
  XMLGPS gps;
  gps.Name = L"Body";
  gps.Type = CGPS::StaticIdentifier();
  EXPECT_TRUE(file->CreateRecord(gps));
  XMLRotaryMixer mixer;
  mixer.DO1Used = spec.boomSensor;
  mixer.OstrevelUsed = spec.aux;
  mixer.BoomLength = spec.boomLength;
  mixer.PivotHeight = spec.pivotHeight;
  EXPECT_TRUE(file->CreateRecord(mixer));
  if (spec.withImplement) {
    XMLImplement drum;
    drum.Name = CMixerDrum::StaticIdentifier();
    drum.Type = CMixerDrum::StaticIdentifier();
    drum.Width = spec.drumWidth;
    XMLOffset3D antenna;
    antenna.Name = L"Rotary Mixer Main Antenna";
    antenna.Above = spec.above;
    antenna.Ahead = spec.ahead;
    antenna.Right = spec.right;
    drum.PointsOfInterest.push_back(antenna);
    if (spec.aux) {
      XMLOffset3D second;
      second.Name = L"Rotary Mixer Aux Antenna";
      second.Above = spec.auxAbove;
      second.Ahead = spec.auxAhead;
      second.Right = spec.auxRight;
      drum.PointsOfInterest.push_back(second);
    }
    EXPECT_TRUE(file->CreateRecord(drum));
  }
  if (spec.withDimensions) {
    XMLVehicleDimensions dimensions;
    dimensions.Width = spec.width;
    EXPECT_TRUE(file->CreateRecord(dimensions));
  }
  return file;
}

std::unique_ptr<ProbeMixer> MakeMixer(CXMLMachineFile& file)
{
  auto mixer = std::make_unique<ProbeMixer>(L"Mixer 1", file);
  mixer->UpdateParametersFromXML(file);
  return mixer;
}

void ExpectPoint(CGeoPoint point, double north, double east, double elevation, double tolerance = 1e-9)
{
  EXPECT_NEAR(point.Northing(), north, tolerance);
  EXPECT_NEAR(point.Easting(), east, tolerance);
  EXPECT_NEAR(point.Elevation(), elevation, tolerance);
}

TEST(RotaryMixer, AnswersAsAWheeledGNSSMachineWithADrum)
{
  MixerFileSpec spec;
  spec.drumWidth = 3.2;
  auto file = MixerFile(spec);
  {
    // The drum is 2.6 m wide until the file says otherwise.
    ProbeMixer fresh(L"Mixer 1", *file);
    ASSERT_NE(fresh.Drum(), nullptr);
    EXPECT_DOUBLE_EQ(fresh.Drum()->Width(), 2.6);
  }
  auto mixer = MakeMixer(*file);
  EXPECT_EQ(mixer->Identifier(), CString(L"Rotary Mixer"));
  EXPECT_EQ(mixer->StringID(), 13871u);
  EXPECT_EQ(mixer->MenuIconID(), 13286u);
  ASSERT_NE(mixer->Drum(), nullptr);
  EXPECT_EQ(mixer->Implement(), mixer->Drum());
  EXPECT_EQ(mixer->Drum()->Identifier(), CString(L"MixerDrum"));
  EXPECT_DOUBLE_EQ(mixer->Drum()->Width(), 3.2);
  ASSERT_NE(mixer->GnssSensor(), nullptr);
  EXPECT_EQ(typeid(*mixer->GnssSensor()), typeid(CGPS));
  EXPECT_EQ(mixer->GnssSensor()->Name(), CString(L"Body"));
  EXPECT_EQ(mixer->PrimarySensor(), mixer->GnssSensor());
  ASSERT_EQ(mixer->PositionSensors().size(), 1u);
  EXPECT_NE(mixer->Wheels(), nullptr);
  // The tilt-sensor ids stay as the caller set them.
  BYTE body = 7, boom = 9;
  mixer->GetTiltSensorIDs(body, boom);
  EXPECT_EQ(body, 7);
  EXPECT_EQ(boom, 9);
}

TEST(RotaryMixer, TheFileGivesThePivotTheRestingBoomAngleAndTheBodyWidth)
{
  struct Case {
    const char* what;
    MixerFileSpec spec;
    double boomAngle;
    CGeoPoint pivot;
    double bodyWidth;
  };
  MixerFileSpec sensor;
  sensor.boomSensor = true;
  MixerFileSpec high;
  high.pivotHeight = 3.0;
  MixerFileSpec noImplement;
  noImplement.withImplement = false;
  MixerFileSpec wide;
  wide.withDimensions = true;
  wide.width = 3.1;
  const Case cases[] = {
      // The first 0.05 degree step at which |2 sin a + 1| < 5 mm.
      {"no boom sensor, the axle on the ground", {}, -29.85 * kDegree, CGeoPoint(0.8, -0.4, -1.5), 2.5},
      {"a pivot higher than the boom is long", high, 0.0, CGeoPoint(0.8, -0.4, -1.5), 2.5},
      {"a boom sensor measures the angle", sensor, 0.0, CGeoPoint(0.8, -0.4, -1.5), 2.5},
      {"without the drum's record the defaults stay", noImplement, 0.0, CGeoPoint(0.0, 0.0, 0.0), 2.5},
      {"the dimensions give the body width", wide, -29.85 * kDegree, CGeoPoint(0.8, -0.4, -1.5), 3.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = MixerFile(c.spec);
    auto mixer = MakeMixer(*file);
    EXPECT_NEAR(mixer->MixerBoomAngle(), c.boomAngle, 1e-9);
    CGeoPoint pivot, drum;
    mixer->GetPoints(pivot, drum);
    CGeoPoint expected = c.pivot;
    ExpectPoint(pivot, expected.Northing(), expected.Easting(), expected.Elevation());
    EXPECT_DOUBLE_EQ(mixer->BodyWidth(), c.bodyWidth);
  }
  // The search's answer meets its test and the step before it does not.
  const double a = -29.85 * kDegree, before = -29.80 * kDegree;
  EXPECT_LT(std::fabs(2.0 * std::sin(a) + 1.0), 0.005);
  EXPECT_GE(std::fabs(2.0 * std::sin(before) + 1.0), 0.005);
}

TEST(RotaryMixer, TheRecordIsWrittenAndReadBack)
{
  auto file = MixerFile({});
  auto mixer = MakeMixer(*file);
  mixer->SetMixerBoomPivotHeight(1.35);
  CXMLMachineFile written;
  written.NewDocument();
  mixer->BuildXML(written);
  XMLRotaryMixer record;
  ASSERT_TRUE(written.ExtractRecord(record, 0));
  EXPECT_DOUBLE_EQ(record.PivotHeight, 1.35);
  EXPECT_DOUBLE_EQ(record.BoomLength, 2.0);
  EXPECT_FALSE(record.DO1Used);

  auto again = MakeMixer(written);
  EXPECT_DOUBLE_EQ(again->MixerBoomPivotHeight(), 1.35);
  EXPECT_DOUBLE_EQ(again->MixerBoomLength(), 2.0);
  // Without a second antenna the receiver record keeps no auxiliary antenna.
  XMLGPS gps;
  gps.Name = L"Body";
  ASSERT_TRUE(written.ExtractRecord(gps, 0));
  EXPECT_TRUE(gps.SecondAntenna.Name.IsEmpty());
  EXPECT_TRUE(gps.SecondAntenna.Type.IsEmpty());
}

TEST(RotaryMixer, TheDrumCentreHangsFromTheBoomAtItsAngleToTheBody)
{
  MixerFileSpec spec;
  spec.boomSensor = true; // the angle stays where the test puts it
  spec.boomLength = 2.5;
  auto file = MixerFile(spec);
  auto mixer = MakeMixer(*file);
  CGeoPoint pivot, drum;
  mixer->GetPoints(pivot, drum);
  const double pn = pivot.Northing(), pe = pivot.Easting(), pz = pivot.Elevation();
  struct Case {
    double boom, pitch;
  };
  const Case cases[] = {{0.0, 0.0}, {0.0, 0.1}, {-0.4, 0.0}, {0.3, -0.2}, {0.2, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "boom " << c.boom << " pitch " << c.pitch);
    mixer->UpdateArmAngles(c.boom, 9.0, 9.0, 9.0, 9.0);
    mixer->SetPitch(c.pitch);
    mixer->UpdatePOIs();
    mixer->GetPoints(pivot, drum);
    const double a = c.boom - c.pitch;
    ExpectPoint(drum, pn + 2.5 * std::cos(a), pe, pz + 2.5 * std::sin(a));
  }
  // Pitch 0.1 with the boom level: lower than the pivot by BoomLength sin 0.1.
  mixer->UpdateArmAngles(0.0, 0, 0, 0, 0);
  mixer->SetPitch(0.1);
  mixer->UpdatePOIs();
  mixer->GetPoints(pivot, drum);
  EXPECT_NEAR(pz - drum.Elevation(), 2.5 * std::sin(0.1), 1e-12);
  // Reset levels body and boom.
  mixer->UpdateArmAngles(0.5, 0, 0, 0, 0);
  mixer->Reset();
  EXPECT_EQ(mixer->MixerBoomAngle(), 0.0);
  EXPECT_EQ(mixer->Pitch(), 0.0);
}

TEST(RotaryMixer, TheInclinometerPitchIsCorrectedForItsMounting)
{
  struct Case {
    double pitch, roll, pitchOffset, rollOffset, expected;
  };
  const Case cases[] = {
      {0.2, 0.0, 0.0, 0.0, 0.2},
      {0.2, 0.3, 0.0, 0.0, std::atan2(std::sin(0.2), std::cos(0.3) * std::cos(0.2))},
      {-0.35, 0.0, 0.0, 0.0, -0.35},
      // A pitch offset alone adds when the roll is 0.
      {0.2, 0.0, 0.15, 0.0, 0.35},
      {-0.5, 0.0, 0.2, 0.0, -0.3},
      {1.0, 0.0, 0.4, 0.0, 1.4},
      // A roll offset alone, level sensor rolled: the gravity vector turned about the first axis.
      {0.2, 0.0, 0.0, 0.3, std::atan2(std::sin(0.2), std::cos(0.3) * std::cos(0.2))},
      // Both: g = (sin p, -sin r cos p, cos r cos p), Rx(ro) then Ry(po).
      {0.1, 0.2, 0.05, -0.1,
       [] {
         const double p = 0.1, r = 0.2, po = 0.05, ro = -0.1;
         const double gx = std::sin(p), gy = -std::sin(r) * std::cos(p), gz = std::cos(r) * std::cos(p);
         const double z1 = std::sin(ro) * gy + std::cos(ro) * gz;
         return std::atan2(std::cos(po) * gx + std::sin(po) * z1, -std::sin(po) * gx + std::cos(po) * z1);
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pitch << " " << c.roll << " " << c.pitchOffset << " " << c.rollOffset);
    EXPECT_NEAR(CRotaryMixer::RollCompensatedSensorPitch(c.pitch, c.roll, c.pitchOffset, c.rollOffset), c.expected,
                1e-12);
  }
  EXPECT_NEAR(CRotaryMixer::NormaliseSensorAngle(4.0), 4.0 - 2 * kPi, 1e-15);
}

TEST(RotaryMixer, SetupPagesAreTheAntennasPrecisionsCommsRadioAndLightBars)
{
  auto file = MixerFile({});
  auto mixer = MakeMixer(*file);
  struct Case {
    const wchar_t* system;
    std::vector<const std::type_info*> pages;
  };
  const Case cases[] = {
      {L"GPS", {&typeid(CGPSImplementDlg), &typeid(CGPSPrecisionsDlg), &typeid(CGPSCommsDlg), &typeid(CGNSSRadioDlg),
                &typeid(CLightBarWizardDlg)}},
      {L"GPS+GPS",
       {&typeid(CGPSImplementDlg), &typeid(CGPSImplementDlg), &typeid(CGPSPrecisionsDlg), &typeid(CGPSCommsDlg),
        &typeid(CGNSSRadioDlg), &typeid(CLightBarWizardDlg)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.system).GetString());
    std::vector<CRigvanePage*> pages;
    mixer->GetSetupPages(pages, c.system, SensorMountPoint(0), nullptr);
    ASSERT_EQ(pages.size(), c.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
      EXPECT_EQ(typeid(*pages[i]), *c.pages[i]) << i;
    auto* main = dynamic_cast<CGPSImplementDlg*>(pages[0]);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_titleID, 13873u);
    EXPECT_EQ(main->m_antennaName, CString(L"Rotary Mixer Main Antenna"));
    EXPECT_EQ(main->m_gpsName, CString(L"Body"));
    // The antenna goes into the drum's own record, which the drum and the mixer read.
    EXPECT_EQ(main->m_implementName, CMixerDrum::StaticIdentifier());
    EXPECT_EQ(main->m_bitmapID, 13284u);
    EXPECT_EQ(main->m_insideSign, 1);
    if (pages.size() == 6) {
      auto* aux = dynamic_cast<CGPSImplementDlg*>(pages[1]);
      EXPECT_EQ(aux->m_titleID, 13872u);
      EXPECT_EQ(aux->m_antennaName, CString(L"Rotary Mixer Aux Antenna"));
      EXPECT_EQ(aux->m_bitmapID, 13285u);
      EXPECT_EQ(aux->m_insideSign, 0);
    }
    for (CRigvanePage* page : pages)
      delete page;
  }
}

TEST(RotaryMixer, MenusWithoutAnAlignmentAndTheFocusEntries)
{
  auto file = MixerFile({});
  auto mixer = MakeMixer(*file);
  mixer->ForceSteerIndicationId(55);
  std::vector<MenuTree> control;
  const int next = mixer->GetControlMenuIDs(100, control);
  EXPECT_EQ(mixer->SteerIndicationId(), 0);
  EXPECT_GT(next, 100);
  for (const MenuTree& entry : control)
    EXPECT_NE(entry.bitmapId, 13292u) << "no steer indication without an alignment";
  ASSERT_GE(control.size(), 2u);
  EXPECT_EQ(control.back().commandId, 0u);
  EXPECT_TRUE(control.back().text.IsEmpty());

  struct Case {
    int source;
    bool entries;
  };
  const Case cases[] = {{0, false}, {2, false}, {3, true}, {5, true}, {6, true},
                        {8, true},  {9, false}, {11, false}, {12, true}, {13, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<MenuTree> menu;
    EXPECT_EQ(mixer->GetContextMenuIDs(static_cast<ContextSource>(c.source), 40, menu), 1);
    EXPECT_EQ(static_cast<int>(mixer->LastContextSource()), c.source);
    if (!c.entries) {
      EXPECT_TRUE(menu.empty());
      continue;
    }
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].commandId, 0u);
    EXPECT_EQ(menu[1].commandId, 0u);
    EXPECT_EQ(menu[0].text.Find(L"Focus body ("), 0);
    // No focus distance in the file: the attachment is the focus.
    EXPECT_FALSE(menu[0].ticked);
    EXPECT_TRUE(menu[1].ticked);
    EXPECT_EQ(menu[1].text, CString(L"Focus Attachment"));
  }
}

TEST(RotaryMixer, TheSimulatorTakesTheReceiversPlaceAndTheKeysMoveTheBoom)
{
  rigvanetest::MachineClock clock;
  MixerFileSpec spec;
  spec.boomSensor = true;
  auto file = MixerFile(spec);
  auto mixer = MakeMixer(*file);
  // Before the simulator the keys do nothing to the boom.
  EXPECT_FALSE(mixer->KeyPressed('q'));
  EXPECT_EQ(mixer->MixerBoomAngle(), 0.0);

  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = 5;
  mixer->SetSimulatorSeams(seams);
  mixer->SimulatorRequested();
  ASSERT_EQ(mixer->PositionSensors().size(), 1u);
  EXPECT_EQ(typeid(*mixer->PositionSensors().front()), typeid(CGPSSimulator));
  EXPECT_EQ(mixer->PrimarySensor(), mixer->PositionSensors().front());
  EXPECT_EQ(mixer->GnssSensor(), mixer->PrimarySensor());
  EXPECT_EQ(mixer->GnssSensor()->Name(), CString(L"Body"));

  struct Step {
    unsigned char key;
    bool taken;
    double angle;
  };
  const double five = 5.0 * kDegree;
  const Step steps[] = {{'q', true, five}, {'q', true, 2 * five}, {'r', true, five}, {'x', false, five},
                        {'r', true, 0.0},  {'r', true, -five}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    EXPECT_EQ(mixer->KeyPressed(s.key), s.taken);
    EXPECT_NEAR(mixer->MixerBoomAngle(), s.angle, 1e-9);
  }
}

TEST(RotaryMixer, TheAvoidanceOutlineSurroundsThePivotOnTheGround)
{
  MixerFileSpec spec;
  spec.boomSensor = true;
  spec.boomLength = 2.4;
  spec.pivotHeight = 1.1;
  auto file = MixerFile(spec);
  auto mixer = MakeMixer(*file);
  mixer->IdentityBody();
  CGeoPolyLine outline;
  ASSERT_TRUE(mixer->CreateAvoidancePolygon(outline, 5.0));
  EXPECT_TRUE(outline.IsClosed());
  ASSERT_EQ(outline.size(), 4u);
  // Pivot (0.8, -0.4, -1.5); ground 1.1 below; half the drum 1.3.
  const double corners[4][2] = {{2.4, -1.3}, {-2.4, -1.3}, {-2.4, 1.3}, {2.4, 1.3}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(outline[i], 0.8 + corners[i][0], -0.4 + corners[i][1], -2.6);
  }
}

TEST(RotaryMixer, WithoutADrumTheAsBuiltShapesReportFalseWithTwoDefaultPoints)
{
  ProbeMixer bare;
  std::vector<WORD> shapes = {1, 2, 3};
  std::vector<CGeoPoint> points;
  EXPECT_FALSE(bare.GetAsBuiltShapes(shapes, points, false, true));
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0], 0x80);
  ASSERT_EQ(points.size(), 2u);
  for (CGeoPoint& point : points) {
    CGeoPoint empty;
    EXPECT_EQ(point.Northing(), empty.Northing());
    EXPECT_EQ(point.Elevation(), empty.Elevation());
  }
}

TEST(RotaryMixer, TheDrawingListsFollowTheBodyAndTheBoom)
{
  struct Case {
    double pivotHeight;
    double wheelRadius;
  };
  // PivotHeight 0 falls back to a wheel of 0.6 m.
  const Case cases[] = {{1.0, 0.5}, {1.6, 0.8}, {0.0, 0.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pivotHeight);
    MixerFileSpec spec;
    spec.boomSensor = true;
    spec.pivotHeight = c.pivotHeight;
    auto file = MixerFile(spec);
    auto mixer = MakeMixer(*file);
    const double r = c.wheelRadius, t = 0.6 * r, hw = 1.25;
    const auto wheel = mixer->DrawingOutline(CRotaryMixer::kPlanFrontLeftWheel);
    ASSERT_EQ(wheel.size(), 4u);
    CGeoPoint first = wheel[0], third = wheel[2];
    EXPECT_NEAR(third.Northing() - first.Northing(), 2 * r, 1e-12);
    EXPECT_NEAR(first.Easting(), -0.4 - hw - 2 * t, 1e-12);
    EXPECT_NEAR(third.Easting(), -0.4 - hw - t, 1e-12);
    // The rear wheels 0.8 body lengths (5 m) behind.
    const auto rear = mixer->DrawingOutline(CRotaryMixer::kPlanRearRightWheel);
    ASSERT_EQ(rear.size(), 4u);
    CGeoPoint rearFirst = rear[0];
    EXPECT_NEAR(rearFirst.Northing(), 0.8 - 4.0, 1e-12);
    EXPECT_NEAR(rearFirst.Easting(), -0.4 + hw + t, 1e-12);
    // The profile wheel: a circle of radius r about 0.2 r behind the pivot, r above the ground.
    const auto circle = mixer->DrawingOutline(CRotaryMixer::kProfileFrontWheel);
    ASSERT_FALSE(circle.empty());
    for (CGeoPoint point : circle) {
      const double dn = point.Northing() - (0.8 - 0.2 * r);
      const double dz = point.Elevation() - (-1.5 - c.pivotHeight + r);
      EXPECT_NEAR(std::hypot(dn, dz), r, 1e-9);
    }
  }
  auto file = MixerFile({});
  auto mixer = MakeMixer(*file);
  EXPECT_EQ(mixer->DrawingOutline(CRotaryMixer::kPlanBody).size(), 7u);
  EXPECT_EQ(mixer->DrawingOutline(CRotaryMixer::kPlanBoomFrame).size(), 9u);
  EXPECT_EQ(mixer->DrawingOutline(CRotaryMixer::kProfileBody).size(), 9u);
  EXPECT_EQ(mixer->DrawingOutline(CRotaryMixer::kProfileBoom).size(), 11u);
  EXPECT_TRUE(mixer->DrawingOutline(CRotaryMixer::kOutlineCount).empty());
  // The boom frame reaches BoomLength ahead of the pivot.
  CGeoPoint tip = mixer->DrawingOutline(CRotaryMixer::kPlanBoomFrame)[2];
  ExpectPoint(tip, 0.8 + 2.0, -0.4 + 1.25, -1.5);
}

TEST(RotaryMixer, TheSiteRecordCarriesTheBoomAngleAsTheFirstArmAngle)
{
  MixerFileSpec spec;
  spec.boomSensor = true;
  auto file = MixerFile(spec);
  auto mixer = MakeMixer(*file);
  mixer->UpdateArmAngles(-0.25, 0, 0, 0, 0);
  qelv_vesk::VeskMachinePosition record{};
  mixer->UpdateVeskMachineData(record);
  EXPECT_NEAR(record.machineValues[4], -0.25f, 1e-6);
  EXPECT_EQ(record.machineValues[2], 0.0f);
}

TEST(RotaryMixer, SimulatedOnAPlaneTheBodyTakesTheSurfaceAndTheBoomKeepsItsAngleToIt)
{
  rigvanetest::MachineClock clock;
  MixerFileSpec spec;
  spec.boomSensor = true;
  auto file = MixerFile(spec);
  auto mixer = MakeMixer(*file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = 5;
  mixer->SetSimulatorSeams(seams);
  mixer->SimulatorRequested();
  struct Case {
    double gn, ge, boom;
  };
  const Case cases[] = {{0.05, 0.0, 0.0}, {-0.08, 0.0, -0.3}, {0.03, 0.02, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gn << " " << c.ge << " " << c.boom);
    CGeoSurface design(viewstest::PlaneTIN(4900, 1900, 5100, 2100, 100.0, c.gn, c.ge), geosurf_TIN);
    mixer->SetElevationSurface(&design, false);
    mixer->Face(0.0);
    mixer->SetPitch(0.0);
    mixer->UpdateArmAngles(c.boom, 0, 0, 0, 0);
    CGeoPoint at(5000.0, 2000.0, 103.0);
    mixer->Body().Set(geo_nee{0, 0, 0}, 0.0, 0.0, 0.0, 2000.0, 5000.0, 103.0, 1.0, 0.0, 0.0);
    mixer->CalcMainCrossSlope(at);
    // Facing north the pitch is the plane's rise ahead; the boom followed it.
    EXPECT_NEAR(mixer->Pitch(), std::atan(c.gn), 1e-9);
    EXPECT_NEAR(mixer->MixerBoomAngle(), c.boom + std::atan(c.gn), 1e-9);
    CGeoPoint pivot, drum;
    mixer->GetPoints(pivot, drum);
    ExpectPoint(drum, pivot.Northing() + 2.0 * std::cos(c.boom), pivot.Easting(),
                pivot.Elevation() + 2.0 * std::sin(c.boom));
    mixer->SetElevationSurface(nullptr, false);
  }
}

TEST(RotaryMixer, ChangePositionPutsTheSimulatedReceiverOnTheSurfaceAtThePivotsHeight)
{
  MixerFileSpec spec;
  spec.pivotHeight = 1.2;
  auto file = MixerFile(spec);
  auto mixer = MakeMixer(*file);
  RecordingSensor recorder;
  mixer->UseOnlySensor(&recorder);
  mixer->Face(0.0);
  CGeoSurface design(viewstest::PlaneTIN(4900, 1900, 5100, 2100, 100.0, 0.04, -0.02), geosurf_TIN);
  recorder.SetElevationSurface(&design, false);
  const double offset = mixer->Drum()->SensorOffsetAbove() + 1.2;
  struct Case {
    bool simulating;
    CGeoPoint to;
    CGeoPoint expected;
  };
  const Case cases[] = {
      // Simulating: onto the surface under the position.
      {true, CGeoPoint(5000.0, 2000.0, 50.0), CGeoPoint(5000.0, 2000.0, 100.0 + 0.04 * 100 - 0.02 * 100)},
      {true, CGeoPoint(5050.0, 1950.0, 50.0), CGeoPoint(5050.0, 1950.0, 100.0 + 0.04 * 150 - 0.02 * 50)},
      // Off the surface the position itself.
      {true, CGeoPoint(3000.0, 3000.0, 50.0), CGeoPoint(3000.0, 3000.0, 50.0)},
      // Not simulating: every sensor goes to the position as given.
      {false, CGeoPoint(5000.0, 2000.0, 50.0), CGeoPoint(5000.0, 2000.0, 50.0)},
  };
  for (const Case& c : cases) {
    CGeoPoint to = c.to;
    SCOPED_TRACE(testing::Message() << c.simulating << " " << to.Northing() << " " << to.Easting());
    mixer->MarkSimulating(c.simulating);
    recorder.moves = 0;
    recorder.heightOffset = -1.0;
    mixer->ChangePosition(to);
    EXPECT_EQ(recorder.moves, 1);
    CGeoPoint expected = c.expected;
    ExpectPoint(recorder.moved, expected.Northing(), expected.Easting(), expected.Elevation(), 1e-6);
    EXPECT_NEAR(recorder.heightOffset, offset, 1e-12);
  }
  mixer->MarkSimulating(false);
  recorder.SetElevationSurface(nullptr, false);
}

TEST(RotaryMixer, TheProfileDrawsTheBoomAtItsAngleAndTheWheelsBelowThePivot)
{
  constexpr int kSize = 400;
  constexpr COLORREF kBackground = RGB(20, 120, 40);
  MixerFileSpec spec;
  spec.boomSensor = true;
  auto file = MixerFile(spec);
  auto mixer = MakeMixer(*file);
  mixer->IdentityBody();
  // The vertical plane along the machine into the window, as the profile window takes it: the
  // elevation across the window, the northing down it; 50 pixels a metre about its centre.
  const CGeo7PTrans view(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, kSize / 2.0, kSize / 2.0, kSize / 2.0, 50.0, 0.0,
                         0.0);
  const auto pixel = [&](double north, double elevation) {
    geo_nee g{north, -0.4, elevation};
    CGeo7PTrans v = view;
    v.Transform(g);
    return POINT{static_cast<LONG>(g.elev), static_cast<LONG>(g.north)};
  };
  // Along the boom 0.7 of its length, 4 % of it above its line: inside the boom's outline.
  const auto onBoom = [&](double angle) {
    const double along = 0.7 * 2.0, up = 0.04 * 2.0;
    return pixel(0.8 + along * std::cos(angle) - up * std::sin(angle),
                 -1.5 + along * std::sin(angle) + up * std::cos(angle));
  };
  struct Case {
    double boom;
    double other;
  };
  const Case cases[] = {{0.0, -0.6}, {-0.6, 0.0}, {0.4, -0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boom);
    mixer->UpdateArmAngles(c.boom, 0, 0, 0, 0);
    drawtest::Canvas canvas(kSize, kSize, kBackground);
    CGeo7PTrans v = view;
    mixer->DrawProfileToDC(canvas.Dc(), kBackground, v);
    const POINT boom = onBoom(c.boom);
    const POINT elsewhere = onBoom(c.other);
    EXPECT_EQ(canvas.At(boom.x, boom.y), mixer->BodyColour());
    EXPECT_EQ(canvas.At(elsewhere.x, elsewhere.y), kBackground);
  }
  // The front hub at the wheel's centre: 0.2 r behind the pivot, r above the ground (r = 0.5).
  drawtest::Canvas canvas(kSize, kSize, kBackground);
  CGeo7PTrans v = view;
  mixer->DrawProfileToDC(canvas.Dc(), kBackground, v);
  const POINT hub = pixel(0.8 - 0.1, -1.5 - 1.0 + 0.5);
  EXPECT_EQ(canvas.At(hub.x, hub.y), mixer->BodyColour());
}

// The machine plan window with its pixels readable.
class MixerPlanWnd : public viewtest::TestPlanWnd {
public:
  COLORREF At(int x, int y) { return m_BackBufferDC.GetPixel(x, y); }
};

TEST(RotaryMixer, ThePlanWindowShowsTheWheelsAndTheBoomFrameAtTheirPixels)
{
  constexpr COLORREF kBackground = RGB(0, 0, 64);
  constexpr double kScale = 40.0; // pixels a metre, north up, the antenna at the centre
  platform::gui::UseHeadlessDisplay(800, 600);
  MixerFileSpec spec;
  spec.boomSensor = true;
  auto file = MixerFile(spec);
  auto mixer = MakeMixer(*file);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  mixer->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  MixerPlanWnd window;
  ASSERT_TRUE(window.ShowAt(400, 400, 2000.0, 1000.0, kScale, kBackground));
  window.SetMachine(mixer.get());
  window.DrawMachines();
  // The pivot 0.8 m ahead of and 0.4 m left of the antenna; body width 2.5 (hw 1.25, s 0.25),
  // boom 2 m, pivot height 1 (wheel radius r 0.5, t 0.3).
  const auto pixel = [&](double ahead, double right) {
    return window.At(200 + static_cast<int>(std::lround((right - 0.4) * kScale)),
                     200 - static_cast<int>(std::lround((ahead + 0.8) * kScale)));
  };
  struct Spot {
    const char* what;
    double ahead, right; // from the pivot
    COLORREF colour;
  };
  const Spot spots[] = {
      {"front left wheel", 0.5, -1.25 - 0.45, mixer->GetPropulsionColor()},
      {"front right wheel", 0.5, 1.25 + 0.45, mixer->GetPropulsionColor()},
      {"boom frame's cross bar", 0.5, 0.0, mixer->GetBodyColor()},
      {"boom frame's right arm", 1.5, 1.25 - 0.125, mixer->GetBodyColor()},
      {"boom frame's left arm", 1.5, -1.25 + 0.125, mixer->GetBodyColor()},
      {"between the arms", 1.5, 0.0, kBackground},
      {"ahead of the boom", 2.4, 0.0, kBackground},
      {"beside the front wheels", 0.5, 2.5, kBackground},
  };
  for (const Spot& s : spots)
    EXPECT_EQ(pixel(s.ahead, s.right), s.colour) << s.what;
  window.SetMachine(nullptr);
}

// The simulated mixer's boom, moved by its keys, in the machine profile window on its drawing
// thread: the boom and the drum at its end lie on the pixels the boom angle gives, the front
// wheel and its hub below the pivot.
class RotaryMixerProfileWindow : public viewtest::HostedViewTest {
protected:
  void TearDown() override
  {
    // The window's drawing thread stops before the mixer it draws goes.
    EndViews();
    viewtest::HostedViewTest::TearDown();
  }
};

TEST_F(RotaryMixerProfileWindow, TheBoomKeysMoveTheBoomAndTheDrumOnItsPixels)
{
  constexpr double kScale = 40.0; // pixels a metre; ahead to the right, the antenna at the centre
  constexpr int kWidth = 600, kHeight = 400;
  MixerFileSpec spec;
  spec.boomSensor = true; // the boom starts level
  auto file = MixerFile(spec);
  auto mixer = MakeMixer(*file);
  mixer->MarkSimulating(true); // the keys move the boom while the simulator runs
  auto* window = new CProfileWnd(clock.Source());
  ASSERT_TRUE(Host(window, kWidth, kHeight));
  CGeoPoint at(1000.0, 2000.0, 30.0);
  // The pixel of a point `ahead` and `up` of the pivot (0.8 m ahead of, 1.5 m below the antenna).
  const auto pixel = [&](double ahead, double up) {
    return window->BackBuffers().FrontPixel(kWidth / 2 + static_cast<int>(std::lround((ahead + 0.8) * kScale)),
                                            kHeight / 2 - static_cast<int>(std::lround((up - 1.5) * kScale)));
  };
  // A point `along` and `above` the boom's line, in boom lengths, at boom angle `a`.
  const auto onBoom = [&](double along, double above, double a) {
    return pixel(2.0 * (along * std::cos(a) - above * std::sin(a)), 2.0 * (along * std::sin(a) + above * std::cos(a)));
  };
  struct Step {
    const char* keys;
    double angle, other;
  };
  const double five = 5.0 * kDegree;
  const Step steps[] = {{"", 0.0, -0.5}, {"qq", 2 * five, -0.5}, {"rrrrrr", -4 * five, 0.3}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys);
    for (const char* k = s.keys; *k; ++k)
      ASSERT_TRUE(mixer->KeyPressed(static_cast<unsigned char>(*k)));
    CGeoPoint position = at;
    mixer->UpdatePosition(position, 0.0, 0.0, 0.0, 0.0);
    ASSERT_NEAR(mixer->MixerBoomAngle(), s.angle, 1e-9);
    const unsigned long frames = window->DrawingThread().FrameCount();
    clock.now += 150;
    CGeoPoint centre = at;
    window->SetView(mixer.get(), centre, 0.0, 0.0, kScale, 0);
    ASSERT_TRUE(window->DrawingThread().WaitForFrames(frames + 1, viewtest::kBound));
    EXPECT_EQ(onBoom(0.7, 0.04, s.angle), mixer->BodyColour()) << "the boom";
    EXPECT_EQ(onBoom(0.99, 0.0, s.angle), mixer->BodyColour()) << "the drum's end of the boom";
    EXPECT_NE(onBoom(0.7, 0.04, s.other), mixer->BodyColour()) << "the boom elsewhere";
    // The front wheel (r 0.5) 0.1 m behind the pivot on the ground 1 m below it, its hub inside.
    EXPECT_EQ(pixel(-0.1, -0.5), mixer->BodyColour()) << "the front hub";
    EXPECT_EQ(pixel(-0.1, -0.5 - 0.375), mixer->GetPropulsionColor()) << "the front wheel";
  }
}

TEST(RotaryMixer, WrittenReadAndWrittenAgainTheFileIsTheSame)
{
  for (bool boomSensor : {false, true}) {
    SCOPED_TRACE(boomSensor);
    MixerFileSpec spec;
    spec.boomSensor = boomSensor;
    spec.withDimensions = true;
    auto file = MixerFile(spec);
    MakeMixer(*file)->BuildXML(*file);
    // The fixture is hand-made: the file the mixer writes from it is the one a mixer keeps.
    CXMLMachineFile written;
    ASSERT_TRUE(written.ReadFromString(file->WriteToStringW(true)));
    MakeMixer(written)->BuildXML(written);
    const CStringA first = written.WriteToStringUtf8(true);
    CXMLMachineFile reread;
    ASSERT_TRUE(reread.ReadFromString(written.WriteToStringW(true)));
    MakeMixer(reread)->BuildXML(reread);
    EXPECT_EQ(reread.WriteToStringUtf8(true), first);
  }
}

TEST(RotaryMixer, ItsAntennaPointsKeepTheirNamesAndOffsetsThroughItsOwnWriting)
{
  for (bool aux : {false, true}) {
    SCOPED_TRACE(aux);
    MixerFileSpec spec;
    spec.aux = aux;
    auto file = MixerFile(spec);
    MakeMixer(*file)->BuildXML(*file);
    XMLImplement drum;
    drum.Name = CMixerDrum::StaticIdentifier();
    ASSERT_TRUE(file->ExtractRecord(drum, 0));
    ASSERT_EQ(drum.PointsOfInterest.size(), aux ? 2u : 1u);
    EXPECT_EQ(drum.PointsOfInterest[0].Name, CString(L"Rotary Mixer Main Antenna"));
    EXPECT_EQ(drum.PointsOfInterest[0].Above, spec.above);
    EXPECT_EQ(drum.PointsOfInterest[0].Ahead, spec.ahead);
    EXPECT_EQ(drum.PointsOfInterest[0].Right, spec.right);
    if (aux) {
      EXPECT_EQ(drum.PointsOfInterest[1].Name, CString(L"Rotary Mixer Aux Antenna"));
      EXPECT_EQ(drum.PointsOfInterest[1].Above, spec.auxAbove);
      EXPECT_EQ(drum.PointsOfInterest[1].Ahead, spec.auxAhead);
      EXPECT_EQ(drum.PointsOfInterest[1].Right, spec.auxRight);
    }
    // The mixer read again from what it wrote keeps its pivot and its drum's antenna.
    auto again = MakeMixer(*file);
    CGeoPoint pivot, centre;
    again->GetPoints(pivot, centre);
    ExpectPoint(pivot, -spec.ahead, -spec.right, -spec.above);
    EXPECT_EQ(again->Drum()->SensorOffsetAbove(), spec.above);
    EXPECT_EQ(again->Drum()->SensorOffsetAhead(), spec.ahead);
  }
}

// ---- Driven on the event thread ----

// A mixer that counts its passes and lets the test read between two of them.
class RunMixer : public ProbeMixer {
public:
  using ProbeMixer::ProbeMixer;
  ~RunMixer() override { ShutDownEventThread(false); }
  std::atomic<int> passes{0};
  struct Pass {
    CGeoPoint pivot, drumCentre, point;
    double cutFill = 0.0;
  };
  Pass Read()
  {
    CSingleLock between(&EventProcessingLock(), TRUE);
    Pass pass;
    GetPoints(pass.pivot, pass.drumCentre);
    Drum()->GetPrimaryPOI(pass.point, true);
    pass.cutFill = LeftCutFill();
    return pass;
  }

protected:
  void OnPositionSensorChange() override
  {
    ProbeMixer::OnPositionSensorChange();
    ++passes;
  }
};

TEST(RotaryMixer, DrivenByItsSimulatorOverAPlaneTheDrumsCutOrFillIsTheDesignAboveItsPoint)
{
  // The design: z = 100 + 0.02 (north - 4900) - 0.01 (east - 1900).
  const auto designAt = [](double north, double east) {
    return 100.0 + 0.02 * (north - 4900) - 0.01 * (east - 1900);
  };
  CGeoSurface design(viewstest::PlaneTIN(4900, 1900, 5100, 2100, 100.0, 0.02, -0.01), geosurf_TIN);
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  dumptrucktest::HeldTickClock held;
  auto file = MixerFile({});
  auto mixer = std::make_unique<RunMixer>(L"Mixer 1", *file);
  mixer->UpdateParametersFromXML(*file);
  GPSSimulatorSeams seams;
  seams.Clock = &held;
  seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
  mixer->SetSimulatorSeams(seams);
  ASSERT_TRUE(mixer->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(mixer->GnssSensor());
  ASSERT_NE(simulator, nullptr);
  simulator->SetSimHeading(0.0);
  mixer->SetElevationSurface(&design, false);
  ASSERT_TRUE(mixer->OpenComms() || mixer->EventThreadRunning());

  const struct {
    double north, east, above;
  } places[] = {{5000.0, 2000.0, 1.5}, {5040.0, 1980.0, 2.5}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.north);
    const int start = mixer->passes.load();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          CGeoPoint antenna(p.north, p.east, designAt(p.north, p.east) + p.above);
          simulator->ChangeSimulatorPos(antenna);
          return mixer->passes.load() >= start + 4;
        },
        std::chrono::seconds(20)));
    RunMixer::Pass pass = mixer->Read();
    // The drum hangs the boom's length from the pivot; its point's cut or fill is the design
    // above it.
    const double dn = pass.drumCentre.Northing() - pass.pivot.Northing();
    const double de = pass.drumCentre.Easting() - pass.pivot.Easting();
    const double dz = pass.drumCentre.Elevation() - pass.pivot.Elevation();
    EXPECT_NEAR(std::sqrt(dn * dn + de * de + dz * dz), 2.0, 1e-9);
    EXPECT_NEAR(pass.cutFill, designAt(pass.point.Northing(), pass.point.Easting()) - pass.point.Elevation(),
                1e-9);
    EXPECT_NEAR(pass.point.Northing(), p.north, 5.0);
  }
  mixer->ShutDownEventThread(false);
  mixer->SetElevationSurface(nullptr, false);
}

// The mixer simulated over a plane rising to the north, its event thread running its passes on
// a millisecond time-out (Start); the thread stops and the design goes with it.
struct PassingMixer {
  CGeoSurface design{viewstest::PlaneTIN(4900, 1900, 5100, 2100, 100.0, 0.04, 0.0), geosurf_TIN};
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  dumptrucktest::HeldTickClock held;
  std::unique_ptr<CXMLMachineFile> file = MixerFile({});
  std::unique_ptr<RunMixer> mixer;

  void Start()
  {
    mixer = std::make_unique<RunMixer>(L"Mixer 1", *file);
    mixer->UpdateParametersFromXML(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &held;
    seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
    mixer->SetSimulatorSeams(seams);
    mixer->SimulatorRequested(); // simulating: the keys move the boom
    auto* simulator = dynamic_cast<CGPSSimulator*>(mixer->GnssSensor());
    ASSERT_NE(simulator, nullptr);
    simulator->SetSimHeading(0.0);
    mixer->SetElevationSurface(&design, false);
    MachineEventTiming timing;
    timing.IdleTimeout = 1;
    timing.SimulatorTimeout = 1;
    mixer->SetEventTiming(timing);
    ASSERT_TRUE(mixer->OpenComms() || mixer->EventThreadRunning());
    CGeoPoint antenna(5000.0, 2000.0, 100.0 + 0.04 * 100.0 + 2.5);
    simulator->ChangeSimulatorPos(antenna);
    const int first = mixer->passes.load();
    ASSERT_TRUE(WaitForPasses(first + 3));
  }
  // Waits until more than `seen` passes have run.
  bool WaitForPasses(int seen)
  {
    return testsupport::WaitFor([&] { return mixer->passes.load() > seen; }, std::chrono::seconds(20));
  }
  ~PassingMixer()
  {
    if (!mixer)
      return;
    mixer->ShutDownEventThread(false);
    mixer->SetElevationSurface(nullptr, false);
  }
};

// The boom keys pressed on the test's thread (the program's UI thread) while the event thread
// runs its passes on a millisecond time-out: every step counts (a pass turns the boom with the
// body's pitch, never by a key's step), and the thread checker's run shows that the key's write
// and the passes' reads and writes of the angle do not meet.
TEST(RotaryMixer, BoomKeysPressedWhileTheEventThreadPassesEachCount)
{
  PassingMixer run;
  ASSERT_NO_FATAL_FAILURE(run.Start());
  RunMixer* mixer = run.mixer.get();
  const auto toBody = [&] {
    CSingleLock between(&mixer->EventProcessingLock(), TRUE);
    return mixer->MixerBoomAngle() - mixer->Pitch();
  };
  const double before = toBody();
  // Twelve raises and five lowers, each with a pass or more after it.
  const char keys[] = "qqrqqqrqqrqqqrqqr";
  for (const char* k = keys; *k; ++k) {
    const int seen = mixer->passes.load();
    ASSERT_TRUE(mixer->KeyPressed(static_cast<unsigned char>(*k)));
    ASSERT_TRUE(run.WaitForPasses(seen + 1));
  }
  EXPECT_NEAR(toBody(), before + 7 * CRotaryMixer::kBoomKeyStep, 1e-9);
}

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the event thread runs its passes: the mixer's record, pivot and resting boom change
// between two passes, and the thread checker's run shows that the reading's writes and the
// passes' reads of them do not meet. Between two passes the drum centre hangs from the pivot at
// the boom length of the file read last.
TEST(RotaryMixer, ItsFileReadAgainWhileTheEventThreadPassesChangesBetweenTwoPasses)
{
  PassingMixer run;
  ASSERT_NO_FATAL_FAILURE(run.Start());
  MixerFileSpec longerSpec;
  longerSpec.boomLength = 3.0;
  longerSpec.pivotHeight = 1.2;
  auto longer = MixerFile(longerSpec);
  const struct {
    CXMLMachineFile* file;
    double boomLength;
  } reads[] = {{longer.get(), 3.0}, {run.file.get(), 2.0}, {longer.get(), 3.0}, {run.file.get(), 2.0}};
  for (const auto& read : reads) {
    run.mixer->UpdateParametersFromXML(*read.file);
    // Counted once the reading is done: a pass that took the lock before it, and so placed the
    // drum from the file before, may still be counted after; the second pass counted after it
    // began after the reading.
    const int seen = run.mixer->passes.load();
    ASSERT_TRUE(run.WaitForPasses(seen + 1));
    const RunMixer::Pass pass = run.mixer->Read();
    CGeoPoint pivot = pass.pivot, centre = pass.drumCentre;
    EXPECT_NEAR(std::hypot(centre.Northing() - pivot.Northing(), centre.Elevation() - pivot.Elevation()),
                read.boomLength, 1e-9);
  }
}

// ---- From the simulator's keys to the office ----

// The office's copy of the machine client's site record once `ready` holds for it.
bool HeldRecord(qelv_vesk::CVesk& office, std::uint32_t machineId, qelv_vesk::VeskMachinePosition& held,
                const std::function<bool(const qelv_vesk::VeskMachinePosition&)>& ready)
{
  return testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(&office);
        qelv_vesk::CVeskClient* client = office.GetVeskMachineFromClientId(machineId);
        if (!client)
          return false;
        client->GetPosition(&held);
        return ready(held);
      },
      std::chrono::seconds(20));
}

// The mixer simulated over a plane rising ahead, its boom moved by the simulator's keys: the drum
// centre and the drum's depth are the closed form's; the site record the mixer publishes through
// the site server poses the office's virtual mixer (boom, drum centre, drum point) as the mixer.
TEST(RotaryMixer, BoomKeysMoveTheDrumAndTheSiteRecordPosesTheOfficesVirtualMixer)
{
  constexpr double kRise = 0.04; // the plane's rise per metre north
  const auto designAt = [](double north) { return 100.0 + kRise * (north - 4900.0); };
  CGeoSurface design(viewstest::PlaneTIN(4900, 1900, 5100, 2100, 100.0, kRise, 0.0), geosurf_TIN);
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  dumptrucktest::HeldTickClock held;
  // No boom inclinometer: the boom rests with the drum axle on the ground (2 sin a + 1 = 0).
  auto file = MixerFile({});
  auto mixer = MakeMixer(*file);
  const double resting = mixer->MixerBoomAngle();
  ASSERT_NEAR(resting, -29.85 * kDegree, 1e-9);
  GPSSimulatorSeams seams;
  seams.Clock = &held;
  seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
  mixer->SetSimulatorSeams(seams);
  mixer->SimulatorRequested(); // as the program starts it: the keys then move the boom
  auto* simulator = dynamic_cast<CGPSSimulator*>(mixer->GnssSensor());
  ASSERT_NE(simulator, nullptr);
  mixer->SetElevationSurface(&design, false);

  // The antenna 2.5 m above the plane at (5000, 2000), facing north.
  const double north = 5000.0, east = 2000.0, up = designAt(north) + 2.5;
  CGeoPoint at(north, east, up);
  simulator->ChangeSimulatorPos(at);
  CGeoPoint reported;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return simulator->GetPosition(reported) && std::abs(reported.Northing() - north) < 1e-6; },
      std::chrono::seconds(10)));
  ASSERT_NEAR(reported.Elevation(), up, 1e-6);
  mixer->Face(0.0);
  const auto pass = [&] {
    CGeoPoint position = reported;
    mixer->CalcMainCrossSlope(position);
    position = reported;
    mixer->UpdatePosition(position, 0.0, 0.0, mixer->Roll(), mixer->Pitch());
  };
  // The first pass puts the body frame at the antenna, the second finds the ground under the
  // pivot through it: the body takes the plane's pitch there; the boom keeps its angle to it.
  pass();
  pass();
  const double pitch = std::atan(kRise);
  ASSERT_NEAR(mixer->Pitch(), pitch, 1e-9);
  ASSERT_NEAR(mixer->MixerBoomAngle(), resting + pitch, 1e-9);

  struct Step {
    const char* keys;
    double toBody; // the boom's angle to the body after the keys
  };
  const double five = 5.0 * kDegree;
  const Step steps[] = {{"qq", resting + 2 * five}, {"r", resting + five}, {"rrr", resting - 2 * five}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys);
    for (const char* k = s.keys; *k; ++k)
      ASSERT_TRUE(mixer->KeyPressed(static_cast<unsigned char>(*k)));
    pass();
    ASSERT_NEAR(mixer->MixerBoomAngle() - mixer->Pitch(), s.toBody, 1e-9);
    // Closed form in grid, facing north: the pivot 0.8 ahead, 0.4 left and 1.5 below the
    // antenna, the drum axle 2 m along the boom from it, the whole turned nose up by the pitch.
    const double ahead = 0.8 + 2.0 * std::cos(s.toBody), above = -1.5 + 2.0 * std::sin(s.toBody);
    CGeoPoint pivot, centre;
    mixer->GetPoints(pivot, centre);
    CGeoPoint grid = centre;
    grid.GridTransform(mixer->Body());
    ExpectPoint(grid, north + ahead * std::cos(pitch) - above * std::sin(pitch), east - 0.4,
                up + ahead * std::sin(pitch) + above * std::cos(pitch), 1e-6);
    // The drum's depth: the plane above its point, which sits at the pivot in the drum's level
    // frame.
    ASSERT_TRUE(mixer->CalcControlData());
    EXPECT_NEAR(mixer->LeftCutFill(), designAt(north + 0.8) - (up - 1.5), 1e-6);
  }

  // The mixer's site record through the site server to the office.
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12);
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), L"Mixer 1", L"rotary mixer", machineLog);
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(siteClient);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        return office->GetVeskMachineFromClientId(machineId) != nullptr;
      },
      std::chrono::seconds(20)));
  qelv_vesk::VeskMachinePosition sent{};
  mixer->UpdateVeskMachineData(sent);
  // The boom angle, and the drum frame's attitude (a level frame turned by the roll).
  EXPECT_EQ(sent.machineValues[4], static_cast<float>(mixer->MixerBoomAngle()));
  EXPECT_EQ(sent.machineValues[0], static_cast<float>(mixer->Drum()->Trans().RotY()));
  EXPECT_EQ(sent.machineValues[1], static_cast<float>(-mixer->Drum()->Trans().RotX()));
  ASSERT_EQ(siteClient->SetPosition(sent), 0);
  qelv_vesk::VeskMachinePosition heldRecord{};
  ASSERT_TRUE(HeldRecord(*office, machineId, heldRecord, [&](const qelv_vesk::VeskMachinePosition& r) {
    return r.northing == sent.northing && r.machineValues[4] == sent.machineValues[4];
  }));

  // The office's virtual mixer, made of the mixer's file, posed by the record.
  std::unique_ptr<CVirtualMachine> mirror(CMachineFactory::Instance()->CreateVirtualMachine(L"Mixer 1", file.get()));
  ASSERT_NE(mirror, nullptr);
  auto* officeMixer = dynamic_cast<CRotaryMixer*>(mirror->Machine());
  ASSERT_NE(officeMixer, nullptr);
  mirror->UpdateFromVeskMachineData(heldRecord);
  EXPECT_EQ(officeMixer->MixerBoomAngle(), static_cast<double>(sent.machineValues[4]));
  // Its drum hangs from its pivot at the record's boom angle to the record's pitch.
  CGeoPoint pivot, centre, officePivot, officeCentre;
  mixer->GetPoints(pivot, centre);
  officeMixer->GetPoints(officePivot, officeCentre);
  ExpectPoint(officePivot, pivot.Northing(), pivot.Easting(), pivot.Elevation(), 1e-9);
  const double officeToBody = static_cast<double>(heldRecord.machineValues[4]) - heldRecord.machineValues[1];
  ExpectPoint(officeCentre, pivot.Northing() + 2.0 * std::cos(officeToBody), pivot.Easting(),
              pivot.Elevation() + 2.0 * std::sin(officeToBody), 1e-9);
  // The drum's point, where its depth is taken, is the mixer's.
  CGeoPoint point, officePoint;
  mixer->Drum()->GetPrimaryPOI(point, true);
  officeMixer->Drum()->GetPrimaryPOI(officePoint, true);
  ExpectPoint(officePoint, point.Northing(), point.Easting(), point.Elevation(), 1e-4);
  mirror.reset();
  CMachineFactory::DestroyInstance();
  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
  mixer->SetElevationSurface(nullptr, false);
}

} // namespace rotary_mixer_test
