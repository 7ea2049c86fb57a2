// The surface miner built from its machine file: the receivers, the drum, the tracks, the machine
// network and the outside system's record with their settings; the records it writes and reads;
// the control pass composed from its parts; the steering, the geometry handed to the views and
// the as-built record; its pages, its simulator and its drawing.
#include "rigvane/graders/SurfaceMiner.h"
#include "rigvane/graders/SurfaceMinerDiagnosticsDlg.h"

#include "dovrel/comms/ExternalSurfaceMinerData.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/tests/support/CanTestLink.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/tests/graders/TowScraperTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineNetworkRegistry.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace surface_miner_parts_test {
namespace {

// The drum's width in every file MinerFile writes. The expected extents, body widths and heading
// offsets are worked out from this constant and not typed as numbers, so those expectations follow
// when it changes.
constexpr double kDrumWidth = 3.8;

// The legs (ahead, right) in the record's order: front right, front left, rear right, rear left.
struct Legs {
  double frontRight[2], frontLeft[2], rearRight[2], rearLeft[2];
};

// What a test may vary in the miner's file. The defaults put both drum points level with each
// other and leave out the right receiver's record, so a test states just what it is about.
struct MinerSpec {
  // The two rear legs stand at different distances, -3.5 right and -3.0 left. The left legs are
  // then 7.0 apart and the right ones 7.5, which shows which pair a body length was taken from.
  Legs legs{{4.0, 0.5}, {4.0, -0.6}, {-3.5, 0.5}, {-3.0, -0.6}};
  double leftAhead = 0.0, rightAhead = 0.0;
  bool rightRecord = false;
};

// Writes a new document in memory: the header, the left receiver, the right one if asked for, the
// tracks and the drum. The caller owns it and must keep it apart from other cases, because
// building a miner from it writes the right receiver's record back into it.
std::unique_ptr<CXMLMachineFile> MinerFile(const MinerSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CSurfaceMiner::StaticIdentifier();
  header.Name = L"Miner 5";
  header.CurrentSensorType = L"GPS";
  file->CreateHeader(header);

  XMLGPS left;
  left.Name = CSurfaceMiner::kLeftReceiverName;
  left.Comms.ConnectionType = L"TCP";
  // The receiver's own address and its destination differ here, so the construction test can tell
  // that both fields of the right record were replaced and not just one.
  left.Comms.IPAddress = 0x0A000002;
  left.Comms.DestinationIPAddress = 0x0A000009;
  left.Comms.ComPortNum = 1;
  left.Comms.Port = 8002;
  left.Antenna.Name = L"Main";
  left.Antenna.Type = L"Halvex";
  left.SecondAntenna.Name = L"Second";
  left.SecondAntenna.Type = L"Halvex";
  // Both offsets are non-zero, and the second antenna has a name and a type, so that an empty
  // second antenna in the right record proves it was cleared and did not merely start out empty.
  left.SecondAntenna.EbriskOrientationOffset = 0.25;
  left.SecondAntenna.EbriskPitchOffset = -0.5;
  left.ElevationMask = 11;
  file->CreateRecord(left);
  // A right record with nothing but its name and a mask of 17, where the left one has 11.
  // Whichever number is found after construction tells which record the right receiver's settings
  // came from.
  if (spec.rightRecord) {
    XMLGPS right;
    right.Name = CSurfaceMiner::kRightReceiverName;
    right.ElevationMask = 17;
    file->CreateRecord(right);
  }

  XMLPropulsion tracks;
  tracks.Type = C4Track::StaticIdentifier();
  const Legs& l = spec.legs;
  // Each entry is a leg's name, its distance ahead and its distance to the right. The sideways
  // figure counts from the drum's edge on that leg's side, as the extents expected further down
  // show: 0.5 on a right leg lies outside the right edge, -0.6 on a left leg outside the left one.
  tracks.Offsets = {{C4Track::kFrontRightLeg, l.frontRight[0], l.frontRight[1]},
                    {C4Track::kFrontLeftLeg, l.frontLeft[0], l.frontLeft[1]},
                    {C4Track::kRearRightLeg, l.rearRight[0], l.rearRight[1]},
                    {C4Track::kRearLeftLeg, l.rearLeft[0], l.rearLeft[1]}};
  file->CreateRecord(tracks);

  // The drum goes by its type's identifier in both fields. The antenna pages name their implement
  // by that same identifier, so the name has to match it.
  XMLImplement drum;
  drum.Type = CCuttingHead::StaticIdentifier();
  drum.Name = CCuttingHead::StaticIdentifier();
  drum.Width = kDrumWidth;
  XMLOffset3D leftPoint;
  leftPoint.Name = L"Implement Left";
  leftPoint.Above = 3.2;
  leftPoint.Ahead = spec.leftAhead;
  XMLOffset3D rightPoint;
  rightPoint.Name = L"Implement Right";
  rightPoint.Above = 3.2;
  rightPoint.Ahead = spec.rightAhead;
  // The two points carry the antennas' mount names. Both are 3.2 above, so what differs between
  // them is the distance ahead, from which the heading offset is expected.
  drum.PointsOfInterest = {leftPoint, rightPoint};
  file->CreateRecord(drum);
  return file;
}

// The miner with its protected state in reach.
class MinerUnderTest : public CSurfaceMiner {
public:
  using CSurfaceMiner::CSurfaceMiner;
  double HeadingOffsetAngle() const { return m_twinBaselineAngle; }
  CImplement* Implement() const { return m_implement; }
  CPropulsion* Propulsion() const { return m_propulsion; }
  CPositionSensor* Primary() const { return m_primarySensor; }
  const std::vector<CControlInterface*>& Interfaces() const { return m_controlInterfaces; }
  double Length() const { return m_bodyLength; }
  double Width() const { return m_bodyWidth; }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  unsigned DefaultCombination() const { return m_defaultCombination; }
  // Answers from the test's own flag, off by default, so that the section drawing can be checked
  // with and without blade control and no control needs to be running.
  bool BladeControlInUse() override { return bladeControl; }
  bool bladeControl = false;
};

// Takes everything from the registry fixture, whose Set supplies the machine network's values.
// Tests that need none of those use a plain TEST.
class SurfaceMinerParts : public rigvanetest::MachineNetworkRegistry {};

TEST_F(SurfaceMinerParts, ConstructionWiresEachPartAndCopiesTheRightReceiversRecord)
{
  // This has to be in place before a miner is built, because the constructor itself writes the
  // right receiver's record with this address.
  Set(L"SecondReceiverAddress", L"10.7.0.3");
  // The expected number comes from the pages' own conversion of the same text, so the test holds
  // no second notion of the byte order.
  const DWORD second = gnss_page::AddressValue(L"10.7.0.3").value();
  // The second round starts with a right record already in the file. Construction must leave the
  // same result in both rounds, so an earlier record can neither be kept nor mixed in.
  for (bool hadRightRecord : {false, true}) {
    SCOPED_TRACE(hadRightRecord ? "right record there" : "no right record");
    MinerSpec spec;
    spec.rightRecord = hadRightRecord;
    auto file = MinerFile(spec);
    MinerUnderTest miner(L"Miner 5", *file);

    CGPS* left = miner.LeftReceiver();
    CGPS* right = miner.RightReceiver();
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->Name(), CString(L"Implement Left and Right"));
    EXPECT_EQ(right->Name(), CString(L"Implement Right"));
    EXPECT_EQ(left->MountPosition(), 5);
    EXPECT_EQ(right->MountPosition(), 6);
    EXPECT_EQ(miner.Primary(), left);
    // The order counts as well as the content: the left receiver, which is also the primary
    // sensor, comes first.
    EXPECT_EQ(miner.PositionSensors(), (std::vector<CPositionSensor*>{left, right}));
    EXPECT_EQ(left->GetAuxiliaryGPS(), right);
    EXPECT_NE(miner.MinerEvent(), nullptr);
    EXPECT_EQ(left->ChangeEvent(), miner.PositionEvent()) << "the left receiver wakes the machine";
    EXPECT_EQ(right->ChangeEvent(), miner.MinerEvent()) << "the right one the miner's own event";
    EXPECT_NE(miner.MinerEvent(), miner.PositionEvent());

    // The right record is the left one on the second address, one antenna, serial port 2.
    XMLGPS copy;
    // The name set beforehand says which receiver is wanted. It is asserted again after the
    // extraction, so that the left record could not be taken for the copy and pass the checks on
    // the fields both share.
    copy.Name = L"Implement Right";
    ASSERT_TRUE(file->ExtractRecord(copy, 0));
    ASSERT_EQ(copy.Name, CString(L"Implement Right"));
    EXPECT_EQ(copy.Comms.IPAddress, second);
    EXPECT_EQ(copy.Comms.DestinationIPAddress, second);
    EXPECT_EQ(copy.Comms.ComPortNum, 2);
    EXPECT_EQ(copy.Comms.ConnectionType, CString(L"TCP"));
    EXPECT_EQ(copy.Comms.Port, 8002);
    EXPECT_EQ(copy.Antenna.Name, CString(L"Main"));
    EXPECT_TRUE(copy.SecondAntenna.Name.IsEmpty());
    EXPECT_TRUE(copy.SecondAntenna.Type.IsEmpty());
    EXPECT_EQ(copy.SecondAntenna.EbriskOrientationOffset, 0.0);
    EXPECT_EQ(copy.SecondAntenna.EbriskPitchOffset, 0.0);
    EXPECT_EQ(copy.ElevationMask, 11) << "a right record there before is rewritten from the left one";
    XMLGPS original;
    original.Name = L"Implement Left and Right";
    ASSERT_TRUE(file->ExtractRecord(original, 0));
    EXPECT_EQ(original.SecondAntenna.Name, CString(L"Second")) << "the left record keeps its antennas";

    CCuttingHead* head = miner.CuttingHead();
    ASSERT_NE(head, nullptr);
    // The general implement pointer and the typed one must be the same object; the same is
    // expected below of the propulsion and the tracks.
    EXPECT_EQ(miner.Implement(), head);
    EXPECT_DOUBLE_EQ(head->Width(), kDrumWidth);
    ASSERT_NE(miner.Tracks(), nullptr);
    EXPECT_EQ(miner.Propulsion(), miner.Tracks());
    EXPECT_TRUE(miner.Tracks()->LegImagesRotate());
    ASSERT_NE(miner.Controller(), nullptr);
    ASSERT_NE(miner.ExternalData(), nullptr);
    // After the machine's own ASCII output: the network, then the outside system's record.
    const std::vector<CControlInterface*>& interfaces = miner.Interfaces();
    // This stops the test for fewer than two interfaces: size() is unsigned, so size() - 2 would
    // wrap round to a huge index.
    ASSERT_GE(interfaces.size(), 2u);
    EXPECT_EQ(interfaces[interfaces.size() - 2]->Identifier(), CWirtgenVAra::StaticIdentifier());
    EXPECT_EQ(interfaces.back()->Identifier(), CString(L"External Surface Miner Data"));
  }
}

