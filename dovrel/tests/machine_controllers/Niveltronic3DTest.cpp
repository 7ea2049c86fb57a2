// The Niveltronic 3D levelling controller: the Navitronic CAN frames without steering, as the
// controller's end of the CAN emulator reads them; the frames it ignores; its counters, menu,
// machine-file record and the link under three threads at once.
#include "dovrel/machine_controllers/Niveltronic3D.h"

#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/machine_controllers/NavitronicCANTestSupport.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// Inside navitronic_tests, whose helpers come before any of the same name elsewhere in the
// test program.
namespace navitronic_tests::niveltronic {
namespace {

using TestNiveltronic = TestController<CNiveltronic3D>;

// In the Navitronic's order: 0x323, 0x223 (the counter that stays 0 is read here), 0x243, 0x263,
// 0x1C3 (never counted), 0x2C3, 0x3C3.
std::array<int, 7> CountsOf(CNiveltronic3D& n)
{
  // Zero-filled first because slot 4 is never passed on: a 0 there in an expectation says nothing
  // about whether 0x1C3 was received.
  std::array<int, 7> c{};
  // The arguments are deliberately out of slot order. GetPacketCounts gives the 0x243 and 0x263
  // counts second and third and the counter that stays 0 fourth, so c[1] goes in fourth place to
  // keep the array in frame order.
  n.GetPacketCounts(c[0], c[2], c[3], c[1], c[5], c[6]);
  return c;
}

class Niveltronic3DTest : public ::testing::Test {
protected:
  Niveltronic3DTest() : niv_(file_, NIVELTRONIC_3D_SENSOR_RIGHT, clock_) {}

  // Kept out of the constructor because the menu and machine-file tests run without a link. A
  // failed ASSERT here leaves only this helper, so the calling test would carry on with a closed
  // bus.
  void Open() { ASSERT_TRUE(bus_.Open(niv_)); }

  // Declaration order matters: niv_ takes clock_ and file_ in its constructor, so both must be
  // built before it, and as the last member it is destroyed before the bus it was opened on.
  dovreltest::ManualClock clock_;
  CXMLMachineFile file_;
  Bus<CNiveltronic3D> bus_;
  TestNiveltronic niv_;
};

TEST_F(Niveltronic3DTest, IdentityAndLinkSettings)
{
  EXPECT_EQ(niv_.Identifier(), CString(L"Niveltronic3D"));
  EXPECT_EQ(niv_.StringID(), 16146u);
  EXPECT_EQ(niv_.BitRate(), 4);
  EXPECT_FALSE(niv_.ExtendedIds());
  EXPECT_FALSE(niv_.CanDoSteerinGain());
  // The setter is accepted but has no effect: the gain still reads 0.0 afterwards, not 3.0.
  niv_.SetSteeringGainFront(3.0);
  EXPECT_EQ(niv_.SteeringGainFront(), 0.0);
  EXPECT_EQ(niv_.CrossTrackGainRear(), 0.0);
  EXPECT_EQ(niv_.RadiusForwardPosition(), 0.0);
  Open();
  EXPECT_EQ(niv_.ControlCommsState(), COMMS_CONNECTED);
}

// The steering operations leave every frame as it was and send nothing; the velocity and the
// stationing still reach the elevation and stationing frames.
TEST_F(Niveltronic3DTest, NoSteeringFrameAndOnlyVelocityAndStationingAct)
{
  Open();
  niv_.SetImplementElevation(IMPLEMENT_CONTROL_LEFT, 0.001, false);
  niv_.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, 0.5, false); // mounting right: written
  niv_.SendElevationData();
  // Baseline for the steering calls below; the frame sent after them must match it byte for byte.
  const Bytes before = DataOf(bus_.Next());
  niv_.SetCrossTrackError(Steer(4), 1.0);
  niv_.SetSteerRadius(Steer(0), 25.0);
  niv_.SetTableExtension(IMPLEMENT_CONTROL_LEFT, 2.0);
  niv_.SetUseSteeringControl(false);
  // Had this sent anything, that frame would be read next, ahead of the 0x323 from the following
  // call.
  niv_.SendSteeringData();
  niv_.SendElevationData();
  const tagCAN_PACKET next = bus_.Next();
  EXPECT_EQ(next.id, 0x323u) << "no steering frame";
  EXPECT_EQ(DataOf(next), before);
  EXPECT_EQ(Bytes({before[0], before[1]}), (Bytes{0xE4, 0xED})) << "atan(0.5) x -10000 = -4636";

