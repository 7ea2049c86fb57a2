#include "platform/com/Com.h"

#include "platform/base/MessageServingWait.h"
#include "platform/base/Sync.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::com {
namespace {

struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

std::wstring Folded(const wchar_t* text)
{
  std::wstring s(text ? text : L"");
  for (wchar_t& c : s)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

// The classes of this process, by identifier and by ProgID.
class ClassTable {
public:
  static ClassTable& Instance()
  {
    static ClassTable table;
    return table;
  }

  void Add(REFCLSID clsid, ClassFactoryFunction create, std::initializer_list<const wchar_t*> progIds)
  {
    std::lock_guard lock(mutex_);
    byId_[clsid] = create;
    for (const wchar_t* id : progIds) {
      progIds_[Folded(id)] = clsid;
      if (!firstProgId_.count(clsid))
        firstProgId_[clsid] = id;
    }
  }
  ClassFactoryFunction Find(REFCLSID clsid)
  {
    std::lock_guard lock(mutex_);
    auto it = byId_.find(clsid);
    return it == byId_.end() ? nullptr : it->second;
  }
  bool FindProgId(const wchar_t* progId, CLSID* clsid)
  {
    std::lock_guard lock(mutex_);
    auto it = progIds_.find(Folded(progId));
    if (it == progIds_.end())
      return false;
    *clsid = it->second;
    return true;
  }
  bool ProgIdOf(REFCLSID clsid, std::wstring* progId)
  {
    std::lock_guard lock(mutex_);
    auto it = firstProgId_.find(clsid);
    if (it == firstProgId_.end())
      return false;
    *progId = it->second;
    return true;
  }

private:
  std::mutex mutex_;
  std::map<GUID, ClassFactoryFunction, GuidLess> byId_;
  std::map<std::wstring, GUID> progIds_;
  std::map<GUID, std::wstring, GuidLess> firstProgId_;
};

// COM start-up count and threading model of the calling thread.
struct ThreadState {
  int count = 0;
  DWORD model = 0;
};
thread_local ThreadState t_state;

} // namespace

void RegisterClass(REFCLSID clsid, ClassFactoryFunction create, std::initializer_list<const wchar_t*> progIds)
{
  ClassTable::Instance().Add(clsid, create, progIds);
}

bool IsThreadInitialized()
{
  return t_state.count > 0;
}

bool SameObject(IUnknown* a, IUnknown* b)
{
  if (a == b)
    return true;
  if (!a || !b)
    return false;
  IUnknown* ua = QueryAs<IUnknown>(a);
  IUnknown* ub = QueryAs<IUnknown>(b);
  bool same = ua == ub;
  if (ua)
    ua->Release();
  if (ub)
    ub->Release();
  return same;
}

} // namespace platform::com

HRESULT CoInitializeEx(void*, DWORD flags)
{
  auto& state = platform::com::t_state;
  DWORD model = flags & COINIT_APARTMENTTHREADED;
  if (state.count > 0 && state.model != model)
    return RPC_E_CHANGED_MODE;
  state.model = model;
  return state.count++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(void* reserved)
{
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize()
{
  auto& state = platform::com::t_state;
  if (state.count > 0)
    --state.count;
}

HRESULT OleInitialize(void* reserved)
{
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}
void OleUninitialize()
{
  CoUninitialize();
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
  if (!object)
    return E_POINTER;
  *object = nullptr;
  if (outer)
    return CLASS_E_NOAGGREGATION;
  platform::com::ClassFactoryFunction create = platform::com::ClassTable::Instance().Find(clsid);
  if (!create)
    return REGDB_E_CLASSNOTREG;
  return create(iid, object);
}

HRESULT CLSIDFromProgID(const wchar_t* progId, CLSID* clsid)
{
  if (!progId || !clsid)
    return E_INVALIDARG;
  if (platform::com::ClassTable::Instance().FindProgId(progId, clsid))
    return S_OK;
  *clsid = CLSID_NULL;
  return CO_E_CLASSSTRING;
}

HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD milliseconds, ULONG count, const HANDLE* handles,
                                 DWORD* index)
{
  if (!handles || !index)
    return E_INVALIDARG;
  *index = 0;
  if (count == 0)
    return RPC_E_NO_SYNC;
  const bool all = (flags & COWAIT_WAITALL) != 0;
  const platform::MessageServingWaitFunction serving =
      (flags & COWAIT_ALERTABLE) ? platform::MessageServingWait() : nullptr;
  // Waiting for every handle while messages are served would take the handles one at a time,
  // which an auto-reset event does not survive; no caller needs it.
  if (all && serving)
    return E_NOTIMPL;
  const DWORD r = serving ? serving(count, handles, milliseconds)
                          : WaitForMultipleObjects(count, handles, all ? TRUE : FALSE, milliseconds);
  if (r == WAIT_TIMEOUT)
    return RPC_S_CALLPENDING;
  if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count) {
    *index = r;
    return S_OK;
  }
  if (r < WAIT_OBJECT_0 + count) {
    *index = r - WAIT_OBJECT_0;
    return S_OK;
  }
  const DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, wchar_t** progId)
{
  if (!progId)
    return E_INVALIDARG;
  std::wstring id;
  if (!platform::com::ClassTable::Instance().ProgIdOf(clsid, &id))
    return REGDB_E_CLASSNOTREG;
  auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((id.size() + 1) * sizeof(wchar_t)));
  if (!out)
    return E_OUTOFMEMORY;
  std::copy(id.begin(), id.end(), out);
  out[id.size()] = 0;
  *progId = out;
  return S_OK;
}

void* CoTaskMemAlloc(SIZE_T bytes)
{
  return std::malloc(bytes ? bytes : 1);
}
void* CoTaskMemRealloc(void* block, SIZE_T bytes)
{
  return std::realloc(block, bytes ? bytes : 1);
}
void CoTaskMemFree(void* block)
{
  std::free(block);
}
