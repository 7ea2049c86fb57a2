#include "velmora/RasDialDecorator.h"

namespace {

UINT RegisterOrDefault(const wchar_t* name, UINT fallback)
{
  const UINT id = ::RegisterWindowMessageW(name);
  return id ? id : fallback;
}

} // namespace

const UINT WM_RASDIAL_CONNECTING = ::RegisterWindowMessageW(L"RasDialConnecting");
const UINT WM_RASDIAL_CONNECTED = ::RegisterWindowMessageW(L"RasDialConnected");
const UINT WM_RASDIAL_DISCONNECTING = ::RegisterWindowMessageW(L"RasDialDisconnecting");
const UINT WM_RASDIAL_DISCONNECTED = ::RegisterWindowMessageW(L"RasDialDisconnected");
const UINT WM_RASDIAL_EXCEPTION = ::RegisterWindowMessageW(L"RasDialException");
const UINT WM_RASDIAL_EVENT = RegisterOrDefault(L"RasDialEvent", WM_RASDIALEVENT);

namespace ras_records {

DWORD LastError(const RasStateRecords& records)
{
  for (auto it = records.rbegin(); it != records.rend(); ++it)
    if (it->error != 0)
      return it->error;
  return 0;
}

std::vector<CString> ErrorMessages(const RasStateRecords& records)
{
  std::vector<CString> texts;
  DWORD previous = 0;
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->error == 0 || it->error == previous)
      continue;
    texts.push_back(it->errorText);
    previous = it->error;
  }
  return texts;
}

} // namespace ras_records
