// The dump truck's outline fitted to its body and antenna, its plan picture at the mapped pixels,
// its avoidance outline, its simulator swap and hand moves, and its position pass (cut/fill,
// slopes, body frame, receiver quality, point names).
#include "rigvane/tests/haul/DumpTruckTestSupport.h"

#include "dovrel/gnss/DifferentialGPSSimulators.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/GenericNMEAGPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NavigationDetails.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "pemvis/GPSButtonFamily.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/views/PlanWnd.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/WaitFor.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <typeinfo>

namespace platform::gui {
// The plan window test calls this first, before its window and screen context are made.
void UseHeadlessDisplay(int width, int height);
}

namespace dumptruck_drawing_test {

using dumptrucktest::MakeTruck;
using dumptrucktest::TruckFile;
using dumptrucktest::TruckSpec;

// Opens the truck's pass, simulator switch and protected state to the tests. The
// using-declarations make the inherited members public, and the small methods read or set single
// fields.
class ProbeTruck : public CDumpTruck {
public:
  using CDumpTruck::CDumpTruck;
  using CDumpTruck::CalcControlData;
  using CDumpTruck::SetSimulatorActive;
  CNavigationData* Navigation() { return m_navigationDataFront.get(); }
  double MainSlope() const { return m_mainSlope; }
  double CrossSlope() const { return m_crossSlope; }
  // Swaps the primary sensor for the truck's own no-position placeholder, so a pass can be run
  // with no GNSS receiver behind it.
  void UseNoSensor() { m_primarySensor = m_noPositionSensor; }
  // Puts in place the position that CalcControlData works from, without running a sensor. The
  // write is made under the position lock, which is released when the method returns.
  void SetLastPosition(const CGeoPoint& p)
  {
    CSingleLock hold(&m_positionLock, TRUE);
    m_lastPosition = p;
  }
};

// Bounding range of a set of points, ahead/right for machine-frame outlines and north/east for
// grid points. The bounds start inverted, so the first point sets all four. An empty list leaves
// each maximum below its minimum and gives a huge negative size, which is why callers check the
// point count or compare against a known size.
struct Extent {
  double minAhead = 1e300, maxAhead = -1e300, minRight = 1e300, maxRight = -1e300;
  explicit Extent(const std::vector<CGeoPoint>& points)
  {
    for (CGeoPoint p : points) {
      minAhead = std::min(minAhead, p.Northing());
      maxAhead = std::max(maxAhead, p.Northing());
      minRight = std::min(minRight, p.Easting());
      maxRight = std::max(maxRight, p.Easting());
    }
  }
};

// An antenna placed 1.5 m behind and 1.0 m left of the front right corner,
// 3.0 m up.
void PlaceAntenna(CDumpTruck& truck)
{
  // The arguments run up, ahead, right, measured from the front right corner. The outlines are
  // kept relative to the antenna, so they are rebuilt straight after the offset changes.
  truck.Implement()->ChangeSensorOffset(3.0, -1.5, -1.0);
  truck.CreateDrawingPolys();
}

TEST(DumpTruckOutline, WheelsScaleWithTheBodyLengthBehindTheFrontRightCorner)
{
  struct Case {
    double length, width, height;
    double along; // the scale ahead
    double across;
  };
  // The template is 5.0 m long and 3.0 m wide, so the scales are length / 5 and width / 3. The
  // second case changes the length alone and shows that the two scales are independent.
  const Case cases[] = {{5.0, 3.0, 3.0, 1.0, 1.0}, {10.0, 3.0, 3.0, 2.0, 1.0}, {10.0, 6.0, 3.0, 2.0, 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    SCOPED_TRACE(c.width);
    auto file = TruckFile({CGPS::StaticIdentifier(), c.length, c.width, c.height});
    auto truck = MakeTruck(*file);
    PlaceAntenna(*truck);
    // The template's origin, the front right corner, lies 1.5 m ahead of and 1.0 m right of the
    // antenna: the cab's first vertex (0, -0.504) shows it.
    const std::vector<CGeoPoint> cab = truck->DrawingOutline(CDumpTruck::kCabOutline);
    ASSERT_EQ(cab.size(), 8u);
    CGeoPoint first = cab[0];
    EXPECT_NEAR(first.Northing(), 1.5, 1e-9);
    // The corner's own offset from the antenna is not scaled, only the template coordinate is: at
    // double width the vertex lies at 1.0 - 0.504 * 2 = -0.008.
    EXPECT_NEAR(first.Easting(), 1.0 - 0.504 * c.across, 1e-9);
    // Both the body and the antenna are 3.0 m high here, so the difference is zero in each case.
    EXPECT_NEAR(first.Elevation(), 0.0, 1e-9) << "the ground: body height less the antenna height";

    const struct {
      int index;
      double front, rear, right, left; // template (ahead, right)
    } wheels[] = {{CDumpTruck::kWheelFrontRightOutline, -0.8, -2.8, 0.4, -0.3},
                  {CDumpTruck::kWheelRearRightOutline, -3.8, -5.8, 0.4, 0.0},
                  {CDumpTruck::kWheelFrontLeftOutline, -0.8, -2.8, -2.7, -3.4},
                  {CDumpTruck::kWheelRearLeftOutline, -3.8, -5.8, -3.0, -3.4}};
    for (const auto& w : wheels) {
      SCOPED_TRACE(w.index);
      const std::vector<CGeoPoint> wheel = truck->DrawingOutline(w.index);
      ASSERT_EQ(wheel.size(), 4u);
      const Extent e(wheel);
      // Length and setback behind the corner follow the body length.
      EXPECT_NEAR(e.maxAhead - e.minAhead, (w.front - w.rear) * c.along, 1e-9);
      // The corner is 1.5 m ahead of the antenna, so 1.5 less the wheel's front edge is its
      // setback behind the corner. For a front wheel on the 10 m body the edge is at 1.5 - 0.8 * 2
      // = -0.1, a setback of 1.6.
      EXPECT_NEAR(1.5 - e.maxAhead, -w.front * c.along, 1e-9);
      EXPECT_NEAR(e.maxRight - e.minRight, (w.right - w.left) * c.across, 1e-9);
    }
    const Extent body(truck->DrawingOutline(CDumpTruck::kBodyOutline));
    EXPECT_NEAR(body.maxAhead - body.minAhead, 5.0 * c.along, 1e-9);
    // The template body is 4.0 m across although the width that gives scale 1 is 3.0 m, so the
    // expected size is 4.0 times the scale and not the width from the file.
    EXPECT_NEAR(body.maxRight - body.minRight, 4.0 * c.across, 1e-9);
  }
}

TEST(DumpTruckOutline, TheOutlinesFollowTheFileWhenItIsReadAgain)
{
  // Zero dimensions stand for none given, and the truck then keeps the 5.0 m template length. The
  // 7.5 m read below therefore makes the body 7.5 / 5.0 = 1.5 times as long.
  auto file = TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
  auto truck = MakeTruck(*file);
  const Extent before(truck->DrawingOutline(CDumpTruck::kBodyOutline));
  XMLVehicleDimensions dimensions;
  dimensions.Length = 7.5;
  dimensions.Width = 3.0;
  dimensions.Height = 3.0;
  file->CreateRecord(dimensions);
  truck->UpdateParametersFromXML(*file);
  const Extent after(truck->DrawingOutline(CDumpTruck::kBodyOutline));
  EXPECT_NEAR(after.maxAhead - after.minAhead, 1.5 * (before.maxAhead - before.minAhead), 1e-9);
  // The count is one past the last valid index. Indexes outside the range at either end give an
  // empty outline, not an error.
  EXPECT_TRUE(truck->DrawingOutline(CDumpTruck::kOutlineCount).empty());
  EXPECT_TRUE(truck->DrawingOutline(-1).empty());
}

TEST(DumpTruckOutline, TheAvoidanceOutlineIsTheClosedBodyInGridGrownOnlyByAPositiveMargin)
{
  auto file = TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
  auto truck = MakeTruck(*file);
  PlaceAntenna(*truck);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  // The heading is not zero, so ahead/right and north/east differ and an outline left in the
  // machine frame could not match.
  truck->UpdatePosition(at, 0.5, 0.0, 0.0, 0.0);

  // The expected points are the body outline taken through the truck's body frame, in place, from
  // machine to grid coordinates.
  std::vector<CGeoPoint> expected = truck->DrawingOutline(CDumpTruck::kBodyOutline);
  for (CGeoPoint& p : expected)
    p.GridTransform(truck->Body());
  // A negative margin must act like zero: the outline is neither shrunk nor refused, and its
  // vertices keep their number and order.
  for (double margin : {0.0, -2.0}) {
    SCOPED_TRACE(margin);
    CGeoPolyLine outline;
    ASSERT_TRUE(truck->CreateAvoidancePolygon(outline, margin));
    EXPECT_TRUE(outline.IsClosed());
    ASSERT_EQ(outline.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(outline[i].Northing(), expected[i].Northing(), 1e-9) << i;
      EXPECT_NEAR(outline[i].Easting(), expected[i].Easting(), 1e-9) << i;
    }
  }
  CGeoPolyLine grown;
  ASSERT_TRUE(truck->CreateAvoidancePolygon(grown, 2.0));
  EXPECT_TRUE(grown.IsClosed());
  const Extent plain(expected);
  const Extent wide(std::vector<CGeoPoint>(grown.begin(), grown.end()));
  // A 2.0 m margin on both sides adds about 4 m to the northing range. Asking only for more than 3
  // m leaves room for the way the corners are formed.
  EXPECT_GT(wide.maxAhead - wide.minAhead, plain.maxAhead - plain.minAhead + 3.0);
}

// ---- The plan picture ----

// A light background: the outlines in dark grey, so that only the antenna's square is white.
constexpr COLORREF kBackground = RGB(230, 230, 180);

class DumpTruckPlanPixels : public ::testing::Test {
protected:
  DumpTruckPlanPixels() : canvas(600, 600, kBackground)
  {
    file = TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
    truck = MakeTruck(*file);
    PlaceAntenna(*truck);
    // The default propulsion colour is the outline's dark grey on a light background.
    truck->SetPropulsionColor(RGB(0, 160, 0));
    // North up, 50 pixels a metre, the antenna at (1000, 2000) on the canvas's (300, 200).
    view.north0 = 1000.0;
    view.east0 = 2000.0;
    view.scale = 50.0;
    view.x0 = 300;
    view.y0 = 200;
    // The antenna's position equals the view's origin, so the antenna falls on pixel (300, 200)
    // and, with heading zero, ahead is up and right is right.
    CGeoPoint at(1000.0, 2000.0, 30.0);
    truck->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  }
  drawtest::Box Mapped(std::vector<CGeoPoint> points) { return drawtest::MappedBox(view, points, &truck->Body()); }
  // Compares two pixel boxes to within 2 pixels, which is 4 cm at 50 pixels a metre. The ASSERT
  // leaves only this helper, so the calling test goes on after a failure.
  static void ExpectNear(drawtest::Box drawn, drawtest::Box expected)
  {
    ASSERT_FALSE(drawn.Empty());
    EXPECT_NEAR(drawn.left, expected.left, 2);
    EXPECT_NEAR(drawn.right, expected.right, 2);
    EXPECT_NEAR(drawn.top, expected.top, 2);
    EXPECT_NEAR(drawn.bottom, expected.bottom, 2);
  }
  // The drawing code knows nothing of the view: it turns points into pixels through the given
  // function, which gets the view back as its context pointer.
  void Draw(drawtest::Canvas& on) { truck->DrawPlanToDC(on.Dc(), kBackground, &drawtest::PlanView::Map, &view); }

  // Declared before the truck, so it is destroyed after it.
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CDumpTruck> truck;
  drawtest::Canvas canvas;
  drawtest::PlanView view;
};

TEST_F(DumpTruckPlanPixels, WheelsCabAndBodyLieAtTheirMappedPixels)
{
  Draw(canvas);
  const COLORREF body = truck->GetBodyColor();
  const COLORREF propulsion = truck->GetPropulsionColor();
  // BoxOf finds pixels by exact colour. The body, propulsion and outline colours must differ, or
  // one part's box would take in pixels of another.
  ASSERT_EQ(body, RGB(200, 0, 0));
  ASSERT_NE(_complementarycolor(kBackground), body);
  ASSERT_NE(_complementarycolor(kBackground), propulsion);

  ExpectNear(canvas.BoxOf(body), Mapped(truck->DrawingOutline(CDumpTruck::kBodyOutline)));
  // The cab and the four wheels share the propulsion colour, so they can only be checked as one
  // box around all of them.
  std::vector<CGeoPoint> running = truck->DrawingOutline(CDumpTruck::kCabOutline);
  for (int wheel : {CDumpTruck::kWheelFrontRightOutline, CDumpTruck::kWheelRearRightOutline,
                    CDumpTruck::kWheelFrontLeftOutline, CDumpTruck::kWheelRearLeftOutline})
    for (const CGeoPoint& p : truck->DrawingOutline(wheel))
      running.push_back(p);
  ExpectNear(canvas.BoxOf(propulsion), Mapped(running));
  // The cab stands ahead of the body: heading north, the topmost of the picture, 1.5 m (75
  // pixels) above the antenna.
  EXPECT_NEAR(canvas.BoxOf(propulsion).top, 200 - 75, 2);

  // The white square of 0.2 m around the antenna, 3 pixels wide.
  const drawtest::Box mark = canvas.BoxOf(RGB(255, 255, 255));
  ASSERT_FALSE(mark.Empty());
  EXPECT_NEAR((mark.left + mark.right) / 2.0, 300, 1.5);
  EXPECT_NEAR((mark.top + mark.bottom) / 2.0, 200, 1.5);
  // 0.2 m at 50 pixels a metre is 10 pixels between the line centres. The 3-pixel pen adds one
  // pixel outside each, hence 12 from first to last.
  EXPECT_NEAR(mark.right - mark.left, 10 + 2, 2);
}

TEST_F(DumpTruckPlanPixels, TheCrossHairsComeOnlyWithTheirRenderFlagAndTheContextGetsItsToolsBack)
{
  const COLORREF outline = _complementarycolor(kBackground);
  drawtest::Canvas plain(600, 600, kBackground);
  // The picture without cross hairs is drawn before the render flag is set, as the count to
  // compare with.
  Draw(plain);
  *truck->RenderFlags() |= 0x2;
  // Taken before the drawing, to show that the context's own pen and brush are selected again at
  // the end.
  CPen* pen = canvas.Dc()->GetCurrentPen();
  CBrush* brush = canvas.Dc()->GetCurrentBrush();
  Draw(canvas);
  // The cross hairs use the outline colour, so they show only as a rise in its count. The margin
  // of 60 pixels keeps a stray difference from passing for them.
  EXPECT_GT(canvas.Count(outline), plain.Count(outline) + 60);
  // Handles are compared and not pointers, because MFC may wrap the same GDI object in a different
  // temporary CPen or CBrush on each call.
  EXPECT_EQ(canvas.Dc()->GetCurrentPen()->GetSafeHandle(), pen->GetSafeHandle());
  EXPECT_EQ(canvas.Dc()->GetCurrentBrush()->GetSafeHandle(), brush->GetSafeHandle());
}

TEST_F(DumpTruckPlanPixels, NothingIsDrawnInProfileOrSectionNorWithoutAContext)
{
  // A canvas never drawn on. Comparing whole pictures catches a stray pixel of any colour, and the
  // null context must simply be ignored.
  drawtest::Canvas untouched(600, 600, kBackground);
  CGeo7PTrans viewTrans;
  truck->DrawProfileToDC(canvas.Dc(), kBackground, viewTrans);
  truck->DrawSectionToDC(canvas.Dc(), kBackground, viewTrans);
  truck->DrawPlanToDC(nullptr, kBackground, &drawtest::PlanView::Map, &view);
  EXPECT_TRUE(canvas.SameAs(untouched));
}

// The machine plan window with its buffer made without a window.
class TruckPlanWnd : public CPlanWnd {
public:
  using CPlanWnd::DrawMachines;
  // Prepares the buffer as a paint would: make it, set the view, take the view over under the
  // render lock, then clear to the background. Returns false if the buffer cannot be made. The
  // view takes east before north, unlike CGeoPoint.
  bool ShowAt(int size, double east, double north, double scale, COLORREF background)
  {
    HDC screen = ::GetDC(nullptr);
    // The result is kept so that the screen context is released on both paths before the method
    // returns.
    const bool made = CreateBackBuffer(screen, size, size, 32);
    ::ReleaseDC(nullptr, screen);
    if (!made)
      return false;
    SetMapBkColor(background);
    SetView(east, north, 0.0, scale, 0);
    ::EnterCriticalSection(&m_RenderLock);
    TakeOverView();
    ::LeaveCriticalSection(&m_RenderLock);
    // One more than the width and height, so the fill covers the same pixels, up to and including
    // m_Width and m_Height, that BoxOf scans.
    m_BackBufferDC.FillSolidRect(0, 0, m_Width + 1, m_Height + 1, background);
    return true;
  }
  // Smallest box around the pixels of exactly this colour. Without a match the box stays as
  // constructed, which the caller tests with Empty.
  drawtest::Box BoxOf(COLORREF colour)
  {
    drawtest::Box box;
    for (int y = 0; y <= m_Height; ++y)
      for (int x = 0; x <= m_Width; ++x)
        if (m_BackBufferDC.GetPixel(x, y) == colour) {
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
        }
    return box;
  }
};

TEST(DumpTruckPlanWindow, ThePlanWindowDrawsTheBodyAtItsComputedPixels)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  auto file = TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
  auto truck = MakeTruck(*file);
  PlaceAntenna(*truck);
  CGeoPoint at(100.0, 200.0, 30.0);
  truck->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);

