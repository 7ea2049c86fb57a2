#include "platform/ras/Ras.h"

#include "platform/base/WinError.h"
#include "platform/gui/WinUser.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <unistd.h>

namespace platform::ras {
std::shared_ptr<RasBackEnd> MakeDefaultRasBackEnd();
} // namespace platform::ras

namespace {

using platform::ras::RasBackEnd;
using platform::ras::RasBackEndStatus;

struct Connection {
  std::uint64_t backEndId = 0;
  std::wstring entry;
  RASCONNSTATE lastState = RASCS_OpenPort;
  HWND window = nullptr;
  RASDIALFUNC1 callback = nullptr;
};

struct Layer {
  std::mutex lock;
  std::shared_ptr<RasBackEnd> backEnd;
  std::map<std::uintptr_t, Connection> connections;
  std::uintptr_t nextHandle = 1;

  RasBackEnd& BackEnd()
  {
    if (!backEnd)
      backEnd = platform::ras::MakeDefaultRasBackEnd();
    return *backEnd;
  }
};

Layer& TheLayer()
{
  static Layer layer;
  return layer;
}

HRASCONN ToHandle(std::uintptr_t n)
{
  return reinterpret_cast<HRASCONN>(n);
}

std::uintptr_t FromHandle(HRASCONN h)
{
  return reinterpret_cast<std::uintptr_t>(h);
}

void CopyText(WCHAR* target, std::size_t capacity, const std::wstring& text)
{
  const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::wmemcpy(target, text.data(), n);
  target[n] = 0;
}

std::wstring BoundedText(const WCHAR* text, std::size_t capacity)
{
  std::size_t n = 0;
  while (n < capacity && text[n])
    ++n;
  return std::wstring(text, n);
}

UINT DialEventMessage()
{
  static const UINT message = [] {
    const UINT id = ::RegisterWindowMessageW(L"RasDialEvent");
    return id ? id : WM_RASDIALEVENT;
  }();
  return message;
}

// Delivers one dial event outside the layer's lock.
void SendDialEvent(HRASCONN handle, HWND window, RASDIALFUNC1 callback, RASCONNSTATE state, DWORD error)
{
  if (window)
    ::PostMessageW(window, DialEventMessage(), static_cast<WPARAM>(state), static_cast<LPARAM>(error));
  else if (callback)
    callback(handle, DialEventMessage(), state, error, 0);
}

struct ErrorText {
  DWORD code;
  const wchar_t* text;
};

// Texts of the remote-access errors the layer and its back ends give, and of the common ones
// a user meets.
constexpr ErrorText kErrorTexts[] = {
    {600, L"An operation is pending."},
    {602, L"The port is already open."},
    {603, L"The caller's buffer is too small."},
    {608, L"The device does not exist."},
    {617, L"The connection is already being disconnected."},
    {619, L"A connection to the remote computer could not be established, so the port used for this "
          L"connection was closed."},
    {623, L"The system could not find the phone book entry for this connection."},
    {628, L"The connection was terminated by the remote computer before it could be completed."},
    {629, L"The connection was closed by the remote computer."},
    {631, L"The connection was terminated by the user."},
    {632, L"The structure size is incorrect."},
    {633, L"The modem or other connecting device is already in use or is not configured properly."},
    {651, L"The modem or other connecting device has reported an error."},
    {678, L"The remote computer did not respond."},
    {691, L"Access was denied because the user name and/or password was invalid on the domain."},
    {718, L"The connection timed out waiting for a valid response from the remote computer."},
    {720, L"A connection to the remote computer could not be established. The connection's settings "
          L"may need to be changed."},
    {800, L"Unable to establish the VPN connection. The VPN server may be unreachable, or security "
          L"parameters may not be configured properly for this connection."},
    {868, L"The remote connection was not made because the name of the remote access server did not "
          L"resolve."},
};

} // namespace

namespace platform::ras {

void SetRasBackEnd(std::shared_ptr<RasBackEnd> backEnd)
{
  Layer& layer = TheLayer();
  std::lock_guard guard(layer.lock);
  layer.backEnd = std::move(backEnd);
  layer.connections.clear();
}

namespace {

class EmptyBackEnd final : public RasBackEnd {
public:
  std::vector<RasBackEndEntry> Entries() override { return {}; }
  DWORD Dial(const std::wstring&, const std::wstring&, const std::wstring&, std::uint64_t&) override
  {
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  }
  std::vector<std::pair<std::wstring, std::uint64_t>> ActiveConnections() override { return {}; }
  bool Status(std::uint64_t, RasBackEndStatus&) override { return false; }
  DWORD HangUp(std::uint64_t) override { return ERROR_INVALID_HANDLE_RAS; }
};

// The NetworkManager client when it is on the program path.
std::string FindOnPath(const char* program)
{
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= folders.size()) {
    const std::size_t end = folders.find(':', at);
    std::string folder = folders.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (end == std::string::npos)
      break;
    at = end + 1;
  }
  return {};
}

} // namespace

