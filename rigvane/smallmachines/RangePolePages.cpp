// CRangePole: the setup pages the machine wizard shows for a range pole, and the prism dialog of
// a running pole.
#include "rigvane/smallmachines/RangePole.h"

#include "dovrel/gnss/BuiltInGPSSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/smallmachines/RangePoleGPSDlg.h"
#include "rigvane/smallmachines/RangePolePrismConnectionDlg.h"
#include "rigvane/smallmachines/RangePolePrismDlg.h"
#include "rigvane/smallmachines/SetupTotalStationRangepoleDlg.h"

// Builds the wizard pages that fit one sensor identifier. "TotalStation" gets the prism page and
// then the connection page, a CpzGPS receiver gets the GPS, radio and laser pages, a generic NMEA
// receiver gets the GPS page alone, and an identifier not tested for here leaves the list empty.
void CRangePole::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& identifier, SensorMountPoint,
                               CMachineOptionsDlg*)
{
  // The members point at the same pages as the list, so they are cleared with it. After a call, a
  // page that does not apply is null, not a pointer from an earlier call.
  pages.clear();
  m_gpsPage = nullptr;
  m_radioPage = nullptr;
  m_laserPage = nullptr;
  m_prismPage = nullptr;
  m_prismConnectionPage = nullptr;
  if (identifier == L"TotalStation") {
    m_prismPage = new CRangePolePrismDlg();
    // Comes second because its probe is built from the "Pole" record, whose model the prism page
    // writes.
    m_prismConnectionPage = new CRangePolePrismConnectionDlg();
    pages.push_back(m_prismPage);
    pages.push_back(m_prismConnectionPage);
    return;
  }
  const bool pz = identifier == CpzGPS::StaticIdentifier();
  const bool receiver = identifier == CGPS::StaticIdentifier() || pz ||
                        identifier == CHalvexSBASGPS::StaticIdentifier() ||
                        identifier == CHalvexCodeDifferentialGPS::StaticIdentifier() ||
                        identifier == CGenericNMEAGPS::StaticIdentifier() ||
                        identifier == CBuiltInGPSSensor::StaticIdentifier();
  if (!receiver)
    return;
  m_gpsPage = new CRangePoleGPSDlg();
  m_gpsPage->m_sensorName = kSensorName;
  m_gpsPage->m_machineType = StaticIdentifier();
  m_gpsPage->m_sensorIdentifier = identifier;
  pages.push_back(m_gpsPage);
  if (pz || identifier == CGPS::StaticIdentifier() || identifier == CHalvexCodeDifferentialGPS::StaticIdentifier()) {
    m_radioPage = new CGNSSRadioDlg();
    // Copied from the GPS page, so that page's fields must be set first.
    m_radioPage->m_gpsName = m_gpsPage->m_sensorName;
    m_radioPage->m_gpsType = m_gpsPage->m_sensorIdentifier;
    m_radioPage->m_implementName = StaticIdentifier();
    pages.push_back(m_radioPage);
  }
  if (pz) {
    m_laserPage = new CSorvikReceiverDlg();
    m_laserPage->m_name = m_gpsPage->m_sensorName;
    m_laserPage->m_receiverType = m_gpsPage->m_sensorIdentifier;
    pages.push_back(m_laserPage);
  }
}

CSetupTotalStationRangepoleDlg* CRangePole::GetSetupTotalStationRangePoleDialog()
{
  // Destroys the previous dialog before the new one is constructed; assignment alone would build
  // the new one first. The returned pointer stays owned by the member and dies at the next call.
  m_setupDialog.reset();
  m_setupDialog = std::make_unique<CSetupTotalStationRangepoleDlg>(this, m_totalStation, nullptr);
  return m_setupDialog.get();
}
