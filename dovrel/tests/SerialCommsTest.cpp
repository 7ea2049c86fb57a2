/*
 * Runs the serial transports against a pseudo-terminal line, so that the settings and bytes of a
 * port can be checked from its far side. The fixture ties a COM number to the line, SerialRecord
 * builds settings for that number, and a CSerialComms made from them has to be opened before it
 * can read, write or cycle its rate. Tests about waiting run the read under a guard that closes
 * the port if the read overruns. The last tests need no line: they check the type table, the
 * identities, which changes call for a reopen, and the RS485 transport.
 */
#include "dovrel/comms/SerialComms.h"

#include "dovrel/comms/HalvexRS485Comms.h"
#include "dovrel/tests/support/CommsTestSupport.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::LineSettings;
using testsupport::PtyLine;
using testsupport::PtyPeer;
using testsupport::ScopedComName;

namespace {

// Used by both SerialRecord and the fixture's ScopedComName; the two must agree or the port would
// not open on the test's line.
constexpr BYTE kPort = 12;

// Copies the rates to the front of the record's fixed array without a bounds check, so the list
// must not be longer than that array. The index picks the rate to open at, counted from 0.
XMLComms SerialRecord(std::vector<DWORD> rates, BYTE index = 0)
{
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  comms.ComPortNum = kPort;
  std::copy(rates.begin(), rates.end(), comms.BaudRate.begin());
  comms.BaudRateIndex = index;
  return comms;
}

class SerialCommsTest : public ::testing::Test {
protected:
  // Reads until `expected` came or the patience ran out; each read waits at most 100 ms.
  std::string ReadUntil(CSerialComms& port, const std::string& expected)
  {
    // Gathers bytes over as many reads as it takes and returns them all, also when the patience
    // runs out, so that a failing comparison shows what did come.
    std::string got;
    testsupport::WaitFor(
        [&] {
          // The size limits one read and not the answer, which may be spread over several rounds.
          unsigned char buffer[64];
          DWORD read = 0;
          if (port.ReadBytes(buffer, sizeof buffer, &read, 0))
            got.append(reinterpret_cast<char*>(buffer), read);
          // Searches instead of comparing, so bytes ahead of the expected text stay in the result.
          // The purge test depends on this: leftovers would give "stalefresh" and fail its
          // comparison.
          return got.find(expected) != std::string::npos;
        },
        kCommsPatience, 0ms);
    return got;
  }

  // An ASSERT in here ends only this helper and not the calling test, which goes on with the
  // failure recorded.
  static void Write(CSerialComms& port, const std::string& text)
  {
    DWORD written = 0;
    ASSERT_TRUE(port.WriteBytes(reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<DWORD>(text.size()), &written));
    ASSERT_EQ(written, text.size());
  }

  // A read of a block ends within 5 ms when fewer bytes come (nothing on the raw line tells the
  // port it is silent, so each read of the tests' loops waits this out).
  static constexpr COMMTIMEOUTS kQuick{0, 0, 5, 0, 1000};

