// The blade valve calibration's step pages in their sheet on the headless screen, over a receiver
// that talks to the receiver simulator on a pseudo-terminal, with the pages' ticks sent by the
// test: a refused start, the tick limits of a limit check and of a run, the run states that
// complete, fail, show progress or only keep the poll going, Next and Back while a step runs or
// on the first position, Cancel on a running and on the completion step, the completion step's
// model tables and the auto switch's indicator.
#include "rigvane/tests/calibration/ValveCalibrationTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace valve_step_test {

using Step = CAutoCalibrateBladeDlg;
using valvecaltest::ModelPath;
using valvecaltest::Query;
using namespace valve_calibration;

class AutoCalibrateBladeDlgTest : public valvecaltest::ValveCalibrationFixture {
protected:
  // The step `step` at position 0 followed by the completion step; the step is shown.
  Step& OpenStep(int step)
  {
    auto* page = new Step(gps.get(), step, 0);
    Open({page, new Step(gps.get(), Step::kCompletionStep, 1)});
    return *page;
  }
  Step& StepAt(int index) { return *static_cast<Step*>(owned[index].get()); }
  bool ProgressShown(Step& page) const { return ::IsWindowVisible(page.m_progress.m_hWnd) != FALSE; }
  int Progress(Step& page) const { return page.m_progress.GetPos(); }
};

