// The excavator's locks against its event thread: a setup reload, record edits and attachment
// switches run on the test's thread while the event thread's passes pose the arm and the attachment from the
// simulated positions, and the simulator's keys move the arm and pitch the body while the passes
// read them; the bucket-reference button changes the edge every point follows while the passes and
// the transition worker read it; the views draw on their own threads meanwhile, and two plan views
// at once (the thread checker's run of these tests is the proof that they do not meet).
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/implement/ExcavatorBucket.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using excavatortest::ExcavatorFile;
using excavatortest::NamedAttachment;
using excavatortest::OpenExcavator;

// The excavator of a record on the simulator at (100, 200, 30) under a calibrated localization
// (where the simulated positions are valid), posed, its event thread making passes on every
// position and, between them, on a time-out of a millisecond.
struct PassingExcavator {
  explicit PassingExcavator(XMLExcavator& record, bool simulating = false)
      : file(ExcavatorFile({.excavator = &record})), machine(OpenExcavator::FromFile(*file)),
        simulator(machine->UseSimulator(*file, CGeoPoint(100.0, 200.0, 30.0)))
  {
    if (simulating)
      machine->SetSimulating(true); // the keys move the simulated arm and body
    MachineEventTiming timing;
    timing.IdleTimeout = 1;
    timing.SimulatorTimeout = 1;
    machine->SetEventTiming(timing);
    machine->Pose(0.4, 0.0, -1.0, -1.8);
    machine->OpenComms();
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<OpenExcavator> machine;
  rigvanetest::MachineGPSSimulator* simulator;
};

TEST(ExcavatorConcurrency, ReloadAndAttachmentSwitchAgainstTheEventThread)
{
  XMLExcavator record;
  record.Attachments.push_back(NamedAttachment(L"Bucket", 0, 1.5, 1.2));
  record.Attachments.push_back(NamedAttachment(L"Wheel", CExcavatorAttachment::kCuttingWheel, 0.8, 0.9));
  record.Attachments.push_back(NamedAttachment(L"Tilt", CExcavatorAttachment::kTilting, 1.3, 1.8));
  record.CurrentBucket = L"Bucket";
  PassingExcavator run(record);
  CXMLMachineFile* file = run.file.get();
  OpenExcavator* machine = run.machine.get();
  rigvanetest::MachineGPSSimulator* simulator = run.simulator;
  ASSERT_TRUE(machine->EventThreadRunning());

  const wchar_t* names[] = {L"Wheel", L"Tilt", L"Bucket"};
  double north = 100.0;
  for (int i = 0; i < 30; ++i) {
    north += 0.5;
    rigvanetest::MoveSimulator(*simulator, north, 200.0, 30.0);
    machine->UpdateParametersFromXML(*file);
    // An attachment page's edit of a record, then the switch.
    XMLExcavatorAttachment edited = NamedAttachment(names[i % 3], i % 3 == 0 ? CExcavatorAttachment::kCuttingWheel : 0,
                                                    1.0 + 0.01 * i, 1.0);
    machine->SetExcavatorAttachment(names[i % 3], edited);
    machine->SetCurrentExcavatorAttachment(names[i % 3]);
  }
  // The last position has had its pass.
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        CGeoPoint p;
        double bearing = 0.0;
        machine->GetPositionAndBearing(p, bearing);
        return p.Northing() == north;
      },
      rigvanetest::kPatience));
  machine->ShutDownEventThread(false);

  // 30 switches end on the bucket: the reloads kept the file's current name, the switch set it.
  EXPECT_EQ(machine->CurrentExcavatorAttachment(), CString(L"Bucket"));
  EXPECT_NE(dynamic_cast<CExcavatorBucket*>(machine->Attachment()), nullptr);
  EXPECT_EQ(machine->Implement(), machine->Attachment());
  EXPECT_TRUE(machine->POIsValid());
}

