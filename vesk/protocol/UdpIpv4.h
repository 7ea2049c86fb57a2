// The UDP/IPv4 transport of the site protocol.
//
// Given a list of site servers, the transport picks one in turn, finds the local adapter that
// reaches it, opens the main UDP socket on that adapter (bound to the first free port from the
// base port, 20211 by default) and a second socket that listens on the server's multicast
// group, receives datagrams on its own thread into a queue, sends datagrams to peers by id,
// keeps the peer table, reopens its sockets after errors, after a minute without traffic on the
// main socket and when the server list changes, and reports changes of its state to the engine.
//
// On Linux: a plain bind already refuses a port in use, so the main socket needs no exclusive
// use option; the multicast socket binds to the group address itself (a socket bound to a unicast
// address receives no group traffic here); group datagrams leave through the record's adapter.
// Socket errors are kept as the system's numbers inside the transport.
//
// Hostile or broken peers: a datagram longer than the datagram area is dropped whole (the
// socket reports its real length), not cut short into one that parses differently; the
// received queue holds at most `receiveQueueLimit` datagrams, and one arriving at a full queue
// is dropped. Both kinds are counted (GetReceiveDrops) and logged, at the first drop and each
// time the count doubles.
#pragma once

#include "platform/net/Adapters.h"
#include "platform/net/Winsock.h"
#include "vesk/protocol/PeerTable.h"
#include "vesk/protocol/PosixSync.h"
#include "vesk/protocol/SiteClock.h"
#include "vesk/protocol/Transport.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qelv_vesk {

// One site server of the list given to CUdpIpv4::Open.
struct ServerEndpoint {
  std::string host;        // dotted address or host name
  std::uint16_t port = 0;  // the server's port; the multicast socket listens on port - 1
  std::uint32_t group = 0; // multicast group, host order; 0 = none
};

// The transport's ports and time base, with the system's values as defaults.
struct UdpTransportSettings {
  std::uint16_t basePort = 20211;      // first local port tried for the main socket
  unsigned portsToTry = 250;           // ports tried from the base port
  std::uint32_t retryPause = 1000;     // ms between maintenance attempts while no socket is open
  std::uint32_t pollInterval = 100;    // ms the receive thread waits for its sockets (a close ends it)
  std::uint32_t silenceLimit = 60000;  // ms without a datagram on the main socket before reopening it
  std::uint32_t recentExpiry = 60000;  // ms a unicast destination keeps getting group sends
  unsigned passesBeforeRetry = 20;     // receive passes before a closed main socket is reopened
  int multicastTtl = 32;
  // Received datagrams waiting for the engine (about 1.6 KB each): the engine empties the queue
  // on every cycle, so only a flood fills it.
  std::size_t receiveQueueLimit = 2048;
  MonotonicClock clock = SteadyMilliseconds;
  // The adapter list (the system's by default).
  std::vector<platform::net::NetworkAdapter> (*adapters)() = platform::net::GetAdapters;
};

// Datagrams the receive path dropped since the transport was made.
struct ReceiveDrops {
  std::uint64_t oversize = 0;  // longer than the datagram area
  std::uint64_t queueFull = 0; // arrived while the received queue was full
};

class CUdpIpv4 : public ITransport {
public:
  explicit CUdpIpv4(UdpTransportSettings settings = {});
  ~CUdpIpv4() override;

  // Stores the list as the pending list and starts the receive thread if it is not running;
  // returns true.
  bool Open(const std::vector<ServerEndpoint>& servers);
  // Stops and joins the receive thread, then closes and removes every interface record.
  void Close();
  // The current server's host text as the list gave it; empty before a server was found.
  std::string GetServerHost();
  // The current server's port; 0 before a server was found.
  std::uint16_t GetServerPort();
  // The IPv4 address (host byte order) the server entry in use resolved to; 0 before one did.
  std::uint32_t GetServerAddress();

  bool IsOpen() override;
  void Refresh() override;
  void SetCallback(IProtocolTransportCallback* callback) override;
  void GetState(bool& open, std::string& text, std::uint8_t& instance) override;
  void GetPeerText(std::string& text, std::int32_t peerId) override;
  void BeginPeerGeneration() override;
  void PurgeStalePeers() override;
  void AddUpdatePeer(std::int32_t peerId, const char* addressText) override;
  void AddEndpoint(const char* addressText) override;
  void RemovePeer(std::int32_t peerId) override;
  void RemoveEndpoint(const char* addressText) override;
  bool Dequeue(PacketBuffer*& buffer) override;
  bool Send(const PacketBuffer* buffer) override;

