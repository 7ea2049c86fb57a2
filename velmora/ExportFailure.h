// The messages of an export whose file could not be written and of an import whose file could
// not be read.
#pragma once

#include "platform/base/String.h"

namespace velmora {

// Tells the user that `path` was not written, with its file type ("RD3") and the writer's error
// code, in the way a failed save of the project is told.
void SayExportFailed(const CString& path, const wchar_t* type, int code);

// Tells the user that `path` was not read, with its file type ("TN3") and the reader's error
// code, in the way a failed export is told.
void SayImportFailed(const CString& path, const wchar_t* type, int code);

} // namespace velmora