  // Must stay above name_, whose initializer asks the line for its path: members are initialized
  // in the order of their declaration.
  PtyLine line_;
  ScopedComName name_{kPort, line_.SlavePath()};
};

// Opens twice with opposite settings, so a line that happened to have the right values beforehand
// cannot pass both times.
TEST_F(SerialCommsTest, OpenSetsTheLineFromTheRecord)
{
  // Index 1 selects 256000, so opening at the first rate, 14400, would be noticed.
  XMLComms comms = SerialRecord({14400, 256000}, 1);
  comms.DataBits = 7;
  comms.Parity = EVENPARITY;
  comms.StopBits = TWOSTOPBITS;
  comms.UseRTS = true;
  CSerialComms port(comms);
  ASSERT_TRUE(port.CommsOpen()) << port.GetLastError();
  EXPECT_TRUE(port.CommsIsOpen());
  EXPECT_EQ(line_.Line(), (LineSettings{256000, 7, EVENPARITY, TWOSTOPBITS}));
  EXPECT_TRUE(line_.Rts());
  EXPECT_EQ(port.CurrentSpeed(), 256000u);
  EXPECT_EQ(port.GetComPortNumber(), kPort);
  EXPECT_EQ(port.CurrentComPortNum(), kPort);
  // The port is held exclusively while open, so it has to be closed before the second transport
  // can open it.
  EXPECT_TRUE(port.CommsClose());

  comms.UseRTS = false;
  comms.StopBits = ONESTOPBIT;
  comms.Parity = NOPARITY;
  comms.DataBits = 8;
  comms.BaudRateIndex = 0;
  CSerialComms second(comms);
  ASSERT_TRUE(second.CommsOpen());
  EXPECT_EQ(line_.Line(), (LineSettings{14400, 8, NOPARITY, ONESTOPBIT}));
  EXPECT_FALSE(line_.Rts());
  second.CommsClose();
}

// A baud-rate list and the rates that cycling from the first visits, with the wrap flag.
struct CycleCase {
  // A zero ends the list, even when further rates follow it.
  std::vector<DWORD> rates;
  // One entry for each step: the rate after the step, and whether the step went back to the start
  // of the list.
  std::vector<std::pair<DWORD, bool>> visits;
};

TEST_F(SerialCommsTest, CyclingWalksTheRateListAndWraps)
{
  // In the first list the zero ends the walk, so 19200 is followed by 9600 with the wrap flag and
  // 38400 is never visited. In the last list 12345 stops the walk in the same way: the first step
  // already lands on 57600 again, and 9600 behind it is not reached.
  const CycleCase cases[] = {
      {{9600, 19200, 0, 38400}, {{19200, false}, {9600, true}, {19200, false}}},
      {{14400, 256000}, {{256000, false}, {14400, true}}},
      {{110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400},
       {{300, false},
        {600, false},
        {1200, false},
        {2400, false},
        {4800, false},
        {9600, false},
        {14400, false},
        {19200, false},
        {38400, false},
        {110, true}}},
      {{57600, 12345, 9600}, {{57600, true}}},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.rates.front());
    CSerialComms port(SerialRecord(c.rates));
    ASSERT_TRUE(port.CommsOpen());
    for (const auto& [rate, wraps] : c.visits) {
      // Starts as the opposite of what is expected, so a call that leaves the flag alone fails.
      bool wrapped = !wraps;
      ASSERT_TRUE(port.CycleComms(wrapped, false));
      EXPECT_EQ(wrapped, wraps);
      EXPECT_EQ(port.CurrentSpeed(), rate);
      // Checked at the line as well, because the transport could report a rate that it never
      // applied.
      EXPECT_EQ(line_.Line().baudRate, rate);
    }
    // With true as its second argument the call goes back to the first rate instead of on to the
    // next, and does not count as a wrap.
    bool wrapped = true;
    ASSERT_TRUE(port.CycleComms(wrapped, true));
    EXPECT_FALSE(wrapped);
    EXPECT_EQ(line_.Line().baudRate, c.rates.front());
    port.CommsClose();
  }
}

TEST_F(SerialCommsTest, CyclingFindsTheRateAReceiverAnswersAt)
{
  // Answers only at 38400. An unfinished query yields an empty answer and stays in the buffer; a
  // finished one is erased with its '\r', so that the next query is not answered twice.
  PtyPeer receiver(line_, {38400, 8, NOPARITY, ONESTOPBIT}, [](std::string& heard) {
    const auto end = heard.find('\r');
    if (end == std::string::npos)
      return std::string();
    heard.erase(0, end + 1);
    return std::string("RE00");
  });
  CSerialComms port(SerialRecord({9600, 19200, 38400, 115200}));
  port.SetCommTimeOuts(kQuick);
  ASSERT_TRUE(port.CommsOpen());
  size_t noise = 0;
  // Bounded by the length of the list. Starting at 9600, two rounds lead by way of 19200 to 38400,
  // where the loop ends.
  for (int attempt = 0; attempt < 4 && port.CurrentSpeed() != 38400; ++attempt) {
    Write(port, "?\r");
    // A receiver at another rate hears noise and stays silent.
    ASSERT_TRUE(testsupport::WaitFor([&] { return receiver.Noise() == noise + 2; }, kCommsPatience));
    noise += 2;
    bool wrapped = false;
    ASSERT_TRUE(port.CycleComms(wrapped, false));
    EXPECT_FALSE(wrapped);
  }
  ASSERT_EQ(port.CurrentSpeed(), 38400u);
  Write(port, "?\r");
  EXPECT_EQ(ReadUntil(port, "RE00"), "RE00");
  // Two queries at wrong rates, 9600 and 19200, make 2 + 2 bytes of noise; the query at 38400 adds
  // none.
  EXPECT_EQ(receiver.Noise(), 4u);
  port.CommsClose();
}

