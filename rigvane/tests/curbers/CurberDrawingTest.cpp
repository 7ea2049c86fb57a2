// The curber drawn into plan and section canvases: the spare stations' message sized by its
// length, the mold outline (a narrow mold drawn 0.3 m wide, a point mold replaced by a line from
// the control point to the soft-wand point), the sensors' crosses in their colours, the initial
// track outlines about the legs, and those outlines rebuilt while the event thread steers.
#include "rigvane/curbers/Curber.h"

#include "dovrel/implement/Mold.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "dovrel/totalstation/TotalStation.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/tests/curbers/CurberTestSupport.h"
#include "rigvane/tests/curbers/FixedSensorCurber.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace curbertest;

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255); // the complement of the black background
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMoldGrey = RGB(160, 160, 160);
constexpr COLORREF kBody = RGB(240, 175, 0);

// A sensor that says it is a total station.
class StationSensor : public implementtest::FixedPositionSensor {
public:
  CString Identifier() const override { return CTotalStation::StaticIdentifier(); }
};

// The steered curber with a message of the test's and a total station as its primary sensor
// when asked.
class DrawnCurber : public SteeredCurber {
public:
  using SteeredCurber::SteeredCurber;
  using CCurber::SectionDrawBody;
  void UseStationAsPrimary() { m_primarySensor = &station; }
  CString errorText;
  StationSensor station;

protected:
  CString GetErrorMessage() override { return errorText; }
};

class CurberDrawingFixture : public rigvanetest::MachineFactoryFixture {
protected:
  // Three tracks on a straight road, molds "Gutter" (current) and "Barrier", steered once 50 m up
  // the road, the sensors placed beside it.
  std::unique_ptr<DrawnCurber> Build(const XMLMold& gutter = Mold(L"Gutter", 0.5, 0.2, 0.0, 1.2, 0.45))
  {
    CurberFileSpec spec = TwoMoldSpec();
    spec.controlType = L"VAra";
    spec.curber->Molds[L"Gutter"] = gutter;
    m_file = MakeCurberFile(spec);
    auto curber = std::make_unique<DrawnCurber>(*m_file, steeringtest::StraightRoad());
    curber->front.SetPosition(steeringtest::OnLead(50.0, 0.0));
    curber->body.SetPosition(steeringtest::OnLead(47.0, 1.5));
    curber->station.SetPosition(steeringtest::OnLead(52.0, -2.0));
    curber->SteerAt(steeringtest::OnLead(50.0, 0.0), 0.0);
    return curber;
  }
  // 20 pixels a metre, the mold's sensor at (200, 100).
  static drawtest::PlanView View() { return drawtest::PlanViewAt(steeringtest::kN0 + 50.0, steeringtest::kE0, 20.0, 200, 100); }
  static POINT Mapped(drawtest::PlanView& view, CGeoPoint point, CGeo7PTrans* trans = nullptr)
  {
    POINT at{};
    drawtest::PlanView::Map(&view, point, trans, at);
    return at;
  }
  std::unique_ptr<CXMLMachineFile> m_file;
};

} // namespace

