// The tilt-bucket calibration dialog against three inclinometers of the test hub (tilt, bucket
// and stick), on the headless screen with clicks: the shown pitch is the bucket's angle from the
// bucket inclinometer through the attachment's geometry, the instructions guard the Set modes
// once each and zero the value they set, Cancel on an instruction changes nothing, and the
// dialog is online only with the sensors its linkage needs on the "Vendrak" input.
#include "rigvane/excavators/ExcavatorBucketCalTiltVendrakDlg.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace excavator_tilt_calibration_test {

using namespace std::chrono_literals;
using Dlg = CExcavatorBucketCalTiltVendrakDlg;
constexpr double kHalfPi = 1.5707963267948966;

const std::wstring kPitchDual =
    L"Adjust bucket so that:\n\r\n\r (1) 'Tilt Pivot' is level \n\r (2) Tilt is zero\n\r\n\rPress 'Ok' when done";
const std::wstring kPitchSingle =
    L"Adjust bucket so that:\n\r\n\r (1) 'Tilt Pivot' is level \n\r\n\rPress 'Ok' when done";
const std::wstring kRollSingle =
    L"Adjust bucket so that:\n\r\n\r (1) 'Tilt Sensor' is vertical\n\r (2) Tilt is zero\n\r\n\rPress 'Ok' when done";

// The hub's sensors by role: UID and node id.
enum Role : std::uint8_t { kTilt = 2, kBucket = 3, kStick = 4 };
std::uint8_t NodeOf(Role role) { return static_cast<std::uint8_t>(role + 10); }

class ExcavatorBucketCalTiltTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    for (Role role : {kTilt, kBucket, kStick})
      List(role, true);
    dataPort = vendraktest::FreeUdpPort();
    vendrak::CSensorFactory::Settings settings;
    settings.tickMs = 1;
    settings.dataSelectMs = 10;
    settings.dataIdleMs = 5;
    settings.connectRetryMs = 5;
    factory = std::make_unique<vendrak::CSensorFactory>(settings);
    ASSERT_TRUE(factory->UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return factory->BoundDataPort() == dataPort; }, 20s));
    Refresh();
    for (Role role : {kTilt, kBucket, kStick})
      ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Sensor(role) && Sensor(role)->IsOnline(); }, 20s));
    excavator.BucketSensor.NodeID = NodeOf(kBucket);
    excavator.StickSensor.NodeID = NodeOf(kStick);
    attachment.Flags = 0x0001; // a tilting bucket with a single-axis tilt sensor
  }
  void TearDown() override
  {
    factory.reset();
    DialogsFixture::TearDown();
  }
  void List(Role role, bool online)
  {
    hub.SetSensor(vendrak::SensorInfo(role, true, vendrak::kCapAttitude, "incl", "acs80", online, NodeOf(role)));
  }
  void Refresh() { factory->ForceRefreshSensorList(); }
  vendrak::CInclinometerSensor* Sensor(Role role) { return factory->GetInclinometerSensor(role, false); }
  // An attitude frame of one sensor, and the wait until the sensor took it.
  void Attitude(Role role, float pitch, float roll = 0.0f)
  {
    const std::uint64_t stamp = ++time;
    hub.SendData(dataPort, vendraktest::DataFrame(
                               1001, stamp, role,
                               vendraktest::Le().f32(0).f32(pitch).f32(roll).u32(0x3000).bytes));
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Sensor(role)->GetLastTimestamp() == stamp; }, 20s));
  }
  std::unique_ptr<Dlg> Make(const wchar_t* input = L"Vendrak")
  {
    auto dlg = std::make_unique<Dlg>(L"Tilt", *Sensor(kTilt), excavator, attachment, input, nullptr, 0);
    dlg->SetSensorFactory(factory.get());
    return dlg;
  }
  void ClickSetPitch(Dlg& dlg) { ClickWindow(dlg.SetPitchButton()); }
  void ClickSetRoll(Dlg& dlg) { ClickWindow(dlg.SetRollButton()); }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;
  std::unique_ptr<vendrak::CSensorFactory> factory;
  std::uint64_t time = 0;
  XMLExcavator excavator;
  XMLExcavatorAttachment attachment;
};

// The bucket placed so that the dialog's pitch is 0.02 rad: the bucket sensor's offset counts,
// the attachment's tilt pitch and rotation offsets cancel out of it.
TEST_F(ExcavatorBucketCalTiltTest, ConfirmingThePitchInstructionZeroesTheBucketsPitch)
{
  excavator.BucketSensorPitchOffset = 0.05;
  attachment.TiltBucketSensorPitchOffset = 0.1;
  attachment.SensorRotationOffset = 0.3;
  Attitude(kBucket, static_cast<float>(0.02 - kHalfPi - 0.05));
  auto dlg = Make();
  Open(*dlg);
  double pitch = 0.0;
  ASSERT_TRUE(dlg->GetSensorPitch(pitch));
  EXPECT_NEAR(pitch, 0.02, 1e-6);
  dlg->Tick();
  EXPECT_NEAR(dlg->ShownPitch(), 0.02, 1e-6);

  answer = IDOK;
  ClickSetPitch(*dlg);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kPitchSingle);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
  EXPECT_TRUE(dlg->SettingPitch());
  EXPECT_NEAR(dlg->ShownPitchOffset(), -0.02, 1e-6);
  EXPECT_EQ(dlg->ShownPitch(), 0.0) << "the stated pitch is zeroed for the user";

  ClickWindow(dlg->OkButton());
  EXPECT_NEAR(dlg->InclinometerConfig().pitchOffset, -0.02, 1e-6);
}

