/*
 * Keeps the open camera windows in a map by camera key, beside the records held by the base class.
 * A list refresh updates records first and then the windows that show them, while a menu command
 * is turned into a key and opens or raises that camera's window. A window must not outlive its
 * record, so closing comes before removal throughout.
 */
#include "velmora/cameras/CameraViewManager.h"

#include <algorithm>
#include <set>

namespace velmora::cameras {

CameraViewManager& CameraViewManager::Instance()
{
  static CameraViewManager manager;
  return manager;
}

CameraViewManager::~CameraViewManager()
{
  // The windows go before the records they show (the program has cleared already).
  m_views.clear();
}

void CameraViewManager::Clear()
{
  for (auto& [key, view] : m_views)
    view->DestroyWindow();
  m_views.clear();
  CameraManager::Clear();
}

void CameraViewManager::RefreshCameras(const std::vector<SiteCamera>& list)
{
  if (!m_enabled)
    return;
  std::set<std::uint32_t> listed;
  for (const SiteCamera& camera : list) {
    listed.insert(camera.key);
    CameraConnection* record = FindCamera(camera.key);
    if (!record) {
      AddOrUpdateCamera(camera.key, camera.clientId, camera.name, camera.address, camera.port);
      continue;
    }
    // Both comparisons are made before the update, because afterwards the record can no longer
    // tell what changed.
    const bool renamed = record->Name() != camera.name;
    const bool moved = record->Address() != camera.address || record->Port() != camera.port;
    const bool updated =
        AddOrUpdateCamera(camera.key, camera.clientId, camera.name, camera.address, camera.port);
    CameraView* view = FindView(camera.key);
    if (!view || !updated)
      continue;
    if (renamed)
      view->SetCaption(record->Name());
    if (moved) {
      view->StopStream();
      view->StartStream();
    }
  }
  // Keys are gathered first so that nothing is removed while the loop walks the records. An empty
  // list, once enabled, closes and removes every camera.
  std::vector<std::uint32_t> gone;
  for (const auto& [key, record] : Cameras())
    if (!listed.count(key))
      gone.push_back(key);
  // A window goes before its record.
  for (std::uint32_t key : gone) {
    CloseCameraView(key);
    RemoveCamera(key);
  }
}

bool CameraViewManager::ShowCameraView(std::uint32_t key, HWND parent)
{
  CameraConnection* camera = FindCamera(key);
  if (!camera)
    return false;
  // An open window is raised without a connection check, even if its camera has stopped answering.
  if (CameraView* open = FindView(key)) {
    open->BringToTop();
    return true;
  }
  if (!camera->CheckConnection()) {
    if (m_failure)
      m_failure(OpenFailure::Unreachable, *camera);
    return false;
  }
  std::unique_ptr<CameraView> view = m_factory ? m_factory(key, parent) : nullptr;
  if (!view) {
    if (m_failure)
      m_failure(OpenFailure::NoWindow, *camera);
    return false;
  }
  view->Show();
  // The map takes ownership only here, so FindView does not find the window while Show runs.
  m_views.emplace(key, std::move(view));
  return true;
}

void CameraViewManager::CloseCameraView(std::uint32_t key)
{
  const auto at = m_views.find(key);
  if (at == m_views.end())
    return;
  // Forgotten first: a window that asks to be closed while it goes finds nothing to close.
  std::unique_ptr<CameraView> view = std::move(at->second);
  m_views.erase(at);
  view->DestroyWindow();
}

CameraView* CameraViewManager::FindView(std::uint32_t key) const
{
  const auto at = m_views.find(key);
  return at == m_views.end() ? nullptr : at->second.get();
}

std::vector<std::uint32_t> CameraViewManager::MenuOrder() const
{
  std::vector<const CameraConnection*> records;
  for (const auto& [key, record] : Cameras())
    records.push_back(record.get());
  // Greater-than gives the descending order, and the stable sort leaves cameras with equal names
  // in record order.
  std::stable_sort(records.begin(), records.end(), [](const CameraConnection* a, const CameraConnection* b) {
    return a->Name().CompareNoCase(b->Name()) > 0;
  });
  std::vector<std::uint32_t> keys;
  for (const CameraConnection* record : records)
    keys.push_back(record->Key());
  return keys;
}

std::uint32_t CameraViewManager::MenuKey(UINT command) const
{
  // The first test keeps the unsigned subtraction from wrapping. With three menu keys, 727 to 729
  // give indexes 0 to 2 and 730 gives kNoCamera.
  if (command < kFirstCameraCommand || command - kFirstCameraCommand >= m_menuKeys.size())
    return kNoCamera;
  return m_menuKeys[command - kFirstCameraCommand];
}

bool CameraViewManager::ShowCameraFromMenu(UINT command, HWND parent)
{
  // The key comes from the menu keys as last made, so a later rename does not shift the commands;
  // a camera removed since then is simply not found.
  const std::uint32_t key = MenuKey(command);
  return key != kNoCamera && ShowCameraView(key, parent);
}

} // namespace velmora::cameras
