// The English texts of Pemrin's string table (unit names, month and day names, marks and other
// texts the library shows), keyed by their string ids from 10000 upward.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// The text of a string id of this library: the loaded string table's text when one provides it,
// else the English text; empty for an id neither holds.
CString PemrinString(UINT id);
