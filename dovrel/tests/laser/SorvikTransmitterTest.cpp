// The laser transmitter's driver against a transmitter on a pseudo-terminal, through the real
// serial transport: the frames on the wire, the firmware text, the calibration table and the
// level adjustments read, the adjustment written, and the failures of each exchange.
#include "dovrel/laser/SorvikTransmitter.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/laser/SorvikTransmitterReplies.h"
#include "dovrel/tests/support/laser/SorvikTransmitterPeer.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "project/SorvikTransmitterParams.h"
#include "testsupport/FuzzSeeds.h"
#include "zentha/EpochTime.h"
#include "zentha/PlatformInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The fixture's port. The thread test runs peers of its own on 62 and 63.
constexpr int kTransmitterPort = 61;

XMLComms SerialLink(int port)
{
  XMLComms c;
  c.ConnectionType = L"Serial Cable";
  c.ComPortNum = static_cast<BYTE>(port);
  // The whole rate table is cleared first, then slot 0 gets the rate that BaudRateIndex picks. A
  // test that wants another rate only has to change BaudRate[0].
  c.BaudRate = {};
  c.BaudRate[0] = 115200;
  c.BaudRateIndex = 0;
  c.DataBits = 8;
  c.Parity = 0;
  c.StopBits = 0;
  return c;
}

std::string Hex(const std::string& bytes)
{
  std::string out;
  char b[4];
  // The loop variable is unsigned on purpose: with a signed char a byte from 0x80 up would be
  // sign-extended and print as eight digits. The buffer holds a space, two digits and the
  // terminator.
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
    out += b;
  }
  return out;
}

// The seed is the parser's letter followed by the reply, so one set of seeds serves the parsers of
// all replies. For 'P' and the reply %NSP>T%P,1.23,@D7 it starts with P%NSP>T%P.
void LeaveReplySeed(char parser, const std::string& name, const std::string& reply)
{
  testsupport::LeaveFuzzSeed("sorviktransmitterreply", name, std::string(1, parser) + reply);
}

class SorvikTransmitterLink : public ::testing::Test {
protected:
  SorvikTransmitterLink() : peer(kTransmitterPort), link(SerialLink(kTransmitterPort)) {}

  // The peer is declared first so that it is on its port before any test's driver connects. The
  // driver is given a pointer to station, which outlives it because each driver is a local of the
  // test body.
  lasertest::SorvikTransmitterPeer peer;
  XMLComms link;
  CSorvikTransmitterParams station;
};

} // namespace

TEST(SorvikTransmitterFrames, CommandsOnTheWireAreTheGoldenBytes)
{
  const struct {
    std::string body;
    const char* check;
  } cases[] = {
      {sorvik_tx::IdentityBody(), "D7"},
      {sorvik_tx::CalibrationBody(1), "CA"},
      {sorvik_tx::CalibrationBody(4), "8B"},
      {sorvik_tx::CurrentAdjustmentBody(), "90"},
      {sorvik_tx::FactoryAdjustmentBody(), "11"},
      {sorvik_tx::SetAdjustmentBody(123, 206), "1E"},
      {sorvik_tx::SetAdjustmentBody(-36, 5), "07"},
  };
  // The entries pair with cases by index, so a new case needs its body at the same place here.
  // Numbers go out without padding, as in J,-36,5, unlike the replies, which pad theirs to a fixed
  // width.
  const char* bodies[] = {"P,@", "Z,1,@", "Z,4,@", "M,@", "K,@", "J,123,206,@", "J,-36,5,@"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].body, bodies[i]);
    // A frame is the prefix, the body, two check digits and CR LF. The digits are written out in
    // the table, so a mistake made alike in the driver and the peer would still be caught.
    EXPECT_EQ(sorvik_tx::Frame(cases[i].body), "%NSP>T%" + cases[i].body + cases[i].check + "\r\n")
        << bodies[i];
    // The transmitter's own reckoning of the check digits agrees.
    EXPECT_EQ(lasertest::TransmitterFrame(cases[i].body), sorvik_tx::Frame(cases[i].body)) << bodies[i];
  }
  // Fourteen bytes: seven of prefix, 50 2C 40 for the body, 44 37 for the letters D7, and 0D 0A.
  // The check value travels as two characters, not as one byte.
  EXPECT_EQ(Hex(sorvik_tx::Frame(sorvik_tx::IdentityBody())), "25 4E 53 50 3E 54 25 50 2C 40 44 37 0D 0A");
  EXPECT_EQ(Hex(sorvik_tx::CalibrationBody(1)), "5A 2C 31 2C 40");
}

