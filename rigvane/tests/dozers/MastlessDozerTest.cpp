// The mastless dozer's model: what the dozer chooser makes of a receiver on the body, the record
// and its corrections (a rear height near 2 m, a calibration request answered once, the times'
// low halves), the maker's model heading offsets, the blade's antenna mounts, the keys, the
// calibration request's and status's end with the link, the sensor button, the slope sensors and
// the receiver's calibration mark.
#include "rigvane/tests/dozers/MastlessDozerTestSupport.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "rigvane/machine/MachineFactory.h"

#include <gtest/gtest.h>

#include <numbers>
#include <typeinfo>

namespace mastlesstest {
namespace {

// Round trip through the file format: the dozer writes itself with BuildXML into a fresh document,
// and the record read back is returned. Callers so compare what a save holds, not what the members
// hold. BuildXML also acts on the dozer, since it can correct a member while writing. If no record
// comes out, the check fails but the caller still gets a default one.
XMLMastlessDozer SavedRecord(CMastlessDozer& dozer)
{
  CXMLMachineFile out;
  out.NewDocument();
  XMLMachine header;
  header.Name = dozer.Name();
  header.Type = CMastlessDozer::StaticIdentifier();
  out.CreateHeader(header);
  dozer.BuildXML(out);
  XMLMastlessDozer record;
  EXPECT_TRUE(out.ExtractRecord(record, 0));
  return record;
}

// Reads the mount names in file order from the blade's record. Tests pass the same file the dozer
// was loaded from, so this shows what loading wrote back into it.
std::vector<CString> MountNames(CXMLMachineFile& file)
{
  XMLImplement blade;
  blade.Name = CBullDozer::kBladeName;
  EXPECT_TRUE(file.ExtractRecord(blade, 0));
  std::vector<CString> names;
  for (const XMLOffset3D& mount : blade.PointsOfInterest)
    names.push_back(mount.Name);
  return names;
}

} // namespace

// ---- The dozer chooser ----

TEST(MastlessDozer, TheDozerChooserMakesAMastlessDozerForAReceiverOnTheBody)
{
  struct Case {
    const wchar_t* mountPoint;
    bool mastless;
  };
  // Only a mount point of "Body" or "Body Front and Rear" gives a mastless dozer. "Body Left and
  // Right" is on the body too but does not, so a test for the prefix "Body" would choose wrongly.
  const Case cases[] = {{L"Body", true}, {L"Body Front and Rear", true}, {L"Implement Middle", false},
                        {L"Body Left and Right", false}, {L"Implement Left", false}};
  for (const Case& c : cases) {
    // Both types of the chooser reach the same choice.
    for (const wchar_t* type : {L"MastlessDozer", L"BullDozer"}) {
      SCOPED_TRACE(testing::Message() << CStringA(c.mountPoint).GetString() << " " << CStringA(type).GetString());
      MastlessFileSpec spec;
      spec.mountPoint = c.mountPoint;
      spec.type = type;
      auto file = MastlessFile(spec);
      std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Mastless 3", file.get()));
      ASSERT_NE(machine, nullptr);
      EXPECT_EQ(dynamic_cast<CMastlessDozer*>(machine.get()) != nullptr, c.mastless);
      // A mastless dozer is a CBullDozer as well, so this holds for both outcomes; the cast above
      // is what tells them apart.
      EXPECT_NE(dynamic_cast<CBullDozer*>(machine.get()), nullptr);
    }
  }
}

TEST(MastlessDozer, TheTypeIsRegisteredWithItsOwnAnswersButNotOfferedInTheMachineList)
{
  auto file = MastlessFile({});
  std::vector<MachineTypePair> types;
  // Starts below any valid index, so the check further down fails unless the call selects an
  // entry, and types[index] is not read with -1.
  int index = -1;
  CMachineFactory::Instance()->GetMachineDisplayNames(L"Mastless 3", *file, types, index);
  bool bulldozer = false;
  for (const MachineTypePair& type : types) {
    EXPECT_NE(type.first, CString(L"MastlessDozer"));
    bulldozer = bulldozer || type.first == L"BullDozer";
  }
  EXPECT_TRUE(bulldozer);
  // Its file's type is not offered, so the list falls back to the bulldozer.
  ASSERT_GE(index, 0);
  EXPECT_EQ(types[index].first, CString(L"BullDozer"));

  auto dozer = MakeMastless(*file);
  EXPECT_EQ(dozer->Identifier(), CString(L"MastlessDozer"));
  EXPECT_TRUE(dozer->PlatformOK());
  EXPECT_FALSE(dozer->ShowInMachineList());
  EXPECT_EQ(dozer->StringID(), CBullDozer::kStringId);
  EXPECT_EQ(dozer->MenuIconID(), CBullDozer::kMenuIconId);
  EXPECT_FALSE(dozer->Allow3DView());
  EXPECT_TRUE(dozer->ShortcutsNoTopRow());
  EXPECT_TRUE(dozer->RaiseImplementViewPoint());
  EXPECT_TRUE(dozer->UpdateScreenTextOnIdle());
  EXPECT_EQ(dozer->GetSlopeAdjustDlg(), nullptr);
  // Both reference frames must be the dozer's own body transformation, so the addresses are
  // compared, not the values.
  EXPECT_EQ(dozer->AsBuiltReferenceFrame(), &dozer->Body());
  EXPECT_EQ(&dozer->AttitudeReferenceFrame(), &dozer->Body());
  // A made-up address that is compared but never dereferenced. It shows that the call leaves the
  // caller's pointer as it was, which a null start value could not tell from a call that writes
  // null.
  CSensorAdjustDlg* untouched = reinterpret_cast<CSensorAdjustDlg*>(0x1234);
  dozer->GetSensorAdjustDialog(nullptr, &untouched, nullptr, 0);
  EXPECT_EQ(untouched, reinterpret_cast<CSensorAdjustDlg*>(0x1234));
}

// ---- Construction ----

TEST(MastlessDozer, TheBladeIsAMastlessBladeAndAnEmptySlopeSensorStandsReady)
{
  auto file = MastlessFile({});
  auto dozer = MakeMastless(*file);
  ASSERT_NE(dozer->MastlessBlade(), nullptr);
  // The blade reached through three accessors must be one object. The casts convert to the base
  // type first, so that pointers of the same type are compared, and the qualified
  // CMachine::Implement names the base machine's accessor.
  EXPECT_EQ(static_cast<CDozerBlade*>(dozer->MastlessBlade()), dozer->Blade());
  EXPECT_EQ(static_cast<CImplement*>(dozer->MastlessBlade()), dozer->CMachine::Implement());
  EXPECT_EQ(dozer->MastlessBlade()->Name(), CString(CBullDozer::kBladeName));
  ASSERT_NE(dozer->EmptySlopeSensor(), nullptr);
  EXPECT_EQ(dozer->EmptySlopeSensor()->Name(), CString(L"None"));
  EXPECT_FALSE(dozer->EmptySlopeSensor()->InUse());
  // Starts at zero so that the kUnset expected below can only come from GetSlope writing it.
  double slope = 0.0;
  dozer->EmptySlopeSensor()->GetSlope(slope);
  EXPECT_EQ(slope, kUnset);
}

// ---- The record ----

TEST(MastlessDozer, ARearHeightNearTwoMetresLoadsAndSavesAsZeroOthersStay)
{
  struct Case {
    double rearAbove;
    double loaded;
  };
  // Values strictly between 1.999 and 2.001 become zero and the two ends stay. A rewrite as
  // "distance from 2 below 0.001" would break the ends: in doubles 2.0 - 1.999 comes out slightly
  // under 0.001, so 1.999 would be zeroed.
  const Case cases[] = {{2.0, 0.0}, {1.9995, 0.0}, {2.0009, 0.0}, {1.999, 1.999}, {2.001, 2.001}, {0.4, 0.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rearAbove);
    MastlessFileSpec spec;
    spec.record->RearAbove = c.rearAbove;
    auto file = MastlessFile(spec);
    auto dozer = MakeMastless(*file);
    EXPECT_EQ(dozer->RearAbove(), c.loaded);
    EXPECT_EQ(SavedRecord(*dozer).RearAbove, c.loaded);
    // Set on the member after loading, the save corrects the member itself.
    dozer->SetRearAbove(c.rearAbove);
    EXPECT_EQ(SavedRecord(*dozer).RearAbove, c.loaded);
    // Has to come after the save above, because the save is the step that puts the correction into
    // the member.
    EXPECT_EQ(dozer->RearAbove(), c.loaded);
  }
}

TEST(MastlessDozer, ACalibrationRequestIsKeptUntilTheLinkClosesAndNeverSaved)
{
  MastlessFileSpec spec;
  spec.record->CalibrateRequested = true;
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file);
  EXPECT_TRUE(dozer->CalibrateRequested());
  // The saved record says false while the member stays true, as the later check after the second
  // load shows. Saving therefore must not clear the request.
  EXPECT_FALSE(SavedRecord(*dozer).CalibrateRequested);

