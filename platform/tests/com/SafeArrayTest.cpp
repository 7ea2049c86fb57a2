// Arrays of plain values and the variants that hold them.
#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A byte array holding the text's bytes, lower bound 0.
SAFEARRAY* Bytes(const std::string& text)
{
  SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(text.size()));
  void* data = nullptr;
  if (a && SUCCEEDED(SafeArrayAccessData(a, &data))) {
    std::memcpy(data, text.data(), text.size());
    SafeArrayUnaccessData(a);
  }
  return a;
}

std::string Read(SAFEARRAY* a)
{
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(a, &data)))
    return "<locked out>";
  std::string out(static_cast<const char*>(data), a->rgsabound[0].cElements);
  SafeArrayUnaccessData(a);
  return out;
}

TEST(SafeArray, AByteVectorHasItsBoundsTypeAndElements)
{
  SAFEARRAY* a = Bytes("machine");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SafeArrayGetDim(a), 1u);
  EXPECT_EQ(SafeArrayGetElemsize(a), 1u);
  VARTYPE vt = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(a, &vt), S_OK);
  EXPECT_EQ(vt, VT_UI1);
  LONG lower = -1, upper = -1;
  EXPECT_EQ(SafeArrayGetLBound(a, 1, &lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(a, 1, &upper), S_OK);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 6);
  EXPECT_EQ(SafeArrayGetUBound(a, 2, &upper), DISP_E_BADINDEX);
  EXPECT_EQ(Read(a), "machine");
  LONG at = 6;
  BYTE b = 0;
  EXPECT_EQ(SafeArrayGetElement(a, &at, &b), S_OK);
  EXPECT_EQ(b, 'e');
  b = 'E';
  EXPECT_EQ(SafeArrayPutElement(a, &at, &b), S_OK);
  EXPECT_EQ(Read(a), "machinE");
  for (LONG outside : {-1L, 7L}) {
    EXPECT_EQ(SafeArrayGetElement(a, &outside, &b), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayPutElement(a, &outside, &b), DISP_E_BADINDEX);
  }
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);
}

TEST(SafeArray, BoundsEmptyArraysAndUnsupportedTypes)
{
  // Another lower bound; an empty array's upper bound is one below its lower one.
  SAFEARRAYBOUND bound{3, -2};
  SAFEARRAY* a = SafeArrayCreate(VT_I4, 1, &bound);
  ASSERT_NE(a, nullptr);
  LONG lower = 0, upper = 0, index = -2;
  SafeArrayGetLBound(a, 1, &lower);
  SafeArrayGetUBound(a, 1, &upper);
  EXPECT_EQ(lower, -2);
  EXPECT_EQ(upper, 0);
  const LONG value = 123456789;
  EXPECT_EQ(SafeArrayPutElement(a, &index, &value), S_OK);
  LONG back = 0;
  EXPECT_EQ(SafeArrayGetElement(a, &index, &back), S_OK);
  EXPECT_EQ(back, value);
  EXPECT_EQ(SafeArrayGetElemsize(a), 4u);
  SafeArrayDestroy(a);

  SAFEARRAY* empty = SafeArrayCreateVector(VT_UI1, 1, 0);
  ASSERT_NE(empty, nullptr);
  SafeArrayGetUBound(empty, 1, &upper);
  EXPECT_EQ(upper, 0);
  void* data = nullptr;
  EXPECT_EQ(SafeArrayAccessData(empty, &data), S_OK);
  EXPECT_NE(data, nullptr);
  SafeArrayUnaccessData(empty);
  SafeArrayDestroy(empty);

  EXPECT_EQ(SafeArrayCreateVector(VT_BSTR, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_VARIANT, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayCreateVector(VT_UI1, 0x7fffffff, 2), nullptr); // upper bound past LONG
  SAFEARRAYBOUND two[2] = {{1, 0}, {1, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_UI1, 2, two), nullptr);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArray, AccessLocksTheArrayAgainstDestructionUntilEveryAccessEnds)
{
  SAFEARRAY* a = Bytes("xy");
  void* first = nullptr;
  void* second = nullptr;
  EXPECT_EQ(SafeArrayAccessData(a, &first), S_OK);
  EXPECT_EQ(SafeArrayAccessData(a, &second), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(a->cLocks, 2u);
  EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
  EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(a), E_UNEXPECTED);
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);
  EXPECT_EQ(SafeArrayAccessData(nullptr, &first), E_INVALIDARG);
}

TEST(SafeArrayVariant, CopiesAreDeepAndClearFreesTheArray)
{
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = Bytes("abc");
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
  EXPECT_EQ(copy.vt, VT_ARRAY | VT_UI1);
  ASSERT_NE(copy.parray, v.parray);
  EXPECT_EQ(Read(copy.parray), "abc");
  BYTE z = 'z';
  LONG at = 0;
  SafeArrayPutElement(v.parray, &at, &z);
  EXPECT_EQ(Read(copy.parray), "abc");

  // A locked array keeps its variant from being cleared.
  void* data = nullptr;
  SafeArrayAccessData(copy.parray, &data);
  EXPECT_EQ(VariantClear(&copy), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(copy.vt, VT_ARRAY | VT_UI1);
  SafeArrayUnaccessData(copy.parray);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(SafeArrayVariant, WrappersCompareByContentAndConvertOnlyToTheirOwnType)
{
  VARIANT raw;
  VariantInit(&raw);
  raw.vt = VT_ARRAY | VT_UI1;
  raw.parray = Bytes("blob");
  _variant_t a(raw, false); // takes the array over
  _variant_t b = a;
  EXPECT_NE(a.parray, b.parray);
  EXPECT_TRUE(a == b);
  BYTE x = 'B';
  LONG at = 0;
  SafeArrayPutElement(b.parray, &at, &x);
  EXPECT_FALSE(a == b);

  _variant_t other;
  other.vt = VT_ARRAY | VT_I1;
  other.parray = SafeArrayCreateVector(VT_I1, 0, 4);
  EXPECT_FALSE(a == other); // another element type

  VARIANT out;
  VariantInit(&out);
  for (VARTYPE to : {VT_BSTR, VT_I4, VT_UI1}) {
    EXPECT_EQ(VariantChangeType(&out, &a, 0, to), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(out.vt, VT_EMPTY);
  }
  EXPECT_EQ(VariantChangeType(&out, &a, 0, VT_ARRAY | VT_UI1), S_OK);
  EXPECT_EQ(Read(out.parray), "blob");
  VariantClear(&out);
  _variant_t text(L"blob");
  EXPECT_EQ(VariantChangeType(&out, &text, 0, VT_ARRAY | VT_UI1), DISP_E_TYPEMISMATCH);
  EXPECT_THROW(static_cast<long>(a), _com_error);

  CComVariant held(a);
  EXPECT_NE(held.parray, a.parray);
  EXPECT_TRUE(held == static_cast<const VARIANT&>(a));
}

} // namespace