  TruckPlanWnd window;
  // The antenna at north 100, east 200 is the view's centre, pixel (100, 100) of 200. The dark
  // blue background cannot be mistaken for the red body.
  ASSERT_TRUE(window.ShowAt(200, 200.0, 100.0, 10.0, RGB(0, 0, 64)));
  window.SetMachine(truck.get());
  window.DrawMachines();
  // The view centred on the antenna at 10 pixels a metre: the body from 0.2 m ahead to 4.8 m
  // behind it and from 1.5 m right to 2.5 m left, filled inside a one-pixel outline.
  const drawtest::Box body = window.BoxOf(RGB(200, 0, 0));
  ASSERT_FALSE(body.Empty());
  // 2.5 m left of the antenna at 10 pixels a metre is 25 pixels, and the other three sides follow
  // in the same way.
  EXPECT_NEAR(body.left, 100 - 25, 2);
  EXPECT_NEAR(body.right, 100 + 15, 2);
  EXPECT_NEAR(body.top, 100 - 2, 2);
  EXPECT_NEAR(body.bottom, 100 + 48, 2);
  // The window was lent a raw pointer and the test still owns the truck, so the pointer is
  // withdrawn while the truck is alive.
  window.SetMachine(nullptr);
}

// ---- The simulator ----

class DumpTruckSimulator : public ::testing::Test {
protected:
  // Builds a truck for the given receiver with the fixture's clock in its simulator seams. The
  // seams are set before the tests call StartSimulator. The clock is passed by address and, as a
  // fixture member, outlives the trucks the tests hold.
  template <class Truck = CDumpTruck> std::unique_ptr<Truck> Make(const CString& receiver)
  {
    file = TruckFile({receiver, 0.0, 0.0, 0.0});
    auto truck = MakeTruck<Truck>(*file);
    GPSSimulatorSeams seams;
    seams.Clock = &clock;
    seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
    truck->SetSimulatorSeams(seams);
    return truck;
  }
  std::unique_ptr<CXMLMachineFile> file;
  dumptrucktest::HeldTickClock clock;
};

