#include "rigvane/dozers/DozerPageSupport.h"

#include "pemrin/V21MessageBox.h"

namespace dozer_page {

namespace {

constexpr UINT kCaption = 13616;    // the message box shows the program's name instead
constexpr UINT kIncomplete = 13651; // "Measurement information is not complete !"
constexpr UINT kInvalid = 13533;    // "Invalid Measurement"

} // namespace

bool MeasurementsComplete(CWnd* page, std::initializer_list<double> values)
{
  for (double v : values)
    if (v == kUnset)
      return ReportMeasurements(page, true, false);
  return true;
}

bool ReportMeasurements(CWnd* page, bool unset, bool outside)
{
  if (unset || outside) {
    V21MessageBoxB(kCaption, unset ? kIncomplete : kInvalid, MB_ICONERROR, page);
    return false;
  }
  return true;
}

bool Changed(double shown, double stored)
{
  return shown != kUnset && shown != stored;
}

} // namespace dozer_page
