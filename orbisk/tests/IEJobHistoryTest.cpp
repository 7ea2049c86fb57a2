// The job history owns its raw records and context records; a raw record's job-history part
// shares the history's records, and a copy of that part owns the records it was given.
#include "orbisk/ieObjects/IEJobHistory.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IETSRawData.h"

#include <gtest/gtest.h>

#include <stdexcept>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {
// Shared by both counted types and raised by their destructors, so a test that reads it sets it to
// 0 first.
int g_destroyed = 0;
struct CountedCommon : CIECommonJobHistoryRecord {
  ~CountedCommon() override { ++g_destroyed; }
};
struct CountedFS : CIETSRawFS {
  CountedFS() : CIETSRawFS(MEAS_PLAIN, eJHSurveyedPoint) {}
  ~CountedFS() override { ++g_destroyed; }
};
} // namespace

TEST(IEJobHistory, NewRecordsHoldTheirDefaults)
{
  const CIEJobHistoryUnits units;
  EXPECT_EQ(units.GetDistanceUnits(), DIST_METERS);
  EXPECT_EQ(units.GetAngleUnits(), ANGLE_DEGREES);
  EXPECT_EQ(units.GetPressureUnits(), PRESSURE_MMHG);
  EXPECT_EQ(units.GetTemperatureUnits(), TEMPERATURE_CELSIUS);

  const CIECommonJobHistoryRecord common;
  EXPECT_TRUE(common.GetJobName().IsEmpty() && common.GetApplicationName().IsEmpty() &&
              common.GetVersionName().IsEmpty() && common.GetSurveyorName().IsEmpty());
  EXPECT_EQ(common.GetTemperature(), 0.0);
  EXPECT_EQ(common.GetPressure(), 0.0);
  EXPECT_EQ(common.GetInstrHeight(), 0.0);

  const CIEBackSightJobHistoryRecord backsight;
  EXPECT_EQ(backsight.GetBSAngleCalc(), 0.0);
  EXPECT_EQ(backsight.GetBSAngleMeas(), 0.0);
  EXPECT_EQ(backsight.GetBSStation().GetCSType(), CS_DEFAULT);
  EXPECT_EQ(backsight.GetBSStation().GetStationAttrs(), 2u);
}

// The two ends differ on purpose of the checks: an index at or past the count gives null, while a
// negative one throws std::out_of_range. A loop that runs one too far therefore meets a null
// pointer.
TEST(IEJobHistory, IndexGettersGiveNullPastTheEndAndThrowBeforeTheStart)
{
  // A history works without a dictionary. It takes over each record added below, so the test
  // deletes none of them.
  CIEJobHistory history(nullptr);
  history.AddCommonJHRecord(new CIECommonJobHistoryRecord);
  history.AddUnitsJHRecord(new CIEJobHistoryUnits);
  history.AddBackSightJHRecord(new CIEBackSightJobHistoryRecord);
  history.AddOccupationJHRecord(new CIEStation);
  history.AddJHElement(new CIETSRawStn(eJHResectionStation));

  EXPECT_NE(history.GetCommonJHRecordAt(0), nullptr);
  EXPECT_EQ(history.GetCommonJHRecordAt(history.GetNumberOfCommonJHRecords()), nullptr);
  EXPECT_EQ(history.GetUnitsJHRecordAt(1), nullptr);
  EXPECT_EQ(history.GetBackSightJHRecordAt(1), nullptr);
  EXPECT_EQ(history.GetOccupationJHRecordAt(1), nullptr);
  EXPECT_EQ(history.GetJHElementAt(1), nullptr);
  EXPECT_EQ(history.GetJHElementAt(0)->GetJHDataType(), eJHResectionStation);
  EXPECT_THROW(history.GetCommonJHRecordAt(-1), std::out_of_range);
  EXPECT_THROW(history.GetUnitsJHRecordAt(-1), std::out_of_range);
  EXPECT_THROW(history.GetBackSightJHRecordAt(-1), std::out_of_range);
  EXPECT_THROW(history.GetOccupationJHRecordAt(-1), std::out_of_range);
  EXPECT_THROW(history.GetJHElementAt(-1), std::out_of_range);
}

TEST(IEJobHistory, DestroyingTheHistoryFreesEveryRecordOnceAndLeavesTheDictionary)
{
  g_destroyed = 0;
  auto* dictionary = new CIEDataDictionary;
  {
    // The inner block ends the history before the count is read. The dictionary is made outside
    // it, so that it can still be asked for its size afterwards.
    CIEJobHistory history(dictionary);
    auto* common = new CountedCommon;
    history.AddCommonJHRecord(common);
    history.AddCommonJHRecord(new CountedCommon);
    for (int i = 0; i < 3; ++i) {
      auto* record = new CountedFS;
      record->SetCommonJHRecord(common); // shared, not owned by the record
      history.AddJHElement(record);      // through its job-history part
    }
    EXPECT_EQ(history.GetDataDictionary(), dictionary);
  }
  // Two common records and three raw records make 5. All three raw records point at the first
  // common record, so a record that deleted what it shares would push the count higher.
  EXPECT_EQ(g_destroyed, 5);
  // Reading the size would touch freed memory if the history had deleted the dictionary.
  EXPECT_EQ(dictionary->GetSize(), 0);
  delete dictionary;
}

