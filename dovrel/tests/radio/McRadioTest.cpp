/*
 * Exercises the radio classes of namespace mc on two levels. The plain tests build radios directly
 * and compare their identity, the choices they offer and the limits they put on a receiver's
 * preferences, with no runtime behind them. The FH915Test cases point a radio's link at a
 * deployment manager and script the replies of the component "fh915", so they can check both the
 * returned values and the POST calls that went out. There the order counts: the component is
 * registered before it is loaded, and a reply is scripted before the operation that reads it.
 */
#include "dovrel/radio/McRadio.h"
#include "dovrel/radio/McRadioUhf.h"
#include "dovrel/tests/radio/McRadioTestSupport.h"
#include "dovrel/tests/radio/RadioTestSupport.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace mcradiotest;

// One row per radio class. The factory gives each row a fresh object of its concrete type, which
// the test then sees through CGNSSRadio alone.
struct Identity {
  std::function<std::unique_ptr<CGNSSRadio>()> make;
  const wchar_t* identifier;
  UINT stringId;
  const char* gril;
  const wchar_t* transport;
  bool configurable;
  // The text that stringId resolves to, which differs from the identifier in every row but the
  // plain words they share.
  const wchar_t* name;
};

TEST(McRadio, EachRecordDescribesItself)
{
  const Identity cases[] = {
      {[] { return std::make_unique<mc::CAlinco>(); }, L"Alinco Digital External", 16499, "alinco external", L"UHF",
       false, L"Generic External"},
      {[] { return std::make_unique<mc::CFH915>(); }, L"Farnook FH915", 16114, "satel", L"FH915", true, L"Farnook Internal (FH915)"},
      {[] { return std::make_unique<mc::CFH915Ext>(); }, L"MC FH915 external", 16153, "satel", L"FH915", true,
       L"SATEL EASy-Proof (FH915)"},
      {[] { return std::make_unique<mc::CFH915Vantrel>(); }, L"MC Vantrel FH915", 16488, "halvex", L"FH915", true,
       L"Halvex Vantrel (FH915)"},
      {[] { return std::make_unique<mc::CUhf>(); }, L"Farnook UHF", 16084, "satel", L"UHF", true, L"Farnook Internal (UHF)"},
      {[] { return std::make_unique<mc::CUhfExt>(); }, L"MC UHF external", 16119, "satel", L"UHF", true,
       L"SATEL EASy-Proof (UHF)"},
      {[] { return std::make_unique<mc::CUhfVantrel>(); }, L"MC Vantrel UHF", 16486, "halvex", L"UHF", true, L"Halvex Vantrel (UHF)"},
  };
  for (const Identity& c : cases) {
    const auto radio = c.make();
    SCOPED_TRACE(CW2A(c.identifier).operator const char*());
    EXPECT_EQ(radio->Identifier(), CString(c.identifier));
    EXPECT_EQ(radio->StringID(), c.stringId);
    EXPECT_EQ(radio->GRIL_ID(), CStringA(c.gril));
    EXPECT_EQ(radio->TransportIdentifier(), CString(c.transport));
    EXPECT_EQ(radio->IsConfigurable(), c.configurable);
    // The id is resolved through the string table, so a correct number whose text is wrong still
    // fails here.
    CString name;
    name.LoadString(radio->StringID());
    EXPECT_EQ(name, CString(c.name));
  }
  // The static form needs no instance and has to agree with what Identifier() returned for the
  // same class in the table.
  EXPECT_EQ(mc::CFH915Vantrel::StaticIdentifier(), L"MC Vantrel FH915");
  // All three classes report the transport "FH915", yet just the Vantrel one supports the
  // protocol, so the transport name cannot stand in for this query.
  EXPECT_FALSE(mc::CFH915().IsFH915ProtocolSupported());
  EXPECT_FALSE(mc::CFH915Ext().IsFH915ProtocolSupported());
  EXPECT_TRUE(mc::CFH915Vantrel().IsFH915ProtocolSupported());
}

