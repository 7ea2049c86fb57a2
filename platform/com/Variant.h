// VARIANT and its wrappers `_variant_t` (throws `_com_error` when a conversion fails) and
// `CComVariant` (returns HRESULTs).
//
// Supported types: VT_EMPTY, VT_NULL, VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT,
// VT_UINT, VT_I8, VT_UI8, VT_R4, VT_R8, VT_BOOL, VT_DATE, VT_CY, VT_ERROR, VT_BSTR, VT_UNKNOWN,
// VT_DISPATCH, and one-dimensional SAFEARRAYs of plain values (VT_ARRAY | VT_UI1 for bytes; see
// below), which a variant owns, copies deeply and only converts to their own type.
// Conversions from text use the invariant number format ('.' as decimal point); numbers with a
// fraction round half to even when converted to an integer type, as VariantChangeType does.
// Boolean text is "True"/"False" with VARIANT_ALPHABOOL, else "-1"/"0". Dates convert to and
// from text as "YYYY-MM-DD hh:mm:ss" (time left out when it is midnight).
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

#include <concepts>
#include <cstdint>
#include <type_traits>

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DATE = double;
using SCODE = std::int32_t;

#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

union CY {
  struct {
    ULONG Lo;
    LONG Hi;
  } s;
  LONGLONG int64;
};

// A one-dimensional array of plain values (bytes, integers, reals, booleans, dates, currency,
// error codes): made by SafeArrayCreateVector or SafeArrayCreate, its elements reached between
// SafeArrayAccessData and SafeArrayUnaccessData (or one at a time), freed by SafeArrayDestroy,
// which refuses a locked array. Arrays of strings, variants or interfaces are not made.
struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};
using LPSAFEARRAYBOUND = SAFEARRAYBOUND*;
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};
using LPSAFEARRAY = SAFEARRAY*;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    SAFEARRAY* parray;
    void* byref;
  };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;

// Null when the element type is not a plain value, the bounds do not fit or memory runs out.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// One dimension only (null for any other count).
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds);
// S_OK for null; DISP_E_ARRAYISLOCKED while the array is locked (it is then kept).
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// Locks the array and gives its elements; every access is ended by one unaccess.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
// E_UNEXPECTED when the array is not locked.
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
HRESULT SafeArrayLock(SAFEARRAY* array);
HRESULT SafeArrayUnlock(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
// Dimension 1 only (DISP_E_BADINDEX for another). The upper bound of an empty array is one
// below its lower bound.
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
// One element by its index (DISP_E_BADINDEX outside the bounds).
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
// A new array of the same type, bounds and elements (*copy null for a null array).
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);

void VariantInit(VARIANT* v);
// Frees what the variant owns (string, interface reference, array) and makes it VT_EMPTY;
// DISP_E_ARRAYISLOCKED, leaving the variant as it is, while its array is locked.
HRESULT VariantClear(VARIANT* v);
// Deep copy: the string or array is duplicated, an interface is AddRef'ed. dest is cleared first.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Converts src to type vt into dest (dest may equal src). DISP_E_TYPEMISMATCH when the value has
// no form of that type, DISP_E_OVERFLOW when it does not fit; dest is untouched on failure.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt);

class _variant_t : public VARIANT {
public:
  _variant_t() noexcept { VariantInit(this); }
  _variant_t(const VARIANT& src);
  _variant_t(const VARIANT* src);
  _variant_t(const _variant_t& src);
  _variant_t(_variant_t&& src) noexcept;
  // Takes over src (copy false) or copies it.
  _variant_t(VARIANT& src, bool copy);
  _variant_t(short value, VARTYPE vt = VT_I2);
  _variant_t(int value, VARTYPE vt = VT_I4);
  _variant_t(long value, VARTYPE vt = VT_I4);
  _variant_t(long long value);
  _variant_t(unsigned char value);
  _variant_t(char value);
  _variant_t(unsigned short value);
  _variant_t(unsigned int value, VARTYPE vt = VT_UI4);
  _variant_t(unsigned long value);
  _variant_t(unsigned long long value);
  _variant_t(float value);
  _variant_t(double value, VARTYPE vt = VT_R8);
  _variant_t(bool value);
  _variant_t(const CY& value);
  _variant_t(const _bstr_t& value);
  _variant_t(const wchar_t* value);
  // CString and other classes that convert to wide text: VT_BSTR.
  template <platform::com::WideTextSource S>
  _variant_t(const S& text) : _variant_t(static_cast<const wchar_t*>(text))
  {
  }
  _variant_t(const char* value);
  _variant_t(IUnknown* value, bool addRef = true);
  _variant_t(IDispatch* value, bool addRef = true);
  // A smart pointer (`IFooPtr`, `CComPtr<IFoo>`): VT_DISPATCH or VT_UNKNOWN holding a new reference.
  template <class P>
  requires requires(const P& p)
  {
    {
      p.GetInterfacePtr()
      } -> std::convertible_to<IUnknown*>;
  }
  _variant_t(const P& pointer)
  {
    VariantInit(this);
    auto* raw = pointer.GetInterfacePtr();
    if constexpr (std::is_convertible_v<decltype(raw), IDispatch*>) {
      vt = VT_DISPATCH;
      pdispVal = raw;
    } else {
      vt = VT_UNKNOWN;
      punkVal = raw;
    }
    if (raw)
      raw->AddRef();
  }
  ~_variant_t();

