// The road template sheet from the running program on a private X server (Xvfb), driven with the
// keyboard: Alignment > "Templates..." on a project whose current alignment has a profile, the
// placement page (Ctrl+Tab), "New..." with a station typed, OK on the editor and on the sheet;
// the saved and reopened project holds the new placement on its alignment, and the library the
// project had.
#include "project/QJ3File.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplateApplication.h"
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

// The program's lengths when no site parameters give others: US survey feet. 100 ft typed is
// 30.48006 m.
const char kStationInFeet[] = "100";
constexpr double kStationMetres = 100.0 * 1200.0 / 3937.0;

// A project whose one alignment runs 100 m north from (8000, 5200) on a flat profile, with the
// template "Lane" placed at both ends, and one template "Library lane" in the project's library.
bool WriteRoadProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"road");
  auto* road = new CGeoRoad;
  road->SetName(L"Main");
  road->SetPOBInfo(0.0, 8000.0, 5200.0, 20.0, false);
  CGeoLine line(road->EndPtHorizontal(), 0.0, 100.0, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  road->AddVertical(georoad_VertPoint, 0.0, 10.0, 0, nullptr);
  road->AddVertical(georoad_VertPoint, 100.0, 10.0, 0, nullptr);
  CGeoTemplate lane;
  lane.SetName(CString(L"Lane"));
  const double grade[2] = {-0.02, 3.5};
  lane.AddElement(geotemp_Grade, grade);
  road->AddTemplate(&lane);
  road->AddTemplateApplication(CString(L"Lane"), 0.0, geodef_BothSides);
  road->AddTemplateApplication(CString(L"Lane"), 100.0, geodef_BothSides);
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  CGeoTemplate library = lane;
  library.SetName(CString(L"Library lane"));
  project.AddProfile(library);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class RoadTemplatesOnX : public xvfbprogram::ProgramOnX {
protected:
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
  // Presses the keys and waits until the screen changed by more than `pixels`.
  bool KeysChange(const std::string& keys, std::size_t pixels)
  {
    const xgrab::Picture before = Settled();
    Keys(keys);
    return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > pixels; }).width > 0;
  }
  // The screen as it is, beside the test's files, for a failure to be looked at.
  void Shot(const std::string& name) { xvfbprogram::WritePpm(Settled(), m_work / name); }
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
};

} // namespace

TEST_F(RoadTemplatesOnX, TemplatePlacedAtAStationIsInTheReopenedProject)
{
  const fs::path file = m_work / "road.qj3";
  ASSERT_TRUE(WriteRoadProject(file));
  {
    CQJ3File written;
    ASSERT_TRUE(written.Read(file.wstring().c_str(), nullptr, nullptr));
    ASSERT_NE(written.CurrentAlignment(), nullptr) << "the fixture has no current alignment";
  }
  testsupport::ChildProcess program(std::vector<std::string>{m_folder.Program().string(), file.string()},
                                    m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  ASSERT_GT(Settled().width, 0);

  // Alignment > "Templates...", its third item.
  ASSERT_TRUE(OpenMenu("alt+a")) << "the Alignment menu did not open";
  Keys("Down Down Down");
  ASSERT_TRUE(KeysChange("Return", 5000u)) << "the Alignment Templates sheet did not open";
  Shot("templates-sheet.ppm");
  // The placement page, the sheet's second; its list has the focus, "New..." follows it.
  ASSERT_TRUE(KeysChange("ctrl+Tab", 500u)) << "the placement page did not come";
  ASSERT_TRUE(KeysChange("Tab space", 5000u)) << "the placement editor did not open";
  // Template, side, station: the station is the third field.
  Keys("Tab Tab");
  XDo(std::string("type --delay 5 '") + kStationInFeet + "'");
  ASSERT_TRUE(KeysChange("Return", 5000u)) << "the placement editor did not close";
  Shot("placement-added.ppm");
  ASSERT_TRUE(KeysChange("Return", 5000u)) << "the sheet did not close with OK";

  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->NumberOfAlignments(), 1);
  CGeoRoad* road = saved->Alignment(0);
  ASSERT_NE(road, nullptr);
  ASSERT_EQ(road->NumberTemplateApplications(), 3) << "no placement was added";
  bool found = false;
  for (int i = 0; i < road->NumberTemplateApplications(); ++i) {
    CGeoTemplateApplication a;
    road->GetNthTemplateApplication(i, a);
    if (std::abs(a.station - kStationMetres) < 1e-3) {
      found = true;
      EXPECT_EQ(a.templateName, CString(L"Lane"));
      EXPECT_EQ(a.side, geodef_BothSides) << "a new placement applies to both sides";
    }
  }
  EXPECT_TRUE(found) << "no placement at 100 ft";
  ASSERT_EQ(saved->NumberOfProfiles(), 1) << "the library was not written back whole";
  CGeoTemplate library;
  ASSERT_TRUE(saved->GetNthProfile(0, library));
  EXPECT_EQ(library.Name(), CString(L"Library lane"));

  ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
  Keys("x");
  EXPECT_EQ(program.Wait(60s), 0);
}
