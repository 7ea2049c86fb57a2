/*
 * Checks a UHF radio client in three layers. The parsing tests hand reply text or JSON straight to
 * the readers and look at what a target already holding values keeps or loses. The UhfTest cases
 * script the runtime's answers, call the radio and then inspect the requests it made. The feed
 * tests stream correction records through a live manager into receivers that record the bytes they
 * are given. In the last two layers a radio's link needs its deployment manager before the radio
 * is connected or set up for a rover.
 */
#include "dovrel/radio/McRadio.h"
#include "dovrel/radio/McRadioUhf.h"
#include "dovrel/tests/radio/McRadioTestSupport.h"
#include "dovrel/tests/radio/RadioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace mcradiotest;
using mc::UhfRxAddress;

// The first field is read as a number and is true when it is not zero, so "2" turns it on and
// "yes" turns it off. An empty or absent second address becomes "0000", while an empty first
// address stays empty. Fields after the third are ignored. "1," is refused but "2,," is taken, so
// something has to follow the first comma.
TEST(McUhfParsing, ReceiveAddressingFields)
{
  // These addresses occur in no row's text, so a refused text that still wrote an address would
  // show up in the comparison.
  const UhfRxAddress start{true, "9999", "8888"};
  struct Case {
    const char* text;
    bool changed;
    UhfRxAddress result;
  };
  const Case cases[] = {
      {"1,1234,5678", true, {true, "1234", "5678"}},
      {"1,1234,5678,4444", true, {true, "1234", "5678"}},
      {"1,1234", true, {true, "1234", "0000"}},
      {"1,1234,", true, {true, "1234", "0000"}},
      {"0,1234,5678", true, {false, "1234", "5678"}},
      {"yes,1234,5678", true, {false, "1234", "5678"}},
      {"2,,", true, {true, "", "0000"}},
      {"1", false, start},
      {"1,", false, start},
      {"", false, start},
  };
  for (const Case& c : cases) {
    // c refers to the array element itself, so the pointer difference is the row's index and the
    // names run from rx-0 to rx-9.
    LeaveReplySeed('A', std::string("rx-") + std::to_string(&c - cases), c.text);
    UhfRxAddress address = start;
    EXPECT_EQ(mc::ParseRxAddress(c.text, address), c.changed) << c.text;
    EXPECT_EQ(address, c.result) << c.text;
  }
}

// A member is matched by the key its name contains, with case respected: "use_fec_mode" sets fec,
// while "Protocol" matches nothing and leaves the default of 1. "protocol_fec" contains two keys
// and goes to protocol alone, so the order in which keys are tried matters. An addressing text
// that cannot be parsed leaves the default address and does not fail the read.
TEST(McUhfParsing, ConfigurationMembersGoToTheFirstKeyTheirNameHolds)
{
  struct Case {
    const char* reply;
    std::function<bool(const mc::UhfSettings&)> check;
  };
  const Case cases[] = {
      {R"({"use_fec_mode": false})", [](const mc::UhfSettings& s) { return !s.fec && s.protocol == 1; }},
      {R"({"protocol_fec": 0})", [](const mc::UhfSettings& s) { return s.protocol == 0 && s.fec; }},
      {R"({"scrambler": true, "the_current_channel": 7})",
       [](const mc::UhfSettings& s) { return s.scrambler && s.channel == 7; }},
      {R"({"rx_addressing": "1,0012,0034", "correction_type": "CMR"})",
       [](const mc::UhfSettings& s) {
         return s.rxAddress == UhfRxAddress{true, "0012", "0034"} && s.correctionType == "CMR";
       }},
      {R"({"rx_addressing": "1"})", [](const mc::UhfSettings& s) { return s.rxAddress == UhfRxAddress{}; }},
      {R"({"Protocol": 9, "unrelated": [1]})", [](const mc::UhfSettings& s) { return s.protocol == 1; }},
  };
  for (const Case& c : cases) {
    LeaveReplySeed('U', std::string("uhf-") + std::to_string(&c - cases), c.reply);
    // Fresh settings for every row, because several checks rely on untouched members still holding
    // their defaults, fec true and protocol 1.
    mc::UhfSettings settings;
    EXPECT_TRUE(mc::ReadUhfConfiguration(Parse(c.reply), settings)) << c.reply;
    EXPECT_TRUE(c.check(settings)) << c.reply;
  }
}