std::shared_ptr<RasBackEnd> MakeEmptyRasBackEnd()
{
  return std::make_shared<EmptyBackEnd>();
}

std::shared_ptr<RasBackEnd> MakeDefaultRasBackEnd()
{
  const char* choice = std::getenv("VELMORA_RAS");
  if (choice && std::strcmp(choice, "none") == 0)
    return MakeEmptyRasBackEnd();
  const std::string nmcli = FindOnPath("nmcli");
  if (nmcli.empty())
    return MakeEmptyRasBackEnd();
  return MakeNetworkManagerRasBackEnd(nmcli);
}

} // namespace platform::ras

DWORD RasEnumEntriesW(LPCWSTR, LPCWSTR, RASENTRYNAMEW* entries, DWORD* bytes, DWORD* count)
{
  if (!bytes || !count)
    return ERROR_INVALID_PARAMETER;
  if (entries && entries->dwSize != sizeof(RASENTRYNAMEW))
    return ERROR_INVALID_SIZE;
  Layer& layer = TheLayer();
  std::lock_guard guard(layer.lock);
  const auto list = layer.BackEnd().Entries();
  const DWORD needed = static_cast<DWORD>(list.size() * sizeof(RASENTRYNAMEW));
  *count = static_cast<DWORD>(list.size());
  if (!entries || *bytes < needed) {
    *bytes = needed;
    return list.empty() ? 0 : ERROR_BUFFER_TOO_SMALL_RAS;
  }
  *bytes = needed;
  for (std::size_t i = 0; i < list.size(); ++i) {
    RASENTRYNAMEW& entry = entries[i];
    entry.dwSize = sizeof(RASENTRYNAMEW);
    entry.dwFlags = 0;
    entry.szPhonebookPath[0] = 0;
    CopyText(entry.szEntryName, RAS_MaxEntryName + 1, list[i].name);
  }
  return 0;
}

DWORD RasGetEntryDialParamsW(LPCWSTR, RASDIALPARAMSW* params, BOOL* passwordSaved)
{
  if (!params || !passwordSaved)
    return ERROR_INVALID_PARAMETER;
  if (params->dwSize != sizeof(RASDIALPARAMSW))
    return ERROR_INVALID_SIZE;
  const std::wstring name = BoundedText(params->szEntryName, RAS_MaxEntryName + 1);
  Layer& layer = TheLayer();
  std::lock_guard guard(layer.lock);
  for (const auto& entry : layer.BackEnd().Entries()) {
    if (entry.name != name)
      continue;
    CopyText(params->szUserName, UNLEN + 1, entry.userName);
    CopyText(params->szPassword, PWLEN + 1, entry.passwordSaved ? entry.password : std::wstring());
    params->szPhoneNumber[0] = params->szCallbackNumber[0] = params->szDomain[0] = 0;
    *passwordSaved = entry.passwordSaved ? TRUE : FALSE;
    return 0;
  }
  return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
}

DWORD RasDialW(LPVOID, LPCWSTR, RASDIALPARAMSW* params, DWORD notifierType, LPVOID notifier, HRASCONN* connection)
{
  if (!params || !connection)
    return ERROR_INVALID_PARAMETER;
  if (params->dwSize != sizeof(RASDIALPARAMSW))
    return ERROR_INVALID_SIZE;
  *connection = nullptr;
  Connection record;
  record.entry = BoundedText(params->szEntryName, RAS_MaxEntryName + 1);
  if (notifier && notifierType == 0xFFFFFFFFu)
    record.window = static_cast<HWND>(notifier);
  else if (notifier && notifierType == 1)
    record.callback = reinterpret_cast<RASDIALFUNC1>(notifier);
  Layer& layer = TheLayer();
  std::unique_lock guard(layer.lock);
  const DWORD error = layer.BackEnd().Dial(record.entry, BoundedText(params->szUserName, UNLEN + 1),
                                           BoundedText(params->szPassword, PWLEN + 1), record.backEndId);
  if (error != 0)
    return error;
  const std::uintptr_t n = layer.nextHandle++;
  const HWND window = record.window;
  const RASDIALFUNC1 callback = record.callback;
  layer.connections.emplace(n, std::move(record));
  *connection = ToHandle(n);
  guard.unlock();
  SendDialEvent(ToHandle(n), window, callback, RASCS_OpenPort, 0);
  return 0;
}

