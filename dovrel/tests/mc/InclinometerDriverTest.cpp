/*
 * Checks which driver class the factory picks for a runtime component and how that driver maps its
 * getters and setters to component properties. Each test describes components in an offline
 * manager, creates a driver by component name and then reads or writes through it. Several drivers
 * keep their settings in sibling components whose names are derived from their own. A missing
 * setting is reported in one of three ways depending on the driver: an exception, zero with ok
 * true, or a fallback value with ok false.
 */
#include "dovrel/mc/InclinometerDriver.h"
#include "dovrel/tests/mc/McTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

using mc::InclinometerDriver;
using mc::InlinometerDriverFactory;
using mctest::Describe;

namespace {

// googletest builds a new fixture for each test, so components described in one test are not there
// in the next.
class InclinometerDriverTest : public ::testing::Test {
protected:
  // The factory returns a raw pointer, which is owned here from the start. The driver is given the
  // manager's raw pointer, so it must not outlive the fixture; drivers held in a test body are
  // gone before that.
  std::unique_ptr<InclinometerDriver> Driver(const std::string& name)
  {
    return std::unique_ptr<InclinometerDriver>(InlinometerDriverFactory::CreateInclinometerDriver(manager.get(), name));
  }

  std::unique_ptr<mc::DeploymentManager> manager = mctest::OfflineManager();
};

} // namespace

TEST_F(InclinometerDriverTest, ChoosesTheDriverByConnectionAndType)
{
  struct Case {
    const char* connection;
    const char* type;
    // Comparing type_info demands the exact class, so a derived driver does not pass for its base.
    // The reference stays valid because type_info objects live until the program ends.
    const std::type_info& driver;
  };
  // The same type can lead to different drivers by connection: ekf_attitude is known on serial but
  // not on canopen, and acs80 on canopen but not on ble. Matching is case-sensitive, so kelvrun is
  // known and Kelvrun is not.
  const Case cases[] = {
      {"canopen", "acs360", typeid(mc::Acs360InlinometerDriver)},
      {"canopen", "kelvrun", typeid(mc::Acs360InlinometerDriver)},
      {"canopen", "acs80", typeid(mc::Acs80InlinometerDriver)},
      {"canopen", "kelvrund", typeid(mc::Acs80InlinometerDriver)},
      {"canopen", "pomvera", typeid(mc::Acs80InlinometerDriver)},
      {"canopen", "epson550", typeid(mc::Epson550Driver)},
      {"canopen", "yorvask", typeid(mc::YorvaskDriver)},
      {"canopen", "Kelvrun", typeid(mc::UnknownInlinometerDriver)},
      {"canopen", "ekf_attitude", typeid(mc::UnknownInlinometerDriver)},
      {"ble", "tilt", typeid(mc::BleTiltInlinometerDriver)},
      {"ble", "acs80", typeid(mc::UnknownInlinometerDriver)},
      {"", "ekf_attitude", typeid(mc::EkfEpsonInlinometerDriver)},
      {"serial", "ekf_attitude", typeid(mc::EkfEpsonInlinometerDriver)},
      {"", "angle_offset", typeid(mc::EkfEpsonSnowGroomerInlinometerDriver)},
      {"", "bucket_simulator", typeid(mc::BucketSimulatorDriver)},
      {"", "trimble_AS400", typeid(mc::TrimbleAS400InlinometerDriver)},
      {"", "trimble_RS400", typeid(mc::TrimbleRS400InlinometerDriver)},
      {"", "ekf_attitude_lps", typeid(mc::EkfEpsonLPSExcavatorInlinometerDriver)},
      {"", "proxy_sensor", typeid(mc::ProxySensorInlinometerDriver)},
      {"", "inertio_magnetic_hrs", typeid(mc::AttitudeEkfInlinometerDriver)},
      {"", "AttitudeFrmEulerDcmEKF", typeid(mc::UnknownInlinometerDriver)},
      {"", "", typeid(mc::UnknownInlinometerDriver)},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "sensor" + std::to_string(n++);
    Describe(*manager, name, c.type, c.connection);
    auto driver = Driver(name);
    // Fatal on null, because typeid on a dereferenced null pointer would throw in the next check.
    ASSERT_TRUE(driver);
    EXPECT_EQ(typeid(*driver), c.driver) << c.connection << " / " << c.type;
    EXPECT_EQ(driver->GetType(), c.type);
    EXPECT_EQ(driver->GetConnection(), c.connection);
  }
  // A name the runtime does not hold has no type and no connection: never online.
  auto absent = Driver("nowhere");
  // Even for an absent name the factory returns a driver object and not null.
  EXPECT_EQ(typeid(*absent), typeid(mc::UnknownInlinometerDriver));
  EXPECT_FALSE(absent->IsOnline());
}

