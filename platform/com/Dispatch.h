// Late binding on both sides of IDispatch.
//
// Server side: an object of ours that answers by name derives from `AutomationObject` and fills
// its table of members in its constructor, each a name (matched case-blind, as automation names
// are), the kinds of call it answers (DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT),
// the range of positional arguments it takes and a handler:
//
//   class CCounter final : public platform::com::AutomationObject<CCounter> {
//   public:
//     CCounter()
//     {
//       Members().Add(L"Value", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, 0, 0,
//                     [this](platform::com::DispatchCall& call) {
//                       if (call.IsPut())
//                         return call.ValueInteger(&m_value);
//                       return call.Return(_variant_t(static_cast<int>(m_value)));
//                     });
//     }
//     LONG m_value = 0;
//   };
//
// The table answers the standard results itself: DISP_E_UNKNOWNNAME for a name it lacks (and for
// argument names, which its members do not take), DISP_E_MEMBERNOTFOUND for an unknown DISPID or a
// kind of call the member does not answer, DISP_E_BADPARAMCOUNT for an argument count out of the
// member's range, DISP_E_PARAMNOTOPTIONAL for a property write without its value, DISP_E_NONAMEDARGS
// for other named arguments, DISP_E_UNKNOWNINTERFACE for an interface identifier other than IID_NULL.
// A handler fails a call with the argument converters' DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW /
// DISP_E_PARAMNOTFOUND (which also name the argument in error) or with `Raise`, whose code and
// description reach the caller in EXCEPINFO under DISP_E_EXCEPTION.
//
// Caller side: `GetProperty`, `PutProperty` and `CallMethod` look the name up and call it with
// arguments in their natural order, as automation clients do.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform::com {

// One call that reached a member: how it is called, its arguments in the caller's order, and
// where its result and error go.
class DispatchCall {
public:
  DispatchCall(WORD kind, const DISPPARAMS& params, VARIANT* result, EXCEPINFO* info, UINT* argError,
               std::wstring_view source);

  // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT.
  WORD Kind() const { return kind_; }
  bool IsPut() const { return kind_ == DISPATCH_PROPERTYPUT; }
  // Positional arguments (the value of a property write not counted), missing ones included.
  UINT Count() const { return static_cast<UINT>(args_.size()); }
  // Whether argument i (0 = first) is given: present and not the missing-argument marker.
  bool Has(UINT i) const;
  // Argument i with a reference followed; an empty variant when it is not there.
  const VARIANT& Arg(UINT i) const;
  // The value of a property write (empty for other calls).
  const VARIANT& Value() const { return value_; }

  // Argument i converted. DISP_E_PARAMNOTFOUND when it is not given; DISP_E_TYPEMISMATCH or
  // DISP_E_OVERFLOW when it has no value of the type. Each failure names the argument in error.
  HRESULT Text(UINT i, std::wstring* out);
  HRESULT Integer(UINT i, LONG* out);
  HRESULT Number(UINT i, double* out);
  HRESULT Boolean(UINT i, bool* out);
  // The same for the value of a property write.
  HRESULT ValueText(std::wstring* out);
  HRESULT ValueInteger(LONG* out);
  HRESULT ValueNumber(double* out);
  HRESULT ValueBoolean(bool* out);

  // Sets the result (a copy; nothing when the caller asked for none). S_OK.
  HRESULT Return(const VARIANT& value);
  // Sets an object result: the caller receives its own reference. E_POINTER for null.
  HRESULT ReturnObject(IDispatch* object);
  // Fails the call: `code` and `description` reach the caller in EXCEPINFO (when given) and as the
  // thread's error description; returns DISP_E_EXCEPTION.
  HRESULT Raise(HRESULT code, std::wstring_view description);

private:
  HRESULT Convert(const VARIANT& from, UINT position, VARTYPE vt, VARIANT* to);
  HRESULT ConvertArg(UINT i, VARTYPE vt, VARIANT* to);

