// The layer commands from the running program on a private X server (Xvfb), driven with the
// keyboard: Project > "Layer selection && management...", Points > "Layers..." and Linework >
// "Layers..." each open the "View layers" sheet, whose "Show none" or "Show all" confirmed with
// OK is in the saved project; and the plan view's context menu "Point labels..." on the selected
// points labels their layer with the names, in the saved project too.
#include "project/QJ3File.h"
#include "project/tests/QJ3TestSupport.h"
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

// The sheet's focus starts on the list; its buttons follow in the tab order: "Show all" is the
// sixth, "Show none" the seventh. Each gives the focus back to the list, where Return is OK.
const char kShowAll[] = "Tab Tab Tab Tab Tab Tab space";
const char kShowNone[] = "Tab Tab Tab Tab Tab Tab Tab space";
constexpr std::uint16_t kNames = 0x0004;

class LayersOnX : public xvfbprogram::ProgramOnX {
protected:
  // Two layers: "Survey" with two points and a polyline, "Kerb" with a point.
  static bool WriteProject(const fs::path& file)
  {
    CQJ3File project;
    project.SetName(CString(L"site"));
    const std::uint16_t survey = project.CreateNewLayer(CString(L"Survey"), 1, nullptr, nullptr);
    qj3_test::AddGridPoint(project, survey, 110, 210, 5, L"P1");
    qj3_test::AddGridPoint(project, survey, 120, 220, 6, L"P2");
    qj3_test::AddPolyline(project, survey, {{105, 205, 1, 0}, {115, 215, 2, 0}});
    const std::uint16_t kerb = project.CreateNewLayer(CString(L"Kerb"), 3, nullptr, nullptr);
    qj3_test::AddGridPoint(project, kerb, 100, 200, 4, L"K1");
    return project.Write(file.wstring().c_str(), nullptr) != 0;
  }
  void Start(const fs::path& file)
  {
    ASSERT_TRUE(WriteProject(file));
    m_program = std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), file.string()},
        m_folder.Environment(m_display));
    ASSERT_TRUE(m_program->Started());
    ASSERT_TRUE(WaitForWindow(m_program.get()));
    ASSERT_GT(Settled().width, 0);
  }
  // Chooses the menu item `walk` reaches, types `keys` into the window that comes up and waits
  // for it to go.
  void ThroughWindow(const std::string& menuKey, const std::string& walk, const std::string& keys)
  {
    const xgrab::Picture plan = Settled();
    ASSERT_TRUE(OpenMenu(menuKey)) << menuKey << " did not open";
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    const xgrab::Picture shown = ScreenOnce(
        [&](const xgrab::Picture& p) { return Difference(menu, p) > 100u && Difference(plan, p) > 5000u; });
    ASSERT_GT(shown.width, 0) << "nothing came up from " << menuKey << " " << walk;
    Keys(keys);
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(shown, p) > 5000u; }).width, 0)
        << "the window of " << menuKey << " " << walk << " did not close";
  }
  // Ctrl+S, and the project as written.
  std::unique_ptr<CQJ3File> Save(const fs::path& file)
  {
    if (!SaveWithCtrlS(file))
      return nullptr;
    auto project = std::make_unique<CQJ3File>();
    if (!project->Read(file.wstring().c_str(), nullptr, nullptr))
      return nullptr;
    return project;
  }
  static std::vector<int> Visible(CQJ3File& project)
  {
    std::vector<int> visible;
    for (std::uint16_t l = 0; l < project.NumberOfLayers(); ++l)
      visible.push_back(project.LayerIsVisible(l));
    return visible;
  }

  std::unique_ptr<testsupport::ChildProcess> m_program;
};

} // namespace