// One member of the wrong type fails the whole read and leaves the settings as they were. In the
// row with a valid "fec": false beside a bad protocol, fec must still be true afterwards. A
// top-level value that is not an object fails too.
TEST(McUhfParsing, MistypedMembersAreFailedReads)
{
  const char* replies[] = {R"({"protocol": "one"})", R"({"fec": "yes"})", R"({"scram": {}})",
                           R"({"current_channel": 1.5})", R"({"rx_addressing": 1})", R"({"correction_type": []})",
                           R"({"fec": false, "protocol": [2]})", "[]", "7"};
  for (const char* reply : replies) {
    LeaveReplySeed('U', std::string("uhf-bad-") + std::to_string(&reply - replies), reply);
    mc::UhfSettings settings;
    EXPECT_FALSE(mc::ReadUhfConfiguration(Parse(reply), settings)) << reply;
    EXPECT_TRUE(settings.fec) << reply;
    EXPECT_EQ(settings.protocol, 1) << reply;
  }
}

// An entry is kept when it is an array of at least two plain values whose third, if present, is
// true. That drops "2" (false), "4" (one value), "5" (no array), "6" (an object as first value)
// and "7" (a third value that is no boolean). The number 6.25 is stored as text, and the key "x",
// which is no number, lands on channel 0.
TEST(McUhfParsing, ChannelListKeepsListedArrays)
{
  const std::string reply = R"({"1": ["450.125", "12.5"], "2": ["451.000", "25", false], "3": ["452.5", 6.25, true],
    "4": ["453.0"], "5": "454.0", "x": ["455.0", "10.0"], "6": [{}, "12.5"], "7": ["456.0", "12.5", "no"]})";
  LeaveReplySeed('C', "channels", reply);
  // Entry 9 is there beforehand and has to survive: this reader adds to the list and does not
  // clear it, unlike GetChannelList on the radio.
  mc::ChannelList channels{{9, {"400.0", "25"}}};
  ASSERT_TRUE(mc::ReadChannelList(Parse(reply), channels));
  const mc::ChannelList expected{{0, {"455.0", "10.0"}},
                                 {1, {"450.125", "12.5"}},
                                 {3, {"452.5", "6.25"}},
                                 {9, {"400.0", "25"}}};
  EXPECT_EQ(channels, expected);
  EXPECT_FALSE(mc::ReadChannelList(Parse("[1]"), channels));
}

// --- The UHF radio against the box's runtime ---

class UhfTest : public RadioRuntimeFixture {
protected:
  // The radio is added to the runtime before the manager that looks it up by name is made, and its
  // component is loaded before a test binds a radio to it.
  void SetUp() override
  {
    AddRadio("uhf");
    manager = Quiet();
    manager->GetComponent("uhf")->Load();
  }
  // The manager goes into the link before Connect, which works through it. The check is an EXPECT
  // because a fatal assertion cannot be used in a function that returns a value, so the radio is
  // handed back even when connecting failed.
  template <class Radio> std::unique_ptr<Radio> Bound()
  {
    auto radio = std::make_unique<Radio>();
    radio->Link().SetDeploymentManager(manager.get());
    EXPECT_TRUE(radio->Connect());
    return radio;
  }
  // Stores the flag that a save reads and inverts. Without it SaveConfigurations fails at its last
  // step, so tests that expect a successful save call this first.
  void StoreTrigger(bool value)
  {
    Json::Value properties;
    properties["update_trigger"] = value;
    ASSERT_TRUE(StoreProperties(*manager, "uhf", properties));
  }
  std::unique_ptr<CXMLMachineFile> file = radiotest::EmptyMachineFile();
  std::unique_ptr<mc::DeploymentManager> manager;
};

TEST_F(UhfTest, SavingBeforeConnectSendsNothing)
{
  mc::CUhf radio;
  radio.Link().SetDeploymentManager(manager.get());
  // Drops whatever the set-up requested, so the empty list below speaks for the save alone.
  runtime.ClearRequests();
  EXPECT_FALSE(radio.SaveConfigurations());
  EXPECT_TRUE(runtime.Requests().empty());
}

