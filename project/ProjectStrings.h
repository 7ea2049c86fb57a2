// The texts of the project library's string table (the pickers' fixed items, the dialogs'
// labels, titles and messages) by their string ids.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// The text of string `id` from the resources the framework searches; empty when none holds it.
CString ProjectString(UINT id);
