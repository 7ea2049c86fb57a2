// The bridge-deck finisher: what it builds from its file (with and without the Gomaco G+), its
// records and hand-over list across reloads, the simulator's keys, the hand-over menu, the deck
// points' errors against the closed form as the Gomaco G+ sends them on the CAN emulator, its
// simulated stations and its drawing shapes.
#include "rigvane/compactors/BridgeDeck.h"

#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/mc/TervascLPSSimulator.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/support/can/ControllerBusPeer.h"
#include "dovrel/tests/support/can/ManualClock.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/machinefile/XMLTransitionRecords.h"
#include "rigvane/handover/LPSHandoverLRBtDlg.h"
#include "rigvane/machine/MachineFactory.h"
#include "dovrel/tests/propulsion/SteeringRoads.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/tests/compactors/GnssPageKinds.h"
#include "rigvane/tests/pavers/DualPaverTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace bridgedecktest {

// The defaults describe a total-station deck controlled by the Gomaco G+, with no station records
// and no link record. Tests that pass {} get that deck and change only the fields they are about.
struct DeckFileSpec {
  CString sensorType = L"TotalStation";
  CString controlType = L"Gomaco G+";
  CString mount; // empty: the header names no mount
  // Total-station records (name, in use), in file order.
  std::vector<std::pair<CString, bool>> stations;
  // The link record is written only when this is set. A test that fills in link but leaves this
  // false gets a file without the record.
  bool hasLink = false;
  XMLTervascLPS link;
};

// Builds a machine file in memory: a new document, the header, then one record each for the tracks
// and the screed, then the stations and the link as the spec asks. The caller owns the result and
// must keep it for as long as it wants to read or change records.
std::unique_ptr<CXMLMachineFile> DeckFile(const DeckFileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CBridgeDeck::StaticIdentifier();
  header.Name = L"Deck 1";
  header.CurrentSensorType = spec.sensorType;
  header.CurrentSensorInput = L"None";
  // An empty name is written as it is. The mount test expects the deck to fall back to the middle
  // of the implement then.
  header.CurrentMountPoint = spec.mount;
  header.CurrentPositionInput = L"Dostrel-SLR4";
  header.CurrentControlType = spec.controlType;
  file->CreateHeader(header);
  XMLPropulsion propulsion;
  propulsion.Type = C4Track::StaticIdentifier();
  file->CreateRecord(propulsion);
  XMLImplement screed;
  screed.Name = CScreed::StaticIdentifier();
  screed.Type = CScreed::StaticIdentifier();
  // The deck does not keep this width: after the read the factory test finds 0.75. The length of
  // 8.0 does stay, and the deck point tests divide by it to share out the height offset.
  screed.Width = 3.0;
  screed.Length = 8.0;
  file->CreateRecord(screed);
  for (const auto& [name, inUse] : spec.stations) {
    XMLTotalStation record;
    record.Name = name;
    record.Type = L"TotalStation";
    // Stations are mounted on the screed whatever their in-use flag, so the flag is the only thing
    // besides the name that tells two station records apart.
    record.MountedOn = CScreed::StaticIdentifier();
    record.InUse = inUse;
    file->CreateRecord(record);
  }
  if (spec.hasLink)
    file->CreateRecord(spec.link);
  return file;
}

// The Gomaco G+ on the CAN emulator's port pair of a test peer, on the test's clock.
class BusGPlus : public CGomacoGPlus {
public:
  // The port base comes from the test's bus peer, so the frames sent arrive where the test reads
  // them. With the test's clock in place, the controller's rate limits run out only when a test
  // advances the clock.
  BusGPlus(CXMLMachineFile& file, WORD base, const CSensorClock& clock) : CGomacoGPlus(file)
  {
    m_emulatorPortBase = base;
    m_emulatorReadWaitMs = 10;
    SetClock(clock);
  }
};

// The Gomaco G+ that keeps every elevation-at-zero-velocity flag it is given.
class FlagGPlus : public CGomacoGPlus {
public:
  using CGomacoGPlus::CGomacoGPlus;
  // Notes the flag and then passes it on to the base class, so the controller still acts on it as
  // usual while the test reads the order in which flags came.
  void SetElevation0WhenVelocity0(bool on) override
  {
    flags.push_back(on);
    CGomacoGPlus::SetElevation0WhenVelocity0(on);
  }
  std::vector<bool> flags;
};

// A placed receiver whose simulated reversing the test sets and whose simulated headings it keeps.
class SimulatedReceiver : public pavertest::FixedReceiver {
public:
  using pavertest::FixedReceiver::FixedReceiver;
  // The answers come from public fields, so a test can change the receiver's state between two
  // calls to the deck. The setters only record what the deck sent and change nothing that the
  // getters return.
  bool SimReversing() override { return reversing; }
  void SetSimHeading(double heading) override { headings.push_back(heading); }
  bool reversing = false;
  std::vector<double> headings;
  double Velocity() override { return velocity; }
  void SetSimulatorVelocity(double v) override { simulatorVelocities.push_back(v); }
  // Claims the key as handled after noting it, so the keys list shows which keys the deck passed
  // on instead of using itself.
  bool KeyPressed(BYTE key) override
  {
    keys.push_back(key);
    return true;
  }
  double velocity = 0.0;
  std::vector<double> simulatorVelocities;
  std::vector<BYTE> keys;
};

// The bridge deck with the tests' access to its sensors, controller and saves.
class TestDeck : public CBridgeDeck {
public:
  using CBridgeDeck::CBridgeDeck;
  using CBridgeDeck::SetPrimary;
  using CBridgeDeck::UseController;
  using CMachine::SetSimulatorActive;
  using CMachine::Set2DMode;
  // A sensor of the test's (the test keeps it) as the primary and only position sensor.
  void UseSensor(CPositionSensor* sensor)
  {
    // The whole list is replaced, so the sensors the deck made from its file no longer take part.
    // The list is set before the primary, so that the primary is a member of it when SetPrimary
    // runs.
    m_positionSensors.assign(1, sensor);
    SetPrimary(sensor);
  }
  void SetBearing(double bearing) { m_heading = bearing; }
  double CrossSlope() const { return m_crossSlope; }
  // Whether the control loop was held at each save of the machine file.
  std::vector<bool> heldAtSave;
  // Stands in for the write of the machine file: it notes the state of the control loop and
  // reports success, so nothing reaches the disk. Overriding this one overload hides the base
  // class's others by name, which the using declaration below brings back.
  bool SaveXML(bool) override
  {
    heldAtSave.push_back(ControlLoopInhibited());
    return true;
  }
  using CMachine::SaveXML;
  // The control steps the event thread has run.
  std::atomic<int> controlSteps{0};
  // Counts before the base class does its work, so a higher count means that a step has begun, not
  // that it has ended. The counter is atomic because the event thread raises it while the test
  // thread reads it.
  bool CalcControlData() override
  {
    ++controlSteps;
    return CBridgeDeck::CalcControlData();
  }
};

// The constructor alone does not finish the deck; the parameters are read in a second call, as the
// tests that build one by hand also do. Without keep the file is destroyed on return, so a test
// that wants to reload or write to the same file must pass it.
std::unique_ptr<TestDeck> Made(const DeckFileSpec& spec, std::unique_ptr<CXMLMachineFile>* keep = nullptr)
{
  auto file = DeckFile(spec);
  auto deck = std::make_unique<TestDeck>(L"Deck 1", *file);
  deck->UpdateParametersFromXML(*file);
  if (keep)
    *keep = std::move(file);
  return deck;
}

// Only the time and the northing vary between entries, and those are the two fields the tests use
// to tell them apart. The easting and elevation are fixed values that just have to survive a round
// trip.
XMLTransitionError Entry(const wchar_t* time, double northing)
{
  XMLTransitionError entry;
  entry.Time = time;
  entry.From = L"TS A";
  entry.To = L"TS B";
  entry.Northing = northing;
  entry.Easting = -0.002;
  entry.Elevation = 0.001;
  return entry;
}

