// The elevating scraper's setup pages.
#include "rigvane/haul/ElevatingScraper.h"

#include "rigvane/haul/ElevatingScraperOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LightBarWizardDlg.h"

#include <array>

namespace elevating_scraper_pages {

// One text serves as the receiver's name and as its mounting place, so the antenna, communications
// and precisions pages all refer to the receiver by the same name.
constexpr const wchar_t* kMount = L"Implement Middle";
constexpr const wchar_t* kGeneric = L"Generic";
constexpr UINT kAntennaTitle = 13383;
constexpr UINT kAntennaPicture = 13164;
constexpr UINT kRadioTitle = 13484; // "GPS radio configuration"
// Each of the five light-bar steps with its threshold as deadband and as extents.
constexpr std::array<double, 10> kEdgeSteps = {0.1, 0.1, 0.05, 0.05, 0.03, 0.03, 0.02, 0.02, 0.015, 0.015};
// Paired like the steps above but finer, from 0.04 down to 0.005 instead of 0.1 down to 0.015.
// Only the Slope source takes these.
constexpr std::array<double, 10> kSlopeSteps = {0.04, 0.04, 0.03, 0.03, 0.02, 0.02, 0.01, 0.01, 0.005, 0.005};

} // namespace elevating_scraper_pages

using namespace elevating_scraper_pages;

// Builds a fresh set of pages on each call and lists them in the order they are pushed. The mount
// point and the options page play no part in the choice.
void CElevatingScraper::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint,
                                      CMachineOptionsDlg*)
{
  pages.clear();
  auto* antenna = new CGPSImplementDlg();
  antenna->m_titleID = kAntennaTitle;
  antenna->m_gpsType = sensorId;
  antenna->m_gpsName = kMount;
  antenna->m_mountedOn = kMount;
  antenna->m_implementName = kBowlName;
  antenna->m_implementType = L"Scraper";
  antenna->m_bitmapID = kAntennaPicture;
  // "Inside (2)" and "Behind (3)" both shown with their signs reversed; the width shown.
  antenna->m_insideSign = 3;
  antenna->m_behindNegated = true;
  antenna->m_hideWidth = false;
  pages.push_back(antenna);

  // Only the Generic position input adds the communications page, which then stands second: five
  // pages with it, four without.
  if (m_positionInput == kGeneric) {
    auto* comms = new CGPSCommsDlg();
    comms->m_gpsName = kMount;
    comms->m_gpsType = sensorId;
    pages.push_back(comms);
  }
  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = kMount;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);

  auto* radio = new CGNSSRadioDlg();
  radio->m_gpsType = sensorId;
  radio->m_implementName = kBowlName;
  radio->m_titleID = kRadioTitle;
  pages.push_back(radio);

  auto* lightBars = new CLightBarWizardDlg();
  lightBars->m_implementName = kBowlName;
  lightBars->m_hide2D = false;
  lightBars->m_hideAuto = false;
  // Each source needs its own call with its step table. Slope, fourth in the list, is the one that
  // must not get the edge steps.
  lightBars->AddGuidanceSource(L"Implement Left", 13571, kEdgeSteps);
  lightBars->AddGuidanceSource(L"Implement Right", 13855, kEdgeSteps);
  lightBars->AddGuidanceSource(L"CutFill", 13323, kEdgeSteps);
  lightBars->AddGuidanceSource(L"Slope", 13994, kSlopeSteps);
  lightBars->AddGuidanceSource(L"Steering", 14209, kEdgeSteps);
  pages.push_back(lightBars);
}

// The lists are filled before the page is handed out, since the page class brings no choices of
// its own. No pointer to the page is kept here.
CMachineOptionsDlg* CElevatingScraper::GetOptionsPage(const CString&, SensorMountPoint)
{
  auto* page = new CElevatingScraperOptionsDlg();
  CElevatingScraperOptionsDlg::FillChoices(*page);
  return page;
}