TEST_F(InclinometerDriverTest, SlopeAndHeadingKinds)
{
  struct Case {
    const char* connection;
    const char* type;
    int pitch, roll, heading;
  };
  // The canopen row other shows that an unknown driver reports 0 for all three kinds.
  // trimble_RS400 is the one row with a heading kind, and it has neither pitch nor roll.
  const Case cases[] = {
      {"canopen", "acs360", 2, 0, 0},     {"canopen", "acs80", 1, 2, 0},  {"canopen", "epson550", 1, 2, 0},
      {"canopen", "yorvask", 1, 2, 0},    {"canopen", "other", 0, 0, 0},  {"", "ekf_attitude", 1, 2, 0},
      {"", "bucket_simulator", 1, 2, 0},  {"", "trimble_AS400", 2, 0, 0}, {"", "trimble_RS400", 0, 0, 5},
      {"", "ekf_attitude_lps", 1, 2, 0},  {"", "proxy_sensor", 1, 2, 0},  {"", "inertio_magnetic_hrs", 1, 2, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "kind" + std::to_string(n++);
    Describe(*manager, name, c.type, c.connection);
    auto driver = Driver(name);
    EXPECT_EQ(driver->GetPitchType(), c.pitch) << c.type;
    EXPECT_EQ(driver->GetRollType(), c.roll) << c.type;
    EXPECT_EQ(driver->GetHeadingType(), c.heading) << c.type;
  }
  // The Bluetooth tilt sensor's roll kind follows "axisMode".
  const std::pair<const char*, int> axisModes[] = {{R"({"axisMode": 1})", 1}, {R"({"axisMode": 2})", 0}, {"{}", 0}};
  for (const auto& [properties, roll] : axisModes) {
    Describe(*manager, "tilt", "tilt", "ble", properties);
    // The driver is created anew after each description. Without axisMode the roll kind is 0, the
    // same as for axisMode 2, while the pitch kind stays 1 throughout.
    EXPECT_EQ(Driver("tilt")->GetRollType(), roll) << properties;
    EXPECT_EQ(Driver("tilt")->GetPitchType(), 1);
  }
}

TEST_F(InclinometerDriverTest, OnlineRules)
{
  struct Case {
    const char* type;
    const char* connection;
    const char* state;
    const char* status;
    bool online;
  };
  // For most drivers two things must hold: the component state is Running and its status agrees.
  // The acs80 rows need the boolean true under online, so the text "yes" does not count. The LPS
  // and magnetic rows look for state Running inside the status instead, and online true does not
  // help the LPS driver. The bucket simulator is online even when stopped.
  const Case cases[] = {
      {"acs80", "canopen", "Running", R"({"online": true})", true},
      {"acs80", "canopen", "Stopped", R"({"online": true})", false},
      {"acs80", "canopen", "Running", R"({"online": false})", false},
      {"acs80", "canopen", "Running", R"({"online": "yes"})", false},
      {"acs80", "canopen", "Running", "{}", false},
      {"other", "canopen", "Running", R"({"online": true})", false},
      {"bucket_simulator", "", "Stopped", "{}", true},
      {"ekf_attitude_lps", "", "Running", R"({"state": "Running"})", true},
      {"ekf_attitude_lps", "", "Running", R"({"online": true})", false},
      {"ekf_attitude_lps", "", "Init", R"({"state": "Running"})", false},
      {"inertio_magnetic_hrs", "", "Running", R"({"state": "Running"})", true},
      {"trimble_AS400", "", "Running", R"({"online": true})", true},
      // A status that is no object is not online, and throws nothing.
      {"acs80", "canopen", "Running", "[true]", false},
      {"ekf_attitude_lps", "", "Running", "7", false},
  };
  for (const Case& c : cases) {
    Describe(*manager, "imu", c.type, c.connection, "{}", c.state, c.status);
    EXPECT_EQ(Driver("imu")->IsOnline(), c.online) << c.type << " " << c.state << " " << c.status;
  }
  // The EKF Epson driver asks its attitude filter, not its own component.
  Describe(*manager, "left_boom_ekf", "ekf_attitude", "", "{}", "Stopped", "{}");
  // The filter's own component is stopped with an empty status, so a true result can only come
  // from left_attitude. Its type is x, which shows that the sibling is found by name alone.
  Describe(*manager, "left_attitude", "x", "", "{}", "Running", R"({"state": "Running"})");
  EXPECT_TRUE(Driver("left_boom_ekf")->IsOnline());
  // The status text still says Running, but the stopped component state is enough to turn the
  // result false.
  Describe(*manager, "left_attitude", "x", "", "{}", "Stopped", R"({"state": "Running"})");
  EXPECT_FALSE(Driver("left_boom_ekf")->IsOnline());
}

TEST_F(InclinometerDriverTest, EkfEpsonSiblingsAndNodeId)
{
  // Sibling names keep the part before the first underscore: left_boom_ekf gives left, and from it
  // left_attitude and left_imu.
  Describe(*manager, "left_boom_ekf", "ekf_attitude", "", R"({"connection": {"node_id": 12}})");
  Describe(*manager, "left_imu", "epson550", "canopen", R"({"orientation": 6})");
  auto driver = Driver("left_boom_ekf");
  auto& ekf = dynamic_cast<mc::EkfEpsonInlinometerDriver&>(*driver);
  EXPECT_EQ(ekf.AttitudeName(), "left_attitude");
  EXPECT_EQ(ekf.ImuName(), "left_imu");
  // This driver reports a fixed 250 and ignores the node_id 12 of its component.
  EXPECT_EQ(driver->GetNodeID(), 250);
  bool ok = false;
  EXPECT_EQ(driver->GetOrientation(ok), 6);
  EXPECT_TRUE(ok);
  // Reading and writing the orientation both go to left_imu, which starts at 6; the filter
  // component itself holds none.
  EXPECT_TRUE(driver->SetOrientation(9));
  EXPECT_EQ(manager->GetComponent("left_imu")->GetProperty<int>("orientation"), 9);
  // The setter returns true, yet no property is left pending on the filter component, and reading
  // the offset back gives 0 with ok false. Callers cannot take the result as proof of a stored
  // value.
  EXPECT_TRUE(driver->SetPitchOffset(0.5f));
  EXPECT_FALSE(manager->GetComponent("left_boom_ekf")->HasPendingProperties());
  EXPECT_EQ(driver->GetPitchOffset(ok), 0.f);
  EXPECT_FALSE(ok);

  Describe(*manager, "imu", "ekf_attitude", "");
  auto plain = Driver("imu");
  auto& bare = dynamic_cast<mc::EkfEpsonInlinometerDriver&>(*plain);
  // Without an underscore the whole name is the prefix, so imu gives imu_attitude and the doubled
  // imu_imu.
  EXPECT_EQ(bare.AttitudeName(), "imu_attitude");
  EXPECT_EQ(bare.ImuName(), "imu_imu");

  Describe(*manager, "front_blade", "angle_offset", "");
  auto groomer = Driver("front_blade");
  // The groomer driver uses the same prefix rule with another ending, so front_blade gives
  // front_attitude_ekf.
  EXPECT_EQ(dynamic_cast<mc::EkfEpsonInlinometerDriver&>(*groomer).AttitudeName(), "front_attitude_ekf");
  EXPECT_EQ(groomer->GetNodeID(), 250);

  // The others report the component's node id, 0 without one.
  Describe(*manager, "tilt", "acs80", "canopen", R"({"connection": {"node_id": 12}})");
  EXPECT_EQ(Driver("tilt")->GetNodeID(), 12);
  Describe(*manager, "tilt", "acs80", "canopen");
  EXPECT_EQ(Driver("tilt")->GetNodeID(), 0);
}

TEST_F(InclinometerDriverTest, CanopenSettingsThrowWhenMissing)
{
  // 65537 is 65536 + 1, so keeping the low 16 bits gives a weight of 1. The slope offsets have
  // axis names here: x_offset is the pitch and y_offset the roll.
  auto component = Describe(*manager, "tilt", "acs80", "canopen",
                            R"({"filter_level": 4, "orientation": 3, "weighting": 65537, "x_offset": 0.25, "y_offset": -0.5})");
  auto driver = Driver("tilt");
  bool ok = false;
  EXPECT_EQ(driver->GetFilterLevel(ok), 4.f);
  EXPECT_TRUE(ok);
  EXPECT_EQ(driver->GetOrientation(ok), 3);
  EXPECT_EQ(driver->GetWeight(ok), 1); // low 16 bits
  EXPECT_EQ(driver->GetPitchOffset(ok), 0.25f);
  EXPECT_EQ(driver->GetRollOffset(ok), -0.5f);

  // The filter level is stored as an integer with the fraction cut off, not rounded, so 2.9
  // becomes 2 and reads back as 2.0.
  EXPECT_TRUE(driver->SetFilterLevel(2.9f));
  EXPECT_EQ(component->GetPropertyValue("filter_level"), Json::Value(2));
  EXPECT_EQ(driver->GetFilterLevel(ok), 2.0f);
  EXPECT_TRUE(driver->SetOrientation(2));
  EXPECT_TRUE(driver->SetWeight(300));
  EXPECT_TRUE(driver->SetPitchOffset(1.5f));
  EXPECT_EQ(component->GetProperty<int>("weighting"), 300);
  EXPECT_EQ(component->GetProperty<float>("x_offset"), 1.5f);
  EXPECT_FALSE(driver->SetHeadingOffset(1.f));

  Describe(*manager, "bare", "kelvrund", "canopen");
  auto bare = Driver("bare");
  // Caught by hand because EXPECT_THROW checks only the exception type, and the message has to
  // name the missing property.
  try {
    bare->GetWeight(ok);
    ADD_FAILURE() << "no throw";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "Property not found weighting");
  }
  // The flag reads false after the throw as well, so code that catches the exception can still
  // rely on it.
  EXPECT_FALSE(ok);
  EXPECT_THROW(bare->GetFilterLevel(ok), std::out_of_range);
  EXPECT_THROW(bare->GetRollOffset(ok), std::out_of_range);

  // The one-axis kind has no roll offset.
  Describe(*manager, "one", "kelvrun", "canopen", R"({"y_offset": 1.0})");
  auto one = Driver("one");
  EXPECT_FALSE(one->SetRollOffset(1.f));
  // y_offset is present with 1.0, but the one-axis driver does not return it. An unsupported
  // setting gives 0 with ok false, whereas the supported but missing pitch offset throws.
  EXPECT_EQ(one->GetRollOffset(ok), 0.f);
  EXPECT_FALSE(ok);
  EXPECT_THROW(one->GetPitchOffset(ok), std::out_of_range);
}

