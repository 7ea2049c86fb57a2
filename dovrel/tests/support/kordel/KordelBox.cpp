/*
 * Plays the control box's end of the link in the driver's tests. Feed gathers bytes into frames
 * and passes each valid packet to Handle, which logs it and builds the reply; Feed then applies
 * the hold, late and follow settings and returns what is to be sent now. The UDP and TCP classes
 * each run a thread on a loopback socket and hand what arrives to Answer. One mutex guards the
 * box's state, and each link guards its peer with another. StopSignal wakes a link's thread so
 * that its destructor can join it.
 */
#include "dovrel/tests/support/kordel/KordelBox.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <utility>

namespace kordeltest {

using kordel::Frame;

KordelBox::KordelBox() = default;

// A refused command is still logged and acknowledged, but the acknowledgement carries 0 and the
// value sent is not stored.
void KordelBox::Refuse(std::uint8_t id)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_refused.insert(id);
}

// An ignored command is logged, yet gets no reply and changes no stored value.
void KordelBox::Ignore(std::uint8_t id)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_ignored.insert(id);
}

// Works like Ignore for every id at once.
void KordelBox::SetSilent(bool silent)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_silent = silent;
}

// Switching the hold off does not send what was held; those bytes wait for TakeHeld.
void KordelBox::SetHold(bool hold)
{
  std::lock_guard<std::mutex> hold_(m_lock);
  m_hold = hold;
}

// Arms the hold for one packet: replies before the next packet with this id still go out, while
// its own reply and the later ones are held.
void KordelBox::HoldFrom(std::uint8_t id)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_holdFrom = id;
}

std::vector<std::uint8_t> KordelBox::TakeHeld()
{
  std::lock_guard<std::mutex> hold(m_lock);
  // Hands over the bytes and empties the store in one step. The hold itself stays on.
  return std::exchange(m_held, {});
}

void KordelBox::AnswerOneLate(std::uint8_t id)
{
  std::lock_guard<std::mutex> hold(m_lock);
  // The lookup is made for its side effect: it creates an empty entry for the id. That entry
  // stands for the reply sent in place of the first real one, so the first command gets nothing.
  m_late[id];
}

void KordelBox::FollowRepliesWith(std::vector<std::uint8_t> bytes)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_follow = std::move(bytes);
}

void KordelBox::SetValue(std::uint8_t id, std::vector<std::uint8_t> selector, std::uint16_t value)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_values[{id, std::move(selector)}] = value;
}

// A setting that was never stored reads 0xFFFF, the same value Handle starts it with.
std::uint16_t KordelBox::Value(std::uint8_t id, std::vector<std::uint8_t> selector) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  const auto found = m_values.find({id, std::move(selector)});
  return found == m_values.end() ? 0xFFFF : found->second;
}

void KordelBox::SetMachineOptions(std::uint8_t status, std::uint8_t machineType, std::uint16_t controlType)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_optionsStatus = status;
  m_optionsMachine = machineType;
  m_optionsControl = controlType;
}

void KordelBox::SetFirmwareVersion(std::uint16_t version)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_firmware = version;
}

void KordelBox::SetSerialNumbers(std::uint32_t board, std::uint32_t assembly)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_board = board;
  m_assembly = assembly;
}

std::vector<Received> KordelBox::Commands() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_commands;
}

std::size_t KordelBox::Count(std::uint8_t id) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  std::size_t n = 0;
  for (const Received& r : m_commands)
    n += r.id == id;
  return n;
}

// Waits for the total logged since the last ClearCommands, not for new arrivals, so it returns at
// once if enough are there. False means that the time ran out.
bool KordelBox::AwaitCount(std::uint8_t id, std::size_t count, int patienceMs) const
{
  std::unique_lock<std::mutex> hold(m_lock);
  return m_changed.wait_for(hold, std::chrono::milliseconds(patienceMs), [&] {
    std::size_t n = 0;
    for (const Received& r : m_commands)
      n += r.id == id;
    return n >= count;
  });
}

void KordelBox::ClearCommands()
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_commands.clear();
}

