// The Havrett attitude object and its compass and slope sensors: nothing fed, registration,
// which value each sensor keeps, and a source running as the worker thread while sensors come
// and go and the machine reads.
#include "dovrel/slope/HavrettSensors.h"
#include "testsupport/NoNumbers.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

namespace havretttest {
namespace {

// Feeds one shared attitude object, either by direct AddSensorData calls or through a worker's
// callback, and reads the outcome back through sensors that register as its observers on
// construction. Pitch goes to the main slope sensor, roll to the cross one and heading to the
// compass. The fixture destroys the shared instance on both sides of each test, so histories,
// observers and a running worker do not carry over. Sensors are locals of the test body, so they
// are gone before TearDown destroys the instance they registered with.
class HavrettTest : public ::testing::Test {
protected:
  void SetUp() override { CHavrettAttitudeSensor::DestroyInstance(); }
  void TearDown() override { CHavrettAttitudeSensor::DestroyInstance(); }
  static CHavrettAttitudeSensor& Attitude() { return *CHavrettAttitudeSensor::Instance(); }
};

// An observer that counts its updates.
struct Counter : IHavrettAttitudeObserver {
  void AttitudeDataUpdate() override { ++updates; }
  // Atomic because the worker thread raises it while the test thread polls it.
  std::atomic<int> updates{0};
};

} // namespace

TEST_F(HavrettTest, WithNothingFeedingEverythingReadsZero)
{
  CHavrettCompassSensor compass;
  CHavrettSlopeSensor main(SLOPE_AXIS_MAIN), cross(SLOPE_AXIS_CROSS);
  compass.SetOnline(true);
  compass.SetEnabled(true);
  compass.SetInUse(true);
  EXPECT_EQ(compass.GetHeading(), 0.0);
  for (CHavrettSlopeSensor* sensor : {&main, &cross}) {
    // Starts at 1 so that the zero below shows GetSlope wrote it.
    double slope = 1;
    EXPECT_TRUE(sensor->GetSlope(slope));
    EXPECT_EQ(slope, 0.0);
  }
  double pitch = 7, roll = 8, heading = 9;
  // The call returns true even with nothing stored, so a caller must preset its outputs: the
  // result does not tell whether they were written.
  EXPECT_TRUE(Attitude().GetSensorData(pitch, roll, heading));
  EXPECT_EQ(pitch, 7.0) << "empty histories leave the outputs";
  EXPECT_EQ(roll, 8.0);
  EXPECT_EQ(heading, 9.0);
  EXPECT_FALSE(Attitude().WorkerRuns());
}

TEST_F(HavrettTest, SensorsRegisterWhileTheyLive)
{
  // Held by pointer so that it can be destroyed in mid-test; the count falls from 4 to 3 at the
  // reset.
  auto compassA = std::make_unique<CHavrettCompassSensor>();
  CHavrettCompassSensor compassB;
  CHavrettSlopeSensor main(SLOPE_AXIS_MAIN), cross(SLOPE_AXIS_CROSS);
  EXPECT_EQ(Attitude().ObserverCount(), 4u);
  compassA.reset();
  EXPECT_EQ(Attitude().ObserverCount(), 3u);
  Attitude().AddObserver(nullptr);
  Attitude().AddObserver(&main);
  EXPECT_EQ(Attitude().ObserverCount(), 3u) << "null and a second add change nothing";
  Attitude().RemoveObserver(&main);
  Attitude().RemoveObserver(&main);
  EXPECT_EQ(Attitude().ObserverCount(), 2u);
}

TEST_F(HavrettTest, EachSensorKeepsItsValueOfTheNewestAttitude)
{
  CHavrettCompassSensor compass;
  // The third axis value matches neither main nor cross: that sensor still answers true but its
  // slope stays 0.0.
  CHavrettSlopeSensor main(SLOPE_AXIS_MAIN), cross(SLOPE_AXIS_CROSS), none(static_cast<SlopeSensorAxis>(5));
  HANDLE change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  main.SetChangeEvent(change);
  // The last pass has i = 11, which gives pitch 0.11, roll -0.22 and heading 1.1. The expected
  // values are exactly these, so the sensors hold the newest sample and not a mean of the twelve.
  for (int i = 0; i < 12; ++i)
    Attitude().AddSensorData(0.01 * i, -0.02 * i, 0.1 * i);
  const struct {
    CHavrettSlopeSensor* sensor;
    double expected;
  } slopes[] = {{&main, 0.11}, {&cross, -0.22}, {&none, 0.0}};
  for (const auto& s : slopes) {
    double slope = 1;
    EXPECT_TRUE(s.sensor->GetSlope(slope));
    EXPECT_DOUBLE_EQ(slope, s.expected);
  }
  EXPECT_DOUBLE_EQ(compass.GetHeading(), 1.1);
  EXPECT_EQ(::WaitForSingleObject(change, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "no change event";
  EXPECT_EQ(std::wstring(main.Identifier()), L"Havrett");
  EXPECT_TRUE(main.SetOffset(0.3));
  // SetOffset reports success, yet the offset still reads 0.0 afterwards.
  EXPECT_EQ(main.GetOffset(false), 0.0);
  EXPECT_TRUE(main.OpenComms());
  // The sensor outlives the handle, so it lets go of the event before the handle is closed.
  main.RemoveChangeEvent();
  ::CloseHandle(change);
}

TEST_F(HavrettTest, AValueThatIsNoNumberKeepsTheLastOne)
{
  CHavrettCompassSensor compass;
  CHavrettSlopeSensor main(SLOPE_AXIS_MAIN), cross(SLOPE_AXIS_CROSS);
  for (const double bad : testsupport::kNoNumbers<double>) {
    SCOPED_TRACE(testing::Message() << "value " << bad);
    // Fed again on each pass, because the pass before ended with roll 0.5 and heading 2.5. These
    // values are exact in binary, so they can be compared without a tolerance.
    Attitude().AddSensorData(0.125, -0.25, 1.5);
    Attitude().AddSensorData(bad, bad, bad);
    double slope = 0;
    EXPECT_TRUE(main.GetSlope(slope));
    EXPECT_EQ(slope, 0.125);
    EXPECT_TRUE(cross.GetSlope(slope));
    EXPECT_EQ(slope, -0.25);
    EXPECT_EQ(compass.GetHeading(), 1.5);
    double pitch = 0, roll = 0, heading = 0;
    // The attitude object's own histories must refuse the bad sample too, not just the sensors'
    // kept values.
    Attitude().GetSensorData(pitch, roll, heading);
    EXPECT_EQ(pitch, 0.125);
    EXPECT_EQ(roll, -0.25);
    EXPECT_EQ(heading, 1.5);
    // One value no number leaves the others to be taken.
    Attitude().AddSensorData(bad, 0.5, 2.5);
    EXPECT_TRUE(main.GetSlope(slope));
    EXPECT_EQ(slope, 0.125);
    EXPECT_TRUE(cross.GetSlope(slope));
    EXPECT_EQ(slope, 0.5);
    EXPECT_EQ(compass.GetHeading(), 2.5);
  }
}

TEST_F(HavrettTest, WorkerSourceSignalsWhileSensorsComeAndGoAndTheMachineReads)
{
  std::atomic<int> step{0};
  ASSERT_TRUE(Attitude().StartWorker(
      [&](double& pitch, double& roll, double& heading) {
        // Runs on the worker thread. The count starts at 1, so pitch and heading are positive from
        // the first sample, and the reader's checks for at least 0 hold both before and after it
        // arrives.
        const int n = ++step;
        pitch = 0.001 * n;
        roll = -0.001 * n;
        heading = 0.01 * n;
        return true;
      },
      1));
  EXPECT_FALSE(Attitude().StartWorker({}, 1)) << "one worker at a time";
  CHavrettCompassSensor compass;
  CHavrettSlopeSensor main(SLOPE_AXIS_MAIN);
  Counter counter;
  // Unlike the sensors, this observer does not register itself, so it has to be added here and
  // removed before it goes out of scope.
  Attitude().AddObserver(&counter);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop.load()) {
      double slope = 0;
      main.GetSlope(slope);
      EXPECT_GE(slope, 0.0);
      EXPECT_GE(compass.GetHeading(), 0.0);
    }
  });
  // Each pass registers and unregisters a sensor while the worker may be notifying the observers,
  // so changes to the list meet its use on another thread.
  for (int i = 0; i < 50; ++i) {
    CHavrettSlopeSensor passing(SLOPE_AXIS_CROSS);
    std::this_thread::yield();
  }
  ASSERT_TRUE(testsupport::WaitFor([&] { return counter.updates.load() > 20; }, std::chrono::seconds(20),
                                   std::chrono::milliseconds(1)));
  Attitude().RemoveObserver(&counter);
  // The reader uses main and compass by reference, so it is stopped and joined while both still
  // exist.
  stop.store(true);
  reader.join();
  EXPECT_TRUE(Attitude().StopWorker());
  EXPECT_FALSE(Attitude().WorkerRuns());
  double slope = 0;
  // The last values stay readable after the worker has stopped.
  main.GetSlope(slope);
  EXPECT_GT(slope, 0.0);
  EXPECT_GT(compass.GetHeading(), 0.0);
}

TEST_F(HavrettTest, AStepThatThrowsLeavesTheWorkerRunning)
{
  CHavrettSlopeSensor main(SLOPE_AXIS_MAIN);
  std::atomic<int> step{0};
  ASSERT_TRUE(Attitude().StartWorker(
      [&](double& pitch, double& roll, double& heading) {
        // The count goes up before the throw, so just the first call fails and the second delivers
        // 0.25.
        if (++step == 1)
          throw std::runtime_error("a record the source could not read");
        pitch = 0.25;
        roll = heading = 0.0;
        return true;
      },
      1));
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        // 0.25 can come only from a step after the one that threw, so seeing it shows that the
        // worker went on.
        double slope = 0;
        return main.GetSlope(slope) && slope == 0.25;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(1)));
  EXPECT_TRUE(Attitude().WorkerRuns());
  EXPECT_TRUE(Attitude().StopWorker());
}

} // namespace havretttest
