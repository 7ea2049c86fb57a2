// Stored machine objects: the site database keeps each machine configuration as the bytes of a
// machine file. These turn such bytes into a live virtual machine of the machine model, and list
// a machine's points of interest. A stored object is outside input: bytes that are not a whole
// machine file give no machine.
#pragma once

#include "nimbrel/Records.h"

#include <string>
#include <vector>

class CMachine;
class CVirtualMachine;

namespace Nimbrel {

// The machine a stored object describes, or null. The text ends at the first zero byte (so the
// UTF-16 form of a file is no machine file) and is read in the process's ANSI code page; it must
// parse as a machine file that holds a machine. The caller owns the result.
CVirtualMachine* MachineFromStoredObject(const std::string& bytes);

// Appends one point per named point of interest of the machine, in the machine's order: the
// implement it belongs to as `group` (empty for the machine's own points) and its name. Points
// without a name are left out.
void AppendPointsOfInterest(CMachine& machine, std::vector<cPointOfInterest>& points);

} // namespace Nimbrel
