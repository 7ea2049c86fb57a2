#include "platform/net/Serial.h"

#include "platform/base/File.h"
#include "platform/base/WinError.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testsupport::LineSettings;
using testsupport::PtyLine;
using testsupport::PtyPeer;
using testsupport::ScopedComName;
using namespace std::chrono_literals;

namespace {

constexpr auto kPatience = 10s;
// A read time-out no test waits for: a read given it ends early or the test fails.
constexpr DWORD kLongTimeout = 600000;
using FarEnd = platform::SerialLineSeam::FarEnd;

HANDLE OpenCom(const wchar_t* name)
{
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// A port on COM12, the slave of a fresh pseudo-terminal line.
class SerialTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    port_ = OpenCom(L"\\\\.\\COM12");
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << GetLastError();
  }
  void TearDown() override
  {
    if (port_ != INVALID_HANDLE_VALUE)
      CloseHandle(port_);
  }

  void SetTimeouts(DWORD interval, DWORD multiplier, DWORD constant)
  {
    COMMTIMEOUTS t{interval, multiplier, constant, 0, 0};
    ASSERT_TRUE(SetCommTimeouts(port_, &t));
  }
  DWORD InQueue()
  {
    COMSTAT stat{};
    DWORD errors = 1;
    EXPECT_TRUE(ClearCommError(port_, &errors, &stat));
    EXPECT_EQ(errors, 0u);
    return stat.cbInQue;
  }
  // Bytes a ReadFile of `size` returns, and whether it succeeded.
  std::string Read(DWORD size, BOOL expect = TRUE) { return ReadFrom(port_, size, expect); }
  static std::string ReadFrom(HANDLE port, DWORD size, BOOL expect = TRUE)
  {
    std::string bytes(size, '\0');
    DWORD done = 0;
    EXPECT_EQ(ReadFile(port, bytes.data(), size, &done, nullptr), expect) << GetLastError();
    bytes.resize(done);
    return bytes;
  }
  // Runs a read of `size` on another thread; if it has not ended within the test's patience the
  // port is closed, so a read that ignores its time-outs fails the test instead of hanging it.
  std::string ReadOnThread(DWORD size, const std::function<void()>& meanwhile = {})
  {
    std::atomic<bool> done{false};
    std::string bytes;
    std::thread reader([&, port = port_] {
      bytes = ReadFrom(port, size);
      done = true;
    });
    if (meanwhile)
      meanwhile();
    const bool ended = testsupport::WaitForQuickly([&] { return done.load(); }, kPatience);
    if (!ended) {
      CloseHandle(port_);
      port_ = INVALID_HANDLE_VALUE;
    }
    reader.join();
    EXPECT_TRUE(ended) << "the read did not end by its time-outs";
    return bytes;
  }

  // Opens the port again under `seam` in place of the line's own.
  void ReopenUnder(std::shared_ptr<platform::SerialLineSeam> seam)
  {
    CloseHandle(port_);
    platform::SetSerialLineSeam(line_.SlavePath(), std::move(seam));
    port_ = OpenCom(L"COM12");
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << GetLastError();
  }
  // The time a read of `size` on another thread takes.
  std::chrono::steady_clock::duration TimedRead(DWORD size, std::string& bytes)
  {
    const auto start = std::chrono::steady_clock::now();
    bytes = ReadOnThread(size);
    return std::chrono::steady_clock::now() - start;
  }

  PtyLine line_;
  ScopedComName com12_{12, line_.SlavePath()};
  HANDLE port_ = INVALID_HANDLE_VALUE;
};

