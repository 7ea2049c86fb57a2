// The machine in its machine file: a write, read and write that gives the same bytes, the
// heading kept or taken from the file, the site log overrides, the three set-point presets,
// the sensor input of older files, saving (and not saving) to the machine's own file, and the
// copy for the site service without heading or secrets. The files the tests build are left as
// seeds of the machine-file fuzz target.
#include "rigvane/machine/Machine.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/propulsion/Propulsion.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Compared with EXPECT_EQ, so it must come back from the file's text as the very same double. It
// lies just below the smallest normal double, about 2.225e-308; a writer that prints too few
// digits, or arithmetic that flushes such small values to zero, would break the tests that expect
// it.
constexpr double kPersistenceUnset = 2e-308;

// A machine type with nothing of its own, its persisted members opened for the tests.
class PersistenceMachine : public CMachine {
public:
  PersistenceMachine(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}
  // The event thread is stopped here, while this class's overrides are still in force. Once this
  // destructor has run, virtual calls on the object reach the base, so a thread still running
  // would no longer find these overrides.
  ~PersistenceMachine() override { ShutDownEventThread(false); }

  // The same text stands as the Type in MachineText, and the tests expect it back from the header
  // after a write. Change them together.
  CString Identifier() const override { return L"PersistenceMachine"; }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) override { pages.clear(); }
  bool StartSimulator() override { return false; }

  // The heading is guarded by the position lock. The lock is taken in the constructor of
  // CSingleLock and let go on return, after the value has been copied out.
  double Heading()
  {
    CSingleLock lock(&m_positionLock, TRUE);
    return m_heading;
  }
  // Sets the heading alone and leaves the bearing of the path as it was, unlike a heading loaded
  // from the file, which the heading test also finds in PathBearing.
  void SetHeading(double heading)
  {
    CSingleLock lock(&m_positionLock, TRUE);
    m_heading = heading;
  }
  double PathBearing() const { return m_path.Bearing(); }
  double VeskLogDistance() const { return m_veskLogDistance; }
  DWORD VeskLogInterval() const { return m_veskLogInterval; }
  double TarvelloDistance() const { return m_tarvelloDistance; }
  int TarvelloInterval() const { return m_tarvelloInterval; }
  // The index is not checked here. The tests keep to 0, 1 and 2, the three presets.
  const PresetSetPoint& Preset(int i) const { return m_presetSetPoints[i]; }
  const CString& PositionInputValue() const { return m_positionInput; }
  double Length() const { return m_bodyLength; }
  double Width() const { return m_bodyWidth; }
  double Height() const { return m_bodyHeight; }
  COLORREF Color() const { return m_bodyColor; }
  // Returns the whole word of flags. Tests mask the bits they mean, since a machine may have
  // others set.
  DWORD Flags() const { return m_renderFlags; }
  const XMLDesignTransitions* Transitions() const { return m_transitionSettings; }
  const AsBuiltUpdateParameters* AsBuilt() const { return m_asBuiltParameters; }
  // Gives the members values that differ from what an empty file leaves, such as a length of 7.25
  // against 5.0, so that a member lost on the way through the file shows up. It must run after
  // Load, whose read would replace these values. No lock is taken, as no event thread has been
  // started at that point.
  void SetPersistedMembers()
  {
    m_bodyLength = 7.25;
    m_bodyWidth = 3.5;
    m_bodyHeight = 2.75;
    // A COLORREF holds red in its lowest byte, so this is red 0x10, green 0x20 and blue 0x30.
    // Three different bytes make a swap of channels visible.
    m_bodyColor = 0x00302010;
    m_renderFlags = 0x7;
    m_tarvelloDistance = 4.0;
    m_tarvelloInterval = 2500;
    m_steeringExtents = 4.5;
    m_gradeIndicatorDeadband = 0.02;
    m_gradeSetPointArrowsLeftEnabled = true;
    m_activePresetSetPoint = 1;
    m_contextMenuFlags[3] = 0x21;
    // The combination comes first and the locked cross slope last. Preset 1 carries the unset
    // value and preset 2 a real slope of 0.02, so both kinds pass through the file. Preset 0 keeps
    // what the load gave it.
    m_presetSetPoints[1] = PresetSetPoint{7, 0.1, -0.2, 0.3, kPersistenceUnset};
    m_presetSetPoints[2] = PresetSetPoint{9, 0.4, 0.5, -0.6, 0.02};
  }
};

