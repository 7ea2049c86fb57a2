/*
 * Runs a component factory through a real REST client against a fake runtime on the loopback
 * address. A test first sets what the runtime holds, or scripts a reply for one request, then
 * calls the factory and checks the proxies it hands out and, in some tests, the requests the
 * runtime recorded. Proxies are shared and outlive refreshes, so many checks look at a proxy taken
 * before the call under test. The tests of crossing answers put a reader between client and
 * factory that runs another request while a reply is on its way back. Replies of the wrong shape
 * are also left as fuzz seeds.
 */
#include "runtime_client/ComponentFactory.h"
#include "runtime_client/DeploymentSpecification.h"
#include "runtime_client/Json.h"
#include "runtime_client/RestClient.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"
#include "runtime_client/tests/support/SaveDuringRead.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <functional>

using McLib::ComponentFactory;
using McLib::ComponentInfo;
using McLib::ComponentState;
using rctest::FakeRuntime;
using rctest::HttpReply;

namespace {

class FactoryFixture : public ::testing::Test {
protected:
  // The order of these members matters: the client needs the port of a runtime that already
  // exists, and the factory keeps a pointer to the client, so it is built last and destroyed
  // first.
  FakeRuntime runtime;
  rest::Client client{"127.0.0.1", runtime.HttpPort()};
  ComponentFactory factory{&client};
};

} // namespace

TEST_F(FactoryFixture, ProxiesAreKeptByNameAndUnlistedOnesFollowTheLastRefresh)
{
  // No list has been read yet, so the factory cannot tell whether the component exists: Unknown.
  // Once a successful refresh leaves it out, the same proxy turns Unavailable.
  auto early = factory.GetComponent("ghost");
  EXPECT_EQ(factory.GetComponent("ghost"), early);
  EXPECT_EQ(early->State(), ComponentState::Unknown);

  runtime.AddComponent("canopen_bm", "bus_monitor", "canopen");
  ASSERT_TRUE(factory.Refresh());
  EXPECT_TRUE(factory.IsLoaded());
  EXPECT_EQ(early->State(), ComponentState::Unavailable);
  EXPECT_EQ(factory.GetComponent("other")->State(), ComponentState::Unavailable);
  auto bus = factory.GetComponent("canopen_bm");
  EXPECT_EQ(bus->State(), ComponentState::Running);
  EXPECT_EQ(factory.GetComponentInfo("canopen_bm"), ComponentInfo("canopen_bm", "bus_monitor", "canopen"));
  EXPECT_EQ(factory.AvailableComponents().size(), 1u);

  // The restarted runtime lists no components. The refresh still succeeds, so a proxy that was
  // Running becomes Unavailable and its info reads as an empty one.
  runtime.Restart();
  ASSERT_TRUE(factory.RefreshComponents());
  EXPECT_EQ(bus->State(), ComponentState::Unavailable);
  EXPECT_EQ(factory.GetComponentInfo("canopen_bm"), ComponentInfo());

  // The last argument limits the scripted reply to one request. A failed refresh says nothing
  // about what exists, so proxies go to Unknown instead of Unavailable, including those first
  // asked for afterwards.
  runtime.Script("GET", "all_components", HttpReply{500, "down"}, 1);
  EXPECT_FALSE(factory.Refresh());
  EXPECT_FALSE(factory.IsLoaded());
  EXPECT_EQ(bus->State(), ComponentState::Unknown);
  EXPECT_EQ(factory.GetComponent("later")->State(), ComponentState::Unknown);
}

// A refresh whose list the runtime gave before a proxy's save was answered keeps what the save
// stored, as a sensor reading its settings just after saving them finds them.
TEST_F(FactoryFixture, ARefreshAnsweredBeforeASaveKeepsTheSavedProperties)
{
  runtime.AddComponent("boom", "acs80", "canopen");
  rctest::SaveDuringRead reads(client);
  ComponentFactory refreshed(&reads);
  ASSERT_TRUE(refreshed.Refresh());
  auto boom = refreshed.GetComponent("boom");
  boom->SetProperty<int>("filter_level", 4);
  bool saved = false;
  // The save runs after the runtime has answered the list and before the factory gets that answer.
  // The list therefore still lacks filter_level 4, and applying it as it stands would undo the
  // save.
  reads.Between("all_components", [&] { saved = boom->SaveProperties(); });
  ASSERT_TRUE(refreshed.Refresh());
  ASSERT_TRUE(saved);
  // The default of -1 tells a lost property apart from the saved 4.
  EXPECT_EQ(boom->GetPropertyOrDefault<int>("filter_level", -1), 4) << "the older list undid the save";
  // This list is answered after the save, so the 4 now has to come from the runtime too. It would
  // fail if the save had changed only the proxy.
  ASSERT_TRUE(refreshed.Refresh());
  EXPECT_EQ(boom->GetPropertyOrDefault<int>("filter_level", -1), 4);
}

