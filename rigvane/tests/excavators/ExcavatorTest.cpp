// The excavator machine model: identity and factory row, defaults without an excavator record,
// the attachment list and the current attachment, persistence, capability answers, the hub
// sensor ids, and the 2D/3D switch with its last elevation.
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/implement/ExcavatorBucket.h"
#include "dovrel/propulsion/2Track.h"
#include "rigvane/machine/DefaultMachine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/excavators/ExcavatorTestSupport.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using excavatortest::ExcavatorFile;
using excavatortest::ExcavatorFileSpec;
using excavatortest::NamedAttachment;
using excavatortest::OpenExcavator;

// With no record given, the fixture file holds no "Excavator" and no laser-receiver record, so
// each number below is a value the machine falls back to. Exact comparison is meant: the defaults
// are taken over as they stand, not computed.
TEST(Excavator, FileWithoutExcavatorRecordHasTheDefaultGeometry)
{
  auto file = ExcavatorFile();
  auto machine = OpenExcavator::FromFile(*file);
  EXPECT_EQ(machine->ExcavatorBoomLength(), 5.0);
  EXPECT_EQ(machine->ExcavatorStickLength(), 3.0);
  EXPECT_EQ(machine->BoomPivotHeightAboveTracks(), 1.5);
  EXPECT_EQ(machine->ExcavatorRecord().BoomPivotAheadOfCenterOfRotation, 0.5);
  EXPECT_EQ(machine->MainSensorOffsetAbove(), 1.0);
  EXPECT_EQ(machine->MainSensorOffsetAhead(), -1.0);
  EXPECT_EQ(machine->MainSensorOffsetRight(), -2.0);
  EXPECT_EQ(machine->AuxSensorOffsetAbove(), 1.0);
  EXPECT_EQ(machine->AuxSensorOffsetAhead(), -1.0);
  EXPECT_EQ(machine->AuxSensorOffsetRight(), 0.5);
  EXPECT_EQ(machine->NumberExcavatorAttachments(), 0);
  // An empty attachment list still leaves a live attachment. Callers may therefore use the pointer
  // although the count just above is 0.
  ASSERT_NE(machine->Attachment(), nullptr);
  EXPECT_EQ(machine->Implement(), machine->Attachment());
  // Track and propulsion are one object reached through two pointers. The cast brings the track
  // pointer to the base type, so that two pointers of the same type are compared.
  EXPECT_EQ(machine->Propulsion(), static_cast<CPropulsion*>(machine->Track()));
  EXPECT_EQ(machine->DogboneSumOfSquares(), 0.0) << "the default dogbone lengths are set (0)";
  // Unset and zero are kept apart here: the sum of squares above is a real 0, while this value
  // carries the marker for "no value".
  EXPECT_EQ(machine->ExcavatorRecord().DogboneA2, GEO_UNSET);
  // The laser receiver and hub records take the excavator's own defaults.
  EXPECT_TRUE(machine->HobriskRecord().Use3DMode);
  EXPECT_FALSE(machine->HobriskRecord().Use2DMode);
  EXPECT_TRUE(machine->HobriskRecord().LaserMountedLeftSide);
  EXPECT_EQ(machine->HobriskRecord().LaserOffsetAlongPivotLine, 1.0);
  EXPECT_EQ(machine->HobriskRecord().LaserOffsetAbovePivotLine, 0.15);
  EXPECT_EQ(machine->VendrakRecord().TcpPort, 3000);
  EXPECT_EQ(machine->VendrakRecord().UdpPort, 3001);
  EXPECT_FALSE(machine->VendrakRecord().IpAddr.IsEmpty());
  // The arm angles start at 0 and the segment frames are there.
  EXPECT_EQ(machine->ExcavatorBoomAngle(), 0.0);
  // A lower bound, so further segment frames may be added without breaking this test.
  EXPECT_GE(machine->SegmentFrames().size(), 3u);
  EXPECT_FALSE(machine->POIsValid());
}

