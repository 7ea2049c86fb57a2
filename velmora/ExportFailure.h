// The message of an export whose file could not be written.
#pragma once

#include "platform/base/String.h"

namespace velmora {

// Tells the user that `path` was not written, with its file type ("RD3") and the writer's error
// code, in the way a failed save of the project is told.
void SayExportFailed(const CString& path, const wchar_t* type, int code);

} // namespace velmora