DWORD RasEnumConnectionsW(RASCONNW* connections, DWORD* bytes, DWORD* count)
{
  if (!bytes || !count)
    return ERROR_INVALID_PARAMETER;
  if (connections && connections->dwSize != sizeof(RASCONNW))
    return ERROR_INVALID_SIZE;
  Layer& layer = TheLayer();
  std::lock_guard guard(layer.lock);
  const auto active = layer.BackEnd().ActiveConnections();
  std::vector<std::uintptr_t> handles;
  for (const auto& [entry, id] : active) {
    std::uintptr_t found = 0;
    for (const auto& [n, c] : layer.connections)
      if (c.backEndId == id)
        found = n;
    if (!found) {
      found = layer.nextHandle++;
      Connection adopted;
      adopted.backEndId = id;
      adopted.entry = entry;
      adopted.lastState = RASCS_Connected;
      layer.connections.emplace(found, std::move(adopted));
    }
    handles.push_back(found);
  }
  const DWORD needed = static_cast<DWORD>(handles.size() * sizeof(RASCONNW));
  *count = static_cast<DWORD>(handles.size());
  if (!connections || *bytes < needed) {
    *bytes = needed;
    return handles.empty() ? 0 : ERROR_BUFFER_TOO_SMALL_RAS;
  }
  *bytes = needed;
  for (std::size_t i = 0; i < handles.size(); ++i) {
    RASCONNW& out = connections[i];
    out = RASCONNW{};
    out.dwSize = sizeof(RASCONNW);
    out.hrasconn = ToHandle(handles[i]);
    CopyText(out.szEntryName, RAS_MaxEntryName + 1, layer.connections[handles[i]].entry);
    CopyText(out.szDeviceType, RAS_MaxDeviceType + 1, L"vpn");
  }
  return 0;
}

DWORD RasGetConnectStatusW(HRASCONN handle, RASCONNSTATUSW* status)
{
  if (!status)
    return ERROR_INVALID_PARAMETER;
  if (status->dwSize != sizeof(RASCONNSTATUSW))
    return ERROR_INVALID_SIZE;
  Layer& layer = TheLayer();
  std::unique_lock guard(layer.lock);
  const auto it = layer.connections.find(FromHandle(handle));
  if (it == layer.connections.end())
    return ERROR_INVALID_HANDLE_RAS;
  RasBackEndStatus now;
  if (!layer.BackEnd().Status(it->second.backEndId, now)) {
    layer.connections.erase(it);
    return ERROR_INVALID_HANDLE_RAS;
  }
  status->rasconnstate = now.state;
  status->dwError = now.error;
  CopyText(status->szDeviceType, RAS_MaxDeviceType + 1, L"vpn");
  status->szDeviceName[0] = status->szPhoneNumber[0] = 0;
  if (now.state == it->second.lastState)
    return 0;
  it->second.lastState = now.state;
  const HWND window = it->second.window;
  const RASDIALFUNC1 callback = it->second.callback;
  guard.unlock();
  SendDialEvent(handle, window, callback, now.state, now.error);
  return 0;
}

DWORD RasHangUpW(HRASCONN handle)
{
  Layer& layer = TheLayer();
  std::lock_guard guard(layer.lock);
  const auto it = layer.connections.find(FromHandle(handle));
  if (it == layer.connections.end())
    return ERROR_INVALID_HANDLE_RAS;
  const DWORD error = layer.BackEnd().HangUp(it->second.backEndId);
  if (error == 0)
    layer.connections.erase(it);
  return error;
}

DWORD RasGetErrorStringW(UINT error, LPWSTR buffer, DWORD size)
{
  if (!buffer || size == 0 || error < 600 || error > 999)
    return ERROR_INVALID_PARAMETER;
  std::wstring text;
  for (const auto& known : kErrorTexts)
    if (known.code == error)
      text = known.text;
  if (text.empty())
    text = L"Remote access error " + std::to_wstring(error) + L".";
  if (text.size() + 1 > size)
    return ERROR_INSUFFICIENT_BUFFER;
  CopyText(buffer, size, text);
  return 0;
}