TEST_F(FactoryFixture, APendingDeploymentHoldsRefreshesBack)
{
  auto a = factory.GetComponent("a");
  auto b = factory.GetComponent("b");
  mc::DeploymentSpecification spec;
  spec.AddComponent("a", "LPF", "null");
  // With true, a component the document does not name keeps its state, so b stays Unknown. With
  // false, below, b becomes Unavailable. In both cases a takes its type from the document without
  // a request.
  factory.SetDeployment(spec.Spec(), true);
  EXPECT_EQ(b->State(), ComponentState::Unknown);
  EXPECT_EQ(a->Type(), "LPF");
  factory.SetDeployment(spec.Spec(), false);
  EXPECT_EQ(b->State(), ComponentState::Unavailable);
  EXPECT_TRUE(factory.DeploymentPending());

  // While a deployment is pending, the runtime's list would describe the components from before
  // it. The refresh therefore returns false without sending anything, which the empty request
  // record proves.
  runtime.ClearRequests();
  EXPECT_FALSE(factory.RefreshComponents());
  EXPECT_TRUE(runtime.Requests().empty());

  // A refused upload must leave the deployment pending, so that refreshes stay held back until a
  // retry succeeds. Both attempts are recorded, which is why the accepted one is posts[1].
  runtime.Script("POST", "deployment", HttpReply{500, "busy"}, 1);
  EXPECT_FALSE(factory.UploadDeployment(spec.Spec()));
  EXPECT_TRUE(factory.DeploymentPending());
  ASSERT_TRUE(factory.UploadDeployment(spec.Spec()));
  EXPECT_FALSE(factory.DeploymentPending());
  const auto posts = runtime.RequestsOf("POST");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].target, "deployment");
  EXPECT_EQ(posts[1].body, McLib::CompactJson(spec.Spec()));
  EXPECT_EQ(posts[1].body.find('\n'), std::string::npos);
  ASSERT_TRUE(factory.RefreshComponents());
  EXPECT_EQ(a->State(), ComponentState::Running);

  // Clearing the pending mark by hand lifts the hold as well, without an upload.
  factory.SetDeployment(spec.Spec(), false);
  factory.ClearDeploymentPending();
  EXPECT_TRUE(factory.RefreshComponents());
}

TEST_F(FactoryFixture, TheMiningDozerTemplateDeploysAndReadsBack)
{
  mc::DeploymentSpecification dozer;
  ASSERT_TRUE(dozer.LoadFromResource(10007));
  ASSERT_TRUE(factory.UploadDeployment(dozer.Spec()));
  ASSERT_TRUE(factory.Refresh());
  // One Refresh after the upload has to bring the components, the port connections and the peers
  // together, since all three are checked here.
  EXPECT_EQ(factory.AvailableComponents().size(), 26u);
  EXPECT_EQ(factory.GetPortConnections().Connections().size(), 41u);
  EXPECT_TRUE(factory.GetPeerConnections().IsConnected("canopen_bm", "body_imu"));
  EXPECT_EQ(factory.GetComponent("body_position_ekf")->Type(), "PositionEKF");
  Json::Value back;
  ASSERT_TRUE(factory.GetDeployment(back));
  EXPECT_EQ(back, dozer.Spec());

  runtime.SetTemplate("sng_navigation_uhf", dozer.Spec());
  Json::Value templ;
  ASSERT_TRUE(factory.GetTemplate("sng_navigation_uhf", templ));
  EXPECT_EQ(templ["deployment"]["name"], "pamsd");
  // A template that cannot be fetched gives false and leaves the output value as it was, so the
  // name from the previous call is still there.
  EXPECT_FALSE(factory.GetTemplate("missing", templ));
  EXPECT_EQ(templ["deployment"]["name"], "pamsd");

  auto unlisted = factory.GetComponent("mainGps");
  mc::DeploymentSpecification extra;
  extra.AddComponent("rototilt", "LPF", "null");
  // The extra document names only rototilt. Components that come from the template must not be
  // taken for missing because of that, so mainGps has its type and is not Unavailable.
  ASSERT_TRUE(factory.DeployFromTemplate("sng_navigation_uhf", extra.Spec()));
  EXPECT_EQ(runtime.RequestsOf("POST").back().target, "deployment/from_template/sng_navigation_uhf");
  EXPECT_EQ(unlisted->Type(), "halvex_gps");
  EXPECT_NE(unlisted->State(), ComponentState::Unavailable);
}

