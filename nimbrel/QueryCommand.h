// How the query objects call the site database (unlike the server's own queries): stored-
// procedure commands without a time limit, read through a server-side, forward-only, read-only
// recordset opened asynchronously, with a wait that a cancel from another thread ends.
#pragma once

#include "nimbrel/ThrowHR.h"
#include "platform/base/Handle.h"
#include "platform/db/Ado.h"

#include <atomic>
#include <cstdint>

namespace Nimbrel {

// An unsigned id or flag word as the 32-bit integer parameter it is sent in: the same bits, so
// values at and above 2^31 reach the database instead of failing to convert.
_variant_t Bits32(std::uint32_t value);

// A stored-procedure command on the connection with its return value (named `returnValue`),
// CommandTimeout 0. A failed creation or append throws CThrowHR, a failed call _com_error.
_CommandPtr NewQueryCommand(const wchar_t* procedure, const _ConnectionPtr& connection,
                            const wchar_t* returnValue = L"");
void AddInput(const _CommandPtr& command, const wchar_t* name, DataTypeEnum type, long size,
              const _variant_t& value);
void SetInput(const _CommandPtr& command, const wchar_t* name, const _variant_t& value);

// Runs a command whose rows are not wanted (adCmdStoredProc | adExecuteNoRecords).
void ExecuteNoRecords(const _CommandPtr& command);

// Opens the (created) recordset on the command as a server-side, forward-only, read-only set
// with adCmdStoredProc | adAsyncExecute; it returns while the database works.
void OpenAsync(const _RecordsetPtr& recordset, const _CommandPtr& command);

// Opens the set as OpenAsync does and, while it executes and no cancel is asked for, waits on
// `cancelEvent` one cancel-wait period at a time (serving the thread's messages, as an
// apartment's wait does). E_ABORT when a cancel ended the wait (the caller releases the set),
// else S_FALSE when the set has no row and S_OK when it has one.
long OpenAndWait(const _RecordsetPtr& recordset, const _CommandPtr& command, HANDLE cancelEvent,
                 const std::atomic<bool>& cancelRequested);

// Steps past a row that has been read whole and goes to the caller. A next block that fails to
// arrive ends the set after that row (the failure has ended the set, so the next call finds its
// end) instead of taking the row down with it; false then, so the caller can tell that end from
// the set's own.
bool MovePastDeliveredRow(const _RecordsetPtr& recordset);

// Closes a set that is not closed (an error closing it is let go) and empties the pointer.
void CloseRecordset(_RecordsetPtr& recordset);

// Whether a set exists and is not closed.
inline bool IsOpenSet(const _RecordsetPtr& recordset)
{
  return recordset && recordset->GetState() != adStateClosed;
}

// The HRESULT of a run of database steps: what `steps` returns, or the code of the data layer's
// error or of a failed creation, append or open that ended it.
template <class Steps> long HResultOf(Steps&& steps)
{
  try {
    return steps();
  } catch (const _com_error& e) {
    return e.Error();
  } catch (const CThrowHR& e) {
    return e.hr;
  }
}

// Reads the next record with `next` into a fresh one and hands it to `result` when there is one.
// An error of the data layer gives false with `result` untouched (the failing row stays current,
// so the next call meets the same error).
template <class Record, class Next> bool DeliverNext(Record& result, Next&& next)
{
  try {
    Record work;
    if (!next(work))
      return false;
    result = work;
    return true;
  } catch (const _com_error&) {
    return false;
  }
}

} // namespace Nimbrel
