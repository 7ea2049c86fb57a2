// The beam search on a simulated mast, ticked the way the adjust dialog's timer ticks it (100 ms
// a tick, the controller's report of the mast and the beam just before each tick): the entry
// move and the two-centimetre moves a second, the reversal at the upper limit switch and the end
// at the lower one, giving up past the travel limit with that tick's move made, centring a beam
// at once and checking it again after the mast settled, and the fine search in the reverse
// direction when the beam was lost meanwhile.
#include "dovrel/elevation2d/Survey.h"
#include "dovrel/elevation2d/LaserReceiver.h"
#include "dovrel/tests/support/elevation2d/MastSimulator.h"

#include <gtest/gtest.h>

#include "testsupport/WaitFor.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace surveytest {

using dovreltest::MastGeometry;
using dovreltest::MastSimulator;
using Survey::CStateMachine;

constexpr double kNear = 1e-6;

class BeamSearch : public ::testing::Test {
protected:
  void Build(MastGeometry geometry, bool attach = true)
  {
    machine_.reset();
    receiver_ = std::make_unique<CLaserReceiver>(L"Laser left", SMP_IMPLEMENT_LEFT);
    mast_ = std::make_unique<MastSimulator>(SMP_IMPLEMENT_LEFT, geometry);
    if (attach) {
      mast_->Mount(receiver_.get());
      // The search starts from offset 0.
      receiver_->SetElevationOffset(0.0, true);
    }
    machine_ = std::make_unique<CStateMachine>(receiver_.get());
  }
  // One expiry of the dialog's timer.
  void Tick()
  {
    mast_->Report();
    machine_->Tick(100);
  }
  // Ticks until the machine is idle; the number of ticks, or -1 past `most`.
  int TicksUntilIdle(int most)
  {
    for (int n = 1; n <= most; ++n) {
      Tick();
      if (machine_->IsIdle())
        return n;
    }
    return -1;
  }
  double Offset() const { return receiver_->ElevationOffset(false); }
  int State() const { return machine_->CurrentState(); }

  std::unique_ptr<MastSimulator> mast_;
  std::unique_ptr<CLaserReceiver> receiver_;
  std::unique_ptr<CStateMachine> machine_;
};

// A mast without ends and no laser: nothing but the travel limit stops the search.
MastGeometry Endless()
{
  MastGeometry g;
  g.limited = false;
  return g;
}

TEST_F(BeamSearch, StartsIdleAndAChangeToTheCurrentStateDoesNothing)
{
  Build(Endless());
  EXPECT_TRUE(machine_->IsIdle());
  EXPECT_FALSE(machine_->ChangeState(CStateMachine::IDLE));
  machine_->Stop();
  EXPECT_TRUE(machine_->IsIdle());
  EXPECT_EQ(mast_->Offsets().size(), 1u) << "only the test's own offset 0";

  // Start passes through Start to Search inside the one call; a second change to Search makes
  // no second entry move.
  machine_->Start();
  EXPECT_EQ(State(), CStateMachine::SEARCH);
  EXPECT_EQ(mast_->Offsets().size(), 2u);
  EXPECT_FALSE(machine_->ChangeState(CStateMachine::SEARCH));
  EXPECT_EQ(mast_->Offsets().size(), 2u);
  EXPECT_NEAR(Offset(), -0.03, kNear);
  EXPECT_TRUE(machine_->ChangeState(CStateMachine::IDLE));
  EXPECT_TRUE(machine_->IsIdle());
}

TEST_F(BeamSearch, CoarseSearchMovesThreeCentimetresAtOnceThenTwoEverySecond)
{
  Build(Endless());
  machine_->Start();
  EXPECT_NEAR(Offset(), -0.03, kNear) << "the entry move";
  EXPECT_TRUE(machine_->Lowering());
  for (int tick = 1; tick <= 9; ++tick) {
    Tick();
    EXPECT_NEAR(Offset(), -0.03, kNear) << "no move before a second has passed, tick " << tick;
  }
  Tick();
  EXPECT_NEAR(Offset(), -0.05, kNear) << "the first move after the entry, on the tenth tick";
  for (int tick = 11; tick <= 20; ++tick)
    Tick();
  EXPECT_NEAR(Offset(), -0.07, kNear);
  EXPECT_NEAR(mast_->ReceiverHeight(), 1.07, kNear) << "lowering the offset raises the receiver";
  EXPECT_NEAR(mast_->ControllerOffset(), -0.07, kNear) << "every move reaches the controller";
}

TEST_F(BeamSearch, GivesUpPastFourAndAHalfMetresWithThatTicksMoveMade)
{
  Build(Endless());
  machine_->Start();
  // 0.03 + 224 x 0.02 = 4.51 m is past the limit; the next move, the 225th, is still made.
  EXPECT_EQ(TicksUntilIdle(5000), 2250);
  EXPECT_NEAR(Offset(), -0.03 - 225 * 0.02, 1e-4);
  const auto* search = static_cast<const Survey::CStateSearch*>(machine_->State(CStateMachine::SEARCH));
  EXPECT_NEAR(search->Travelled(), -4.53, 1e-4);
  const std::size_t moves = mast_->Offsets().size();
  for (int n = 0; n < 30; ++n)
    Tick();
  EXPECT_EQ(mast_->Offsets().size(), moves) << "an idle machine moves nothing";
}

