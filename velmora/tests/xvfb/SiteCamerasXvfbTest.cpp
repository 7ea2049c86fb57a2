// The running program on a private X server against the scripted site server, which lists one
// camera served on loopback by the camera peer: the project's Tarvello3D menu's "Site cameras"
// lists it, and choosing it opens the camera's window, which shows the camera's frame colour
// from its Motion-JPEG stream; a click on the video and the PTZ panel's buttons steer the camera,
// and the Stream page's snapshot holds the frame's bytes.
#include "testsupport/WaitFor.h"
#include "testsupport/XScreenGrab.h"
#include "velmora/tests/support/CameraTestServer.h"
#include "velmora/tests/xvfb/SiteProgramOnX.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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
    return static_cast<std::size_t>(std::count_if(picture.pixels.begin(), picture.pixels.end(), IsFrameColour));
  }
  // Whether the program's screen shows the camera's video (a good part of a camera window's
  // video area in the frame's colour) within `timeout`.
  bool ScreenShowsFrame(std::chrono::milliseconds timeout)
  {
    return testsupport::WaitFor(
        [&] { return FramePixels(xgrab::GrabNamedWindow(m_display, "Velmora")) > 20000u; }, timeout,
        std::chrono::milliseconds(20));
  }

  // Tarvello3D > Site cameras (after the connection, the export item and a separator) > its one
  // camera, once the program offers it (the site's camera list comes after the connection; the
  // program tells its log the cameras it offers). A menu key lost on a loaded machine is pressed
  // again.
  bool OpenCameraWindow()
  {
    if (!WaitForLog([](const std::string& log) { return xvfbsite::LastIn(log, "cameras: ") == kCameraListed; }))
      return false;
    return xvfbprogram::PressUntil(
        [&] {
          Keys("Escape Escape alt+d");
          Settled();
          Keys("Down Down Down Right Down Return");
        },
        [&] { return ScreenShowsFrame(10s); });
  }

  // Where the video is on the program's screen: the rows mostly in the frame's colour.
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
  };
  static Area VideoArea(const xgrab::Picture& picture)
  {
    int left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
      int first = -1, last = -1, count = 0;
      for (int x = 0; x < picture.width; ++x)
        if (IsFrameColour(picture.At(x, y))) {
          if (first < 0)
            first = x;
          last = x;
          ++count;
        }
      if (count < 100)
        continue;
      left = std::min(left, first);
      right = std::max(right, last);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    return right < 0 ? Area{} : Area{left, top, right - left + 1, bottom - top + 1};
  }
  static bool IsFrameColour(std::uint32_t c)
  {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return std::abs(r - 200) <= 12 && std::abs(g - 40) <= 12 && std::abs(b - 30) <= 12;
  }
  // Clicks the program's screen point and returns the steering request the camera got for it
  // (empty when none came).
  std::string ClickedPath(int x, int y)
  {
    const std::size_t before = m_camera.Paths().size();
    m_xvfb->ClickAt(m_xvfb->ScreenWindowOrigin(), x, y);
    if (!testsupport::WaitFor([&] { return m_camera.Paths().size() > before; }, 10s, 20ms))
      return {};
    return m_camera.Paths()[before];
  }
  // The snapshots written in the user's picture folder (not a temporary still being written).
  std::vector<std::filesystem::path> Snapshots() const
  {
    std::vector<std::filesystem::path> out;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(m_folder.Root() / "home" / "Pictures" / "Halvex", error))
      if (entry.path().extension() == ".jpg")
        out.push_back(entry.path());
    return out;
  }
  static std::string Slurp(const std::filesystem::path& path)
  {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static constexpr const char* kCameraListed = "cameras: 5 \"Gate north\"";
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
  ASSERT_TRUE(OpenCameraWindow()) << "the camera's window did not show the camera's frame\n"
      << Log();
  const std::vector<std::string> paths = m_camera.Paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "camera-cgi/mjpg/video.cgi"), paths.end());
}

TEST_F(CamerasOnX, TheCamerasWindowSteersTheCameraAndSavesItsFrame)
{
  m_camera.SetFrameColour(200, 40, 30, 64, 48);
  // The window reads the zoom when it opens: 4999 is level 49, one step in 59, out again 49.
  m_camera.SetPosition("zoom", "4999");
  m_server.SetCamera(5, "Gate north", 0, "127.0.0.1:" + std::to_string(m_camera.Port()));
  ASSERT_TRUE(StartConnected()) << "the program did not connect to the site\n" << Log();
  Settled();
  ASSERT_TRUE(OpenCameraWindow()) << "the camera's window did not show the camera's frame\n" << Log();
  const Area video = VideoArea(xgrab::GrabNamedWindow(m_display, "Velmora"));
  ASSERT_GT(video.width, 100);
  ASSERT_GT(video.height, 100);

  // A click on the video centres the camera on the clicked point of the video's size.
  EXPECT_EQ(ClickedPath(video.x + 100, video.y + 80),
            "camera-cgi/com/ptz.cgi?center=100,80&imagewidth=" + std::to_string(video.width) +
                "&imageheight=" + std::to_string(video.height));

  // The column beside the video, as the window lays it out at its first size on this screen:
  // each control's middle from the video's top right corner.
  const int right = video.x + video.width - 1, top = video.y;
  struct Button {
    const char* name;
    int dx, dy;
    const char* path;
  };
  const Button buttons[] = {
      {"Left", 90, 224, "move=left"}, {"Right", 143, 224, "move=right"}, {"Up", 90, 257, "move=up"},
      {"Down", 144, 257, "move=down"}, {"In", 89, 290, "zoom=5899"},     {"Out", 144, 290, "zoom=4900"},
  };
  for (const Button& b : buttons)
    EXPECT_EQ(ClickedPath(right + b.dx, top + b.dy), std::string("camera-cgi/com/ptz.cgi?") + b.path) << b.name;

  // The page selector's third page, Stream, then its Save Image: the frame's bytes in the
  // user's picture folder, named after the camera.
  // The X server hands the program the keys after the click that drops the list down. A click
  // the program takes while the list is still down only closes the list, so Save Image is clicked
  // again every 300 ms until a snapshot is there (each one written is the frame).
  m_xvfb->ClickAt(m_xvfb->ScreenWindowOrigin(), right + 89, top - 8);
  XDo("key --delay 50 Down Down Return");
  ASSERT_TRUE(xvfbsite::RepeatUntil([&] { m_xvfb->ClickAt(m_xvfb->ScreenWindowOrigin(), right + 122, top + 102); },
                                    [&] { return !Snapshots().empty(); }))
      << "no snapshot was saved\n"
      << Log();
  const auto files = Snapshots();
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    EXPECT_EQ(file.filename().string().rfind("Gate north--", 0), 0u) << file;
    EXPECT_EQ(Slurp(file), m_camera.FrameJpeg()) << file;
  }
}
