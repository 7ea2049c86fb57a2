// The cross-slope suffix of the excavator's machine text, its simulator's antenna bearing and the
// arm angles of its position-log records.
#include "rigvane/excavators/ExcavatorTextRules.h"

#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "zentha/Geodesy.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr wchar_t kFallsLeft = L'\u2199';
constexpr wchar_t kFallsRight = L'\u2198';
constexpr int kTextBuffer = 80;

} // namespace

// Both comparisons are strict, so a slope of exactly the threshold gets no arrow. The 0 returned
// then is what the caller tests before appending.
wchar_t ExcavatorCrossSlopeArrow(double g, double threshold)
{
  if (g > threshold)
    return kFallsLeft;
  if (g < -threshold)
    return kFallsRight;
  return 0;
}

CString ExcavatorCrossSlopeSuffix(double g, const CQuantityUnits* units)
{
  if (!units || g == GEO_UNSET || !std::isfinite(g))
    return CString();
  wchar_t buffer[kTextBuffer];
  const int decimals = units->GradientPrecision();
  const CString grade = units->FormatGrade(std::fabs(g), decimals, buffer, kTextBuffer);
  // Half of the last shown digit, turned into the radians `g` is compared in. With one decimal it
  // is 0.5 / 10 = 0.05 of the user's unit, so a slope that would be shown as 0.0 carries no arrow.
  const double threshold = units->GradeToRadians(0.5 / std::pow(10.0, decimals));
  CString text = L" (";
  if (const wchar_t arrow = ExcavatorCrossSlopeArrow(g, threshold))
    text += arrow;
  text += grade;
  text += L")";
  return text;
}

double ExcavatorSimulatorAntennaBearing(const geo_vector& mainOffset, const geo_vector& auxOffset)
{
  const geo_vector pair{auxOffset.x - mainOffset.x, auxOffset.y - mainOffset.y, auxOffset.z - mainOffset.z};
  // Turns an angle counted from the x axis into a bearing counted from straight ahead: an
  // auxiliary antenna directly to the right has direction 0 and gives pi/2, one directly ahead has
  // pi/2 and gives 0.
  return geo_normalised_bearing(kPi / 2.0 - geo_vector_direction(pair));
}

void ExcavatorStoreLogAngles(const ExcavatorArmAngles& a, mblog_Position& record)
{
  // The indices must stay the same as in `ExcavatorLoggedAngles`, which reads them back.
  record.componentAngles[0] = a.boom;
  record.componentAngles[1] = a.secondaryBoom;
  record.componentAngles[2] = a.stick;
  record.componentAngles[3] = a.attachment;
  record.componentAngles[4] = a.attachmentRoll;
}

ExcavatorArmAngles ExcavatorLoggedAngles(const mblog_Position& record)
{
  return ExcavatorArmAngles{record.componentAngles[0], record.componentAngles[1], record.componentAngles[2],
                            record.componentAngles[3], record.componentAngles[4]};
}