  niv_.SetVelocity(0.2);
  niv_.SetStationing(Steer(2), 100.05);
  niv_.SendElevationData();
  const Bytes elevation = DataOf(bus_.Next());
  // The velocity sits low byte first: 0x04B0 is 1200 for 0.2.
  EXPECT_EQ(Bytes({elevation[4], elevation[5], elevation[6], elevation[7]}), (Bytes{0xB0, 0x04, 0, 0}));
  // Successive calls alternate between the 0x263 status and the 0x243 stationing frame, so three
  // calls are needed to see a second status. The distances travel in hundredths: 1.0 is 0x64 and
  // 2.0 is 0xC8.
  niv_.SetRamPrismDistances(1.0, 2.0);
  const tagCAN_PACKET status = bus_.Next();
  EXPECT_EQ(status.id, 0x263u);
  EXPECT_EQ(DataOf(status), (Bytes{0x85, 0, 0, 0x64, 0, 0xC8, 0, 0}));
  niv_.SetRamPrismDistances(1.0, 2.0);
  const tagCAN_PACKET stationing = bus_.Next();
  EXPECT_EQ(stationing.id, 0x243u);
  // 100.05 is 1000.5 tenths and goes out as 1000, which is 0x03E8, low byte first.
  EXPECT_EQ(DataOf(stationing), (Bytes{0, 0, 0xE8, 0x03, 0, 0, 0, 0})) << "1000 tenths, no steering offset";
  niv_.SetRamPrismDistances(1.0, 2.0);
  // The top bit of the first byte changes from one status frame to the next, 0x85 and then 0x05.
  EXPECT_EQ(bus_.Next().data[0], 0x05);

  EXPECT_EQ(CountsOf(niv_), (std::array<int, 7>{3, 0, 1, 2, 0, 0, 0}));
  std::vector<unsigned char> contents;
  niv_.GetPacketContents(contents);
  // Blocks use the same seven-slot order as CountsOf, so 1 is 0x223 and 0 is 0x323.
  EXPECT_EQ(Block(contents, 1), Bytes{}) << "the steering slot stays 0";
  EXPECT_EQ(Block(contents, 0), elevation);
}

TEST_F(Niveltronic3DTest, MountingOtherNeverWritesTheCrossSlope)
{
  Bus<CNiveltronic3D> bus;
  // The mounting is fixed at construction, so this test needs its own controller and bus. With the
  // right mounting the same slope puts -4636 in the first two bytes; here the whole frame stays
  // zero.
  TestNiveltronic niv(file_, NIVELTRONIC_3D_SENSOR_OTHER, clock_);
  ASSERT_TRUE(bus.Open(niv));
  niv.SetImplementCrossSlope(IMPLEMENT_CONTROL_LEFT, 0.5, false);
  niv.SendElevationData();
  EXPECT_EQ(DataOf(bus.Next()), Bytes{});
  niv.SetRamPrismDistances(0, 0);
  // Byte 2 of the status frame tells the mountings apart: 1 here, 0 for the right mounting.
  EXPECT_EQ(bus.Next().data[2], 1);
}

// The table-extension frame is ignored, and no status code makes an extension available.
TEST_F(Niveltronic3DTest, ExtensionsAreAlwaysFalseAndTheirFrameIsIgnored)
{
  Open(); // a slope sensor reads nothing from a controller that is not connected
  CSlopeSensor* cross = niv_.GetSlopeSensor(SLOPE_AXIS_CROSS, L"", SLOPE_MOUNT_IMPLEMENT);
  ASSERT_NE(cross, nullptr);
  const tagCAN_PACKET extensions = Words(0x1C3, 2500, 2500, 100, 0);
  Seed("niveltronic-extensions", extensions);
  niv_.Receive(extensions);
  EXPECT_FALSE(cross->SlopeValid());
  for (BYTE code = 0; code <= 8; ++code) {
    niv_.Receive(Status(0x85, code, 0x7F));
    // A value no extension would have, to show that a refused call leaves the output untouched.
    double extension = -1;
    bool a = false, b = false;
    EXPECT_FALSE(niv_.GetTableExtension(IMPLEMENT_CONTROL_LEFT, extension, a, b)) << int(code);
    EXPECT_FALSE(niv_.GetTableExtension(IMPLEMENT_CONTROL_RIGHT, extension, a, b)) << int(code);
    EXPECT_EQ(extension, -1);
  }
  // Starting with 0x45 instead of 0x85, this one is neither counted nor stored: the count stays at
  // the loop's 9, and slot 6 still holds its last frame, code 8.
  niv_.Receive(Status(0x45, 0, 0));
  const tagCAN_PACKET slopes = Words(0x2C3, -100, 100, -5000, 5000);
  Seed("niveltronic-slopes", slopes);
  niv_.Receive(slopes);
  EXPECT_EQ(CountsOf(niv_), (std::array<int, 7>{0, 0, 0, 0, 0, 1, 9})) << "the fourth counter stays 0";
  std::vector<unsigned char> contents;
  niv_.GetPacketContents(contents);
  EXPECT_EQ(Block(contents, 4), Bytes{}) << "the 0x1C3 slot stays 0";
  EXPECT_EQ(Block(contents, 5), DataOf(slopes));
  EXPECT_EQ(Block(contents, 6), (Bytes{0x85, 8, 0x7F}));
  EXPECT_TRUE(niv_.PCCommsOK());

  C2DElevationSensor* left = niv_.GetElevationSensor(SMP_IMPLEMENT_LEFT);
  C2DElevationSensor* right = niv_.GetElevationSensor(SMP_IMPLEMENT_RIGHT);
  ASSERT_TRUE(left && right);
  // Words are in units of 1/10000, so 5000 gives an elevation of 0.5 and 100 a gradient of 0.01,
  // which the slope sensor returns as an angle.
  EXPECT_DOUBLE_EQ(left->GetElevation(), 0.5);
  EXPECT_DOUBLE_EQ(right->GetElevation(), -0.5);
  CSlopeSensor* leftMain = niv_.GetSlopeSensor(SLOPE_AXIS_MAIN, L"", SLOPE_MOUNT_IMPLEMENT);
  double slope = 0;
  ASSERT_TRUE(leftMain->GetSlope(slope));
  EXPECT_DOUBLE_EQ(slope, std::atan(0.01));
}

// The menu has the pzGPS loss time-out only with two pzGPS receivers, at the first id, and takes
// one id either way.
TEST_F(Niveltronic3DTest, MenuHasOnlyThePzGPSTimeOut)
{
  std::vector<MenuTree> menus;
  EXPECT_EQ(niv_.GetControlMenuIDs(40, menus), 41);
  EXPECT_TRUE(menus.empty());
  CWnd* window = nullptr;
  UINT result = 0;
  niv_.SetDualpzGPS(true);
  EXPECT_EQ(niv_.GetControlMenuIDs(40, menus), 41);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].commandId, 40u);
  EXPECT_EQ(menus[0].text, CString(L"OK pz Loss Time"));
  EXPECT_EQ(menus[0].groupText, CString(L"pzGPS"));
  EXPECT_FALSE(niv_.MenuRequest(41, &window, nullptr, 0, result));

  niv_.SetNopzTimeout(3);
  // Each row starts from the value the previous one left. "nine" and "-2" are rejected and keep
  // the 9, while "0" is a valid entry.
  const std::pair<const wchar_t*, DWORD> typed[] = {{L"9", 9}, {L"nine", 9}, {L"-2", 9}, {L"0", 0}};
  for (const auto& [text, timeout] : typed) {
    ASSERT_TRUE(niv_.MenuRequest(40, &window, nullptr, 0, result));
    auto* keypad = dynamic_cast<CNumericKeypad*>(window);
    ASSERT_NE(keypad, nullptr);
    // Stands in for typing, so it must come between MenuRequest, which supplies the keypad, and
    // EndMenuRequest, which reads it.
    keypad->m_text = text;
    bool changed = false;
    // Returns true for rejected text as well: the result says the id was handled, not that the
    // value changed.
    EXPECT_TRUE(niv_.EndMenuRequest(40, IDOK, changed));
    EXPECT_EQ(niv_.NopzTimeout(), timeout) << testing::PrintToString(std::wstring(text));
  }
  bool changed = false;
  EXPECT_FALSE(niv_.EndMenuRequest(41, IDOK, changed));
}

