// The trencher's simulator: the simulated receivers in place of the real ones with their offsets
// to the centre of rotation, the simulated body and boom sources, the keys and the scripted
// joystick that tilt them within their limits, and when the body and boom count as
// untrustworthy.
#include "rigvane/trenchers/Trencher.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/OrientationSensor.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/support/totalstation/StationClocks.h"
#include "platform/audio/JoystickSource.h"
#include "platform/audio/MmSystem.h"
#include "rigvane/tests/trenchers/TrencherTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <numbers>

using namespace trenchertest;

namespace {

constexpr double kOneDegree = std::numbers::pi / 180.0;

// Checks the offset from a receiver to the centre of rotation, with north as ahead, east as right
// and elev as up. A null sensor or one that is not a simulator fails the ASSERT, which leaves only
// this helper; the calling test runs on.
void ExpectOffset(CPositionSensor* sensor, double ahead, double right, double up)
{
  auto* simulator = dynamic_cast<CGPSSimulator*>(sensor);
  ASSERT_TRUE(simulator);
  geo_nee offset{};
  simulator->GetOffsetToCOR(offset);
  EXPECT_NEAR(offset.north, ahead, 1e-12);
  EXPECT_NEAR(offset.east, right, 1e-12);
  EXPECT_NEAR(offset.elev, up, 1e-12);
}

// A trencher simulating with held body and boom sources and the test's sensor.
struct Simulating {
  // Fills in only the sources the chain does not have yet, so an estimator made by the layout is
  // kept. Both are put into simulation mode before they are handed over, and the trencher's
  // simulator is switched on last, when its sensor and sources are in place.
  explicit Simulating(const Layout& layout = SimulatedLayout(L"Body", L"Body")) : built(BuildDriven(layout))
  {
    built.trencher->Drive(&sensor);
    if (!built.trencher->Chain()->GetBodyOrientation()) {
      body = new SimulatedOrientation;
      body->EnterSimulationMode(true);
      // On true the chain keeps the object and nothing here deletes it. On false it still belongs
      // to this constructor, which deletes it and leaves body null.
      if (!built.trencher->Chain()->SetBodyOrientationSensor(body)) {
        delete body;
        body = nullptr;
      }
    }
    // May be an estimator and not a SimulatedOrientation, which is why the member has the base
    // type.
    boom = built.trencher->Chain()->GetBoomOrientation();
    if (!boom) {
      auto* held = new SimulatedOrientation;
      held->EnterSimulationMode(true);
      built.trencher->Chain()->SetBoomOrientationSensor(held);
      boom = held;
    }
    built.trencher->SetSimulatorActive(true);
  }
  // Runs before the members are destroyed, so the trencher and the sensor it was given both still
  // exist when the simulator is switched off.
  ~Simulating() { built.trencher->SetSimulatorActive(false); }
  // Reads the main slope when main is true, else the cross slope. The 99.0 is far outside the
  // slopes used here, so a getter that fails without setting a value also fails the comparison.
  double Slope(OrientationSensor* source, bool main)
  {
    double slope = 99.0;
    EXPECT_TRUE(main ? source->GetMainSlope(slope) : source->GetCrossSlope(slope));
    return slope;
  }

  // Declared before built so that it is destroyed after it: the trencher is given a pointer to
  // this sensor.
  DrivenSensor sensor;
  Built built;
  // Null when the chain refused the source or already had one of its own. Tests that use it assert
  // it first.
  SimulatedOrientation* body = nullptr;
  OrientationSensor* boom = nullptr;
};

// Answers for joystick 0 alone and sets only the R and U axes. When unplugged it returns false and
// leaves the reading as it was, whatever r and u hold.
class ScriptedJoystick : public platform::audio::JoystickSource {
public:
  bool Read(UINT id, platform::audio::JoystickReading& reading) override
  {
    if (id != 0 || !plugged)
      return false;
    reading.r = r;
    reading.u = u;
    return true;
  }
  bool plugged = true;
  // 32767 is the middle of the range the tests use, 0 to 65534, so a new stick is at rest.
  DWORD r = 32767, u = 32767;
};

// The scripted joystick installed for one test.
class TrencherJoystick : public ::testing::Test {
protected:
  // Keeps the source that was installed before, so that TearDown can put it back and later tests
  // do not read this stick.
  void SetUp() override { m_previous = platform::audio::SetJoystickSource(m_stick); }
  void TearDown() override { platform::audio::SetJoystickSource(m_previous); }
  std::shared_ptr<ScriptedJoystick> m_stick = std::make_shared<ScriptedJoystick>();
  std::shared_ptr<platform::audio::JoystickSource> m_previous;
};

} // namespace

