// Total-station raw records: observations copied in and out, the sight part, clones per kind
// (what each carries and what it leaves out), resections and stakeout slots.
#include "orbisk/ieObjects/IETSRawData.h"
#include "orbisk/ieObjects/IEPoints.h"

#include <gtest/gtest.h>

#include <memory>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {
// Builds a complete observation by value; the contents type is fixed in the constructor and the
// three values follow by index.
CIETSRawData Observation(double a, double b, double c,
                         CIETSRawData::EIERawDataContents contents = CIETSRawData::e_HVS)
{
  CIETSRawData data(contents);
  data.SetTSRawData(CIETSRawData::RAW_VALUE_0, a);
  data.SetTSRawData(CIETSRawData::RAW_VALUE_1, b);
  data.SetTSRawData(CIETSRawData::RAW_VALUE_2, c);
  return data;
}

// Fills the fields that ExpectCommon compares later. Both observations are locals that end with
// this function, which works because the record copies what it is given.
void FillCommon(IIETSRawDataInterface& record)
{
  record.SetName(Text(L"P17"));
  record.SetTime(CTime(1234567));
  record.SetTargetHeight(1.8);
  const CIETSRawData data = Observation(90.5, 88.25, 123.4);
  record.SetTSRawData(&data);
  const CIETSRawData averaged = Observation(90.4, 88.2, 123.3);
  record.SetAveragedTSRawData(&averaged);
}

// Expects a source filled by FillCommon, since 123.4 and 90.4 are that function's numbers. The
// differing addresses prove that the observation was cloned, not shared. A failed ASSERT leaves
// this helper alone; the calling test carries on.
void ExpectCommon(const IIETSRawDataInterface& copy, const IIETSRawDataInterface& source)
{
  EXPECT_EQ(copy.GetName(), source.GetName());
  EXPECT_EQ(copy.GetTime(), source.GetTime());
  EXPECT_EQ(copy.GetTargetHeight(), source.GetTargetHeight());
  ASSERT_NE(copy.GetTSRawData(), nullptr);
  EXPECT_NE(copy.GetTSRawData(), source.GetTSRawData());
  EXPECT_EQ(copy.GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_2), 123.4);
  ASSERT_NE(copy.GetAveragedTSRawData(), nullptr);
  EXPECT_EQ(copy.GetAveragedTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_0), 90.4);
}
} // namespace

TEST(IETSRawData, ObservationValuesOutsideTheThreeAreIgnoredAndReadMinusOne)
{
  CIETSRawData data;
  EXPECT_EQ(data.GetContentsType(), CIETSRawData::e_HVS);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(data.GetTSRawData(static_cast<CIETSRawData::EIERawDataValues>(i)), 0.0);
  // Indexes 3 and -1 lie just past either end of the three values. The writes are dropped, and
  // value 2 still reads 0.0 at the end, so nothing spilled into a neighbour.
  data.SetTSRawData(static_cast<CIETSRawData::EIERawDataValues>(3), 7.0);
  data.SetTSRawData(static_cast<CIETSRawData::EIERawDataValues>(-1), 7.0);
  // A read outside the range gives -1.0, which differs from the 0.0 of a value that was never set.
  EXPECT_EQ(data.GetTSRawData(static_cast<CIETSRawData::EIERawDataValues>(3)), -1.0);
  EXPECT_EQ(data.GetTSRawData(static_cast<CIETSRawData::EIERawDataValues>(-1)), -1.0);
  EXPECT_EQ(data.GetTSRawData(CIETSRawData::RAW_VALUE_2), 0.0);
}

TEST(IETSRawData, ObservationsAreCopiedInAndANullArgumentDestroysThem)
{
  CIETSRawMLM record;
  record.SetTSRawData(nullptr); // nothing held: nothing happens
  EXPECT_EQ(record.GetTSRawData(), nullptr);
  CIETSRawData data = Observation(1, 2, 3, CIETSRawData::e_NEU);
  record.SetTSRawData(&data);
  // Changing the original after the call must not reach the record, which still reads 1.0 below.
  data.SetTSRawData(CIETSRawData::RAW_VALUE_0, 99.0);
  ASSERT_NE(record.GetTSRawData(), nullptr);
  EXPECT_EQ(record.GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_0), 1.0);
  EXPECT_EQ(record.GetTSRawData()->GetContentsType(), CIETSRawData::e_NEU);
  // Null is the way to remove an observation: the held copy is destroyed and the getter returns
  // null again.
  record.SetTSRawData(nullptr);
  EXPECT_EQ(record.GetTSRawData(), nullptr);
  EXPECT_EQ(record.GetRawDataType(), IIERawDataInterface::RAW_TOTAL_STATION);
}

