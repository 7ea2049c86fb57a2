// How a machine draws itself, checked on the pixels of a raster device context: the retained
// outline drawing, polygons through the scratch points and past them, thick dotted lines, the
// transparent machine image, cross hairs, station symbols with their paths, the bullseye, the
// profile mappings and circles.
#include "rigvane/machine/MachineDrawing.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineGuidanceTestSupport.h"
#include "rigvane/views/PlanView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace rigvanetest;

namespace {

constexpr COLORREF kDrawingBack = RGB(0, 0, 64);
constexpr COLORREF kDrawingRed = RGB(255, 0, 0);
constexpr COLORREF kDrawingWhite = RGB(255, 255, 255);
constexpr double kDrawingPi = 3.14159265358979323846;

// ---- The retained outline ----

TEST(MachineDrawing, AShapeTakesTwoToAHundredPoints)
{
  struct Case {
    int count;
    bool accepted;
  } cases[] = {{0, false}, {1, false}, {2, true}, {4, true}, {100, true}, {101, false}};
  for (bool polyline : {false, true}) {
    CMachineDrawing drawing;
    int expectedIndex = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.count);
      const int before = drawing.ShapeCount();
      const int index = polyline ? drawing.StartPolyline(kDrawingRed, 1, c.count)
                                 : drawing.StartPolygon(kDrawingRed, kDrawingWhite, 1, c.count);
      if (c.accepted) {
        EXPECT_EQ(index, expectedIndex++);
        EXPECT_EQ(drawing.PointCount(index), c.count);
        EXPECT_EQ(drawing.IsPolyline(index), polyline);
      } else {
        EXPECT_EQ(index, -1);
        EXPECT_EQ(drawing.ShapeCount(), before);
      }
    }
  }
}

// A red 10 x 2 m bar with a white outline: x (east) 0..10, y (north) 0..2.
CMachineDrawing Bar()
{
  CMachineDrawing drawing;
  const int bar = drawing.StartPolygon(kDrawingRed, kDrawingWhite, 1, 4);
  drawing.SetPolyPoint(bar, 0, 0.0, 0.0);
  drawing.SetPolyPoint(bar, 1, 10.0, 0.0);
  drawing.SetPolyPoint(bar, 2, 10.0, 2.0);
  drawing.SetPolyPoint(bar, 3, 0.0, 2.0);
  return drawing;
}

TEST(MachineDrawing, APointOutsideItsShapeIsRefusedAndChangesNothing)
{
  CMachineDrawing drawing = Bar();
  CGeo7PTrans identity;
  drawtest::Canvas before(80, 80, kDrawingBack), after(80, 80, kDrawingBack);
  drawing.Draw(before.Dc(), kDrawingBack, identity, 1.0, 0.0, 4.0, 10, 10);
  struct Case {
    int shape, index;
  } refused[] = {{0, 4}, {0, -1}, {1, 0}, {-1, 0}};
  for (const Case& c : refused)
    EXPECT_FALSE(drawing.SetPolyPoint(c.shape, c.index, 50.0, 50.0)) << c.shape << "," << c.index;
  drawing.Draw(after.Dc(), kDrawingBack, identity, 1.0, 0.0, 4.0, 10, 10);
  EXPECT_TRUE(after.SameAs(before)) << after.Picture(kDrawingRed);
  EXPECT_TRUE(drawing.SetPolyPoint(0, 3, 0.0, 2.0));
}