// Each case writes its legs to a file, builds a miner and compares the four measures twice, once
// as constructed and once after the file has been read.
TEST(SurfaceMinerGeometry, ExtentsAndBodyFromTheLegsAndTheDrum)
{
  struct Case {
    Legs legs;
    double leftExtent, rightExtent, length, width;
  };
  // In the first case the left leg at -0.6 gives a left extent of 0.6, the right leg at 0.5 a
  // right extent of 3.8 + 0.5 = 4.3, and the width is their sum, 4.9. The length is that of the
  // left legs, 4.0 + 3.0 = 7.0. In the second case the left legs again give the length, 2.0 + 4.5
  // = 6.5, while the right ones are just 3.5 apart.
  const Case cases[] = {
      {{{4.0, 0.5}, {4.0, -0.6}, {-3.5, 0.5}, {-3.0, -0.6}}, 0.6, kDrumWidth + 0.5, 7.0, kDrumWidth + 1.1},
      // Legs inside the drum's edges: the extents fall inside, the body narrows.
      {{{2.5, -0.2}, {2.0, 0.3}, {-1.0, -0.2}, {-4.5, 0.3}}, -0.3, kDrumWidth - 0.2, 6.5, kDrumWidth - 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    MinerSpec spec;
    spec.legs = c.legs;
    auto file = MinerFile(spec);
    // A dimensions record of another size: the machine's read of the file must not put it in
    // place of the body the legs span.
    XMLVehicleDimensions dimensions;
    // Neither number equals a length or width expected in the cases, so a body taken from this
    // record would show at once.
    dimensions.Length = 11.0;
    dimensions.Width = 1.5;
    file->CreateRecord(dimensions);
    MinerUnderTest miner(L"Miner 5", *file);
    // The file is read at the end of the loop's body, so the first round checks the miner as
    // constructed and the second one after the read.
    for (const char* after : {"construction", "reading the file"}) {
      SCOPED_TRACE(after);
      EXPECT_NEAR(miner.LeftExtent(), c.leftExtent, 1e-12);
      EXPECT_NEAR(miner.RightExtent(), c.rightExtent, 1e-12);
      EXPECT_NEAR(miner.Length(), c.length, 1e-12);
      EXPECT_NEAR(miner.Width(), c.width, 1e-12);
      miner.UpdateParametersFromXML(*file);
    }
  }
}

// Reads a miner from its file, writes it to a second document, builds another miner from that one
// and writes again. The two texts must be the same, so nothing may be lost, added or changed by a
// round trip.
TEST(SurfaceMinerRecords, ReadingSetsTheHeadingOffsetAndWritingKeepsTheInclinometer)
{
  constexpr double pi = std::numbers::pi;
  struct Case {
    double leftAhead, rightAhead, offset;
  };
  // The expected angle is the arctangent of the drum's width over the right point's distance ahead
  // less the left one's. Level points give a quarter turn; a right point 3.8 ahead on a drum 3.8
  // wide gives 45 degrees; the same lead on the left gives 135.
  const Case cases[] = {
      {0.5, 0.5, pi / 2},
      {0.0, kDrumWidth, pi / 4},
      {kDrumWidth, 0.0, 3 * pi / 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftAhead << " " << c.rightAhead);
    MinerSpec spec;
    spec.leftAhead = c.leftAhead;
    spec.rightAhead = c.rightAhead;
    auto file = MinerFile(spec);
    // MinerFile writes no inclinometer, so this is the one record of its kind, and the number and
    // offset read back below can have come from nowhere else.
    XMLInclinometer inclinometer;
    inclinometer.Name = L"Body";
    inclinometer.Type = L"Inclinometer";
    inclinometer.SerialNumber = 4711;
    inclinometer.PitchOffset = 0.0125;
    file->CreateRecord(inclinometer);
    MinerUnderTest miner(L"Miner 5", *file);
    miner.UpdateParametersFromXML(*file);
    // With both points level the quarter turn must be exact, so this case is compared without a
    // tolerance; the others go through rounding.
    if (c.leftAhead == c.rightAhead)
      EXPECT_EQ(miner.HeadingOffsetAngle(), pi / 2);
    else
      EXPECT_NEAR(miner.HeadingOffsetAngle(), c.offset, 1e-12);
    EXPECT_EQ(miner.Inclinometer().SerialNumber, 4711u);
    EXPECT_EQ(miner.Inclinometer().PitchOffset, 0.0125);
    EXPECT_FALSE(miner.ProfileBody().empty()) << "reading builds the outlines";

    CXMLMachineFile out;
    out.NewDocument();
    XMLMachine header;
    header.Type = CSurfaceMiner::StaticIdentifier();
    out.CreateHeader(header);
    // The test creates the document and its header; BuildXML adds the miner's records to it.
    miner.BuildXML(out);
    XMLInclinometer written;
    ASSERT_TRUE(out.ExtractRecord(written, 0));
    EXPECT_EQ(written, miner.Inclinometer());

    // Read again and written again: the same document. (Building a miner rewrites its right
    // receiver's record in the file it is built from: the first text is taken before.)
    const CStringA first = out.WriteToStringUtf8(true);
    MinerUnderTest again(L"Miner 5", out);
    again.UpdateParametersFromXML(out);
    // The second document gets the very header of the first, so any difference between the two
    // texts comes from the records the miners wrote.
    CXMLMachineFile second;
    second.NewDocument();
    second.CreateHeader(header);
    again.BuildXML(second);
    EXPECT_EQ(second.WriteToStringUtf8(true), first);
  }
}

// ---- The control pass from its parts ----

// A receiver whose validity, position and satellites the test sets, keeping what it is told.
class SetReceiver : public CGPS {
public:
  SetReceiver(const wchar_t* name, CXMLMachineFile& file, HANDLE event) : CGPS(name, file, event) {}
  // Both arguments are ignored: validity is whatever the test set, and no text is given back for
  // an invalid receiver.
  bool PositionDataValid(CString&, bool) override { return valid; }
  bool GetPosition(CGeoPoint& out) override
  {
    // On failure the caller's point is left as it was, so code that ignored the result would go on
    // with an old position.
    if (!hasPosition)
      return false;
    out = position;
    return true;
  }
  void SetWithinDesignArea(bool within) override { told.push_back(within); }
  void UpdateCut(double cut) override { cuts.push_back(cut); }
  // Goes through the base class's own store, so the control pass reads the count in the way it
  // would for a real receiver.
  void Satellites(int count) { StoreSatelliteCount(count); }
  bool valid = true;
  bool hasPosition = true;
  CGeoPoint position{1000.0, 2000.0, 100.0};
  // Every call is kept in order and not just the last value, so a test can tell "never told"
  // (empty) from "told false", and can see repeated reports.
  std::vector<bool> told;
  std::vector<double> cuts;
};

// A drum whose design checks and right-side pass the test sets and counts.
class SetDrum : public CCuttingHead {
public:
  explicit SetDrum(CXMLMachineFile& file) : CCuttingHead(CCuttingHead::StaticIdentifier(), file) {}
  bool LeftInDesign() override { return leftIn; }
  bool LeftInDesign2() override { return leftIn2; }
  // The left pass does no geometry: it gives the result the test set and is not counted. The right
  // pass below counts its calls, because whether it runs at all is what the tests ask.
  bool CalcControlData(CGeoSurfaceIterator*) override { return leftResult; }
  bool SendControlData() override { return true; }
  bool CalcControlDataRight(CGeoSurfaceIterator*) override
  {
    ++rightCalcs;
    return rightResult;
  }
  bool SendControlDataRight() override
  {
    ++rightSends;
    return true;
  }
  // A fixed cut that the tests look for at the right receiver. 0.375 is exact in binary, so it can
  // be compared for equality.
  double GetRightElevation() override { return 0.375; }
  // GEO_UNSET stands for a drum without a heading: the call then fails and leaves the caller's
  // value untouched.
  bool GetHeading(double& out) override
  {
    if (heading == GEO_UNSET)
      return false;
    out = heading;
    return true;
  }
  double heading = GEO_UNSET;
  bool leftIn = true, leftIn2 = true, leftResult = true, rightResult = true;
  int rightCalcs = 0, rightSends = 0;
};

// The network keeping the GNSS state it is given.
class StateVAra : public CWirtgenVAra {
public:
  using CWirtgenVAra::CWirtgenVAra;
  // Each call is noted and then passed on, so the real network still does its part. The position
  // is stored as its number, 0 for the left receiver and 1 for the right, and the flags as 0 or 1.
  void SetGPSOn(ImplementControlPosition position, bool on, bool final) override
  {
    gnssOn.push_back({position, on, final});
    CWirtgenVAra::SetGPSOn(position, on, final);
  }
  void Set5OrMoreSatellites(ImplementControlPosition position, bool on) override
  {
    satellites.push_back({position, on});
    CWirtgenVAra::Set5OrMoreSatellites(position, on);
  }
  // A depth frame: the depth big-endian in bytes 0-1, the error byte 2, the mode byte 5.
  void Depth(DWORD id, unsigned short depth, BYTE error, BYTE mode)
  {
    // The depth's high byte goes first: 410 is 0x019A and is sent as 0x01, 0x9A. The frame is
    // handed straight to the packet handler, so no CAN traffic is needed and the values are in
    // place when the call returns.
    tagCAN_PACKET frame = CanFrame(
        id, 0, 6, {static_cast<BYTE>(depth >> 8), static_cast<BYTE>(depth & 0xFF), error, 0, 0, mode});
    HandlePacket(frame);
  }
  std::vector<std::vector<int>> gnssOn, satellites;
};

// Keeps the speeds and headings it is given, in order. The calls are not passed on to the base
// class, so the lists are all that remains of them.
class RecordingOutside : public CExternalSurfaceMinerData {
public:
  RecordingOutside() : CExternalSurfaceMinerData(1) {}
  void SetMachineSpeed(double speed) override { speeds.push_back(speed); }
  void SetImplementHeading(double heading) override { headings.push_back(heading); }
  std::vector<double> speeds, headings;
};

// A real miner whose receivers, drum, tracks, network and outside record are exchanged for ones
// the test can set and read. The base constructor runs in full first; the parts it made are then
// let go and the new ones put into the same members, so the control pass under test is the miner's
// own code.
class ComposedMiner : public MinerUnderTest {
public:
  explicit ComposedMiner(CXMLMachineFile& file) : MinerUnderTest(L"Miner 5", file)
  {
    // This must come before the assignments: they overwrite the pointers to the parts the base
    // constructor made, which could then no longer be released.
    ReleaseMinerParts();
    // The miner takes over the new receivers; the public pointers are just the test's way to reach
    // them and must not be deleted. Each receiver keeps the event its side has in a real miner:
    // the machine's position event on the left, the miner's own on the right.
    m_leftReceiver = left = new SetReceiver(kLeftReceiverName, file, m_positionEvent);
    m_rightReceiver = right = new SetReceiver(kRightReceiverName, file, m_minerEvent);
    // The primary sensor and the sensor list refer to the same two receivers and have to be set
    // again with them, or they would still point at the released ones. The same goes for the
    // implement and the propulsion below.
    m_primarySensor = left;
    m_positionSensors = {left, right};
    m_head = drum = new SetDrum(file);
    m_implement = drum;
    m_tracks = new C4Track(file);
    m_propulsion = m_tracks;
    auto network = std::make_unique<StateVAra>(file);
    // The plain pointer is taken before the move, since the unique_ptr is empty afterwards. The
    // outside record is handled likewise.
    vara = network.get();
    m_controller = std::move(network);
    auto outsideRecord = std::make_unique<RecordingOutside>();
    outside = outsideRecord.get();
    m_external = std::move(outsideRecord);
    // The list holds plain pointers to objects that the controller and external members own. The
    // network comes first and the outside record last, as in a constructed miner.
    m_controlInterfaces = {static_cast<CImplementControlInterface*>(vara), outside};
    // The drum made here knows of no network yet; without this call it would not be tied to the
    // one the test watches.
    drum->SetControlInterface(vara);
  }
  SetReceiver* left;
  SetReceiver* right;
  SetDrum* drum;
  StateVAra* vara;
  RecordingOutside* outside;
};

// One control pass for each case, with a check of what the network was told about each receiver:
// whether its GNSS is on and whether it has at least five satellites.
TEST(SurfaceMinerControl, EachReceiversGnssStateIsGatedByTheDrumsLeftSide)
{
  struct Case {
    bool leftValid, rightValid, leftIn, leftIn2;
    int leftSatellites, rightSatellites;
    bool leftOn, rightOn, leftFive, rightFive;
  };
  // A receiver is on when its own position is valid and both of the drum's left-side checks hold;
  // either check failing turns both receivers off. The satellite flag takes no part in that gate:
  // five satellites set it and four do not, even where the receiver is invalid or the drum is out
  // of the design.
  const Case cases[] = {
      {true, true, true, true, 5, 4, true, true, true, false},
      {true, false, true, true, 12, 5, true, false, true, true},
      {false, true, true, true, 0, 9, false, true, false, true},
      // The drum's left side out of the design silences both receivers' reports.
      {true, true, false, true, 5, 5, false, false, true, true},
      {true, true, true, false, 5, 5, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.leftValid << c.rightValid << c.leftIn << c.leftIn2);
    // Each case gets a miner of its own, so no state kept from an earlier pass can alter which
    // calls are made.
    auto file = MinerFile({});
    ComposedMiner miner(*file);
    miner.left->valid = c.leftValid;
    miner.right->valid = c.rightValid;
    miner.drum->leftIn = c.leftIn;
    miner.drum->leftIn2 = c.leftIn2;
    miner.left->Satellites(c.leftSatellites);
    miner.right->Satellites(c.rightSatellites);
    miner.CalcControlData();
    // Comparing the whole list also fixes the number and order of the calls: one for each receiver
    // in a pass, left first, and never marked final.
    EXPECT_EQ(miner.vara->gnssOn, (std::vector<std::vector<int>>{{0, c.leftOn, false}, {1, c.rightOn, false}}));
    EXPECT_EQ(miner.vara->satellites, (std::vector<std::vector<int>>{{0, c.leftFive}, {1, c.rightFive}}));
  }
}

// One pass for each case, following the right side's steps: a position is needed to calculate, a
// good calculation is needed to send, and the pass succeeds when the left side does too.
TEST(SurfaceMinerControl, TheResultNeedsBothSidesAndTheRightSideNeedsAPosition)
{
  struct Case {
    bool rightPosition, leftResult, rightResult;
    int rightCalcs, rightSends;
    bool result;
    std::vector<bool> told;
  };
  // The second case shows that a failing left side does not hold back the right: it is still
  // calculated, sent and reported. In the third the calculation fails, so nothing is sent. No
  // report is made there either, since "not within" is where the receiver starts and just changes
  // are reported.
  const Case cases[] = {
      {true, true, true, 1, 1, true, {true}},
      {true, false, true, 1, 1, false, {true}},
      {true, true, false, 1, 0, false, {}},
      // No right position: no right pass, nothing in the design, the cut still goes out.
      {false, true, true, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rightPosition << c.leftResult << c.rightResult);
    auto file = MinerFile({});
    ComposedMiner miner(*file);
    miner.right->hasPosition = c.rightPosition;
    miner.drum->leftResult = c.leftResult;
    miner.drum->rightResult = c.rightResult;
    EXPECT_EQ(miner.CalcControlData(), c.result);
    EXPECT_EQ(miner.drum->rightCalcs, c.rightCalcs);
    EXPECT_EQ(miner.drum->rightSends, c.rightSends);
    EXPECT_EQ(miner.right->told, c.told);
    // The cut reaches the right receiver once in every case, even when it has no position or its
    // calculation failed.
    EXPECT_EQ(miner.right->cuts, (std::vector<double>{0.375}));
    EXPECT_EQ(miner.outside->speeds, (std::vector<double>{0.0})) << "the speed goes out on every pass";
  }
}

// Five passes on one miner give three reports. The first false equals the starting state and the
// second true repeats the one before, so neither is sent; what remains is true, false, true.
TEST(SurfaceMinerControl, TheWithinDesignReportFollowsOnlyChangesOverPasses)
{
  auto file = MinerFile({});
  ComposedMiner miner(*file);
  const bool passes[] = {false, true, true, false, true};
  for (bool within : passes) {
    miner.drum->rightResult = within;
    miner.CalcControlData();
  }
  EXPECT_EQ(miner.right->told, (std::vector<bool>{true, false, true}));
  // The speed, unlike the design report, is not held back when nothing has changed: five passes
  // give five calls.
  EXPECT_EQ(miner.outside->speeds.size(), std::size(passes));
}

TEST(SurfaceMinerSteering, TheDrumsHeadingGoesOutOnlyWhenTheDrumReportsOne)
{
  auto file = MinerFile({});
  ComposedMiner miner(*file);
  CGeoPoint at(1000.0, 2000.0, 100.0);
  // Unset headings stand before and between the real ones, so the test also sees that an earlier
  // heading is not sent again once the drum stops reporting one.
  for (double heading : {GEO_UNSET, 0.75, GEO_UNSET, 6.0}) {
    miner.drum->heading = heading;
    miner.CalcSteering(at);
  }
  EXPECT_EQ(miner.outside->headings, (std::vector<double>{0.75, 6.0}));
  EXPECT_EQ(miner.MidCrossTrack(), 0.0) << "without a road the tracks steer nothing: the drum middle stays";
}

TEST(SurfaceMinerDrawing, ThePlanMarksEachReceiverWithARedCross)
{
  auto file = MinerFile({});
  ComposedMiner miner(*file);
  miner.left->position = CGeoPoint(1000.0, 2000.0, 100.0);
  // A point's first number is its northing and the second its easting. One north and three east of
  // the view's centre, at 20 pixels a unit, is 60 pixels right and 20 up: (200 + 60, 150 - 20) =
  // (260, 130).
  miner.right->position = CGeoPoint(1001.0, 2003.0, 100.0);
  drawtest::PlanView view = drawtest::PlanViewAt(1000.0, 2000.0, 20.0, 200, 150);
  drawtest::Canvas canvas(400, 300, RGB(255, 255, 255));
  miner.DrawPlanToDC(canvas.Dc(), RGB(255, 255, 255), &drawtest::PlanView::Map, &view);
  const COLORREF red = RGB(255, 0, 0);
  for (POINT centre : {POINT{200, 150}, POINT{260, 130}}) {
    SCOPED_TRACE(testing::Message() << centre.x << "," << centre.y);
    // The probes stay one pixel short of the arms' ends, so how the last pixel of a line is drawn
    // does not matter. The probe at 12 is clear of the arm on the other side.
    for (int d : {-9, -5, 0, 5, 9}) {
      EXPECT_TRUE(canvas.Is(centre.x + d, centre.y, red)) << d;
      EXPECT_TRUE(canvas.Is(centre.x, centre.y + d, red)) << d;
    }
    EXPECT_FALSE(canvas.Is(centre.x + 12, centre.y, red)) << "arms of ten pixels";
    EXPECT_FALSE(canvas.Is(centre.x + 5, centre.y + 5, red)) << "a cross, not a box";
  }
  // Without receiver positions nothing red is drawn.
  miner.left->hasPosition = miner.right->hasPosition = false;
  // A fresh canvas, because the first one still holds the red crosses.
  drawtest::Canvas empty(400, 300, RGB(255, 255, 255));
  miner.DrawPlanToDC(empty.Dc(), RGB(255, 255, 255), &drawtest::PlanView::Map, &view);
  EXPECT_EQ(empty.Count(red), 0);
}

// ---- Sensor buttons, as-built shapes and view points ----

TEST(SurfaceMinerGeometry, AsBuiltShapeIsTheDrumsEdgesAndViewPointsSitOnTheDrum)
{
  auto file = MinerFile({});
  MinerUnderTest miner(L"Miner 5", *file);
  miner.UpdateParametersFromXML(*file);
  // The list starts with other entries to show that the call replaces what it is given and does
  // not add to it.
  std::vector<WORD> shapes{1, 2, 3};
  std::vector<CGeoPoint> points;
  const bool built = miner.GetAsBuiltShapes(shapes, points, false, false);
  EXPECT_EQ(shapes, (std::vector<WORD>{128}));
  ASSERT_EQ(points.size(), 2u);
  CGeoPoint left, right;
  // The shape counts as built when both edges can be had. If the left edge fails, the right one is
  // not asked for, so the two points are compared below just when built is true.
  EXPECT_EQ(built, miner.CuttingHead()->LeftEdge(left, false, false) && miner.CuttingHead()->RightEdge(right, false, false));
  if (built) {
    EXPECT_DOUBLE_EQ(points[0].Easting(), left.Easting());
    EXPECT_DOUBLE_EQ(points[1].Easting(), right.Easting());
  }

  CGeoPoint plan, profile, section;
  miner.GetViewPoints(plan, profile, section);
  // The view points are expected midway between the edges. These edges are asked for with the
  // first flag set, unlike those of the as-built shape above, so the two sets must not be shared.
  miner.CuttingHead()->LeftEdge(left, true, false);
  miner.CuttingHead()->RightEdge(right, true, false);
  EXPECT_DOUBLE_EQ(plan.Northing(), (left.Northing() + right.Northing()) / 2);
  EXPECT_DOUBLE_EQ(plan.Easting(), (left.Easting() + right.Easting()) / 2);
  EXPECT_DOUBLE_EQ(plan.Elevation(), (left.Elevation() + right.Elevation()) / 2);
  EXPECT_EQ(profile.Northing(), section.Northing());
  EXPECT_EQ(profile.Easting(), section.Easting());
}

TEST(SurfaceMinerGeometry, ProfileOutlinesFollowTheDrumSensorAndTheBody)
{
  MinerSpec spec;
  spec.leftAhead = 1.25;
  spec.rightAhead = 1.25;
  auto file = MinerFile(spec);
  MinerUnderTest miner(L"Miner 5", *file);
  miner.UpdateParametersFromXML(*file);
  std::vector<CGeoPoint> body, drum;
  // The expected outlines are made by the miner's own static function from the drum's sensor
  // offsets and the body length. The test thus checks that reading the file passes the right
  // values in, not that the shape itself is right.
  CSurfaceMiner::ProfileShapes(miner.CuttingHead()->SensorOffsetAbove(), miner.CuttingHead()->SensorOffsetAhead(),
                               miner.Length(), body, drum);
  std::vector<CGeoPoint> built = miner.ProfileBody();
  ASSERT_EQ(built.size(), body.size());
  // The body is compared point by point; for the drum the number of points is compared.
  for (std::size_t i = 0; i < body.size(); ++i) {
    EXPECT_EQ(built[i].Northing(), body[i].Northing()) << i;
    EXPECT_EQ(built[i].Elevation(), body[i].Elevation()) << i;
  }
  ASSERT_EQ(miner.ProfileDrum().size(), drum.size());
  EXPECT_GT(miner.Tracks()->NumberOfPlanParts(), 0) << "the tracks' outlines are built across the drum";
}

TEST(SurfaceMinerButtons, OneElevationCombinationHoldsBothReceiversAndIsTheDefault)
{
  auto file = MinerFile({});
  MinerUnderTest miner(L"Miner 5", *file);
  miner.UpdateParametersFromXML(*file);
  sensortest::RecordingWindows windows;
  CWnd* parent = windows.Make();
  // One button id for each receiver; the miner is expected to join the two into a single
  // combination.
  std::vector<unsigned> pair{501, 502};
  miner.AddButtonTemplate(parent, pair, true);
  ASSERT_NE(miner.ButtonList(), nullptr);
  std::vector<unsigned> ids;
  miner.ButtonList()->Combinations(ids);
  EXPECT_EQ(ids, (std::vector<unsigned>{13007}));
  EXPECT_EQ(miner.DefaultCombination(), 13007u);
  EXPECT_EQ(miner.ButtonList()->DefaultCombination(), 13007u);
  bool flag = false;
  EXPECT_FALSE(miner.ButtonList()->IsCombination2D(13007, flag)) << "both receivers' buttons are 3D";
  // The windows are declared after the miner and so are destroyed before it. The buttons that hang
  // on them have to be removed while their parent still exists.
  miner.DeleteSensorButtons();
}

TEST(SurfaceMinerDrawing, TheSectionMarksTheElevationControlPointInBlueOnlyUnderBladeControl)
{
  auto file = MinerFile({});
  MinerUnderTest miner(L"Miner 5", *file);
  miner.UpdateParametersFromXML(*file);
  CGeo7PTrans view;
  view.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 150.0, 150.0, 0.0, 1.0, 0.0, 0.0);
  for (bool control : {false, true}) {
    SCOPED_TRACE(control ? "blade control" : "no blade control");
    miner.bladeControl = control;
    // A new canvas for each round, so blue drawn under blade control cannot be counted in the
    // other round.
    drawtest::Canvas canvas(400, 300, RGB(255, 255, 255));
    miner.DrawSectionToDC(canvas.Dc(), RGB(255, 255, 255), view);
    EXPECT_EQ(canvas.Count(RGB(0, 0, 255)) > 0, control);
    EXPECT_GT(canvas.Count(RGB(255, 0, 0)), 0) << "the edge marks always";
  }
}

