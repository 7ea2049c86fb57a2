// The texts of the library's string table, looked up along the application's resource chain (a
// resource library of the application may replace them).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// The text of string `id`; empty for 0 or an id no module holds.
CString PemvisString(UINT id);