TEST_F(SerialCommsTest, BytesPassBothWays)
{
  CSerialComms port(SerialRecord({115200}));
  port.SetCommTimeOuts(kQuick);
  ASSERT_TRUE(port.CommsOpen());
  // The length is given because the text holds a zero byte, at which a plain conversion would
  // stop. It counts seven characters, the zero, CR, LF and the literal's own ending zero: 11. The
  // line must pass all of them unchanged.
  Write(port, std::string("\x02$GPGGA\0\r\n", 11));
  EXPECT_EQ(line_.Read(11, kCommsPatience), std::string("\x02$GPGGA\0\r\n", 11));
  line_.Write("PONG");
  EXPECT_EQ(ReadUntil(port, "PONG"), "PONG");
  port.CommsClose();
}

TEST_F(SerialCommsTest, ABlockReadTakesWhatHasArrivedWithoutWaitingForTheBlock)
{
  // Time-outs under which a plain read of a block waits ten seconds a byte for the block to
  // fill: a block read waits only for its first byte and takes what came with it.
  CSerialComms port(SerialRecord({115200}));
  // For the 4096-byte block below, a plain read would have 4096 x 10 s + 50 ms, more than eleven
  // hours, so a read that waits for the full block cannot go unnoticed.
  port.SetCommTimeOuts(COMMTIMEOUTS{0, 10000, 50, 0, 1000});
  ASSERT_TRUE(port.CommsOpen());
  const std::string burst = "$PQelvR,VHD,1.50,A,N,33.000*11\r\n$PQelvR,VHD,1.50,A,N,34.000*12\r\n";
  line_.Write(burst);
  std::string got;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        unsigned char block[4096];
        DWORD read = 0;
        // A read may get only part of the burst, so the parts are joined until the full length has
        // come.
        EXPECT_TRUE(port.ReadAvailable(block, sizeof block, &read, 0));
        got.append(reinterpret_cast<char*>(block), read);
        return got.size() >= burst.size();
      },
      kCommsPatience));
  EXPECT_EQ(got, burst);
  // Ten seconds is the allowance for a single byte under these time-outs, so staying below it
  // rules out even one such wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "no read waited for its block to fill";
  // No more than was asked for: the rest waits for the next read.
  line_.Write("abcdef");
  // Each piece is kept by itself to check its size; six bytes in pieces of at most four need two
  // reads or more.
  std::vector<std::string> reads;
  std::string all;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        unsigned char four[4];
        DWORD read = 0;
        port.ReadAvailable(four, sizeof four, &read, 0);
        if (read > 0)
          reads.emplace_back(reinterpret_cast<char*>(four), read);
        all.append(reinterpret_cast<char*>(four), read);
        return all.size() >= 6;
      },
      kCommsPatience));
  EXPECT_EQ(all, "abcdef");
  for (const std::string& r : reads)
    EXPECT_LE(r.size(), 4u) << r;
  port.CommsClose();
  unsigned char block[16];
  DWORD read = 0;
  EXPECT_FALSE(port.ReadAvailable(block, sizeof block, &read, 0)) << "a closed port";
}

TEST_F(SerialCommsTest, APurgeDropsWhatCameIn)
{
  CSerialComms port(SerialRecord({9600}));
  port.SetCommTimeOuts(kQuick);
  ASSERT_TRUE(port.CommsOpen());
  // Written before the purge and never read, so it is the purge that has to remove it.
  line_.Write("stale");
  Write(port, "x");
  ASSERT_EQ(line_.Read(1, kCommsPatience), "x"); // the line has carried the stale bytes by now
  port.PurgeRX();
  line_.Write("fresh");
  EXPECT_EQ(ReadUntil(port, "fresh"), "fresh");
  port.CommsClose();
}

