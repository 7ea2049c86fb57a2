// The wheel loader's control-box deployment, behind the fake component runtime and a deployment
// manager: the library's wheel loader document with the body, boom and bucket inclinometers of
// the record (golden JSON in tests/data/WheelLoaderDeployment/), only for the box's position
// input, control interface and a model whose document is loaded; the sensor configuration
// updaters and the inclinometer sources.
#include "rigvane/smallmachines/WheelLoaderDeployment.h"

#include "dovrel/mc/InclinometerEnumerator.h"
#include "dovrel/tests/mc/McTestSupport.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/base/CodePage.h"
#include "rigvane/dozers/SensorConfigUpdater.h"
#include "rigvane/tests/support/DeploymentTestSupport.h"
#include "runtime_client/tests/support/JsonText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wheelloader_deployment_test {
namespace {

// An inclinometer of the box's CANopen bus monitor on `node`.
XMLInclinometer OnTheBus(const wchar_t* mountedOn, int node, double filter, DWORD orientation)
{
  // Builds a record whose source is the bus monitor. Records that differ only in place, node,
  // filter and orientation can then be told apart in the uploaded document.
  XMLInclinometer record;
  record.MountedOn = mountedOn;
  // Differs from the mounting place on purpose: the uploaded components are named "Body", "Boom"
  // and "Bucket" after MountedOn, and this text must not take their place.
  record.Name = L"not the component's name";
  record.FactoryType = L"mclib:bus_monitor";
  record.Config[L"component_type"] = L"kelvrun";
  record.Config[L"connection_type"] = L"canopen";
  record.Config[L"bus_monitor"] = L"canopen_bm";
  // The connection is itself JSON held as text; node 11 gives {"node_id": 11}.
  record.Config[L"connection"] = platform::FromUtf8("{\"node_id\": " + std::to_string(node) + "}");
  record.FilterLevel = filter;
  record.Orientation = orientation;
  return record;
}

// The three sensors have different nodes, filter levels and orientations, so two of them exchanged
// in the document would no longer match the golden one.
XMLWheelLoader Record()
{
  XMLWheelLoader record;
  record.BodySensor = OnTheBus(L"Body", 11, 4.0, 2);
  record.BoomSensor = OnTheBus(L"Boom", 12, 6.0, 0);
  record.BucketSensor = OnTheBus(L"Bucket", 13, 5.0, 1);
  return record;
}

class WheelLoaderDeploymentTest : public rigvanetest::OnDemandDeploymentFixture {};

TEST_F(WheelLoaderDeploymentTest, TheBoxsInputsTakeTheLoadersDocumentWithItsThreeInclinometers)
{
  struct Case {
    const wchar_t* positionInput;
    const wchar_t* controlInterface;
    const wchar_t* model;
    bool uploaded;
  };
  // Each refused row differs from the first accepted row in a single value, so a failure points to
  // the input that was misjudged. An empty model is accepted as well.
  const Case cases[] = {
      {L"DOSTREL-SLR4", L"DOSTREL", L"Dostrel", true},
      {L"DOSTREL-SLR4", L"DOSTREL", L"Dostrel Plus", true},
      {L"DOSTREL-SLR4", L"DOSTREL", L"", true},
      // The plus-one box's document is not loaded.
      {L"DOSTREL-SLR4", L"DOSTREL", L"Dostrel Plus1", false},
      // The names are compared exactly.
      {L"Dostrel-SLR4", L"DOSTREL", L"Dostrel", false},
      {L"DOSTREL-SLR4", L"Dostrel", L"Dostrel", false},
      {L"Generic", L"DOSTREL", L"Dostrel", false},
      {L"DOSTREL-SLR4", L"None", L"Dostrel", false},
  };
  const Json::Value golden = rctest::JsonOf(rigvanetest::TestDataText("WheelLoaderDeployment", "three_inclinometers.json"));
  // Stops here if the golden text did not parse to an object, before it is compared with a body.
  ASSERT_TRUE(golden.isObject());
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(CString(c.positionInput) + L" / " + c.controlInterface + L" / " + c.model));
    // The fake runtime lives through the whole loop, so earlier requests are dropped to make the
    // post count below belong to this case alone.
    runtime.ClearRequests();
    // A new manager for each case keeps a document taken in one turn out of the next.
    auto manager = OnDemand();
    EXPECT_EQ(WheelLoaderDeployment::UploadDeployment(*manager, c.positionInput, c.controlInterface, c.model, Record()),
              c.uploaded);
    // The posts are looked at after Load. For a refused case Load still succeeds, but it posts no
    // deployment.
    ASSERT_TRUE(manager->Load());
    const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
    if (!c.uploaded) {
      EXPECT_TRUE(posts.empty());
      continue;
    }
    ASSERT_EQ(posts.size(), 1u);
    // Works on a copy because the "//" member, which the posted body does not have, is removed
    // from it; `golden` stays as read for the next turn.
    Json::Value expected = golden;
    expected.removeMember("//");
    EXPECT_TRUE(mctest::SameJson(rctest::JsonOf(posts[0].body), expected.toStyledString())) << posts[0].body;
  }
}