  WORD kind_;
  std::vector<VARIANT> args_; // caller's order, references followed (not owned)
  VARIANT value_;             // not owned
  UINT total_;                // DISPPARAMS::cArgs
  VARIANT* result_;
  EXCEPINFO* info_;
  UINT* argError_;
  std::wstring_view source_;
};

// The members of an object that answers by name. DISPIDs are 1, 2, ... in the order of `Add`.
class DispatchTable {
public:
  using Handler = std::function<HRESULT(DispatchCall&)>;

  // `kinds`: DISPATCH_METHOD / DISPATCH_PROPERTYGET / DISPATCH_PROPERTYPUT the member answers.
  // A call that asks for a method or a property read (clients often ask for both at once) is a
  // method call when the member is a method, else a read. `minArgs`..`maxArgs` positional arguments.
  DISPID Add(std::wstring name, WORD kinds, UINT minArgs, UINT maxArgs, Handler handler);
  // The name that exceptions of the object give as their source.
  void SetSource(std::wstring source) { source_ = std::move(source); }

  HRESULT GetIDsOfNames(REFIID iid, wchar_t** names, UINT count, DISPID* ids) const;
  HRESULT Invoke(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                 UINT* argError) const;
  // Every member's name, in DISPID order.
  std::vector<std::wstring> Names() const;

private:
  struct Member {
    std::wstring name;
    WORD kinds;
    UINT minArgs;
    UINT maxArgs;
    Handler handler;
  };
  std::vector<Member> members_;
  std::wstring source_;
};

// IDispatch answered from a table of members (see the top of this header).
template <class Derived, class Base = IDispatch, class... Also>
class AutomationObject : public ComObject<Derived, Base, Also...> {
public:
  HRESULT GetIDsOfNames(REFIID iid, wchar_t** names, UINT count, LCID, DISPID* ids) override
  {
    return table_.GetIDsOfNames(iid, names, count, ids);
  }
  HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* info, UINT* argError) override
  {
    return table_.Invoke(id, iid, flags, params, result, info, argError);
  }

protected:
  DispatchTable& Members() { return table_; }

private:
  DispatchTable table_;
};

// What a failed automation call reported: the code and text of an exception (DISP_E_EXCEPTION),
// and the argument in error (position in the caller's order) for a conversion failure.
struct AutomationError {
  HRESULT code = S_OK;
  std::wstring description;
  std::wstring source;
  UINT argument = 0;
};

// Calls member `name` of `object` by name: `kind` DISPATCH_METHOD, DISPATCH_PROPERTYGET (which are
// asked together for a method, as clients do) or DISPATCH_PROPERTYPUT, whose last argument is the
// value written. `result` (may be null) is cleared and receives the result. Returns the HRESULT of
// the look-up or of Invoke; `error` (may be null) receives what a failure reported, and an
// exception's description is also left as the thread's error description.
HRESULT AutomationCall(WORD kind, IDispatch* object, std::wstring_view name, VARIANT* result,
                       std::initializer_list<_variant_t> args = {}, AutomationError* error = nullptr);

inline HRESULT GetProperty(IDispatch* object, std::wstring_view name, VARIANT* result,
                           std::initializer_list<_variant_t> args = {}, AutomationError* error = nullptr)
{
  return AutomationCall(DISPATCH_PROPERTYGET, object, name, result, args, error);
}
HRESULT PutProperty(IDispatch* object, std::wstring_view name, const _variant_t& value,
                    std::initializer_list<_variant_t> index = {}, AutomationError* error = nullptr);
inline HRESULT CallMethod(IDispatch* object, std::wstring_view name, VARIANT* result = nullptr,
                          std::initializer_list<_variant_t> args = {}, AutomationError* error = nullptr)
{
  return AutomationCall(DISPATCH_METHOD, object, name, result, args, error);
}

} // namespace platform::com