// A frame may be split over several calls or share one with others, since m_pending keeps an
// unfinished frame between calls.
std::vector<std::uint8_t> KordelBox::Feed(const std::uint8_t* bytes, std::size_t count)
{
  std::vector<std::uint8_t> out;
  std::lock_guard<std::mutex> hold(m_lock);
  // The replies from `sentUpTo` on are held; none while the box does not hold.
  std::optional<std::size_t> sentUpTo;
  if (m_hold)
    sentUpTo = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[i];
    // A start byte always begins a new frame, so a frame that was cut off is dropped and the next
    // one is read whole.
    if (b == kordel::kSTX)
      m_pending.clear();
    if (m_pending.empty() && b != kordel::kSTX)
      continue;
    m_pending.push_back(b);
    // Bounds a frame whose end byte never comes; the bytes after it are skipped until the next
    // start byte.
    if (m_pending.size() > 2 * kordel::kPacketCapacity) {
      m_pending.clear();
      continue;
    }
    if (b != kordel::kETX || m_pending.size() < 3)
      continue;
    // The end byte is left off but the start byte is passed along. A frame that fails to unframe
    // is dropped without log or reply.
    if (const auto packet = kordel::Unframe(m_pending.data(), m_pending.size() - 1)) {
      if (m_holdFrom == packet->id) {
        m_holdFrom.reset();
        m_hold = true;
        // Set before Handle adds the reply, so this packet's reply is the first one held. If the
        // box was already holding, the earlier mark stays.
        if (!sentUpTo)
          sentUpTo = out.size();
      }
      const std::size_t replyAt = out.size();
      Handle(*packet, out);
      // Swaps the new reply for the one kept last time. With replies A, B and C to three commands,
      // the first command gets nothing, the second gets A and the third gets B.
      if (const auto late = m_late.find(packet->id); late != m_late.end()) {
        std::vector<std::uint8_t> reply(out.begin() + std::ptrdiff_t(replyAt), out.end());
        out.resize(replyAt);
        out.insert(out.end(), late->second.begin(), late->second.end());
        late->second = std::move(reply);
      }
      // The extra bytes follow only a reply that is really there, and they are held together with
      // it.
      if (out.size() > replyAt)
        out.insert(out.end(), m_follow.begin(), m_follow.end());
    }
    m_pending.clear();
  }
  // Wakes AwaitCount, which counts again once this call lets go of the lock.
  m_changed.notify_all();
  if (sentUpTo) {
    // Splits the output at the mark: of 20 bytes with the mark at 8, the first 8 are returned and
    // the other 12 are added to the held ones.
    m_held.insert(m_held.end(), out.begin() + std::ptrdiff_t(*sentUpTo), out.end());
    out.resize(*sentUpTo);
  }
  return out;
}

// Bytes of a command's data that select which setting it is (side, valve, axis).
std::size_t KordelBox::SelectorLength(std::uint8_t id)
{
  // The value follows the selector, so id 0x16 needs at least 4 bytes of data before Handle reads
  // a value from it.
  switch (id) {
  case 0x16: return 2;
  case 0x20: case 0x35: case 0x38: case 0x61: case 0x64: return 1;
  default: return 0;
  }
}

