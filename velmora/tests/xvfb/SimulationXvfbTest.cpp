// The 3D simulation view from the running program on a private X server (Xvfb): a TIN file's
// TIN > "View 3D simulation" opens the view, whose frames the program copies into the window:
// the sky in its textures' colours above the sand-coloured terrain, with the bulldozer on it;
// maximised by a double click on its caption, its frames fill the area of the plan's window.
#include "tessam/GeoTIN.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "velmora/tests/xvfb/ScenePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kBackground = RGB(0, 0, 96);

using xvfbscene::IsDozer;
using xvfbscene::IsSand;
using xvfbscene::IsSky;

// The count and mean row of the pixels of a kind.
struct Pixels {
  int count = 0;
  double meanRow = 0;
};
template <class Test> Pixels Of(const xgrab::Picture& p, Test test)
{
  Pixels r;
  double rows = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (test(p.At(x, y))) {
        ++r.count;
        rows += y;
      }
  r.meanRow = r.count ? rows / r.count : 0;
  return r;
}

class SimulationOnX : public xvfbprogram::ProgramOnX {
protected:
  // The box of the 3D view's picture: its sky, terrain and machine pixels.
  static xvfbprogram::Box PictureBox(const xgrab::Picture& p)
  {
    xvfbprogram::Box b;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const std::uint32_t c = p.At(x, y);
        if (IsSky(c) || IsSand(c) || IsDozer(c)) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x);
          b.bottom = std::max(b.bottom, y);
        }
      }
    return b;
  }
  void SetUp() override
  {
    xvfbprogram::ProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // The 3D content archive beside the program, as installed.
    std::error_code error;
    fs::copy_file(VELMORA_RENDER3D_ARCHIVE, m_work / "bin" / "3dRender.dat", error);
    ASSERT_FALSE(error) << error.message();
  }
};

} // namespace

TEST_F(SimulationOnX, TheTinsViewShowsTheSkyAboveTheTerrainWithTheBulldozer)
{
  // A level square of 40 m at 10 m (points east, north, elevation).
  const fs::path file = m_work / "ground.tn3";
  {
    CGeoTIN tin;
    const double corners[] = {1980, 4980, 10, 1980, 5020, 10, 2020, 5020, 10, 2020, 4980, 10};
    const int triangles[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(tin.SetBasicTINData(corners, 4, triangles, 2, nullptr));
    ASSERT_TRUE(tin.Write(file.wstring().c_str(), nullptr));
  }
  xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
  ASSERT_TRUE(registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(
      registry.Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD, kBackground));
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_GT(Settled().width, 0);
  const xgrab::Picture plan = Settled();
  EXPECT_LT(Of(plan, IsSky).count, 1000) << "sky colours before the view opened";
  const xvfbprogram::Box planClient = xvfbprogram::ColourBox(plan, xvfbprogram::ScreenColour(kBackground));
  ASSERT_FALSE(planClient.Empty()) << "the plan did not show on its background";

  // TIN > "View 3D simulation", the menu's first item.
  ASSERT_TRUE(OpenMenu("alt+t")) << "the TIN menu did not open";
  Keys("Down");
  Settled();
  Keys("Return");
  const xgrab::Picture shown = ScreenOnce([&](const xgrab::Picture& p) {
    return Of(p, IsSky).count > 5000 && Of(p, IsSand).count > 5000 && Of(p, IsDozer).count > 100;
  });
  if (shown.width == 0)
    xvfbprogram::WritePpm(Settled(), m_work / "no-3d-view.ppm");
  ASSERT_GT(shown.width, 0) << "no 3D view with sky, terrain and bulldozer: \"" << ActiveCaption() << "\"";
  const Pixels sky = Of(shown, IsSky), sand = Of(shown, IsSand), dozer = Of(shown, IsDozer);
  EXPECT_LT(sky.meanRow, sand.meanRow) << "the sky lies above the terrain";
  EXPECT_GT(dozer.meanRow, sky.meanRow);
  // Maximised by a double click on its caption (just above its picture), the view's frames fill
  // the area the plan's window had.
  const xvfbprogram::Box opened = PictureBox(shown);
  const testsupport::XServer::Origin origin = m_xvfb->ScreenWindowOrigin();
  ASSERT_TRUE(m_xvfb->XDo("mousemove " + std::to_string(origin.x + opened.left + 60) + " " +
                          std::to_string(origin.y + opened.top - 8) + " click --repeat 2 --delay 60 1"));
  const xgrab::Picture maximised = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box b = PictureBox(p);
    return b.right - b.left >= (planClient.right - planClient.left) * 95 / 100 &&
           b.bottom - b.top >= (planClient.bottom - planClient.top) * 95 / 100;
  });
  if (maximised.width == 0)
    xvfbprogram::WritePpm(Settled(), m_work / "not-maximised.ppm");
  ASSERT_GT(maximised.width, 0) << "the view did not fill the plan's area once maximised";
  EXPECT_LT(Of(maximised, IsSky).meanRow, Of(maximised, IsSand).meanRow);

  // Keys in the view never reach the accelerators (Ctrl+F4 leaves it open); the menus do, and
  // the program ends cleanly with the view open.
  Keys("ctrl+F4");
  EXPECT_GT(Of(Settled(), IsSky).count, 5000) << "an accelerator reached the frame";
  ExitProgram(program);
}
