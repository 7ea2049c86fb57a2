// The scene's cameras: the fixed camera sits on its point and looks along the point's heading,
// the focus camera circles its point, the free camera flies while a mouse button is held; pitch
// stops at +-89.5 and yaw wraps; zoom stays within the point's steps; the aspect ratio follows a
// size change at the next frame.
#include "HeadlessDevice.h"
#include "SceneTestSupport.h"

#include "velmora/render3d/IrrCameraObject.h"
#include "velmora/render3d/IrrScene.h"

#include "platform/gui/Input.h"
#include "platform/gui/WinUser.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/IVideoDriver.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using namespace qelv_3d_render;
using irr::core::vector3df;
using render3dtest::PointValues;
using render3dtest::TestSubject;

constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

// The view direction for a pitch and heading in degrees, worked out by hand: positive pitch looks
// down, heading turns from north (+Z) towards east (+X).
vector3df ExpectedDirection(float pitch, float heading)
{
  // Pitch 0 with heading 90 gives (1, 0, 0), due east. Pitch 30 with heading 0 gives (0, -0.5,
  // 0.866): the minus sign on Y is what makes a positive pitch look down, and the cosine of the
  // pitch shortens the plan part so the vector keeps length 1.
  const float p = pitch * kDegree, h = heading * kDegree;
  return {std::sin(h) * std::cos(p), -std::sin(p), std::cos(h) * std::cos(p)};
}

void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-4f)
{
  // Comparing axis by axis lets a failure show which axis is off. The tolerance covers the
  // rounding of single-precision sines, cosines and sums.
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

class CameraTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so no camera is made on a scene
  // that did not start.
  void SetUp() override { ASSERT_TRUE(scene.Init(dev.Device())); }
  void TearDown() override
  {
    // The scene goes down while the device is still alive. The input state belongs to the process
    // rather than to the fixture, so a key or button left held would carry over into the next
    // test.
    scene.Shutdown();
    platform::gui::ResetInputState();
  }

  // The camera keeps company with the fixture's scene, so it must not outlive it: a camera held in
  // the test body is destroyed before TearDown shuts the scene down. Any type other than fixed or
  // focus gives the free camera.
  std::unique_ptr<IrrCameraObject> Make(int type)
  {
    switch (type) {
    case kFixedCameraType:
      return std::make_unique<IrrFixedCameraObject>(&scene);
    case kFocusCameraType:
      return std::make_unique<IrrFocusCameraObject>(&scene);
    default:
      return std::make_unique<IrrFreeCameraObject>(&scene);
    }
  }

  // Members are destroyed in reverse order, so declaring the device first makes it outlast the
  // scene that uses it.
  render3dtest::HeadlessDevice dev{320, 240};
  render3dtest::ProgramFolder folder{render3dtest::ArchiveFolder()};
  IrrScene scene;
};

TEST_F(CameraTest, DirectionTurnsAboutXByPitchThenAboutYByHeading)
{
  // The cases take each angle alone, then both together, a heading past half a turn, a negative
  // heading and the steepest pitch allowed.
  const struct {
    float pitch, heading;
  } cases[] = {{0, 0}, {0, 90}, {30, 0}, {-45, 0}, {10, 20}, {-80, 200}, {89.5f, -135}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " heading " << c.heading);
    ExpectNear(IrrCameraObject::Direction(c.pitch, c.heading), ExpectedDirection(c.pitch, c.heading));
  }
}