TEST_F(DumpTruckSimulator, TheReceiverKindChoosesTheSimulatorWhichIsTheOnlySensor)
{
  struct Case {
    CString receiver;
    // A reference, because std::type_info cannot be copied.
    const std::type_info& made;
  };
  const Case cases[] = {
      {CGenericNMEAGPS::StaticIdentifier(), typeid(CGenericNMEAGPSSimulator)},
      {CHalvexSBASGPS::StaticIdentifier(), typeid(CSBASGPSSimulator)},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), typeid(CHalvexCodeDiffGPSSimulator)},
      {CGPS::StaticIdentifier(), typeid(CGPSSimulator)},
      {L"", typeid(CGPSSimulator)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.receiver).GetString());
    auto truck = Make(c.receiver);
    CPositionSensor* real = truck->GnssSensor();
    ASSERT_TRUE(truck->StartSimulator());
    CPositionSensor* simulator = truck->GnssSensor();
    // Must stop the test on null: typeid of a dereferenced null pointer throws.
    ASSERT_NE(simulator, nullptr);
    EXPECT_NE(simulator, real);
    // Compares the exact dynamic type. A dynamic_cast would also accept a class derived from the
    // expected simulator.
    EXPECT_EQ(typeid(*simulator), c.made);
    EXPECT_EQ(truck->PrimarySensor(), simulator);
    // The simulator replaces the real receiver in the sensor list and does not join it.
    ASSERT_EQ(truck->PositionSensors().size(), 1u);
    EXPECT_EQ(truck->PositionSensors()[0], simulator);
    EXPECT_EQ(simulator->Name(), CString(L"Cab"));
  }
}

