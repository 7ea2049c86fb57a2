// The soil compactor and the dual-drum roller in the plan, profile and section views: the extents
// their outlines take at the views' scale, and the cross at the primary point.
#include "rigvane/compactors/Compactor.h"
#include "rigvane/compactors/DualCompactingRoller.h"

#include "dovrel/implement/CompactorDrum.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "zentha/DrawingHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace compactor_views {

constexpr COLORREF kBackground = RGB(20, 40, 200);
constexpr double kPixelsPerMetre = 100.0;
// Fills lie a pixel inside their one-pixel outline.
constexpr double kPixelSlack = 3.0;

std::unique_ptr<CXMLMachineFile> Blank(const wchar_t* type)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = type;
  header.Name = L"Unit 9";
  file->CreateHeader(header);
  return file;
}

// North up, 100 pixels a metre, the machine's point at (500, 200) of the canvas.
drawtest::PlanView Plan()
{
  drawtest::PlanView plan;
  plan.north0 = 1000.0;
  plan.east0 = 2000.0;
  plan.scale = kPixelsPerMetre;
  plan.x0 = 500;
  plan.y0 = 200;
  return plan;
}

// A section seen from behind: window x = 100 (easting - 1995), y 500 at the elevation 28.
CGeo7PTrans SectionTrans()
{
  CGeo7PTrans section;
  section.Set(geo_nee{1000.0, 1995.0, 28.0}, std::numbers::pi / 2, 0.0, 0.0, -1995.0, -500.0, -28.0,
              kPixelsPerMetre, 0.0, 0.0);
  return section;
}

// A profile from the side: window x = 100 (elevation - 25), y = 100 (northing - 987).
CGeo7PTrans ProfileTrans()
{
  CGeo7PTrans profile;
  profile.Set(geo_nee{987.0, 1995.0, 25.0}, 0.0, 0.0, 0.0, -1995.0, -987.0, -25.0, kPixelsPerMetre, 0.0, 0.0);
  return profile;
}

void Place(CMachine& machine)
{
  CGeoPoint at(1000.0, 2000.0, 30.0);
  machine.UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);
}

TEST(SoilCompactorViews, PlanSpansTheDrumAcrossAndOneAndAHalfBodiesAlong)
{
  auto file = Blank(L"Compactor");
  CCompactor compactor(L"Unit 9", *file);
  compactor.UpdateParametersFromXML(*file);
  Place(compactor);
  drawtest::PlanView plan = Plan();
  drawtest::Canvas canvas(1200, 1200, kBackground);
  compactor.DrawPlanToDC(canvas.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  const drawtest::Box body = canvas.BoxOf(compactor.GetBodyColor());
  ASSERT_FALSE(body.Empty());
  // Drum strip and tyres 3.6 m across; from the drum to the body's rear 1.5 body lengths.
  EXPECT_NEAR(body.right - body.left, 3.6 * kPixelsPerMetre, kPixelSlack);
  EXPECT_NEAR(body.bottom - body.top, 1.5 * 5.0 * kPixelsPerMetre, kPixelSlack);
}

TEST(SoilCompactorViews, SectionDrumIsItsWidthAcrossAndAQuarterOfItHigh)
{
  auto file = Blank(L"Compactor");
  CCompactor compactor(L"Unit 9", *file);
  compactor.UpdateParametersFromXML(*file);
  Place(compactor);
  CGeo7PTrans view = SectionTrans();
  drawtest::Canvas canvas(1000, 1000, kBackground);
  compactor.DrawSectionToDC(canvas.Dc(), kBackground, view);
  const drawtest::Box drum = canvas.BoxOf(compactor.GetBodyColor());
  ASSERT_FALSE(drum.Empty());
  EXPECT_NEAR(drum.right - drum.left, 3.6 * kPixelsPerMetre, kPixelSlack);
  EXPECT_NEAR(drum.bottom - drum.top, 3.6 / 4.0 * kPixelsPerMetre, kPixelSlack);
}

TEST(SoilAndDualRollerViews, TheProfileCrossIsDrawnOnlyUnderTheRenderFlag)
{
  auto soilFile = Blank(L"Compactor");
  auto rollerFile = Blank(L"Dual Compacting Roller");
  CCompactor compactor(L"Unit 9", *soilFile);
  compactor.UpdateParametersFromXML(*soilFile);
  CDualCompactingRoller roller(L"Unit 9", *rollerFile);
  roller.CreateDrawingPolys();
  for (CMachine* machine : {static_cast<CMachine*>(&compactor), static_cast<CMachine*>(&roller)}) {
    SCOPED_TRACE(CStringA(machine->Identifier()).GetString());
    Place(*machine);
    int outlined[2] = {0, 0};
    for (int withFlag : {0, 1}) {
      *machine->RenderFlags() = withFlag ? 0x2 : 0x0;
      CGeo7PTrans view = ProfileTrans();
      drawtest::Canvas canvas(1600, 1600, kBackground);
      machine->DrawProfileToDC(canvas.Dc(), kBackground, view);
      EXPECT_FALSE(canvas.BoxOf(machine->GetBodyColor()).Empty());
      outlined[withFlag] = canvas.Count(_complementarycolor(kBackground));
    }
    // The cross's four 20-pixel arms, three pixels wide, add outline pixels.
    EXPECT_GT(outlined[1], outlined[0] + 60);
  }
}

TEST(DualCompactingRollerViews, ThePlanDrumsAndTheSectionDrumFollowTheFrontDrum)
{
  auto file = Blank(L"Dual Compacting Roller");
  CDualCompactingRoller roller(L"Unit 9", *file);
  roller.FrontDrum()->SetWidth(2.1154);
  // The drum's edges are laid out again for the new width.
  double above = 0.0, ahead = 0.0, right = 0.0;
  roller.FrontDrum()->GetSensorOffset(above, ahead, right);
  roller.FrontDrum()->ChangeSensorOffset(above, ahead, right);
  roller.CreateDrawingPolys();
  Place(roller);
  drawtest::PlanView plan = Plan();
  drawtest::Canvas top(1200, 1200, kBackground);
  roller.DrawPlanToDC(top.Dc(), kBackground, &drawtest::PlanView::Map, &plan);
  const drawtest::Box drums = top.BoxOf(roller.GetPropulsionColor());
  ASSERT_FALSE(drums.Empty());
  EXPECT_NEAR(drums.right - drums.left, (1.057751 + 1.069047) * kPixelsPerMetre, kPixelSlack);
  EXPECT_NEAR(drums.bottom - drums.top, (3.835738 + 0.521533) * kPixelsPerMetre, kPixelSlack);

  CGeo7PTrans view = SectionTrans();
  drawtest::Canvas back(1000, 1000, kBackground);
  roller.DrawSectionToDC(back.Dc(), kBackground, view);
  const drawtest::Box drum = back.BoxOf(roller.GetPropulsionColor());
  ASSERT_FALSE(drum.Empty());
  EXPECT_NEAR(drum.right - drum.left, 2.1154 * kPixelsPerMetre, kPixelSlack);
  EXPECT_NEAR(drum.bottom - drum.top, 2.1154 / 2.0 * kPixelsPerMetre, kPixelSlack);
}

} // namespace compactor_views