TEST(TrencherSimulator, SimulatedReceiversStandFromTheCentreOfRotation)
{
  for (bool bodyAndBoom : {false, true}) {
    SCOPED_TRACE(bodyAndBoom);
    const Layout layout =
        bodyAndBoom ? SimulatedLayout(L"Body and Boom", L"Body and Boom") : SimulatedLayout(L"Body", L"Body");
    Built b = BuildDriven(layout);
    ASSERT_TRUE(b.trencher->StartSimulator());
    const C2Track::Leg left = b.trencher->Tracks()->LeftLeg(), right = b.trencher->Tracks()->RightLeg();
    // The anchor is the point the offsets lead to: 1.5 m plus the left leg's distance ahead,
    // halfway between the two legs, and 1.4 m down. Each expected offset below is the anchor less
    // the antenna's position.
    const double anchorAhead = 3.0 / 2 + left.ahead, anchorRight = (left.right + right.right) / 2, anchorUp = -1.4;
    const double beta = 0.1;
    // The main antenna is 1.5 m behind and 2.0 m above before the turn. Turned by the boom's slope
    // of 0.1 rad it comes to about 1.692 m behind and 1.840 m above, so the expected upward offset
    // is about -1.4 - 1.840 = -3.240.
    const double turnedAhead = -1.5 * std::cos(beta) - 2.0 * std::sin(beta);
    const double turnedAbove = 2.0 * std::cos(beta) + -1.5 * std::sin(beta);

    CGPS* main = b.trencher->PrimaryReceiver();
    ASSERT_TRUE(main);
    EXPECT_EQ(b.trencher->PrimarySensor(), main);
    EXPECT_EQ(main->Name(), CString(bodyAndBoom ? L"Body and Boom" : L"Body"));
    ExpectOffset(main, anchorAhead - turnedAhead, anchorRight - 0.2, anchorUp - turnedAbove);
    if (bodyAndBoom) {
      CGPS* body = b.trencher->BodyReceiver();
      ASSERT_TRUE(body);
      EXPECT_EQ(body->Name(), CString(L"Body"));
      // The body antenna is 0.5 m behind, 0.3 m left and 1.0 m up. It does not sit on the boom, so
      // its position is used without the turn.
      ExpectOffset(body, anchorAhead + 0.5, anchorRight + 0.3, anchorUp - 1.0);
      EXPECT_EQ(b.trencher->Secondary(), body);
      // The order counts as well: the main receiver first, the body's second.
      EXPECT_EQ(b.trencher->PositionSensors(), (std::vector<CPositionSensor*>{main, body}));
    } else {
      EXPECT_EQ(b.trencher->BodyReceiver(), nullptr);
      EXPECT_EQ(b.trencher->PositionSensors(), std::vector<CPositionSensor*>{main});
    }

    // Simulated sources where the file gave none, the boom at its slope at zero; a boom on a
    // fixed pivot with a receiver of its own keeps its estimator, which never simulates.
    OrientationSensor* bodySource = b.trencher->Chain()->GetBodyOrientation();
    OrientationSensor* boomSource = b.trencher->Chain()->GetBoomOrientation();
    ASSERT_TRUE(bodySource && boomSource);
    EXPECT_TRUE(bodySource->SimulationActive());
    EXPECT_EQ(dynamic_cast<OrientationEstimator*>(boomSource) != nullptr, bodyAndBoom);
    EXPECT_EQ(boomSource->SimulationActive(), !bodyAndBoom);
    double slope = 0.0;
    // The estimator gives no slope here, so the value is compared only where the boom is
    // simulated.
    EXPECT_EQ(boomSource->GetMainSlope(slope), !bodyAndBoom);
    if (!bodyAndBoom) {
      EXPECT_EQ(slope, 0.1);
    }
    EXPECT_TRUE(b.trencher->Tracks()->AllowAlignmentSteering());
  }
}

