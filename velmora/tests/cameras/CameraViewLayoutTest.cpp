#include "velmora/cameras/CameraViewLayout.h"
#include "velmora/cameras/CameraManager.h"
#include "velmora/tests/support/CameraTestServer.h"

#include <gtest/gtest.h>

using velmora::cameras::CameraManager;
using velmora::cameras::CameraViewPlaces;
using velmora::cameras::LayOutCameraView;
using velmora::cameras::LayoutColumn;
using velmora::cameras::LayoutRect;
using velmora::cameras::LayoutSize;
using velmora::cameras::MinimumClientSize;
using velmora::cameras::VideoAspect;

namespace {

const LayoutColumn kColumn{{200, 150}, {180, 120}, {75, 23}};

} // namespace

TEST(CameraViewLayout, TheSmallestWindowHoldsTheColumnBesideItsVideo)
{
  struct Case {
    float aspect;
    LayoutSize minimum;
  };
  const Case cases[] = {{4.0f / 3.0f, {619, 313}}, {704.0f / 576.0f, {585, 313}}, {1.0f, {518, 313}}};
  for (const Case& c : cases)
    EXPECT_EQ(MinimumClientSize(kColumn, c.aspect), c.minimum) << c.aspect;
}

TEST(CameraViewLayout, TheVideoKeepsItsAspectInTheSpaceLeft)
{
  struct Case {
    LayoutSize client;
    float aspect;
    LayoutRect video;
  };
  const Case cases[] = {
      {{800, 600}, 4.0f / 3.0f, {5, 81, 585, 438}},   // narrow: as wide as the space, centred up and down
      {{1200, 500}, 4.0f / 3.0f, {171, 5, 653, 490}}, // wide: as high as the space, centred across
      {{619, 313}, 4.0f / 3.0f, {5, 5, 404, 303}},    // the smallest window
      {{800, 600}, 704.0f / 576.0f, {5, 61, 585, 478}},
  };
  for (const Case& c : cases) {
    const CameraViewPlaces places = LayOutCameraView(c.client, kColumn, c.aspect);
    EXPECT_EQ(places.video, c.video) << c.client.width << "x" << c.client.height;
    EXPECT_EQ(places.selector, (LayoutRect{c.client.width - 205, 5, 200, 150}));
    EXPECT_EQ(places.ptz, (LayoutRect{c.client.width - 185, 160, 180, 120}));
    EXPECT_EQ(places.closeButton, (LayoutRect{c.client.width - 80, c.client.height - 28, 75, 23}));
  }
}

TEST(CameraViewLayout, TheAspectComesFromTheCamerasImageSize)
{
  velmora::testsupport::CameraTestServer server;
  CameraManager manager;
  ASSERT_TRUE(manager.AddOrUpdateCamera(1, 1, L"Gate", 0x7F000001, server.Port()));
  auto& camera = *manager.FindCamera(1);
  EXPECT_FLOAT_EQ(VideoAspect(camera), 704.0f / 576.0f) << "4CIF of a PAL camera";
  server.SetParameter("Image.I0.Appearance.Resolution", "unknown");
  EXPECT_FLOAT_EQ(VideoAspect(camera), 4.0f / 3.0f);
  server.SetParameter("Image.I0.Appearance.Resolution", "QCIF");
  camera.SetMode(1);
  EXPECT_FLOAT_EQ(VideoAspect(camera), 4.0f / 3.0f) << "queued: nothing read";
}
