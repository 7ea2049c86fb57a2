/*
 * Checks how variants convert between text, numbers, booleans, dates, currency and null, which
 * error a refused conversion gives, and what the destination holds afterwards. The table-driven
 * conversion tests send each row's value through VariantChangeType into a fresh VARIANT, compare
 * the result code and the payload, and end with VariantClear so that a string result is freed.
 * Other tests go through _variant_t and CComVariant, where a refused conversion shows as a thrown
 * _com_error or as a returned HRESULT. The tests share no state, so a row can be added without
 * touching the others.
 */
#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

_variant_t Text(const wchar_t* s)
{
  return _variant_t(s);
}

} // namespace

TEST(Variant, ChangeTypeConvertsTextToNumbers)
{
  struct Case {
    const wchar_t* text;
    VARTYPE vt;
    HRESULT hr;
    // A double holds every 32-bit integer exactly, so one column serves the integer, real and date
    // rows. In a failing row it is not read.
    double value;
  };
  const Case cases[] = {
      {L"42", VT_I4, S_OK, 42},
      {L"  -17 ", VT_I4, S_OK, -17},
      {L"12.5", VT_I4, S_OK, 12}, // half to even
      {L"13.5", VT_I4, S_OK, 14},
      {L"2147483647", VT_I4, S_OK, 2147483647.0},
      {L"2147483648", VT_I4, DISP_E_OVERFLOW, 0},
      {L"4294967295", VT_UI4, S_OK, 4294967295.0},
      {L"-1", VT_UI4, DISP_E_OVERFLOW, 0},
      {L"40000", VT_I2, DISP_E_OVERFLOW, 0},
      {L"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
      {L"", VT_I4, DISP_E_TYPEMISMATCH, 0},
      {L"1e3", VT_R8, S_OK, 1000},
      {L"-0.125", VT_R8, S_OK, -0.125},
      {L"abc", VT_R8, DISP_E_TYPEMISMATCH, 0},
      {L"+2.5", VT_R8, S_OK, 2.5},
      {L"+-2.5", VT_R8, DISP_E_TYPEMISMATCH, 0}, // two signs
      {L"+-5", VT_I4, DISP_E_TYPEMISMATCH, 0},
      {L"2024-02-29", VT_DATE, S_OK, 45351},
      {L"2023-02-29", VT_DATE, DISP_E_TYPEMISMATCH, 0}, // no such day
      {L"2024-04-31 10:00:00", VT_DATE, DISP_E_TYPEMISMATCH, 0},
      {L"2024-02-29T06:00:00", VT_DATE, S_OK, 45351.25},
      {L"2023-01-05 10:20", VT_DATE, S_OK, 44931 + 37200 / 86400.0},
      // Text after the date or time is no part of it: 10:20:30 PM is not 10:20:30.
      {L"2023-01-05 10:20:30 PM", VT_DATE, DISP_E_TYPEMISMATCH, 0},
      {L"2023-01-05 10:20 pm", VT_DATE, DISP_E_TYPEMISMATCH, 0},
      {L"2023-01-05 noon", VT_DATE, DISP_E_TYPEMISMATCH, 0},
      {L"2023-01-05 10h", VT_DATE, DISP_E_TYPEMISMATCH, 0},
  };
  for (const Case& c : cases) {
    // The narrowing copies one character at a time, which is right only while the texts in the
    // table are plain ASCII.
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)) << " -> " << c.vt);
    _variant_t src = Text(c.text);
    VARIANT dst;
    // VariantChangeType releases what the destination holds before it writes, so the destination
    // must start as a valid empty variant. That also lets a failing row show that nothing was
    // stored.
    VariantInit(&dst);
    EXPECT_EQ(VariantChangeType(&dst, &src, 0, c.vt), c.hr);
    if (c.hr == S_OK) {
      EXPECT_EQ(dst.vt, c.vt);
      // The last arm makes the whole expression a double, so the integer members are widened
      // without loss. VT_DATE rows are read through dblVal as well, because a date is a double in
      // the same storage: 2024-02-29T06:00:00 is day 45351 plus 6/24, or 45351.25.
      double got = c.vt == VT_I4    ? dst.lVal
                   : c.vt == VT_UI4 ? dst.ulVal
                   : c.vt == VT_I2  ? dst.iVal
                                    : dst.dblVal;
      EXPECT_EQ(got, c.value);
    } else {
      EXPECT_EQ(dst.vt, VT_EMPTY);
    }
    VariantClear(&dst);
  }
}