TEST(IETSRawData, XYZOfASightIsMadeWithContentsZeroAndKeepsAnExistingType)
{
  CIETSRawBS fresh;
  EXPECT_EQ(fresh.GetStateType(), IIEStateInterface::STATE_1);
  // With no observation held, the three-number overload creates one itself, of type e_HVS.
  fresh.SetXYZ(1.0, 2.0, 3.0);
  ASSERT_NE(fresh.GetXYZ(), nullptr);
  EXPECT_EQ(fresh.GetXYZ()->GetContentsType(), CIETSRawData::e_HVS);
  EXPECT_EQ(fresh.GetXYZ()->GetTSRawData(CIETSRawData::RAW_VALUE_1), 2.0);

  CIETSRawBS typed;
  const CIETSRawData neu = Observation(0, 0, 0, CIETSRawData::e_NEU);
  typed.SetXYZ(&neu);
  // Here an observation already exists, so its three values are overwritten and its type e_NEU
  // stays. The two overloads therefore depend on their order: set the typed observation first,
  // then the numbers.
  typed.SetXYZ(4.0, 5.0, 6.0);
  EXPECT_EQ(typed.GetXYZ()->GetContentsType(), CIETSRawData::e_NEU);
  EXPECT_EQ(typed.GetXYZ()->GetTSRawData(CIETSRawData::RAW_VALUE_2), 6.0);
}

// Copy construction and clone() differ on purpose in these checks: the copy still refers to the
// backsight point, the clone has none. Code that replaces one by the other changes what the new
// record carries.
TEST(IETSRawData, BacksightCopiesKeepThePointButClonesLeaveItOut)
{
  CIEDesignPoint point;
  CIETSRawBKB source;
  FillCommon(source);
  source.SetNote(Text(L"note"));
  source.SetStateType(IIEStateInterface::STATE_0);
  source.SetXYZ(10, 20, 30);
  // The record refers to the point without owning it; the point is a local that outlives the
  // records.
  source.SetBSPoint(&point);

  const CIETSRawBKB copy(source);
  ExpectCommon(copy, source);
  EXPECT_EQ(copy.GetBSPoint(), &point);
  EXPECT_NE(copy.GetXYZ(), source.GetXYZ());

  std::unique_ptr<IIETSRawDataInterface> clone(source.clone());
  ASSERT_EQ(clone->GetType(), TS_RAW_BKB);
  // The static_cast is valid only because the ASSERT above has stopped the test for another type.
  auto* bkb = static_cast<CIETSRawBKB*>(clone.get());
  ExpectCommon(*bkb, source);
  EXPECT_EQ(bkb->GetNote(), Text(L"note"));
  EXPECT_EQ(bkb->GetStateType(), IIEStateInterface::STATE_0);
  EXPECT_EQ(bkb->GetXYZ()->GetTSRawData(CIETSRawData::RAW_VALUE_1), 20.0);
  EXPECT_EQ(bkb->GetBSPoint(), nullptr);
  // The temporary source is gone at the end of this statement, so the clone must stand on its own.
  std::unique_ptr<IIETSRawDataInterface> bs(CIETSRawBS().clone());
  EXPECT_EQ(bs->GetType(), TS_RAW_BS);
}