TEST(McRadio, DecoderIdentifiersMapToCorrectionTypes)
{
  // The match is case-sensitive: 'C' gives 0 but 'c' gives 9. The value 9 is the answer for each
  // unlisted letter here and for the null character.
  const std::pair<char, int> cases[] = {{'C', 0}, {'R', 1}, {'T', 3}, {'c', 9}, {'r', 9}, {'t', 9}, {'X', 9}, {'\0', 9}};
  // The failure message prints the id as a number, since '\0' would not be readable as a
  // character.
  for (const auto& [id, type] : cases)
    EXPECT_EQ(mc::CorrectionTypeFromDecoderId(id), type) << int(id);
}

TEST(McRadio, ConstructorsOfferTheirChoices)
{
  // The port and baud lists hold one entry each, equal to the arguments 1 and 115200. The
  // correction type is 3 while its text is still "none", so the two must not be derived from each
  // other.
  const mc::CFH915 fh915(L"RTCM30", 1, 115200, L"Machine Control Box");
  EXPECT_EQ(fh915.GNSSTypes().size(), 6u);
  EXPECT_EQ(fh915.CorrectionTypes().size(), 7u);
  EXPECT_EQ(static_cast<int>(fh915.CorrectionType()), 3);
  EXPECT_EQ(fh915.GNSSType(), GNSSRAD_MACHINE_CONTROL_BOX);
  ASSERT_EQ(fh915.PortTypes().size(), 1u);
  EXPECT_EQ(fh915.PortTypes().begin()->first, 1);
  ASSERT_EQ(fh915.BaudTypes().size(), 1u);
  EXPECT_EQ(fh915.BaudTypes().begin()->first, 115200u);
  EXPECT_EQ(fh915.CorrectionTypeText(), "none");

  // Here the baud list has two entries, and the 38400 passed in is one of them.
  const mc::CUhfVantrel uhf(L"CMR", 1, 38400, L"Machine Control Box");
  EXPECT_TRUE(uhf.IsVariant());
  EXPECT_FALSE(mc::CUhf().IsVariant());
  EXPECT_EQ(uhf.GNSSBaudRate(), 38400u);
  EXPECT_EQ(uhf.BaudTypes().size(), 2u);
  EXPECT_EQ(uhf.BaudTypes().count(38400), 1u);
  EXPECT_EQ(uhf.Settings().protocol, 1);
  EXPECT_TRUE(uhf.Settings().fec);
  EXPECT_EQ(uhf.Settings().rxAddress, mc::UhfRxAddress{});
  // Comparing with a default address would miss a changed default, so the literal "0000" is pinned
  // as well.
  EXPECT_EQ(uhf.Settings().rxAddress.address2, "0000");

  // Built without arguments, this radio lists no receiver types but still offers ports and baud
  // rates.
  const mc::CAlinco alinco;
  EXPECT_TRUE(alinco.GNSSTypes().empty());
  EXPECT_EQ(alinco.PortTypes().size(), 5u);
  EXPECT_EQ(alinco.BaudTypes().size(), 6u);
  EXPECT_EQ(static_cast<int>(alinco.CorrectionType()), 3);
  const mc::CAlinco copy(alinco);
  EXPECT_EQ(copy.PortTypes(), alinco.PortTypes());
}

// The expected outcome of one radio on one receiver: bits is the returned mask, while port and
// baud are what the preferences hold after the call.
struct RestrictionCase {
  std::function<std::unique_ptr<CGNSSRadio>()> make;
  const wchar_t* receiver;
  WORD bits;
  int port;
  DWORD baud;
};