TEST_F(CameraTest, PitchStopsAtItsLimitsAndYawWrapsKeepingItsSign)
{
  // Pitch is clamped: 60 + 60 = 120 stops at 89.5. Yaw drops whole turns but keeps its sign: 350 +
  // 20 = 370 becomes 10, -350 - 20 = -370 becomes -10, and 300 - 420 stays -120 instead of turning
  // into 240.
  const struct {
    float pitch1, yaw1, pitch2, yaw2; // two drags
    float pitch, yaw;                 // after both
  } cases[] = {
      {60, 0, 60, 0, 89.5f, 0},   {-60, 0, -60, 0, -89.5f, 0}, {89.5f, 0, 0.25f, 0, 89.5f, 0},
      {0, 350, 0, 20, 0, 10},     {0, -350, 0, -20, 0, -10},   {0, 359, 0, 0.5f, 0, 359.5f},
      {0, 300, 0, -420, 0, -120}, {0, 720, 0, 0, 0, 0},        {10, 10, -20, -20, -10, -10},
  };
  for (int type : {kFixedCameraType, kFocusCameraType, kFreeCameraType}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << "camera " << type << " drags " << c.pitch1 << "/" << c.yaw1
                                        << " then " << c.pitch2 << "/" << c.yaw2);
      TestSubject subject(kBullDozerType, PointValues{});
      auto camera = Make(type);
      // The point cameras need a subject before they accept drags. The free camera refuses one and
      // turns without it, so the result is not checked here.
      camera->SetSubject(&subject);
      camera->Rotate(c.pitch1, c.yaw1);
      camera->Rotate(c.pitch2, c.yaw2);
      EXPECT_FLOAT_EQ(camera->Pitch(), c.pitch);
      EXPECT_NEAR(camera->Yaw(), c.yaw, 1e-4f);
      // Both bounds are strict: a drag of 720 has to end at 0, not at 360.
      EXPECT_GT(camera->Yaw(), -360.0f);
      EXPECT_LT(camera->Yaw(), 360.0f);
    }
  }
}

// The fixed camera stands on the point and looks out; the focus camera stands behind the point
// on the line of sight and looks at it. Both turn with the point's heading.
TEST_F(CameraTest, PointCamerasPlaceTheNodeFromThePointHeadingAndExtents)
{
  // The fields are position, heading, near extent, far extent and number of zoom steps. The near
  // extent sets the distance and the narrowest view, the far extent the widest.
  const PointValues machine{{10, 2, -5}, 30, 3.0f, 60.0f, 10}; // a model 3 high
  const PointValues ground{{-4, 1, 7}, 0, 2.0f, 40.0f, 10};    // the ground's focal point
  const struct {
    int type;
    PointValues point;
    float reach;
  } cases[] = {{kFixedCameraType, machine, 30},
               {kFocusCameraType, machine, 15},
               {kFixedCameraType, ground, 30},
               {kFocusCameraType, ground, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "camera " << c.type << " near " << c.point.nearExtent);
    TestSubject subject(kBullDozerType, c.point);
    auto camera = Make(c.type);
    ASSERT_TRUE(camera->SetSubject(&subject));
    EXPECT_EQ(camera->GetSubject(), &subject);
    // The drag comes before the frame because the node is placed in Animate.
    camera->Rotate(12, -40);
    camera->Animate(0.04f);

    // For the machine this is 3 * 0.5 * 30 = 45 for the fixed camera and 3 * 0.5 * 15 = 22.5 for
    // the focus camera; for the ground it is 30 and 15.
    const float distance = c.point.nearExtent * 0.5f * c.reach;
    // The camera's yaw is added to the point's heading: for the machine 30 - 40 looks along -10
    // degrees.
    const vector3df offset = ExpectedDirection(12, c.point.heading - 40) * distance;
    const vector3df at = c.point.position;
    if (c.type == kFixedCameraType) {
      ExpectNear(camera->Node()->getPosition(), at);
      ExpectNear(camera->Node()->getTarget(), at + offset);
      EXPECT_FLOAT_EQ(camera->Node()->getNearValue(), 0.1f);
    } else {
      ExpectNear(camera->Node()->getPosition(), at - offset);
      ExpectNear(camera->Node()->getTarget(), at);
    }
    EXPECT_FLOAT_EQ(camera->Node()->getFarValue(), 500.0f);
    // For the machine under the fixed camera the widest view is 2 * atan(15 / 30), about 53.1
    // degrees, and the narrowest 2 * atan(0.75 / 30), about 2.9. Step 0 then shows about 48.1.
    const float maxFov = 2 * std::atan2(c.point.farExtent * 0.25f, c.reach);
    const float minFov = 2 * std::atan2(c.point.nearExtent * 0.25f, c.reach);
    // Step 0 already shows a tenth less than the widest view.
    EXPECT_NEAR(camera->Node()->getFOV(), maxFov - (maxFov - minFov) / 10, 1e-5f);
  }
}