  // A file without the request does not clear it.
  auto plain = MastlessFile({});
  dozer->UpdateParametersFromXML(*plain);
  EXPECT_TRUE(dozer->CalibrateRequested());

  // A status other than zero is set first, so that the zero expected after CloseComms shows a
  // reset and not just the starting value.
  dozer->SetGravenorStatus(1);
  dozer->CloseComms();
  EXPECT_FALSE(dozer->CalibrateRequested());
  EXPECT_EQ(dozer->JDStatus(), 0);
}

TEST(MastlessDozer, EveryMemberGoesThroughTheRecordAndTheTimesKeepTheirLowHalf)
{
  // CalibrateRequested is left at its default because a save never carries it; set here, it would
  // make the comparison of whole records fail. RearAbove is kept well away from 2 m for the same
  // reason, as it would come back as zero.
  XMLMastlessDozer r;
  r.LeftSlantHeight = 2.1;
  r.RightSlantHeight = 2.2;
  r.TrackHeightLeft = 0.7;
  r.TrackHeightRight = 0.75;
  r.TrackToTrack = 2.3;
  r.LeftBladeOffset = 3.9;
  r.RightBladeOffset = 4.1;
  r.MeasureSlant = false;
  r.Ahead = 1.5;
  r.Above = 2.4;
  r.Right = 0.9;
  r.RearAhead = -2.5;
  r.RearAbove = 0.1;
  r.RearRight = 0.05;
  r.FrameSensorMainfallOffset = 0.012;
  r.DynamicPerformance = 2;
  r.LeftBladeWearActual = 0.31;
  r.LeftBladeWearSlant = 0.32;
  r.LeftBladeWearAbove = 0.2;
  r.LeftBladeWearBehind = 0.1;
  r.LeftBladeWearApplied = true;
  r.RightBladeWearActual = 0.33;
  r.RightBladeWearSlant = 0.34;
  r.RightBladeWearAbove = 0.21;
  r.RightBladeWearBehind = 0.11;
  r.BladeBoltDistance = 0.15;
  r.BladeBoltEdgeDistance = 0.05;
  // These times fit in 32 bits, so they survive the round trip unchanged. Their last digits run
  // from 1 to 6 in the order of the arrays checked below, so a swapped pair would show.
  r.EbriskPlusCalibrationTime = 1700000001;
  r.BladeSensorCalibrationTime = 1700000002;
  r.BladeRotationCalibrationTime = 1700000003;
  r.PitchCompensationCalibrationTime = 1700000004;
  r.BodySensorCalibrationTime = 1700000005;
  r.FrameSensorCalibrationTime = 1700000006;
  r.EbriskPlusCalibrationClearedTime = 1;
  r.BladeSensorCalibrationClearedTime = 2;
  r.BladeRotationCalibrationClearedTime = 3;
  r.PitchCompensationCalibrationClearedTime = 4;
  r.BodySensorCalibrationClearedTime = 5;
  r.FrameSensorCalibrationClearedTime = 6;
  MastlessFileSpec spec;
  spec.record = r;
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file);
  EXPECT_EQ(dozer->FrameMainfallOffset(), 0.012);
  EXPECT_EQ(dozer->DynamicPerformance(), 2);
  // The arrays count from zero: index 3 is the pitch compensation time, ending in 4, and index 5
  // of the cleared times is the frame sensor's, 6.
  EXPECT_EQ(dozer->CalibrationTimes()[3], 1700000004);
  EXPECT_EQ(dozer->ClearedTimes()[5], 6);
  EXPECT_EQ(SavedRecord(*dozer), r);

  // A time beyond 32 bits keeps only its low half in the file; reading it back replaces only the
  // member's low half.
  CMastlessDozer& base = *dozer;
  XMLMastlessDozer wide = r;
  // 0x100000007 is 2^32 + 7, so its low half is 7. The member held 1700000002, whose high half is
  // zero; replacing only the low half leaves exactly 7.
  wide.BladeSensorCalibrationTime = 0x100000007ULL;
  base.MembersFromRecord(wide);
  EXPECT_EQ(dozer->CalibrationTimes()[1], 7);
  EXPECT_EQ(SavedRecord(*dozer).BladeSensorCalibrationTime, 7u);
}

