// What the dialogs that list machine position logs ("ml3" files) read from each: the name the
// log reports of itself, and for the machine logs dialog the machine's name from the embedded
// machine file with the times of the first and last positions.
#pragma once

#include "platform/base/String.h"

#include <cstdint>

struct mlogfile_Listing {
  CString machineName;
  std::uint64_t start = 0;    // the first position's time, ms since 1970-01-01 UTC
  std::uint64_t duration = 0; // whole seconds from the first to the last position
};

// The name of the log by its file information; false when the file does not open as a log.
bool mlogfile_ReadInfoName(const CString& path, CString& name);
// The machine name, start and duration of a log; false unless the log opens, its embedded
// machine file and header read, and its first and last positions read.
bool mlogfile_ReadListing(const CString& path, mlogfile_Listing& listing);
