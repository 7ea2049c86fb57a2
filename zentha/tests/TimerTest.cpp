#include "zentha/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using qelv_util::HiResTimer;
using qelv_util::PeriodicTimer;

namespace {

void SleepS(double s)
{
  std::this_thread::sleep_for(std::chrono::duration<double>(s));
}

// A performance counter that moves only when the test says.
std::atomic<LONGLONG> g_manualTicks{0};
LONGLONG ManualTicks()
{
  return g_manualTicks.load();
}
// Moves the manual counter on by `s` seconds; returns `s`.
double AdvanceS(double s)
{
  g_manualTicks += std::llround(s / HiResTimer::s_llFrequency);
  return s;
}

} // namespace

TEST(HiResTimer, MeasuresMonotonicElapsedTime)
{
  const auto wallStart = std::chrono::steady_clock::now();
  HiResTimer t(CString(L"probe"), true);
  EXPECT_GT(HiResTimer::s_llFrequency, 0.0);
  EXPECT_EQ(t.GetName(), CString(L"probe"));
  float previous = t.GetElapsedS();
  EXPECT_GE(previous, 0.0f);
  for (int i = 0; i < 5; ++i) {
    SleepS(0.01);
    const float now = t.GetElapsedS();
    EXPECT_GE(now, previous); // never runs backwards
    previous = now;
  }
  const DWORD ms = t.GetElapsedMs();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  EXPECT_GE(previous, 0.05f - 0.001f);
  EXPECT_LE(previous, wall + 0.001);
  EXPECT_GE(ms, 50u);
  EXPECT_LE(ms, static_cast<DWORD>(wall * 1000.0) + 1);
  t.Reset();
  EXPECT_LT(t.GetElapsedS(), 0.05f);
}

TEST(HiResTimer, CopiesKeepTheStart)
{
  HiResTimer a(CString(L"a"));
  SleepS(0.02);
  HiResTimer b(a);
  EXPECT_GE(b.GetElapsedS(), 0.02f - 0.001f);
  EXPECT_EQ(b.GetName(), CString(L"a"));
}

TEST(PeriodicTimer, DueAtOnceFiresAtFirstUpdate)
{
  PeriodicTimer due(10.0f, true);
  EXPECT_TRUE(due.Update(false));
  EXPECT_FALSE(due.Update(false)); // then waits a full period
  PeriodicTimer notDue(10.0f, false);
  EXPECT_FALSE(notDue.Update(false));
  PeriodicTimer def;
  EXPECT_FLOAT_EQ(def.GetPeriod(), 1.0f);
  EXPECT_EQ(def.GetName(), CString(L"PeriodicTimer"));
}

TEST(PeriodicTimer, PollsKeepTheOvershootAsCarry)
{
  // 0.5 s polled every 0.2 s: fires at the third poll (0.6 s) with 0.1 s of carry, and the
  // next firing comes 0.4 s later, not 0.5 s. The counter is the test's, moved by hand.
  PeriodicTimer t(0.5f, false);
  t.SetCounter(&ManualTicks);
  int polls = 0;
  double firstAt = 0.0;
  while (!t.Update(false)) {
    ++polls;
    firstAt += AdvanceS(0.2);
    ASSERT_LT(polls, 20);
  }
  EXPECT_EQ(polls, 3);
  EXPECT_NEAR(firstAt, 0.6, 1e-6);
  EXPECT_NEAR(t.GetCarry(), 0.1f, 1e-4f); // the overshoot, not lost
  EXPECT_LT(t.GetCarry(), 0.5f);
  // Polled finely, the next firing comes earlier than a full period by the carry.
  const float carry = t.GetCarry();
  double next = 0.0;
  while (!t.Update(true)) {
    next += AdvanceS(0.005);
    ASSERT_LT(next, 1.0);
  }
  EXPECT_GE(next, 0.5 - carry - 1e-4);
  EXPECT_LT(next, 0.5 - carry + 0.005 + 1e-4);
  EXPECT_EQ(t.GetCarry(), 0.0f); // dropped on request
}

TEST(PeriodicTimer, ResetWithNewPeriod)
{
  PeriodicTimer t(100.0f, false);
  t.Reset(0.01f, true);
  EXPECT_TRUE(t.Update(false));
  t.Reset(100.0f, false);
  EXPECT_FALSE(t.Update(false));
}
