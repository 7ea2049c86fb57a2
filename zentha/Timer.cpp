/*
 * Measures time as the difference of two counter readings, multiplied by a tick length shared by
 * the timers and set once. The periodic timer adds a carry to that elapsed time, and when it fires
 * it moves the start forward and stores the remainder.
 */
#include "zentha/Timer.h"

#include "platform/base/WinTime.h"

#include <cmath>
#include <mutex>

namespace qelv_util {

double HiResTimer::s_llFrequency = 0.0;

namespace {

void SetFrequencyOnce()
{
  static std::once_flag once;
  std::call_once(once, [] {
    LARGE_INTEGER f{};
    // Stores the reciprocal, seconds per tick. If the query fails it stays 0 and elapsed times
    // read as 0.
    if (QueryPerformanceFrequency(&f) && f.QuadPart > 0)
      HiResTimer::s_llFrequency = 1.0 / static_cast<double>(f.QuadPart);
  });
}

} // namespace

HiResTimer::HiResTimer() : HiResTimer(CString(), false) {}

HiResTimer::HiResTimer(const CString& name, bool flag) : m_name(name), m_flag(flag)
{
  SetFrequencyOnce();
  Reset();
}

void HiResTimer::SetCounter(Counter counter)
{
  m_counter = counter;
  Reset();
}

LONGLONG HiResTimer::Now() const
{
  if (m_counter)
    return m_counter();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

void HiResTimer::Reset()
{
  m_start = Now();
  m_last = m_start;
}

float HiResTimer::GetElapsedS()
{
  m_last = Now();
  return static_cast<float>(static_cast<double>(m_last - m_start) * s_llFrequency);
}

DWORD HiResTimer::GetElapsedMs()
{
  m_last = Now();
  return static_cast<DWORD>(static_cast<double>(m_last - m_start) * s_llFrequency * 1000.0);
}

PeriodicTimer::PeriodicTimer(float period, bool dueAtOnce)
    : HiResTimer(CString(L"PeriodicTimer"), false), m_carry(dueAtOnce ? period : 0.0f), m_period(period)
{
}

bool PeriodicTimer::Update(bool dropCarry)
{
  const float t = GetElapsedS() + m_carry;
  if (t < m_period)
    return false;
  HiResTimer::Reset();
  // With period 1.0 and t = 2.3 it fires once and carries 0.3, so missed whole periods are not
  // made up. A zero period skips fmod, which would yield NaN.
  m_carry = (dropCarry || m_period <= 0.0f) ? 0.0f : std::fmod(t, m_period);
  return true;
}

void PeriodicTimer::Reset()
{
  HiResTimer::Reset();
}

void PeriodicTimer::Reset(float period, bool dueAtOnce)
{
  m_period = period;
  HiResTimer::Reset();
  if (dueAtOnce)
    m_carry = period;
}

} // namespace qelv_util
