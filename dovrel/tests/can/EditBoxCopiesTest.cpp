// The value boxes of the diagnostics pages keep the value they last showed: a box made on a live
// value copies it, keeps that copy while the live value changes, and takes the new value only on
// its refresh. A box without a live value keeps the empty value.
#include "dovrel/gnss/EditBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes a box on `live`, changes `live` to `later` and checks the copy before and after the
// refresh.
template <class Box, class T> void KeepsItsCopyUntilRefresh(T first, T later)
{
  T live = first;
  Box box(16347, 16348, L"Value", &live);
  EXPECT_EQ(box.LastValue(), first);
  live = later;
  EXPECT_EQ(box.LastValue(), first) << "the copy does not follow the live value";
  box.UpdateValue();
  EXPECT_EQ(box.LastValue(), later);
  EXPECT_EQ(box.ControlId(), 16347);
  EXPECT_EQ(box.LabelId(), 16348);
  EXPECT_EQ(box.Label(), L"Value");
}

TEST(EditBoxCopies, EachKindKeepsItsCopyUntilItsRefresh)
{
  KeepsItsCopyUntilRefresh<CStringEditBox, std::wstring>(L"Fixed", L"Float");
  KeepsItsCopyUntilRefresh<CIntegerEditBox, std::int32_t>(12, -7);
  KeepsItsCopyUntilRefresh<CRealEditBox, double>(0.03, 2e-308);
  KeepsItsCopyUntilRefresh<CBearingEditBox, double>(1.25, -0.5);
}

TEST(EditBoxCopies, ABoxWithoutALiveValueKeepsTheEmptyValue)
{
  CStringEditBox text(16347, 16348, L"", nullptr);
  text.UpdateValue();
  EXPECT_EQ(text.LastValue(), L"");
  CRealEditBox number(16349, 16350, L"", nullptr);
  number.UpdateValue();
  EXPECT_EQ(number.LastValue(), 0.0);
}

} // namespace