TEST_F(FactoryFixture, ComponentsAreCreatedOnceAndRemoved)
{
  runtime.AddComponent("j1939", "bus_monitor", "j1939");
  ASSERT_TRUE(factory.Refresh());
  runtime.ClearRequests();
  // A name that is already listed gives back its proxy. The differing type and connection are
  // ignored and nothing is sent, so creating twice cannot change a running component.
  auto existing = factory.CreateComponent("j1939", "other_type", "serial");
  EXPECT_EQ(existing, factory.GetComponent("j1939"));
  EXPECT_TRUE(runtime.Requests().empty());

  auto created = factory.CreateComponent("rototilt", "LPF", "null");
  const auto posts = runtime.RequestsOf("POST");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].target, "components");
  // Compared as parsed JSON, so that member order and spacing in the request body do not matter.
  EXPECT_EQ(rctest::JsonOf(posts[0].body),
            rctest::JsonOf(R"({"connection": "null", "name": "rototilt", "type": "LPF"})"));
  // State and info are known right after the creation, without a refresh in between.
  EXPECT_EQ(created->State(), ComponentState::Init);
  EXPECT_EQ(factory.GetComponentInfo("rototilt"), ComponentInfo("rototilt", "LPF", "null"));

  runtime.Script("POST", "components", HttpReply{500, "no"}, 1);
  // A refused creation still returns a proxy, never null. The caller has to look at its state to
  // learn of the failure.
  EXPECT_EQ(factory.CreateComponent("broken", "LPF", "null")->State(), ComponentState::Unavailable);

  // The factory forgets a component only once the runtime has confirmed the removal. After the 409
  // both the state and the info entry stay as they were; after the accepted request the proxy held
  // here remains usable and reads Unavailable.
  runtime.Script("DELETE", "components/rototilt", HttpReply{409, "busy"}, 1);
  EXPECT_FALSE(factory.RemoveComponent("rototilt"));
  EXPECT_EQ(created->State(), ComponentState::Init);
  EXPECT_EQ(factory.GetComponentInfo("rototilt").name, "rototilt");
  ASSERT_TRUE(factory.RemoveComponent("rototilt"));
  EXPECT_EQ(created->State(), ComponentState::Unavailable);
  EXPECT_EQ(factory.GetComponentInfo("rototilt"), ComponentInfo());
  EXPECT_FALSE(runtime.HasComponent("rototilt"));
}

TEST_F(FactoryFixture, ResetClearsInItsOrderAndLeavesProxiesUnavailable)
{
  runtime.AddComponent("a", "LPF", "null");
  ASSERT_TRUE(factory.Refresh());
  auto a = factory.GetComponent("a");
  runtime.ClearRequests();
  factory.Reset();
  // Requests are kept in order of arrival, so the indexes below fix the sequence: peers,
  // connections and data streams go before the components they refer to.
  const auto deletes = runtime.RequestsOf("DELETE");
  ASSERT_EQ(deletes.size(), 4u);
  EXPECT_EQ(deletes[0].target, "peers");
  EXPECT_EQ(deletes[1].target, "connections");
  EXPECT_EQ(deletes[2].target, "udp_data");
  EXPECT_EQ(deletes[3].target, "components");
  EXPECT_EQ(a->State(), ComponentState::Unavailable);
  EXPECT_TRUE(factory.AvailableComponents().empty());
  EXPECT_FALSE(runtime.HasComponent("a"));
}

