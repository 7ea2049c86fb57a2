// The alignment table window from the running program on a private X server (Xvfb), driven with
// the keyboard: Alignment > "Horizontal centerline..." opens the split window with its own tool
// bar; a length typed into the table moves the end key point of the drawing below to the pixel
// the new geometry and the view's extents rule give; Ctrl+Z takes back both the drawing and the
// data (the save after it writes the first length); typed again, Ctrl+S writes the new length.
#include "project/QJ3File.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kBackground = RGB(0, 0, 96);
// The centre line and, on this dark background, the key-point markers.
constexpr std::uint32_t kCentreLine = 0xC00000;
constexpr std::uint32_t kMarker = 0xFFFFFF;
constexpr double kNorth = 1000, kEast = 2000;

// 100 m north from N 1000, E 2000, then 60 m east.
bool WriteAlignmentProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"alignment");
  auto* road = new CGeoRoad;
  road->SetName(L"Haul road");
  road->SetPOBInfo(0.0, kNorth, kEast, 20.0, false);
  for (const auto& [azimuth, length] : {std::pair{0.0, 100.0}, std::pair{std::numbers::pi / 2, 60.0}}) {
    CGeoLine line(road->EndPtHorizontal(), azimuth, length, 0.0);
    road->AddHorizontal(georoad_HorzLine, &line);
  }
  // Hidden in the plan: the only centre line on the screen is the alignment window's.
  project.AddAlignment(road, 0xFFFF, 0, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

double SecondLength(const CQJ3File& project)
{
  CGeoRoad* road = const_cast<CQJ3File&>(project).CurrentAlignment();
  return road && road->NumberHorizontalElements() == 2 ? road->HorizontalElementLength(1) : -1;
}

class AlignmentWindowOnX : public xvfbprogram::ProgramOnX {
protected:
  // The tool bar's band: the rows between the menu bar and the first child window's caption.
  static std::vector<std::uint32_t> ToolBarRows(const xgrab::Picture& p, const xvfbprogram::Box& planClient)
  {
    std::vector<std::uint32_t> rows;
    for (int y = std::max(0, planClient.top - 60); y < planClient.top - 26; ++y)
      for (int x = 0; x < p.width; ++x)
        rows.push_back(p.At(x, y));
    return rows;
  }
  // Marker pixels in the 3 x 3 square centred on (x, y).
  static int MarkerAt(const xgrab::Picture& p, int x, int y)
  {
    int n = 0;
    for (int j = y - 1; j <= y + 1; ++j)
      for (int i = x - 1; i <= x + 1; ++i)
        n += i >= 0 && j >= 0 && i < p.width && j < p.height && p.At(i, j) == kMarker;
    return n;
  }
  // The drawing pane's client area: the box of the background pixels connected to one inside
  // the pane (the pane's frame closes them in; the scale bar, labels and line are islands or
  // thin lines within).
  static xvfbprogram::Box PaneAround(const xgrab::Picture& p, std::uint32_t background, int x, int y)
  {
    xvfbprogram::Box b;
    auto bg = [&](int i, int j) {
      return i >= 0 && j >= 0 && i < p.width && j < p.height && p.At(i, j) == background;
    };
    if (!bg(x, y))
      return b;
    std::vector<char> seen(static_cast<size_t>(p.width) * p.height, 0);
    std::vector<std::pair<int, int>> todo{{x, y}};
    seen[static_cast<size_t>(y) * p.width + x] = 1;
    while (!todo.empty()) {
      const auto [i, j] = todo.back();
      todo.pop_back();
      b.left = std::min(b.left, i);
      b.top = std::min(b.top, j);
      b.right = std::max(b.right, i);
      b.bottom = std::max(b.bottom, j);
      for (const auto& [di, dj] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        const int ni = i + di, nj = j + dj;
        if (bg(ni, nj) && !seen[static_cast<size_t>(nj) * p.width + ni]) {
          seen[static_cast<size_t>(nj) * p.width + ni] = 1;
          todo.emplace_back(ni, nj);
        }
      }
    }
    return b;
  }
};

} // namespace