// Records the port's traffic; answers Busy for the first `busyAsks` questions, then `then`.
class ScriptedSeam : public platform::SerialLineSeam {
public:
  void SetRts(bool) override {}
  void SetDtr(bool) override {}
  DWORD ModemStatus() override { return 0; }
  void LineSet(DWORD, BYTE, BYTE, BYTE) override {}
  void Sending(DWORD bytes) override { Note("sending " + std::to_string(bytes)); }
  void Unsent(DWORD bytes) override { Note("unsent " + std::to_string(bytes)); }
  void Taken(DWORD bytes) override { Note("taken " + std::to_string(bytes)); }
  void InputPurged() override { Note("purged"); }
  void PurgingOutput() override { Note("purging output"); }
  FarEnd Silence() override
  {
    const int ask = asks.fetch_add(1);
    return ask < busyAsks.load() ? FarEnd::Busy : then.load();
  }

  std::vector<std::string> Traffic()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return traffic_;
  }

  std::atomic<int> busyAsks{0};
  std::atomic<FarEnd> then{FarEnd::Silent};
  std::atomic<int> asks{0};

private:
  void Note(const std::string& what)
  {
    std::lock_guard<std::mutex> hold(lock_);
    traffic_.push_back(what);
  }
  std::mutex lock_;
  std::vector<std::string> traffic_;
};

DCB Dcb(DWORD rate, BYTE bits, BYTE parity, BYTE stops)
{
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  dcb.BaudRate = rate;
  dcb.fBinary = 1;
  dcb.ByteSize = bits;
  dcb.Parity = parity;
  dcb.StopBits = stops;
  return dcb;
}

} // namespace

