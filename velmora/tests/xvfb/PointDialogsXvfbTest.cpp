// The running program on a private X server (Xvfb), started on a project with a TIN, one point and
// one polyline, driven with the keyboard: each transform, point and small TIN command opens its
// dialog from its menu (the dialog found by its caption), and TIN > Transform current TIN surface
// > "Translation in XYZ..." with (1, 2, 3) moves every vertex by exactly that in the saved file.
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoTIN.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The TIN's corners (north, east, elevation): two triangles over a 20 m square.
const std::vector<geo_nee> kCorners = {{100, 200, 10}, {120, 200, 11}, {120, 220, 12},
                                       {100, 200, 10}, {120, 220, 12}, {100, 220, 13}};

class PointDialogsOnX : public xvfbprogram::ProgramOnX {
protected:
  void WriteProject(const fs::path& file)
  {
    CQJ3File project;
    project.SetName(CString(L"site"));
    auto* tin = new CGeoTIN;
    geotin_Error error = geotin_NoError;
    ASSERT_TRUE(tin->CreateTriangles(2, kCorners.data(), nullptr, nullptr, &error, 0.0));
    tin->SetName(CString(L"Ground"));
    project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    const std::uint16_t layer = project.CreateNewLayer(CString(L"Survey"), 1, nullptr, nullptr);
    qj3_test::AddGridPoint(project, layer, 110, 210, 5, L"P1");
    qj3_test::AddPolyline(project, layer, {{105, 205, 1, 0}, {115, 215, 2, 0}});
    ASSERT_TRUE(project.Write(file.wstring().c_str(), nullptr) != 0);
  }
  std::unique_ptr<testsupport::ChildProcess> StartOn(const fs::path& file)
  {
    return std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), file.string()}, m_folder.Environment(m_display));
  }
  // The box of the pixels that differ between two pictures of one size.
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int Width() const { return right < left ? 0 : right - left + 1; }
    int Height() const { return bottom < top ? 0 : bottom - top + 1; }
  };
  // The box of the pixels that changed to the colour most of the changed pixels took: the face of
  // a dialog that came up (a caption that changed colour elsewhere is left out).
  static Box Changed(const xgrab::Picture& a, const xgrab::Picture& b)
  {
    std::map<std::uint32_t, std::size_t> counts;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
      if (a.pixels[i] != b.pixels[i])
        ++counts[b.pixels[i]];
    if (counts.empty())
      return {};
    const std::uint32_t face =
        std::max_element(counts.begin(), counts.end(), [](auto& x, auto& y) { return x.second < y.second; })->first;
    Box box;
    for (int y = 0; y < static_cast<int>(a.height); ++y)
      for (int x = 0; x < static_cast<int>(a.width); ++x) {
        const std::size_t i = std::size_t(y) * a.width + x;
        if (a.pixels[i] != b.pixels[i] && b.pixels[i] == face) {
          box.left = std::min(box.left, int(x)), box.right = std::max(box.right, int(x));
          box.top = std::min(box.top, int(y)), box.bottom = std::max(box.bottom, int(y));
        }
      }
    return box;
  }
  // Opens the menu with its Alt key once it shows, walks it and chooses the item.
  bool Choose(const std::string& menuKey, const std::string& walk)
  {
    const xgrab::Picture before = Settled();
    if (!xvfbprogram::PressUntil([&] { Keys(menuKey); },
                                 [&] {
                                   return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; },
                                                     15s)
                                              .width > 0;
                                 }))
      return false;
    Keys(walk + " Return");
    return Settled().width > 0;
  }
  // Opens the menu with its Alt key, walks it and chooses the item; gives the box the dialog
  // covers once the screen has settled with it (an empty box when nothing came up).
  Box Open(const std::string& menuKey, const std::string& walk, xgrab::Picture& before)
  {
    before = Settled();
    if (!xvfbprogram::PressUntil([&] { Keys(menuKey); },
                                 [&] {
                                   return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; },
                                                     15s)
                                              .width > 0;
                                 }))
      return {};
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    // The menu goes and the dialog comes: the screen differs from the one before the menu.
    const xgrab::Picture shown = ScreenOnce(
        [&](const xgrab::Picture& p) { return Difference(menu, p) > 100u && Difference(before, p) > 2000u; }, 30s);
    return shown.width ? Changed(before, shown) : Box{};
  }
  // The plan once it shows the frame TIN on the map background and satisfies `ready`, fitted to
  // the project in `file`; a zero scale (and the screen left beside the test's files) otherwise.
  template <class Ready>
  xvfbprogram::DrawnPlan PlanShowing(const fs::path& file, std::uint32_t background, std::uint32_t frame,
                                     double frameSide, Ready ready)
  {
    const xgrab::Picture shot = ScreenOnce([&](const xgrab::Picture& p) {
      const xvfbprogram::Box client = xvfbprogram::ColourBox(p, background);
      if (client.Empty() || client.right - client.left < 300 || xvfbprogram::ColourBox(p, frame).Empty())
        return false;
      return ready(xvfbprogram::FitPlan(p, background, frame, frameSide, file));
    });
    if (shot.width == 0) {
      xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "plan.ppm");
      return {};
    }
    return xvfbprogram::FitPlan(shot, background, frame, frameSide, file);
  }
  // Escape until the screen is back to the one before the dialog.
  bool Close(const xgrab::Picture& before)
  {
    return xvfbprogram::PressUntil([&] { Keys("Escape"); }, [&] {
      return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) < 50u; }, 15s).width > 0;
    });
  }
};

} // namespace

