/*
 * Runs a scripted hub on one thread, which polls a wake pipe, the listening socket and the current
 * client. Bytes from the client pass through ReadClient, which cuts them into frames, to Handle,
 * which gets a reply from Reply, bends it as the test has asked and sends it. Test threads change
 * the scripted state under m_lock; to release late replies or close the connection they set a flag
 * and wake the thread, so the control connection is written and closed by the hub's thread while
 * it runs. UDP data frames bypass that thread and go out from the caller's own.
 */
#include "dovrel/tests/support/hub/TestHub.h"
#include "platform/net/Winsock.h"

#include "dovrel/vendrak/BaseMessage.h"
#include "testsupport/SendAtOnce.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vendraktest {

using namespace vendrak;

namespace {

sockaddr_in Loopback(const char* address, std::uint16_t port)
{
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

// Binding to port 0 lets the system choose; getsockname reads the choice back, and `port` receives
// it in host byte order.
int BoundSocket(int type, const char* address, std::uint16_t& port)
{
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in a = Loopback(address, 0);
  socklen_t size = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
    throw std::runtime_error(std::string("test hub: no socket on ") + address);
  port = ntohs(a.sin_port);
  return fd;
}

TestHub::Bytes Serialized(BaseMessage& message)
{
  TestHub::Bytes bytes;
  message.Serialize(bytes);
  return bytes;
}

// A reply of `id` with `command` and `sequence` and nothing else (an acknowledgement or a
// negative reply).
TestHub::Bytes BareReply(std::uint16_t id, std::uint8_t command, std::uint8_t sequence)
{
  SetAckMessage ack(command, sequence);
  TestHub::Bytes bytes = Serialized(ack);
  // The id goes in low byte first: 0x0102 is stored as 02 01. The check value at the end was made
  // for the old id, so it has to be computed again afterwards.
  bytes[2] = static_cast<std::uint8_t>(id);
  bytes[3] = static_cast<std::uint8_t>(id >> 8);
  const std::uint16_t crc = FrameCrc(bytes.data(), bytes.size());
  bytes[bytes.size() - 2] = static_cast<std::uint8_t>(crc);
  bytes[bytes.size() - 1] = static_cast<std::uint8_t>(crc >> 8);
  return bytes;
}

// Applies the items present in `update` to `record`.
void ApplyItems(InclinometerConfig& record, const InclinometerConfig& update)
{
  // The uid is not copied: the map key names the sensor, and the get-configuration reply fills the
  // uid in from the request.
  if (update.filterLevel)
    record.filterLevel = update.filterLevel;
  if (update.orientation)
    record.orientation = update.orientation;
  if (update.weight)
    record.weight = update.weight;
  if (update.pitchOffset)
    record.pitchOffset = update.pitchOffset;
  if (update.rollOffset)
    record.rollOffset = update.rollOffset;
}

} // namespace

// The hub as the program's waits for a reply on the control link see it: silent while its
// thread waits with nothing to read, take or wake it (a reply held back until the test releases
// it counts as never coming).
class TestHub::HubSilence : public platform::net::SocketPeerSeam {
public:
  FarEnd Silence() override
  {
    // Held through the poll: the hub's thread must empty the list before it closes a descriptor,
    // so none of these can be closed by it and reused meanwhile.
    std::lock_guard hold(m_lock);
    if (m_waiting.empty())
      return FarEnd::Busy;
    std::vector<pollfd> fds;
    for (int fd : m_waiting)
      fds.push_back({fd, POLLIN, 0});
    // A zero timeout only looks. Something readable or a failed poll both count as busy, so
    // silence is reported only when there is nothing to read.
    return ::poll(fds.data(), fds.size(), 0) == 0 ? FarEnd::Silent : FarEnd::Busy;
  }
  // The descriptors the hub's thread waits on; empty while it works.
  void Waiting(std::vector<int> fds)
  {
    std::lock_guard hold(m_lock);
    m_waiting = std::move(fds);
  }

private:
  std::mutex m_lock;
  std::vector<int> m_waiting;
};

TestHub::TestHub()
{
  m_listener = BoundSocket(SOCK_STREAM, Address(), m_controlPort);
  ::listen(m_listener, 4);
  std::uint16_t unused = 0;
  m_udp = BoundSocket(SOCK_DGRAM, "127.0.0.1", unused);
  m_udpOther = BoundSocket(SOCK_DGRAM, "127.0.0.2", unused);
  // Run empties the pipe by reading until a read fails; on a blocking pipe that last read would
  // hang the hub's thread.
  if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error("test hub: no pipe");
  m_silence = std::make_shared<HubSilence>();
  platform::net::SetSocketPeerSeam(m_controlPort, m_silence);
  // Started last, because Run uses the sockets, the pipe and m_silence straight away.
  m_thread = std::thread([this] { Run(); });
}

TestHub::~TestHub()
{
  // The flag must be set before the wake: Run polls without a timeout and checks the flag only
  // between polls, so otherwise the join could wait forever.
  m_stop.store(true);
  Wake();
  m_thread.join();
  platform::net::SetSocketPeerSeam(m_controlPort, nullptr);
  // Emptied before the descriptors are closed, so that a holder of the shared object gets Busy and
  // does not poll closed numbers.
  m_silence->Waiting({});
  if (m_client.load() >= 0)
    ::close(m_client.load());
  for (int fd : {m_listener, m_udp, m_udpOther, m_wake[0], m_wake[1]})
    ::close(fd);
}

void TestHub::Wake()
{
  // The byte's value is not used. A write refused because the pipe is full loses nothing, since
  // the pipe is then readable anyway.
  const char one = 1;
  (void)!::write(m_wake[1], &one, 1);
}

// ----- scripted state -----

void TestHub::SetSensor(const SensorInfo& entry)
{
  std::lock_guard hold(m_lock);
  for (SensorInfo& sensor : m_sensors) {
    if (sensor.uid == entry.uid) {
      sensor = entry;
      return;
    }
  }
  m_sensors.push_back(entry);
}

void TestHub::RemoveSensor(std::uint8_t uid)
{
  std::lock_guard hold(m_lock);
  std::erase_if(m_sensors, [&](const SensorInfo& s) { return s.uid == uid; });
}

void TestHub::ClearSensors()
{
  std::lock_guard hold(m_lock);
  m_sensors.clear();
}

std::optional<SensorInfo> TestHub::Sensor(std::uint8_t uid) const
{
  std::lock_guard hold(m_lock);
  for (const SensorInfo& sensor : m_sensors)
    if (sensor.uid == uid)
      return sensor;
  return std::nullopt;
}

void TestHub::SetFirmware(const std::string& version)
{
  std::lock_guard hold(m_lock);
  m_firmware = version;
}

void TestHub::SetInclinometerConfig(std::uint8_t uid, const InclinometerConfig& config)
{
  std::lock_guard hold(m_lock);
  m_inclinometers[uid] = config;
}

std::optional<InclinometerConfig> TestHub::InclinometerConfigOf(std::uint8_t uid) const
{
  std::lock_guard hold(m_lock);
  const auto found = m_inclinometers.find(uid);
  if (found == m_inclinometers.end())
    return std::nullopt;
  return found->second;
}

void TestHub::SetAnswer(Answer answer)
{
  std::lock_guard hold(m_lock);
  // Setting the answer for every command drops the earlier choices per command, so the order of
  // calls matters: Silent for all and then Normal for one command leaves just that one answered,
  // while the reverse order silences both.
  m_answers.clear();
  m_answerAll = answer;
}

void TestHub::SetAnswer(std::uint8_t command, Answer answer)
{
  std::lock_guard hold(m_lock);
  m_answers[command] = answer;
}

void TestHub::SetReplySequence(std::optional<std::uint8_t> sequence)
{
  std::lock_guard hold(m_lock);
  m_replySequence = sequence;
}

void TestHub::SetRawReply(std::uint8_t command, std::optional<Bytes> bytes)
{
  std::lock_guard hold(m_lock);
  if (bytes)
    m_rawReplies[command] = *bytes;
  else
    m_rawReplies.erase(command);
}

int TestHub::Unacknowledged() const
{
  const int client = m_client.load();
  int queued = -1;
  // SIOCOUTQ counts the bytes still in the socket's send queue. Zero means that the peer's TCP has
  // acknowledged them, not that the program has read them.
  if (client < 0 || ::ioctl(client, SIOCOUTQ, &queued) != 0)
    return -1;
  return queued;
}

void TestHub::ReleaseLate()
{
  {
    std::lock_guard hold(m_lock);
    // Only a request: the hub's thread sends the replies after the wake, so they may not have gone
    // out yet when this returns.
    m_releaseRequested = true;
  }
  Wake();
}

std::size_t TestHub::HeldLate() const
{
  std::lock_guard hold(m_lock);
  return m_late.size();
}

std::vector<TestHub::Request> TestHub::Requests() const
{
  std::lock_guard hold(m_lock);
  return m_requests;
}

std::vector<TestHub::Request> TestHub::RequestsOf(std::uint8_t command) const
{
  std::lock_guard hold(m_lock);
  std::vector<Request> found;
  for (const Request& request : m_requests)
    if (request.command == command)
      found.push_back(request);
  return found;
}

std::size_t TestHub::CountOf(std::uint8_t command) const
{
  return RequestsOf(command).size();
}

void TestHub::ClearRequests()
{
  std::lock_guard hold(m_lock);
  // Only the record is emptied; the sensor table, the scripted answers and the switched-on data
  // messages stay.
  m_requests.clear();
}

void TestHub::CloseConnection()
{
  {
    std::lock_guard hold(m_lock);
    m_closeRequested = true;
  }
  Wake();
}

bool TestHub::Streaming(std::uint8_t uid, std::uint16_t id) const
{
  std::lock_guard hold(m_lock);
  return m_streaming.count({uid, id}) != 0;
}

// Needs no lock, as both UDP sockets stay the same from the constructor to the destructor.
void TestHub::SendData(std::uint16_t port, const Bytes& frame, bool fromOtherAddress)
{
  const sockaddr_in to = Loopback("127.0.0.1", port);
  (void)::sendto(fromOtherAddress ? m_udpOther : m_udp, frame.data(), frame.size(), 0,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// ----- the hub's thread -----

void TestHub::Run()
{
  while (!m_stop.load()) {
    pollfd fds[3] = {{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}, {m_client.load(), POLLIN, 0}};
    const nfds_t count = m_client.load() >= 0 ? 3 : 2;
    // Published just before the poll and withdrawn just after it, so Silence() cannot take a hub
    // that is working on a request for a silent one.
    m_silence->Waiting(count == 3 ? std::vector<int>{m_wake[0], m_listener, m_client.load()}
                                  : std::vector<int>{m_wake[0], m_listener});
    const int ready = ::poll(fds, count, -1);
    m_silence->Waiting({});
    // After a failed poll, such as one interrupted by a signal, the revents fields say nothing, so
    // the round starts again.
    if (ready < 0)
      continue;
    if (fds[0].revents) {
      char drained[64];
      // Drained before the flags are read. A flag set after that read is followed by its own wake
      // byte, which ends the next poll; draining afterwards could swallow that byte and leave the
      // flag unseen.
      while (::read(m_wake[0], drained, sizeof drained) > 0) {
      }
      std::vector<Bytes> release;
      bool close = false;
      {
        std::lock_guard hold(m_lock);
        // The replies are moved out under the lock and sent after it is dropped, so a slow send
        // does not block the test's calls.
        if (m_releaseRequested)
          release.swap(m_late);
        m_releaseRequested = false;
        close = m_closeRequested;
        m_closeRequested = false;
      }
      for (const Bytes& reply : release)
        SendToClient(reply);
      // Comes after the sends, so when a release and a close are both pending the late replies
      // still go out first.
      if (close)
        CloseClientLocked();
    }
    if (fds[1].revents)
      Accept();
    if (count == 3 && fds[2].revents)
      ReadClient();
  }
}

void TestHub::Accept()
{
  const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0)
    return;
  testsupport::SendAtOnce(client);
  CloseClientLocked(); // one connection at a time: the program has given up the old one
  m_client.store(client);
  // Half a frame left from the old connection must not be joined to the first bytes of the new
  // one.
  m_received.clear();
  m_connections.fetch_add(1);
  // Set last, because CloseClientLocked clears it, and so that a test that sees Connected() also
  // finds the new connection counted.
  m_connected.store(true);
}

void TestHub::CloseClientLocked()
{
  // Called on the hub's thread without m_lock. The exchange makes a repeated call harmless: the
  // second finds -1 and closes nothing.
  const int client = m_client.exchange(-1);
  if (client >= 0)
    ::close(client);
  m_connected.store(false);
}

void TestHub::SendToClient(const Bytes& bytes)
{
  // MSG_NOSIGNAL turns a write to a connection the program has closed into an error instead of a
  // SIGPIPE that would end the test process.
  if (m_client.load() >= 0 && !bytes.empty())
    (void)::send(m_client.load(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void TestHub::ReadClient()
{
  std::uint8_t chunk[1500];
  const ssize_t n = ::recv(m_client.load(), chunk, sizeof chunk, 0);
  // Zero means that the program closed its end, a negative value that the read failed; either way
  // the connection is over.
  if (n <= 0) {
    CloseClientLocked();
    return;
  }
  m_received.insert(m_received.end(), chunk, chunk + n);
  // Requests frame by frame: bytes before a sync pair are dropped, a frame not yet whole waits.
  for (;;) {
    // The search stops at a sync pair or at the last byte, which is kept because it may be the
    // first half of a pair. With three bytes and no pair, p ends at 2: two are dropped and one
    // stays.
    std::size_t p = 0;
    while (p + 1 < m_received.size() && !(m_received[p] == kSyncByte && m_received[p + 1] == kSyncByte))
      ++p;
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(p));
    if (m_received.size() < kFrameOverhead)
      return;
    // Bytes 4 and 5 hold the payload length, low byte first: 02 01 means 258 bytes on top of
    // kFrameOverhead.
    const std::size_t total = kFrameOverhead + (m_received[4] | m_received[5] << 8);
    if (m_received.size() < total)
      return;
    const Bytes frame(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(total));
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(total));
    Handle(frame);
    // Handle may have closed the connection (Answer::Cut). Frames still in the buffer are then
    // left unanswered, and Accept clears them.
    if (m_client.load() < 0)
      return;
  }
}

void TestHub::Handle(const Bytes& frame)
{
  Request request;
  request.frame = frame;
  request.id = static_cast<std::uint16_t>(frame[2] | frame[3] << 8);
  // Ten bytes are the six before the command, the command, the sequence and the two check bytes.
  // In a shorter frame the command and sequence stay 0.
  if (frame.size() >= 10) {
    request.command = frame[6];
    request.sequence = frame[7];
  }
  bool known = false;
  Answer answer = Answer::Normal;
  Bytes reply;
  {
    std::lock_guard hold(m_lock);
    // Runs whatever answer is scripted, so a switch or configuration request changes the hub's
    // state even when the program gets silence or a negative reply. It also fills in the request's
    // fields, so it must come before the request is recorded.
    reply = Reply(request, known);
    if (const auto raw = m_rawReplies.find(request.command); raw != m_rawReplies.end()) {
      // Raw bytes replace the reply, and marking the request known keeps an unsupported command
      // from being turned into a negative reply.
      reply = raw->second;
      known = true;
    }
    // Recorded before the reply is sent, so a test can see the request while its reply is still to
    // come.
    m_requests.push_back(request);
    // An answer set for this command wins over the one set for every command.
    if (const auto found = m_answers.find(request.command); found != m_answers.end())
      answer = found->second;
    else if (m_answerAll)
      answer = *m_answerAll;
  }
  // This also overrides raw bytes when the answer is Negative.
  if (!known || answer == Answer::Negative)
    reply = BareReply(kNegativeReplyId, request.command, request.sequence);
  {
    std::lock_guard hold(m_lock);
    // Commands with a raw reply are left alone, so that their bytes go out exactly as given. For
    // the rest, the new sequence number in byte 7 makes a new check value necessary.
    if (m_replySequence && reply.size() >= 10 && !m_rawReplies.count(request.command)) {
      reply[7] = *m_replySequence;
      const std::uint16_t crc = FrameCrc(reply.data(), reply.size());
      reply[reply.size() - 2] = static_cast<std::uint8_t>(crc);
      reply[reply.size() - 1] = static_cast<std::uint8_t>(crc >> 8);
    }
    if (answer == Answer::Late) {
      // Held with the sequence number already replaced; a later SetReplySequence does not alter
      // it.
      m_late.push_back(reply);
      return;
    }
  }
  switch (answer) {
  case Answer::Silent:
    return;
  case Answer::Cut:
    // The half is rounded down: of an eleven-byte reply, five bytes go out before the connection
    // closes.
    SendToClient(Bytes(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(reply.size() / 2)));
    CloseClientLocked();
    return;
  // Normal and Negative end here, the negative reply having been put in place above; Late has
  // already returned.
  default:
    SendToClient(reply);
  }
}

// The caller holds m_lock, which is not recursive, so nothing here may call the public methods
// that take it. A case that breaks out, for a wrong id, a failed parse or a missing record, ends
// with `known` false, and Handle answers negatively.
TestHub::Bytes TestHub::Reply(Request& request, bool& known)
{
  known = true;
  const Bytes& frame = request.frame;
  const std::uint8_t sequence = request.sequence;
  auto ack = [&] { return BareReply(kReplyId, request.command, sequence); };
  switch (request.command) {
  case kCmdEnableDataFrame: {
    SetEnableDataFrameMessage m;
    if (request.id != kSetRequestId || m.Parse(frame.data(), frame.size()) != kParseOk)
      break;
    request.uid = m.sensorUID;
    request.dataMessageId = m.dataMessageId;
    request.enabled = m.enabled != 0;
    if (request.enabled)
      m_streaming.insert({m.sensorUID, m.dataMessageId});
    else
      m_streaming.erase({m.sensorUID, m.dataMessageId});
    return ack();
  }
  case kCmdGetSensor: {
    GetSensorMessage m;
    if (request.id != kGetRequestId || m.Parse(frame.data(), frame.size()) != kParseOk)
      break;
    request.uid = m.sensorUID;
    // A UID that is not in the table still gets a proper reply, with an empty sensor list.
    GetSensorAckMessage reply(sequence);
    for (const SensorInfo& sensor : m_sensors)
      if (sensor.uid == m.sensorUID)
        reply.sensors.push_back(sensor);
    return Serialized(reply);
  }
  case kCmdGetSensorList: {
    GetSensorListMessage m;
    if (request.id != kGetRequestId || m.Parse(frame.data(), frame.size()) != kParseOk)
      break;
    // A sensor is listed when it shares at least one bit with the filter: capabilities 6 match
    // filter 2 but not filter 1.
    GetSensorListAckMessage reply(sequence);
    // All bits asked for: every sensor, also one that announces no data.
    for (const SensorInfo& sensor : m_sensors)
      if (m.capabilityFilter == kAllCapabilities || (sensor.capabilities & m.capabilityFilter))
        reply.sensors.push_back(sensor);
    return Serialized(reply);
  }
  case kCmdAddNewSensors: {
    SetAddNewSensorsMessage m;
    if (request.id != kSetRequestId || m.Parse(frame.data(), frame.size()) != kParseOk)
      break;
    return ack();
  }
  case kCmdGetInclinometerConfig: {
    GetInclinometerConfigMessage m;
    if (request.id != kGetRequestId || m.Parse(frame.data(), frame.size()) != kParseOk)
      break;
    request.uid = m.sensorUID;
    const auto found = m_inclinometers.find(m.sensorUID);
    // Unlike an unlisted sensor above, a UID without an inclinometer record gets a negative reply.
    if (found == m_inclinometers.end())
      break;
    GetInclinometerConfigAckMessage reply(sequence);
    reply.config = found->second;
    // The stored record may carry another uid, as neither SetInclinometerConfig nor ApplyItems
    // matches it to the key.
    reply.config.uid = m.sensorUID;
    return Serialized(reply);
  }
  case kCmdSetInclinometerConfig: {
    SetInclinometerConfigMessage m;
    if (request.id != kSetRequestId || m.Parse(frame.data(), frame.size()) != kParseOk)
      break;
    request.uid = m.config.uid;
    request.inclinometer = m.config;
    // The index operator creates a record for a UID that has none, so a set request is enough to
    // make later get requests succeed.
    ApplyItems(m_inclinometers[m.config.uid], m.config);
    return ack();
  }
  case kCmdEnableSensor:
  case kCmdDisableSensor: {
    EnableSensorMessage m; // the same layout for both
    if (request.id != kSetRequestId || m.Parse(frame.data(), frame.size()) != kParseOk)
      break;
    request.uid = m.sensorUID;
    // A UID that is not in the table changes nothing but is acknowledged all the same.
    for (SensorInfo& sensor : m_sensors)
      if (sensor.uid == m.sensorUID)
        sensor.enabled = request.command == kCmdEnableSensor;
    return ack();
  }
  case kCmdGetFWVersion: {
    GetFWVersionMessage m;
    if (request.id != kGetRequestId || m.Parse(frame.data(), frame.size()) != kParseOk)
      break;
    GetFWVersionAckMessage reply(sequence);
    reply.version = m_firmware;
    return Serialized(reply);
  }
  case kCmdSetTotalStationConfig: {
    SetTotalStationConfigMessage m;
    if (request.id != kSetRequestId || m.Parse(frame.data(), frame.size()) != kParseOk)
      break;
    request.uid = m.config.uid;
    request.station = m.config;
    return ack();
  }
  default:
    break;
  }
  known = false;
  return {};
}

} // namespace vendraktest