// Goes through the factory rather than the test subclass, so it covers the choice of class from
// the file's machine type as well as the parts the deck makes.
TEST(BridgeDeck, TheFactoryMakesTheFinisherWithItsPartsAndAnswers)
{
  auto file = DeckFile({});
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Deck 1", file.get()));
  auto* deck = dynamic_cast<CBridgeDeck*>(machine.get());
  ASSERT_NE(deck, nullptr);
  EXPECT_EQ(deck->Identifier(), CString(L"BridgeDeck"));
  EXPECT_EQ(deck->StringID(), 14408u);
  EXPECT_EQ(deck->MenuIconID(), 13057u);
  ASSERT_NE(deck->Screed(), nullptr);
  ASSERT_NE(deck->Tracks(), nullptr);
  ASSERT_NE(deck->Controller(), nullptr);
  // The general accessors must return the same objects as the deck's own ones. Code that knows
  // only the machine interface would otherwise work on a different screed or different tracks.
  EXPECT_EQ(deck->Implement(), deck->Screed());
  EXPECT_EQ(deck->Propulsion(), deck->Tracks());
  EXPECT_TRUE(deck->Controller()->BridgeDeckMode());
  EXPECT_TRUE(deck->Tracks()->UseCentreLegAngle());
  EXPECT_TRUE(deck->Tracks()->EnforceFixedAzimuth());
  EXPECT_FALSE(deck->Tracks()->SoftWandEnabled());
  // The look-ahead lengths and the screed's width after the read.
  EXPECT_DOUBLE_EQ(deck->Tracks()->SoftWand(), 1.2);
  EXPECT_DOUBLE_EQ(deck->Tracks()->RearSoftWand(), -0.2);
  // The file says 3.0, so this value shows that the width from the screed's record is not the one
  // in force after the read.
  EXPECT_DOUBLE_EQ(deck->Screed()->Width(), 0.75);
  EXPECT_DOUBLE_EQ(deck->ScaleY(), 0.25);
  EXPECT_FALSE(deck->Elevation0WhenVelocity0());
  // The controller is listed once although it is two interfaces.
  const auto& listed = deck->ControlInterfaces();
  // The list holds control interfaces, so each entry is cast back to the controller's class. A
  // controller listed twice would give 2 here.
  EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                          [](CControlInterface* c) { return dynamic_cast<CGomacoGPlus*>(c) != nullptr; }),
            1);
}

// A null controller is a valid state of the deck. The calls below would crash if one of the steps
// used the controller without checking for it.
TEST(BridgeDeck, AFileWithoutTheGomacoGPlusHasNoControllerAndEveryStepSkipsIt)
{
  DeckFileSpec spec;
  spec.controlType = L"None";
  auto deck = Made(spec);
  EXPECT_EQ(deck->Controller(), nullptr);
  for (CControlInterface* listed : deck->ControlInterfaces())
    EXPECT_EQ(dynamic_cast<CGomacoGPlus*>(listed), nullptr);
  pavertest::PaverClock clock;
  // Made was not asked to keep its file, so the receiver gets a second one built from the same
  // spec.
  auto file = DeckFile(spec);
  pavertest::FixedReceiver sensor(L"Implement Middle", *file, deck->PositionEvent());
  sensor.valid = true;
  sensor.position.SetGrid(100.0, 200.0, 30.0);
  deck->UseSensor(&sensor);
  CGeoPoint point(100.0, 200.0, 30.0);
  deck->CalcMainCrossSlope(point);
  deck->CalcSteering(point);
  deck->CalcControlData();
  deck->CalcExtraDataGPlus();
  deck->SetElevation0WhenVelocity0(true);
  // The flag is stored although there is no controller to send it to.
  EXPECT_TRUE(deck->Elevation0WhenVelocity0());
  bool save = false;
  // 60000 is not an id the deck gave out for its menu, so the request must come back as not
  // handled, again with no controller to turn to.
  EXPECT_FALSE(deck->EndMenuRequest(60000, IDOK, save));
  // The sensor is declared after the deck and so is destroyed before it. Detaching it here keeps
  // the deck's destructor from meeting a dead sensor.
  deck->UseSensor(nullptr);
}

TEST(BridgeDeck, TheMountTheFileNamesOrTheMiddle)
{
  struct Case {
    const wchar_t* mount;
    SensorMountPoint expected;
  };
  for (const Case& c : {Case{L"", SMP_IMPLEMENT_MIDDLE}, Case{L"Implement Left", SMP_IMPLEMENT_LEFT},
                        Case{L"Implement Right", SMP_IMPLEMENT_RIGHT}}) {
    DeckFileSpec spec;
    spec.mount = c.mount;
    auto deck = Made(spec);
    EXPECT_EQ(deck->CurrentMountPoint(), c.expected) << CStringA(c.mount).GetString();
  }
}

TEST(BridgeDeck, TheSimulatorsKeysStepTheVelocityWithADeadBand)
{
  struct Case {
    unsigned char key;
    double velocity;
    bool handled;
    double result;
  };
  // Keys 37, 40, 98 and 100 take 0.04 off the velocity, and 38, 39, 102 and 104 add it. From 0.03
  // key 37 would give -0.01, which is inside the dead band and becomes 0, so the machine can be
  // brought to a true stop; from 0.0 key 40 gives -0.04, which is kept.
  const Case cases[] = {
      {37, 0.03, true, 0.0},   {40, 0.0, true, -0.04},  {98, -0.04, true, -0.08}, {100, 0.2, true, 0.16},
      {38, 0.03, true, 0.07},  {39, -0.03, true, 0.0},  {102, -0.1, true, -0.06}, {104, 0.0, true, 0.04},
      {65, 0.5, false, 0.0},
  };
  for (const Case& c : cases) {
    double result = 0.0;
    EXPECT_EQ(CBridgeDeck::KeyVelocity(c.key, c.velocity, result), c.handled) << int(c.key);
    // For a key that is not handled the result is left unchecked, because a caller must not use it
    // then.
    if (c.handled) {
      EXPECT_NEAR(result, c.result, 1e-12) << int(c.key) << " at " << c.velocity;
    }
  }
}

TEST(BridgeDeck, SimulatingTheVelocityKeysGoToTheSimulatedVelocityAndOtherKeysToTheSensor)
{
  auto file = DeckFile({});
  auto deck = std::make_unique<TestDeck>(L"Deck 1", *file);
  deck->UpdateParametersFromXML(*file);
  SimulatedReceiver sensor(L"Implement Middle", *file, deck->PositionEvent());
  deck->UseSensor(&sensor);
  deck->SetSimulatorActive(true);
  // Key 37 lowers 0.03 to -0.01, which the dead band turns into 0. The zero must still be sent on,
  // since it is what stops the simulator.
  sensor.velocity = 0.03;
  EXPECT_TRUE(deck->KeyPressed(37));
  sensor.velocity = 0.2;
  EXPECT_TRUE(deck->KeyPressed(104));
  // The simulator gets five times the stepped velocity: 5 * (0.2 + 0.04), or 1.2. The expected
  // value is written as that sum because the vectors are compared for exact equality, where a
  // rounded literal could differ in the last bit.
  EXPECT_EQ(sensor.simulatorVelocities, (std::vector<double>{0.0, 5.0 * (0.2 + 0.04)}));
  EXPECT_TRUE(sensor.keys.empty());
  // 65 is no velocity key, so it goes to the sensor even while simulating, and the list of
  // velocities does not grow.
  deck->KeyPressed(65);
  EXPECT_EQ(sensor.keys, std::vector<BYTE>{65});
  // Not simulating, every key is the machine's as usual (the sensor's).
  deck->SetSimulatorActive(false);
  deck->KeyPressed(37);
  EXPECT_EQ(sensor.keys, (std::vector<BYTE>{65, 37}));
  EXPECT_EQ(sensor.simulatorVelocities.size(), 2u);
  deck->UseSensor(nullptr);
}

// The prism search is a matter of total stations only: a type that includes one, alone or with
// GPS, allows it, and the pure receiver types do not.
TEST(BridgeDeck, APzGPSFileMakesItsReceiverThePrimarySensorAndThePrismSearchFollowsTheSensorType)
{
  DeckFileSpec spec;
  spec.sensorType = L"pzGPS";
  auto deck = Made(spec);
  // No record in the file describes the receiver; the header's sensor type alone makes the deck
  // create it and name it after the default mount point.
  ASSERT_EQ(deck->PositionSensors().size(), 1u);
  EXPECT_EQ(deck->PrimarySensor(), deck->PositionSensors()[0]);
  EXPECT_NE(dynamic_cast<CpzGPS*>(deck->PrimarySensor()), nullptr);
  EXPECT_EQ(deck->PrimarySensor()->Name(), CString(L"Implement Middle"));
  EXPECT_FALSE(deck->AllowPrismSearch());
  for (const auto& [type, allowed] : {std::pair{L"TotalStation", true}, std::pair{L"TotalStation+GPS", true},
                                      std::pair{L"GPS", false}}) {
    DeckFileSpec station;
    station.sensorType = type;
    EXPECT_EQ(Made(station)->AllowPrismSearch(), allowed) << CStringA(type).GetString();
  }
}

TEST(BridgeDeck, TheDeckPointErrorSharesTheOffsetAlongTheScreed)
{
  // A screed of length 0 sends the pure design difference.
  EXPECT_NEAR(CBridgeDeck::DeckPointError(30.25, 30.0, 0.4, 0.0, 2.0), 0.25, 1e-12);
  // The offset of 0.4 is shared in the ratio of the point's distance along the screed to its
  // length: 0.4 * 2 / 8 = 0.1, added to the design difference of 0.25. A length of 0 would make
  // this a division by zero, which is why that case is treated apart.
  EXPECT_NEAR(CBridgeDeck::DeckPointError(30.25, 30.0, 0.4, 8.0, 2.0), 0.25 + 0.1, 1e-12);
  // A negative distance turns the share's sign: 0.4 * -4 / 8 = -0.2, on top of 29.9 - 30.0 = -0.1.
  EXPECT_NEAR(CBridgeDeck::DeckPointError(29.9, 30.0, 0.4, 8.0, -4.0), -0.1 - 0.2, 1e-12);
}