// Each step's start, refused by the receiver: the failure text with no buttons and no poll; Cancel
// then stops the axis's routine, marks the axis cancelled, keeps the sheet open and offers only
// Finish, which closes it.
TEST_F(AutoCalibrateBladeDlgTest, ARefusedStartShowsTheUnrecognisedCommandAndCancelStopsTheAxis)
{
  struct Case {
    int step;
    bool slope;
    std::string start;
  };
  const Case cases[] = {
      {0, false, "elevation/upper,on"}, {1, false, "elevation/lower,on"}, {2, false, "elevation/calibr,on"},
      {3, true, "slope/upper,on"},      {4, true, "slope/lower,on"},      {5, true, "slope/calibr,on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    sim->ClearFailures();
    sim->FailText(c.start);
    Step& page = OpenStep(c.step);
    EXPECT_EQ(Offered(), DWORD{PSWIZB_NEXT});
    EXPECT_EQ(Message(page), Step::InstructionText(c.step));
    Mark();
    PressSheet(ID_WIZNEXT);
    EXPECT_EQ(Count(c.start), 1u);
    EXPECT_EQ(Message(page), kUnrecognisedCommandText);
    EXPECT_EQ(Offered(), 0u);
    EXPECT_FALSE(page.m_bRunning);
    EXPECT_FALSE(ProgressShown(page));
    Tick(page, kStepTimer);
    EXPECT_EQ(page.m_nTicks, 0);
    EXPECT_EQ(Count("print,"), 0u) << "a failed start is not polled";

    const std::string stop = ModelPath(c.slope, "calibr,off");
    PressSheet(IDCANCEL);
    EXPECT_EQ(Count(stop), 1u);
    EXPECT_EQ(Count(ModelPath(!c.slope, "calibr,off")), 0u);
    EXPECT_LT(Result(), 0) << "Cancel leaves the sheet open";
    EXPECT_EQ(Message(page), kCancelledText);
    EXPECT_EQ(Offered(), DWORD{PSWIZB_FINISH});
    EXPECT_FALSE(sheet->m_bSaveResults);
    EXPECT_EQ(sheet->m_bSlopeCancelled, c.slope);
    EXPECT_EQ(sheet->m_bElevationCancelled, !c.slope);
    PressSheet(ID_WIZFINISH);
    EXPECT_EQ(Result(), 1);
  }
}

// A limit the receiver never confirms fails on the 50th tick; a run that never finishes on the
// 3000th. Until then every tick asks the receiver.
TEST_F(AutoCalibrateBladeDlgTest, AnUnconfirmedLimitAndAnEndlessRunRunOutOfTicks)
{
  struct Case {
    int step;
    std::string query, answer;
    int limit;
  };
  const Case cases[] = {
      {0, Query(false, "upper"), "off", Step::kLimitTicks},
      {4, Query(true, "lower"), "off", Step::kLimitTicks},
      {2, Query(false, "calibr/state"), "37", Step::kRunTicks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    sim->SetQueryAnswer(c.query, c.answer);
    Step& page = OpenStep(c.step);
    PressSheet(ID_WIZNEXT);
    ASSERT_TRUE(page.m_bRunning);
    EXPECT_EQ(page.m_nTickLimit, c.limit);
    EXPECT_TRUE(ProgressShown(page));
    Mark();
    for (int tick = 1; tick < c.limit; ++tick)
      Tick(page, kStepTimer);
    EXPECT_TRUE(page.m_bRunning);
    EXPECT_EQ(Message(page), Step::InstructionText(c.step));
    EXPECT_EQ(Count(c.query), static_cast<size_t>(c.limit - 1));
    Tick(page, kStepTimer);
    EXPECT_FALSE(page.m_bRunning);
    EXPECT_EQ(Message(page), Step::TooSlowText());
    EXPECT_EQ(Offered(), 0u);
    EXPECT_FALSE(ProgressShown(page));
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(Count(c.query), static_cast<size_t>(c.limit - 1)) << "the last tick asks nothing";
  }
}

// What one poll of a run's state does: 100 completes at once (the next position shows), -1 is
// the receiver's error, 0-99 goes on the bar, and anything else only keeps the poll going.
TEST_F(AutoCalibrateBladeDlgTest, TheRunStateCompletesFailsShowsProgressOrKeepsPolling)
{
  enum Outcome { Completes, Errors, Progresses, KeepsPolling };
  struct Case {
    int step;
    const char* state;
    Outcome outcome;
    int progress;
  };
  const Case cases[] = {
      {2, "100", Completes, 0},   {5, "100", Completes, 0},   {2, "-1", Errors, 0},
      {5, "-1", Errors, 0},       {2, "0", Progresses, 0},    {2, "42", Progresses, 42},
      {5, "99", Progresses, 99},  {2, "101", KeepsPolling, 0}, {2, "-2", KeepsPolling, 0},
      {5, "-100", KeepsPolling, 0}, {2, "250", KeepsPolling, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " state " << c.state);
    const bool slope = c.step == 5;
    sim->SetQueryAnswer(Query(slope, "calibr/state"), c.state);
    gps->SetVAVOInSlopeElevCalMode(false);
    Step& page = OpenStep(c.step);
    PressSheet(ID_WIZNEXT);
    EXPECT_TRUE(gps->VAVOInSlopeElevCalMode()) << "a run sets the receiver's calibration flag";
    page.m_progress.SetPos(0);
    Tick(page, kStepTimer);
    switch (c.outcome) {
    case Completes:
      EXPECT_EQ(Active(), 1);
      EXPECT_FALSE(page.m_bRunning);
      EXPECT_EQ(Offered(), DWORD{PSWIZB_FINISH});
      break;
    case Errors:
      EXPECT_EQ(Active(), 0);
      EXPECT_FALSE(page.m_bRunning);
      EXPECT_EQ(Message(page), Step::ReceiverErrorText());
      EXPECT_EQ(Offered(), 0u);
      EXPECT_FALSE(ProgressShown(page));
      break;
    case Progresses:
    case KeepsPolling:
      EXPECT_EQ(Active(), 0);
      EXPECT_TRUE(page.m_bRunning);
      EXPECT_TRUE(ProgressShown(page));
      EXPECT_EQ(Progress(page), c.progress);
      EXPECT_EQ(Message(page), Step::InstructionText(c.step));
      Tick(page, kStepTimer);
      EXPECT_TRUE(page.m_bRunning) << "the poll goes on";
      EXPECT_EQ(page.m_nTicks, 2);
      break;
    }
  }
}

// A limit the receiver reports recorded on the first poll moves the sheet on; a failing check
// query is the unrecognised command.
TEST_F(AutoCalibrateBladeDlgTest, ALimitCheckCompletesOnTheReceiversFlagOrFailsOnARefusedQuery)
{
  struct Case {
    int step;
    bool slope;
    const char* leaf;
  };
  const Case cases[] = {{0, false, "upper"}, {1, false, "lower"}, {3, true, "upper"}, {4, true, "lower"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    sim->ClearFailures();
    sim->SetQueryAnswer(Query(c.slope, c.leaf), "on");
    Step& page = OpenStep(c.step);
    PressSheet(ID_WIZNEXT);
    Tick(page, kStepTimer);
    EXPECT_EQ(Active(), 1);
    EXPECT_FALSE(page.m_bRunning);

    sim->SetQueryAnswer(Query(c.slope, c.leaf), "off");
    sim->FailText(Query(c.slope, c.leaf));
    Step& again = OpenStep(c.step);
    PressSheet(ID_WIZNEXT);
    Tick(again, kStepTimer);
    EXPECT_EQ(Active(), 0);
    EXPECT_FALSE(again.m_bRunning);
    EXPECT_EQ(Message(again), kUnrecognisedCommandText);
    EXPECT_EQ(Offered(), 0u);
  }
}

// Next while a step is polled starts nothing again; Back on the first position stays; Back from
// a later position goes one back.
TEST_F(AutoCalibrateBladeDlgTest, NextWhileRunningAndBackOnTheFirstPositionChangeNothing)
{
  sim->SetQueryAnswer(Query(false, "upper"), "off");
  Step& page = OpenStep(0);
  Mark();
  PressSheet(ID_WIZNEXT);
  ASSERT_TRUE(page.m_bRunning);
  Tick(page, kStepTimer);
  Tick(page, kStepTimer);
  // The button is the sheet's; the page is asked as the sheet asks it.
  EXPECT_EQ(page.OnWizardNext(), -1);
  EXPECT_EQ(Count("elevation/upper,on"), 1u);
  EXPECT_EQ(page.m_nTicks, 2) << "the count runs on";
  EXPECT_EQ(page.OnWizardBack(), -1);
  EXPECT_EQ(Active(), 0);

  auto* first = new Step(gps.get(), 0, 0);
  auto* second = new Step(gps.get(), 1, 1);
  Open({first, second});
  sheet->SetActivePage(1);
  dlgtest::Pump();
  EXPECT_EQ(second->OnWizardBack(), -1);
  dlgtest::Pump();
  EXPECT_EQ(Active(), 0);
}

// A whole elevation axis: both limits confirmed, the run to 100; each completed step shows the
// next one with Next, and the completion step reads both model tables and offers Finish.
TEST_F(AutoCalibrateBladeDlgTest, TheStepsFollowEachOtherAndTheCompletionStepReadsTheModels)
{
  sim->SetQueryAnswer(Query(false, "upper"), "on");
  sim->SetQueryAnswer(Query(false, "lower"), "on");
  sim->SetQueryAnswer(Query(false, "calibr/state"), "100");
  sim->SetQueryAnswer(Query(false, "fopdt/1"), "{0.5,1.5,2.5,3.5,4.5,5.5}");
  sim->SetQueryAnswer(Query(false, "fopdt/2"), "{-1,-2,-3,-4,-5,-6}");
  sim->SetQueryAnswer(Query(true, "fopdt/1"), "{7,8,9,10,11,12}");
  Open({new Step(gps.get(), 0, 0), new Step(gps.get(), 1, 1), new Step(gps.get(), 2, 2),
        new Step(gps.get(), 7, 3)});
  EXPECT_EQ(Title(), kSheetTitle);
  for (int position = 0; position < 3; ++position) {
    SCOPED_TRACE(position);
    EXPECT_EQ(Active(), position);
    EXPECT_EQ(Offered(), DWORD{PSWIZB_NEXT});
    PressSheet(ID_WIZNEXT);
    Tick(StepAt(position), kStepTimer);
  }
  ASSERT_EQ(Active(), 3);
  Step& done = StepAt(3);
  EXPECT_EQ(Message(done), Step::InstructionText(6)) << "any step beyond 6 is the completion";
  EXPECT_EQ(Offered(), DWORD{PSWIZB_FINISH});
  ASSERT_EQ(done.m_elevationFOPDT.size(), 2u);
  EXPECT_EQ(done.m_elevationFOPDT.at(1), (std::array<double, 6>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5}));
  EXPECT_EQ(done.m_elevationFOPDT.at(2), (std::array<double, 6>{-1, -2, -3, -4, -5, -6}));
  ASSERT_EQ(done.m_slopeFOPDT.size(), 1u);
  EXPECT_EQ(done.m_slopeFOPDT.at(1), (std::array<double, 6>{7, 8, 9, 10, 11, 12}));
  EXPECT_TRUE(sheet->m_bSaveResults);
  // Next offers nothing on the completion step.
  EXPECT_EQ(done.OnWizardNext(), -1);
  EXPECT_EQ(Active(), 3);
}

// Cancel on the completion step closes the sheet and tells the receiver nothing.
TEST_F(AutoCalibrateBladeDlgTest, CancelOnTheCompletionStepClosesWithoutStopping)
{
  Open({new Step(gps.get(), Step::kCompletionStep, 0)});
  Mark();
  PressSheet(IDCANCEL);
  EXPECT_EQ(Result(), 0);
  EXPECT_EQ(Count("calibr,off"), 0u);
  EXPECT_TRUE(sheet->m_bSaveResults);
  EXPECT_FALSE(sheet->m_bElevationCancelled);
  EXPECT_FALSE(sheet->m_bSlopeCancelled);
}

// Cancel while a run is polled stops it on the receiver: the bar goes, the poll ends and only
// Finish is offered.
TEST_F(AutoCalibrateBladeDlgTest, CancelDuringARunStopsItAndEndsThePoll)
{
  sim->SetQueryAnswer(Query(true, "calibr/state"), "20");
  Step& page = OpenStep(5);
  PressSheet(ID_WIZNEXT);
  Tick(page, kStepTimer);
  ASSERT_TRUE(page.m_bRunning);
  Mark();
  PressSheet(IDCANCEL);
  EXPECT_EQ(Count(ModelPath(true, "calibr,off")), 1u);
  EXPECT_FALSE(page.m_bRunning);
  EXPECT_FALSE(ProgressShown(page));
  EXPECT_EQ(Offered(), DWORD{PSWIZB_FINISH});
  Tick(page, kStepTimer);
  EXPECT_EQ(Count(Query(true, "calibr/state")), 0u);
  EXPECT_TRUE(sheet->m_bSlopeCancelled);
  EXPECT_FALSE(sheet->m_bSaveResults);
}

// The indicator follows the receiver's auto control on every tick, idle or running.
TEST_F(AutoCalibrateBladeDlgTest, TheIndicatorFollowsTheAutoControlStatus)
{
  Step& page = OpenStep(0);
  auto shown = [&] { return Text(Item(page, kIndicator)); };
  EXPECT_EQ(shown(), L"OFF");
  EXPECT_EQ(page.m_indicator.m_clrOverrideText, kOffColour);
  EXPECT_EQ(Text(Item(page, kIndicatorCaption)), L"Auto");
  ASSERT_TRUE(gps->SetAutoManualControlStatus(true));
  Tick(page, kStepTimer);
  EXPECT_EQ(shown(), L"ON");
  EXPECT_EQ(page.m_indicator.m_clrOverrideText, kOnColour);
  EXPECT_EQ(sheet->m_nIndicatorShown, 1);
  ASSERT_TRUE(gps->SetAutoManualControlStatus(false));
  Tick(page, kStepTimer);
  EXPECT_EQ(shown(), L"OFF");
  EXPECT_EQ(page.m_indicator.m_clrOverrideText, kOffColour);
  EXPECT_EQ(sheet->m_nIndicatorShown, 0);
  // Ticks of another timer change nothing.
  ASSERT_TRUE(gps->SetAutoManualControlStatus(true));
  Tick(page, kStepTimer + 1);
  EXPECT_EQ(shown(), L"OFF");
}

// Without a receiver Next starts nothing and the page stays.
TEST_F(AutoCalibrateBladeDlgTest, WithoutAReceiverNextDoesNothing)
{
  auto* page = new Step(nullptr, 0, 0);
  Open({page, new Step(nullptr, Step::kCompletionStep, 1)});
  PressSheet(ID_WIZNEXT);
  EXPECT_FALSE(page->m_bRunning);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(Text(Item(*page, kIndicator)), L"OFF");
}

} // namespace valve_step_test