// The text of a machine file holding one machine "Test" with `body` inside its element.
std::wstring MachineText(const std::wstring& body)
{
  // The body goes in as it stands, without escaping, so it must be well-formed XML. The name
  // "Test" has to match the one the tests give their machines.
  return L"<?xml version=\"1.0\"?><HalvexMachinery><Machine name=\"Test\"><Type>PersistenceMachine</Type>" +
         body + L"</Machine></HalvexMachinery>";
}

// Used for the seeds alone; no test compares its result.
std::string Narrow(const std::wstring& text)
{
  CStringA utf8(CString(text.c_str()));
  return std::string(utf8.GetString(), static_cast<size_t>(utf8.GetLength()));
}

class MachinePersistenceTest : public ::testing::Test {
protected:
  // The file read from `body`, left as a seed, and a machine made and read from it as the
  // machine factory does.
  PersistenceMachine& Load(const std::wstring& body, const char* seed)
  {
    const std::wstring text = MachineText(body);
    // The counter keeps apart the cases of a loop that share a seed name: three loads of
    // tarvello.xml leave 1_tarvello.xml, 2_tarvello.xml and 3_tarvello.xml. Each test gets a new
    // fixture and starts again at 1, so two tests should not use the same seed name.
    testsupport::LeaveFuzzSeed("machineload", std::to_string(++seeds) + "_" + seed, Narrow(text));
    file = std::make_unique<CXMLMachineFile>();
    // An EXPECT, because ASSERT returns without a value and can't be used in a function that
    // returns a reference.
    EXPECT_TRUE(file->ReadFromString(text.c_str()));
    XMLMachine header;
    file->ExtractHeader(header, 0);
    machine = std::make_unique<PersistenceMachine>(L"Test", *file);
    machine->UpdateParametersFromXML(*file);
    return *machine;
  }
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<PersistenceMachine> machine;
  int seeds = 0;
};

} // namespace

TEST_F(MachinePersistenceTest, WriteReadWriteGivesTheSameBytes)
{
  PersistenceMachine& m = Load(L"", "empty.xml");
  // Set after the load and before the first write, so that the file takes its values from the
  // members and not from the empty body.
  m.SetPersistedMembers();
  m.BuildXML(*file);
  const CString first = file->WriteToStringW(true);
  testsupport::LeaveFuzzSeed("machineload", "written.xml", Narrow(std::wstring(first.GetString())));
  // Reading its own output must change nothing that is written. A value rounded on the way in or
  // out, or a record added a second time, would make the next text differ from the first.
  m.UpdateParametersFromXML(*file);
  m.BuildXML(*file);
  EXPECT_EQ(file->WriteToStringW(true), first);

  // Another machine read from those bytes writes them again.
  CXMLMachineFile copy;
  ASSERT_TRUE(copy.ReadFromString(first));
  XMLMachine header;
  ASSERT_TRUE(copy.ExtractHeader(header, 0));
  EXPECT_EQ(header.Type, CString(L"PersistenceMachine"));
  // A fresh machine has none of the members set above, so what it shows below can have come from
  // the text alone.
  PersistenceMachine other(L"Test", copy);
  other.UpdateParametersFromXML(copy);
  EXPECT_EQ(other.Length(), 7.25);
  EXPECT_EQ(other.Color(), 0x00302010u);
  EXPECT_EQ(other.Flags() & 0x7u, 0x7u);
  EXPECT_EQ(other.TarvelloInterval(), 2500);
  EXPECT_EQ(other.SteeringExtents(), 4.5);
  EXPECT_TRUE(other.GradeSetPointArrowsLeftEnabled());
  EXPECT_EQ(other.ActivePresetSetPoint(), 1);
  EXPECT_EQ(other.Preset(2).combination, 9u);
  EXPECT_EQ(other.Preset(1).lockedCrossSlope, kPersistenceUnset);
  // The null propulsion keeps no record.
  XMLPropulsion propulsion;
  EXPECT_FALSE(copy.ExtractRecord(propulsion, 0));
  other.BuildXML(copy);
  EXPECT_EQ(copy.WriteToStringW(true), first);
}

