// Where the program's data lives: the data root and the machine-control data folder, from
// the command-line option "-orvanPath:", else the environment variable "HALVEX", else the
// built-in defaults.
#pragma once

#include "platform/base/String.h"

namespace velmora {

struct DataFolders {
  CString root;
  CString data;
};

// The value of "-orvanPath:" in the raw command line (exact, case-sensitive; the text up to
// the end or the first white space, no quoting), or false when the option is absent.
bool FindOrvanPathOption(const CString& commandLine, CString& value);

// Turns the option's value into a folder ending with a separator. A value with ':' after
// its first character (a drive path) or starting with '/' (a path of this system) is taken
// as it stands; any other value is relative to `exeFolder` (which ends with a separator),
// each leading ".." taking one folder off the executable folder.
CString OrvanPathFromOption(const CString& value, const CString& exeFolder);

// Root and data folder: with the option both are its folder; else with a non-empty
// `halvexVariable` the root is its value and the data folder the value followed by
// "\Orvan"; else the two defaults.
DataFolders ResolveDataFolders(const CString& commandLine, const CString& exeFolder,
                               const CString& halvexVariable, const CString& defaultRoot,
                               const CString& defaultData);

} // namespace velmora
