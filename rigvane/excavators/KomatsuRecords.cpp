#include "rigvane/excavators/KomatsuRecords.h"

#include <algorithm>
#include <cmath>

QelvToKMTData::QelvToKMTData()
{
  std::fill(fields.begin(), fields.begin() + 16, kUnset);
}

namespace komatsu_angles {

namespace {
constexpr double kQuarter = 1.5707963;
constexpr double kHalf = 3.1415926;
} // namespace

double ToController(double angle)
{
  return std::clamp(kQuarter - angle, 0.0, kHalf);
}

double FromController(double value)
{
  const double angle = kQuarter - value;
  return std::fabs(angle) < 1e-6 ? 0.0 : angle;
}

} // namespace komatsu_angles