TEST(IETSRawData, ForesightAndSideShotClonesCarryCodesJobDataAndCoordinatesButNoImages)
{
  CIECodeDescription description(Text(L"TREE"));
  CIECommonJobHistoryRecord common;
  common.SetSurveyorName(Text(L"surveyor"));
  CIETSRawSS source(CIETSRawFS::MEAS_HIDDEN_POINT_OFFSET);
  FillCommon(source);
  // The code entry is handed over, but the description inside it is only referred to. The clone's
  // entry therefore points at the very same description, which must outlive both records.
  source.AddCode(new CIECodeValues(&description));
  // The job record is copied in, unlike the description: the clone has the same surveyor name at a
  // different address.
  source.SetCommonJHRecord(&common);
  const CIETSRawData second = Observation(5, 6, 7);
  source.SetSecondData(&second);
  // The record takes over this heap position, and the clone gets its own copy with equal
  // coordinates.
  source.SetResultCoords(new CIEPosition3D(100, 200, 300));
  Text image(L"image.jpg");
  source.AddImage(CIETSRawSS::IMAGE_1, image);

  std::unique_ptr<IIETSRawDataInterface> clone(source.clone());
  ASSERT_EQ(clone->GetType(), TS_RAW_SS);
  auto* shot = static_cast<CIETSRawSS*>(clone.get());
  ExpectCommon(*shot, source);
  EXPECT_EQ(shot->GetMeasType(), CIETSRawFS::MEAS_HIDDEN_POINT_OFFSET);
  EXPECT_EQ(shot->GetNumberOfCodes(), 1);
  EXPECT_EQ(shot->GetCode(0)->GetDescription(), &description);
  EXPECT_EQ(shot->GetCommonJHRecord()->GetSurveyorName(), Text(L"surveyor"));
  EXPECT_NE(shot->GetCommonJHRecord(), &common);
  EXPECT_EQ(shot->GetJHDataType(), eJHNone);
  EXPECT_EQ(shot->GetSecondData()->GetTSRawData(CIETSRawData::RAW_VALUE_2), 7.0);
  ASSERT_NE(shot->GetResultCoords(), nullptr);
  EXPECT_NE(shot->GetResultCoords(), source.GetResultCoords());
  EXPECT_EQ(*shot->GetResultCoords(), CIEPosition3D(100, 200, 300));
  // The images are left out of the clone while the source keeps its one, so a caller that needs
  // them has to add them again.
  EXPECT_EQ(shot->GetNumberOfImages(CIETSRawSS::IMAGE_1), 0);
  EXPECT_EQ(source.GetNumberOfImages(CIETSRawSS::IMAGE_1), 1);

  CIETSRawFS foresight(CIETSRawFS::MEAS_PTL_OFFSET, eJHSurveyedPoint);
  // The measurement type is given only to the constructor here, so the clone has to pass it on to
  // read MEAS_PTL_OFFSET below.
  std::unique_ptr<IIETSRawDataInterface> fsClone(foresight.clone());
  EXPECT_EQ(fsClone->GetType(), TS_RAW_FS);
  EXPECT_EQ(static_cast<CIETSRawFS*>(fsClone.get())->GetMeasType(), CIETSRawFS::MEAS_PTL_OFFSET);
}

TEST(IETSRawData, SideShotImagesKeepTwoListsAndIgnoreOtherTypes)
{
  CIETSRawSS shot;
  Text first(L"a.jpg"), second(L"b.jpg");
  shot.AddImage(CIETSRawSS::IMAGE_0, first);
  shot.AddImage(CIETSRawSS::IMAGE_0, second);
  // Type 2 names neither list. The image is dropped, so IMAGE_0 still counts 2 and type 2 counts
  // 0.
  shot.AddImage(static_cast<CIETSRawSS::EImageType>(2), first);
  EXPECT_EQ(shot.GetNumberOfImages(CIETSRawSS::IMAGE_0), 2);
  EXPECT_EQ(shot.GetImageAt(CIETSRawSS::IMAGE_0, 1), second);
  // A missing image reads as empty text, both for an empty list and for a negative index, so
  // callers need no range check before reading.
  EXPECT_TRUE(shot.GetImageAt(CIETSRawSS::IMAGE_1, 0).IsEmpty());
  EXPECT_TRUE(shot.GetImageAt(CIETSRawSS::IMAGE_0, -1).IsEmpty());
  EXPECT_EQ(shot.GetNumberOfImages(static_cast<CIETSRawSS::EImageType>(2)), 0);
  shot.RemoveAllImages(CIETSRawSS::IMAGE_0);
  EXPECT_EQ(shot.GetNumberOfImages(CIETSRawSS::IMAGE_0), 0);
}