// Reading the same file again must replace the list and not append to it, and writing must replace
// the record and not add another.
TEST(BridgeDeck, TwoReloadsKeepOneCopyOfEachHandoverEntryAndTheRecordsRoundTrip)
{
  DeckFileSpec spec;
  spec.hasLink = true;
  spec.link.LeftLPSTransitionRate = 3.5;
  spec.link.RightLPSTransitionRate = 4.5;
  spec.link.LPSHorizontalTolerance = 0.02;
  spec.link.LPSElevationTolerance = 0.03;
  spec.link.TransitionLPSElevation = false;
  spec.link.PrimaryLPSName = L"TS B";
  // This names no station in the file. The deck has to hand the name back unchanged when it writes
  // the record.
  spec.link.SecondaryLPSName = L"Kept";
  spec.link.TransitionErrors = {Entry(L"10:00:01", 0.001), Entry(L"10:05:00", 0.004)};
  std::unique_ptr<CXMLMachineFile> file;
  auto deck = Made(spec, &file);
  // The tilt record is added after the first read, so the offsets checked below can only have come
  // from a reload.
  XMLTiltOffset tilt;
  tilt.Name = L"TiltSensor";
  tilt.Pitch = 0.01;
  tilt.Roll = -0.02;
  file->CreateRecord(tilt);
  // Together with the read in Made, the file is now read three times. If each read appended its
  // two entries, the list would hold six.
  deck->UpdateParametersFromXML(*file);
  deck->UpdateParametersFromXML(*file);
  ASSERT_EQ(deck->HandoverEntries().size(), 2u);
  EXPECT_EQ(deck->HandoverEntries()[1].time, CString(L"10:05:00"));
  EXPECT_DOUBLE_EQ(deck->HandoverEntries()[1].northing, 0.004);
  EXPECT_DOUBLE_EQ(deck->LeftLPSTransitionRate(), 3.5);
  EXPECT_DOUBLE_EQ(deck->LPSElevationTolerance(), 0.03);
  EXPECT_FALSE(deck->TransitionLPSElevation());
  EXPECT_EQ(deck->PrimaryLPSName(), CString(L"TS B"));
  EXPECT_DOUBLE_EQ(deck->TiltPitchOffset(), 0.01);
  EXPECT_DOUBLE_EQ(deck->TiltRollOffset(), -0.02);

  deck->BuildXML(*file);
  XMLTervascLPS written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  // The record expected is the one that was read with this single field set, so a setting lost or
  // altered on the way through the deck shows up in the comparison.
  XMLTervascLPS expected = spec.link;
  expected.LPSPrismSeparationTolerance = 2e-308;
  EXPECT_EQ(written, expected);
  // One record of each, written again unchanged.
  XMLTervascLPS second;
  // Index 1 asks for a second link record. Finding one would mean that BuildXML had added its
  // record beside the one already in the file.
  EXPECT_FALSE(file->ExtractRecord(second, 1));
  XMLTiltOffset tiltWritten;
  tiltWritten.Name = L"TiltSensor";
  ASSERT_TRUE(file->ExtractRecord(tiltWritten, 0));
  EXPECT_DOUBLE_EQ(tiltWritten.Roll, -0.02);
  // A second round of read and write catches values that drift or entries that pile up a little
  // each time, which a single round could miss.
  deck->UpdateParametersFromXML(*file);
  deck->BuildXML(*file);
  XMLTervascLPS again;
  ASSERT_TRUE(file->ExtractRecord(again, 0));
  EXPECT_EQ(again, expected);
}