TEST(ExcavatorConcurrency, SimulatorKeysAgainstTheEventThreadEachCount)
{
  XMLExcavator record;
  record.Attachments.push_back(NamedAttachment(L"Bucket", 0, 1.5, 1.2));
  record.CurrentBucket = L"Bucket";
  PassingExcavator run(record, true);
  OpenExcavator* machine = run.machine.get();
  rigvanetest::MachineGPSSimulator* simulator = run.simulator;
  ASSERT_TRUE(machine->EventThreadRunning());

  // A pass has taken the position: the passes run.
  const auto passedAt = [&](double north) {
    return testsupport::WaitFor(
        [&] {
          CGeoPoint p;
          double bearing = 0.0;
          machine->GetPositionAndBearing(p, bearing);
          return p.Northing() == north;
        },
        rigvanetest::kPatience);
  };
  double north = 100.0;
  rigvanetest::MoveSimulator(*simulator, north, 200.0, 30.0);
  ASSERT_TRUE(passedAt(north));
  const double boom = machine->PitchAndBoomBetweenPasses().second;
  // The boom up five steps and down two (5 degrees each), the body's pitch up four and down one
  // (2 degrees each), each key followed by the pass of a new position.
  const struct {
    unsigned char key;
    int boomSteps, pitchSteps;
  } presses[] = {{VK_F2, 1, 0}, {'U', 0, 1}, {VK_F2, 1, 0}, {VK_F3, -1, 0}, {'U', 0, 1}, {VK_F2, 1, 0},
                 {'I', 0, -1},  {'U', 0, 1}, {VK_F2, 1, 0}, {VK_F3, -1, 0}, {'U', 0, 1}, {VK_F2, 1, 0}};
  int boomSteps = 0, pitchSteps = 0;
  for (const auto& press : presses) {
    ASSERT_TRUE(machine->KeyPressed(press.key));
    boomSteps += press.boomSteps;
    pitchSteps += press.pitchSteps;
    north += 0.5;
    rigvanetest::MoveSimulator(*simulator, north, 200.0, 30.0);
    ASSERT_TRUE(passedAt(north));
  }
  // A simulated body takes the keys' pitch on every pass; the boom keeps every step.
  const auto [pitch, boomAfter] = machine->PitchAndBoomBetweenPasses();
  EXPECT_NEAR(boomAfter, boom + boomSteps * 0.08726646259971647, 1e-12);
  EXPECT_NEAR(pitch, pitchSteps * 0.03490658503988659, 1e-12);
  machine->ShutDownEventThread(false);
}

// An excavator that may switch design surfaces, so that its transition worker follows the control
// point while the event thread wakes it.
class SwitchingExcavator : public OpenExcavator {
public:
  using OpenExcavator::OpenExcavator;
  // The worker calls the override below: it stops before this class goes.
  ~SwitchingExcavator() override { StopDesignTransitionThread(); }
  bool CanDoAutomaticSurfaceSwitching() override { return true; }
};

// An excavator of a record whose edge choice applies to every kind of point, so that the edge of
// its bucket-reference button is also the one the passes steer, pose and write the texts by (the
// guidance point); saved to a file of the test's own, as in the cab, where every press saves the
// machine and reads it again. Its event thread passes on every position and on a time-out of a
// millisecond.
class ExcavatorEdgeButton : public ::testing::Test {
protected:
  template <class Machine = OpenExcavator> void Open()
  {
    record.Flags = CExcavator::kEdgeForAllPOIsFlag;
    record.Attachments.push_back(NamedAttachment(L"Bucket", 0, 1.5, 1.2));
    record.CurrentBucket = L"Bucket";
    ASSERT_TRUE(folder.Made());
    file = ExcavatorFile({.excavator = &record});
    const CString path = CString((folder.Path() / "digger.xml").wstring().c_str());
    ASSERT_TRUE(file->WriteToFile(path, true));
    machine = std::make_unique<Machine>(L"Digger", *file);
    machine->UpdateParametersFromXML(*file);
    simulator = machine->UseSimulator(*file, CGeoPoint(100.0, 200.0, 30.0));
    ASSERT_TRUE(machine->SaveXML(path, false));

    CRect rect(0, 0, 10, 10);
    for (int i = 0; i < 6; ++i) {
      owned.push_back(std::make_unique<VU21BitmapButton>(nullptr, rect));
      buttons.push_back(owned.back().get());
    }
    int next = 0;
    machine->GetShortcutButtons(shortcuts, buttons, next);
    reference = machine->BucketReferenceButton();
    ASSERT_NE(reference, nullptr);
    machine->Implement()->EnableBestFitElevationControl(false);
    machine->SetLeftEdgeAsPrimary(POI_TYPE_CONTROL);
  }

  void StartPassing()
  {
    MachineEventTiming timing;
    timing.IdleTimeout = 1;
    timing.SimulatorTimeout = 1;
    machine->SetEventTiming(timing);
    machine->Pose(0.4, 0.0, -1.0, -1.8);
    machine->OpenComms();
    ASSERT_TRUE(machine->EventThreadRunning());
  }

