/*
 * Runs one database command from start to finish and turns its results into plain values. The
 * caller describes the call in a cProcedure; its inputs become parameters, and the rows come back
 * through a client-side recordset. The columns, looked up once, go to the callback, which can read
 * them with IntegerOf and TextOf, while NullValue and DateOrNull build optional inputs.
 */
#include "nimbrel/ProcedureCall.h"

#include "nimbrel/OleDate.h"
#include "nimbrel/ThrowHR.h"
#include "nimbrel/TraceComError.h"

namespace Nimbrel {

bool RunProcedure(const _ConnectionPtr& connection, std::uint32_t commandTimeout, const wchar_t* trace,
                  const cProcedure& procedure, const std::function<void(const std::vector<FieldPtr>&)>& row)
{
  CThrowHR hr;
  _RecordsetPtr rs;
  _CommandPtr command;
  hr = rs.CreateInstance(L"ADODB.Recordset");
  hr = command.CreateInstance(L"ADODB.Command");
  bool ran = false;
  try {
    command->PutCommandType(procedure.type);
    command->PutCommandText(procedure.text);
    ParametersPtr parameters = command->GetParameters();
    // ADO matches these parameters by position, so the return value has to be appended before any
    // input.
    if (procedure.returnValue)
      hr = parameters->Append(command->CreateParameter(L"", adInteger, adParamReturnValue, 4, _variant_t(0)));
    for (const cInput& input : procedure.inputs)
      hr = parameters->Append(
          command->CreateParameter(input.name, input.type, adParamInput, input.size, input.value));
    command->PutRefActiveConnection(connection);
    command->PutCommandTimeout(static_cast<LONG>(commandTimeout));
    rs->PutCursorLocation(adUseClient);
    hr = rs->Open(_variant_t(command), vtMissing, adOpenStatic, adLockBatchOptimistic, procedure.type);
    // A client-side static set knows its row count; a forward-only server cursor would report -1
    // and its rows would be skipped here.
    if (rs->GetRecordCount() > 0) {
      FieldsPtr fields = rs->GetFields();
      std::vector<FieldPtr> columns;
      for (const _variant_t& column : procedure.columns)
        columns.push_back(fields->GetItem(column));
      hr = rs->MoveFirst();
      while (!rs->GetadoEOF()) {
        // The Field objects follow the current record, so one vector serves the whole loop, and
        // the callback must read its values before MoveNext.
        row(columns);
        hr = rs->MoveNext();
      }
    }
    rs->Close();
    ran = true;
  } catch (const _com_error& e) {
    TraceComError(trace, e);
  }
  // On the way out: a recordset left open by an error is closed and the command lets go of its
  // connection before both objects go.
  try {
    if (rs->GetState() != adStateClosed)
      rs->Close();
    command->PutRefActiveConnection(nullptr);
  } catch (const _com_error& e) {
    TraceComError(trace, e);
  }
  return ran;
}

std::int32_t IntegerOf(const FieldPtr& field)
{
  const _variant_t value = field->GetValue();
  if (value.vt == VT_I4)
    return value.lVal;
  return static_cast<int>(value);
}

std::wstring TextOf(const FieldPtr& field)
{
  // The _bstr_t must outlive chars, which points into it; its length keeps embedded zero
  // characters.
  const _bstr_t text = static_cast<_bstr_t>(field->GetValue());
  const wchar_t* chars = static_cast<const wchar_t*>(text);
  return chars ? std::wstring(chars, text.length()) : std::wstring();
}

_variant_t NullValue()
{
  _variant_t value;
  value.vt = VT_NULL;
  return value;
}

_variant_t DateOrNull(std::int64_t seconds)
{
  return seconds == 0 ? NullValue() : cOleDate(seconds).ToVariant();
}

} // namespace Nimbrel
