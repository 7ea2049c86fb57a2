#include "MultiStream/MultiStream.h"

#include "MultiStream/Log.h"
#include "MultiStream/Stream.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace multi_stream {

namespace {
constexpr const char* kSource = "MultiStream/MultiStream";
constexpr std::uint8_t kClientHello = kHelloClientBit | kProtocolVersion;
} // namespace

MultiStream::MultiStream(Ptr<Tunnel> tunnel, MultiStreamOptions options, Role role)
    : maxDataPayload(options.maxDataPayload), m_io(tunnel->ioService), m_tunnel(std::move(tunnel)), m_role(role),
      m_options(options), m_keepAliveTimer(*m_io), m_connectTimer(*m_io)
{
  if (role == kServerRole)
    streamIdCounter = 1;
  m_encoder.nextPacket = [this] { return NextPacket(); };
  m_encoder.dataWritten = [this](std::uint32_t id, ScatterGather& data) { DataSent(id, data); };
  m_encoder.takeData = [this](unsigned char* at, std::uint32_t limit, std::uint32_t& id) {
    return TakeDataInto(at, limit, id);
  };
  m_decoder.dataArrived = [this](std::uint32_t id, const unsigned char* payload, std::uint16_t length) {
    return DataArrived(id, payload, length);
  };
  m_decoder.receiveBuffer = [this](std::uint32_t id, std::uint16_t length, ScatterGather& data) {
    ProvideBuffer(id, length, data);
  };
  if (role == kClientRole)
    m_decoder.packetReceived = [this](Packet* packet) { OnPacket(packet); };
  else
    m_decoder.packetReceived = [this](Packet* packet) { OnHello(packet); };
  // The tunnel is asked for its state on the I/O thread, where all of its work runs.
  boost::asio::post(*m_io, [self = Ptr<MultiStream>(this)] { self->InTurn([&] { self->StartTunnel(); }); });
}

MultiStream::~MultiStream()
{
  ClearControlQueue();
  m_ready.clear();
}

void MultiStream::ClearControlQueue()
{
  m_control.clear_and_dispose([](Packet* packet) { delete packet; });
}

Stream* MultiStream::FindStream(std::uint32_t id) const
{
  auto it = m_streams.find(id);
  return it == m_streams.end() ? nullptr : it->second.get();
}

// ---- turns -----------------------------------------------------------------------------------

void MultiStream::Defer(std::function<void()> body)
{
  // The depth is only read on the I/O thread, the one thread that changes it.
  if (m_io->get_executor().running_in_this_thread() && m_turnDepth > 0) {
    m_deferred.push_back(std::move(body));
    return;
  }
  boost::asio::post(*m_io, [self = Ptr<MultiStream>(this), body = std::move(body)] { self->InTurn(body); });
}

void MultiStream::InTurn(const std::function<void()>& body)
{
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth(m_turnDepth);
  body();
  if (m_turnDepth == 1)
    FinishTurn();
}

void MultiStream::FinishTurn()
{
  Ptr<MultiStream> hold(this);
  for (;;) {
    if (!m_deferred.empty()) {
      std::function<void()> body = std::move(m_deferred.front());
      m_deferred.pop_front();
      body();
    } else if (std::exchange(m_writeAtTurnEnd, false)) {
      DoWrite();
    } else {
      return;
    }
  }
}

// ---- tunnel state ----------------------------------------------------------------------------

void MultiStream::StartTunnel()
{
  m_tunnel->AsyncWaitState([self = Ptr<MultiStream>(this)](Tunnel::TunnelState state) {
    self->InTurn([&] { self->OnTunnelState(state); });
  });
}