// Runs with m_lock held by Feed and must not take it again, as the mutex is not recursive. Logging
// comes first, so unanswered commands are counted too.
void KordelBox::Handle(const kordel::Packet& packet, std::vector<std::uint8_t>& out)
{
  m_commands.push_back({packet.id, packet.data});
  if (m_silent || m_ignored.count(packet.id))
    return;
  const bool accepted = !m_refused.count(packet.id);
  std::uint16_t value = 0;
  const std::size_t selector = SelectorLength(packet.id);
  if (packet.id == 0x13) {
    value = m_firmware;
  } else if (packet.data.size() >= selector + 2) {
    const std::vector<std::uint8_t> key(packet.data.begin(), packet.data.begin() + std::ptrdiff_t(selector));
    const std::uint16_t sent = kordel::U16(&packet.data[selector]);
    // Creates the setting as 0xFFFF on first use and otherwise leaves it alone.
    auto& stored = m_values.try_emplace({packet.id, key}, std::uint16_t(0xFFFF)).first->second;
    // Sending 0xFFFF is a query. After 250 is stored, a query answers 250, and a refused 300 also
    // answers 250, with status 0.
    if (sent != 0xFFFF && accepted)
      stored = sent;
    value = stored;
  }
  std::vector<std::uint8_t> ack{packet.id, std::uint8_t(accepted ? 1 : 0)};
  kordel::PutU16(ack, value);
  switch (packet.id) {
  case 0x1A: {
    const std::uint8_t side = packet.data.empty() ? 0 : packet.data[0];
    // The reply repeats the side asked for, or 0 if the command had no data. It returns, so no
    // acknowledgement follows.
    auto reply = Frame(0x1B, {side, 7, 1, 2, 3, 4, 5, 6});
    out.insert(out.end(), reply.begin(), reply.end());
    return;
  }
  case 0x3A: {
    auto reply = Frame(0x33, {0x5A});
    out.insert(out.end(), reply.begin(), reply.end());
    return;
  }
  case 0x3F: {
    std::vector<std::uint8_t> d;
    kordel::PutU32(d, m_board);
    auto reply = Frame(0x40, d);
    out.insert(out.end(), reply.begin(), reply.end());
    // Leaves the switch rather than returning, so the acknowledgement goes out after the data
    // frame, as it does for 0x42.
    break;
  }
  case 0x42: {
    // The highest byte goes first: 0x01020304 is sent as 1, 2, 3, 4.
    const std::vector<std::uint8_t> d{std::uint8_t(m_assembly >> 24), std::uint8_t(m_assembly >> 16),
                                      std::uint8_t(m_assembly >> 8), std::uint8_t(m_assembly)};
    auto reply = Frame(0x43, d);
    out.insert(out.end(), reply.begin(), reply.end());
    break;
  }
  case 0x65: {
    // Here the low byte goes first: a control type of 0x0102 is sent as 2, 1.
    auto reply = Frame(0x66, {m_optionsMachine, 0, std::uint8_t(m_optionsControl & 0xFF),
                              std::uint8_t(m_optionsControl >> 8), 0, 0, m_optionsStatus, 0});
    out.insert(out.end(), reply.begin(), reply.end());
    return;
  }
  case 0x00: // the driver's keep-alive after each packet on TCP
  case 0x10: case 0x11: case 0x12: case 0x32: case 0x36: case 0x58: case 0x59: case 0x5A: case 0x5B:
    return; // fire-and-forget: the stream switch and data
  default:
    break;
  }
  auto reply = Frame(kordel::PACKET_Acknowledge, ack);
  out.insert(out.end(), reply.begin(), reply.end());
}

// The flags travel in two halves, the low one first and the high one after the rotation:
// 0x00030001 puts 0x0001 first and 0x0003 fifth. Signed values go as their 16-bit pattern, so -1
// becomes 0xFFFF.
std::vector<std::uint8_t> KordelBox::SensorPacket(std::uint32_t flags, std::int16_t cross, std::int16_t main,
                                                  std::int16_t rotation, std::int16_t left, std::int16_t right)
{
  std::vector<std::uint8_t> d;
  kordel::PutU16(d, std::uint16_t(flags & 0xFFFF));
  kordel::PutU16(d, std::uint16_t(cross));
  kordel::PutU16(d, std::uint16_t(main));
  kordel::PutU16(d, std::uint16_t(rotation));
  kordel::PutU16(d, std::uint16_t(flags >> 16));
  kordel::PutU16(d, std::uint16_t(left));
  kordel::PutU16(d, std::uint16_t(right));
  return Frame(kordel::PACKET_SensorData, d);
}

// --- The UDP link

namespace {
// Port 0 lets the system pick a free port, which PortOf then reads back.
int BoundSocket(std::uint16_t port)
{
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = htons(port);
  ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
  return s;
}
std::uint16_t PortOf(int s)
{
  sockaddr_in local{};
  socklen_t length = sizeof local;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
  return ntohs(local.sin_port);
}
} // namespace

StopSignal::StopSignal() : m_event(::eventfd(0, EFD_CLOEXEC)) {}

StopSignal::~StopSignal()
{
  if (m_event >= 0)
    ::close(m_event);
}

void StopSignal::Stop()
{
  // The flag is set before the write, so a thread woken by the event finds it set. Nothing reads
  // the event, so it stays readable and later waits end as well.
  m_stopped.store(true);
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(m_event, &one, sizeof one);
}

bool StopSignal::Wait(int fd) const
{
  while (!m_stopped.load()) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_event, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0)
      continue; // interrupted
    // Checked before the socket, so a stop wins when both are ready.
    if (fds[1].revents != 0)
      return false;
    // Errors and hang-ups count as ready too, so the caller's receive call gets to see them.
    if (fds[0].revents != 0)
      return true;
  }
  return false;
}

