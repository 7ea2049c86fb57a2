/*
 * Drives a DeploymentManager against a fake runtime that answers its HTTP requests and exchanges
 * UDP datagrams with it on loopback. The fixture builds each manager with waits of milliseconds
 * and a recording file transfer, collects its debug traces and counts its StatusUpdated notices. A
 * test usually queues requests or scripts a refusal, calls Load or OpenConnection, and then waits
 * on the state, the recorded requests or the notices rather than sleeping. The control thread
 * works beside the test thread, so what both touch is locked or atomic. The last test leaves the
 * fixture and races the first calls of the process-wide Instance.
 */
#include "dovrel/mc/DeploymentManager.h"

#include "platform/base/Registry.h"
#include "runtime_client/Component.h"
#include "runtime_client/DeploymentSpecification.h"
#include "runtime_client/PortPacket.h"
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/LoopbackUdp.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using mc::DeploymentManager;
using rctest::FakeRuntime;
using rctest::HttpReply;
// The manager's steps and the runtime's requests come within a loopback round trip or two: what
// the tests wait for is looked at again after 100 us, backing off.
using testsupport::WaitForQuickly;

namespace {

// Upper bound of one wait, not its usual length: a wait ends as soon as its condition holds, so
// this much time passes only when a test is about to fail.
constexpr std::chrono::seconds kDeployPatience{20};

// The file transfer as the manager sees it: records what it was asked.
class RecordingTransfer : public mc::IFileTransfer {
public:
  void SetServerAddress(std::uint32_t) override {}
  bool Upload(const wchar_t* local, const wchar_t* remote, int, mc::FileTransferCompletion completion,
              void* context) override
  {
    // A null remote name is recorded as "(null)" so that a test can tell it from an empty one;
    // building a wstring from a null pointer would be undefined.
    uploads.emplace_back(local ? local : L"", remote ? remote : L"(null)");
    // Only the presence of a callback is kept. The recorder does not call it, so no upload here
    // reports an end.
    completions.push_back(completion != nullptr);
    contexts.push_back(context);
    return true;
  }
  bool Download(const wchar_t*, const wchar_t*) override { return false; }
  bool IsConnected() override { return false; }
  bool Cancel(bool keepQueued) override
  {
    cancels.push_back(keepQueued);
    return true;
  }
  // uploads, completions and contexts grow together in Upload: the same index in all three belongs
  // to one call.
  std::vector<std::pair<std::wstring, std::wstring>> uploads;
  std::vector<bool> completions;
  std::vector<void*> contexts;
  std::vector<bool> cancels;
};

class DeploymentManagerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The port's type name "Position" must match the name given to SetDataSpec below, which
    // supplies the field layout. The flag is false for this output port; the input port that a
    // later test adds has it true.
    runtime.AddComponent("mainGps", "halvex_gps", "serial", {{"localPositionOutput", {"Position", false}}});
    runtime.SetDataSpec("Position", kPosition);
  }

  // Settings aimed at the fake runtime's own ports. A receiverPort of 0 leaves the choice of a
  // free port to the bind; a test passes a number only when it needs a particular port.
  DeploymentManager::Settings Fast(std::uint16_t receiverPort = 0)
  {
    DeploymentManager::Settings settings;
    settings.address = "127.0.0.1";
    settings.restPort = static_cast<std::uint16_t>(runtime.HttpPort());
    settings.receiverPort = receiverPort;
    settings.senderPort = static_cast<std::uint16_t>(runtime.UdpPort());
    // Passes, retries and the receiver's waits of milliseconds: the tests count passes and wait
    // for each of them, and a close waits for the receiver's wait to end.
    settings.passMs = 10;
    settings.retryMs = 10;
    settings.selectMs = 5;
    // Far longer than a loopback reply takes, so a timeout does not blur the other tests; the test
    // that needs a silent request to end soon lowers it.
    settings.restTimeoutMs = 2000;
    // The manager stays in Initiating until the test itself calls Load or OpenConnection, which
    // leaves time to script replies and queue requests first.
    settings.open = false;
    return settings;
  }

  // Builds a manager wired to the fixture. It may be called repeatedly in one test: recording and
  // statusConnection then follow the newest manager, while traces keeps growing across all of
  // them. The manager is a local of the test, so it is destroyed before the fixture members its
  // callbacks use.
  std::unique_ptr<DeploymentManager> Make(const DeploymentManager::Settings& settings)
  {
    auto transfer = std::make_unique<RecordingTransfer>();
    // Taken before ownership moves into the manager; the pointer is good only as long as that
    // manager lives.
    recording = transfer.get();
    auto manager = std::make_unique<DeploymentManager>(settings, std::move(transfer));
    manager->SetDebugTrace([this](const std::wstring& text) {
      // The trace may come from the manager's control thread while the test thread is reading
      // Traces.
      std::lock_guard<std::mutex> hold(traceLock);
      traces.push_back(text);
    });
    // Assigning to the scoped connection drops the previous one, so statusUpdates counts the
    // notices of the newest manager alone.
    statusConnection = manager->StatusUpdated.connect([this] { ++statusUpdates; });
    return manager;
  }

  // Hands out a copy, so a caller can search it without the lock while the manager goes on
  // tracing.
  std::vector<std::wstring> Traces()
  {
    std::lock_guard<std::mutex> hold(traceLock);
    return traces;
  }

  // Counts exact matches of the target since the fake started or its requests were last cleared.
  // RequestsOf gives targets without the leading slash, whereas Requests gives them with it, as
  // "/deployment" in the Load test shows.
  int Count(const std::string& method, const std::string& target)
  {
    const auto requests = runtime.RequestsOf(method);
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const rctest::HttpRequest& r) { return r.target == target; }));
  }

  // Waits for `passes` more passes of a connected manager.
  bool Passes(int passes)
  {
    // The count is read when the call begins, so a notice of a pass already under way counts as
    // the first one. A test that needs a whole pass after some event asks for more than one.
    const int from = statusUpdates.load();
    return WaitForQuickly([&] { return statusUpdates.load() >= from + passes; }, kDeployPatience);
  }

  // Fixes the record layout the datagram test relies on: timestamp at bytes 0 to 7, data_id at
  // byte 8 and x at bytes 9 to 16, 17 bytes in all.
  static constexpr const char* kPosition =
      R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
          {"name": "x", "type": "float64"}])";

  FakeRuntime runtime;
  RecordingTransfer* recording = nullptr;
  std::mutex traceLock;
  std::vector<std::wstring> traces;
  // Atomic because the control thread raises it while the test thread polls it in Passes.
  std::atomic<int> statusUpdates{0};
  // Declared last, so it is disconnected before the counter, the traces and the fake runtime are
  // destroyed.
  boost::signals2::scoped_connection statusConnection;
};