// Not offered on this platform: the factory gives the default machine for an excavator file and
// lists no excavator; the office program's virtual machine wraps a real CExcavator.
TEST(Excavator, TheFactoryMakesItOnlyAsAVirtualMachine)
{
  auto file = ExcavatorFile();
  CMachineFactory* factory = CMachineFactory::Instance();
  // The returned machine belongs to the caller, hence the unique_ptr. The cast tells the classes
  // apart, because the pointer alone would be non-null for either kind of machine.
  std::unique_ptr<CMachine> machine(factory->CreateMachine(L"Digger", file.get()));
  EXPECT_NE(dynamic_cast<CDefaultMachine*>(machine.get()), nullptr);

  std::vector<MachineTypePair> types;
  // The start value -1 is no valid position, so the later check for 0 or more shows that the call
  // really chose an entry. That check is an ASSERT because the index is then used as a subscript.
  int index = -1;
  factory->GetMachineDisplayNames(L"Digger", *file, types, index);
  for (const MachineTypePair& type : types)
    EXPECT_NE(type.first, CExcavator::StaticIdentifier());
  // The bulldozer stands in for a type the list does not hold.
  ASSERT_GE(index, 0);
  EXPECT_EQ(types[static_cast<size_t>(index)].first, CString(L"BullDozer"));

  // The virtual machine is held here, and the excavator below is a plain pointer into it that must
  // not be deleted by the test.
  std::unique_ptr<CVirtualMachine> office(factory->CreateVirtualMachine(L"Digger", file.get()));
  ASSERT_NE(office, nullptr);
  auto* excavator = dynamic_cast<CExcavator*>(office->Machine());
  ASSERT_NE(excavator, nullptr);
  EXPECT_TRUE(excavator->IsVirtualMachine());
  // The wrapper answers with the identifier of the machine it wraps, so code asking for the type
  // by name sees an excavator.
  EXPECT_EQ(office->Identifier(), CString(L"Excavator"));

  // The chooser gives an excavator for a file set up for a machine interface too.
  XMLExcavator record;
  record.KomatsuInterface = true;
  auto interfaceFile = ExcavatorFile({.excavator = &record});
  std::unique_ptr<CMachine> chosen(CExcavator::CreateExcavatorFamily(L"K", interfaceFile.get(), false));
  EXPECT_NE(dynamic_cast<CExcavator*>(chosen.get()), nullptr);
  // The chooser also has to cope with an empty name and no file at all; it then gives a plain
  // excavator instead of a null pointer.
  std::unique_ptr<CMachine> bare(CExcavator::CreateExcavatorFamily(L"", nullptr, true));
  EXPECT_EQ(bare->Identifier(), CString(L"Excavator"));
}

TEST(Excavator, IdentityAndCapabilityAnswers)
{
  auto file = ExcavatorFile();
  auto machine = OpenExcavator::FromFile(*file);
  EXPECT_EQ(machine->Identifier(), CString(L"Excavator"));
  EXPECT_EQ(machine->StringID(), 13400u);
  EXPECT_EQ(machine->MenuIconID(), 13178u);
  // This answer fits the factory test above, where an ordinary request for an excavator file ends
  // in the default machine.
  EXPECT_FALSE(machine->PlatformOK());
  EXPECT_TRUE(machine->CanUseGPS());
  EXPECT_TRUE(machine->CanUsePrism());
  EXPECT_TRUE(machine->CanUseHobrisk());
  EXPECT_TRUE(machine->CanDoAudibleGuidance());
  EXPECT_TRUE(machine->CanDoLightBars());
  EXPECT_TRUE(machine->NoShortcutTopRow());
  EXPECT_EQ(machine->SectionViewMainSlope(), 0.0);
  // Recognisable start values show that the call leaves its three output arguments alone when it
  // answers false. A caller can keep its own values in them.
  CString name = L"kept";
  int major = 7, minor = 8;
  EXPECT_FALSE(machine->RequiredFirmware(name, major, minor));
  EXPECT_EQ(name, CString(L"kept"));
  EXPECT_EQ(major, 7);
  EXPECT_EQ(minor, 8);
  // Both modes run on the same machine, 3D first, so the second pass also covers the switch from
  // 3D into 2D. The two answers are opposites: 2D restricts the view to the profile and forbids
  // navigation, 3D does neither.
  for (bool in2D : {false, true}) {
    SCOPED_TRACE(in2D ? "2D" : "3D");
    machine->Enter2D(in2D);
    EXPECT_EQ(machine->RestrictToProfileView(), in2D);
    EXPECT_EQ(machine->AllowNavigation(), !in2D);
  }
}

