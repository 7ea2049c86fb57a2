/*
 * Checks how a connection type string picks a transport, when a new string keeps or replaces the
 * transport in use, and how a login script runs over one. The factory and change tests walk
 * tables: Record wraps a type, the factory acts on it, and the result is judged by its identifier.
 * The login tests run on ScriptedComms, which answers reads from a list and records writes,
 * time-outs, purges and closes, so they need no device. Each table-driven login case is also left
 * behind as a fuzz seed.
 */
#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/NoComms.h"
#include "dovrel/tests/support/ScriptedComms.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

XMLComms Record(const wchar_t* type)
{
  XMLComms comms;
  comms.ConnectionType = type;
  return comms;
}

std::unique_ptr<CCommsAbstractionLayer> Make(const wchar_t* type)
{
  // Starts as a non-null dummy so that the factory has to write the pointer in every case. Were it
  // left untouched, the unique_ptr below would try to delete address 1.
  CCommsAbstractionLayer* transport = reinterpret_cast<CCommsAbstractionLayer*>(1);
  CCommsAbstractionLayer::CreateCommsObject(Record(type), &transport);
  return std::unique_ptr<CCommsAbstractionLayer>(transport);
}

// The transport a connection type gives; "" for one whose transport is not in the library yet.
struct FactoryCase {
  const wchar_t* type;
  const wchar_t* identifier;
};

// The rows pin down the matching. Case counts: "tcp" gives Undefined, and "Serial DAISY" falls
// back to plain Serial. Text after a known beginning is accepted for some types ("TCP/IP",
// "Bluetooth SPP") but not for "Zodivo Server2". A leading space spoils the match, and "Serial
// Remote" gives the transport that calls itself "Serial Radio".
const FactoryCase kFactoryCases[] = {
    {L"Undefined", L"Undefined"},
    {L"", L"Undefined"},
    {L"tcp", L"Undefined"},
    {L"Zodivo Server2", L"Undefined"},
    {L"Zodivo", L"Undefined"},
    {L"serial cable", L"Undefined"},
    {L" Serial Cable", L"Undefined"},
    {L"Modem", L"Undefined"},
    {L"TCP", L"TCP"},
    {L"TCP/IP", L"TCP"},
    {L"UDP", L"UDP"},
    {L"UDP broadcast", L"UDP"},
    {L"Zodivo Server", L"Zodivo Server"},
    {L"Bluetooth", L"Bluetooth"},
    {L"Bluetooth SPP", L"Bluetooth"},
    {L"bluetooth", L"Undefined"},
    {L"Serial Remote", L"Serial Radio"},
    {L"Serial Radio", L"Serial Radio"},
    {L"Serial Daisy", L"Serial Daisy"},
    {L"Serial Cable", L"Serial"},
    {L"Serial DAISY", L"Serial"},
    {L"Serial", L"Serial"},
    {L"Serial Quillon Modem", L"Serial"},
    {L"Serial Remote Radio", L"Serial Radio"},
    {L"Serial Radio 2", L"Serial Radio"},
};

TEST(CommsFactory, ConnectionTypeChoosesTheTransportCaseSensitively)
{
  for (const FactoryCase& c : kFactoryCases) {
    SCOPED_TRACE(CStringA(c.type).GetString());
    std::unique_ptr<CCommsAbstractionLayer> transport = Make(c.type);
    if (*c.identifier == 0) {
      EXPECT_EQ(transport, nullptr);
      continue;
    }
    // A fatal check, because the lines below dereference the pointer.
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->Identifier(), CString(c.identifier));
    // The factory only builds the transport; opening it is left to the caller.
    EXPECT_FALSE(transport->CommsIsOpen());
  }
}

TEST(CommsFactory, NoBluetoothSerialPortOnADesktop)
{
  for (BYTE port : {0, 4, 6, 8, 9}) {
    XMLComms comms;
    comms.ComPortNum = port;
    // The port is cast to int because a BYTE would be printed as a character.
    EXPECT_FALSE(ScriptedComms::BluetoothPort(comms)) << int(port);
  }
}

