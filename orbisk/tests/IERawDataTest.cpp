// GNSS records and the raw-data container: quality figures, solution texts, clones, searches by
// name and family, the time span of the data and the completion of BKB backsights.
#include "orbisk/ieObjects/IERawData.h"
#include "orbisk/ieObjects/IETSRawData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {
// Builds a heap record for a container to take over; no test here deletes one by hand. The default
// time 0 is what GetRawTime treats as not set, so a record made without a time contributes nothing
// to that search.
template <class T> T* Named(const wchar_t* name, std::int64_t time = 0)
{
  auto* record = new T;
  record->SetName(Text(name));
  record->SetTime(CTime(time));
  return record;
}

// Fills the three value slots in index order. The BKB test hands one such object to several
// records and expects a change in one of them to leave the others alone, so a record must hold its
// own values and not share this object.
CIETSRawData Observation(double a, double b, double c)
{
  CIETSRawData data;
  data.SetTSRawData(CIETSRawData::RAW_VALUE_0, a);
  data.SetTSRawData(CIETSRawData::RAW_VALUE_1, b);
  data.SetTSRawData(CIETSRawData::RAW_VALUE_2, c);
  return data;
}
} // namespace

// Horizontal is sqrt(|4| + |9|) = sqrt(13), vertical is sqrt(|-16|) = 4, and the full figure is
// sqrt(4 + 9 + 16) = sqrt(29). Without the absolute value the vertical figure would be the root of
// -16, which is not a number.
TEST(IERawData, AccuracyFiguresUseTheAbsoluteVariances)
{
  TGPSCoordCovMatrix matrix;
  matrix.m_dValues[0] = 4;
  matrix.m_dValues[1] = 9;
  matrix.m_dValues[2] = -16;
  matrix.m_dValues[3] = 100; // covariances play no part
  EXPECT_DOUBLE_EQ(matrix.GetHRMS(), std::sqrt(13.0));
  EXPECT_DOUBLE_EQ(matrix.GetVRMS(), 4.0);
  EXPECT_DOUBLE_EQ(matrix.GetRMS(), std::sqrt(29.0));
}

// The values are not contiguous (131 follows 6 in the table), and a value without a text of its
// own, such as 5, is written as USER_INPUT.
TEST(IERawData, SolutionTextsBothWays)
{
  const struct {
    int value;
    const wchar_t* text;
  } cases[] = {{0, L"NO_SOLUTION"},
               {1, L"STANDALONE"},
               {2, L"CODE_DIFF"},
               {3, L"PHASE_DIFF_FLOAT"},
               {4, L"PHASE_DIFF_FIXED"},
               {6, L"SWING_FIXED"},
               {131, L"PHASE_DIFF_FLOAT_PZGPS"},
               {132, L"PHASE_DIFF_FIXED_PZGPS"},
               {133, L"USER_INPUT"},
               {5, L"USER_INPUT"}};
  CIEGPSPosition position;
  for (const auto& c : cases) {
    position.SetSolutionType(static_cast<CIEGPSPosition::ESolutionType>(c.value));
    EXPECT_EQ(position.GetSolutionTypeAsString(), Text(c.text)) << c.value;
    // 5 does not survive the round trip: its text USER_INPUT reads back as 133, so the reverse
    // check leaves it out.
    if (c.value != 5) {
      EXPECT_EQ(CIEGPSPosition::SolutionTypeFromText(Text(c.text)), c.value) << c.value;
    }
  }
  // Parsing is case-sensitive. A text it does not know, the empty one included, gives USER_INPUT
  // and not NO_SOLUTION.
  EXPECT_EQ(CIEGPSPosition::SolutionTypeFromText(Text(L"phase_diff_fixed")), CIEGPSPosition::USER_INPUT);
  EXPECT_EQ(CIEGPSPosition::SolutionTypeFromText(Text()), CIEGPSPosition::USER_INPUT);
}

