// A link read without pause by one thread (as a receiver's read thread does) while another
// thread writes to it, purges it and closes it (as the connect thread does): each of those
// finishes at once, not after the reader's wait for bytes, however often the reader takes the
// link back. Over loopback TCP and over a pseudo-terminal through the serial transport; and a
// write the far end holds up keeps no read waiting.
#include "dovrel/comms/SerialComms.h"
#include "dovrel/comms/TCPComms.h"

#include "dovrel/tests/support/CommsTestSupport.h"
#include "dovrel/tests/support/TcpPeer.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Each read of the reader waits this long for bytes: far longer than a write or a purge may take.
constexpr int kReaderWait = 1000;
constexpr auto kPrompt = 250ms;
constexpr int kRounds = 100;

// Reads the link in a loop, as a read thread does, until stopped; counts its reads.
class Reader {
public:
  explicit Reader(CCommsAbstractionLayer& link)
      : thread_([this, &link] {
          while (!stop_.load()) {
            unsigned char buffer[64];
            DWORD got = 0;
            started_.store(true);
            link.ReadBytes(buffer, sizeof buffer, &got, kReaderWait);
            reads_.fetch_add(1);
          }
        })
  {
  }
  ~Reader()
  {
    stop_.store(true);
    thread_.join();
  }
  bool Started() const { return started_.load(); }
  int Reads() const { return reads_.load(); }

private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> started_{false};
  std::atomic<int> reads_{0};
  std::thread thread_;
};

// How long `step` took.
std::chrono::milliseconds Timed(const std::function<void()>& step)
{
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// Writes a byte and purges, kRounds times, while `reader` reads; each round must be prompt.
void WriteAndPurgeWhileRead(CCommsAbstractionLayer& link, const Reader& reader)
{
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return reader.Started(); }, kCommsPatience, 1ms));
  for (int round = 0; round < kRounds; ++round) {
    const std::chrono::milliseconds took = Timed([&] {
      const unsigned char byte = 'x';
      DWORD written = 0;
      EXPECT_TRUE(link.WriteBytes(&byte, 1, &written));
      EXPECT_EQ(written, 1u);
      link.PurgeRX();
      link.PurgeTXRX();
    });
    ASSERT_LT(took, kPrompt) << "round " << round;
  }
}

// The far end sends nothing back: each purge takes what is there at once, with no wait of its
// own, so a round's time is the write and the link's locks alone.
CommsWaits ShortPurge()
{
  CommsWaits waits;
  waits.PurgeReadTimeout = 0;
  return waits;
}

// A serial cable at `port` (115200 baud alone) whose far end is a pseudo-terminal of the test's.
struct ContendedCable {
  explicit ContendedCable(BYTE port) : name(port, line.SlavePath()), link(Record(port)) {}
  static XMLComms Record(BYTE port)
  {
    XMLComms record;
    record.ConnectionType = L"Serial Cable";
    record.ComPortNum = port;
    record.BaudRate = {};
    record.BaudRate[0] = 115200;
    return record;
  }
  testsupport::PtyLine line;
  testsupport::ScopedComName name;
  CSerialComms link;
};

} // namespace

TEST(LinkReaderContention, TcpWritesPurgesAndTheCloseDoNotWaitForAPollingReader)
{
  // The far end drains what it hears and keeps the connection until the link closes it.
  TcpPeer peer([](TcpPeer::Link& link) { link.WaitClosed(); });
  XMLComms record;
  record.ConnectionType = L"TCP";
  record.IPAddress = TcpPeer::Address();
  record.Port = peer.Port();
  CTCPComms link(record);
  link.SetWaits(ShortPurge());
  ASSERT_TRUE(link.CommsOpen());
  {
    Reader reader(link);
    WriteAndPurgeWhileRead(link, reader);
    // The close ends the read in progress too, instead of waiting for it.
    const int before = reader.Reads();
    EXPECT_LT(Timed([&] { link.CommsClose(); }), kPrompt);
    EXPECT_TRUE(testsupport::WaitForQuickly([&] { return reader.Reads() > before; }, kPrompt, 1ms));
  }
  EXPECT_FALSE(link.CommsIsOpen());
}

TEST(LinkReaderContention, SerialWritesPurgesAndTheCloseDoNotWaitForAReadingReader)
{
  ContendedCable cable(14);
  CSerialComms& link = cable.link;
  ASSERT_TRUE(link.CommsOpen()) << link.GetLastError();
  // Each read waits up to the reader's wait for its bytes.
  link.SetCommTimeOuts(COMMTIMEOUTS{0, 0, static_cast<DWORD>(kReaderWait), 0, 1000});
  {
    Reader reader(link);
    WriteAndPurgeWhileRead(link, reader);
    const int before = reader.Reads();
    EXPECT_LT(Timed([&] { link.CommsClose(); }), kPrompt);
    EXPECT_TRUE(testsupport::WaitForQuickly([&] { return reader.Reads() > before; }, kPrompt, 1ms));
    EXPECT_EQ(link.GetLastError(), 0u) << "a read that the close ended records no error";
  }
  EXPECT_FALSE(link.CommsIsOpen());
}

// The converse, over a pseudo-terminal nobody reads: a write the far end holds up (the line is
// full) keeps no read waiting, since the far end may need what is read before it takes more (as
// a device answering each telegram does). Once the line is taken, the write and the close end.
TEST(LinkReaderContention, SerialReadsDoNotWaitForAHeldUpWrite)
{
  ContendedCable cable(15);
  CSerialComms& link = cable.link;
  ASSERT_TRUE(link.CommsOpen()) << link.GetLastError();
  // Reads wait 10 ms for their bytes; writes wait as long as the line needs.
  link.SetCommTimeOuts(COMMTIMEOUTS{0, 0, 10, 0, 0});
  std::atomic<bool> writing{false}, written{false};
  std::thread writer([&] {
    const std::string bytes(1 << 20, 'w'); // far more than the line holds
    DWORD count = 0;
    writing.store(true);
    link.WriteBytes(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                    &count);
    written.store(true);
  });
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return writing.load(); }, kCommsPatience, 1ms));
  std::atomic<int> reads{0};
  std::thread reader([&] {
    for (int i = 0; i < 3; ++i) {
      unsigned char buffer[16];
      DWORD got = 0;
      link.ReadBytes(buffer, sizeof buffer, &got, 10);
      reads.fetch_add(1);
    }
  });
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return reads.load() == 3; }, kPrompt, 1ms))
      << "the reads waited for the write";
  EXPECT_FALSE(written.load()) << "the line took the whole write: nothing was held up";
  // The far end takes the line at last (whatever failed above, so that every thread ends). Each
  // look waits a few milliseconds at most: the write may end just after the look that took its
  // last bytes, and a read that waited for more would wait for good.
  while (!(written.load() && reads.load() == 3))
    cable.line.Read(1 << 16, 5ms);
  reader.join();
  writer.join();
  EXPECT_TRUE(link.CommsClose());
  EXPECT_FALSE(link.CommsIsOpen());
}
