// The connect thread on real transports: a device written here answers the sensor's handshake
// over loopback UDP and over a pseudo-terminal; the sensor's messages reach windows on the test's
// (UI) thread; closing and cancelling stop a connect attempt at once; and connect, close, notify
// and new positions running together.
#include "dovrel/comms/SerialComms.h"
#include "dovrel/comms/UDPComms.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "platform/net/Winsock.h"
#include "testsupport/PtyLine.h"

#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

namespace possensorcommstest {
namespace {

using namespace sensortest;

DWORD Loopback()
{
  return inet_addr("127.0.0.1");
}

// The sensor's own loopback address, one of its own per test program, so that no other program
// on the machine that binds the same ephemeral port receives the device's answers.
DWORD SensorAddress()
{
  static const DWORD address = htonl((127u << 24) | (0u << 16) | (1u << 8) | (20u + getpid() % 200u));
  return address;
}

// The device at the far end of a UDP link: it answers "OK" to "HELLO" when told to.
class UdpDevice {
public:
  UdpDevice()
  {
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = Loopback();
    bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
    m_port = PortOf(m_socket);
    m_sensorPort = FreePort();
  }
  ~UdpDevice() { closesocket(m_socket); }

  XMLComms Record() const
  {
    XMLComms comms;
    comms.ConnectionType = L"UDP";
    comms.ListenIPAddress = SensorAddress();
    comms.ListenPort = m_sensorPort;
    comms.DestinationIPAddress = Loopback();
    comms.DestinationPort = m_port;
    return comms;
  }
  CCommsAbstractionLayer* Transport() const
  {
    auto* transport = new CUDPComms(Record());
    CommsWaits waits;
    waits.UdpOpenRetryPause = 0;
    transport->SetWaits(waits);
    return transport;
  }

  // Waits for the sensor's greeting and answers it; false when none came.
  bool AnswerHello(int pollMs = 10000)
  {
    WSAPOLLFD fd{m_socket, POLLIN, 0};
    if (WSAPoll(&fd, 1, pollMs) <= 0)
      return false;
    char buffer[256];
    const ssize_t n = recv(m_socket, buffer, sizeof buffer, 0);
    if (n <= 0 || std::string(buffer, static_cast<size_t>(n)).find("HELLO") == std::string::npos)
      return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_sensorPort);
    to.sin_addr.s_addr = SensorAddress();
    return sendto(m_socket, "OK\r\n", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) == 4;
  }

  // Answers every greeting until `done` holds: the transport drops a datagram from a sender it
  // has not read from yet, so the answer to the first greeting may be lost, and the sensor
  // greets again after a silence.
  template <class Done> bool AnswerHellosUntil(Done done)
  {
    return testsupport::WaitFor(
        [&] {
          AnswerHello(20);
          return done();
        },
        kPatience, std::chrono::milliseconds(0));
  }

private:
  static WORD PortOf(SOCKET s)
  {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
  }
  static WORD FreePort()
  {
    const SOCKET s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = SensorAddress();
    bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    const WORD port = PortOf(s);
    closesocket(s);
    return port;
  }

