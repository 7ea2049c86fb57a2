// The excavator's 2D slope tools from its tool menu: each dialog is preset from the project's
// slope alignment of its kind, and a confirmed one replaces that alignment with a new design
// through the bucket, made current for the project and the machine (a cancelled one changes
// nothing); the reverse command negates a simple slope; the zero-to-bucket button moves the
// sensor's elevation so that the bucket stands on the design's reference.
#include "rigvane/tests/excavators/ExcavatorGuidanceTestSupport.h"

#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/MenuTree.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/ComplexSlopeDlg.h"
#include "rigvane/dialogs/DualSlopeDlg.h"
#include "rigvane/dialogs/SingleSlopeDlg.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace excavator_slope_tools_test {

using excavatorguidancetest::PosedExcavator;

constexpr unsigned kToolBase = 7000;

// The site's project as a test found it: alignments a test adds are removed again.
class SlopeTools : public ::testing::Test {
protected:
  void SetUp() override
  {
    project = CSiteParameters::Instance()->m_pProject;
    ASSERT_NE(project, nullptr);
    alignments = project->NumberOfAlignments();
    current = project->CurrentAlignmentIndex();
    x.machine->Set2DMode(true, false);
    // The bucket's middle edge where the tests want the design to pass.
    x.Pose(CGeoPoint(1000, 2000, 100), 0.0, -0.3, -1.2, -1.9);
    std::vector<MenuTree> menus;
    x.machine->GetToolMenuIDs(static_cast<int>(kToolBase), menus);
  }
  void TearDown() override
  {
    x.machine->SetElevationSurface(nullptr, false);
    x.machine->SetSteeringSurface(nullptr, false);
    while (project->NumberOfAlignments() > alignments)
      project->RemoveAlignment(static_cast<std::uint16_t>(project->NumberOfAlignments() - 1));
    project->SetCurrentAlignmentIndex(current);
  }
  // Runs tool command `d` and ends it with `result`; the dialog it handed out, or null.
  template <class Dialog> Dialog* Request(int d)
  {
    CWnd* dialog = nullptr;
    unsigned result = 0;
    EXPECT_TRUE(x.machine->MenuRequest(kToolBase + static_cast<unsigned>(d), &dialog, nullptr, 0, result));
    return dynamic_cast<Dialog*>(dialog);
  }
  bool End(int d, int result)
  {
    bool save = false;
    return x.machine->EndMenuRequest(kToolBase + static_cast<unsigned>(d), result, save);
  }
  std::vector<CGeoRoad*> Slopes(bool (CGeoRoad::*is)())
  {
    std::vector<CGeoRoad*> found;
    for (std::uint16_t i = 0; i < project->NumberOfAlignments(); ++i)
      if (CGeoRoad* road = project->Alignment(i); road && (road->*is)())
        found.push_back(road);
    return found;
  }
  // Whether the current design's centre line passes through `point`.
  bool DesignThrough(CGeoPoint point)
  {
    CGeoRoad* road = project->CurrentAlignment();
    if (!road)
      return false;
    CGeoRoadIterator it(road);
    it.EnableExtrapolationBeyondRoadExtents(true);
    double station = GEO_UNSET, offset = GEO_UNSET, dz = GEO_UNSET, azimuth = GEO_UNSET, grade = GEO_UNSET;
    it.CenterlineDeltas(point, station, offset, dz, azimuth, grade, nullptr);
    return std::fabs(offset) < 1e-6 && std::fabs(dz) < 1e-6;
  }
  CGeoPoint Bucket()
  {
    CGeoPoint p;
    x.machine->PrimaryPointOfInterest(p, true);
    return p;
  }

  PosedExcavator x;
  CQJ3File* project = nullptr;
  std::uint16_t alignments = 0;
  std::uint16_t current = 0xFFFF;
};

