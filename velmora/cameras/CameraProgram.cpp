/*
 * Connects the program's events to the one CameraViewManager instance. StartCameraViews gives it
 * the window factory, the failure messages and the login; the site's camera list then enables it,
 * and a changed connection clears and disables it until the next list. After each reset or refresh
 * the cameras now held are reported to the site log. Menu filling and camera commands are passed
 * straight on.
 */
#include "velmora/cameras/CameraProgram.h"

#include "platform/mfc/Afx.h"
#include "velmora/SiteReport.h"
#include "velmora/StringManager.h"
#include "velmora/cameras/CameraViewDlg.h"
#include "velmora/cameras/CameraViewManager.h"
#include "velmora/resources/CameraWindowResource.h"
#include "velmora/resources/VelmoraResource.h"

namespace velmora::cameras {

namespace {

void TellOpenFailure(CameraViewManager::OpenFailure failure, const CameraConnection& camera)
{
  if (failure == CameraViewManager::OpenFailure::NoWindow) {
    AfxMessageBox(ResourceString(IDS_CAMERA_WINDOW_FAILED));
    return;
  }
  CString text;
  // Format takes variable arguments, so the strings are cast to plain pointers to match the text's
  // placeholders.
  text.Format(ResourceString(IDS_CAMERA_CONNECT_FAILED), static_cast<LPCWSTR>(camera.Name()),
              static_cast<LPCWSTR>(camera.AddressText()), camera.Port());
  AfxMessageBox(text);
}

// Tells the site log the cameras the manager now offers (a line only when they changed).
void TellCameras(const CameraViewManager& manager)
{
  // The names are copied into a map of their own, so the report does not depend on the records.
  std::map<std::uint32_t, CString> named;
  for (const auto& [key, camera] : manager.Cameras())
    named.emplace(key, camera->Name());
  site_report::Cameras(named);
}

} // namespace

void StartCameraViews(const CameraLogin& login)
{
  CameraViewManager& manager = CameraViewManager::Instance();
  // Made empty and disabled: nothing is shown before the site's first camera list.
  manager.IsEmpty();
  manager.SetViewFactory(CameraWindowFactory(manager));
  manager.SetFailureSink(&TellOpenFailure);
  manager.SetLogin(login);
}

void EndCameraViews()
{
  CameraViewManager::Instance().Clear();
}

void ResetCameraViews()
{
  CameraViewManager& manager = CameraViewManager::Instance();
  // Cleared before the report, so the site log is told of an empty camera list.
  manager.Clear();
  manager.SetEnabled(false);
  TellCameras(manager);
}

void OnSiteCameraList()
{
  CameraViewManager& manager = CameraViewManager::Instance();
  // Enabled first, because a refresh does nothing while the manager still waits for the site's
  // first list.
  manager.SetEnabled(true);
  manager.RefreshCameras();
  TellCameras(manager);
}

void RefreshSiteCameras()
{
  CameraViewManager& manager = CameraViewManager::Instance();
  manager.RefreshCameras();
  TellCameras(manager);
}

bool FillSiteCamerasMenu(CMenu* popup)
{
  if (!popup)
    return false;
  const CString cameras = ResourceString(IDS_SITE_CAMERAS);
  // The item is found by its text, so its position in the menu may change, but its caption must
  // equal the IDS_SITE_CAMERAS string exactly. An item with that text but no pop-up is passed
  // over.
  for (int i = 0; i < static_cast<int>(popup->GetMenuItemCount()); ++i) {
    CString text;
    popup->GetMenuString(i, text, MF_BYPOSITION);
    CMenu* sub = popup->GetSubMenu(i);
    if (sub && text == cameras) {
      CameraViewManager::Instance().BuildCameraMenu(sub->GetSafeHmenu(),
                                                    ResourceString(IDS_CAMERA_NONE_AVAILABLE));
      return true;
    }
  }
  return false;
}

bool ShowCameraCommand(UINT command, HWND parent)
{
  return CameraViewManager::Instance().ShowCameraFromMenu(command, parent);
}

} // namespace velmora::cameras