TEST(MastlessDozer, AFileWithoutTheRecordGivesTheRecordDefaults)
{
  MastlessFileSpec spec;
  // Drops the record from the file altogether, which differs from a file holding a record of
  // default values.
  spec.record.reset();
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file);
  XMLMastlessDozer expected;
  // Compares against a default-constructed record, so a default changed in XMLMastlessDozer alone,
  // or in the dozer alone, fails here.
  EXPECT_EQ(dozer->RecordFromMembers(), expected);
  EXPECT_EQ(dozer->LeftWear(), CMastlessDozer::BladeWear());
  EXPECT_EQ(dozer->FrameMainfallOffset(), kUnset);
}

TEST(MastlessDozer, TheMakersModelIsWrittenAndReadAsItsOwnRecord)
{
  MastlessFileSpec spec;
  spec.jdModel = L"850L 172\"";
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file);
  EXPECT_EQ(dozer->JDModel(), CString(L"850L 172\""));
  dozer->SetJDModel(L"650K 115\"");
  // The document is built by hand because SavedRecord returns only the XMLMastlessDozer, and the
  // model is kept in a separate XMLJDID.
  CXMLMachineFile out;
  out.NewDocument();
  XMLMachine header;
  header.Name = dozer->Name();
  out.CreateHeader(header);
  dozer->BuildXML(out);
  XMLJDID model;
  ASSERT_TRUE(out.ExtractRecord(model, 0));
  EXPECT_EQ(model.Model, CString(L"650K 115\""));
}

