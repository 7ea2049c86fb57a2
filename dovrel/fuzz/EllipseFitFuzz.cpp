// Fuzz target for the ellipse fit of the compass calibration: the input is read as pairs of
// single-precision x and y values (any bit patterns: infinities, NaNs, huge and tiny values,
// repeats, lines) and fitted. The fit must return or throw its failure; it may neither fault
// nor hang.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/ellipsefit_fuzz -max_total_time=600 corpus/
// with the corpus seeded from the sample sets `VELMORA_FUZZ_SEEDS=corpus dovrel_compass_tests`
// leaves in corpus/ellipsefit.
#include "dovrel/compass/MathUtilities.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::vector<double> x, y;
  for (std::size_t at = 0; at + 8 <= size && x.size() < 1200; at += 8) {
    float pair[2];
    std::memcpy(pair, data + at, sizeof pair);
    x.push_back(pair[0]);
    y.push_back(pair[1]);
  }
  try {
    MathUtilities::FitEllipse(x, y);
  } catch (const MathUtilities::EllipseFittingException&) {
  }
  return 0;
}