TEST_F(CurberDrawingFixture, TheMessageIsLargeUpToTenCharacters)
{
  // The message as the curber must draw it: red, transparent, Arial of the size given, centred in
  // its box without clipping.
  const auto reference = [](const CString& text, int points, drawtest::Canvas& canvas) {
    CFont font;
    font.CreatePointFont(points * 10, L"Arial", canvas.Dc());
    CFont* previous = canvas.Dc()->SelectObject(&font);
    canvas.Dc()->SetTextColor(kRed);
    canvas.Dc()->SetBkMode(TRANSPARENT);
    RECT box{20, 292, 620, 432};
    canvas.Dc()->DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_NOCLIP);
    canvas.Dc()->SelectObject(previous);
  };
  // Everything else the plan shows stands above this row.
  constexpr int kTextRows = 250;
  const auto sameBelow = [](const drawtest::Canvas& a, const drawtest::Canvas& b) {
    for (int y = kTextRows; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.At(x, y) != b.At(x, y))
          return false;
    return true;
  };
  const auto redBelow = [](const drawtest::Canvas& a) {
    int n = 0;
    for (int y = kTextRows; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        n += a.At(x, y) == kRed;
    return n;
  };
  struct Case {
    const char* label;
    CString text;
    int points; // 0: nothing drawn
  };
  const Case cases[] = {
      {"ten characters", L"A, B: Now ", 48},
      {"eleven characters", L"A, B: Now O", 36},
      {"a station message", L"A, C: Now Online, B: Now Offline", 36},
      {"no message", L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto curber = Build();
    curber->errorText = c.text;
    drawtest::Canvas canvas(640, 480, kBackground);
    canvas.Dc()->SetTextColor(kBlue);
    canvas.Dc()->SetBkMode(OPAQUE);
    CFont* font = canvas.Dc()->GetCurrentFont();
    drawtest::PlanView view = View();
    curber->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    // The device context's text colour, background mode and font are the caller's again.
    EXPECT_EQ(canvas.Dc()->SetTextColor(kBlue), kBlue);
    EXPECT_EQ(canvas.Dc()->SetBkMode(OPAQUE), OPAQUE);
    EXPECT_EQ(canvas.Dc()->GetCurrentFont(), font);
    if (c.points == 0) {
      EXPECT_EQ(redBelow(canvas), 0);
      continue;
    }
    drawtest::Canvas expected(640, 480, kBackground), other(640, 480, kBackground);
    reference(c.text, c.points, expected);
    reference(c.text, c.points == 48 ? 36 : 48, other);
    EXPECT_GT(redBelow(canvas), 0);
    EXPECT_TRUE(sameBelow(canvas, expected));
    EXPECT_FALSE(sameBelow(canvas, other));
  }
}

TEST_F(CurberDrawingFixture, TheMoldOutlineIsDrawnAtLeastThirtyCentimetresWideAndAPointMoldAsALine)
{
  struct Case {
    const char* label;
    double length, width;
    double drawnWidth; // 0: no outline
  };
  const Case cases[] = {
      {"a mold 0.45 m wide", 1.2, 0.45, 0.45},
      {"a mold without a width", 1.2, 0.0, 0.3},
      {"a point mold", 0.0, 0.45, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto curber = Build(Mold(L"Gutter", 0.5, 0.2, 0.0, c.length, c.width));
    ASSERT_EQ(curber->Mold()->Length(), c.length);
    drawtest::Canvas canvas(400, 400, kBackground);
    drawtest::PlanView view = View();
    CPen* pen = canvas.Dc()->GetCurrentPen();
    CBrush* brush = canvas.Dc()->GetCurrentBrush();
    curber->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
    // The pen and brush are the caller's again.
    EXPECT_EQ(canvas.Dc()->GetCurrentPen(), pen);
    EXPECT_EQ(canvas.Dc()->GetCurrentBrush(), brush);

    // The line between the propulsion's control point and its soft-wand point.
    CGeoPoint control = curber->GetPropulsion()->ControlPoint();
    CGeoPoint wand = curber->GetPropulsion()->FrontSoftWandPoint();
    const POINT from = Mapped(view, control), to = Mapped(view, wand);
    ASSERT_GT(std::hypot(from.x - to.x, from.y - to.y), 30.0) << "the points stand apart";
    int onLine = 0;
    for (double t : {0.3, 0.4, 0.6, 0.7}) {
      const int x = static_cast<int>(std::lround(from.x + (to.x - from.x) * t));
      const int y = static_cast<int>(std::lround(from.y + (to.y - from.y) * t));
      bool near = false;
      for (int d = -1; d <= 1; ++d)
        near = near || canvas.Is(x + d, y, kWhite) || canvas.Is(x, y + d, kWhite);
      onLine += near;
    }

    if (c.drawnWidth == 0.0) {
      EXPECT_EQ(canvas.Count(kMoldGrey), 0);
      EXPECT_EQ(onLine, 4);
      continue;
    }
    EXPECT_EQ(onLine, 0);
    CGeoPoint a;
    curber->Mold()->GetPrimaryPOI(a, false);
    const auto moved = [&](double ahead, double right) {
      return CGeoPoint(a.Northing() + ahead, a.Easting() + right, a.Elevation());
    };
    CGeo7PTrans trans = curber->Mold()->Trans();
    const drawtest::Box expected = drawtest::MappedBox(
        view, {moved(0, 0), moved(0, c.drawnWidth), moved(c.length, c.drawnWidth), moved(c.length, 0)}, &trans);
    const drawtest::Box grey = canvas.BoxOf(kMoldGrey);
    ASSERT_FALSE(grey.Empty());
    // A pen 3 pixels wide: one pixel past each corner.
    EXPECT_NEAR(grey.left, expected.left - 1, 1);
    EXPECT_NEAR(grey.right, expected.right + 1, 1);
    EXPECT_NEAR(grey.top, expected.top - 1, 1);
    EXPECT_NEAR(grey.bottom, expected.bottom + 1, 1);
  }
}

TEST_F(CurberDrawingFixture, ATotalStationIsAGreenCrossAndAReceiverARedOne)
{
  auto curber = Build();
  curber->UseStationAsPrimary();
  drawtest::Canvas canvas(400, 400, kBackground);
  drawtest::PlanView view = View();
  curber->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  CGeoPoint station, body;
  curber->station.GetPosition(station);
  curber->body.GetPosition(body);
  struct Cross {
    CGeoPoint point;
    COLORREF colour, notColour;
  };
  for (const Cross& c : {Cross{station, kGreen, kRed}, Cross{body, kRed, kGreen}}) {
    const POINT p = Mapped(view, c.point);
    for (int d : {-10, -4, 4, 10}) {
      EXPECT_TRUE(canvas.Is(p.x + d, p.y, c.colour)) << d;
      EXPECT_TRUE(canvas.Is(p.x, p.y + d, c.colour)) << d;
      EXPECT_FALSE(canvas.Is(p.x + d, p.y, c.notColour)) << d;
    }
    EXPECT_FALSE(canvas.Is(p.x + 12, p.y, c.colour));
  }
}

TEST_F(CurberDrawingFixture, TheTrackOutlinesStartUnturnedAboutTheLegsAndAreDrawnThere)
{
  auto curber = Build();
  curber->CreateDrawingPolys();
  CGeoPoint l;
  curber->Mold()->GetPrimaryPOI(l, false);
  // "Gutter" moves the legs 0.5 m ahead and 0.2 m right.
  struct Slot {
    int slot;
    C3Track::Leg leg;
  };
  const C3Track* tracks = curber->ThreeTrack();
  ASSERT_TRUE(tracks);
  const double corners[4][2] = {{-0.5, -0.15}, {-0.5, 0.15}, {0.5, 0.15}, {0.5, -0.15}};
  drawtest::Canvas canvas(400, 400, kBackground);
  drawtest::PlanView view = View();
  curber->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &view);
  CGeo7PTrans trans = curber->Mold()->Trans();
  for (const Slot& s : {Slot{1, tracks->FrontLeftLeg()}, Slot{2, tracks->RearLeftLeg()}, Slot{3, tracks->RightLeg()}}) {
    SCOPED_TRACE(s.slot);
    EXPECT_EQ(curber->TrackAngle(s.slot), 0.0);
    const std::vector<CGeoPoint> outline = curber->TrackPolygon(s.slot);
    ASSERT_EQ(outline.size(), 4u);
    const double n = l.Northing() + s.leg.ahead + 0.5, e = l.Easting() + s.leg.right + 0.2;
    for (int i = 0; i < 4; ++i) {
      CGeoPoint p = outline[i];
      EXPECT_NEAR(p.Northing(), n + corners[i][0], 1e-12) << i;
      EXPECT_NEAR(p.Easting(), e + corners[i][1], 1e-12) << i;
    }
    // Filled with the body colour at its centre on the raster.
    const POINT centre = Mapped(view, CGeoPoint(n, e, 0.0), &trans);
    EXPECT_TRUE(canvas.Is(centre.x, centre.y, kBody)) << centre.x << "," << centre.y;
  }
}

TEST_F(CurberDrawingFixture, OutlinesMadeAgainAfterATurnAreTurnedAgainByTheNextTurn)
{
  CurberFileSpec spec = TwoMoldSpec();
  spec.controlType = L"VAra";
  m_file = MakeCurberFile(spec);
  auto curber = std::make_unique<DrawnCurber>(*m_file, steeringtest::ArcRoad());
  curber->SteerAt(steeringtest::OnArc(130.0, 0.0), steeringtest::ArcAzimuth(130.0));
  const std::vector<CGeoPoint> turned = curber->TrackPolygon(2);
  ASSERT_FALSE(turned.empty()) << "no outline to compare";
  ASSERT_NE(curber->TrackAngle(2), 0.0);
  curber->CreateDrawingPolys();
  EXPECT_EQ(curber->TrackAngle(2), 0.0);
  // The same angle again: the unturned outline must not stay.
  curber->SteerAt(steeringtest::OnArc(130.0, 0.0), steeringtest::ArcAzimuth(130.0));
  const std::vector<CGeoPoint> again = curber->TrackPolygon(2);
  ASSERT_EQ(again.size(), turned.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    CGeoPoint p = again[i], q = turned[i];
    EXPECT_NEAR(p.Northing(), q.Northing(), 1e-12) << i;
    EXPECT_NEAR(p.Easting(), q.Easting(), 1e-12) << i;
  }
}

TEST_F(CurberDrawingFixture, OutlinesMadeOnTheUiThreadAreNeverSeenHalfBuiltWhileTheEventThreadSteers)
{
  CurberFileSpec spec = TwoMoldSpec();
  spec.controlType = L"VAra";
  m_file = MakeCurberFile(spec);
  auto curber = std::make_unique<DrawnCurber>(*m_file, steeringtest::ArcRoad());
  std::atomic<bool> done{false};
  std::thread steering([&] {
    for (int pass = 0; pass < 200; ++pass) {
      if (pass % 2 == 0)
        curber->SteerAt(steeringtest::OnArc(130.0, 0.0), steeringtest::ArcAzimuth(130.0));
      else
        curber->SteerAt(steeringtest::OnLead(50.0, 0.0), 0.0);
    }
    done = true;
  });
  int rounds = 0;
  while (!done.load() || rounds == 0) {
    curber->CreateDrawingPolys();
    for (int slot : {1, 2, 3})
      EXPECT_EQ(curber->TrackPolygon(slot).size(), 4u) << slot;
    ++rounds;
  }
  steering.join();
}

TEST_F(CurberDrawingFixture, TheSectionMarksTheMoldWithARedTriangle)
{
  auto curber = Build();
  // The mold's point moved to (200, 200).
  CGeoPoint p;
  curber->Mold()->GetPrimaryPOI(p, true);
  const geo_nee origin{0.0, 0.0, 0.0};
  CGeo7PTrans section(origin, 0.0, 0.0, 0.0, 200.0 - p.Easting(), 200.0 - p.Northing(), 0.0, 1.0, 0.0, 0.0);
  drawtest::Canvas canvas(400, 400, kBackground);
  CPen* pen = canvas.Dc()->GetCurrentPen();
  CBrush* brush = canvas.Dc()->GetCurrentBrush();
  curber->DrawSectionToDC(canvas.Dc(), kBackground, section);
  EXPECT_EQ(canvas.Dc()->GetCurrentPen(), pen);
  EXPECT_EQ(canvas.Dc()->GetCurrentBrush(), brush);
  geo_nee at{};
  p.GetGrid(at);
  section.Transform(at);
  const int x = static_cast<int>(at.east), y = static_cast<int>(at.north);
  // The triangle's inside, just above its tip.
  EXPECT_TRUE(canvas.Is(x, y - 4, kRed)) << x << "," << y;
  EXPECT_GT(canvas.Count(kRed), 20);
}