TEST(SerialNames, ComNamesMapToDevicesBySetting)
{
  ScopedComName com12(12, "/dev/pts/77");
  ::unsetenv("VELMORA_COM3");
  const struct {
    const wchar_t* name;
    const char* path;
  } cases[] = {
      {L"COM3", "/dev/ttyS2"},
      {L"com1", "/dev/ttyS0"},
      {L"\\\\.\\COM12", "/dev/pts/77"},
      {L"COM12", "/dev/pts/77"},
      {L"COM12:", "/dev/pts/77"},
      {L"com3:", "/dev/ttyS2"},
      {L"\\\\.\\COM255", "/dev/ttyS254"},
      {L"COM0", ""},
      {L"COM", ""},
      {L"COMX", ""},
      {L"COM256", ""},
      {L"COM03", ""},
      {L"C:\\COM3", ""},
      {L"COM3::", ""},
      {L":", ""},
      {L"\\\\.\\COM3:", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::ComDevicePath(c.name), c.path) << std::wstring(c.name).size();
}

TEST(SerialNames, MissingPortGivesFileNotFoundAndOnlyTerminalsArePorts)
{
  const auto dir = std::filesystem::temp_directory_path() / ("serial_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string plain = (dir / "plain").string();
  ASSERT_TRUE(CloseHandle(CreateFileA(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr)));
  for (const std::string& path : {(dir / "missing").string(), fifo, plain}) {
    ScopedComName com13(13, path);
    SetLastError(0);
    EXPECT_EQ(OpenCom(L"COM13"), INVALID_HANDLE_VALUE) << path;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << path;
  }
  std::filesystem::remove_all(dir);
}

TEST_F(SerialTest, HeldPortGivesAccessDeniedUntilClosed)
{
  SetLastError(0);
  EXPECT_EQ(OpenCom(L"COM12"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ASSERT_TRUE(CloseHandle(port_));
  port_ = OpenCom(L"com12");
  EXPECT_NE(port_, INVALID_HANDLE_VALUE) << GetLastError();
}

TEST_F(SerialTest, PeerReadsEachSettingOfAListCycledOnOnePort)
{
  const DCB settings[] = {
      Dcb(14400, 8, NOPARITY, ONESTOPBIT),     Dcb(256000, 7, EVENPARITY, ONESTOPBIT),
      Dcb(9600, 8, ODDPARITY, TWOSTOPBITS),    Dcb(110, 5, MARKPARITY, ONE5STOPBITS),
      Dcb(57600, 6, SPACEPARITY, TWOSTOPBITS), Dcb(128000, 7, ODDPARITY, ONESTOPBIT),
      Dcb(56000, 8, EVENPARITY, TWOSTOPBITS),  Dcb(38400, 8, NOPARITY, ONESTOPBIT),
  };
  for (DCB dcb : settings) {
    ASSERT_TRUE(SetCommState(port_, &dcb)) << dcb.BaudRate;
    const LineSettings expected{dcb.BaudRate, dcb.ByteSize, dcb.Parity, dcb.StopBits};
    EXPECT_EQ(line_.Line(), expected) << dcb.BaudRate;
    DCB back{};
    ASSERT_TRUE(GetCommState(port_, &back));
    EXPECT_EQ(LineSettings({back.BaudRate, back.ByteSize, back.Parity, back.StopBits}), expected);
  }
}

TEST_F(SerialTest, EveryWindowsRateReachesTheLineExactly)
{
  for (DWORD rate : {CBR_110, CBR_300, CBR_600, CBR_1200, CBR_2400, CBR_4800, CBR_9600, CBR_14400, CBR_19200,
                     CBR_38400, CBR_56000, CBR_57600, CBR_115200, CBR_128000, CBR_256000}) {
    DCB dcb = Dcb(rate, 8, NOPARITY, ONESTOPBIT);
    ASSERT_TRUE(SetCommState(port_, &dcb)) << rate;
    EXPECT_EQ(line_.Line().baudRate, rate);
  }
}

TEST_F(SerialTest, InvalidFramingIsRefusedAndLeavesTheLine)
{
  DCB good = Dcb(19200, 8, NOPARITY, ONESTOPBIT);
  ASSERT_TRUE(SetCommState(port_, &good));
  for (DCB bad :
       {Dcb(0, 8, NOPARITY, ONESTOPBIT), Dcb(9600, 9, NOPARITY, ONESTOPBIT),
        Dcb(9600, 4, NOPARITY, ONESTOPBIT), Dcb(9600, 8, 5, ONESTOPBIT), Dcb(9600, 8, NOPARITY, ONE5STOPBITS),
        Dcb(9600, 5, NOPARITY, TWOSTOPBITS), Dcb(9600, 8, NOPARITY, 3)}) {
    SetLastError(0);
    EXPECT_FALSE(SetCommState(port_, &bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(line_.Line().baudRate, 19200u);
  }
}

TEST_F(SerialTest, PeerAnswersOnlyAtItsRate)
{
  PtyPeer peer(line_, {38400, 8, NOPARITY, ONESTOPBIT}, [](std::string& heard) {
    const auto end = heard.find('\r');
    if (end == std::string::npos)
      return std::string();
    heard.erase(0, end + 1);
    return std::string("RE00");
  });
  SetTimeouts(0, 0, 5000);
  DCB slow = Dcb(9600, 8, NOPARITY, ONESTOPBIT);
  ASSERT_TRUE(SetCommState(port_, &slow));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(port_, "?\r", 2, &written, nullptr));
  EXPECT_EQ(written, 2u);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return peer.Noise() == 2; }, kPatience));
  EXPECT_EQ(InQueue(), 0u);

  DCB right = Dcb(38400, 8, NOPARITY, ONESTOPBIT);
  ASSERT_TRUE(SetCommState(port_, &right));
  ASSERT_TRUE(WriteFile(port_, "?\r", 2, &written, nullptr));
  EXPECT_EQ(Read(4), "RE00");
}

TEST_F(SerialTest, BytesPassBothWaysAsACharacterDevice)
{
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(port_, "hello\n\r", 7, &written, nullptr));
  EXPECT_EQ(written, 7u);
  EXPECT_TRUE(FlushFileBuffers(port_));
  EXPECT_EQ(line_.Read(7, kPatience), "hello\n\r"); // raw: no line-end translation
  line_.Write(std::string("\x11\x13\r\n\0x", 6));
  EXPECT_EQ(ReadOnThread(6), std::string("\x11\x13\r\n\0x", 6));
  EXPECT_EQ(GetFileType(port_), FILE_TYPE_CHAR);
  EXPECT_TRUE(SetupComm(port_, 4096, 4096));
}

TEST_F(SerialTest, ReadTimeoutsFollowCommTimeouts)
{
  // Interval MAXDWORD with no totals: what is queued, at once, even nothing.
  SetTimeouts(MAXDWORD, 0, 0);
  EXPECT_EQ(Read(10), "");
  line_.Write("abc");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 3; }, kPatience));
  EXPECT_EQ(Read(10), "abc");

  // A total time-out ends a short read with the bytes that came (4 bytes x 1 ms + 1 ms).
  SetTimeouts(0, 1, 1);
  line_.Write("de");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 2; }, kPatience));
  std::string bytes;
  EXPECT_GE(TimedRead(4, bytes), 5ms);
  EXPECT_EQ(bytes, "de");

  // An interval time-out alone ends the read once the bytes stop.
  SetTimeouts(2, 0, 0);
  line_.Write("fg");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 2; }, kPatience));
  EXPECT_GE(TimedRead(10, bytes), 2ms);
  EXPECT_EQ(bytes, "fg");

  // MAXDWORD interval and multiplier: the first bytes end the read, however long the constant.
  SetTimeouts(MAXDWORD, MAXDWORD, 600000);
  line_.Write("hi");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 2; }, kPatience));
  EXPECT_EQ(ReadOnThread(10), "hi");

  // No time-outs: the read waits for every byte asked for.
  SetTimeouts(0, 0, 0);
  EXPECT_EQ(ReadOnThread(5,
                         [&] {
                           line_.Write("12");
                           line_.Write("345");
                         }),
            "12345");
}