// The match is a search inside the identifier with its case respected. "pzGPS" and
// "TotalStation+GPS" pass because they contain a known identifier, "gps" fails on case, and "Total
// Station" fails on the blank in the middle.
TEST(Excavator, MachineBodyTakesAnyIdentifierHoldingTheGnssOrStationIdentifier)
{
  auto file = ExcavatorFile();
  auto machine = OpenExcavator::FromFile(*file);
  struct Case {
    const wchar_t* sensor;
    bool ok;
  };
  const Case cases[] = {
      {L"GPS", true},           {L"TotalStation", true}, {L"GPS+GPS", true},  {L"TotalStation+GPS", true},
      {L"pzGPS", true},         {L"Hobrisk", false},     {L"gps", false},     {L"", false},
      {L"Total Station", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.sensor).GetString());
    EXPECT_EQ(machine->SensorMachineBodyOK(c.sensor), c.ok);
    // The left and right mounts are refused for each identifier in the table, including those the
    // machine body accepts.
    EXPECT_FALSE(machine->SensorBodyLeftAndRightMountOK(c.sensor));
    EXPECT_FALSE(machine->SensorLeftOK(c.sensor));
  }
}

TEST(Excavator, TheDualAntennaVectorRunsFromTheMainToTheAuxiliaryAntenna)
{
  struct Case {
    const char* what;
    double mainRight, mainAhead, mainAbove, auxRight, auxAhead, auxAbove;
  };
  // The second row differs in all three axes, so a swapped axis or a wrong sign shows. Its vector
  // is 1.3 - (-1.2) = 2.5 right, -0.9 - (-0.4) = -0.5 ahead and 1.4 - 1.1 = 0.3 above.
  const Case cases[] = {
      {"defaults: 2.5 m to the right", -2.0, -1.0, 1.0, 0.5, -1.0, 1.0},
      {"offset in every axis", -1.2, -0.4, 1.1, 1.3, -0.9, 1.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLExcavator record;
    record.MainOffsetRight = c.mainRight;
    record.MainOffsetAhead = c.mainAhead;
    record.MainOffsetAbove = c.mainAbove;
    record.AuxOffsetRight = c.auxRight;
    record.AuxOffsetAhead = c.auxAhead;
    record.AuxOffsetAbove = c.auxAbove;
    auto file = ExcavatorFile({.excavator = &record});
    auto machine = OpenExcavator::FromFile(*file);
    // The simulator replaces the sensor that was made on opening, and the old one is deleted. The
    // machine owns the new one, so this pointer is good only while the machine lives.
    rigvanetest::MachineGPSSimulator* simulator = machine->UseSimulator(*file, CGeoPoint(10.0, 20.0, 30.0));
    // The parameters are read a second time because the first reading, inside FromFile, came
    // before the simulator was in place. This pass hands the antenna offsets to the new sensor.
    machine->UpdateParametersFromXML(*file);
    const geo_vector dual = simulator->DualAntennaVector();
    EXPECT_NEAR(dual.x, c.auxRight - c.mainRight, 1e-12);
    EXPECT_NEAR(dual.y, c.auxAhead - c.mainAhead, 1e-12);
    EXPECT_NEAR(dual.z, c.auxAbove - c.mainAbove, 1e-12);
    // The machine's own antenna offsets must give the same difference as the simulator's vector.
    // The small tolerance covers the rounding of decimal fractions in the subtraction.
    EXPECT_NEAR(machine->AuxAntennaOffset().x - machine->MainAntennaOffset().x, c.auxRight - c.mainRight, 1e-12);
  }
}

TEST(ExcavatorModes, TwoDWithoutACompassHoldsTheHeadingAtZeroAndAsksForNoConnections)
{
  struct Case {
    const char* what;
    bool in2D;
    MachineHeadingOverride heading;
  };
  for (const Case& c : {Case{"3D", false, HEADING_OVERRIDE_NONE}, Case{"2D", true, HEADING_OVERRIDE_FIXED_AZIMUTH}}) {
    SCOPED_TRACE(c.what);
    auto file = ExcavatorFile();
    auto machine = OpenExcavator::FromFile(*file);
    // A bearing other than 0 is set first; otherwise the zero expected in 2D could be just the
    // start value. In 3D the same 1.25 must come through the mode call and the parameter update
    // unchanged.
    machine->SetBearing(1.25);
    machine->Enter2D(c.in2D);
    machine->UpdateParametersFromXML(*file);
    // Neither case expects this kind or this azimuth, so both outputs are shown to be written by
    // the call, also when no override applies.
    MachineHeadingOverride kind = HEADING_OVERRIDE_UP_STATIONING;
    double azimuth = -1.0;
    machine->Track()->GetHeadingOverride(kind, azimuth);
    EXPECT_EQ(kind, c.heading);
    EXPECT_EQ(azimuth, 0.0);
    EXPECT_EQ(machine->Bearing(), c.in2D ? 0.0 : 1.25);
    EXPECT_FALSE(machine->HasCompass());
    if (c.in2D) {
      // The list starts with two null entries, so an empty result means the call cleared it and
      // did not merely add nothing.
      std::vector<CConnectingToSensorDlg*> dialogs(2, nullptr);
      machine->GetSensorConnectionDlgs(L"Connecting", dialogs, nullptr);
      EXPECT_TRUE(dialogs.empty());
    }
  }
}

// ---- Attachments ----

// Two records named "Twin": a bucket first, a cutting wheel last.
XMLExcavator RecordWithAttachments(const wchar_t* current)
{
  XMLExcavator record;
  // The order matters to the tests below, which address the records by position: 0 is "Grading", 1
  // the bucket "Twin", 2 the cutting wheel "Twin". The two twins differ in flags and length (1.1
  // and 0.9), which tells a test which one it got.
  record.Attachments.push_back(NamedAttachment(L"Grading", 0, 1.2, 2.0));
  record.Attachments.push_back(NamedAttachment(L"Twin", 0, 1.1, 0.6));
  record.Attachments.push_back(NamedAttachment(L"Twin", CExcavatorAttachment::kCuttingWheel, 0.9, 0.7));
  // The name is stored without a check against the list, so a test can also pass one that matches
  // no record.
  record.CurrentBucket = current;
  return record;
}

TEST(ExcavatorAttachments, CurrentBucketNamingNothingKeepsTheAttachmentAndIsWrittenBackUnchanged)
{
  // "Lost" matches none of the three records, so opening the file cannot build a live attachment
  // from the list.
  XMLExcavator record = RecordWithAttachments(L"Lost");
  auto file = ExcavatorFile({.excavator = &record});
  auto machine = OpenExcavator::FromFile(*file);
  CExcavatorAttachment* before = machine->Attachment();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->Name(), CString(L"Attachment")) << "the default attachment";
  machine->SetCurrentExcavatorAttachment(L"Nothing");
  EXPECT_EQ(machine->Attachment(), before) << "a name without record switches nothing";
  // The failed switch leaves the stored name alone too: it is still the unmatched "Lost" from the
  // file, neither "Nothing" nor the default attachment's name.
  EXPECT_EQ(machine->CurrentExcavatorAttachment(), CString(L"Lost"));

  CXMLMachineFile written;
  written.NewDocument();
  written.CreateHeader(XMLMachine{});
  machine->BuildXML(written);
  // The result is read back into a fresh record, so the checks see what was written and not what
  // the machine holds in memory.
  XMLExcavator read;
  ASSERT_TRUE(written.ExtractRecord(read, 0));
  EXPECT_EQ(read.CurrentBucket, CString(L"Lost"));
  EXPECT_EQ(read.Attachments.size(), 3u);
}

