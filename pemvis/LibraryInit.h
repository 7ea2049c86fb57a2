// The library's entry point.
//
// Pemvis is an extension library of the framework: on load its entry point initialises the
// extension module and joins the library's resources (texts, badges, dialog templates) and
// run-time classes to the program's resource and class chain, so that a resource library of the
// application can replace them and the buttons find pictures other modules carry; on unload it
// ends the module.
#pragma once

#include "platform/base/WinTypes.h"

// DLL_PROCESS_ATTACH: FALSE when the extension module cannot be initialised (the library is then
// not loaded). Every other reason: TRUE.
BOOL PemvisEntryPoint(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Whether the library is joined to the framework (between a successful attach and the detach).
bool PemvisLibraryAttached();