// A deployment of a single component. The name is what tells deployments apart: the tests ask the
// fake runtime whether it has that component.
mc::DeploymentSpecification Spec(const std::string& component)
{
  mc::DeploymentSpecification spec;
  spec.AddComponent(component, "halvex_gps", "serial");
  return spec;
}

} // namespace

// Each step of Load is refused in turn. Load must return false with that step's text as its last
// trace, and must succeed once the runtime answers again, so a failure leaves nothing behind that
// blocks a later attempt.
TEST_F(DeploymentManagerTest, LoadReportsEachFailingStepByItsText)
{
  struct Case {
    const char* method;
    const char* target;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"GET", "all_components", L"Failed to load components information\n"},
      {"POST", "udp_data/orvan/destination", L"Failed to load data streams information\n"},
  };
  for (const Case& c : cases) {
    auto manager = Make(Fast());
    runtime.Script(c.method, c.target, HttpReply{500, "refused"}, 1);
    EXPECT_FALSE(manager->Load()) << c.target;
    // Traces of earlier cases are still in the list; the last entry belongs to the step that ended
    // this Load.
    EXPECT_EQ(Traces().back(), c.text);
    runtime.ClearScripts();
    EXPECT_TRUE(manager->Load()) << c.target;
  }

  auto manager = Make(Fast());
  manager->UploadDeployment(Spec("auxGps"));
  // The refusal is for one request only. No ClearScripts follows, so the second Load gets the
  // runtime's normal answer to the same deployment.
  runtime.Script("POST", "deployment", HttpReply{500, "refused"}, 1);
  EXPECT_FALSE(manager->Load());
  EXPECT_EQ(Traces().back(), L"Failed to upload requested deployment\n");
  // Clears the refused attempt from the record, so that front() below is the first request of the
  // second Load.
  runtime.ClearRequests();
  EXPECT_TRUE(manager->Load()) << "the refused deployment was put back and goes first";
  const auto requests = runtime.Requests();
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests.front().target, "/deployment");
  // Index of the first request with this target, or requests.size() when there is none; a missing
  // "/all_components" therefore fails the order check below.
  const auto at = [&](const std::string& target) {
    return std::find_if(requests.begin(), requests.end(),
                        [&](const rctest::HttpRequest& r) { return r.target == target; }) -
           requests.begin();
  };
  EXPECT_LT(at("/all_components"), at("/udp_data/orvan/destination"));
  // The settings asked for port 0, so a number here means that Load has bound the receiver and
  // reports the port it got.
  EXPECT_NE(manager->ReceiverPort(), 0);
}