// ---- The maker's models ----

TEST(MastlessDozer, TheModelsHeadingOffsetIsAQuarterOrAHalfTurnForItsModelsOnly)
{
  struct Case {
    const wchar_t* model;
    double offset;
  };
  // Pi/2 and pi written out as doubles. The comparison below is exact, so the offset must be these
  // very values and not a rounded 1.5708.
  constexpr double quarter = 1.5707963267948966, half = 3.141592653589793;
  // The match is on the whole text: a lower-case k, a missing inch mark or a leading space gives
  // 0.0. The series letter counts too, as the 850L 146" gets a half turn and the 850K 146" none.
  const Case cases[] = {
      {L"650K 115\"", quarter}, {L"650K 128\"", quarter}, {L"700K 120\"", quarter}, {L"700K 126\"", quarter},
      {L"700K 132\"", quarter}, {L"700K 144\"", quarter}, {L"850L 146\"", half},    {L"850L 158\"", half},
      {L"850L 168\"", half},    {L"850L 172\"", half},    {L"750K 130\"", 0.0},     {L"750K 156\"", 0.0},
      {L"850K 146\"", 0.0},     {L"950K 180\"", 0.0},     {L"700k 132\"", 0.0},     {L"700K 132", 0.0},
      {L"", 0.0},               {L" 700K 132\"", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.model).GetString());
    EXPECT_EQ(CMastlessDozer::GravenorHeadingOffset(c.model), c.offset);
  }
}