TEST_F(PointDialogsOnX, EachCommandOpensItsDialogAndTheTinTranslationIsSaved)
{
  const fs::path site = m_work / "site.qj3";
  WriteProject(site);
  auto program = StartOn(site);
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  // The plan view fully drawn before the first picture a dialog is told from.
  ASSERT_GT(Settled().width, 0);

  // Each command's dialog, known by the width its template gives on this screen (dialog units
  // of the dialog font: 150 the translation and the point dialogs, 171 the feet/metres
  // conversion, 186 the value dialogs); the caption named is the template's.
  const auto pixels = [](int units) { return units * 3 / 2 + units / 32 + 2; };
  const struct {
    unsigned id;
    const char* menu;
    const char* walk;
    const char* caption;
    int width; // dialog units
    const char* select; // the menu walk that selects what the command needs first, or null
  } commands[] = {
      {32976, "alt+t", "Down Down Down Down Down Down Right Down", "Adjust elevations", 186, nullptr},
      {32977, "alt+t", "Down Down Down Down Down Down Right Down Down", "Convert feet/meters", 171, nullptr},
      {32869, "alt+t", "Down Down Down Right Down", "Delete triangles", 186, nullptr},
      {32935, "alt+t", "Down Down Down Down Down Down Down", "Consolidate points", 186, nullptr},
      {32840, "alt+o", "Down Down Down Down Down Right Down", "Adjust elevations", 186, "Down Down"},
      {32841, "alt+o", "Down Down Down Down Down Right Down Down", "Convert feet/meters", 171, nullptr},
      {32842, "alt+o", "Down Down Down Down Down Right Down Down Down", "Translation", 150, nullptr},
      {32836, "alt+o", "Down Down Down Down Down Down", "Add/edit point", 150, nullptr},
      {32837, "alt+o", "Down Down Down Down Down Down Down", "Add/edit point", 150, nullptr},
      {33248, "alt+l", "Down Down Down Down Down Down Down Down Right Down", "Translation", 150,
       "Down Down Down Down Down Down Down Down Down Down Down Down"},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.caption);
    // Points > "Select all points" or Linework > "Select all linework" (which drops the points).
    if (c.select) {
      ASSERT_TRUE(Choose(c.menu, c.select)) << "the menu did not open";
    }
    xgrab::Picture before;
    const Box box = Open(c.menu, c.walk, before);
    if (box.Width() == 0)
      xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / ("no-dialog-" + std::to_string(c.id) + ".ppm"));
    ASSERT_GT(box.Width(), 0) << "no dialog came up";
    EXPECT_NEAR(box.Width(), pixels(c.width), 12) << "not the dialog of this command";
    ASSERT_TRUE(Close(before)) << "the dialog did not close";
  }

  // TIN > Transform current TIN surface > "Translation in XYZ..." with north 1, east 2, elevation 3
  // in the display unit.
  xgrab::Picture before;
  const Box box = Open("alt+t", "Down Down Down Down Down Down Right Down Down Down", before);
  ASSERT_NEAR(box.Width(), pixels(150), 12);
  XDo("type --delay 5 '1'");
  Keys("Tab");
  XDo("type --delay 5 '2'");
  Keys("Tab");
  XDo("type --delay 5 '3'");
  Keys("Return");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 0u && Changed(before, p).Width() != box.Width(); }).width, 0);
  const auto written = fs::last_write_time(site);
  Keys("ctrl+s");
  ASSERT_TRUE(testsupport::WaitFor([&] { return fs::last_write_time(site) != written; }, 60s, kLook))
      << "Ctrl+S wrote nothing";
  program->Stop();

  CQJ3File project;
  ASSERT_TRUE(project.Read(site.wstring().c_str(), nullptr, nullptr));
  CGeoTIN* tin = project.CurrentTin();
  ASSERT_NE(tin, nullptr);
  ASSERT_EQ(tin->NumberOfPoints(), 4u);
  // Every vertex is a corner moved by (1, 2, 3) display units; the display unit is metres or a
  // foot, the same metres for all three.
  geo_nee first{};
  tin->GetNEE(0, first);
  double unit = 0;
  for (const geo_nee& c : kCorners)
    if (std::abs(first.elev - c.elev - 3 * 1.0) < 1e-6 || std::abs(first.elev - c.elev - 3 * 0.3048) < 1e-6 ||
        std::abs(first.elev - c.elev - 3 * 1200.0 / 3937) < 1e-6)
      unit = (first.elev - c.elev) / 3;
  ASSERT_GT(unit, 0.0) << "the first vertex did not move by 3 units up";
  for (std::uint32_t i = 0; i < tin->NumberOfPoints(); ++i) {
    geo_nee p{};
    tin->GetNEE(i, p);
    bool matched = false;
    for (const geo_nee& c : kCorners)
      matched = matched || (std::abs(p.north - (c.north + 1 * unit)) < 1e-9 &&
                            std::abs(p.east - (c.east + 2 * unit)) < 1e-9 && std::abs(p.elev - (c.elev + 3 * unit)) < 1e-9);
    EXPECT_TRUE(matched) << i << ": " << p.north << " " << p.east << " " << p.elev;
  }
}