TEST_F(SlopeTools, AConfirmedKnownSlopeReplacesTheSimpleSlopeThroughTheBucketAndBecomesTheDesign)
{
  auto* first = Request<CSingleSlopeDlg>(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->m_dGrade, 0.0) << "no simple slope yet";
  EXPECT_FALSE(first->m_bMeasure);
  first->m_dGrade = 0.05;
  ASSERT_TRUE(End(1, IDOK));
  ASSERT_EQ(Slopes(&CGeoRoad::IsSimpleSlope).size(), 1u);
  CGeoRoad* design = project->CurrentAlignment();
  ASSERT_NE(design, nullptr);
  EXPECT_TRUE(design->IsSimpleSlope());
  EXPECT_TRUE(design->Name().Find(L"Simple Slope @ ") == 0) << design->Name().GetString();
  EXPECT_TRUE(x.machine->ProjectChangedAfterRequest());
  EXPECT_FALSE(x.machine->ControlLoopInhibited());
  EXPECT_EQ(x.machine->Propulsion()->SteeringSurfaceIterator()
                ? x.machine->Propulsion()->SteeringSurfaceIterator()->Surface()
                : nullptr,
            design);
  EXPECT_TRUE(DesignThrough(Bucket())) << "the design passes through the bucket";

  // The next dialog starts at that slope; the measure command opens it to measure; a second
  // confirmed slope replaces the first, a cancelled one changes nothing.
  auto* second = Request<CSingleSlopeDlg>(3);
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(second->m_dGrade, 0.05, 1e-12);
  EXPECT_TRUE(second->m_bMeasure);
  EXPECT_TRUE(static_cast<bool>(second->m_observe)) << "measuring observes with the bucket";
  second->m_dGrade = -0.02;
  ASSERT_TRUE(End(3, IDOK));
  ASSERT_EQ(Slopes(&CGeoRoad::IsSimpleSlope).size(), 1u);
  EXPECT_TRUE(x.machine->ProjectChangedAfterRequest());
  auto* cancelled = Request<CSingleSlopeDlg>(1);
  ASSERT_NE(cancelled, nullptr);
  EXPECT_NEAR(cancelled->m_dGrade, -0.02, 1e-12);
  cancelled->m_dGrade = 0.3;
  CGeoRoad* before = project->CurrentAlignment();
  ASSERT_TRUE(End(1, IDCANCEL));
  EXPECT_EQ(project->CurrentAlignment(), before);
  EXPECT_FALSE(x.machine->ProjectChangedAfterRequest());
}

TEST_F(SlopeTools, AKnownDualSlopeTakesBothGradesAndTheNextDialogStartsFromThem)
{
  auto* dialog = Request<CDualSlopeDlg>(2);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->m_dGradeX, 0.0);
  EXPECT_EQ(dialog->m_dGradeY, 0.0);
  dialog->m_dGradeX = 0.04;  // across
  dialog->m_dGradeY = -0.01; // along
  ASSERT_TRUE(End(2, IDOK));
  ASSERT_EQ(Slopes(&CGeoRoad::IsDualSlope).size(), 1u);
  EXPECT_TRUE(project->CurrentAlignment()->Name().Find(L"Dual Slope @ X") == 0);
  auto* again = Request<CDualSlopeDlg>(2);
  ASSERT_NE(again, nullptr);
  EXPECT_NEAR(again->m_dGradeX, 0.04, 1e-9);
  EXPECT_NEAR(again->m_dGradeY, -0.01, 1e-9);
  ASSERT_TRUE(End(2, IDCANCEL));
}

TEST_F(SlopeTools, AComplexSlopeWithChangedTemplatesIsRebuiltAndOneWithOnlyANewNameIsRenamed)
{
  auto* dialog = Request<CComplexSlopeDlg>(4);
  ASSERT_NE(dialog, nullptr);
  double grade[2] = {0.1, 3.0};
  dialog->m_LeftTemplate.AddElement(geotemp_Grade, grade);
  dialog->m_strName = L"Trench";
  ASSERT_TRUE(dialog->TemplatesChanged());
  ASSERT_TRUE(End(4, IDOK));
  CGeoRoad* trench = project->CurrentAlignment();
  ASSERT_NE(trench, nullptr);
  EXPECT_TRUE(trench->IsComplexSlope());
  EXPECT_EQ(trench->Name(), CString(L"Trench"));

  // The same templates under a new name: the alignment is renamed, not rebuilt.
  auto* rename = Request<CComplexSlopeDlg>(4);
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->m_strName, CString(L"Trench"));
  ASSERT_FALSE(rename->TemplatesChanged());
  rename->m_strName = L"Deep trench";
  const std::uint16_t count = project->NumberOfAlignments();
  ASSERT_TRUE(End(4, IDOK));
  EXPECT_EQ(project->NumberOfAlignments(), count);
  EXPECT_EQ(project->CurrentAlignment(), trench);
  EXPECT_EQ(trench->Name(), CString(L"Deep trench"));
}

