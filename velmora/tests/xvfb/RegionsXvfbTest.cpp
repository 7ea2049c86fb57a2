// The regions dialog from the running program on a private X server (Xvfb), driven with the
// keyboard and the mouse: Project > "Regions...", "New..." with a name typed, OK, and the region
// in the saved project; and the plan view's "Create region from polygon..." on the fixture's
// closed polyline, confirmed, with the region of its outline in the saved project.
#include "project/QJ3File.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A project with one layer "Pad" holding a closed square polyline, 20 m a side.
bool WritePadProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"pad");
  const std::uint16_t layer = project.CreateNewLayer(L"Pad", 5, L"1", L"");
  const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
  for (const geo_nee& v :
       {geo_nee{8000, 5000, 10}, geo_nee{8020, 5000, 10}, geo_nee{8020, 5020, 10}, geo_nee{8000, 5020, 10}})
    project.AddPLineVertex(layer, pline, v, 0);
  project.ClosePLine(layer, pline);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class RegionsOnX : public xvfbprogram::ProgramOnX {
protected:
  void StartOnPad(const fs::path& file, std::unique_ptr<testsupport::ChildProcess>& program)
  {
    ASSERT_TRUE(WritePadProject(file));
    program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), file.string()},
        m_folder.Environment(m_display));
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(WaitForWindow(program.get()));
    ASSERT_GT(Settled().width, 0);
  }
  bool OpenMenu(const std::string& key)
  {
    const xgrab::Picture before = Settled();
    return xvfbprogram::PressUntil(
        [&] { Keys(key); },
        [&] {
          return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; }, 15s)
                     .width > 0;
        });
  }
  // Chooses the menu item that `walk` reaches; false when nothing came of it.
  bool Choose(const std::string& menuKey, const std::string& walk)
  {
    if (!OpenMenu(menuKey))
      return false;
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(menu, p) > 0u; }).width > 0;
  }
  // The screen once a window as large as the regions dialog (522 by 300 dialog units) covers
  // what `before` showed.
  xgrab::Picture DialogOver(const xgrab::Picture& before)
  {
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100000u; }, 30s);
  }
  // Keys into the dialog, then waits for the screen to change.
  bool KeysAndChange(const std::string& keys)
  {
    const xgrab::Picture before = Settled();
    Keys(keys);
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 0u; }, 30s).width > 0;
  }
  std::unique_ptr<CQJ3File> Save(const fs::path& file)
  {
    const auto written = fs::last_write_time(file);
    Keys("ctrl+s");
    if (!testsupport::WaitFor([&] { return fs::last_write_time(file) != written; }, 60s, kLook))
      return nullptr;
    auto project = std::make_unique<CQJ3File>();
    if (!project->Read(file.wstring().c_str(), nullptr, nullptr))
      return nullptr;
    return project;
  }
  // The screen now, kept in the work folder (which a failed test leaves behind).
  void Keep(const std::string& name)
  {
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / (name + ".ppm"));
  }
  void ExitProgram(testsupport::ChildProcess& program)
  {
    ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
    Keys("x");
    EXPECT_EQ(program.Wait(60s), 0);
  }
};

} // namespace

