// A sensor hub on loopback for the tests of the hub's sensors and of the machines that read them.
//
// Control side: a TCP port on 127.0.0.1 that the system chooses. The hub takes one connection at
// a time (a new one replaces the old), reads the program's requests frame by frame and answers
// each from its scripted state: the firmware version, a sensor table (one list entry per sensor,
// its enabled flag following the program's switch requests), an inclinometer record per UID
// (read by the get-configuration request, updated item by item by the set request) and the data
// messages the program switched on. Every request is recorded. The hub can be told to answer a
// command (or every command) otherwise: not at all, with a negative reply (id 1), with half a
// reply and a closed connection, or late (held until the test releases it); and to answer with
// another sequence number.
//
// Data side: data frames by UDP to the program's data port, from 127.0.0.1 (the hub's address)
// or from 127.0.0.2 (another sender, which the program must not hear).
#pragma once

#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/SensorConfig.h"
#include "testsupport/FreePort.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vendraktest {

class TestHub {
public:
  using Bytes = std::vector<std::uint8_t>;

  enum class Answer { Normal, Silent, Negative, Cut, Late };

  // One request as the hub understood it.
  struct Request {
    std::uint16_t id = 0;
    std::uint8_t command = 0;
    std::uint8_t sequence = 0;
    std::uint8_t uid = vendrak::kNoSensorUID;                // of the requests that name a sensor
    std::uint16_t dataMessageId = 0;                         // switch of a data message
    bool enabled = false;                                    // switch of a data message
    std::optional<vendrak::InclinometerConfig> inclinometer; // set-configuration
    std::optional<vendrak::TotalStationConfig> station;      // set total-station configuration
    Bytes frame;
  };

  TestHub();
  ~TestHub();
  TestHub(const TestHub&) = delete;
  TestHub& operator=(const TestHub&) = delete;

  std::uint16_t ControlPort() const { return m_controlPort; }
  static const char* Address() { return "127.0.0.1"; }

  // The sensor table, in list order; an entry of a UID already listed replaces it.
  void SetSensor(const vendrak::SensorInfo& entry);
  void RemoveSensor(std::uint8_t uid);
  void ClearSensors();
  std::optional<vendrak::SensorInfo> Sensor(std::uint8_t uid) const;
  void SetFirmware(const std::string& version);
  void SetInclinometerConfig(std::uint8_t uid, const vendrak::InclinometerConfig& config);
  std::optional<vendrak::InclinometerConfig> InclinometerConfigOf(std::uint8_t uid) const;

  // How requests of `command` (every command without one) are answered from now on.
  void SetAnswer(Answer answer);
  void SetAnswer(std::uint8_t command, Answer answer);
  // Replies carry this sequence number instead of the request's.
  void SetReplySequence(std::optional<std::uint8_t> sequence);
  // Requests of `command` are answered with exactly these bytes (none: from the state again).
  void SetRawReply(std::uint8_t command, std::optional<Bytes> bytes);
  // Sends the replies held back by Answer::Late.
  void ReleaseLate();
  std::size_t HeldLate() const;
  // Bytes written to the connection that its other end has not taken in yet (-1 without one).
  int Unacknowledged() const;

  std::vector<Request> Requests() const;
  std::vector<Request> RequestsOf(std::uint8_t command) const;
  std::size_t CountOf(std::uint8_t command) const;
  void ClearRequests();
  // Connections accepted so far, and whether one is open now.
  int Connections() const { return m_connections.load(); }
  bool Connected() const { return m_connected.load(); }
  void CloseConnection();
  // Whether the program switched data message `id` of `uid` on (and not off since).
  bool Streaming(std::uint8_t uid, std::uint16_t id) const;

  // Sends `frame` by UDP to 127.0.0.1:`port`, from the hub's address or from another one.
  void SendData(std::uint16_t port, const Bytes& frame, bool fromOtherAddress = false);

private:
  class HubSilence;
  void Run();
  void Accept();
  void ReadClient();
  void Handle(const Bytes& frame);
  // The reply to a request, empty for none.
  Bytes Reply(Request& request, bool& known);
  void SendToClient(const Bytes& bytes);
  void CloseClientLocked();
  void Wake();

  mutable std::mutex m_lock;
  std::vector<vendrak::SensorInfo> m_sensors;
  std::string m_firmware = "1.0.0";
  std::map<std::uint8_t, vendrak::InclinometerConfig> m_inclinometers;
  std::optional<Answer> m_answerAll;
  std::map<std::uint8_t, Answer> m_answers;
  std::map<std::uint8_t, Bytes> m_rawReplies;
  std::optional<std::uint8_t> m_replySequence;
  std::vector<Bytes> m_late;
  std::vector<Request> m_requests;
  std::set<std::pair<std::uint8_t, std::uint16_t>> m_streaming;
  bool m_closeRequested = false;
  bool m_releaseRequested = false;

  int m_listener = -1;
  std::atomic<int> m_client{-1}; // written by the hub's thread only
  int m_wake[2] = {-1, -1};
  int m_udp = -1;
  int m_udpOther = -1;
  std::uint16_t m_controlPort = 0;
  Bytes m_received;
  std::atomic<int> m_connections{0};
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_stop{false};
  // Tells the program's waits for a reply when the hub has nothing more to send.
  std::shared_ptr<HubSilence> m_silence;
  std::thread m_thread;
};

// A UDP port that nothing has bound and no other test is handed meanwhile, for the program's
// data channel.
using testsupport::FreeUdpPort;

} // namespace vendraktest