TEST(SorvikTransmitterFrames, RepliesAreReadOnlyWithinTheBytesReceived)
{
  const std::string identity = "%NSP>T%P,1.23,@D7\r\n";
  LeaveReplySeed('P', "identity", identity);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(identity.data());
  CString firmware;
  // The firmware is the text between the comma after P and the next comma. The length is passed
  // along, so the calls below can cut the same buffer short without copying it.
  EXPECT_EQ(sorvik_tx::ReadIdentity(bytes, identity.size(), firmware), sorvik_tx::IdentityReply::Read);
  EXPECT_EQ(firmware, CString(L"1.23"));
  // The comma lies beyond the bytes that arrived: the text counts as empty.
  EXPECT_EQ(sorvik_tx::ReadIdentity(bytes, 13, firmware), sorvik_tx::IdentityReply::Empty);
  // The prefix itself is cut: not found.
  EXPECT_EQ(sorvik_tx::ReadIdentity(bytes, 8, firmware), sorvik_tx::IdentityReply::NotFound);

  const std::string adjustment = "%NSP>T%M,0036,-036,@00\r\n";
  LeaveReplySeed('M', "adjustment", adjustment);
  std::int16_t a = 0, b = 0;
  const auto* m = reinterpret_cast<const std::uint8_t*>(adjustment.data());
  ASSERT_TRUE(sorvik_tx::ReadAdjustment('M', m, adjustment.size(), a, b));
  // The padded field is read as decimal: 0036 gives 36, not the 30 it would be in octal. The sign
  // takes one of the four places, as in -036.
  EXPECT_EQ(a, 36);
  EXPECT_EQ(b, -36);
  // The second field is cut off after its sign.
  EXPECT_FALSE(sorvik_tx::ReadAdjustment('M', m, 15, a, b));
  // A field that does not read as a number fails the reply.
  const std::string letters = "%NSP>T%M,00x6,-036,@00\r\n";
  LeaveReplySeed('M', "letters", letters);
  EXPECT_FALSE(sorvik_tx::ReadAdjustment('M', reinterpret_cast<const std::uint8_t*>(letters.data()),
                                         letters.size(), a, b));
  // The letter in the reply has to be the one asked for, so a current adjustment is not accepted
  // as the factory one.
  EXPECT_FALSE(sorvik_tx::ReadAdjustment('K', m, adjustment.size(), a, b));

  // The prefix is found behind two stray bytes, so leftovers on the line do not spoil an
  // acknowledgement. The second call passes nine of ten bytes, which cuts the last check digit,
  // and fails.
  EXPECT_TRUE(sorvik_tx::ReadAcknowledgement(reinterpret_cast<const std::uint8_t*>("xx%NSP>T%@01"), 12));
  EXPECT_FALSE(sorvik_tx::ReadAcknowledgement(reinterpret_cast<const std::uint8_t*>("%NSP>T%@01"), 9));
}