// Project > "Regions..." (the menu's last item): "New..." (the button after the list) opens the
// new region's name for typing; "Haul", Enter, then Enter for OK. The saved project holds one
// region named "Haul", without a layer, visible, with an id.
TEST_F(RegionsOnX, TheRegionsDialogFromTheProjectMenuAddsARegionOnOk)
{
  const fs::path file = m_work / "pad.qj3";
  std::unique_ptr<testsupport::ChildProcess> program;
  ASSERT_NO_FATAL_FAILURE(StartOnPad(file, program));

  const xgrab::Picture plan = Settled();
  const std::string planCaption = ActiveCaption();
  ASSERT_TRUE(Choose("alt+p", "Up")) << "Project > Regions... did not open";
  const xgrab::Picture dialog = DialogOver(plan);
  if (dialog.width == 0)
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "no-regions.ppm");
  ASSERT_GT(dialog.width, 0) << "no dialog came up";
  ASSERT_TRUE(CaptionBecomes([&](const std::string& c) { return !c.empty() && c != planCaption; }))
      << "the regions dialog is not the active window";
  ASSERT_TRUE(KeysAndChange("Tab space")) << "New... changed nothing";
  XDo("type --delay 5 'Haul'");
  // Each Enter only once the screen has stood still: on a slow machine the change seen after the
  // first could be the last letters drawn, and the second would then end the edit instead of
  // pressing OK.
  ASSERT_GT(Settled().width, 0);
  ASSERT_TRUE(KeysAndChange("Return")) << "the name edit did not end";
  ASSERT_GT(Settled().width, 0);
  Keys("Return");
  // Closed once the plan's window is the active one again (the new region drawn in the plan
  // changes its picture).
  const bool closed = CaptionBecomes([&](const std::string& c) { return c == planCaption; });
  if (!closed)
    Keep("not-closed");
  ASSERT_TRUE(closed) << "the dialog did not close";

  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->GetRegions().size(), 1u);
  const CQJ3Region& region = saved->GetRegions()[0];
  EXPECT_EQ(region.name, CString(L"Haul"));
  EXPECT_EQ(region.layer, 0xFFFF);
  EXPECT_EQ(region.state, 0x100);
  EXPECT_NE(region.id, 0);
  EXPECT_GT(region.creationTime, 0u);
  ExitProgram(*program);
}

// Linework > "Select all linework" selects the closed square; a right click in the plan offers
// "Create region from polygon..." just above "Properties...": the regions dialog opens on the new
// region and OK keeps it. The saved project holds the region "New region" of the square's
// outline on its layer.
TEST_F(RegionsOnX, ARegionFromTheSelectedClosedPolylineThroughThePlanMenu)
{
  const fs::path file = m_work / "pad.qj3";
  std::unique_ptr<testsupport::ChildProcess> program;
  ASSERT_NO_FATAL_FAILURE(StartOnPad(file, program));

  ASSERT_TRUE(Choose("alt+l", "Up Up Up Up")) << "Select all linework did nothing";
  const xgrab::Picture selected = Settled();
  // The plan is the black of the screen (the view's background): the right click goes to its
  // middle.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  for (int y = 0; y < selected.height; ++y)
    for (int x = 0; x < selected.width; ++x)
      if ((selected.At(x, y) & 0xFFFFFF) == 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GT(right, left + 100) << "no plan on the screen";
  const auto origin = m_xvfb->ScreenWindowOrigin();
  const std::string at =
      std::to_string(origin.x + (left + right) / 2) + " " + std::to_string(origin.y + (top + bottom) / 2);
  ASSERT_TRUE(xvfbprogram::PressUntil(
      [&] { m_xvfb->XDo("mousemove " + at + " click 3"); },
      [&] {
        return ScreenOnce([&](const xgrab::Picture& p) { return Difference(selected, p) > 300u; }, 15s)
                   .width > 0;
      }))
      << "no context menu showed";
  Keys("Up Up");
  ASSERT_TRUE(KeysAndChange("Return")) << "the item did nothing";
  const xgrab::Picture dialog = DialogOver(selected);
  if (dialog.width == 0)
    xvfbprogram::WritePpm(xgrab::GrabNamedWindow(m_display, "Velmora"), m_work / "no-regions.ppm");
  ASSERT_GT(dialog.width, 0) << "no dialog came up";
  Keys("Return");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(selected, p) < 100000u; }, 30s).width,
            0)
      << "the dialog did not close";

  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->GetRegions().size(), 1u);
  const CQJ3Region& region = saved->GetRegions()[0];
  EXPECT_EQ(region.name, CString(L"New region"));
  EXPECT_EQ(region.layer, saved->NamedLayerIndex(L"Pad"));
  ASSERT_EQ(region.vertices.size(), 4u);
  EXPECT_NEAR(region.vertices[2].nez.north, 8020, 1e-9);
  EXPECT_NEAR(region.vertices[2].nez.east, 5020, 1e-9);
  ExitProgram(*program);
}