TEST_F(UhfTest, ReadsTheConfigurationIntoTheOutputs)
{
  const auto radio = Bound<mc::CUhf>();
  Answer("uhf", "LoadConfigurations",
         R"({"protocol": 4, "fec_on": false, "scram": true, "current_channel": 12, "rx_addressing": "1,0101"})");
  // The outputs start at values that differ from the reply, so each check proves that the value
  // was written.
  int protocol = 0, channel = 0;
  bool fec = true, scrambler = false;
  UhfRxAddress address;
  ASSERT_TRUE(radio->GetConfigurations(protocol, fec, scrambler, channel, address));
  EXPECT_EQ(protocol, 4);
  EXPECT_FALSE(fec);
  EXPECT_TRUE(scrambler);
  EXPECT_EQ(channel, 12);
  EXPECT_EQ(address, (UhfRxAddress{true, "0101", "0000"}));
  // The channel is also kept in the radio, not only handed out through the parameter.
  EXPECT_EQ(radio->GetCurrentChannel(), 12);
}

TEST_F(UhfTest, ScramblerIsSentOnlyByTheVantrelRecord)
{
  // The rows hold factories, so each radio is made and connected inside the loop, after the
  // request log was cleared. The two derived records are returned as their base type, and the
  // saves run through that base.
  const std::pair<std::function<std::unique_ptr<mc::CUhf>()>, bool> cases[] = {
      {[this] { return Bound<mc::CUhf>(); }, false},
      {[this] { return std::unique_ptr<mc::CUhf>(Bound<mc::CUhfExt>()); }, false},
      {[this] { return std::unique_ptr<mc::CUhf>(Bound<mc::CUhfVantrel>()); }, true},
  };
  Answer("uhf", "SaveConfigurations", "true");
  StoreTrigger(false);
  for (const auto& [make, withScram] : cases) {
    runtime.ClearRequests();
    const auto radio = make();
    radio->SetProtocol(3);
    radio->SetFEC(false);
    radio->SetScrambler(true);
    radio->SetCurrentChannel(5);
    radio->SetCorrectionType(std::string("RTCM3"));
    ASSERT_TRUE(radio->SaveConfigurations());
    const auto calls = Calls("uhf", "SaveConfigurations");
    ASSERT_EQ(calls.size(), 1u);
    // The whole object is compared, so a "scram" member sent by either of the first two records
    // would fail the test even though SetScrambler(true) was called on all three.
    Json::Value expected = Parse(R"({"protocol": 3, "fec": false, "current_channel": 5})");
    if (withScram)
      expected["scram"] = true;
    EXPECT_EQ(calls[0], expected);
    EXPECT_EQ(Calls("uhf", "SaveCorrectionType"), std::vector<Json::Value>{Parse(R"({"correction_type": "RTCM3"})")});
  }
}

TEST_F(UhfTest, EverySaveTogglesTheUpdateTrigger)
{
  const auto radio = Bound<mc::CUhf>();
  Answer("uhf", "SaveConfigurations", "true");
  StoreTrigger(false);
  // Each save reads the stored flag and writes its opposite, so starting from false three saves
  // give true, false, true. The second check reads the property back from the runtime, which shows
  // that the next save starts from the new value.
  for (bool expected : {true, false, true}) {
    runtime.ClearRequests();
    ASSERT_TRUE(radio->SaveConfigurations());
    const auto puts = runtime.RequestsOf("PUT");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(Parse(puts[0].body)["update_trigger"], Json::Value(expected));
    EXPECT_EQ(runtime.ComponentProperties("uhf")["update_trigger"], Json::Value(expected));
  }
}

