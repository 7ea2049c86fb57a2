// The laser receiver as its controller and the guidance screen use it: the beam-present rule at
// the edge of the receiver's window, the first reading telling the controller the offset in
// force, the deviation read without the offset, the status button kept in step (made, locked,
// replaced, deleted), and a controller thread feeding readings and status while the
// user-interface thread swaps and locks buttons.
#include "dovrel/elevation2d/LaserReceiver.h"

#include "dovrel/dialogs/2DElevationAdjustDlg.h"
#include "dovrel/tests/support/elevation2d/MastSimulator.h"
#include "pemvis/LaserElevationControlButton.h"
#include "platform/base/Sync.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace lasertest {

using dovreltest::MastSimulator;

// Marks an offset or reading that is not there; it is compared exactly, not within a tolerance.
constexpr double kUnset = C2DElevationSensor::NoValue;

// The simulated mast is declared first and so outlives the receiver mounted on it. Both use the
// right-hand mount point, which the calls recorded by the mast carry.
class LaserReceiverFixture : public ::testing::Test {
protected:
  void SetUp() override { mast_.Mount(&receiver_); }
  CLaserElevationControlButton* Button() { return receiver_.Button(); }

  MastSimulator mast_{SMP_IMPLEMENT_RIGHT};
  CLaserReceiver receiver_{L"Laser right", SMP_IMPLEMENT_RIGHT};
};

TEST(LaserReceiverIdentity, NamesAndMastAsTheMachineFileAndScreenKnowThem)
{
  CLaserReceiver receiver(L"Laser left", SMP_IMPLEMENT_LEFT);
  EXPECT_EQ(receiver.Identifier(), L"Laser Receiver");
  EXPECT_EQ(CLaserReceiver::StaticIdentifier(), receiver.Identifier());
  EXPECT_EQ(receiver.StringID(), 15459u);
  CString name;
  // Loads the text from the string table, so the test program must have the resource linked in;
  // without it the test stops here.
  ASSERT_TRUE(name.LoadString(receiver.StringID()));
  EXPECT_EQ(name, L"Laser Receiver");
  EXPECT_TRUE(receiver.MastMovable());
  EXPECT_EQ(receiver.MountPoint(), SMP_IMPLEMENT_LEFT);
  EXPECT_EQ(receiver.Name(), L"Laser left");

  EXPECT_FALSE(receiver.ElevationAtMax());
  EXPECT_FALSE(receiver.ElevationAtMin());
  receiver.SetElevationAtMax(true);
  EXPECT_TRUE(receiver.ElevationAtMax());
  EXPECT_FALSE(receiver.ElevationAtMin());
  // The two limits are separate flags: setting one leaves the other as it was, and clearing the
  // maximum afterwards does not touch the minimum.
  receiver.SetElevationAtMin(true);
  receiver.SetElevationAtMax(false);
  EXPECT_FALSE(receiver.ElevationAtMax());
  EXPECT_TRUE(receiver.ElevationAtMin());
}

// A reading within half a millimetre of 0.093, on either side of the centre, is taken as the edge:
// 0.0926 and -0.0934 are refused, while 0.0925 and 0.0935 pass. Away from the edge the flag
// decides. The unset marker is not near the edge, so it passes with the flag on.
TEST(LaserReceiverBeam, AReadingAtTheWindowsEdgeIsNoPositionWhateverTheFlag)
{
  struct Case {
    double reading;
    bool flag;
    bool valid;
  };
  const Case cases[] = {
      {0.093, true, false},   {-0.093, true, false}, {0.0925, true, true},  {0.0935, true, true},
      {-0.0925, true, true},  {-0.0935, true, true}, {0.0926, true, false}, {-0.0934, true, false},
      {0.0, true, true},      {0.05, true, true},    {0.05, false, false},  {0.093, false, false},
      {0.0925, false, false}, {kUnset, true, true},
  };
  for (const Case& c : cases) {
    CLaserReceiver receiver(L"Laser", SMP_IMPLEMENT_LEFT);
    // The flag is stored beside the reading and the two are combined when asked, so a true flag
    // does not rescue a reading at the edge.
    receiver.NewElevation(c.reading);
    receiver.SetPositionValid(c.flag);
    EXPECT_EQ(receiver.PositionIsValid(), c.valid) << c.reading << " flag " << c.flag;
  }
}