// ---- Pages ----

TEST_F(SurfaceMinerParts, SetupPagesComeInOrderForTheLeftAntennasReceiver)
{
  auto file = MinerFile({});
  MinerUnderTest miner(L"Miner 5", *file);
  // The list starts with a null entry. Six pages with the track page in front then show that the
  // call clears the list first and does not append to it.
  std::vector<CRigvanePage*> pages{nullptr};
  miner.GetSetupPages(pages, L"GPS", SMP_IMPLEMENT_LEFT, nullptr);
  ASSERT_EQ(pages.size(), 6u);
  auto* tracks = dynamic_cast<CPaverTrackDlg*>(pages[0]);
  auto* leftAntenna = dynamic_cast<CGPSImplementDlg*>(pages[1]);
  auto* rightAntenna = dynamic_cast<CGPSImplementDlg*>(pages[2]);
  auto* radio = dynamic_cast<CGNSSRadioDlg*>(pages[3]);
  auto* precisions = dynamic_cast<CGPSPrecisionsDlg*>(pages[4]);
  auto* comms = dynamic_cast<CGPSCommsDlg*>(pages[5]);
  // All six casts are checked together before any page is used, since a page of another kind gives
  // a null pointer.
  ASSERT_TRUE(tracks && leftAntenna && rightAntenna && radio && precisions && comms);
  EXPECT_EQ(tracks->m_titleId, 14037u);
  EXPECT_EQ(tracks->TrackLayout(), (std::array<int, 4>{4, 3, 8, 7}));
  EXPECT_EQ(tracks->DefaultDimensions(), (std::array<double, 8>{3, 0, 3, 0, -3, 0, -3, 0}));
  // What differs between the two antenna pages. Both belong to the one left receiver, so the
  // receiver's name is the same and the antenna's name tells them apart. The drum's width is asked
  // for on the left page and hidden on the right.
  struct Antenna {
    CGPSImplementDlg* page;
    const wchar_t* point;
    UINT label;
    bool widthHidden;
  };
  for (const Antenna& a : {Antenna{leftAntenna, L"Implement Left", 13245, false},
                           Antenna{rightAntenna, L"Implement Right", 13246, true}}) {
    SCOPED_TRACE(CStringA(a.point).GetString());
    EXPECT_EQ(a.page->m_titleID, 14037u);
    EXPECT_EQ(a.page->m_gpsName, CString(L"Implement Left and Right"));
    EXPECT_EQ(a.page->m_gpsType, CString(L"GPS"));
    EXPECT_EQ(a.page->m_antennaName, CString(a.point));
    EXPECT_EQ(a.page->m_implementName, CCuttingHead::StaticIdentifier());
    EXPECT_EQ(a.page->m_insideLabel, gnss_page::Text(a.label));
    EXPECT_EQ(a.page->m_hideWidth, a.widthHidden);
    EXPECT_FALSE(a.page->m_slantAbove);
    EXPECT_FALSE(a.page->m_behindNegated);
  }
  for (const CString* name : {&radio->m_gpsName, &precisions->m_gpsName, &comms->m_gpsName})
    EXPECT_EQ(*name, CString(L"Implement Left and Right"));
  for (const CString* type : {&radio->m_gpsType, &precisions->m_gpsType, &comms->m_gpsType})
    EXPECT_EQ(*type, CString(L"GPS"));
  // The list holds plain pointers and nobody else frees these pages, so the test does.
  for (CRigvanePage* page : pages)
    delete page;
}