// A save runs in order: the SaveConfigurations call, the SaveCorrectionType call, then the PUT of
// the inverted trigger. correctionCalls tells how far a row gets. A status of 500 fails the first
// step even with "true" as its body, and so do false, an empty reply and an object.
TEST_F(UhfTest, AFailedStepStopsTheSave)
{
  const auto radio = Bound<mc::CUhf>();
  struct Case {
    const char* name;
    std::function<void()> script;
    int correctionCalls;
  };
  // The last row depends on no trigger having been stored so far in this test. StoreTrigger is
  // therefore called only after the loop.
  const Case cases[] = {
      {"call fails", [this] { Answer("uhf", "SaveConfigurations", "true", 500); }, 0},
      {"reply false", [this] { Answer("uhf", "SaveConfigurations", "false"); }, 0},
      {"reply empty", [this] { Answer("uhf", "SaveConfigurations", ""); }, 0},
      {"reply an object", [this] { Answer("uhf", "SaveConfigurations", R"({"ok": true})"); }, 0},
      {"correction type fails",
       [this] {
         Answer("uhf", "SaveConfigurations", "true");
         Answer("uhf", "SaveCorrectionType", "", 500);
       },
       1},
      {"no trigger", [this] { Answer("uhf", "SaveConfigurations", "true"); }, 1},
  };
  for (const Case& c : cases) {
    // Without this the 500 scripted for SaveCorrectionType would carry over into the "no trigger"
    // row and fail it for the wrong reason.
    runtime.ClearScripts();
    runtime.ClearRequests();
    c.script();
    EXPECT_FALSE(radio->SaveConfigurations()) << c.name;
    EXPECT_EQ(Calls("uhf", "SaveCorrectionType").size(), static_cast<std::size_t>(c.correctionCalls)) << c.name;
    EXPECT_TRUE(runtime.RequestsOf("PUT").empty()) << c.name;
  }
  StoreTrigger(true);
  runtime.ClearScripts();
  Answer("uhf", "SaveConfigurations", "1");
  Answer("uhf", "SaveCorrectionType", "", 200);
  // The trigger is now the text "on", which has no opposite to write, so the save must report
  // failure.
  Json::Value odd;
  odd["update_trigger"] = "on";
  ASSERT_TRUE(StoreProperties(*manager, "uhf", odd));
  EXPECT_FALSE(radio->SaveConfigurations()) << "a trigger that is not a flag";
}

TEST_F(UhfTest, ChannelListFromTheBox)
{
  const auto radio = Bound<mc::CUhf>();
  Answer("uhf", "LoadChannelList", R"({"1": ["450.125", "12.5"], "2": ["451.0", "25", false], "10": ["460.0", "6.25", true]})");
  // Entry 99 must be gone afterwards, because the radio's call replaces the list. The 404 below
  // leaves it empty too, so a caller does not keep channels from an earlier read.
  mc::ChannelList channels{{99, {}}};
  ASSERT_TRUE(radio->GetChannelList(channels));
  EXPECT_EQ(channels, (mc::ChannelList{{1, {"450.125", "12.5"}}, {10, {"460.0", "6.25"}}}));
  runtime.ClearScripts();
  Answer("uhf", "LoadChannelList", "", 404);
  EXPECT_FALSE(radio->GetChannelList(channels));
  EXPECT_TRUE(channels.empty());
}

// Listening alone forwards nothing while the link has no receiver. "old" is pushed in that state
// and must not be kept for later: after SetupRTKRover the receiver sees "new" and nothing before
// it.
TEST_F(UhfTest, RecordsBeforeTheRoverSetUpAreDropped)
{
  // The port's records are pushed on this thread, which then runs the handler itself.
  const auto radio = Bound<mc::CUhf>();
  radiotest::RecordingReceiver receiver{*file};
  McLib::OutputPort* port = manager->GetComponent("uhf")->OutputPort("correctionsOutput");
  ASSERT_TRUE(port->SetDataType(kCorrectionsSpec));
  ASSERT_TRUE(radio->Link().ListenToCorrections());
  port->PushData(CorrectionRecord(3, "old"));
  bool link = false;
  int index = 0;
  ASSERT_TRUE(radio->SetupRTKRover(&receiver, link, index));
  EXPECT_TRUE(receiver.Tunnelled().empty());
  port->PushData(CorrectionRecord(3, "new"));
  EXPECT_EQ(receiver.Tunnelled(), "new");
  // The radio's port, baud rate and correction type open the tunnel.
  EXPECT_EQ(receiver.Tunnels(), std::vector<int>{1});
}

