// The ping dialog on a headless screen: replies from the loopback address, time-outs and
// foreign or malformed replies through a scripted socket, and Cancel in the middle of a test.
#include "pemrin/PingDialog.h"
#include "pemrin/tests/EditTestSupport.h"
#include "platform/base/WinTime.h"
#include "platform/net/IcmpSocket.h"
#include "platform/net/Winsock.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <regex>

using namespace edittest;

namespace {

// Runs the ping dialog once against the real loopback address and otherwise against a scripted
// socket, which the dialog gets through the openSocket setting. The script decides what each
// receive gives back, while the messages sent, the number of receives and the closing are kept in
// static members that outlive the socket. Set-up clears these and tear-down restores the dialog's
// settings, so no test sees the leftovers of another. Results are read from the dialog's text
// lines, so a test has to pump messages while it waits for them.
constexpr std::uint16_t kTemplateLines = 10076;

// A socket that records what is sent and answers each receive from its script: a datagram, a
// time-out, or a wait until it is closed.
class ScriptedSocket : public platform::net::IcmpSocket {
public:
  // bytes and source are used by a Datagram only.
  struct Answer {
    enum Kind { Datagram, TimeOut, Block } kind;
    std::string bytes;
    std::uint32_t source = 0;
  };
  explicit ScriptedSocket(std::deque<Answer> script) : m_script(std::move(script)) {}

  bool SetReceiveTimeout(int) override { return true; }
  bool SetSendTimeout(int) override { return true; }
  int SendTo(const void* message, int length, std::uint32_t) override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    sent.emplace_back(static_cast<const char*>(message), static_cast<std::size_t>(length));
    return length;
  }
  int ReceiveFrom(void* buffer, int length, std::uint32_t& source) override
  {
    std::unique_lock<std::mutex> hold(m_lock);
    // Counted before the answer is given, so a count of 4 says that the fourth receive has begun,
    // not that its result is on the screen.
    ++receives;
    // A used-up script answers like a closed socket, so one receive too many ends with an error
    // and does not hang.
    if (m_script.empty() || m_closed) {
      WSASetLastError(WSAEINTR);
      return SOCKET_ERROR;
    }
    Answer a = m_script.front();
    m_script.pop_front();
    if (a.kind == Answer::TimeOut) {
      WSASetLastError(WSAETIMEDOUT);
      return SOCKET_ERROR;
    }
    if (a.kind == Answer::Block) {
      // The wait lets go of the lock, without which Close could never get in to set the flag.
      m_changed.wait(hold, [this] { return m_closed; });
      WSASetLastError(WSAEINTR);
      return SOCKET_ERROR;
    }
    // A datagram longer than the buffer is cut to the buffer's length.
    const int n = std::min(length, static_cast<int>(a.bytes.size()));
    std::memcpy(buffer, a.bytes.data(), static_cast<std::size_t>(n));
    source = a.source;
    return n;
  }
  void Close() override
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Set under the lock, so that a receive cannot miss the wake-up between its check and its
    // wait. The static flag beside it is the copy the test reads later.
    m_closed = true;
    closed = true;
    m_changed.notify_all();
  }

  // Shared with the test, which keeps the socket's results after the dialog has deleted it.
  static inline std::vector<std::string> sent;
  // Atomic because a test reads it while receives are still going on; the plain vector above is
  // read only after the dialog's window is destroyed.
  static inline std::atomic<int> receives{0};
  static inline std::atomic<bool> closed{false};

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<Answer> m_script;
  bool m_closed = false;
};

