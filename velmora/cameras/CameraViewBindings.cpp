// The camera manager's tie to the program's site client: its camera list.
#include "velmora/cameras/CameraViewManager.h"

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

} // namespace velmora::cameras