TEST_F(SerialTest, PurgeDropsQueuedInput)
{
  line_.Write("stale");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 5; }, kPatience));
  EXPECT_TRUE(PurgeComm(port_, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR));
  EXPECT_EQ(InQueue(), 0u);
  SetTimeouts(MAXDWORD, 0, 0);
  EXPECT_EQ(Read(10), "");
  line_.Write("new");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 3; }, kPatience));
  EXPECT_EQ(Read(10), "new");
  SetLastError(0);
  EXPECT_FALSE(PurgeComm(port_, 0x10));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SerialTest, ModemLinesGoThroughTheLineSeam)
{
  EXPECT_TRUE(EscapeCommFunction(port_, SETRTS));
  EXPECT_TRUE(line_.Rts());
  EXPECT_TRUE(EscapeCommFunction(port_, CLRRTS));
  EXPECT_FALSE(line_.Rts());
  DCB dcb = Dcb(9600, 8, NOPARITY, ONESTOPBIT);
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  ASSERT_TRUE(SetCommState(port_, &dcb));
  EXPECT_TRUE(line_.Dtr());
  EXPECT_TRUE(EscapeCommFunction(port_, CLRDTR));
  EXPECT_FALSE(line_.Dtr());

  DWORD status = 0;
  ASSERT_TRUE(GetCommModemStatus(port_, &status));
  EXPECT_EQ(status, MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON);
  line_.SetModemStatus(MS_RING_ON);
  ASSERT_TRUE(GetCommModemStatus(port_, &status));
  EXPECT_EQ(status, MS_RING_ON);

  EXPECT_TRUE(SetCommBreak(port_));
  EXPECT_TRUE(ClearCommBreak(port_));
  EXPECT_TRUE(EscapeCommFunction(port_, SETBREAK));
  EXPECT_TRUE(EscapeCommFunction(port_, CLRBREAK));
  SetLastError(0);
  EXPECT_FALSE(EscapeCommFunction(port_, 99));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(SerialTest, CloseEndsAReadInProgressOnAnotherThread)
{
  std::atomic<bool> done{false};
  DWORD got = 0;
  BOOL ok = TRUE;
  DWORD error = 0;
  std::string bytes(4, '\0');
  // The reader takes the byte queued before it starts and then waits for the rest: the queue
  // empties once it is inside the read.
  line_.Write("x");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 1; }, kPatience));
  std::thread reader([&, port = port_] {
    ok = ReadFile(port, bytes.data(), 4, &got, nullptr);
    error = GetLastError();
    done = true;
  });
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 0; }, kPatience));
  EXPECT_TRUE(CloseHandle(port_));
  port_ = INVALID_HANDLE_VALUE;
  EXPECT_TRUE(testsupport::WaitForQuickly([&] { return done.load(); }, kPatience));
  reader.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_EQ(bytes[0], 'x');
  // The device is free again at once.
  port_ = OpenCom(L"COM12");
  EXPECT_NE(port_, INVALID_HANDLE_VALUE) << GetLastError();
}

