#include "platform/com/Com.h"

#include <gtest/gtest.h>

namespace {

struct IGreeter : IUnknown {
  virtual HRESULT raw_Greet(BSTR* text) = 0;

protected:
  ~IGreeter() = default;
};
VELMORA_DECLARE_UUID(IGreeter, "6f1d2c3a-0b1e-4c55-9a77-1d2e3f405162")
_COM_SMARTPTR_TYPEDEF(IGreeter, __uuidof(IGreeter));

struct ICounter : IUnknown {
  virtual int raw_Next() = 0;

protected:
  ~ICounter() = default;
};
VELMORA_DECLARE_UUID(ICounter, "6f1d2c3a-0b1e-4c55-9a77-1d2e3f405163")

int g_destroyed = 0;

class Greeter final : public platform::com::ComObject<Greeter, IGreeter> {
public:
  ~Greeter() override { ++g_destroyed; }
  HRESULT raw_Greet(BSTR* text) override
  {
    *text = SysAllocString(L"hello");
    return S_OK;
  }
};

struct Greeter2;
VELMORA_DECLARE_UUID(Greeter2, "6f1d2c3a-0b1e-4c55-9a77-1d2e3f405164")

HRESULT CreateGreeter(REFIID iid, void** object)
{
  auto* g = new Greeter;
  HRESULT hr = g->QueryInterface(iid, object);
  g->Release();
  return hr;
}

} // namespace

TEST(ComObject, ReleasedObjectIsDestroyedExactlyOnce)
{
  g_destroyed = 0;
  {
    IGreeterPtr p(new Greeter, false);
    IGreeterPtr q = p;
    EXPECT_EQ(static_cast<Greeter*>(p.GetInterfacePtr())->RefCount(), 2u);
    IUnknownPtr unknown(p);
    EXPECT_EQ(static_cast<Greeter*>(p.GetInterfacePtr())->RefCount(), 3u);
    q = nullptr;
    unknown = nullptr;
    EXPECT_EQ(g_destroyed, 0);
  }
  EXPECT_EQ(g_destroyed, 1);
}

TEST(ComObject, QueryForAnInterfaceNotOfferedGivesNull)
{
  g_destroyed = 0;
  {
    IGreeterPtr p(new Greeter, false);
    ICounter* counter = nullptr;
    EXPECT_EQ(p->QueryInterface(__uuidof(ICounter), reinterpret_cast<void**>(&counter)), E_NOINTERFACE);
    EXPECT_EQ(counter, nullptr);
    _com_ptr_t<ICounter> viaPtr(p);
    EXPECT_FALSE(viaPtr);
    CComQIPtr<ICounter> viaQi(p.GetInterfacePtr());
    EXPECT_TRUE(!viaQi);
    EXPECT_TRUE(p == IUnknownPtr(p));
  }
  EXPECT_EQ(g_destroyed, 1);
}

TEST(ComPtr, NullPointerAccessThrowsInsteadOfCrashing)
{
  IGreeterPtr empty;
  try {
    BSTR b = nullptr;
    empty->raw_Greet(&b);
    FAIL();
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_POINTER);
  }
  CComPtr<IGreeter> c;
  EXPECT_TRUE(!c);
}

TEST(Com, CreateInstanceFindsRegisteredClassesByIdAndProgId)
{
  g_destroyed = 0;
  platform::com::RegisterClass(__uuidof(Greeter2), &CreateGreeter, {L"Test.Greeter.1"});
  {
    IGreeterPtr byId;
    ASSERT_EQ(byId.CreateInstance(__uuidof(Greeter2)), S_OK);
    CComPtr<IGreeter> byProgId;
    ASSERT_EQ(byProgId.CoCreateInstance(L"test.greeter.1"), S_OK);
    BSTR b = nullptr;
    byProgId->raw_Greet(&b);
    EXPECT_EQ(std::wstring(b), L"hello");
    SysFreeString(b);
  }
  EXPECT_EQ(g_destroyed, 2);
  IGreeterPtr none;
  EXPECT_EQ(none.CreateInstance(L"No.Such.Class"), CO_E_CLASSSTRING);
  EXPECT_EQ(none.CreateInstance(__uuidof(ICounter)), REGDB_E_CLASSNOTREG);
  EXPECT_THROW(IGreeterPtr(__uuidof(ICounter)), _com_error);
}

TEST(Com, InitializeCountsPerThreadAndRefusesAModelChange)
{
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();
  CoUninitialize();
  EXPECT_FALSE(platform::com::IsThreadInitialized());
}

TEST(Guid, TextFormRoundTrips)
{
  constexpr GUID g = platform::com::ParseGuid("079aa557-4a18-424a-8eee-e39f0a8d41b9");
  EXPECT_EQ(g.Data1, 0x079aa557u);
  EXPECT_EQ(g.Data4[7], 0xb9);
  wchar_t text[39];
  ASSERT_EQ(StringFromGUID2(g, text, 39), 39);
  EXPECT_EQ(std::wstring(text), L"{079AA557-4A18-424A-8EEE-E39F0A8D41B9}");
  CLSID back;
  ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
  EXPECT_EQ(back, g);
  EXPECT_EQ(CLSIDFromString(L"{079AA557-4A18-424A-8EEE}", &back), CO_E_CLASSSTRING);
}