TEST(ExcavatorAttachments, DuplicateNamesAreFoundFirstAndSwitchedToLast)
{
  XMLExcavator record = RecordWithAttachments(L"Twin");
  auto file = ExcavatorFile({.excavator = &record});
  auto machine = OpenExcavator::FromFile(*file);
  // The reload built the live attachment from the last "Twin": the cutting wheel.
  EXPECT_NE(dynamic_cast<CExcavatorCuttingWheel*>(machine->Attachment()), nullptr);

  XMLExcavatorAttachment found;
  ASSERT_TRUE(machine->GetExcavatorAttachment(L"Twin", found));
  // Flags 0 and length 1.1 belong to the record at position 1; the wheel at position 2 would have
  // given its own flag and 0.9.
  EXPECT_EQ(found.Flags, 0) << "lookups find the first";
  EXPECT_EQ(found.Length, 1.1);

  // The live attachment is already the wheel after opening. Going to the bucket first makes the
  // later switch to "Twin" build a new object, so its type says something about switching itself.
  machine->SetCurrentExcavatorAttachment(L"Grading");
  EXPECT_NE(dynamic_cast<CExcavatorBucket*>(machine->Attachment()), nullptr);
  EXPECT_EQ(machine->Attachment()->Name(), CString(L"Grading"));
  // The implement pointer has to follow each switch, or the rest of the machine would go on
  // working with the replaced attachment.
  EXPECT_EQ(machine->Implement(), machine->Attachment());
  machine->SetCurrentExcavatorAttachment(L"Twin");
  EXPECT_NE(dynamic_cast<CExcavatorCuttingWheel*>(machine->Attachment()), nullptr) << "switching builds the last";
  EXPECT_EQ(machine->CurrentExcavatorAttachment(), CString(L"Twin"));

  // Replacing a record changes the first of that name; the live attachment stays.
  CExcavatorAttachment* live = machine->Attachment();
  // The replacement keeps the bucket's flags and width and changes the length to 2.5, so a lookup
  // can tell old from new. The live attachment is the wheel, built from the other twin.
  XMLExcavatorAttachment replacement = NamedAttachment(L"Twin", 0, 2.5, 0.6);
  EXPECT_TRUE(machine->SetExcavatorAttachment(L"Twin", replacement));
  EXPECT_EQ(machine->Attachment(), live);
  ASSERT_TRUE(machine->GetExcavatorAttachment(L"Twin", found));
  EXPECT_EQ(found.Length, 2.5);
  // The record at position 2 still has its wheel flag, so the replacement stopped at the first
  // match.
  EXPECT_EQ(machine->ExcavatorRecord().Attachments[2].Flags, CExcavatorAttachment::kCuttingWheel);
  EXPECT_FALSE(machine->SetExcavatorAttachment(L"None such", replacement));
  EXPECT_FALSE(machine->GetExcavatorAttachment(L"twin", found)) << "names are compared with their case";

  // Deleting removes the first of the name only; the live attachment and the current name stay.
  machine->DeleteAttachment(L"Twin");
  // After the deletion the list is "Grading" and the wheel "Twin", which moves from position 2 to
  // 1. The count is asserted first because the next line uses that position.
  ASSERT_EQ(machine->NumberExcavatorAttachments(), 2);
  EXPECT_EQ(machine->ExcavatorRecord().Attachments[1].Flags, CExcavatorAttachment::kCuttingWheel);
  EXPECT_EQ(machine->Attachment(), live);
  EXPECT_EQ(machine->CurrentExcavatorAttachment(), CString(L"Twin"));
  // Deleting an unknown name does nothing: the count stays at 2.
  machine->DeleteAttachment(L"None such");
  EXPECT_EQ(machine->NumberExcavatorAttachments(), 2);
  machine->AddAttachment(NamedAttachment(L"Added"));
  EXPECT_EQ(machine->NumberExcavatorAttachments(), 3);
}