TEST_F(SerialCommsTest, MissingAndHeldPortsReportTheirTexts)
{
  {
    // Maps another COM number to a path that does not exist, for this block only; the fixture's
    // own port is left as it is.
    ScopedComName missing(15, "/nonexistent/velmora-tty");
    XMLComms comms = SerialRecord({9600});
    comms.ComPortNum = 15;
    CSerialComms port(comms);
    EXPECT_FALSE(port.CommsOpen());
    EXPECT_FALSE(port.CommsIsOpen());
    EXPECT_EQ(port.GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(port.LastErrorStringID(), IDS_COMM_PORT_MISSING);
  }
  CSerialComms first(SerialRecord({9600}));
  ASSERT_TRUE(first.CommsOpen());
  // Same COM number as first, which still holds it. The failure must say that the port is in use,
  // which is a different text from a missing one.
  CSerialComms second(SerialRecord({9600}));
  EXPECT_FALSE(second.CommsOpen());
  EXPECT_EQ(second.GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(second.LastErrorStringID(), IDS_COMM_PORT_IN_USE);
  first.CommsClose();
  // The transport whose open failed is used again here: a failure must leave it able to open once
  // the port is free.
  EXPECT_TRUE(second.CommsOpen());
  second.CommsClose();
}

TEST_F(SerialCommsTest, ATransportDeletedWhileOpenLetsItsPortGo)
{
  auto first = std::make_unique<CSerialComms>(SerialRecord({9600}));
  ASSERT_TRUE(first->CommsOpen());
  // Deleted without CommsClose, so the destructor has to release the port; otherwise the next open
  // is refused like the one on a held port.
  first.reset();
  CSerialComms second(SerialRecord({9600}));
  EXPECT_TRUE(second.CommsOpen()) << "the deleted transport kept the port";
  second.CommsClose();
}

TEST_F(SerialCommsTest, ClosingTwiceAndTransfersWhenClosed)
{
  CSerialComms port(SerialRecord({9600}));
  ASSERT_TRUE(port.CommsOpen());
  EXPECT_TRUE(port.CommsClose());
  EXPECT_FALSE(port.CommsIsOpen());
  // Closing a closed port counts as success.
  EXPECT_TRUE(port.CommsClose());
  unsigned char byte = 0;
  // Starts at 9 so that the check sees the failing call write 0. The same is done for the write
  // below.
  DWORD count = 9;
  EXPECT_FALSE(port.ReadBytes(&byte, 1, &count, 0));
  EXPECT_EQ(count, 0u);
  count = 9;
  EXPECT_FALSE(port.WriteBytes(&byte, 1, &count));
  EXPECT_EQ(count, 0u);
  port.PurgeTXRX(); // nothing to purge
}

// A port may be closed by one thread while another is reading from it; the read must then fail and
// not hang.
TEST_F(SerialCommsTest, CloseWhileAReaderWaitsEndsTheReader)
{
  CSerialComms port(SerialRecord({9600}));
  port.SetCommTimeOuts(kQuick);
  ASSERT_TRUE(port.CommsOpen());
  std::atomic<int> reads{0};
  std::atomic<bool> failed{false};
  std::thread reader([&] {
    unsigned char buffer[16];
    DWORD read = 0;
    // A read that times out without bytes still succeeds, so on this silent line the loop keeps
    // counting and ends only when the port is closed.
    while (port.ReadBytes(buffer, sizeof buffer, &read, 0))
      ++reads;
    failed = true;
  });
  // More than one finished read shows that the reader is well inside its loop before the port is
  // closed.
  ASSERT_TRUE(testsupport::WaitFor([&] { return reads.load() > 1; }, kCommsPatience));
  EXPECT_TRUE(port.CommsClose());
  reader.join();
  EXPECT_TRUE(failed.load());
}

// The time-outs a port holds, as its reads find them.
class ViewedSerialComms : public CSerialComms {
public:
  using CSerialComms::CSerialComms;
  // Asks the open port itself and not the transport's stored settings, so time-outs that a read
  // left behind would show. The port has to be open.
  COMMTIMEOUTS Applied()
  {
    COMMTIMEOUTS applied{};
    GetCommTimeouts(m_port.load(), &applied);
    return applied;
  }
};

// Closes `port` if `step` has not ended within `limit`: a read that overran its bound then fails
// instead of holding the test for the rest of its wait.
template <class Step> void WithinOrClosed(CSerialComms& port, std::chrono::milliseconds limit, Step step)
{
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::thread guard([&] {
    std::unique_lock hold(lock);
    // The predicate is checked before waiting, so a step that ended before this thread got here is
    // not missed, and a spurious wake-up does not count as the end.
    if (!ended.wait_for(hold, limit, [&] { return done; }))
      port.CommsClose();
  });
  step();
  {
    // Set under the lock, so the change cannot fall between the guard's check and its wait, where
    // the notification would be lost.
    std::lock_guard hold(lock);
    done = true;
  }
  ended.notify_all();
  // The guard uses locals of this function by reference, so it must have ended before they go out
  // of scope.
  guard.join();
}

// Compares every field, the write time-outs included, so a read that changed any one of them on
// the port is found.
bool operator==(const COMMTIMEOUTS& a, const COMMTIMEOUTS& b)
{
  return a.ReadIntervalTimeout == b.ReadIntervalTimeout &&
         a.ReadTotalTimeoutMultiplier == b.ReadTotalTimeoutMultiplier &&
         a.ReadTotalTimeoutConstant == b.ReadTotalTimeoutConstant &&
         a.WriteTotalTimeoutMultiplier == b.WriteTotalTimeoutMultiplier &&
         a.WriteTotalTimeoutConstant == b.WriteTotalTimeoutConstant;
}

// The port's read time-outs and the time-out a caller gives a read of a block on a line nothing
// is sent on: the read ends by the shorter of the two, within milliseconds either way (each case
// waits a minute or without end by the longer one), and the port keeps its own time-outs.
struct ReadBoundCase {
  const char* name;
  std::optional<COMMTIMEOUTS> port; // none: the port's defaults
  // In milliseconds; 0 means that the caller sets no bound and the port's own time-outs decide.
  int timeOut;
};

TEST_F(SerialCommsTest, AReadEndsByTheShorterOfItsCallersAndThePortsTimeOut)
{
  constexpr auto kBound = 2s; // generous: every case ends within some 5 ms
  // A total is the multiplier times the bytes asked for plus the constant: {0, 0, 60000} waits 60
  // s, so the caller's 5 ms must win. An interval alone starts to count at the first byte and
  // never ends on a silent line. MAXDWORD with two zeros returns at once, so there the caller's
  // 60000 must not lengthen the read.
  const ReadBoundCase cases[] = {
      {"the defaults, which wait per byte of the block", std::nullopt, 5},
      {"a total of a minute", COMMTIMEOUTS{0, 0, 60000, 0, 1000}, 5},
      {"a minute for the first byte", COMMTIMEOUTS{MAXDWORD, MAXDWORD, 60000, 0, 1000}, 5},
      {"an interval and no total", COMMTIMEOUTS{50, 0, 0, 0, 1000}, 5},
      {"no read time-outs at all", COMMTIMEOUTS{0, 0, 0, 0, 1000}, 5},
      {"the port's shorter total", COMMTIMEOUTS{0, 0, 5, 0, 1000}, 60000},
      {"the port's shorter wait for the first byte", COMMTIMEOUTS{MAXDWORD, MAXDWORD, 5, 0, 1000}, 60000},
      {"the port's return at once", COMMTIMEOUTS{MAXDWORD, 0, 0, 0, 1000}, 60000},
      {"no caller's time-out", COMMTIMEOUTS{0, 0, 5, 0, 1000}, 0},
  };
  for (const ReadBoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewedSerialComms port(SerialRecord({115200}));
    if (c.port)
      port.SetCommTimeOuts(*c.port);
    ASSERT_TRUE(port.CommsOpen());
    // Taken after opening and before the reads, as the value that each read must leave in place.
    const COMMTIMEOUTS own = port.Applied();
    for (bool available : {false, true}) {
      SCOPED_TRACE(available ? "ReadAvailable" : "ReadBytes");
      unsigned char block[1024];
      // Starts at 9, so the 0 expected below has to come from the read. Running out of time is a
      // success with no bytes, not a failure.
      DWORD read = 9;
      bool ok = false;
      const auto start = std::chrono::steady_clock::now();
      WithinOrClosed(port, kBound, [&] {
        ok = available ? port.ReadAvailable(block, sizeof block, &read, c.timeOut)
                       : port.ReadBytes(block, sizeof block, &read, c.timeOut);
      });
      EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
      // False when the guard closed the port. ASSERT ends the test here, since a closed port would
      // fail every check that follows.
      ASSERT_TRUE(ok) << "the read outlasted its bound and the port was closed";
      EXPECT_EQ(read, 0u);
      EXPECT_TRUE(port.Applied() == own) << "the read left its own time-outs on the port";
    }
    // Bytes that came are handed out by reads under the same bound.
    line_.Write("PING");
    std::string got;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          unsigned char block[64];
          DWORD read = 0;
          bool ok = false;
          WithinOrClosed(port, kBound, [&] { ok = port.ReadBytes(block, sizeof block, &read, c.timeOut); });
          EXPECT_TRUE(ok);
          got.append(reinterpret_cast<char*>(block), read);
          // Stops on a failed read too: after the guard has closed the port the missing bytes
          // cannot come any more.
          return !ok || got.size() >= 4;
        },
        kCommsPatience, 0ms));
    EXPECT_EQ(got, "PING");
    port.CommsClose();
  }
}

