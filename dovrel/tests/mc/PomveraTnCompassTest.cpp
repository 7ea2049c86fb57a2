// The control box's receiver compass against the fake runtime: binding the attitude port and its
// stream, headings from the records, the change event only while in use and enabled, the
// component's heading reset and calibration operations only while the component's state runs,
// and the stasis energy kept in the machine file.
#include "dovrel/mc/PomveraTnCompass.h"

#include "dovrel/tests/mc/RuntimeFixture.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/base/Sync.h"
#include "project/SiteParameters.h"
#include "runtime_client/DataPorts.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace pomveratest {

using testsupport::WaitFor;
using testsupport::WaitForNotified;

const char* const kPomveraAttitudeSpec = R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "heading", "type": "float32"}, {"name": "roll", "type": "float32"}, {"name": "pitch", "type": "float32"}])";

// One attitude record, also left as a seed of the compass's fuzz target.
std::vector<unsigned char> PomveraAttitude(float heading, float roll, float pitch)
{
  const std::vector<unsigned char> record = mctest::RecordBuilder(kPomveraAttitudeSpec)
                                                .Set<float>("heading", heading)
                                                .Set<float>("roll", roll)
                                                .Set<float>("pitch", pitch)
                                                .Bytes();
  testsupport::LeaveFuzzSeed("pomvera-attitude", "h" + std::to_string(heading) + "-r" + std::to_string(roll),
                             std::string(kPomveraAttitudeSpec) + '\0' + std::string(record.begin(), record.end()));
  return record;
}

class PomveraCompassTest : public mctest::RuntimeFixture {
protected:
  void SetUp() override
  {
    // The site's parameters exist before any sensor thread, as the program makes them at
    // start-up: the compass's enabled test reads them on the receiver thread.
    CSiteParameters::Instance();
    runtime.AddComponent("imu_gnss", "pomvera_receiver", "", {{"attitudeOutput", {"PomveraAttitude", false}}});
    runtime.SetDataSpec("PomveraAttitude", kPomveraAttitudeSpec);
    SetState("Running");
    manager = Connect();
    ASSERT_TRUE(Described(*manager, "imu_gnss", "pomvera_receiver"));
    file.NewDocument();
    file.CreateHeader(XMLMachine{});
  }
  void SetState(const std::string& state)
  {
    Json::Value status;
    status["state"] = state;
    runtime.SetComponentStatus("imu_gnss", status);
  }
  std::unique_ptr<mc::CPomveraTnCompass> Make(const std::string& name = "imu_gnss")
  {
    return std::make_unique<mc::CPomveraTnCompass>(file, name, manager.get());
  }
  // The component operations the runtime was asked for, in order.
  std::vector<std::string> Calls()
  {
    std::vector<std::string> calls;
    for (const auto& request : runtime.RequestsOf("POST"))
      if (request.target.find("/call/") != std::string::npos)
        calls.push_back(request.target.substr(request.target.rfind('/') + 1) + " " + request.body);
    return calls;
  }
  bool SeenOnline(mc::CPomveraTnCompass& compass)
  {
    return testsupport::WaitForNotified([&] { return compass.Online(); }, mctest::kPatience);
  }

  std::unique_ptr<mc::DeploymentManager> manager;
  CXMLMachineFile file;
};

} // namespace pomveratest

using namespace pomveratest;

