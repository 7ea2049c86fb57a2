// The laser-receiver button: its face decision as a table, and on the headless screen the red
// face with the not-connected text in turn with the receiver, green again at the next render,
// the signed offset ("+" for zero), the cross (never in simulation) and setters from a worker.
#include "pemvis/LaserElevationControlButton.h"

#include "pemvis/GPSButtonStrings.h"
#include "pemvis/LaserButtonStrings.h"
#include "pemvis/PemvisStrings.h"
#include "pemvis/tests/ElevationButtonFixture.h"

#include <memory>
#include <thread>

namespace lasertest {

// TEST_F builds class names from the fixture's name and so needs it unqualified; the
// using-declaration after the namespace provides that.
class LaserButtonWindow : public sensortest::ElevationButtonFixture {
protected:
  std::unique_ptr<CLaserElevationControlButton> Make(int w, int h)
  {
    // The base must be named here, because this Make hides the template of the same name in the
    // fixture below it.
    return ElevationButtonFixture::Make<CLaserElevationControlButton>(w, h);
  }
};

} // namespace lasertest
using lasertest::LaserButtonWindow;
using sensortest::BitmapPixel;

TEST(LaserButtonDecision, ColourWarningAndCrossFollowTheState)
{
  struct Case {
    bool comms, simulator, valid;
    COLORREF colour;
    bool warning, cross;
  };
  // Colour and warning follow the link alone. The cross needs invalid data outside simulation and
  // does not depend on the link: it appears in the fifth row, where the link is down as well.
  const Case cases[] = {
      {true, false, true, SENSOR_COLOR_OK, false, false},    {true, false, false, SENSOR_COLOR_OK, false, true},
      {true, true, false, SENSOR_COLOR_OK, false, false},    {false, false, true, SENSOR_COLOR_FAULT, true, false},
      {false, false, false, SENSOR_COLOR_FAULT, true, true}, {false, true, false, SENSOR_COLOR_FAULT, true, false},
  };
  for (const Case& c : cases) {
    SensorButtonState base;
    base.comms = c.comms;
    base.simulator = c.simulator;
    LaserOwnState own;
    own.positionDataValid = c.valid;
    const LaserFaceDecision d = DecideLaserFace(base, own);
    EXPECT_EQ(d.colour, c.colour) << c.comms << c.simulator << c.valid;
    EXPECT_EQ(d.warning, c.warning) << c.comms << c.simulator << c.valid;
    EXPECT_EQ(d.crossReceiver, c.cross) << c.comms << c.simulator << c.valid;
  }
}

TEST(LaserButtonDecision, SignedDistanceShowsZeroWithPlusAndUnsetEmpty)
{
  // Must be alive before the units are fetched, and stay so while the texts are made, for the
  // results to have metres and three decimals.
  pemvistest::FixedUnits fixed;
  const CQuantityUnits& u = *CQuantityUnits::Instance();
  EXPECT_EQ(SignedDistanceText(u, 0.0), L"+0.000m");
  EXPECT_EQ(SignedDistanceText(u, 1.25), L"+1.250m");
  EXPECT_EQ(SignedDistanceText(u, -0.004), L"-0.004m");
  // An unset value gives an empty text; formatted as a plain number, it would round to "+0.000m"
  // and look like a true zero.
  EXPECT_EQ(SignedDistanceText(u, 2e-308), L"");
}

TEST_F(LaserButtonWindow, NoCommsBlinksTheTextAndTurnsGreenAtTheNextRender)
{
  // No link was ever reported to this button, and that alone is enough for the red face and the
  // text.
  auto b = Make(200, 60);
  b->UpdateDisplayAuto(true);
  b->UpdateAuto(true);
  b->UpdateSet(0.5);
  const DWORD start = 2000000;
  struct Step {
    DWORD at;
    bool text;
  };
  // Text for the first two seconds, the face then, a new text turn after four seconds.
  const Step steps[] = {{0, true}, {1999, true}, {2500, false}, {4001, false}, {4500, true}, {6100, false}};
  for (const Step& s : steps) {
    RenderAt(*b, start + s.at);
    EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_FAULT) << s.at;
    EXPECT_EQ(BitmapPixel(*b, 190, 5), SENSOR_COLOR_FAULT) << s.at;
    EXPECT_EQ(b->LastRenderShowedWarning(), s.text) << s.at;
  }
  EXPECT_EQ(PemvisString(IDS_LASER_NOT_CONNECTED), L"Laser receiver not connected !");
  EXPECT_EQ(PemvisString(IDS_LASER_VALUE_FONT), L"ARIAL BOLD") << "the value font's face name";
  b->UpdateCommsStatus(true);
  // 200 ms after the last step, so outside the throttle window.
  RenderAt(*b, start + 6300);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_EQ(BitmapPixel(*b, 190, 5), SENSOR_COLOR_OK);
  EXPECT_FALSE(b->LastRenderShowedWarning());
  // The value was set while the link was down and is kept until the face can show it.
  EXPECT_EQ(b->LastValueText(), L"+0.500m");
}

TEST_F(LaserButtonWindow, CrossOnlyOutsideSimulationAndZeroWithPlus)
{
  struct Case {
    bool simulator, valid, cross;
  };
  const Case cases[] = {{false, false, true}, {false, true, false}, {true, false, false}};
  DWORD at = 3000000;
  for (const Case& c : cases) {
    // A new button for each row, so no flag carries over from the row before.
    auto b = Make(200, 60);
    b->UpdateCommsStatus(true);
    b->UpdateSimulator(c.simulator);
    b->UpdatePositionDataValid(c.valid);
    b->UpdateSet(0.0);
    RenderAt(*b, at += 1000);
    EXPECT_EQ(b->LastReceiverCrossed(), c.cross) << c.simulator << c.valid;
    // The value text does not depend on the cross: it stays the same for invalid data and in
    // simulation.
    EXPECT_EQ(b->LastValueText(), L"+0.000m");
  }
}

TEST_F(LaserButtonWindow, UnsetValueDrawsNoTextButTheBadge)
{
  // UpdateSet() is left out on purpose of the case: a value that was never given must stay blank
  // instead of showing as zero.
  auto b = Make(200, 60);
  b->UpdateCommsStatus(true);
  b->UpdateDisplayAuto(true);
  RenderAt(*b, 4000000);
  EXPECT_TRUE(b->LastValueText().IsEmpty());
  // The blank badge (a black pill) in the bottom right corner.
  EXPECT_NE(BitmapPixel(*b, 200 - 7 - 20, 60 - 7 - 8), SENSOR_COLOR_OK);
}

TEST_F(LaserButtonWindow, SettersFromAWorkerWhileRendering)
{
  auto b = Make(200, 60);
  std::atomic<bool> done{false};
  std::thread driver([&] {
    for (int i = 0; i < 200; ++i) {
      b->UpdateCommsStatus(i % 2 == 0);
      b->UpdateSet(0.01 * i);
      b->UpdateElev(100.0 + i);
      b->UpdatePositionDataValid(i % 3 != 0);
    }
    // The last calls fix the link and the value, so the checks below do not depend on how the
    // threads were interleaved.
    b->UpdateCommsStatus(true);
    b->UpdateSet(-0.25);
    done = true;
  });
  DWORD at = PumpUntilDone(done, 5000000);
  driver.join();
  RenderAt(*b, at += 10000);
  EXPECT_EQ(b->FaceColor(), SENSOR_COLOR_OK);
  EXPECT_EQ(b->LastValueText(), L"-0.250m");
  // The last round has i = 199, so the elevation must be 100 + 199.
  EXPECT_EQ(b->LaserState().elevation, 299.0);
}
