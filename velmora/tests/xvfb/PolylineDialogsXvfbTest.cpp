// The polyline dialogs from the running program on a private X server (Xvfb), driven with the
// keyboard: Linework > "Select all linework", then Linework > "Convert polyline(s) to points..."
// with points at the vertices and every 5 m along a 10 m polyline; the saved project holds points
// at 0, 5 and 10 m, and a second conversion taken back with Ctrl+Z leaves them as they were.
#include "project/QJ3File.h"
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

// The program's lengths when no site parameters give others: US survey feet. 5 m typed in them
// to the edit's four decimals.
const char kFiveMetresInFeet[] = "16.4042";

// A project with one layer "Kerb" holding an open polyline 10 m long, north from (8000, 5000).
bool WriteKerbProject(const fs::path& file)
{
  CQJ3File project;
  project.SetName(L"kerb");
  const std::uint16_t layer = project.CreateNewLayer(L"Kerb", 5, L"1", L"");
  const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
  project.AddPLineVertex(layer, pline, geo_nee{8000, 5000, 10}, 0);
  project.AddPLineVertex(layer, pline, geo_nee{8010, 5000, 20}, 0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

class PolylineDialogsOnX : public xvfbprogram::ProgramOnX {
protected:
  std::unique_ptr<testsupport::ChildProcess> StartOn(const fs::path& file)
  {
    return std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{m_folder.Program().string(), file.string()},
        m_folder.Environment(m_display));
  }
  // Opens a menu with its Alt key, pressed again until the screen shows it.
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
  // Opens the Linework menu and chooses the item that `walk` reaches.
  void Linework(const std::string& walk)
  {
    ASSERT_TRUE(OpenMenu("alt+l")) << "the Linework menu did not open";
    Keys(walk);
    const xgrab::Picture menu = Settled();
    Keys("Return");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(menu, p) > 0u; }).width, 0)
        << "nothing came of Linework " << walk;
  }
  // Linework > "Convert polyline(s) to points...", its first item: "Create pts at interval"
  // ticked (the second control, after the ticked vertex box) and 5 m typed into the interval.
  void ConvertEveryFiveMetres()
  {
    const xgrab::Picture plan = Settled();
    Linework("Down");
    const xgrab::Picture dialog =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan, p) > 5000u; });
    ASSERT_GT(dialog.width, 0) << "the dialog did not open";
    Keys("Tab space Tab");
    XDo(std::string("type --delay 5 '") + kFiveMetresInFeet + "'");
    const xgrab::Picture typed = Settled();
    Keys("Return");
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(typed, p) > 5000u; }).width, 0)
        << "the dialog did not close";
  }
  // Ctrl+S, and the project as written.
  std::unique_ptr<CQJ3File> Save(const fs::path& file)
  {
    const auto written = fs::last_write_time(file);
    Keys("ctrl+s");
    if (!testsupport::WaitFor([&] { return fs::last_write_time(file) != written; }, 60s, kLook))
      return nullptr;
    auto project = std::make_unique<CQJ3File>();
    // The write renames a finished temporary over the file: a read sees it whole.
    if (!project->Read(file.wstring().c_str(), nullptr, nullptr))
      return nullptr;
    return project;
  }
  static std::vector<geo_nee> Points(CQJ3File& project)
  {
    std::vector<geo_nee> out;
    const std::uint16_t layer = project.NamedLayerIndex(L"Kerb");
    for (std::uint32_t i = 0; layer != 0xFFFF && i < project.NumberOfPoints(layer, 0); ++i)
      out.push_back(project.PointNEZ(layer, i));
    return out;
  }
};

} // namespace

TEST_F(PolylineDialogsOnX, ConvertsThePolylineToPointsEveryFiveMetresAndCtrlZTakesThemBack)
{
  const fs::path file = m_work / "kerb.qj3";
  ASSERT_TRUE(WriteKerbProject(file));
  auto program = StartOn(file);
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  ASSERT_GT(Settled().width, 0);

  // "Select all linework" is the fourth item from the menu's end.
  Linework("Up Up Up Up");
  ConvertEveryFiveMetres();
  std::unique_ptr<CQJ3File> saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  const std::vector<geo_nee> points = Points(*saved);
  ASSERT_EQ(points.size(), 3u) << "the vertices and the 5 m point, the end vertex once";
  const double stations[] = {0, 5, 10};
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].north, 8000 + stations[i], 1e-4) << i;
    EXPECT_NEAR(points[i].east, 5000, 1e-9) << i;
    EXPECT_NEAR(points[i].elev, 10 + stations[i], 1e-4) << i; // rising with the polyline
  }

  // A second conversion is one undo step: Ctrl+Z takes its three points back.
  ConvertEveryFiveMetres();
  const xgrab::Picture converted = Settled();
  Keys("ctrl+z");
  ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(converted, p) > 0u; }).width, 0)
      << "Ctrl+Z changed nothing on the screen";
  saved = Save(file);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  EXPECT_EQ(Points(*saved).size(), 3u) << "Ctrl+Z did not take the second conversion's points back";

  ASSERT_TRUE(OpenMenu("alt+f")) << "the File menu did not open";
  Keys("x");
  EXPECT_EQ(program->Wait(60s), 0);
}
