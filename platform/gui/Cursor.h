// Cursors: the system cursors and the hook that finds a module's own cursors.
#pragma once

#include "platform/gui/WinUser.h"

#include <functional>

namespace platform::gui {

// The IDC_* number of a system cursor handle, or 0 for another cursor.
int SystemCursorId(HCURSOR cursor);
// Installed by the resource layer: finds a named cursor of a module.
void SetCursorResourceLoader(std::function<HCURSOR(HINSTANCE, LPCWSTR)> loader);

} // namespace platform::gui