TEST_F(FactoryFixture, ComponentTypesAreCachedOnceFilled)
{
  // An empty result from a failed request is not cached, so the next call asks again and gets the
  // two types. Only after that does a call send nothing.
  runtime.Script("GET", "component_types", HttpReply{503, "later"}, 1);
  EXPECT_TRUE(factory.ComponentTypes().empty());
  runtime.SetComponentTypes(
      rctest::JsonOf(R"([{"type": "halvex_gps", "connection": "serial"}, {"type": "LPF"}])"));
  ASSERT_EQ(factory.ComponentTypes().size(), 2u);
  // A type listed without a connection gets an empty one here, while the search by output port
  // below fills in "null" for it.
  EXPECT_EQ(factory.ComponentTypes()[1], (ComponentFactory::TypePair{"LPF", ""}));
  runtime.ClearRequests();
  factory.ComponentTypes();
  EXPECT_TRUE(runtime.Requests().empty());

  const std::string path = "component_types/by_port_type/output/Position";
  runtime.Script("GET", path,
                 HttpReply{200, R"([{"type": "halvex_gps", "connection": "serial"}, {"type": "lps"}])"}, 1);
  EXPECT_EQ(factory.ComponentTypesByOutputPort("Position"),
            (std::vector<ComponentFactory::TypePair>{{"halvex_gps", "serial"}, {"lps", "null"}}));
  // The two failures differ: a 404 means that no type has such a port and gives an empty list,
  // while a 200 whose body does not parse falls back to the full list of types.
  runtime.Script("GET", path, HttpReply{404, "none"}, 1);
  EXPECT_TRUE(factory.ComponentTypesByOutputPort("Position").empty());
  runtime.Script("GET", path, HttpReply{200, "garbage"}, 1);
  EXPECT_EQ(factory.ComponentTypesByOutputPort("Position"), factory.ComponentTypes());
}

TEST_F(FactoryFixture, StatusesStatesAndDevicesComeFromTheCollectiveResources)
{
  runtime.AddComponent("canopen_bm", "bus_monitor", "canopen", {}, "Stopped");
  runtime.SetComponentStatus("canopen_bm", rctest::JsonOf(R"({"online": true, "devices": [
    {"type": "ebrisk_sensor", "connection": {"node_id": 5}}, {"type": "epson550", "connection": {"node_id": 9}}]})"));
  // No Refresh has listed the component and no proxy of it exists yet. The proxy taken afterwards
  // must nevertheless carry the status and the state that these two requests brought.
  ASSERT_TRUE(factory.RefreshStatuses());
  ASSERT_TRUE(factory.RefreshStates());
  auto bus = factory.GetComponent("canopen_bm");
  EXPECT_EQ(bus->State(), ComponentState::Stopped);
  EXPECT_TRUE(bus->GetStatus()["online"].asBool());
  McLib::ComponentDevices devices(bus);
  ASSERT_EQ(devices.Devices().size(), 2u);
  EXPECT_EQ(devices.Devices()[1].type, "epson550");
  EXPECT_EQ(devices.Devices()[1].connection["node_id"], 9);

  runtime.SetComponentStatus("canopen_bm", rctest::JsonOf(R"({"devices": []})"));
  // The factory refreshes nothing in between, so Reload has to fetch the status itself to see that
  // the devices are gone.
  devices.Reload();
  EXPECT_TRUE(devices.Devices().empty());
  // A success status does not make up for a body that is cut off: the refresh reports false.
  runtime.Script("GET", "all_components/state", HttpReply{200, "[1,"}, 1);
  EXPECT_FALSE(factory.RefreshStates());
}