// ---- The blade's antenna mounts ----

TEST(MastlessDozer, AnEmptyMountListGetsTheBodyAntennaAndTheRearOneOnAFrontAndRearMount)
{
  struct Case {
    const wchar_t* mountPoint;
    std::vector<CString> names;
  };
  const Case cases[] = {{L"Body Front and Rear", {L"Body", L"Body Rear"}}, {L"Body", {L"Body"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.mountPoint).GetString());
    MastlessFileSpec spec;
    spec.mountPoint = c.mountPoint;
    auto file = MastlessFile(spec);
    // Making the dozer loads the file and also fills in the blade's mounts there, which is why the
    // names are read from the file afterwards and not from the dozer.
    auto dozer = MakeMastless(*file);
    EXPECT_EQ(MountNames(*file), c.names);
  }
}

TEST(MastlessDozer, KnownMountsTakeTheBladesOffsetsAndOthersAreLeftAsTheyAre)
{
  MastlessFileSpec spec;
  XMLMastlessDozer r;
  r.MeasureSlant = false;
  spec.record = r;
  // The numbers after the name and the zero are above, ahead and right, in that order. The known
  // mounts start at 9.0 and 8.0, far from the expected offsets, so a mount that was not refreshed
  // is noticed.
  spec.mounts = std::vector<XMLOffset3D>{{L"Body", 0, 9.0, 9.0, 9.0},
                                         {L"Spare", 0, 1.0, 2.0, 3.0},
                                         {L"Body Front and Rear", 0, 8.0, 8.0, 8.0}};
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file);
  XMLImplement blade;
  blade.Name = CBullDozer::kBladeName;
  ASSERT_TRUE(file->ExtractRecord(blade, 0));
  ASSERT_EQ(blade.PointsOfInterest.size(), 3u);
  // The record defaults without slant measurement: front (2.03 + h0, 2.0, 0.894), rear 3 m
  // behind, h0 the receiver's antenna height.
  auto* gps = dynamic_cast<CGPS*>(dozer->PositionSensor());
  ASSERT_NE(gps, nullptr);
  ASSERT_NE(gps->PrimaryAntenna(), nullptr);
  // Read from the receiver and not written as a number, because the refreshed heights include it:
  // a mount's Above is 2.03 + h0, while Ahead and Right do not depend on it.
  const double h0 = gps->PrimaryAntenna()->VOffset();
  const XMLOffset3D& body = blade.PointsOfInterest[0];
  EXPECT_NEAR(body.Above, 2.03 + h0, 1e-12);
  EXPECT_NEAR(body.Ahead, 2.0, 1e-12);
  EXPECT_NEAR(body.Right, 0.894, 1e-12);
  const XMLOffset3D& spare = blade.PointsOfInterest[1];
  EXPECT_EQ(spare.Name, CString(L"Spare"));
  EXPECT_EQ(spare.Above, 1.0);
  EXPECT_EQ(spare.Ahead, 2.0);
  EXPECT_EQ(spare.Right, 3.0);
  const XMLOffset3D& rear = blade.PointsOfInterest[2];
  EXPECT_EQ(rear.Name, CString(L"Body Front and Rear"));
  EXPECT_NEAR(rear.Above, 2.03 + h0, 1e-12);
  // Ahead is 2.0 for the front antenna less the 3 m spacing, so -1.0. The mount takes the rear
  // offsets but keeps its name "Body Front and Rear".
  EXPECT_NEAR(rear.Ahead, -1.0, 1e-12);
  EXPECT_NEAR(rear.Right, 0.894, 1e-12);
}

