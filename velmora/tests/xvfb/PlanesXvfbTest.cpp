// The planes dialog from the running program on a private X server (Xvfb), driven with the
// keyboard: Plane > "Planes..." on a project with two planes shows the last one; its name typed
// over in the panel and OK (which applies the panel) make it the renamed, current plane of the
// saved project.
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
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
};

} // namespace

TEST_F(PlanesOnX, APlaneRenamedInThePanelIsTheCurrentPlaneOfTheSavedProject)
{
  const fs::path file = m_work / "planes.qj3";
  ASSERT_TRUE(WritePlanesProject(file));
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_GT(Steady().width, 0);

  // Plane > "Planes...", the sixth item (the separator is stepped over).
  ASSERT_TRUE(OpenMenu("alt+n")) << "the Plane menu did not open";
  Keys("Down Down Down Down Down Down");
  ASSERT_TRUE(KeysChange("Return", 5000u)) << "the Planes dialog did not open";
  Shot("planes-dialog.ppm");
  // The list has the focus; New, Copy and Delete follow it, then the name.
  Keys("Tab Tab Tab Tab End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  XDo("type --delay 5 'Renamed'");
  Shot("planes-renamed.ppm");
  ASSERT_TRUE(KeysChange("Return", 5000u)) << "the Planes dialog did not close with OK";

  std::unique_ptr<CQJ3File> saved = xvfbprogram::SavedProject(file, [&] { Keys("ctrl+s"); }, kLook);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->NumberOfPlanes(), 2);
  EXPECT_EQ(saved->Plane(0)->Name(), CString(L"First"));
  EXPECT_EQ(saved->Plane(1)->Name(), CString(L"Renamed"));
  EXPECT_EQ(saved->CurrentPlaneIndex(), 1) << "OK makes the selected plane current";

  ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
  Keys("x");
  EXPECT_EQ(program.Wait(60s), 0);
}
