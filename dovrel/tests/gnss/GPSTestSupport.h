// What the receiver driver's tests share: a driver that exposes its state to the test, a machine
// file holding one receiver record, and a rig that connects a driver to the receiver simulator
// over loopback TCP or a pseudo-terminal and waits for it to be configured.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSObserver.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/tests/support/CommsTestSupport.h"
#include "dovrel/tests/support/ReceiverSimulator.h"
#include "pemrin/XMLMachineFile.h"
#include "testsupport/FuzzSeeds.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gnsstest {

using namespace std::chrono_literals;
// How long a wait on a condition may take before the test fails: long enough for a connect
// sequence on a loaded two-core machine; a condition that holds ends the wait at once.
inline constexpr auto kPatience = 30s;

// The stream fuzz target's form of one message: the link state, the identifier's index, the
// length in two bytes, the checksum flags and the body.
inline void LeaveStreamSeed(const std::string& message)
{
  static int seeds = 0;
  if (message.size() < 5)
    return;
  const std::size_t length = std::stoul(message.substr(2, 3), nullptr, 16);
  std::string seed(1, '\2');
  seed += static_cast<char>(JGPSMessageIndex(message[0], message[1]));
  seed += static_cast<char>((length >> 4) & 0xFF);
  seed += static_cast<char>(length & 0x0F);
  seed += static_cast<char>(message.size() - 5 < length ? 3 : 1);
  seed += message.substr(5);
  testsupport::LeaveFuzzSeed("gpsstream", "message" + std::to_string(seeds++), seed);
}

// A driver whose protected state a test may set and read.
// Its transport takes the test's waits (FastLinkWaits) as it is made.
class TestGPS : public CGPS {
public:
  using CGPS::CGPS;
  // Its connect thread calls LogCommsEvent, which uses this class's members: the threads end
  // before they go.
  ~TestGPS() override
  {
    CloseComms();
    StopThreads();
  }

  void ForceState(CommsState state) { SetGPSCommsState(state); }
  void ForceFast(bool on) { m_bFastPositioning.store(on); }
  // Raises the cancel flag as the connecting dialog does (through its reference to the flag,
  // without the driver's Cancel).
  void RaiseCancelFlag() { m_bUserCancelled.store(true); }
  double MovementTolerance() const { return m_dPositionPrecision; }
  using CGPS::ConfigureGPS;
  using CGPS::OpenSensorComms;
  using CGPS::SetOstrevelMode;
  void LogCommsEvent(const CString& text) override
  {
    std::lock_guard lock(eventLock_);
    events_.push_back(text);
  }
  std::vector<CString> Events() const
  {
    std::lock_guard lock(eventLock_);
    return events_;
  }
  // Hands one framed message to the driver as the read thread would (and leaves it as a seed of
  // the stream's fuzz target).
  void Feed(const std::string& message)
  {
    LeaveStreamSeed(message);
    std::vector<std::uint8_t> buffer(message.begin(), message.end());
    buffer.push_back(0);
    const std::size_t length = message.size() >= 5 ? std::stoul(message.substr(2, 3), nullptr, 16) : 0;
    ParseJGPSData(buffer.data(), buffer.data() + message.size(), length);
  }

private:
  mutable std::mutex eventLock_;
  std::vector<CString> events_;
  // Set up after the driver's own construction, for every constructor it inherits.
  const bool linkWaitsShortened_ = (ShortenLinkWaits(Comms()), true);
};

// A driver whose connect thread is held at its start, before its open sequence, until the test
// lets it go (Release()).
struct HeldGPS : TestGPS {
  using TestGPS::TestGPS;
  // A test that ended before letting the connect go lets it go now, so the end is not a hang.
  ~HeldGPS() override
  {
    if (!released_)
      Release();
    StopThreads();
  }
  void Release()
  {
    released_ = true;
    gate.set_value();
  }
  bool OpenSensorComms(bool configure) override
  {
    opened.wait();
    return TestGPS::OpenSensorComms(configure);
  }
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();

private:
  bool released_ = false;
};

