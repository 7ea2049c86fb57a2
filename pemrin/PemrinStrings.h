// The texts of Pemrin's string table (unit names, month and day names, marks, button texts and
// typefaces), keyed by their string ids from 10000 upward. The English texts are the library's
// own resources (pemrin/resources/Pemrin.rc); a language resource library may replace them.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// The text of a string id of this library, from the first module in the framework's resource
// search order that has it; empty for an id none holds.
CString PemrinString(UINT id);
