// The running program on a private X server against the scripted site server, which lists one
// camera served on loopback by the camera peer: the project's Tarvello3D menu's "Site cameras"
// lists it, and choosing it opens the camera's window, which shows the camera's frame colour
// from its Motion-JPEG stream.
#include "testsupport/WaitFor.h"
#include "testsupport/XScreenGrab.h"
#include "velmora/tests/support/CameraTestServer.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class CamerasOnX : public xvfbsite::SiteProgramOnX {
protected:
  CamerasOnX() : SiteProgramOnX("cameras.qj3", L"cameras") {}

  // The pixels of a picture near the camera's frame colour.
  static std::size_t FramePixels(const xgrab::Picture& picture)
  {
    return static_cast<std::size_t>(std::count_if(picture.pixels.begin(), picture.pixels.end(), [](std::uint32_t c) {
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      return std::abs(r - 200) <= 12 && std::abs(g - 40) <= 12 && std::abs(b - 30) <= 12;
    }));
  }
  // Whether the program's screen shows the camera's video (a good part of a camera window's
  // video area in the frame's colour) within `timeout`.
  bool ScreenShowsFrame(std::chrono::milliseconds timeout)
  {
    return testsupport::WaitFor(
        [&] { return FramePixels(xgrab::GrabNamedWindow(m_display, "Velmora")) > 20000u; }, timeout,
        std::chrono::milliseconds(20));
  }

  velmora::testsupport::CameraTestServer m_camera;
};

} // namespace

TEST_F(CamerasOnX, TheSiteCamerasMenuOpensTheCamerasWindowShowingItsVideo)
{
  m_camera.SetFrameColour(200, 40, 30, 64, 48);
  m_server.SetCamera(5, "Gate north", 0, "127.0.0.1:" + std::to_string(m_camera.Port()));
  ASSERT_TRUE(StartConnected()) << "the program did not connect to the site\n" << Log();
  const xgrab::Picture before = Settled();
  ASSERT_GT(before.width, 0);
  EXPECT_LT(FramePixels(before), 1000u) << "the frame colour is on the screen before any camera window";
  // Tarvello3D > Site cameras (after the connection, the export item and a separator) > its one
  // camera; the site's camera list may come after the connection, so the menu is opened again.
  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] {
        Keys("Escape Escape alt+d");
        Settled();
        Keys("Down Down Down Right Down Return");
      },
      [&] { return ScreenShowsFrame(10s); }))
      << "the camera's window did not show the camera's frame\n"
      << Log();
  const std::vector<std::string> paths = m_camera.Paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "camera-cgi/mjpg/video.cgi"), paths.end());
}
