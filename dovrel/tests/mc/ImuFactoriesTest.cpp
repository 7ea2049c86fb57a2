/*
 * Runs each IMU source through the same path: list its single choice, let that factory fill an
 * XMLInclinometer with WriteConfig, hand the record back to the enumerator's AddToDeployment and
 * compare the resulting specification as JSON. Two helpers carry this path, one picking the choice
 * and one doing the whole run. A table drives the checks common to all the kinds, while later
 * tests pin the components, names and links that are deployed. WriteConfig has to come before the
 * enumerator's AddToDeployment, because a record is recognised by the FactoryType written there.
 * The last test fixes the number-to-label table for orientations.
 */
#include "dovrel/mc/ImuFactories.h"
#include "dovrel/tests/mc/McTestSupport.h"

#include "runtime_client/DeploymentSpecification.h"

#include <gtest/gtest.h>

#include <memory>

using mc::DeploymentSpecification;
using mc::InclinometerEnumerator;
using mc::InclinometerFactoryPtr;
using mctest::SameJson;

namespace {

// One row per IMU source with the values its factory must write. The text in what is only streamed
// into failure messages, since a failing check inside the loop would not show its row.
struct Kind {
  const char* what;
  // A maker rather than an object, so each pass of the loop gets a newly built enumerator.
  std::unique_ptr<InclinometerEnumerator> (*make)();
  const wchar_t* factoryType;
  int nodeId;
  const char* displayName;
  const wchar_t* type; // Type written by WriteConfig
  bool orientationZero; // WriteConfig sets Orientation to 0
};

// Wraps the constructor of a concrete source in a plain function, so that sources of different
// types fit the one pointer type of Kind::make.
template <class E> std::unique_ptr<InclinometerEnumerator> Make()
{
  return std::make_unique<E>();
}

// Both EPSON rows show the same display name, so the factory type, Type and node id, 101 against
// 302, tell them apart. orientationZero splits the kinds: from a starting Orientation of 5,
// Pomvera must end at 0 and Yorvask must still hold 5.
const Kind kKinds[] = {
    {"Ebrisk", Make<mc::EbriskInclinometer>, L"Ebrisk-ATTITUDE_EKF", 300, "Ebrisk", L"", false},
    {"bucket simulator", Make<mc::BucketSimulator>, L"BUCKET-SIMULATOR", 301, "BucketSimulator", L"", false},
    {"EPSON EKF", Make<mc::EpsonEkfInclinometer>, L"EPSON-EKF", 101, "EPSON-EKF", L"EPSON-EKF", true},
    {"EPSON EKF LPS", Make<mc::EpsonEkfLPSExcavatorInclinometer>, L"LPS-EPSON-EKF", 302, "EPSON-EKF",
     L"LPS-EPSON-EKF", true},
    {"Pomvera", Make<mc::PomveraImu>, L"Pomvera-IMU", 303, "Pomvera-IMU", L"Pomvera-IMU", true},
    {"Yorvask", Make<mc::YorvaskImu>, L"Yorvask-IMU", 310, "Yorvask-IMU", L"Yorvask-IMU", false},
};

// Returns null for an empty list and goes on after a wrong count, because EXPECT only records the
// failure; the fatal ASSERT macros cannot be used in a function that returns a value.
InclinometerFactoryPtr OnlyChoice(InclinometerEnumerator& enumerator)
{
  auto list = enumerator.AvailableInclinometers();
  EXPECT_EQ(list.items.size(), 1u);
  return list.items.empty() ? nullptr : list.items[0];
}

// An orientation of -1, the default, leaves the record with whatever WriteConfig made of it; 0 and
// above are forced in.
Json::Value Deployed(InclinometerEnumerator& enumerator, const std::string& name, int orientation = -1)
{
  XMLInclinometer record;
  if (orientation >= 0)
    record.Orientation = static_cast<DWORD>(orientation);
  OnlyChoice(enumerator)->WriteConfig(name, record);
  // Set a second time because WriteConfig of some kinds resets Orientation to 0. With the EPSON
  // source and 16 the field goes 16, 0, 16, and without this step the deployment would carry 0.
  if (orientation >= 0)
    record.Orientation = static_cast<DWORD>(orientation);
  DeploymentSpecification specification;
  EXPECT_TRUE(enumerator.AddToDeployment(record, specification));
  return specification.Spec();
}

} // namespace

