// An emulated Kordel control box for tests: the box's side of the packet protocol (it answers
// every command of the table with an acknowledgement, keeps each setting it is sent and hands it
// back to a query, answers the valve-settings, options, serial-number and machine-options
// requests with their packets) and a loopback UDP link to the driver. The test chooses what the
// box refuses, whether it answers at all, and pushes sensor packets. Every command the box
// receives is recorded in order. Thread-safe.
#pragma once

#include "dovrel/kordel/KordelPackets.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "testsupport/WaitFor.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace kordeltest {

struct Received {
  std::uint8_t id = 0;
  std::vector<std::uint8_t> data;
};

class KordelBox {
public:
  KordelBox();

  // Feeds bytes from the driver; returns the box's reply bytes.
  std::vector<std::uint8_t> Feed(const std::uint8_t* bytes, std::size_t count);

  // What the box does.
  void Refuse(std::uint8_t id);          // acknowledges the command as refused
  void Ignore(std::uint8_t id);          // sends no acknowledgement for it
  void SetSilent(bool silent);           // answers nothing at all
  // While held, replies are kept back (TakeHeld hands them out) instead of being sent.
  void SetHold(bool hold);
  // Answers at once until command `id` comes, then holds from its reply on. A serial line's
  // device that answers at once ends a read waiting for more within milliseconds, as if its
  // time-out had passed: a reply the test holds and lets go later would come after the driver
  // has given up, so what the link must answer at once (the handshake) is not held.
  void HoldFrom(std::uint8_t id);
  std::vector<std::uint8_t> TakeHeld();
  // Answers each command `id` one command late: its reply goes out when the next command `id`
  // comes, in place of that one's, which waits in turn (the first command gets no reply).
  void AnswerOneLate(std::uint8_t id);
  // Sends `bytes` (a sensor packet, say) right behind each reply, in the same write.
  void FollowRepliesWith(std::vector<std::uint8_t> bytes);
  void SetValue(std::uint8_t id, std::vector<std::uint8_t> selector, std::uint16_t value);
  std::uint16_t Value(std::uint8_t id, std::vector<std::uint8_t> selector = {}) const;
  void SetFirmwareVersion(std::uint16_t version);
  void SetSerialNumbers(std::uint32_t board, std::uint32_t assembly);
  // The answer to the machine-options request: its status, machine type and control type.
  void SetMachineOptions(std::uint8_t status, std::uint8_t machineType, std::uint16_t controlType);

  // Commands received, in order; the count of one identifier.
  std::vector<Received> Commands() const;
  std::size_t Count(std::uint8_t id) const;
  // Waits (up to `patience`) until at least `count` commands of `id` arrived.
  bool AwaitCount(std::uint8_t id, std::size_t count, int patienceMs = 10000) const;
  void ClearCommands();

  // A sensor-data packet (0x51) on the wire.
  static std::vector<std::uint8_t> SensorPacket(std::uint32_t flags, std::int16_t cross = 0, std::int16_t main = 0,
                                                std::int16_t rotation = 0, std::int16_t left = 0, std::int16_t right = 0);

private:
  void Handle(const kordel::Packet& packet, std::vector<std::uint8_t>& out);
  static std::size_t SelectorLength(std::uint8_t id);

  mutable std::mutex m_lock;
  mutable std::condition_variable m_changed;
  std::vector<std::uint8_t> m_pending; // bytes of a packet not yet complete
  std::set<std::uint8_t> m_refused, m_ignored;
  bool m_silent = false;
  bool m_hold = false;
  std::optional<std::uint8_t> m_holdFrom;
  std::vector<std::uint8_t> m_held;
  std::map<std::uint8_t, std::vector<std::uint8_t>> m_late; // the reply each late-answered id owes
  std::vector<std::uint8_t> m_follow;
  std::map<std::pair<std::uint8_t, std::vector<std::uint8_t>>, std::uint16_t> m_values;
  std::uint16_t m_firmware = 215;
  std::uint32_t m_board = 0x01020304, m_assembly = 0x0A0B0C0D;
  std::uint8_t m_optionsStatus = 3, m_optionsMachine = 9;
  std::uint16_t m_optionsControl = 0x1234;
  std::vector<Received> m_commands;
};

