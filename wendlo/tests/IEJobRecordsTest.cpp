/*
 * Checks the records that carry an import job's settings: the values a fresh one starts with, and
 * the table that turns an import type into a format code.
 */
#include "wendlo/IEJobRecords.h"

#include <gtest/gtest.h>

TEST(ImportJobRecords, FreshDefinitionsHaveNoFormatAndNoUnits)
{
  const TIECommonDefinitions definitions;
  EXPECT_EQ(definitions.m_nFormatCode, 0);
  EXPECT_EQ(definitions.m_nDistUnits, 26);
  EXPECT_TRUE(definitions.m_strFilePath.IsEmpty());
  EXPECT_EQ(definitions.m_Settings.m_dwDataTypes, TIESettings().m_dwDataTypes);
}

TEST(ImportJobRecords, FormatCodeByImportType)
{
  // Types 1, 0 and -5 all come out as 74, so zero and a negative type still get a code.
  const struct {
    int type;
    int code;
  } cases[] = {{4, 10}, {18, 18}, {48, 59}, {69, 39}, {70, 77}, {71, 78}, {65, 74}, {1, 74}, {0, 74}, {-5, 74}};
  for (const auto& c : cases)
    EXPECT_EQ(TIECommonDefinitions::FormatCodeFor(static_cast<EImportType>(c.type)), c.code) << c.type;
}

TEST(ImportJobRecords, FreshOptionsHoldOnlyThePointsFlag)
{
  const TIEJobOptions options;
  EXPECT_EQ(options.m_nDirection, 1);
  EXPECT_EQ(options.m_nJobKind, 5);
  EXPECT_EQ(options.m_nJobMode, 0);
  for (int i = 0; i < 12; ++i)
    EXPECT_FALSE(options.m_bFirstFlags[i]) << i;
  // Comparing with the index checks both sides in one pass: true at SECOND_POINTS, false at the
  // other nine.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(options.m_bSecondFlags[i], i == TIEJobOptions::SECOND_POINTS) << i;
  EXPECT_TRUE(options.m_TextLists[0].empty());
  EXPECT_TRUE(options.m_TextLists[1].empty());
}
