// The Vodozori dozer: its record and the defaults of a file without it, the receiver's mode, the
// factory's choice, the position log's length words, the as-built shapes, the receiver step (body
// data redraw and save only on a change, the alarm beep once, status notices), the reversing test
// and the outlines from the maker's geometry.
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/ReceiverSimulator.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "vesk/data/VeskMachinePosition.h"
#include "rigvane/tests/dozers/BullDozerTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vodozori_dozer_test {

constexpr double kUnset = 2e-308;

// A receiver that takes messages as a connected one does, without a link.
class LinkedReceiver : public CGPS {
public:
  LinkedReceiver(CXMLMachineFile& file) : CGPS(L"Implement Middle", file, nullptr) {}
  void SetConnected(bool connected) { SetGPSCommsState(connected ? COMMS_CONNECTED : COMMS_DISCONNECTED); }
};

// The dozer with its receiver step and counters of what the step sets off.
class VodozoriUnderTest : public CVodozoriDozer {
public:
  using CVodozoriDozer::CVodozoriDozer;
  using CVodozoriDozer::ReceiverStep;
  using CMachine::SaveXML;

  void CreateDrawingPolys() override
  {
    ++redraws;
    CVodozoriDozer::CreateDrawingPolys();
  }
  bool SaveXML(bool reapply) override
  {
    ++saves;
    savedReapply = reapply;
    return true;
  }
  ~VodozoriUnderTest() override
  {
    if (auto* linked = dynamic_cast<LinkedReceiver*>(m_positionSensor))
      linked->SetConnected(false);
  }
  CGPS* Receiver() const { return dynamic_cast<CGPS*>(m_positionSensor); }
  // The receiver takes messages from now on (connected after the file is read, so that the
  // receiver's mode is stored for its next configuration instead of sent on a missing link).
  void ConnectReceiver()
  {
    if (auto* linked = dynamic_cast<LinkedReceiver*>(m_positionSensor))
      linked->SetConnected(true);
  }
  // Puts a receiver that takes messages (once connected) in place of the dozer's own.
  void UseLinkedReceiver(CXMLMachineFile& file) { UseReceiver(new LinkedReceiver(file)); }
  // Puts `receiver` (owned from now) in place of the dozer's own.
  void UseReceiver(LinkedReceiver* receiver)
  {
    m_positionSensors.clear();
    m_primarySensor = m_noPositionSensor;
    delete m_positionSensor;
    m_positionSensor = receiver;
    m_positionSensors.push_back(receiver);
    m_primarySensor = receiver;
  }
  void SetReversing(bool reversing) { m_reversing = reversing; }
  // Hands one framed receiver message to the dozer's receiver as its read thread would.
  void Feed(const std::string& message)
  {
    std::vector<std::uint8_t> buffer(message.begin(), message.end());
    buffer.push_back(0);
    const std::size_t length = std::stoul(message.substr(2, 3), nullptr, 16);
    Receiver()->ParseJGPSData(buffer.data(), buffer.data() + message.size(), length);
  }

  int redraws = 0;
  int saves = 0;
  int beeps = 0;
  bool savedReapply = true;

protected:
  void SoundAlarmBeep() override { ++beeps; }
};

dozertest::DozerFileSpec VodozoriSpec(bool isVirtual = false)
{
  dozertest::DozerFileSpec spec;
  spec.controlType = L"Komatsu";
  spec.sensorInput = L"Komatsu";
  spec.isVirtual = isVirtual;
  return spec;
}

class VodozoriDozerTest : public ::testing::Test {
protected:
  void SetUp() override { CVodozoriDozer::ResetSharedReceiverMemory(); }
  void TearDown() override { CVodozoriDozer::ResetSharedReceiverMemory(); }

  std::unique_ptr<VodozoriUnderTest> Make(CXMLMachineFile& file)
  {
    auto dozer = std::make_unique<VodozoriUnderTest>(L"Dozer 7", file);
    dozer->UseLinkedReceiver(file);
    dozer->UpdateParametersFromXML(file);
    dozer->ConnectReceiver();
    dozer->redraws = 0;
    dozer->saves = 0;
    return dozer;
  }
};

// ---- Record, receiver mode and factory ----