TEST(ImuFactories, EachKindListsOneChoiceAndWritesItsRecord)
{
  for (const Kind& kind : kKinds) {
    auto enumerator = kind.make();
    InclinometerFactoryPtr factory = OnlyChoice(*enumerator);
    ASSERT_TRUE(factory) << kind.what;
    EXPECT_EQ(factory->GetNodeID(), kind.nodeId) << kind.what;
    EXPECT_EQ(factory->GetDisplayName(), kind.displayName) << kind.what;

    // The fields are preset with values that no row expects to be written, so a field that
    // WriteConfig clears or replaces can be told from one it leaves alone.
    XMLInclinometer record;
    record.MountedOn = L"Boom";
    record.Type = L"old";
    record.Orientation = 5;
    record.FilterLevel = 2.5;
    record.SerialNumber = 9;
    record.Config[L"x"] = L"y";
    factory->WriteConfig("boom_ekf", record);
    EXPECT_EQ(record.Name, L"boom_ekf") << kind.what;
    EXPECT_EQ(record.NodeID, static_cast<DWORD>(kind.nodeId)) << kind.what;
    EXPECT_EQ(record.FactoryType, kind.factoryType) << kind.what;
    EXPECT_EQ(record.Type, kind.type) << kind.what;
    EXPECT_EQ(record.Orientation, kind.orientationZero ? 0u : 5u) << kind.what;
    EXPECT_TRUE(record.Config.empty()) << kind.what;
    EXPECT_EQ(record.MountedOn, L"Boom");
    EXPECT_EQ(record.FilterLevel, 2.5);
    EXPECT_EQ(record.SerialNumber, 9u);

    // The written record is recognised again, by exact FactoryType only.
    EXPECT_TRUE(enumerator->FactoryFromConfig(record)) << kind.what;
    // Three near misses: all lower case, one trailing space, and no text. A lookup that ignored
    // case or trimmed blanks would accept one of them and fail here.
    for (const CString& other : {CString(kind.factoryType).MakeLower(), CString(kind.factoryType) + L" ", CString()}) {
      XMLInclinometer changed = record;
      changed.FactoryType = other;
      EXPECT_FALSE(enumerator->FactoryFromConfig(changed)) << kind.what;
    }
  }
}

TEST(ImuFactories, EbriskChainsSensorFilterAndAttitude)
{
  mc::EbriskInclinometer ebrisk;
  XMLInclinometer record;
  DeploymentSpecification specification;
  // Both names go into one specification through one reused record, so the second deployment must
  // add to the first and WriteConfig must replace the earlier name.
  for (const char* name : {"bucket", "stick"}) {
    OnlyChoice(ebrisk)->WriteConfig(name, record);
    ASSERT_TRUE(ebrisk.AddToDeployment(record, specification));
  }
  const char* const attitude = R"({"type": "AttitudeFrmEulerDcmEKF", "properties": {
      "gyro_x_error_cov": 2.5e-9, "gyro_x_process_cov": 1e-14, "gyro_y_error_cov": 2.5e-9,
      "gyro_y_process_cov": 1e-14, "motion_detect_gyro_y": 2, "motion_detect_pitch_angle": 5,
      "motion_detect_roll_angle": 5, "pitch_angle_error_cov": 1e-8, "pitch_angle_meas_cov": 1e-6,
      "pitch_angle_process_cov": 2.5e-7, "roll_angle_error_cov": 1e-8, "roll_angle_meas_cov": 2.5e-5,
      "roll_angle_process_cov": 2.5e-7, "sampling_time": 10, "initialization_time": 1}})";
  // The name bucket becomes a chain of three components: bucketEbrisk feeds bucketLPF, which feeds
  // bucket. Each hop carries accelerometer and gyro on separate links, so two hops give four links
  // per name and eight in all. Only the sensors appear under peers, as they are the components
  // with a connection.
  const std::string expected = std::string(R"({"components": {
      "bucketEbrisk": {"type": "ebrisk_sensor", "connection": "j1939",
                       "properties": {"connection": {"name": "1", "typename": "j1939"}}},
      "bucketLPF": {"type": "LPF", "properties": {"sampling_time": 10.0, "cutoff_frequency": 2.0}},
      "bucket": )") + attitude + R"(,
      "stickEbrisk": {"type": "ebrisk_sensor", "connection": "j1939",
                      "properties": {"connection": {"name": "1", "typename": "j1939"}}},
      "stickLPF": {"type": "LPF", "properties": {"sampling_time": 10.0, "cutoff_frequency": 2.0}},
      "stick": )" + attitude + R"(},
    "peers": ["j1939-bucketEbrisk", "j1939-stickEbrisk"],
    "connections": [
      {"output": "bucketEbrisk.accelerometerOutput", "input": "bucketLPF.accelerometerInput", "type": "Data"},
      {"output": "bucketEbrisk.gyroOutput", "input": "bucketLPF.gyroInput", "type": "Data"},
      {"output": "bucketLPF.gyroOutput", "input": "bucket.gyroInput", "type": "Data"},
      {"output": "bucketLPF.accelerometerOutput", "input": "bucket.accelerometerInput", "type": "Data"},
      {"output": "stickEbrisk.accelerometerOutput", "input": "stickLPF.accelerometerInput", "type": "Data"},
      {"output": "stickEbrisk.gyroOutput", "input": "stickLPF.gyroInput", "type": "Data"},
      {"output": "stickLPF.gyroOutput", "input": "stick.gyroInput", "type": "Data"},
      {"output": "stickLPF.accelerometerOutput", "input": "stick.accelerometerInput", "type": "Data"}]})";
  EXPECT_TRUE(SameJson(specification.Spec(), expected));
}