TEST_F(PomveraCompassTest, UnknownComponentBindsNothing)
{
  auto compass = Make("nowhere");
  EXPECT_EQ(compass->Identifier(), CString(L"PomveraCompass"));
  EXPECT_EQ(mc::CPomveraTnCompass::StaticIdentifier(), CString(L"PomveraCompass"));
  EXPECT_EQ(compass->GetCalibrationRange(), 60);
  EXPECT_FALSE(compass->OpenComms());
  EXPECT_FALSE(compass->Online());
  EXPECT_EQ(runtime.StreamPorts("orvan").count("nowhere.attitudeOutput"), 0u);
  compass->StartCalibration();
  EXPECT_FALSE(compass->Calibrating());
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PomveraCompassTest, HeadingsFromTheAttitudeRecords)
{
  auto compass = Make();
  ASSERT_TRUE(SeenOnline(*compass));
  ASSERT_TRUE(testsupport::WaitForNotified(
      [&] { return runtime.StreamPorts("orvan").count("imu_gnss.attitudeOutput") == 1; }, mctest::kPatience));
  EXPECT_EQ(runtime.StreamPorts("orvan").at("imu_gnss.attitudeOutput")["downsampled_by"], 20);
  EXPECT_TRUE(compass->CloseComms());
  compass->SetInUse(true);
  compass->SetEnabled(true);
  HANDLE changed = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  compass->SetChangeEvent(changed);

  ASSERT_TRUE(SendUntil("imu_gnss.attitudeOutput", PomveraAttitude(-0.1f, 0.25f, -0.125f),
                        [&] { return compass->GetRoll() == 0.25; }, kPomveraAttitudeSpec));
  EXPECT_EQ(compass->GetPitch(), -0.125);
  EXPECT_NEAR(compass->GetRawHeading(), 2 * std::numbers::pi - 0.1, 1e-6) << "normalised into [0, 2 pi)";
  EXPECT_EQ(::WaitForSingleObject(changed, 0), WAIT_OBJECT_0) << "signalled while in use and enabled";
  EXPECT_TRUE(compass->CloseComms()) << "closing unbinds nothing";
  ASSERT_TRUE(SendUntil("imu_gnss.attitudeOutput", PomveraAttitude(1.0f, 0.5f, 0.0f),
                        [&] { return compass->GetRoll() == 0.5; }));

  // Not in use: the values follow the records, the event stays quiet.
  compass->SetInUse(false);
  ::ResetEvent(changed);
  ASSERT_TRUE(SendUntil("imu_gnss.attitudeOutput", PomveraAttitude(1.5f, 0.75f, 0.0625f),
                        [&] { return compass->GetRoll() == 0.75; }));
  EXPECT_EQ(compass->GetPitch(), 0.0625);
  EXPECT_EQ(::WaitForSingleObject(changed, 0), WAIT_TIMEOUT);
  compass->RemoveChangeEvent();
  compass.reset();
  ::CloseHandle(changed);
}

TEST_F(PomveraCompassTest, OperationsNeedTheRunningState)
{
  SetState("Starting");
  auto compass = Make();
  ASSERT_TRUE(testsupport::WaitForNotified(
      [&] { return manager->GetComponent("imu_gnss")->GetStatus()["state"] == "Starting"; },
      mctest::kPatience));
  EXPECT_FALSE(compass->Online()) << "the component runs, its status state does not";
  compass->StartCalibration();
  compass->StopCalibration();
  compass->SetZero();
  EXPECT_FALSE(compass->Calibrating());
  EXPECT_TRUE(Calls().empty());
}

TEST_F(PomveraCompassTest, CalibrationKeepsTheStasisEnergy)
{
  auto compass = Make();
  ASSERT_TRUE(SeenOnline(*compass));
  EXPECT_EQ(compass->StasisEnergy(), 0.0) << "no record in the file";

  runtime.Script("POST", "components/imu_gnss/call/startCalibration", {500, ""}, 1);
  compass->StartCalibration();
  EXPECT_FALSE(compass->Calibrating()) << "a refused start changes nothing";
  compass->StartCalibration();
  EXPECT_TRUE(compass->Calibrating());

  runtime.Script("POST", "components/imu_gnss/call/stopCalibration", {200, "null"}, 1);
  compass->StopCalibration();
  EXPECT_TRUE(compass->Calibrating()) << "a null reply keeps calibrating";
  EXPECT_EQ(compass->StasisEnergy(), 0.0);
  runtime.Script("POST", "components/imu_gnss/call/stopCalibration", {200, R"({"stasis_energy": 2.75})"}, 1);
  compass->StopCalibration();
  EXPECT_FALSE(compass->Calibrating());
  EXPECT_EQ(compass->StasisEnergy(), 2.75);
  const std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].substr(0, 17), "startCalibration ");
  EXPECT_EQ(rctest::JsonOf(calls[0].substr(17)), Json::Value(Json::objectValue)) << "empty arguments";
  EXPECT_EQ(calls[3].substr(0, 16), "stopCalibration ");

  // The next BuildXML makes the record; a second one replaces its value.
  compass->BuildXML(file);
  XMLImuCompass stored;
  ASSERT_TRUE(file.ExtractRecord(stored, 0));
  EXPECT_EQ(stored.StasisEnergy, 2.75);
  auto reread = Make();
  EXPECT_EQ(reread->StasisEnergy(), 2.75);
  runtime.Script("POST", "components/imu_gnss/call/stopCalibration", {200, R"({"stasis_energy": 0.5})"}, 1);
  compass->StartCalibration();
  compass->StopCalibration();
  compass->BuildXML(file);
  XMLImuCompass second;
  EXPECT_FALSE(file.ExtractRecord(second, 1)) << "one record";
  ASSERT_TRUE(file.ExtractRecord(second, 0));
  EXPECT_EQ(second.StasisEnergy, 0.5);
}

