// One event of a dial-up/VPN connection and the process-wide log of events per connection.
#pragma once

#include "platform/base/String.h"
#include "platform/ras/Ras.h"
#include "velmora/KernelWrappers.h"

#include <list>

// The display name of a RAS connection state; empty for a value the system does not define.
CString RasStateName(DWORD state);

struct RasStateRecord {
  // Fills both texts: the RAS text for an error of 600 or more, the system's text for another
  // non-zero error, nothing for 0.
  RasStateRecord(UINT message = WM_RASDIALEVENT, RASCONNSTATE state = RASCS_Disconnected, DWORD error = 0,
                 DWORD extendedError = 0);

  UINT message;
  RASCONNSTATE state;
  DWORD error;
  DWORD extendedError;
  CString stateName;
  CString errorText;
};

using RasStateRecords = std::list<RasStateRecord>;

// The state log: records per connection handle, under one process-wide lock (which also
// guards every monitor's state).
namespace RasStateLog {
qelv_util::CriticalSectionWrapper& Lock();
void Append(HRASCONN connection, const RasStateRecord& record);
RasStateRecords Copy(HRASCONN connection);
void Erase(HRASCONN connection);
} // namespace RasStateLog