void MultiStream::OnTunnelState(Tunnel::TunnelState state)
{
  if (state == Tunnel::kUp) {
    VELMORA_LOG(MultiStreamLogger(), Poco::Message::PRIO_NOTICE, kSource, std::string("tunnel up"));
    tunnelState = Tunnel::kUp;
    ++m_connection;
    DoRead();
    if (m_role == kClientRole) {
      QueuePacket(new PacketHello(kHelloStreamId, kClientHello));
      if (m_options.keepAliveInterval != 0)
        m_keepAliveState = kKeepAliveArmed;
    }
    if (!m_queued.empty()) {
      ++m_connectGeneration;
      m_connectTimer.cancel();
      while (!m_queued.empty() && tunnelState == Tunnel::kUp) {
        QueuedConnect entry = std::move(m_queued.front());
        m_queued.pop_front();
        entry.stream->StartConnect(entry.request);
      }
    }
    StartKeepAliveTimer();
  } else if (state == Tunnel::kClosed) {
    VELMORA_LOG(MultiStreamLogger(), Poco::Message::PRIO_NOTICE, kSource, std::string("tunnel closed"));
    tunnelState = Tunnel::kClosed;
    ++m_connectGeneration;
    m_connectTimer.cancel();
    while (!m_queued.empty()) {
      QueuedConnect entry = std::move(m_queued.front());
      m_queued.pop_front();
      entry.stream->Abort(boost::asio::error::network_reset);
    }
    while (!m_acceptors.empty()) {
      Ptr<Stream> stream = std::move(m_acceptors.front());
      m_acceptors.pop_front();
      stream->Abort(boost::asio::error::network_reset);
    }
  } else {
    throw std::runtime_error("bad tunnel state");
  }
}

void MultiStream::TunnelDown(int protocolError)
{
  if (tunnelState != Tunnel::kUp)
    return;
  Ptr<MultiStream> hold(this);
  VELMORA_LOG(MultiStreamLogger(), Poco::Message::PRIO_NOTICE, kSource, std::string("tunnel down"));
  tunnelState = Tunnel::kDown;
  ++m_connection;
  m_tunnel->Reset(protocolError);
  while (!m_streams.empty()) {
    auto first = m_streams.begin();
    Ptr<Stream> stream = std::move(first->second);
    m_streams.erase(first);
    stream->Abort(boost::asio::error::network_down);
  }
  m_pending.clear();
  m_writePiece = nullptr;
  m_writeLength = 0;
  m_writeTail = nullptr;
  m_writeTailLength = 0;
  m_writerBusy = false;
  m_writeAtTurnEnd = false;
  m_readPiece = nullptr;
  m_readLength = 0;
  m_encoder.Reset();
  m_decoder.Reset();
  if (m_role == kServerRole)
    m_decoder.packetReceived = [this](Packet* packet) { OnHello(packet); };
  ClearControlQueue();
  m_ready.clear();
  ++m_keepAliveGeneration;
  m_keepAliveTimer.cancel();
  m_keepAliveState = kKeepAliveOff;
  m_keepAliveCounter = 0;
  StartTunnel();
}

// ---- stream table and packet senders ---------------------------------------------------------

void MultiStream::RegisterStream(std::uint32_t id, Stream* stream)
{
  stream->id = id;
  m_streams.emplace(id, stream);
}

void MultiStream::UnregisterStream(std::uint32_t id)
{
  m_streams.erase(id);
}

void MultiStream::SendConnect(std::uint32_t id, const std::string& request, std::uint32_t credit)
{
  QueuePacket(new PacketConnect(id, request, credit));
}

void MultiStream::SendAccept(std::uint32_t id, const std::string& response)
{
  QueuePacket(new PacketAccept(id, response));
}

void MultiStream::SendCredit(std::uint32_t id, std::uint32_t credit)
{
  QueuePacket(new PacketCredit(id, credit));
}

void MultiStream::SendSoftClose(std::uint32_t id)
{
  QueuePacket(new PacketSoftClose(id));
}

void MultiStream::SendDisconnect(std::uint32_t id)
{
  QueuePacket(new PacketDisconnect(id));
}

void MultiStream::ScheduleStream(Stream* stream)
{
  if (!stream->OnReadyList())
    m_ready.push_back(*stream);
  StartWriter(true);
}

// ---- writer ----------------------------------------------------------------------------------

void MultiStream::QueuePacket(Packet* packet)
{
  // Packets of a connection that is gone would reach the next one after its hello.
  if (tunnelState != Tunnel::kUp) {
    delete packet;
    return;
  }
  const bool atTurnEnd = packet->command == kConnect || packet->command == kAccept ||
                         packet->command == kSoftClose || packet->command == kDisconnect ||
                         packet->command == kCredit;
  m_control.push_back(*packet);
  StartWriter(!atTurnEnd);
}

// A write that opens or ends a stream starts at the end of the turn, once the work the turn asked
// for has run: the packets it adds (a stream's first data after its connect; the response data
// after an accept) share one socket write, and the peer wakes once for all of them. Credit waits
// for the turn's end too: a turn that decodes one socket read of many data packets returns the
// credit of all of them in one write (each batch still its own packet), instead of a system call
// and a wake of the peer per batch. Data, which keeps a running stream going, is written at once.
void MultiStream::StartWriter(bool soon)
{
  if (m_writerBusy)
    return;
  m_writerBusy = true;
  if (soon) {
    DoWrite();
    return;
  }
  m_writeAtTurnEnd = true;
  if (m_turnDepth == 0) // not in a turn: one of its own ends at once
    Defer([] {});
}