// Passes the length along with the pointer, so the comparison covers the whole text and does not
// depend on a terminator.
std::string Text(CXMLMachineFile& file)
{
  const CStringA text = file.WriteToStringUtf8(false);
  return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// A file the finisher wrote, read by a new finisher and written again: byte for byte the same,
// its stations, hand-over list and tilt offsets included.
TEST(BridgeDeck, AFileWrittenReadAndWrittenAgainIsTheSame)
{
  DeckFileSpec spec;
  spec.stations = {{L"TS A", true}, {L"TS B", false}};
  spec.hasLink = true;
  spec.link.LeftLPSTransitionRate = 1.5;
  spec.link.PrimaryLPSName = L"TS A";
  spec.link.TransitionErrors = {Entry(L"08:00:00", 0.003)};
  std::unique_ptr<CXMLMachineFile> source;
  auto first = Made(spec, &source);
  // Writes into a new document that has nothing but a header. Whatever else the text holds must
  // therefore have come from the deck's own state and cannot be left over from the source file.
  const auto written = [](CBridgeDeck& deck) {
    auto file = std::make_unique<CXMLMachineFile>();
    file->NewDocument();
    XMLMachine header;
    header.Type = CBridgeDeck::StaticIdentifier();
    header.Name = L"Deck 1";
    file->CreateHeader(header);
    deck.BuildXML(*file);
    return file;
  };
  auto once = written(*first);
  // The second deck sees only what the first one wrote. A setting that the first failed to write
  // would be missing or at its default in the second's output.
  auto second = std::make_unique<TestDeck>(L"Deck 1", *once);
  second->UpdateParametersFromXML(*once);
  auto twice = written(*second);
  EXPECT_EQ(Text(*twice), Text(*once));
  // The stations the source listed are in the written file.
  for (const wchar_t* name : {L"TS A", L"TS B"}) {
    // Equal texts alone would not show a loss that happened in the first write, as both files
    // would then lack the station. This looks for the source's stations by name, the one out of
    // use included.
    XMLTotalStation station;
    station.Name = name;
    station.Type = L"TotalStation";
    EXPECT_TRUE(twice->ExtractRecord(station, 0)) << CStringA(name).GetString();
  }
  EXPECT_EQ(second->HandoverEntries().size(), 1u);
}

TEST(BridgeDeck, TheHandoverWithNoStationsStillEditsTheListAndCancelKeepsTheSettings)
{
  DeckFileSpec spec;
  spec.hasLink = true;
  spec.link.LeftLPSTransitionRate = 3.0;
  spec.link.RightLPSTransitionRate = 3.0;
  spec.link.LPSHorizontalTolerance = 0.05;
  spec.link.LPSElevationTolerance = 0.05;
  spec.link.TransitionLPSElevation = true;
  spec.link.TransitionErrors = {Entry(L"09:00:00", 0.002)};
  auto deck = Made(spec);
  std::vector<MenuTree> menus;
  // The call takes the first free command id and returns the next one after those it used. The
  // hand-over entry is the last to get an id, hence next being one more than its id.
  const int next = deck->GetToolMenuIDs(1000, menus);
  const int id = deck->HandoverMenuId();
  EXPECT_EQ(next, id + 1);
  ASSERT_FALSE(menus.empty());
  EXPECT_EQ(menus.back().commandId, static_cast<UINT>(id));
  EXPECT_EQ(menus.back().text, CString(L"LPS Handover..."));

  // The rounds run on one deck and build on each other. Cancel comes first, while the settings are
  // still those from the file; after OK they have changed for good.
  for (int result : {IDCANCEL, IDOK}) {
    CWnd* dialog = nullptr;
    unsigned extra = 0;
    ASSERT_TRUE(deck->MenuRequest(static_cast<unsigned>(id), &dialog, nullptr, 0, extra));
    CLPSHandoverLRBtDlg* handover = deck->HandoverDialog();
    ASSERT_NE(handover, nullptr);
    EXPECT_EQ(dialog, handover);
    // With no candidate stations the status list still has one row, so a size of 1 and not 0 is
    // the empty case.
    EXPECT_EQ(handover->StatusList().size(), 1u) << "no candidates";
    EXPECT_DOUBLE_EQ(handover->m_firstTransitionDistance, 3.0);
    EXPECT_DOUBLE_EQ(handover->m_horizontalTolerance, 0.05);
    EXPECT_EQ(handover->Log().size(), deck->HandoverEntries().size());
    LPSHandoverEntry added;
    added.time = L"09:30:00";
    // The entry goes into the dialog's log and reaches the deck when the menu ends. Log entries
    // record what has happened, so unlike the settings they are taken over on cancel too.
    handover->AddHandoverEntry(added);
    handover->m_firstTransitionDistance = 7.0;
    handover->m_elevationTolerance = 0.2;
    // Emptied in each round so that the check below counts this round's save alone.
    deck->heldAtSave.clear();
    bool save = false;
    EXPECT_TRUE(deck->EndMenuRequest(static_cast<unsigned>(id), result, save));
    EXPECT_EQ(deck->HandoverDialog(), nullptr);
    // One element means one save, and true means the control loop was held at that moment. The
    // next line checks that the hold is released again, as a loop left held would keep the machine
    // from being controlled.
    EXPECT_EQ(deck->heldAtSave, std::vector<bool>{true}) << "saved once with the loop held";
    EXPECT_FALSE(deck->ControlLoopInhibited());
    // The list starts with the one entry from the file: cancel makes it 2 and OK makes it 3. Both
    // rounds add an entry with the same time, and the deck keeps both.
    const size_t expectedEntries = result == IDCANCEL ? 2u : 3u;
    EXPECT_EQ(deck->HandoverEntries().size(), expectedEntries);
    // The 7.0 typed into the dialog is dropped on cancel, which leaves the file's 3.0, and is
    // taken over on OK.
    EXPECT_DOUBLE_EQ(deck->LeftLPSTransitionRate(), result == IDCANCEL ? 3.0 : 7.0);
    EXPECT_DOUBLE_EQ(deck->LPSElevationTolerance(), result == IDCANCEL ? 0.05 : 0.2);
  }
}

TEST(BridgeDeck, TheZeroVelocityFlagReachesTheControllerAtOnceAndAfterEveryCabMenu)
{
  auto file = DeckFile({});
  auto deck = std::make_unique<TestDeck>(L"Deck 1", *file);
  deck->UpdateParametersFromXML(*file);
  // The deck owns the controller through the unique pointer it is given. The raw pointer is kept
  // only to read the flags and is valid for as long as the deck holds that controller.
  auto* gplus = new FlagGPlus(*file);
  deck->UseController(std::unique_ptr<CGomacoGPlus>(gplus));
  // Flags sent while the controller was being installed are dropped, so that the list below starts
  // with the explicit call.
  gplus->flags.clear();
  deck->SetElevation0WhenVelocity0(true);
  EXPECT_TRUE(deck->Screed()->m_bElev0Vel0);
  EXPECT_EQ(gplus->flags, std::vector<bool>{true});
  // Any cab menu's end, handled or not, sends the screed's flag again.
  bool save = false;
  deck->EndMenuRequest(59999, IDOK, save);
  // Set on the screed directly, going round the deck's setter, so only the end of the next menu
  // can bring the new value to the controller.
  deck->Screed()->m_bElev0Vel0 = false;
  deck->EndMenuRequest(59998, IDCANCEL, save);
  // The three values are the setter's true, the true repeated at the first menu end and the
  // screed's new false at the second. Neither id is one the deck handles, and the flag goes out
  // all the same.
  EXPECT_EQ(gplus->flags, (std::vector<bool>{true, true, false}));
}

// A deck over a plane TIN with a sensor the test places: the Gomaco G+ frames of the configured
// deck points carry the closed form's errors, and the position frames the sensor's position.
TEST(BridgeDeck, TheDeckPointFramesCarryTheClosedFormErrorsAndThePosition)
{
  dovreltest::ControllerBusPeer bus;
  ASSERT_TRUE(bus.Bound());
  dovreltest::ManualClock clock;
  auto file = DeckFile({});
  auto deck = std::make_unique<TestDeck>(L"Deck 1", *file);
  deck->UpdateParametersFromXML(*file);
  auto* gplus = new BusGPlus(*file, bus.PortBase(), clock);
  deck->UseController(std::unique_ptr<CGomacoGPlus>(gplus));
  // Only the controller's port is opened, not the deck's event thread. The test calls the
  // calculation itself, so the frames on the bus are those of its own calls and in a known order.
  ASSERT_TRUE(gplus->OpenComms());
  // Points 0, 2 and 4 configured (point 2 only by its Y); 1, 3 and 5 not.
  gplus->SetBridgeDeckPoint(0, 1.0, 0.0);
  gplus->SetBridgeDeckPoint(2, 0.0, 0.5);
  gplus->SetBridgeDeckPoint(4, -2.0, 3.0);

  pavertest::FixedReceiver sensor(L"Implement Middle", *file, deck->PositionEvent());
  sensor.valid = true;
  // The coordinates are exact in binary, and so are their products with 1000. The position frames
  // can therefore be compared for equality below.
  sensor.position.SetGrid(1001.5, 2002.25, 30.125);
  // z = 30 + 0.01 (n - 900) - 0.02 (e - 1900) over the whole deck.
  CGeoSurface plane{viewstest::PlaneTIN(900.0, 1900.0, 1100.0, 2100.0, 30.0, 0.01, -0.02), geosurf_TIN};
  sensor.SetElevationSurface(&plane, true);
  deck->UseSensor(&sensor);
  deck->SetBearing(0.3);
  // The screed's frame sits 1000 m north and 2000 m east of the grid's origin.
  deck->Screed()->Trans() = CGeo7PTrans(2000.0, 1000.0, 29.5);
  CGeoPoint middle;
  deck->Screed()->MidEdge(middle, false);
  // The operator's 8 cm height offset over the screed's 8 m length.
  deck->Screed()->GetMainOffsetControl().SetControlType(IMPLEMENT_OFFSET_HEIGHT);
  // Points get a part of this offset in proportion to their Y: none at Y = 0, 0.08 * 0.5 / 8 =
  // 0.005 for point 2 and 0.08 * 3 / 8 = 0.03 for point 4.
  deck->Screed()->GetMainOffsetControl().SetHeightOffset(0.08);

  deck->CalcExtraDataGPlus();

  const auto plan = [&](double n, double e) { return 30.0 + 0.01 * (n - 900.0) - 0.02 * (e - 1900.0); };
  ASSERT_DOUBLE_EQ(deck->Screed()->Length(), 8.0);
  // Points that are not configured send no frame at all, so the next frame after point 0's is
  // point 2's. The ids run 0x606, 0x608 and 0x60A.
  for (int i : {0, 2, 4}) {
    const std::optional<tagCAN_PACKET> frame = bus.NextFrame();
    ASSERT_TRUE(frame.has_value()) << i;
    EXPECT_EQ(frame->id, 0x606u + static_cast<unsigned>(i));
    // The point is set out in the screed's own frame, Y along northing and X along easting from
    // the middle of the edge, and only then moved to the grid. Adding the offsets after the
    // transform would give another place whenever the frame is turned.
    CGeoPoint p(middle.Northing() + gplus->BrideDeckY(i), middle.Easting() + gplus->BrideDeckX(i),
                middle.Elevation());
    p.GridTransform(deck->Screed()->Trans());
    const double share = 0.08 * gplus->BrideDeckY(i) / 8.0;
    // The error is design minus actual height, so a point below the design gives a positive value.
    // The offset's share is added on top.
    const double expected = plan(p.Northing(), p.Easting()) - p.Elevation() + share;
    // Bytes 2 and 3 hold a signed 16-bit number, low byte first. The cast is needed to get
    // negative errors back, as the joined bytes are otherwise a positive int.
    const auto error = static_cast<std::int16_t>(frame->data[2] | (frame->data[3] << 8));
    // One count is 0.0001 m, so the tolerance of 1.5 counts leaves room for the loss when the
    // error is turned into a whole number.
    EXPECT_NEAR(error / 10000.0, expected, 1.5e-4) << i;
    // No steering line: every point goes with the unset cross-track, sent as 0.
    EXPECT_EQ(frame->data[0] | (frame->data[1] << 8), 0) << i;
  }
  const std::optional<tagCAN_PACKET> north = bus.NextFrame();
  const std::optional<tagCAN_PACKET> east = bus.NextFrame();
  const std::optional<tagCAN_PACKET> elevation = bus.NextFrame();
  ASSERT_TRUE(north && east && elevation);
  EXPECT_EQ(north->id, 0x620u);
  EXPECT_EQ(east->id, 0x621u);
  EXPECT_EQ(elevation->id, 0x622u);
  // Joins eight data bytes into a signed 64-bit value, low byte first: the loop starts at byte 7
  // and shifts each further byte in below it.
  const auto value = [](const tagCAN_PACKET& f) {
    std::int64_t v = 0;
    for (int b = 7; b >= 0; --b)
      v = (v << 8) | f.data[b];
    return v;
  };
  // Positions are sent in thousandths of a metre, so 1001.5 becomes 1001500.
  EXPECT_EQ(value(*north), 1001500);
  EXPECT_EQ(value(*east), 2002250);
  EXPECT_EQ(value(*elevation), 30125);

  // An invalid position sends nothing at all.
  sensor.valid = false;
  // Moves the clock past the controller's rate limits. Without this the silence checked below
  // could come from the limits and not from the invalid position.
  clock.Advance(1000);
  deck->CalcExtraDataGPlus();
  EXPECT_FALSE(bus.NextFrame(100).has_value());

  // Off the design a point sends nothing (the design's missing elevation is no error).
  sensor.valid = true;
  // The frame now lies far outside the plane, which ends at 1100 north and 2100 east, so no deck
  // point finds a design height. The sensor's own position stays valid and is still sent.
  deck->Screed()->Trans() = CGeo7PTrans(5000.0, 5000.0, 29.5);
  clock.Advance(1000);
  deck->CalcExtraDataGPlus();
  const std::optional<tagCAN_PACKET> only = bus.NextFrame();
  ASSERT_TRUE(only.has_value());
  // Deck point frames come before the position frames, so 0x620 as the first frame shows that none
  // of the three points was sent.
  EXPECT_EQ(only->id, 0x620u);
  deck->UseSensor(nullptr);
  gplus->CloseComms();
}

TEST(BridgeDeck, SimulatedStationsStartApartAndAnUnknownPrimaryNameTakesTheFirstStation)
{
  DeckFileSpec spec;
  // The primary is listed first but comes last by name, which lets the end of the test tell the
  // first by name from the first in the file. TS D is not in use and must get no simulator.
  spec.stations = {{L"TS P", true}, {L"TS B", true}, {L"TS C", true}, {L"TS D", false}};
  spec.hasLink = true;
  spec.link.PrimaryLPSName = L"TS P";
  std::unique_ptr<CXMLMachineFile> file;
  auto deck = Made(spec, &file);
  deck->SetStationSimulatorSeams(TervascSimulatorSeams{});
  ASSERT_TRUE(deck->StartSimulator());
  // This is a reference to the deck's own map, not a copy, so lookups after the reload further
  // down see the stations as they are then.
  const auto& stations = deck->TotalStations();
  ASSERT_EQ(stations.size(), 3u) << "the primary and the two in use";
  ASSERT_TRUE(stations.count(L"TS P") && stations.count(L"TS B") && stations.count(L"TS C"));
  EXPECT_EQ(deck->PrimarySensor(), stations.at(L"TS P"));
  EXPECT_EQ(deck->PositionSensors().size(), 3u);
  // The first further station starts at the point the offsets and the width give, the second
  // 100 m east of it and 0.2 m lower.
  double o[6] = {};
  deck->Screed()->GetDualCalibrationOffsets(o[0], o[1], o[2], o[3], o[4], o[5]);
  // The six offsets form two triples, each in the order up, north, east. Each difference is the
  // second triple minus the first, and the easting also has the screed's width added.
  const double north = o[4] - o[1], east = deck->Screed()->Width() - o[2] + o[5], up = o[3] - o[0];
  auto* first = dynamic_cast<CTervascLPSSimulator*>(stations.at(L"TS B"));
  auto* second = dynamic_cast<CTervascLPSSimulator*>(stations.at(L"TS C"));
  ASSERT_TRUE(first && second);
  CGeoPoint a = first->SimulatedPosition(), b = second->SimulatedPosition();
  EXPECT_NEAR(a.Northing(), north, 1e-9);
  EXPECT_NEAR(a.Easting(), east, 1e-9);
  EXPECT_NEAR(a.Elevation(), up, 1e-9);
  EXPECT_NEAR(b.Northing(), north, 1e-9);
  EXPECT_NEAR(b.Easting(), east + 100.0, 1e-9);
  EXPECT_NEAR(b.Elevation(), up - 0.2, 1e-9);
  // Only the primary station wakes the machine.
  EXPECT_TRUE(first->NoChangeEvent());
  EXPECT_FALSE(dynamic_cast<CTervascLPSSimulator*>(stations.at(L"TS P"))->NoChangeEvent());

  // A name that is no station's: the first by name becomes primary and the name is rewritten.
  XMLTervascLPS link = spec.link;
  link.PrimaryLPSName = L"Gone";
  // Changes the link record inside the file the deck was made from; the deck notices only when it
  // reads the file again.
  file->ModifyRecord(link, true, 0);
  deck->UpdateParametersFromXML(*file);
  // TS B sorts before TS C and TS P. The deck also stores the new name, so the next save does not
  // write the unknown one back.
  EXPECT_EQ(deck->PrimaryLPSName(), CString(L"TS B"));
  EXPECT_EQ(deck->PrimarySensor(), stations.at(L"TS B"));
  deck.reset();
}

// A hand-over made in the dialog and the dialog then cancelled: the station that took over (the
// one candidate no longer on standby) becomes the primary sensor between two event passes, with
// the old one's elevation offset, and the name follows.
TEST(BridgeDeck, TheHandoverMovesControlToTheStationThatTookOverEvenWhenCancelled)
{
  DeckFileSpec spec;
  spec.stations = {{L"TS A", true}, {L"TS B", true}, {L"TS C", true}};
  spec.hasLink = true;
  spec.link.PrimaryLPSName = L"TS A";
  auto deck = Made(spec);
  ASSERT_TRUE(deck->StartSimulator());
  const auto& stations = deck->TotalStations();
  CPositionSensor* oldPrimary = stations.at(L"TS A");
  CPositionSensor* taker = stations.at(L"TS C");
  ASSERT_EQ(deck->PrimarySensor(), oldPrimary);
  // The offset belongs to the height the operator is working to. The new primary has to take it
  // over, or the screed's height would jump by 15 mm at the hand-over.
  oldPrimary->SetElevationOffset(0.015);
  std::vector<MenuTree> menus;
  deck->GetToolMenuIDs(2000, menus);
  const auto id = static_cast<unsigned>(deck->HandoverMenuId());
  CWnd* dialog = nullptr;
  unsigned extra = 0;
  ASSERT_TRUE(deck->MenuRequest(id, &dialog, nullptr, 0, extra));
  CLPSHandoverLRBtDlg* handover = deck->HandoverDialog();
  ASSERT_NE(handover, nullptr);
  ASSERT_EQ(handover->StatusList().size(), 3u) << "the primary and both candidates";
  // What the side page does at a hand-over: the old station goes quiet, the taker wakes.
  oldPrimary->SetNoChangeEvent(true);
  taker->SetNoChangeEvent(false);
  bool save = false;
  EXPECT_TRUE(deck->EndMenuRequest(id, IDCANCEL, save));
  // Cancel discards edited settings, but a change of station has already happened and must be
  // followed. Keeping the old primary would leave the deck waiting for a station that no longer
  // wakes it.
  EXPECT_EQ(deck->PrimarySensor(), taker);
  EXPECT_EQ(deck->PrimaryLPSName(), CString(L"TS C"));
  EXPECT_EQ(taker->MountPosition(), 5);
  EXPECT_DOUBLE_EQ(taker->AdditionalElevationOffset(), 0.015);
  // The list was not cleared in this test, so this also shows that starting the simulator saved
  // nothing.
  EXPECT_EQ(deck->heldAtSave, std::vector<bool>{true});
  EXPECT_FALSE(deck->ControlLoopInhibited());
}

TEST(BridgeDeck, TheSimulatedFinisherTravelsAtRightAnglesToItsBody)
{
  auto file = DeckFile({});
  auto deck = std::make_unique<TestDeck>(L"Deck 1", *file);
  deck->UpdateParametersFromXML(*file);
  SimulatedReceiver sensor(L"Implement Middle", *file, deck->PositionEvent());
  sensor.valid = true;
  sensor.position.SetGrid(1000.0, 2000.0, 30.0);
  deck->UseSensor(&sensor);
  // A quarter turn in radians: the bridge deck finisher's body lies across its direction of
  // travel.
  const double quarter = 1.5707963267948966;
  deck->SetSimulatorActive(true);
  for (bool reversing : {false, true}) {
    sensor.reversing = reversing;
    // Cleared for each direction, so that the last heading read below belongs to this call and not
    // to the previous turn of the loop.
    sensor.headings.clear();
    deck->CalcHeading(0.01);
    ASSERT_FALSE(sensor.headings.empty());
    // The expected value starts from the deck's bearing after the call, so the test checks the
    // quarter turn and its sign and leaves open how the bearing itself was found.
    EXPECT_DOUBLE_EQ(sensor.headings.back(), deck->Bearing() + (reversing ? -quarter : quarter)) << reversing;
  }
  deck->SetSimulatorActive(false);
  deck->UseSensor(nullptr);
}

TEST(BridgeDeck, TheTracksTakeTheirControlPointFromTheTransitionsOrTheController)
{
  struct Case {
    bool crossTrackOnly;
    double start, length;
  };
  // With cross-track only, the start is the transition's longest exit, 4.0, and the length is that
  // times the ratio: 4.0 * 0.5 = 2.0. In the other case the controller's own 1.5 and 2.5 are used.
  for (const Case& c : {Case{false, 1.5, 2.5}, Case{true, 4.0, 2.0}}) {
    auto deck = Made({});
    C4Track& tracks = *deck->Tracks();
    tracks.SetCrossTrackOnly(c.crossTrackOnly);
    tracks.SetTransitionExitMaxLength(4.0);
    tracks.SetTransitionExitRatio(0.5);
    deck->Controller()->SetControlPointStart(1.5);
    deck->Controller()->SetControlPointLength(2.5);
    CGeoPoint point(0.0, 0.0, 0.0);
    deck->CalcSteering(point);
    EXPECT_DOUBLE_EQ(tracks.ControlPointStart(), c.start) << c.crossTrackOnly;
    EXPECT_DOUBLE_EQ(tracks.ControlPointLength(), c.length) << c.crossTrackOnly;
  }
}

// In 2D only the screed's own calculation runs: nothing reaches the Gomaco G+; in 3D the screed's
// data and the deck points' frames do.
TEST(BridgeDeck, In2DNothingGoesToTheGomacoGPlusBeyondTheScreedsOwnCalculation)
{
  dovreltest::ControllerBusPeer bus;
  ASSERT_TRUE(bus.Bound());
  dovreltest::ManualClock clock;
  auto file = DeckFile({});
  auto deck = std::make_unique<TestDeck>(L"Deck 1", *file);
  deck->UpdateParametersFromXML(*file);
  auto* gplus = new BusGPlus(*file, bus.PortBase(), clock);
  deck->UseController(std::unique_ptr<CGomacoGPlus>(gplus));
  ASSERT_TRUE(gplus->OpenComms());
  gplus->SetBridgeDeckPoint(0, 1.0, 1.0);
  pavertest::FixedReceiver sensor(L"Implement Middle", *file, deck->PositionEvent());
  sensor.valid = true;
  sensor.position.SetGrid(1000.0, 2000.0, 30.0);
  CGeoSurface plane{viewstest::PlaneTIN(900.0, 1900.0, 1100.0, 2100.0, 30.0, 0.0, 0.0), geosurf_TIN};
  sensor.SetElevationSurface(&plane, true);
  deck->UseSensor(&sensor);
  deck->Screed()->Trans() = CGeo7PTrans(2000.0, 1000.0, 29.5);
  // A frame of a known kind marks where the frames of one step end; without it the frames seen
  // before the bus went quiet prove nothing.
  const auto framesUntilMarker = [&] {
    // The clock is advanced before the marker so that a rate limit cannot hold it back. Frames
    // arrive in the order sent, so those read before the marker belong to the step before it.
    clock.Advance(1000);
    gplus->SendInsertBarsPacket(0x5A);
    std::vector<unsigned> ids;
    bool marked = false;
    while (std::optional<tagCAN_PACKET> frame = bus.NextFrame()) {
      if (frame->id == 0x18FF4308u) {
        marked = true;
        break;
      }
      ids.push_back(frame->id);
    }
    EXPECT_TRUE(marked) << "the marker frame never came";
    return ids;
  };
  deck->Set2DMode(true, false);
  clock.Advance(1000);
  // The result is not checked in 2D; what counts is the empty list of frames that follows. The
  // deck has a valid sensor, a design and a configured point, so only the mode can be the reason
  // for it.
  deck->CalcControlData();
  EXPECT_TRUE(framesUntilMarker().empty());
  deck->Set2DMode(false, true);
  clock.Advance(1000);
  EXPECT_TRUE(deck->CalcControlData());
  const std::vector<unsigned> sent = framesUntilMarker();
  EXPECT_NE(std::find(sent.begin(), sent.end(), 0x606u), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), 0x620u), sent.end());
  deck->UseSensor(nullptr);
  gplus->CloseComms();
}