TEST(MachineDrawing, ShapesAreTransformedRotatedScaledAndMovedToTheOrigin)
{
  CMachineDrawing drawing = Bar();
  CGeo7PTrans shifted(5.0, 1.0, 0.0); // 5 m east, 1 m north
  struct Case {
    double rc, rs;
    int x0, y0;
    drawtest::Box red; // of the fill, inside the white outline
  } cases[] = {
      // Unrotated: east 5..15 and north 1..3 at 4 pixels a metre.
      {1.0, 0.0, 0, 0, {21, 5, 59, 11}},
      // An rs of exactly 0 leaves the points unrotated, whatever rc says.
      {-1.0, 0.0, 0, 0, {21, 5, 59, 11}},
      // A quarter turn: east' = north, north' = -east.
      {0.0, 1.0, 0, 70, {5, 11, 11, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rc);
    drawtest::Canvas canvas(80, 80, kDrawingBack);
    drawing.Draw(canvas.Dc(), kDrawingBack, shifted, c.rc, c.rs, 4.0, c.x0, c.y0);
    const drawtest::Box red = canvas.BoxOf(kDrawingRed);
    EXPECT_EQ(red.left, c.red.left) << canvas.Picture(kDrawingRed);
    EXPECT_EQ(red.top, c.red.top);
    EXPECT_EQ(red.right, c.red.right);
    EXPECT_EQ(red.bottom, c.red.bottom);
    const drawtest::Box white = canvas.BoxOf(kDrawingWhite);
    EXPECT_EQ(white.left, c.red.left - 1);
    EXPECT_EQ(white.top, c.red.top - 1);
  }
}

TEST(MachineDrawing, APolylineIsNotFilledAndACopyKeepsItsOwnPoints)
{
  CMachineDrawing drawing;
  const int line = drawing.StartPolyline(RGB(192, 192, 0), 1, 4);
  const double square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (int i = 0; i < 4; ++i)
    drawing.SetPolyPoint(line, i, square[i][0], square[i][1]);
  CMachineDrawing copy = drawing;
  drawing.SetPolyPoint(line, 2, 1.0, 1.0);

  CGeo7PTrans identity;
  drawtest::Canvas canvas(60, 60, kDrawingBack);
  copy.Draw(canvas.Dc(), kDrawingBack, identity, 1.0, 0.0, 4.0, 10, 10);
  // Three sides of the open square, nothing inside.
  EXPECT_EQ(canvas.At(30, 10), RGB(192, 192, 0));
  EXPECT_EQ(canvas.At(50, 30), RGB(192, 192, 0));
  EXPECT_EQ(canvas.At(30, 50), RGB(192, 192, 0));
  EXPECT_EQ(canvas.At(10, 30), kDrawingBack);
  EXPECT_EQ(canvas.At(30, 30), kDrawingBack);
  // The original's changed point is not the copy's.
  EXPECT_EQ(canvas.At(14, 14), kDrawingBack);
}

// A machine file's outline zoomed in past the int range of window pixels (a point 10 000 km away
// at a pixel a metre, or these 10 m at 1e10 pixels a metre) is cut at the window in doubles: its
// part in the view keeps its place and direction, and a shape with a point without a number is
// left out. Each corner cut to an int on its own wrapped round to the far left or top.
TEST(MachineDrawing, AnOutlineReachingPastTheIntRangeIsCutAtTheWindow)
{
  const double nan = std::nan("");
  const struct {
    const char* what;
    bool polyline;
    double noNumber; // east of the last corner
    POINT drawn, clear;
  } cases[] = {
      {"a bar from the origin out to the right and down", false, 0.0, {40, 40}, {5, 40}},
      {"a line from the origin out to the right", true, 0.0, {40, 10}, {5, 10}},
      {"a bar with a corner without a number", false, nan, {-1, -1}, {40, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMachineDrawing drawing;
    const int shape = c.polyline ? drawing.StartPolyline(kDrawingWhite, 1, 3)
                                 : drawing.StartPolygon(kDrawingRed, kDrawingWhite, 1, 4);
    drawing.SetPolyPoint(shape, 0, 0.0, 0.0);
    drawing.SetPolyPoint(shape, 1, 10.0, 0.0);
    drawing.SetPolyPoint(shape, 2, 10.0, 2.0);
    if (!c.polyline)
      drawing.SetPolyPoint(shape, 3, c.noNumber, 2.0);
    CGeo7PTrans identity;
    drawtest::Canvas canvas(80, 80, kDrawingBack);
    drawing.Draw(canvas.Dc(), kDrawingBack, identity, 1.0, 0.0, 1e10, 10, 10);
    if (c.drawn.x < 0) {
      EXPECT_EQ(canvas.Count(kDrawingBack), 80 * 80) << canvas.Picture(kDrawingBack);
      continue;
    }
    EXPECT_EQ(canvas.At(c.drawn.x, c.drawn.y), c.polyline ? kDrawingWhite : kDrawingRed)
        << canvas.Picture(kDrawingBack);
    EXPECT_EQ(canvas.At(c.clear.x, c.clear.y), kDrawingBack);
    EXPECT_EQ(canvas.At(9, 9), kDrawingBack); // nothing up and to the left of the origin
  }
}

TEST(MachineDrawing, ThePenAndBrushOfTheContextComeBack)
{
  CMachineDrawing drawing = Bar();
  CGeo7PTrans identity;
  drawtest::Canvas canvas(40, 40, kDrawingBack);
  const HGDIOBJ pen = canvas.Dc()->GetCurrentPen()->m_hObject;
  const HGDIOBJ brush = canvas.Dc()->GetCurrentBrush()->m_hObject;
  drawing.Draw(canvas.Dc(), kDrawingBack, identity, 1.0, 0.0, 2.0, 0, 0);
  EXPECT_EQ(canvas.Dc()->GetCurrentPen()->m_hObject, pen);
  EXPECT_EQ(canvas.Dc()->GetCurrentBrush()->m_hObject, brush);
}

// ---- The machine's drawing operations ----

// A machine at grid (0, 0, 0) facing north, with a plan view of 1 pixel a metre about (50, 50).
class MachineDrawingOps : public ::testing::Test {
protected:
  MachineDrawingOps() : file(PlainMachineFile()), machine(std::make_unique<RecordingMachine>(L"Test", *file))
  {
    CGeoPoint origin(0.0, 0.0, 0.0);
    machine->UpdatePosition(origin, 0.0, 0.0, 0.0, 0.0);
    view.x0 = view.y0 = 50;
    pen.CreatePen(PS_SOLID, 1, kDrawingWhite);
    brush.CreateSolidBrush(kDrawingRed);
  }
  // Selects the white pen and red brush into a canvas.
  void Select(drawtest::Canvas& canvas)
  {
    canvas.Dc()->SelectObject(&pen);
    canvas.Dc()->SelectObject(&brush);
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RecordingMachine> machine;
  drawtest::PlanView view;
  CPen pen;
  CBrush brush;
};

TEST_F(MachineDrawingOps, PolygonsOf63And64PointsDrawTheSamePicture)
{
  // 63 points about a circle of 30 m; the 64th repeats the last, so the outline is the same.
  std::vector<CGeoPoint> points;
  for (int i = 0; i < 63; ++i)
    points.emplace_back(30.0 * std::cos(2 * kDrawingPi * i / 63), 30.0 * std::sin(2 * kDrawingPi * i / 63), 0.0);
  std::vector<CGeoPoint> more = points;
  more.push_back(points.back());

  drawtest::Canvas scratch(100, 100, kDrawingBack), temporary(100, 100, kDrawingBack);
  Select(scratch);
  Select(temporary);
  machine->DrawPlanViewPolygon(scratch.Dc(), &drawtest::PlanView::Map, &view, points, machine->Body());
  EXPECT_EQ(view.calls, 63);
  machine->DrawPlanViewPolygon(temporary.Dc(), &drawtest::PlanView::Map, &view, more, machine->Body());
  EXPECT_EQ(view.calls, 63 + 64);
  EXPECT_GT(scratch.Count(kDrawingRed), 2500);
  EXPECT_TRUE(temporary.SameAs(scratch));

  // A long outline goes through a temporary array of its own size.
  std::vector<CGeoPoint> many;
  for (int i = 0; i < 300; ++i)
    many.emplace_back(20.0 * std::cos(2 * kDrawingPi * i / 300), 20.0 * std::sin(2 * kDrawingPi * i / 300), 0.0);
  drawtest::Canvas large(100, 100, kDrawingBack);
  Select(large);
  machine->DrawPlanViewPolygon(large.Dc(), &drawtest::PlanView::Map, &view, many, machine->Body());
  EXPECT_EQ(large.At(50, 50), kDrawingRed);
  EXPECT_EQ(large.At(50, 20), kDrawingBack);
}

// Two plan views drawing the machine at once, each on its own thread and each with its own
// mapping: every picture is the one its view draws alone (the thread checker's run is the proof
// that the window points are each call's own).
TEST_F(MachineDrawingOps, TwoPlanViewsDrawPolygonsAtOnce)
{
  std::vector<CGeoPoint> points;
  for (int i = 0; i < 40; ++i)
    points.emplace_back(20.0 * std::cos(2 * kDrawingPi * i / 40), 20.0 * std::sin(2 * kDrawingPi * i / 40),
                        0.0);
  drawtest::PlanView views[2] = {drawtest::PlanViewAt(0.0, 0.0, 1.0, 30, 50),
                                 drawtest::PlanViewAt(0.0, 0.0, 1.0, 70, 30)};
  CPen pens[2];
  CBrush brushes[2];
  for (int k = 0; k < 2; ++k) {
    pens[k].CreatePen(PS_SOLID, 1, kDrawingWhite);
    brushes[k].CreateSolidBrush(kDrawingRed);
  }
  const auto differing = drawtest::DrawnApartAtOnce(100, 100, kDrawingBack, 200, [&](int k, CDC* dc) {
    dc->SelectObject(&pens[k]);
    dc->SelectObject(&brushes[k]);
    machine->DrawPlanViewPolygon(dc, &drawtest::PlanView::Map, &views[k], points, machine->Body());
  });
  EXPECT_EQ(differing[0], 0);
  EXPECT_EQ(differing[1], 0);
}

TEST_F(MachineDrawingOps, AThickDottedLineOf35PixelsHasSquaresEvery10PixelsAndAtItsEnd)
{
  drawtest::Canvas canvas(100, 100, kDrawingBack);
  Select(canvas);
  view.x0 = 10;
  view.y0 = 20;
  CGeoPoint from(0.0, 0.0, 0.0), to(0.0, 35.0, 0.0);
  machine->DrawPlanViewThickDottedLine(canvas.Dc(), &drawtest::PlanView::Map, &view, from, to, machine->Body());
  for (int x : {10, 20, 30, 40, 45})
    EXPECT_EQ(canvas.At(x, 20), kDrawingRed) << x << "\n" << canvas.Picture(kDrawingBack);
  for (int x : {15, 25, 35, 49, 5})
    EXPECT_EQ(canvas.At(x, 20), kDrawingBack) << x;
  // Each square reaches 2 pixels either side of the line.
  EXPECT_NE(canvas.At(20, 22), kDrawingBack);
  EXPECT_EQ(canvas.At(20, 23), kDrawingBack);
  const drawtest::Box drawn = canvas.BoxOf(kDrawingWhite);
  EXPECT_EQ(drawn.left, 8);
  EXPECT_EQ(drawn.right, 47);
}

TEST_F(MachineDrawingOps, ADiagonalDottedLineStepsAlongItsDirection)
{
  drawtest::Canvas canvas(100, 100, kDrawingBack);
  Select(canvas);
  view.x0 = 10;
  view.y0 = 90;
  // 30 m north-east of the start: window (10, 90) to (40, 60).
  CGeoPoint from(0.0, 0.0, 0.0), to(30.0, 30.0, 0.0);
  machine->DrawPlanViewThickDottedLine(canvas.Dc(), &drawtest::PlanView::Map, &view, from, to, machine->Body());
  const double step = 10.0 / std::sqrt(2.0);
  // 42.4 pixels: squares at 0, 10, 20, 30 and 40 pixels along it, the last touching the end's.
  for (int i = 0; i <= 4; ++i) {
    const int x = static_cast<int>(10 + i * step + 0.5), y = static_cast<int>(90 - i * step + 0.5);
    EXPECT_NE(canvas.At(x, y), kDrawingBack) << i;
    if (i < 4) {
      EXPECT_EQ(canvas.At(x, y), kDrawingRed) << i;
    }
  }
  EXPECT_EQ(canvas.At(40, 60), kDrawingRed);
  EXPECT_EQ(canvas.At(44, 56), kDrawingBack);
  EXPECT_EQ(canvas.At(14, 86), kDrawingBack);
}

// A square whose place lies above or left of the window (a negative window coordinate) is
// rounded to its nearest pixel there too: rounded toward zero it stood a pixel inside the edge.
TEST_F(MachineDrawingOps, ADottedLineLeavingTheWindowKeepsItsSquaresPlacedPastTheEdge)
{
  const struct {
    const char* what;
    int x0, y0;
    double toNorth, toEast;
    POINT inside, gap;
  } cases[] = {
      // Second square at (42.93, -2.07): rows -4 .. 0, none on row 1.
      {"out through the top", 50, 5, 30.0, -30.0, {43, 0}, {43, 1}},
      // Second square at (-2.07, 57.07): columns -4 .. 0, none on column 1.
      {"out through the left", 5, 50, -30.0, -30.0, {0, 57}, {1, 57}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    drawtest::Canvas canvas(100, 100, kDrawingBack);
    Select(canvas);
    view.x0 = c.x0;
    view.y0 = c.y0;
    CGeoPoint from(0.0, 0.0, 0.0), to(c.toNorth, c.toEast, 0.0);
    machine->DrawPlanViewThickDottedLine(canvas.Dc(), &drawtest::PlanView::Map, &view, from, to,
                                         machine->Body());
    EXPECT_NE(canvas.At(c.inside.x, c.inside.y), kDrawingBack) << "\n" << canvas.Picture(kDrawingBack);
    EXPECT_EQ(canvas.At(c.gap.x, c.gap.y), kDrawingBack) << "\n" << canvas.Picture(kDrawingBack);
  }
}

TEST_F(MachineDrawingOps, ATransparentMachineImageMakesBothBrushesTransparent)
{
  machine->SetBodyColor(RGB(10, 200, 30));
  machine->SetPropulsionColor(RGB(200, 20, 90));
  EXPECT_EQ(machine->GetBodyBrush(nullptr), nullptr);
  EXPECT_EQ(machine->GetPropulsionBrush(nullptr), nullptr);
  for (DWORD flags : {0u, 1u, 3u}) {
    SCOPED_TRACE(flags);
    *machine->RenderFlags() = flags;
    const bool transparent = flags & 1;
    CBrush body, propulsion;
    ASSERT_EQ(machine->GetBodyBrush(&body), &body);
    ASSERT_EQ(machine->GetPropulsionBrush(&propulsion), &propulsion);
    const HGDIOBJ hollow = ::GetStockObject(NULL_BRUSH);
    EXPECT_EQ(body.m_hObject == hollow, transparent);
    EXPECT_EQ(propulsion.m_hObject == hollow, transparent);

    drawtest::Canvas canvas(40, 20, kDrawingBack);
    canvas.Dc()->SelectObject(&pen);
    canvas.Dc()->SelectObject(&body);
    canvas.Dc()->Rectangle(0, 0, 20, 20);
    canvas.Dc()->SelectObject(&propulsion);
    canvas.Dc()->Rectangle(20, 0, 40, 20);
    EXPECT_EQ(canvas.At(10, 10), transparent ? kDrawingBack : RGB(10, 200, 30));
    EXPECT_EQ(canvas.At(30, 10), transparent ? kDrawingBack : RGB(200, 20, 90));
    canvas.Dc()->SelectObject(&brush);
  }
}

TEST_F(MachineDrawingOps, CrossHairsStand20PixelsAroundThePrimaryPoint)
{
  drawtest::Canvas canvas(100, 100, kDrawingBack);
  Select(canvas);
  // The null implement's point sits under the receiver: grid (0, 0) is window (50, 50).
  machine->DrawPlanViewCrossHairsAtPPOI(canvas.Dc(), &drawtest::PlanView::Map, &view, machine->Body());
  for (int d : {-19, -5, 0, 5, 19}) {
    EXPECT_EQ(canvas.At(50, 50 + d), kDrawingWhite) << d;
    EXPECT_EQ(canvas.At(50 + d, 50), kDrawingWhite) << d;
  }
  EXPECT_EQ(canvas.At(50, 75), kDrawingBack);
  EXPECT_EQ(canvas.At(25, 50), kDrawingBack);
  EXPECT_EQ(canvas.At(55, 55), kDrawingBack);
  // As every GDI line, each arm leaves out its end pixel.
  const drawtest::Box hairs = canvas.BoxOf(kDrawingWhite);
  EXPECT_EQ(hairs.left, 30);
  EXPECT_EQ(hairs.right, 69);
  EXPECT_EQ(hairs.top, 31);
  EXPECT_EQ(hairs.bottom, 70);
}

TEST_F(MachineDrawingOps, PixelsPerMetreIsTheMappedLengthOfOneMetre)
{
  view.scale = 4.0;
  EXPECT_DOUBLE_EQ(machine->PlanViewPixelsPerMeter(nullptr, &drawtest::PlanView::Map, &view, machine->Body()), 4.0);
  CGeoPoint at(10.0, 20.0, 1.0);
  machine->UpdatePosition(at, kDrawingPi / 2, 0.0, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(machine->PlanViewPixelsPerMeter(nullptr, &drawtest::PlanView::Map, &view, machine->Body()), 4.0);
}

// A total station whose tracked measurement a test sets.
class DrawingTotalStation : public CTotalStation {
public:
  DrawingTotalStation(const CString& name, CXMLMachineFile& file) : CTotalStation(name, file, nullptr) {}
  ~DrawingTotalStation() override { CloseComms(); }
  using CTotalStation::SetTrackMeasurement;
  void SetDataValid(bool valid) { m_bDataValid = valid; }
  // The position of a station that tracks its prism (none while it does not).
  bool GetPosition(CGeoPoint& out) override
  {
    if (!tracked)
      return false;
    out = *tracked;
    return true;
  }
  std::optional<CGeoPoint> tracked;
};

TEST_F(MachineDrawingOps, AStationsPathRunsAlongItsTrackedAngle300MetresWithoutADistance)
{
  constexpr COLORREF kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kYellow = RGB(255, 255, 0);
  struct Case {
    const char* what;
    bool showPath;
    bool primary;
    bool valid; // with a position 100 m east of the station
    DWORD flags;
    double distance;
    int reach;      // pixels east of the station's window point, 0: no path
    COLORREF colour;
  } cases[] = {
      {"no distance", true, true, false, TS_ANGLES_VALID, 0.0, 30, kGreen},
      {"measured", true, true, false, TS_ANGLES_VALID | TS_DISTANCE_VALID, 200.0, 20, kGreen},
      {"valid position", true, true, true, TS_ANGLES_VALID, 0.0, 10, kGreen},
      {"not the machine's sensor", true, false, false, TS_ANGLES_VALID, 0.0, 30, kBlue},
      {"no angle", true, true, false, 0, 0.0, 0, kGreen},
      {"path off", false, true, false, TS_ANGLES_VALID, 0.0, 0, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawingTotalStation station(c.primary ? L"Body" : L"Other", *file);
    geo_nee at{1000.0, 2000.0, 30.0};
    station.SetStation(at, 0.0);
    TS_Measurement measured;
    measured.horizontalAngle = kDrawingPi / 2; // east
    measured.verticalAngle = kDrawingPi / 2;
    measured.slopeDistance = c.distance;
    measured.flags = c.flags;
    station.SetTrackMeasurement(measured);
    station.SetDataValid(c.valid);
    if (c.valid)
      station.tracked = CGeoPoint(1000.0, 2100.0, 31.0);
    RecordingMachine drawer(L"Test", *file);
    drawer.AddPositionSensor(&station, c.primary);
    drawer.SetShowTotalStationPath(c.showPath);

    drawtest::PlanView plan;
    plan.north0 = 1000.0;
    plan.east0 = 2000.0;
    plan.scale = 0.1;
    plan.x0 = 20;
    plan.y0 = 50;
    drawtest::Canvas canvas(100, 100, kDrawingBack);
    drawer.DrawPlanViewTransmitters(canvas.Dc(), kDrawingBack, &drawtest::PlanView::Map, &plan);
    // The station symbol: a circle in the 28-pixel box at the station's window point.
    const drawtest::Box symbol = canvas.BoxOf(kYellow);
    EXPECT_EQ(symbol.left, 20);
    EXPECT_NEAR(symbol.bottom, 77, 1);
    EXPECT_NEAR(symbol.right, 47, 1);
    const COLORREF other = c.colour == kGreen ? kBlue : kGreen;
    EXPECT_EQ(canvas.Count(other), 0);
    if (c.reach == 0) {
      EXPECT_EQ(canvas.Count(c.colour), 0);
      continue;
    }
    const drawtest::Box path = canvas.BoxOf(c.colour);
    ASSERT_FALSE(path.Empty()) << canvas.Picture(c.colour);
    EXPECT_EQ(path.top, 50);
    EXPECT_EQ(path.bottom, 50);
    // The line is dashed: its last dash ends at the target or a gap before it.
    EXPECT_LE(path.right, 20 + c.reach);
    EXPECT_GE(path.right, 20 + c.reach - 7);
  }
}

// A plan view zoomed in to a million pixels a metre, its window's (50, 50) on the grid origin: a
// point 3 km away lies past the int range of window pixels, where the view cuts it to that range.
class FarPlanView : public CPlanView {
public:
  FarPlanView() { SetView(geo_nee{50.0 / kScale, -50.0 / kScale, 0.0}, kScale, 0.0); }
  static constexpr double kScale = 1e6;
  void* View() { return static_cast<CPlanView*>(this); }
};

// The cross hairs at the primary point and the station symbols about a point that far off the
// view, or without a number, stay out of it (the coordinate the view cut to the end of the int
// range, with the arm or symbol's size added, would wrap round and cross the whole view).
TEST_F(MachineDrawingOps, CrossHairsAndStationSymbolsFarOffThePlanViewStayOutOfIt)
{
  constexpr COLORREF kYellow = RGB(255, 255, 0);
  const double nan = std::nan("");
  const struct {
    const char* what;
    double north, east;
    bool drawn;
  } cases[] = {
      {"at the origin", 0.0, 0.0, true},    {"far north", 3000.0, 0.0, false},
      {"far south", -3000.0, 0.0, false},   {"far east", 0.0, 3000.0, false},
      {"far west", 0.0, -3000.0, false},    {"far south-east", -3000.0, 3000.0, false},
      {"no number north", nan, 0.0, false},
  };
  FarPlanView plan;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CGeoPoint at(c.north, c.east, 0.0);
    machine->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
    drawtest::Canvas hairs(100, 100, kDrawingBack);
    Select(hairs);
    machine->DrawPlanViewCrossHairsAtPPOI(hairs.Dc(), &CPlanView::MachineToWindow, plan.View(),
                                          machine->Body());
    if (c.drawn) {
      EXPECT_EQ(hairs.At(50, 45), kDrawingWhite);
      EXPECT_EQ(hairs.At(45, 50), kDrawingWhite);
    } else {
      EXPECT_EQ(hairs.Count(kDrawingWhite), 0);
    }

    if (c.north != c.north)
      continue; // a station without a number is not drawn at all
    DrawingTotalStation station(L"Body", *file);
    geo_nee place{c.north, c.east, 30.0};
    station.SetStation(place, 0.0);
    RecordingMachine drawer(L"Test", *file);
    drawer.AddPositionSensor(&station, true);
    drawer.SetShowTotalStationPath(false);
    drawtest::Canvas symbols(100, 100, kDrawingBack);
    drawer.DrawPlanViewTransmitters(symbols.Dc(), kDrawingBack, &CPlanView::MachineToWindow, plan.View());
    if (c.drawn)
      EXPECT_EQ(symbols.BoxOf(kYellow).left, 50);
    else
      EXPECT_EQ(symbols.Count(kYellow), 0);
  }
}

// A thick dotted line with an end 3 km off the zoomed-in plan view, which the view cuts to the end
// of the int range: only the squares that reach the view are drawn, every 10 pixels along the line
// from its start as ever, and none for the far end. Every square of the line, about 2e8 of them,
// was drawn before (the drawing did not come back), and the far end's square wrapped round.
TEST_F(MachineDrawingOps, AThickDottedLineToAnEndPastTheIntRangeDrawsOnlyTheSquaresInView)
{
  const struct {
    const char* what;
    double fromNorth, fromEast, toNorth, toEast;
    std::vector<POINT> squares, gaps;
  } cases[] = {
      {"out to the east",
       0.0,
       0.0,
       0.0,
       3000.0,
       {{50, 50}, {60, 50}, {90, 50}},
       {{45, 50}, {55, 50}, {95, 50}}},
      {"in from the west",
       0.0,
       -3000.0,
       0.0,
       0.0,
       {{50, 50}, {42, 50}, {2, 50}},
       {{46, 50}, {37, 50}, {55, 50}}},
      {"out to the north-east",
       0.0,
       0.0,
       3000.0,
       3000.0,
       {{50, 50}, {57, 43}, {92, 8}},
       {{54, 46}, {45, 55}}},
  };
  FarPlanView plan;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    drawtest::Canvas canvas(100, 100, kDrawingBack);
    Select(canvas);
    CGeoPoint from(c.fromNorth, c.fromEast, 0.0), to(c.toNorth, c.toEast, 0.0);
    machine->DrawPlanViewThickDottedLine(canvas.Dc(), &CPlanView::MachineToWindow, plan.View(), from, to,
                                         machine->Body());
    for (const POINT& p : c.squares)
      EXPECT_EQ(canvas.At(p.x, p.y), kDrawingRed) << p.x << "," << p.y << "\n"
                                                  << canvas.Picture(kDrawingBack);
    for (const POINT& p : c.gaps)
      EXPECT_EQ(canvas.At(p.x, p.y), kDrawingBack) << p.x << "," << p.y;
  }
}

TEST_F(MachineDrawingOps, TheBullseyeIsGreenOnTargetAndRedOffIt)
{
  machine->PrimaryNavTargetDeltas() = CGeoLine(CGeoPoint(0.0, 0.0, 0.0), CGeoPoint(10.0, 5.0, 0.0));
  CGeo7PTrans view(50.0, 50.0, 0.0);
  for (bool onTarget : {true, false}) {
    const COLORREF colour = onTarget ? RGB(153, 255, 0) : kDrawingRed;
    drawtest::Canvas canvas(100, 100, kDrawingBack);
    machine->DrawBullseyeToDC(canvas.Dc(), kDrawingBack, view, onTarget);
    // Centred on (east 5, north -10) shifted by (50, 50): window (55, 40).
    EXPECT_EQ(canvas.At(55, 40), colour);
    const drawtest::Box disc = canvas.BoxOf(colour);
    EXPECT_NEAR((disc.left + disc.right) / 2.0, 55, 1);
    EXPECT_NEAR((disc.top + disc.bottom) / 2.0, 40, 1);
    EXPECT_NEAR(disc.right - disc.left, 35, 1);
  }
}

// A bullseye target far off the view (a design thousands of kilometres from the machine, or a
// delta without a number) draws nothing: its disc's bounds, past the int range, wrapped round.
TEST_F(MachineDrawingOps, ABullseyeTargetFarOffTheViewDrawsNothing)
{
  const double nan = std::nan("");
  const struct {
    const char* what;
    double north, east;
  } cases[] = {{"far north", 1e7, 0.0}, {"far west", 0.0, -1e7}, {"no number", nan, 5.0}};
  CGeo7PTrans view(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 50.0, 50.0, 0.0, 1000.0, 0.0, 0.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    machine->PrimaryNavTargetDeltas() = CGeoLine(CGeoPoint(0.0, 0.0, 0.0), CGeoPoint(c.north, c.east, 0.0));
    drawtest::Canvas canvas(100, 100, kDrawingBack);
    machine->DrawBullseyeToDC(canvas.Dc(), kDrawingBack, view, false);
    EXPECT_EQ(canvas.Count(kDrawingBack), 100 * 100) << canvas.Picture(kDrawingBack);
  }
}

TEST_F(MachineDrawingOps, ProfileShapesTakeTheTruncatedElevationAcrossAndTheNorthingDown)
{
  CGeo7PTrans body;
  CGeo7PTrans view(0.0, 0.0, 0.0);
  std::vector<CGeoPoint> square = {CGeoPoint(10.2, 0.0, 5.9), CGeoPoint(10.2, 0.0, 15.9), CGeoPoint(20.7, 0.0, 15.9),
                                   CGeoPoint(20.7, 0.0, 5.9)};
  drawtest::Canvas canvas(40, 40, kDrawingBack);
  Select(canvas);
  machine->DrawProfileViewPolygon(canvas.Dc(), square, body, view);
  const drawtest::Box outline = canvas.BoxOf(kDrawingWhite);
  EXPECT_EQ(outline.left, 5);
  EXPECT_EQ(outline.right, 15);
  EXPECT_EQ(outline.top, 10);
  EXPECT_EQ(outline.bottom, 20);
  EXPECT_EQ(canvas.At(10, 15), kDrawingRed);

  drawtest::Canvas line(40, 40, kDrawingBack);
  Select(line);
  machine->DrawProfileViewPolyline(line.Dc(), square, body, view);
  // Open: the side back to the first point is not drawn.
  EXPECT_EQ(line.At(10, 15), kDrawingBack);
  EXPECT_EQ(line.At(15, 15), kDrawingWhite);
  EXPECT_EQ(line.At(5, 15), kDrawingBack);
}

// A profile outline with a corner far off the view (a bad position 10 000 km ahead, behind or
// below, or one without a number) is cut at the window in doubles: the part in the view runs
// toward the corner. Each corner cut to an int on its own wrapped round to the far left.
TEST_F(MachineDrawingOps, ProfileShapesReachingFarOffTheViewAreCutAtIt)
{
  const double nan = std::nan("");
  // Triangles as (north, elevation): window y, window x.
  const struct {
    const char* what;
    double corners[3][2];
    POINT drawn, clear;
  } cases[] = {
      {"a corner far ahead", {{10, 10}, {10, 1e10}, {30, 10}}, {35, 20}, {5, 20}},
      {"a corner far behind", {{10, 30}, {10, -1e10}, {30, 30}}, {5, 20}, {35, 20}},
      {"a corner far below", {{10, 10}, {1e10, 10}, {10, 30}}, {20, 35}, {20, 5}},
      {"a corner without a number", {{10, 10}, {nan, 30}, {30, 10}}, {-1, -1}, {10, 20}},
  };
  CGeo7PTrans body;
  CGeo7PTrans view(0.0, 0.0, 0.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CGeoPoint> triangle;
    for (const auto& corner : c.corners)
      triangle.emplace_back(corner[0], 0.0, corner[1]);
    drawtest::Canvas canvas(40, 40, kDrawingBack);
    Select(canvas);
    machine->DrawProfileViewPolygon(canvas.Dc(), triangle, body, view);
    if (c.drawn.x < 0) {
      EXPECT_EQ(canvas.Count(kDrawingBack), 40 * 40) << canvas.Picture(kDrawingBack);
      continue;
    }
    EXPECT_EQ(canvas.At(c.drawn.x, c.drawn.y), kDrawingRed) << canvas.Picture(kDrawingBack);
    EXPECT_EQ(canvas.At(c.clear.x, c.clear.y), kDrawingBack);
  }

  // A line out to a point far ahead runs from its start to the right edge, and none to the left.
  std::vector<CGeoPoint> line = {CGeoPoint(10.0, 0.0, 10.0), CGeoPoint(10.0, 0.0, 1e10)};
  drawtest::Canvas canvas(40, 40, kDrawingBack);
  Select(canvas);
  machine->DrawProfileViewPolyline(canvas.Dc(), line, body, view);
  const drawtest::Box drawn = canvas.BoxOf(kDrawingWhite);
  EXPECT_EQ(drawn.left, 10) << canvas.Picture(kDrawingBack);
  EXPECT_EQ(drawn.right, 39);
  EXPECT_EQ(drawn.top, 10);
  EXPECT_EQ(drawn.bottom, 10);
}

TEST_F(MachineDrawingOps, FramePointsMapThroughTheBodyWithTruncation)
{
  CGeoPoint at(100.7, 200.2, 3.9);
  machine->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  struct Case {
    geo_nee point;
    POINT plan, profile;
  } cases[] = {{{0.0, 0.0, 0.0}, {200, 100}, {3, 100}}, {{1.0, 2.0, 1.5}, {202, 101}, {5, 101}}};
  for (const Case& c : cases) {
    POINT plan{}, profile{};
    machine->WorldToWindow(c.point, plan);
    machine->ProfileWorldToWindow(c.point, profile);
    EXPECT_EQ(plan.x, c.plan.x);
    EXPECT_EQ(plan.y, c.plan.y);
    EXPECT_EQ(profile.x, c.profile.x);
    EXPECT_EQ(profile.y, c.profile.y);
  }
}

TEST_F(MachineDrawingOps, AProfileCircleHasTwelvePointsEvery30DegreesFromTheBottom)
{
  std::vector<CGeoPoint> points = {CGeoPoint(1.0, 1.0, 1.0)};
  machine->CreateProfileViewCircle(10.0, 5.0, 0.0, points, 3.0);
  ASSERT_EQ(points.size(), 12u);
  for (CGeoPoint& p : points) {
    EXPECT_EQ(p.Northing(), 10.0);
    EXPECT_EQ(p.Elevation(), 5.0);
    EXPECT_EQ(p.Easting(), 3.0);
  }
  machine->CreateProfileViewCircle(10.0, 5.0, 2.0, points, 3.0);
  ASSERT_EQ(points.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // Angle from the bottom, turning towards larger northing.
    const double angle = i * kDrawingPi / 6;
    EXPECT_NEAR(points[i].Northing(), 10.0 + 2.0 * std::sin(angle), 1e-12);
    EXPECT_NEAR(points[i].Elevation(), 5.0 - 2.0 * std::cos(angle), 1e-12);
    EXPECT_EQ(points[i].Easting(), 3.0);
  }
}

TEST_F(MachineDrawingOps, WithoutAnImplementEdgeTheViewsFollowThePrimarySensor)
{
  ScriptedPositionSensor primary;
  primary.position = CGeoPoint(5.0, 6.0, 7.0);
  machine->AddPositionSensor(&primary, true);
  CGeoPoint plan(1.0, 1.0, 1.0), profile(2.0, 2.0, 2.0), section(3.0, 3.0, 3.0);
  machine->GetViewPoints(plan, profile, section);
  for (CGeoPoint* p : {&plan, &profile, &section}) {
    EXPECT_EQ(p->Northing(), 5.0);
    EXPECT_EQ(p->Easting(), 6.0);
    EXPECT_EQ(p->Elevation(), 7.0);
  }
  machine->SetImplementForTest(nullptr);
}

TEST_F(MachineDrawingOps, TheViewsFollowTheImplementsMidEdgeMovedByTheElevationControlOffset)
{
  ScriptedPositionSensor primary;
  primary.position = CGeoPoint(5.0, 6.0, 7.0);
  machine->AddPositionSensor(&primary, true);
  GuidanceImplement blade(*file, 3.6);
  machine->SetImplementForTest(&blade);
  blade.CImplement::SetElevControlOffsetFromMidPoint(0.4);
  CGeoPoint at(100.0, 200.0, 10.0);
  machine->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  CGeoPoint expected;
  ASSERT_TRUE(blade.MidEdge(expected, true));
  CGeoPoint plan, profile, section;
  machine->GetViewPoints(plan, profile, section);
  EXPECT_NEAR(plan.Northing(), expected.Northing(), 1e-9);
  EXPECT_NEAR(plan.Easting(), expected.Easting(), 1e-9);
  // The elevation control point sits off the middle: the profile and section follow it east.
  ASSERT_FALSE(blade.IsBestFitElevationControl());
  const double offset = blade.ElevControlOffsetFromMidPoint();
  ASSERT_NEAR(offset, 0.4, 1e-12);
  EXPECT_NEAR(profile.Easting(), expected.Easting() + offset, 1e-9);
  EXPECT_NEAR(section.Easting(), expected.Easting() + offset, 1e-9);
  EXPECT_NEAR(profile.Northing(), expected.Northing(), 1e-9);
  machine->SetImplementForTest(nullptr);
}

} // namespace