TEST(MastlessDozer, AFrontAndRearMountAloneKeepsTheBodyAntennaInFront)
{
  // The setup wizard writes the pair's one mount as "Body Front and Rear". Refreshed with the rear
  // antenna's offsets and alone in the list, it would become the blade's body antenna.
  MastlessFileSpec spec;
  spec.record->MeasureSlant = false;
  spec.mounts = std::vector<XMLOffset3D>{{L"Body Front and Rear", 0, 0.0, 0.0, 0.0}};
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file);
  // The missing front mount is added ahead of the existing one, which keeps its own name and is
  // not doubled by a "Body Rear".
  EXPECT_EQ(MountNames(*file), (std::vector<CString>{L"Body", L"Body Front and Rear"}));
  auto body = BladeAntenna(*dozer, CMastlessBlade::kBody);
  auto rear = BladeAntenna(*dozer, CMastlessBlade::kBodyRear);
  ASSERT_TRUE(body && rear);
  EXPECT_NEAR(body->Ahead, 2.0, 1e-12);
  EXPECT_NEAR(rear->Ahead, -1.0, 1e-12);
  // The blade's sensor offset follows the body antenna. Had the rear mount taken that place, this
  // would be -1.0.
  EXPECT_NEAR(dozer->MastlessBlade()->SensorOffsetAhead(), 2.0, 1e-12);
}

TEST(MastlessDozer, AFileWithoutABladeRecordGetsOneWithTheMounts)
{
  MastlessFileSpec spec;
  // Without mounts the test file carries no blade record at all, unlike the case of an empty mount
  // list, so loading has to create the record before it can add a mount.
  spec.mounts.reset();
  spec.mountPoint = L"Body";
  auto file = MastlessFile(spec);
  auto dozer = MakeMastless(*file);
  EXPECT_EQ(MountNames(*file), std::vector<CString>{L"Body"});
}

// ---- Keys, link and status ----

TEST(MastlessDozer, TheSimulatorHeightOffsetMovesFiveCentimetresAKey)
{
  auto file = MastlessFile({});
  auto dozer = MakeMastless(*file);
  // Three steps of 0.05 up make 0.15, and one 'r' takes it back to 0.10. The sums are compared
  // with a tolerance because 0.05 has no exact binary form.
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(dozer->KeyPressed('q'));
  EXPECT_NEAR(dozer->SimulatorHeightOffset(), 0.15, 1e-12);
  EXPECT_TRUE(dozer->KeyPressed('r'));
  EXPECT_NEAR(dozer->SimulatorHeightOffset(), 0.10, 1e-12);
  // The base dozer's own key is still taken; other keys are not, and change nothing.
  EXPECT_TRUE(dozer->KeyPressed(CBullDozer::kTakenKey));
  EXPECT_FALSE(dozer->KeyPressed('x'));
  // Keys are case-sensitive: 'q' raises the offset, 'Q' is not taken.
  EXPECT_FALSE(dozer->KeyPressed('Q'));
  EXPECT_NEAR(dozer->SimulatorHeightOffset(), 0.10, 1e-12);
}

// ---- Sensor button, slope sensors, receiver ----

