// Fixture of the laser and 2D elevation button tests: makes a button of exact pixel size on the
// host dialog with the test clock as its render clock, renders it at a given tick, and keeps the
// unit system fixed (metres, three decimals).
#pragma once

#include "pemvis/tests/FixedUnits.h"
#include "pemvis/tests/SensorTestSupport.h"

#include <atomic>
#include <memory>

namespace sensortest {

class ElevationButtonFixture : public SensorFixture {
protected:
  template <class Button> std::unique_ptr<Button> Make(int w, int h)
  {
    auto b = std::make_unique<Button>(Host(), Placeholder(10, 10, w, h));
    b->SetTickSource(m_clock.Source());
    Pump();
    return b;
  }

  // Requests a render at `at` and pumps until it is drawn.
  void RenderAt(CSensorButton& b, DWORD at)
  {
    m_clock.Set(at);
    const unsigned before = b.RenderCount();
    b.Update();
    ASSERT_TRUE(PumpUntil([&] { return b.RenderCount() > before; }));
  }

  // Pumps the window's messages, the clock moving 40 ms a turn from `at` (asking `b` for a render
  // each turn when given), until a worker sets `done`; returns the last tick.
  DWORD PumpUntilDone(const std::atomic<bool>& done, DWORD at, CSensorButton* b = nullptr)
  {
    while (!done.load()) {
      m_clock.Set(at += 40);
      if (b)
        b->Update();
      Pump();
    }
    return at;
  }

  TestClock m_clock{1000000};
  pemvistest::FixedUnits m_units;
};

} // namespace sensortest
