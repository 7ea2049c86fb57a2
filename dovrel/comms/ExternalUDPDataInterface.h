// CExternalUDPDataInterface: a control interface that publishes the machine's data to an outside
// system over UDP. The outside system sends small request packets (start or stop a stream,
// identify); the interface answers by sending the latest value of each requested data packet to
// the requester's address and reply port, either whenever every packet of the request has fresh
// data (mode 0) or every 100 ms (any other mode). The machine pushes its data in through the
// setters: position, implement heading and speed.
//
// Wire packet, both ways, integers little-endian: packet id (16 bits), payload length L (16
// bits), L payload bytes; a datagram may hold several packets back to back. In: 1 start (reply
// port, mode byte, packet ids), 2 stop (reply port, unused mode byte, packet ids; the single id
// 0 stands for every id), 7 identify (reply port). Out: 3 position (three doubles), 4 heading
// (tenths of a degree, 0-3599), 5 speed (times 1000, low 16 bits), 6 surface-miner depth of cut,
// 8 identity.
//
// Threads: the setters run on the machine's thread; a receive thread reads and parses requests,
// a send thread sends what is queued and the periodic streams. One lock guards the request list,
// the send queue, the identify request and the latest data. The request list and the send queue
// are bounded (ExternalUDPDataSettings), so a flood of requests cannot grow them. CloseComms
// stops both threads by their stop flag and events and joins them, logging a thread that did not
// end within the join limit; the destructor closes too, so no thread outlives the object.
#pragma once

#include "dovrel/sensor/ControlInterface.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSensorClock;
class CUDPComms;
class CWinThread;

// The interface's settings, each defaulting to the system's value.
struct ExternalUDPDataSettings {
  // The local address the interface listens on (dotted IPv4). Loopback until the machine network's
  // address is configured, so an unconfigured machine never answers on another network.
  std::string LocalAddress = "127.0.0.1";
  WORD LocalPort = 3362;
  WORD PeerPort = 3362;
  // The most streaming requests kept, and the most request copies waiting to be sent.
  std::size_t RequestLimit = 32;
  std::size_t QueueLimit = 64;
  // The receive thread's read time-out and its pause after a read that brought nothing.
  DWORD ReadTimeoutMs = 100;
  DWORD IdlePauseMs = 10;
  // The period of the streams of every mode other than 0.
  DWORD SendPeriodMs = 100;
  // How long CloseComms waits for each thread before it logs it as late (it still waits for it).
  DWORD JoinLimitMs = 5000;
  // The UDP transport's pause between its open attempts.
  DWORD OpenRetryPauseMs = 50;
};

// One streaming request.
struct ExternalUDPDataPacket {
  struct Entry {
    BYTE Fresh = 0;
    WORD Id = 0;
  };
  // True for mode 0: sent when every listed packet has new data.
  bool SendOnNewData = true;
  std::vector<Entry> Packets;
  // The requester's IPv4 address (network byte order, as the socket reports it) and reply port.
  DWORD Address = 0;
  WORD Port = 0;
};

class CExternalUDPDataInterface : public virtual CControlInterface {
public:
  // Packet ids.
  static constexpr WORD kStartStreaming = 1;
  static constexpr WORD kStopStreaming = 2;
  static constexpr WORD kMachinePosition = 3;
  static constexpr WORD kImplementHeading = 4;
  static constexpr WORD kMachineSpeed = 5;
  static constexpr WORD kDepthOfCut = 6;
  static constexpr WORD kIdentify = 7;
  static constexpr WORD kIdentity = 8;
  // The most bytes one datagram carries, sent or read.
  static constexpr std::size_t kDatagramLimit = 1024;
  static constexpr UINT IDS_EXTERNAL_UDP_INTERFACE = 15284;

  explicit CExternalUDPDataInterface(unsigned short identity,
                                     const ExternalUDPDataSettings& settings = ExternalUDPDataSettings());
  // Closes (threads stopped and joined) when still open.
  ~CExternalUDPDataInterface() override;
  CExternalUDPDataInterface(const CExternalUDPDataInterface&) = delete;
  CExternalUDPDataInterface& operator=(const CExternalUDPDataInterface&) = delete;

  static CString StaticIdentifier() { return L"External UDP Data"; }

  // The clock the send thread's period runs on; the system's by default. Set before opening.
  void SetClock(const CSensorClock& clock) { m_clock = &clock; }