TEST(ExcavatorAttachments, TiltSensorIdsWithoutHubSensors)
{
  struct Case {
    const wchar_t* current;
    unsigned long tilt;
  };
  XMLExcavator record;
  XMLExcavatorAttachment tilting = NamedAttachment(L"Tilt", CExcavatorAttachment::kTilting);
  tilting.TiltSensor.NodeID = 42;
  record.Attachments.push_back(tilting);
  // The first case takes the id from the current attachment's record. In the second no record
  // matches, and the expected id is 4294967295, the largest 32-bit value, not 0. Code that treats
  // 0 as "no sensor" has to expect this value too.
  for (const Case& c : {Case{L"Tilt", 42}, Case{L"Absent", 4294967295u}}) {
    SCOPED_TRACE(CStringA(c.current).GetString());
    // One record serves both rounds, so the name is set before the file of that round is made.
    record.CurrentBucket = c.current;
    auto file = ExcavatorFile({.excavator = &record});
    auto machine = OpenExcavator::FromFile(*file);
    // Filling the ids with 9 and the flag with true shows that the call writes all seven outputs.
    // The first five become 0, and the sixth carries the attachment's tilt sensor.
    unsigned long ids[6] = {9, 9, 9, 9, 9, 9};
    bool flag = true;
    machine->GetTiltSensorIDs(ids[0], ids[1], ids[2], ids[3], ids[4], ids[5], flag);
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(ids[i], 0u) << i;
    EXPECT_EQ(ids[5], c.tilt);
    EXPECT_FALSE(flag);
  }
}