// PortOf reads m_socket, so the class must declare m_socket before m_port. The thread starts last,
// when both are set.
KordelBoxUdp::KordelBoxUdp() : m_socket(BoundSocket(0)), m_port(PortOf(m_socket))
{
  m_thread = std::thread([this] { Run(); });
}

KordelBoxUdp::~KordelBoxUdp()
{
  // The order matters: the thread must be woken and joined before its socket is closed.
  m_wake.Stop();
  m_thread.join();
  ::close(m_socket);
}

XMLComms KordelBoxUdp::Comms() const
{
  XMLComms comms;
  comms.ConnectionType = L"UDP";
  comms.ListenIPAddress = htonl(INADDR_LOOPBACK);
  // Addresses are in network byte order but ports in host order. The driver's own port is picked
  // anew on each call.
  comms.ListenPort = FreePort();
  comms.DestinationIPAddress = htonl(INADDR_LOOPBACK);
  comms.DestinationPort = m_port;
  return comms;
}

std::uint16_t KordelBoxUdp::FreePort()
{
  const int s = BoundSocket(0);
  // The socket is closed before returning so that the driver can bind the port itself.
  const std::uint16_t port = PortOf(s);
  ::close(s);
  return port;
}

bool KordelBoxUdp::Push(const std::vector<std::uint8_t>& bytes)
{
  std::lock_guard<std::mutex> hold(m_peerLock);
  // The driver's address is known only after its first datagram, so a push before that sends
  // nothing.
  if (!m_havePeer)
    return false;
  return ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(m_peer.data()),
                  socklen_t(m_peer.size())) == ssize_t(bytes.size());
}

void KordelBoxUdp::Run()
{
  std::uint8_t buffer[2048];
  while (m_wake.Wait(m_socket)) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n <= 0)
      continue;
    {
      std::lock_guard<std::mutex> hold(m_peerLock);
      // The latest sender replaces the one before, so Push reaches whoever was heard last.
      m_peer.assign(reinterpret_cast<std::uint8_t*>(&from), reinterpret_cast<std::uint8_t*>(&from) + length);
      m_havePeer = true;
    }
    Answer(buffer, std::size_t(n));
  }
}

// --- The TCP link

KordelBoxTcp::KordelBoxTcp()
{
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(m_listen, reinterpret_cast<sockaddr*>(&local), sizeof local);
  ::listen(m_listen, 4);
  m_port = PortOf(m_listen);
  // The socket is already listening, so a driver that connects before the thread runs simply waits
  // in the queue.
  m_thread = std::thread([this] { Run(); });
}

KordelBoxTcp::~KordelBoxTcp()
{
  m_wake.Stop();
  m_thread.join();
  std::lock_guard<std::mutex> hold(m_clientLock);
  if (m_client >= 0)
    ::close(m_client);
  ::close(m_listen);
}

XMLComms KordelBoxTcp::Comms() const
{
  XMLComms comms;
  comms.ConnectionType = L"TCP";
  comms.IPAddress = htonl(INADDR_LOOPBACK);
  comms.Port = m_port;
  return comms;
}

bool KordelBoxTcp::Push(const std::vector<std::uint8_t>& bytes)
{
  std::lock_guard<std::mutex> hold(m_clientLock);
  // MSG_NOSIGNAL turns a send to a closed connection into an error, where SIGPIPE would end the
  // test process.
  return m_client >= 0 && ::send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

void KordelBoxTcp::Run()
{
  std::uint8_t buffer[2048];
  for (;;) {
    int client;
    {
      std::lock_guard<std::mutex> hold(m_clientLock);
      client = m_client;
    }
    // Serves one client at a time: while one is connected the listening socket is not watched, so
    // another waits in the queue.
    if (!m_wake.Wait(client >= 0 ? client : m_listen))
      break;
    if (client < 0) {
      const int accepted = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      std::lock_guard<std::mutex> hold(m_clientLock);
      // A failed accept stores -1, which means no client, so the loop waits for a connection
      // again.
      m_client = accepted;
      continue;
    }
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) {
      // Closing and clearing under one lock keeps Push from sending on a closed descriptor.
      std::lock_guard<std::mutex> hold(m_clientLock);
      ::close(m_client);
      m_client = -1; // the driver hung up: wait for its next connection
      continue;
    }
    Answer(buffer, std::size_t(n));
  }
}

} // namespace kordeltest