TEST_F(ExcavatorBucketCalTiltTest, EachInstructionIsShownOnceUntilTheOtherOneHasBeen)
{
  struct Case {
    WORD flags;
    std::wstring pitchText, rollText;
  };
  const Case cases[] = {{0x0001, kPitchSingle, kRollSingle}, {0x0003, kPitchDual, kPitchDual}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    attachment.Flags = c.flags;
    boxes.clear();
    Attitude(kBucket, static_cast<float>(0.25 - kHalfPi));
    Attitude(kTilt, 0.125f);
    auto dlg = Make();
    Open(*dlg);
    EXPECT_EQ(dlg->SingleAxis(), c.flags == 0x0001);
    answer = IDOK;
    ClickSetPitch(*dlg);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.pitchText);
    EXPECT_TRUE(dlg->SettingPitch());
    // Again: the base's mode toggles off and on without the box.
    ClickSetPitch(*dlg);
    EXPECT_FALSE(dlg->SettingPitch());
    ClickSetPitch(*dlg);
    EXPECT_TRUE(dlg->SettingPitch());
    EXPECT_EQ(boxes.size(), 1u);

    // The tilt sensor's pitch is the roll; the roll instruction zeroes it and keeps the tilt.
    double roll = 0.0;
    ASSERT_TRUE(dlg->GetSensorRoll(roll));
    EXPECT_NEAR(roll, 0.125, 1e-6);
    ClickSetRoll(*dlg);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, c.rollText);
    EXPECT_TRUE(dlg->SettingRoll());
    EXPECT_FALSE(dlg->SettingPitch());
    EXPECT_NEAR(dlg->ShownRollOffset(), -0.125, 1e-6);
    EXPECT_NEAR(dlg->TiltConfig(), -0.25, 1e-6);
    EXPECT_TRUE(dlg->RollInstructionShown());
    EXPECT_FALSE(dlg->PitchInstructionShown());

    // The roll instruction cleared the pitch mark: Set Pitch asks again.
    ClickSetPitch(*dlg);
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(dlg->SettingPitch());
    Close(*dlg);
  }
}

TEST_F(ExcavatorBucketCalTiltTest, CancelOnAnInstructionLeavesOffsetsAndModes)
{
  Attitude(kBucket, static_cast<float>(0.02 - kHalfPi));
  Attitude(kTilt, 0.125f);
  auto dlg = Make();
  Open(*dlg);
  answer = IDCANCEL;
  ClickSetPitch(*dlg);
  ClickSetRoll(*dlg);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_FALSE(dlg->SettingPitch());
  EXPECT_FALSE(dlg->SettingRoll());
  EXPECT_FALSE(dlg->PitchInstructionShown());
  EXPECT_FALSE(dlg->RollInstructionShown());
  EXPECT_EQ(dlg->ShownPitchOffset(), 0.0);
  EXPECT_EQ(dlg->ShownRollOffset(), 0.0);
  EXPECT_EQ(dlg->TiltConfig(), 0.0);
  Close(*dlg);
}

TEST_F(ExcavatorBucketCalTiltTest, OnlineOnlyWithTheSensorsTheLinkageNeedsOnTheHubInput)
{
  struct Case {
    const char* what;
    const wchar_t* input;
    WORD excavatorFlags;
    Role offline; // kTilt..kStick, or 0 for none
    DWORD bucketNode;
    bool online;
  };
  const Case cases[] = {
      {"all online", L"Vendrak", 0, Role(0), NodeOf(kBucket), true},
      {"another sensor input", L"Generic", 0, Role(0), NodeOf(kBucket), false},
      {"tilt sensor offline", L"Vendrak", 0, kTilt, NodeOf(kBucket), false},
      {"bucket sensor offline", L"Vendrak", 0, kBucket, NodeOf(kBucket), false},
      {"bucket node not on the hub", L"Vendrak", 0, Role(0), 0x1FF, false},
      {"stick offline without the linkage", L"Vendrak", 0, kStick, NodeOf(kBucket), true},
      {"stick offline with the linkage", L"Vendrak", 1, kStick, NodeOf(kBucket), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    excavator.Flags = c.excavatorFlags;
    excavator.BucketSensor.NodeID = c.bucketNode;
    for (Role role : {kTilt, kBucket, kStick})
      List(role, role != c.offline);
    Refresh();
    for (Role role : {kTilt, kBucket, kStick})
      ASSERT_TRUE(testsupport::WaitForQuickly([&] { return Sensor(role)->IsOnline() == (role != c.offline); }, 20s));
    auto dlg = Make(c.input);
    EXPECT_EQ(dlg->IsOnline(), c.online);
    double pitch = 0.0;
    EXPECT_EQ(dlg->GetSensorPitch(pitch), c.online);
    if (!c.online) {
      // Confirming the pitch instruction then leaves the offset alone (the Set buttons of an
      // offline dialog take no clicks: the instruction is asked for directly).
      Open(*dlg);
      answer = IDOK;
      EXPECT_TRUE(dlg->DisplayPitchMessage());
      EXPECT_TRUE(dlg->PitchInstructionShown());
      EXPECT_EQ(dlg->ShownPitchOffset(), 0.0);
      Close(*dlg);
    }
    if (std::wstring(c.input) != L"Vendrak") {
      EXPECT_EQ(dlg->GetBucketInclinometer(), nullptr);
      EXPECT_EQ(dlg->GetStickInclinometer(), nullptr);
    }
  }
}

} // namespace excavator_tilt_calibration_test
