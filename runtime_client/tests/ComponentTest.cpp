/*
 * Drives a Component through a REST client against a FakeRuntime and checks both ends: what the
 * component reports afterwards and which requests the runtime received. Failures are forced with
 * scripted replies; one scripted with a count of 1 answers a single request, after which the
 * runtime answers for itself again. Loaded properties and pending changes are two separate layers,
 * and many of the checks ask which layer a value comes from after a load, a save or a new record.
 * Two wrappers round the client run work in the middle of a GET or a PUT, which replays the
 * overlap of two threads on one thread.
 */
#include "runtime_client/Component.h"
#include "runtime_client/Json.h"
#include "runtime_client/RestClient.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/JsonText.h"
#include "runtime_client/tests/support/SaveDuringRead.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <functional>
#include <string>
#include <utility>

using McLib::Component;
using McLib::ComponentInfo;
using McLib::ComponentState;
using rctest::FakeRuntime;
using rctest::HttpReply;

namespace {

class ComponentFixture : public ::testing::Test {
protected:
  FakeRuntime runtime;
  // Must stay below runtime: members are built in the order of declaration, and the port is asked
  // from the runtime here.
  rest::Client client{"127.0.0.1", runtime.HttpPort()};
};

} // namespace

// Matching is exact and case-sensitive: "running" and the empty text give 1, the same as
// "Unknown", while "Running" gives 7. An unmatched text is therefore not an error.
TEST(Component, StateTextsMapExactly)
{
  // Values by number: FatalError and Exception lie below Stopped.
  const std::pair<const char*, int> cases[] = {{"FatalError", 4}, {"Exception", 5}, {"RunTimeError", 8},
                                               {"Stopped", 6},    {"running", 1},   {"", 1},
                                               {"Unknown", 1},    {"Init", 2},      {"Running", 7}};
  for (const auto& [text, value] : cases)
    EXPECT_EQ(static_cast<int>(Component::StateFromName(text)), value) << text;
}

TEST_F(ComponentFixture, LoadTakesTheDescriptionAndTellsMissingFromFailing)
{
  // The flag beside each port type marks an input: the entry with false is found through
  // OutputPort below, the one with true through InputPort.
  runtime.AddComponent(
      "mainGps", "halvex_gps", "serial",
      {{"llhPositionOutput", {"Position", false}}, {"gpsCorrectionDataInputPort", {"Corrections", true}}},
      "Stopped");
  Component gps("mainGps", &client);
  EXPECT_EQ(gps.State(), ComponentState::Unknown);
  ASSERT_TRUE(gps.Load());
  EXPECT_EQ(gps.State(), ComponentState::Stopped);
  EXPECT_EQ(gps.Type(), "halvex_gps");
  EXPECT_EQ(gps.Connection(), "serial");
  EXPECT_EQ(gps.OutputPort("llhPositionOutput")->TypeName(), "Position");
  EXPECT_EQ(gps.InputPort("gpsCorrectionDataInputPort")->TypeName(), "Corrections");

  // A 500 says nothing about the component itself, so Load fails but the state and the loaded mark
  // of the last good load stay.
  runtime.Script("GET", "components/mainGps", HttpReply{500, "oops"}, 1);
  EXPECT_FALSE(gps.Load());
  EXPECT_EQ(gps.State(), ComponentState::Stopped);
  EXPECT_TRUE(gps.IsLoaded());

  // A 404 does say something: the runtime has no such component, so the state drops to Unavailable
  // and the component no longer counts as loaded.
  runtime.Script("GET", "components/mainGps", HttpReply{404, "gone"}, 1);
  EXPECT_FALSE(gps.Load());
  EXPECT_EQ(gps.State(), ComponentState::Unavailable);
  EXPECT_FALSE(gps.IsLoaded());

  // A body that does not parse leaves what the last load left.
  runtime.Script("GET", "components/mainGps", HttpReply{200, "{\"state\": "}, 1);
  EXPECT_FALSE(gps.Load());
}