TEST(SurfaceMinerPages, TheOptionsPageOffersFourInputsAndTheMachineNetwork)
{
  auto file = MinerFile({});
  MinerUnderTest miner(L"Miner 5", *file);
  // The page is handed to the caller, who has to delete it; the unique_ptr does so on each way out
  // of the test.
  std::unique_ptr<CMachineOptionsDlg> page(miner.GetOptionsPage(L"GPS", SMP_IMPLEMENT_LEFT));
  auto* dozer = dynamic_cast<CDozerOptionsDlg*>(page.get());
  ASSERT_NE(dozer, nullptr);
  EXPECT_EQ(dozer->m_titleId, 14037u);
  const struct {
    UINT text;
    const wchar_t* identifier;
  } inputs[] = {{13319, L"Generic"}, {13645, L"Hublen"}, {13492, L"DO1"}, {13344, L"None"}};
  // The sizes are asserted before the entries are read by index; the order of the inputs is part
  // of what is checked.
  ASSERT_EQ(page->PositionInputs().size(), std::size(inputs));
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    EXPECT_EQ(page->PositionInputs()[i].text, gnss_page::Text(inputs[i].text)) << i;
    EXPECT_EQ(page->PositionInputs()[i].identifier, CString(inputs[i].identifier)) << i;
  }
  ASSERT_EQ(page->ControlInterfaces().size(), 1u);
  const ControlInterfaceOption& network = page->ControlInterfaces()[0];
  EXPECT_EQ(network.text, CString(L"Wirtgen"));
  EXPECT_EQ(network.identifier, CString(L"Wirtgen"));
  EXPECT_FALSE(network.flags[0] || network.flags[1] || network.flags[2]);
}