TEST_F(VodozoriDozerTest, AFileWithoutTheRecordGivesTheRecordDefaultsNotTheConstructorOnes)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto dozer = Make(*file);
  const CVodozoriDozer::BodyGeometry& g = dozer->Geometry();
  EXPECT_EQ(g.idlerLeft, (CVodozoriDozer::MakerPoint{0.0, 0.0, 0.0}));
  EXPECT_EQ(g.sprocketRight, (CVodozoriDozer::MakerPoint{0.0, 0.0, 0.0}));
  EXPECT_EQ(g.idlerToGroundLeftZ, 0.0);
  EXPECT_EQ(g.trackShoeWidth, 0.5);
  for (double length : {dozer->CuttingEdgeLengthDefault(), dozer->CuttingEdgeLength(),
                        dozer->TrackRollerLinkageHeightDefault(), dozer->TrackRollerLinkageHeight(),
                        dozer->PitchingRodLengthDefault(), dozer->PitchingRodLength()})
    EXPECT_EQ(length, kUnset);
  EXPECT_EQ(dozer->BladeLoad(), 1);
  EXPECT_EQ(dozer->BladeType(), 0);
  EXPECT_EQ(dozer->CuttingMode(), 0);
  // "Smooth Start" is on for a file that never had the record.
  EXPECT_TRUE(dozer->DiggingMode());
  EXPECT_NE(dozer->VodozoriBlade(), nullptr);
  EXPECT_EQ(dozer->Implement(), dozer->VodozoriBlade());
}

TEST_F(VodozoriDozerTest, TheRecordIsWrittenAndReadBackWithEveryField)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  XMLVodozori stored;
  stored.IdlerLeftXPos = 2.5;
  stored.IdlerRightYPos = -1.1;
  stored.SprocketLeftZPos = -2.25;
  stored.SprocketToGroundRightZ = -0.55;
  stored.CuttingEdgeLength = 0.31;
  stored.PitchingRodLengthDefault = 1.75;
  stored.TrackShoeWidth = 0.61;
  stored.DiggingMode = false;
  stored.BladeType = 2;
  stored.BladeLoad = 3;
  stored.CuttingMode = 1;
  ASSERT_TRUE(file->CreateRecord(stored));
  auto dozer = Make(*file);
  EXPECT_EQ(dozer->Geometry().idlerLeft.x, 2.5);
  EXPECT_EQ(dozer->Geometry().idlerRight.y, -1.1);
  EXPECT_EQ(dozer->Geometry().sprocketLeft.z, -2.25);
  EXPECT_EQ(dozer->Geometry().sprocketToGroundRightZ, -0.55);
  EXPECT_EQ(dozer->CuttingEdgeLength(), 0.31);
  EXPECT_EQ(dozer->PitchingRodLengthDefault(), 1.75);
  EXPECT_EQ(dozer->CuttingEdgeLengthDefault(), kUnset);
  EXPECT_FALSE(dozer->DiggingMode());
  EXPECT_EQ(dozer->BladeType(), 2);
  EXPECT_EQ(dozer->BladeLoad(), 3);

  // Written back over the same record: one record, the members' values.
  CVodozoriDozer::BodyGeometry changed = dozer->Geometry();
  changed.trackShoeWidth = 0.7;
  dozer->SetGeometry(changed);
  dozer->BuildXML(*file);
  XMLVodozori again;
  ASSERT_TRUE(file->ExtractRecord(again, 0));
  XMLVodozori expected = stored;
  expected.TrackShoeWidth = 0.7;
  EXPECT_EQ(again, expected);
  XMLVodozori second;
  EXPECT_FALSE(file->ExtractRecord(second, 1));
}

TEST_F(VodozoriDozerTest, OnlyARealMachineSwitchesTheReceiverIntoItsMode)
{
  struct Case {
    bool isVirtual;
    bool mode;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.isVirtual);
    auto file = dozertest::DozerFile(VodozoriSpec(c.isVirtual));
    auto dozer = Make(*file);
    ASSERT_NE(dozer->Receiver(), nullptr);
    EXPECT_EQ(dozer->IsVirtualMachine(), c.isVirtual);
    EXPECT_EQ(dozer->Receiver()->VodozoriMode(), c.mode);
    EXPECT_EQ(dozer->Receiver()->DozerSystem(), c.mode ? 3 : 0);
  }
}