// Records the observer calls.
class RecordingObserver : public CGPSObserver {
public:
  void OnCommsProgress(int progress) override { progress_.fetch_add(progress == 0 ? 1000 : 1); }
  void OnCommsOpened() override { opened_.store(true); }
  void OnOpenAttemptFinished() override { attempts_.fetch_add(1); }
  void OnCommsCancelled() override { cancelled_.store(true); }
  void OnCommsError(UINT id, DWORD code) override
  {
    error_.store(id);
    code_.store(code);
    reported_.store(true);
  }
  bool ErrorReported() const { return reported_.load(); }
  DWORD ErrorCode() const { return code_.load(); }
  int Attempts() const { return attempts_.load(); }
  bool Opened() const { return opened_.load(); }
  UINT Error() const { return error_.load(); }
  int ProgressSteps() const { return progress_.load() % 1000; }

private:
  std::atomic<int> progress_{0};
  std::atomic<bool> opened_{false};
  std::atomic<int> attempts_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<UINT> error_{0};
  std::atomic<DWORD> code_{0};
  std::atomic<bool> reported_{false};
};

// A machine file holding the receiver record `gps` (and, when given, more records).
inline std::unique_ptr<CXMLMachineFile> MachineFileWith(const XMLGPS& gps)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  file->CreateHeader(XMLMachine{});
  file->CreateRecord(gps);
  return file;
}

// The waits of a test: short pauses so that failures take milliseconds. The simulators answer
// every command at once, so the answer time-outs (commands, configuration, the second receiver)
// are long: a loaded machine that delivers an answer late must not turn it into a missing one.
// A test whose peer leaves a command unanswered takes ShortAnswerWaits().
inline GPSWaits FastWaits()
{
  GPSWaits w;
  // Each read of the link (and of a purge) lasts a few milliseconds: closing the link waits for
  // the read in progress, and a clean link's purge costs one whole read.
  w.Read = 5;
  w.PipePurgeRead = 5;
  w.CommandTimeout = 10000;
  w.ConfigureTimeout = 10000;
  w.OpenRetryPause = 5;
  w.SendRetryPause = 1;
  w.StringPause = 1;
  w.ScriptLinePause = 1;
  w.ResetPause = 1;
  w.RatePause = 1;
  w.PausedIdle = 5;
  w.CloseJoin = 5000;
  w.SecondReceiverAnswer = 10000;
  w.SecondReceiverPause = 1;
  return w;
}

// FastWaits() for a test that runs into an answer time-out (a command its peer leaves unanswered,
// or one whose answer a close or a reconnect cuts off): the answer time-outs last milliseconds,
// so the time-out path runs at once.
inline GPSWaits ShortAnswerWaits()
{
  GPSWaits w = FastWaits();
  w.CommandTimeout = 150;
  w.ConfigureTimeout = 300;
  w.SecondReceiverAnswer = 150;
  return w;
}