TEST_F(MachinePersistenceTest, TheHeadingComesFromTheFileOnlyWhileTheMachineHasNone)
{
  // No heading in the file: 0, not unset.
  EXPECT_EQ(Load(L"", "noheading.xml").Heading(), 0.0);

  PersistenceMachine& m = Load(L"<LastKnownHeading>2.5</LastKnownHeading>", "heading.xml");
  EXPECT_EQ(m.Heading(), 2.5);
  // Loading the heading also turns the path, so both have to agree after a read.
  EXPECT_EQ(m.PathBearing(), 2.5);

  // A heading set before the file is read stays.
  PersistenceMachine kept(L"Test", *file);
  kept.SetHeading(1.25);
  kept.UpdateParametersFromXML(*file);
  EXPECT_EQ(kept.Heading(), 1.25);
  kept.BuildXML(*file);
  double written = 0.0;
  ASSERT_TRUE(file->ExtractDoubleElement(L"LastKnownHeading", written));
  EXPECT_EQ(written, 1.25);
}

// A negative override means not set, and zero counts as set. With 2.5 and -1 the log takes the
// distance 2.5 and keeps its interval of 10000; with -1 and 3000 it keeps its distance of 1 and
// takes 3000; with 0 and 0 both become 0.
TEST_F(MachinePersistenceTest, SiteLogOverridesApplyOnlyWhereSet)
{
  struct Case {
    double distance;
    int interval;
    double logDistance;
    DWORD logInterval;
  } cases[] = {
      {2.5, -1, 2.5, 10000},
      {-1.0, 3000, 1.0, 3000},
      {0.0, 0, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // std::to_wstring prints a double with six decimals, so 2.5 goes in as 2.500000 and reads back
    // exactly. A case with more decimals would fail the exact comparison below.
    const std::wstring body = L"<Tarvello><PosUpdateTriggerDistanceOverride>" + std::to_wstring(c.distance) +
                              L"</PosUpdateTriggerDistanceOverride><PosUpdateMaxTimeIntervalOverride>" +
                              std::to_wstring(c.interval) + L"</PosUpdateMaxTimeIntervalOverride></Tarvello>";
    PersistenceMachine& m = Load(body, "tarvello.xml");
    // The overrides themselves are kept as read, -1 included; the defaults show up in the log
    // values alone.
    EXPECT_EQ(m.TarvelloDistance(), c.distance);
    EXPECT_EQ(m.TarvelloInterval(), c.interval);
    EXPECT_EQ(m.VeskLogDistance(), c.logDistance);
    EXPECT_EQ(m.VeskLogInterval(), c.logInterval);
  }
}

TEST_F(MachinePersistenceTest, ThreeSetPointsLoadAndAFourthIndexIsIgnored)
{
  PersistenceMachine& m = Load(L"<SetPointIndex>2</SetPointIndex>", "setpoints.xml");
  // One record more than there are presets, so the read meets index 3 and has to pass over it
  // without touching the three or the active index.
  for (int i = 0; i < 4; ++i) {
    XMLGradeSetPoint record;
    record.Index = i;
    record.ComboID = static_cast<DWORD>(10 + i);
    record.ElevationOffset2DLeft = 0.1 * i;
    record.ElevationOffset2DRight = -0.1 * i;
    record.ElevationOffset3D = 0.01 * i;
    record.Slope = 0.001 * i;
    ASSERT_TRUE(file->CreateRecord(record));
  }
  testsupport::LeaveFuzzSeed("machineload", "setpoints4.xml", file->WriteToStringUtf8(false).GetString());
  // The records were added after Load had read the file, so a second read is needed to bring them
  // into the machine.
  m.UpdateParametersFromXML(*file);
  EXPECT_EQ(m.ActivePresetSetPoint(), 2);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The expected values repeat the products used for the records, so they are the same doubles
    // and can be compared exactly. At index 0 the right offset is negative zero, which compares
    // equal to zero.
    EXPECT_EQ(m.Preset(i).combination, static_cast<unsigned>(10 + i));
    EXPECT_EQ(m.Preset(i).leftElevationOffset, 0.1 * i);
    EXPECT_EQ(m.Preset(i).rightElevationOffset, -0.1 * i);
    EXPECT_EQ(m.Preset(i).additionalElevationOffset, 0.01 * i);
    EXPECT_EQ(m.Preset(i).lockedCrossSlope, 0.001 * i);
  }
  // Writing keeps exactly the three presets.
  m.BuildXML(*file);
  XMLGradeSetPoint record;
  EXPECT_TRUE(file->ExtractRecord(record, 2));
  EXPECT_FALSE(file->ExtractRecord(record, 3));
}

