// The remembered file of a design-file object: the value "Last used" under
// HKEY_LOCAL_MACHINE\<key>, REG_BINARY of 522 bytes holding the path as UTF-16 (at most 260
// units) with its terminator and zero fill.
#pragma once

#include "platform/base/String.h"

namespace designfile {

// The remembered path, or the empty text when the key or value is missing. The key is created
// when it is missing.
CString ReadLastUsed(const CString& key);

// How a path longer than the value's 260 units is remembered.
enum class LongPath { Forget, Cut };

// Writes the path when the key exists and opens for setting values (it is not created here).
void WriteLastUsed(const CString& key, const CString& path, LongPath longPath);

} // namespace designfile
