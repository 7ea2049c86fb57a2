// What the compactor tests share about setup page lists: each page's kind by its class.
#pragma once

#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/SwitchesDlg.h"

#include <string>
#include <vector>

namespace compactorpages {

// "antenna", "comms", "precisions", "radio" or "switches" for each page, "?" for any other.
inline std::vector<std::string> GnssPageKinds(const std::vector<CRigvanePage*>& pages)
{
  std::vector<std::string> kinds;
  for (CRigvanePage* p : pages) {
    if (dynamic_cast<CGPSImplementDlg*>(p))
      kinds.push_back("antenna");
    else if (dynamic_cast<CGPSCommsDlg*>(p))
      kinds.push_back("comms");
    else if (dynamic_cast<CGPSPrecisionsDlg*>(p))
      kinds.push_back("precisions");
    else if (dynamic_cast<CGNSSRadioDlg*>(p))
      kinds.push_back("radio");
    else if (dynamic_cast<CSwitchesDlg*>(p))
      kinds.push_back("switches");
    else
      kinds.push_back("?");
  }
  return kinds;
}

} // namespace compactorpages
