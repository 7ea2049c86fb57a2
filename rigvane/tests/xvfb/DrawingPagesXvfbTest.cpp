// Runs the machine setup wizard's drawing pages on a private X server (Xvfb) with the SDL2 display
// back end and draws with real clicks through the X server: a triangle clicked onto the plan
// page's board (three corners and a click back on the first), Next, then Cancel; the machine file
// the program writes holds the triangle as the plan drawing (View 0), in metres from the board's
// centre, 50 pixels a metre, y up.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(DrawingPagesOnX, ATriangleClickedOnThePlanPageIsTheFilesPlanDrawing)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-drawing-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "rig.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, DRAWINGPAGESDEMO_PROGRAM, "drawingpagesdemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(report.count("board"), 1u) << ReadAll(demo.out);
  const Box board = ParseBox(report.at("board"));
  ASSERT_GT(board.Width(), 200);
  ASSERT_GT(board.Height(), 150);
  const XServer::Origin origin = ShownOrigin(x, board, 30s);

  // The board's centre is the drawing's origin (half the client size, rounded down).
  const int cx = board.left + board.Width() / 2, cy = board.top + board.Height() / 2;
  const struct {
    int x, y;
    const char* key;
    const char* value;
  } clicks[] = {
      {cx - 50, cy + 25, "vertices", "1"},
      {cx + 75, cy + 25, "vertices", "2"},
      {cx, cy - 50, "vertices", "3"},
      {cx - 47, cy + 22, "polygons", "1"}, // within 8 pixels of the first corner: closes
  };
  for (const auto& c : clicks) {
    ASSERT_TRUE(x.ClickAt(origin, c.x, c.y));
    ASSERT_TRUE(WaitForValue(demo.out, c.key, c.value, 30s)) << c.key << "=" << c.value << "\n" << ReadAll(demo.out);
  }
  const Box next = ParseBox(report.at("next"));
  ASSERT_TRUE(x.ClickAt(origin, next.CentreX(), next.CentreY()));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  const Box cancel = ParseBox(report.at("cancel"));
  ASSERT_TRUE(x.ClickAt(origin, cancel.CentreX(), cancel.CentreY()));
  ASSERT_TRUE(WaitForValue(demo.out, "written", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  CXMLMachineFile file;
  XMLMachine header;
  ASSERT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  XMLPolygonDrawing plan;
  plan.View = 0;
  ASSERT_TRUE(file.ExtractRecord(plan));
  ASSERT_EQ(plan.Polygons.size(), 1u);
  const std::vector<XMLPolygon2D::Point> expected = {{-1.0, -0.5}, {1.5, -0.5}, {0.0, 1.0}, {-1.0, -0.5}};
  EXPECT_EQ(plan.Polygons[0].Points, expected) << "three corners, the first repeated to close";
}

} // namespace