TEST(SorvikTransmitterFrames, CalibrationReplyKeepsTheFieldsReadInOrder)
{
  const std::string good = "%NSP>T%Z,3,2,00001,-0002,00003,00004,00005,00006,00007,00008,00009,32767,@00\r\n";
  // 78 is 7 for the prefix, 6 for Z,3,2, with its commas, 60 for ten five-character values each
  // with a comma, and 5 for @, the check digits and CR LF.
  ASSERT_EQ(good.size(), 78u);
  LeaveReplySeed('Z', "block", good);
  sorvik_tx::CalibrationReply reply;
  ASSERT_TRUE(
      sorvik_tx::ReadCalibration(reinterpret_cast<const std::uint8_t*>(good.data()), good.size(), reply));
  EXPECT_EQ(reply.channel, 3);
  EXPECT_EQ(reply.block, 2);
  EXPECT_EQ(reply.values[1], -2);
  // The largest value a 16-bit signed entry can hold passes through unchanged.
  EXPECT_EQ(reply.values[9], 32767);
  // A value that does not read stops the fields there ("0000" of "0000x" is the last to read);
  // the channel was read all the same.
  const std::string bad = "%NSP>T%Z,3,2,00001,-0002,0000x,00004,00005,00006,00007,00008,00009,32767,@00\r\n";
  LeaveReplySeed('Z', "badvalue", bad);
  EXPECT_FALSE(
      sorvik_tx::ReadCalibration(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size(), reply));
  // The five are the channel, the block and the values 1, -2 and 0. The x then stands where a
  // comma is due, so reading ends there.
  EXPECT_EQ(reply.fields, 5);
  EXPECT_EQ(reply.channel, 3);
}

TEST_F(SorvikTransmitterLink, ConnectReadsTheFirmwareAndLeavesTheLinkOpen)
{
  CSorvikTransmitter tx(&station, lasertest::QuickTransmitterWaits());
  ASSERT_EQ(tx.Connect(link), 1);
  EXPECT_EQ(station.m_identifier, CString(L"1.23"));
  ASSERT_NE(tx.Transport(), nullptr);
  EXPECT_TRUE(tx.Transport()->CommsIsOpen());
  EXPECT_EQ(peer.Bodies(), (std::vector<std::string>{"P,@"}));
  // The raw bytes are checked besides the body, so the prefix, the check digits and the line end
  // are covered on the real serial path too.
  EXPECT_EQ(peer.Heard(), "%NSP>T%P,@D7\r\n");
  tx.Disconnect();
  // Disconnect closes the transport but does not drop it, so Transport() can still be asked for
  // its state.
  EXPECT_FALSE(tx.Transport()->CommsIsOpen());
}

TEST_F(SorvikTransmitterLink, IdentityWithoutACommaFailsAtOnceAndCloses)
{
  // The prefix is there but no comma ends the text, which reads as Empty. That ends the connect
  // after one request, and the identifier keeps its old value.
  peer.Answer('P', [](const std::string&) { return std::string("%NSP>T%P,1.23\r\n"); });
  station.m_identifier = L"old";
  CSorvikTransmitter tx(&station, lasertest::QuickTransmitterWaits());
  EXPECT_EQ(tx.Connect(link), 0);
  EXPECT_EQ(peer.CountOf('P'), 1u);
  EXPECT_EQ(station.m_identifier, CString(L"old"));
  ASSERT_NE(tx.Transport(), nullptr);
  EXPECT_FALSE(tx.Transport()->CommsIsOpen());
}

TEST_F(SorvikTransmitterLink, ThreeRepliesWithoutThePrefixFailAfterThreeWrites)
{
  // The X in place of T spoils the prefix, so each reply reads as NotFound and the request is
  // written again, up to three times.
  peer.Answer('P', [](const std::string&) { return std::string("%NSP>X%P,1.23,@D7\r\n"); });
  CSorvikTransmitter tx(&station, lasertest::QuickTransmitterWaits());
  EXPECT_EQ(tx.Connect(link), 0);
  EXPECT_EQ(peer.CountOf('P'), 3u);
  EXPECT_FALSE(tx.Transport()->CommsIsOpen());
  // The same driver connects once the transmitter answers properly.
  peer.Answer('P', nullptr);
  EXPECT_EQ(tx.Connect(link), 1);
  EXPECT_EQ(peer.CountOf('P'), 4u);
}

