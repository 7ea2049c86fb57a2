// The project profile window from the running program on a private X server (Xvfb), driven by
// keys and clicks: TIN > "View profile" and two clicks across a TIN that is the plane
// z = 100 + 0.1 east open the profile window, whose TIN line lies at the rows the plane's
// elevations along the line give; "Snap to road" and "Step forward" on its tool bar move the
// plan's line to the road's next interval station; closing the plan view closes the window.
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr COLORREF kBackground = RGB(0, 0, 96);
constexpr COLORREF kTinColour = RGB(255, 128, 0);
// The active caption strip of the window in front.
constexpr std::uint32_t kActiveCaption = 0x0A246A;
// The program's station interval of alignments (its default, metres).
constexpr double kInterval = 15.24;
// The profile line: east 10 to 90 at north 20 (the road along east 50 is crossed at station 20).
constexpr double kLineNorth = 20, kLineWest = 10, kLineEast = 90;

// The plane TIN over the square 0..100 and a northbound road along east 50 from north 0 to 100
// with a two-lane template and no side slopes (its points, about 104.4, lie within the TIN's range
// along the line).
bool WriteProfileProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"profile");
  auto* tin = new CGeoTIN;
  const double corners[] = {0, 0, 100, 100, 0, 110, 100, 100, 110, 0, 100, 100}; // east, north, z
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  if (!tin->SetBasicTINData(corners, 4, triangles, 2, nullptr))
    return false;
  tin->SetTriangleColor(kTinColour);
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  auto* road = new CGeoRoad;
  road->SetName(L"Spine");
  roadtest::RoadBuilder(*road, 0, 50, 0.0).Line(100);
  road->AddVertical(georoad_VertPoint, 0.0, 104.0, 0, nullptr);
  road->AddVertical(georoad_VertPoint, 100.0, 106.0, 0, nullptr);
  CGeoTemplate lane = roadtest::FormationTemplate(L"Lane", roadtest::kHalfWidth, false);
  road->AddTemplate(&lane);
  road->AddTemplateApplication(CString(L"Lane"), 0.0, geodef_BothSides);
  road->AddTemplateApplication(CString(L"Lane"), 100.0, geodef_BothSides);
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class ProjectProfileOnX : public xvfbprogram::ProgramOnX {
protected:
  // The caption strip of the window in front when it is between 500 and 700 pixels wide (the
  // profile window's); empty otherwise.
  static xvfbprogram::Box ProfileCaption(const xgrab::Picture& p) { return CaptionStrip(p, 500, 700); }
  // The lowest caption strip of the active colour whose width lies between `least` and `most`.
  static xvfbprogram::Box CaptionStrip(const xgrab::Picture& p, int least, int most)
  {
    xvfbprogram::Box box;
    for (int y = p.height - 1; y >= 0; --y) {
      int first = -1, last = -1;
      for (int x = 0; x < p.width; ++x)
        if (p.At(x, y) == kActiveCaption) {
          if (first < 0)
            first = x;
          last = x;
        }
      const bool strip = first >= 0 && last - first > least && last - first < most;
      if (strip) {
        box.left = std::min(box.left, first);
        box.right = std::max(box.right, last);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      } else if (!box.Empty()) {
        break;
      }
    }
    return box;
  }
  // The profile view's client area below the caption: the first run of rows that are mostly the
  // background within the caption's columns, and within those rows the run of mostly background
  // columns around the caption's centre.
  static xvfbprogram::Box ProfileClient(const xgrab::Picture& p, const xvfbprogram::Box& caption,
                                        std::uint32_t background)
  {
    const int width = caption.right - caption.left + 1;
    int top = -1, bottom = -1;
    for (int y = caption.bottom + 1; y < p.height; ++y) {
      int n = 0;
      for (int x = caption.left; x <= caption.right; ++x)
        n += p.At(x, y) == background;
      const bool mostly = n > width * 3 / 4;
      if (mostly) {
        top = top < 0 ? y : top;
        bottom = y;
      } else if (top >= 0) {
        break;
      }
    }
    if (top < 0)
      return xvfbprogram::Box{};
    auto mostlyBackground = [&](int x) {
      int n = 0;
      for (int y = top; y <= bottom; ++y)
        n += x >= 0 && x < p.width && p.At(x, y) == background;
      return n > (bottom - top + 1) / 2;
    };
    int left = (caption.left + caption.right) / 2, right = left;
    while (mostlyBackground(left - 1))
      --left;
    while (mostlyBackground(right + 1))
      ++right;
    xvfbprogram::Box box;
    box.left = left;
    box.right = right;
    box.top = top;
    box.bottom = bottom;
    return box;
  }
  // Rows of `colour` in column x near row y (within `reach`).
  static bool Lit(const xgrab::Picture& p, int x, int y, int reach, std::uint32_t colour)
  {
    for (int j = y - reach; j <= y + reach; ++j)
      if (j >= 0 && j < p.height && p.At(x, j) == colour)
        return true;
    return false;
  }
  std::string At(std::pair<int, int> pixel)
  {
    const auto origin = m_xvfb->ScreenWindowOrigin();
    return std::to_string(origin.x + pixel.first) + " " + std::to_string(origin.y + pixel.second);
  }
  void ClickAt(std::pair<int, int> pixel) { XDo("mousemove " + At(pixel) + " click 1"); }
};

} // namespace

