// The per-item screen cache that the plan window fills in points, polylines and labels: the
// item's last screen position and its clip code, and its in-view mark. The design-file objects
// only hold and copy them; an item that is made or copied starts with clip code 0xFF (not drawn
// yet).
#pragma once

#include <atomic>
#include <cstdint>

struct geo_clip {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t code = 0xFF;
};

// Whether the plan window's last render drew an item (a polyline, a segment of one, a label)
// inside the window: 1 in view, 0 not, 255 not drawn yet. It is kept apart from the item's
// stored flags: the render may run on the plan window's own thread and sets these marks while the
// program reads and changes the flags on its thread. A reader only wants the last render's
// answer and nothing else is handed over through the mark, so it is a relaxed atomic. Copying an
// item copies the mark's value.
class geo_viewmark {
public:
  constexpr geo_viewmark(std::uint8_t value = 0) noexcept : m_value(value) {}
  geo_viewmark(const geo_viewmark& other) noexcept : m_value(other.Get()) {}
  geo_viewmark& operator=(const geo_viewmark& other) noexcept
  {
    Set(other.Get());
    return *this;
  }

  std::uint8_t Get() const noexcept { return m_value.load(std::memory_order_relaxed); }
  void Set(std::uint8_t value) noexcept { m_value.store(value, std::memory_order_relaxed); }
  bool InView() const noexcept { return Get() == 1; }

private:
  std::atomic<std::uint8_t> m_value;
};
