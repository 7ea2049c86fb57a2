#include "platform/com/Dispatch.h"
#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using platform::com::AutomationError;
using platform::com::DispatchCall;

// An object that answers by name: a read-write integer, a read-only one, an indexed text
// property, a method that joins its text arguments in order, one that fails, one that throws and
// one that hands out itself.
class Recorder final : public platform::com::AutomationObject<Recorder> {
public:
  Recorder()
  {
    Members().SetSource(L"Recorder");
    Members().Add(L"Value", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, 0, 0, [this](DispatchCall& call) {
      if (call.IsPut())
        return call.ValueInteger(&value);
      return call.Return(_variant_t(static_cast<int>(value)));
    });
    Members().Add(L"Fixed", DISPATCH_PROPERTYGET, 0, 0,
                  [](DispatchCall& call) { return call.Return(_variant_t(7)); });
    Members().Add(L"Item", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, 1, 1, [this](DispatchCall& call) {
      LONG index = 0;
      HRESULT hr = call.Integer(0, &index);
      if (FAILED(hr))
        return hr;
      if (call.IsPut())
        return call.ValueText(&items[index]);
      return call.Return(_variant_t(items[index].c_str()));
    });
    Members().Add(L"Join", DISPATCH_METHOD, 1, 3, [](DispatchCall& call) {
      std::wstring joined;
      for (UINT i = 0; i < call.Count(); ++i) {
        std::wstring part = L"-";
        if (call.Has(i) && FAILED(call.Text(i, &part)))
          return DISP_E_TYPEMISMATCH;
        joined += (i ? L"|" : L"") + part;
      }
      return call.Return(_variant_t(joined.c_str()));
    });
    Members().Add(L"Fail", DISPATCH_METHOD, 0, 0,
                  [](DispatchCall& call) { return call.Raise(E_ACCESSDENIED, L"not allowed here"); });
    Members().Add(L"Throw", DISPATCH_METHOD, 0, 0, [](DispatchCall&) -> HRESULT { throw 1; });
    Members().Add(L"Self", DISPATCH_PROPERTYGET, 0, 0,
                  [this](DispatchCall& call) { return call.ReturnObject(this); });
  }

  LONG value = 0;
  std::map<LONG, std::wstring> items;
};

// An automation object of the layer that predates late binding: it keeps the defaults.
class Plain final : public platform::com::ComObject<Plain, IDispatch> {};

DISPID IdOf(IDispatch* object, const wchar_t* name)
{
  std::wstring text(name);
  wchar_t* names[] = {text.data()};
  DISPID id = 12345;
  object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  return id;
}

std::wstring Text(const VARIANT& v)
{
  return v.vt == VT_BSTR ? std::wstring(platform::com::BstrView(v.bstrVal)) : L"<not text>";
}

} // namespace

TEST(Dispatch, NamesResolveCaseBlindAndUnknownNamesAreRefused)
{
  IDispatchPtr r(new Recorder, false);
  const DISPID value = IdOf(r, L"Value");
  EXPECT_GT(value, 0);
  EXPECT_EQ(IdOf(r, L"VALUE"), value);
  EXPECT_EQ(IdOf(r, L"value"), value);
  EXPECT_NE(IdOf(r, L"Join"), value);

  std::wstring unknown = L"Missing";
  wchar_t* one[] = {unknown.data()};
  DISPID id = 0;
  EXPECT_EQ(r->GetIDsOfNames(IID_NULL, one, 1, 0, &id), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(id, DISPID_UNKNOWN);

  // Members take no named arguments: the member resolves, its argument name does not.
  std::wstring member = L"join", argument = L"First";
  wchar_t* two[] = {member.data(), argument.data()};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(r->GetIDsOfNames(IID_NULL, two, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], IdOf(r, L"Join"));
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);

  EXPECT_EQ(r->GetIDsOfNames(__uuidof(IUnknown), one, 1, 0, &id), DISP_E_UNKNOWNINTERFACE);
}

