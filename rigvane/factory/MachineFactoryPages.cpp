// The machine factory's setup pages: the pages it hands out and owns. Defined here, above the
// machine and setup floors, since the machine base's folder knows no page class.
#include "rigvane/machine/MachineFactory.h"

#include "rigvane/machine/Machine.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <algorithm>
#include <memory>

void CMachineFactory::DeleteOwnedPages()
{
  for (CRigvanePage* page : m_ownedPages)
    delete page;
  m_ownedPages.clear();
}

void CMachineFactory::DeleteOwnedOptionsPage()
{
  delete m_ownedOptionsPage;
  m_ownedOptionsPage = nullptr;
}

void CMachineFactory::GetSetupPages(const CString& type, std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                    SensorMountPoint mountPoint, CMachineOptionsDlg* options)
{
  DeleteOwnedPages();
  const std::unique_ptr<CMachine> prototype = Prototype(type);
  if (!prototype)
    return;
  // Only what the type appended becomes the factory's: a page the caller listed before is the
  // caller's, and taking it too would delete it twice.
  const std::vector<CRigvanePage*> before = pages;
  prototype->GetSetupPages(pages, sensorId, mountPoint, options);
  for (CRigvanePage* page : pages)
    if (page && page != m_ownedOptionsPage && std::find(before.begin(), before.end(), page) == before.end() &&
        std::find(m_ownedPages.begin(), m_ownedPages.end(), page) == m_ownedPages.end())
      m_ownedPages.push_back(page);
}

void CMachineFactory::GetSetupPages(const CString& type, std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                    const CString& mountPoint)
{
  GetSetupPages(type, pages, sensorId, SensorMountPointFromIdentifier(mountPoint), nullptr);
}

void CMachineFactory::FreeSetupPages()
{
  DeleteOwnedPages();
  CRigvanePage::m_pages.clear();
}

CMachineOptionsDlg* CMachineFactory::GetOptionPage(const CString& type, const CString& sensorId,
                                                   SensorMountPoint mountPoint)
{
  DeleteOwnedOptionsPage();
  const std::unique_ptr<CMachine> prototype = Prototype(type);
  if (prototype)
    m_ownedOptionsPage = prototype->GetOptionsPage(sensorId, mountPoint);
  return m_ownedOptionsPage;
}
