// The version a machine file's "CreatedBy" text names: the major number readers decide old
// forms by, from the "name: x.y.z (host)" form or from a bare version anywhere in the text.
#include "pemrin/machinefile/CreatedByVersion.h"

#include <gtest/gtest.h>

#include <climits>

TEST(CreatedByVersion, TheMajorNumberOfEitherForm)
{
  const struct {
    const wchar_t* createdBy;
    bool found;
    int major;
  } cases[] = {
      {L"Rigvane: 12.10.300 (build host)", true, 12},
      {L"Rigvane 2.1: 10.2.1 (build host)", true, 10}, // the version after the ":" wins
      {L"Rigvane: 12 . 05 . 7b (x)", true, 12},
      {L"10.2.1", true, 10},
      {L"12.10.300", true, 12},
      {L"1.0.0.0", true, 1},
      {L"Build 2010.4", true, 2010},
      {L"v10 build 11.2", true, 11},       // "10" is followed by no "."
      {L"Rigvane: 12.05 (x)", true, 12},   // two parts: not the strict form, still a version
      {L"99999999999.1", true, 999999999}, // held, not overflowed
      {L"", false, 0},
      {L"unknown", false, 0},
      {L"Rigvane 10 (x)", false, 0},
      {L"10", false, 0},
  };
  for (const auto& c : cases) {
    int major = -1;
    EXPECT_EQ(CreatedByMajorVersion(c.createdBy, major), c.found) << CStringA(c.createdBy).GetString();
    if (c.found) {
      EXPECT_EQ(major, c.major) << CStringA(c.createdBy).GetString();
    }
  }
}

TEST(CreatedByVersion, MinorPartsOfEveryLengthStayInRange)
{
  const struct {
    const wchar_t* createdBy;
    int minor;
  } cases[] = {
      {L"Rigvane: 12.1.0 (x)", 10},
      {L"Rigvane: 12.05.0 (x)", 5},
      {L"Rigvane: 12.214748364.0 (x)", 2147483640},
      {L"Rigvane: 12.214748365.0 (x)", INT_MAX}, // its tenths would pass the int range
      {L"Rigvane: 12.429496730.0 (x)", INT_MAX}, // whose tenths would wrap round to 4
      {L"Rigvane: 12.99999999999.0 (x)", INT_MAX},
      {L"Rigvane: 12.0999999999.0 (x)", 999999999}, // a leading "0" takes it as it is
  };
  for (const auto& c : cases) {
    int major = -1, minor = -1, build = -1;
    ASSERT_TRUE(ParseCreatedByVersion(c.createdBy, major, minor, build)) << CStringA(c.createdBy).GetString();
    EXPECT_EQ(major, 12);
    EXPECT_EQ(minor, c.minor) << CStringA(c.createdBy).GetString();
    EXPECT_EQ(build, 0);
  }
}