TEST(McRadio, PomveraReceiversFixTheModemPort)
{
  using namespace radio_restriction;
  // The defaults are read from a fresh object rather than written as literals, so rows that must
  // leave a preference alone stay right if the defaults change.
  XMLGNSSRadio untouched;
  const int p = untouched.ComPortNum;
  const DWORD b = untouched.BaudRate;
  // A fixed port or baud is written into the preferences, and kNotUsable rows leave both alone. On
  // "Halvex Ivrosk" the port becomes 3 but the baud stays b, because kBaudFixed is absent. A mask
  // of 0 means usable with nothing fixed.
  const RestrictionCase cases[] = {
      {[] { return std::make_unique<mc::CFH915Vantrel>(); }, L"Halvex Pomvera", kPortFixed | kBaudFixed, 4, 115200},
      {[] { return std::make_unique<mc::CFH915Vantrel>(); }, L"Halvex Ivrosk", kPortFixed, 3, b},
      {[] { return std::make_unique<mc::CFH915Ext>(); }, L"Halvex Pomvera", kNotUsable, p, b},
      {[] { return std::make_unique<mc::CFH915>(); }, L"Halvex PomveraF", kNotUsable, p, b},
      {[] { return std::make_unique<mc::CUhfExt>(); }, L"Halvex PomveraF", kPortFixed | kBaudFixed, 4, 38400},
      {[] { return std::make_unique<mc::CUhfExt>(); }, L"Halvex Pomvera", kPortFixed | kBaudFixed, 4, 38400},
      {[] { return std::make_unique<mc::CUhfVantrel>(); }, L"Halvex Pomvera", kPortFixed | kBaudFixed, 4, 115200},
      {[] { return std::make_unique<mc::CUhf>(); }, L"Halvex Pomvera", kNotUsable, p, b},
      {[] { return std::make_unique<mc::CAlinco>(); }, L"Halvex Pomvera", 0, p, b},
      {[] { return std::make_unique<mc::CAlinco>(); }, L"Halvex Lunvast", kNotUsable, p, b},
  };
  for (const RestrictionCase& c : cases) {
    const auto radio = c.make();
    // Made anew for each row. Otherwise a port of 4 written by one row would still be there in a
    // row that expects p.
    XMLGNSSRadio preferences;
    SCOPED_TRACE(CW2A(radio->Identifier() + L" / " + c.receiver).operator const char*());
    EXPECT_EQ(radio->Restrictions(c.receiver, preferences), c.bits);
    EXPECT_EQ(preferences.ComPortNum, c.port);
    EXPECT_EQ(preferences.BaudRate, c.baud);
  }
}

// --- The FH915 radio against the box's runtime ---

class FH915Test : public RadioRuntimeFixture {
protected:
  void SetUp() override
  {
    AddRadio("fh915");
    manager = Quiet();
    radio.Link().SetDeploymentManager(manager.get());
    manager->GetComponent("fh915")->Load();
  }
  std::unique_ptr<CXMLMachineFile> file = radiotest::EmptyMachineFile();
  std::unique_ptr<mc::DeploymentManager> manager;
  // Declared after the manager, so it is destroyed first and its link never outlives the manager
  // it points to.
  mc::CFH915 radio;
};

// SetUp has bound the link, but without Connect() the save returns false before any request is
// made.
TEST_F(FH915Test, SavingBeforeConnectSendsNothing)
{
  radio.SetConfigurations(1, 2, 3, 4, 5);
  EXPECT_FALSE(radio.SaveConfigurations());
  EXPECT_TRUE(runtime.RequestsOf("POST").empty());
}

TEST_F(FH915Test, SaveSendsTheFiveStoredValues)
{
  ASSERT_TRUE(radio.Connect());
  // Five distinct values in the order protocol, base, rlink, extrlink, location, so two swapped
  // fields would show in the body.
  radio.SetConfigurations(7, 2, 3, 4, 5);
  EXPECT_TRUE(radio.SaveConfigurations());
  const auto calls = Calls("fh915", "SaveConfigurations");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], Parse(R"({"protocol": 7, "base": 2, "rlink": 3, "extrlink": 4, "location": 5})"));
  Answer("fh915", "SaveConfigurations", "", 500);
  EXPECT_FALSE(radio.SaveConfigurations());
}

TEST_F(FH915Test, PartialReplyUpdatesOnlyItsExactKeys)
{
  // These stored values fill the gaps in the reply. "Rlink" differs in case from "rlink", so 99 is
  // ignored and 3 is returned; extrlink and location are missing and come back as 4 and 5, not as
  // the caller's zeros.
  radio.SetConfigurations(1, 2, 3, 4, 5);
  const std::string reply = R"({"base": 12, "Rlink": 99, "protocol": 3, "other": "x"})";
  LeaveReplySeed('F', "fh915-partial", reply);
  Answer("fh915", "LoadConfigurations", reply);
  int protocol = 0, base = 0, rlink = 0, extrlink = 0, location = 0;
  ASSERT_TRUE(radio.GetConfigurations(protocol, base, rlink, extrlink, location));
  EXPECT_EQ(protocol, 3);
  EXPECT_EQ(base, 12);
  EXPECT_EQ(rlink, 3);
  EXPECT_EQ(extrlink, 4);
  EXPECT_EQ(location, 5);
  EXPECT_EQ(Calls("fh915", "LoadConfigurations").at(0), Json::Value(Json::objectValue));
}