// Each request that brings a status, answered before a status refresh begun later but returning
// after it: the newer status stays, and the next request brings what the runtime has then.
TEST_F(FactoryFixture, AStatusAnsweredBeforeANewerRefreshLeavesTheNewerStatus)
{
  // The path names the request whose answer is held back, and the function sends that request. In
  // the first case the newer refresh reads the same path, so what counts is which request began
  // later, not which resource it used.
  const struct {
    const char* path;
    std::function<bool(ComponentFactory&)> request;
  } cases[] = {
      {"components/mainGps/status",
       [](ComponentFactory& f) { return f.GetComponent("mainGps")->RefreshStatus(); }},
      {"components/mainGps", [](ComponentFactory& f) { return f.GetComponent("mainGps")->Load(); }},
      {"all_components", [](ComponentFactory& f) { return f.RefreshComponents(); }},
      {"all_components/status", [](ComponentFactory& f) { return f.RefreshStatuses(); }},
  };
  runtime.AddComponent("mainGps", "halvex_gps", "serial", {}, "Running");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case gets its own reader and factory, so that no order of requests carries over from
    // the case before.
    rctest::SaveDuringRead reads(client);
    ComponentFactory refreshed(&reads);
    ASSERT_TRUE(refreshed.Refresh());
    auto gps = refreshed.GetComponent("mainGps");
    runtime.SetComponentStatus("mainGps", rctest::JsonOf(R"({"gpsState": 1})"));
    bool newer = false;
    // The held answer carries gpsState 1. While it is on its way, the runtime moves to 2 and the
    // proxy reads that, so the 1 arrives last although it is older, and must be dropped.
    reads.Between(c.path, [&] {
      runtime.SetComponentStatus("mainGps", rctest::JsonOf(R"({"gpsState": 2})"));
      newer = gps->RefreshStatus();
    });
    ASSERT_TRUE(c.request(refreshed));
    ASSERT_TRUE(newer);
    EXPECT_EQ(gps->GetStatus()["gpsState"].asInt(), 2) << "the older answer undid the newer status";

    // Guards against a proxy that refuses every answer once it has dropped one: a request begun
    // after all the others must bring the 3.
    runtime.SetComponentStatus("mainGps", rctest::JsonOf(R"({"gpsState": 3})"));
    ASSERT_TRUE(c.request(refreshed));
    EXPECT_EQ(gps->GetStatus()["gpsState"].asInt(), 3);
  }
}

// Each request that brings a run state, answered before a start begun later but returning after
// it: the started state stays, and the next request brings what the runtime has then. (A
// receiver's connect restarts its component while the deployment manager's pass over every
// description is on its way back.)
TEST_F(FactoryFixture, AStateAnsweredBeforeAStartLeavesTheStartedState)
{
  const struct {
    const char* path;
    std::function<bool(ComponentFactory&)> request;
  } cases[] = {
      {"components/mainGps", [](ComponentFactory& f) { return f.GetComponent("mainGps")->Load(); }},
      {"all_components", [](ComponentFactory& f) { return f.RefreshComponents(); }},
      {"all_components/state", [](ComponentFactory& f) { return f.RefreshStates(); }},
  };
  runtime.AddComponent("mainGps", "halvex_gps", "serial", {}, "Stopped");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    rctest::SaveDuringRead reads(client);
    ComponentFactory refreshed(&reads);
    ASSERT_TRUE(refreshed.Refresh());
    auto gps = refreshed.GetComponent("mainGps");
    // Sets runtime and proxy to Stopped whatever the previous case left, so that the held answer
    // is sure to carry Stopped.
    gps->Stop();
    ASSERT_EQ(gps->State(), ComponentState::Stopped);
    // The answer saying Stopped is given first, then the start succeeds and sets Running, then the
    // old answer arrives. Taking it would show a running component as stopped.
    reads.Between(c.path, [&] { gps->Start(); });
    ASSERT_TRUE(c.request(refreshed));
    EXPECT_EQ(gps->State(), ComponentState::Running) << "the older answer undid the start";

    // Started again, then stopped behind the proxy's back: only the request can bring the
    // runtime's new state.
    gps->Start();
    // Sent through the plain client, so the proxy does not hear of it. The check that it still
    // reads Running makes sure the later Stopped comes from the request under test.
    ASSERT_TRUE(rest::IsSuccess(client.Put(McLib::StatePath("mainGps"), "\"Stopped\"").status));
    ASSERT_EQ(gps->State(), ComponentState::Running);
    ASSERT_TRUE(c.request(refreshed));
    EXPECT_EQ(gps->State(), ComponentState::Stopped);
  }
}

