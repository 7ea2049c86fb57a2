#include "nimbrel/QueryCommand.h"

#include "nimbrel/TarvelloServerImpl.h"
#include "nimbrel/ThrowHR.h"

namespace Nimbrel {

namespace {

// Open options: a stored procedure whose rows are not wanted, or one opened asynchronously.
constexpr LONG kNoRecords = adCmdStoredProc | static_cast<LONG>(adExecuteNoRecords);
constexpr LONG kAsync = adCmdStoredProc | static_cast<LONG>(adAsyncExecute);

} // namespace

_variant_t Bits32(std::uint32_t value)
{
  return _variant_t(static_cast<int>(value));
}

_CommandPtr NewQueryCommand(const wchar_t* procedure, const _ConnectionPtr& connection,
                            const wchar_t* returnValue)
{
  CThrowHR hr;
  _CommandPtr command;
  hr = command.CreateInstance(L"ADODB.Command");
  command->PutCommandType(adCmdStoredProc);
  command->PutCommandText(procedure);
  hr = command->GetParameters()->Append(
      command->CreateParameter(returnValue, adInteger, adParamReturnValue, 4, _variant_t(0)));
  command->PutRefActiveConnection(connection);
  command->PutCommandTimeout(0);
  return command;
}

void AddInput(const _CommandPtr& command, const wchar_t* name, DataTypeEnum type, long size,
              const _variant_t& value)
{
  CThrowHR hr;
  hr = command->GetParameters()->Append(command->CreateParameter(name, type, adParamInput, size, value));
}

void SetInput(const _CommandPtr& command, const wchar_t* name, const _variant_t& value)
{
  command->GetParameters()->GetItem(_variant_t(name))->PutValue(value);
}

// The data layer has no Command.Execute: the command is opened as a recordset's source and
// whatever it returned is closed at once.
void ExecuteNoRecords(const _CommandPtr& command)
{
  CThrowHR hr;
  _RecordsetPtr rs;
  hr = rs.CreateInstance(L"ADODB.Recordset");
  hr = rs->Open(_variant_t(command), vtMissing, adOpenForwardOnly, adLockReadOnly,
                kNoRecords);
  if (rs->GetState() != adStateClosed)
    rs->Close();
}

void OpenAsync(const _RecordsetPtr& recordset, const _CommandPtr& command)
{
  CThrowHR hr;
  recordset->PutCursorLocation(adUseServer);
  hr = recordset->Open(_variant_t(command), vtMissing, adOpenForwardOnly, adLockReadOnly,
                       kAsync);
}

long OpenAndWait(const _RecordsetPtr& recordset, const _CommandPtr& command, HANDLE cancelEvent,
                 const std::atomic<bool>& cancelRequested)
{
  OpenAsync(recordset, command);
  const auto wait = static_cast<DWORD>(Timeouts().cancelWait.count());
  while (recordset->GetState() == adStateExecuting && !cancelRequested) {
    DWORD index = 0;
    CoWaitForMultipleHandles(COWAIT_ALERTABLE, wait, 1, &cancelEvent, &index);
  }
  if (cancelRequested)
    return E_ABORT;
  return recordset->GetadoEOF() ? S_FALSE : S_OK;
}

bool MovePastDeliveredRow(const _RecordsetPtr& recordset)
{
  try {
    recordset->MoveNext();
    return true;
  } catch (const _com_error&) {
    // The set has ended; the row read stands.
    return false;
  }
}

void CloseRecordset(_RecordsetPtr& recordset)
{
  try {
    if (recordset && recordset->GetState() != adStateClosed)
      recordset->Close();
  } catch (const _com_error&) {
    // A set that cannot be closed is let go all the same.
  }
  recordset = _RecordsetPtr();
}

} // namespace Nimbrel