TEST_F(LaserReceiverFixture, FirstReadingTellsTheControllerTheOffsetInForceOnce)
{
  receiver_.NewElevation(0.01);
  receiver_.NewElevation(0.02);
  ASSERT_EQ(mast_.LaserElevations().size(), 1u) << "only the first reading";
  EXPECT_EQ(mast_.LaserElevations()[0], kUnset) << "no offset set yet: the no-value marker";

  // The report goes out once in a receiver's life, so the case with an offset already set needs a
  // new receiver and mast.
  CLaserReceiver second(L"Laser", SMP_IMPLEMENT_RIGHT);
  MastSimulator mast(SMP_IMPLEMENT_RIGHT);
  mast.Mount(&second);
  ASSERT_TRUE(second.SetElevationOffset(0.25, true));
  second.NewElevation(-0.01);
  ASSERT_EQ(mast.LaserElevations().size(), 1u);
  EXPECT_EQ(mast.LaserElevations()[0], 0.25);
}

TEST_F(LaserReceiverFixture, ReadingIsTheDeviationAloneAndWakesTheMachine)
{
  HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  receiver_.SetChangeEvent(event);
  ASSERT_TRUE(receiver_.SetElevationOffset(1.5, true));
  receiver_.NewElevation(0.042);
  // The base sensor would give 1.542 here; the laser receiver leaves the offset out and returns
  // the reading alone.
  EXPECT_EQ(receiver_.GetElevation(), 0.042) << "the offset is not added";
  EXPECT_EQ(receiver_.GetRawElevation(), 0.042);
  // A zero timeout polls without blocking. The event resets itself on a successful wait, so the
  // second poll finds it clear.
  EXPECT_EQ(::WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "one wake per reading";
  // Taken back before the handle is closed, so that a later reading does not signal a closed
  // handle.
  receiver_.RemoveChangeEvent();
  ::CloseHandle(event);
}

TEST(LaserReceiverController, WithoutAControllerNothingIsSentAndTheCallsFail)
{
  CLaserReceiver receiver(L"Laser", SMP_IMPLEMENT_LEFT);
  EXPECT_FALSE(receiver.SetLaserElevation(0.1));
  EXPECT_FALSE(receiver.SetElevationOnGrade(0.1));
  EXPECT_FALSE(receiver.SetElevationOffset(0.1, true));
  EXPECT_EQ(receiver.ElevationOffset(false), kUnset);
  // With no controller the report is skipped, but the reading itself is still stored.
  receiver.NewElevation(0.01); // the first reading's report has nowhere to go
  EXPECT_EQ(receiver.GetElevation(), 0.01);
}

TEST_F(LaserReceiverFixture, LaserElevationIgnoresTheControllersAnswer)
{
  MastSimulator::Answers refusing;
  refusing.laserAccepted = false;
  mast_.SetAnswers(refusing);
  // True only tells that a controller was there; its refusal does not come back to the caller.
  EXPECT_TRUE(receiver_.SetLaserElevation(0.3)) << "the call was made";
  ASSERT_FALSE(mast_.LaserElevations().empty());
  EXPECT_EQ(mast_.LaserElevations().back(), 0.3);
  EXPECT_EQ(mast_.Calls(elevation2dtest::Call::SetLaserElevation).back().mount, SMP_IMPLEMENT_RIGHT);
}

TEST_F(LaserReceiverFixture, ButtonStartsWithTheDisplayStateAndFollowsTheStatus)
{
  // Set before there is a button, to show that a new one is filled from the receiver's stored
  // state and not with defaults.
  receiver_.UpdateDisplayAuto(false);
  ASSERT_TRUE(receiver_.SetDisplayElevationOffset(0.125));
  auto* button = static_cast<CLaserElevationControlButton*>(receiver_.GetButton(nullptr, 7));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(Button(), button);
  EXPECT_FALSE(button->State().displayAuto);
  EXPECT_EQ(button->LaserState().set, 0.125);

  receiver_.UpdateDisplayAuto(true);
  EXPECT_TRUE(button->State().displayAuto);
  EXPECT_TRUE(receiver_.DisplayAuto());
  receiver_.SetAuto(true);
  EXPECT_TRUE(button->State().autoOn);
  receiver_.SetConnected(true);
  EXPECT_TRUE(button->State().comms);
  EXPECT_TRUE(receiver_.IsConnected());

  // The button shows a reading only while it is a position, and the beam flag as the receiver
  // judges it.
  receiver_.NewElevation(0.093);
  receiver_.SetPositionValid(true);
  EXPECT_FALSE(button->LaserState().positionDataValid);
  // At the edge the button gets the unset marker in place of the reading, so it does not show
  // 0.093 as a height.
  EXPECT_EQ(button->LaserState().elevation, kUnset);
  receiver_.NewElevation(0.02);
  // The flag is still on from before, so a reading away from the edge is shown at once.
  EXPECT_EQ(button->LaserState().elevation, 0.02);
  receiver_.SetPositionValid(true);
  EXPECT_TRUE(button->LaserState().positionDataValid);

  receiver_.UpdateSiteClientActive(true);
  receiver_.UpdateSiteClientConnected(true);
  receiver_.UpdateSiteClientMail(true);
  const SensorButtonState state = button->State();
  EXPECT_TRUE(state.siteClientActive);
  EXPECT_TRUE(state.siteClientConnected);
  EXPECT_TRUE(state.siteClientMail);
}

TEST_F(LaserReceiverFixture, OffsetMovesTheShownOffsetByTheSameAmount)
{
  auto* button = static_cast<CLaserElevationControlButton*>(receiver_.GetButton(nullptr, 7));
  ASSERT_TRUE(receiver_.SetElevationOffset(0.5, true));
  EXPECT_EQ(button->LaserState().set, 0.0) << "the first offset does not move the shown one";
  ASSERT_TRUE(receiver_.SetElevationOffset(0.45, true));
  // 0.45 - 0.5: the shown offset moves by the change, not to the new value.
  EXPECT_NEAR(button->LaserState().set, -0.05, 1e-12);
  EXPECT_NEAR(receiver_.DisplayElevationOffset(), -0.05, 1e-12);

  // On grade: the controller's offset for the value, and the shown offset pushed once more.
  // The receiver at 0.55 m on its mast, the beam 1 cm above its centre.
  mast_.SetBeam(0.56);
  mast_.Report();
  ASSERT_NEAR(receiver_.GetElevation(), 0.01, 1e-12);
  ASSERT_TRUE(receiver_.SetElevationOnGrade(0.2));
  // The wanted 0.2 less the deviation of 0.01 gives 0.19.
  EXPECT_NEAR(receiver_.ElevationOffset(false), 0.19, 1e-12);
  EXPECT_NEAR(button->LaserState().set, receiver_.DisplayElevationOffset(), 1e-12);
}

TEST_F(LaserReceiverFixture, ALockedButtonBelongsToItsHolder)
{
  CSensorButton* first = receiver_.GetButton(nullptr, 7);
  ASSERT_NE(first, nullptr);
  // Locking hands the button to the caller, who must then delete it; the receiver keeps pointing
  // at it until another one is made.
  EXPECT_EQ(receiver_.LockButton(), first);
  EXPECT_TRUE(receiver_.ButtonLocked());
  receiver_.DeleteButton();
  EXPECT_EQ(Button(), first) << "a locked button stays in place";

  // The next button leaves the locked one alone: its holder frees it.
  CSensorButton* second = receiver_.GetButton(nullptr, 8);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // The lock goes with the old button, so the new one belongs to the receiver again and
  // DeleteButton frees it.
  EXPECT_FALSE(receiver_.ButtonLocked());
  first->UpdateCommsStatus(true); // still alive
  delete first;

  receiver_.DeleteButton();
  EXPECT_EQ(Button(), nullptr);
  // Deleting with no button in place is allowed, and so are the status update and the lock attempt
  // that follow.
  receiver_.DeleteButton();
  receiver_.SetConnected(true); // no button: skipped
  EXPECT_EQ(receiver_.LockButton(), nullptr);
}

TEST_F(LaserReceiverFixture, KeepsOneAdjustDialogAtATime)
{
  CSensorAdjustDlg* first = receiver_.GetAdjustmentDlg(nullptr, nullptr, 0);
  ASSERT_NE(dynamic_cast<C2DElevationAdjustDlg*>(first), nullptr);
  // A second replaces (and frees) the first; the receiver frees the last one at its end.
  receiver_.UpdateDisplayAuto(false);
  // From here the first pointer is dead and must not be used. The test deletes neither dialog,
  // because the receiver owns them.
  CSensorAdjustDlg* second = receiver_.GetAdjustmentDlg(nullptr, nullptr, 0);
  ASSERT_NE(dynamic_cast<C2DElevationAdjustDlg*>(second), nullptr);
  receiver_.EndSensorAdjust();
  // Ending twice does no harm, and a new dialog can still be asked for afterwards.
  receiver_.EndSensorAdjust();
  EXPECT_NE(dynamic_cast<C2DElevationAdjustDlg*>(receiver_.GetAdjustmentDlg(nullptr, nullptr, 0)), nullptr);
}

TEST_F(LaserReceiverFixture, SetCutAndMachineFileChangeNothing)
{
  receiver_.UpdateSetCut(0.5, 0.25);
  EXPECT_EQ(receiver_.ElevationOffset(false), kUnset);
  EXPECT_EQ(receiver_.DisplayElevationOffset(), 0.0);
}

// The controller's thread reports the mast and the beam and passes status and site-client state
// on, while the user-interface thread makes, locks, replaces and deletes buttons.
TEST_F(LaserReceiverFixture, ControllerThreadFeedsWhileTheScreenSwapsButtons)
{
  mast_.SetBeam(1.02);
  // Shared by both threads, hence atomic. They are captured by reference, so the thread must be
  // joined before this function returns.
  std::atomic<bool> stop{false};
  std::atomic<int> cycles{0};
  std::thread controller([&] {
    bool on = false;
    while (!stop.load()) {
      mast_.Report();
      receiver_.SetConnected(on);
      receiver_.SetAuto(on);
      receiver_.UpdateSiteClientActive(on);
      // Runs opposite to the active state, and the values flip in each cycle, so the button keeps
      // getting real changes.
      receiver_.UpdateSiteClientConnected(!on);
      receiver_.UpdateSiteClientMail(on);
      receiver_.UpdateDisplayAuto(!on);
      on = !on;
      cycles.fetch_add(1);
    }
  });
  int swaps = 0;
  // The condition is itself the work of the user-interface thread: each call is one round of
  // button swapping, repeated until both threads have done 200 rounds or a minute has passed.
  const bool fed = testsupport::WaitFor(
      [&] {
        CSensorButton* held = receiver_.GetButton(nullptr, 7);
        // EXPECT and not ASSERT: an early return would destroy a thread that is still joinable,
        // and that ends the program.
        EXPECT_EQ(receiver_.LockButton(), held);
        receiver_.DeleteButton(); // locked: stays
        // The replacement has to be in place before the held button is deleted; otherwise the
        // controller thread could push a status into freed memory.
        receiver_.GetButton(nullptr, 7);
        delete held; // no longer the receiver's
        // Swings the offset by 1 cm either way while readings come in. It does not disturb the
        // final check, as the deviation is read without it.
        receiver_.SetElevationOffset(swaps % 2 ? 0.01 : -0.01, true);
        (void)receiver_.GetElevation();
        (void)receiver_.PositionIsValid();
        // Every third round leaves the receiver with no button for a while, so the controller's
        // updates also meet that case.
        if (++swaps % 3 == 0)
          receiver_.DeleteButton();
        return swaps >= 200 && cycles.load() >= 200;
      },
      std::chrono::seconds(60), std::chrono::milliseconds(0));
  stop.store(true);
  // Joined before the outcome is checked, so the last report and the readings below run with one
  // thread and give a settled value.
  controller.join();
  EXPECT_TRUE(fed) << swaps << " swaps, " << cycles.load() << " controller cycles";
  mast_.Report();
  EXPECT_TRUE(receiver_.PositionIsValid());
  EXPECT_NEAR(receiver_.GetElevation(), 1.02 - mast_.ReceiverHeight(), 1e-12);
}

} // namespace lasertest