TEST_F(BeamSearch, WithoutAControllerTheSearchStillEndsOnItsTravelLimit)
{
  Build(Endless(), false);
  machine_->Start();
  EXPECT_EQ(TicksUntilIdle(5000), 2250);
  EXPECT_EQ(Offset(), C2DElevationSensor::NoValue) << "no move took effect";
  EXPECT_TRUE(mast_->Offsets().empty());
}

TEST_F(BeamSearch, UpperLimitReversesTheSearchAndTheLowerLimitEndsIt)
{
  // Receiver at 1.0 m at offset 0, switches at 1.7 m and 0.2 m, no laser.
  Build(MastGeometry{});
  machine_->Start();
  ASSERT_GT(TicksUntilIdle(5000), 0);
  const std::vector<double> offsets = mast_->Offsets();
  ASSERT_GT(offsets.size(), 3u);
  // Down (receiver up) to the upper switch: the entry move and 34 more of 2 cm reach -0.71.
  std::size_t turn = 1;
  while (turn + 1 < offsets.size() && offsets[turn + 1] < offsets[turn])
    ++turn;
  EXPECT_NEAR(offsets[turn], -0.71, 1e-5);
  EXPECT_EQ(turn, 35u);
  // Then up by 3 cm a move until the receiver sits on the lower switch (offset 0.8 or more), and
  // one move more on the tick that ends the search.
  for (std::size_t i = turn + 1; i < offsets.size(); ++i)
    EXPECT_NEAR(offsets[i] - offsets[i - 1], 0.03, 1e-5) << i;
  EXPECT_NEAR(offsets.back(), -0.71 + 52 * 0.03, 1e-4);
  EXPECT_GE(offsets[offsets.size() - 2], 0.8 - 1e-9) << "the switch tripped before the last move";
  EXPECT_LT(offsets[offsets.size() - 3], 0.8) << "and not a move earlier";
  EXPECT_FALSE(machine_->Lowering());
}

TEST_F(BeamSearch, LowerLimitWhileMovingDownDoesNotEndTheSearch)
{
  // The lower switch reports tripped all along (no report from the mast between the ticks):
  // only a search moving up ends on it.
  Build(Endless());
  receiver_->SetElevationAtMin(true);
  machine_->Start();
  for (int n = 0; n < 10; ++n)
    machine_->Tick(100);
  EXPECT_EQ(State(), CStateMachine::SEARCH);
  EXPECT_NEAR(Offset(), -0.05, kNear);
}

TEST_F(BeamSearch, StartDuringASearchRestartsTheCoarseSearch)
{
  Build(MastGeometry{});
  machine_->Start();
  while (machine_->Lowering())
    Tick();
  const double raising = Offset();
  machine_->Start();
  EXPECT_EQ(State(), CStateMachine::SEARCH);
  EXPECT_TRUE(machine_->Lowering()) << "the direction starts downwards again";
  EXPECT_NEAR(Offset(), raising - 0.03, kNear) << "with a new entry move";
  for (int n = 0; n < 9; ++n)
    Tick();
  EXPECT_NEAR(Offset(), raising - 0.03, kNear) << "and the time since the last move reset";
}

TEST_F(BeamSearch, BeamSeenOnATickPassesToSetOnThatTickAndCentresIt)
{
  Build(MastGeometry{});
  // The beam at 1.205 m: at offset -0.11 (receiver 1.11 m) the receiver sees it at the edge of
  // its window and reads 0.093, which is no position; at -0.13 it reads 0.075.
  mast_->SetBeam(1.205);
  machine_->Start();
  for (int tick = 1; tick <= 49; ++tick)
    Tick();
  EXPECT_NEAR(Offset(), -0.11, 1e-5);
  EXPECT_TRUE(mast_->CurrentStatus().beam);
  EXPECT_FALSE(receiver_->PositionIsValid()) << "a reading at the window's edge";
  EXPECT_EQ(State(), CStateMachine::SEARCH);
  Tick();
  EXPECT_NEAR(Offset(), -0.13, 1e-5);
  EXPECT_EQ(State(), CStateMachine::SEARCH) << "the beam is seen at the next report";
  Tick();
  EXPECT_EQ(State(), CStateMachine::SET);
  EXPECT_NEAR(Offset(), -0.205, 1e-5) << "the offset moved down by the reading, 0.075";
  EXPECT_NEAR(mast_->CurrentStatus().reading, 0.0, 1e-5) << "the beam at the receiver's centre";
}

class BeamSettling : public BeamSearch {
protected:
  // Enters Set on the first tick with the beam 5 cm above the receiver's centre.
  void EnterSet()
  {
    Build(MastGeometry{});
    mast_->SetBeam(1.08);
    machine_->Start();
    ASSERT_NEAR(Offset(), -0.03, kNear);
    Tick();
    ASSERT_EQ(State(), CStateMachine::SET);
  }
};