TEST_F(CameraTest, ZoomStaysWithinThePointsSteps)
{
  const struct {
    // With 10 steps the valid range is 0 to 9, so 25 ends at 9 and -3 at 0. Successive zooms add
    // up within it: 9 - 2 + 1 = 8.
    int zooms[3];
    int step;
  } cases[] = {{{1, 0, 0}, 1},  {{25, 0, 0}, 9}, {{-3, 0, 0}, 0},
               {{9, -2, 1}, 8}, {{5, 0, 0}, 5},  {{9, 9, -100}, 0}};
  const PointValues point{{0, 0, 0}, 0, 2.0f, 40.0f, 10};
  for (int type : {kFixedCameraType, kFocusCameraType}) {
    const float reach = type == kFixedCameraType ? 30.0f : 15.0f;
    // These are a quarter of the far extent, 40 / 4 = 10, and a quarter of the near extent, 2 / 4
    // = 0.5, seen from the camera's reach.
    const float maxFov = 2 * std::atan2(10.0f, reach), minFov = 2 * std::atan2(0.5f, reach);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << "camera " << type << " zooms " << c.zooms[0] << "," << c.zooms[1] << "," << c.zooms[2]);
      TestSubject subject(kBullDozerType, point);
      auto camera = Make(type);
      ASSERT_TRUE(camera->SetSubject(&subject));
      camera->Animate(0);
      for (int z : c.zooms)
        camera->Zoom(z);
      camera->Animate(0);
      // The two point cameras are separate instances of one template, so the step is read through
      // whichever cast succeeds; for the focus camera the first one gives null.
      auto* pointCamera = dynamic_cast<IrrPointCameraObject<IFixable::FixedPoint>*>(camera.get());
      const int step =
          pointCamera ? pointCamera->ZoomStep()
                      : dynamic_cast<IrrPointCameraObject<IFocusable::FocalPoint>*>(camera.get())->ZoomStep();
      EXPECT_EQ(step, c.step);
      // Step n takes n + 1 tenths off the range, so step 9 takes off all ten and lands on the
      // narrowest view.
      EXPECT_NEAR(camera->Node()->getFOV(), maxFov - (maxFov - minFov) / 10 * (c.step + 1), 1e-5f);
    }
  }
  // The last step shows exactly the narrowest view.
  TestSubject subject(kBullDozerType, point);
  IrrFixedCameraObject fixed(&scene);
  ASSERT_TRUE(fixed.SetSubject(&subject));
  // This zoom comes before the first frame, unlike those in the loop, and still counts when that
  // frame is drawn.
  fixed.Zoom(9);
  fixed.Animate(0);
  EXPECT_NEAR(fixed.Node()->getFOV(), 2 * std::atan2(0.5f, 30.0f), 1e-6f);
}

TEST_F(CameraTest, CamerasWithoutAPointIgnoreDragsAndZooms)
{
  for (int type : {kFixedCameraType, kFocusCameraType}) {
    SCOPED_TRACE(type);
    auto camera = Make(type);
    // A first frame settles the node, so a difference after the second one could come only from
    // the drag or the zoom.
    camera->Animate(0);
    const float fov = camera->Node()->getFOV();
    const vector3df position = camera->Node()->getPosition();
    camera->Rotate(30, 40);
    camera->Zoom(3);
    camera->Animate(0);
    EXPECT_EQ(camera->Pitch(), 0.0f);
    EXPECT_EQ(camera->Yaw(), 0.0f);
    EXPECT_EQ(camera->Node()->getFOV(), fov);
    ExpectNear(camera->Node()->getPosition(), position);
    EXPECT_EQ(camera->GetSubject(), nullptr);
  }
}