TEST(NoComms, NeverOpensAndLeavesTheCountsAlone)
{
  CNoComms none(Record(L"Undefined"));
  unsigned char buffer[4] = {};
  // An arbitrary non-zero start value: a ReadBytes or WriteBytes that stored even 0 here would be
  // noticed.
  DWORD count = 77;
  EXPECT_FALSE(none.CommsOpen());
  EXPECT_FALSE(none.CommsIsOpen());
  EXPECT_FALSE(none.ReadBytes(buffer, 4, &count, 10));
  EXPECT_FALSE(none.WriteBytes(buffer, 4, &count));
  EXPECT_EQ(count, 77u);
  EXPECT_FALSE(none.CommsClose());
  // CycleComms reports success but must not touch the flag, so it is called with the flag true and
  // then false; an implementation that set it to a constant would fail one of the two.
  bool wrapped = true;
  EXPECT_TRUE(none.CycleComms(wrapped, false));
  EXPECT_TRUE(wrapped);
  wrapped = false;
  EXPECT_TRUE(none.CycleComms(wrapped, true));
  EXPECT_FALSE(wrapped);
  EXPECT_EQ(none.CurrentSpeed(), 0u);
  EXPECT_EQ(none.Identifier(), CString(L"Undefined"));
  EXPECT_EQ(CNoComms::StaticIdentifier(), none.Identifier());
  EXPECT_EQ(none.GetCommsType(), SerialCable);
  EXPECT_EQ(none.NumberOfConnectionAttempts(), 10);
  EXPECT_TRUE(none.AllowAutoBaudRateCycling());
  EXPECT_FALSE(none.UserCancelled());
  EXPECT_EQ(none.GetLastError(), 0u);
  EXPECT_EQ(none.LastErrorStringID(), 0u);
}

TEST(CommsFactory, ChangeWithoutATransportMakesOneAndLeavesTheFlag)
{
  // Both start values are tried, since with only one a flag overwritten by that same value would
  // go unnoticed.
  for (bool flag : {false, true}) {
    CCommsAbstractionLayer* transport = nullptr;
    bool reopen = flag;
    CCommsAbstractionLayer::ChangeCommsObject(Record(L"Undefined"), &transport, reopen);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->Identifier(), CString(L"Undefined"));
    EXPECT_EQ(reopen, flag);
    // ChangeCommsObject hands the new transport over through the raw pointer, so the caller has to
    // delete it.
    delete transport;
  }
}

// A transport identified as `identifier` meets a record of `type`: kept and told the new
// settings, or closed, deleted and replaced by the transport identified as `replacement` ("" for
// one the library cannot make yet).
struct ChangeCase {
  const wchar_t* identifier;
  const wchar_t* type;
  bool replaced;
  const wchar_t* replacement;
};

// What counts as the same kind is judged from the current transport, not from what the factory
// would make. "Serial" survives a change to "Serial Remote", although the factory makes a Serial
// Radio for that type, while "Serial Radio" does not survive "Serial Cable". "TCP" is also kept
// when the type becomes "Undefined". "Undefined" meeting "Nothing" is replaced by a fresh object
// with the same identifier.
const ChangeCase kChangeCases[] = {
    {L"Serial", L"Serial Daisy", false, nullptr},
    {L"Serial", L"Serial Remote", false, nullptr},
    {L"Serial Radio", L"Serial Cable", true, L"Serial"},
    {L"Serial Daisy", L"Serial Cable", true, L"Serial"},
    {L"TCP", L"TCP", false, nullptr},
    {L"TCP", L"TCP second", false, nullptr},
    {L"TCP", L"Undefined", false, nullptr},
    {L"TCP", L"tcp", true, L"Undefined"},
    {L"UDP", L"Elsewhere", true, L"Undefined"},
    {L"Undefined", L"Nothing", true, L"Undefined"},
};

TEST(CommsFactory, ChangeKeepsTheSameLinkKindAndReplacesAnother)
{
  for (const ChangeCase& c : kChangeCases) {
    SCOPED_TRACE(CStringA(CString(c.identifier) + L" -> " + c.type).GetString());
    auto* scripted = new ScriptedComms(c.identifier);
    // Lives outside the transport because it is read after the transport may have been deleted. In
    // the replaced branch `scripted` dangles, so only `transport` may be used there.
    bool deleted = false;
    scripted->WatchDeletion(&deleted);
    scripted->CommsOpen();
    CCommsAbstractionLayer* transport = scripted;
    // Starts true so that the kept case has to clear it: a transport that merely takes new
    // settings needs no reopening.
    bool reopen = true;
    CCommsAbstractionLayer::ChangeCommsObject(Record(c.type), &transport, reopen);
    EXPECT_EQ(deleted, c.replaced);
    if (c.replaced) {
      EXPECT_TRUE(reopen);
      if (*c.replacement == 0) {
        EXPECT_EQ(transport, nullptr);
        continue;
      }
      ASSERT_NE(transport, nullptr);
      EXPECT_EQ(transport->Identifier(), CString(c.replacement));
    } else {
      ASSERT_EQ(transport, scripted);
      EXPECT_EQ(scripted->parameterChanges, 1);
      EXPECT_EQ(scripted->closes, 0);
      EXPECT_FALSE(reopen);
      EXPECT_EQ(scripted->GetParameters().ConnectionType, CString(c.type));
    }
    // Deletes either the kept scripted transport or its replacement, whichever the pointer now
    // holds.
    delete transport;
  }
}