// A read its caller bounds, waiting on another thread, takes the bytes that come during its wait.
TEST_F(SerialCommsTest, ABoundedReadTakesTheBytesThatComeWhileItWaits)
{
  ViewedSerialComms port(SerialRecord({115200}));
  port.SetCommTimeOuts(COMMTIMEOUTS{20, 0, 0, 0, 1000}); // an interval, and no total of its own
  ASSERT_TRUE(port.CommsOpen());
  std::atomic<bool> ok{false};
  // A plain string is enough, because the test looks at it only after the join.
  std::string got;
  std::atomic<bool> reading{false};
  std::thread reader([&] {
    unsigned char block[7]; // the message's length: the read ends as it has come
    DWORD read = 0;
    // Shows that the thread is about to read, not that it already waits. Either order works, as
    // bytes sent before the read starts are still there for it.
    reading = true;
    // The caller's minute is far longer than the test needs; the read should end by its seventh
    // byte and not by time.
    ok = port.ReadBytes(block, sizeof block, &read, 60000);
    got.assign(reinterpret_cast<char*>(block), read);
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return reading.load(); }, kCommsPatience));
  line_.Write("$PQ,1\r\n");
  // The join is the guarded step: if the read does not end, closing the port makes it fail, and
  // the join returns.
  WithinOrClosed(port, kCommsPatience, [&] { reader.join(); });
  EXPECT_TRUE(ok.load());
  EXPECT_EQ(got, "$PQ,1\r\n");
  EXPECT_TRUE(port.Applied() == (COMMTIMEOUTS{20, 0, 0, 0, 1000}));
  port.CommsClose();
}