TEST(Variant, ChangeTypeFormatsNumbersAndBooleansAsText)
{
  struct Case {
    _variant_t value;
    // Passed on as the conversion flags. With VARIANT_ALPHABOOL true becomes a word; without it
    // the text is that of VARIANT_TRUE, which is -1.
    USHORT flags;
    const wchar_t* text;
  };
  const Case cases[] = {
      {_variant_t(42), 0, L"42"},
      {_variant_t(-7L), 0, L"-7"},
      {_variant_t(4294967295u), 0, L"4294967295"},
      {_variant_t(0.1), 0, L"0.1"},
      {_variant_t(12.345), 0, L"12.345"},
      {_variant_t(1e20), 0, L"1E+20"},
      {_variant_t(true), 0, L"-1"},
      {_variant_t(false), 0, L"0"},
      {_variant_t(true), VARIANT_ALPHABOOL, L"True"},
      {_variant_t(45000.5, VT_DATE), 0, L"2023-03-15 12:00:00"},
      // 1899-12-29 23:59:59.8: before day 0 too the rounded time runs into the next day.
      {_variant_t(-1.0 - 86399.8 / 86400.0, VT_DATE), 0, L"1899-12-30"},
  };
  // In the last row the whole part is day -1 (1899-12-29) and the fraction counts forward from its
  // midnight: 86399.8 seconds round to 86400, a full day, which carries to day 0. A time of
  // midnight is left out of the text, so only the date remains.
  for (const Case& c : cases) {
    VARIANT dst;
    VariantInit(&dst);
    // Fatal on failure, because the next line reads bstrVal, which is a string only after a
    // successful conversion to VT_BSTR.
    ASSERT_EQ(VariantChangeType(&dst, &c.value, c.flags, VT_BSTR), S_OK);
    EXPECT_EQ(std::wstring(dst.bstrVal), c.text);
    VariantClear(&dst);
  }
}

TEST(Variant, BooleansAndDatesRoundTripThroughText)
{
  _variant_t t = Text(L"True");
  t.ChangeType(VT_BOOL);
  EXPECT_EQ(t.boolVal, VARIANT_TRUE);
  _variant_t zero = Text(L"0");
  // The text is not empty, yet it counts as false: its numeric value decides, not its length.
  EXPECT_FALSE(static_cast<bool>(zero));
  _variant_t date = Text(L"1899-12-30");
  date.ChangeType(VT_DATE);
  // Day 0 of the date type is 1899-12-30, so midnight of that day is exactly zero.
  EXPECT_EQ(date.date, 0.0);
  _variant_t later = Text(L"2000-01-01 06:00:00");
  later.ChangeType(VT_DATE);
  // 2000-01-01 is day 36526, and six hours are a quarter of a day.
  EXPECT_DOUBLE_EQ(later.date, 36526.25);
}