// Starting the simulator must leave the chain with the very same estimator object, which is why
// the pointers are compared.
TEST(TrencherSimulator, ABoomMountedTrencherKeepsItsEstimatedBoom)
{
  Built b = BuildDriven(SimulatedLayout(L"Boom", L"Boom"));
  OrientationSensor* estimator = b.trencher->Chain()->GetBoomOrientation();
  ASSERT_TRUE(estimator);
  ASSERT_TRUE(b.trencher->StartSimulator());
  EXPECT_EQ(b.trencher->Chain()->GetBoomOrientation(), estimator);
  EXPECT_FALSE(estimator->SimulationActive());
  // The main antenna's offset is the one turned by the boom's slope at zero.
  const double beta = 0.1;
  const double turnedAhead = -1.5 * std::cos(beta) - 2.0 * std::sin(beta);
  const double turnedAbove = 2.0 * std::cos(beta) + -1.5 * std::sin(beta);
  const C2Track::Leg left = b.trencher->Tracks()->LeftLeg(), right = b.trencher->Tracks()->RightLeg();
  // Worked out as for the other mounts: the anchor less the antenna's turned position.
  ExpectOffset(b.trencher->PrimaryReceiver(), 1.5 + left.ahead - turnedAhead, (left.right + right.right) / 2 - 0.2,
               -1.4 - turnedAbove);
}

TEST(TrencherSimulator, KeysTiltTheBodyAndTheBoom)
{
  // The four doubles are changes in radians from the slopes set before the key, not the slopes
  // that result.
  struct Case {
    unsigned char key;
    bool shift, control;
    double bodyMain, bodyCross, boomMain, boomCross; // the changes
    bool used = true;
  };
  // A body step is 2 degrees and a boom step 5. For the boom, Shift divides the step by 8 to 0.625
  // degree, and Shift with Ctrl by 16 to 0.3125 degree.
  const double b = 2 * kOneDegree, m = 5 * kOneDegree;
  const Case cases[] = {
      {'I', false, false, -b, 0, 0, 0},
      {'U', false, false, b, 0, 0, 0},
      {'Q', false, false, 0, -b, 0, 0},
      {'W', true, false, 0, b, 0, 0}, // Shift steps only the boom
      {VK_F2, false, false, 0, 0, m, 0},
      {VK_F3, false, false, 0, 0, -m, 0},
      {VK_F2, true, false, 0, 0, m / 8, 0},
      {VK_F3, true, true, 0, 0, -m / 16, 0},
      {VK_F2, false, true, 0, 0, m, 0}, // Ctrl alone changes nothing
      {VK_F4, false, false, 0, 0, 0, 0},
      {VK_F6, false, false, 0, 0, 0, m},
      {VK_F7, true, false, 0, 0, 0, -m / 8},
      {'Z', false, false, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.key) << " shift " << c.shift << " control " << c.control);
    // Made anew for each case, so the steps of one key do not add to the next one's.
    Simulating s;
    ASSERT_TRUE(s.body);
    // Four different starting slopes: a key that set a slope instead of changing it, or moved the
    // wrong axis, would show. All four are checked after every key, also those that must stay put.
    s.body->SetSimulatedMainSlope(0.05);
    s.body->SetSimulatedCrossSlope(-0.02);
    s.boom->SetSimulatedMainSlope(0.3);
    s.boom->SetSimulatedCrossSlope(0.01);
    s.built.trencher->shift = c.shift;
    s.built.trencher->control = c.control;
    // Being used and having an effect are separate: F4 is taken though no slope changes, while Z
    // is not taken at all.
    EXPECT_EQ(s.built.trencher->KeyPressed(c.key), c.used);
    EXPECT_NEAR(s.Slope(s.body, true), 0.05 + c.bodyMain, 1e-12);
    EXPECT_NEAR(s.Slope(s.body, false), -0.02 + c.bodyCross, 1e-12);
    EXPECT_NEAR(s.Slope(s.boom, true), 0.3 + c.boomMain, 1e-12);
    EXPECT_NEAR(s.Slope(s.boom, false), 0.01 + c.boomCross, 1e-12);
  }
}

