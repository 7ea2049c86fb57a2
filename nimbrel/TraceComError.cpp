#include "nimbrel/TraceComError.h"

#include "platform/com/Bstr.h"

#include <cstdio>
#include <mutex>

namespace Nimbrel {

namespace {
std::mutex g_sinkMutex;
TraceSink& Sink()
{
  static TraceSink sink;
  return sink;
}
} // namespace

std::wstring ComErrorText(HRESULT hr)
{
  const _com_error error(hr);
  if (const WORD code = error.WCode(); code != 0) {
    wchar_t text[64];
    std::swprintf(text, 64, L"IDispatch error #%d", static_cast<int>(code));
    return text;
  }
  // The system's message; a code without one reads "Unknown error 0x...".
  return error.ErrorMessage();
}

void TraceComError(const wchar_t* where, const _com_error& error)
{
  TraceSink sink;
  {
    std::lock_guard lock(g_sinkMutex);
    sink = Sink();
  }
  if (!sink)
    return;
  // The description is held for the call: its text lives in the _bstr_t.
  const _bstr_t description = error.Description();
  const wchar_t* text = static_cast<const wchar_t*>(description);
  sink(where ? where : L"", error.Error(), ComErrorText(error.Error()), text ? text : L"");
}

TraceSink SetTraceSink(TraceSink sink)
{
  std::lock_guard lock(g_sinkMutex);
  TraceSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

} // namespace Nimbrel
