// COM smart pointers: `_com_ptr_t<I>` (the `IFooPtr` typedefs of `_COM_SMARTPTR_TYPEDEF`, whose
// `->` throws `_com_error(E_POINTER)` on a null pointer), `CComPtr<I>` and `CComQIPtr<I>`.
//
// Null: NULL, 0 and nullptr all convert to the interface pointer, so `IFooPtr p = NULL;`,
// `f(NULL)` for an `IFooPtr` parameter and `p == NULL` work as written.
//
// Both hold one reference: constructing from a raw pointer AddRefs it, the destructor Releases
// it. Constructing or assigning from a pointer of another interface type queries for `I`
// (QueryInterface), and yields null when the object does not offer it.
#pragma once

#include "platform/com/ComError.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

// Class contexts of CoCreateInstance (all accepted alike: every class is in-process here).
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// Class identifier of a registered ProgID ("Msxml2.DOMDocument.6.0"); case-blind.
HRESULT CLSIDFromProgID(const wchar_t* progId, CLSID* clsid);

namespace platform::com {

// Queries `from` for interface I; null when `from` is null or does not offer I.
template <class I> I* QueryAs(IUnknown* from)
{
  if (!from)
    return nullptr;
  void* p = nullptr;
  if (FAILED(from->QueryInterface(__uuidof(I), &p)))
    return nullptr;
  return static_cast<I*>(p);
}

// True when both pointers are the same object (compared by their IUnknown identity).
bool SameObject(IUnknown* a, IUnknown* b);

} // namespace platform::com