TEST_F(InclinometerDriverTest, PropertiesOfAnotherKindAreNotThere)
{
  // Each value has a kind or size the getter cannot use: text, an array, and 1e12, which is far
  // above the 32-bit integer limit of about 2.1e9. They count as missing, so the settings throw,
  // while the node id falls back to 0.
  Describe(*manager, "tilt", "acs80", "canopen",
           R"({"filter_level": "high", "orientation": [1], "weighting": 1e12, "connection": {"node_id": "x"}})");
  auto driver = Driver("tilt");
  bool ok = true;
  try {
    driver->GetFilterLevel(ok);
    ADD_FAILURE() << "no throw";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "Property not found filter_level");
  }
  EXPECT_THROW(driver->GetOrientation(ok), std::out_of_range);
  EXPECT_THROW(driver->GetWeight(ok), std::out_of_range);
  EXPECT_EQ(driver->GetNodeID(), 0);
  Describe(*manager, "as400", "trimble_AS400", "", R"({"orientation": "up", "pitch_offset": {}})");
  auto as400 = Driver("as400");
  // A driver of the zero-default sort treats a wrong kind like a missing property and returns 0
  // instead of throwing.
  EXPECT_EQ(as400->GetOrientation(ok), 0);
  EXPECT_EQ(as400->GetPitchOffset(ok), 0.f);
  Describe(*manager, "imu", "yorvask", "canopen", R"({"orientation": {"value": 7}})");
  // 7 is a listed orientation number, but this driver expects label text under value, so a number
  // counts as an unknown label and gives 255.
  EXPECT_EQ(Driver("imu")->GetOrientation(ok), 255);
  EXPECT_FALSE(ok);
}