namespace {

// A dark background, so that the frame's and the points' colours stand out from it.
constexpr COLORREF kMapBackground = RGB(40, 80, 120);
constexpr COLORREF kFrameColour = RGB(255, 128, 0);
constexpr double kFrameWest = 500, kFrameSouth = 300, kFrameSide = 40;

// A 40 m square TIN as a frame (east 500-540, north 300-340) whose drawn width gives the plan's
// scale, and one point (the Points menu as in a surveyed project) on the layer "Survey", which
// draws its points as 5 x 5 squares.
void WriteFrameProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"frame");
  ASSERT_TRUE(xvfbprogram::AddFrameTin(project, kFrameWest, kFrameSouth, kFrameSide, kFrameColour));
  const std::uint16_t layer = project.CreateNewLayer(L"Survey", 1, L"P01", L"");
  xvfbprogram::UseSquarePointSymbol(project, layer);
  CGeoPoint first(318, 506, 30);
  project.AddPointBasic(L"P01", L"", first, layer, qjfile_PtGrid, 0, 0);
  ASSERT_NE(project.Write(file.wstring().c_str(), nullptr), 0);
}

} // namespace

// Points > "New point...": the name, northing, easting and elevation typed in the dialog (in the
// program's length unit, US survey feet without site parameters: 1023.62 ft and 1732.28 ft are
// 312 m and 528 m exactly), OK; the plan view draws the new point at the pixel its transform
// gives (528, 312), where nothing was drawn before, and Ctrl+S writes it with those values.
TEST_F(PointDialogsOnX, NewPointTypedInTheDialogIsDrawnAtItsPixelAndSaved)
{
  xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
  ASSERT_TRUE(registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(
      registry.Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD, kMapBackground));
  const fs::path file = m_work / "frame.qj3";
  WriteFrameProject(file);
  ASSERT_FALSE(HasFatalFailure());
  constexpr double kFoot = 1200.0 / 3937.0;
  constexpr double kEast = 528, kNorth = 312;
  const std::uint32_t background = xvfbprogram::ScreenColour(kMapBackground);
  const std::uint32_t frame = xvfbprogram::ScreenColour(kFrameColour);

  auto program = StartOn(file);
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  CQJ3File written;
  ASSERT_TRUE(written.Read(file.wstring().c_str(), nullptr, nullptr));
  const std::uint32_t colour = xvfbprogram::ScreenColour(written.PointColor(written.NamedLayerIndex(L"Survey"), 0));
  const auto pointAt = [&](const xvfbprogram::DrawnPlan& plan, double east, double north) {
    return xvfbprogram::LitAround(plan.shot, plan.Pixel(east, north), colour);
  };
  const xvfbprogram::DrawnPlan before = PlanShowing(file, background, frame, kFrameSide, [&](const auto& plan) {
    return plan.scale > 5 && pointAt(plan, 506, 318) >= 20;
  });
  ASSERT_GT(before.scale, 5.0) << "the plan with the frame and the first point was not drawn";
  ASSERT_EQ(pointAt(before, kEast, kNorth), 0) << "something is drawn where the new point goes";
  ASSERT_GT(Settled().width, 0);

  // Points > "New point...": the name has the focus; past the description, its button and the
  // layer (the first, Survey) to the northing, then the easting and the elevation.
  ASSERT_TRUE(OpenMenu("alt+o")) << "the Points menu did not open";
  Keys("Down Down Down Down Down Down Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Add/edit point"; }))
      << "the new point dialog did not open: " << ActiveCaption();
  ASSERT_GT(Settled().width, 0);
  XDo("type --delay 5 'N7'");
  Keys("Tab Tab Tab Tab");
  XDo("type --delay 5 '1023.62'");
  Keys("Tab");
  XDo("type --delay 5 '1732.28'");
  Keys("Tab");
  XDo("type --delay 5 '100'");
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c != "Add/edit point"; }))
      << "the dialog did not close with OK";

  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  const std::uint16_t layer = saved->NamedLayerIndex(L"Survey");
  ASSERT_NE(layer, 0xFFFF);
  ASSERT_EQ(saved->NumberOfPoints(layer, 0), 2u) << "the first point and the new one";
  EXPECT_EQ(CString(saved->PointName(layer, 1)), CString(L"N7"));
  EXPECT_NEAR(saved->PointNEZ(layer, 1).north, kNorth, 1e-9);
  EXPECT_NEAR(saved->PointNEZ(layer, 1).east, kEast, 1e-9);
  EXPECT_NEAR(saved->PointNEZ(layer, 1).elev, 100 * kFoot, 1e-9);

  const xvfbprogram::DrawnPlan after = PlanShowing(file, background, frame, kFrameSide, [&](const auto& plan) {
    return plan.scale > 5 && pointAt(plan, kEast, kNorth) >= 20;
  });
  if (after.scale == 0) {
    const xvfbprogram::DrawnPlan now = PlanShowing(file, background, frame, kFrameSide, [](const auto&) { return true; });
    const auto at = now.Pixel(kEast, kNorth);
    FAIL() << "the new point is not drawn at " << at.first << ", " << at.second << " (lit "
           << pointAt(now, kEast, kNorth) << ")";
  }
  EXPECT_GE(pointAt(after, 506, 318), 20) << "the first point is no longer drawn";

  ExitProgram(*program);
}