// The body and the boom treat their limits differently: a body slope that passes pi goes on from
// -pi, while a boom slope is held at 60 degrees either way, on both axes.
TEST(TrencherSimulator, SlopesWrapAndTheBoomStopsAtSixtyDegrees)
{
  Simulating s;
  ASSERT_TRUE(s.body);
  s.body->SetSimulatedMainSlope(std::numbers::pi - 0.01);
  EXPECT_TRUE(s.built.trencher->KeyPressed('U'));
  // pi - 0.01 plus 2 degrees (0.0349 rad) is about pi + 0.0249, which wraps by a full turn to
  // about -pi + 0.0249.
  EXPECT_NEAR(s.Slope(s.body, true), -std::numbers::pi - 0.01 + 2 * kOneDegree, 1e-12);

  s.boom->SetSimulatedMainSlope(58 * kOneDegree);
  EXPECT_TRUE(s.built.trencher->KeyPressed(VK_F2));
  // 58 + 5 would be 63 degrees, so the slope is set to the limit itself; hence the exact
  // comparison.
  EXPECT_EQ(s.Slope(s.boom, true), std::numbers::pi / 3);
  s.boom->SetSimulatedCrossSlope(-58 * kOneDegree);
  EXPECT_TRUE(s.built.trencher->KeyPressed(VK_F7));
  // The same limit on the other side and the other axis: -58 - 5 stops at -60.
  EXPECT_EQ(s.Slope(s.boom, false), -std::numbers::pi / 3);
}

TEST(TrencherSimulator, KeysWithoutASourceOrASimulatorChangeNothing)
{
  // On the boom there is no body source: the body keys are taken and change nothing.
  Simulating onBoom(SimulatedLayout(L"Boom", L"Boom"));
  // The chain of a boom-mounted trencher refuses the body source, so the constructor deleted it
  // and left the pointer null.
  EXPECT_EQ(onBoom.body, nullptr);
  EXPECT_EQ(onBoom.built.trencher->Chain()->GetBodyOrientation(), nullptr);
  for (unsigned char key : {'I', 'U', 'Q', 'W'})
    EXPECT_TRUE(onBoom.built.trencher->KeyPressed(key));

  // Not simulating: the machine base answers and nothing tilts.
  Simulating idle;
  idle.built.trencher->SetSimulatorActive(false);
  idle.body->SetSimulatedMainSlope(0.05);
  idle.boom->SetSimulatedMainSlope(0.3);
  // The same key counts as used while simulating; with the simulator off it has to be reported as
  // not used.
  EXPECT_FALSE(idle.built.trencher->KeyPressed('U'));
  EXPECT_FALSE(idle.built.trencher->KeyPressed(VK_F2));
  // Called directly, past the key handling: the adjusting methods must hold back by themselves
  // when the simulator is off.
  idle.built.trencher->AdjustSimulatedBoomPitch(0.2);
  idle.built.trencher->AdjustSimulatedBoomRoll(0.2);
  EXPECT_EQ(idle.Slope(idle.body, true), 0.05);
  EXPECT_EQ(idle.Slope(idle.boom, true), 0.3);
  // The cross slope was not set in this test, so it must still be at its starting value of zero.
  EXPECT_EQ(idle.Slope(idle.boom, false), 0.0);
}