void MultiStream::DoWrite()
{
  if (tunnelState != Tunnel::kUp) {
    m_writerBusy = false;
    return;
  }
  while (m_writeLength == 0) {
    unsigned char* out = nullptr;
    std::uint32_t size = 0;
    std::uint32_t n = 0;
    unsigned char* inPlace = nullptr;
    std::uint32_t inPlaceLength = 0;
    try {
      n = m_encoder.EncodeGathered(out, size, inPlace, inPlaceLength);
    } catch (const std::exception& e) {
      VELMORA_LOG(MultiStreamLogger(), Poco::Message::PRIO_ERROR, kSource, "encode exception causing tunnel down: %s",
                  std::string(e.what()));
      TunnelDown(1);
      return;
    } catch (...) {
      VELMORA_LOG(MultiStreamLogger(), Poco::Message::PRIO_ERROR, kSource,
                  std::string("unknown encode exception causing tunnel down"));
      TunnelDown(1);
      return;
    }
    if (n == 0) {
      m_writerBusy = false;
      return;
    }
    m_writePiece = out;
    m_writeLength = n;
    m_writeTail = inPlace;
    m_writeTailLength = inPlaceLength;
  }
  m_tunnel->writeFunction({boost::asio::const_buffer(m_writePiece, m_writeLength),
                           boost::asio::const_buffer(m_writeTail, m_writeTailLength)},
                          [self = Ptr<MultiStream>(this),
                           connection = m_connection](const boost::system::error_code& e, std::size_t n) {
                            self->InTurn([&] { self->OnWrite(connection, e, n); });
                          });
}

void MultiStream::OnWrite(std::uint64_t connection, const boost::system::error_code& error, std::size_t count)
{
  if (connection != m_connection)
    return;
  if (error) {
    TunnelDown(0);
    return;
  }
  // The staged bytes go first, then the piece that leaves from its place.
  const std::uint32_t head = std::min(m_writeLength, static_cast<std::uint32_t>(count));
  m_writePiece += head;
  m_writeLength -= head;
  const auto tail = static_cast<std::uint32_t>(count) - head;
  m_writeTail += tail;
  m_writeTailLength -= tail;
  if (m_writeLength == 0) {
    m_writePiece = std::exchange(m_writeTail, nullptr);
    m_writeLength = std::exchange(m_writeTailLength, 0);
  }
  DoWrite();
}

Packet* MultiStream::NextPacket()
{
  if (!m_control.empty()) {
    Packet* packet = &m_control.front();
    m_control.pop_front();
    return packet;
  }
  Stream* stream = NextReadyStream();
  if (!stream)
    return nullptr;
  ScatterGather data;
  stream->TakeData(data);
  return new PacketData(stream->id, std::move(data));
}

// The packet NextPacket would make next, when it is data of at most limit bytes: its payload is
// copied out of the stream's ring, and the stream learns it was sent, as DataSent tells it.
std::uint32_t MultiStream::TakeDataInto(unsigned char* at, std::uint32_t limit, std::uint32_t& id)
{
  if (!m_control.empty())
    return 0;
  Stream* stream = FrontReadyStream();
  if (!stream)
    return 0;
  const std::uint32_t n = stream->NextDataLength();
  if (n > limit)
    return 0;
  PassTurn();
  id = stream->id;
  stream->CopyData(at, n);
  return n;
}

// The first stream of the ready list with data it may send now; streams with none leave the list
// (a stream joins it again when it has data and credit).
Stream* MultiStream::FrontReadyStream()
{
  while (!m_ready.empty()) {
    auto* stream = static_cast<Stream*>(&m_ready.front());
    if (stream->NextDataLength() > 0)
      return stream;
    m_ready.pop_front();
  }
  return nullptr;
}

// FrontReadyStream, moved to the list's end: the streams take turns, a packet each.
Stream* MultiStream::NextReadyStream()
{
  Stream* stream = FrontReadyStream();
  if (stream)
    PassTurn();
  return stream;
}

void MultiStream::PassTurn()
{
  StreamReadyLink& front = m_ready.front();
  m_ready.pop_front();
  m_ready.push_back(front);
}