// --- The correction feed, with the port records streamed over UDP ---

class CorrectionFeedTest : public RadioRuntimeFixture {
protected:
  // Here the manager is really connected, since records arrive on its port-data thread. The radio
  // is handed over only once the component has been described.
  void SetUp() override
  {
    AddRadio("uhf");
    manager = Connect();
    ASSERT_TRUE(Described(*manager, "uhf", "radio_uhf"));
    radio.Link().SetDeploymentManager(manager.get());
    // The second flag makes the auxiliary share the primary's corrections.
    // AuxiliaryThatDoesNotShareGetsNothing differs from this call in that flag alone.
    primary.SetAuxiliaryGPS(&auxiliary, false, true, false, false);
  }
  void TearDown() override
  {
    // The port-data thread stops with the manager before the receivers are changed under it.
    manager.reset();
    // Members are destroyed in reverse order, so the auxiliary goes before the primary. Unlinking
    // it here keeps the primary from holding a pointer to a destroyed receiver.
    primary.SetAuxiliaryGPS(nullptr, false, false, false, false);
  }

  // True only when the set-up succeeded and also reported a link. The index is of no interest to
  // these tests.
  bool Start(CGPS* receiver)
  {
    bool link = false;
    int index = 0;
    return radio.SetupRTKRover(receiver, link, index) && link;
  }

  // Sends `record` once and then `marker` until the receiver has it: records of one stream
  // arrive in order, so whatever `record` causes has happened by then.
  bool SendThenMark(const std::vector<unsigned char>& record, const std::string& marker,
                    radiotest::RecordingReceiver& receiver)
  {
    return SendOnce("uhf.correctionsOutput", record) &&
           SendUntil("uhf.correctionsOutput", CorrectionRecord(static_cast<int>(marker.size()), marker),
                     [&] { return receiver.Tunnelled().find(marker) != std::string::npos; });
  }

  // Declared first because the receivers below are built from it and must be destroyed before it.
  std::unique_ptr<CXMLMachineFile> file = radiotest::EmptyMachineFile();
  radiotest::RecordingReceiver primary{*file};
  radiotest::RecordingReceiver auxiliary{*file};
  // A receiver the feed is handed to; it outlives the port-data thread, which may still hold it.
  radiotest::RecordingReceiver other{*file};
  std::unique_ptr<mc::DeploymentManager> manager;
  mc::CUhf radio;
};

// Whether `text` is `unit` repeated.
bool Repeats(const std::string& text, const std::string& unit)
{
  // An empty text is refused, so a receiver that got nothing cannot pass. A remainder means a cut
  // record: "swapsw" with the unit "swap" leaves 6 % 4 = 2. The unit must not be empty, as its
  // size is the divisor.
  if (text.empty() || text.size() % unit.size())
    return false;
  for (std::size_t i = 0; i < text.size(); i += unit.size())
    if (text.compare(i, unit.size(), unit))
      return false;
  return true;
}

TEST_F(CorrectionFeedTest, BytesReachTheReceiverAndItsSharingAuxiliary)
{
  ASSERT_TRUE(Start(&primary));
  EXPECT_EQ(primary.Tunnels(), std::vector<int>{1});
  // Waits until the port's stream is registered with the runtime, so that sending starts with a
  // listener in place.
  EXPECT_TRUE(testsupport::WaitForQuickly(
      [&] { return runtime.StreamPorts("orvan").count("uhf.correctionsOutput") == 1; }, mctest::kPatience));
  // The length is given because the second byte is zero; built from the plain literal, the string
  // would end after its first byte.
  const std::string bytes("\xd3\x00\x13\x3e\xd0", 5);
  // The record claims 5 bytes but carries "tail" behind them, which must not be forwarded. The
  // record may be sent several times before it arrives, which is why the checks below look for
  // repetition and not for one copy.
  ASSERT_TRUE(SendUntil("uhf.correctionsOutput", CorrectionRecord(5, bytes + "tail"),
                        [&] { return !auxiliary.Tunnelled().empty(); }));
  EXPECT_TRUE(Repeats(primary.Tunnelled(), bytes));
  EXPECT_TRUE(Repeats(auxiliary.Tunnelled(), bytes));
  // 640 is the longest length that is still forwarded; the next test shows 641 being dropped.
  const std::string full(640, 'F');
  ASSERT_TRUE(SendUntil("uhf.correctionsOutput", CorrectionRecord(640, full),
                        [&] { return primary.Tunnelled().find(full) != std::string::npos; }));
}