TEST_F(AlignmentWindowOnX, ATypedLengthMovesTheEndKeyPointAndIsSavedAndUndone)
{
  xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
  ASSERT_TRUE(registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(
      registry.Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD, kBackground));
  const fs::path file = m_work / "alignment.qj3";
  ASSERT_TRUE(WriteAlignmentProject(file));
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  const std::uint32_t background = xvfbprogram::ScreenColour(kBackground);
  ASSERT_GT(Settled().width, 0);
  // Distances in metres: Project > "Options..." opens on its Units page, whose first combo
  // (distances) has the focus; Home chooses metres.
  ASSERT_TRUE(OpenMenu("alt+p")) << "the Project menu did not open";
  Keys("Down");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Project options"; }))
      << "the options came up as \"" << ActiveCaption() << "\"";
  Keys("Home");
  Settled();
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c != "Project options"; }));
  const xgrab::Picture plan = Settled();
  ASSERT_GT(plan.width, 0);
  const xvfbprogram::Box planClient = xvfbprogram::ColourBox(plan, background);
  ASSERT_FALSE(planClient.Empty()) << "the plan did not show on its background";
  ASSERT_TRUE(xvfbprogram::ColourBox(plan, kCentreLine).Empty()) << "the plan draws the hidden alignment";

  // Alignment > "Horizontal centerline...", the menu's first item.
  ASSERT_TRUE(OpenMenu("alt+a")) << "the Alignment menu did not open";
  Keys("Down");
  Settled();
  Keys("Return");
  // The split window: the drawing pane on the map background, with the alignment's centre line
  // in a pane that lies below the plan's top (the table above it).
  auto paneOf = [&](const xgrab::Picture& p) {
    const xvfbprogram::Box line = xvfbprogram::ColourBox(p, kCentreLine);
    if (line.Empty() || line.bottom - line.top < 40)
      return xvfbprogram::Box{};
    return PaneAround(p, background, line.left - 3, line.bottom - 3);
  };
  auto split = [&](const xgrab::Picture& p) {
    const xvfbprogram::Box pane = paneOf(p);
    return !pane.Empty() && pane.top > planClient.top + 40 && pane.right - pane.left > 200;
  };
  if (ScreenOnce(split).width == 0) {
    xvfbprogram::WritePpm(Settled(), m_work / "opened.ppm");
    FAIL() << "no split window with the alignment drawn below";
  }
  const xgrab::Picture before = Settled();
  ASSERT_TRUE(split(before));
  const xvfbprogram::Box drawing = paneOf(before);
  EXPECT_NE(ToolBarRows(before, planClient), ToolBarRows(plan, planClient))
      << "the project's tool bar still shows";

  // The drawing's transform by the extents rule: the alignment (60 m by 100 m) centred in the
  // pane at 90 % of the scale that fits it; the drawn north leg agrees.
  const int width = drawing.right - drawing.left + 1, height = drawing.bottom - drawing.top + 1;
  const double scale = 0.9 * std::min(width / 60.0, height / 100.0);
  const xvfbprogram::Box line = xvfbprogram::ColourBox(before, kCentreLine);
  EXPECT_NEAR((line.bottom - line.top + 2) / 100.0, scale, 0.03);
  const double centreEast = kEast + 30, centreNorth = kNorth + 50;
  auto pixel = [&](double east, double north) {
    return std::pair{drawing.left + static_cast<int>(std::lround(width / 2 + (east - centreEast) * scale)),
                     drawing.top + static_cast<int>(std::lround(height / 2 - (north - centreNorth) * scale))};
  };
  const auto start = pixel(kEast, kNorth), corner = pixel(kEast, kNorth + 100),
             end = pixel(kEast + 60, kNorth + 100);
  EXPECT_GE(MarkerAt(before, start.first, start.second), 8)
      << "start at " << start.first << "," << start.second;
  EXPECT_GE(MarkerAt(before, corner.first, corner.second), 8)
      << "corner at " << corner.first << "," << corner.second;
  ASSERT_GE(MarkerAt(before, end.first, end.second), 8) << "end at " << end.first << "," << end.second;

  // The second element's length: Home, Down to its row, Right to the length column, "50", Enter.
  Keys("Home Down Right Right Right");
  Settled();
  Keys("5 0 Return");
  // The shorter alignment lies inside the area shown: the view stays, the end moves 10 m west.
  const auto moved = pixel(kEast + 50, kNorth + 100);
  const xgrab::Picture after = ScreenOnce([&](const xgrab::Picture& p) {
    return MarkerAt(p, moved.first, moved.second) >= 8 && MarkerAt(p, end.first, end.second) == 0;
  });
  if (after.width == 0)
    xvfbprogram::WritePpm(Settled(), m_work / "after.ppm");
  ASSERT_GT(after.width, 0) << "the end key point did not move to " << moved.first << "," << moved.second;
  EXPECT_GE(MarkerAt(after, start.first, start.second), 8) << "the start stays";
  EXPECT_EQ(xvfbprogram::ColourBox(after, kCentreLine).right,
            xvfbprogram::ColourBox(before, kCentreLine).right - static_cast<int>(std::lround(10 * scale)));

  // Ctrl+Z takes the edit back: the end key point returns, and the project saved now has the
  // first length (a save ends the undo history, so it comes after the undo).
  Keys("ctrl+z");
  const xgrab::Picture undone = ScreenOnce([&](const xgrab::Picture& p) {
    return MarkerAt(p, end.first, end.second) >= 8 && MarkerAt(p, moved.first, moved.second) == 0;
  });
  ASSERT_GT(undone.width, 0) << "Ctrl+Z did not bring the end key point back";
  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr);
  EXPECT_NEAR(SecondLength(*saved), 60.0, 1e-6);

  // The same cell again: "50", Enter, Ctrl+S: the file holds 50.
  Keys("5 0 Return");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) {
              return MarkerAt(p, moved.first, moved.second) >= 8 && MarkerAt(p, end.first, end.second) == 0;
            }).width,
            0)
      << "the second edit did not move the end key point";
  saved = Save(file);
  ASSERT_NE(saved, nullptr);
  EXPECT_NEAR(SecondLength(*saved), 50.0, 1e-6);

  // The window's File menu has no Exit: the split window closes first.
  Keys("ctrl+F4");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return !split(p); }).width, 0);
  ExitProgram(program);
}