// The machine's own event thread: a position wakes a pass, whose deck point frames carry the
// closed form's error and cross-track against a straight steering line north, for the screed
// frame the pass placed.
TEST(BridgeDeck, APositionPassOnTheEventThreadSendsTheDeckPointsErrorsAndCrossTracks)
{
  dovreltest::ControllerBusPeer bus;
  ASSERT_TRUE(bus.Bound());
  dovreltest::ManualClock clock;
  auto file = DeckFile({});
  auto deck = std::make_unique<TestDeck>(L"Deck 1", *file);
  deck->UpdateParametersFromXML(*file);
  auto* gplus = new BusGPlus(*file, bus.PortBase(), clock);
  deck->UseController(std::unique_ptr<CGomacoGPlus>(gplus));
  // The points are configured before the event thread starts, so no pass can see a half-made
  // configuration.
  gplus->SetBridgeDeckPoint(0, 1.5, 0.0);
  gplus->SetBridgeDeckPoint(3, -2.0, 1.0);
  pavertest::FixedReceiver sensor(L"Implement Middle", *file, deck->PositionEvent());
  sensor.valid = true;
  sensor.position.SetGrid(steeringtest::kN0 + 50.0, steeringtest::kE0 + 0.75, 31.0);
  // z = 30 + 0.01 (n - kN0) + 0.02 (e - kE0).
  const auto plane = [](double n, double e) {
    return 30.0 + 0.01 * (n - steeringtest::kN0) + 0.02 * (e - steeringtest::kE0);
  };
  // The plane is given by the height at its south-west corner: 100 m south and 100 m west of the
  // origin, 30 - 0.01 * 100 - 0.02 * 100 = 27. The lambda above states the same plane from the
  // origin.
  CGeoSurface design{viewstest::PlaneTIN(steeringtest::kN0 - 100.0, steeringtest::kE0 - 100.0,
                                         steeringtest::kN0 + 200.0, steeringtest::kE0 + 100.0, 27.0,
                                         0.01, 0.02),
                     geosurf_TIN};
  std::unique_ptr<CGeoRoad> road = steeringtest::StraightRoad();
  ASSERT_NE(road, nullptr);
  deck->UseSensor(&sensor);
  deck->SetElevationSurface(&design, false);
  deck->SetSteeringSurface(road.get(), false);
  GuidanceWorkerTiming workers;
  // A short wait keeps the guidance workers from slowing down each pass of the test.
  workers.WaitTimeout = 5;
  deck->SetGuidanceWorkerTiming(workers);
  // Opening may report failure although the thread has started, so either answer will do here. The
  // wait on the next line makes sure the thread is really running before the event is set.
  ASSERT_TRUE(deck->OpenComms() || deck->EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return deck->EventThreadRunning(); }, std::chrono::seconds(30)));
  ::SetEvent(deck->PositionEvent());
  std::vector<tagCAN_PACKET> deckFrames;
  bool positioned = false;
  // Reads up to the first position frame, which a pass sends after its deck points, so by then
  // both deck frames are in. The limit of 200 and the break on silence keep the test from hanging
  // if the frame does not come.
  for (int n = 0; n < 200 && !positioned; ++n) {
    std::optional<tagCAN_PACKET> frame = bus.NextFrame();
    if (!frame)
      break;
    const unsigned id = frame->id & 0xFFFu;
    if (id >= 0x606u && id <= 0x60Bu)
      deckFrames.push_back(*frame);
    positioned = id == 0x620u;
  }
  // The thread must be stopped before the screed is read below, as its passes write the screed's
  // frame.
  deck->ShutDownEventThread(false);
  deck->CloseComms();
  ASSERT_TRUE(positioned) << "the position frames follow the deck points'";
  ASSERT_EQ(deckFrames.size(), 2u);
  EXPECT_EQ(deckFrames[0].id & 0xFFFu, 0x606u);
  EXPECT_EQ(deckFrames[1].id & 0xFFFu, 0x609u);
  CGeoPoint middle;
  deck->Screed()->MidEdge(middle, false);
  // The sensor stands still, so later passes place the screed where the first one did, and the
  // frame left at the end is good for the deck points sent earlier.
  CGeo7PTrans frameOfPass = deck->Screed()->Trans();
  for (const auto& [frame, index] : {std::pair{deckFrames[0], 0}, std::pair{deckFrames[1], 3}}) {
    CGeoPoint p(middle.Northing() + gplus->BrideDeckY(index), middle.Easting() + gplus->BrideDeckX(index),
                middle.Elevation());
    p.GridTransform(frameOfPass);
    const auto error = static_cast<std::int16_t>(frame.data[2] | (frame.data[3] << 8));
    EXPECT_NEAR(error / 10000.0, plane(p.Northing(), p.Easting()) - p.Elevation(), 1.5e-4) << index;
    // The steering line runs north through kE0: the cross-track is the point's distance from it.
    const auto cross = static_cast<std::int16_t>(frame.data[0] | (frame.data[1] << 8));
    // The cross-track comes in thousandths of a metre. Only its size is compared, so this check
    // says nothing about which side of the line counts as positive.
    EXPECT_NEAR(std::fabs(cross / 1000.0), std::fabs(p.Easting() - steeringtest::kE0), 1.5e-3) << index;
  }
  // The design, the road and the sensor are all declared after the deck and destroyed before it,
  // so the deck must let go of them here.
  deck->SetElevationSurface(nullptr, false);
  deck->SetSteeringSurface(nullptr, false);
  deck->UseSensor(nullptr);
}