// Keeps the calling thread, and the threads that join it, on the processor it runs on, and puts
// back the processors it had when it ends.
class OneProcessor {
public:
  OneProcessor() : cpu_(sched_getcpu())
  {
    sched_getaffinity(0, sizeof before_, &before_);
    Join();
  }
  ~OneProcessor() { sched_setaffinity(0, sizeof before_, &before_); }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;
  // Moves the calling thread there too.
  void Join() const
  {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu_, &one);
    sched_setaffinity(0, sizeof one, &one);
  }

private:
  const int cpu_;
  cpu_set_t before_{};
};

// A read waiting on another thread holds the open device inside its wait: the close waits until
// the read has left it, so the port opens again straight after the close. The reading thread
// shares one processor with the closing one at idle priority, so it runs again only once the
// closing thread waits: a close that did not wait would leave the device held at the open.
TEST_F(SerialTest, ThePortOpensAgainRightAfterACloseThatEndsAWaitingRead)
{
  const OneProcessor processor;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    SetTimeouts(0, 0, 60000);
    line_.Write("x");
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 1; }, kPatience));
    std::atomic<bool> done{false};
    std::thread reader([&, port = port_] {
      processor.Join();
      const sched_param idle{};
      pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
      std::string bytes(4, '\0');
      DWORD got = 0;
      (void)ReadFile(port, bytes.data(), 4, &got, nullptr);
      done = true;
    });
    EXPECT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 0; }, kPatience));
    EXPECT_TRUE(CloseHandle(port_));
    port_ = OpenCom(L"COM12");
    const DWORD error = GetLastError();
    EXPECT_TRUE(testsupport::WaitForQuickly([&] { return done.load(); }, kPatience));
    reader.join();
    ASSERT_NE(port_, INVALID_HANDLE_VALUE) << error;
  }
}

TEST_F(SerialTest, TransfersAfterHangUpFailWithoutASignal)
{
  line_.CloseMaster();
  DWORD written = 7;
  SetLastError(0);
  EXPECT_FALSE(WriteFile(port_, "lost", 4, &written, nullptr));
  EXPECT_NE(GetLastError(), 0u);
  SetTimeouts(0, 0, 0);
  Read(4, FALSE);
}

// The line's clock: what the port tells its seam of its traffic, and how a read waiting for
// bytes follows what the seam says of the far end.
TEST_F(SerialTest, ThePortTellsItsSeamWhatItSendsTakesAndPurges)
{
  auto seam = std::make_shared<ScriptedSeam>();
  ReopenUnder(seam);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(port_, "hello", 5, &written, nullptr));
  EXPECT_EQ(line_.Read(5, kPatience), "hello");
  line_.Write("abc");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 3; }, kPatience));
  SetTimeouts(MAXDWORD, 0, 0);
  std::string bytes(8, '\0');
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(port_, bytes.data(), 8, &got, nullptr));
  EXPECT_EQ(got, 3u);
  ASSERT_TRUE(PurgeComm(port_, PURGE_TXCLEAR));
  ASSERT_TRUE(PurgeComm(port_, PURGE_RXCLEAR));
  ASSERT_TRUE(PurgeComm(port_, PURGE_TXCLEAR | PURGE_RXCLEAR));
  EXPECT_EQ(seam->Traffic(), (std::vector<std::string>{"sending 5", "taken 3", "purging output", "purged",
                                                        "purging output", "purged"}));
  // An at-once read never waits, so never asks.
  EXPECT_EQ(seam->asks.load(), 0);
}