// A loopback port that refuses connections: one the system handed out and took back.
inline std::uint16_t RefusingPort()
{
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// A receiver record reaching the simulator over loopback TCP.
inline XMLGPS TcpRecord(std::uint16_t port, const std::string& password)
{
  XMLGPS gps;
  gps.Name = L"Body";
  gps.Comms.ConnectionType = L"TCP";
  gps.Comms.IPAddress = inet_addr("127.0.0.1");
  gps.Comms.Port = port;
  gps.Comms.Password = CString(password.c_str());
  return gps;
}

// A receiver of kind `Receiver` (by default one whose connect is held at its start) on the record
// given (by default a loopback port that refuses), on the test clock and the test's waits,
// reporting to a recording observer.
template <class Receiver = HeldGPS> struct ReceiverRig {
  explicit ReceiverRig(const XMLGPS& record = TcpRecord(RefusingPort(), "x"))
      : file(MachineFileWith(record)), gps(L"Body", *file, nullptr)
  {
    gps.SetWaits(FastWaits());
    gps.SetClock(&clock);
    gps.SetObserver(&observer);
  }
  ~ReceiverRig() { gps.SetObserver(nullptr); }

  sensortest::TestClock clock;
  RecordingObserver observer;
  std::unique_ptr<CXMLMachineFile> file;
  Receiver gps;
};

// A receiver record reaching the simulator on COM<port> at the rates given.
inline XMLGPS SerialRecord(int port, std::initializer_list<DWORD> rates)
{
  XMLGPS gps;
  gps.Name = L"Body";
  gps.Comms.ConnectionType = L"Serial Cable";
  gps.Comms.ComPortNum = static_cast<BYTE>(port);
  gps.Comms.BaudRate = {};
  std::size_t i = 0;
  for (DWORD r : rates)
    gps.Comms.BaudRate[i++] = r;
  gps.Comms.BaudRateIndex = 0;
  return gps;
}

// A second driver, on its own machine file, that takes its messages from the test as if connected
// and keeps the test's clock: the auxiliary receiver a test attaches to its driver.
struct FedAuxiliary {
  FedAuxiliary(const CString& name, sensortest::TestClock& clock)
      : file(MachineFileWith(Named(name))), gps(name, *file, nullptr)
  {
    gps.SetClock(&clock);
    gps.ForceState(COMMS_CONNECTED);
  }
  ~FedAuxiliary() { gps.ForceState(COMMS_DISCONNECTED); }
  static XMLGPS Named(const CString& name)
  {
    XMLGPS record;
    record.Name = name;
    return record;
  }

  std::unique_ptr<CXMLMachineFile> file;
  TestGPS gps;
};

// A driver that takes its messages from the test (Feed) as if connected, on the test clock, with
// a window attached that records what it posts.
class FedReceiver : public ::testing::Test {
protected:
  explicit FedReceiver(const CString& name = L"Body")
  {
    XMLGPS record;
    record.Name = name;
    file = MachineFileWith(record);
    gps = std::make_unique<TestGPS>(name, *file, nullptr);
    gps->SetClock(&clock);
    gps->SetWaits(FastWaits());
    gps->ForceState(COMMS_CONNECTED);
    window = windows.Make();
    gps->Attach(window);
  }
  ~FedReceiver() override
  {
    gps->ForceState(COMMS_DISCONNECTED);
    gps.reset();
  }
  size_t Posted(UINT message)
  {
    windows.Pump();
    return windows.Count(window, message);
  }

  sensortest::TestClock clock;
  sensortest::RecordingWindows windows;
  CWnd* window = nullptr;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<TestGPS> gps;
};

// A driver connected to a simulator on loopback TCP; `Driver` is built from the mount name, the
// machine file and the change event.
using sensortest::RecordingWindows;
using sensortest::TestClock;
template <class Driver> class BasicReceiverOnTcp : public ::testing::Test {
protected:
  void Connect(ReceiverSimulator::Options options = {}, bool wait = true)
  {
    sim = std::make_unique<ReceiverSimulator>(options);
    file = MachineFileWith(TcpRecord(sim->Port(), options.Password));
    Fill(*file);
    change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    gps = std::make_unique<Driver>(L"Body", *file, change);
    gps->SetWaits(FastWaits());
    ShortenLinkWaits(gps->Comms());
    // A pipe read ends once the simulator has answered all it heard and nothing came.
    gps->SetFarEndSilent([this] { return sim->Quiet(); });
    Prepare(*gps);
    gps->SetClock(&clock);
    gps->SetObserver(&observer);
    window = windows.Make();
    gps->Attach(window);
    gps->OpenComms(true);
    if (wait) {
      ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                              kPatience));
    }
  }
  // Called with the machine file before the driver reads it.
  virtual void Fill(CXMLMachineFile&) {}
  // Called before the driver opens its link.
  virtual void Prepare(Driver&) {}
  void TearDown() override
  {
    gps.reset();
    sim.reset();
    if (change)
      ::CloseHandle(change);
  }
  size_t Posted(UINT message)
  {
    windows.Pump();
    return windows.Count(window, message);
  }
  bool PumpUntil(const std::function<bool()>& condition) { return windows.PumpUntil(condition); }

  TestClock clock;
  RecordingWindows windows;
  RecordingObserver observer;
  CWnd* window = nullptr;
  HANDLE change = nullptr;
  std::unique_ptr<ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<Driver> gps;
};
class ReceiverOnTcp : public BasicReceiverOnTcp<TestGPS> {};

} // namespace gnsstest