// A record past the three presets goes on writing even when it is too damaged to read, and the
// three stay where they stand.
TEST_F(MachinePersistenceTest, WritingDropsADamagedFourthSetPointAndKeepsThePresetsInPlace)
{
  std::wstring body;
  for (int i = 0; i < 3; ++i)
    body += L"<GradeSetPoint><Index>" + std::to_wstring(i) +
            L"</Index><ComboID>0</ComboID><ElevationOffset2DLeft>0</ElevationOffset2DLeft>"
            L"<ElevationOffset2DRight>0</ElevationOffset2DRight><ElevationOffset3D>0</ElevationOffset3D>"
            L"<Slope>0</Slope></GradeSetPoint>";
  // The fourth record has an index and no other field, so it can't be read as a whole. The colour
  // stands behind the set points to show their place after the write.
  body += L"<GradeSetPoint><Index>3</Index></GradeSetPoint><BodyColor><Red>1</Red></BodyColor>";
  PersistenceMachine& m = Load(body, "damagedsetpoint.xml");
  m.BuildXML(*file);
  const std::wstring text = file->WriteToStringW(true).GetString();
  std::size_t count = 0;
  // The search text has no slash, so closing tags don't match and the count is that of the
  // records.
  for (std::size_t at = text.find(L"<GradeSetPoint>"); at != std::wstring::npos;
       at = text.find(L"<GradeSetPoint>", at + 1))
    ++count;
  EXPECT_EQ(count, 3u);
  // Presets removed and added again at the end would come after the colour.
  EXPECT_LT(text.find(L"<GradeSetPoint>"), text.find(L"<BodyColor>")) << "the presets stay in front";
}

TEST_F(MachinePersistenceTest, ASetPointIndexOutsideTheThreePresetsSelectsTheFirst)
{
  // One below the range, one above it and the largest 32-bit int. Each gives 0 and not the nearest
  // valid index: 3 does not become 2.
  for (const wchar_t* index : {L"-1", L"3", L"2147483647"}) {
    SCOPED_TRACE(index);
    PersistenceMachine& m =
        Load(L"<SetPointIndex>" + std::wstring(index) + L"</SetPointIndex>", "badindex.xml");
    EXPECT_EQ(m.ActivePresetSetPoint(), 0);
  }
}