TEST_F(Niveltronic3DTest, MachineFileRecordWrittenReadAndWrittenAgainIsTheSame)
{
  machinefile_test::TestMachineFile first;
  machinefile_test::Load(first, L"<Machine name=\"M\"></Machine>");
  {
    TestNiveltronic saved(first, NIVELTRONIC_3D_SENSOR_LEFT, clock_);
    saved.SetNopzTimeout(6);
    std::vector<CSlopeSensor*> sensors;
    saved.GetSlopeSensors(sensors);
    ASSERT_EQ(sensors.size(), 3u);
    // Sensor 1 is the right main slope, as the record's RightMainSlopeOffset shows below.
    saved.SetSlopeOffset(sensors[1], 0.0625);
    saved.BuildXML(first);
  }
  const std::wstring written = first.Text();
  XMLNavitronic record;
  ASSERT_TRUE(first.ExtractRecord(record));
  // The record holds the time-out multiplied by 1000, so 6 is written as 6000.
  EXPECT_EQ(record.NopzTimeout, 6000u);
  EXPECT_EQ(record.RightMainSlopeOffset, 0.0625);

  TestNiveltronic loaded(first, NIVELTRONIC_3D_SENSOR_LEFT, clock_);
  loaded.UpdateParametersFromXML(first);
  std::vector<CSlopeSensor*> sensors;
  loaded.GetSlopeSensors(sensors);
  EXPECT_EQ(loaded.GetSlopeOffset(sensors[1], false), 0.0625);
  // Set explicitly before the second write, so of the two values only the slope offset is checked
  // as loaded.
  loaded.SetNopzTimeout(6);
  machinefile_test::TestMachineFile second;
  // Starts from the same empty machine as the first file, so the complete texts can be compared.
  machinefile_test::Load(second, L"<Machine name=\"M\"></Machine>");
  loaded.BuildXML(second);
  EXPECT_EQ(second.Text(), written);
}

TEST_F(Niveltronic3DTest, ThreeThreadsNeverSeeATornFrame)
{
  Open();
  // The shared test gets CountsOf as a callback, so it reads the counters in slot order.
  ThreeThreadsNeverSeeATornFrame<CNiveltronic3D>(niv_, bus_, [](CNiveltronic3D& n) { return CountsOf(n); });
}

} // namespace
} // namespace navitronic_tests::niveltronic
