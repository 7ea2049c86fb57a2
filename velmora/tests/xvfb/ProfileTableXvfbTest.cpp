// The vertical-elements window from the running program on a private X server (Xvfb), driven
// with the keyboard: Alignment > "Vertical profile..." opens the table above the profile drawing;
// a PVI elevation typed into the table moves the drawn line at that station to the row the
// drawing's mapping gives, and Ctrl+S writes the new elevation to the project file.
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

constexpr COLORREF kBackground = RGB(0, 0, 96);
// The design line's colour.
constexpr std::uint32_t kDesignLine = 0xCF0000;

// The PVIs (station, elevation) of the fixture's alignment; the middle one is the highest before
// and after the edit.
const double kPvis[3][2] = {{0, 100}, {150, 120}, {300, 105}};
// The program shows and takes distances in feet by default: the middle PVI's new elevation is
// typed as 370 feet.
constexpr double kTypedElevation = 370 * 0.3048;

bool WriteProfileTableProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"table");
  auto* road = new CGeoRoad;
  road->SetName(L"Main");
  for (const auto& pvi : kPvis)
    road->AddVertical(georoad_VertPoint, pvi[0], pvi[1], 0, nullptr);
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

// The topmost row of the design line's colour, -1 without one.
int TopLineRow(const xgrab::Picture& p)
{
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.At(x, y) == kDesignLine)
        return y;
  return -1;
}

class ProfileTableOnX : public xvfbprogram::ProgramOnX {};

} // namespace

TEST_F(ProfileTableOnX, ATypedElevationMovesTheProfileLineAndIsSaved)
{
  xvfbprogram::PrivateRegistry registry(m_work / "registry.dat");
  ASSERT_TRUE(registry.Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
  ASSERT_TRUE(
      registry.Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD, kBackground));
  const fs::path file = m_work / "table.qj3";
  ASSERT_TRUE(WriteProfileTableProject(file));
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

  // Alignment > "Vertical profile...", the menu's second item (nothing is chosen when it opens).
  ASSERT_TRUE(OpenMenu("alt+a")) << "the Alignment menu did not open";
  Keys("Down Down");
  Settled();
  Keys("Return");
  const xgrab::Picture before = ScreenOnce([&](const xgrab::Picture& p) {
    const xvfbprogram::Box line = xvfbprogram::ColourBox(p, kDesignLine);
    return !line.Empty() && line.right - line.left > 100;
  });
  if (before.width > 0)
    xvfbprogram::WritePpm(before, m_work / "before.ppm");
  ASSERT_GT(before.width, 0) << "no profile pane with its design line";
  const xvfbprogram::Box line = xvfbprogram::ColourBox(before, kDesignLine);
  // The line's drawn width spans the first to the last PVI (the marks add two pixels each side):
  // the drawing's scale in pixels a metre, the same for elevations.
  const double scale = (line.right - line.left + 4) / (kPvis[2][0] - kPvis[0][0]);
  ASSERT_GT(scale, 0.5);
  const int peakBefore = TopLineRow(before);
  ASSERT_GE(peakBefore, 0);
  const xvfbprogram::Box drawing = xvfbprogram::ColourBox(before, background);
  ASSERT_FALSE(drawing.Empty());
  EXPECT_GT(line.top, drawing.top) << "the line lies in the lower pane";

  // Row 1, the elevation column: the table's current cell starts at row 0, column 0. The first
  // typed digit opens the editor with it, the others follow it there; Return commits.
  Keys("Down Right Right");
  Settled();
  Keys("3 7 0 Return");
  const int expected = peakBefore + static_cast<int>(std::lround((kPvis[1][1] - kTypedElevation) * scale));
  const xgrab::Picture after = ScreenOnce([&](const xgrab::Picture& p) {
    const int peak = TopLineRow(p);
    return peak >= 0 && std::abs(peak - expected) <= 2;
  });
  if (after.width == 0)
    xvfbprogram::WritePpm(Settled(), m_work / "after.ppm");
  ASSERT_GT(after.width, 0) << "the line's highest point did not move to row " << expected << " from "
                            << peakBefore;

  const std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote no readable project";
  CGeoRoad* road = saved->CurrentAlignment();
  ASSERT_NE(road, nullptr);
  ASSERT_EQ(road->NumberVerticalElements(), 3);
  EXPECT_NEAR(road->NthPVIElevation(1), kTypedElevation, 1e-3) << "either foot";
  EXPECT_NEAR(road->NthPVIStation(1), kPvis[1][0], 1e-9);
  EXPECT_NEAR(road->NthPVIElevation(0), kPvis[0][1], 1e-9);

  ExitProgram(program);
}