// Each setup page's kind by its class.
std::vector<std::string> PageKinds(const std::vector<CRigvanePage*>& pages)
{
  std::vector<std::string> kinds;
  for (CRigvanePage* p : pages) {
    // The two classes that the shared helper is not asked about are tried first. Any other page
    // goes to the helper in a list of one, whose first answer is its kind.
    if (dynamic_cast<CLPSCommsLRBtDlg*>(p))
      kinds.push_back("link");
    else if (dynamic_cast<CSorvikReceiverDlg*>(p))
      kinds.push_back("sorvik");
    else
      kinds.push_back(compactorpages::GnssPageKinds({p}).front());
  }
  return kinds;
}

TEST(BridgeDeck, TheSetupPagesFollowTheSensorTypeAndThePositionInput)
{
  struct Case {
    const wchar_t* sensorType;
    SensorMountPoint mount;
    bool withOptions;
    const wchar_t* positionInput;
    std::vector<std::string> kinds;
    UINT picture;
    double antennaInside;
  };
  // The cases differ in one thing at a time where they can: the last two share sensor, mount and
  // options, and the change of position input from Kordel to Generic brings in the comms page.
  const Case cases[] = {
      {L"TotalStation", SMP_IMPLEMENT_MIDDLE, true, L"Dostrel-SLR4", {"link", "antenna"}, 14407, -1.6},
      {L"pzGPS", SMP_IMPLEMENT_LEFT_AND_RIGHT, false, L"Kordel",
       {"antenna", "comms", "precisions", "radio", "sorvik"}, 14406, 0.0},
      {L"pzGPS", SMP_IMPLEMENT_MIDDLE, true, L"Kordel", {"antenna", "precisions", "radio", "sorvik"}, 14406, -1.6},
      {L"pzGPS", SMP_IMPLEMENT_MIDDLE, true, L"Generic",
       {"antenna", "comms", "precisions", "radio", "sorvik"}, 14406, -1.6},
  };
  auto deck = Made({});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensorType).GetString() << " " << c.mount << " "
                                    << CStringA(c.positionInput).GetString());
    // This is a static member shared by all the pages, so it is set before a page is made. It is
    // emptied at the end of the test so that the value does not leak into tests that run later.
    CRigvanePage::m_positionInput = c.positionInput;
    // Without an options page the deck gets a null pointer and must still produce its list of
    // pages.
    std::unique_ptr<CMachineOptionsDlg> options(c.withOptions ? deck->GetOptionsPage(c.sensorType, c.mount) : nullptr);
    std::vector<CRigvanePage*> pages;
    deck->GetSetupPages(pages, c.sensorType, c.mount, options.get());
    EXPECT_EQ(PageKinds(pages), c.kinds);
    for (CRigvanePage* page : pages)
      if (auto* antenna = dynamic_cast<CGPSImplementDlg*>(page)) {
        EXPECT_EQ(antenna->m_bitmapID, c.picture);
        EXPECT_EQ(antenna->m_implementName, CString(L"Screed"));
        EXPECT_EQ(antenna->m_gpsName, IdentifierFromSensorMountPoint(c.mount));
      }
    // The pages belong to the caller once handed out. They are deleted inside the loop, before the
    // options page they were made with goes out of scope.
    for (CRigvanePage* page : pages)
      delete page;
  }
  CRigvanePage::m_positionInput.Empty();
}