TEST_F(CameraTest, SubjectWithoutTheFacetIsRefusedAndLeavesNoSubject)
{
  TestSubject both(kBullDozerType, PointValues{});
  // The two flags say whether the subject offers a fixed point and a focal point. A camera cares
  // only about its own kind: the fixed camera still takes a subject without a focal point.
  TestSubject noFixable(kBullDozerType, PointValues{}, false, true);
  TestSubject noFocusable(kBullDozerType, PointValues{}, true, false);
  const struct {
    int type;
    IrrObject* object;
    bool taken;
  } cases[] = {{kFixedCameraType, &noFixable, false},   {kFixedCameraType, &noFocusable, true},
               {kFocusCameraType, &noFocusable, false}, {kFocusCameraType, &noFixable, true},
               {kFixedCameraType, nullptr, false},      {kFocusCameraType, nullptr, false},
               {kFreeCameraType, &both, false}};
  for (const auto& c : cases) {
    // The loop variable must stay a reference, since its address minus the array's start gives the
    // case number.
    SCOPED_TRACE(::testing::Message() << "camera " << c.type << " case " << (&c - cases));
    auto camera = Make(c.type);
    // A previous subject is let go even when the new one is refused.
    if (c.type != kFreeCameraType) {
      ASSERT_TRUE(camera->SetSubject(&both));
    }
    EXPECT_EQ(camera->SetSubject(c.object), c.taken);
    EXPECT_EQ(camera->GetSubject(), c.taken ? c.object : nullptr);
  }
}

TEST_F(CameraTest, FreeCameraKeepsItsFieldOfViewAndIgnoresZoom)
{
  IrrFreeCameraObject camera(&scene);
  camera.Zoom(3);
  camera.Animate(0.1f);
  // This is pi / 3, or 60 degrees, in radians.
  EXPECT_FLOAT_EQ(camera.Node()->getFOV(), 1.0471976f);
}