TEST_F(ComponentFixture, PendingChangesAreReadBackAndSentInOneRequest)
{
  runtime.AddComponent("auxGps", "halvex_gps", "serial");
  Component gps("auxGps", &client);
  ASSERT_TRUE(gps.Load());
  // With nothing pending, a save succeeds without sending a request.
  EXPECT_TRUE(gps.SaveProperties());
  EXPECT_TRUE(runtime.RequestsOf("PUT").empty());

  gps.SetProperty<int>("connection/baud", 19200);
  // A pending value is readable at once, before the runtime has heard of it.
  EXPECT_EQ(gps.GetProperty<int>("connection/baud"), 19200);
  EXPECT_TRUE(gps.HasPendingProperties());

  // A refused save has to keep the changes pending, or the retry below would have nothing to send.
  runtime.Script("PUT", "components/auxGps/properties", HttpReply{409, "busy"}, 1);
  EXPECT_FALSE(gps.SaveProperties());
  EXPECT_TRUE(gps.HasPendingProperties());

  ASSERT_TRUE(gps.SaveProperties());
  // Both attempts are recorded: puts[0] is the one answered with 409, puts[1] the one that was
  // accepted.
  const auto puts = runtime.RequestsOf("PUT");
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[1].target, "components/auxGps/properties");
  // The path "connection/baud" turns into nested objects, and the loaded properties are not sent
  // along. Comparing parsed values keeps the check independent of spacing.
  EXPECT_EQ(rctest::JsonOf(puts[1].body), rctest::JsonOf(R"({"connection": {"baud": 19200}})"));
  EXPECT_NE(puts[1].body.find('\n'), std::string::npos); // styled
  EXPECT_FALSE(gps.HasPendingProperties());
  // Nothing is pending any more and no load has run since, so the value can only be found if the
  // save moved it into the loaded properties.
  EXPECT_EQ(gps.GetProperty<int>("connection/baud"), 19200);
  EXPECT_EQ(runtime.ComponentProperties("auxGps")["connection"]["baud"], 19200);
  // This one came with the load and was never changed; storing the saved values must merge them
  // in, not replace the whole tree.
  EXPECT_EQ(gps.GetProperty<std::string>("system/type"), "halvex_gps");
}

// A load whose description the runtime gave before a save was answered keeps what the save
// stored; the next load takes the runtime's properties again.
TEST_F(ComponentFixture, ALoadAnsweredBeforeASaveKeepsTheSavedProperties)
{
  runtime.AddComponent("auxGps", "halvex_gps", "serial", {}, "Stopped");
  // The component gets the wrapper instead of the client, so that its own GET can be interrupted.
  rctest::SaveDuringRead reads(client);
  Component gps("auxGps", &reads);
  ASSERT_TRUE(gps.Load());
  gps.SetProperty<int>("connection/baud", 19200);
  bool saved = false;
  // Only arms the work; it runs inside the second Load. The result goes to a variable and is
  // asserted after that load, which also proves that the work ran at all.
  reads.Between("components/auxGps", [&] { saved = gps.SaveProperties(); });
  // Gives the overtaken description something new, so the test can tell "properties kept" from
  // "description ignored".
  runtime.SetComponentStatus("auxGps", rctest::JsonOf(R"({"temperature": 40})"));
  ASSERT_TRUE(gps.Load());
  ASSERT_TRUE(saved);
  EXPECT_EQ(gps.GetProperty<int>("connection/baud"), 19200) << "the older description undid the save";
  EXPECT_EQ(gps.GetStatus()["temperature"], 40) << "the rest of the description is taken";
  EXPECT_EQ(gps.Type(), "halvex_gps");

  // Changed on the runtime by another client: the next load takes it.
  ASSERT_TRUE(rest::IsSuccess(client.Put("components/auxGps/properties", R"({"connection": {"baud": 38400}})").status));
  // The Put above went past the component, so it learns of 38400 only here. No save overlaps this
  // load; holding on to 19200 any longer would hide the other client's change.
  ASSERT_TRUE(gps.Load());
  EXPECT_EQ(gps.GetProperty<int>("connection/baud"), 38400);
}