// ---- Simulator ----

TEST(SurfaceMinerSimulator, BothReceiversBecomeSimulatorsOnTheirEventsAndMounts)
{
  // The simulators' clock outlives the miner, whose simulator threads wait on it until it ends.
  towscrapertest::HeldTickClock clock;
  auto file = MinerFile({});
  MinerUnderTest miner(L"Miner 5", *file);
  miner.UpdateParametersFromXML(*file);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = towscrapertest::HeldTickClock::kTickMs;
  // The clock and the tick length have to be given before the start, as that is when the
  // simulators are made with them.
  miner.SetSimulatorSeams(seams);
  ASSERT_TRUE(miner.StartSimulator());
  // The receivers are fetched after the start because it replaces them: pointers taken earlier
  // would refer to the old ones. The checks below make sure that the primary sensor, the sensor
  // list and the auxiliary link were all moved to the new pair.
  CGPS* left = miner.LeftReceiver();
  CGPS* right = miner.RightReceiver();
  ASSERT_NE(dynamic_cast<CGPSSimulator*>(left), nullptr);
  ASSERT_NE(dynamic_cast<CGPSSimulator*>(right), nullptr);
  EXPECT_EQ(left->Name(), CString(L"Implement Left and Right"));
  EXPECT_EQ(right->Name(), CString(L"Implement Right"));
  EXPECT_EQ(left->MountPosition(), 5);
  EXPECT_EQ(right->MountPosition(), 6);
  EXPECT_EQ(miner.Primary(), left);
  EXPECT_EQ(miner.PositionSensors(), (std::vector<CPositionSensor*>{left, right}));
  EXPECT_EQ(left->GetAuxiliaryGPS(), right);
  EXPECT_EQ(left->ChangeEvent(), miner.PositionEvent());
  EXPECT_EQ(right->ChangeEvent(), miner.MinerEvent());
  EXPECT_EQ(miner.CuttingHead()->Width(), kDrumWidth) << "the drum stays";
  // The drum reads the simulated left receiver's cross slope, as it read the real one's.
  CSlopeSensor* cross = left->GetSlopeSensor(SLOPE_AXIS_CROSS, CSurfaceMiner::kBodyCrossName, SLOPE_MOUNT_ANY);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(miner.CuttingHead()->CrossSlopeSensor(), cross);
}

