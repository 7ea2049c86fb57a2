// The dozer's cab menu, its options page and its setup pages.
#include "rigvane/dozers/BullDozer.h"

// Filled by the cab menu and setup pages work.
int CBullDozer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int next = CMachine::GetControlMenuIDs(firstId, menus);
  m_cabMenuBaseId = static_cast<unsigned>(next);
  return next;
}

// Filled by the cab menu and setup pages work.
bool CBullDozer::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  return CMachine::MenuRequest(id, dialogOut, parent, dialogId, result);
}

// Filled by the cab menu and setup pages work.
bool CBullDozer::EndMenuRequest(unsigned id, int result, bool& save)
{
  return CMachine::EndMenuRequest(id, result, save);
}

// Filled by the cab menu and setup pages work.
int CBullDozer::GetCalibrateSubMenuIDs(int firstId, std::vector<MenuTree>&) { return firstId; }

// Filled by the cab menu and setup pages work.
CMachineOptionsDlg* CBullDozer::GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint)
{
  return CMachine::GetOptionsPage(sensorId, mountPoint);
}

// Filled by the cab menu and setup pages work.
void CBullDozer::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*)
{
  pages.clear();
}

// Filled by the cab menu and setup pages work.
void CBullDozer::GetVAVOSetupPages(std::vector<CRigvanePage*>&, const CString&, const CString&, const CString&) {}