// Index 12 is past a list of two rates, so the port falls back to the first one, 4800, and does
// not fail to open.
TEST_F(SerialCommsTest, AConfiguredIndexPastTheListOpensAtTheFirstRate)
{
  CSerialComms port(SerialRecord({4800, 9600}, 12));
  ASSERT_TRUE(port.CommsOpen());
  EXPECT_EQ(line_.Line().baudRate, 4800u);
  EXPECT_EQ(port.CurrentSpeed(), 4800u);
  port.CommsClose();
}

// A change of the preferred rate that leaves the port open (its rate is still allowed): the port
// runs on at its rate, and that is the speed it reports (a receiver's answer waits are reckoned
// from it) until it opens again, at the rate the new settings prefer.
TEST_F(SerialCommsTest, APortLeftOpenByARateChangeReportsTheRateItRunsAt)
{
  // Both cases start open at 9600. The first prefers 19200 from then on, the second 4800, while
  // 9600 is still in the list, at index 2.
  const struct {
    const char* name;
    std::vector<DWORD> rates;
    BYTE index;
  } cases[] = {
      {"another rate of the list preferred", {9600, 19200}, 1},
      {"a new list that still holds the rate", {4800, 19200, 9600}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CCommsAbstractionLayer* transport = nullptr;
    CCommsAbstractionLayer::CreateCommsObject(SerialRecord({9600, 19200}), &transport);
    ASSERT_NE(transport, nullptr);
    // Owns the object made above. That stays correct only while ChangeCommsObject keeps the same
    // object for a serial record, which ReopenOnlyWhenTheLineChanges checks.
    const std::unique_ptr<CCommsAbstractionLayer> owned(transport);
    ASSERT_TRUE(transport->CommsOpen());
    // Starts as true, so the call itself must clear it.
    bool reopen = true;
    CCommsAbstractionLayer::ChangeCommsObject(SerialRecord(c.rates, c.index), &transport, reopen);
    ASSERT_FALSE(reopen);
    EXPECT_EQ(line_.Line().baudRate, 9600u);
    EXPECT_EQ(transport->CurrentSpeed(), 9600u) << "a speed the port does not run at";

    // Opened again without closing first: the open has to replace the running port and apply the
    // newly preferred rate.
    ASSERT_TRUE(transport->CommsOpen());
    EXPECT_EQ(line_.Line().baudRate, c.rates[c.index]);
    EXPECT_EQ(transport->CurrentSpeed(), c.rates[c.index]);
    transport->CommsClose();
    EXPECT_EQ(transport->CurrentSpeed(), c.rates[c.index]) << "closed: the rate of the next open";
  }
}

TEST(SerialCommsTypes, TheSerialTypeTable)
{
  // Texts must match exactly: "Serial modem" differs from a known type by one letter's case and is
  // refused. -1 marks a text outside the table.
  const std::pair<const wchar_t*, int> cases[] = {
      {L"Serial Cable", SerialCable},
      {L"Serial Modem", SerialModem},
      {L"Serial External", SerialExternal},
      {L"Serial Remote", SerialRemote},
      {L"Serial Daisy", SerialDaisy},
      {L"Serial Quillon Modem", SerialQuillonModem},
      {L"Serial", -1},
      {L"Serial modem", -1},
      {L"Serial Radio", -1},
      {L"TCP", -1},
  };
  for (const auto& [text, expected] : cases) {
    XMLComms comms;
    comms.ConnectionType = text;
    // Starts as a type that is not serial, so the check below can see that a refused text leaves
    // the value as it was.
    CommsType type = TCPLink;
    EXPECT_EQ(CSerialComms::RetrieveCommsType(comms, type), expected >= 0) << CStringA(text).GetString();
    EXPECT_EQ(type, expected >= 0 ? expected : TCPLink);
    // A serial transport made from a text outside the table reports a cable.
    CSerialComms port(comms);
    EXPECT_EQ(port.GetCommsType(), expected >= 0 ? expected : SerialCable);
  }
}

TEST(SerialCommsTypes, IdentitiesOfTheSerialTransports)
{
  XMLComms comms = SerialRecord({9600});
  CSerialComms plain(comms);
  CSerialRemoteComms remote(comms);
  CSerialRadioComms radio(comms);
  EXPECT_EQ(plain.Identifier(), CString(L"Serial"));
  EXPECT_EQ(remote.Identifier(), CString(L"Serial Radio"));
  EXPECT_EQ(radio.Identifier(), CString(L"Serial Radio"));
  EXPECT_EQ(CSerialComms::StaticIdentifier(), plain.Identifier());
  EXPECT_EQ(CSerialRemoteComms::StaticIdentifier(), remote.Identifier());
  EXPECT_EQ(CSerialRadioComms::StaticIdentifier(), radio.Identifier());
  // The casts give all the elements one type, which a braced list in a loop needs.
  for (CSerialComms* port :
       {&plain, static_cast<CSerialComms*>(&remote), static_cast<CSerialComms*>(&radio)}) {
    EXPECT_TRUE(port->AllowAutoBaudRateCycling());
    // Never opened, so this is the rate of the next open. The port number below is 0 for the same
    // reason, although the record names one.
    EXPECT_EQ(port->CurrentSpeed(), 9600u);
    EXPECT_EQ(port->GetComPortNumber(), 0);
  }
}

// A change of settings on an open-able serial transport: whether the port must be re-opened.
struct SerialChangeCase {
  const char* name;
  // Edits a fresh copy of the starting record. A lambda converts to this pointer only if it
  // captures nothing.
  void (*change)(XMLComms&);
  bool reopen;
};

// Each entry changes a port at 9600 whose list is 9600, 19200. Moving 9600 to another place in the
// list needs no reopen, even though 4800 is now the preferred rate; dropping it from the list
// does.
const SerialChangeCase kSerialChanges[] = {
    {"network fields only",
     [](XMLComms& c) {
       c.IPAddress = 0x0100007f;
       c.Port = 9;
       c.Password = L"x";
     },
     false},
    {"rate still listed elsewhere",
     [](XMLComms& c) {
       c.BaudRate = {4800, 19200, 9600};
     },
     false},
    {"rate no longer listed",
     [](XMLComms& c) {
       c.BaudRate = {4800, 19200};
     },
     true},
    {"other port", [](XMLComms& c) { c.ComPortNum = 3; }, true},
    {"other parity", [](XMLComms& c) { c.Parity = ODDPARITY; }, true},
    {"other bits", [](XMLComms& c) { c.DataBits = 7; }, true},
    {"other stop bits", [](XMLComms& c) { c.StopBits = TWOSTOPBITS; }, true},
    {"RTS", [](XMLComms& c) { c.UseRTS = true; }, true},
    {"other serial type", [](XMLComms& c) { c.ConnectionType = L"Serial Modem"; }, true},
};

TEST(SerialCommsChange, ReopenOnlyWhenTheLineChanges)
{
  for (const SerialChangeCase& c : kSerialChanges) {
    SCOPED_TRACE(c.name);
    CCommsAbstractionLayer* transport = nullptr;
    CCommsAbstractionLayer::CreateCommsObject(SerialRecord({9600, 19200}), &transport);
    ASSERT_NE(transport, nullptr);
    XMLComms changed = SerialRecord({9600, 19200});
    c.change(changed);
    // Starts as the wrong answer, so an untouched flag fails the check.
    bool reopen = !c.reopen;
    CCommsAbstractionLayer* before = transport;
    CCommsAbstractionLayer::ChangeCommsObject(changed, &transport, reopen);
    EXPECT_EQ(transport, before);
    EXPECT_EQ(reopen, c.reopen);
    // The new settings are stored in every case, also when the port may stay open.
    EXPECT_EQ(transport->GetParameters(), changed);
    delete transport;
  }
}

TEST(SerialCommsChange, ANonSerialRecordChangesNothing)
{
  XMLComms comms = SerialRecord({9600});
  comms.ConnectionType = L"Serial Modem";
  CSerialComms port(comms);
  XMLComms other = SerialRecord({4800});
  other.ConnectionType = L"Undefined";
  bool reopen = true;
  // The transport is a local here, so the call must neither delete nor replace it; the pointer is
  // compared below.
  CCommsAbstractionLayer* transport = &port;
  CCommsAbstractionLayer::ChangeCommsObject(other, &transport, reopen);
  EXPECT_EQ(transport, &port);
  EXPECT_TRUE(reopen);
  // The refused record leaves no trace: settings, type and speed are still those from the
  // construction.
  EXPECT_EQ(port.GetParameters(), comms);
  EXPECT_EQ(port.GetCommsType(), SerialModem);
  EXPECT_EQ(port.CurrentSpeed(), 9600u);
}

// All transfers and even closing report failure, while the identity and the values taken from the
// record can still be read.
TEST(HalvexRS485Comms, EveryOperationFails)
{
  XMLComms comms;
  comms.RS485Address = 0x2f8;
  comms.RS485Interrupt = 3;
  CHalvexRS485Comms bus(comms);
  unsigned char byte = 0;
  DWORD count = 5;
  bool wrapped = false;
  EXPECT_FALSE(bus.CommsOpen());
  EXPECT_FALSE(bus.CommsClose());
  EXPECT_FALSE(bus.CycleComms(wrapped, true));
  EXPECT_FALSE(bus.ReadBytes(&byte, 1, &count, 10));
  EXPECT_FALSE(bus.WriteBytes(&byte, 1, &count));
  // The count keeps its 5 after a failed read and write, unlike in CSerialComms, which sets it to
  // 0. A caller must look at the result before using the count.
  EXPECT_EQ(count, 5u);
  EXPECT_FALSE(bus.LoginRequired());
  EXPECT_EQ(bus.CurrentSpeed(), 28800u);
  EXPECT_EQ(bus.Identifier(), CString(L"HALVEX_485"));
  EXPECT_EQ(bus.GetCommsType(), SerialCable);
  EXPECT_EQ(bus.Address(), 0x2f8);
  EXPECT_EQ(bus.Interrupt(), 3);
}

} // namespace