TEST(MastlessDozer, TheOnlyButtonCombinationIsTheReceiverAndTheBladesCrossSlope)
{
  auto file = MastlessFile({});
  auto dozer = MakeMastless(*file);
  std::vector<unsigned> pair{501, 502};
  // The test owns this list and the dozer only holds a pointer to it, so it must outlive its use
  // by the dozer.
  auto* list = new CSensorButtonList(nullptr, pair);
  dozer->SetButtonList(list);
  dozer->PopulateSensorButtonList();
  std::vector<unsigned> ids;
  list->Combinations(ids);
  EXPECT_EQ(ids, std::vector<unsigned>{CMastlessDozer::kSensorCombination});
  // The number is written out beside the constant used above, so that a changed kSensorCombination
  // is noticed.
  EXPECT_EQ(dozer->DefaultCombination(), 13005u);
  EXPECT_EQ(dozer->CurrentCombination(), 13005u);
  EXPECT_EQ(list->DefaultCombination(), 13005u);
  unsigned id = 13005;
  std::vector<SensorButtonID> buttons;
  list->GetButtonList(id, buttons);
  ASSERT_EQ(buttons.size(), 2u);
  // The first button carries the receiver's own name, so it follows the sensor in use, while the
  // second has a fixed name.
  EXPECT_EQ(buttons[0].identifier, dozer->PrimarySensor()->Name());
  EXPECT_EQ(buttons[0].mountPoint, SMP_IMPLEMENT_LEFT);
  EXPECT_EQ(buttons[1].identifier, CString(L"ImplementCrossSlope"));
  EXPECT_EQ(buttons[1].mountPoint, SMP_IMPLEMENT_MIDDLE);
  EXPECT_TRUE(buttons[0].is3D && buttons[1].is3D);
  // Detach before deleting, otherwise the dozer would be left with a pointer to a freed list.
  dozer->SetButtonList(nullptr);
  delete list;
}

TEST(MastlessDozer, TheBladesSlopeSensorsAreNeverReplaced)
{
  auto file = MastlessFile({});
  auto dozer = MakeMastless(*file);
  // The sensors are remembered by address: SetupSlopeSensor must leave the same objects in place,
  // whatever name it is given, and not swap in equal ones.
  CSlopeSensor* cross = dozer->Blade()->CrossSlopeSensor();
  CSlopeSensor* main = dozer->Blade()->MainSlopeSensor();
  for (const wchar_t* input : {L"Kordel", L"Orvan Squared", L"Mastless Blade", L""}) {
    dozer->SetupSlopeSensor(input);
    EXPECT_EQ(dozer->Blade()->CrossSlopeSensor(), cross);
    EXPECT_EQ(dozer->Blade()->MainSlopeSensor(), main);
  }
}

TEST(MastlessDozer, AGeometryChangeMarksACalibrationInTheReceiverOnly)
{
  auto file = MastlessFile({});
  auto dozer = MakeMastless(*file);
  auto* gps = ConnectedReceiver(*file);
  dozer->UseReceiver(gps);
  // The state before the change is checked too, so that the 2 below is known to come from
  // GeometryHasChanged and not from UseReceiver.
  EXPECT_EQ(gps->VAVOCalibrationState(), 0);
  dozer->GeometryHasChanged();
  EXPECT_EQ(gps->VAVOCalibrationState(), 2);
  gps->ForceState(COMMS_DISCONNECTED);

  // Without a receiver nothing happens (and nothing breaks).
  dozer->UseReceiver(nullptr);
  dozer->GeometryHasChanged();
}

TEST(MastlessDozer, TheReceiverGetsTheFilesDynamicPerformance)
{
  MastlessFileSpec spec;
  spec.record->DynamicPerformance = 3;
  auto file = MastlessFile(spec);
  // Made without loading the file, so that the receiver is in place first. The load that follows
  // then has a receiver to hand the dynamic performance to.
  auto dozer = MakeMastless(*file, false);
  auto* gps = ConnectedReceiver(*file);
  dozer->UseReceiver(gps);
  dozer->UpdateParametersFromXML(*file);
  EXPECT_EQ(gps->MastlessDynamicPerfomance(), 3);
  gps->ForceState(COMMS_DISCONNECTED);
}

} // namespace mastlesstest