  SOCKET m_socket;
  WORD m_port = 0;
  WORD m_sensorPort = 0;
};

constexpr BYTE kComPort = 17;

// A serial transport to the test's line whose reads wait at most 50 ms, as drivers set them.
CCommsAbstractionLayer* SerialTransport()
{
  XMLComms comms;
  comms.ConnectionType = L"Serial Cable";
  comms.ComPortNum = kComPort;
  comms.BaudRate[0] = 9600;
  auto* transport = new CSerialComms(comms);
  transport->SetCommTimeOuts(COMMTIMEOUTS{0, 0, 50, 0, 1000});
  return transport;
}

// The device at the far end of a serial cable: a pseudo-terminal whose peer answers "OK".
class SerialDevice {
public:
  SerialDevice()
      : m_peer(m_line, testsupport::LineSettings{9600, 8, NOPARITY, ONESTOPBIT}, [](std::string& heard) {
          const auto at = heard.find("HELLO");
          if (at == std::string::npos)
            return std::string();
          heard.clear();
          return std::string("OK\r\n");
        })
  {
  }
  CCommsAbstractionLayer* Transport() const { return SerialTransport(); }

private:
  testsupport::PtyLine m_line;
  testsupport::ScopedComName m_name{kComPort, m_line.SlavePath()};
  testsupport::PtyPeer m_peer;
};

// A connect sequence that gives up and closes the sensor itself, as a driver does when its
// device does not answer: the close (which waits for the connect thread when another thread
// calls it) and a wait for the connect thread, both on that thread.
class SelfClosingSensor : public TestSensor {
public:
  std::atomic<bool> closeReturned{false};
  std::atomic<bool> waitReturned{false};

protected:
  bool OpenSensorComms(bool) override
  {
    SetCommsState(COMMS_CONNECTING);
    CloseComms();
    closeReturned.store(true);
    WaitForConnectThread();
    waitReturned.store(true);
    return false;
  }
};

class PositionSensorComms : public ::testing::Test {
protected:
  RecordingWindows windows_;
  TestSensor sensor_;
};

TEST_F(PositionSensorComms, OpenCommsConnectsOnTheConnectThreadAndThePostReachesTheUIThread)
{
  UdpDevice device;
  CWnd* window = windows_.Make();
  sensor_.Attach(window);
  sensor_.SetComms(device.Transport());
  sensor_.OpenComms(true);
  ASSERT_TRUE(device.AnswerHellosUntil([&] { return sensor_.CommsConnected(); }));
  ASSERT_TRUE(windows_.PumpUntil([&] { return windows_.Count(window, PSM_COMMS_STATE_CHANGED) == 1; }))
      << "state " << sensor_.GetCommsState() << " handshake " << sensor_.handshakeDone.load() << " waiting "
      << sensor_.waitingForAnswer.load() << " connecting " << sensor_.Connecting();
  EXPECT_TRUE(sensor_.CommsConnected());
  EXPECT_NE(sensor_.connectThread.load(), std::this_thread::get_id());
  EXPECT_EQ(windows_.SeenOf(PSM_COMMS_STATE_CHANGED).front().thread, std::this_thread::get_id());
  ASSERT_TRUE(testsupport::WaitFor([&] { return !sensor_.Connecting(); }, kPatience));
  sensor_.OpenComms(true);
  EXPECT_EQ(sensor_.threadsStarted.load(), 1) << "a connected sensor is not opened again";
  sensor_.CloseComms();
  EXPECT_EQ(sensor_.GetCommsState(), COMMS_DISCONNECTED);
}

TEST_F(PositionSensorComms, OpenCommsConnectsOverASerialLine)
{
  SerialDevice device;
  CWnd* window = windows_.Make();
  sensor_.Attach(window);
  sensor_.SetComms(device.Transport());
  sensor_.OpenComms(false);
  ASSERT_TRUE(windows_.PumpUntil([&] { return windows_.Count(window, PSM_COMMS_STATE_CHANGED) == 1; }));
  EXPECT_TRUE(sensor_.CommsConnected());
  EXPECT_NE(sensor_.connectThread.load(), std::this_thread::get_id());
  EXPECT_TRUE(sensor_.CloseComms());
}

// Closing while the sequence waits for an answer that never comes: the close returns as soon as
// the sequence sees the closing flag, on either transport.
TEST_F(PositionSensorComms, CloseCommsDuringAConnectAttemptReturnsPromptly)
{
  const struct {
    const char* what;
    std::function<CCommsAbstractionLayer*()> transport;
  } cases[] = {
      {"udp", [] { return UdpDevice().Transport(); }},
      {"serial", [] { return SerialTransport(); }},
  };
  testsupport::PtyLine silentLine; // a serial device that never answers
  testsupport::ScopedComName name(kComPort, silentLine.SlavePath());
  for (const auto& c : cases) {
    TestSensor sensor;
    sensor.SetComms(c.transport());
    sensor.OpenComms(false);
    ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.waitingForAnswer.load(); }, kPatience)) << c.what;
    EXPECT_EQ(sensor.GetCommsState(), COMMS_CONNECTING) << c.what;
    const auto start = std::chrono::steady_clock::now();
    sensor.CloseComms();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPatience) << c.what;
    EXPECT_FALSE(sensor.Connecting()) << c.what;
    EXPECT_FALSE(sensor.handshakeDone.load()) << c.what;
    EXPECT_EQ(sensor.GetCommsState(), COMMS_DISCONNECTED) << c.what;
  }
}

TEST_F(PositionSensorComms, ACloseOnTheConnectThreadNeverWaitsForThatThread)
{
  UdpDevice device;
  SelfClosingSensor sensor;
  sensor.SetComms(device.Transport());
  sensor.OpenComms(false);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.closeReturned.load(); }, kPatience))
      << "the close waits for the thread it runs on";
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor.waitReturned.load(); }, kPatience))
      << "the connect thread waits for itself";
  ASSERT_TRUE(testsupport::WaitFor([&] { return !sensor.Connecting(); }, kPatience));
  EXPECT_EQ(sensor.GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_FALSE(sensor.Comms()->CommsIsOpen());
  // Another thread's close still waits for (and reaps) the ended thread, and the sensor opens again.
  sensor.CloseComms();
  sensor.closeReturned.store(false);
  sensor.OpenComms(false);
  EXPECT_TRUE(
      testsupport::WaitFor([&] { return sensor.closeReturned.load() && !sensor.Connecting(); }, kPatience));
}

