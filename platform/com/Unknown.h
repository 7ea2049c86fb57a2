// IUnknown and IDispatch, and `platform::com::ComObject`, the reference-counting base the layer's
// own component objects derive from.
#pragma once

#include "platform/com/ComError.h"
#include "platform/com/Guid.h"

#include <atomic>
#include <type_traits>

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  // Typed form: `p->QueryInterface(&q)` with q an `IFoo*`.
  template <class Q> HRESULT QueryInterface(Q** object)
  {
    return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(object));
  }

protected:
  ~IUnknown() = default;
};
VELMORA_DECLARE_UUID(IUnknown, "00000000-0000-0000-c000-000000000046")
using LPUNKNOWN = IUnknown*;

// Automation (late binding): a caller looks members up by name (GetIDsOfNames gives their
// DISPIDs) and calls them by DISPID through Invoke, as a method, a property read or a property
// write. Arguments travel in DISPPARAMS in reverse order (rgvarg[0] is the last argument); the
// value of a property write is the one named argument, DISPID_PROPERTYPUT. The defaults answer
// E_NOTIMPL, so an object called only through its own interface needs none of this; objects that
// answer by name derive from platform::com::AutomationObject (Dispatch.h).

// The results of late-bound calls (defined here unless the base layer's error header has them).
#ifndef DISP_E_UNKNOWNINTERFACE
#define DISP_E_UNKNOWNINTERFACE (static_cast<HRESULT>(0x80020001u))
#endif
#ifndef DISP_E_PARAMNOTFOUND
#define DISP_E_PARAMNOTFOUND (static_cast<HRESULT>(0x80020004u))
#endif
#ifndef DISP_E_UNKNOWNNAME
#define DISP_E_UNKNOWNNAME (static_cast<HRESULT>(0x80020006u))
#endif
#ifndef DISP_E_NONAMEDARGS
#define DISP_E_NONAMEDARGS (static_cast<HRESULT>(0x80020007u))
#endif
#ifndef DISP_E_EXCEPTION
#define DISP_E_EXCEPTION (static_cast<HRESULT>(0x80020009u))
#endif
#ifndef DISP_E_BADPARAMCOUNT
#define DISP_E_BADPARAMCOUNT (static_cast<HRESULT>(0x8002000Eu))
#endif
#ifndef DISP_E_PARAMNOTOPTIONAL
#define DISP_E_PARAMNOTOPTIONAL (static_cast<HRESULT>(0x8002000Fu))
#endif

struct VARIANT;
struct ITypeInfo;
using DISPID = LONG;
using MEMBERID = DISPID;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct DISPPARAMS {
  VARIANT* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// What a member that failed with DISP_E_EXCEPTION tells its caller. The strings belong to the
// caller, who frees them (SysFreeString).
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  wchar_t* bstrSource;
  wchar_t* bstrDescription;
  wchar_t* bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  HRESULT scode;
};
using LPEXCEPINFO = EXCEPINFO*;

// Automation base interface.
struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count)
  {
    if (count)
      *count = 0;
    return S_OK;
  }
  // No type information is offered.
  virtual HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info)
  {
    if (info)
      *info = nullptr;
    return E_NOTIMPL;
  }
  // names[0] is the member, names[1..] its argument names; ids receives one DISPID a name.
  virtual HRESULT GetIDsOfNames(REFIID, wchar_t** names, UINT count, LCID, DISPID* ids)
  {
    for (UINT i = 0; ids && names && i < count; ++i)
      ids[i] = DISPID_UNKNOWN;
    return E_NOTIMPL;
  }
  virtual HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
  {
    return E_NOTIMPL;
  }

protected:
  ~IDispatch() = default;
};
VELMORA_DECLARE_UUID(IDispatch, "00020400-0000-0000-c000-000000000046")
using LPDISPATCH = IDispatch*;

namespace platform::com {

// Implements IUnknown for a class that derives from the interface `Base`. QueryInterface answers
// IUnknown, `Base` and each of `Also...` (interfaces `Base` derives from, such as IDispatch or
// IXMLDOMNode); a derived class answers further interfaces by hiding `QueryOtherInterface`
// (which then AddRefs what it hands out). The object starts with a reference count of 1 and
// deletes itself when the count reaches 0, exactly once.
//
//   class CMyObject final : public platform::com::ComObject<CMyObject, IFoo, IDispatch> { ... };
//   IFoo* p = new CMyObject;   // count 1, owned by p
template <class Derived, class Base, class... Also> class ComObject : public Base {
public:
  HRESULT QueryInterface(REFIID iid, void** object) override
  {
    if (!object)
      return E_POINTER;
    *object = nullptr;
    Derived* self = static_cast<Derived*>(this);
    if (iid == __uuidof(IUnknown))
      *object = static_cast<IUnknown*>(static_cast<Base*>(self));
    else if (iid == __uuidof(Base))
      *object = static_cast<Base*>(self);
    else
      static_cast<void>((TryInterface<Also>(iid, object) || ... || false));
    if (!*object)
      return self->QueryOtherInterface(iid, object);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override
  {
    ULONG left = --refs_;
    if (left == 0)
      delete static_cast<Derived*>(this);
    return left;
  }
  ULONG RefCount() const { return refs_; }

  HRESULT QueryOtherInterface(REFIID, void**) { return E_NOINTERFACE; }

protected:
  ComObject() = default;
  virtual ~ComObject() = default;

private:
  template <class I> bool TryInterface(REFIID iid, void** object)
  {
    if (iid != __uuidof(I))
      return false;
    *object = static_cast<I*>(static_cast<Derived*>(this));
    return true;
  }

  std::atomic<ULONG> refs_{1};
};

} // namespace platform::com
