// The generic elevation machine's setup pages. Defined here, above the machine and setup floors,
// since the machine base's folder knows no page class.
#include "rigvane/machine/GenericElevation.h"

#include "rigvane/setup/GNSSRadioDlg.h"

void CGenericElevation::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                      CMachineOptionsDlg*)
{
  pages.clear();
  m_radioPage = new CGNSSRadioDlg;
  // The page edits the radio of this machine's own receiver record.
  m_radioPage->m_gpsName = kReceiverName;
  pages.push_back(m_radioPage);
  // The switches page follows the radio page; it is not part of this build yet.
}