TEST_F(SorvikTransmitterLink, NothingIsWrittenBeforeConnectOrAfterDisconnect)
{
  CSorvikTransmitter tx(&station, lasertest::QuickTransmitterWaits());
  // Each exchange returns 0 without an open link. The peer cannot show at this point that nothing
  // was written, which is why the bodies are compared only after the second connect.
  EXPECT_EQ(tx.RetrieveCalibration(), 0);
  EXPECT_EQ(tx.RetrieveCurrentLevelAdjustment(), 0);
  EXPECT_EQ(tx.RetrieveFactoryLevelAdjustment(), 0);
  EXPECT_EQ(tx.SendLevelAdjustment(1, 2), 0);
  ASSERT_EQ(tx.Connect(link), 1);
  ASSERT_EQ(tx.RetrieveCurrentLevelAdjustment(), 1);
  tx.Disconnect();
  EXPECT_EQ(tx.RetrieveCalibration(), 0);
  EXPECT_EQ(tx.SendLevelAdjustment(1, 2), 0);
  EXPECT_EQ(tx.RetrieveFactoryLevelAdjustment(), 0);
  // A second connection's frames follow the first's directly: nothing went out in between.
  ASSERT_EQ(tx.Connect(link), 1);
  EXPECT_EQ(peer.Bodies(), (std::vector<std::string>{"P,@", "M,@", "P,@"}));
  // The refused adjustments did not stamp a time either.
  EXPECT_EQ(station.m_calibrationTime, 0u);
}

TEST_F(SorvikTransmitterLink, CalibrationTableAndChannelAreStoredBlockByBlock)
{
  peer.SetChannel(3);
  for (int block = 1; block <= 4; ++block) {
    std::array<std::int16_t, 10> values{};
    // Block 1 holds 100, -101, 102 and so on, and block 4 ends with -409. The values differ in
    // size and alternate in sign, so a swapped block, a shifted index or a lost sign would show.
    for (int i = 0; i < 10; ++i)
      values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((block * 100 + i) * (i % 2 ? -1 : 1));
    peer.SetBlock(block, values);
  }
  CSorvikTransmitter tx(&station, lasertest::QuickTransmitterWaits());
  ASSERT_EQ(tx.Connect(link), 1);
  ASSERT_EQ(tx.RetrieveCalibration(), 1);
  EXPECT_EQ(station.m_channel, 3);
  // The wire counts blocks from 1 and the table from 0, so block 4 is row 3.
  EXPECT_EQ(station.m_calibrationTable[0][0], 100);
  EXPECT_EQ(station.m_calibrationTable[0][1], -101);
  EXPECT_EQ(station.m_calibrationTable[3][9], -409);
  EXPECT_EQ(peer.Bodies(), (std::vector<std::string>{"P,@", "Z,1,@", "Z,2,@", "Z,3,@", "Z,4,@"}));
  LeaveReplySeed('Z', "peerblock", peer.BlockReply(4));
}

TEST_F(SorvikTransmitterLink, BadCalibrationRepliesFailTheDownload)
{
  const std::string full = peer.BlockReply(1);
  ASSERT_EQ(full.size(), 78u);
  // Builds a reply that is well formed apart from its block number. With block -1 the number takes
  // one character more and the first value one less, so both forms come to 78 bytes.
  auto naming = [&](int block) {
    std::string r = "Z,5," + std::to_string(block);
    // The first value is a digit shorter after a negative block number: the reply stays at 78.
    r += block < 0 ? ",0007" : ",00007";
    for (int i = 1; i < 10; ++i)
      r += ",00007";
    r += ",@";
    return lasertest::TransmitterFrame(r);
  };
  const struct {
    const char* what;
    std::string reply;
  } cases[] = {
      {"short", full.substr(0, 60)},
      {"block 0", naming(0)},
      {"block 5", naming(5)},
      {"block -1", naming(-1)},
  };
  for (const auto& c : cases) {
    const std::string reply = c.reply;
    if (std::string(c.what) != "short") {
      // The length is checked so that a reply of the wrong size cannot be what makes a block case
      // fail. Only 1 to 4 are valid, and 0, 5 and -1 lie just outside or below that range.
      ASSERT_EQ(reply.size(), 78u) << c.what;
    }
    peer.Answer('Z', [reply](const std::string&) { return reply; });
    std::string seed = std::string("bad") + c.what;
    std::replace(seed.begin(), seed.end(), ' ', '_');
    LeaveReplySeed('Z', seed, reply);
    // Each case has its own station, so the zero expected in the table cannot be hidden by an
    // earlier case.
    CSorvikTransmitterParams s;
    CSorvikTransmitter tx(&s, lasertest::QuickTransmitterWaits());
    ASSERT_EQ(tx.Connect(link), 1) << c.what;
    EXPECT_EQ(tx.RetrieveCalibration(), 0) << c.what;
    EXPECT_EQ(s.m_calibrationTable[0][0], 0) << c.what;
    tx.Disconnect();
  }
}