TEST(IEJobHistory, DeletingAnArrayEmptiesItAndLaterAdditionsCountAgain)
{
  CIEJobHistory history(nullptr);
  history.AddUnitsJHRecord(new CIEJobHistoryUnits);
  history.AddUnitsJHRecord(new CIEJobHistoryUnits);
  // Deleting must also bring the count back to 0, or the getter would go on handing out pointers
  // to deleted records.
  history.DeleteUnitsJHRecords();
  EXPECT_EQ(history.GetNumberOfUnitsJHRecords(), 0);
  history.AddUnitsJHRecord(new CIEJobHistoryUnits);
  EXPECT_EQ(history.GetNumberOfUnitsJHRecords(), 1);
}

TEST(IEJobHistory, CopyOfOnlyTheUnitsLeavesTheTargetsOtherRecords)
{
  CIEJobHistoryUnits units;
  // All four units differ from the defaults of a new units record, so a copy that merely made a
  // fresh record would fail the checks below.
  units.SetDistanceUnits(DIST_US_FEET);
  units.SetAngleUnits(ANGLE_GRADS);
  units.SetPressureUnits(PRESSURE_INHG);
  units.SetTemperatureUnits(TEMPERATURE_FAHRENHEIT);
  CIETSRawFS source(CIETSRawFS::MEAS_PLAIN, eJHSurveyedPoint);
  // The setters only borrow: these context records live on the stack, and a raw record that
  // deleted them would crash the test.
  source.SetJHUnits(&units);

  CIECommonJobHistoryRecord targetCommon;
  CIEStation targetOccupation;
  CIETSRawStakeout target(eJHStakeoutLine);
  target.SetCommonJHRecord(&targetCommon);
  target.SetJHOccupation(&targetOccupation);
  // The source has units and nothing else. Its null members are passed over and not written to the
  // target, so the target keeps its own common record and occupation.
  source.copyJHData(&target);

  ASSERT_NE(target.GetJHUnits(), nullptr);
  EXPECT_NE(target.GetJHUnits(), &units);
  EXPECT_EQ(target.GetJHUnits()->GetDistanceUnits(), DIST_US_FEET);
  EXPECT_EQ(target.GetJHUnits()->GetAngleUnits(), ANGLE_GRADS);
  EXPECT_EQ(target.GetJHUnits()->GetPressureUnits(), PRESSURE_INHG);
  EXPECT_EQ(target.GetJHUnits()->GetTemperatureUnits(), TEMPERATURE_FAHRENHEIT);
  EXPECT_EQ(target.GetCommonJHRecord(), &targetCommon);
  EXPECT_EQ(target.GetJHOccupation(), &targetOccupation);
  EXPECT_EQ(target.GetJHBackSight(), nullptr);
  // The data type is not part of the copy: the source is a surveyed point, and the target stays a
  // line stakeout.
  EXPECT_EQ(target.GetJHDataType(), eJHStakeoutLine);
  source.copyJHData(nullptr); // nothing happens
}

// The copies a clone receives are its own: the sanitizer build fails on a leak or a double free
// when the clone, the source and the history's records go in any order.
TEST(IEJobHistory, ACloneOwnsItsCopiesOfTheContextRecords)
{
  CIEJobHistory history(nullptr);
  auto* common = new CIECommonJobHistoryRecord;
  common->SetJobName(Text(L"job of a clone"));
  auto* backsight = new CIEBackSightJobHistoryRecord;
  backsight->SetBSAngleMeas(12.5);
  auto* occupation = new CIEStation;
  occupation->SetName(Text(L"STN1"));
  history.AddCommonJHRecord(common);
  history.AddBackSightJHRecord(backsight);
  history.AddOccupationJHRecord(occupation);
  auto* record = new CIETSRawFS(CIETSRawFS::MEAS_PLAIN, eJHSurveyedPoint);
  record->SetCommonJHRecord(common);
  record->SetJHBackSight(backsight);
  record->SetJHOccupation(occupation);
  history.AddJHElement(record);

  auto* clone = static_cast<CIETSRawFS*>(record->clone());
  // The history's records go before the clone is read, so a pointer the clone still shared would
  // show up as a use of freed memory. From here on the context of the source record must not be
  // read either, as its pointers refer to the deleted records.
  history.DeleteCommonJHRecords();
  history.DeleteBackSightJHRecords();
  history.DeleteOccupationJHRecords();
  ASSERT_NE(clone->GetCommonJHRecord(), nullptr);
  EXPECT_EQ(clone->GetCommonJHRecord()->GetJobName(), Text(L"job of a clone"));
  EXPECT_EQ(clone->GetJHBackSight()->GetBSAngleMeas(), 12.5);
  EXPECT_EQ(clone->GetJHOccupation()->GetName(), Text(L"STN1"));
  // The source was a surveyed point, but its clone starts with no job-history type.
  EXPECT_EQ(clone->GetJHDataType(), eJHNone);

  // Pointing the clone at a shared record frees the copy it owned.
  CIEJobHistoryUnits shared;
  clone->SetJHOccupation(nullptr);
  clone->SetJHUnits(&shared);
  // The units record is on the stack and merely borrowed, so the clone must not delete it. The
  // copies of the common record and the backsight go with the clone; the source record goes later
  // with the history.
  delete clone;
}
