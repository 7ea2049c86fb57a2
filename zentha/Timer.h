// Stopwatches on the performance counter: `HiResTimer` measures the time since its last reset;
// `PeriodicTimer` turns it into a polled period that tells whether the period has elapsed since
// it last fired. Neither is synchronised: each timer belongs to one thread at a time.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace qelv_util {

class HiResTimer {
public:
  HiResTimer();
  // The name is informational; the flag is kept for the caller and not consulted here.
  explicit HiResTimer(const CString& name, bool flag = false);

  // Takes the counter's current value as the new start.
  void Reset();
  // Seconds since the last reset; also records the reading.
  float GetElapsedS();
  float GetElapsed() { return GetElapsedS(); }
  // Whole milliseconds since the last reset.
  DWORD GetElapsedMs();

  const CString& GetName() const { return m_name; }
  bool GetFlag() const { return m_flag; }

  // Seconds per counter tick: 0 until the first timer is constructed.
  static double s_llFrequency;

  // Where the timer reads the counter, in ticks of s_llFrequency seconds: the performance
  // counter unless a test gives a counter of its own. The timer restarts on the new counter.
  using Counter = LONGLONG (*)();
  void SetCounter(Counter counter);

protected:
  LONGLONG Now() const;

  Counter m_counter = nullptr;
  CString m_name;
  LONGLONG m_start = 0;
  LONGLONG m_last = 0;
  bool m_flag = false;
};

class PeriodicTimer : public HiResTimer {
public:
  // When dueAtOnce, the first Update fires.
  explicit PeriodicTimer(float period = 1.0f, bool dueAtOnce = false);

  // True when the period has elapsed since the last firing (counting the carry); then the timer
  // restarts and keeps the overshoot as carry (dropped with dropCarry), so that late polls do
  // not make the period drift.
  bool Update(bool dropCarry = false);
  // Restarts the timer; the carry is kept.
  void Reset();
  // New period and restart; with dueAtOnce the next Update fires, otherwise the carry is kept.
  void Reset(float period, bool dueAtOnce);

  float GetPeriod() const { return m_period; }
  float GetCarry() const { return m_carry; }

private:
  float m_carry = 0.0f;
  float m_period = 1.0f;
};

} // namespace qelv_util