TEST_F(LayersOnX, EachLayersCommandOpensTheSheetAndPointLabelsLabelTheLayer)
{
  const fs::path file = m_work / "site.qj3";
  ASSERT_NO_FATAL_FAILURE(Start(file));

  // Project > "Layer selection && management...", the fifth item (after "Options...", "Control
  // points..." and the two control-point popups): every layer hidden.
  ASSERT_NO_FATAL_FAILURE(ThroughWindow("alt+p", "Down Down Down Down Down", std::string(kShowNone) + " Return"));
  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  EXPECT_EQ(Visible(*saved), (std::vector<int>{0, 0})) << "Project > Layer selection";

  // Points > "Layers...", the ninth item: every layer shown again.
  ASSERT_NO_FATAL_FAILURE(ThroughWindow("alt+o", "Down Down Down Down Down Down Down Down Down",
                                        std::string(kShowAll) + " Return"));
  saved = Save(file);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Visible(*saved), (std::vector<int>{1, 1})) << "Points > Layers";
  const std::uint16_t survey = saved->NamedLayerIndex(L"Survey"), kerb = saved->NamedLayerIndex(L"Kerb");
  ASSERT_NE(survey, 0xFFFF);
  ASSERT_NE(kerb, 0xFFFF);
  ASSERT_EQ(saved->LayerState(survey) & kNames, 0);
  const std::uint16_t kerbState = saved->LayerState(kerb);

  // The context menu with the Survey points selected (Points > "Select all points" takes the
  // Kerb point too; the first selected point is on Survey): "Point labels..." is the eighth item,
  // after the seven layer items; the names box is the dialog's first control.
  {
    const xgrab::Picture plan = Settled();
    ASSERT_TRUE(OpenMenu("alt+o"));
    Keys("Down Down Return");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan, p) > 0u; }).width, 0)
        << "the points were not drawn selected";
    const xgrab::Picture selected = Settled();
    const testsupport::XServer::Origin o = m_xvfb->ScreenWindowOrigin();
    // The plan view is the screen's black area (rows mostly black; text elsewhere is black too):
    // the right click goes near its bottom-left corner.
    const int width = static_cast<int>(selected.width), height = static_cast<int>(selected.height);
    int left = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
      int black = 0, first = -1;
      for (int x = 0; x < width; ++x)
        if ((selected.pixels[std::size_t(y) * width + x] & 0xFFFFFF) == 0) {
          ++black;
          if (first < 0)
            first = x;
        }
      if (black > width / 2)
        bottom = y, left = first;
    }
    ASSERT_GE(bottom, 0) << "no plan view on the screen";
    const std::string at = std::to_string(o.x + left + 20) + " " + std::to_string(o.y + bottom - 20);
    const bool menuShown = xvfbprogram::PressUntil(
        [&] { m_xvfb->XDo("mousemove " + at + " click 3"); },
        [&] {
          return ScreenOnce([&](const xgrab::Picture& p) { return Difference(selected, p) > 200u; }, 10s)
                     .width > 0;
        });
    if (!menuShown)
      xvfbprogram::WritePpm(Settled(), m_work / "no-context-menu.ppm");
    ASSERT_TRUE(menuShown) << "no context menu";
    Keys("Down Down Down Down Down Down Down Down");
    const xgrab::Picture menu = Settled();
    Keys("Return");
    const xgrab::Picture dialog = ScreenOnce([&](const xgrab::Picture& p) {
      return Difference(menu, p) > 100u && Difference(selected, p) > 5000u;
    });
    ASSERT_GT(dialog.width, 0) << "the point labels dialog did not come up";
    Keys("space Return");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(dialog, p) > 5000u; }).width, 0)
        << "the point labels dialog did not close";
  }
  saved = Save(file);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->LayerState(survey) & kNames, kNames)
      << "the Survey points are not labelled with their names";
  EXPECT_EQ(saved->LayerState(kerb), kerbState) << "another layer's labels changed";

  // Linework > "Layers...", the ninth item: every layer hidden.
  ASSERT_NO_FATAL_FAILURE(ThroughWindow("alt+l", "Down Down Down Down Down Down Down Down Down",
                                        std::string(kShowNone) + " Return"));
  saved = Save(file);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(Visible(*saved), (std::vector<int>{0, 0})) << "Linework > Layers";
  EXPECT_EQ(saved->LayerState(survey) & kNames, kNames) << "hiding took the labels";

  ASSERT_TRUE(OpenMenu("alt+f"));
  Keys("x");
  EXPECT_EQ(m_program->Wait(60s), 0);
}