// Satellite counts and duration start at -1, which keeps a figure nobody supplied apart from a
// real 0. The optional coordinates and links start as null, so a caller must test those getters
// before using the result.
TEST(IERawData, NewPositionReportsItsDefaults)
{
  const CIEGPSPosition position;
  EXPECT_EQ(position.GetRawDataType(), IIERawDataInterface::RAW_GPS);
  EXPECT_EQ(position.GetGPSRawDataType(), GPS_RAW_POSITION);
  EXPECT_EQ(position.GetType(), IE_GPS_OBSERVATION);
  EXPECT_EQ(position.GetSolutionType(), CIEGPSPosition::NO_SOLUTION);
  EXPECT_EQ(position.GetNumberOfGlonassSats(), -1);
  EXPECT_EQ(position.GetNumberOfGpsSats(), -1);
  EXPECT_EQ(position.GetObsDuration(), -1);
  EXPECT_EQ(position.GetPlaneStation(), nullptr);
  EXPECT_EQ(position.GetXYZCoords(), nullptr);
  EXPECT_EQ(position.GetWACoords(), nullptr);
  EXPECT_EQ(position.GetDXYZ(), nullptr);
  EXPECT_EQ(position.GetBaseStation(), nullptr);
  EXPECT_EQ(position.GetTime().GetTime(), 0);
}

TEST(IERawData, PositionCloneKeepsFamilyAndCoordinatesButNotTheBaseOrDuration)
{
  // The position refers to this stack object without owning it. Declared first, it is destroyed
  // last, so the link stays valid for the position's whole life.
  CIEGPSBaseStation base;
  CIEGPSPosition position;
  position.SetName(Text(L"ROVER1"));
  position.SetTime(CTime(5000));
  // RAW_ANY differs from the RAW_GPS that a new position reports, so the clone passes only if it
  // copies the family instead of keeping its own default.
  position.SetRawDataType(IIERawDataInterface::RAW_ANY);
  position.SetCoords(1, 2, 3, 0);
  auto* plane = new CIEStation;
  plane->SetName(Text(L"plane"));
  position.SetPlaneStation(plane);
  position.SetXYZCoords(new CIEPosition3D(4, 5, 6));
  position.SetWACoords(new CIEPosition3D(7, 8, 9));
  position.SetDXYZ(new CIEPosition3D(0.1, 0.2, 0.3));
  position.SetObsDuration(1500);
  position.SetNumberOfGpsSats(9);
  position.SetNumOfEpochs(12);
  position.SetAntennaType(Text(L"antenna"));
  position.SetBaseStation(&base);
  position.SetRtkReset(true);
  TGPSCoordCovMatrix cv;
  cv.m_dValues[2] = 0.5;
  position.SetCV_NEU(cv);
  position.ShiftCoords(CIEPosition3D(100, 100, 100), 2, 2, 2); // GNSS coordinates stay

  // The clone comes back as a CIEObject, so deleting it through that base relies on a virtual
  // destructor. The dynamic_cast checks that the real type came through.
  std::unique_ptr<CIEObject> object(position.clone());
  auto* clone = dynamic_cast<CIEGPSPosition*>(object.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetName(), Text(L"ROVER1"));
  EXPECT_EQ(clone->GetTime().GetTime(), 5000);
  EXPECT_EQ(clone->GetRawDataType(), IIERawDataInterface::RAW_ANY);
  EXPECT_EQ(CIEPosition3D(clone->GetStation()), CIEPosition3D(1, 2, 3));
  ASSERT_NE(clone->GetPlaneStation(), nullptr);
  // Same name but another address means a deep copy. If both positions held one plane station,
  // both would try to free it.
  EXPECT_NE(clone->GetPlaneStation(), plane);
  EXPECT_EQ(clone->GetPlaneStation()->GetName(), Text(L"plane"));
  EXPECT_EQ(*clone->GetXYZCoords(), CIEPosition3D(4, 5, 6));
  EXPECT_EQ(*clone->GetWACoords(), CIEPosition3D(7, 8, 9));
  EXPECT_EQ(clone->GetNumberOfGpsSats(), 9);
  EXPECT_EQ(clone->GetNumOfEpochs(), 12);
  EXPECT_EQ(clone->GetCV_NEU().m_dValues[2], 0.5);
  // From here on the clone shows defaults: the duration 1500 has become -1, and the DXYZ vector,
  // antenna type, base link and reset flag are gone. Code that needs them must set them again
  // after cloning.
  EXPECT_EQ(clone->GetObsDuration(), -1);
  EXPECT_EQ(clone->GetDXYZ(), nullptr);
  EXPECT_TRUE(clone->GetAntennaType().IsEmpty());
  EXPECT_EQ(clone->GetBaseStation(), nullptr);
  EXPECT_FALSE(clone->GetRtkReset());

  // Handing in the object already held must be a no-op. A setter that freed the old object before
  // storing the new one would leave a dangling pointer here.
  position.SetPlaneStation(plane); // the same object stays
  EXPECT_EQ(position.GetPlaneStation(), plane);
}