// A whole data packet of a known stream, straight from the received bytes; any other goes
// through the decoder's packet (an unknown or pending stream's data is kept for its acceptor).
bool MultiStream::DataArrived(std::uint32_t id, const unsigned char* payload, std::uint16_t length)
{
  Stream* stream = FindStream(id);
  if (!stream)
    return false;
  stream->ReceiveBytes(payload, length);
  return true;
}

void MultiStream::DataSent(std::uint32_t id, ScatterGather& data)
{
  if (Ptr<Stream> stream = FindStream(id))
    stream->OnDataSent(data);
}

// ---- reader ----------------------------------------------------------------------------------

void MultiStream::DoRead()
{
  if (tunnelState != Tunnel::kUp)
    return;
  if (m_readLength > 0) {
    const std::uint64_t connection = m_connection;
    try {
      bool stopped = false;
      std::uint32_t n = m_decoder.Decode(m_readPiece, m_readLength, stopped);
      m_readPiece += n;
      m_readLength -= n;
      if (stopped)
        throw std::runtime_error("decoder is busy, should not be");
    } catch (const std::exception& e) {
      VELMORA_LOG(MultiStreamLogger(), Poco::Message::PRIO_ERROR, kSource, "decode exception causing tunnel down: %s",
                  std::string(e.what()));
      TunnelDown(1);
      return;
    } catch (...) {
      VELMORA_LOG(MultiStreamLogger(), Poco::Message::PRIO_ERROR, kSource,
                  std::string("unknown decode exception causing tunnel down"));
      TunnelDown(1);
      return;
    }
    if (connection != m_connection || tunnelState != Tunnel::kUp)
      return;
  }
  std::uint32_t length;
  if (m_decoder.pieceLength >= kTunnelInPlaceLength) {
    m_readTarget = m_decoder.piece;
    length = m_decoder.pieceLength;
  } else {
    m_readTarget = m_decoder.staging.get();
    length = m_decoder.stagingSize;
  }
  m_tunnel->readFunction(boost::asio::mutable_buffer(m_readTarget, length),
                         [self = Ptr<MultiStream>(this),
                          connection = m_connection](const boost::system::error_code& e, std::size_t n) {
                           self->InTurn([&] { self->OnRead(connection, e, n); });
                         });
}

void MultiStream::OnRead(std::uint64_t connection, const boost::system::error_code& error, std::size_t count)
{
  if (connection != m_connection)
    return;
  if (error) {
    TunnelDown(0);
    return;
  }
  m_readPiece = m_readTarget;
  m_readLength = static_cast<std::uint32_t>(count);
  DoRead();
}

void MultiStream::ProvideBuffer(std::uint32_t id, std::uint16_t length, ScatterGather& data)
{
  if (Stream* stream = FindStream(id)) {
    stream->PrepareReceive(length, data);
    return;
  }
  // Payload of an unknown or pending stream: read into a buffer of its own.
  data.first.Set(new BufferStorage(length), 0, length);
}

// ---- received packets ------------------------------------------------------------------------

void MultiStream::OnPacket(Packet* packet)
{
  const std::uint32_t id = packet->streamId;
  switch (packet->command) {
  case kDisconnect:
    if (auto it = m_streams.find(id); it != m_streams.end()) {
      Ptr<Stream> stream = std::move(it->second);
      m_streams.erase(it);
      stream->Abort(boost::asio::error::eof);
    } else {
      m_pending.remove_if([id](const PendingConnect& p) { return p.id == id; });
    }
    break;
  case kConnect: {
    auto* connect = static_cast<PacketConnect*>(packet);
    OnConnect(id, connect->request, connect->credit);
    break;
  }
  case kAccept:
    if (Ptr<Stream> stream = FindStream(id))
      stream->ResponseReceived(static_cast<PacketAccept*>(packet)->response);
    break;
  case kCredit:
    if (Ptr<Stream> stream = FindStream(id)) {
      stream->sendCredit += static_cast<PacketCredit*>(packet)->credit;
      if ((stream->sendState == Stream::kOpen || stream->sendState == Stream::kClosingSoftly) &&
          !stream->OnReadyList() && stream->Unsent() > 0)
        ScheduleStream(stream.get());
    }
    break;
  case kData: {
    auto& data = static_cast<PacketData*>(packet)->data;
    if (Ptr<Stream> stream = FindStream(id)) {
      stream->DataReceived(data);
      break;
    }
    auto pending = std::find_if(m_pending.begin(), m_pending.end(), [id](const PendingConnect& p) { return p.id == id; });
    if (pending == m_pending.end())
      break;
    if (data.Length() > kMaxEarlyData - pending->early.size())
      throw std::runtime_error("too much data for pending connect stream");
    for (const BufferSlice* slice : {&data.first, &data.second})
      pending->early.insert(pending->early.end(), slice->data, slice->data + slice->length);
    break;
  }
  case kSoftClose:
    if (Ptr<Stream> stream = FindStream(id))
      stream->PeerSoftClosed();
    break;
  case kPingRequest:
    CheckReplyRoom();
    QueuePacket(new PacketPingReply(id));
    break;
  case kPingReply:
    if (id != kPingStreamId)
      break;
    if (m_keepAliveState != kPingOutstanding)
      throw std::runtime_error("unexpected keep alive ping reply");
    m_keepAliveState = kKeepAliveArmed;
    m_keepAliveCounter = 0;
    break;
  default:
    throw std::runtime_error("unkown packet");
  }
}