TEST_F(InclinometerDriverTest, OrZeroSettingsNeverThrow)
{
  Describe(*manager, "as400", "trimble_AS400", "");
  auto as400 = Driver("as400");
  bool ok = false;
  // For these drivers a missing property is a valid zero, so ok is true. That differs from the
  // canopen acs80 driver, which throws for the same gap.
  EXPECT_EQ(as400->GetOrientation(ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(as400->GetPitchOffset(ok), 0.f);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(as400->SetPitchOffset(0.75f));
  EXPECT_EQ(as400->GetPitchOffset(ok), 0.75f);

  // The heading offset of this driver is stored under the name rotation_offset.
  Describe(*manager, "rs400", "trimble_RS400", "", R"({"rotation_offset": 0.5})");
  EXPECT_EQ(Driver("rs400")->GetHeadingOffset(ok), 0.5f);
  EXPECT_TRUE(ok);

  Describe(*manager, "epson", "epson550", "canopen");
  EXPECT_EQ(Driver("epson")->GetOrientation(ok), 0);
  EXPECT_TRUE(ok);

  Describe(*manager, "arm", "ekf_attitude_lps", "");
  // The LPS driver reads its offsets from a sibling called after the full name plus _imu_offset.
  // That component has only pitch, so roll reads as 0 with ok still true.
  Describe(*manager, "arm_imu_offset", "angle_offset", "", R"({"pitch": 0.125})");
  auto lps = Driver("arm");
  EXPECT_EQ(lps->GetPitchOffset(ok), 0.125f);
  EXPECT_EQ(lps->GetRollOffset(ok), 0.f);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(lps->SetOrientation(3));
  // Here 0 comes with ok false, because this driver has no orientation at all; only the flag
  // separates that from a real orientation 0.
  EXPECT_EQ(lps->GetOrientation(ok), 0);
  EXPECT_FALSE(ok);

  Describe(*manager, "hrs", "inertio_magnetic_hrs", "");
  auto hrs = Driver("hrs");
  EXPECT_EQ(hrs->GetOrientation(ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(hrs->GetPitchOffset(ok), 0.f);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(hrs->SetOrientation(1));
}

TEST_F(InclinometerDriverTest, DriversMadeDirectly)
{
  // One driver draws on three components: mag for the online state, mag_imu for the orientation
  // and mag_imu_offset for the offsets. The orientation value is the plain number 18 here, not a
  // label.
  Describe(*manager, "mag", "inertio_magnetic_hrs", "", "{}", "Running", R"({"state": "Running"})");
  Describe(*manager, "mag_imu", "yorvask", "canopen", R"({"orientation": {"value": 18}})");
  Describe(*manager, "mag_imu_offset", "angle_offset", "", R"({"roll": -0.25})");
  // Built through its constructor because the factory picks AttitudeEkfInlinometerDriver for the
  // type inertio_magnetic_hrs.
  mc::EkfMagneticHrsInlinometerDriver magnetic(manager.get(), "mag");
  bool ok = false;
  EXPECT_EQ(magnetic.GetOrientation(ok), 18);
  EXPECT_TRUE(ok);
  EXPECT_EQ(magnetic.GetRollOffset(ok), -0.25f);
  EXPECT_TRUE(magnetic.IsOnline());
  EXPECT_STREQ(mc::EkfMagneticHrsInlinometerDriver::GetDriverType(), "inertio_magnetic_hrs");
  // This text is not the key the factory selects the class by: ekf_attitude leads to the EKF Epson
  // driver.
  EXPECT_STREQ(mc::AttitudeEkfInlinometerDriver::GetDriverType(), "ekf_attitude");
  EXPECT_STREQ(mc::EkfEpsonLPSExcavatorInlinometerDriver::GetDriverType(), "ekf_attitude_lps");

  Describe(*manager, "bucket", "AttitudeFrmEulerDcmEKF", "");
  // The orientation lives in the component named bucket plus Ebrisk, the sensor name that
  // EbriskInclinometer deploys. Reading throws until a value has been set, and the first write
  // works although the test never described that component.
  mc::EkfInlinometerDriver ekf(manager.get(), "bucket");
  EXPECT_THROW(ekf.GetOrientation(ok), std::out_of_range);
  EXPECT_TRUE(ekf.SetOrientation(4));
  EXPECT_EQ(ekf.GetOrientation(ok), 4);
  EXPECT_EQ(manager->GetComponent("bucketEbrisk")->GetProperty<int>("orientation"), 4);
}

TEST_F(InclinometerDriverTest, BleTiltSettings)
{
  auto component = Describe(*manager, "tilt", "tilt", "ble", R"({"filter_level": 2.5})");
  auto driver = Driver("tilt");
  bool ok = false;
  // The fraction is kept here, unlike the canopen driver, which stores whole filter levels.
  EXPECT_EQ(driver->GetFilterLevel(ok), 2.5f);
  // A missing offset throws until it is written. The property names are pitch_offset and
  // roll_offset, not the axis names of the canopen driver.
  EXPECT_THROW(driver->GetPitchOffset(ok), std::out_of_range);
  EXPECT_TRUE(driver->SetPitchOffset(0.5f));
  EXPECT_TRUE(driver->SetRollOffset(-0.5f));
  EXPECT_EQ(component->GetProperty<float>("pitch_offset"), 0.5f);
  EXPECT_EQ(driver->GetRollOffset(ok), -0.5f);
  EXPECT_FALSE(driver->SetOrientation(1));
  EXPECT_FALSE(driver->SetWeight(1));
}

TEST_F(InclinometerDriverTest, YorvaskOrientationByLabel)
{
  auto component = Describe(*manager, "imu", "yorvask", "canopen");
  auto driver = Driver("imu");
  bool ok = false;
  EXPECT_EQ(driver->GetOrientation(ok), 0); // the default label
  EXPECT_TRUE(ok);
  EXPECT_TRUE(driver->SetOrientation(20));
  EXPECT_EQ(component->GetProperty<std::string>("orientation/value"), "label_right_x_axis_up");
  EXPECT_EQ(driver->GetOrientation(ok), 20);
  // A number without a label is refused before anything is stored, so the label for 20 must still
  // be there.
  EXPECT_FALSE(driver->SetOrientation(1));
  EXPECT_EQ(component->GetProperty<std::string>("orientation/value"), "label_right_x_axis_up");
  // Text outside the label table reads as 255 with ok false, while a label that was never set
  // reads as 0 with ok true.
  component->SetProperty<std::string>("orientation/value", "sideways");
  EXPECT_EQ(driver->GetOrientation(ok), 255);
  EXPECT_FALSE(ok);
}