  // Left, middle, right, best fit, left ...: each press followed by the pass of a new position;
  // 22 presses end on the right edge, which guidance follows.
  void PressWhilePassing()
  {
    double north = 100.0;
    for (int press = 0; press < 22; ++press) {
      unsigned message = 0;
      bool flag = false;
      MachineShortcutAction action = MachineShortcutNothing;
      ASSERT_TRUE(machine->OnMachineShortcutButton(reference, message, flag, action));
      north += 0.5;
      rigvanetest::MoveSimulator(*simulator, north, 200.0, 30.0);
      ASSERT_TRUE(testsupport::WaitFor(
          [&] {
            CGeoPoint p;
            double bearing = 0.0;
            machine->GetPositionAndBearing(p, bearing);
            return p.Northing() == north;
          },
          rigvanetest::kPatience));
    }
  }

  void ExpectGuidanceOnTheRightEdge()
  {
    machine->ShutDownEventThread(false);
    std::vector<PointOfInterestName> names;
    const PointOfInterestName guidance = machine->GetPOINames(POI_TYPE_GUIDANCE, names);
    EXPECT_EQ(guidance.poiName, CString(CImplement::kRight));
    EXPECT_EQ(guidance.implementName, machine->Implement()->Name());
    EXPECT_TRUE(machine->Implement()->RightIsPrimaryPOI());
    EXPECT_FALSE(machine->Implement()->IsBestFitElevationControl());
  }

  // What the machine reads outlives it.
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  testsupport::TempFolder folder{"excavatoredges"};
  XMLExcavator record;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CGeoSurface> plane;
  CAppShortcutMgr shortcuts{nullptr, 0, 0, 10, 10, 10, 10, true, true, true};
  std::vector<std::unique_ptr<VU21BitmapButton>> owned;
  std::vector<VU21BitmapButton*> buttons;
  VU21BitmapButton* reference = nullptr;
  std::unique_ptr<OpenExcavator> machine;
  rigvanetest::MachineGPSSimulator* simulator = nullptr;
};

TEST_F(ExcavatorEdgeButton, PressedWhileTheEventThreadPasses)
{
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(StartPassing());
  ASSERT_NO_FATAL_FAILURE(PressWhilePassing());
  ExpectGuidanceOnTheRightEdge();
}

TEST_F(ExcavatorEdgeButton, PressedWhileTheTransitionWorkerChecks)
{
  // A plane below the machine to switch from: the worker's checks read the control point (the
  // button's edge too) on the passes' wake-ups. The test does not wait on the checks between two
  // presses, which would order them before the next one.
  ASSERT_NO_FATAL_FAILURE(Open<SwitchingExcavator>());
  plane = simtest::PlaneTIN(29.0, 0.0, 0.0, 1000.0);
  std::vector<CGeoSurface*> surfaces{plane.get()};
  machine->SetDesignSurfaces(surfaces);
  machine->EnableDesignSurfaceSwitching(true);
  ASSERT_TRUE(machine->DesignTransitionThreadRunning());
  const unsigned long checksBefore = machine->DesignTransitionChecksRun();
  ASSERT_NO_FATAL_FAILURE(StartPassing());
  ASSERT_NO_FATAL_FAILURE(PressWhilePassing());
  EXPECT_TRUE(testsupport::WaitFor([&] { return machine->DesignTransitionChecksRun() > checksBefore; },
                                   rigvanetest::kPatience));
  ExpectGuidanceOnTheRightEdge();
}

// The views of an excavator, each drawing on a thread of its own until told to stop: a plan, a
// profile and a section view, each also asking for the points it follows.
class DrawingViews {
public:
  explicit DrawingViews(CExcavator& machine) : m_machine(machine)
  {
    for (int kind = 0; kind < 3; ++kind)
      m_threads.emplace_back([this, kind] { Draw(kind); });
  }
  ~DrawingViews() { Stop(); }
  // Stops the views; the number of drawings they made.
  int Stop()
  {
    m_stop = true;
    for (std::thread& t : m_threads)
      if (t.joinable())
        t.join();
    return m_drawings.load();
  }

private:
  void Draw(int kind)
  {
    const COLORREF background = RGB(0, 0, 0);
    drawtest::Canvas canvas(200, 200, background);
    drawtest::PlanView plan = drawtest::PlanViewAt(100.0, 200.0, 10.0, 100, 150);
    CGeo7PTrans view(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, -100.0, -180.0, -30.0, 10.0, 0.0, 0.0);
    do {
      if (kind == 0)
        m_machine.DrawPlanToDC(canvas.Dc(), background, &drawtest::PlanView::Map, &plan);
      else if (kind == 1)
        m_machine.DrawProfileToDC(canvas.Dc(), background, view);
      else
        m_machine.DrawSectionToDC(canvas.Dc(), background, view);
      CGeoPoint a, b, c;
      m_machine.GetViewPoints(a, b, c);
      (void)m_machine.SectionDrawingBearing();
      ++m_drawings;
    } while (!m_stop);
  }