// An IPv4 header of `words` 32-bit words and an echo reply with `id`, sent `ageMs` ago.
std::string Reply(std::uint16_t id, int words = 5, std::size_t total = 64, std::uint8_t type = 0)
{
  std::string d(total, '\x45');
  std::memset(d.data(), 0, 20);
  // The high half is the IP version, the low half the header's length in words: 5 gives 0x45 and
  // the ICMP part starts at byte 20, 15 gives 0x4F and byte 60.
  d[0] = static_cast<char>(0x40 | words);
  const std::size_t icmp = static_cast<std::size_t>(words) * 4;
  // 8 bytes of ICMP header and 4 of time stamp must fit. With 15 words and 28 bytes in total, 60 +
  // 12 is too much, so nothing is written past the end.
  if (icmp + 12 <= total) {
    d[icmp] = static_cast<char>(type);
    d[icmp + 1] = 0;
    std::memcpy(&d[icmp + 4], &id, 2);
    const DWORD now = ::GetTickCount();
    std::memcpy(&d[icmp + 8], &now, 4);
  }
  return d;
}

std::uint16_t OwnId()
{
  // The identifier field of an echo message has 16 bits, so only the low half of the process id is
  // used: 70000 becomes 4464.
  return static_cast<std::uint16_t>(::GetCurrentProcessId() & 0xFFFF);
}

class PingDialog : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    // Saved before anything is changed, since the settings are shared by all ping dialogs.
    m_saved = CPingDialog::Settings();
    CPingDialog::Settings().pauseMs = 0;
    ScriptedSocket::sent.clear();
    ScriptedSocket::receives = 0;
    ScriptedSocket::closed = false;
  }
  void TearDown() override
  {
    m_script.Stop();
    CPingDialog::Settings() = m_saved;
    DialogFixture::TearDown();
  }
  void UseScript(std::deque<ScriptedSocket::Answer> script)
  {
    // The script is captured by value, so each socket that is opened starts with a full copy.
    CPingDialog::Settings().openSocket = [script](std::uint16_t) {
      return std::make_unique<ScriptedSocket>(script);
    };
  }
  // Pumps the dialog's messages until `condition` holds.
  template <class C> bool PumpUntil(C condition)
  {
    return testsupport::WaitFor(
        [&] {
          dlgtest::Pump();
          return condition();
        },
        std::chrono::seconds(20), std::chrono::milliseconds(2));
  }
  // Line n is the control 10076 + n, so the fourth line, n = 3, is 10079.
  static std::wstring Line(const CPingDialog& dlg, int n) { return Text(Item(dlg.m_hWnd, kTemplateLines + n)); }

  PingSettings m_saved;
  ModalScript m_script;
};

} // namespace

TEST_F(PingDialog, LoopbackAnswersFourTimes)
{
  if (!platform::net::OpenIcmpSocket(OwnId()))
    GTEST_SKIP() << "this process may open no ICMP socket (no raw-socket right, and its group is outside "
                    "net.ipv4.ping_group_range)";
  CPingDialog dlg("127.0.0.1");
  ASSERT_TRUE(dlg.Create());
  // The lines fill in order, so text in the last of the four means that the test has run through.
  EXPECT_TRUE(PumpUntil([&] { return !Line(dlg, 3).empty(); }));
  dlgtest::Pump();
  EXPECT_EQ(Text(Item(dlg.m_hWnd, 10071)), L"127.0.0.1");
  EXPECT_EQ(Text(dlg.m_hWnd), L"Ping Test");
  const std::wregex reply(L"Reply from 127\\.0\\.0\\.1: b=64  t=[0-9]+ms");
  for (int n = 0; n < CPingDialog::kRequests; ++n)
    EXPECT_TRUE(std::regex_match(Line(dlg, n), reply)) << n << ": " << std::string(CStringA(Line(dlg, n).c_str()));
  dlg.DestroyWindow();
}