TEST_F(PositionSensorComms, CancelWhileConnectingStopsBeforeTheTransportOpens)
{
  UdpDevice device;
  CCommsAbstractionLayer* transport = device.Transport();
  sensor_.SetComms(transport);
  sensor_.holdBeforeOpen.store(true);
  sensor_.OpenComms(false);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sensor_.heldBeforeOpen.load(); }, kPatience));
  sensor_.OpenComms(false);
  EXPECT_EQ(sensor_.threadsStarted.load(), 1) << "a second open while connecting starts no thread";
  ASSERT_EQ(sensor_.GetCommsState(), COMMS_CONNECTING);
  sensor_.CancelComms();
  EXPECT_TRUE(sensor_.UserCancelled());
  EXPECT_FALSE(sensor_.openedTransport.load());
  EXPECT_FALSE(transport->CommsIsOpen());
  EXPECT_EQ(sensor_.sequencesRun.load(), 1);
  EXPECT_FALSE(sensor_.Connecting());
  // The cancel ended that attempt only: the next one connects.
  sensor_.holdBeforeOpen.store(false);
  sensor_.OpenComms(false);
  ASSERT_TRUE(device.AnswerHellosUntil([&] { return sensor_.CommsConnected(); }));
  EXPECT_EQ(sensor_.sequencesRun.load(), 2);
}

TEST_F(PositionSensorComms, AConnectThreadThatCannotBeMadeLeavesTheSensorOpenable)
{
  UdpDevice device;
  sensor_.SetComms(device.Transport());
  sensor_.failThreadCreation = true;
  sensor_.OpenComms(false);
  EXPECT_FALSE(sensor_.Connecting());
  sensor_.failThreadCreation = false;
  sensor_.OpenComms(false);
  ASSERT_TRUE(device.AnswerHellosUntil([&] { return sensor_.CommsConnected(); }));
  EXPECT_EQ(sensor_.threadsStarted.load(), 1);
}

TEST_F(PositionSensorComms, AVirtualSensorIsNotOpened)
{
  UdpDevice device;
  sensor_.SetComms(device.Transport());
  sensor_.GoVirtual();
  sensor_.OpenComms(false);
  EXPECT_EQ(sensor_.threadsStarted.load(), 0);
  EXPECT_TRUE(sensor_.IsVirtual());
}

// Connect and close on one thread, notifications on another, new positions and reads on a
// third and attach/detach on a fourth, while the UI thread pumps its windows.
TEST_F(PositionSensorComms, ConnectCloseNotifyAndNewPositionTogether)
{
  UdpDevice device;
  HANDLE change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto sensor = std::make_unique<TestSensor>(change);
  sensor->SetComms(device.Transport());
  CWnd* fixed = windows_.Make();
  CWnd* moving = windows_.Make();
  sensor->Attach(fixed);
  std::atomic<int> running{4};
  std::atomic<bool> answering{true};
  std::thread deviceThread([&] {
    while (answering.load())
      device.AnswerHello(20);
  });
  std::thread opener([&] {
    for (int i = 0; i < 40; ++i) {
      sensor->OpenComms(i % 2 == 0);
      if (i % 3 == 0)
        testsupport::WaitFor([&] { return sensor->CommsConnected(); }, 200ms, 1ms);
      if (i % 5 == 4)
        sensor->CancelComms();
      else
        sensor->CloseComms();
    }
    running.fetch_sub(1);
  });
  std::thread notifier([&] {
    for (int i = 0; i < 400; ++i) {
      sensor->NotifyAll(PSM_NEW_POSITION_FAST, 0, 0);
      sensor->StartFastPositioning();
      sensor->StopFastPositioning();
      sensor->SetMachineAttitude(0.1 * i, 0.01, 0.02);
    }
    running.fetch_sub(1);
  });
  std::thread positions([&] {
    for (int i = 0; i < 2000; ++i) {
      CGeoPoint p(100.0 + 0.01 * i, 200.0, 10.0);
      sensor->NewPosition(p);
      sensor->FeedPath(p);
      CGeoPoint out;
      sensor->GetPosition(out);
      sensor->ExtrapolatePosition(100, 0.0, out);
      sensor->SetElevationBias(0.001 * (i % 7));
      sensor->Velocity();
      sensor->GetCommsState();
    }
    running.fetch_sub(1);
  });
  std::thread attacher([&] {
    for (int i = 0; i < 400; ++i) {
      sensor->Attach(moving);
      sensor->Detach(moving);
      double h, p, r;
      sensor->GetMachineAttitude(h, p, r);
      sensor->FastPositioningActive();
    }
    running.fetch_sub(1);
  });
  EXPECT_TRUE(windows_.PumpUntil([&] { return running.load() == 0; }));
  opener.join();
  notifier.join();
  positions.join();
  attacher.join();
  sensor.reset();
  answering.store(false);
  deviceThread.join();
  windows_.Pump();
  EXPECT_GE(windows_.Count(fixed, PSM_NEW_POSITION_FAST), 1u);
  ::CloseHandle(change);
}

} // namespace
} // namespace possensorcommstest