// Replies that parse but hold values of the wrong kind where the runtime's shape has objects and
// texts: the whole reply is refused, as one that does not parse, and the proxies keep nothing of it.
TEST_F(FactoryFixture, ComponentListsOfTheWrongShapeAreRefusedWhole)
{
  // Each reply is wrong at another depth, from the component itself down to a port's direction.
  // The last one puts a well-formed component beside a wrong one: if the good part were taken,
  // "ok" would show up among the available components.
  const char* const replies[] = {
      R"({"mainGps": ["type", 5, null, true]})",
      R"({"mainGps": "halvex_gps"})",
      R"({"mainGps": 5})",
      R"({"mainGps": {"properties": ["system"]}})",
      R"({"mainGps": {"properties": {"system": 5}}})",
      R"({"mainGps": {"properties": {"system": {"type": 5}}}})",
      R"({"mainGps": {"properties": {"system": {"connection": {"port": 1}}}}})",
      R"({"mainGps": {"ports": [1, 2]}})",
      R"({"mainGps": {"ports": {"p": 3}}})",
      R"({"mainGps": {"ports": {"p": {"type": ["Position"]}}}})",
      R"({"mainGps": {"ports": {"p": {"type": "Position", "direction": 1}}}})",
      R"({"ok": {"state": "Running"}, "mainGps": {"properties": "text"}})",
  };
  runtime.AddComponent("mainGps", "halvex_gps", "serial");
  auto gps = factory.GetComponent("mainGps");
  int seed = 0;
  for (const char* reply : replies) {
    // Numbered by position, from components0 to components11, so inserting a reply in the middle
    // renames the seeds after it.
    testsupport::LeaveFuzzSeed("runtimereplies_fuzz", "components" + std::to_string(seed++), reply);
    // A good refresh before each bad reply restores the type, the state and the list, so that what
    // is checked afterwards is the effect of this reply alone.
    ASSERT_TRUE(factory.Refresh()) << reply;
    ASSERT_EQ(gps->Type(), "halvex_gps");
    runtime.Script("GET", "all_components", HttpReply{200, reply}, 1);
    EXPECT_FALSE(factory.RefreshComponents()) << reply;
    // The refused reply counts as a failed refresh: the state is Unknown and the list is empty,
    // but the type learned earlier stays.
    EXPECT_EQ(gps->State(), ComponentState::Unknown) << reply;
    EXPECT_TRUE(factory.AvailableComponents().empty()) << reply;
    // Hands the same description straight to the proxy, which must refuse it by itself and keep
    // its type, without relying on the factory's check of the whole list.
    EXPECT_FALSE(gps->Update(rctest::JsonOf(reply)["mainGps"])) << reply;
    EXPECT_EQ(gps->Type(), "halvex_gps") << reply;
  }
}

TEST_F(FactoryFixture, TypeListsAndDeviceListsOfTheWrongShapeReadAsEmpty)
{
  const std::string path = "component_types/by_port_type/output/Position";
  // These lists all parse, so they read as empty instead of falling back to the full list as
  // unparseable text does. One bad entry is enough: in the third list the type is fine and only
  // the connection is an array.
  const char* const lists[] = {
      R"([5, "halvex_gps"])",        R"([{"type": 5}])", R"([{"type": "lps", "connection": []}])",
      R"({"a": [{"type": "lps"}]})", R"("halvex_gps")",  R"([[{"type": "lps"}]])",
  };
  int seed = 0;
  for (const char* list : lists) {
    testsupport::LeaveFuzzSeed("runtimereplies_fuzz", "types" + std::to_string(seed++), list);
    runtime.Script("GET", path, HttpReply{200, list}, 1);
    EXPECT_TRUE(factory.ComponentTypesByOutputPort("Position").empty()) << list;
    // Each round gets its own scripted reply only because an empty type list is not cached.
    // Otherwise the calls after the first would send no request.
    runtime.Script("GET", "component_types", HttpReply{200, list}, 1);
    EXPECT_TRUE(factory.ComponentTypes().empty()) << list;
  }

  runtime.AddComponent("canopen_bm", "bus_monitor", "canopen");
  // Device lists are treated more leniently than type lists: entries that are not objects are
  // skipped one by one. Of the four here only the last remains, even though it has no connection.
  runtime.SetComponentStatus("canopen_bm",
                             rctest::JsonOf(R"({"devices": [5, "x", [1], {"type": "epson550"}]})"));
  ASSERT_TRUE(factory.RefreshStatuses());
  McLib::ComponentDevices devices(factory.GetComponent("canopen_bm"));
  ASSERT_EQ(devices.Devices().size(), 1u);
  EXPECT_EQ(devices.Devices()[0].type, "epson550");
}

TEST_F(FactoryFixture, DeploymentsOfTheWrongShapeDeployNothing)
{
  auto a = factory.GetComponent("a");
  for (const char* document : {R"({"components": ["a"]})", R"({"components": {"a": 5}})", R"([1, 2])",
                               R"({"components": {"a": {"type": ["LPF"]}}})"}) {
    // The proxy has never been listed, so its type starts empty and anything taken from the
    // document would show. In the last document the type is an array holding "LPF", which must not
    // be read as the text itself.
    factory.SetDeployment(rctest::JsonOf(document), false);
    EXPECT_EQ(a->Type(), "") << document;
  }
}