  // ---- CControlInterface ----
  // Opens the transport and starts the receive and send threads; false when the transport
  // cannot open (no thread starts). True at once when already open.
  bool OpenComms() override;
  // Stops and joins both threads, closes the transport; always true.
  bool CloseComms() override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_EXTERNAL_UDP_INTERFACE; }
  // The interface keeps nothing in the machine file.
  void BuildXML(CXMLMachineFile&) override {}
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  // ---- the machine's data ----
  virtual void SetMachinePosition(double first, double second, double third);
  // Radians; sent as tenths of a degree in [0, 360). A value that is not finite is not sent.
  virtual void SetImplementHeading(double heading);
  // Sent as speed times 1000, truncated, low 16 bits. A value that is not finite is not sent.
  virtual void SetMachineSpeed(double speed);

  // What the interface holds now (for its owner's status and the tests).
  std::size_t RequestCount() const;
  std::size_t QueuedCount() const;
  std::vector<ExternalUDPDataPacket> Requests() const;
  // Requests and queued copies refused because their bound was reached, since construction.
  std::size_t RefusedRequests() const { return m_refusedRequests.load(); }
  std::size_t RefusedQueued() const { return m_refusedQueued.load(); }
  // The lines logged (threads late at a close, a pass of the receive thread that failed); the
  // newest kLogLines.
  std::vector<std::string> Log() const;
  static constexpr std::size_t kLogLines = 64;

  // Encodings of the outgoing packets: header and payload.
  static std::vector<unsigned char> MakePacket(WORD id, const unsigned char* payload, WORD length);
  // Tenths of a degree in [0, 3599]; false for a value that is not finite.
  static bool HeadingTenths(double radians, WORD& tenths);
  // Speed times 1000 truncated towards zero, its low 16 bits; false for a value not finite.
  static bool SpeedCode(double speed, WORD& code);

protected:
  // Stores `packet` as the latest data of `id` and marks it fresh in every request that lists it;
  // a mode-0 request whose entries are all fresh is queued for sending.
  void NewDataAvailable(unsigned short id, std::vector<unsigned char> packet);
  // Sends the latest data of the request's packets as one datagram of at most kDatagramLimit
  // bytes (a packet that does not fit whole is left out); called with m_lock held.
  void SendPacket(ExternalUDPDataPacket& request);
  // One received packet: `length` bytes at `data`, header included.
  virtual void ParseReceivedPacket(DWORD address, unsigned char* data, int length);
  virtual void ParseUnknownPacket(unsigned char* data, int length);
  // One datagram as the receive thread read it: walks its packets (checking the stop flag
  // before each) and parses each.
  void ParseDatagram(DWORD address, unsigned char* data, std::size_t count);
  void Trace(const std::string& line) const;

  // Guards the request list, the send queue, the identify request and the latest data.
  mutable std::mutex m_lock;

private:
  // A packet whose payload is one 16-bit value, as NewDataAvailable takes it.
  void NewWordAvailable(WORD id, WORD value);
  void ParseStartStreaming(DWORD address, const unsigned char* payload, std::size_t count);
  void ParseStopStreaming(DWORD address, const unsigned char* payload, std::size_t count);
  static void ParseIds(const unsigned char* payload, std::size_t count, std::vector<WORD>& ids);
  // Appends a copy to the send queue and signals the send thread; false when the queue is full.
  // With m_lock held.
  bool Enqueue(const ExternalUDPDataPacket& request);
  static UINT ReceiveThreadProc(LPVOID param);
  static UINT SendThreadProc(LPVOID param);
  void ReceiveLoop();
  void SendLoop();
  void SendQueued();
  void JoinThread(CWinThread*& thread, const char* name);
  // Stops and joins the threads and closes the transport; with m_openLock held.
  void Stop();
  const CSensorClock& Clock() const;

  const ExternalUDPDataSettings m_settings;
  const CSensorClock* m_clock = nullptr;
  std::unique_ptr<CUDPComms> m_comms;
  std::vector<ExternalUDPDataPacket> m_requests;
  std::deque<ExternalUDPDataPacket> m_sendQueue;
  ExternalUDPDataPacket m_identifyRequest;
  std::map<WORD, std::vector<unsigned char>> m_latest;
  // Auto-reset: a copy was queued (it also wakes the send thread to stop); the receive thread's
  // pauses end on the stop event.
  HANDLE m_queuedEvent = nullptr;
  HANDLE m_stopEvent = nullptr;
  CWinThread* m_receiveThread = nullptr;
  CWinThread* m_sendThread = nullptr;
  std::atomic<bool> m_stop{false};
  // Serialises OpenComms and CloseComms.
  std::mutex m_openLock;
  std::atomic<std::size_t> m_refusedRequests{0};
  std::atomic<std::size_t> m_refusedQueued{0};
  mutable std::mutex m_logLock;
  mutable std::deque<std::string> m_log;
};
