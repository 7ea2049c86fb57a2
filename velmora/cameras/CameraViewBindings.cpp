// The camera manager's ties to the program: the site client's camera list and the menu bar's
// "Site cameras" popup.
#include "velmora/cameras/CameraViewManager.h"

#include "platform/gui/Menu.h"
#include "rigvane/site/SiteMachineClient.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteLists.h"

namespace velmora::cameras {

void CameraViewManager::RefreshCameras()
{
  if (!m_enabled)
    return;
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (!site)
    return;
  // Copied under the lists lock; the records and windows are brought in step after it is
  // released, so the site client's threads never wait for a window.
  std::vector<SiteCamera> list;
  {
    qelv_vesk::CVeskListsLock lock(site);
    if (const qelv_vesk::CVeskCameras* cameras = site->Cameras())
      for (const auto& [id, element] : *cameras) {
        const auto* camera = static_cast<const qelv_vesk::CVeskCamera*>(element.get());
        list.push_back({camera->GetCameraId(), camera->GetClientId(), CString(camera->GetName().c_str()),
                        static_cast<std::uint32_t>(camera->GetCameraAddress()), camera->GetCameraPort()});
      }
  }
  RefreshCameras(list);
}

void CameraViewManager::BuildCameraMenu(HMENU menu, const CString& noneText)
{
  for (int position = ::GetMenuItemCount(menu) - 1; position >= 0; --position)
    ::RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
  UpdateMenuKeys();
  if (m_menuKeys.empty()) {
    ::AppendMenuW(menu, MF_STRING, kFirstCameraCommand, noneText);
    return;
  }
  for (std::size_t i = 0; i < m_menuKeys.size(); ++i)
    ::AppendMenuW(menu, MF_STRING | MF_ENABLED, kFirstCameraCommand + static_cast<UINT>(i),
                  FindCamera(m_menuKeys[i])->Name());
}

} // namespace velmora::cameras