// The box at the end of one link to the driver: what the driver's comms record must hold to
// reach it, and how the test sends the box's own packets.
class KordelBoxLink {
public:
  virtual ~KordelBoxLink() = default;
  KordelBox& Box() { return m_box; }
  // The comms part of the driver's record that reaches this box.
  virtual XMLComms Comms() const = 0;
  // Sends bytes to the driver; false while no driver is connected.
  virtual bool Push(const std::vector<std::uint8_t>& bytes) = 0;
  // Ends a hold of the box and sends what it kept back.
  void Release()
  {
    m_box.SetHold(false);
    const std::vector<std::uint8_t> held = m_box.TakeHeld();
    if (!held.empty())
      Push(held);
  }

  // Waits until the box has sent every reply to what it was fed so far: a reply leaves the link's
  // reader after the command is counted, so a packet the test pushes may otherwise overtake it.
  bool AwaitRepliesSent() const
  {
    return testsupport::WaitFor([&] { return m_answering.load() == 0; }, std::chrono::seconds(10),
                                std::chrono::milliseconds(1));
  }

protected:
  // What the link's reader does with bytes from the driver: the box's replies go straight back.
  void Answer(const std::uint8_t* bytes, std::size_t count)
  {
    ++m_answering;
    const std::vector<std::uint8_t> reply = m_box.Feed(bytes, count);
    if (!reply.empty())
      Push(reply);
    --m_answering;
  }

  KordelBox m_box;

private:
  std::atomic<int> m_answering{0};
};

// The stop of a link's thread: the thread waits for its socket and this signal together, so it
// answers as soon as bytes come and ends as soon as the link goes, with no poll period.
class StopSignal {
public:
  StopSignal();
  ~StopSignal();
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  void Stop();
  // Waits until `fd` can be read (true) or Stop was called (false).
  bool Wait(int fd) const;

private:
  const int m_event;
  std::atomic<bool> m_stopped{false};
};

enum class LinkKind { Udp, Tcp, Serial };
// The box on a link of that kind (a pseudo-terminal behind a COM name for the serial one).
std::unique_ptr<KordelBoxLink> MakeBoxLink(LinkKind kind);
const char* LinkName(LinkKind kind);

// The box on a loopback UDP socket at a port the system chose; replies go to the sender of the
// last datagram, which is also where Push sends.
class KordelBoxUdp : public KordelBoxLink {
public:
  KordelBoxUdp();
  ~KordelBoxUdp() override;
  KordelBoxUdp(const KordelBoxUdp&) = delete;
  KordelBoxUdp& operator=(const KordelBoxUdp&) = delete;

  std::uint16_t Port() const { return m_port; }
  // A loopback port no socket holds at the moment, for the driver's own end.
  static std::uint16_t FreePort();
  XMLComms Comms() const override;
  bool Push(const std::vector<std::uint8_t>& bytes) override;

private:
  void Run();

  int m_socket = -1;
  std::uint16_t m_port = 0;
  StopSignal m_wake;
  std::mutex m_peerLock;
  bool m_havePeer = false;
  std::vector<std::uint8_t> m_peer; // sockaddr bytes
  std::thread m_thread;
};

// The box listening on loopback TCP at a port the system chose, one connection at a time.
class KordelBoxTcp : public KordelBoxLink {
public:
  KordelBoxTcp();
  ~KordelBoxTcp() override;
  KordelBoxTcp(const KordelBoxTcp&) = delete;
  KordelBoxTcp& operator=(const KordelBoxTcp&) = delete;
  XMLComms Comms() const override;
  bool Push(const std::vector<std::uint8_t>& bytes) override;

private:
  void Run();

  int m_listen = -1;
  std::uint16_t m_port = 0;
  StopSignal m_wake;
  std::mutex m_clientLock;
  int m_client = -1;
  std::thread m_thread;
};

} // namespace kordeltest