TEST_F(SorvikTransmitterLink, TheBlockTheReplyNamesIsTheBlockStored)
{
  std::array<std::int16_t, 10> two{};
  two.fill(222);
  peer.SetBlock(2, two);
  const std::string second = peer.BlockReply(2);
  // Only the first request is answered, and with the frame for block 2.
  peer.Answer('Z', [second](const std::string& body) { return body == "Z,1,@" ? second : std::string(); });
  CSorvikTransmitter tx(&station, lasertest::QuickTransmitterWaits());
  ASSERT_EQ(tx.Connect(link), 1);
  // Block 1 is answered with block 2, then the transmitter falls silent.
  EXPECT_EQ(tx.RetrieveCalibration(), 0);
  // The row is chosen by the number in the reply, not by the one requested. The stored block stays
  // although the download returned 0, so a caller that wants all or nothing has to hand the driver
  // a station it can discard.
  EXPECT_EQ(station.m_calibrationTable[1][0], 222);
  EXPECT_EQ(station.m_calibrationTable[0][0], 0);
  EXPECT_EQ(station.m_channel, 1);
}

TEST_F(SorvikTransmitterLink, LevelAdjustmentsAreStoredInRadians)
{
  peer.SetCurrentAdjustment(36, -36);
  peer.SetFactoryAdjustment(-360, 7);
  LeaveReplySeed('M', "peercurrent", peer.AdjustmentReply('M'));
  EXPECT_EQ(peer.AdjustmentReply('M'), lasertest::TransmitterFrame("M,0036,-036,@"));
  CSorvikTransmitter tx(&station, lasertest::QuickTransmitterWaits());
  ASSERT_EQ(tx.Connect(link), 1);
  ASSERT_EQ(tx.RetrieveCurrentLevelAdjustment(), 1);
  // The wire carries seconds of arc: 36 / 3600 is 0.01 degrees, which is 0.000174533 radians. The
  // tolerance is wider than below because this constant is rounded.
  EXPECT_NEAR(station.m_currentLevelAdjustment[0], 0.000174533, 1e-9);
  EXPECT_NEAR(station.m_currentLevelAdjustment[1], -0.000174533, 1e-9);
  ASSERT_EQ(tx.RetrieveFactoryLevelAdjustment(), 1);
  EXPECT_NEAR(station.m_factoryLevelAdjustment[0], -360 / 3600.0 * 0.017453292519943295, 1e-12);
  EXPECT_NEAR(station.m_factoryLevelAdjustment[1], 7 / 3600.0 * 0.017453292519943295, 1e-12);
  // Each field is at most four characters wide: a five-character value leaves the second field
  // unread, and the reply fails with the stored values kept.
  peer.SetFactoryAdjustment(-3600, 7);
  EXPECT_EQ(tx.RetrieveFactoryLevelAdjustment(), 0);
  EXPECT_NEAR(station.m_factoryLevelAdjustment[1], 7 / 3600.0 * 0.017453292519943295, 1e-12);
}

TEST_F(SorvikTransmitterLink, AnAcknowledgedAdjustmentStampsTheTimeAndASilentOneDoesNot)
{
  CSorvikTransmitter tx(&station, lasertest::QuickTransmitterWaits());
  ASSERT_EQ(tx.Connect(link), 1);
  // The stamp is taken from the clock during the call, so it is checked to lie between a reading
  // before and one after it.
  const ULONGLONG before = _currentjavatime();
  ASSERT_EQ(tx.SendLevelAdjustment(123, 206), 1);
  const ULONGLONG after = _currentjavatime();
  EXPECT_GE(station.m_calibrationTime, before);
  EXPECT_LE(station.m_calibrationTime, after);
  EXPECT_EQ(peer.WrittenAdjustment(), std::make_pair(123, 206));
  EXPECT_EQ(peer.Bodies().back(), "J,123,206,@");
  LeaveReplySeed('J', "ack", "%NSP>T%@01\r\n");

  // 42 is a value the clock will not give, so a stamp written despite the silence would be
  // noticed.
  station.m_calibrationTime = 42;
  peer.Answer('J', [](const std::string&) { return std::string(); });
  EXPECT_EQ(tx.SendLevelAdjustment(-36, 5), 0);
  EXPECT_EQ(station.m_calibrationTime, 42u);
  // The request did reach the transmitter. It is the acknowledgement that decides whether the time
  // is stamped, not the writing.
  EXPECT_EQ(peer.Bodies().back(), "J,-36,5,@");
}