TEST(IERawData, BaseStationCloneKeepsHeightAndCoordinates)
{
  CIEGPSBaseStation base;
  base.SetName(Text(L"BASE"));
  base.SetAntennaHeight(1.5);
  base.SetAntennaType(Text(L"choke ring"));
  base.SetXYZCoords(new CIEPosition3D(1, 2, 3));
  std::unique_ptr<CIEObject> object(base.clone());
  auto* clone = static_cast<CIEGPSBaseStation*>(object.get());
  EXPECT_EQ(clone->GetGPSRawDataType(), GPS_RAW_BASE_STATION);
  EXPECT_EQ(clone->GetName(), Text(L"BASE"));
  EXPECT_EQ(clone->GetAntennaHeight(), 1.5);
  EXPECT_EQ(*clone->GetXYZCoords(), CIEPosition3D(1, 2, 3));
  // The antenna height is carried over, but the antenna type is dropped, just as in a position's
  // clone.
  EXPECT_TRUE(clone->GetAntennaType().IsEmpty());
}

// The latest match in list order wins. Names repeat on purpose, within one family and across both,
// so that a wrong choice yields a different pointer.
TEST(IERawData, FindRawDataCases)
{
  CIERawData data;
  auto* firstBase = Named<CIEGPSBaseStation>(L"B");
  auto* secondBase = Named<CIEGPSBaseStation>(L"B");
  auto* sightOff = Named<CIETSRawFS>(L"S");
  // State 0 makes the sights-only search pass over this record; the sight made next keeps its
  // initial state and stays eligible.
  sightOff->SetStateType(IIEStateInterface::STATE_0);
  auto* sight = Named<CIETSRawSS>(L"S");
  auto* laterStation = Named<CIETSRawStn>(L"S");
  auto* station = Named<CIETSRawStn>(L"T");
  data.AddRawData(firstBase);
  data.AddRawData(sight);
  data.AddRawData(secondBase);
  data.AddRawData(sightOff);
  data.AddRawData(laterStation);
  data.AddRawData(station);
  // Null is dropped, not stored, so T remains the last entry, which the last-only cases depend on.
  data.AddRawData(nullptr);
  EXPECT_EQ(data.GetNumberOfRawData(), 6);

  using R = IIERawDataInterface;
  // Trace of the sights-only search for S, going back from the end: entry 5 is T, entry 4 is a
  // station, entry 3 is the sight in state 0, entry 2 is a base named B, and entry 1 is the sight
  // returned.
  const struct {
    R::ERawDataType type;
    const wchar_t* name;
    bool sightsOnly, lastOnly;
    IIERawDataInterface* expected;
  } cases[] = {
      {R::RAW_GPS, L"B", false, false, secondBase}, // the later of two same-named bases
      {R::RAW_ANY, L"B", false, false, secondBase},
      {R::RAW_TOTAL_STATION, L"B", false, false, nullptr}, // a GNSS record is not total station
      {R::RAW_ANY, L"S", false, false, laterStation},      // either family
      {R::RAW_TOTAL_STATION, L"S", true, false, sight},    // skips the station and the sight in state 0
      {R::RAW_GPS, L"S", false, false, nullptr},
      {R::RAW_ANY, L"T", false, true, station},  // the last entry
      {R::RAW_ANY, L"B", false, true, nullptr},  // only the last entry is examined
      {R::RAW_ANY, L"b", false, false, nullptr}, // names compare exactly
  };
  for (const auto& c : cases)
    EXPECT_EQ(data.FindRawData(c.type, Text(c.name), c.sightsOnly, c.lastOnly), c.expected)
        << static_cast<int>(c.type) << ' ' << Text(c.name).GetString();
  // An empty list has no last entry, so the last-only path has to check for that before it reads
  // one.
  CIERawData empty;
  EXPECT_EQ(empty.FindRawData(R::RAW_ANY, Text(L"B"), false, true), nullptr);
}