  _variant_t& operator=(const _variant_t& src);
  _variant_t& operator=(_variant_t&& src) noexcept;
  _variant_t& operator=(const VARIANT& src);
  _variant_t& operator=(const _bstr_t& value) { return *this = _variant_t(value); }
  _variant_t& operator=(const wchar_t* value) { return *this = _variant_t(value); }
  _variant_t& operator=(const char* value) { return *this = _variant_t(value); }
  _variant_t& operator=(int value) { return *this = _variant_t(value); }
  _variant_t& operator=(double value) { return *this = _variant_t(value); }
  _variant_t& operator=(bool value) { return *this = _variant_t(value); }

  // Extractors: convert (VariantChangeType) and throw `_com_error` on failure.
  operator short() const;
  operator unsigned short() const;
  operator int() const;
  operator unsigned int() const;
  operator long() const;
  operator unsigned long() const;
  operator long long() const;
  operator unsigned long long() const;
  operator unsigned char() const;
  operator char() const;
  operator float() const;
  operator double() const;
  operator bool() const;
  operator CY() const;
  operator _bstr_t() const;
  // New reference, owned by the caller's smart pointer (AddRef'ed, as the extractors do).
  operator IUnknown*() const;
  operator IDispatch*() const;

  bool operator==(const VARIANT& other) const;
  bool operator!=(const VARIANT& other) const { return !(*this == other); }

  void Clear();
  // Changes the type in place (or from src); throws `_com_error` on failure.
  void ChangeType(VARTYPE vt, const _variant_t* src = nullptr);
  void Attach(VARIANT& src);
  VARIANT Detach();
  VARIANT& GetVARIANT();
  VARIANT* GetAddress();
  void SetString(const char* text);
};

// The "missing optional argument" value (VT_ERROR, DISP_E_PARAMNOTFOUND).
inline const _variant_t vtMissing(static_cast<int>(0x80020004u), VT_ERROR);

class CComVariant : public VARIANT {
public:
  CComVariant() noexcept { VariantInit(this); }
  CComVariant(const VARIANT& src);
  CComVariant(const CComVariant& src);
  CComVariant(CComVariant&& src) noexcept;
  CComVariant(const wchar_t* value);
  CComVariant(const char* value);
  CComVariant(BSTR value);
  CComVariant(bool value);
  CComVariant(int value, VARTYPE vt = VT_I4);
  CComVariant(BYTE value);
  CComVariant(short value);
  CComVariant(LONG64 value);
  CComVariant(ULONG64 value);
  CComVariant(unsigned int value, VARTYPE vt = VT_UI4);
  CComVariant(float value);
  CComVariant(double value, VARTYPE vt = VT_R8);
  CComVariant(IUnknown* value);
  CComVariant(IDispatch* value);
  ~CComVariant();

  CComVariant& operator=(const CComVariant& src);
  CComVariant& operator=(CComVariant&& src) noexcept;
  CComVariant& operator=(const VARIANT& src);

  bool operator==(const VARIANT& other) const;
  bool operator!=(const VARIANT& other) const { return !(*this == other); }

  HRESULT Clear() { return VariantClear(this); }
  HRESULT Copy(const VARIANT* src) { return VariantCopy(this, src); }
  HRESULT Attach(VARIANT* src);
  HRESULT Detach(VARIANT* dest);
  HRESULT ChangeType(VARTYPE vt, const VARIANT* src = nullptr);
};
