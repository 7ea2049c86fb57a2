// The point list in the running program on a private X server (Xvfb), driven by real keys:
// Points > "Point list" opens the list over the project; Home, Down k times and Shift+Down four
// times select five points, which the plan view then marks with its square markers exactly at
// the pixels its transform gives the points k to k + 4 in name order (and no other point);
// Delete in the list takes them out of the plan, and the saved file no longer holds them.
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/tests/xvfb/PlanPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xvfbprogram::DrawnPlan;
using xvfbprogram::ScreenColour;

// A dark background: the plan's selection markers are white on it.
constexpr COLORREF kMapBackground = RGB(40, 80, 120);
constexpr COLORREF kFrameColour = RGB(255, 128, 0);
constexpr std::uint32_t kMarker = 0xFFFFFF;
constexpr double kFrameWest = 500, kFrameSouth = 300, kFrameSide = 40;

// The points in the order they are made: names out of order, so that the list's name order is
// neither the making order nor an order of position.
struct Spot {
  const wchar_t* name;
  double east, north;
};
// The points keep 6 m or more off the frame TIN's diagonal (east - 500 = north - 300) and clear of
// the plan's top and bottom edges, so that each marker's ring is drawn whole.
const std::vector<Spot> kSpots = {
    {L"P07", 506, 318}, {L"P02", 516, 330}, {L"P09", 526, 312}, {L"P01", 534, 322}, {L"P05", 510, 326},
    {L"P10", 530, 310}, {L"P03", 520, 309}, {L"P08", 504, 330}, {L"P06", 536, 328}, {L"P04", 522, 332},
};

void WriteProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"list");
  auto* tin = new CGeoTIN;
  const double e0 = kFrameWest, e1 = kFrameWest + kFrameSide, n0 = kFrameSouth, n1 = kFrameSouth + kFrameSide;
  const double corners[] = {e0, n0, 30, e1, n0, 30, e1, n1, 30, e0, n1, 30};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  ASSERT_TRUE(tin->SetBasicTINData(corners, 4, triangles, 2, nullptr));
  tin->SetName(L"Frame");
  tin->SetTriangleColor(kFrameColour);
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  const std::uint16_t layer = project.CreateNewLayer(L"Survey", 1, L"P01", L"");
  std::uint16_t rows[16] = {};
  for (int r = 6; r <= 10; ++r)
    rows[r] = 0x07C0; // a 5 x 5 square symbol
  project.SetSymbol(layer, rows);
  for (const Spot& s : kSpots) {
    CGeoPoint at(s.north, s.east, 10);
    project.AddPointBasic(s.name, L"", at, layer, qjfile_PtGrid, 0, 0);
  }
  ASSERT_NE(project.Write(file.wstring().c_str(), nullptr), 0);
}

// How many pixels of the 7 x 7 ring around (x, y) the marker colour lights (24 for a marker).
int RingAt(const xgrab::Picture& p, int x, int y)
{
  int lit = 0;
  for (int d = -3; d <= 3; ++d) {
    lit += p.At(x + d, y - 3) == kMarker;
    lit += p.At(x + d, y + 3) == kMarker;
  }
  for (int d = -2; d <= 2; ++d) {
    lit += p.At(x - 3, y + d) == kMarker;
    lit += p.At(x + 3, y + d) == kMarker;
  }
  return lit;
}

// The fullest marker ring centred on the computed pixel or one pixel off it: the scale read from
// the drawn frame rounds to a pixel.
int MarkerRing(const xgrab::Picture& p, std::pair<int, int> at)
{
  int best = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      best = std::max(best, RingAt(p, at.first + dx, at.second + dy));
  return best;
}

class PointListOnX : public xvfbprogram::ProgramOnX {
protected:
  void SetUp() override
  {
    ProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    m_registry = std::make_unique<xvfbprogram::PrivateRegistry>(m_work / "registry.dat");
    ASSERT_TRUE(
        m_registry->Write(xvfbprogram::kProgramSettingsKey, L"UsingUpdatedRegistryFormat", REG_DWORD, 1));
    ASSERT_TRUE(m_registry->Write(xvfbprogram::kProgramSettingsKey, L"Map background color", REG_DWORD,
                                  kMapBackground));
  }
  void TearDown() override
  {
    m_registry.reset();
    ProgramOnX::TearDown();
  }
  // The plan once it shows the frame and the points, fitted; `ready` adds what it must show.
  template <class Ready> DrawnPlan PlanShowing(const fs::path& file, Ready ready)
  {
    const std::uint32_t background = ScreenColour(kMapBackground), frame = ScreenColour(kFrameColour);
    const xgrab::Picture shot = ScreenOnce([&](const xgrab::Picture& p) {
      const xvfbprogram::Box client = xvfbprogram::ColourBox(p, background);
      if (client.Empty() || client.right - client.left < 300 || xvfbprogram::ColourBox(p, frame).Empty())
        return false;
      return ready(xvfbprogram::FitPlan(p, background, frame, kFrameSide, file));
    });
    if (shot.width == 0) {
      xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "plan.ppm");
      return {};
    }
    return xvfbprogram::FitPlan(shot, background, frame, kFrameSide, file);
  }

  std::unique_ptr<xvfbprogram::PrivateRegistry> m_registry;
};

