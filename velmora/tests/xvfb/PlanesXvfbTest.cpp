// The plane dialogs from the running program on a private X server (Xvfb), driven with the
// keyboard and known by their captions: Plane > "Planes..." and "Options..." open; "Planes..."
// on a project with two planes shows the last one, its name typed over in the panel and applied
// is in the saved project, and the plane chosen at OK is its current plane; on a plane file,
// Plane > "Plane parameters..." and "Options..." open their sheets.
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "testsupport/WaitFor.h"
#include "velmora/tests/xvfb/CaptionPixels.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "velmora/tests/xvfb/SavedProject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WritePlanesProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"planes");
  const wchar_t* names[] = {L"First", L"Second"};
  for (int i = 0; i < 2; ++i) {
    auto* plane = new CGeoPlane;
    plane->SetSlopingPlane(geo_nee{8000.0 + 10 * i, 5000.0, 20.0}, 0.0, 0.01, 0.0);
    plane->SetGridInterval(10.0, 2e-308);
    plane->SetName(CString(names[i]));
    project.AddPlane(plane, 0xFFFF, 0x100, 0, 0);
  }
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class PlanesOnX : public xvfbprogram::ProgramOnX {
protected:
  // Presses the keys and waits until the screen changed by more than `pixels`.
  bool KeysChange(const std::string& keys, std::size_t pixels)
  {
    const xgrab::Picture before = Settled();
    Keys(keys);
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > pixels; }).width > 0;
  }
  void Shot(const std::string& name) { xvfbprogram::WritePpm(Settled(), m_work / name); }
  // Opens the menu, walks it, chooses the item and waits for a new caption: it must read
  // `caption` and not `other`. Escape then closes the window again.
  void OpensWithCaption(const std::string& menuKey, const std::string& walk, const char* caption, const char* other)
  {
    const xgrab::Picture before = Settled();
    ASSERT_TRUE(OpenMenu(menuKey)) << menuKey << " did not open";
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    xvfbprogram::Box box;
    const xgrab::Picture shown = ScreenOnce(
        [&](const xgrab::Picture& p) {
          if (Difference(menu, p) < 2000u)
            return false;
          box = xvfbprogram::NewCaption({&before, &menu}, p);
          return !box.Empty() && box.bottom - box.top > 8 && xvfbprogram::TextPixels(p, box) > 20;
        },
        30s);
    if (!shown.width)
      Shot(std::string("no-window-for-") + caption + ".ppm");
    ASSERT_GT(shown.width, 0) << "nothing came up for " << caption;
    const std::size_t own = xvfbprogram::CaptionDifference(shown, box, caption);
    const std::size_t wrong = xvfbprogram::CaptionDifference(shown, box, other);
    if (own > 10)
      xvfbprogram::WritePpm(shown, m_work / (std::string("caption-") + caption + ".ppm"));
    EXPECT_LE(own, 10u) << "the caption is not \"" << caption << "\"";
    EXPECT_GT(wrong, own + 30) << "the caption reads as \"" << other << "\" too";
    // Closed when the program's active window is another one: the screen need not come back to
    // the very pixels of before (the plan view may have redrawn meanwhile).
    ASSERT_TRUE(xvfbprogram::PressUntil(
        [&] { Keys("Escape"); },
        [&] { return testsupport::WaitFor([&] { return ActiveCaption() != caption; }, 15s, kLook); }))
        << caption << " did not close";
  }
};

} // namespace

TEST_F(PlanesOnX, APlaneRenamedAndAppliedInThePanelIsInTheSavedProject)
{
  const fs::path file = m_work / "planes.qj3";
  ASSERT_TRUE(WritePlanesProject(file));
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_GT(Settled().width, 0);

  // Plane > "Planes...", the sixth item (the separator is stepped over).
  ASSERT_NO_FATAL_FAILURE(OpensWithCaption("alt+n", "Down Down Down Down Down Down", "Planes", "Plane options"));
  // "Options...", the last item.
  ASSERT_NO_FATAL_FAILURE(
      OpensWithCaption("alt+n", "Down Down Down Down Down Down Down", "Plane options", "Planes"));
  // Again, to rename.
  ASSERT_TRUE(OpenMenu("alt+n")) << "the Plane menu did not open";
  Keys("Down Down Down Down Down Down");
  ASSERT_TRUE(KeysChange("Return", 5000u)) << "the Planes dialog did not open";
  Shot("planes-dialog.ppm");
  // The list has the focus; New, Copy and Delete follow it, then the name.
  Keys("Tab Tab Tab Tab End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  XDo("type --delay 5 'Renamed'");
  Shot("planes-renamed.ppm");
  // Apply, nine fields on (layer, visibility, the point, orientation and the two falls); it gives
  // the list the focus. Up then shows the first plane (dropping whatever was not applied) and OK
  // makes it current.
  Keys("Tab Tab Tab Tab Tab Tab Tab Tab Tab");
  ASSERT_TRUE(KeysChange("space", 20u)) << "Apply changed nothing on the screen";
  ASSERT_TRUE(KeysChange("Up", 20u)) << "Up did not move to the first plane";
  ASSERT_TRUE(KeysChange("Return", 5000u)) << "the Planes dialog did not close with OK";

  std::unique_ptr<CQJ3File> saved = xvfbprogram::SavedProject(file, [&] { Keys("ctrl+s"); }, kLook);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->NumberOfPlanes(), 2);
  EXPECT_EQ(saved->Plane(0)->Name(), CString(L"First"));
  EXPECT_EQ(saved->Plane(1)->Name(), CString(L"Renamed")) << "Apply did not write the name";
  EXPECT_EQ(saved->CurrentPlaneIndex(), 0) << "OK makes the selected plane current";

  ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
  Keys("x");
  EXPECT_EQ(program.Wait(60s), 0);
}

TEST_F(PlanesOnX, ThePlaneFilesParametersAndOptionsOpenTheirSheets)
{
  const fs::path file = m_work / "slope.pl3";
  {
    CGeoPlane plane;
    plane.SetSlopingPlane(geo_nee{8000.0, 5000.0, 20.0}, 0.0, 0.01, 0.0);
    plane.SetGridInterval(10.0, 2e-308);
    plane.SetName(CString(L"Slope"));
    geoplane_Error error = geoplane_NoError;
    ASSERT_TRUE(plane.Write(file.wstring().c_str(), &error));
  }
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_GT(Settled().width, 0);
  // The plane file's menus are File, Edit, View, Plane: from File, Right three times; in Plane,
  // "Plane parameters..." follows "View 3D simulation" and "Boundary", "Options..." ends it.
  ASSERT_NO_FATAL_FAILURE(OpensWithCaption("alt+f", "Right Right Right Down Down Down", "Plane", "Planes"));
  ASSERT_NO_FATAL_FAILURE(
      OpensWithCaption("alt+f", "Right Right Right Down Down Down Down", "Plane options", "Plane parameters"));
  ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
  Keys("x");
  EXPECT_EQ(program.Wait(60s), 0);
}