// The sensor input in the header wins when it has text. When it is empty, the type of the "Blade
// Cross" sensor stands in: two types are translated to other names, an unknown type is taken as it
// is, and without the record the input stays empty.
TEST_F(MachinePersistenceTest, TheSensorInputOfOlderFilesComesFromTheBladeSlopeSensor)
{
  struct Case {
    const wchar_t* bladeType; // null: no "Blade Cross" record
    const wchar_t* input;     // header value
    const wchar_t* expected;
  } cases[] = {
      {L"Razoriv", L"", L"Orvan Squared"}, {L"Brelnik", L"", L"DO1"}, {L"Other Sensor", L"", L"Other Sensor"},
      {L"Razoriv", L"Kept", L"Kept"},      {nullptr, L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::wstring body = L"<CurrentSensorInput>" + std::wstring(c.input) + L"</CurrentSensorInput>";
    if (c.bladeType)
      body += L"<SlopeSensor><Name>Blade Cross</Name><Type>" + std::wstring(c.bladeType) +
              L"</Type><Axis>CrossSlope</Axis><MountPoint>Any</MountPoint></SlopeSensor>";
    PersistenceMachine& m = Load(body, "bladecross.xml");
    EXPECT_EQ(m.SensorInput(), CString(c.expected));
    // An empty position input becomes the generic one.
    EXPECT_EQ(m.PositionInputValue(), CString(L"Generic"));
  }
}

TEST_F(MachinePersistenceTest, AMastlessBladeSitsOnTheBody)
{
  // The file has no sensor records, so the mount point has to follow from the sensor input alone.
  // The position input has text and is therefore kept, not replaced by "Generic".
  PersistenceMachine& m = Load(L"<CurrentSensorInput>Mastless Blade</CurrentSensorInput>"
                               L"<CurrentPositionInput>Total Station</CurrentPositionInput>",
                               "mastless.xml");
  EXPECT_EQ(static_cast<int>(m.CurrentMountPoint()), 3);
  EXPECT_EQ(m.PositionInputValue(), CString(L"Total Station"));
}

TEST_F(MachinePersistenceTest, MissingRecordsLeaveTheDefaultsAndTheFileGetsTheSettingsRecords)
{
  PersistenceMachine& m = Load(L"", "defaults.xml");
  EXPECT_EQ(m.Length(), 5.0);
  EXPECT_EQ(m.Width(), 2.5);
  EXPECT_EQ(m.Height(), 3.0);
  EXPECT_EQ(m.TarvelloDistance(), -1.0);
  EXPECT_EQ(m.VeskLogInterval(), 10000u);
  ASSERT_NE(m.Transitions(), nullptr);
  EXPECT_EQ(m.Transitions()->Flags, 0u);
  EXPECT_EQ(m.Transitions()->MinTargetPointSwitchViewDeadband, kPersistenceUnset);
  XMLDesignTransitions transitions;
  // No write has been asked for, so the record got into the file during the read itself. The
  // as-built record below is checked in the same way.
  EXPECT_TRUE(file->ExtractRecord(transitions, 0));
  // A bare machine type takes the base's as-built conditions: one default configuration.
  ASSERT_NE(m.AsBuilt(), nullptr);
  AsBuiltUpdateParameters defaults;
  defaults.AddConfiguration(AsBuiltUpdateParameters::Configuration());
  EXPECT_EQ(*m.AsBuilt(), defaults);
  EXPECT_NE(file->WriteToStringW(false).Find(L"<AsBuiltUpdateParameters"), -1);
}

TEST_F(MachinePersistenceTest, DontSaveXMLWritesNothingButKeepsThePath)
{
  const auto folder =
      std::filesystem::temp_directory_path() / ("machinepersistence_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / "machine.xml";
  PersistenceMachine& m = Load(L"", "save.xml");
  EXPECT_FALSE(m.SaveXML(false)); // no path yet
  m.DontSaveXML();
  // The path is taken over even though the save is refused, which is why MachineFilePath gives it
  // below.
  EXPECT_FALSE(m.SaveXML(CString(target.wstring().c_str()), false));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(m.MachineFilePath(), CString(target.wstring().c_str()));

  // Saving has been turned off for the first machine, so a second one on the same file does the
  // real save.
  PersistenceMachine saving(L"Test", *file);
  saving.UpdateParametersFromXML(*file);
  EXPECT_TRUE(saving.SaveXML(CString(target.wstring().c_str()), true));
  EXPECT_TRUE(std::filesystem::exists(target));
  CString name;
  EXPECT_TRUE(CMachine::GetNameFromFile(CString(target.wstring().c_str()), name));
  EXPECT_EQ(name, CString(L"Test"));
  // Read back, the saved file names its own path.
  EXPECT_EQ(saving.MachineFilePath(), CString(target.wstring().c_str()));

  EXPECT_FALSE(CMachine::GetNameFromFile(CString((folder / "missing.xml").wstring().c_str()), name));
  // The checks in this test are EXPECTs, so a failed one does not skip this clean-up.
  std::filesystem::remove_all(folder);
}

TEST_F(MachinePersistenceTest, TheCopyForTheSiteServiceHasHeadingZeroAndNoSecret)
{
  PersistenceMachine& m = Load(
      L"<PositionSensor><Name>GPS</Name><Comms><Type>TCP</Type><Password>hunter2</Password></Comms></"
      L"PositionSensor>"
      L"<PositionSensor><Name>Aux</Name><Comms><Type>LRBluetooth</Type><LRBluetoothPIN>4711</LRBluetoothPIN>"
      L"<Password>second</Password></Comms></PositionSensor>",
      "secrets.xml");
  // Changes the file it is given, so the secrets are gone from that object afterwards.
  m.PrepareXMLForTarvello(*file);
  // Starts at a value other than the expected 0, so the check can't pass on a variable left
  // untouched.
  double heading = 9.0;
  ASSERT_TRUE(file->ExtractDoubleElement(L"LastKnownHeading", heading));
  EXPECT_EQ(heading, 0.0);
  // SelectTextNodes joins the text of the nodes it finds, as the two types at the end show, so an
  // empty result covers both passwords.
  EXPECT_EQ(file->SelectTextNodes(L"//Password"), CString());
  EXPECT_EQ(file->SelectTextNodes(L"//LRBluetoothPIN"), CString());
  // The whole text is searched too, which would find a secret left outside the elements selected
  // above.
  const CString text = file->WriteToStringW(false);
  EXPECT_EQ(text.Find(L"hunter2"), -1);
  EXPECT_EQ(text.Find(L"4711"), -1);
  EXPECT_EQ(text.Find(L"second"), -1);
  // The elements stay, empty, so that the copy keeps the file's layout.
  EXPECT_NE(text.Find(L"Password"), -1);
  EXPECT_EQ(file->SelectTextNodes(L"//Comms/Type"), CString(L"TCPLRBluetooth"));
}

// The two selections are judged apart: "Blade Tip" is refused for elevation while the topo
// selection beside it is kept.
TEST_F(MachinePersistenceTest, AStoredPointOfInterestIsKeptOnlyWhenTheImplementHasIt)
{
  struct Case {
    const wchar_t* elevationPOI;
    const wchar_t* topoPOI;
    const wchar_t* elevationKept; // what the machine writes back
    const wchar_t* topoKept;
  } cases[] = {
      {L"Primary", L"Primary", L"Primary", L"Primary"},
      // A rejected or missing selection falls back to the implement's middle.
      {L"Blade Tip", L"Left and Right Edge", L"Implement Middle", L"Left and Right Edge"},
      {L"", L"Left Right Sonic Edge", L"Implement Middle", L"Left Right Sonic Edge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elevationPOI);
    PersistenceMachine& m =
        Load(L"<ElevationImplement></ElevationImplement><ElevationPOI>" + std::wstring(c.elevationPOI) +
                 L"</ElevationPOI><TopoImplement></TopoImplement><TopoPOI>" + std::wstring(c.topoPOI) +
                 L"</TopoPOI>",
             "poi.xml");
    // The selections are checked through the header, so the machine has to write them back first.
    m.BuildXML(*file);
    XMLMachine header;
    header.Name = L"Test";
    ASSERT_TRUE(file->ExtractHeader(header, true));
    EXPECT_EQ(header.ElevationPOI, CString(c.elevationKept));
    EXPECT_EQ(header.TopoPOI, CString(c.topoKept));
  }
}

TEST_F(MachinePersistenceTest, TheFirstRecordIsRewrittenInPlaceAndTheHeaderFollowsTheName)
{
  // A file with the colour twice.
  PersistenceMachine& m =
      Load(L"<BodyColor><Red>1</Red><Green>2</Green><Blue>3</Blue><Transparent>yes</Transparent></BodyColor>"
           L"<BodyColor><Red>9</Red><Green>9</Green><Blue>9</Blue><Transparent>no</Transparent></BodyColor>",
           "color.xml");
  // Red is the low byte: 1 + 512 + 196608 = 197121, or 0x030201. The second record, with 9 in its
  // channels, has no part in it.
  EXPECT_EQ(m.Color(), 1u + 2u * 256u + 3u * 65536u);
  // Transparent has no place in the colour value; it is kept as the lowest bit of the render
  // flags.
  EXPECT_EQ(m.Flags() & 0x1u, 0x1u);
  m.BuildXML(*file);
  XMLColor color;
  ASSERT_TRUE(file->ExtractRecord(color, 0));
  EXPECT_EQ(color.Red, 1);
  EXPECT_TRUE(color.Transparent);
  // The first record is rewritten where it stands; the one after it is not the machine's.
  ASSERT_TRUE(file->ExtractRecord(color, 1));
  EXPECT_EQ(color.Red, 9);

  // A machine renamed writes a header of its new name in place of the old one.
  m.ChangeName(L"Renamed");
  CXMLMachineFile renamed;
  // The text still has the header with the old name, so the write below meets a header that does
  // not match the machine's name.
  ASSERT_TRUE(renamed.ReadFromString(file->WriteToStringW(false)));
  XMLMachine header;
  ASSERT_TRUE(renamed.ExtractHeader(header, 0));
  m.BuildXML(renamed);
  XMLMachine first;
  ASSERT_TRUE(renamed.ExtractHeader(first, 0));
  EXPECT_EQ(first.Name, CString(L"Renamed"));
  EXPECT_EQ(first.Type, CString(L"PersistenceMachine"));
  XMLMachine second;
  // A header added beside the old one would be found at index 1.
  EXPECT_FALSE(renamed.ExtractHeader(second, 1));
}

TEST(MachinePersistenceThreads, TheMachineReadsAndWritesItsFileWhileItsEventThreadRuns)
{
  auto file = rigvanetest::PlainMachineFile();
  rigvanetest::RecordingMachine machine(L"Test", *file);
  MachineEventTiming timing;
  timing.IdleTimeout = 1; // a pass on every millisecond without events
  // Set before OpenComms, so the thread has the short timeout from its start.
  machine.SetEventTiming(timing);
  machine.OpenComms();
  ASSERT_TRUE(machine.EventThreadRunning());
  // The reads and writes run on this thread while the event thread makes its own passes over the
  // machine.
  for (int i = 0; i < 40; ++i) {
    machine.UpdateParametersFromXML(*file);
    machine.BuildXML(*file);
  }
  // The rounds may be over before the event thread has made enough passes, so the test waits for
  // more than two. This also shows that the thread is not stuck after them.
  ASSERT_TRUE(testsupport::WaitFor([&] { return machine.switchPasses.load() > 2; }, rigvanetest::kPatience));
  // The thread is stopped before the file is checked, so nothing it does can change the result in
  // between.
  machine.ShutDownEventThread(false);
  XMLMachine header;
  header.Name = L"Test";
  EXPECT_TRUE(file->ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CString(L"Recording Machine"));
}