template <class I> class _com_ptr_t {
public:
  using Interface = I;

  _com_ptr_t() noexcept = default;
  _com_ptr_t(I* p) noexcept : p_(p)
  {
    if (p_)
      p_->AddRef();
  }
  _com_ptr_t(I* p, bool addRef) noexcept : p_(p)
  {
    if (p_ && addRef)
      p_->AddRef();
  }
  _com_ptr_t(const _com_ptr_t& other) noexcept : _com_ptr_t(other.p_) {}
  _com_ptr_t(_com_ptr_t&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class J>
  requires(!std::is_same_v<J, I>) _com_ptr_t(const _com_ptr_t<J>& other) : p_(Cast(other.GetInterfacePtr()))
  {
  }
  // A pointer to another interface: queried for I.
  template <class J>
  requires(!std::is_same_v<J, I> && std::is_base_of_v<IUnknown, J>) _com_ptr_t(J* other) : p_(Cast(other)) {}
  _com_ptr_t(const _variant_t& value) { FromVariant(value); }
  // Creates an instance of a class (throws `_com_error` when that fails).
  explicit _com_ptr_t(const CLSID& clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
  {
    _com_util_check(CreateInstance(clsid, outer, context));
  }
  explicit _com_ptr_t(const wchar_t* progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
  {
    _com_util_check(CreateInstance(progId, outer, context));
  }
  ~_com_ptr_t() { Reset(); }

  _com_ptr_t& operator=(const _com_ptr_t& other)
  {
    Assign(other.p_);
    return *this;
  }
  _com_ptr_t& operator=(_com_ptr_t&& other) noexcept
  {
    if (this != std::addressof(other)) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  _com_ptr_t& operator=(I* p)
  {
    Assign(p);
    return *this;
  }
  template <class J>
  requires(!std::is_same_v<J, I>) _com_ptr_t& operator=(const _com_ptr_t<J>& other)
  {
    I* p = Cast(other.GetInterfacePtr());
    Reset();
    p_ = p;
    return *this;
  }
  template <class J>
  requires(!std::is_same_v<J, I> && std::is_base_of_v<IUnknown, J>) _com_ptr_t& operator=(J* other)
  {
    I* p = Cast(other);
    Reset();
    p_ = p;
    return *this;
  }
  _com_ptr_t& operator=(const _variant_t& value)
  {
    Reset();
    FromVariant(value);
    return *this;
  }

  HRESULT CreateInstance(const CLSID& clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
  {
    Reset();
    void* p = nullptr;
    HRESULT hr = CoCreateInstance(clsid, outer, context, __uuidof(I), &p);
    p_ = static_cast<I*>(p);
    return hr;
  }
  HRESULT CreateInstance(const wchar_t* progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
  {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) {
      Reset();
      return hr;
    }
    return CreateInstance(clsid, outer, context);
  }

  void Attach(I* p) noexcept
  {
    Reset();
    p_ = p;
  }
  void Attach(I* p, bool addRef) noexcept
  {
    if (p && addRef)
      p->AddRef();
    Attach(p);
  }
  I* Detach() noexcept { return std::exchange(p_, nullptr); }
  void AddRef()
  {
    if (!p_)
      _com_issue_error(E_POINTER);
    p_->AddRef();
  }
  void Release()
  {
    if (!p_)
      _com_issue_error(E_POINTER);
    std::exchange(p_, nullptr)->Release();
  }
  I* GetInterfacePtr() const noexcept { return p_; }
  I*& GetInterfacePtr() noexcept { return p_; }
  template <class Q> HRESULT QueryInterface(REFIID iid, Q*& out) const
  {
    if (!p_)
      return E_POINTER;
    return p_->QueryInterface(iid, reinterpret_cast<void**>(&out));
  }
  template <class Q> HRESULT QueryInterface(REFIID iid, Q** out) const
  {
    if (!p_)
      return E_POINTER;
    return p_->QueryInterface(iid, reinterpret_cast<void**>(out));
  }

  I* operator->() const
  {
    if (!p_)
      _com_issue_error(E_POINTER);
    return p_;
  }
  I& operator*() const
  {
    if (!p_)
      _com_issue_error(E_POINTER);
    return *p_;
  }
  operator I*() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool operator!() const noexcept { return p_ == nullptr; }
  // Releases the held pointer and returns the address for an out parameter.
  I** operator&() noexcept
  {
    Reset();
    return &p_;
  }

  template <class J> bool operator==(const _com_ptr_t<J>& other) const
  {
    return platform::com::SameObject(p_, other.GetInterfacePtr());
  }
  template <class J>
  requires std::is_base_of_v<IUnknown, J>
  bool operator==(J* other) const { return platform::com::SameObject(p_, other); }
  // Also the comparison with NULL, 0 and nullptr (all convert to I* only).
  bool operator==(I* other) const { return platform::com::SameObject(p_, other); }

private:
  template <class J> static I* Cast(J* other)
  {
    if constexpr (std::is_base_of_v<I, J>) {
      if (other)
        static_cast<I*>(other)->AddRef();
      return other;
    } else {
      return platform::com::QueryAs<I>(other);
    }
  }
  void FromVariant(const _variant_t& value)
  {
    if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) {
      p_ = platform::com::QueryAs<I>(value.punkVal);
      return;
    }
    _variant_t tmp;
    _com_util_check(VariantChangeType(&tmp, &value, 0, VT_UNKNOWN));
    p_ = platform::com::QueryAs<I>(tmp.punkVal);
  }
  void Assign(I* p)
  {
    if (p)
      p->AddRef();
    Reset();
    p_ = p;
  }
  void Reset() noexcept
  {
    if (p_)
      std::exchange(p_, nullptr)->Release();
  }

  I* p_ = nullptr;
};

// `_COM_SMARTPTR_TYPEDEF(IFoo, __uuidof(IFoo))` declares `IFooPtr`. The identifier comes from
// the interface's own declaration, so the second argument is only for the familiar spelling.
#define _COM_SMARTPTR_TYPEDEF(Interface, iid) using Interface##Ptr = ::_com_ptr_t<Interface>

_COM_SMARTPTR_TYPEDEF(IUnknown, __uuidof(IUnknown));
_COM_SMARTPTR_TYPEDEF(IDispatch, __uuidof(IDispatch));

template <class T> class CComPtr {
public:
  T* p = nullptr;

  CComPtr() noexcept = default;
  CComPtr(T* raw) noexcept : p(raw)
  {
    if (p)
      p->AddRef();
  }
  CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  ~CComPtr() { Release(); }

  CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept
  {
    if (this != std::addressof(other)) {
      Release();
      p = std::exchange(other.p, nullptr);
    }
    return *this;
  }
  CComPtr& operator=(T* raw) noexcept
  {
    if (raw)
      raw->AddRef();
    Release();
    p = raw;
    return *this;
  }

  operator T*() const noexcept { return p; }
  T* operator->() const noexcept { return p; }
  T& operator*() const noexcept { return *p; }
  bool operator!() const noexcept { return p == nullptr; }
  // Address for an out parameter; the pointer must be empty.
  T** operator&() noexcept { return &p; }
  bool operator==(T* other) const noexcept { return p == other; }

  void Release() noexcept
  {
    if (p)
      std::exchange(p, nullptr)->Release();
  }
  void Attach(T* raw) noexcept
  {
    Release();
    p = raw;
  }
  T* Detach() noexcept { return std::exchange(p, nullptr); }
  HRESULT CopyTo(T** out) const noexcept
  {
    if (!out)
      return E_POINTER;
    *out = p;
    if (p)
      p->AddRef();
    return S_OK;
  }
  template <class Q> HRESULT QueryInterface(Q** out) const
  {
    if (!p)
      return E_POINTER;
    return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
  }
  bool IsEqualObject(IUnknown* other) const { return platform::com::SameObject(p, other); }
  HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
  {
    Release();
    return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&p));
  }
  HRESULT CoCreateInstance(const wchar_t* progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
  {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    return FAILED(hr) ? hr : CoCreateInstance(clsid, outer, context);
  }
};

template <class T> class CComQIPtr : public CComPtr<T> {
public:
  CComQIPtr() noexcept = default;
  CComQIPtr(T* raw) noexcept : CComPtr<T>(raw) {}
  CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
  template <class J>
  requires(!std::is_same_v<J, T> && std::is_base_of_v<IUnknown, J>) CComQIPtr(J* other)
  {
    this->p = platform::com::QueryAs<T>(other);
  }
  CComQIPtr& operator=(const CComQIPtr& other) noexcept
  {
    CComPtr<T>::operator=(other.p);
    return *this;
  }
  CComQIPtr& operator=(T* raw) noexcept
  {
    CComPtr<T>::operator=(raw);
    return *this;
  }
  template <class J>
  requires(!std::is_same_v<J, T> && std::is_base_of_v<IUnknown, J>) CComQIPtr& operator=(J* other)
  {
    T* q = platform::com::QueryAs<T>(other);
    this->Attach(q);
    return *this;
  }
};