// Connect rewrites the link it is given: with handheld version 7 and port 7, Serial Cable becomes
// Serial Daisy and the rate goes from 9600 to 115200. Port 6 on the same handheld stays a cable
// link. The result of Connect is not looked at, only the link, and the child reports through its
// exit code.
TEST(SorvikTransmitterDaisy, HandheldSevenOnPortSevenTakesTheDaisyLink)
{
  // In this style the child starts the test program afresh instead of going on from a fork, so
  // threads already running in the parent do not matter to it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The handheld model cannot change back once set: the check runs in a child.
  EXPECT_EXIT(
      {
        _setHandheldVersion(7);
        XMLComms link = SerialLink(7);
        link.BaudRate[0] = 9600;
        link.UseRTS = false;
        CSorvikTransmitterParams s;
        CommsWaits quick;
        quick.DaisySearchPause = 1;
        quick.DaisyCommandPause = 1;
        SorvikTransmitterWaits waits = lasertest::QuickTransmitterWaits();
        waits.transportWaits = &quick;
        CSorvikTransmitter tx(&s, waits);
        tx.Connect(link);
        const bool ok = link.ConnectionType == CString(L"Serial Daisy") && link.BaudRate[0] == 115200 &&
                        link.BaudRateIndex == 0 && link.DataBits == 8 && link.Parity == 0 &&
                        link.StopBits == 0 && link.UseRTS && link.DaisyPort == 0;
        XMLComms other = SerialLink(6);
        CSorvikTransmitter tx6(&s, lasertest::QuickTransmitterWaits());
        tx6.Connect(other);
        std::_Exit(ok && other.ConnectionType == CString(L"Serial Cable") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SorvikTransmitterThreads, TwoTransmittersAreReadOnTheirOwnThreads)
{
  lasertest::SorvikTransmitterPeer first(62);
  lasertest::SorvikTransmitterPeer second(63);
  first.SetCurrentAdjustment(10, 20);
  second.SetCurrentAdjustment(-30, 40);
  CSorvikTransmitterParams a, b;
  int resultA = 0, resultB = 0;
  // The lambda captures nothing: each thread builds its own link and driver, and shares with the
  // test only the station and result it is pointed to. The chain of && stops at the first failing
  // exchange and leaves 0.
  auto run = [](int port, CSorvikTransmitterParams* s, int* result) {
    XMLComms link = SerialLink(port);
    CSorvikTransmitter tx(s, lasertest::QuickTransmitterWaits());
    *result = tx.Connect(link) && tx.RetrieveCalibration() && tx.RetrieveCurrentLevelAdjustment() &&
              tx.SendLevelAdjustment(1, 2);
  };
  std::thread ta(run, 62, &a, &resultA);
  std::thread tb(run, 63, &b, &resultB);
  // Both joins come before the first check, since the threads write to a, b and the results until
  // they end.
  ta.join();
  tb.join();
  EXPECT_EQ(resultA, 1);
  EXPECT_EQ(resultB, 1);
  // The two peers were given different adjustments, so a reply that reached the wrong driver would
  // show up in one of these values.
  EXPECT_NEAR(a.m_currentLevelAdjustment[1], 20 / 3600.0 * 0.017453292519943295, 1e-12);
  EXPECT_NEAR(b.m_currentLevelAdjustment[0], -30 / 3600.0 * 0.017453292519943295, 1e-12);
  EXPECT_EQ(first.WrittenAdjustment(), std::make_pair(1, 2));
}