namespace {

// A REST client that runs work while a PUT of one path is under way: the runtime has taken the
// body and answered, and only then does the caller get the answer, as when another thread
// changes a property while a save of the earlier changes is on the wire.
class ChangeDuringSave : public rest::IClient {
public:
  // Keeps a reference only, so the inner client must outlive this object.
  explicit ChangeDuringSave(rest::IClient& inner) : m_inner(inner) {}
  // There is one slot: a second call replaces the path and work of the first.
  void Between(std::string path, std::function<void()> work)
  {
    m_path = std::move(path);
    m_work = std::move(work);
  }
  rest::Response Get(const std::string& path) override { return m_inner.Get(path); }
  rest::Response Put(const std::string& path, const std::string& body) override
  {
    rest::Response response = m_inner.Put(path, body);
    // The work runs after the inner Put, so its change cannot be in the body just sent. The slot
    // is emptied before the work is called, so a PUT made by the work itself, or the next save,
    // does not run it again.
    if (path == m_path && m_work)
      std::exchange(m_work, nullptr)();
    return response;
  }
  rest::Response Post(const std::string& path, const std::string& body) override
  {
    return m_inner.Post(path, body);
  }
  rest::Response Delete(const std::string& path) override { return m_inner.Delete(path); }

private:
  rest::IClient& m_inner;
  std::string m_path;
  std::function<void()> m_work;
};

} // namespace

// A change made while a save is under way was not in its body: it stays pending and goes with
// the next save.
TEST_F(ComponentFixture, AChangeMadeDuringASaveStaysForTheNext)
{
  runtime.AddComponent("auxGps", "halvex_gps", "serial");
  ChangeDuringSave saves(client);
  Component gps("auxGps", &saves);
  ASSERT_TRUE(gps.Load());
  gps.SetProperty<int>("connection/baud", 19200);
  // The work calls back into the component on the thread that is inside SaveProperties, so a
  // property change must be possible while the request is out.
  saves.Between("components/auxGps/properties", [&] { gps.SetProperty<int>("connection/parity", 2); });
  ASSERT_TRUE(gps.SaveProperties());
  EXPECT_EQ(runtime.ComponentProperties("auxGps")["connection"]["baud"], 19200);
  // A successful save may clear just what it sent. Clearing everything pending would lose the
  // parity, which the runtime has never seen.
  EXPECT_TRUE(gps.HasPendingProperties()) << "the change made during the save was dropped";
  // The default of -1 would show up if the value were found neither among the pending nor among
  // the loaded properties.
  EXPECT_EQ(gps.GetPropertyOrDefault<int>("connection/parity", -1), 2);

  ASSERT_TRUE(gps.SaveProperties());
  EXPECT_EQ(runtime.ComponentProperties("auxGps")["connection"]["parity"], 2);
  EXPECT_EQ(runtime.ComponentProperties("auxGps")["connection"]["baud"], 19200);
  EXPECT_FALSE(gps.HasPendingProperties());
}

