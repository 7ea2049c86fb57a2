/*
 * Pins down how a chainage record keeps its values and its cut mark, and how a report takes
 * ownership of the records handed to it. The first test drives one record through a chain of
 * states, so the order of its calls matters. The second fills a report made with new and ends by
 * deleting it.
 */
#include "orbisk/ieObjects/IEFindChainage.h"

#include <gtest/gtest.h>

using Text = qelv_text::CQelvStringT<wchar_t>;

TEST(IEFindChainage, RecordValuesAndTheCutFlag)
{
  CIEFindChainage record;
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(record.GetData(static_cast<CIEFindChainage::EFCDataType>(i)), 0.0);
  EXPECT_FALSE(record.IsCutUsed());
  EXPECT_TRUE(record.GetPtName().IsEmpty());

  // Values outside the enumeration change nothing, the flag included.
  record.SetData(static_cast<CIEFindChainage::EFCDataType>(7), 1.0);
  record.SetData(static_cast<CIEFindChainage::EFCDataType>(-1), 1.0);
  EXPECT_FALSE(record.IsCutUsed());
  EXPECT_EQ(record.GetData(static_cast<CIEFindChainage::EFCDataType>(7)), 0.0);

  record.SetData(CIEFindChainage::FC_VALUE_6, 6.5);
  EXPECT_FALSE(record.IsCutUsed());
  // A cut of 0 still marks the record, and nothing clears the mark.
  record.SetData(CIEFindChainage::FC_CUT, 0.0);
  EXPECT_TRUE(record.IsCutUsed());
  // A second cut replaces the first, sign included, and leaves value 6 as it was.
  record.SetData(CIEFindChainage::FC_CUT, -0.25);
  EXPECT_EQ(record.GetData(CIEFindChainage::FC_CUT), -0.25);
  EXPECT_EQ(record.GetData(CIEFindChainage::FC_VALUE_6), 6.5);

  record.SetPtName(Text(L"P17"));
  CIEFindChainage copy(record);
  EXPECT_EQ(copy.GetPtName(), L"P17");
  EXPECT_TRUE(copy.IsCutUsed());
  EXPECT_EQ(copy.GetData(CIEFindChainage::FC_CUT), -0.25);
}

TEST(IEFindChainage, ReportOwnsItsRecordsAndKeepsNullEntries)
{
  auto* report = new CIEFindChainageReport;
  EXPECT_EQ(report->GetFindChainageAt(0), nullptr);
  EXPECT_EQ(report->GetNumberOfFindChainages(), 0);
  // The null entry takes up index 0, so the next record lands at 1. Reading a null entry and
  // reading past the end both give null; only the count tells them apart.
  report->AddFindChainage(nullptr);
  EXPECT_EQ(report->GetNumberOfFindChainages(), 1);
  EXPECT_EQ(report->GetFindChainageAt(0), nullptr);
  auto* record = new CIEFindChainage;
  record->SetPtName(Text(L"A"));
  report->AddFindChainage(record);
  EXPECT_EQ(report->GetFindChainageAt(1), record);
  EXPECT_EQ(report->GetFindChainageAt(2), nullptr);
  EXPECT_EQ(report->GetFindChainageAt(-1), nullptr);
  report->SetRoadName(Text(L"Main road"));
  EXPECT_EQ(report->GetRoadName(), L"Main road");
  delete report; // the record with it; the null entry is skipped
}