TEST(IETSRawData, MissingLineCloneLeavesTheSecondNameEmpty)
{
  CIETSRawMLM source;
  FillCommon(source);
  source.SetSecondName(Text(L"P18"));
  std::unique_ptr<IIETSRawDataInterface> clone(source.clone());
  ExpectCommon(*clone, source);
  // The clone carries the common fields but not the second name. The copy constructor below keeps
  // it, so the two are not interchangeable.
  EXPECT_TRUE(static_cast<CIETSRawMLM*>(clone.get())->GetSecondName().IsEmpty());
  const CIETSRawMLM copy(source);
  EXPECT_EQ(copy.GetSecondName(), Text(L"P18"));
}

TEST(IETSRawData, StationCloneCopiesResectionsInOrderAndTheAdditionalData)
{
  CIETSRawStn station(eJHResectionStation);
  FillCommon(station);
  station.SetNote(Text(L"set-up"));
  // The name R1 occurs twice on purpose: the station keeps duplicates as separate entries in the
  // order they were added.
  for (const wchar_t* name : {L"R1", L"R2", L"R1"}) {
    auto* resection = new CIETSRawResection;
    resection->SetName(Text(name));
    auto* shot = new CIETSRawResShot;
    shot->SetName(Text(name));
    shot->SetUsedData(CIETSRawResShot::USED_HV);
    shot->SetCoords(new CIEPosition3D(1, 2, 3));
    shot->SetTSRawDataResidials(new CIETSRawData);
    resection->AddTSResShot(shot);
    // A null shot is skipped, which leaves one shot in each resection; the station treats a null
    // resection the same way.
    resection->AddTSResShot(nullptr);
    station.AddTSRawResection(resection);
  }
  station.AddTSRawResection(nullptr);
  auto* additional = new CIEAdditionalResectionData;
  EXPECT_EQ(additional->DimType, 1);
  EXPECT_EQ(additional->Scale, 1.0);
  additional->SigBS = 0.25;
  station.SetAdditionalResectionData(additional);
  // Setting the object already held must not delete it first, or the station would keep a dangling
  // pointer. SigBS is still 0.25 in the clone.
  station.SetAdditionalResectionData(additional); // the same object stays

  EXPECT_EQ(station.GetNumberOfTSRawResections(), 3);
  // The search returns the first match, index 0 and not 2, and compares case, so r1 finds nothing.
  EXPECT_EQ(station.FindTSRawResection(Text(L"R1")), station.GetTSRawResectionAt(0));
  EXPECT_EQ(station.FindTSRawResection(Text(L"r1")), nullptr);
  EXPECT_EQ(station.GetTSRawResectionAt(3), nullptr);
  EXPECT_EQ(station.GetTSRawResectionAt(-1), nullptr);
  EXPECT_EQ(station.GetTSRawResectionAt(0)->GetNumberOfTSResShots(), 1);

  std::unique_ptr<IIETSRawDataInterface> clone(station.clone());
  auto* copy = static_cast<CIETSRawStn*>(clone.get());
  ExpectCommon(*copy, station);
  EXPECT_EQ(copy->GetNote(), Text(L"set-up"));
  ASSERT_EQ(copy->GetNumberOfTSRawResections(), 3);
  EXPECT_EQ(copy->GetTSRawResectionAt(1)->GetName(), Text(L"R2"));
  // Index 2 is the second R1. A clone that looked resections up by name, or merged equal names,
  // would fail here or at the count of 3.
  const CIETSRawResShot* shot = copy->GetTSRawResectionAt(2)->GetTSResShotAt(0);
  EXPECT_NE(shot, station.GetTSRawResectionAt(2)->GetTSResShotAt(0));
  EXPECT_EQ(shot->GetUsedData(), CIETSRawResShot::USED_HV);
  EXPECT_EQ(*shot->GetCoords(), CIEPosition3D(1, 2, 3));
  ASSERT_NE(copy->GetAdditionalResectionData(), nullptr);
  // The additional data is a separate object with equal contents, so station and clone can each
  // delete their own.
  EXPECT_NE(copy->GetAdditionalResectionData(), additional);
  EXPECT_EQ(copy->GetAdditionalResectionData()->SigBS, 0.25);
  // The station was built with eJHResectionStation, yet its clone reads eJHNone: the job history
  // type is not carried over.
  EXPECT_EQ(copy->GetJHDataType(), eJHNone);
}