TEST_F(DeploymentManagerTest, ATakenReceiverPortIsRetriedUntilItIsFree)
{
  int port = 0;
  // The port goes in as 0 and comes back as the one the blocker holds, which the manager is then
  // told to use.
  const int blocker = rctest::OpenLoopbackUdp(port);
  ASSERT_GE(blocker, 0);
  auto manager = Make(Fast(static_cast<std::uint16_t>(port)));
  manager->OpenConnection();
  // No race in this check: Connected is out of reach while the blocker holds the port.
  EXPECT_EQ(manager->GetState(), DeploymentManager::Connecting);
  ASSERT_TRUE(WaitForQuickly(
      [&] {
        const auto t = Traces();
        // Two traces rather than one, because only the second proves that the bind was tried
        // again.
        return std::count(t.begin(), t.end(), L"Failed to bind to udp data receiver port\n") >= 2;
      },
      kDeployPatience));
  EXPECT_EQ(manager->GetStateAsString(), L"Connecting");
  ::close(blocker);
  ASSERT_TRUE(
      WaitForQuickly([&] { return manager->GetState() == DeploymentManager::Connected; }, kDeployPatience));
  EXPECT_EQ(manager->ReceiverPort(), port);
  manager->CloseConnection();
  EXPECT_EQ(manager->GetState(), DeploymentManager::Initiating);
  EXPECT_EQ(manager->ReceiverPort(), 0);
}

// The streams are asked for before there is a connection and must be kept until there is one. The
// two equal requests become one POST, and compass is posted although the runtime has no such
// component.
TEST_F(DeploymentManagerTest, StreamRequestsAreBatchedAndSentOnce)
{
  auto manager = Make(Fast());
  manager->EnableDataStream("mainGps", "localPositionOutput", 1);
  manager->EnableDataStream("mainGps", "localPositionOutput", 1);
  manager->EnableDataStream("compass", "headingOutput", 20);
  manager->OpenConnection();
  ASSERT_TRUE(
      WaitForQuickly([&] { return manager->GetState() == DeploymentManager::Connected; }, kDeployPatience));
  // Two further passes give a manager that repeats its requests the chance to do so before the
  // count is checked.
  ASSERT_TRUE(Passes(2));
  EXPECT_EQ(Count("POST", "udp_data/orvan/ports/mainGps.localPositionOutput"), 1);
  const auto posts = runtime.RequestsOf("POST");
  const auto compass = std::find_if(posts.begin(), posts.end(), [](const rctest::HttpRequest& r) {
    return r.target == "udp_data/orvan/ports/compass.headingOutput";
  });
  ASSERT_NE(compass, posts.end());
  // The downsampling factor travels in the body: 20 is spelled out, while a factor of 1 is sent as
  // an empty object, as the gps request below shows.
  EXPECT_EQ(compass->body, "{\"downsampled_by\": 20}");
  const auto gps = std::find_if(posts.begin(), posts.end(), [](const rctest::HttpRequest& r) {
    return r.target == "udp_data/orvan/ports/mainGps.localPositionOutput";
  });
  EXPECT_EQ(gps->body, "{}");
}