TEST(CommsLoginStep, RefusesTextsLongerThanAStep)
{
  CommsLoginData step;
  // Exactly the longest text a step can hold; one more character, in the prompt or in the reply,
  // is refused below.
  const std::string full(CommsLoginData::kMaxText, 'p');
  EXPECT_TRUE(MakeCommsLoginStep(full, "r", 7, step));
  EXPECT_EQ(step.PromptLength, CommsLoginData::kMaxText);
  EXPECT_EQ(step.ReplyLength, 1u);
  EXPECT_EQ(step.ReadTimeOut, 7);
  EXPECT_FALSE(MakeCommsLoginStep(full + "p", "r", 7, step));
  EXPECT_FALSE(MakeCommsLoginStep("p", full + "r", 7, step));
  // The refused calls left the prompt length of the earlier, accepted step in place.
  EXPECT_EQ(step.PromptLength, CommsLoginData::kMaxText);
}

// One login: the script's steps (prompt, reply), the device's answers, and what must follow.
struct LoginCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> steps;
  std::vector<ScriptedRead> answers;
  bool passes;
  // Number of reads the login must make, which also shows where it stopped waiting.
  size_t reads;
  std::vector<std::string> writes;
};

// A step gets at most five reads. It goes on when the answer ends with the prompt, or when a read
// succeeds with no bytes. "login: " fails on its trailing space, and in "five wrong answers" the
// sixth answer holds the prompt but is never read. Failed reads use up tries as well. An empty
// prompt skips reading, and an empty reply skips the whole step. In "second step fails", one read
// for the first step plus five for the second make 6, and only "u\r" has been written.
const LoginCase kLoginCases[] = {
    {"empty script", {}, {}, true, 0, {}},
    {"silent device", {{"login:", "user\r"}}, {{true, ""}}, true, 1, {"user\r"}},
    {"prompt at the end", {{"login:", "user\r"}}, {{true, "Welcome\r\nlogin:"}}, true, 1, {"user\r"}},
    {"prompt not at the end",
     {{"login:", "u"}},
     {{true, "login: "}, {true, "no"}, {true, "no"}, {true, "no"}, {true, "no"}},
     false,
     5,
     {}},
    {"five wrong answers",
     {{"login:", "u"}},
     {{true, "a"}, {true, "b"}, {true, "c"}, {true, "d"}, {true, "e"}, {true, "login:"}},
     false,
     5,
     {}},
    {"shorter than the prompt", {{"login:", "u"}}, {{true, "in:"}, {true, "login:"}}, true, 2, {"u"}},
    {"failed read then prompt", {{"login:", "u"}}, {{false, ""}, {true, "login:"}}, true, 2, {"u"}},
    {"five failed reads",
     {{"login:", "u"}},
     {{false, ""}, {false, ""}, {false, ""}, {false, ""}, {false, ""}},
     false,
     5,
     {}},
    {"no prompt", {{"", "hello"}}, {}, true, 0, {"hello"}},
    {"reply length 0 never reads", {{"login:", ""}}, {{true, "x"}}, true, 0, {}},
    {"two steps",
     {{"login:", "u\r"}, {"password:", "p\r"}},
     {{true, "login:"}, {true, "password:"}},
     true,
     2,
     {"u\r", "p\r"}},
    {"second step fails",
     {{"login:", "u\r"}, {"password:", "p\r"}},
     {{true, "login:"}, {true, "x"}, {true, "x"}, {true, "x"}, {true, "x"}, {true, "x"}},
     false,
     6,
     {"u\r"}},
};

// The case in the login fuzz target's input form: step count, lengths and texts, then the
// answers as length and bytes (255 for a failed read).
void LeaveLoginSeed(const LoginCase& c)
{
  // The step {"login:", "u"} answered by "login:" becomes the bytes 1, 6, 1, "login:u", 6,
  // "login:". Lengths take one byte, so an answer of 255 bytes would look like a failed read.
  std::string input(1, static_cast<char>(c.steps.size()));
  for (const auto& [prompt, reply] : c.steps)
    input += std::string{static_cast<char>(prompt.size()), static_cast<char>(reply.size())} + prompt + reply;
  for (const ScriptedRead& answer : c.answers)
    input += answer.ok ? static_cast<char>(answer.bytes.size()) + answer.bytes : std::string(1, '\xff');
  testsupport::LeaveFuzzSeed("comms-login", c.name, input);
}

