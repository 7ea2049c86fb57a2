// What the host's pages and its wizard share: the host library's module (their templates and
// texts) and small readers of their controls.
#pragma once

#include "platform/base/String.h"
#include "platform/gui/WinUser.h"

namespace nimq_ext::pages {

// The module of the host library (its dialogs and string table).
HINSTANCE HostResources();
// A text of the host's string table.
CString HostText(UINT id);
// The text of a control of a window.
CString ItemText(HWND window, int id);

} // namespace nimq_ext::pages