TEST_F(VodozoriDozerTest, TheDozerChooserMakesThisDozerForTheMakersFiles)
{
  struct Case {
    const wchar_t* controlType;
    const wchar_t* sensorInput;
    const wchar_t* bladeCrossType; // null: no "Blade Cross" record
    bool vodozori;
  };
  const Case cases[] = {
      {L"Komatsu", L"Kordel", nullptr, true},
      {L"Kordel", L"Komatsu", nullptr, true},
      {L"Kordel", L"Kordel", L"Vodozori", true},
      {L"Kordel", L"Kordel", L"Razoriv", false},
      {L"Kordel", L"Kordel", nullptr, false},
      // Compared exactly, case included.
      {L"komatsu", L"Kordel", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.controlType).GetString() << " / "
                                    << CStringA(c.sensorInput).GetString());
    dozertest::DozerFileSpec spec;
    spec.controlType = c.controlType;
    spec.sensorInput = c.sensorInput;
    if (c.bladeCrossType) {
      XMLSlopeSensor cross;
      cross.Name = L"Blade Cross";
      cross.Type = c.bladeCrossType;
      spec.slopeSensors.push_back(cross);
    }
    auto file = dozertest::DozerFile(spec);
    std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Dozer 7", file.get()));
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(dynamic_cast<CVodozoriDozer*>(machine.get()) != nullptr, c.vodozori);
    EXPECT_NE(dynamic_cast<CBullDozer*>(machine.get()), nullptr);
  }
}

TEST_F(VodozoriDozerTest, TheTypeIsRegisteredByItsIdentifierWithTheBulldozerText)
{
  CMachineFactory& factory = *CMachineFactory::Instance();
  XMLMachine header;
  header.Type = CVodozoriDozer::StaticIdentifier();
  header.Name = L"Dozer 8";
  std::unique_ptr<CMachine> machine(factory.CreateMachine(header));
  auto* dozer = dynamic_cast<CVodozoriDozer*>(machine.get());
  ASSERT_NE(dozer, nullptr);
  EXPECT_EQ(dozer->Identifier(), L"VodozoriDozer");
  EXPECT_EQ(dozer->StringID(), 13195u);
  EXPECT_TRUE(dozer->IsExclusive());
  EXPECT_FALSE(dozer->Allow3DView());
  EXPECT_TRUE(dozer->UpdateScreenTextOnIdle());
}

// ---- Site record ----

TEST_F(VodozoriDozerTest, AVirtualCopyRebuildsBodyAndCuttingEdgeFromTheSiteRecordsOffsets)
{
  auto file = dozertest::DozerFile(VodozoriSpec(true));
  auto dozer = Make(*file);
  qelv_vesk::VeskMachinePosition record{};
  record.easting = 2000.0;
  record.northing = 1000.0;
  record.elevation = 30.0;
  record.statusFlags = 0x8000;
  record.machineValues[0] = 0.01f;  // cross angle
  record.machineValues[1] = 0.02f;  // main angle
  record.machineValues[2] = 0.25f;  // left edge dZ
  record.machineValues[3] = 0.5f;   // heading
  record.machineValues[4] = 1.0f;   // body dE, dN, dZ
  record.machineValues[5] = -2.0f;
  record.machineValues[6] = 3.0f;
  record.machineValues[7] = -1.5f;  // left edge dE, dN
  record.machineValues[8] = 0.75f;
  dozer->UpdateFromVeskMachineData(record);

  EXPECT_TRUE(dozer->IsReversing());
  CGeoPoint left, right;
  ASSERT_TRUE(dozer->VodozoriBlade()->LeftEdge(left, true, false));
  ASSERT_TRUE(dozer->VodozoriBlade()->RightEdge(right, true, false));
  EXPECT_NEAR(left.Easting(), 1998.5, 1e-6);
  EXPECT_NEAR(left.Northing(), 1000.75, 1e-6);
  EXPECT_NEAR(left.Elevation(), 30.25, 1e-6);
  EXPECT_NEAR(right.Easting(), 2001.5, 1e-6);
  EXPECT_NEAR(right.Northing(), 999.25, 1e-6);
  EXPECT_NEAR(right.Elevation(), 29.75, 1e-6);
  // The body frame stands at the position plus the body offsets, turned by the record's angles.
  CGeo7PTrans& body = dozer->Body();
  EXPECT_NEAR(body.ShiftX(), 2001.0, 1e-6);
  EXPECT_NEAR(body.ShiftY(), 998.0, 1e-6);
  EXPECT_NEAR(body.ShiftZ(), 33.0, 1e-6);
  EXPECT_NEAR(body.RotX(), -0.02, 1e-7);
  EXPECT_NEAR(body.RotY(), 0.01, 1e-7);
  EXPECT_NEAR(body.RotZ(), 0.5, 1e-7);
  // A virtual copy never touches the receiver's mode.
  EXPECT_FALSE(dozer->Receiver()->VodozoriMode());
}

