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

// Automation base interface. The layer's objects are called through their own interfaces only,
// so late binding is not offered: the one method kept, GetTypeInfoCount, reports no type
// information.
struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count)
  {
    if (count)
      *count = 0;
    return S_OK;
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
