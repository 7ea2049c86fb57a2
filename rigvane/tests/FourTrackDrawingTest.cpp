// A four-track machine's plan outline as the machine views draw it: the propulsion's four leg
// rectangles put into the machine drawing and drawn on a raster device context.
#include "dovrel/propulsion/4Track.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/MachineDrawing.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kTrackBack = RGB(0, 0, 64);
constexpr COLORREF kTrackFill = RGB(80, 80, 80);
constexpr COLORREF kTrackEdge = RGB(255, 255, 0);

// The propulsion's plan parts as filled polygons of the drawing (east as x, north as y).
CMachineDrawing PlanDrawing(CPropulsion& propulsion)
{
  CMachineDrawing drawing;
  std::vector<CGeoPoint> part;
  for (int i = 0; i < propulsion.NumberOfPlanParts(); ++i) {
    if (!propulsion.PlanPart(i, part))
      continue;
    const int shape = drawing.StartPolygon(kTrackFill, kTrackEdge, 1, static_cast<int>(part.size()));
    for (std::size_t j = 0; j < part.size(); ++j)
      drawing.SetPolyPoint(shape, static_cast<int>(j), part[j].Easting(), part[j].Northing());
  }
  return drawing;
}

} // namespace

TEST(FourTrackDrawing, TheMachineShowsItsFourTrackOutlines)
{
  auto file = implementtest::EmptyMachineFile();
  C4Track track(*file);
  CGeoPoint left(0.0, 0.0, 0.0), right(0.0, 0.0, 0.0);
  track.CreateDrawingPolys(left, right, 0.0);
  CMachineDrawing drawing = PlanDrawing(track);
  ASSERT_EQ(drawing.ShapeCount(), 4);

  // 20 pixels a metre from (20, 20): the legs 1.0 x 0.3 about (east, north) (0, 0), (3, 0),
  // (0, 4), (3, 4).
  drawtest::Canvas canvas(120, 130, kTrackBack);
  CGeo7PTrans identity;
  drawing.Draw(canvas.Dc(), kTrackBack, identity, 1.0, 0.0, 20.0, 20, 20);
  struct Leg {
    int x, y;
  } centres[] = {{20, 20}, {80, 20}, {20, 100}, {80, 100}};
  for (const Leg& c : centres) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_TRUE(canvas.Is(c.x, c.y, kTrackFill)) << canvas.Picture(kTrackFill);
    EXPECT_TRUE(canvas.Is(c.x, c.y - 11, kTrackBack)); // half a metre and a pixel past the end
    EXPECT_TRUE(canvas.Is(c.x - 5, c.y, kTrackBack));  // 0.15 m and two pixels to the side
  }
  // Between the legs is the machine's background; the four outlines are all that is drawn.
  EXPECT_TRUE(canvas.Is(50, 60, kTrackBack));
  const drawtest::Box box = canvas.BoxOf(kTrackEdge);
  EXPECT_EQ(box.left, 17);
  EXPECT_EQ(box.right, 83);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.bottom, 110);
}