// ---- Persistence ----

TEST(ExcavatorPersistence, RecordsRoundTripAndTheImuOffsetsAreWrittenRightFirst)
{
  XMLExcavator record = RecordWithAttachments(L"Grading");
  // Chosen to differ from the default boom length of 5.0, so a record that was lost on the way
  // would be noticed.
  record.BoomLength = 6.2;
  record.IMUOffsetRight = 0.4;
  record.IMUOffsetAhead = -0.3;
  record.BucketPOI = L"Implement Left";
  XMLHobrisk hobrisk;
  hobrisk.Use2DMode = true;
  hobrisk.Use3DMode = true;
  hobrisk.LastElevation = 12.5;
  auto file = ExcavatorFile({.excavator = &record, .hobrisk = &hobrisk});
  auto machine = OpenExcavator::FromFile(*file);
  EXPECT_EQ(machine->ExcavatorBoomLength(), 6.2);
  EXPECT_EQ(machine->HobriskRecord().LastElevation, 12.5);

  CXMLMachineFile written;
  written.NewDocument();
  written.CreateHeader(XMLMachine{});
  machine->BuildXML(written);
  XMLExcavator read;
  ASSERT_TRUE(written.ExtractRecord(read, 0));
  EXPECT_EQ(read.BoomLength, 6.2);
  EXPECT_EQ(read.IMUOffsetRight, 0.4);
  EXPECT_EQ(read.IMUOffsetAhead, -0.3);
  EXPECT_EQ(read.Attachments.size(), 3u);
  XMLHobrisk readHobrisk;
  ASSERT_TRUE(written.ExtractRecord(readHobrisk, 0));
  EXPECT_EQ(readHobrisk.LastElevation, 12.5);
  // The source file had no hub record. Finding one here with port 3000 shows that saving also
  // writes the records that were filled from defaults.
  XMLVendrak readHub;
  ASSERT_TRUE(written.ExtractRecord(readHub, 0));
  EXPECT_EQ(readHub.TcpPort, 3000);

  const std::wstring text = written.WriteToStringW(false).GetString();
  const auto right = text.find(L"<IMUOffsetRight>");
  const auto ahead = text.find(L"<IMUOffsetAhead>");
  // Both tags must be found before their places are compared. A missing tag gives npos, the
  // largest possible value, and a missing second tag would then pass the "less than" check.
  ASSERT_NE(right, std::wstring::npos);
  ASSERT_NE(ahead, std::wstring::npos);
  EXPECT_LT(right, ahead);

  // The machine-file loader's fuzz target starts from an excavator with its attachments.
  const CStringA bytes = written.WriteToStringUtf8(true);
  // The length is passed along with the pointer, so the seed holds the full byte count and does
  // not depend on a terminating zero.
  testsupport::LeaveFuzzSeed("machineload", "excavator_attachments.xml", std::string(bytes.GetString(), bytes.GetLength()));

  // Writing twice keeps one record of each kind.
  machine->BuildXML(written);
  XMLExcavator second;
  // Index 1 asks for a second record of this kind. There must be none, which means that BuildXML
  // replaces what an earlier call left in the same document.
  EXPECT_FALSE(written.ExtractRecord(second, 1));
}

