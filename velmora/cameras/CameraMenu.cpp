// The camera manager's "Site cameras" popup of the menu bar.
#include "velmora/cameras/CameraViewManager.h"

#include "platform/gui/Menu.h"

namespace velmora::cameras {

void CameraViewManager::BuildCameraMenu(HMENU menu, const CString& noneText)
{
  // Runs from the last item to the first, since removing an item moves the later ones down a
  // position.
  for (int position = ::GetMenuItemCount(menu) - 1; position >= 0; --position)
    ::RemoveMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
  UpdateMenuKeys();
  if (m_menuKeys.empty()) {
    ::AppendMenuW(menu, MF_STRING, kFirstCameraCommand, noneText);
    return;
  }
  // The command id carries the index into m_menuKeys: the third camera gets kFirstCameraCommand +
  // 2, so the keys must keep this order while the menu is in use.
  for (std::size_t i = 0; i < m_menuKeys.size(); ++i)
    ::AppendMenuW(menu, MF_STRING | MF_ENABLED, kFirstCameraCommand + static_cast<UINT>(i),
                  FindCamera(m_menuKeys[i])->Name());
}

} // namespace velmora::cameras