TEST_F(BeamSettling, SetCentresAFiveCentimetreDeviationAndCorrectsOnceMoreAfterFourSeconds)
{
  EnterSet();
  EXPECT_NEAR(Offset(), -0.08, kNear) << "moved down by the 0.05 deviation at once";
  // While the mast settles the laser plane sinks by 1 cm.
  mast_->SetBeam(1.07);
  for (int tick = 1; tick <= 39; ++tick) {
    Tick();
    EXPECT_NEAR(Offset(), -0.08, kNear) << "no move while settling, tick " << tick;
  }
  EXPECT_EQ(State(), CStateMachine::SET);
  Tick();
  EXPECT_TRUE(machine_->IsIdle()) << "4000 ms in Set with the beam present";
  EXPECT_NEAR(Offset(), -0.08 - (-0.01), kNear) << "the controller's offset minus the deviation";
  EXPECT_NEAR(mast_->CurrentStatus().reading, 0.0, kNear);
  mast_->Report();
  EXPECT_TRUE(receiver_->PositionIsValid()) << "the owner reads success from the sensor";
}

TEST_F(BeamSettling, BeamLostWhileSettlingSearchesFinelyInTheReverseDirection)
{
  EnterSet();
  mast_->RemoveBeam();
  for (int tick = 1; tick <= 40; ++tick)
    Tick();
  EXPECT_EQ(State(), CStateMachine::FINE_SEARCH);
  EXPECT_FALSE(machine_->Lowering()) << "the coarse search was lowering";
  EXPECT_NEAR(Offset(), -0.08, kNear) << "no move on entry";
  for (int tick = 1; tick <= 9; ++tick)
    Tick();
  EXPECT_NEAR(Offset(), -0.08, kNear);
  Tick();
  EXPECT_NEAR(Offset(), -0.08 + 0.015, kNear) << "up by 1.5 cm a second";

  // It gives up once its single-precision travel passes 0.3 m, with one move more.
  float travelled = 0.015f;
  int moves = 1;
  while (!(std::fabs(travelled) > 0.3f)) {
    travelled += 0.015f;
    ++moves;
  }
  ++moves;
  EXPECT_EQ(TicksUntilIdle(1000), (moves - 1) * 10);
  EXPECT_NEAR(Offset(), -0.08 + moves * 0.015, 1e-5);
}

TEST_F(BeamSettling, FineSearchAfterARaisingSearchLowersByOneCentimetre)
{
  // A laser far below the reach of the first part of the search: the mast turns at its upper
  // switch and finds the beam on its way down.
  Build(MastGeometry{});
  mast_->SetBeam(0.505);
  machine_->Start();
  while (State() == CStateMachine::SEARCH)
    Tick();
  ASSERT_EQ(State(), CStateMachine::SET);
  EXPECT_FALSE(machine_->Lowering());
  mast_->RemoveBeam();
  const double settled = Offset();
  for (int tick = 1; tick <= 40; ++tick)
    Tick();
  ASSERT_EQ(State(), CStateMachine::FINE_SEARCH);
  EXPECT_TRUE(machine_->Lowering());
  for (int tick = 1; tick <= 10; ++tick)
    Tick();
  EXPECT_NEAR(Offset(), settled - 0.01, 1e-6) << "two thirds of the fine step, 1.5 cm";
}

TEST_F(BeamSettling, StopEndsTheSearchFromAnyState)
{
  EnterSet();
  machine_->Stop();
  EXPECT_TRUE(machine_->IsIdle());
  const double offset = Offset();
  for (int tick = 1; tick <= 50; ++tick)
    Tick();
  EXPECT_EQ(Offset(), offset);
}

// The controller's communication thread reports the mast all along while the user-interface
// thread ticks the search; each tick waits for a report begun after the previous tick, as the
// dialog's 100 ms timer does in practice. The search finds the beam, centres it and ends with the
// beam at the receiver's centre.
TEST_F(BeamSearch, FindsAndCentresTheBeamWhileAControllerThreadReports)
{
  Build(MastGeometry{});
  mast_->SetBeam(1.405);
  std::atomic<bool> stop{false};
  std::atomic<int> reports{0};
  std::thread controller([&] {
    while (!stop.load()) {
      mast_->Report();
      reports.fetch_add(1);
    }
  });
  machine_->Start();
  int ticks = 0;
  bool fresh = true;
  while (!machine_->IsIdle() && ticks < 3000 && fresh) {
    const int seen = reports.load();
    fresh = testsupport::WaitFor([&] { return reports.load() >= seen + 2; }, std::chrono::seconds(30),
                                 std::chrono::milliseconds(0));
    machine_->Tick(100);
    ++ticks;
  }
  stop.store(true);
  controller.join();
  EXPECT_TRUE(fresh) << "the controller thread stopped reporting";
  ASSERT_TRUE(machine_->IsIdle()) << ticks << " ticks";
  mast_->Report();
  EXPECT_TRUE(receiver_->PositionIsValid());
  EXPECT_NEAR(mast_->CurrentStatus().reading, 0.0, 1e-9);
  EXPECT_NEAR(Offset(), -0.405, 1e-9);
}

} // namespace surveytest