TEST_F(ProjectProfileOnX, TheProfileOfTheTinPlaneFollowsItsElevationsAndTheRoadSteps)
{
  xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
  ASSERT_TRUE(registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(
      registry.Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD, kBackground));
  const fs::path file = m_work / "profile.qj3";
  ASSERT_TRUE(WriteProfileProject(file));
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  const std::uint32_t background = xvfbprogram::ScreenColour(kBackground);
  const std::uint32_t tin = xvfbprogram::ScreenColour(kTinColour);
  const xgrab::Picture first = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box b = xvfbprogram::ColourBox(p, background);
    return !b.Empty() && b.right - b.left > 300 && !xvfbprogram::ColourBox(p, tin).Empty();
  });
  ASSERT_GT(first.width, 0) << "the plan did not show the TIN";
  const xgrab::Picture settled = Settled();
  ASSERT_GT(settled.width, 0);
  const xvfbprogram::DrawnPlan plan = xvfbprogram::FitPlan(settled, background, tin, 100, file);
  ASSERT_GT(plan.scale, 1.0) << "the TIN's drawn width gives no scale";

  // TIN > "View profile": the fourth item from the menu's end (Options, TIN surfaces, Merge).
  ASSERT_TRUE(OpenMenu("alt+t")) << "the TIN menu did not open";
  Keys("Up Up Up Up");
  const xgrab::Picture menu = Settled();
  Keys("Return");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(menu, p) > 1000u; }).width, 0)
      << "the menu did not close";
  Settled();
  ClickAt(plan.Pixel(kLineWest, kLineNorth));
  Settled();
  XDo("mousemove " + At(plan.Pixel((kLineWest + kLineEast) / 2, kLineNorth)));
  XDo("mousemove " + At(plan.Pixel(kLineEast, kLineNorth)));
  Settled();
  ClickAt(plan.Pixel(kLineEast, kLineNorth));
  const xgrab::Picture opened =
      ScreenOnce([&](const xgrab::Picture& p) { return !ProfileCaption(p).Empty(); });
  ASSERT_GT(opened.width, 0) << "no profile window came up";
  // The window comes up centred, over the plan: dragged by its caption towards the lower right,
  // it leaves the upper left of the plan (where the line's west end lies) in view.
  const xvfbprogram::Box centred = ProfileCaption(opened);
  const std::pair<int, int> grip{centred.left + 60, (centred.top + centred.bottom) / 2};
  const int dx = std::max(0, opened.width - 10 - centred.right),
            dy = std::max(0, opened.height - 410 - centred.top);
  XDo("mousemove " + At(grip) + " mousedown 1 mousemove " + At({grip.first + dx / 2, grip.second + dy / 2}) +
      " mousemove " + At({grip.first + dx, grip.second + dy}) + " mouseup 1");
  const xgrab::Picture shot = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box moved = ProfileCaption(p);
    return !moved.Empty() && moved.left >= centred.left + dx - 2 && moved.top >= centred.top + dy - 2;
  });
  if (shot.width > 0)
    xvfbprogram::WritePpm(shot, m_work / "profile.ppm");
  ASSERT_GT(shot.width, 0) << "the profile window did not move with its caption";
  const xvfbprogram::Box caption = ProfileCaption(shot);
  const xvfbprogram::Box client = ProfileClient(shot, caption, background);
  ASSERT_FALSE(client.Empty()) << "no profile view on the map background";
  const int width = client.right - client.left + 1, height = client.bottom - client.top + 1;
  ASSERT_GT(width, 400);
  ASSERT_GT(height, 150);

  // The section along the line: 80 m, from 101 at its start to 109 at its end; its sampled
  // points (the crossing of the TIN's diagonal at east 20, and the end) span 102 to 109, which
  // zoom extents fits and centres. A row is then centre row - (z - centre) x scale.
  const double length = kLineEast - kLineWest;
  const double low = 100 + 0.1 * kLineNorth, high = 100 + 0.1 * kLineEast;
  const double scale = std::min(width / length, height / (high - low));
  const double centreStation = length / 2, centreElevation = (low + high) / 2;
  int columns = 0, onLine = 0;
  for (int x = client.left + 20; x <= client.right - 20; x += 10) {
    const double station = (x - client.left - width / 2) / scale + centreStation;
    // The road's formation (east 46.5 to 53.5) and its marks are drawn over the TIN's line.
    if (station < 1 || station > length - 1 || std::fabs(kLineWest + station - 50) < 6)
      continue;
    const double z = 100 + 0.1 * (kLineWest + station);
    const int y = client.top + height / 2 + static_cast<int>((centreElevation - z) * scale);
    ++columns;
    onLine += Lit(shot, x, y, 3, tin);
  }
  EXPECT_GT(columns, 20);
  EXPECT_EQ(onLine, columns) << "the TIN's line leaves the rows of the plane's elevations";

  // The tool bar below the caption: 23-pixel buttons from 3 pixels in, separators of 8; "Snap
  // to road" is the twelfth item (seven buttons and four separators before it), "Step forward"
  // two further on.
  const int toolbarY = caption.bottom + 1 + 3 + 11;
  auto button = [&](int buttonsBefore, int separatorsBefore) {
    return std::pair{caption.left + 3 + 23 * buttonsBefore + 8 * separatorsBefore + 11, toolbarY};
  };
  // The plan's line (drawn in the background's complement, 3 pixels wide) shows left of the
  // profile window, at east 12 to 18.
  const std::uint32_t lineColour = 0xFFFFFF;
  auto planLineAt = [&](const xgrab::Picture& p, double north) {
    int lit = 0;
    for (double east = 12; east <= 18; east += 2) {
      const auto [x, y] = plan.Pixel(east, north);
      if (x < caption.left - 5)
        lit += Lit(p, x, y, 2, lineColour);
    }
    return lit;
  };
  ASSERT_LT(plan.Pixel(18, kLineNorth).first, caption.left - 5) << "the profile window covers the line's end";
  EXPECT_GT(planLineAt(shot, kLineNorth), 2) << "the plan's line is not at its north";

  const xgrab::Picture beforeSnap = Settled();
  ClickAt(button(7, 4));
  const xgrab::Picture snapped =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(beforeSnap, p) > 0u; }, 15s);
  // Snapped at station 20 (between 15.24 and 30.48): the line stays at north 20.
  const xgrab::Picture atSnap = Settled();
  EXPECT_GT(planLineAt(atSnap, kLineNorth), 2) << "the snap moved the plan's line away from the crossing";

  ClickAt(button(9, 4));
  const double next = 2 * kInterval;
  const xgrab::Picture stepped =
      ScreenOnce([&](const xgrab::Picture& p) { return planLineAt(p, next) > 2; }, 30s);
  if (stepped.width == 0)
    xvfbprogram::WritePpm(Settled(), m_work / "stepped.ppm");
  ASSERT_GT(stepped.width, 0) << "Step forward did not move the plan's line to the next interval station";
  EXPECT_EQ(planLineAt(stepped, kLineNorth), 0) << "the line is still at its old north";

  // From that interval station a step either way moves the line by one whole interval: back to
  // 15.24, then forward to 30.48 again.
  ClickAt(button(8, 4));
  const xgrab::Picture back =
      ScreenOnce([&](const xgrab::Picture& p) { return planLineAt(p, kInterval) > 2; }, 30s);
  ASSERT_GT(back.width, 0) << "Step backward did not move the line back by one interval";
  EXPECT_EQ(planLineAt(back, next), 0);
  ClickAt(button(9, 4));
  const xgrab::Picture again =
      ScreenOnce([&](const xgrab::Picture& p) { return planLineAt(p, next) > 2; }, 30s);
  ASSERT_GT(again.width, 0) << "Step forward did not move the line on by one interval";
  EXPECT_EQ(planLineAt(again, kInterval), 0);
  (void)snapped;

  // A click on the plan makes its window active; its close box (at the right end of its caption)
  // closes the plan view, and the profile window goes with it.
  ClickAt(plan.Pixel(5, 90));
  const xgrab::Picture active =
      ScreenOnce([&](const xgrab::Picture& p) { return ProfileCaption(p).Empty(); }, 30s);
  ASSERT_GT(active.width, 0) << "the plan's window did not come to the front";
  const xvfbprogram::Box child = CaptionStrip(active, 300, 2000);
  ASSERT_FALSE(child.Empty());
  ClickAt({child.right - 11, (child.top + child.bottom) / 2});
  const xgrab::Picture closed =
      ScreenOnce([&](const xgrab::Picture& p) { return xvfbprogram::ColourBox(p, tin).Empty(); }, 30s);
  if (closed.width == 0)
    xvfbprogram::WritePpm(Settled(), m_work / "closed.ppm");
  ASSERT_GT(closed.width, 0) << "the plan view did not close";
  EXPECT_TRUE(ProfileCaption(closed).Empty());
  EXPECT_LT(
      xvfbprogram::ColourBox(closed, background).right - xvfbprogram::ColourBox(closed, background).left, 300)
      << "a profile window on the map background stayed after its plan view closed";
  ExitProgram(program);
}
