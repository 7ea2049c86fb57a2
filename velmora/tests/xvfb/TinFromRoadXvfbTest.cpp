// The TIN-from-road command from the running program on a private X server (Xvfb), driven with
// the keyboard: Alignment > "Generate TIN from 3D alignment..." on a project whose current road
// has a profile and templates, the dialog confirmed with its defaults. The plan view draws the new
// TIN and Ctrl+Z takes it away from the plan and the saved project; generated again, the saved
// project holds it as the current TIN named after the road.
#include "project/QJ3File.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplateApplication.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A project whose one alignment "Haul" runs 100 m north from (8000, 5200), rising from 10 to 12,
// with the template "Lane" (3.5 m each side) placed at both ends.
bool WriteHaulProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"haul");
  auto* road = new CGeoRoad;
  road->SetName(L"Haul");
  road->SetPOBInfo(0.0, 8000.0, 5200.0, 20.0, false);
  CGeoLine line(road->EndPtHorizontal(), 0.0, 100.0, 0.0);
  road->AddHorizontal(georoad_HorzLine, &line);
  road->AddVertical(georoad_VertPoint, 0.0, 10.0, 0, nullptr);
  road->AddVertical(georoad_VertPoint, 100.0, 12.0, 0, nullptr);
  CGeoTemplate lane;
  lane.SetName(CString(L"Lane"));
  const double grade[2] = {-0.02, 3.5};
  lane.AddElement(geotemp_Grade, grade);
  road->AddTemplate(&lane);
  road->AddTemplateApplication(CString(L"Lane"), 0.0, geodef_BothSides);
  road->AddTemplateApplication(CString(L"Lane"), 100.0, geodef_BothSides);
  project.AddAlignment(road, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentAlignmentIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class TinFromRoadOnX : public xvfbprogram::ProgramOnX {
protected:
  // Alignment > "Generate TIN from 3D alignment...", the fifth item from the menu's end (above
  // "Generate poyline(s)" and, past the separator, "View profile", "Alignments..." and
  // "Options..."), confirmed
  // with the document's defaults (every 3.048 m along the whole road); the screen once the plan
  // has redrawn.
  xgrab::Picture Generate()
  {
    if (!OpenMenu("alt+a")) {
      ADD_FAILURE() << "the Alignment menu did not open";
      return {};
    }
    Keys("Up Up Up Up Up");
    const xgrab::Picture menu = Settled();
    Keys("Return");
    const xgrab::Picture dialog =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(menu, p) > 5000u; });
    if (dialog.width == 0) {
      ADD_FAILURE() << "the dialog did not open";
      return {};
    }
    Keys("Return");
    if (ScreenOnce([&](const xgrab::Picture& p) { return Difference(dialog, p) > 5000u; }).width == 0) {
      ADD_FAILURE() << "the dialog did not close";
      return {};
    }
    return Settled();
  }
};

} // namespace

TEST_F(TinFromRoadOnX, GeneratesACurrentTinNamedAfterTheRoadAndCtrlZTakesItAway)
{
  const fs::path file = m_work / "haul.qj3";
  ASSERT_TRUE(WriteHaulProject(file));
  testsupport::ChildProcess program({m_folder.Program().string(), file.string()}, m_folder.Environment(m_display));
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForWindow(&program));
  const xgrab::Picture plan = Settled();
  ASSERT_GT(plan.width, 0);

  // The TIN's triangles cover the road's band in the plan; Ctrl+Z (before a save, which ends the
  // history) brings the plan back as it was and the save holds no TIN.
  const xgrab::Picture drawn = Generate();
  ASSERT_GT(drawn.width, 0);
  ASSERT_GT(Difference(plan, drawn), 500u) << "the plan view shows nothing of the new TIN";
  Keys("ctrl+z");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(drawn, p) > 500u; }).width, 0)
      << "Ctrl+Z left the TIN in the plan";
  EXPECT_EQ(Difference(plan, Settled()), 0u) << "the plan after Ctrl+Z is not the plan before";
  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  EXPECT_EQ(saved->NumberOfTins(), 0u) << "Ctrl+Z did not take the TIN away";

  // Generated again and saved: the project's current TIN, named after the road.
  const xgrab::Picture again = Generate();
  ASSERT_GT(again.width, 0);
  EXPECT_EQ(Difference(drawn, again), 0u) << "the same TIN drawn differently";
  saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  ASSERT_EQ(saved->NumberOfTins(), 1u) << "no TIN from the road";
  ASSERT_NE(saved->CurrentTin(), nullptr) << "the new TIN is not current";
  EXPECT_STREQ(saved->CurrentTin()->Name(), L"Haul");
  EXPECT_GT(saved->CurrentTin()->NumberOfTriangles(), 0u);

  ExitProgram(program);
}
