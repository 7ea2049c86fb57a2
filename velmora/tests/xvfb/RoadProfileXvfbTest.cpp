// The road profile window from the running program on a private X server (Xvfb), driven with the
// keyboard: Alignment > "View profile" on a project whose current alignment has three PVIs opens
// the profile window with the profile tool bar, and its design line runs through the pixels the
// view's mapping gives the PVIs.
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The map background both the plan and the profile are drawn on.
constexpr COLORREF kBackground = RGB(0, 0, 96);
// The design line's colour.
constexpr std::uint32_t kDesignLine = 0xCF0000;

// The PVIs (station, elevation) of the fixture's alignment, which has no plan geometry: the plan
// draws nothing of it.
const double kPvis[3][2] = {{0, 100}, {150, 120}, {300, 105}};

bool WriteProfileProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"profile");
  auto* road = new CGeoRoad;
  road->SetName(L"Main");
  for (const auto& pvi : kPvis)
    road->AddVertical(georoad_VertPoint, pvi[0], pvi[1], 0, nullptr);
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class RoadProfileOnX : public xvfbprogram::ProgramOnX {
protected:
  // The 24 rows above the client area on the map background: the tool bar.
  static std::vector<std::uint32_t> ToolBarRows(const xgrab::Picture& p, const xvfbprogram::Box& client)
  {
    std::vector<std::uint32_t> rows;
    for (int y = std::max(0, client.top - 24); y < client.top; ++y)
      for (int x = 0; x < p.width; ++x)
        rows.push_back(p.At(x, y));
    return rows;
  }
  // Pixels of the colour within `radius` of (x, y).
  static int Near(const xgrab::Picture& p, int x, int y, int radius, std::uint32_t colour)
  {
    int n = 0;
    for (int j = y - radius; j <= y + radius; ++j)
      for (int i = x - radius; i <= x + radius; ++i)
        n += i >= 0 && j >= 0 && i < p.width && j < p.height && p.At(i, j) == colour;
    return n;
  }
};

} // namespace

TEST_F(RoadProfileOnX, ViewProfileOpensTheProfileWindowWhoseLineRunsThroughThePvis)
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
  const xgrab::Picture plan = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box b = xvfbprogram::ColourBox(p, background);
    return !b.Empty() && b.right - b.left > 300 && b.top > 30;
  });
  ASSERT_GT(plan.width, 0) << "the plan did not show on its background";
  const xvfbprogram::Box planClient = xvfbprogram::ColourBox(plan, background);
  EXPECT_TRUE(xvfbprogram::ColourBox(plan, kDesignLine).Empty()) << "the plan draws no profile";

  // Alignment > "View profile", before the menu's last two ("Alignments...", "Options...").
  ASSERT_TRUE(OpenMenu("alt+a")) << "the Alignment menu did not open";
  Keys("Up Up Up");
  Settled();
  Keys("Return");
  const xgrab::Picture shot = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box line = xvfbprogram::ColourBox(p, kDesignLine);
    return !line.Empty() && line.right - line.left > 100;
  });
  if (shot.width > 0)
    xvfbprogram::WritePpm(shot, m_work / "profile.ppm");
  ASSERT_GT(shot.width, 0) << "no profile window with its design line";

  // The profile tool bar replaced the project's.
  const xvfbprogram::Box client = xvfbprogram::ColourBox(shot, background);
  ASSERT_FALSE(client.Empty());
  EXPECT_NE(ToolBarRows(shot, client), ToolBarRows(plan, planClient)) << "the project's tool bar still shows";

  // The line's ends are the first and last PVIs (the marks cover the PVIs' own pixels): its
  // drawn width gives the scale, its highest point is the middle PVI. The others follow from the
  // view's mapping: x = (station - origin) * scale, y = (origin - elevation) * scale.
  const xvfbprogram::Box line = xvfbprogram::ColourBox(shot, kDesignLine);
  const double scale = (line.right - line.left + 4) / 300.0;
  ASSERT_GT(scale, 0.5);
  const double x0 = line.left - 2;
  int peakY = -1;
  for (int y = line.top; y <= line.bottom && peakY < 0; ++y)
    for (int x = line.left; x <= line.right; ++x)
      if (shot.At(x, y) == kDesignLine) {
        peakY = y;
        break;
      }
  // The topmost red pixel lies beside the middle PVI's mark, one to two rows below the PVI.
  const double y1 = peakY - 1.5;
  auto pixel = [&](double station, double elevation) {
    return std::pair{static_cast<int>(std::lround(x0 + station * scale)),
                     static_cast<int>(std::lround(y1 + (kPvis[1][1] - elevation) * scale))};
  };
  for (const auto& pvi : kPvis) {
    const auto [x, y] = pixel(pvi[0], pvi[1]);
    EXPECT_GT(Near(shot, x, y, 4, kDesignLine), 0)
        << "no line near the PVI at " << pvi[0] << ": " << x << "," << y;
  }
  // Halfway between two PVIs the line is on their chord.
  for (int k = 0; k < 2; ++k) {
    const auto [x, y] = pixel((kPvis[k][0] + kPvis[k + 1][0]) / 2, (kPvis[k][1] + kPvis[k + 1][1]) / 2);
    int atChord = 0, elsewhere = 0;
    for (int j = client.top; j <= client.bottom; ++j)
      if (shot.At(x, j) == kDesignLine)
        (std::abs(j - y) <= 3 ? atChord : elsewhere) += 1;
    EXPECT_GT(atChord, 0) << "chord " << k << " at " << x << "," << y;
    EXPECT_EQ(elsewhere, 0) << "chord " << k;
  }
  // The fit of the zoom to the extents: the lowest PVI lies below the middle row of the window,
  // the whole line within it.
  const int lowestY = pixel(kPvis[0][0], kPvis[0][1]).second;
  EXPECT_GT(lowestY, (client.top + client.bottom) / 2);
  EXPECT_LE(line.bottom, client.bottom);
  EXPECT_GE(line.left, client.left);
  EXPECT_LE(line.right, client.right);

  ExitProgram(program);
}