TEST(CommsLogin, RunsTheScriptStepByStep)
{
  for (const LoginCase& c : kLoginCases) {
    SCOPED_TRACE(c.name);
    ScriptedComms comms;
    std::vector<CommsLoginData> script;
    for (const auto& [prompt, reply] : c.steps) {
      CommsLoginData step;
      // The time-out of 250 is checked again below on every read, which shows that the step's own
      // value reaches ReadBytes.
      ASSERT_TRUE(MakeCommsLoginStep(prompt, reply, 250, step));
      script.push_back(step);
    }
    comms.LoginRequired(script);
    comms.reads.assign(c.answers.begin(), c.answers.end());
    LeaveLoginSeed(c);
    // Opened first, so that a failed login can be seen to close the link.
    comms.CommsOpen();
    EXPECT_EQ(comms.RunLogin(), c.passes);
    EXPECT_EQ(comms.timeOuts.size(), c.reads);
    for (int timeOut : comms.timeOuts)
      EXPECT_EQ(timeOut, 250);
    EXPECT_EQ(comms.writes, c.writes);
    // Also expected where nothing is read, as with the empty script, so it says something only
    // about cases with reads.
    EXPECT_TRUE(comms.loggingInDuringRead);
    EXPECT_FALSE(comms.LoggingIn());
    // A passed login purges both directions; a failed one closes the link.
    EXPECT_EQ(comms.purges, c.passes ? 1 : 0);
    EXPECT_EQ(comms.closes, c.passes ? 0 : 1);
    EXPECT_EQ(comms.CommsIsOpen(), c.passes);
  }
}

TEST(CommsLogin, AShortWriteFailsTheLogin)
{
  ScriptedComms comms;
  CommsLoginData step;
  // With an empty prompt nothing is read, so the short write is the only thing that can fail this
  // login.
  ASSERT_TRUE(MakeCommsLoginStep("", "user", 10, step));
  comms.LoginRequired({step});
  comms.shortWrites = true;
  EXPECT_FALSE(comms.RunLogin());
  EXPECT_EQ(comms.closes, 1);
}

TEST(CommsLogin, AStepLongerThanItsTextsIsRefused)
{
  ScriptedComms comms;
  CommsLoginData step;
  ASSERT_TRUE(MakeCommsLoginStep("login:", "user", 10, step));
  // Set by hand, since MakeCommsLoginStep refuses such a text. The device does offer the prompt,
  // yet the login must fail with nothing written.
  step.PromptLength = CommsLoginData::kMaxText + 1;
  comms.LoginRequired({step});
  comms.reads = {{true, "login:"}};
  EXPECT_FALSE(comms.RunLogin());
  EXPECT_TRUE(comms.writes.empty());
  EXPECT_EQ(comms.closes, 1);
}

TEST(CommsLogin, TheScriptIsACopy)
{
  ScriptedComms comms;
  std::vector<CommsLoginData> script(1);
  ASSERT_TRUE(MakeCommsLoginStep("", "first", 10, script[0]));
  comms.LoginRequired(script);
  // Overwrites the caller's step after it was handed over; the login must still send "first".
  ASSERT_TRUE(MakeCommsLoginStep("", "second", 10, script[0]));
  EXPECT_TRUE(comms.RunLogin());
  EXPECT_EQ(comms.writes, std::vector<std::string>{"first"});
}

// A script set while a login runs (the opener's, beside a reconnect's login on the reading
// thread) leaves that login with the script it began with; the next login takes the new one.
TEST(CommsLogin, AScriptSetDuringALoginTakesEffectAtTheNext)
{
  struct SetDuringTheFirstRead : ScriptedComms {
    std::vector<CommsLoginData> next;
    bool set = false;
    bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override
    {
      if (!set) {
        // Set before the thread starts, so the script is exchanged during the first read only.
        set = true;
        // Joining at once makes LoginRequired finish while the login is still inside its read. If
        // RunLogin held a lock that LoginRequired needs, the test would hang here.
        std::thread([this] { LoginRequired(next); }).join();
      }
      return ScriptedComms::ReadBytes(buffer, count, read, timeOut);
    }
  } comms;
  // Only the first step of `first` has a prompt, which forces the one read that triggers the
  // exchange. The steps of `second` have none, so the next login needs no further answers.
  std::vector<CommsLoginData> first(2), second(3);
  ASSERT_TRUE(MakeCommsLoginStep("login:", "u1", 10, first[0]));
  ASSERT_TRUE(MakeCommsLoginStep("", "p1", 10, first[1]));
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(MakeCommsLoginStep("", "s" + std::to_string(i), 10, second[i]));
  comms.LoginRequired(first);
  comms.next = second;
  comms.reads = {{true, "login:"}};
  EXPECT_TRUE(comms.RunLogin());
  EXPECT_EQ(comms.writes, (std::vector<std::string>{"u1", "p1"}));
  comms.writes.clear();
  EXPECT_TRUE(comms.RunLogin());
  EXPECT_EQ(comms.writes, (std::vector<std::string>{"s0", "s1", "s2"}));
}

} // namespace
