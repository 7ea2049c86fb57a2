// The "Control points" sheet from the running program on a private X server (Xvfb), driven with
// the keyboard: Project > "Control points...", a point added that takes part in neither
// localization, a catalogue projection and its second datum chosen on "Coord. System", OK: the
// saved project holds the point, the projection and the datum. A second run adds another point,
// and Ctrl+Z brings back the localization the first OK made.
#include "morvath/ProjectionFactory.h"
#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/xvfb/ProgramOnX.h"
#include "velmora/tests/xvfb/SavedProject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The keys that walk the projection tree from its first root to the first projection of the
// "Global" region that offers more than one datum, and that projection's identifier, as the
// shipped catalogue builds the tree (folders closed until the walk opens them).
struct TreeWalk {
  std::string keys;
  CString projection;
};

TreeWalk FirstGlobalProjection(const fs::path& catalogue)
{
  auto& factory = jp_Calvoro::GetProjectionFactory();
  factory.SetXmlPath(catalogue.wstring().c_str());
  std::vector<jp_Calvoro::ProjectionTreeItem> tree;
  std::vector<CString> ids, names;
  int selected = -1;
  if (!factory.BuildProjectionTree(L"", tree, selected, &ids, 0, &names, nullptr, nullptr))
    return {};
  const auto children = [&](int parent) {
    std::vector<int> out;
    for (size_t i = 0; i < tree.size(); ++i)
      if (tree[i].parent == parent)
        out.push_back(static_cast<int>(i));
    return out;
  };
  const auto fits = [&](int node) {
    const int record = tree[static_cast<size_t>(node)].data;
    if (record < 0 || record >= static_cast<int>(ids.size()) || !children(node).empty())
      return false;
    std::vector<CString> datums, ellipsoids;
    factory.GetAvailableDatumsPerProjection(ids[static_cast<size_t>(record)], &datums, &ellipsoids);
    return datums.size() >= 2;
  };
  // Depth first from `node`'s children: the keys from the first child to the projection found.
  std::function<bool(int, std::string&, int&)> find = [&](int parent, std::string& keys, int& found) {
    std::string downs;
    for (int child : children(parent)) {
      if (fits(child)) {
        keys += downs;
        found = child;
        return true;
      }
      std::string inner;
      if (!children(child).empty() && find(child, inner, found)) {
        keys += downs + " Right Down" + inner;
        return true;
      }
      downs += " Down";
    }
    return false;
  };
  TreeWalk walk;
  walk.keys = "Home";
  for (int root : children(-1)) {
    if (tree[static_cast<size_t>(root)].text == CString(L"Global")) {
      std::string keys;
      int found = -1;
      if (!find(root, keys, found))
        return {};
      walk.keys += " Right Down" + keys;
      walk.projection = ids[static_cast<size_t>(tree[static_cast<size_t>(found)].data)];
      return walk;
    }
    walk.keys += " Down";
  }
  return {};
}

class ControlPointsOnX : public xvfbprogram::ProgramOnX {
protected:
  // A project with three control points and local coordinates only.
  static bool WriteProject(const fs::path& file)
  {
    CQJ3File project;
    project.SetName(L"site");
    velmora::test::CalibrateAround52North(project.Transformation(), L"S");
    project.Transformation().SetUseWGS84System(false);
    return project.Write(file.wstring().c_str(), nullptr) != 0;
  }
  // The keys, then the screen once it has settled after them.
  xgrab::Picture Press(const std::string& keys)
  {
    Keys(keys);
    return Settled();
  }
  // Keys that bring up or close a window: the screen once it differs from `before`.
  void PressForChange(const std::string& keys, const xgrab::Picture& before, const char* what)
  {
    Keys(keys);
    ASSERT_GT(ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 2000u; }).width, 0) << what;
  }
  // Project > "Control points...", up and settled.
  void OpenSheet()
  {
    const xgrab::Picture before = Settled();
    ASSERT_TRUE(xvfbprogram::PressUntil([&] { Keys("alt+p"); },
                                        [&] {
                                          return ScreenOnce([&](const xgrab::Picture& p) { return Difference(before, p) > 100u; },
                                                            15s)
                                                     .width > 0;
                                        }))
        << "the Project menu did not open";
    const xgrab::Picture menu = Press("Down Down");
    PressForChange("Return", menu, "no sheet after Project > Control points...");
  }
  // On the control points page (the list has the keyboard): "Add...", a name, both boxes
  // cleared, OK.
  void AddNamedPoint(const std::string& name)
  {
    const xgrab::Picture page = Press("Tab");
    PressForChange("space", page, "no point dialog after Add...");
    XDo("type --delay 5 '" + name + "'");
    const xgrab::Picture typed = Press("Tab Tab Tab Tab Tab space Tab space");
    PressForChange("Return", typed, "the point dialog did not close");
  }
  std::unique_ptr<CQJ3File> Save(const fs::path& file)
  {
    return xvfbprogram::SavedProject(file, [&] { Keys("ctrl+s"); }, kLook);
  }
  static std::vector<std::wstring> Names(CQJ3File& project)
  {
    std::vector<std::wstring> names;
    for (int i = 0; i < project.Transformation().NumberOfPoints(); ++i)
      names.emplace_back(project.Transformation().NthPoint(i)->name);
    return names;
  }
};

} // namespace