TEST_F(DumpTruckSimulator, TheGenericNMEASimulatorMakesDumpTruckButtons)
{
  auto truck = Make(CGenericNMEAGPS::StaticIdentifier());
  ASSERT_TRUE(truck->StartSimulator());
  // The receiver keeps the button it makes.
  CSensorButton* button = truck->GnssSensor()->GetButton(nullptr, 3);
  ASSERT_NE(button, nullptr);
  EXPECT_NE(dynamic_cast<CDumptruckNMEAButton*>(button), nullptr);
  // A plain receiver's simulator has no button factory of the truck's.
  auto plain = Make(CGPS::StaticIdentifier());
  ASSERT_TRUE(plain->StartSimulator());
  CSensorButton* other = plain->GnssSensor()->GetButton(nullptr, 3);
  // The cast gives null for a null button as well, so this holds whether the plain simulator makes
  // another kind of button or none.
  EXPECT_EQ(dynamic_cast<CDumptruckNMEAButton*>(other), nullptr);
}

TEST_F(DumpTruckSimulator, AHandMovePlacesTheAntennaFromTheImplementOffsets)
{
  auto truck = Make<ProbeTruck>(CGPS::StaticIdentifier());
  PlaceAntenna(*truck);
  ASSERT_TRUE(truck->StartSimulator());
  truck->SetSimulatorActive(true);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  truck->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  CGeoPoint target(500.0, 600.0, 40.0);
  truck->ChangePosition(target);
  auto* gnss = dynamic_cast<CGPSSimulator*>(truck->GnssSensor());
  ASSERT_NE(gnss, nullptr);
  CGeoPoint placed;
  {
    // The position is copied out under the simulator's own lock, so it cannot be read half
    // written.
    CSingleLock hold(&gnss->ThreadSync(), TRUE);
    placed = gnss->m_ptPosition;
  }
  // Heading north, level, no design: the point the implement's offsets give the antenna in the
  // machine frame (1.5 m ahead, 1.0 m right) over the target, not the primary point's.
  EXPECT_NEAR(placed.Northing(), 501.5, 1e-6);
  EXPECT_NEAR(placed.Easting(), 601.0, 1e-6);
}