TEST_F(ComponentFixture, ValuesMergeButTypedReadsTakeThePendingSideAlone)
{
  Component c("c", &client);
  // Update takes a description directly, so this test needs no component on the runtime.
  c.Update(rctest::JsonOf(R"({"properties": {"a": {"b": 1, "c": 2}, "s": "text"}, "state": "Running"})"));
  c.SetPropertyValue("a/c", 3);
  // The loaded {"b": 1, "c": 2} and the pending {"c": 3} are laid over each other, the pending
  // side winning: b stays 1, c becomes 3.
  EXPECT_EQ(c.GetPropertyValue("a"), rctest::JsonOf(R"({"b": 1, "c": 3})"));
  EXPECT_EQ(c.GetProperty<int>("a/b"), 1);
  EXPECT_EQ(c.GetProperty<int>("a/c"), 3);
  // Empty path segments are skipped, so doubled, leading and trailing slashes all reach the same
  // value. The stored integer 1 also reads as a double.
  for (const char* path : {"a//b/", "/a/b", "a/b"})
    EXPECT_EQ(c.GetProperty<double>(path), 1.0) << path;
  // The default stands in for a missing value only. A value of the wrong type, such as the text in
  // "s", throws instead of being hidden by the default.
  EXPECT_EQ(c.GetPropertyOrDefault<int>("a/missing", 5), 5);
  EXPECT_THROW(c.GetPropertyOrDefault<int>("s", 5), Json::Exception);
  try {
    c.GetPropertyValue("x/y");
    ADD_FAILURE();
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Property not found x/y");
  }
  // "s" holds text, so there is nothing to step into. This is a JSON type error, unlike the
  // out_of_range for a path that is missing.
  EXPECT_THROW(c.GetProperty<int>("s/deeper"), Json::Exception);
  // Dropping the pending c of 3 uncovers the loaded 2 again; the empty path gives the whole tree.
  c.ClearPendingProperties();
  EXPECT_FALSE(c.HasPendingProperties());
  EXPECT_EQ(c.GetPropertyValue(""), rctest::JsonOf(R"({"a": {"b": 1, "c": 2}, "s": "text"})"));
}

TEST_F(ComponentFixture, TheRuntimesAnswerSetsTheRequestedState)
{
  runtime.AddComponent("body_imu", "epson550", "canopen", {}, "Stopped");
  Component imu("body_imu", &client);
  imu.Start();
  EXPECT_EQ(imu.State(), ComponentState::Running);
  const auto puts = runtime.RequestsOf("PUT");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].target, "components/body_imu/state");
  // The body is a JSON string, so the quotes belong to it.
  EXPECT_EQ(puts[0].body, "\"Running\"");

  // The new state is read from the body of the answer, not assumed from the request: a 200 with an
  // empty body ends in Unavailable, and the same call with a proper answer gives Stopped.
  runtime.Script("PUT", "components/body_imu/state", HttpReply{200, ""}, 1);
  imu.Stop();
  EXPECT_EQ(imu.State(), ComponentState::Unavailable);
  imu.Stop();
  EXPECT_EQ(imu.State(), ComponentState::Stopped);
  runtime.Script("PUT", "components/body_imu/state", HttpReply{503, "down"}, 1);
  imu.Start();
  EXPECT_EQ(imu.State(), ComponentState::Unavailable);
}

TEST_F(ComponentFixture, PortsFollowTheDescriptionAndAreReused)
{
  Component c("ostrevel", &client);
  // A port can be asked for before any description is known. Later descriptions fill in that same
  // object, so callers may keep the pointer.
  McLib::OutputPort* out = c.OutputPort("attitudeOutput");
  EXPECT_EQ(c.OutputPort("attitudeOutput"), out);
  // Covers three directions: none given, "input", and an unknown word. Only "input" makes an
  // input; the other two become outputs.
  c.Update(
      rctest::JsonOf(R"({"ports": {"attitudeOutput": {"type": "Attitude"}, "slopeInput": {"type": "Attitude",
    "direction": "input"}, "odd": {"type": "Speed", "direction": "sideways"}}})"));
  EXPECT_EQ(c.OutputPort("attitudeOutput"), out);
  EXPECT_EQ(out->TypeName(), "Attitude");
  EXPECT_EQ(c.InputPort("slopeInput")->TypeName(), "Attitude");
  EXPECT_EQ(c.OutputPort("odd")->TypeName(), "Speed");
  c.Update(rctest::JsonOf(R"({"ports": {"attitudeOutput": {"type": "Attitude2"}}})"));
  EXPECT_EQ(c.OutputPort("attitudeOutput"), out);
  EXPECT_EQ(out->TypeName(), "Attitude2");
  // Neither description named a state, and that gives Unavailable, not the Unknown of a component
  // built from its name.
  EXPECT_EQ(c.State(), ComponentState::Unavailable);
}

