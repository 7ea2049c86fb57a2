// The stream multiplexer: runs many logical streams over one tunnel. It owns the packet encoder
// and decoder, keeps the table of open streams, sends the hello, routes received packets, takes
// the streams' data in turn, queues connects while the tunnel is down, matches incoming connects
// with waiting acceptors, answers (and when configured sends) keep-alive pings, and fails every
// stream and asks the tunnel to reconnect when the connection breaks. Everything runs on the
// tunnel's I/O service, one handler at a time, without locks.
//
// Turns: each handler the I/O service runs for the multiplexer is one turn. What the turn's work
// asks of the streams on the I/O thread runs later in the same turn, in order, instead of going
// back through the I/O service, and a write that opens or ends a stream, or returns credit, waits
// for the end of the turn: a call's connect and its request data, an accept and its response
// data, or the credit for all the data one socket read held, leave in one socket write, without a
// system call of the I/O service between every step.
#pragma once

#include "MultiStream/PacketCodec.h"
#include "MultiStream/Tunnel.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/intrusive/list.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace multi_stream {

class Stream;

// What differs between the two deliverables that build this library, and its timers; the
// defaults are the program's values.
struct MultiStreamOptions {
  // Largest payload of one data packet (1024 in the site tool's build).
  std::uint32_t maxDataPayload = 320;
  // Incoming connects that may wait for an acceptor; 0 refuses those that find none (64 in the
  // site tool's build). With 0 a connect is refused once the handlers already queued on the I/O
  // service have run, so that an acceptor a handler asked for while the connect's bytes were
  // being decoded still takes it.
  std::uint32_t acceptQueueLimit = 0;
  // Control packets that may wait unsent when the peer asks for one more reply (a ping reply, the
  // refusal of a connect): a peer that keeps asking and never reads takes the tunnel down with
  // "peer does not read its replies" instead of growing the queue without end.
  std::uint32_t replyQueueLimit = 4096;
  // Idle ticks before a keep-alive ping is sent; 0 sends none (pings are still answered).
  std::uint32_t keepAliveInterval = 0;
  // Ticks to wait for a ping's reply before the tunnel is taken down.
  std::uint32_t keepAliveReplyTimeout = 60;
  std::chrono::milliseconds keepAliveTick{1000};
  // Period of the check of queued connects' deadlines.
  std::chrono::milliseconds connectTick{200};
};

// The link through which a stream waits on the ready list.
struct StreamReadyLink
    : boost::intrusive::list_base_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>> {
  bool OnReadyList() const { return is_linked(); }
  void LeaveReadyList() { unlink(); }
};

class MultiStream : public RefCount {
public:
  enum Role { kServerRole = 0, kClientRole = 1 };
  enum KeepAlive { kKeepAliveOff = 0, kKeepAliveArmed = 1, kPingOutstanding = 2 };

  explicit MultiStream(Ptr<Tunnel> tunnel, MultiStreamOptions options = {}, Role role = kClientRole);
  ~MultiStream() override;

  IoService& GetIoService() const { return *m_io; }
  const Ptr<Tunnel>& GetTunnel() const { return m_tunnel; }

  // Runs body on the I/O thread after what is already asked of this multiplexer: within the
  // running turn when called in one on the I/O thread, otherwise in a turn posted to the I/O
  // service. Never inside the call.
  void Defer(std::function<void()> body);

  // ---- used by the streams, on the I/O thread ----
  void RegisterStream(std::uint32_t id, Stream* stream);
  void UnregisterStream(std::uint32_t id);
  bool HasStream(std::uint32_t id) const { return FindStream(id) != nullptr; }
  void SendConnect(std::uint32_t id, const std::string& request, std::uint32_t credit);
  void SendAccept(std::uint32_t id, const std::string& response);
  void SendCredit(std::uint32_t id, std::uint32_t credit);
  void SendSoftClose(std::uint32_t id);
  void SendDisconnect(std::uint32_t id);
  void ScheduleStream(Stream* stream);
  // Keeps a connect until the tunnel is up; timeoutMs -1 waits without limit.
  void QueueConnect(Stream* stream, const std::string& request, std::int32_t timeoutMs);
  void CancelQueuedConnect(Stream* stream);
  void Accept(Stream* stream);
  void CancelAccept(Stream* stream);

  Tunnel::TunnelState tunnelState = Tunnel::kDown;
  // A stream that connects adds 2 and takes the result: 2, 4, 6 ... on the client side; the
  // server side counts from 1 (3, 5, 7 ...) so that the two never meet.
  std::uint32_t streamIdCounter = 0;
  const std::uint32_t maxDataPayload;