// ---- Position log ----

TEST_F(VodozoriDozerTest, LogSlotsHoldLengthsOfTenMetresIn16BitWords)
{
  struct Case {
    double metres;
    std::int16_t word;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, 0},       {1.0, 3277},       {-1.0, -3277},      {10.0 / 32768.0, 1},
      {9.999, 32765}, {10.0, 32767},     {-10.0, -32767},    {250.0, 32767},
      {-1e9, -32767}, {std::nan(""), 0}, {inf, 0},           {-inf, 0},
  };
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto dozer = Make(*file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metres);
    mblog_Position record;
    for (double& slot : record.componentAngles)
      slot = c.metres;
    WORD words[5] = {1, 1, 1, 1, 1};
    dozer->EncodeLogAngles(&record, words);
    for (WORD w : words)
      EXPECT_EQ(static_cast<std::int16_t>(w), c.word);
  }
}

TEST_F(VodozoriDozerTest, LogWordsDecodeAtTenMetresPerHalfRange)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto dozer = Make(*file);
  const WORD words[5] = {3277, static_cast<WORD>(static_cast<std::int16_t>(-3277)), 0, 32767,
                         static_cast<WORD>(static_cast<std::int16_t>(-32768))};
  mblog_Position record;
  dozer->DecodeLogAngles(&record, words);
  EXPECT_DOUBLE_EQ(record.componentAngles[0], 32770.0 / 32768.0);
  EXPECT_DOUBLE_EQ(record.componentAngles[1], -32770.0 / 32768.0);
  EXPECT_EQ(record.componentAngles[2], 0.0);
  EXPECT_DOUBLE_EQ(record.componentAngles[3], 327670.0 / 32768.0);
  EXPECT_DOUBLE_EQ(record.componentAngles[4], -10.0);
}

// ---- As-built shapes ----

TEST_F(VodozoriDozerTest, AsBuiltShapesLeadWithTheTracksEndInTheDirectionOfTravel)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto dozer = Make(*file);
  dozer->SetGeometry(CVodozoriDozer::BodyGeometry{});
  CGeoPoint il, sl, ir, sr;
  dozer->TrackGroundPoints(il, sl, ir, sr);
  EXPECT_DOUBLE_EQ(sl.Northing(), -0.545);
  EXPECT_DOUBLE_EQ(sl.Easting(), -1.19);
  EXPECT_DOUBLE_EQ(sl.Elevation(), -2.971);
  EXPECT_DOUBLE_EQ(ir.Easting(), 1.19);
  EXPECT_DOUBLE_EQ(ir.Elevation(), -2.999);

  struct Case {
    bool reversing;
    CGeoPoint first, second; // the leading line's two ends
    CGeoPoint shoeStart;     // the left shoe-width line's start
  };
  for (const Case& c : {Case{false, il, ir, il}, Case{true, sl, sr, sl}}) {
    SCOPED_TRACE(c.reversing);
    dozer->SetReversing(c.reversing);
    std::vector<WORD> codes;
    std::vector<CGeoPoint> points;
    ASSERT_TRUE(dozer->GetAsBuiltShapes(codes, points, false, true));
    // The blade has no measured edges yet: no cutting-edge shape. The body transform is still the
    // null one, so the grid points are the machine-frame ones.
    EXPECT_EQ(codes, (std::vector<WORD>{36, 32, 32, 64, 64}));
    ASSERT_EQ(points.size(), 10u);
    CGeoPoint first = c.first, second = c.second, shoe = c.shoeStart;
    EXPECT_TRUE(points[0].Is3DGridEqual(first, 1e-12));
    EXPECT_TRUE(points[1].Is3DGridEqual(second, 1e-12));
    EXPECT_TRUE(points[6].Is3DGridEqual(shoe, 1e-12));
    // The shoe-width line runs one shoe width inward.
    EXPECT_NEAR(points[7].Easting() - points[6].Easting(), 0.5, 1e-12);
    EXPECT_NEAR(points[9].Easting() - points[8].Easting(), -0.5, 1e-12);
  }
}