// ---- Drawing ----

TEST(SurfaceMinerDrawing, TheSectionShowsTheBodyAndRedMarksAtTheDrumsEdges)
{
  auto file = MinerFile({});
  MinerUnderTest miner(L"Miner 5", *file);
  miner.UpdateParametersFromXML(*file);
  // Section view: the world's east and north moved by (150, 150) pixels.
  CGeo7PTrans view;
  view.Set(geo_nee{0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, 150.0, 150.0, 0.0, 1.0, 0.0, 0.0);
  drawtest::Canvas canvas(400, 300, RGB(255, 255, 255));
  miner.DrawSectionToDC(canvas.Dc(), RGB(255, 255, 255), view);
  EXPECT_GT(canvas.Count(RGB(255, 0, 0)), 0) << "the edge marks";
}

// ---- Diagnostics page ----

std::wstring Shown(HWND page, UINT id)
{
  // The buffer starts zeroed, so a control that does not exist reads as an empty text and fails
  // the comparison instead of giving rubbish.
  wchar_t text[256] = {};
  ::GetDlgItemTextW(page, static_cast<int>(id), text, 256);
  return text;
}

// A composed miner, a host window on the headless display and the miner's diagnostics page, which
// is made in SetUp but gets its window when a test calls Open. The miner owns the page, so the
// window, the page, the host and the miner have to be taken down in that order.
class SurfaceMinerDiagnosticsTab : public testing::Test {
protected:
  using Tab = CSurfaceMinerDiagnosticsDlg;
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    // The units object is shared by the whole test program, so the setting found here is put back
    // in TearDown. Metres make the figures shown comparable with the positions as set.
    m_previousUnit = CQuantityUnits::Instance()->HorizontalDistance();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file = MinerFile({});
    miner = std::make_unique<ComposedMiner>(*file);
    host = ::CreateWindowExW(0, L"#32770", L"Diagnostics", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900, 560,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    std::vector<VU21TabDialog*> pages;
    miner->GetDiagnosticPages(pages, nullptr);
    tab = miner->DiagnosticsPage();
    ASSERT_NE(tab, nullptr);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), tab) << "the miner's page comes first";
  }
  // The page's window goes while the page still exists; EndDiagnostics then lets go of the page,
  // after which tab must not be used. The null checks are there because TearDown also runs when an
  // assertion in SetUp stopped it half way.
  void TearDown() override
  {
    if (tab && tab->GetSafeHwnd())
      tab->DestroyWindow();
    if (miner)
      miner->EndDiagnostics();
    if (host)
      ::DestroyWindow(host);
    dlgtest::Pump();
    miner.reset();
    CQuantityUnits::Instance()->SetHorizontalDistance(m_previousUnit);
  }
  void Open()
  {
    ASSERT_TRUE(tab->Create(Tab::IDD, CWnd::FromHandle(host)));
    tab->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<ComposedMiner> miner;
  HWND host = nullptr;
  Tab* tab = nullptr;

private:
  units_HorizontalDistance m_previousUnit{};
};