TEST_F(PointListOnX, ShiftDownSelectsFivePointsThePlanMarksAndDeleteRemovesThem)
{
  const fs::path file = m_work / "list.qj3";
  WriteProject(file);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<Spot> byName = kSpots;
  std::sort(byName.begin(), byName.end(),
            [](const Spot& a, const Spot& b) { return std::wcscmp(a.name, b.name) < 0; });
  constexpr int k = 3;

  testsupport::ChildProcess program({m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  CQJ3File saved;
  ASSERT_TRUE(saved.Read(file.wstring().c_str(), nullptr, nullptr));
  const std::uint32_t colour = ScreenColour(saved.PointColor(saved.NamedLayerIndex(L"Survey"), 0));
  const auto allDrawn = [&](const DrawnPlan& plan) {
    if (plan.scale <= 5)
      return false;
    for (const Spot& s : kSpots)
      if (xvfbprogram::LitAround(plan.shot, plan.Pixel(s.east, s.north), colour) < 20)
        return false;
    return true;
  };
  const DrawnPlan before = PlanShowing(file, allDrawn);
  ASSERT_GT(before.scale, 5.0) << "the plan with every point was not drawn";
  for (const Spot& s : kSpots)
    ASSERT_EQ(MarkerRing(before.shot, before.Pixel(s.east, s.north)), 0) << "a marker before any selection";
  ASSERT_GT(Settled().width, 0);

  // Points > "Point list" (the menu's first item), then the keys in the list.
  ASSERT_TRUE(OpenMenu("alt+o")) << "the Points menu did not open";
  const xgrab::Picture menu = Settled();
  Keys("Down Return");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(menu, p) > 20000u; }, 30s).width, 0)
      << "no point list came up";
  ASSERT_GT(Settled().width, 0);
  std::string walk = "Home";
  for (int i = 0; i < k; ++i)
    walk += " Down";
  for (int i = 0; i < 4; ++i)
    walk += " shift+Down";
  Keys(walk);
  ASSERT_GT(Settled().width, 0);

  // Back to the plan: the five points k to k + 4 in name order carry markers, the others none.
  Keys("ctrl+F6");
  const auto marked = [&](const DrawnPlan& plan) {
    if (!allDrawn(plan))
      return false;
    for (int i = 0; i < static_cast<int>(byName.size()); ++i) {
      const int ring = MarkerRing(plan.shot, plan.Pixel(byName[i].east, byName[i].north));
      const bool selected = i >= k && i < k + 5;
      if (selected ? ring < 20 : ring != 0)
        return false;
    }
    return true;
  };
  const DrawnPlan selected = PlanShowing(file, marked);
  if (selected.scale == 0) {
    // Say which points went wrong on the screen as it is.
    const DrawnPlan now = PlanShowing(file, [](const DrawnPlan&) { return true; });
    for (int i = 0; i < static_cast<int>(byName.size()); ++i) {
      const auto at = now.Pixel(byName[i].east, byName[i].north);
      ADD_FAILURE() << CStringA(byName[i].name).GetString() << " ring " << MarkerRing(now.shot, at) << " at "
                    << at.first << ", " << at.second;
    }
    FAIL() << "the plan does not mark exactly the points " << k << " to " << k + 4 << " in name order";
  }

  // Delete in the list takes them out of the list, the plan and the saved file.
  Keys("ctrl+F6");
  ASSERT_GT(Settled().width, 0);
  Keys("Delete");
  ASSERT_GT(Settled().width, 0);
  Keys("ctrl+F6");
  const auto gone = [&](const DrawnPlan& plan) {
    if (plan.scale <= 5)
      return false;
    for (int i = 0; i < static_cast<int>(byName.size()); ++i) {
      const int lit = xvfbprogram::LitAround(plan.shot, plan.Pixel(byName[i].east, byName[i].north), colour);
      const bool deleted = i >= k && i < k + 5;
      if (deleted ? lit > 0 : lit < 20)
        return false;
    }
    return true;
  };
  ASSERT_GT(PlanShowing(file, gone).scale, 0) << "the plan still shows deleted points or lost others";
  ASSERT_TRUE(SaveWithCtrlS(file)) << "Ctrl+S did not write the project";
  CQJ3File after;
  ASSERT_TRUE(after.Read(file.wstring().c_str(), nullptr, nullptr));
  const std::uint16_t layer = after.NamedLayerIndex(L"Survey");
  std::vector<std::wstring> kept;
  for (std::uint32_t i = 0; i < after.NumberOfPoints(layer, 1); ++i)
    if (!(after.PointFlags(layer, i) & qjfile_PtDeleted))
      kept.emplace_back(after.PointName(layer, i));
  std::sort(kept.begin(), kept.end());
  std::vector<std::wstring> expected;
  for (int i = 0; i < static_cast<int>(byName.size()); ++i)
    if (i < k || i >= k + 5)
      expected.emplace_back(byName[i].name);
  EXPECT_EQ(kept, expected);

  const xgrab::Picture last = Settled();
  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] { Keys("alt+f"); },
      [&] {
        return ScreenOnce([&](const xgrab::Picture& p) { return Difference(last, p) > 100u; }, 15s).width > 0;
      }))
      << "the File menu did not open";
  Keys("x");
  EXPECT_EQ(program.Wait(60s), 0);
}

} // namespace