TEST(IETSRawData, ResectionAssignmentReplacesItsShotsByClones)
{
  CIETSRawResection source, target;
  source.SetName(Text(L"source"));
  source.AddTSResShot(new CIETSRawResShot);
  target.AddTSResShot(new CIETSRawResShot);
  target.AddTSResShot(new CIETSRawResShot);
  // The two shots held before are replaced, not added to, so the count is 1 and not 3.
  target = source;
  // Self-assignment has to leave the shot in place; clearing the list before cloning from it would
  // give a count of 0.
  target = target;
  EXPECT_EQ(target.GetName(), Text(L"source"));
  ASSERT_EQ(target.GetNumberOfTSResShots(), 1);
  EXPECT_NE(target.GetTSResShotAt(0), source.GetTSResShotAt(0));
}

TEST(IETSRawData, StakeoutSlotsOutsideTheFourReadTheDesignPoint)
{
  CIETSRawStakeout stakeout(eJHStakeoutPoint);
  const wchar_t* names[] = {L"design", L"staked", L"end", L"line"};
  for (int slot = 0; slot < 4; ++slot) {
    CIEStation station;
    station.SetName(Text(names[slot]));
    // The station is a local of the loop body, so the slot must hold a copy for the names to be
    // readable afterwards.
    stakeout.SetStation(static_cast<CIETSRawStakeout::EStationType>(slot), station);
  }
  CIEStation other;
  other.SetName(Text(L"other"));
  // Writing and reading treat a slot outside 0 to 3 differently. The write of "other" is dropped,
  // while the read falls back to slot 0 and returns "design". A caller therefore cannot tell a
  // wrong slot from a real one by the result.
  stakeout.SetStation(static_cast<CIETSRawStakeout::EStationType>(9), other);
  EXPECT_EQ(stakeout.GetStation(static_cast<CIETSRawStakeout::EStationType>(9)).GetName(), Text(L"design"));

  std::unique_ptr<IIETSRawDataInterface> clone(stakeout.clone());
  auto* copy = static_cast<CIETSRawStakeout*>(clone.get());
  // The clone carries the four slots in place, and their names also show that the write to slot 9
  // changed none of them.
  for (int slot = 0; slot < 4; ++slot)
    EXPECT_EQ(copy->GetStation(static_cast<CIETSRawStakeout::EStationType>(slot)).GetName(),
              Text(names[slot]));
  EXPECT_EQ(copy->GetType(), TS_RAW_STAKEOUT);
}

TEST(IETSRawData, SettingInformationSetsNameAndCoordinatesOfOneSlot)
{
  CIETSSettingInformation setting;
  CIEStation station;
  station.SetNotes(Text(L"kept"));
  // This overload stores a whole station, notes included. The next one replaces just the name and
  // coordinates, which is why the notes still read "kept" afterwards.
  setting.SetCoords(CIETSSettingInformation::SI_POINT_1, station);
  setting.SetCoords(CIETSSettingInformation::SI_POINT_1, Text(L"S1"), 1, 2, 3);
  // Point type 3 is out of range, so the values are dropped; reading the same type gives a station
  // with an empty name, not slot 1.
  setting.SetCoords(static_cast<CIETSSettingInformation::ESIPointType>(3), Text(L"lost"), 9, 9, 9);
  const CIEStation& read = setting.GetCoords(CIETSSettingInformation::SI_POINT_1);
  EXPECT_EQ(read.GetName(), Text(L"S1"));
  EXPECT_EQ(read.GetNotes(), Text(L"kept"));
  // The station is converted to a bare position so that its coordinates alone are compared.
  EXPECT_EQ(CIEPosition3D(read), CIEPosition3D(1, 2, 3));
  EXPECT_TRUE(setting.GetCoords(static_cast<CIETSSettingInformation::ESIPointType>(3)).GetName().IsEmpty());
}
