// The work of the Equipment menu's machine setup commands: the machine setup wizard run on a new
// or an existing machine file, the file written only when the wizard ends with OK or Finish.
#pragma once

#include "platform/base/String.h"

namespace velmora::commands {

// A new machine file named `machineName` (the file's title) set up with the wizard and written at
// `path` when the wizard keeps it. False when nothing was written (cancelled, or the new file or
// its header could not be made, or writing failed).
bool SetUpNewMachine(const CString& path, const CString& machineName);

// The machine file at `path` edited with the wizard (on its first machine) and written back when
// the wizard keeps it. A file that does not read, or has no machine, is left alone. False when
// nothing was written.
bool EditMachineSetup(const CString& path);

} // namespace velmora::commands