TEST_F(WheelLoaderDeploymentTest, AnInclinometerWithoutADriverIsLeftOutAndTheRestGoesOut)
{
  auto manager = OnDemand();
  XMLWheelLoader record = Record();
  // Breaks the boom's source alone. The upload still returns true and the document goes out with
  // the other two inclinometers.
  record.BoomSensor.FactoryType = L"no such source";
  ASSERT_TRUE(WheelLoaderDeployment::UploadDeployment(*manager, L"DOSTREL-SLR4", L"DOSTREL", L"Dostrel", record));
  ASSERT_TRUE(manager->Load());
  const std::vector<rctest::HttpRequest> posts = DeploymentPosts();
  ASSERT_EQ(posts.size(), 1u);
  const Json::Value body = rctest::JsonOf(posts[0].body);
  EXPECT_TRUE(body["components"].isMember("Body"));
  EXPECT_FALSE(body["components"].isMember("Boom"));
  EXPECT_TRUE(body["components"].isMember("Bucket"));
  // The bus monitor stays in the document because the body and bucket inclinometers still use it.
  EXPECT_TRUE(body["components"].isMember("canopen_bm"));
}

TEST_F(WheelLoaderDeploymentTest, OnlyTheBoxsPositionInputHasUpdaters)
{
  auto manager = OnDemand();
  const XMLWheelLoader record = Record();
  using Create = mc::SensorConfigUpdater* (*)(mc::DeploymentManager&, const CString&, const XMLWheelLoader&);
  // The three creating functions share one signature, so a table of pointers runs them through the
  // same checks. The sensor names are lower case here, unlike the component names in the uploaded
  // document.
  struct Kind {
    Create create;
    std::vector<std::string> sensors;
  };
  // An empty sensor list does not mean no updater: for the box's input these two kinds still give
  // one, with no records in it.
  const Kind kinds[] = {
      {&WheelLoaderDeployment::CreateInclinometerSensorConfigUpdater, {"body", "boom", "bucket"}},
      {&WheelLoaderDeployment::CreateEbriskSensorConfigUpdater, {}},
      {&WheelLoaderDeployment::CreateBucketSimulatorConfigUpdater, {}},
  };
  for (const Kind& kind : kinds) {
    for (const wchar_t* input : {L"DOSTREL-SLR4", L"Dostrel-SLR4", L"Generic", L""}) {
      SCOPED_TRACE(platform::ToUtf8(input) + " " + std::to_string(kind.sensors.size()));
      // The functions return a plain pointer that the caller has to delete, so it is taken over at
      // once.
      const std::unique_ptr<mc::SensorConfigUpdater> updater(kind.create(*manager, input, record));
      // Wrapped in a CString so that the text is compared and not the two pointers. The comparison
      // is case-sensitive, so "Dostrel-SLR4" gets no updater.
      ASSERT_EQ(updater != nullptr, CString(input) == L"DOSTREL-SLR4");
      if (!updater)
        continue;
      EXPECT_EQ(updater->Manager(), manager.get());
      ASSERT_EQ(updater->Records().size(), kind.sensors.size());
      // Guards the indexing below, since the other two kinds have no records to index.
      if (kind.sensors.size() == 3) {
        EXPECT_EQ(updater->Records()[0], record.BodySensor);
        EXPECT_EQ(updater->Records()[1], record.BoomSensor);
        EXPECT_EQ(updater->Records()[2], record.BucketSensor);
        for (const std::string& name : kind.sensors)
          EXPECT_NE(updater->FactoryOf(name), nullptr) << name << ": the bus monitor's inclinometer";
      }
    }
  }
}

TEST(WheelLoaderDeploymentSources, EachSourceRecognisesItsOwnRecordsAndTheEmptyOne)
{
  struct Case {
    const wchar_t* factoryType;
    bool plain, ebrisk, simulator;
  };
  // The sources overlap: an empty factory type is accepted by all three, and BUCKET-SIMULATOR by
  // both the Ebrisk and the simulator source. EPSON-EKF is accepted by none.
  const Case cases[] = {
      {L"", true, true, true},
      {L"mclib:bus_monitor", true, false, false},
      {L"Ebrisk-ATTITUDE_EKF", false, true, false},
      {L"BUCKET-SIMULATOR", false, true, true},
      {L"EPSON-EKF", false, false, false},
  };
  const std::unique_ptr<mc::InclinometerEnumerator> plain(WheelLoaderDeployment::InclinometerEnumerator());
  const std::unique_ptr<mc::InclinometerEnumerator> ebrisk(WheelLoaderDeployment::EbriskEnumerator());
  const std::unique_ptr<mc::InclinometerEnumerator> simulator(WheelLoaderDeployment::BucketSimulatorEnumerator());
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.factoryType));
    // Nothing but the factory type is set, so the answers depend on that field with the rest at
    // their defaults.
    XMLInclinometer record;
    record.FactoryType = c.factoryType;
    // A null factory means that the source does not recognise the record.
    EXPECT_EQ(plain->FactoryFromConfig(record) != nullptr, c.plain);
    EXPECT_EQ(ebrisk->FactoryFromConfig(record) != nullptr, c.ebrisk);
    EXPECT_EQ(simulator->FactoryFromConfig(record) != nullptr, c.simulator);
  }
}

} // namespace
} // namespace wheelloader_deployment_test