// The test line's device hears what the port sent before an output purge drops it from the
// line, so a caller's purge after its writes needs no pause for the device to read them: the
// device here starts reading only once the purge has begun.
TEST_F(SerialTest, AnOutputPurgeWaitsUntilAListeningDeviceHasHeardWhatWasSent)
{
  PtyLine::Listening listening(line_);
  const std::string sent = "@ROF\r\n@BCL\r\n";
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(port_, sent.data(), DWORD(sent.size()), &written, nullptr));
  std::string heard;
  std::thread device([&] {
    if (!testsupport::WaitForQuickly([&] { return line_.OutputPurges() == 1; }, kPatience))
      return;
    char buffer[64];
    pollfd fd{line_.Master(), POLLIN, 0};
    while (heard.size() < sent.size() && ::poll(&fd, 1, int(kPatience / 1ms)) > 0) {
      const long n = line_.Hear(buffer, sizeof buffer);
      if (n <= 0)
        break;
      heard.append(buffer, size_t(n));
      line_.Answered();
    }
  });
  EXPECT_TRUE(PurgeComm(port_, PURGE_TXCLEAR | PURGE_RXCLEAR));
  device.join();
  EXPECT_EQ(heard, sent);
}

TEST_F(SerialTest, AReadWithATimeOutEndsOnceTheFarEndIsSilent)
{
  struct Case {
    const char* name;
    DWORD interval, multiplier, constant;
    int busyAsks;
  } cases[] = {
      {"total time-out, silent at once", 0, 0, kLongTimeout, 0},
      {"total time-out, busy for a while", 0, 10, kLongTimeout, 5},
      {"first-byte read", MAXDWORD, MAXDWORD, kLongTimeout, 3},
  };
  auto seam = std::make_shared<ScriptedSeam>();
  ReopenUnder(seam);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam->asks = 0;
    seam->busyAsks = c.busyAsks;
    SetTimeouts(c.interval, c.multiplier, c.constant);
    EXPECT_EQ(ReadOnThread(16), "");
    // Busy asks again each millisecond, then one silent ask ends the read.
    EXPECT_EQ(seam->asks.load(), c.busyAsks + 1);
  }
}

// The quiet pause keeps a read loop on a silent line from spinning; a read that already took
// bytes makes progress, so it ends as soon as the line is silent, with its bytes. Each read here
// finds its bytes queued: one not slowed by the machine ends well inside the pause.
TEST_F(SerialTest, AReadHoldingBytesEndsAtOnceOnASilentLine)
{
  auto seam = std::make_shared<ScriptedSeam>();
  ReopenUnder(seam);
  for (const auto& timeOuts :
       {std::array<DWORD, 3>{0, 10, kLongTimeout}, std::array<DWORD, 3>{5, 0, kLongTimeout}}) {
    SCOPED_TRACE(timeOuts[0] ? "interval time-out" : "total time-out");
    SetTimeouts(timeOuts[0], timeOuts[1], timeOuts[2]);
    auto quickest = std::chrono::steady_clock::duration::max();
    for (int round = 0; round < 20; ++round) {
      line_.Write("reply");
      ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 5; }, kPatience, 1ms));
      char bytes[16] = {};
      DWORD got = 0;
      const auto start = std::chrono::steady_clock::now();
      ASSERT_TRUE(ReadFile(port_, bytes, sizeof bytes, &got, nullptr));
      quickest = std::min(quickest, std::chrono::steady_clock::now() - start);
      ASSERT_EQ(std::string(bytes, got), "reply");
    }
    EXPECT_LT(quickest, std::chrono::milliseconds(platform::kSerialQuietPauseMs));
  }
}

