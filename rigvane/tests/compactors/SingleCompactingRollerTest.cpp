// The single-drum roller: its answers, its receiver record written back as read, its 10 m square
// whatever its file says, its two setup pages, its simulator (live also while a log plays), its
// file written, read and written again unchanged, and that the factory does not list it.
#include "rigvane/compactors/SingleCompactingRoller.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/MachineDrawing.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/setup/SwitchesDlg.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"

#include "rigvane/tests/compactors/GnssPageKinds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace singlerollertest {

// The tests describe a machine file with this struct, RollerFile writes it in memory, and Made
// turns it into a roller in two steps, construction and UpdateParametersFromXML. The test of the
// receiver record stops after construction, to show that this step leaves the file's text alone.
// The others look at what the finished roller reports, draws, offers as pages or writes with
// BuildXML. Where a simulator is started, Receiver, PrimarySensor and PositionSensors must all
// lead to the same new object.
struct RollerFileContents {
  bool receiver = true; // a "Cab" receiver record
  CString receiverType = L"GPS";
  bool dimensions = false; // a dimensions record of 20 x 6 x 4 m
};

std::unique_ptr<CXMLMachineFile> RollerFile(const RollerFileContents& contents)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CSingleCompactingRoller::StaticIdentifier();
  header.Name = L"Single 1";
  header.CurrentPositionInput = L"Generic";
  header.CurrentSensorType = contents.receiverType;
  file->CreateHeader(header);
  // Without a receiver record the header still names a sensor type, so the "no record" case is a
  // file that announces a receiver it does not describe.
  if (contents.receiver) {
    XMLGPS receiver;
    receiver.Name = L"Cab";
    receiver.Type = contents.receiverType;
    receiver.MountedOn = L"Cab";
    // The mask of 17 and the baud rate of 38400 are looked up again after the round trip, where a
    // record made up with other values would show.
    receiver.ElevationMask = 17;
    receiver.Radio.BaudRate = 38400;
    receiver.Radio.ComPortNum = 4;
    file->CreateRecord(receiver);
  }
  if (contents.dimensions) {
    XMLVehicleDimensions dimensions;
    dimensions.Length = 20.0;
    dimensions.Width = 6.0;
    dimensions.Height = 4.0;
    file->CreateRecord(dimensions);
  }
  return file;
}

// The roller with the tests' access to its bare constructor.
class TestSingleRoller : public CSingleCompactingRoller {
public:
  using CSingleCompactingRoller::CSingleCompactingRoller;
};

// The file is borrowed, not owned: the caller keeps it. Both steps read the same file, and the
// body's dimensions are checked only on rollers made this way.
std::unique_ptr<TestSingleRoller> Made(CXMLMachineFile& file)
{
  auto roller = std::make_unique<TestSingleRoller>(L"Single 1", file);
  roller->UpdateParametersFromXML(file);
  return roller;
}

TEST(SingleCompactingRoller, ItsAnswersReceiverAndPlaceholders)
{
  auto file = RollerFile(RollerFileContents());
  auto roller = Made(*file);
  EXPECT_EQ(roller->Identifier(), CString(L"Single Drum Compacting Roller"));
  EXPECT_EQ(roller->StringID(), 13985u);
  EXPECT_EQ(roller->MenuIconID(), 0u);
  EXPECT_TRUE(roller->CanUseGPS());
  EXPECT_TRUE(roller->PlatformOK());
  // Refused although the receiver is named "Cab".
  EXPECT_FALSE(roller->SensorOnCabOK(L"Cab"));
  EXPECT_FALSE(roller->SensorOnCabOK(L"Body"));
  EXPECT_TRUE(roller->CalcControlData());

  ASSERT_NE(roller->Receiver(), nullptr);
  EXPECT_NE(dynamic_cast<CGPS*>(roller->Receiver()), nullptr);
  EXPECT_EQ(roller->Receiver()->Name(), CString(L"Cab"));
  EXPECT_EQ(roller->PrimarySensor(), roller->Receiver());
  // The count is asserted first because front() on an empty vector is undefined.
  ASSERT_EQ(roller->PositionSensors().size(), 1u);
  EXPECT_EQ(roller->PositionSensors().front(), roller->Receiver());

  // A using-declaration does not inherit a default constructor; this one is generated for the test
  // class and can reach the base's even if that is protected. With no file to read, the pointers
  // must be null and the list empty.
  TestSingleRoller bare;
  EXPECT_EQ(bare.Receiver(), nullptr);
  EXPECT_TRUE(bare.PositionSensors().empty());
  EXPECT_EQ(bare.RadioPage(), nullptr);
  EXPECT_EQ(bare.SwitchesPage(), nullptr);
}