TEST(BridgeDeck, TheOptionsPageOffersTheLinkBoxTheHubOnlyForPzGPSAndAlwaysTheGomacoGPlus)
{
  auto deck = Made({});
  for (const wchar_t* sensor : {L"TotalStation", L"pzGPS"}) {
    SCOPED_TRACE(CStringA(sensor).GetString());
    std::unique_ptr<CMachineOptionsDlg> page(deck->GetOptionsPage(sensor, SMP_IMPLEMENT_MIDDLE));
    auto* paver = dynamic_cast<CPaverOptionsDlg*>(page.get());
    ASSERT_NE(paver, nullptr);
    std::vector<CString> inputs;
    for (const MachineOption& option : page->PositionInputs())
      inputs.push_back(option.identifier);
    // The Kordel input is offered only with the pzGPS sensor; the link box input stays on offer
    // for both.
    const bool pz = CString(sensor) == L"pzGPS";
    EXPECT_EQ(inputs, pz ? (std::vector<CString>{L"Dostrel-SLR4", L"Kordel"}) : std::vector<CString>{L"Dostrel-SLR4"});
    ASSERT_EQ(page->ControlInterfaces().size(), 1u);
    EXPECT_EQ(page->ControlInterfaces()[0].identifier, CString(L"Gomaco G+"));
    // The controller's first flag must be set for both sensor types, so the offer does not depend
    // on the sensor.
    EXPECT_TRUE(page->ControlInterfaces()[0].flags[0]);
    ASSERT_EQ(page->AuxiliarySystems().size(), 1u);
    EXPECT_EQ(page->AuxiliarySystems()[0].identifier, CString(L"None"));
    EXPECT_TRUE(paver->m_showLengthEdit);
    EXPECT_EQ(paver->m_titleId, 14408u);
    ASSERT_EQ(paver->Configurations().count(L"Gomaco G+"), 1u);
    EXPECT_EQ(paver->Configurations().at(L"Gomaco G+"), (std::vector<PaverConfiguration>{{13341, true, 2}}));
  }
}

// The hand-over on this thread while the machine's event thread runs its passes on the simulated
// stations: every switch falls between two passes (the thread checker's run shows no race).
TEST(BridgeDeck, HandoversOnTheUiThreadWhileTheEventThreadRunsItsPasses)
{
  dovreltest::ControllerBusPeer bus;
  ASSERT_TRUE(bus.Bound());
  dovreltest::ManualClock clock;
  DeckFileSpec spec;
  spec.stations = {{L"TS A", true}, {L"TS B", true}};
  spec.hasLink = true;
  spec.link.PrimaryLPSName = L"TS A";
  std::unique_ptr<CXMLMachineFile> file;
  auto deck = Made(spec, &file);
  auto* gplus = new BusGPlus(*file, bus.PortBase(), clock);
  // The controller is put in and its point configured before the event thread starts. Replacing it
  // later would pull it away from under a running pass.
  deck->UseController(std::unique_ptr<CGomacoGPlus>(gplus));
  gplus->SetBridgeDeckPoint(0, 1.0, 0.0);
  ASSERT_TRUE(deck->StartSimulator());
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  deck->SetGuidanceWorkerTiming(workers);
  ASSERT_TRUE(deck->OpenComms() || deck->EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return deck->EventThreadRunning(); }, std::chrono::seconds(30)));
  std::vector<MenuTree> menus;
  deck->GetToolMenuIDs(3000, menus);
  const auto id = static_cast<unsigned>(deck->HandoverMenuId());
  CString expected = L"TS A";
  // The control goes to and fro between the two stations, so six rounds give three switches in
  // each direction and end at the station they began with.
  for (int round = 0; round < 6; ++round) {
    ::SetEvent(deck->PositionEvent());
    ::SetEvent(deck->DeckPositionEvent());
    CWnd* dialog = nullptr;
    unsigned extra = 0;
    ASSERT_TRUE(deck->MenuRequest(id, &dialog, nullptr, 0, extra));
    CPositionSensor* from = deck->PrimarySensor();
    CPositionSensor* to = deck->TotalStations().at(expected == L"TS A" ? L"TS B" : L"TS A");
    // These two calls are made while passes may be running, as on the real side page. The primary
    // itself changes only in EndMenuRequest, which has to find a gap between two passes.
    from->SetNoChangeEvent(true);
    to->SetNoChangeEvent(false);
    bool save = false;
    deck->EndMenuRequest(id, IDCANCEL, save);
    expected = to->Name();
    EXPECT_EQ(deck->PrimarySensor(), to) << round;
    EXPECT_EQ(deck->PrimaryLPSName(), expected) << round;
    // The new primary's event wakes the next pass.
    const int before = deck->controlSteps.load();
    ::SetEvent(expected == L"TS A" ? deck->PositionEvent() : deck->DeckPositionEvent());
    // The count was read before the event was set, so a higher one proves that a pass began
    // afterwards. TS A wakes the machine through the position event and TS B through the deck
    // position event, so setting the wrong one would not test the switch.
    EXPECT_TRUE(testsupport::WaitFor([&] { return deck->controlSteps.load() > before; }, std::chrono::seconds(30)))
        << round;
  }
  deck->ShutDownEventThread(false);
  deck->CloseComms();
}

