// Classification of the platform the suite runs on: the device model (a PC or a rugged tablet
// of a recognised model), the operating-system family, the user-interface language code and
// the display scale. Dialogs and controls adapt their sizes and fonts to these.
#pragma once

#include "platform/base/WinTypes.h"

// Device model code: 0 not yet detected, 1 a PC, 21 a recognised rugged tablet; 2 to 20 are the
// field controllers of the handheld build, which detection never yields but
// `_setHandheldVersion` can set.
using Zentha_hh = int;
// Operating-system code (see `_operatingsystem`).
using Zentha_os = int;
// User-interface language code; 15 unless the language selection chose another.
using Zentha_language = int;

inline constexpr Zentha_hh ZENTHA_HH_UNDETECTED = 0;
inline constexpr Zentha_hh ZENTHA_HH_PC = 1;
inline constexpr Zentha_hh ZENTHA_HH_RUGGED_TABLET = 21;
inline constexpr Zentha_language ZENTHA_LANGUAGE_DEFAULT = 15;

// The stored model code; the first call with code 0 runs the firmware detection once.
Zentha_hh _handheldVersion();
// Stores the code and returns true when the current code is 0, 1, 3 or 21 (no detection runs);
// otherwise changes nothing and returns false.
bool _setHandheldVersion(Zentha_hh code);

bool _isWVGADisplay();                   // codes 17, 19
bool _handheldCanHaveInBuildRS1Radio();  // codes 5, 6, 8
bool _handheldCanHaveInBuildModem();     // codes 3, 7, 10, 11, 15, 17 to 21
bool _handheldCanHaveInBuildHalvexRTK(); // code 7
bool _isDefaultFontSize();               // every code but 8 and 9
bool _isNewJettOS();                     // always false

// The operating-system code, detected on the first query that finds a nonzero code:
// 1 the 16/32-bit bridge (platform id 0); 2, 3, 4 the consumer family (platform id 1, minor 0,
// 10, 90); the workstation family (platform id 2): 5 (4.x), 6 (5.0), 7 (5.1, 5.2),
// 9 (6.0), 10 (6.1), 11 (6.2, 6.3), 12 (10.x); 8 the handheld system (never detected); 0 none.
// This desktop reports itself as the newest workstation family, version 10.0.
Zentha_os _operatingsystem();
// Runs the detection and returns 0.
int _operatingsystemversion();

Zentha_language _languageVersion();
void _setLanguageVersion(Zentha_language code);

// Display scale factor: always 1.0 (no scaling).
double _checkForHighResolution();
bool _useHighResolutionButtons();
// Height in pixels that screen layouts reserve for the task bar.
int _taskbarheight();

namespace qelv_util {
// The code for a version record (platform id 0, 1 or 2; major and minor version).
Zentha_os OperatingSystemCode(DWORD platformId, DWORD major, DWORD minor);
} // namespace qelv_util