TEST(ImuFactories, BucketSimulatorRateHasSevenDecimals)
{
  mc::BucketSimulator simulator;
  EXPECT_TRUE(SameJson(Deployed(simulator, "bucket"),
                       R"({"components": {"bucket": {"type": "bucket_simulator", "properties": {"rate": 0.7853981}}}})"));
}

TEST(ImuFactories, EpsonEkfNamesItsImuAfterTheNamePrefix)
{
  // Builds the expected JSON for an IMU feeding one attitude filter. The orientation belongs to
  // the IMU component, and the IMU's name recurs in its peer entry and its link.
  const auto expected = [](const std::string& imu, const std::string& ekf, int orientation) {
    return R"({"components": {")" + imu + R"(": {"type": "epson550", "connection": "canopen", "properties": {
          "connection": {"node_id": 101, "product": 0, "vendor": 0, "device": 131476}, "orientation": )" +
           std::to_string(orientation) + R"(}},
        ")" + ekf + R"(": {"type": "ekf_attitude", "properties": {"debug": false, "gyro_bias_drift": 1.0,
          "gyro_noise": 0.005, "acceleration_error": 2.0, "stationary_speed": 0.1}}},
      "peers": ["canopen_bm-)" + imu + R"("],
      "connections": [{"output": ")" + imu + R"(.imuOutput", "input": ")" + ekf + R"(.imuInput", "type": "Data"}]})";
  };
  mc::EpsonEkfInclinometer epson;
  // boom_ekf has its ending replaced and gives boom_imu, while bucket has no underscore and is
  // used whole, giving bucket_imu.
  EXPECT_TRUE(SameJson(Deployed(epson, "boom_ekf", 16), expected("boom_imu", "boom_ekf", 16)));
  EXPECT_TRUE(SameJson(Deployed(epson, "bucket", 3), expected("bucket_imu", "bucket", 3)));

  // The record of a fresh choice deploys its default orientation 16 until written.
  DeploymentSpecification specification;
  // Deploys straight from the factory without passing a record, so the orientation can only come
  // from what the factory itself holds.
  OnlyChoice(epson)->AddToDeployment("boom_ekf", specification);
  EXPECT_EQ(specification.Spec()["components"]["boom_imu"]["properties"]["orientation"], 16);
}

TEST(ImuFactories, LpsExcavatorEkfOnlySetsTheImuOrientation)
{
  mc::EpsonEkfLPSExcavatorInclinometer lps;
  EXPECT_TRUE(SameJson(Deployed(lps, "boom_ekf", 7),
                       R"({"components": {"boom_imu": {"properties": {"orientation": 7}}}})"));
  mc::PomveraImu pomvera;
  // Deployed still expects AddToDeployment to return true here, so a null specification means the
  // record was accepted and nothing was written.
  EXPECT_TRUE(Deployed(pomvera, "gnss_imu").isNull());
}

TEST(ImuFactories, YorvaskWritesTheOrientationLabelOfTheWholeName)
{
  mc::YorvaskImu yorvask;
  // The suffix is added to the full name, so boom_ekf gives boom_ekf_imu and not boom_imu as with
  // the EPSON source. The number 20 is stored as its label text.
  EXPECT_TRUE(SameJson(Deployed(yorvask, "boom_ekf", 20),
                       R"({"components": {"boom_ekf_imu": {"properties": {"orientation": {"value": "label_right_x_axis_up"}}}}})"));
  EXPECT_TRUE(SameJson(Deployed(yorvask, "boom", 1),
                       R"({"components": {"boom_imu": {"properties": {"orientation": {"value": ""}}}}})"));
  DeploymentSpecification specification;
  // No WriteConfig has run, and the label expected below is the one for 16, the same default as
  // the EPSON source has.
  OnlyChoice(yorvask)->AddToDeployment("cab", specification);
  EXPECT_EQ(specification.Spec()["components"]["cab_imu"]["properties"]["orientation"]["value"], "label_left_x_axis_up");
}

TEST(ImuFactories, OrientationLabelTable)
{
  const std::pair<int, const char*> table[] = {
      {0, "label_up_x_axis_forward"},    {3, "label_up_x_axis_right"},        {4, "label_down_x_axis_forward"},
      {7, "label_down_x_axis_right"},    {8, "label_forward_x_axis_up"},      {11, "label_forward_x_axis_right"},
      {12, "label_backward_x_axis_up"},  {15, "label_backward_x_axis_right"}, {16, "label_left_x_axis_up"},
      {18, "label_left_x_axis_forward"}, {20, "label_right_x_axis_up"},       {22, "label_right_x_axis_forward"},
  };
  // The size check closes the table: together with the lookups in both directions it rules out a
  // label that exists in the library but is not listed here.
  EXPECT_EQ(mc::OrientationLabels().size(), std::size(table));
  for (const auto& [number, label] : table) {
    EXPECT_EQ(mc::OrientationLabel(number), label);
    EXPECT_EQ(mc::OrientationLabels().at(label), number);
  }
  // 1 and 2 fall in a gap between listed numbers, 23 lies just past the last one, and 255 and -1
  // are far outside; looking them up must not throw.
  for (int none : {1, 2, 23, 255, -1})
    EXPECT_EQ(mc::OrientationLabel(none), "");
}