// The movement keys count only while the primary mouse button is held (the right one when the
// buttons are swapped); each moves 15 units a second along the camera's own axes.
TEST_F(CameraTest, FreeCameraMovesOnlyWhileThePrimaryButtonIsHeld)
{
  using platform::gui::MouseEvent;
  const vector3df forward = ExpectedDirection(20, 30);
  // In the engine's left-handed axes, up x forward points right: with forward (0, 0, 1) it gives
  // (1, 0, 0). It is normalized because a pitched forward is not at right angles to the vertical,
  // which leaves a length of cos 20, about 0.94.
  const vector3df right = vector3df(0, 1, 0).crossProduct(forward).normalize();
  // This is the camera's own up, tilted with the pitch, not the world's vertical.
  const vector3df up = forward.crossProduct(right).normalize();
  const struct {
    // The cases without movement cover no button, no key, a key that is not bound, and the button
    // that is not primary under the current swap setting.
    MouseEvent button; // LeftUp: none held
    int key;           // 0: none
    vector3df along;   // the unit movement expected
    bool swapped = false;
  } cases[] = {
      {MouseEvent::LeftDown, 'E', forward}, {MouseEvent::LeftDown, 'D', -forward},
      {MouseEvent::LeftDown, 'A', -right},  {MouseEvent::LeftDown, 'F', right},
      {MouseEvent::LeftDown, VK_SPACE, up}, {MouseEvent::LeftDown, 'S', -up},
      {MouseEvent::LeftUp, 'E', {}},        {MouseEvent::LeftDown, 0, {}},
      {MouseEvent::RightDown, 'E', {}},     {MouseEvent::LeftDown, 'W', {}},
      {MouseEvent::RightDown, 'E', forward, true}, {MouseEvent::LeftDown, 'E', {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
    // Otherwise the button and key injected by the case before would still be held.
    platform::gui::ResetInputState();
    ::SwapMouseButton(c.swapped ? TRUE : FALSE);
    IrrFreeCameraObject camera(&scene);
    camera.Node()->setPosition({3, 4, 5});
    camera.Rotate(20, 30);
    camera.Animate(0); // takes the node's position as its own
    if (c.button != MouseEvent::LeftUp)
      platform::gui::InjectMouse(5, 5, c.button);
    if (c.key)
      platform::gui::InjectKey(c.key, true);
    camera.Animate(0.5f);
    // Half a second at 15 units a second moves 7.5 units.
    ExpectNear(camera.Position(), vector3df(3, 4, 5) + c.along * 7.5f);
    ExpectNear(camera.Node()->getPosition(), camera.Position());
    // The target travels with the camera, 10 units ahead, so moving does not turn the view.
    ExpectNear(camera.Node()->getTarget(), camera.Position() + forward * 10.0f);
  }
  platform::gui::ResetInputState();
}

TEST_F(CameraTest, AspectRatioFollowsASizeChangeAtTheNextFrame)
{
  IrrFreeCameraObject camera(&scene);
  // A new camera starts with its aspect ratio pending, and the first frame settles it.
  EXPECT_TRUE(camera.AspectPending());
  camera.Animate(0);
  EXPECT_FALSE(camera.AspectPending());
  EXPECT_FLOAT_EQ(camera.Node()->getAspectRatio(), 320.0f / 240.0f);

  dev.Driver()->OnResize(irr::core::dimension2du(480, 160));
  // This only marks the ratio as pending. The node keeps 320 / 240 = 1.33 until the next Animate
  // reads the new size and sets 480 / 160 = 3.
  camera.UpdateAspect(false);
  EXPECT_TRUE(camera.AspectPending());
  EXPECT_FLOAT_EQ(camera.Node()->getAspectRatio(), 320.0f / 240.0f);
  camera.Animate(0);
  EXPECT_FALSE(camera.AspectPending());
  EXPECT_FLOAT_EQ(camera.Node()->getAspectRatio(), 480.0f / 160.0f);
}

// A new subject recomputes the fixed camera's distance and fields of view at the next frame only.
TEST_F(CameraTest, NewSubjectTakesItsExtentsAtTheNextFrame)
{
  // The distance scale is half the near extent: 2 / 2 = 1 for the small subject and 6 / 2 = 3 for
  // the tall one.
  TestSubject small(kBullDozerType, PointValues{{0, 0, 0}, 0, 2.0f, 40.0f, 10});
  TestSubject tall(kBullDozerType, PointValues{{0, 0, 0}, 0, 6.0f, 120.0f, 10});
  IrrFixedCameraObject camera(&scene);
  ASSERT_TRUE(camera.SetSubject(&small));
  camera.Animate(0);
  EXPECT_FLOAT_EQ(camera.DistanceScale(), 1.0f);
  ASSERT_TRUE(camera.SetSubject(&tall));
  // Taking a subject marks the camera as pending too, while the old scale stays in use until the
  // frame.
  EXPECT_TRUE(camera.AspectPending());
  EXPECT_FLOAT_EQ(camera.DistanceScale(), 1.0f);
  camera.Animate(0);
  EXPECT_FLOAT_EQ(camera.DistanceScale(), 3.0f);
  // A quarter of 120 is 30, which at a reach of 30 gives a view of 90 degrees; a quarter of 6
  // gives the 1.5 below.
  EXPECT_FLOAT_EQ(camera.MaxFov(), 2 * std::atan2(30.0f, 30.0f));
  EXPECT_FLOAT_EQ(camera.MinFov(), 2 * std::atan2(1.5f, 30.0f));
}

} // namespace