  CExcavator& m_machine;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_drawings{0};
  std::vector<std::thread> m_threads;
};

TEST(ExcavatorConcurrency, TwoPlanViewsDrawTheArmAtOnce)
{
  XMLExcavator record;
  record.BoomLength = 6.0;
  record.StickLength = 3.0;
  record.SecondaryBoomLength = 1.5;
  record.Attachments.push_back(NamedAttachment(L"Bucket", 0, 1.5, 1.2));
  record.CurrentBucket = L"Bucket";
  auto file = ExcavatorFile({.excavator = &record});
  auto machine = OpenExcavator::FromFile(*file);
  // The arm straight out ahead, the bucket hanging; the body level at the origin facing north.
  machine->Pose(0.0, 0.0, 0.0, -1.5707963267948966);
  machine->ComputePoints();

  // Each view maps the machine elsewhere; each picture is the one its view draws alone.
  drawtest::PlanView views[2] = {drawtest::PlanViewAt(0.0, 0.0, 10.0, 60, 180),
                                 drawtest::PlanViewAt(0.0, 0.0, 10.0, 140, 140)};
  const COLORREF background = RGB(0, 0, 0);
  const auto differing = drawtest::DrawnApartAtOnce(200, 200, background, 200, [&](int k, CDC* dc) {
    machine->DrawPlanToDC(dc, background, &drawtest::PlanView::Map, &views[k]);
  });
  EXPECT_EQ(differing[0], 0);
  EXPECT_EQ(differing[1], 0);
}

TEST(ExcavatorConcurrency, ViewsDrawWhileTheEventThreadPosesTheMachine)
{
  XMLExcavator record;
  record.Attachments.push_back(NamedAttachment(L"Bucket", 0, 1.5, 1.2));
  record.CurrentBucket = L"Bucket";
  PassingExcavator run(record);
  OpenExcavator* machine = run.machine.get();
  rigvanetest::MachineGPSSimulator* simulator = run.simulator;
  ASSERT_TRUE(machine->EventThreadRunning());

  // Each position's pass moves the body frame and the arm's points while the views draw them.
  DrawingViews views(*machine);
  double north = 100.0;
  for (int i = 0; i < 20; ++i) {
    north += 0.5;
    rigvanetest::MoveSimulator(*simulator, north, 200.0 + 0.1 * i, 30.0);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          CGeoPoint p;
          double bearing = 0.0;
          machine->GetPositionAndBearing(p, bearing);
          return p.Northing() == north;
        },
        rigvanetest::kPatience));
  }
  EXPECT_GE(views.Stop(), 3);
  machine->ShutDownEventThread(false);
}

TEST(ExcavatorConcurrency, ViewsDrawWhileTheAttachmentIsSwitched)
{
  XMLExcavator record;
  record.Attachments.push_back(NamedAttachment(L"Bucket", 0, 1.5, 1.2));
  record.Attachments.push_back(NamedAttachment(L"Wheel", CExcavatorAttachment::kCuttingWheel, 0.8, 0.9));
  record.Attachments.push_back(NamedAttachment(L"Tilt", CExcavatorAttachment::kTilting, 1.3, 1.8));
  record.CurrentBucket = L"Bucket";
  auto file = ExcavatorFile({.excavator = &record});
  auto machine = OpenExcavator::FromFile(*file);
  machine->Pose(0.4, 0.0, -1.0, -1.8);
  machine->ComputePoints();

  // Each switch replaces the attachment, its record's outlines and the arm's points; an edit of
  // the current record rebuilds the outlines as well.
  DrawingViews views(*machine);
  const wchar_t* names[] = {L"Wheel", L"Tilt", L"Bucket"};
  for (int i = 0; i < 30; ++i) {
    XMLExcavatorAttachment edited = NamedAttachment(names[i % 3],
                                                    i % 3 == 0   ? CExcavatorAttachment::kCuttingWheel
                                                    : i % 3 == 1 ? CExcavatorAttachment::kTilting
                                                                 : 0,
                                                    1.0 + 0.01 * i, 1.0);
    machine->SetCurrentExcavatorAttachment(names[i % 3]);
    machine->SetExcavatorAttachment(names[i % 3], edited);
  }
  EXPECT_GE(views.Stop(), 3);
  EXPECT_EQ(machine->CurrentExcavatorAttachment(), CString(L"Bucket"));
}

} // namespace
