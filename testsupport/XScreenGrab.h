// Reads what an X server shows in a top-level window, found by its name. Kept apart from the
// test so that the X library's macros stay out of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xgrab {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels; // 0xRRGGBB, rows top-down
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Whether the X library was available when this was built.
bool Available();
// The window named `name` on X display `display` (":91"); empty when there is none.
Picture GrabNamedWindow(const std::string& display, const std::string& name);

} // namespace xgrab
