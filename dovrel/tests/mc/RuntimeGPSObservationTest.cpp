// The control-box receiver's static observation: the observation dialog runs modally on the
// receiver, takes the 1 Hz positions the receiver's records bring, and the receiver goes back to
// fast positioning when it ends, with OK at the required count or with Cancel.
#include "dovrel/tests/mc/RuntimeGPSTestSupport.h"

#include "dovrel/gnss/StaticGPSObservationDlg.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

namespace {

// Joins a fake runtime, a connected manager and a receiver on a stepped clock, so that the modal
// observation dialog can be driven from a script. A test calls Connect first, queues its script
// steps and then calls MakeObservation, which returns when the dialog has ended. WGS positions
// arrive as streamed records, while Position hands grid positions straight to the receiver.
class RuntimeGPSObservation : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    gpstest::AddReceiverComponents(runtime);
    manager = mctest::ConnectedManager(runtime);
    file.NewDocument();
    receiver = std::make_unique<gpstest::RecordingGPS>(L"Receiver", L"gps", file, nullptr,
                                                       gpstest::RecordingGPS::ButtonFactory{},
                                                       gpstest::RecordingGPS::AdjustmentDlgFactory{}, manager.get());
    gpstest::PrepareReceiver(*receiver, clock);
    // One accepted position completes the observation, so a single Position call is enough.
    observation.requiredCount = 1;
    observation.maxHorizontalPrecision = 0.05;
    observation.maxVerticalPrecision = 0.08;
  }
  void TearDown() override
  {
    dlgtest::Pump();
    // The receiver was given the manager as a raw pointer, so it has to go before the manager is
    // reset.
    gpstest::CloseAndDelete(receiver);
    manager.reset();
    dlgtest::DialogFixture::TearDown();
  }
  bool Connect()
  {
    if (!gpstest::ConnectReceiver(*receiver, clock))
      return false;
    // The WGS position the dialog averages.
    return testsupport::RepeatUntil(
        [&] { runtime.SendRecord("orvan", gpstest::kLlhPort, gpstest::Wgs(0.9, 0.2, 120.5, 4)); },
        [&] { return receiver->PosHeight() == 120.5; }, mctest::kPatience);
  }
  // A fixed position record, as the receiver's handler hands it over.
  void Position()
  {
    // Each call moves the time on by 1000, so the first position carries 101000 and the next
    // 102000.
    ULONGLONG time = m_time += 1000;
    receiver->ProcessPosition(time, geo_nee{5000.0, 2000.0, 80.0}, 0.01f, 0.02f, 4);
  }

  rctest::FakeRuntime runtime;
  std::unique_ptr<mc::DeploymentManager> manager;
  CXMLMachineFile file;
  dovreltest::SteppedClock clock;
  std::unique_ptr<gpstest::RecordingGPS> receiver;
  SensorObservation observation;
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
  ULONGLONG m_time = 100000;
};

TEST_F(RuntimeGPSObservation, AFixedPositionAtTheRequiredCountEndsWithOK)
{
  ASSERT_TRUE(Connect());
  // Starts as true, so the check below also fails if the script step never ran.
  bool fastDuring = true;
  script.Run({[&] {
                fastDuring = receiver->FastPositioningActive();
                Position();
              },
              [] {}});
  EXPECT_TRUE(receiver->MakeObservation(observation));
  EXPECT_FALSE(script.GaveUp());
  EXPECT_FALSE(fastDuring);
  EXPECT_TRUE(receiver->FastPositioningActive());
  EXPECT_EQ(observation.sensor, receiver.get());
  EXPECT_EQ(observation.kind, 1);
  geo_llh wgs{};
  observation.point.GetWGS84(wgs);
  EXPECT_DOUBLE_EQ(wgs.lat, 0.9);
  // The height is the streamed 120.5, not the 80.0 that Position passes.
  EXPECT_DOUBLE_EQ(wgs.height, 120.5);
}

TEST_F(RuntimeGPSObservation, CancelEndsWithoutAnObservation)
{
  ASSERT_TRUE(Connect());
  // Posted rather than sent, so the step returns before the dialog handles the cancel.
  script.Run({[] { ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); }});
  EXPECT_FALSE(receiver->MakeObservation(observation));
  EXPECT_TRUE(receiver->FastPositioningActive());
  EXPECT_EQ(observation.kind, 0);
}

TEST_F(RuntimeGPSObservation, ANotConnectedReceiverOpensNoDialog)
{
  EXPECT_FALSE(receiver->MakeObservation(observation));
  // The sensor is filled in even on failure, so only the return value tells whether an observation
  // was made.
  EXPECT_EQ(observation.sensor, receiver.get());
}

} // namespace