// ---- The position pass ----

TEST(DumpTruckPass, OffTheDesignTheCutFillIsUnsetAndTheTruckLevel)
{
  auto file = TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
  auto truck = MakeTruck<ProbeTruck>(*file);
  CGeoPoint at(1000.0, 2000.0, 30.0);
  // The last two arguments are not zero, so the zero slopes expected below must come from the pass
  // and not from an input that was zero already.
  truck->UpdatePosition(at, 0.3, 0.0, 0.02, 0.05);
  truck->SetLastPosition(at);
  // False means that no design was found under the point. The pass still resets cut/fill and
  // slopes and still places the body frame.
  EXPECT_FALSE(truck->CalcControlData());
  EXPECT_EQ(truck->CutFill(), GEO_UNSET);
  EXPECT_EQ(truck->MainSlope(), 0.0);
  EXPECT_EQ(truck->CrossSlope(), 0.0);
  // The body frame stands at the last position.
  CGeoPoint origin(0.0, 0.0, 0.0);
  // The machine frame's origin taken to the grid gives the place where the frame stands.
  origin.GridTransform(truck->Body());
  EXPECT_NEAR(origin.Northing(), 1000.0, 1e-9);
  EXPECT_NEAR(origin.Easting(), 2000.0, 1e-9);
}