TEST_F(SlopeTools, ReverseNegatesTheCurrentSimpleSlopeThroughTheBucket)
{
  Request<CSingleSlopeDlg>(1)->m_dGrade = 0.05;
  ASSERT_TRUE(End(1, IDOK));
  EXPECT_EQ(Request<CSingleSlopeDlg>(5), nullptr) << "the command opens no dialog";
  ASSERT_TRUE(End(5, IDOK));
  ASSERT_EQ(Slopes(&CGeoRoad::IsSimpleSlope).size(), 1u);
  auto* next = Request<CSingleSlopeDlg>(1);
  ASSERT_NE(next, nullptr);
  EXPECT_NEAR(next->m_dGrade, -0.05, 1e-12);
  ASSERT_TRUE(End(1, IDCANCEL));
}

TEST_F(SlopeTools, ZeroToBucketNeedsARoadDesignAndThenPutsTheSensorsElevationAtTheBucketsDepth)
{
  project->SetCurrentAlignmentIndex(0xFFFF);
  EXPECT_FALSE(x.machine->ZeroToBucket()) << "no road surface is current";
  Request<CSingleSlopeDlg>(1)->m_dGrade = 0.0;
  ASSERT_TRUE(End(1, IDOK));
  CGeoPoint sensor;
  ASSERT_TRUE(x.machine->PrimarySensor()->GetPosition(sensor));
  const CGeoPoint bucket = Bucket();
  ASSERT_TRUE(x.machine->ZeroToBucket());
  CGeoPoint moved;
  ASSERT_TRUE(x.machine->PrimarySensor()->GetPosition(moved));
  EXPECT_NEAR(moved.Elevation(), sensor.Elevation() - CGeoPoint(bucket).Elevation(), 1e-6);
}

TEST_F(SlopeTools, ZeroToLaserNeedsALaserStrikeAndPutsTheSensorsElevationAtTheReceiversDepth)
{
  Request<CSingleSlopeDlg>(1)->m_dGrade = 0.0;
  ASSERT_TRUE(End(1, IDOK));
  excavatorguidancetest::Receiver receiver;
  x.machine->LendLaserReceiver(&receiver);
  receiver.Set(500, 0x8000); // no laser on the receiver
  EXPECT_FALSE(x.machine->ZeroToLaser(nullptr));
  receiver.Set(500, 0x0000); // centred
  x.Pose(CGeoPoint(1000, 2000, 100), 0.0, -0.3, -1.2, -1.9);
  CGeoPoint sensor;
  ASSERT_TRUE(x.machine->PrimarySensor()->GetPosition(sensor));
  CGeoPoint laser = x.machine->ReferencePoint(CExcavator::LaserReceiverPoint);
  ASSERT_TRUE(laser.Ok3DGrid()) << "the receiver's point is known in 2D mode";
  laser.GridTransform(x.machine->Body());
  ASSERT_TRUE(x.machine->ZeroToLaser(nullptr));
  CGeoPoint moved;
  ASSERT_TRUE(x.machine->PrimarySensor()->GetPosition(moved));
  EXPECT_NEAR(moved.Elevation(), sensor.Elevation() - laser.Elevation() + x.machine->HobriskLaserOffsetPlumb(), 1e-6);
}

// The zero-to-laser button is pressed on the UI thread while the event thread's passes move the
// arm's points and the body frame it reads (the thread checker's run is the proof that they do
// not meet). Without a receiver every press is refused.
TEST_F(SlopeTools, ZeroToLaserPressedWhileTheEventThreadPosesTheArm)
{
  Request<CSingleSlopeDlg>(1)->m_dGrade = 0.0;
  ASSERT_TRUE(End(1, IDOK));
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  timing.Min2DPassInterval = 0;
  x.machine->SetEventTiming(timing);
  x.machine->OpenComms();
  ASSERT_TRUE(x.machine->EventThreadRunning());

  std::atomic<bool> stop{false};
  std::atomic<int> presses{0}, zeroed{0};
  std::thread ui([&] {
    do {
      if (x.machine->ZeroToLaser(nullptr))
        ++zeroed;
      ++presses;
    } while (!stop);
  });
  double north = 1000.0;
  for (int i = 0; i < 40; ++i) {
    north += 0.25;
    const int pressed = presses.load();
    rigvanetest::MoveSimulator(*x.simulator, north, 2000.0, 100.0);
    // The new position's pass has run and the button was pressed meanwhile.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
          CGeoPoint p;
          double bearing = 0.0;
          x.machine->GetPositionAndBearing(p, bearing);
          return p.Northing() == north && presses.load() > pressed;
        },
        rigvanetest::kPatience))
        << "position " << i;
  }
  stop = true;
  ui.join();
  x.machine->ShutDownEventThread(false);
  EXPECT_EQ(zeroed.load(), 0) << "no receiver, no laser height";
}

} // namespace excavator_slope_tools_test