// ---- Receiver step ----

class VodozoriReceiverStep : public VodozoriDozerTest {
protected:
  static gnsstest::SimMachineInfo DefaultInfo()
  {
    gnsstest::SimMachineInfo info;
    const double vectors[4][3] = {{2.2, 0.94, -2.549}, {2.2, -0.94, -2.549}, {-0.545, 0.94, -2.471},
                                  {-0.545, -0.94, -2.471}};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k)
        info.Vectors[i][k] = vectors[i][k];
    info.Heights[0] = -0.45;
    info.Heights[1] = -0.45;
    info.Heights[2] = -0.5;
    info.Heights[3] = -0.5;
    info.ShoeWidth = 0.5;
    return info;
  }
};

TEST_F(VodozoriReceiverStep, BodyDataRedrawAndSaveOnlyWhenAValueChanged)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto dozer = Make(*file);
  gnsstest::SimMachineInfo info = DefaultInfo();
  dozer->Feed(gnsstest::MachineInfoMessage(info));
  // The file's geometry (all zero) against the reported one: one redraw, one save.
  dozer->ReceiverStep(dozer->Receiver());
  EXPECT_EQ(dozer->redraws, 1);
  EXPECT_EQ(dozer->saves, 1);
  EXPECT_FALSE(dozer->savedReapply);
  EXPECT_DOUBLE_EQ(dozer->Geometry().idlerLeft.x, 2.2);
  EXPECT_NEAR(dozer->Geometry().sprocketToGroundLeftZ, -0.5, 1e-4);

  struct Step {
    const char* what;
    void (*change)(gnsstest::SimMachineInfo&);
    int redraws;
  };
  const Step steps[] = {
      {"the same body data", [](gnsstest::SimMachineInfo&) {}, 1},
      {"the same again", [](gnsstest::SimMachineInfo&) {}, 1},
      {"a wider shoe", [](gnsstest::SimMachineInfo& i) { i.ShoeWidth = 0.61; }, 2},
      {"unchanged after the change", [](gnsstest::SimMachineInfo&) {}, 2},
      {"one sprocket height", [](gnsstest::SimMachineInfo& i) { i.Heights[3] = -0.52; }, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(info);
    dozer->Feed(gnsstest::MachineInfoMessage(info));
    dozer->ReceiverStep(dozer->Receiver());
    EXPECT_EQ(dozer->redraws, step.redraws);
    EXPECT_EQ(dozer->saves, step.redraws);
  }
  EXPECT_NEAR(dozer->Geometry().trackShoeWidth, 0.61, 1e-6);
}

TEST_F(VodozoriReceiverStep, TheAlarmBitBeepsOnceWhileItStaysSet)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto dozer = Make(*file);
  gnsstest::SimMachineInfo info = DefaultInfo();
  struct Step {
    std::uint8_t alarm;
    int beeps;
  };
  // Set twice: one beep; cleared, then set again: a second one; bit 1 alone does not beep.
  for (const Step& step : {Step{0x01, 1}, Step{0x01, 1}, Step{0x00, 1}, Step{0x02, 1}, Step{0x03, 2}, Step{0x01, 2}}) {
    SCOPED_TRACE(int(step.alarm));
    info.AlarmSignal = step.alarm;
    dozer->Feed(gnsstest::MachineInfoMessage(info));
    dozer->ReceiverStep(dozer->Receiver());
    EXPECT_EQ(dozer->beeps, step.beeps);
  }
}

TEST_F(VodozoriReceiverStep, TheAlarmMemoryIsSharedByEveryDozerOfTheProcess)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto first = Make(*file);
  auto second = Make(*file);
  gnsstest::SimMachineInfo info = DefaultInfo();
  info.AlarmSignal = 0x01;
  first->Feed(gnsstest::MachineInfoMessage(info));
  second->Feed(gnsstest::MachineInfoMessage(info));
  first->ReceiverStep(first->Receiver());
  second->ReceiverStep(second->Receiver());
  EXPECT_EQ(first->beeps + second->beeps, 1);
}