// The result is 12. Picking digits out of P100 would give 100, dropping the sign of -40 would give
// 40, and comparing as text would put 7 above 12. With no numeric name at all the result is 0.
TEST(IERawData, MaxNumericNameIgnoresTextsAndNegatives)
{
  CIERawData data;
  EXPECT_EQ(data.GetMaxNumericRawDataName(), 0);
  for (const wchar_t* name : {L"12", L"-40", L"P100", L"7", L"3.5"})
    data.AddRawData(Named<CIETSRawMLM>(name));
  EXPECT_EQ(data.GetMaxNumericRawDataName(), 12);
}

TEST(IERawData, RawTimeCases)
{
  // -5 is a marker that no record carries, so any write to the outputs by a failed call would
  // show.
  CTime first(-5), last(-5);
  CIERawData empty;
  EXPECT_FALSE(empty.GetRawTime(first, last));
  EXPECT_EQ(first.GetTime(), -5); // left unchanged

  // Records are present, but both have time 0, so the call fails just as it does for an empty
  // container.
  CIERawData unset;
  unset.AddRawData(Named<CIEGPSPosition>(L"1"));
  unset.AddRawData(Named<CIETSRawMLM>(L"2"));
  EXPECT_FALSE(unset.GetRawTime(first, last));

  // The first set time in list order, not the earliest; shots of resections count.
  CIERawData data;
  data.AddRawData(Named<CIEGPSPosition>(L"g0", 0));
  data.AddRawData(Named<CIEGPSPosition>(L"g1", 500));
  data.AddRawData(Named<CIEGPSPosition>(L"g2", 300));
  auto* station = Named<CIETSRawStn>(L"s", 400);
  // Ownership is nested: the shot belongs to the resection, the resection to the station and the
  // station to the container.
  auto* resection = new CIETSRawResection;
  resection->AddTSResShot(Named<CIETSRawResShot>(L"r", 900));
  station->AddTSRawResection(resection);
  data.AddRawData(station);
  data.AddRawData(Named<CIETSRawMLM>(L"m", 350));
  // The start is the station's 400, although g1 with 500 stands before it and g2 with 300 and m
  // with 350 are earlier. The end is the latest time, 900, found only by descending into the
  // station's resection.
  EXPECT_TRUE(data.GetRawTime(first, last));
  EXPECT_EQ(first.GetTime(), 400);
  EXPECT_EQ(last.GetTime(), 900);

  // With GNSS records alone their times do count. The end is the latest time, 200, and not the
  // time of the last record, 100.
  CIERawData gpsOnly;
  gpsOnly.AddRawData(Named<CIEGPSPosition>(L"g", 200));
  gpsOnly.AddRawData(Named<CIEGPSPosition>(L"g", 100));
  EXPECT_TRUE(gpsOnly.GetRawTime(first, last));
  EXPECT_EQ(first.GetTime(), 200);
  EXPECT_EQ(last.GetTime(), 200);
}

