// How the server's own queries call the site database and read what comes back: a command with
// the procedure (or the one text query), a return-value parameter and typed inputs in their
// order, a client-side static recordset, each column looked up once and each row handed on.
#pragma once

#include "platform/db/Ado.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Nimbrel {

struct cInput {
  const wchar_t* name;
  DataTypeEnum type;
  long size;
  _variant_t value;
};

struct cProcedure {
  const wchar_t* text;
  CommandTypeEnum type = adCmdStoredProc;
  // The return value comes first in every call but the text query's.
  bool returnValue = true;
  std::vector<cInput> inputs;
  // By name (a text variant) or by position (an integer variant); looked up once, only when
  // the result has rows.
  std::vector<_variant_t> columns;
};

// Runs the call over `connection` and hands every row's looked-up columns to `row`, in the order
// of the result set. True when the call ran to its end; an error from the data layer (a missing
// procedure or column, a value that does not convert, one that `row` refuses by throwing
// _com_error) goes to the trace hook with `trace` and gives false, keeping what `row` took
// before. A failure to create the recordset or the command throws CThrowHR out of the call.
bool RunProcedure(const _ConnectionPtr& connection, std::uint32_t commandTimeout, const wchar_t* trace,
                  const cProcedure& procedure, const std::function<void(const std::vector<FieldPtr>&)>& row);

// A column's value as the queries read them: a 32-bit signed integer, or a text. Both throw
// _com_error when the value does not convert (a database NULL among them).
std::int32_t IntegerOf(const FieldPtr& field);
std::wstring TextOf(const FieldPtr& field);

// A database NULL, as a parameter value.
_variant_t NullValue();
// A date parameter from UTC seconds; a database NULL for 0 (no limit).
_variant_t DateOrNull(std::int64_t seconds);

} // namespace Nimbrel