TEST(SingleCompactingRoller, TheReceiverRecordIsWrittenBackAsReadAndNeverMadeUp)
{
  const struct {
    const char* name;
    RollerFileContents contents;
  } cases[] = {
      {"plain record", RollerFileContents{true, L"GPS", false}},
      // A record of another receiver type is still the roller's own.
      {"sbas record", RollerFileContents{true, CHalvexSBASGPS::StaticIdentifier(), false}},
      {"no record", RollerFileContents{false, L"GPS", false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = RollerFile(c.contents);
    // The text is taken before construction, so a record that the constructor added, dropped or
    // altered would show as a difference.
    const CStringA before = file->WriteToStringUtf8(false);
    TestSingleRoller roller(L"Single 1", *file);
    EXPECT_EQ(file->WriteToStringUtf8(false), before);
    XMLGPS read;
    read.Name = L"Cab";
    // With the type emptied the request names "Cab" alone, so the same lookup serves the GPS and
    // the SBAS record.
    read.Type.Empty();
    // In the "no record" case the lookup has to fail, which shows that no receiver was invented.
    EXPECT_EQ(file->ExtractRecord(read), c.contents.receiver);
  }
}

TEST(SingleCompactingRoller, ItsOutlineIsTheTenMetreSquareWhateverTheFileSays)
{
  const struct {
    const char* name;
    bool dimensions;
  } cases[] = {{"no dimensions", false}, {"20 x 6 x 4 m body", true}};
  constexpr COLORREF kBack = RGB(0, 0, 64);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RollerFileContents contents;
    contents.dimensions = c.dimensions;
    auto file = RollerFile(contents);
    auto roller = Made(*file);
    if (c.dimensions) {
      // The 20 m length proves that the dimensions record was read, so the unchanged square below
      // is not the result of a file that was ignored.
      EXPECT_DOUBLE_EQ(roller->BodyLength(), 20.0);
    }
    CGeo7PTrans identity;
    // 4 pixels a metre from (10, 10): the red polygon inside its white outline from 10 to 50.
    drawtest::Canvas square(64, 64, kBack);
    ASSERT_EQ(roller->Drawing(0)->ShapeCount(), 1);
    EXPECT_FALSE(roller->Drawing(0)->IsPolyline(0));
    roller->Drawing(0)->Draw(square.Dc(), kBack, identity, 1.0, 0.0, 4.0, 10, 10);
    // Ten metres at 4 pixels each reach from 10 to 10 + 40 = 50. The one-pixel outline takes 10
    // and 50, which leaves 11 to 49 for the red fill.
    const drawtest::Box red = square.BoxOf(RGB(255, 0, 0));
    EXPECT_EQ(red.left, 11) << square.Picture(RGB(255, 0, 0));
    EXPECT_EQ(red.top, 11);
    EXPECT_EQ(red.right, 49);
    EXPECT_EQ(red.bottom, 49);
    EXPECT_EQ(square.At(50, 50), RGB(255, 255, 255));
    // The second drawing: the same square as an open yellow-green line.
    drawtest::Canvas line(64, 64, kBack);
    ASSERT_EQ(roller->Drawing(1)->ShapeCount(), 1);
    EXPECT_TRUE(roller->Drawing(1)->IsPolyline(0));
    // Four points and no repeat of the first: the line stays open.
    EXPECT_EQ(roller->Drawing(1)->PointCount(0), 4);
    roller->Drawing(1)->Draw(line.Dc(), kBack, identity, 1.0, 0.0, 4.0, 10, 10);
    // Here the line itself has the colour searched for, so the box runs the full 10 to 50 and not
    // 11 to 49.
    const drawtest::Box olive = line.BoxOf(RGB(192, 192, 0));
    EXPECT_EQ(olive.left, 10);
    EXPECT_EQ(olive.top, 10);
    EXPECT_EQ(olive.right, 50);
    EXPECT_EQ(olive.bottom, 50);
    // The middle of the square, (10 + 50) / 2 = 30, keeps the background: an open line is not
    // filled.
    EXPECT_EQ(line.At(30, 30), kBack);
  }
}

using compactorpages::GnssPageKinds;

// The three sensor ids give the same two pages, with the radio page present for SBAS too, where
// the dual-drum roller leaves it out. The first row also passes no options dialog.
TEST(SingleCompactingRoller, ItOffersTheCabsRadioPageAndTheSwitchesPageForEveryInput)
{
  const struct {
    CString sensorId;
    bool withOptions;
  } cases[] = {
      {CGPS::StaticIdentifier(), false},
      {CHalvexSBASGPS::StaticIdentifier(), true},
      {CpzGPS::StaticIdentifier(), true},
  };
  auto file = RollerFile(RollerFileContents());
  auto roller = Made(*file);
  CMachineOptionsDlg options(13016);
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.sensorId).GetString());
    // The null slot must be gone afterwards: it would be listed as "?" and make the count wrong.
    std::vector<CRigvanePage*> pages{nullptr};
    roller->GetSetupPages(pages, c.sensorId, SMP_BODY, c.withOptions ? &options : nullptr);
    // The test deletes the pages at the end of each pass. RadioPage and SwitchesPage point at
    // these same objects, so they are compared before that.
    std::vector<std::unique_ptr<CRigvanePage>> owned(pages.begin(), pages.end());
    EXPECT_EQ(GnssPageKinds(pages), (std::vector<std::string>{"radio", "switches"}));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(static_cast<CRigvanePage*>(roller->RadioPage()), pages[0]);
    EXPECT_EQ(static_cast<CRigvanePage*>(roller->SwitchesPage()), pages[1]);
    // The page edits the receiver record the roller reads.
    EXPECT_EQ(roller->RadioPage()->m_gpsName, CString(L"Cab"));
  }
}

