// Shared helpers of the indicator tests: pixels of a button's off-screen bitmap.
#pragma once

#include "pemrin/BitmapButton.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <functional>
#include <utility>

namespace indicator_test {

using dlgtest::BitmapPixel;


// The first and last column of the run of colour c on row y that holds column x; {-1, -1} when
// the pixel at x has another colour.
inline std::pair<int, int> RunAround(VU21BitmapButton& b, int x, int y, COLORREF c)
{
  if (BitmapPixel(b, x, y) != c)
    return {-1, -1};
  int first = x, last = x;
  while (first > 0 && BitmapPixel(b, first - 1, y) == c)
    --first;
  while (BitmapPixel(b, last + 1, y) == c)
    ++last;
  return {first, last};
}

// A manual millisecond clock for the draw throttle.
struct ManualTicks {
  DWORD now = 10000;
  std::function<DWORD()> Source()
  {
    return [this] { return now; };
  }
};

} // namespace indicator_test
