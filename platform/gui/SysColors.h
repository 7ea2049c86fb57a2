// Changing the system colours: GetSysColor and the GetSysColorBrush brushes take the new
// values, and every top-level window hears of it (WM_SYSCOLORCHANGE) and is redrawn.
#pragma once

#include "platform/gui/GdiTypes.h"

// FALSE (ERROR_INVALID_PARAMETER, nothing changed) when any index is outside the table.
BOOL SetSysColors(int count, const INT* elements, const COLORREF* values);

namespace platform::gui {

// Sets one entry of the colour table and its brush; false for an unknown index.
bool SetSysColorValue(int index, COLORREF color);

} // namespace platform::gui