void MultiStream::OnHello(Packet* packet)
{
  if (packet->command != kHello)
    throw std::runtime_error("unkown packet");
  if (packet->streamId != kHelloStreamId)
    throw std::runtime_error("wrong stream id for hello packet");
  const std::uint8_t roleAndVersion = static_cast<PacketHello*>(packet)->roleAndVersion;
  const std::uint8_t ownBit = m_role == kServerRole ? kHelloServerBit : kHelloClientBit;
  if ((roleAndVersion & ownBit) || !(roleAndVersion & (kHelloServerBit | kHelloClientBit)))
    throw std::runtime_error("server client mismatch for hello packet");
  const std::uint8_t version = roleAndVersion & 0x3F;
  if (version != 2 && version != 3)
    throw std::runtime_error("wrong protocol version");
  if (version == 3 && m_options.keepAliveInterval != 0)
    m_keepAliveState = kKeepAliveArmed;
  m_decoder.packetReceived = [this](Packet* p) { OnPacket(p); };
}

void MultiStream::OnConnect(std::uint32_t id, const std::string& request, std::uint32_t credit)
{
  // An id names one stream for as long as it is open: a stream accepted under an id already in
  // the table would stay out of it, beyond the reach of the peer's packets and of the
  // connection's end.
  if (FindStream(id))
    throw std::runtime_error("stream id already in use");
  if (!m_acceptors.empty()) {
    Ptr<Stream> stream = std::move(m_acceptors.front());
    m_acceptors.pop_front();
    RegisterStream(id, stream.get());
    stream->Accepted(request, credit);
    return;
  }
  CheckReplyRoom();
  if (m_options.acceptQueueLimit == 0) {
    // Refused once the handlers queued so far have run: one of them may be the acceptor a handler
    // asked for while this connect waited in the same read.
    boost::asio::post(*m_io, [self = Ptr<MultiStream>(this), connection = m_connection, id] {
      self->InTurn([&] { self->RefuseHeldConnect(connection, id); });
    });
    HoldConnect(id, request, credit);
    return;
  }
  if (m_pending.size() >= m_options.acceptQueueLimit) {
    VELMORA_LOG(MultiStreamLogger(), Poco::Message::PRIO_WARNING, kSource,
                "disconnecting stream because of accept queue overflow: %s", request);
    SendDisconnect(m_pending.front().id);
    m_pending.pop_front();
  }
  HoldConnect(id, request, credit);
}

void MultiStream::HoldConnect(std::uint32_t id, const std::string& request, std::uint32_t credit)
{
  PendingConnect& entry = m_pending.emplace_back();
  entry.id = id;
  entry.request = request;
  entry.credit = credit;
}

void MultiStream::RefuseHeldConnect(std::uint64_t connection, std::uint32_t id)
{
  if (connection != m_connection)
    return;
  auto held =
      std::find_if(m_pending.begin(), m_pending.end(), [id](const PendingConnect& p) { return p.id == id; });
  if (held == m_pending.end())
    return; // accepted meanwhile, or ended by the peer
  m_pending.erase(held);
  SendDisconnect(id);
}

// Every reply the peer can still ask for is counted with the packets waiting unsent, the refusals
// of the connects held for this turn included.
void MultiStream::CheckReplyRoom() const
{
  if (m_control.size() + m_pending.size() >= m_options.replyQueueLimit)
    throw std::runtime_error("peer does not read its replies");
}