TEST_F(SurfaceMinerDiagnosticsTab, TheLabelsCarryTheirTextsAndTheTabIsNamedForTheMiner)
{
  Open();
  const struct {
    UINT control;
    const wchar_t* text;
  } labels[] = {
      {14060, L"Pitch :"},    {14098, L"Roll :"},     {13012, L"Body:"},        {14095, L"Right edge"},
      {14037, L"Left edge"},  {14414, L"Northing :"}, {14576, L"Northing :"},   {14143, L"Northing :"},
      {14144, L"Northing :"}, {14405, L"Easting :"},  {14567, L"Easting :"},    {14139, L"Easting :"},
      {14140, L"Easting :"},  {14408, L"Elevation :"}, {14570, L"Elevation :"}, {14141, L"Elevation :"},
      {14142, L"Elevation :"},
  };
  for (const auto& label : labels)
    EXPECT_EQ(Shown(tab->m_hWnd, label.control), label.text) << label.control;
  EXPECT_EQ(tab->TabName(), L"Surface Miner");
  EXPECT_EQ(tab->OnSetActive(), 1);
  EXPECT_EQ(tab->OnKillActive(), 1);
}

// Each tick changes the positions and depths first and then sends a timer message. Just the tab's
// own timer may bring the new values onto the page.
TEST_F(SurfaceMinerDiagnosticsTab, OnlyItsOwnTimerShowsTheReceiversAndTheDepthsOfCut)
{
  Open();
  constexpr DWORD kLeftFrame = 0x028, kCentreFrame = 0x032, kRightFrame = 0x030;
  const struct {
    UINT_PTR timer;
    double north;
    unsigned short left, right, centre;
    // Whether this tick should bring its values onto the page. The middle tick has another timer's
    // id and must leave the first tick's values; the last one sends the same values under the
    // right id, which shows that they were there to be shown all along.
    bool refreshed;
  } ticks[] = {
      {Tab::kTimer, 1000.0, 410, 420, 430, true},
      {68, 1010.0, 510, 520, 530, false},
      {Tab::kTimer, 1010.0, 510, 520, 530, true},
  };
  // The starting values are read from the page and not assumed, so they serve as the expectation
  // until the first refresh.
  double shownNorth = tab->m_planes[0].m_value;
  std::array<int, 9> shownDepths{};
  for (std::size_t i = 0; i < shownDepths.size(); ++i)
    shownDepths[i] = tab->m_depths[i].m_value;
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.timer);
    miner->left->position = CGeoPoint(t.north, 2000.0, 100.0);
    miner->right->position = CGeoPoint(t.north + 1.0, 2003.0, 101.0);
    // Every error and mode byte is a different number from 1 to 6, so two fields swapped on the
    // page would be noticed.
    miner->vara->Depth(kLeftFrame, t.left, 1, 2);
    miner->vara->Depth(kRightFrame, t.right, 3, 4);
    miner->vara->Depth(kCentreFrame, t.centre, 5, 6);
    // A full control pass runs before the timer message, so the middle tick also shows that the
    // pass by itself does not refresh the page.
    miner->CalcControlData();
    ::SendMessageW(tab->m_hWnd, WM_TIMER, t.timer, 0);
    if (t.refreshed) {
      shownNorth = t.north;
      // The page's order is left, right, centre, each with its depth, error and mode.
      shownDepths = {t.left, 1, 2, t.right, 3, 4, t.centre, 5, 6};
    }
    EXPECT_EQ(tab->m_planes[0].m_value, shownNorth);
    for (std::size_t i = 0; i < shownDepths.size(); ++i)
      EXPECT_EQ(tab->m_depths[i].m_value, shownDepths[i]) << i;
  }
  // The last tick put the left receiver at 1010 north and the right one a unit further on, hence
  // 1011.
  EXPECT_EQ(tab->m_planes[2].m_value, 1011.0) << "the right receiver's northing";
  EXPECT_EQ(tab->m_elevations[1].m_value, 101.0) << "the right receiver's elevation";
  EXPECT_EQ(Shown(tab->m_hWnd, 13600), L"510");
  EXPECT_EQ(Shown(tab->m_hWnd, 13608), L"6");
}