TEST(DumpTruckPass, OnTheDesignTheCutFillIsTheSurfaceLessThePointAndItsSlopesAreTheTrucks)
{
  // A design rising 5 % northwards through (0, 0, 10).
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, -100.0, -100.0, 100.0, 100.0, [](double north, double) { return 10.0 + 0.05 * north; });
  CGeoSurface design(tin, geosurf_TIN);
  auto file = TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
  auto truck = MakeTruck<ProbeTruck>(*file);
  truck->SetElevationSurface(&design, false);
  CGeoPoint at(20.0, 0.0, 12.5);
  truck->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  truck->SetLastPosition(at);
  ASSERT_TRUE(truck->CalcControlData());
  // At 20 m north the design is 10 + 0.05 * 20 = 11.0, and the point is at 12.5, so the cut/fill
  // is -1.5: negative when the truck stands above the design.
  EXPECT_NEAR(truck->CutFill(), 11.0 - 12.5, 1e-6) << "design at the primary point less its elevation";
  EXPECT_NEAR(truck->LeftCutFill(), truck->CutFill(), 1e-12);
  // The slope is kept as an angle, so its tangent is compared with the 5 % grade. The design rises
  // only northwards, which leaves the cross slope at zero for a truck heading north.
  EXPECT_NEAR(std::tan(truck->MainSlope()), 0.05, 1e-3) << "heading north, up the design";
  EXPECT_NEAR(truck->CrossSlope(), 0.0, 1e-6);
  // The body frame takes the surface's slope: a point 10 m ahead rises with it.
  CGeoPoint ahead(10.0, 0.0, 0.0);
  ahead.GridTransform(truck->Body());
  // 10 m along the tilted body, not along the ground, hence the sine: about 0.499 m of rise
  // against 0.5 m for the tangent.
  EXPECT_NEAR(ahead.Elevation() - at.Elevation(), 10.0 * std::sin(truck->MainSlope()), 1e-3);
  // The truck was given the address of a local surface, so it is detached before the test ends.
  truck->SetElevationSurface(nullptr, false);
}