TEST_F(FH915Test, FailedOrMistypedReadsLeaveTheOutputs)
{
  // A reply is taken whole or not at all: the valid protocol 3 beside "twelve" is dropped too.
  // 3000000000 is a JSON number but exceeds the int maximum of 2147483647.
  const std::pair<int, std::string> replies[] = {
      {200, R"({"base": "twelve", "protocol": 3})"}, {200, R"({"base": [1]})"}, {200, R"({"base": 3000000000})"},
      {200, "[1, 2]"}, {200, "not json"}, {500, R"({"base": 1})"}};
  int i = 0;
  for (const auto& [status, body] : replies) {
    LeaveReplySeed('F', "fh915-bad-" + std::to_string(i++), body);
    // Removes the previous round's reply, so that it cannot answer this read.
    runtime.ClearScripts();
    Answer("fh915", "LoadConfigurations", body, status);
    int protocol = -1, base = -1, rlink = -1, extrlink = -1, location = -1;
    EXPECT_FALSE(radio.GetConfigurations(protocol, base, rlink, extrlink, location)) << body;
    EXPECT_EQ(protocol, -1);
    EXPECT_EQ(base, -1);
  }
}

TEST_F(FH915Test, AComponentTheBoxDoesNotRunFailsEveryOperation)
{
  // The box runs "fh915" only: the UHF radio finds nothing.
  mc::CUhf uhf;
  uhf.Link().SetDeploymentManager(manager.get());
  int protocol = 5, channel = 6;
  bool fec = false, scrambler = true;
  mc::UhfRxAddress address;
  EXPECT_FALSE(uhf.Connect());
  EXPECT_FALSE(uhf.GetConfigurations(protocol, fec, scrambler, channel, address));
  EXPECT_EQ(protocol, 5);
  // Starts with one entry to show that a failed read empties the list, whereas the failed settings
  // read above leaves its outputs as they were.
  mc::ChannelList channels{{1, {"450.0", "12.5"}}};
  EXPECT_FALSE(uhf.GetChannelList(channels));
  EXPECT_TRUE(channels.empty());
  radiotest::RecordingReceiver receiver(*file);
  bool link = false;
  int index = 0;
  EXPECT_FALSE(uhf.SetupRTKRover(&receiver, link, index));
  // The flag went in as false, so it is raised even though the setup fails. Callers have to go by
  // the return value.
  EXPECT_TRUE(link);
  EXPECT_TRUE(receiver.Tunnels().empty());
  EXPECT_FALSE(uhf.SetupRTKRover(nullptr, link, index));
}

TEST_F(FH915Test, AStoppedComponentStillReadsButFeedsNothing)
{
  runtime.Restart();
  AddRadio("fh915", "Stopped");
  // Loaded again so that the manager works with the component as now registered, in state
  // "Stopped".
  manager->GetComponent("fh915")->Load();
  Answer("fh915", "LoadConfigurations", R"({"location": 9})");
  // Connect() refuses a component that is not running, but reading its settings does not depend on
  // Connect() and still succeeds.
  EXPECT_FALSE(radio.Connect());
  int protocol = 0, base = 0, rlink = 0, extrlink = 0, location = 0;
  EXPECT_TRUE(radio.GetConfigurations(protocol, base, rlink, extrlink, location));
  EXPECT_EQ(location, 9);
  radiotest::RecordingReceiver receiver(*file);
  bool link = false;
  int index = 0;
  EXPECT_FALSE(radio.SetupRTKRover(&receiver, link, index));
  EXPECT_TRUE(receiver.Tunnels().empty());
}

} // namespace