TEST_F(CorrectionFeedTest, LengthsOutsideTheBufferForwardNothing)
{
  ASSERT_TRUE(Start(&primary));
  int round = 0;
  // Zero and a negative length lie below the range, 641 is one past its end, and 100000 is far
  // beyond it.
  for (int length : {0, -1, 641, 100000}) {
    // The receiver's text grows across rounds, so each round needs its own marker; a reused one
    // would be found at once and end the wait before the record was handled. No marker contains an
    // 'x', the byte being searched for.
    const std::string marker = "mark" + std::to_string(round++);
    ASSERT_TRUE(SendThenMark(CorrectionRecord(length, std::string(640, 'x')), marker, primary)) << length;
    EXPECT_EQ(primary.Tunnelled().find('x'), std::string::npos) << length;
  }
}

TEST_F(CorrectionFeedTest, AuxiliaryThatDoesNotShareGetsNothing)
{
  primary.SetAuxiliaryGPS(&auxiliary, false, false, false, false);
  ASSERT_TRUE(Start(&primary));
  ASSERT_TRUE(SendUntil("uhf.correctionsOutput", CorrectionRecord(3, "abc"), [&] { return !primary.Tunnelled().empty(); }));
  EXPECT_TRUE(auxiliary.Tunnelled().empty());
}

TEST_F(CorrectionFeedTest, ReceiverSwappedWhileRecordsFlow)
{
  ASSERT_TRUE(Start(&primary));
  // Atomic because this thread sets it while the sending thread reads it.
  std::atomic<bool> stop{false};
  std::thread box([&] {
    const auto record = CorrectionRecord(4, "swap");
    while (!stop.load())
      runtime.SendRecord("orvan", "uhf.correctionsOutput", record);
  });
  // The UI thread hands the feed from one receiver to the other and back while the port-data
  // thread forwards.
  const bool bothFed = testsupport::WaitFor(
      [&] {
        Start(&other);
        Start(&primary);
        return !other.Tunnelled().empty() && !primary.Tunnelled().empty();
      },
      mctest::kPatience);
  // The sender loops until this is set, so it has to come before the join. The result is checked
  // after the join, so a failed check cannot leave the thread running.
  stop.store(true);
  box.join();
  EXPECT_TRUE(bothFed);
  // A record split by a hand-over would break the repetition of "swap".
  EXPECT_TRUE(Repeats(other.Tunnelled(), "swap"));
}

// A radio deleted while records flow (its receiver goes, or another radio is chosen): its link's
// handler runs on the port-data thread and reads the link, so the delete waits for a handler
// already forwarding and keeps every later one out; a handler left running into the deleted radio
// is reported by the thread sanitizer build.
TEST_F(CorrectionFeedTest, ARadioDeletedWhileRecordsFlowLeavesNoHandlerRunning)
{
  // Created before the loop, so it outlives every radio made in it and records are on their way
  // whenever one is deleted.
  const mctest::RecordStream box(runtime, "uhf.correctionsOutput", CorrectionRecord(4, "gone"));
  for (int round = 0; round < 48; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    auto made = std::make_unique<mc::CUhf>();
    made->Link().SetDeploymentManager(manager.get());
    bool link = false;
    int index = 0;
    ASSERT_TRUE(made->SetupRTKRover(&primary, link, index));
    // The handler has forwarded at least once: the next one may be under way as the radio goes.
    const std::size_t before = primary.Tunnelled().size();
    // The primary keeps the text of earlier rounds, so only growth shows that this round's radio
    // has forwarded something.
    ASSERT_TRUE(
        testsupport::WaitForNotified([&] { return primary.Tunnelled().size() > before; }, mctest::kPatience));
    // The delete under test, made while the stream is still running.
    made.reset();
  }
}

} // namespace
