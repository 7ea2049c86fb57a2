// The compactor drawn into the machine views: the plan drums at the size of the first drum's
// width, the profile drums and body at the size of the body length, the cross-hairs (in plan only
// with render flag bit 1), the section drum half its width high, the pen and brush given back, and
// the same pictures through the plan, profile and section windows' own drawing.
#include "rigvane/tests/compactors/AsphaltCompactorTestSupport.h"

#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/PlanWindowTestSupport.h"
#include "rigvane/tests/support/ViewTestSupport.h"
#include "rigvane/views/ProfileWnd.h"
#include "rigvane/views/SectionWnd.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <numbers>

namespace compactor_views_test {
namespace {

using compactortest::CompactorFile;
using compactortest::CompactorFileSpec;
using compactortest::TestCompactor;

constexpr COLORREF kBackground = RGB(20, 40, 200);
constexpr double kPixelsPerMetre = 100.0;

// The reference outlines' extents (metres): both plan drums across and along the machine; the
// profile from the drums' lowest point to the canopy roof and from the front of the body to its
// rear.
constexpr double kPlanDrumsAcross = 1.057751 + 1.069047;
constexpr double kPlanDrumsAlong = 3.835738 + 0.521533;
constexpr double kProfileHeight = 2.996393 - 1e-6;
constexpr double kProfileLength = 4.575898 + 1.176119;

// Fills lie a pixel inside their one-pixel outline; a box is drawn within this many pixels of the
// size its metres give.
constexpr double kPixelSlack = 3.0;

double Across(const drawtest::Box& box)
{
  return box.right - box.left;
}
double Down(const drawtest::Box& box)
{
  return box.bottom - box.top;
}

class CompactorViews : public testing::Test {
protected:
  void SetUp() override
  {
    file = CompactorFile(CompactorFileSpec());
    compactor = std::make_unique<TestCompactor>(L"Roller 3", *file);
    compactor->UpdateParametersFromXML(*file);
    // North up, 100 pixels a metre; the machine lies left of its receiver and behind it, the
    // receiver at (700, 300) of a 1000-pixel canvas.
    plan.north0 = 1000.0;
    plan.east0 = 2000.0;
    plan.scale = kPixelsPerMetre;
    plan.x0 = 700;
    plan.y0 = 300;
    Place(2.1154, 3.4058);
  }
  // The machine with that drum width and body length, at north 1000, east 2000, heading north.
  void Place(double width, double length)
  {
    compactor->SetDrumWidthAndBodyLength(width, length);
    compactor->CreateDrawingPolys();
    CGeoPoint at(1000.0, 2000.0, 30.0);
    compactor->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  }
  drawtest::Box Joined(const drawtest::Canvas& canvas)
  {
    return drawtest::Joined(canvas.BoxOf(compactor->GetBodyColor()),
                            canvas.BoxOf(compactor->GetPropulsionColor()));
  }
  // A profile view of the machine from its side: window x = 100 (elevation - 25), y = 100
  // (northing - 987), as the profile windows hand it to a machine; the body reaches back up
  // the window from the receiver's row 1300.
  static CGeo7PTrans ProfileTrans()
  {
    CGeo7PTrans profile;
    profile.Set(geo_nee{987.0, 1995.0, 25.0}, 0.0, 0.0, 0.0, -1995.0, -987.0, -25.0, kPixelsPerMetre, 0.0,
                0.0);
    return profile;
  }
  // A section seen from behind: window x = 100 (easting - 1995), y 500 at the elevation 28.
  static CGeo7PTrans SectionTrans()
  {
    CGeo7PTrans section;
    section.Set(geo_nee{1000.0, 1995.0, 28.0}, std::numbers::pi / 2, 0.0, 0.0, -1995.0, -500.0, -28.0,
                kPixelsPerMetre, 0.0, 0.0);
    return section;
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestCompactor> compactor;
  drawtest::PlanView plan;
};

TEST_F(CompactorViews, PlanDrumsFollowTheFirstDrumsWidthAndTheFrameLiesBetweenThem)
{
  const struct {
    double width;
    double scale;
  } cases[] = {{2.1154, 1.0}, {1.0577, 0.5}, {3.1731, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Place(c.width, 3.4058);
    drawtest::Canvas canvas(1000, 1000, kBackground);
    compactor->DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
    // Heading north: across the machine is across the screen, along it down the screen.
    const drawtest::Box drums = canvas.BoxOf(compactor->GetPropulsionColor());
    ASSERT_FALSE(drums.Empty());
    EXPECT_NEAR(Across(drums), kPlanDrumsAcross * c.scale * kPixelsPerMetre, kPixelSlack);
    EXPECT_NEAR(Down(drums), kPlanDrumsAlong * c.scale * kPixelsPerMetre, kPixelSlack);
    // The frame, 1.773 m long and 1.58 m wide at the reference size, inside the drums' span.
    const drawtest::Box frame = canvas.BoxOf(compactor->GetBodyColor());
    ASSERT_FALSE(frame.Empty());
    EXPECT_NEAR(Down(frame), (1.586013 + 0.187163) * c.scale * kPixelsPerMetre, kPixelSlack);
    EXPECT_NEAR(Across(frame), (0.773778 + 0.80591) * c.scale * kPixelsPerMetre, kPixelSlack);
    EXPECT_GT(frame.top, drums.top);
    EXPECT_LT(frame.bottom, drums.bottom);
  }
}

TEST_F(CompactorViews, PlanCrossHairComesOnlyWithRenderFlagBitOneAndTheToolsAreGivenBack)
{
  const COLORREF outline = _complementarycolor(kBackground);
  *compactor->RenderFlags() &= ~DWORD{0x2};
  drawtest::Canvas plain(1000, 1000, kBackground);
  compactor->DrawPlanToDC(plain.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  *compactor->RenderFlags() |= 0x2;
  drawtest::Canvas marked(1000, 1000, kBackground);
  compactor->DrawPlanToDC(marked.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  // Two arms of 40 pixels, three pixels wide, over what the outlines left.
  EXPECT_GT(marked.Count(outline), plain.Count(outline) + 150);
  // Its centre stands at the primary point of interest.
  CGeoPoint poi(0.0, 0.0, 0.0);
  ASSERT_TRUE(compactor->PrimaryPointOfInterest(poi, true));
  POINT at{};
  drawtest::PlanView::Map(&plan, poi, nullptr, at);
  for (int d : {-15, 15}) {
    EXPECT_TRUE(marked.Is(at.x + d, at.y, outline)) << d;
    EXPECT_TRUE(marked.Is(at.x, at.y + d, outline)) << d;
  }

  CPen* pen = plain.Dc()->GetCurrentPen();
  CBrush* brush = plain.Dc()->GetCurrentBrush();
  compactor->DrawPlanToDC(plain.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  CGeo7PTrans profile = ProfileTrans();
  CGeo7PTrans section = SectionTrans();
  compactor->DrawProfileToDC(plain.Dc(), kBackground, profile);
  compactor->DrawSectionToDC(plain.Dc(), kBackground, section);
  EXPECT_EQ(plain.Dc()->GetCurrentPen()->GetSafeHandle(), pen->GetSafeHandle());
  EXPECT_EQ(plain.Dc()->GetCurrentBrush()->GetSafeHandle(), brush->GetSafeHandle());
}

TEST_F(CompactorViews, ProfileFollowsTheBodyLengthAndCarriesTheCrossHair)
{
  const COLORREF outline = _complementarycolor(kBackground);
  const struct {
    double length;
    double scale;
  } cases[] = {{3.4058, 1.0}, {1.7029, 0.5}, {6.8116, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    Place(2.1154, c.length);
    CGeo7PTrans view = ProfileTrans();
    drawtest::Canvas canvas(1600, 1600, kBackground);
    compactor->DrawProfileToDC(canvas.Dc(), kBackground, view);
    // Elevation across the window, the machine's length down it.
    const drawtest::Box machine = Joined(canvas);
    ASSERT_FALSE(machine.Empty());
    EXPECT_NEAR(Across(machine), kProfileHeight * c.scale * kPixelsPerMetre, kPixelSlack);
    EXPECT_NEAR(Down(machine), kProfileLength * c.scale * kPixelsPerMetre, kPixelSlack);
    // The drums reach the ground below the body; the canopy stands above them.
    const drawtest::Box drums = canvas.BoxOf(compactor->GetPropulsionColor());
    ASSERT_FALSE(drums.Empty());
    EXPECT_NEAR(drums.left, machine.left, 1.0);
    EXPECT_LT(drums.right, canvas.BoxOf(compactor->GetBodyColor()).right);

    // The cross-hair whatever the render flags: arms 20 units either side of the point of interest.
    CGeoPoint poi(0.0, 0.0, 0.0);
    ASSERT_TRUE(compactor->PrimaryPointOfInterest(poi, true));
    geo_nee p{};
    poi.GetGrid(p);
    view.Transform(p);
    const int x = static_cast<int>(p.elev), y = static_cast<int>(p.north);
    for (int d : {-18, 18}) {
      EXPECT_TRUE(canvas.Is(x + d, y, outline)) << d;
      EXPECT_TRUE(canvas.Is(x, y + d, outline)) << d;
    }
    EXPECT_FALSE(canvas.Is(x + 24, y, outline) && canvas.Is(x - 24, y, outline));
  }
}

TEST_F(CompactorViews, TransparentRenderingLeavesOnlyTheOutlines)
{
  *compactor->RenderFlags() |= 0x1;
  drawtest::Canvas top(1000, 1000, kBackground);
  compactor->DrawPlanToDC(top.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  drawtest::Canvas side(1600, 1600, kBackground);
  CGeo7PTrans view = ProfileTrans();
  compactor->DrawProfileToDC(side.Dc(), kBackground, view);
  for (drawtest::Canvas* canvas : {&top, &side}) {
    EXPECT_EQ(canvas->Count(compactor->GetBodyColor()), 0);
    EXPECT_EQ(canvas->Count(compactor->GetPropulsionColor()), 0);
    EXPECT_GT(canvas->Count(_complementarycolor(kBackground)), 100);
  }
}

TEST_F(CompactorViews, SectionDrumSpansItsWidthAndStandsHalfItsWidthHigh)
{
  for (double width : {2.1154, 1.0577}) {
    SCOPED_TRACE(width);
    Place(width, 3.4058);
    CGeo7PTrans view = SectionTrans();
    drawtest::Canvas canvas(1000, 1000, kBackground);
    compactor->DrawSectionToDC(canvas.Dc(), kBackground, view);
    const drawtest::Box drum = canvas.BoxOf(compactor->GetPropulsionColor());
    ASSERT_FALSE(drum.Empty());
    EXPECT_NEAR(Across(drum), width * kPixelsPerMetre, kPixelSlack);
    EXPECT_NEAR(Down(drum), width / 2.0 * kPixelsPerMetre, kPixelSlack);
    // It stands on the drum's edge in grid.
    CGeoPoint left;
    ASSERT_TRUE(compactor->Implement()->LeftEdge(left, true, false));
    geo_nee edge{};
    left.GetGrid(edge);
    view.Transform(edge);
    EXPECT_NEAR(std::max(std::fabs(drum.top - edge.north), std::fabs(drum.bottom - edge.north)),
                width / 2.0 * kPixelsPerMetre, kPixelSlack);
    EXPECT_NEAR(std::min(std::fabs(drum.left - edge.east), std::fabs(drum.right - edge.east)), 0.0,
                kPixelSlack);
  }
}

TEST(CompactorViewsWithoutDrum, TheBareModelDrawsNothing)
{
  CAsphaltCompactor bare;
  drawtest::Canvas canvas(200, 200, kBackground);
  drawtest::PlanView plan;
  CGeo7PTrans view;
  bare.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  bare.DrawProfileToDC(canvas.Dc(), kBackground, view);
  bare.DrawSectionToDC(canvas.Dc(), kBackground, view);
  EXPECT_EQ(canvas.Count(kBackground), 200 * 200);
  EXPECT_EQ(plan.calls, 0);
}

// ---- Through the windows ----

using viewtest::TestPlanWnd;

class CompactorWindows : public viewtest::HostedViewTest {
protected:
  void SetUp() override
  {
    viewtest::HostedViewTest::SetUp();
    file = CompactorFile(CompactorFileSpec());
    compactor = std::make_unique<TestCompactor>(L"Roller 3", *file);
    compactor->UpdateParametersFromXML(*file);
    compactor->SetDrumWidthAndBodyLength(2.1154, 3.4058);
    compactor->CreateDrawingPolys();
    compactor->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
  }
  void TearDown() override
  {
    // The windows' drawing threads stop before the machine they draw goes.
    EndViews();
    viewtest::HostedViewTest::TearDown();
  }
  // One accepted view and its frame.
  template <class Window> bool Draw(Window* window, double scale)
  {
    const unsigned long frames = window->DrawingThread().FrameCount();
    clock.now += 150;
    CGeoPoint point = at;
    window->SetView(compactor.get(), point, 0.0, 0.0, scale, 0);
    return window->DrawingThread().WaitForFrames(frames + 1, viewtest::kBound);
  }
  CRect BoxOf(const CViewBackBuffers& buffers, COLORREF colour)
  {
    return viewtest::BoundsOf(buffers, colour, CRect(0, 0, buffers.Width(), buffers.Height()));
  }

  CGeoPoint at{1000.0, 2000.0, 30.0};
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestCompactor> compactor;
};

TEST_F(CompactorWindows, ThePlanWindowDrawsTheDrumsAtTheirSize)
{
  TestPlanWnd window;
  // 20 pixels a metre, the machine at the centre.
  ASSERT_TRUE(window.ShowAt(400, 400, 2000.0, 1000.0, 20.0, kBackground));
  window.SetMachine(compactor.get());
  window.DrawMachines();
  const drawtest::Box drums = window.BoxOf(compactor->GetPropulsionColor());
  ASSERT_FALSE(drums.Empty());
  EXPECT_NEAR(Across(drums), kPlanDrumsAcross * 20.0, kPixelSlack);
  EXPECT_NEAR(Down(drums), kPlanDrumsAlong * 20.0, kPixelSlack);
  EXPECT_FALSE(window.BoxOf(compactor->GetBodyColor()).Empty());
  window.SetMachine(nullptr);
}

TEST_F(CompactorWindows, TheProfileWindowDrawsTheMachineFromTheSide)
{
  auto* window = new CProfileWnd(clock.Source());
  ASSERT_TRUE(Host(window, 600, 300));
  ASSERT_TRUE(Draw(window, 40.0));
  const CRect body = BoxOf(window->BackBuffers(), compactor->GetBodyColor());
  const CRect drums = BoxOf(window->BackBuffers(), compactor->GetPropulsionColor());
  ASSERT_FALSE(body.IsRectEmpty());
  ASSERT_FALSE(drums.IsRectEmpty());
  // Along the machine across the window, up the window from the drums' lowest point to the roof.
  CRect machine;
  machine.UnionRect(body, drums);
  EXPECT_NEAR(machine.Width(), kProfileLength * 40.0, kPixelSlack);
  EXPECT_NEAR(machine.Height(), kProfileHeight * 40.0, kPixelSlack);
  EXPECT_EQ(machine.bottom, drums.bottom) << "the drums stand lowest";
}

TEST_F(CompactorWindows, TheSectionWindowDrawsTheFirstDrumAcrossTheView)
{
  auto* window = new CSectionWnd(clock.Source(), 150);
  ASSERT_TRUE(Host(window, 400, 300));
  ASSERT_TRUE(Draw(window, 40.0));
  const CRect drum = BoxOf(window->BackBuffers(), compactor->GetPropulsionColor());
  ASSERT_FALSE(drum.IsRectEmpty());
  EXPECT_NEAR(drum.Width(), 2.1154 * 40.0, kPixelSlack);
  EXPECT_NEAR(drum.Height(), 2.1154 / 2.0 * 40.0, kPixelSlack);
}

} // namespace
} // namespace compactor_views_test
