// The dual paver's machine-file records: the sensor baseline from the screed's sensor offsets,
// the standby station records, the legs a control-box system puts under the screed, and the
// paver and Tervasc records written, read back and written again unchanged.
#include "rigvane/tests/pavers/DualPaverTestSupport.h"

#include "dovrel/propulsion/2Track.h"
#include "dovrel/propulsion/4Track.h"
#include "zentha/Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using namespace pavertest;
// Used in exact EXPECT_EQ comparisons below, so the expected angles are built from this same
// double.
constexpr double kPi = std::numbers::pi;

// The angle is taken from the right and ahead offsets of two sensors and the screed width. The
// expected values fit atan((width + a1 - a2) / (r1 - r2)), with a zero or negative result raised
// by half a turn. Equal right offsets would divide by zero and are expected to give a quarter turn
// instead.
TEST(DualPaverRecords, SensorBaselineFromTheScreedSensorOffsets)
{
  struct Case {
    const char* label;
    double r1, a1, r2, a2, width;
    bool headingOnlyOnRight;
    double expected;
  };
  // Worked through: "positive" is 3 / (2 + 1) = 1, "negative" is 3 / (-1 - 2) = -1 and so gains
  // pi, "zero" is (3 - 3) / 1 = 0 and becomes pi, and "ahead offsets count" is (2 + 1 - 0.5) / 1 =
  // 2.5. In the first row the ahead offsets differ, yet the answer stays pi / 2 because the right
  // offsets are equal.
  const Case cases[] = {
      {"equal right offsets", 0.4, 0.2, 0.4, -0.3, 3.0, false, kPi / 2.0},
      {"equal, heading only on the right", 0.0, 0.0, 0.0, 0.0, 3.0, true, geo_normalised_bearing(kPi / 2.0 + kPi)},
      {"positive", 2.0, 0.0, -1.0, 0.0, 3.0, false, std::atan(1.0)},
      {"negative turned into the upper half", -1.0, 0.0, 2.0, 0.0, 3.0, false, std::atan(-1.0) + kPi},
      {"zero turned by a half turn", 1.0, 0.0, 0.0, 3.0, 3.0, false, kPi},
      {"ahead offsets count", 1.0, 1.0, 0.0, 0.5, 2.0, false, std::atan(2.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(CDualPaver::SensorBaselineAngle(c.r1, c.a1, c.r2, c.a2, c.width, c.headingOnlyOnRight), c.expected);
  }

  // The machine's own: its screed's two sensors share their right offset.
  auto dual = MakePaverFromFile(PaverFileSpec{});
  EXPECT_EQ(dual.paver->SensorBaseline(), kPi / 2.0);
  // The heading-only case reached through a built machine: the mixed sensor family mounted on the
  // right must give the same half turn as the flag does in the table.
  PaverFileSpec right;
  right.sensorFamily = L"TotalStation+GPS";
  right.mount = SMP_IMPLEMENT_RIGHT;
  auto headingOnly = MakePaverFromFile(right);
  EXPECT_EQ(headingOnly.paver->SensorBaseline(), geo_normalised_bearing(kPi / 2.0 + kPi));
}

// A presence flag rather than a tally: two records of the same name would still give 1.
int StationRecords(CXMLMachineFile& file, const wchar_t* name)
{
  XMLTotalStation record;
  record.Name = name;
  record.Type = L"TotalStation";
  return file.ExtractRecord(record, 0) ? 1 : 0;
}

TEST(DualPaverRecords, StandbyStationsWriteOnlyTheRecordsTheFileHeld)
{
  struct Case {
    const char* label;
    std::vector<StationRecord> stations;
    int left, right;
  };
  // The last row separates being held from being in use: a standby record marked as not in use
  // must still be written.
  const Case cases[] = {
      {"none held", {}, 0, 0},
      {"both held, in use", {{L"Implement Left Secondary"}, {L"Implement Right Secondary"}}, 1, 1},
      {"right held, not in use", {{L"Implement Right Secondary", 0, false}}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PaverFileSpec spec;
    spec.sensorFamily = L"TotalStation";
    spec.mount = SMP_DUAL_SENSORS;
    spec.stations = c.stations;
    auto made = MakePaverFromFile(spec);
    // Writing into a new document, not the fixture's file, means a record found here was put there
    // by BuildXML and was not left over from the input.
    CXMLMachineFile out;
    out.NewDocument();
    out.CreateHeader(XMLMachine{});
    made.paver->BuildXML(out);
    EXPECT_EQ(StationRecords(out, L"Implement Left Secondary"), c.left);
    EXPECT_EQ(StationRecords(out, L"Implement Right Secondary"), c.right);
    // The main stations are written with the machine's sensor list.
    EXPECT_EQ(StationRecords(out, L"Implement Left"), 1);
    EXPECT_EQ(StationRecords(out, L"Implement Right"), 1);
  }
}

// The expected four-track legs sit in two pairs: both front legs at +0.75 of the width to the
// right and both rear legs at -0.75, so a 2.5 screed gives 1.875 and a 6.0 one gives 4.5. Within a
// pair, the leg named right is 0.05 behind and the one named left is 0.05 ahead.
TEST(DualPaverRecords, ControlBoxSystemPutsTheLegsByTheScreedWidth)
{
  for (double width : {2.5, 6.0}) {
    SCOPED_TRACE(width);
    PaverFileSpec spec;
    spec.controlType = L"Kordel";
    spec.propulsion = L"4Track";
    spec.screedWidth = width;
    auto made = MakePaverFromFile(spec);
    const C4Track* t = made.paver->FourTrack();
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->FrontRightLeg().ahead, -0.05);
    EXPECT_DOUBLE_EQ(t->FrontRightLeg().right, 0.75 * width);
    EXPECT_DOUBLE_EQ(t->FrontLeftLeg().ahead, 0.05);
    EXPECT_DOUBLE_EQ(t->FrontLeftLeg().right, 0.75 * width);
    EXPECT_DOUBLE_EQ(t->RearRightLeg().ahead, -0.05);
    EXPECT_DOUBLE_EQ(t->RearRightLeg().right, -0.75 * width);
    EXPECT_DOUBLE_EQ(t->RearLeftLeg().ahead, 0.05);
    EXPECT_DOUBLE_EQ(t->RearLeftLeg().right, -0.75 * width);
    // The user's propulsion record is not rewritten.
    XMLPropulsion record;
    ASSERT_TRUE(made.file->ExtractRecord(record, 0));
    EXPECT_TRUE(record.Offsets.empty());
  }
  // On a two-track the two legs share one right offset, 3.0, instead of being split to either
  // side.
  PaverFileSpec two;
  two.controlType = L"Kordel";
  auto made = MakePaverFromFile(two);
  ASSERT_NE(made.paver->TwoTrack(), nullptr);
  EXPECT_DOUBLE_EQ(made.paver->TwoTrack()->LeftLeg().ahead, 0.0);
  EXPECT_DOUBLE_EQ(made.paver->TwoTrack()->LeftLeg().right, 3.0);
  EXPECT_DOUBLE_EQ(made.paver->TwoTrack()->RightLeg().right, 3.0);
  // With the sonic input the legs stay as the file has them.
  two.sensorFamily = L"Quolvern";
  auto sonic = MakePaverFromFile(two);
  EXPECT_DOUBLE_EQ(sonic.paver->TwoTrack()->LeftLeg().right, 0.0);
}

// Serves both as the input of the round trip and as the expected result. The records are compared
// whole, so a field added here is checked without touching the tests.
XMLPaver UserPaverRecord()
{
  XMLPaver paver;
  // The null left width has to survive saving as null; storing the even split of 1.25 in its place
  // would fail the comparison.
  paver.Screeds[L"Narrow"] = XMLPaverScreed{L"Narrow", 2.5, XML_NULL_DOUBLE};
  paver.Screeds[L"Wide"] = XMLPaverScreed{L"Wide", 4.5, 2.0};
  paver.CurrentScreed = L"Wide";
  paver.CrossSlopeSensor = L"Cross A";
  paver.LeftMainSlopeSensor = L"Main L";
  paver.RightMainSlopeSensor = L"Main R";
  paver.InsertOffset0 = 0.25;
  paver.InsertOffset3 = -1.5;
  paver.InsertAlignment = L"Road 7";
  paver.InsertType = 3;
  paver.InsertStart = 100.0;
  paver.InsertEnd = 250.0;
  paver.InsertInterval = 12.5;
  paver.UseInsertCSV = true;
  return paver;
}

XMLTervascLPS UserTervascRecord()
{
  // The two rates and the three tolerances all differ, so values swapped between fields on writing
  // or reading would show.
  XMLTervascLPS tervasc;
  tervasc.PrimaryLPSName = L"Station B";
  tervasc.SecondaryLPSName = L"Station C";
  tervasc.LeftLPSTransitionRate = 3.5;
  tervasc.RightLPSTransitionRate = 1.25;
  tervasc.LPSHorizontalTolerance = 0.02;
  tervasc.LPSElevationTolerance = 0.03;
  tervasc.LPSPrismSeparationTolerance = 0.04;
  tervasc.TransitionLPSElevation = false;
  return tervasc;
}

// The machine built again from what was written, as after a restart, and written again.
CString RebuildAndWrite(const CString& written, const std::function<void(TestPaver&)>& check)
{
  CXMLMachineFile file;
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros need a function returning void
  // and this one returns the text.
  EXPECT_TRUE(file.ReadFromString(written));
  XMLMachine header;
  EXPECT_TRUE(file.ExtractHeader(header, 0));
  TestPaver paver(L"Paver 3", file);
  paver.UpdateParametersFromXML(file);
  // Runs between loading and saving, so a value lost on reading is told apart from one lost on
  // writing.
  check(paver);
  paver.BuildXML(file);
  return file.WriteToStringW(true);
}

void ExpectUsersValues(TestPaver& paver)
{
  EXPECT_EQ(paver.CurrentScreedName(), CString(L"Wide"));
  // Must stop here on a wrong size, since at() below throws for a missing screed. The ASSERT
  // leaves this helper alone; its caller carries on.
  ASSERT_EQ(paver.Screeds().size(), 2u);
  EXPECT_DOUBLE_EQ(paver.Screeds().at(L"Narrow").width, 2.5);
  EXPECT_EQ(paver.Screeds().at(L"Narrow").leftWidth, XML_NULL_DOUBLE);
  EXPECT_DOUBLE_EQ(paver.Screeds().at(L"Wide").leftWidth, 2.0);
  // The current screed gives the screed its width.
  EXPECT_DOUBLE_EQ(paver.Screed()->Width(), 4.5);
}

void ExpectUsersRecords(const CString& written)
{
  // Parses the text afresh and builds no paver, so the records are judged as they were written.
  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromString(written));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  XMLPaver paver;
  ASSERT_TRUE(file.ExtractRecord(paver, 0));
  EXPECT_EQ(paver, UserPaverRecord());
  XMLTervascLPS tervasc;
  ASSERT_TRUE(file.ExtractRecord(tervasc, 0));
  EXPECT_EQ(tervasc, UserTervascRecord());
}

TEST(DualPaverRecords, WriteReadWriteKeepsTheUsersValues)
{
  PaverFileSpec spec;
  spec.hasPaver = true;
  spec.paver = UserPaverRecord();
  spec.hasTervasc = true;
  spec.tervasc = UserTervascRecord();
  auto first = MakePaverFromFile(spec);
  ExpectUsersValues(*first.paver);
  first.paver->BuildXML(*first.file);
  const CString fromFixture = first.file->WriteToStringW(true);
  ExpectUsersRecords(fromFixture);

  // The fixture's receiver records were made by hand: the first save puts their link settings in
  // the file's own order. From then on a restart and a save change nothing.
  const CString written = RebuildAndWrite(fromFixture, ExpectUsersValues);
  ExpectUsersRecords(written);
  // The third write must match the second as text, which also catches reordered records or changed
  // formatting that the record comparison would miss.
  EXPECT_EQ(RebuildAndWrite(written, ExpectUsersValues), written);
}

TEST(DualPaverRecords, CurrentScreedChoiceFollowsTheList)
{
  PaverFileSpec spec;
  spec.hasPaver = true;
  spec.paver = UserPaverRecord();
  auto made = MakePaverFromFile(spec);
  // A screed without a left width is split evenly.
  EXPECT_TRUE(made.paver->SetCurrentScreed(L"Narrow"));
  EXPECT_EQ(made.paver->CurrentScreedName(), CString(L"Narrow"));
  EXPECT_DOUBLE_EQ(made.paver->Screed()->Width(), 2.5);
  // Asked for after the move from Wide to Narrow, so a refused choice is shown to keep the latest
  // screed and not fall back to the one in the file.
  EXPECT_FALSE(made.paver->SetCurrentScreed(L"Missing"));
  EXPECT_EQ(made.paver->CurrentScreedName(), CString(L"Narrow"));
}

} // namespace