TEST_F(VodozoriReceiverStep, TheStatusTextsAreKeptAsTheLastSeen)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto dozer = Make(*file);
  gnsstest::SimMachineInfo info = DefaultInfo();
  info.CylinderResetting = 1;
  info.CuttingEdgeLength = 0.35;
  info.TrackRollerLinkageHeight = 0.42;
  dozer->Feed(gnsstest::MachineInfoMessage(info));
  dozer->ReceiverStep(dozer->Receiver());
  CString expected;
  dozer->Receiver()->GetVodozoriCylinderResetting(expected);
  EXPECT_FALSE(expected.IsEmpty());
  EXPECT_EQ(dozer->LastCylinderResetting(), expected);
  // The controller's default replaces the record's unset one.
  EXPECT_NEAR(dozer->CuttingEdgeLengthDefault(), 0.35, 1e-6);
  EXPECT_NEAR(dozer->TrackRollerLinkageHeightDefault(), 0.42, 1e-6);
  // The machine information carries no pitching-rod length: it stays unset.
  EXPECT_EQ(dozer->PitchingRodLengthDefault(), kUnset);
}

// The cutting-edge ends as the controller reports them (earth-centred) become the blade's
// corners on the site grid; an end that does not convert leaves the blade as it was.
TEST_F(VodozoriReceiverStep, TheCuttingEdgeEndsBecomeTheBladeCornersOnTheSite)
{
  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto dozer = Make(*file);
  auto earthCentred = [&](double north, double east, double elevation) {
    CGeoPoint p;
    p.SetTransformation(localization.Transform());
    p.SetGrid(simtest::ScopedLocalization::kNorth + north, simtest::ScopedLocalization::kEast + east,
              simtest::ScopedLocalization::kElevation + elevation);
    geo_llh llh = p.WGS84();
    geo_vector xyz{};
    EXPECT_TRUE(_llh2xyz(&llh, &xyz));
    return xyz;
  };
  auto feed = [&](const geo_vector& left, const geo_vector& right, std::uint8_t flags) {
    gnsstest::SimMachineData data;
    data.Left[0] = left.x;
    data.Left[1] = left.y;
    data.Left[2] = left.z;
    data.Right[0] = right.x;
    data.Right[1] = right.y;
    data.Right[2] = right.z;
    data.Flags = flags;
    dozer->Feed(gnsstest::MachineDataMessage(data));
    dozer->ReceiverStep(dozer->Receiver());
  };
  const geo_vector left = earthCentred(5.0, -1.5, 0.2), right = earthCentred(5.0, 1.5, 0.26);
  feed(left, right, 0x00);
  EXPECT_TRUE(dozer->LeftEdgeValid());
  EXPECT_TRUE(dozer->RightEdgeValid());
  CGeoPoint corner;
  ASSERT_TRUE(dozer->VodozoriBlade()->LeftEdge(corner, true, false));
  EXPECT_NEAR(corner.Northing(), simtest::ScopedLocalization::kNorth + 5.0, 1e-4);
  EXPECT_NEAR(corner.Easting(), simtest::ScopedLocalization::kEast - 1.5, 1e-4);
  EXPECT_NEAR(corner.Elevation(), simtest::ScopedLocalization::kElevation + 0.2, 1e-4);
  ASSERT_TRUE(dozer->VodozoriBlade()->RightEdge(corner, true, false));
  EXPECT_NEAR(corner.Easting(), simtest::ScopedLocalization::kEast + 1.5, 1e-4);
  EXPECT_NEAR(dozer->VodozoriBlade()->Width(), std::hypot(3.0, 0.06), 1e-4);

  // The position log carries the right edge's offsets from the logged position, and they survive
  // the 16-bit words to within a step.
  mblog_Position logged;
  logged.easting = simtest::ScopedLocalization::kEast;
  logged.northing = simtest::ScopedLocalization::kNorth;
  logged.elevation = simtest::ScopedLocalization::kElevation;
  dozer->OnDoMachineLogging(&logged);
  EXPECT_NEAR(logged.componentAngles[3], 1.5, 1e-4);
  EXPECT_NEAR(logged.componentAngles[4], 5.0, 1e-4);
  EXPECT_NEAR(logged.zero, 0.26, 1e-4);
  WORD words[5] = {};
  dozer->EncodeLogAngles(&logged, words);
  mblog_Position decoded;
  dozer->DecodeLogAngles(&decoded, words);
  EXPECT_NEAR(decoded.componentAngles[3], 1.5, 10.0 / 32768.0);
  EXPECT_NEAR(decoded.componentAngles[4], 5.0, 10.0 / 32768.0);

  // Measured edges add the cutting edge: first moving forward, last reversing.
  for (bool reversing : {false, true}) {
    SCOPED_TRACE(reversing);
    dozer->SetReversing(reversing);
    std::vector<WORD> codes;
    std::vector<CGeoPoint> points;
    ASSERT_TRUE(dozer->GetAsBuiltShapes(codes, points, false, true));
    EXPECT_EQ(codes, reversing ? (std::vector<WORD>{36, 32, 32, 64, 64, 680})
                               : (std::vector<WORD>{680, 36, 32, 32, 64, 64}));
    ASSERT_EQ(points.size(), 12u);
    const CGeoPoint& edgeLeft = reversing ? points[10] : points[0];
    EXPECT_NEAR(CGeoPoint(edgeLeft).Easting(), simtest::ScopedLocalization::kEast - 1.5, 1e-4);
  }
  dozer->SetReversing(false);

  // One end that does not convert: its flag drops and the blade keeps the last corners.
  const geo_vector moved = earthCentred(8.0, -1.5, 0.2);
  feed(moved, geo_vector{0.0, 0.0, 0.0}, 0x00);
  EXPECT_TRUE(dozer->LeftEdgeValid());
  EXPECT_FALSE(dozer->RightEdgeValid());
  ASSERT_TRUE(dozer->VodozoriBlade()->LeftEdge(corner, true, false));
  EXPECT_NEAR(corner.Northing(), simtest::ScopedLocalization::kNorth + 5.0, 1e-4);
}