TEST(DumpTruckPass, TheReceiversPrecisionsAndQualityReachTheNavigationDataOnlyForAGNSSReceiver)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  auto file = TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
  // Declared before the truck, which gets its address through the seams, so that it is destroyed
  // after the truck.
  dumptrucktest::HeldTickClock clock;
  auto truck = MakeTruck<ProbeTruck>(*file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
  truck->SetSimulatorSeams(seams);
  ASSERT_TRUE(truck->StartSimulator());
  auto* receiver = dynamic_cast<CGPSSimulator*>(truck->GnssSensor());
  ASSERT_NE(receiver, nullptr);
  // This call carries the receiver's figures into the navigation data, so the details are fetched
  // only afterwards.
  truck->DoMachineTextUpdate(false);
  CNavigationDetails details;
  truck->Navigation()->GetNavigationDetails(details);
  // Exact equality is meant: the figures are passed on unchanged, not recomputed.
  EXPECT_EQ(details.HorizontalRMS, receiver->PosHorzRMS());
  EXPECT_EQ(details.VerticalRMS, receiver->PosVertRMS());
  EXPECT_EQ(details.AcceptablePositionQuality, receiver->CheckAcceptablePositionQuality());
  EXPECT_FALSE(details.QualityText.IsEmpty());

  // Without a GNSS receiver only the position quality is taken.
  auto other = MakeTruck<ProbeTruck>(*file);
  other->UseNoSensor();
  other->DoMachineTextUpdate(false);
  CNavigationDetails none;
  other->Navigation()->GetNavigationDetails(none);
  // Compared with freshly constructed details: the pass must leave the receiver fields at their
  // defaults.
  EXPECT_EQ(none.HorizontalRMS, CNavigationDetails().HorizontalRMS);
  EXPECT_TRUE(none.QualityText.IsEmpty());
}

TEST(DumpTruckPass, PointNamesAreTheBodyPointsWithoutAnOwner)
{
  auto file = TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
  auto truck = MakeTruck(*file);
  // The list starts with an old entry to show that the call replaces the contents and does not add
  // to them.
  std::vector<PointOfInterestName> list{{L"Stale", L"Entry"}};
  const PointOfInterestName chosen = truck->GetPOINames(POI_TYPE_CONTROL, list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].implementName.IsEmpty());
  EXPECT_EQ(list[0].poiName, CString(L"Primary"));
  EXPECT_TRUE(chosen.implementName.IsEmpty());
  EXPECT_EQ(chosen.poiName, CString(L"Primary"));
}

