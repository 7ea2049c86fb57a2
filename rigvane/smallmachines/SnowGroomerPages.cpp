// CSnowGroomer: the setup pages the machine wizard shows for a snow groomer.
#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/implements/SnowPlough.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/smallmachines/SnowGroomerBoomDlg.h"

namespace snowgroomer_pages {

constexpr const wchar_t* kBodyLeft = L"Body Left";
constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kToFrontElement = L"ToFront";

// The pictured mounts: the machine body and the body's two sides.
bool Pictured(SensorMountPoint mountPoint)
{
  return mountPoint == SMP_BODY || mountPoint == SMP_BODY_LEFT_AND_RIGHT;
}

// An antenna page of the groomer's blade.
CGPSImplementDlg* AntennaPage(const CString& sensorName, const CString& sensorId, const wchar_t* antenna,
                              const CString& mountedOn)
{
  // The page is handed out as a raw pointer and is not deleted in this code; whoever receives the
  // list has to see to its lifetime.
  auto* page = new CGPSImplementDlg();
  page->m_titleID = CSnowGroomer::kAntennaPageTitle;
  page->m_gpsName = sensorName;
  page->m_gpsType = sensorId;
  page->m_antennaName = antenna;
  page->m_mountedOn = mountedOn;
  page->m_implementName = CSnowGroomer::kBladeName;
  page->m_implementType = CSnowPlough::StaticIdentifier();
  page->m_toFrontElement = kToFrontElement;
  return page;
}

} // namespace snowgroomer_pages

// The order of the pushes is the order of the pages. SMP_BODY_LEFT_AND_RIGHT without an options
// page gives six: right antenna, left antenna, boom, precisions, comms and radio. SMP_BODY with an
// options page and a position input other than "Generic" gives three: right antenna, precisions
// and radio.
void CSnowGroomer::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                 SensorMountPoint mountPoint, CMachineOptionsDlg* options)
{
  using namespace snowgroomer_pages;
  // Empties the list without deleting the pages it pointed to.
  pages.clear();
  const CString sensorName = IdentifierFromSensorMountPoint(mountPoint);
  const bool pictured = Pictured(mountPoint);

  CGPSImplementDlg* right = AntennaPage(sensorName, sensorId, CSnowPlough::kRightAntenna, kBodyName);
  // For other mounts the page keeps its own defaults for the picture and these flags.
  if (pictured) {
    right->m_bitmapID = kRightAntennaPicture;
    right->m_toFront = true;
    right->m_slantAbove = false;
  }
  pages.push_back(right);

  if (mountPoint == SMP_BODY_LEFT_AND_RIGHT) {
    // Carries the left side's own sensor name, where the other pages use the name derived from the
    // mount point.
    CGPSImplementDlg* left = AntennaPage(kBodyLeft, sensorId, CSnowPlough::kLeftAntenna, kBodyLeft);
    left->m_bitmapID = kLeftAntennaPicture;
    left->m_slantAbove = false;
    left->m_firstAntenna = false;
    left->m_hideAbove = true;
    pages.push_back(left);
    // The body, boom and blade sensors and the boom's measurements.
    pages.push_back(new CSnowGroomerBoomDlg());
  }

  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = sensorName;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);

  // The position input is read while the list is being built, so a choice changed later adds or
  // removes this page only when the list is built again.
  if (!options || CRigvanePage::m_positionInput == kGeneric) {
    auto* comms = new CGPSCommsDlg();
    comms->m_gpsName = sensorName;
    comms->m_gpsType = sensorId;
    comms->m_antennaName = CSnowPlough::kRightAntenna;
    pages.push_back(comms);
  }

  auto* radio = new CGNSSRadioDlg();
  radio->m_gpsName = sensorName;
  radio->m_gpsType = sensorId;
  radio->m_implementName = kBodyName;
  pages.push_back(radio);
}