// The current attachment's elevation axis and best fit, as the cab sets them, survive a save and
// an opening of the saved file, twice over; every other attachment keeps its record as read.
TEST(ExcavatorPersistence, TheCurrentAttachmentsElevationAxisAndBestFitSurviveSaveAndOpen)
{
  struct Case {
    bool normal;
    bool bestFit;
  };
  // All four combinations are run because the two settings are independent: best fit must not
  // force the axis, and the axis must not switch best fit.
  for (const Case& c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(testing::Message() << "normal " << c.normal << " best fit " << c.bestFit);
    XMLExcavator record = RecordWithAttachments(L"Grading");
    auto file = ExcavatorFile({.excavator = &record});
    auto machine = OpenExcavator::FromFile(*file);
    ASSERT_NE(machine->Attachment(), nullptr);
    // The settings are made on the live attachment and not on its record. BuildXML therefore has
    // to carry them over into the record of "Grading" before it writes.
    machine->Attachment()->SetElevationControlNormalToSurface(c.normal);
    machine->Attachment()->EnableBestFitElevationControl(c.bestFit);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(testing::Message() << "round " << round);
      CXMLMachineFile written;
      written.NewDocument();
      XMLMachine header;
      // Unlike the blank headers of the earlier tests, this one names type and machine, because
      // the document is opened as an excavator again below.
      header.Type = L"Excavator";
      header.Name = L"Digger";
      written.CreateHeader(header);
      machine->BuildXML(written);
      // The machine is replaced by one opened from the saved document and the old one is
      // destroyed. The document itself ends with this round, so the second round saves from a
      // machine that has outlived its file.
      machine = OpenExcavator::FromFile(written);
      ASSERT_NE(machine->Attachment(), nullptr);
      EXPECT_EQ(machine->Attachment()->Name(), CString(L"Grading"));
      EXPECT_EQ(machine->Attachment()->IsElevationControlNormalToSurface(), c.normal);
      EXPECT_EQ(machine->Attachment()->SurfaceIntersectionMode(),
                c.normal ? geosurf_NormalToSurface : geosurf_Vertical);
      EXPECT_EQ(machine->Attachment()->IsBestFitElevationControl(), c.bestFit);
    }
  }
}

// The file's axis number of the current attachment: 1 as the excavator writes it and 2 both mean
// normal to the surface; a number naming no axis reads as vertical, never as an axis of its own.
TEST(ExcavatorPersistence, TheFilesElevationAxisOfTheAttachmentReadsAsVerticalOrNormal)
{
  struct Case {
    int stored;
    geosurf_IntersectionType read;
  };
  // The numbers around the valid range matter most: 3, -1 and the largest int each fall back to
  // vertical. Only 1 and 2 give the normal direction.
  for (const Case& c :
       {Case{0, geosurf_Vertical}, Case{1, geosurf_NormalToSurface}, Case{2, geosurf_NormalToSurface},
        Case{3, geosurf_Vertical}, Case{-1, geosurf_Vertical}, Case{2147483647, geosurf_Vertical}}) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored);
    XMLExcavator record = RecordWithAttachments(L"Grading");
    // Position 0 is "Grading", the current attachment. The number has to be set before the file is
    // made, since the machine reads it on opening.
    record.Attachments[0].ElevControlAxis = c.stored;
    auto file = ExcavatorFile({.excavator = &record});
    auto machine = OpenExcavator::FromFile(*file);
    ASSERT_NE(machine->Attachment(), nullptr);
    EXPECT_EQ(machine->Attachment()->SurfaceIntersectionMode(), c.read);
  }
}

