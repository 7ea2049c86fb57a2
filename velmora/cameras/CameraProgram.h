// The program's ties to the camera view manager: made at start-up with the camera window's
// factory, the messages of a window that cannot be opened, and the user's camera login; cleared
// at exit; the "Site cameras" pop-up filled when its menu opens; the camera commands routed.
#pragma once

#include "platform/base/WinTypes.h"
#include "velmora/cameras/CameraConnection.h"

class CMenu;

namespace velmora::cameras {

// Start-up, once the main frame exists: the manager is made (empty and disabled), its windows
// are camera windows, and its cameras use `login`.
void StartCameraViews(const CameraLogin& login);
// Exit: every camera window and record goes, before the site client and the singletons.
void EndCameraViews();
// The site's connection changes: the windows close, the cameras go, the manager waits for the
// site's next camera list.
void ResetCameraViews();
// The site sent its camera list: the manager takes it.
void OnSiteCameraList();
// The site's connection or client list changed: the manager looks at the site's cameras again
// (nothing before the site's first camera list).
void RefreshSiteCameras();
// Fills the "Site cameras" item's pop-up of `popup`, when it has one; true when it did.
bool FillSiteCamerasMenu(CMenu* popup);
// Opens the window of the camera command's camera (ID_CAMERA_COMMAND_FIRST to _LAST of the
// camera window's resource header: a camera listed past the range has its item but no command).
bool ShowCameraCommand(UINT command, HWND parent);

} // namespace velmora::cameras