  // ---- inspection (I/O thread) ----
  std::size_t StreamCount() const { return m_streams.size(); }
  std::size_t PendingConnectCount() const { return m_pending.size(); }
  std::size_t QueuedConnectCount() const { return m_queued.size(); }
  KeepAlive KeepAliveState() const { return m_keepAliveState; }

private:
  // The most data a pending incoming connect holds: the initial credit every peer counts on.
  static constexpr std::uint32_t kMaxEarlyData = 4096;
  struct PendingConnect {
    std::uint32_t id;
    std::string request;
    std::uint32_t credit;
    // Data that came before an acceptor, at most kMaxEarlyData bytes; it grows with what
    // arrives, so a connect costs what its peer sent.
    std::vector<unsigned char> early;
  };
  struct QueuedConnect {
    Ptr<Stream> stream;
    std::string request;
    std::chrono::steady_clock::time_point deadline;
    bool noDeadline;
  };
  using PacketQueue = boost::intrusive::list<Packet>;
  using ReadyList = boost::intrusive::list<StreamReadyLink, boost::intrusive::constant_time_size<false>>;

  void StartTunnel();
  void OnTunnelState(Tunnel::TunnelState state);
  void TunnelDown(int protocolError);
  // Runs body as a turn: at its end, the work deferred meanwhile and a write waiting for it.
  void InTurn(const std::function<void()>& body);
  void FinishTurn();
  void QueuePacket(Packet* packet);
  // soon: write at once when idle; otherwise at the end of the turn.
  void StartWriter(bool soon);
  void DoWrite();
  void OnWrite(std::uint64_t connection, const boost::system::error_code& error, std::size_t count);
  void DoRead();
  void OnRead(std::uint64_t connection, const boost::system::error_code& error, std::size_t count);
  Packet* NextPacket();
  void DataSent(std::uint32_t id, ScatterGather& data);
  std::uint32_t TakeDataInto(unsigned char* at, std::uint32_t limit, std::uint32_t& id);
  Stream* FrontReadyStream();
  Stream* NextReadyStream();
  // The front of the ready list goes to its end.
  void PassTurn();
  bool DataArrived(std::uint32_t id, const unsigned char* payload, std::uint16_t length);
  void ProvideBuffer(std::uint32_t id, std::uint16_t length, ScatterGather& data);
  void OnPacket(Packet* packet);
  void OnHello(Packet* packet);
  void OnConnect(std::uint32_t id, const std::string& request, std::uint32_t credit);
  void HoldConnect(std::uint32_t id, const std::string& request, std::uint32_t credit);
  void RefuseHeldConnect(std::uint64_t connection, std::uint32_t id);
  void CheckReplyRoom() const;
  void StartKeepAliveTimer();
  void OnKeepAliveTimer(std::uint64_t generation, const boost::system::error_code& error);
  void StartConnectTimer();
  void OnConnectTimer(std::uint64_t generation, const boost::system::error_code& error);
  Stream* FindStream(std::uint32_t id) const;
  void ClearControlQueue();

  IoService* m_io;
  Ptr<Tunnel> m_tunnel;
  Role m_role;
  MultiStreamOptions m_options;
  boost::asio::steady_timer m_keepAliveTimer;
  KeepAlive m_keepAliveState = kKeepAliveOff;
  std::uint32_t m_keepAliveCounter = 0;
  std::map<std::uint32_t, Ptr<Stream>> m_streams;
  std::deque<Ptr<Stream>> m_acceptors;
  std::list<PendingConnect> m_pending;
  std::list<QueuedConnect> m_queued;
  boost::asio::steady_timer m_connectTimer;
  EncoderProtocol m_encoder;
  // The bytes of the write under way: the staged ones, then a piece that leaves from its place.
  const unsigned char* m_writePiece = nullptr;
  std::uint32_t m_writeLength = 0;
  const unsigned char* m_writeTail = nullptr;
  std::uint32_t m_writeTailLength = 0;
  bool m_writerBusy = false;
  // Turns under way on the I/O thread (a turn's work may start another), the work deferred to the
  // end of the outermost one, and whether the writer waits for that end.
  int m_turnDepth = 0;
  std::deque<std::function<void()>> m_deferred;
  bool m_writeAtTurnEnd = false;
  ReadyList m_ready;
  PacketQueue m_control;
  DecoderProtocol m_decoder;
  const unsigned char* m_readPiece = nullptr;
  std::uint32_t m_readLength = 0;
  unsigned char* m_readTarget = nullptr;
  // Counts connections and timer starts, so that completions of an earlier connection or timer
  // chain are recognised and ignored.
  std::uint64_t m_connection = 0;
  std::uint64_t m_keepAliveGeneration = 0;
  std::uint64_t m_connectGeneration = 0;
};

} // namespace multi_stream