// The two written files are compared with each other, not with the source, since BuildXML may
// write more than the source held. The path is source, roller, first file, second roller, second
// file.
TEST(SingleCompactingRoller, TheFileIsWrittenReadAndWrittenAgainUnchanged)
{
  auto file = RollerFile(RollerFileContents{true, L"GPS", true});
  auto roller = Made(*file);
  CXMLMachineFile first;
  first.NewDocument();
  roller->BuildXML(first);
  auto reread = Made(first);
  CXMLMachineFile second;
  second.NewDocument();
  reread->BuildXML(second);
  // Equal texts alone would not reveal a value lost in the first write, as it would then be absent
  // from both. The checks below therefore look for the source's own numbers in the second file.
  EXPECT_EQ(first.WriteToStringUtf8(false), second.WriteToStringUtf8(false));
  // The receiver's record and the body went through both.
  XMLGPS receiver;
  receiver.Name = L"Cab";
  receiver.Type.Empty();
  ASSERT_TRUE(second.ExtractRecord(receiver));
  EXPECT_EQ(receiver.ElevationMask, 17);
  EXPECT_EQ(receiver.Radio.BaudRate, 38400u);
  XMLVehicleDimensions dimensions;
  ASSERT_TRUE(second.ExtractRecord(dimensions, 0));
  EXPECT_DOUBLE_EQ(dimensions.Length, 20.0);
  XMLMachine header;
  ASSERT_TRUE(second.ExtractMachineParameters(header));
  EXPECT_EQ(header.Type, CString(L"Single Drum Compacting Roller"));
}

TEST(SingleCompactingRoller, TheSimulatorTakesTheCabsPlaceAndRunsLiveAlsoWhileALogPlays)
{
  const struct {
    const char* name;
    bool playing;
  } cases[] = {{"live", false}, {"playing a log", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = RollerFile(RollerFileContents());
    auto roller = Made(*file);
    if (c.playing)
      roller->SetSimulatorPlaybackFile(L"roller.log", 0, 0);
    // If playback were not really on, the second row would merely repeat the live one and prove
    // nothing.
    ASSERT_EQ(roller->SimulatorInPlaybackMode(), c.playing);
    GPSSimulatorSeams seams;
    seams.TickMs = 1;
    // The seams go in before the start, so the simulator is started with the 1 ms tick in place.
    roller->SetSimulatorSeams(seams);
    ASSERT_TRUE(roller->StartSimulator());
    auto* simulator = dynamic_cast<CGPSSimulator*>(roller->Receiver());
    ASSERT_NE(simulator, nullptr);
    EXPECT_EQ(simulator->Name(), CString(L"Cab"));
    EXPECT_EQ(roller->PrimarySensor(), roller->Receiver());
    // The simulator replaces the cab receiver in the list; a count of 2 would mean that it was
    // added beside it.
    ASSERT_EQ(roller->PositionSensors().size(), 1u);
    EXPECT_EQ(roller->PositionSensors().front(), roller->Receiver());
    // Its own motion runs: a simulator following the machine's playback would run none.
    EXPECT_TRUE(simulator->SimulationThreadRunning());
    // The simulator is closed while the roller and its file are still there; both are destroyed at
    // the end of the pass.
    simulator->CloseComms();
  }
}

// The file names the single-drum type, but the factory falls back to the default machine. The
// second check is needed because a null machine would satisfy the first.
TEST(SingleCompactingRoller, TheFactoryDoesNotListIt)
{
  auto file = RollerFile(RollerFileContents());
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Single 1", file.get()));
  EXPECT_EQ(dynamic_cast<CSingleCompactingRoller*>(machine.get()), nullptr);
  EXPECT_NE(dynamic_cast<CDefaultMachine*>(machine.get()), nullptr);
}

} // namespace singlerollertest