// The simulator's three stations: the primary one, placed on the plane-TIN deck, wakes the
// machine's event thread, whose pass sends the deck point's error and the station's grid position
// to the Gomaco G+ on the CAN emulator.
TEST(BridgeDeck, TheSimulatedPrimaryStationDrivesThePassesThatReachTheGomacoGPlus)
{
  dovreltest::ControllerBusPeer bus;
  ASSERT_TRUE(bus.Bound());
  dovreltest::ManualClock clock;
  DeckFileSpec spec;
  spec.stations = {{L"TS A", true}, {L"TS B", true}, {L"TS C", true}};
  spec.hasLink = true;
  spec.link.PrimaryLPSName = L"TS A";
  std::unique_ptr<CXMLMachineFile> file;
  auto deck = Made(spec, &file);
  auto* gplus = new BusGPlus(*file, bus.PortBase(), clock);
  deck->UseController(std::unique_ptr<CGomacoGPlus>(gplus));
  gplus->SetBridgeDeckPoint(2, 0.5, 2.0);
  TervascSimulatorSeams seams;
  seams.Random = [] { return 5; }; // no noise: (5 mod 10) - 5
  deck->SetStationSimulatorSeams(seams);
  // Uses the request that the program's user would trigger, in place of calling StartSimulator
  // directly; the stations must be there when it returns.
  deck->SimulatorRequested();
  ASSERT_EQ(deck->TotalStations().size(), 3u);
  auto* main = dynamic_cast<CTervascLPSSimulator*>(deck->PrimarySensor());
  ASSERT_NE(main, nullptr);
  // z = 27 + 0.01 (n - (kN0 - 100)) + 0.02 (e - (kE0 - 100)) over the deck.
  const auto plane = [](double n, double e) {
    return 30.0 + 0.01 * (n - steeringtest::kN0) + 0.02 * (e - steeringtest::kE0);
  };
  CGeoSurface design{viewstest::PlaneTIN(steeringtest::kN0 - 100.0, steeringtest::kE0 - 100.0,
                                         steeringtest::kN0 + 200.0, steeringtest::kE0 + 100.0, 27.0, 0.01, 0.02),
                     geosurf_TIN};
  deck->SetElevationSurface(&design, false);
  // The station starts on the deck's surface (the simulator keeps it there), so that every pass
  // sees the same position.
  CGeoPoint start(steeringtest::kN0 + 40.0, steeringtest::kE0 - 1.25,
                  plane(steeringtest::kN0 + 40.0, steeringtest::kE0 - 1.25));
  // The place is 40 m north and 1.25 m west of the origin, where the plane's height is 30 + 0.4 -
  // 0.025 = 30.375.
  main->ChangeSimulatorPos(start);
  main->UpdatePosition();
  // With no velocity the station stays where it is, so the position read at the end is the one the
  // last frames were made from.
  main->SetSimulatorVelocity(0.0);
  GuidanceWorkerTiming workers;
  workers.WaitTimeout = 5;
  deck->SetGuidanceWorkerTiming(workers);
  ASSERT_TRUE(deck->OpenComms() || deck->EventThreadRunning());
  ASSERT_TRUE(testsupport::WaitFor([&] { return deck->EventThreadRunning(); }, std::chrono::seconds(30)));
  // Each step moves the controller's clock past its rate limits, so that every pass sends; the
  // frames the last pass sent are those of the state the machine is left in.
  std::optional<tagCAN_PACKET> deckFrame, north, east, elevation;
  // Keeps the latest frame of each kind and drops the rest. 0x608 is the frame of deck point 2,
  // the only one configured here.
  const auto take = [&](const tagCAN_PACKET& frame) {
    const unsigned id = frame.id & 0xFFFu;
    if (id == 0x608u)
      deckFrame = frame;
    else if (id == 0x620u)
      north = frame;
    else if (id == 0x621u)
      east = frame;
    else if (id == 0x622u)
      elevation = frame;
  };
  for (int step = 0; step < 4; ++step) {
    clock.Advance(1000);
    // Elevation is the last of the position frames, so its return marks the end of a pass's
    // output. It is cleared in each step so that an old frame cannot end the wait.
    elevation.reset();
    // The update makes the station raise its event, which is what wakes the machine; the test sets
    // no event by hand.
    main->UpdatePosition();
    for (int n = 0; n < 400 && !elevation; ++n) {
      std::optional<tagCAN_PACKET> frame = bus.NextFrame();
      if (!frame)
        break;
      take(*frame);
    }
    ASSERT_TRUE(elevation.has_value()) << "step " << step << ": no pass reached the controller";
  }
  // Stopped before the marker is sent, so that no frame from a late pass can come after it.
  deck->ShutDownEventThread(false);
  // Whatever a pass sent after the last step's position frames, up to a frame of a known kind.
  clock.Advance(1000);
  gplus->SendInsertBarsPacket(0x5A);
  bool marked = false;
  while (std::optional<tagCAN_PACKET> frame = bus.NextFrame()) {
    // Only the low 12 bits of the id are compared, here as in the other event thread test:
    // 0x18FF4308 gives 0x308.
    if ((frame->id & 0xFFFu) == 0x308u) {
      marked = true;
      break;
    }
    take(*frame);
  }
  EXPECT_TRUE(marked) << "the marker frame after the last pass never came";
  CGeoPoint position;
  const bool positioned = main->GetPosition(position);
  deck->CloseComms();
  ASSERT_TRUE(deckFrame && north && east && elevation);
  ASSERT_TRUE(positioned);
  const auto value = [](const tagCAN_PACKET& f) {
    std::int64_t v = 0;
    for (int b = 7; b >= 0; --b)
      v = (v << 8) | f.data[b];
    return v;
  };
  // The cast cuts off the fraction toward zero and does not round, and the controller's value has
  // to match it exactly.
  EXPECT_EQ(value(*north), static_cast<std::int64_t>(position.Northing() * 1000.0));
  EXPECT_EQ(value(*east), static_cast<std::int64_t>(position.Easting() * 1000.0));
  EXPECT_EQ(value(*elevation), static_cast<std::int64_t>(position.Elevation() * 1000.0));
  CGeoPoint middle;
  deck->Screed()->MidEdge(middle, false);
  // Adds the configured Y of 2.0 to the northing and X of 0.5 to the easting. No height offset is
  // set in this test, so the expected error has no share to add.
  CGeoPoint p(middle.Northing() + 2.0, middle.Easting() + 0.5, middle.Elevation());
  p.GridTransform(deck->Screed()->Trans());
  const auto error = static_cast<std::int16_t>(deckFrame->data[2] | (deckFrame->data[3] << 8));
  EXPECT_NEAR(error / 10000.0, plane(p.Northing(), p.Easting()) - p.Elevation(), 1.5e-4);
  deck->SetElevationSurface(nullptr, false);
}

TEST(BridgeDeck, APzGPSFinisherSimulatesItsReceiverAndKnowsNoStations)
{
  DeckFileSpec spec;
  spec.sensorType = L"pzGPS";
  // The file lists a station in use, but the pzGPS sensor type decides: the deck makes no
  // simulator for it and its map of stations stays empty.
  spec.stations = {{L"TS A", true}};
  auto deck = Made(spec);
  CPositionSensor* real = deck->PrimarySensor();
  ASSERT_TRUE(deck->StartSimulator());
  auto* simulator = dynamic_cast<CpzGPSSimulator*>(deck->PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  EXPECT_NE(deck->PrimarySensor(), real);
  // The real receiver's name is read after the simulator has taken its place, so the deck must not
  // have destroyed the receiver at the switch.
  EXPECT_EQ(simulator->Name(), real->Name());
  EXPECT_TRUE(deck->TotalStations().empty());
  ASSERT_EQ(deck->PositionSensors().size(), 1u);
  EXPECT_EQ(deck->PositionSensors()[0], simulator);
  deck.reset();
}

// The vertices are 30 degrees apart, beginning at the bottom, on circles of radius 0.125 whose
// centres lie 0.25 to either side and 0.125 above the screed's edge.
TEST(BridgeDeck, BothSectionCirclesHaveTwelveVerticesFromTheirLowestPoint)
{
  auto deck = Made({});
  CGeoPoint m;
  deck->Screed()->MidEdge(m, false);
  for (const auto& [circle, centre] : {std::pair{deck->SectionCircleLeft(), -0.25},
                                       std::pair{deck->SectionCircleRight(), 0.25}}) {
    ASSERT_EQ(circle.size(), 12u);
    // A copy that is not const, since the loop below walks over the points by plain reference.
    std::vector<CGeoPoint> points = circle;
    EXPECT_NEAR(points[0].Easting(), centre, 1e-12);
    EXPECT_NEAR(points[0].Elevation(), m.Elevation(), 1e-12);
    // Vertex 1 is 30 degrees round: 0.125 * sin 30 = 0.0625 to the side and 0.125 * (1 - cos 30)
    // up. Vertex 3 is then the full radius to the side and vertex 6 the top, 0.25 above the start.
    EXPECT_NEAR(points[1].Easting(), centre + 0.0625, 1e-12);
    EXPECT_NEAR(points[1].Elevation(), m.Elevation() + 0.125 * (1.0 - std::sqrt(3.0) / 2.0), 1e-12);
    EXPECT_NEAR(points[3].Easting(), centre + 0.125, 1e-12);
    EXPECT_NEAR(points[6].Elevation(), m.Elevation() + 0.25, 1e-12);
    for (CGeoPoint& p : points) {
      EXPECT_NEAR(p.Northing(), m.Northing(), 1e-12);
      // The distance from the centre must be the radius for each vertex, which also covers those
      // not checked by number above.
      EXPECT_NEAR(std::hypot(p.Easting() - centre, p.Elevation() - m.Elevation() - 0.125), 0.125, 1e-12);
      EXPECT_GE(p.Elevation(), m.Elevation() - 1e-12) << "the first point is the lowest";
    }
  }
}

} // namespace bridgedecktest