// A truck that counts its position passes.
class PassingTruck : public ProbeTruck {
public:
  using ProbeTruck::ProbeTruck;
  // The event thread calls the override below and counts in passes. It must stop here, in the most
  // derived destructor, because once this body ends the counter is gone and the call would no
  // longer reach this class.
  ~PassingTruck() override { ShutDownEventThread(false); }
  // Atomic, since the event thread increments it while the test's thread reads it.
  std::atomic<int> passes{0};

protected:
  void OnPositionSensorChange() override { ++passes; }
};

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the simulated truck's event thread runs its passes on a millisecond time-out, two files of
// other primary points in turn: the passes find the point from the implement's offset the reading
// sets, and the thread checker's run shows that the reading's writes of the offset and the passes'
// reads do not meet. Between two passes the point is the offset of the file read last away from
// the antenna.
TEST(DumpTruckPass, ItsFileReadAgainWhileTheEventThreadPassesChangesThePrimaryPointBetweenTwoPasses)
{
  // Makes a truck file whose primary point lies the given distance below the antenna, 1.5 m behind
  // and 1.0 m right. EXPECT is used because a gtest ASSERT cannot stand in a function that returns
  // a value.
  const auto fileWithPrimary = [](double below) {
    auto file = TruckFile({CGPS::StaticIdentifier(), 0.0, 0.0, 0.0});
    XMLOffset3D primary;
    primary.Name = L"Primary";
    primary.Above = -below;
    primary.Ahead = -1.5;
    primary.Right = 1.0;
    EXPECT_TRUE(file->CreateRecord(primary));
    return file;
  };
  const auto higherFile = fileWithPrimary(1.0), lowerFile = fileWithPrimary(2.5);
  auto truck = MakeTruck<PassingTruck>(*higherFile);
  dumptrucktest::HeldTickClock held;
  GPSSimulatorSeams seams;
  seams.Clock = &held;
  seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
  truck->SetSimulatorSeams(seams);
  ASSERT_TRUE(truck->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(truck->GnssSensor());
  ASSERT_NE(simulator, nullptr);
  simulator->SetSimHeading(0.0);
  const CGeoPoint antenna(1000.0, 2000.0, 30.0);
  CGeoPoint at = antenna;
  simulator->ChangeSimulatorPos(at);
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  truck->SetEventTiming(timing);
  // Either is enough: the test needs the event thread running, even if OpenComms itself reports
  // false.
  ASSERT_TRUE(truck->OpenComms() || truck->EventThreadRunning());
  // Waits up to 20 seconds for the count to pass the given value, and gives false on a time-out so
  // that the caller's ASSERT reports it.
  const auto passedBeyond = [&](int seen) {
    return testsupport::WaitFor([&] { return truck->passes.load() > seen; }, std::chrono::seconds(20));
  };
  // The thread must be seen passing before the first reading, or the readings would not overlap
  // with any pass.
  ASSERT_TRUE(passedBeyond(2));

  const struct {
    CXMLMachineFile* file;
    // The two files alternate, starting with the one not loaded, so each reading really moves the
    // point.
    double below;
  } reads[] = {
      {lowerFile.get(), 2.5}, {higherFile.get(), 1.0}, {lowerFile.get(), 2.5}, {higherFile.get(), 1.0}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.below);
    const int seen = truck->passes.load();
    truck->UpdateParametersFromXML(*read.file);
    // The count was taken before the reading. Two further passes are asked for, because the first
    // may already have been under way at that moment.
    ASSERT_TRUE(passedBeyond(seen + 1));
    // Holding the event lock keeps the thread out of a pass while the point is read, until the end
    // of this loop turn.
    CSingleLock between(&truck->EventProcessingLock(), TRUE);
    CGeoPoint point;
    ASSERT_TRUE(truck->PrimaryPointOfInterest(point, true));
    CGeoPoint from = antenna;
    const double dn = point.Northing() - from.Northing(), de = point.Easting() - from.Easting(),
                 dz = point.Elevation() - from.Elevation();
    // Only the distance is compared, as it does not depend on how the body is turned or tilted:
    // the root of 4.25, about 2.062 m, for 1.0 below, and of 9.5, about 3.082 m, for 2.5.
    EXPECT_NEAR(std::sqrt(dn * dn + de * de + dz * dz),
                std::sqrt(1.5 * 1.5 + 1.0 * 1.0 + read.below * read.below), 1e-9);
  }
  // The thread is stopped before the locals go. The held clock is declared after the truck and so
  // is destroyed before it.
  truck->ShutDownEventThread(false);
  truck->CloseComms();
}

} // namespace dumptruck_drawing_test