// The first page is not compared with the second by address: it has been let go by then, and the
// new page may well be given the same memory.
TEST(SurfaceMinerDiagnostics, ASecondCallReplacesThePageAndTheEndLetsItGo)
{
  auto file = MinerFile({});
  MinerUnderTest miner(L"Miner 5", *file);
  std::vector<VU21TabDialog*> pages;
  miner.GetDiagnosticPages(pages, nullptr);
  CSurfaceMinerDiagnosticsDlg* first = miner.DiagnosticsPage();
  ASSERT_NE(first, nullptr);
  // The list still holds a pointer to the page that the next call replaces, so it is emptied
  // first.
  pages.clear();
  miner.GetDiagnosticPages(pages, nullptr);
  ASSERT_NE(miner.DiagnosticsPage(), nullptr);
  EXPECT_EQ(pages.front(), miner.DiagnosticsPage());
  miner.EndDiagnostics();
  EXPECT_EQ(miner.DiagnosticsPage(), nullptr);
  // A page left open goes with the miner (the leak checker sees it otherwise).
  miner.GetDiagnosticPages(pages, nullptr);
}

// Tracks whose centre-line azimuth the test sets.
class AzimuthTracks : public C4Track {
public:
  using C4Track::C4Track;
  // Hands back the test's value, GEO_UNSET until one is set, so the legs' positions play no part.
  double AzimuthCL() override { return azimuth; }
  double azimuth = GEO_UNSET;
};

// The composed miner steering on tracks whose azimuth the test sets.
class SteeredMiner : public ComposedMiner {
public:
  explicit SteeredMiner(CXMLMachineFile& file) : ComposedMiner(file)
  {
    // The tracks the composed miner made are deleted here because their pointer is about to be
    // overwritten. The propulsion pointer refers to the same object and has to be set again too,
    // or it would be left dangling.
    delete m_tracks;
    m_tracks = tracks = new AzimuthTracks(file);
    m_propulsion = m_tracks;
  }
  AzimuthTracks* tracks;
};

TEST(SurfaceMinerDiagnostics, TheTracksAzimuthLessTheDrumsHeadingTakesTheShortWayRoundNorth)
{
  // The cases are written in degrees for reading; the miner works in radians.
  constexpr double kDeg = std::numbers::pi / 180.0;
  const struct {
    double track, drum, less; // degrees
  } cases[] = {
      {1.0, 3.0, -2.0},  {30.0, 12.5, 17.5}, {200.0, 190.0, 10.0}, {0.5, 359.5, 1.0},    {359.5, 0.5, -1.0},
      {2.0, 358.0, 4.0}, {357.0, 1.0, -4.0}, {0.0, 359.9, 0.1},    {179.0, 181.0, -2.0},
  };
  auto file = MinerFile({});
  SteeredMiner miner(*file);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "track " << c.track << ", drum " << c.drum);
    miner.tracks->azimuth = c.track * kDeg;
    miner.drum->heading = c.drum * kDeg;
    const SurfaceMinerDiagnostics values = miner.ReadDiagnostics();
    EXPECT_EQ(values.trackAzimuth, c.track * kDeg);
    EXPECT_EQ(values.headHeading, c.drum * kDeg);
    // Taking off or adding a full turn costs some rounding, hence the tolerance; the two angles
    // themselves are passed through unchanged and compared exactly.
    EXPECT_NEAR(values.azimuthLessHeading, c.less * kDeg, 1e-12);
  }
  // Away from north the difference is the plain one, to the last bit.
  miner.tracks->azimuth = 1.0 * kDeg;
  miner.drum->heading = 3.0 * kDeg;
  EXPECT_EQ(miner.ReadDiagnostics().azimuthLessHeading, 1.0 * kDeg - 3.0 * kDeg);
  // The tracks still have an azimuth here, so it is the missing heading alone that leaves the
  // difference unset. Subtracting the marker value would give a number that looks like an angle.
  miner.drum->heading = GEO_UNSET;
  EXPECT_EQ(miner.ReadDiagnostics().azimuthLessHeading, GEO_UNSET) << "no drum heading, no difference";
}

} // namespace
} // namespace surface_miner_parts_test
