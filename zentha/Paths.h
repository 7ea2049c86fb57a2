// The process-wide folders every library of the suite builds its file paths from, set once by
// the main program at start-up: the executable folder, the data root, the machine-control data
// folder (and the inbox inside it, where files received from the site service arrive), and the
// application version text.
//
// Each is a buffer of MAX_PATH wide characters, empty at load; the getters return the buffer
// itself. Setters store at most MAX_PATH - 1 characters (longer texts are cut). They run on the
// main thread before other threads start; the buffers are not locked.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

void _setHalvexRootPath(const wchar_t* path);
// Also sets the inbox to the folder followed by "\Inbox".
void _setHalvexOrvanPath(const wchar_t* path);
void _setHalvexExePath(const wchar_t* path);
// Also writes the text to the debugger output.
void _setHalvexApplicationVersion(const wchar_t* text);

wchar_t* _halvexRootPath();
wchar_t* _halvexOrvanPath();
wchar_t* _halvexTarvelloInboxPath();
wchar_t* _halvexExePath();
wchar_t* _halvexApplicationVersion();

// The folder for temporary files, with its trailing separator.
CString _tempFilePath();
