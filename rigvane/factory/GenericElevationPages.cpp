// The generic elevation machine's setup pages. Defined here, above the machine and setup floors,
// since the machine base's folder knows no page class.
#include "rigvane/machine/GenericElevation.h"

#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/SwitchesDlg.h"

void CGenericElevation::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                      CMachineOptionsDlg*)
{
  pages.clear();
  m_radioPage = new CGNSSRadioDlg;
  // The page edits the radio of this machine's own receiver record.
  m_radioPage->m_gpsName = kReceiverName;
  pages.push_back(m_radioPage);
  // The reverse switch is chosen after the radio, so that its port test sees the radio's ports.
  pages.push_back(new CSwitchesDlg);
}