// VT_NULL and VT_EMPTY differ here: null is refused even as text, while an empty variant becomes a
// string of length zero.
TEST(Variant, NullConvertsToNothingButNull)
{
  VARIANT null;
  VariantInit(&null);
  // VT_NULL has no payload, so setting the type alone makes a complete null variant.
  null.vt = VT_NULL;
  VARIANT dst;
  VariantInit(&dst);
  EXPECT_EQ(VariantChangeType(&dst, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(VariantChangeType(&dst, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
  VARIANT empty;
  VariantInit(&empty);
  EXPECT_EQ(VariantChangeType(&dst, &empty, 0, VT_BSTR), S_OK);
  EXPECT_EQ(SysStringLen(dst.bstrVal), 0u);
  VariantClear(&dst);
}

TEST(Variant, ExtractorsThrowComErrorWhenTheValueDoesNotConvert)
{
  _variant_t v(L"not a number");
  try {
    // The implicit conversion throws, so the line after it runs only if a number came out.
    int n = v;
    FAIL() << "converted to " << n;
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    EXPECT_STREQ(e.ErrorMessage(), L"Type mismatch.");
  }
  _variant_t big(L"99999999999");
  // 99999999999 is above the int limit of 2147483647 but well within 64 bits, so the same text
  // fails here and converts on the next line.
  EXPECT_THROW(static_cast<void>(static_cast<int>(big)), _com_error);
  EXPECT_EQ(static_cast<long long>(big), 99999999999LL);
  _variant_t d(L"2.5");
  EXPECT_EQ(static_cast<double>(d), 2.5);
  _bstr_t s = _variant_t(3.25);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(s)), L"3.25");
}

TEST(Variant, CopyDuplicatesStringsAndChangeTypeInPlaceKeepsNoDanglingString)
{
  _variant_t a(L"shared?");
  _variant_t b = a;
  ASSERT_EQ(b.vt, VT_BSTR);
  // Each variant frees its own string when it is destroyed, so a shared pointer would be freed
  // twice.
  EXPECT_NE(a.bstrVal, b.bstrVal);
  b.ChangeType(VT_BSTR);
  _variant_t n(L"123");
  n.ChangeType(VT_I4); // in place: the old string is freed after the conversion read it
  EXPECT_EQ(n.vt, VT_I4);
  EXPECT_EQ(n.lVal, 123);
  CComVariant c(L"x");
  CComVariant d;
  EXPECT_EQ(d.Copy(&c), S_OK);
  EXPECT_TRUE(d == c);
  // A failed conversion in place must leave the old value alone, so the variant is still the
  // string it was.
  EXPECT_EQ(d.ChangeType(VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(d.vt, VT_BSTR);
}

TEST(Variant, ConstructorsPickTheTypeOfTheValue)
{
  struct Case {
    // A plain VARIANT takes a bitwise copy of each temporary, which is destroyed once the table is
    // built. That holds only for values that own no memory, so a string must not be added to this
    // table; strings are checked separately below.
    VARIANT made;
    VARTYPE type;
    LONGLONG asInteger;
  };
  const Case cases[] = {
      {_variant_t(short{-2}), VT_I2, -2},
      {_variant_t(short{3}, VT_BOOL), VT_BOOL, VARIANT_TRUE},
      {_variant_t(7), VT_I4, 7},
      {_variant_t(7, VT_INT), VT_INT, 7},
      {_variant_t(static_cast<unsigned char>(200)), VT_UI1, 200},
      {_variant_t('x'), VT_I1, 'x'},
      {_variant_t(static_cast<unsigned short>(60000)), VT_UI2, 60000},
      {_variant_t(4000000000u), VT_UI4, 4000000000LL},
      {_variant_t(5u, VT_UINT), VT_UINT, 5},
      {_variant_t(-9LL), VT_I8, -9},
      {_variant_t(true), VT_BOOL, VARIANT_TRUE},
      {CComVariant(true), VT_BOOL, VARIANT_TRUE},
      {CComVariant(static_cast<BYTE>(9)), VT_UI1, 9},
      {CComVariant(short{-4}), VT_I2, -4},
      {CComVariant(LONG64{-5}), VT_I8, -5},
      {CComVariant(6u, VT_UINT), VT_UINT, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.made.vt, c.type);
    // Wrapping the value in a _variant_t lets one cast read every integer type. Booleans come out
    // as -1, the value of VARIANT_TRUE, and 4000000000 would turn negative if it were read as
    // signed.
    EXPECT_EQ(static_cast<LONGLONG>(_variant_t(c.made)), c.asInteger) << c.type;
  }
  EXPECT_EQ(CComVariant(7, VT_ERROR).vt, VT_ERROR);
  EXPECT_EQ(CComVariant(7, VT_ERROR).scode, 7);
  EXPECT_EQ(_variant_t(2.5, VT_DATE).vt, VT_DATE);
  EXPECT_EQ(CComVariant(2.5, VT_DATE).vt, VT_DATE);
  EXPECT_EQ(CComVariant(2.5).dblVal, 2.5);
  EXPECT_EQ(_variant_t(1.5f).fltVal, 1.5f);
  EXPECT_EQ(std::wstring(_variant_t("abc").bstrVal), L"abc");
  EXPECT_EQ(std::wstring(CComVariant(L"abc").bstrVal), L"abc");
  EXPECT_EQ(std::wstring(CComVariant(static_cast<const wchar_t*>(nullptr)).bstrVal), L"");
}

TEST(Variant, ADateBeyondTheCalendarConvertsNeitherWay)
{
  // Dates run from 0100-01-01 (day -657434) to 9999-12-31 (day 2958465): a number past them does
  // not fit a date, and a date variant holding such a number has no text.
  const double nan = std::nan("");
  struct Case {
    const char* name;
    // A number refused as a date gives DISP_E_OVERFLOW, while a date variant that is out of range
    // gives E_INVALIDARG when asked for text. The whole day decides the range: 2958465.5 is noon
    // of the last day and passes, 2958466 does not. Before day 0 the fraction still counts
    // forward, so -657434.5 is noon of the first day, not half a day before it.
    _variant_t value;
    VARTYPE vt;
    HRESULT hr;
  };
  const Case cases[] = {
      {"far future", _variant_t(1e300), VT_DATE, DISP_E_OVERFLOW},
      {"far past", _variant_t(-1e300), VT_DATE, DISP_E_OVERFLOW},
      {"no number", _variant_t(nan), VT_DATE, DISP_E_OVERFLOW},
      {"infinite", _variant_t(HUGE_VAL), VT_DATE, DISP_E_OVERFLOW},
      {"day after 9999-12-31", _variant_t(2958466), VT_DATE, DISP_E_OVERFLOW},
      {"text of a far future", _variant_t(L"1e300"), VT_DATE, DISP_E_OVERFLOW},
      {"9999-12-31 noon", _variant_t(2958465.5), VT_DATE, S_OK},
      {"0100-01-01 noon", _variant_t(-657434.5), VT_DATE, S_OK},
      {"far future date as text", _variant_t(1e300, VT_DATE), VT_BSTR, E_INVALIDARG},
      {"far past date as text", _variant_t(-1e300, VT_DATE), VT_BSTR, E_INVALIDARG},
      {"no-number date as text", _variant_t(nan, VT_DATE), VT_BSTR, E_INVALIDARG},
      {"day after 9999-12-31 as text", _variant_t(2958466.5, VT_DATE), VT_BSTR, E_INVALIDARG},
      {"9999-12-31 noon as text", _variant_t(2958465.5, VT_DATE), VT_BSTR, S_OK},
  };
  for (const Case& c : cases) {
    VARIANT dst;
    VariantInit(&dst);
    EXPECT_EQ(VariantChangeType(&dst, &c.value, 0, c.vt), c.hr) << c.name;
    // The cast gives both arms of the conditional the type VARTYPE.
    EXPECT_EQ(dst.vt, c.hr == S_OK ? c.vt : static_cast<VARTYPE>(VT_EMPTY)) << c.name;
    VariantClear(&dst);
  }
  _variant_t last(2958465.5, VT_DATE);
  last.ChangeType(VT_BSTR);
  EXPECT_EQ(std::wstring(last.bstrVal), L"9999-12-31 12:00:00");
}

TEST(Variant, CurrencyTakesOnlyANumberThatFits)
{
  // Currency holds ten-thousandths in 64 bits, about 9.2e14 units either way.
  struct Case {
    const char* name;
    _variant_t value;
    HRESULT hr;
    // The stored integer, so 12.3456 appears as 123456. The largest whole amount, 922337203685477,
    // gives 9223372036854770000, just under the 64-bit limit of 9223372036854775807; one unit more
    // would pass it.
    LONGLONG tenThousandths;
  };
  const Case cases[] = {
      {"a price", _variant_t(12.3456), S_OK, 123456},
      {"a negative price", _variant_t(L"-0.5"), S_OK, -5000},
      {"too large", _variant_t(1e15), DISP_E_OVERFLOW, 0},
      {"infinite", _variant_t(-HUGE_VAL), DISP_E_OVERFLOW, 0},
      {"no number", _variant_t(std::nan("")), DISP_E_OVERFLOW, 0},
      {"no number, single precision", _variant_t(std::nanf("")), DISP_E_OVERFLOW, 0},
      // Whole numbers keep every digit, up to the last whole unit that fits.
      {"a large whole amount", _variant_t(100000000000001LL), S_OK, 1000000000000010000LL},
      {"a large whole amount as text", _variant_t(L"-500000000000003"), S_OK, -5000000000000030000LL},
      {"the largest whole amount", _variant_t(922337203685477LL), S_OK, 9223372036854770000LL},
      {"one more", _variant_t(922337203685478LL), DISP_E_OVERFLOW, 0},
      {"true", _variant_t(true), S_OK, -10000},
  };
  for (const Case& c : cases) {
    VARIANT dst;
    VariantInit(&dst);
    EXPECT_EQ(VariantChangeType(&dst, &c.value, 0, VT_CY), c.hr) << c.name;
    if (c.hr == S_OK) {
      EXPECT_EQ(dst.vt, VT_CY) << c.name;
      // Compared as integers because a double would lose digits: near 1e18 doubles lie 128 apart,
      // and 1000000000000010000 is not a multiple of 128.
      EXPECT_EQ(dst.cyVal.int64, c.tenThousandths) << c.name;
    } else {
      EXPECT_EQ(dst.vt, VT_EMPTY) << c.name;
    }
    VariantClear(&dst);
  }
}