// ---- keep-alive ------------------------------------------------------------------------------

void MultiStream::StartKeepAliveTimer()
{
  m_keepAliveTimer.expires_after(m_options.keepAliveTick);
  m_keepAliveTimer.async_wait([self = Ptr<MultiStream>(this),
                               generation = m_keepAliveGeneration](const boost::system::error_code& e) {
    self->InTurn([&] { self->OnKeepAliveTimer(generation, e); });
  });
}

void MultiStream::OnKeepAliveTimer(std::uint64_t generation, const boost::system::error_code& error)
{
  if (error || generation != m_keepAliveGeneration || tunnelState != Tunnel::kUp)
    return;
  if (m_keepAliveState == kKeepAliveArmed) {
    if (m_keepAliveCounter >= m_options.keepAliveInterval) {
      m_keepAliveState = kPingOutstanding;
      m_keepAliveCounter = 0;
      QueuePacket(new PacketPingRequest);
    } else {
      ++m_keepAliveCounter;
    }
  } else if (m_keepAliveState == kPingOutstanding) {
    if (m_keepAliveCounter >= m_options.keepAliveReplyTimeout) {
      VELMORA_LOG(MultiStreamLogger(), Poco::Message::PRIO_WARNING, kSource,
                  std::string("tunnel down due to keep alive timeout"));
      TunnelDown(0);
      return;
    }
    ++m_keepAliveCounter;
  }
  StartKeepAliveTimer();
}

// ---- connect queue ---------------------------------------------------------------------------

void MultiStream::QueueConnect(Stream* stream, const std::string& request, std::int32_t timeoutMs)
{
  QueuedConnect entry{stream, request, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs),
                      timeoutMs < 0};
  auto it = std::find_if(m_queued.begin(), m_queued.end(), [&entry](const QueuedConnect& q) {
    return q.noDeadline || (!entry.noDeadline && q.deadline > entry.deadline);
  });
  const bool wasEmpty = m_queued.empty();
  m_queued.insert(it, std::move(entry));
  if (wasEmpty)
    StartConnectTimer();
}

void MultiStream::StartConnectTimer()
{
  m_connectTimer.expires_after(m_options.connectTick);
  m_connectTimer.async_wait(
      [self = Ptr<MultiStream>(this), generation = m_connectGeneration](const boost::system::error_code& e) {
        self->InTurn([&] { self->OnConnectTimer(generation, e); });
      });
}

void MultiStream::OnConnectTimer(std::uint64_t generation, const boost::system::error_code& error)
{
  if (error || generation != m_connectGeneration || m_queued.empty())
    return;
  const auto now = std::chrono::steady_clock::now();
  while (!m_queued.empty() && !m_queued.front().noDeadline && m_queued.front().deadline <= now) {
    QueuedConnect entry = std::move(m_queued.front());
    m_queued.pop_front();
    entry.stream->Abort(boost::asio::error::timed_out);
  }
  if (!m_queued.empty())
    StartConnectTimer();
}

void MultiStream::CancelQueuedConnect(Stream* stream)
{
  m_queued.remove_if([stream](const QueuedConnect& q) { return q.stream.get() == stream; });
  if (m_queued.empty()) {
    ++m_connectGeneration;
    m_connectTimer.cancel();
  }
}

// ---- accept queue ----------------------------------------------------------------------------

void MultiStream::Accept(Stream* stream)
{
  // A held connect whose id was accepted meanwhile under an earlier connect names a stream that
  // is open already: it is dropped rather than given a stream the table cannot hold.
  while (!m_pending.empty() && FindStream(m_pending.front().id))
    m_pending.pop_front();
  if (m_pending.empty()) {
    m_acceptors.emplace_back(stream);
    return;
  }
  PendingConnect entry = std::move(m_pending.front());
  m_pending.pop_front();
  RegisterStream(entry.id, stream);
  stream->Accepted(entry.request, entry.credit);
  stream->ReceiveEarly(entry.early.data(), static_cast<std::uint32_t>(entry.early.size()));
}

void MultiStream::CancelAccept(Stream* stream)
{
  auto it = std::find_if(m_acceptors.begin(), m_acceptors.end(), [stream](const Ptr<Stream>& s) { return s.get() == stream; });
  if (it != m_acceptors.end())
    m_acceptors.erase(it);
}

} // namespace multi_stream