// R moves the boom's main slope and U its cross slope. One call of Joy1Moved makes one step, whose
// size depends on how far the axis is from its middle.
TEST_F(TrencherJoystick, TheJoystickRollsAndPitchesTheBoom)
{
  struct Case {
    const char* what;
    bool plugged;
    DWORD r, u;
    double pitch, roll; // the changes
  };
  // The steps at full deflection, 1.5 degrees of roll and 2.5 of pitch. Both are negative: U above
  // its middle rolls the boom in the negative direction, and R below its middle pitches it so.
  const double rollStep = -1.5 * kOneDegree, pitchStep = -2.5 * kOneDegree;
  // The deflection runs from 0 to 1, loses a dead zone of 0.01 and is stretched back to full
  // range: half way gives about 0.49 / 0.99 = 0.495. The step goes with its cube, about 0.121, so
  // half way on both axes pitches by about -0.303 degree and rolls by about -0.182.
  const double halfU = (49150 / 32767.0 - 1.0 - 0.01) / 0.99, halfR = (1.0 - 16383 / 32767.0 - 0.01) / 0.99;
  // The dead zone is 1 percent of 32767, about 328 counts, so 300 counts off the middle do
  // nothing. The unplugged case holds full deflections on purpose: they must not be used when the
  // read fails.
  const Case cases[] = {
      {"at rest", true, 32767, 32767, 0, 0},
      {"full U", true, 32767, 65534, 0, rollStep},
      {"full R the other way", true, 0, 32767, pitchStep, 0},
      {"half way on both", true, 16383, 49150, std::pow(halfR, 3) * pitchStep, std::pow(halfU, 3) * rollStep},
      {"inside the dead zone", true, 32767 - 300, 32767 + 300, 0, 0},
      {"no joystick", false, 0, 65534, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_stick->plugged = c.plugged;
    m_stick->r = c.r;
    m_stick->u = c.u;
    Simulating s;
    s.boom->SetSimulatedMainSlope(0.3);
    s.boom->SetSimulatedCrossSlope(0.0);
    // JOYINFO has no R or U axis and its own axes are centred here, so the tilt can only come from
    // the installed source.
    JOYINFO info{32767, 32767, 32767, 0};
    s.built.trencher->Joy1Moved(info);
    EXPECT_NEAR(s.Slope(s.boom, true), 0.3 + c.pitch, 1e-9);
    EXPECT_NEAR(s.Slope(s.boom, false), c.roll, 1e-9);
  }
}

// The mount decides what counts. On the body, each follows its own source. On the boom, both
// follow the boom's source. With receivers on both, the validity of the positions and the presence
// of the body receiver decide.
TEST(TrencherSimulator, TheBodyAndTheBoomAreUntrustworthyByTheirMount)
{
  struct Case {
    const char* what;
    Layout layout;
    bool bodyOnline, boomOnline, positionValid, secondaryInstalled;
    bool bodyInvalid, boomInvalid;
  };
  // The first case with both receivers has both sources offline and still expects valid answers;
  // with invalid positions both are untrustworthy even though the sources are online. Without a
  // body receiver only the boom is affected.
  const Case cases[] = {
      {"body: both online", SimulatedLayout(L"Body", L"Body"), true, true, true, false, false, false},
      {"body: body offline (the chain answers for the boom)", SimulatedLayout(L"Body", L"Body"), false, true, true, false,
       true, false},
      {"body: boom offline", SimulatedLayout(L"Body", L"Body"), true, false, true, false, false, true},
      {"boom: online", SimulatedLayout(L"Boom", L"Boom"), true, true, true, false, false, false},
      {"boom: offline", SimulatedLayout(L"Boom", L"Boom"), true, false, true, false, true, true},
      {"body and boom: all valid", SimulatedLayout(L"Body and Boom", L"Body and Boom"), false, false, true, true, false,
       false},
      {"body and boom: positions invalid", SimulatedLayout(L"Body and Boom", L"Body and Boom"), true, true, false, true,
       true, true},
      {"body and boom: no body receiver", SimulatedLayout(L"Body and Boom", L"Body and Boom"), true, true, false, false,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrivenSensor secondary; // outlives the trencher
    Simulating s(c.layout);
    secondary.SetValid(c.positionValid);
    secondary.SetInstalled(c.secondaryInstalled);
    s.sensor.SetValid(c.positionValid);
    s.built.trencher->Drive(&s.sensor, &secondary);
    // There is no body source on a boom-mounted trencher, so bodyOnline has no effect in those
    // cases.
    if (s.body)
      s.body->SetOnline(c.bodyOnline);
    // An estimator is online once it has a benchmark.
    if (auto* estimator = dynamic_cast<OrientationEstimator*>(s.boom))
      estimator->SetBenchmark(c.boomOnline ? 100.0 : 2e-308);
    else
      s.boom->SetOnline(c.boomOnline);
    EXPECT_EQ(s.built.trencher->BodyOrientationInvalid(), c.bodyInvalid);
    EXPECT_EQ(s.built.trencher->BoomOrientationInvalid(), c.boomInvalid);
  }
}

TEST(TrencherSimulator, WithoutASimulatedBoomThePitchMovesTheMainAntenna)
{
  // A floating pivot slides along its slide angle: 0.01 m for each 0.3125 degree asked for.
  Layout floating = SimulatedLayout(L"Body and Boom", L"Body and Boom");
  floating.pivotFloats = true;
  floating.boomSlideAngle = 0.3;
  Built b = BuildDriven(floating);
  ASSERT_TRUE(b.trencher->StartSimulator());
  OrientationSensor* boom = b.trencher->Chain()->GetBoomOrientation();
  ASSERT_TRUE(boom);
  // Out of simulation mode the boom's source cannot take the pitch, so the adjustment has to move
  // the main antenna instead.
  boom->EnterSimulationMode(false);
  auto* main = dynamic_cast<CGPSSimulator*>(b.trencher->PrimaryReceiver());
  ASSERT_TRUE(main);
  geo_nee before{};
  main->GetOffsetToCOR(before);

  // Only while simulating.
  b.trencher->AdjustSimulatedBoomPitch(kOneDegree);
  geo_nee after{};
  main->GetOffsetToCOR(after);
  EXPECT_EQ(after.north, before.north);
  EXPECT_EQ(after.elev, before.elev);

  b.trencher->SetSimulatorActive(true);
  // 0.625 degree is two steps of 0.3125, hence 2 * 0.01 = 0.02 m.
  const double step = 0.625 * kOneDegree, d = 0.02;
  b.trencher->AdjustSimulatedBoomPitch(step);
  main->GetOffsetToCOR(after);
  // Adding pi does not change a tangent, so the shift is tan(0.3) * 0.02, about 0.0062 m, along
  // the machine; the upward offset grows by the full 0.02 m and the sideways one stays.
  EXPECT_NEAR(after.north, before.north + std::tan(0.3 + std::numbers::pi) * d, 1e-12);
  EXPECT_NEAR(after.east, before.east, 1e-12);
  EXPECT_NEAR(after.elev, before.elev + d, 1e-12);
  // Done by hand because this test uses Built directly, without the destructor of Simulating.
  b.trencher->SetSimulatorActive(false);
}

TEST(TrencherSimulator, AFixedPivotTurnsTheMainAntennaAboutThePivotUpToARightAngle)
{
  Built b = BuildDriven(SimulatedLayout(L"Body and Boom", L"Body and Boom"));
  ASSERT_TRUE(b.trencher->StartSimulator());
  b.trencher->SetSimulatorActive(true);
  auto* main = dynamic_cast<CGPSSimulator*>(b.trencher->PrimaryReceiver());
  ASSERT_TRUE(main);
  // A step far past the right angle stops there; the estimator is offline, the attachment's
  // slope is the start. The antenna is turned by the body's slope less the boom's.
  b.trencher->AdjustSimulatedBoomPitch(10.0);
  const double bodyMain = b.trencher->MainSlope();
  // If the body's slope were 0, the turn would be -pi/2 and the antenna, 1.5 m behind and 2.0 m
  // above the pivot, would come to 2.0 m ahead and 1.5 m above it.
  const double turn = bodyMain - std::numbers::pi / 2;
  const double ahead = -1.5 * std::cos(turn) - 2.0 * std::sin(turn);
  const double above = 2.0 * std::cos(turn) + -1.5 * std::sin(turn);
  CGeoPoint pivot;
  // The turned position is measured from the pivot, so the pivot's own position has to be added
  // before the anchor is taken off.
  b.trencher->Chain()->GetPOI(pivot, POIs().BoomPivot, ImplementComponent::FRAME_ATTACHED);
  const C2Track::Leg left = b.trencher->Tracks()->LeftLeg(), right = b.trencher->Tracks()->RightLeg();
  // The outer minus signs turn the way from the anchor to the antenna into the offset from the
  // antenna to the anchor.
  ExpectOffset(main, -(ahead + pivot.Northing() - (1.5 + left.ahead)),
               -(0.2 + pivot.Easting() - (left.right + right.right) / 2), -(above + pivot.Elevation() + 1.4));
  b.trencher->SetSimulatorActive(false);
}

TEST(TrencherSimulator, LongLinkStationsAreSimulatedAHundredMetresApart)
{
  // The file is made by hand here because the header's position input, the link and the stations
  // must all be in it before the trencher reads its parameters.
  auto file = LayoutFile(SimulatedLayout(L"Body", L"Body"));
  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  header.CurrentPositionInput = L"DOSTREL-SLR4";
  ASSERT_TRUE(file->ModifyHeader(header, 0));
  XMLTervascLPS link;
  // The link picks the primary and the secondary station by name, so these must match the names of
  // the station records below.
  link.PrimaryLPSName = L"Main";
  link.SecondaryLPSName = L"Aux";
  file->CreateRecord(link);
  struct Station {
    const wchar_t* name;
    bool inUse;
  };
  // The order is part of the test: counted from 0, Extra is record 1, Aux 2, Spare 3 and Third 4,
  // and the direction of each 100 m move depends on whether the number is odd or even. The primary
  // comes first, and Spare is not in use.
  for (const Station& s : {Station{L"Main", true}, Station{L"Extra", true}, Station{L"Aux", true},
                           Station{L"Spare", false}, Station{L"Third", true}}) {
    XMLTotalStation record;
    record.Name = s.name;
    record.Type = L"TotalStation";
    record.InUse = s.inUse;
    file->CreateRecord(record);
  }
  // The stations' update threads would wait on the test's clock, which outlives them.
  tstest::StepClock clock;
  // Declared before the trencher, like the clock, because the random function refers to it for as
  // long as the simulators live. Atomic, so that draws from another thread would be counted
  // properly.
  std::atomic<int> draws{0};
  auto trencher = std::make_unique<TrencherUnderTest>(L"Trencher One", *file);
  trencher->UpdateParametersFromXML(*file);
  // Four of the five records: Spare is left out already when the parameters are read, before any
  // simulator starts.
  ASSERT_EQ(trencher->Stations().size(), 4u);
  TervascSimulatorSeams seams;
  seams.Clock = &clock;
  seams.Random = [&] {
    ++draws;
    return 2;
  };
  // Has to come before StartSimulator, which makes the station simulators with this clock and
  // random function.
  trencher->SetStationSimulatorSeams(seams);
  ASSERT_TRUE(trencher->StartSimulator());

  // Every in-use station is a simulator now; the one not in use is none.
  ASSERT_EQ(trencher->Stations().size(), 4u);
  EXPECT_EQ(trencher->Stations().count(L"Spare"), 0u);
  for (const auto& [name, station] : trencher->Stations())
    EXPECT_TRUE(dynamic_cast<CTervascLPSSimulator*>(station)) << name;
  mc::CLPS* main = trencher->Stations().at(L"Main");
  mc::CLPS* aux = trencher->Stations().at(L"Aux");
  EXPECT_EQ(trencher->PrimaryStation(), main);
  EXPECT_EQ(trencher->PrimarySensor(), main);
  EXPECT_EQ(trencher->SecondaryStation(), aux);
  EXPECT_EQ(trencher->Secondary(), aux);
  EXPECT_EQ(aux->MountPosition(), SMP_IMPLEMENT_RIGHT);
  EXPECT_EQ(trencher->PositionSensors().size(), 4u);
  // Unlike the receivers, where the main one is first, the primary station is the last of the
  // position sensors.
  EXPECT_EQ(trencher->PositionSensors().back(), main);

  // The other stations in record order (Extra, Aux, Third) each stand 100 m on from the one
  // before, east after an odd record and north after an even one; the primary where the last
  // move left the shared point.
  auto at = [](mc::CLPS* station) {
    // The position is a protected-looking detail of the base simulator, so the member is named
    // with its class; a copy is returned, and later moves do not change it.
    CGeoPoint position = dynamic_cast<CTervascLPSSimulator*>(station)->CPositionSensorSimulator::m_ptPosition;
    return position;
  };
  CGeoPoint extra = at(trencher->Stations().at(L"Extra")), second = at(aux), third = at(trencher->Stations().at(L"Third"));
  EXPECT_NEAR(second.Easting() - extra.Easting(), 100.0, 1e-9);   // after record 1
  EXPECT_NEAR(second.Northing() - extra.Northing(), 0.0, 1e-9);
  // The move is purely north, so Spare, record 3 and odd, did not shift the shared point: it would
  // have added 100 m east.
  EXPECT_NEAR(third.Northing() - second.Northing(), 100.0, 1e-9); // after record 2
  EXPECT_NEAR(third.Easting() - second.Easting(), 0.0, 1e-9);
  EXPECT_NEAR(std::hypot(third.Northing() - extra.Northing(), third.Easting() - extra.Easting()), 100.0 * std::sqrt(2.0),
              1e-9);

  // None is made at the origin, so none drives itself: each moves when the machine's is moved,
  // with the noise it was made with.
  for (const auto& [name, station] : trencher->Stations())
    EXPECT_FALSE(dynamic_cast<CTervascLPSSimulator*>(station)->UpdateThreadRunning()) << name;
  auto* driven = dynamic_cast<CTervascLPSSimulator*>(main);
  // With no update thread running, this call alone moves the station, so the draws counted below
  // come from it or from making the simulators.
  driven->UpdatePosition();
  // Only at least one draw is asked for, since the number of draws for a position is not what is
  // tested.
  EXPECT_GE(draws.load(), 1);
  // No design under it: the height of none (0) and (2 mod 10) - 5 steps of 0.2 mm.
  EXPECT_NEAR(at(main).Elevation(), -3 * 0.0002, 1e-12);
}
