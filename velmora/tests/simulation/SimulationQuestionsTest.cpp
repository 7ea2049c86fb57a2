// A dump truck the simulation view makes asks its questions on the view's thread, through the
// platform's message box with its close time-out; once the view is gone, a question handed over
// is dropped unasked.
#include "SimulationViewFixture.h"

#include "rigvane/haul/DumpTruck.h"
#include "rigvane/machine/VirtualMachine.h"
#include "velmora/simulation/UiTaskQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace simulation_questions_test {

using simulation_test::SimulationViewFixture;

class SimulationQuestionsTest : public SimulationViewFixture {
protected:
  void SetUp() override
  {
    SimulationViewFixture::SetUp();
    OpenProject();
  }
  static CDumpTruck* Truck(CSimulationView* view)
  {
    return view && view->LocalMachine() ? dynamic_cast<CDumpTruck*>(view->LocalMachine()->Machine()) : nullptr;
  }
};

TEST_F(SimulationQuestionsTest, ATruckHandsItsQuestionsToTheViewsThreadAndAsksThroughTheMessageBox)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  view->LoadLocalMachine(CDumpTruck::StaticIdentifier());
  CDumpTruck* truck = Truck(view);
  ASSERT_NE(truck, nullptr);
  EXPECT_EQ(truck->QuestionTimeout(), 5000u);
  CDumpTruck::Asker ask = truck->QuestionAsker();
  ASSERT_NE(ask.target<int (*)(const CString&, UINT, DWORD)>(), nullptr);
  EXPECT_EQ(*ask.target<int (*)(const CString&, UINT, DWORD)>(), &CDumpTruck::AskOnMainWindow);

  // Handed over from another thread, as the event thread does, the task runs on this one.
  CDumpTruck::UiPoster post = truck->QuestionPoster();
  ASSERT_TRUE(post);
  const std::thread::id ui = std::this_thread::get_id();
  std::atomic<bool> ran{false};
  std::thread::id ranOn;
  std::thread event([&] {
    post([&] {
      ranOn = std::this_thread::get_id();
      ran = true;
    });
  });
  event.join();
  EXPECT_FALSE(ran.load()) << "nothing runs before this thread's loop takes it";
  velmora::test::PumpMessages();
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(ranOn, ui);

  // Other kinds get no question seams.
  view->LoadLocalMachine(L"BullDozer");
  EXPECT_EQ(Truck(view), nullptr);
}

TEST_F(SimulationQuestionsTest, QuestionsQueuedOrHandedOverOnceTheViewIsGoneAreDropped)
{
  CSimulationView* view = OpenOnTin();
  ASSERT_NE(view, nullptr);
  view->LoadLocalMachine(CDumpTruck::StaticIdentifier());
  CDumpTruck* truck = Truck(view);
  ASSERT_NE(truck, nullptr);
  CDumpTruck::UiPoster post = truck->QuestionPoster();
  int ran = 0;
  post([&] { ++ran; }); // queued, not yet taken
  view->GetParentFrame()->DestroyWindow();
  velmora::test::PumpMessages();
  EXPECT_FALSE(post([&] { ++ran; })) << "after the view nothing takes it";
  velmora::test::PumpMessages();
  EXPECT_EQ(ran, 0);
}

TEST(UiTaskQueue, AClosedQueueRefusesTasksAndATaskRunsOnce)
{
  UiTaskQueue closed(nullptr);
  EXPECT_FALSE(closed.Post([] {}));
  closed.Close();
  int ran = 0;
  auto* task = new std::function<void()>([&] { ++ran; });
  UiTaskQueue::Run(reinterpret_cast<LPARAM>(task));
  EXPECT_EQ(ran, 1);
  UiTaskQueue::Run(0);
}

} // namespace simulation_questions_test