TEST_F(VodozoriReceiverStep, WithoutAReceiverTheFileGeometryStays)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  auto dozer = Make(*file);
  dozer->ReceiverStep(nullptr);
  dozer->ReceiverStep(nullptr);
  EXPECT_EQ(dozer->redraws, 0);
  EXPECT_EQ(dozer->saves, 0);
  EXPECT_EQ(dozer->Geometry().trackShoeWidth, 0.5);
  EXPECT_FALSE(dozer->LeftEdgeValid());
}

// The measured side stands in for a design below the blade; the receiver's position counts as
// valid.
class MeasuredSideDozer : public VodozoriUnderTest {
public:
  using VodozoriUnderTest::VodozoriUnderTest;
  double LeftCutFill() override { return measuredLeft ? measured : CVodozoriDozer::LeftCutFill(); }
  double RightCutFill() override { return measuredLeft ? CVodozoriDozer::RightCutFill() : measured; }
  bool measuredLeft = true;
  double measured = 0.125;
};

class ValidReceiver : public LinkedReceiver {
public:
  using LinkedReceiver::LinkedReceiver;
  bool PositionDataValid(CString&, bool) override { return true; }
};

TEST_F(VodozoriDozerTest, WithAFixedCrossSlopeTheOtherSideFollowsFromTheMeasuredOne)
{
  auto file = dozertest::DozerFile(VodozoriSpec());
  MeasuredSideDozer dozer(L"Dozer 7", *file);
  dozer.UseReceiver(new ValidReceiver(*file));
  dozer.UpdateParametersFromXML(*file);
  dozertest::NamedSlopeSensor cross(L"Fixed", SLOPE_AXIS_CROSS);
  CDozer6WayBlade* blade = dozer.VodozoriBlade();
  blade->SetCrossSlopeSensor(&cross);
  blade->SetUseFixedCrossSlope(true);
  ASSERT_TRUE(blade->FixedCrossSlopeInUse());
  const double fixed = blade->GetFixedCrossSlope(true);

  struct Case {
    const char* what;
    double rise; // of the right corner over the 3 m blade
  };
  for (const Case& c : {Case{"the raw cross slope equals the fixed one", 3.0 * std::tan(fixed)},
                        Case{"the blade 2 % steeper", 3.0 * std::tan(fixed) + 0.06}}) {
    SCOPED_TRACE(c.what);
    CGeoPoint left(100.0, 200.0, 50.0), right(100.0, 203.0, 50.0 + c.rise);
    blade->SetLeftRightEdge(left, right);
    blade->CalcHeading(0.0);
    double raw = kUnset;
    ASSERT_TRUE(blade->GetRawCrossSlope(raw));
    const double across = std::tan(raw - fixed) * blade->Width();
    // The implement's reference side is measured; the other follows from it.
    dozer.measuredLeft = !blade->RightSidePrimary();
    const double derived = dozer.measuredLeft ? dozer.RightCutFill() : dozer.LeftCutFill();
    EXPECT_NEAR(derived, dozer.measuredLeft ? 0.125 - across : 0.125 + across, 1e-12);
    if (c.rise == 3.0 * std::tan(fixed))
      EXPECT_NEAR(dozer.RightCutFill(), dozer.LeftCutFill(), 1e-12);
    else
      EXPECT_GT(std::fabs(across), 0.05);
  }
  blade->SetCrossSlopeSensor(nullptr);
}