TEST_F(ComponentFixture, DeployedAndAvailableRecordsMoveTheState)
{
  // Built from a full record the component starts in Init, whereas one built from a name alone
  // starts Unknown.
  Component c(ComponentInfo("ntrip", "corrections_ntrip", "tcp"), &client);
  EXPECT_EQ(c.State(), ComponentState::Init);
  c.Update(
      rctest::JsonOf(R"({"properties": {"system": {"type": "corrections_ntrip", "connection": "tcp"}, "m": 1},
    "status": {"online": true}, "state": "Running"})"));
  // Left pending on purpose: whether it survives shows if a record was taken as the same component
  // or as a changed one.
  c.SetProperty<std::string>("mountpoint", "RTCM3");

  c.SetDeployedInfo(ComponentInfo("ntrip", "corrections_ntrip", "tcp"));
  EXPECT_EQ(c.State(), ComponentState::Running);
  EXPECT_TRUE(c.HasPendingProperties());
  // Only the connection differs, tcp against serial, and that is enough: the state falls back to
  // Unknown and the pending change is dropped.
  c.SetDeployedInfo(ComponentInfo("ntrip", "corrections_ntrip", "serial"));
  EXPECT_EQ(c.State(), ComponentState::Unknown);
  EXPECT_FALSE(c.HasPendingProperties());
  EXPECT_EQ(c.Connection(), "serial");

  c.SetAvailableInfo(ComponentInfo("ntrip", "corrections_ntrip", "serial"));
  EXPECT_EQ(c.State(), ComponentState::Init);
  EXPECT_TRUE(c.IsLoaded());

  c.SetProperty<bool>("use_login", true);
  // An empty record means the component is gone. Everything but the name is reset, and status and
  // properties become empty objects, not null.
  c.SetAvailableInfo(ComponentInfo());
  EXPECT_EQ(c.State(), ComponentState::Unavailable);
  EXPECT_FALSE(c.IsLoaded());
  EXPECT_EQ(c.GetStatus(), Json::Value(Json::objectValue));
  EXPECT_EQ(c.GetPropertyValue(""), Json::Value(Json::objectValue));
  EXPECT_EQ(c.Type(), "");
  EXPECT_EQ(c.Connection(), "");
  EXPECT_FALSE(c.HasPendingProperties());
  EXPECT_EQ(c.Name(), "ntrip");

  c.SetDeployedInfo(ComponentInfo());
  EXPECT_EQ(c.State(), ComponentState::Unavailable);
}

TEST_F(ComponentFixture, OperationsPostTheirArgumentsAndStatusIsRefreshed)
{
  runtime.AddComponent("body_imu", "epson550", "canopen");
  Component imu("body_imu", &client);
  Json::Value arguments;
  arguments["axis"] = "z";
  EXPECT_TRUE(imu.CallOperation("resetHeading", arguments));
  // Starts with a value the runtime would not send, so the comparison below proves that the answer
  // was stored. The fake runtime sends the arguments back.
  Json::Value result = 7;
  ASSERT_TRUE(imu.CallOperationWithResult("startCalibration", arguments, result));
  EXPECT_EQ(result, arguments);
  // On failure the caller's result is left as it was, here still the answer of the previous call.
  runtime.Script("POST", "components/body_imu/call/getAlmanac", HttpReply{500, "no"});
  EXPECT_FALSE(imu.CallOperationWithResult("getAlmanac", arguments, result));
  EXPECT_EQ(result, arguments);
  const auto posts = runtime.RequestsOf("POST");
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].target, "components/body_imu/call/resetHeading");
  EXPECT_EQ(rctest::JsonOf(posts[0].body), arguments);

  Json::Value status;
  status["online"] = true;
  runtime.SetComponentStatus("body_imu", status);
  ASSERT_TRUE(imu.RefreshStatus());
  {
    // The inner block ends the lock's life before RefreshStatus is called again.
    McLib::ComponentLock lock(imu);
    EXPECT_TRUE(lock.Status()["online"].asBool());
  }
  // A 200 whose body is not JSON counts as a failure, and the status read before is kept.
  runtime.Script("GET", "components/body_imu/status", HttpReply{200, "not json"});
  EXPECT_FALSE(imu.RefreshStatus());
  EXPECT_EQ(imu.GetStatus(), status);
}