TEST_F(PingDialog, TimeOutsAndRepliesForOthersAreShownOrIgnored)
{
  using A = ScriptedSocket::Answer;
  const std::uint32_t sender = 0x0A010203;
  const std::string truncated = Reply(OwnId(), 15, 28); // the header claims more than came
  testsupport::LeaveFuzzSeed("pemrin-ping", "reply", Reply(OwnId()));
  testsupport::LeaveFuzzSeed("pemrin-ping", "truncated", truncated);
  // One answer for each of the four requests. The XOR changes the id whatever its value, so the
  // second reply is certain to belong to someone else.
  UseScript({A{A::TimeOut, "", 0}, A{A::Datagram, Reply(OwnId() ^ 0x5555), sender},
             A{A::Datagram, Reply(OwnId()), sender}, A{A::Datagram, truncated, sender}});
  CPingDialog dlg("10.1.2.3");
  ASSERT_TRUE(dlg.Create());
  // The fourth reply leaves no text to wait for, so the wait asks for its receive and for the
  // third line; the pump that follows gives a wrong fourth line the chance to appear.
  EXPECT_TRUE(PumpUntil([&] { return ScriptedSocket::receives == 4 && !Line(dlg, 2).empty(); }));
  dlgtest::Pump();
  EXPECT_EQ(Line(dlg, 0), L"Request timed out");
  EXPECT_EQ(Line(dlg, 1), L"") << "a reply to another program's request";
  EXPECT_TRUE(std::regex_match(Line(dlg, 2), std::wregex(L"Reply from 10\\.1\\.2\\.3: b=64  t=[0-9]+ms")));
  EXPECT_EQ(Line(dlg, 3), L"") << "a datagram shorter than its header";
  dlg.DestroyWindow();
  EXPECT_TRUE(ScriptedSocket::closed);
  ASSERT_EQ(ScriptedSocket::sent.size(), 4u);
  for (std::size_t n = 0; n < 4; ++n) {
    const std::string& m = ScriptedSocket::sent[n];
    // 44 is 8 bytes of ICMP header, 4 of time stamp and 32 letters E; the first byte, 8, is the
    // type of an echo request.
    ASSERT_EQ(m.size(), 44u);
    EXPECT_EQ(m[0], 8);
    std::uint16_t id, sequence;
    std::memcpy(&id, &m[4], 2);
    std::memcpy(&sequence, &m[6], 2);
    EXPECT_EQ(id, OwnId());
    EXPECT_EQ(sequence, n);
    EXPECT_EQ(m.substr(12), std::string(32, 'E'));
    EXPECT_EQ(CPingDialog::checksum(reinterpret_cast<const std::uint16_t*>(m.data()), 44), 0)
        << "a message with its checksum sums to zero";
  }
}

TEST_F(PingDialog, CancelInTheMiddleClosesAtOnce)
{
  using A = ScriptedSocket::Answer;
  // This receive returns only when the socket is closed, so Cancel has to close it to get the
  // dialog's test to end.
  UseScript({A{A::Block, "", 0}});
  CPingDialog::Settings().pauseMs = 60000;
  CPingDialog dlg("10.1.2.3");
  const auto start = std::chrono::steady_clock::now();
  m_script.Run({[&] { Press(Item(dlg.m_hWnd, 10040)); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(m_script.GaveUp());
  // Far below the pause of 60 seconds, so a Cancel that waited for the pause would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(ScriptedSocket::closed);
}

TEST(PingChecksum, FoldsCarriesAndTheOddByte)
{
  const unsigned char even[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  // 0x0100 + 0x03f2 + 0xf5f4 + 0xf7f6 = 0x1f2dc -> 0xf2dd -> complement 0x0d22
  EXPECT_EQ(CPingDialog::checksum(reinterpret_cast<const std::uint16_t*>(even), 8), 0x0d22);
  // The length is in bytes, and the last byte counts as the low half of a word: 0x0001 + 0x0002 =
  // 0x0003, whose complement is 0xfffc. The array ends there, so no fourth byte may be read.
  const unsigned char odd[] = {0x01, 0x00, 0x02};
  EXPECT_EQ(CPingDialog::checksum(reinterpret_cast<const std::uint16_t*>(odd), 3), static_cast<std::uint16_t>(~0x0003));
}
