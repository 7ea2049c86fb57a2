// The tests' engine device itself: it draws, its frames read back at the size it was made with,
// and it leaves the process's signal handlers as they were.
#include "HeadlessDevice.h"

#include <irrlicht/ISceneManager.h>
#include <irrlicht/IMeshSceneNode.h>
#include <irrlicht/ICameraSceneNode.h>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using render3dtest::HeadlessDevice;
using render3dtest::Rgb;

void Mark(int) {}

TEST(HeadlessDevice, DrawsAFrameThatReadsBackAtItsSize)
{
  HeadlessDevice device(333, 211);
  auto* scene = device.Device()->getSceneManager();
  auto* cube = scene->addCubeSceneNode(10.0f);
  cube->setMaterialFlag(irr::video::EMF_LIGHTING, false);
  scene->addCameraSceneNode(nullptr, {0, 0, -30}, {0, 0, 0});
  device.Driver()->beginScene(true, true, irr::video::SColor(255, 10, 20, 200));
  scene->drawAll();
  device.Driver()->endScene();

  irr::video::IImage* frame = device.Grab();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getDimension(), irr::core::dimension2du(333, 211));
  EXPECT_EQ(Rgb(frame, 2, 2), 0x0A14C8u) << device.Keep(frame, "frame");
  // An unlit cube's faces are white (the vertices' colour) where it covers the centre.
  EXPECT_EQ(Rgb(frame, 166, 105), 0xFFFFFFu) << device.Keep(frame, "frame");
  frame->drop();
}

TEST(HeadlessDevice, KeepsTheProcessSignalHandlers)
{
  struct sigaction mine = {};
  mine.sa_handler = Mark;
  struct sigaction before[3];
  const int signals[3] = {SIGINT, SIGTERM, SIGABRT};
  for (int i = 0; i < 3; ++i)
    sigaction(signals[i], &mine, &before[i]);
  {
    HeadlessDevice device;
    struct sigaction now = {};
    for (int s : signals) {
      sigaction(s, nullptr, &now);
      EXPECT_EQ(now.sa_handler, &Mark) << "signal " << s << " while the device lives";
    }
  }
  struct sigaction after = {};
  for (int i = 0; i < 3; ++i) {
    sigaction(signals[i], nullptr, &after);
    EXPECT_EQ(after.sa_handler, &Mark) << "signal " << signals[i] << " after the device";
    sigaction(signals[i], &before[i], nullptr);
  }
}

} // namespace
