// The library's entry point and the one text conversion of the library.
//
// Pemrin is an extension library of the framework: on load its entry point initialises the
// extension module and joins the library's resources and run-time classes to the program's
// resource and class chain, so that dialogs, strings and dynamic creation anywhere in the suite
// find them; on unload it ends the module.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// DLL_PROCESS_ATTACH: FALSE when the extension module cannot be initialised (the library is then
// not loaded). Every other reason: TRUE.
BOOL PemrinEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Whether the library is joined to the framework (between a successful attach and the detach).
bool PemrinLibraryAttached();

// The UTF-8 form of a wide text; empty for a null or empty text, or when the conversion fails.
CStringA WideToUtf8(LPCWSTR text);