  // What the main socket is bound to (0 while closed) and how often a main socket was opened.
  std::uint16_t GetBoundPort();
  unsigned GetMainSocketOpenCount();
  ReceiveDrops GetReceiveDrops() const;

  // The adapter that reaches `server`: the first whose subnet holds it, else the one with the
  // best interface index (when known), else the one whose address is the server's. Adapters
  // count with an address other than 0 and 255.255.255.255 and a netmask other than 0; a
  // point-to-point adapter's netmask 255.255.255.255 is read as 255.255.255.0.
  static std::optional<platform::net::NetworkAdapter>
  ChooseAdapter(const std::vector<platform::net::NetworkAdapter>& adapters, std::uint32_t server,
                bool bestKnown, unsigned bestIndex);

private:
  struct InterfaceRecord {
    std::uint32_t localAddress = 0;
    std::uint16_t configuredPort = 0;
    std::uint16_t basePort = 0;
    std::uint32_t group = 0;
    SOCKET mainSocket = INVALID_SOCKET;
    SOCKET groupSocket = INVALID_SOCKET;
    std::uint32_t netmask = 0;
    int mainError = 0;
    int groupError = 0;
    std::uint16_t boundPort = 0;
    std::string adapterText;
    std::uint64_t lastReceive = 0; // monotonic ms
    std::map<std::pair<std::uint32_t, std::uint16_t>, std::uint64_t> recentlyAddressed;
  };

  void ReceiveLoop();
  bool ApplyPendingList();
  void ResetRecord(InterfaceRecord& record);
  bool Maintain(InterfaceRecord& record);
  bool FindServer(InterfaceRecord& record);
  bool ResolveInto(const ServerEndpoint& server, InterfaceRecord& record, std::uint32_t& serverAddress);
  void CheckState();
  // Calls the callback, if one is set, with the code.
  void Report(int code);
  void CloseSockets(InterfaceRecord& record);
  void RecordError(InterfaceRecord& record, bool mainSocket);
  void ReceiveOn(InterfaceRecord& record, bool mainSocket);
  // Counts a dropped datagram and logs the first drop and each doubling of the count.
  static void CountDrop(std::atomic<std::uint64_t>& count, const char* why, const char* peerText);
  bool SendTo(InterfaceRecord& record, std::uint32_t address, std::uint16_t port, const PacketBuffer* buffer);
  // Waits up to `ms` for Close; false when the thread is to stop.
  bool PauseUnlessStopped(std::uint32_t ms);

  UdpTransportSettings m_settings;
  qelv_util::cPosixMutex m_interfaceLock{qelv_util::cPosixMutex::Recursive};
  std::vector<InterfaceRecord> m_records;

  qelv_util::cPosixMutex m_listLock{qelv_util::cPosixMutex::Recursive};
  std::vector<ServerEndpoint> m_active;
  std::vector<ServerEndpoint> m_pending;
  bool m_pendingSet = false;
  std::uint32_t m_rotation = 0;
  std::string m_serverHost;
  std::uint16_t m_serverPort = 0;
  std::uint32_t m_serverAddress = 0;
  std::uint8_t m_portOffset = 0;
  unsigned m_openCount = 0;

  qelv_util::cPosixMutex m_stateLock{qelv_util::cPosixMutex::Recursive};
  bool m_publishedOpen = false;
  std::string m_publishedText;
  std::uint8_t m_publishedOffset = 0;

  std::thread m_thread;
  std::atomic<bool> m_stop{true};
  std::atomic<bool> m_running{false};
  std::mutex m_stopMutex;
  std::condition_variable m_stopSignal;

  CPeerTable m_peers;
  std::mutex m_callbackLock; // held while the callback runs
  IProtocolTransportCallback* m_callback = nullptr;
  bool m_queuedFlag = false;

  qelv_util::cPosixMutex m_queueLock{qelv_util::cPosixMutex::Recursive};
  std::deque<PacketBuffer*> m_queue;
  std::atomic<std::uint64_t> m_oversizeDrops{0};
  std::atomic<std::uint64_t> m_queueFullDrops{0};
};

} // namespace qelv_vesk
