// CDrillMachine: the pages the machine setup wizard shows for a drill rig.
#include "rigvane/drills/DrillMachine.h"

#include "dovrel/gnss/GPS.h"
#include "rigvane/drills/DrillAntennaPages.h"
#include "rigvane/drills/DrillBoomAndSensorsDlg.h"
#include "rigvane/drills/DrillHeadsDlg.h"
#include "rigvane/drills/DrillOptionsDlg.h"
#include "rigvane/drills/DrillSwingBoomDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"

#include <memory>

namespace drill_setup_pages {

constexpr const wchar_t* kReceiverMount = L"Cab";
constexpr const wchar_t* kBodyMount = L"Body";
constexpr const wchar_t* kGenericInput = L"Generic";

} // namespace drill_setup_pages

// Fills the list with new pages in the order they are shown; clear drops earlier pointers without
// deleting the pages. Five drill pages always come first. A receiver adds precisions and radio,
// and the comms page joins when there is no options page or the position input is Generic. So a
// receiver with Generic input gives eight pages, and with another input and an options page seven.
void CDrillMachine::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorName,
                                  SensorMountPoint, CMachineOptionsDlg* options)
{
  using namespace drill_setup_pages;
  pages.clear();
  // A receiver's name holds the receiver class's identifier; the pages take the identifier.
  CString sensor = sensorName;
  const bool gnss = sensor.Find(CGPS::StaticIdentifier()) >= 0;
  if (gnss)
    sensor = CGPS::StaticIdentifier();
  // Held by a unique_ptr because the early returns below leave this page out of the list; release
  // hands it over only when it is added.
  auto precisions = std::make_unique<CGPSPrecisionsDlg>();
  precisions->m_gpsName = kReceiverMount;
  precisions->m_gpsType = sensor;

  pages.push_back(new CDrillGPSAntennaMounts());
  pages.push_back(new CDrillGPSAntennaHeights());
  // The swing-boom page must stay directly between these two, since the jump set up from them
  // skips whatever lies there.
  auto* frame = new CDrillBoomAndSensorsDlg();
  pages.push_back(frame);
  pages.push_back(new CDrillSwingBoomDlg());
  auto* feeders = new CDrillHeadsDlg();
  pages.push_back(feeders);
  // The options page skips the swing-boom page between these two for a rig without a swing.
  if (auto* drillOptions = dynamic_cast<CDrillOptionsDlg*>(options))
    drillOptions->SetSwingNeighbours(frame, feeders);

  const bool generic = CRigvanePage::m_positionInput == kGenericInput;
  if (options && generic && !gnss)
    return;
  if (!options || generic) {
    auto* comms = new CGPSCommsDlg();
    comms->m_gpsName = precisions->m_gpsName;
    comms->m_gpsType = sensor;
    pages.push_back(comms);
  }
  if (!gnss)
    return;
  pages.push_back(precisions.release());
  auto* radio = new CGNSSRadioDlg();
  radio->m_gpsName = kReceiverMount;
  radio->m_gpsType = sensor;
  radio->m_implementName = kBodyMount;
  pages.push_back(radio);
}

CMachineOptionsDlg* CDrillMachine::GetOptionsPage(const CString&, SensorMountPoint)
{
  auto* options = new CDrillOptionsDlg();
  options->AddPositionInput(L"Dostrel/Farnook", L"DOSTREL");
  // "Vendrak" here and "None" below are spelled as in CDrillOptionsDlg's own constants, which it
  // compares with or falls back to; change them together.
  options->AddAuxiliarySystem(L"Dostrel/Farnook", L"Vendrak");
  options->AddControlInterface(L"Sandvik TIM6700", L"TIM6700", false, false, false);
  options->AddControlInterface(L"None", L"None", false, false, false);
  return options;
}