// Without grade points each side gives its own edge's height over the design: on a plane that
// falls across the blade a level blade stands higher over it at one end than at the other.
TEST_F(VodozoriDozerTest, WithoutGradePointsEachSideIsItsOwnEdgesCutOrFill)
{
  const auto designAt = [](double north, double east) { return 50.0 + 0.01 * (north - 100.0) + 0.04 * (east - 200.0); };
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 90.0, 190.0, 110.0, 210.0, designAt);
  CGeoSurface design(tin, geosurf_TIN);

  auto file = dozertest::DozerFile(VodozoriSpec());
  VodozoriUnderTest dozer(L"Dozer 7", *file);
  dozer.UseReceiver(new ValidReceiver(*file));
  dozer.UpdateParametersFromXML(*file);
  dozer.SetElevationSurface(&design, false);
  CDozer6WayBlade* blade = dozer.VodozoriBlade();
  ASSERT_FALSE(blade->FixedCrossSlopeInUse());

  struct Case {
    const char* what;
    double leftZ, rightZ; // of the 3 m blade's ends at northing 100, eastings 200 and 203
  };
  const Case cases[] = {
      {"level, the design rising 0.12 under it", 50.3, 50.3},
      {"tilted against the design", 50.1, 49.9},
      {"parallel to the design, 0.2 above it", 50.2, 50.32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGeoPoint left(100.0, 200.0, c.leftZ), right(100.0, 203.0, c.rightZ);
    blade->SetLeftRightEdge(left, right);
    blade->CalcHeading(0.0);
    EXPECT_NEAR(dozer.LeftCutFill(), designAt(100.0, 200.0) - c.leftZ, 1e-9);
    EXPECT_NEAR(dozer.RightCutFill(), designAt(100.0, 203.0) - c.rightZ, 1e-9);
  }
  // The level blade: the sides differ by the design's rise across it.
  CGeoPoint left(100.0, 200.0, 50.3), right(100.0, 203.0, 50.3);
  blade->SetLeftRightEdge(left, right);
  EXPECT_NEAR(dozer.RightCutFill() - dozer.LeftCutFill(), 0.12, 1e-9);

  // Off the design the edges have no cut/fill.
  CGeoPoint outsideLeft(100.0, 180.0, 50.0), outsideRight(100.0, 183.0, 50.0);
  blade->SetLeftRightEdge(outsideLeft, outsideRight);
  EXPECT_EQ(dozer.LeftCutFill(), kUnset);
  EXPECT_EQ(dozer.RightCutFill(), kUnset);
  dozer.SetElevationSurface(nullptr, false);
}

TEST(VodozoriReversing, ADivergenceOfExactlyAQuarterTurnIsNotReversing)
{
  const double quarter = 1.5707963267948966;
  struct Case {
    double implement, travel;
    bool reversing;
  };
  const Case cases[] = {
      {quarter, 0.0, false},         {0.0, quarter, false},       {quarter + 1e-9, 0.0, true},
      {3.0, 0.0, true},              {0.1, 6.2, false},           {0.0, 0.0, false},
      {kUnset, 0.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.implement);
    EXPECT_EQ(CVodozoriDozer::ReversingByDivergence(c.implement, c.travel), c.reversing);
  }
}

} // namespace vodozori_dozer_test