TEST_F(SerialTest, BytesThatComeWhileTheFarEndIsBusyAreRead)
{
  auto seam = std::make_shared<ScriptedSeam>();
  seam->busyAsks = 1 << 30;
  ReopenUnder(seam);
  SetTimeouts(5, 0, kLongTimeout);
  // The interval after the bytes is waited through the seam too: busy, so the read ends by its
  // interval time-out.
  EXPECT_EQ(ReadOnThread(16,
                         [&] {
                           ASSERT_TRUE(
                               testsupport::WaitForQuickly([&] { return seam->asks.load() > 0; }, kPatience));
                           line_.Write("late");
                         }),
            "late");
}

TEST_F(SerialTest, AnUnknownFarEndWaitsTheTimeOutOutAndAnEndlessReadAllItsBytes)
{
  auto seam = std::make_shared<ScriptedSeam>();
  seam->then = FarEnd::Unknown;
  ReopenUnder(seam);
  SetTimeouts(0, 0, 4);
  std::string bytes;
  EXPECT_GE(TimedRead(16, bytes), 4ms);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(seam->asks.load(), 1);

  // Silent or not, a read without time-outs waits for every byte it asked for.
  seam->then = FarEnd::Silent;
  seam->asks = 0;
  SetTimeouts(0, 0, 0);
  EXPECT_EQ(ReadOnThread(5, [&] { line_.Write("12345"); }), "12345");
  EXPECT_EQ(seam->asks.load(), 0);
}

// The pseudo-terminal line as the seam: silent once its listening device has answered, unknown
// while nobody listens.
TEST_F(SerialTest, APseudoTerminalLineIsSilentOnceItsDeviceHasAnswered)
{
  testsupport::PtyPeer echo(line_, testsupport::LineSettings{9600, 8, NOPARITY, ONESTOPBIT},
                            [](std::string& heard) {
                              std::string reply = heard == "ping" ? "pong" : "";
                              heard.clear();
                              return reply;
                            });
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  ASSERT_TRUE(GetCommState(port_, &dcb));
  dcb.BaudRate = 9600;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  ASSERT_TRUE(SetCommState(port_, &dcb));
  SetTimeouts(0, 0, kLongTimeout);
  for (const char* command : {"ping", "unknown", "ping"}) {
    SCOPED_TRACE(command);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(port_, command, static_cast<DWORD>(strlen(command)), &written, nullptr));
    EXPECT_EQ(ReadOnThread(16), std::string(command) == "ping" ? "pong" : "");
  }
}

TEST_F(SerialTest, APseudoTerminalLineWithoutADeviceWaitsTheTimeOutOut)
{
  SetTimeouts(0, 0, 4);
  std::string bytes;
  EXPECT_GE(TimedRead(16, bytes), 4ms);
  EXPECT_EQ(bytes, "");
  // After a purge of bytes the device wrote, the count still matches what is queued.
  line_.Write("stale");
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return InQueue() == 5; }, kPatience));
  ASSERT_TRUE(PurgeComm(port_, PURGE_RXCLEAR));
  testsupport::PtyPeer quiet(line_, testsupport::LineSettings{}, [](std::string& heard) {
    heard.clear();
    return std::string();
  });
  SetTimeouts(0, 0, kLongTimeout);
  EXPECT_EQ(ReadOnThread(16), "");
}

TEST(SerialHandles, CommCallsRefuseOtherHandles)
{
  HANDLE event = CreateFileW(L"COM1x", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(event, INVALID_HANDLE_VALUE);
  DCB dcb{};
  SetLastError(0);
  EXPECT_FALSE(GetCommState(nullptr, &dcb));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