// Both requests are made before the connection opens, so they meet in the queue. The later one
// replaces the earlier, even though the two go to different targets.
TEST_F(DeploymentManagerTest, OnlyTheLastDeploymentRequestIsApplied)
{
  auto manager = Make(Fast());
  manager->AddToDeployment("WheelLoader", Spec("fromTemplate"));
  manager->UploadDeployment(Spec("uploaded"));
  manager->OpenConnection();
  ASSERT_TRUE(
      WaitForQuickly([&] { return manager->GetState() == DeploymentManager::Connected; }, kDeployPatience));
  ASSERT_TRUE(Passes(1));
  EXPECT_EQ(Count("POST", "deployment"), 1);
  EXPECT_EQ(Count("POST", "deployment/from_template/WheelLoader"), 0);
  EXPECT_TRUE(runtime.HasComponent("uploaded"));
  EXPECT_FALSE(runtime.HasComponent("fromTemplate"));
}

// The runtime sensors' status handlers keep state of the control thread's passes (the online
// state they last told, the input data types the pass loads). A deployment asked for while a
// pass's notice is still running (here held in a handler) must not run them on the asking thread
// beside it: its notice comes from the control thread, after that pass, and the box gets it.
TEST_F(DeploymentManagerTest, ARequestLeavesTheStatusNoticeToTheRunningControlThread)
{
  // Before the manager, whose control thread the handler may still hold when a check fails.
  std::mutex lock;
  std::condition_variable changed;
  bool held = false;
  bool release = false;
  // Number of handlers between entry and exit. The held handler waits with the mutex released, so
  // another thread could enter: it would raise inside from 1 to 2 and be counted in overlaps.
  int inside = 0;
  int overlaps = 0;
  std::vector<std::thread::id> callers;
  auto manager = Make(Fast());
  manager->OpenConnection();
  ASSERT_TRUE(
      WaitForQuickly([&] { return manager->GetState() == DeploymentManager::Connected; }, kDeployPatience));
  boost::signals2::scoped_connection holding = manager->StatusUpdated.connect([&] {
    std::unique_lock<std::mutex> hold(lock);
    callers.push_back(std::this_thread::get_id());
    if (++inside > 1)
      ++overlaps;
    if (!held) {
      held = true;
      changed.notify_all();
      // Bounded, so that a check failing before release is set cannot hold the control thread for
      // good.
      changed.wait_for(hold, kDeployPatience, [&] { return release; });
    }
    --inside;
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    // The request below must come while a notice is surely running, so the test first waits until
    // the handler says it is held.
    ASSERT_TRUE(changed.wait_for(hold, kDeployPatience, [&] { return held; }));
  }
  // Called without the mutex: if the notice did run on this thread, its handler would need that
  // mutex, and the test should record this rather than deadlock.
  manager->UploadDeployment(Spec("uploaded"));
  {
    std::lock_guard<std::mutex> hold(lock);
    release = true;
  }
  changed.notify_all();
  ASSERT_TRUE(WaitForQuickly([&] { return runtime.HasComponent("uploaded"); }, kDeployPatience));
  ASSERT_TRUE(Passes(1));
  holding.disconnect();
  // Disconnecting does not wait for a handler that is already running, so the results are read
  // under the lock.
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(overlaps, 0) << "a handler ran twice at once";
  // The held notice and at least one after the request; with a single entry the comparison of
  // threads would prove nothing.
  ASSERT_GE(callers.size(), 2u);
  for (const std::thread::id caller : callers)
    EXPECT_EQ(caller, callers.front()) << "a notice came from another thread than the control thread";
  EXPECT_NE(callers.front(), std::this_thread::get_id());
}

TEST_F(DeploymentManagerTest, ARefusedDeploymentIsRetriedUntilCancelled)
{
  auto manager = Make(Fast());
  manager->OpenConnection();
  ASSERT_TRUE(
      WaitForQuickly([&] { return manager->GetState() == DeploymentManager::Connected; }, kDeployPatience));
  runtime.Script("POST", "deployment/from_template/Dozer", HttpReply{500, "refused"});
  manager->AddToDeployment("Dozer", Spec("blade"));
  // Three requests are the first attempt and two retries, made without the test asking again.
  ASSERT_TRUE(
      WaitForQuickly([&] { return Count("POST", "deployment/from_template/Dozer") >= 3; }, kDeployPatience));
  manager->CancelDeployment();
  // Read after the cancel. A request sent just before it may still be recorded later, hence the
  // allowance of one below.
  const int afterCancel = Count("POST", "deployment/from_template/Dozer");
  ASSERT_TRUE(Passes(3));
  EXPECT_LE(Count("POST", "deployment/from_template/Dozer"), afterCancel + 1) << "at most the one in flight";
  // A refused deployment is not a lost connection: the state stays Connected through the retries
  // and the cancel.
  EXPECT_EQ(manager->GetState(), DeploymentManager::Connected);
}

// Checks the path from the receiver socket to an output port: the data id inside the datagram
// picks the port, and a datagram too short to hold one is dropped.
TEST_F(DeploymentManagerTest, DatagramsReachThePortOfTheirDataIdAndShortOnesAreDropped)
{
  auto manager = Make(Fast());
  manager->EnableDataStream("mainGps", "localPositionOutput", 1);
  manager->OpenConnection();
  ASSERT_TRUE(WaitForQuickly([&] { return !runtime.StreamPorts("orvan").empty(); }, kDeployPatience));
  // The runtime knowing the stream is not enough: the manager must also have learned its data id,
  // or the datagrams below would find no port.
  ASSERT_TRUE(WaitForQuickly([&] { return manager->DataStreamRouted("mainGps", "localPositionOutput"); },
                             kDeployPatience));
  McLib::OutputPort* port = manager->GetComponent("mainGps")->OutputPort("localPositionOutput");
  std::atomic<int> updates{0};
  boost::signals2::scoped_connection listening = port->ConnectUpdated([&] { ++updates; });
  const int dataId = runtime.StreamPorts("orvan").at("mainGps.localPositionOutput")["data_id"].asInt();

  // The smallest datagram with a data id: 6 bytes of header, 8 of timestamp, 1 of data_id. The id
  // thus sits at 6 + 8 = 14, and the record handed to the port is 15 - 6 = 9 bytes.
  std::vector<std::uint8_t> datagram(15, 0);
  datagram[0] = datagram[1] = McLib::kPacketSync;
  datagram[14] = static_cast<std::uint8_t>(dataId);
  // The first 14 bytes stop just before the data id. Only the full 15 may raise updates, which is
  // why the count is 1 after both.
  ASSERT_TRUE(rctest::SendLoopbackUdp(manager->ReceiverPort(), datagram.data(), 14));
  ASSERT_TRUE(rctest::SendLoopbackUdp(manager->ReceiverPort(), datagram.data(), 15));
  ASSERT_TRUE(WaitForQuickly([&] { return updates.load() == 1; }, kDeployPatience));
  EXPECT_EQ(port->Data().size(), 9u) << "the record from offset 6";

  std::vector<std::uint8_t> record(17, 0);
  // x starts at byte 9, after timestamp and data_id. The bytes are the double 0x3FF8000000000000,
  // lowest byte first.
  std::memcpy(record.data() + 9, "\x00\x00\x00\x00\x00\x00\xF8\x3F", 8); // x = 1.5
  ASSERT_TRUE(runtime.SendRecord("orvan", "mainGps.localPositionOutput", record));
  ASSERT_TRUE(WaitForQuickly([&] { return updates.load() == 2; }, kDeployPatience));
  EXPECT_EQ(port->GetField<double>("x"), 1.5);
}

TEST_F(DeploymentManagerTest, InputStreamsAndUdpDataGoToTheBox)
{
  runtime.AddComponent("tilt", "slope", "can", {{"commandInput", {"Position", true}}});
  auto manager = Make(Fast());
  manager->OpenConnection();
  ASSERT_TRUE(
      WaitForQuickly([&] { return manager->GetState() == DeploymentManager::Connected; }, kDeployPatience));
  manager->EnableInputStream("tilt", "commandInput", 9);
  ASSERT_TRUE(WaitForQuickly(
      [&] {
        // Any of the three requests counts as announcing the input stream; the test does not fix
        // which one the manager chooses.
        return Count("POST", "udp_client/orvan/ports/tilt.commandInput") + Count("PUT", "udp_client/orvan") +
                   Count("POST", "udp_client/orvan") >
               0;
      },
      kDeployPatience));
  // A packet as a sensor builds it on its own port (the proxy's port is the control thread's
  // while it applies the table).
  McLib::InputPort input("commandInput");
  // The type comes first, since SetField finds x through it; the packet is then reset, filled and
  // finished before it is read.
  ASSERT_TRUE(input.SetDataType(kPosition));
  input.SetDataId(9);
  input.ResetPacket();
  input.SetField<double>("x", 2.25);
  input.FinishPacket();
  manager->SendUdpData(input.Packet());
  // An empty packet puts nothing on the wire: the runtime's count below stays at 1.
  manager->SendUdpData({});
  ASSERT_TRUE(WaitForQuickly([&] { return runtime.ReceivedPackets() == 1; }, kDeployPatience));
  EXPECT_EQ(runtime.ReceivedRecords().count(9), 1u);
}

TEST_F(DeploymentManagerTest, FirmwareVersionAndItsText)
{
  auto manager = Make(Fast());
  struct Case {
    int status;
    const char* body;
    bool ok;
    const char* text;
    int patch;
  };
  // Any JSON object answered with 200 is accepted. A field of the wrong type counts as missing:
  // name becomes empty, major and minor 0, patch -1, which gives "-0.00". The text pads minor to
  // two digits, so 5 becomes "05", and leaves the patch out when it is -1.
  const Case cases[] = {
      {200, R"({"name": "x", "version_major": 2, "version_minor": 5, "version_patch": 17})", true, "x-2.05.17", 17},
      {200, R"({"name": "x", "version_major": 2, "version_minor": 5})", true, "x-2.05", -1},
      {200, R"({"name": "x", "version_major": 2, "version_minor": 5, "version_patch": null})", true, "x-2.05", -1},
      {200, R"({"name": ["x"], "version_major": "2", "version_minor": 1e300, "version_patch": {}})", true, "-0.00", -1},
      {200, R"([1, 2])", false, "", -1},
      {200, "not json", false, "", -1},
      {404, "{}", false, "", -1},
      {500, "{}", false, "", -1},
  };
  int seed = 0;
  for (const Case& c : cases) {
    testsupport::LeaveFuzzSeed("runtime-sensor", "firmware-" + std::to_string(seed++), std::string("\x01") + c.body);
    // Scripted without a count, because both overloads of GetFirmwareVersion are called on this
    // reply.
    runtime.Script("GET", "firmware_version", HttpReply{c.status, c.body});
    // Starting values that no case expects, so an output left unwritten shows up.
    std::string name = "stale";
    std::int32_t major = 9, minor = 9, patch = 9;
    EXPECT_EQ(manager->GetFirmwareVersion(name, major, minor, patch), c.ok) << c.body;
    EXPECT_EQ(patch, c.patch) << c.body;
    std::string text;
    EXPECT_EQ(manager->GetFirmwareVersion(text), c.ok) << c.body;
    EXPECT_EQ(text, c.text) << c.body;
    if (!c.ok) {
      EXPECT_TRUE(name.empty() && major == 0 && minor == 0) << c.body;
    }
  }
}

TEST_F(DeploymentManagerTest, CorrectionNamesConnectionParametersAndStateTexts)
{
  // Several formats share one name: CMR and CMR_PLUS both give "cmr", RTCM21 and RTCMVRS both give
  // "rtcm". A format without a name gives an empty string.
  EXPECT_EQ(DeploymentManager::ConvertGpsCorectionName("RTCM30"), "rtcm3");
  EXPECT_EQ(DeploymentManager::ConvertGpsCorectionName("CMR"), "cmr");
  EXPECT_EQ(DeploymentManager::ConvertGpsCorectionName("CMR_PLUS"), "cmr");
  EXPECT_EQ(DeploymentManager::ConvertGpsCorectionName("RTCM21"), "rtcm");
  EXPECT_EQ(DeploymentManager::ConvertGpsCorectionName("RTCMVRS"), "rtcm");
  EXPECT_EQ(DeploymentManager::ConvertGpsCorectionName("RTCM32_MSM5"), "");

  auto manager = Make(Fast());
  EXPECT_EQ(manager->GetStateAsString(), L"Initiating");
  // Refused are a zero in either of the first two ports, a host name in place of a numeric
  // address, and null. The last call shows that the final port may be 0.
  EXPECT_FALSE(manager->SetConnectionParameters("127.0.0.1", 0, 7001, 7000));
  EXPECT_FALSE(manager->SetConnectionParameters("127.0.0.1", 1100, 0, 7000));
  EXPECT_FALSE(manager->SetConnectionParameters("box.local", 1100, 7001, 7000));
  EXPECT_FALSE(manager->SetConnectionParameters(nullptr, 1100, 7001, 7000));
  EXPECT_TRUE(manager->Load()) << "the refused parameters changed nothing";
  EXPECT_TRUE(manager->SetConnectionParameters("127.0.0.1", static_cast<std::uint16_t>(runtime.HttpPort()), 7001, 0));
}

TEST_F(DeploymentManagerTest, CloseConnectionWaitsForTheAttemptInFlight)
{
  DeploymentManager::Settings settings = Fast();
  settings.restTimeoutMs = 30; // the silent attempt's end, which the close waits for
  auto manager = Make(settings);
  runtime.Script("GET", "all_components", HttpReply{200, "", HttpReply::Kind::Silence});
  manager->OpenConnection();
  // The close must meet a request that is already waiting for its answer; closing earlier would
  // test nothing.
  ASSERT_TRUE(WaitForQuickly([&] { return runtime.InFlight() >= 1; }, kDeployPatience));
  // Returns only after the silent request has timed out, so the failure text of that attempt is
  // already the last trace when it is checked.
  manager->CloseConnection();
  EXPECT_EQ(manager->GetState(), DeploymentManager::Initiating);
  EXPECT_EQ(Traces().back(), L"Failed to load components information\n") << "the attempt ran to its end";
}

TEST_F(DeploymentManagerTest, FileUploadsGoToTheTransfer)
{
  auto manager = Make(Fast());
  int context = 0;
  EXPECT_TRUE(manager->UploadFile(L"C:\\jobs\\plan.xml", nullptr));
  EXPECT_TRUE(manager->ScheduleUploadFile(L"C:\\jobs\\b.xml", L"b.xml", [](bool, void*) {}, &context));
  EXPECT_TRUE(manager->CancelUploadFile());
  ASSERT_EQ(recording->uploads.size(), 2u);
  // The null remote name reaches the transfer as null; the manager does not put a name in its
  // place.
  EXPECT_EQ(recording->uploads[0].second, L"(null)");
  EXPECT_EQ(recording->completions, (std::vector<bool>{false, true}));
  EXPECT_EQ(recording->contexts[1], &context);
  // CancelUploadFile passes keepQueued as false, so uploads still waiting are given up too.
  EXPECT_EQ(recording->cancels, (std::vector<bool>{false}));
}

TEST(DeploymentManagerInstance, RacingFirstCallsBuildOneManager)
{
  // The process's manager reaches only this machine: the box's address and FTP port come from
  // a registry of the test's own, set before the first call reads them.
  const std::string registry = ::testing::TempDir() + "deployment-instance-registry.dat";
  // (The variable stays: the manager's threads read the environment from now on.)
  ::setenv("VELMORA_REGISTRY_FILE", registry.c_str(), 1);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan\\RuntimeClient", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const wchar_t host[] = L"127.0.0.1";
  // The size is in bytes and includes the terminating null, as the registry expects for a string
  // value.
  RegSetValueExW(key, L"RuntimeHost", 0, REG_SZ, reinterpret_cast<const BYTE*>(host), sizeof host);
  RegCloseKey(key);
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan\\FileTransfer", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD port = 1; // nothing listens there
  RegSetValueExW(key, L"Port", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port), sizeof port);
  RegCloseKey(key);

  std::atomic<bool> go{false};
  DeploymentManager* seen[4] = {};
  std::vector<std::thread> callers;
  // Each thread writes its own slot, and the slots are read only after the joins, so they need no
  // lock. The threads spin on go to make their first calls of Instance coincide as closely as
  // possible.
  for (auto& slot : seen)
    callers.emplace_back([&go, &slot] {
      while (!go.load()) {
      }
      slot = &DeploymentManager::Instance();
    });
  go = true;
  for (auto& caller : callers)
    caller.join();
  for (DeploymentManager* manager : seen)
    EXPECT_EQ(manager, seen[0]);
  // The address written to the registry above has reached the file transfer, so the manager took
  // its settings from the test's registry.
  EXPECT_EQ(static_cast<mc::FTPFileTransfer*>(seen[0]->FileTransfer())->ServerAddress(), L"127.0.0.1");
}