TEST_F(ControlPointsOnX, AddsAPointChoosesAProjectionAndDatumAndCtrlZRestoresTheLocalization)
{
  // The catalogue beside the program, where it looks for it.
  std::error_code error;
  fs::copy(VELMORA_COORDSYS, m_work / "bin" / "CoordSys", fs::copy_options::recursive, error);
  ASSERT_FALSE(error) << error.message();
  const TreeWalk walk = FirstGlobalProjection(m_work / "bin" / "CoordSys");
  ASSERT_FALSE(walk.projection.IsEmpty()) << "no Global projection in the catalogue";
  std::vector<CString> datums, ellipsoids;
  jp_Calvoro::GetProjectionFactory().GetAvailableDatumsPerProjection(walk.projection, &datums, &ellipsoids);
  ASSERT_GE(datums.size(), 2u) << "the projection offers one datum only";

  const fs::path site = m_work / "site.qj3";
  ASSERT_TRUE(WriteProject(site));
  auto program = std::make_unique<testsupport::ChildProcess>(
      std::vector<std::string>{m_folder.Program().string(), site.string()}, m_folder.Environment(m_display));
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  ASSERT_GT(Settled().width, 0);

  ASSERT_NO_FATAL_FAILURE(OpenSheet());
  ASSERT_NO_FATAL_FAILURE(AddNamedPoint("CP9"));
  // "Coord. System" (the page gives the tree the keyboard): back to the checked radio, down
  // to "Predefined projection & datum", into the tree to the projection, then past the
  // projection name to the datum list, its second datum.
  Press("ctrl+Tab");
  Press("shift+Tab");
  Press("Down Down");
  Press("Tab");
  Press(walk.keys);
  const xgrab::Picture chosen = Press("Tab Tab Down");
  PressForChange("Return", chosen, "the sheet did not close with OK");

  std::unique_ptr<CQJ3File> saved = Save(site);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  jp_Calvoro::CStdTransform& t = saved->Transformation();
  EXPECT_EQ(Names(*saved), (std::vector<std::wstring>{L"S1", L"S2", L"S3", L"CP9"}));
  ASSERT_EQ(t.NumberOfPoints(), 4);
  EXPECT_EQ(t.NthPoint(3)->flags & (CALPT_HORIZONTAL | CALPT_VERTICAL), 0u) << "neither localization";
  // The file's header names the projection and its datum. (Reading a project back does not
  // restore its coordinate system yet: the header is where the written values are seen.)
  CString projection, datum, geoid;
  ASSERT_EQ(qjfile_GetControlInfo(site.wstring().c_str(), projection, datum, geoid, nullptr, nullptr), 1);
  EXPECT_EQ(std::wstring(projection.GetString()), std::wstring(walk.projection.GetString()));
  EXPECT_EQ(std::wstring(datum.GetString()), std::wstring(datums[1].GetString()));
  EXPECT_TRUE(t.IsWGS84SystemUsed());

  // A second run adds another point; Ctrl+Z takes the project back to the first run's
  // localization.
  ASSERT_NO_FATAL_FAILURE(OpenSheet());
  ASSERT_NO_FATAL_FAILURE(AddNamedPoint("CP10"));
  const xgrab::Picture added = Settled();
  PressForChange("Return", added, "the sheet did not close with OK");
  Keys("ctrl+z");
  Settled();
  saved = Save(site);
  ASSERT_NE(saved, nullptr) << "Ctrl+S wrote nothing readable";
  // The control points of the first run come back. (An undo step is a project file read back,
  // and the reader does not restore the coordinate system yet, so the projection is not
  // compared here.)
  EXPECT_EQ(Names(*saved), (std::vector<std::wstring>{L"S1", L"S2", L"S3", L"CP9"}));

  const xgrab::Picture plan = Settled();
  ASSERT_TRUE(xvfbprogram::PressUntil([&] { Keys("alt+f"); },
                                      [&] {
                                        return ScreenOnce([&](const xgrab::Picture& p) { return Difference(plan, p) > 100u; },
                                                          15s)
                                                   .width > 0;
                                      }));
  Keys("x");
  EXPECT_EQ(program->Wait(60s), 0);
}
