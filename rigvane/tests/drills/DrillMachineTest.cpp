// The drill machine: the type's answers and how the factory makes it, the head list (names
// compared exactly, the first match acting), what reading and writing the machine file keep,
// and that a virtual drill never reaches the sensor hub.
#include "dovrel/implement/DrillHead.h"
#include "dovrel/propulsion/2Track.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/drills/DrillTestSupport.h"
#include "rigvane/tests/support/MachineFactoryTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace drill_machine_test {

using drilltest::DrillFile;
using drilltest::DrillFileSpec;
using drilltest::NamedHead;
using drilltest::OpenDrill;

// Machine file whose drill record has the given heads and current name; the name need not match a
// head. The spec only points at the local record, which lives until DrillFile has returned.
std::unique_ptr<CXMLMachineFile> FileWithHeads(std::vector<XMLDrillHead> heads, const wchar_t* current,
                                               WORD flags = 0)
{
  XMLDrill record;
  record.Heads = std::move(heads);
  record.CurrentHead = current;
  record.Flags = flags;
  record.BoomLength = 4.0;
  DrillFileSpec spec;
  spec.drill = &record;
  return DrillFile(spec);
}

} // namespace drill_machine_test

using namespace drill_machine_test;

TEST(DrillMachine, TheTypesAnswers)
{
  // Without a spec the file has no drill record, so these answers come from the type and its
  // defaults.
  auto file = DrillFile();
  const auto drill = OpenDrill::FromFile(*file);
  EXPECT_EQ(drill->Identifier(), CString(L"Drill"));
  EXPECT_EQ(CDrillMachine::StaticIdentifier(), CString(L"Drill"));
  EXPECT_EQ(drill->StringID(), 13361u);
  EXPECT_EQ(drill->MenuIconID(), 13153u);
  struct Case {
    const char* what;
    bool answer, expected;
  };
  // The calls are made while the table is built, before the loop compares anything. EXPECT lets
  // the loop go on, so one run reports every wrong answer by name.
  const Case cases[] = {
      {"PlatformOK", drill->PlatformOK(), false},
      {"CanUseGPS", drill->CanUseGPS(), true},
      {"CanDoAsBuilt", drill->CanDoAsBuilt(), false},
      {"CanDoGridPatterns", drill->CanDoGridPatterns(), true},
      {"CanDoAutomaticTargetPtSwitching", drill->CanDoAutomaticTargetPtSwitching(), true},
      {"CanMoveElevationControlPoint", drill->CanMoveElevationControlPoint(), false},
      {"Allow3DView", drill->Allow3DView(), false},
      {"CanDoAutoTopoSurvey", drill->CanDoAutoTopoSurvey(), false},
      {"SinglePointImplement", drill->SinglePointImplement(), true},
      {"CanDoLightBars", drill->CanDoLightBars(), false},
      {"SensorLeftOK", drill->SensorLeftOK(L"GPS"), false},
      {"SensorMachineBodyOK with the receiver's name", drill->SensorMachineBodyOK(L"Dual GPS Cab"), true},
      {"SensorMachineBodyOK without it", drill->SensorMachineBodyOK(L"TotalStation"), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.answer, c.expected) << c.what;
  EXPECT_EQ(drill->SectionViewMainSlope(), 0.0);
}

TEST(DrillMachine, TheRigIsBuiltFromItsParts)
{
  auto file = DrillFile();
  const auto drill = OpenDrill::FromFile(*file);
  ASSERT_NE(drill->Head(), nullptr);
  EXPECT_EQ(drill->Head()->Identifier(), CString(L"Drill Feeder"));
  // The implement and the head are one object under two accessors, not two parts that need keeping
  // in step.
  EXPECT_EQ(drill->Implement(), drill->Head());
  EXPECT_NE(dynamic_cast<C2Track*>(drill->Propulsion()), nullptr);
  ASSERT_NE(drill->Receiver(), nullptr);
  EXPECT_EQ(drill->PrimarySensor(), drill->Receiver());
  EXPECT_EQ(drill->Receiver()->Name(), CString(L"Cab"));
  // Guidance, steering and topo at the drill tip of the feeder.
  for (int kind : {0, 1, 3}) {
    EXPECT_EQ(drill->PoiImplement(kind), CString(L"Drill Feeder")) << kind;
    EXPECT_EQ(drill->PoiName(kind), CString(CDrillHead::kTip)) << kind;
  }
  EXPECT_EQ(drill->Head()->GetPrimaryPOIName(), CString(CDrillHead::kTip));
  EXPECT_EQ(drill->SensorHubRecord().TcpPort, 3000u);
  EXPECT_EQ(drill->SensorHubRecord().UdpPort, 3001u);
  // Reading the file alone poses nothing; the points become valid with a pass, as
  // CalcMainCrossSlope shows in the test without a receiver.
  EXPECT_FALSE(drill->POIsValid()) << "no points before the first pass";
}

TEST(DrillMachine, ConstructedOnTheCab)
{
  auto file = DrillFile();
  // Constructed directly instead of through FromFile, so the mount point is still the
  // constructor's.
  OpenDrill drill(L"Rig", *file);
  EXPECT_EQ(drill.CurrentMountPoint(), SMP_CAB) << "until the header's mount point is read";
}

TEST(DrillMachine, PositionedThroughTheHubItHasNoReceiver)
{
  DrillFileSpec spec;
  spec.header.CurrentPositionInput = L"Vendrak";
  auto file = DrillFile(spec);
  // The second argument makes the drill virtual, so naming the hub as position input needs no hub
  // to be running.
  const auto drill = OpenDrill::FromFile(*file, true);
  EXPECT_EQ(drill->Receiver(), nullptr);
  EXPECT_TRUE(drill->PositionSensors().empty());
  EXPECT_FALSE(drill->StartSimulator());
  // Every step that needs the receiver skips it.
  CGeoPoint at(100.0, 200.0, 10.0);
  drill->CalcMainCrossSlope(at);
  EXPECT_TRUE(drill->POIsValid());
  drill->SetSimulating(true);
  // Nothing is compared afterwards: the call passes by returning although there is no receiver to
  // move.
  drill->ChangePosition(at);
}

TEST(DrillMachine, WithoutHeadsTheListIsEmpty)
{
  auto file = DrillFile();
  const auto drill = OpenDrill::FromFile(*file);
  EXPECT_EQ(drill->NumberDrillHeads(), 0);
  EXPECT_EQ(drill->CurrentDrillHead(), CString());
  // Starting at 1 shows that the four zeros below are really written and not left over.
  UINT ids[5] = {1, 1, 1, 1, 1};
  drill->GetTiltSensorIDs(ids[0], ids[1], ids[2], ids[3], ids[4]);
  EXPECT_EQ(ids[0] + ids[1] + ids[2] + ids[3], 0u);
  // A new head's node is -1, all bits set, and the ID given out is its low byte, 255.
  EXPECT_EQ(ids[4], 255u) << "a new head record's node";
  // The marker name proves that a failed lookup leaves the caller's record as it was.
  XMLDrillHead out = NamedHead(L"untouched");
  EXPECT_FALSE(drill->GetDrillHead(L"Feeder", out));
  EXPECT_EQ(out.Name, CString(L"untouched"));
  // Setting a head replaces an existing one; an unknown name is refused and not added.
  EXPECT_FALSE(drill->SetDrillHead(L"Feeder", out));
}

// The twins differ in length, 1.0 and 2.0, so every step shows which of them was used. Reading,
// replacing and deleting by name all stop at the first match.
TEST(DrillMachine, DuplicateNamesActOnTheFirst)
{
  XMLDrillHead first = NamedHead(L"Twin");
  first.HeadPivotToTip = 1.0;
  // Wider than a byte on purpose: the ID given out below is 0x34, so the high part 0x12 must be
  // dropped.
  first.TiltSensor.NodeID = 0x1234;
  XMLDrillHead second = NamedHead(L"Twin");
  second.HeadPivotToTip = 2.0;
  auto file = FileWithHeads({first, second, NamedHead(L"Other")}, L"Twin");
  const auto drill = OpenDrill::FromFile(*file);
  EXPECT_EQ(drill->NumberDrillHeads(), 3);

  XMLDrillHead out;
  ASSERT_TRUE(drill->GetDrillHead(L"Twin", out));
  EXPECT_EQ(out.HeadPivotToTip, 1.0);
  UINT ids[5] = {};
  drill->GetTiltSensorIDs(ids[0], ids[1], ids[2], ids[3], ids[4]);
  EXPECT_EQ(ids[4], 0x34u) << "the low byte of the first's node";
  EXPECT_FALSE(drill->GetDrillHead(L"twin", out)) << "names compare case-sensitively";

  XMLDrillHead changed = NamedHead(L"Twin");
  changed.HeadPivotToTip = 3.0;
  ASSERT_TRUE(drill->SetDrillHead(L"Twin", changed));
  EXPECT_EQ(drill->DrillRecord().Heads[0].HeadPivotToTip, 3.0);
  EXPECT_EQ(drill->DrillRecord().Heads[1].HeadPivotToTip, 2.0);

  // Takes away the twin just changed to 3.0, so the one with 2.0 moves up to index 0 and is what
  // the still current name now finds.
  drill->DeleteHead(L"Twin");
  ASSERT_EQ(drill->NumberDrillHeads(), 2);
  EXPECT_EQ(drill->DrillRecord().Heads[0].HeadPivotToTip, 2.0) << "the second stays";
  EXPECT_EQ(drill->CurrentDrillHead(), CString(L"Twin")) << "deleting does not change the current name";
  // An unknown name is ignored and the count stays at 2.
  drill->DeleteHead(L"Missing");
  EXPECT_EQ(drill->NumberDrillHeads(), 2);

  drill->AddHead(NamedHead(L"Other"));
  EXPECT_EQ(drill->NumberDrillHeads(), 3) << "no check for a duplicate name";
}

// The offset is changed behind the outlines' back, which makes the boom pivot a marker for a
// rebuild: its northing is the negated offset and stays at the old value until the outlines are
// built again.
TEST(DrillMachine, ChangingTheCurrentHeadRebuildsTheOutlinesOnly)
{
  auto file = FileWithHeads({NamedHead(L"Current"), NamedHead(L"Spare")}, L"Current");
  const auto drill = OpenDrill::FromFile(*file);
  EXPECT_EQ(drill->Point(CDrillMachine::kBoomPivot).Northing(), 0.0);
  // A record change the outlines have not seen yet: the boom pivot moves only when rebuilt.
  drill->Record().MainOffsetAhead = 1.5;
  XMLDrillHead spare = NamedHead(L"Spare", 1);
  ASSERT_TRUE(drill->SetDrillHead(L"Spare", spare));
  EXPECT_EQ(drill->Point(CDrillMachine::kBoomPivot).Northing(), 0.0) << "not the current head: no rebuild";
  XMLDrillHead current = NamedHead(L"Current", 1);
  ASSERT_TRUE(drill->SetDrillHead(L"Current", current));
  EXPECT_EQ(drill->Point(CDrillMachine::kBoomPivot).Northing(), -1.5) << "the current head: rebuilt";
  drill->Record().MainOffsetAhead = 2.5;
  // Choosing a head rebuilds even when the name matches none, so the pivot goes from -1.5 to -2.5.
  drill->SetCurrentDrillHead(L"Nowhere");
  EXPECT_EQ(drill->CurrentDrillHead(), CString(L"Nowhere")) << "the name need not be in the list";
  EXPECT_EQ(drill->Point(CDrillMachine::kBoomPivot).Northing(), -2.5);
}

TEST(DrillMachine, TheImplementKeepsThePreviousHeadUntilTheFileIsReadAgain)
{
  XMLDrillHead tilting = NamedHead(L"Tilting", CDrillMachine::kTiltingHeadFlag);
  tilting.TiltPivotOffset = 0.4;
  auto file = FileWithHeads({NamedHead(L"Plain"), tilting}, L"Plain");
  const auto drill = OpenDrill::FromFile(*file);
  EXPECT_FALSE(drill->Head()->IsTilting());

  // From here the record and the implement disagree: the points follow the new current head, while
  // Head() still answers for Plain.
  drill->SetCurrentDrillHead(L"Tilting");
  EXPECT_FALSE(drill->Head()->IsTilting()) << "the implement is not told";
  // The geometry takes the new record at once: the tilt pivot stands above the head pivot.
  drill->ComputePoints();
  CGeoPoint head = drill->Point(CDrillMachine::kHeadPivot);
  CGeoPoint tilt = drill->Point(CDrillMachine::kTiltPivot);
  EXPECT_NEAR(tilt.Elevation() - head.Elevation(), 0.4, 1e-12);

  // The order matters: the file still names Plain as current, so reading it before writing the
  // drill back would undo the choice.
  drill->BuildXML(*file);
  drill->UpdateParametersFromXML(*file);
  EXPECT_TRUE(drill->Head()->IsTilting());
}

TEST(DrillMachine, TheSecondaryBoomFollowsFlagBitOneOnly)
{
  struct Case {
    WORD flags;
    bool expected;
  };
  // Bit 1 has the value 2, so 6 (4 + 2) has it and 4 does not. 0xFFFD sets every other bit of the
  // word and must still give false.
  const Case cases[] = {{0, false}, {1, false}, {2, true}, {4, false}, {6, true}, {0xFFFD, false}};
  auto file = DrillFile();
  const auto drill = OpenDrill::FromFile(*file);
  for (const Case& c : cases) {
    // Written straight into the record, with no reading or rebuilding in between, so the answer
    // has to be taken from the flags at each call.
    drill->Record().Flags = c.flags;
    EXPECT_EQ(drill->HasSecondaryBoom(), c.expected) << c.flags;
  }
}

// The fields get different values, two of them negative, so a swapped, dropped or sign-changed
// field shows in the comparison.
TEST(DrillMachine, TheRecordsGoBackAsTheyCame)
{
  XMLDrill record;
  record.BoomLength = 4.25;
  record.SecondaryBoomLength = 1.75;
  record.Flags = 6;
  record.BodySensor.NodeID = 21;
  record.BoomPivotHeightAboveTracks = 1.2;
  record.MainOffsetAhead = -0.5;
  record.AuxOffsetRight = 1.5;
  record.HeadSensorPitchOffset = 0.01;
  record.BoomSwingSensorRotationOffset = -0.02;
  record.Heads = {NamedHead(L"A", 3), NamedHead(L"B")};
  record.CurrentHead = L"B";
  DrillFileSpec spec;
  spec.drill = &record;
  auto file = DrillFile(spec);
  const auto drill = OpenDrill::FromFile(*file);

  drill->BuildXML(*file);
  XMLDrill back;
  ASSERT_TRUE(file->ExtractRecord(back, 0));
  XMLDrill expected = record;
  // The one intended difference: the record put in names no point of interest, and the drill
  // writes its tip there.
  expected.HeadPOI = CDrillHead::kTip;
  EXPECT_TRUE(back == expected);
  EXPECT_EQ(back.HeadPOI, CString(L"Drill Tip"));

  // A file without the record gets one.
  auto bare = DrillFile();
  const auto fresh = OpenDrill::FromFile(*bare);
  fresh->BuildXML(*bare);
  XMLDrill created;
  EXPECT_TRUE(bare->ExtractRecord(created, 0));
}

TEST(DrillMachine, AVirtualDrillNeverReachesTheHub)
{
  // The factory is one instance for the process; one left by an earlier test would make the
  // HasInstance check below fail for no fault of this drill.
  vendrak::CSensorFactory::DestroyInstance();
  XMLDrill record;
  record.BodySensor.NodeID = 21;
  record.BoomSensor.NodeID = 22;
  // The head extends and all four sensors have nodes, so a drill that was not virtual would have
  // reason to ask the hub for each of them.
  record.Heads = {NamedHead(L"Feeder", CDrillMachine::kExtendingHeadFlag)};
  record.Heads[0].TiltSensor.NodeID = 23;
  record.Heads[0].DistanceSensor.NodeID = 24;
  record.CurrentHead = L"Feeder";
  DrillFileSpec spec;
  spec.header.CurrentSensorInput = L"Vendrak";
  spec.header.CurrentPositionInput = L"Vendrak";
  spec.drill = &record;
  auto file = DrillFile(spec);
  const auto drill = OpenDrill::FromFile(*file, true);
  EXPECT_FALSE(vendrak::CSensorFactory::HasInstance());
  EXPECT_EQ(drill->BodySensor(), nullptr);
  EXPECT_EQ(drill->HeadSensor(), nullptr);
  EXPECT_EQ(drill->ExtensionSensor(), nullptr);
}

class DrillFactory : public rigvanetest::MachineFactoryFixture {};

TEST_F(DrillFactory, OnlyTheOfficeMirrorIsMadeFromAFile)
{
  auto file = DrillFile();
  // The factory returns a plain pointer that the caller owns. For this file it is some other
  // machine, not null, so the cast and not the pointer decides.
  std::unique_ptr<CMachine> made(Factory().CreateMachine(L"Rig", file.get()));
  ASSERT_TRUE(made);
  EXPECT_EQ(dynamic_cast<CDrillMachine*>(made.get()), nullptr) << "not offered on this platform";

  // A second file keeps anything the first creation may have written out of this one.
  auto mirrored = DrillFile();
  std::unique_ptr<CVirtualMachine> office(Factory().CreateVirtualMachine(L"Rig", mirrored.get()));
  ASSERT_TRUE(office);
  auto* drill = dynamic_cast<CDrillMachine*>(office->Machine());
  ASSERT_NE(drill, nullptr);
  EXPECT_TRUE(drill->IsVirtualMachine());
}

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the event thread runs its passes on a millisecond time-out, a file whose current head is
// the hammer and one whose current head is the bit in turn: the reading sets the head and the
// points of interest the passes pose and name by, and the thread checker's run shows that the
// two do not meet. Between two passes the head is the current one of the file read last.
TEST(DrillMachine, ItsFileReadAgainWhileTheEventThreadPassesChangesTheHeadBetweenTwoPasses)
{
  XMLDrillHead hammer = NamedHead(L"Hammer"), bit = NamedHead(L"Bit");
  hammer.HeadPivotToTip = 1.5;
  bit.HeadPivotToTip = 2.5;
  // Both files hold the same two heads and differ in the current name alone, so a changed length
  // can come only from the choice of head.
  auto hammerFile = FileWithHeads({hammer, bit}, L"Hammer");
  auto bitFile = FileWithHeads({hammer, bit}, L"Bit");
  // The clock and the windows are declared before the drill and so outlive it; the simulator keeps
  // a pointer to the clock.
  dovreltest::SteppedClock clock;
  rigvanetest::MachineWindows windows;
  CWnd* window = windows.Make();
  const auto drill = OpenDrill::FromFile(*hammerFile);
  drill->ReplacePrimary(rigvanetest::MakeSimulator(drill->PrimarySensor()->Name(), *hammerFile,
                                                   drill->PositionEvent(), CGeoPoint(5000.0, 3000.0, 104.0),
                                                   &clock)
                            .release());
  MachineEventTiming timing;
  // A millisecond time-out makes passes follow each other closely, which gives the readings below
  // many chances to fall into one.
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  drill->SetEventTiming(timing);
  drill->Attach(window);
  drill->OpenComms();
  const auto passes = [&] { return windows.Count(window, MM_GUIDANCE_UPDATED); };
  ASSERT_TRUE(windows.PumpUntil([&] { return passes() > 2; }));

  // The drill starts on the hammer, so beginning with the bit makes every reading change the head.
  // 1.5 and 2.5 are exact in binary and can be compared for equality.
  const struct {
    CXMLMachineFile* file;
    double pivotToTip;
  } reads[] = {{bitFile.get(), 2.5}, {hammerFile.get(), 1.5}, {bitFile.get(), 2.5}, {hammerFile.get(), 1.5}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.pivotToTip);
    const size_t seen = passes();
    drill->UpdateParametersFromXML(*read.file);
    // Waits for two more passes, not one: the first counted may have begun before the reading,
    // while the second began after it.
    ASSERT_TRUE(windows.PumpUntil([&] { return passes() > seen + 1; }));
    // Holding the event lock keeps a pass from running while the head is looked at. It is released
    // at the end of each round, before the next file is read.
    CSingleLock between(&drill->EventProcessingLock(), TRUE);
    EXPECT_EQ(drill->Head()->PivotToTip(), read.pivotToTip);
    EXPECT_EQ(drill->PoiName(1), CString(CDrillHead::kTip));
  }
  // The thread is stopped before the window is detached, so no pass is left running when the
  // window, simulator and clock go.
  drill->ShutDownEventThread(false);
  drill->Detach(window);
}
