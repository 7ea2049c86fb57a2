// The trace hook every query method calls from its error handler with its class and method
// name. It forms the error's text and description and writes nothing itself; a sink (a debug
// output, or a test) may be installed to receive them. Passwords never reach it: the data layer
// masks them in every description.
#pragma once

#include "platform/com/ComError.h"

#include <functional>
#include <string>

namespace Nimbrel {

// The message of a COM error: the system's message for the code, "IDispatch error #%d" for
// dispatch error codes, or "Unknown error 0x%0lX".
std::wstring ComErrorText(HRESULT hr);

void TraceComError(const wchar_t* where, const _com_error& error);

using TraceSink = std::function<void(const std::wstring& where, HRESULT hr, const std::wstring& text,
                                     const std::wstring& description)>;
// Installs the sink (an empty function removes it); returns the previous one.
TraceSink SetTraceSink(TraceSink sink);

} // namespace Nimbrel
