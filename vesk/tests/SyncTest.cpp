// Locks, the monotonic condition and the notification fan-out.
#include "vesk/protocol/MessageProducer.h"
#include "vesk/protocol/PosixSync.h"

#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace qelv_vesk;
using qelv_util::cPosixCondition;
using qelv_util::cPosixLock;
using qelv_util::cPosixMutex;

namespace {

// Whether the thread `tid` of this process is asleep in the kernel, as one waiting for a lock is.
bool Sleeping(pid_t tid)
{
  // If the thread has already ended the file does not open, the line stays empty and the answer is
  // false.
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The last parenthesis is searched because a thread name may itself contain one: in "12 (a) b)
  // S" the first would point into the name.
  const std::size_t name = line.rfind(')'); // the state follows the parenthesised name
  // The test for npos must come first, since npos + 2 wraps round to 1 and would pass the size
  // check.
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

} // namespace

TEST(PosixSync, RecursiveMutexRelocksAndErrorCheckingOneRefuses)
{
  cPosixMutex recursive(cPosixMutex::Recursive);
  EXPECT_EQ(recursive.Lock(), 0);
  EXPECT_EQ(recursive.Lock(), 0);
  EXPECT_EQ(recursive.Unlock(), 0);
  EXPECT_EQ(recursive.Unlock(), 0);
  cPosixMutex checking(cPosixMutex::ErrorChecking);
  EXPECT_EQ(checking.Lock(), 0);
  // The owner's second lock returns an error at once, where a normal mutex would hang the test.
  EXPECT_EQ(checking.Lock(), EDEADLK);
  EXPECT_EQ(checking.Unlock(), 0);
#ifndef __SANITIZE_THREAD__ // the thread sanitizer ends the program at an unlock of a free mutex
  EXPECT_EQ(checking.Unlock(), EPERM);
#endif
  {
    cPosixLock lock(&checking);
    EXPECT_EQ(checking.Lock(), EDEADLK);
  }
  // Gives 0 only if the guard's destructor unlocked; otherwise this thread would still own the
  // mutex and get EDEADLK.
  EXPECT_EQ(checking.Lock(), 0); // the guard released it
  checking.Unlock();
  cPosixLock none(nullptr); // a null guard does nothing
}

TEST(PosixSync, ConditionTimesOutAndWakesOnSignal)
{
  cPosixCondition c;
  c.Lock();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.WaitFor(30), ETIMEDOUT);
  // One millisecond less than the wait, to leave room for rounding.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(29));
  c.Unlock();

  std::atomic<bool> ready{false};
  bool woken = false;
  std::thread waiter([&] {
    c.Lock();
    // Set while the lock is held. The main thread can therefore take the lock only once the wait
    // has released it, so the change of `woken` cannot slip in between the check and the wait and
    // the signal is not lost.
    ready = true;
    // The loop covers wakeups without a signal. The long timeout ends a failed run instead of
    // hanging it, and the elapsed-time check at the end then reports it.
    while (!woken)
      if (c.WaitFor(10000) == ETIMEDOUT)
        break;
    c.Unlock();
  });
  while (!ready)
    std::this_thread::yield();
  c.Lock();
  woken = true;
  c.Unlock();
  const auto signalled = std::chrono::steady_clock::now();
  c.Signal();
  waiter.join();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
}

namespace {

// Notes each record's index, then runs the optional action inside the callback, so a test can call
// back into the producer or hold the walk open.
class Receiver : public CVeskMessageReceiver {
public:
  void OnNotification(const VeskNotificationRecord* record) override
  {
    seen.push_back(record->index);
    if (action)
      action();
  }
  std::vector<int> seen;
  std::function<void()> action;
};

} // namespace

// Register refuses a null receiver and one already listed, which is why a second attempt does not
// lead to a second delivery.
TEST(MessageProducer, RegisteredReceiversEachGetTheRecordOnce)
{
  CMessageProducer producer;
  Receiver a, b;
  EXPECT_TRUE(producer.Register(&a));
  EXPECT_FALSE(producer.Register(&a));
  EXPECT_TRUE(producer.Register(&b));
  EXPECT_FALSE(producer.Register(nullptr));
  VeskNotificationRecord r{22, 1, 0};
  producer.Notify(&r);
  EXPECT_EQ(a.seen, std::vector<int>{22});
  EXPECT_EQ(b.seen, std::vector<int>{22});
  EXPECT_TRUE(producer.Unregister(&a));
  EXPECT_FALSE(producer.Unregister(&a));
  r.index = 2;
  producer.Notify(&r);
  EXPECT_EQ(a.seen, std::vector<int>{22});
  EXPECT_EQ(b.seen, (std::vector<int>{22, 2}));
}

TEST(MessageProducer, ReceiversMayUnregisterDuringTheWalk)
{
  CMessageProducer producer;
  Receiver receivers[4];
  for (Receiver& r : receivers)
    producer.Register(&r);
  // Each receiver unregisters itself and every other one: nobody is called after removal.
  for (Receiver& r : receivers)
    r.action = [&] {
      // Runs inside Notify on the same thread, so Unregister must neither block on the walk nor
      // upset it.
      for (Receiver& other : receivers)
        producer.Unregister(&other);
    };
  VeskNotificationRecord rec{1, 0, 0};
  producer.Notify(&rec);
  int calls = 0;
  for (Receiver& r : receivers)
    calls += static_cast<int>(r.seen.size());
  // Whichever receiver comes first removes all four, so the total is 1 whatever the order of the
  // walk.
  EXPECT_EQ(calls, 1);
  producer.Notify(&rec);
  calls = 0;
  for (Receiver& r : receivers)
    calls += static_cast<int>(r.seen.size());
  EXPECT_EQ(calls, 1);
}

TEST(MessageProducer, RegistrationFromAnotherThreadWaitsForTheWalk)
{
  CMessageProducer producer;
  Receiver slow, late;
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
  slow.action = [&] {
    inside = true;
    while (!release)
      std::this_thread::yield();
  };
  producer.Register(&slow);
  VeskNotificationRecord rec{5, 0, 0};
  std::thread notifier([&] { producer.Notify(&rec); });
  // Waits until the walk is inside the callback; a registrar started earlier might register before
  // the walk begins.
  while (!inside)
    std::this_thread::yield();
  std::atomic<bool> registered{false};
  std::atomic<pid_t> registrarId{0};
  std::thread registrar([&] {
    // Published before the call that may block, so the main thread can look up this thread's
    // state; 0 means it has not started yet.
    registrarId = ::gettid();
    producer.Register(&late);
    registered = true;
  });
  // Held back while the walk runs: the registrar goes to sleep on the lock, not through it.
  EXPECT_TRUE(testsupport::WaitFor([&] { return registered || (registrarId != 0 && Sleeping(registrarId)); },
                                   std::chrono::seconds(30)));
  // The wait above also ends if registration went through, so this check tells the two outcomes
  // apart. It does not return on failure: the release and the joins below must still run, because
  // destroying a joinable thread ends the program.
  EXPECT_FALSE(registered);
  // Must come before the joins: the notifier spins in the callback until it is set, and the
  // registrar waits for the notifier.
  release = true;
  notifier.join();
  registrar.join();
  EXPECT_TRUE(registered);
}