TEST(Dispatch, EachKindOfCallReachesOnlyTheMembersThatAnswerIt)
{
  IDispatchPtr r(new Recorder, false);
  auto* recorder = static_cast<Recorder*>(r.GetInterfacePtr());
  recorder->value = 41;
  _variant_t written(5);
  DISPID putId = DISPID_PROPERTYPUT;
  DISPID otherId = 3;
  struct Case {
    const wchar_t* member;
    WORD flags;
    UINT args;     // 1: `written` as the only argument
    DISPID* named; // the named argument, if any
    HRESULT expected;
    LONG valueAfter;
  } cases[] = {
      {L"Value", DISPATCH_PROPERTYGET, 0, nullptr, S_OK, 41},
      {L"Value", DISPATCH_METHOD | DISPATCH_PROPERTYGET, 0, nullptr, S_OK, 41},
      {L"Value", DISPATCH_METHOD, 0, nullptr, DISP_E_MEMBERNOTFOUND, 41},
      {L"Value", DISPATCH_PROPERTYPUT, 1, &putId, S_OK, 5},
      {L"Value", DISPATCH_PROPERTYPUT, 1, nullptr, DISP_E_PARAMNOTOPTIONAL, 41},
      {L"Value", DISPATCH_PROPERTYPUT, 1, &otherId, DISP_E_NONAMEDARGS, 41},
      {L"Value", DISPATCH_PROPERTYGET, 1, &otherId, DISP_E_NONAMEDARGS, 41},
      {L"Value", DISPATCH_PROPERTYGET, 1, nullptr, DISP_E_BADPARAMCOUNT, 41},
      {L"Fixed", DISPATCH_PROPERTYPUT, 1, &putId, DISP_E_MEMBERNOTFOUND, 41},
      {L"Value", DISPATCH_PROPERTYPUTREF, 1, &putId, DISP_E_MEMBERNOTFOUND, 41},
      {L"Fail", DISPATCH_PROPERTYGET, 0, nullptr, DISP_E_MEMBERNOTFOUND, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "member " << platform::com::Utf8FromWide(c.member) << " flags "
                                    << c.flags);
    recorder->value = 41;
    DISPPARAMS params{&written, c.named, c.args, c.named ? 1u : 0u};
    _variant_t result;
    EXPECT_EQ(r->Invoke(IdOf(r, c.member), IID_NULL, 0, c.flags, &params, &result, nullptr, nullptr),
              c.expected);
    EXPECT_EQ(recorder->value, c.valueAfter);
    if (c.expected == S_OK && c.flags != DISPATCH_PROPERTYPUT) {
      EXPECT_EQ(static_cast<int>(result), 41);
    }
  }

  DISPPARAMS none{nullptr, nullptr, 0, 0};
  for (DISPID bad : {DISPID_VALUE, DISPID_UNKNOWN, 999})
    EXPECT_EQ(r->Invoke(bad, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(r->Invoke(IdOf(r, L"Value"), __uuidof(IDispatch), 0, DISPATCH_PROPERTYGET, &none, nullptr,
                      nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(
      r->Invoke(IdOf(r, L"Value"), IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr),
      E_INVALIDARG);
}

TEST(Dispatch, ArgumentsArriveInTheCallersOrder)
{
  IDispatchPtr r(new Recorder, false);
  // Raw: rgvarg holds the last argument first.
  _variant_t reversed[] = {L"c", L"b", L"a"};
  DISPPARAMS params{reversed, nullptr, 3, 0};
  _variant_t result;
  ASSERT_EQ(r->Invoke(IdOf(r, L"Join"), IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(Text(result), L"a|b|c");

  // The caller's helpers put them in that order themselves; a missing argument stays in place.
  struct Case {
    std::initializer_list<_variant_t> args;
    const wchar_t* joined;
  };
  const Case cases[] = {
      {{L"a", L"b", L"c"}, L"a|b|c"},
      {{L"a", vtMissing, L"c"}, L"a|-|c"},
      {{vtMissing, L"b"}, L"-|b"},
      {{12, 2.5}, L"12|2.5"},
  };
  for (const Case& c : cases) {
    _variant_t out;
    ASSERT_EQ(platform::com::CallMethod(r, L"join", &out, c.args), S_OK);
    EXPECT_EQ(Text(out), c.joined);
  }

  // An indexed write: index first, value last.
  ASSERT_EQ(platform::com::PutProperty(r, L"Item", L"second", {2}), S_OK);
  ASSERT_EQ(platform::com::PutProperty(r, L"Item", L"first", {1}), S_OK);
  _variant_t item;
  ASSERT_EQ(platform::com::GetProperty(r, L"Item", &item, {2}), S_OK);
  EXPECT_EQ(Text(item), L"second");
  EXPECT_EQ(static_cast<Recorder*>(r.GetInterfacePtr())->items.at(1), L"first");

  // A value passed by reference is followed.
  LONG referenced = 17;
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_I4;
  byRef.byref = &referenced;
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS put{&byRef, &putId, 1, 1};
  ASSERT_EQ(r->Invoke(IdOf(r, L"Value"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(static_cast<Recorder*>(r.GetInterfacePtr())->value, 17);
}

TEST(Dispatch, BadArgumentsAreRefusedAndNamed)
{
  IDispatchPtr r(new Recorder, false);
  AutomationError error;
  EXPECT_EQ(platform::com::CallMethod(r, L"Join", nullptr, {}, &error), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(platform::com::CallMethod(r, L"Join", nullptr, {1, 2, 3, 4}, &error), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(platform::com::CallMethod(r, L"Nowhere", nullptr, {}, &error), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(error.code, DISP_E_UNKNOWNNAME);

  // The written value has no integer form: the value (last in the caller's order) is in error.
  EXPECT_EQ(platform::com::PutProperty(r, L"Value", L"many", {}, &error), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(error.argument, 0u);
  // The index has none: the index (first) is in error, which rgvarg counts as position 1.
  EXPECT_EQ(platform::com::PutProperty(r, L"Item", L"x", {L"first"}, &error), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(error.argument, 0u);
  _variant_t args[] = {L"x", L"first"};
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{args, &putId, 2, 1};
  UINT argError = 99;
  EXPECT_EQ(
      r->Invoke(IdOf(r, L"Item"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, &argError),
      DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argError, 1u);
  // A missing index is not a value.
  EXPECT_EQ(platform::com::GetProperty(r, L"Item", nullptr, {vtMissing}, &error), DISP_E_PARAMNOTFOUND);
  EXPECT_TRUE(static_cast<Recorder*>(r.GetInterfacePtr())->items.empty());
}

TEST(Dispatch, ExceptionsCarryTheirCodeAndDescriptionToTheCaller)
{
  IDispatchPtr r(new Recorder, false);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXCEPINFO info{};
  ASSERT_EQ(r->Invoke(IdOf(r, L"Fail"), IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &info, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, E_ACCESSDENIED);
  EXPECT_EQ(platform::com::BstrView(info.bstrDescription), L"not allowed here");
  EXPECT_EQ(platform::com::BstrView(info.bstrSource), L"Recorder");
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);

  platform::com::ClearErrorDescription();
  AutomationError error;
  EXPECT_EQ(platform::com::CallMethod(r, L"Fail", nullptr, {}, &error), DISP_E_EXCEPTION);
  EXPECT_EQ(error.code, E_ACCESSDENIED);
  EXPECT_EQ(error.description, L"not allowed here");
  EXPECT_EQ(error.source, L"Recorder");
  EXPECT_EQ(platform::com::TakeErrorDescription(), L"not allowed here");

  // A handler that throws fails its call; the object carries on.
  EXPECT_EQ(platform::com::CallMethod(r, L"Throw", nullptr, {}, &error), DISP_E_EXCEPTION);
  EXPECT_EQ(error.code, E_UNEXPECTED);
  _variant_t fixed;
  EXPECT_EQ(platform::com::GetProperty(r, L"Fixed", &fixed), S_OK);
  EXPECT_EQ(static_cast<int>(fixed), 7);
}

TEST(Dispatch, ObjectResultsAreTheCallersOwnReferences)
{
  IDispatchPtr r(new Recorder, false);
  auto* recorder = static_cast<Recorder*>(r.GetInterfacePtr());
  {
    _variant_t self;
    ASSERT_EQ(platform::com::GetProperty(r, L"Self", &self), S_OK);
    ASSERT_EQ(self.vt, VT_DISPATCH);
    EXPECT_EQ(self.pdispVal, r.GetInterfacePtr());
    EXPECT_EQ(recorder->RefCount(), 2u);
  }
  EXPECT_EQ(recorder->RefCount(), 1u);
  // Asking for no result leaves nothing behind.
  EXPECT_EQ(platform::com::GetProperty(r, L"Self", nullptr), S_OK);
  EXPECT_EQ(recorder->RefCount(), 1u);
}

TEST(Dispatch, ObjectsWithoutLateBindingKeepAnsweringNotImplemented)
{
  IDispatchPtr plain(new Plain, false);
  std::wstring name = L"Anything";
  wchar_t* names[] = {name.data()};
  DISPID id = 0;
  EXPECT_EQ(plain->GetIDsOfNames(IID_NULL, names, 1, 0, &id), E_NOTIMPL);
  EXPECT_EQ(id, DISPID_UNKNOWN);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(plain->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), E_NOTIMPL);
  UINT count = 9;
  EXPECT_EQ(plain->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  _variant_t out;
  EXPECT_EQ(platform::com::GetProperty(plain, L"Anything", &out), E_NOTIMPL);
  EXPECT_EQ(platform::com::GetProperty(nullptr, L"Anything", &out), E_POINTER);
}