// ---- Modes ----

TEST(ExcavatorModes, ButtonCombinationsFollowTheLaserReceiverRecord)
{
  struct Case {
    const char* what;
    bool use2D, use3D;
    std::vector<unsigned> combinations;
    unsigned current;
  };
  // The rows give 13025 for 3D and 13001 for 2D. When both modes are allowed, both buttons are
  // offered and the machine starts with 13025.
  const Case cases[] = {
      {"3D only", false, true, {13025}, 13025},
      {"2D only", true, false, {13001}, 13001},
      {"both: 3D wins", true, true, {13025, 13001}, 13025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XMLHobrisk hobrisk;
    hobrisk.Use2DMode = c.use2D;
    hobrisk.Use3DMode = c.use3D;
    auto file = ExcavatorFile({.hobrisk = &hobrisk});
    auto machine = OpenExcavator::FromFile(*file);
    machine->MakeButtonList();
    std::vector<unsigned> combinations;
    machine->ButtonList()->Combinations(combinations);
    // Both lists are sorted, so the test checks which combinations are offered and leaves their
    // order in the button list open.
    std::sort(combinations.begin(), combinations.end());
    std::vector<unsigned> expected = c.combinations;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(combinations, expected);
    EXPECT_EQ(machine->DefaultCombination(), c.current);
    EXPECT_EQ(machine->CurrentCombination(), c.current);
  }
}

// The elevation is followed through one full cycle: 42.25 comes from the file, is used on entering
// 2D, is replaced by 17.5 on leaving, and is found again on disk.
TEST(ExcavatorModes, LeavingTwoDStoresTheLastElevationAndSavesAndEnteringStartsThere)
{
  testsupport::TempFolder folder("excavatormodes");
  ASSERT_TRUE(folder.Made());
  XMLHobrisk hobrisk;
  hobrisk.Use2DMode = true;
  hobrisk.Use3DMode = true;
  hobrisk.LastElevation = 42.25;
  auto file = ExcavatorFile({.hobrisk = &hobrisk});
  const CString path = CString((folder.Path() / "digger.xml").wstring().c_str());
  ASSERT_TRUE(file->WriteToFile(path, true));
  auto machine = OpenExcavator::FromFile(*file);
  // The simulator starts at elevation 30, different from the stored 42.25, so the position read in
  // 2D shows which of the two was taken.
  rigvanetest::MachineGPSSimulator* simulator = machine->UseSimulator(*file, CGeoPoint(100.0, 200.0, 30.0));
  machine->MakeButtonList();
  // The later save happens inside ComboIDChange, which is given no path, and its result is read
  // from this same path at the end.
  ASSERT_TRUE(machine->SaveXML(path, false));

  // Into 2D: the sensor runs virtual at the stored elevation.
  machine->ComboIDChange(CExcavator::kCombination2D);
  // Asserted, because the checks that follow have no meaning if the machine stayed in 3D.
  ASSERT_TRUE(machine->In2DMode());
  CGeoPoint position;
  ASSERT_TRUE(simulator->GetPosition(position));
  EXPECT_EQ(position.Elevation(), 42.25);
  EXPECT_EQ(machine->Bearing(), 0.0);

  // Back to 3D from a new elevation: it is kept and the file saved.
  rigvanetest::MoveSimulator(*simulator, 5.0, 6.0, 17.5);
  machine->ComboIDChange(CExcavator::kCombination3D);
  EXPECT_FALSE(machine->In2DMode());
  EXPECT_EQ(machine->HobriskRecord().LastElevation, 17.5);
  CXMLMachineFile saved;
  // The file is read anew from disk. The memory check above would also pass without a save,
  // whereas this one fails if the file still holds 42.25.
  ASSERT_TRUE(saved.ReadFromFile(path));
  XMLMachine header;
  ASSERT_TRUE(saved.ExtractHeader(header, 0));
  XMLHobrisk stored;
  ASSERT_TRUE(saved.ExtractRecord(stored, 0));
  EXPECT_EQ(stored.LastElevation, 17.5);
}

} // namespace