TEST(IERawData, BKBRecordsTakeTheVerticalAngleOfTheFollowingBacksight)
{
  CIERawData data;
  const CIETSRawData bkbObservation = Observation(10, 20, 30);
  // The middle value 88.5 is the one to be copied; distinct numbers in all slots reveal a copy
  // from or into the wrong slot.
  const CIETSRawData bsObservation = Observation(40, 88.5, 60);
  auto* lone = Named<CIETSRawBKB>(L"x");
  lone->SetTSRawData(&bkbObservation);
  auto* bkb = Named<CIETSRawBKB>(L"a");
  bkb->SetTSRawData(&bkbObservation);
  auto* bs = Named<CIETSRawBS>(L"b");
  bs->SetTSRawData(&bsObservation);
  auto* last = Named<CIETSRawBKB>(L"z");
  last->SetTSRawData(&bkbObservation);
  data.AddRawData(lone);
  data.AddRawData(Named<CIETSRawFS>(L"f"));
  data.AddRawData(bkb);
  data.AddRawData(bs);
  data.AddRawData(last);
  // A BKB record directly followed by a BS takes that record's RAW_VALUE_1 into its own
  // RAW_VALUE_2, so 30 becomes 88.5. The first BKB is followed by an FS and the final one by
  // nothing, so both keep 30; the final one also checks that the look-ahead stops at the end of
  // the list.
  data.AddVAToBKBRecords();
  EXPECT_EQ(bkb->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_2), 88.5);
  EXPECT_EQ(bkb->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_0), 10.0);
  EXPECT_EQ(bs->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_2), 60.0);
  EXPECT_EQ(lone->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_2), 30.0);
  EXPECT_EQ(last->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_2), 30.0);
}

TEST(IERawData, ACopyHoldsItsOwnRecordsAndReplacingABaseLeavesItInTheContainer)
{
  CIERawData data;
  auto* base = Named<CIEGPSBaseStation>(L"B", 10);
  auto* position = Named<CIEGPSPosition>(L"P", 20);
  position->SetBaseStation(base);
  data.AddRawData(base);
  data.AddRawData(position);
  data.AddRawData(Named<CIETSRawSS>(L"S", 30));
  data.SetAntennaSettings(new TGPSAntennaSettings);
  // Clearing the link must not free the base, because the container still holds it and will
  // destroy it.
  position->SetBaseStation(nullptr);
  EXPECT_EQ(data.GetRawDataAt(0), base); // still there, still the container's

  CIERawData copy(data);
  ASSERT_EQ(copy.GetNumberOfRawData(), 3);
  for (int i = 0; i < 3; ++i) {
    // Distinct addresses matter because each container frees its own records; a shared one would
    // be freed twice.
    EXPECT_NE(copy.GetRawDataAt(i), data.GetRawDataAt(i));
    EXPECT_EQ(copy.GetRawDataAt(i)->GetName(), data.GetRawDataAt(i)->GetName());
    EXPECT_EQ(copy.GetRawDataAt(i)->GetTime(), data.GetRawDataAt(i)->GetTime());
  }
  EXPECT_NE(copy.GetAntennaSettings(), data.GetAntennaSettings());
  // The third record is still an SS after copying, so records are cloned by their real type and
  // not rebuilt as a common base.
  EXPECT_EQ(dynamic_cast<const IIETSRawDataInterface*>(copy.GetRawDataAt(2))->GetType(), TS_RAW_SS);
  // Assigning over a filled container replaces its records: three remain, not six. An index equal
  // to the count, or a negative one, reads as null.
  copy = data;
  EXPECT_EQ(copy.GetNumberOfRawData(), 3);
  EXPECT_EQ(copy.GetRawDataAt(3), nullptr);
  EXPECT_EQ(copy.GetRawDataAt(-1), nullptr);
}