TEST_F(PomveraCompassTest, ZeroOnlyWhenTheResetIsAccepted)
{
  auto compass = Make();
  ASSERT_TRUE(SeenOnline(*compass));
  compass->SetInUse(true);
  compass->SetEnabled(true);
  ASSERT_TRUE(SendUntil("imu_gnss.attitudeOutput", PomveraAttitude(1.0f, 0.5f, 0.0f),
                        [&] { return compass->GetRoll() == 0.5; }));
  ASSERT_NEAR(compass->GetHeading(), 1.0, 1e-6);

  runtime.Script("POST", "components/imu_gnss/call/resetHeading", {503, ""}, 1);
  compass->SetZero();
  EXPECT_NEAR(compass->GetHeading(), 1.0, 1e-6) << "a refused reset changes nothing";
  compass->SetZero();
  EXPECT_EQ(compass->GetRawHeading(), 0.0);
  EXPECT_EQ(compass->GetHeading(), 0.0);
  ASSERT_TRUE(SendUntil("imu_gnss.attitudeOutput", PomveraAttitude(0.25f, 0.125f, 0.0f),
                        [&] { return compass->GetRoll() == 0.125; }));
  EXPECT_NEAR(compass->GetHeading(), 0.25, 1e-6) << "the component's heading after its reset";
  EXPECT_EQ(Calls().size(), 2u);
}

// The compass deleted while records stream in: its attitude handler runs on the runtime client's
// port-data thread and writes the compass's heading, roll and pitch, so the delete waits for a
// handler already running and keeps every later one out; a handler left running into the
// destroyed compass or its binding is reported by the thread sanitizer build.
TEST_F(PomveraCompassTest, ACompassDeletedWhileRecordsComeLeavesNoHandlerRunning)
{
  const mctest::RecordStream box(runtime, "imu_gnss.attitudeOutput", PomveraAttitude(0.5f, -0.25f, 0.125f));
  for (int round = 0; round < 48; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::unique_ptr<mc::CPomveraTnCompass> made = Make();
    // The handler has run at least once: the next one may be under way as the compass goes.
    ASSERT_TRUE(WaitForNotified([&] { return made->GetPitch() == 0.125; }, mctest::kPatience));
    made.reset();
  }
}

TEST(PomveraCompassReader, TextFieldsGiveNoReading)
{
  McLib::OutputPort port("attitudeOutput");
  double heading = 9.0, roll = 9.0, pitch = 9.0;
  EXPECT_FALSE(mc::CPomveraTnCompass::ReadAttitude(port, heading, roll, pitch)) << "no record yet";
  ASSERT_TRUE(port.SetDataType(R"([{"name": "heading", "type": "float32"}, {"name": "roll", "type": "float32"},
    {"name": "pitch", "type": "string", "size": 4}])"));
  port.PushData(McLib::Record(12, 0));
  testsupport::LeaveFuzzSeed("pomvera-attitude", "text-pitch",
                             std::string(R"([{"name": "heading", "type": "float32"}, {"name": "pitch", "type": "string", "size": 4}])") +
                                 std::string(9, '\0'));
  EXPECT_FALSE(mc::CPomveraTnCompass::ReadAttitude(port, heading, roll, pitch));
  EXPECT_EQ(heading, 9.0) << "nothing taken from the record";
  EXPECT_EQ(roll, 9.0);
  EXPECT_EQ(pitch, 9.0);
  ASSERT_TRUE(port.SetDataType(kPomveraAttitudeSpec));
  port.PushData(PomveraAttitude(7.0f, 0.5f, 0.25f));
  ASSERT_TRUE(mc::CPomveraTnCompass::ReadAttitude(port, heading, roll, pitch));
  EXPECT_NEAR(heading, 7.0 - 2 * std::numbers::pi, 1e-6);
  EXPECT_EQ(roll, 0.5);
  EXPECT_EQ(pitch, 0.25);
}
