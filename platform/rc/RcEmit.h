// Writing the compiled script as a C++ source file.
//
// The file holds every resource as a byte array and the string table as wide literals, and a
// static initializer that finds the module it is linked into (dladdr of a local symbol,
// through platform::ModuleOfAddress) and registers them with the module table. VERSIONINFO
// becomes the record of the embedded version scheme (platform/base/VersionInfo.h).
#pragma once

#include "platform/rc/RcModel.h"

#include <ostream>

namespace velmora_rc {

// Encodes the script's resources and writes the source; `scriptName` appears in its header.
void EmitSource(const Script& script, const std::string& scriptName, std::ostream& out);

// Writes a make-style dependency file: `target: dep dep ...`.
void EmitDepfile(const std::string& target, const std::vector<std::string>& deps, std::ostream& out);

} // namespace velmora_rc
