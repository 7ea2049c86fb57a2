// The kind of a setup page the dozer hands out, as the dozer's page-list tests name it.
#pragma once

#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/Rigvane.h"
#include "rigvane/setup/SorvikReceiverDlg.h"

#include <string>

namespace dozerpagestest {

// Turns a page pointer into a fixed word by trying run-time casts from top to bottom; the first
// that succeeds decides, so a class derived from a tested one gets its base's word unless it is
// tested earlier.
inline std::string PageKind(CPropertyPage* page)
{
  if (dynamic_cast<CDozerOptionsDlg*>(page))
    return "options";
  if (dynamic_cast<CGPSImplementDlg*>(page))
    return "implement";
  if (dynamic_cast<CGPSCommsDlg*>(page))
    return "comms";
  if (dynamic_cast<CGPSPrecisionsDlg*>(page))
    return "precisions";
  if (dynamic_cast<CGNSSRadioDlg*>(page))
    return "radio";
  if (dynamic_cast<CSorvikReceiverDlg*>(page))
    return "laser";
  // Not the same class as the unqualified CLPSCommsDlg tested next: only the namespace tells them
  // apart.
  if (dynamic_cast<mc::CLPSCommsDlg*>(page))
    return "box station";
  if (dynamic_cast<CLPSCommsDlg*>(page))
    return "station radio";
  if (dynamic_cast<CCompletedDlg*>(page))
    return "completed";
  // A null page ends here too, as dynamic_cast of null gives null.
  return "other";
}

} // namespace dozerpagestest
