/*
 * Implements both ends of late-bound IDispatch calls. On the serving side, DispatchTable finds a
 * member by name, checks the flags and argument count, and hands its handler a DispatchCall that
 * converts arguments and delivers the result or error. On the calling side, AutomationCall and
 * PutProperty share one helper that looks up the name, invokes it and unpacks any exception.
 * Arguments travel last first in DISPPARAMS, so the caller reverses them and DispatchCall reverses
 * them back. Argument views are shallow copies that own nothing, so the caller's variants must
 * outlive the call.
 */
#include "platform/com/Dispatch.h"

#include "platform/com/Bstr.h"

#include <new>

namespace platform::com {

namespace {

// An omitted optional argument still occupies a slot, marked by this error code.
bool IsMissing(const VARIANT& v)
{
  return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

// A view of `v` with a by-reference value followed: the variant it points at, or a copy of the
// value it points at (not owned either way). Other references stay as they are, which the
// converters then refuse.
VARIANT Followed(const VARIANT& v)
{
  if (!(v.vt & VT_BYREF) || !v.byref)
    return v;
  // For example, VT_BYREF | VT_I4 becomes VT_I4 and the LONG is read through the pointer. Types of
  // equal width share a case because the union members overlap. A by-reference array keeps its
  // VT_ARRAY bit here and so reaches the default.
  const VARTYPE type = static_cast<VARTYPE>(v.vt & ~VT_BYREF);
  VARIANT out;
  VariantInit(&out);
  out.vt = type;
  switch (type) {
  case VT_VARIANT:
    // Only one level is followed: if the inner variant is itself a reference, it is returned as
    // such.
    return *static_cast<const VARIANT*>(v.byref);
  case VT_I1:
  case VT_UI1:
    out.bVal = *static_cast<const BYTE*>(v.byref);
    return out;
  case VT_I2:
  case VT_UI2:
  case VT_BOOL:
    out.iVal = *static_cast<const SHORT*>(v.byref);
    return out;
  case VT_I4:
  case VT_UI4:
  case VT_INT:
  case VT_UINT:
  case VT_ERROR:
    out.lVal = *static_cast<const LONG*>(v.byref);
    return out;
  case VT_R4:
    out.fltVal = *static_cast<const FLOAT*>(v.byref);
    return out;
  case VT_I8:
  case VT_UI8:
  case VT_CY:
    out.llVal = *static_cast<const LONGLONG*>(v.byref);
    return out;
  case VT_R8:
  case VT_DATE:
    out.dblVal = *static_cast<const DOUBLE*>(v.byref);
    return out;
  case VT_BSTR:
    out.bstrVal = *static_cast<BSTR const*>(v.byref);
    return out;
  case VT_DISPATCH:
  case VT_UNKNOWN:
    out.punkVal = *static_cast<IUnknown* const*>(v.byref);
    return out;
  default:
    return v;
  }
}

// Has static lifetime because Arg returns a reference even for an index past the end.
const VARIANT& EmptyVariant()
{
  static const VARIANT empty = [] {
    VARIANT v;
    VariantInit(&v);
    return v;
  }();
  return empty;
}

void FreeExcepInfo(EXCEPINFO* info)
{
  SysFreeString(info->bstrSource);
  SysFreeString(info->bstrDescription);
  SysFreeString(info->bstrHelpFile);
}

} // namespace

DispatchCall::DispatchCall(WORD kind, const DISPPARAMS& params, VARIANT* result, EXCEPINFO* info,
                           UINT* argError, std::wstring_view source)
    : kind_(kind), total_(params.cArgs), result_(result), info_(info), argError_(argError), source_(source)
{
  // Stays VT_EMPTY unless the call is a property write.
  VariantInit(&value_);
  UINT positional = params.cArgs;
  if (kind == DISPATCH_PROPERTYPUT && params.cArgs > 0) {
    value_ = Followed(params.rgvarg[0]);
    --positional;
  }
  // rgvarg holds the arguments last first; the named value of a write comes before them all.
  args_.reserve(positional);
  // In a write with three entries, the value is rgvarg[0] and two are positional: argument 0 comes
  // from rgvarg[2] and argument 1 from rgvarg[1].
  for (UINT i = 0; i < positional; ++i)
    args_.push_back(Followed(params.rgvarg[params.cArgs - 1 - i]));
}

bool DispatchCall::Has(UINT i) const
{
  return i < args_.size() && !IsMissing(args_[i]);
}

const VARIANT& DispatchCall::Arg(UINT i) const
{
  return i < args_.size() ? args_[i] : EmptyVariant();
}

// Reports `position` through argError_ only on failure. The missing marker is tested first, so the
// caller gets DISP_E_PARAMNOTFOUND and not the result of converting an error code. `to` must
// already be initialised, since VariantChangeType clears its destination.
HRESULT DispatchCall::Convert(const VARIANT& from, UINT position, VARTYPE vt, VARIANT* to)
{
  HRESULT hr = IsMissing(from) ? DISP_E_PARAMNOTFOUND : VariantChangeType(to, &from, 0, vt);
  if (FAILED(hr) && argError_)
    *argError_ = position;
  return hr;
}

// With three entries in rgvarg, argument 0 is reported as position 2. total_ includes a written
// value, so the same formula holds for property writes. An index past the end has no slot to name
// and reports 0.
HRESULT DispatchCall::ConvertArg(UINT i, VARTYPE vt, VARIANT* to)
{
  if (i >= args_.size()) {
    if (argError_)
      *argError_ = 0;
    return DISP_E_PARAMNOTFOUND;
  }
  // Argument error positions count in rgvarg, where the first argument is the last.
  return Convert(args_[i], total_ - 1 - i, vt, to);
}

namespace {

// Takes the variant by reference, so the conversion written as the first argument has filled it
// before this body reads it. On failure *out keeps its old value, as in the three helpers below.
HRESULT TakeText(HRESULT hr, _variant_t& v, std::wstring* out)
{
  if (SUCCEEDED(hr))
    *out = std::wstring(BstrView(v.bstrVal));
  return hr;
}

HRESULT TakeInteger(HRESULT hr, const _variant_t& v, LONG* out)
{
  if (SUCCEEDED(hr))
    *out = v.lVal;
  return hr;
}

HRESULT TakeNumber(HRESULT hr, const _variant_t& v, double* out)
{
  if (SUCCEEDED(hr))
    *out = v.dblVal;
  return hr;
}

HRESULT TakeBoolean(HRESULT hr, const _variant_t& v, bool* out)
{
  if (SUCCEEDED(hr))
    *out = v.boolVal != VARIANT_FALSE;
  return hr;
}

} // namespace

HRESULT DispatchCall::Text(UINT i, std::wstring* out)
{
  _variant_t v;
  return TakeText(ConvertArg(i, VT_BSTR, &v), v, out);
}

HRESULT DispatchCall::Integer(UINT i, LONG* out)
{
  _variant_t v;
  return TakeInteger(ConvertArg(i, VT_I4, &v), v, out);
}

HRESULT DispatchCall::Number(UINT i, double* out)
{
  _variant_t v;
  return TakeNumber(ConvertArg(i, VT_R8, &v), v, out);
}

HRESULT DispatchCall::Boolean(UINT i, bool* out)
{
  _variant_t v;
  return TakeBoolean(ConvertArg(i, VT_BOOL, &v), v, out);
}

// The written value sits at rgvarg[0], hence position 0 here and in the other Value methods.
HRESULT DispatchCall::ValueText(std::wstring* out)
{
  _variant_t v;
  return TakeText(Convert(value_, 0, VT_BSTR, &v), v, out);
}

HRESULT DispatchCall::ValueInteger(LONG* out)
{
  _variant_t v;
  return TakeInteger(Convert(value_, 0, VT_I4, &v), v, out);
}

HRESULT DispatchCall::ValueNumber(double* out)
{
  _variant_t v;
  return TakeNumber(Convert(value_, 0, VT_R8, &v), v, out);
}

HRESULT DispatchCall::ValueBoolean(bool* out)
{
  _variant_t v;
  return TakeBoolean(Convert(value_, 0, VT_BOOL, &v), v, out);
}

// A null result means the caller discards the value, which counts as success. VariantCopy gives
// the caller its own copy, so `value` may be temporary.
HRESULT DispatchCall::Return(const VARIANT& value)
{
  return result_ ? VariantCopy(result_, &value) : S_OK;
}

HRESULT DispatchCall::ReturnObject(IDispatch* object)
{
  if (!object)
    return E_POINTER;
  if (result_) {
    VariantClear(result_);
    result_->vt = VT_DISPATCH;
    result_->pdispVal = object;
    // The result variant owns a reference of its own, which the caller releases by clearing it.
    object->AddRef();
  }
  return S_OK;
}

// Returns DISP_E_EXCEPTION, not `code`, which travels in scode; handlers should return this result
// unchanged. The description also goes to the thread's slot, so it is available even when the
// caller passed no EXCEPINFO. The strings allocated here become the caller's to free.
HRESULT DispatchCall::Raise(HRESULT code, std::wstring_view description)
{
  SetErrorDescription(std::wstring(description));
  if (info_) {
    *info_ = EXCEPINFO{};
    info_->bstrSource = AllocBstr(source_);
    info_->bstrDescription = AllocBstr(description);
    info_->scode = code;
  }
  return DISP_E_EXCEPTION;
}

// The identifier is the member's position counted from 1, so the first Add returns 1. Identifiers
// depend on the order of the Add calls.
DISPID DispatchTable::Add(std::wstring name, WORD kinds, UINT minArgs, UINT maxArgs, Handler handler)
{
  members_.push_back(Member{std::move(name), kinds, minArgs, maxArgs, std::move(handler)});
  return static_cast<DISPID>(members_.size());
}

HRESULT DispatchTable::GetIDsOfNames(REFIID iid, wchar_t** names, UINT count, DISPID* ids) const
{
  if (iid != IID_NULL)
    return DISP_E_UNKNOWNINTERFACE;
  if (count == 0)
    return S_OK;
  if (!names || !ids)
    return E_POINTER;
  HRESULT hr = S_OK;
  ids[0] = DISPID_UNKNOWN;
  // The search runs to the end, so of two members with equal names the later one is found. A null
  // name leaves DISPID_UNKNOWN.
  for (std::size_t m = 0; names[0] && m < members_.size(); ++m)
    if (EqualsNoCase(members_[m].name, names[0]))
      ids[0] = static_cast<DISPID>(m + 1);
  if (ids[0] == DISPID_UNKNOWN)
    hr = DISP_E_UNKNOWNNAME;
  // No member takes named arguments.
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

// Validates everything before running the handler, and leaves *result untouched when a check
// fails.
HRESULT DispatchTable::Invoke(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* info, UINT* argError) const
{
  if (iid != IID_NULL)
    return DISP_E_UNKNOWNINTERFACE;
  if (id < 1 || static_cast<std::size_t>(id) > members_.size())
    return DISP_E_MEMBERNOTFOUND;
  if (!params || (params->cArgs > 0 && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
      (params->cNamedArgs > 0 && !params->rgdispidNamedArgs))
    return E_INVALIDARG;
  const Member& member = members_[static_cast<std::size_t>(id - 1)];
  WORD kind = 0;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    // The put bit must be in both the flags and the member's kinds, so a call with only
    // PROPERTYPUTREF is refused.
    if (!(flags & member.kinds & DISPATCH_PROPERTYPUT))
      return DISP_E_MEMBERNOTFOUND;
    if (params->cNamedArgs == 0)
      return DISP_E_PARAMNOTOPTIONAL;
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
      return DISP_E_NONAMEDARGS;
    kind = DISPATCH_PROPERTYPUT;
  } else {
    // A caller may set both the method and get bits; a member registered as both is then called as
    // a method.
    if (flags & member.kinds & DISPATCH_METHOD)
      kind = DISPATCH_METHOD;
    else if (flags & member.kinds & DISPATCH_PROPERTYGET)
      kind = DISPATCH_PROPERTYGET;
    else
      return DISP_E_MEMBERNOTFOUND;
    if (params->cNamedArgs != 0)
      return DISP_E_NONAMEDARGS;
  }
  // A write has exactly one named argument and cNamedArgs cannot exceed cArgs, so subtracting 1
  // cannot wrap. Arguments marked as missing still count here.
  const UINT positional = params->cArgs - (kind == DISPATCH_PROPERTYPUT ? 1 : 0);
  if (positional < member.minArgs || positional > member.maxArgs)
    return DISP_E_BADPARAMCOUNT;
  // Initialised without clearing, as an out parameter; the handler's Return needs a valid variant
  // to overwrite.
  if (result)
    VariantInit(result);
  DispatchCall call(kind, *params, result, info, argError, source_);
  // Exceptions must not cross the COM boundary, so they become DISP_E_EXCEPTION with details in
  // the EXCEPINFO.
  try {
    return member.handler(call);
  } catch (const std::bad_alloc&) {
    return call.Raise(E_OUTOFMEMORY, HResultMessage(E_OUTOFMEMORY));
  } catch (...) {
    return call.Raise(E_UNEXPECTED, HResultMessage(E_UNEXPECTED));
  }
}

// Names come in identifier order: element 0 has DISPID 1.
std::vector<std::wstring> DispatchTable::Names() const
{
  std::vector<std::wstring> names;
  names.reserve(members_.size());
  for (const Member& m : members_)
    names.push_back(m.name);
  return names;
}

namespace {

// The call of AutomationCall and PutProperty, arguments in the caller's order.
HRESULT Call(WORD kind, IDispatch* object, std::wstring_view name, VARIANT* result, const _variant_t* args,
             std::size_t count, AutomationError* error)
{
  AutomationError local;
  AutomationError& e = error ? *error : local;
  e = AutomationError{};
  // Clearing requires an initialised variant from the caller, and leaves it empty if the call
  // fails later.
  if (result)
    VariantClear(result);
  if (!object)
    return e.code = E_POINTER;
  // GetIDsOfNames takes a writable, null-terminated string, which a string_view does not
  // guarantee.
  std::wstring text(name);
  wchar_t* names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  if (FAILED(hr))
    return e.code = hr;
  // DISPPARAMS holds the arguments last first (so a written value, which comes last, is first);
  // the views are not owned.
  std::vector<VARIANT> reversed(count);
  for (std::size_t i = 0; i < count; ++i)
    reversed[count - 1 - i] = args[i];
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(count), 0};
  WORD flags = kind;
  if (kind == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  } else if (kind == DISPATCH_METHOD) {
    // Lets a property be read with method syntax, since the caller cannot tell which kind the name
    // is.
    flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  }
  EXCEPINFO info{};
  UINT argError = 0;
  // Receives the result separately, so anything a failing call left in it is released by its
  // destructor and never reaches the caller.
  _variant_t out;
  hr = object->Invoke(id, IID_NULL, 0, flags, &params, result ? static_cast<VARIANT*>(&out) : nullptr, &info,
                      &argError);
  e.code = hr;
  if (hr == DISP_E_EXCEPTION) {
    // A server may postpone filling the structure, so this must run before the fields are read.
    if (info.pfnDeferredFillIn)
      info.pfnDeferredFillIn(&info);
    // The error then holds the object's own code, while the function still returns
    // DISP_E_EXCEPTION.
    e.code = info.scode;
    e.description = std::wstring(BstrView(info.bstrDescription));
    e.source = std::wstring(BstrView(info.bstrSource));
    SetErrorDescription(e.description);
  } else if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_OVERFLOW) &&
             argError < count) {
    // Turns the rgvarg position back into the caller's order: with three arguments, position 2 is
    // argument 0. The bound on argError keeps the subtraction from wrapping.
    e.argument = static_cast<UINT>(count) - 1 - argError;
  }
  FreeExcepInfo(&info);
  if (SUCCEEDED(hr) && result)
    *result = out.Detach();
  return hr;
}

} // namespace

HRESULT AutomationCall(WORD kind, IDispatch* object, std::wstring_view name, VARIANT* result,
                       std::initializer_list<_variant_t> args, AutomationError* error)
{
  return Call(kind, object, name, result, args.begin(), args.size(), error);
}

// The value goes after the indexes, so reversal puts it at rgvarg[0]: index {a} and value v arrive
// as {v, a}.
HRESULT PutProperty(IDispatch* object, std::wstring_view name, const _variant_t& value,
                    std::initializer_list<_variant_t> index, AutomationError* error)
{
  std::vector<_variant_t> all(index);
  all.push_back(value);
  return Call(DISPATCH_PROPERTYPUT, object, name, nullptr, all.data(), all.size(), error);
}

} // namespace platform::com
