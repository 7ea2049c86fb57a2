#include "MultiStream/Stream.h"

#include "MultiStream/Log.h"

#include <cstring>
#include <stdexcept>

namespace multi_stream {

namespace {
constexpr const char* kSource = "MultiStream/Stream";

void Warn(const char* text)
{
  VELMORA_LOG(StreamLogger(), Poco::Message::PRIO_WARNING, kSource, std::string(text));
}

const boost::system::error_code kSuccess;
} // namespace

Stream::Stream(Ptr<MultiStream> multiplexer, std::uint32_t sendWindow, std::uint32_t receiveWindow)
    : m_multiplexer(std::move(multiplexer)), m_receiveWindow(receiveWindow),
      m_creditThreshold(CreditThreshold(receiveWindow)), m_sendWindow(sendWindow), m_freeSpace(sendWindow),
      m_maxPayload(m_multiplexer->maxDataPayload)
{
  if (receiveWindow < kInitialCredit)
    throw std::runtime_error("not enough recieve buffer for required initial send credit");
}

Stream::~Stream()
{
  LeaveReadyList();
}

void Stream::Post(std::function<void(Stream&)> body)
{
  m_multiplexer->Defer([self = Ptr<Stream>(this), body = std::move(body)] { body(*self); });
}

void Stream::Defer(std::function<void()> body)
{
  m_multiplexer->Defer(std::move(body));
}

// ---- public operations -----------------------------------------------------------------------

void Stream::Connect(const std::string& request, std::int32_t timeoutMs, ConnectHandler handler)
{
  Post([request, timeoutMs, handler = std::move(handler)](Stream& s) mutable {
    s.DoConnect(request, timeoutMs, std::move(handler));
  });
}

void Stream::WaitResponse(TextHandler handler)
{
  Post([handler = std::move(handler)](Stream& s) mutable { s.DoWaitResponse(std::move(handler)); });
}

void Stream::Accept(TextHandler handler)
{
  Post([handler = std::move(handler)](Stream& s) mutable { s.DoAccept(std::move(handler)); });
}

void Stream::Response(const std::string& response)
{
  Post([response](Stream& s) { s.DoResponse(response); });
}

void Stream::Write(const void* source, std::uint32_t length, IoHandler handler)
{
  Post([source, length, handler = std::move(handler)](Stream& s) mutable {
    s.DoWrite(false, static_cast<const unsigned char*>(source), length, std::move(handler));
  });
}

void Stream::WriteSome(const void* source, std::uint32_t length, IoHandler handler)
{
  Post([source, length, handler = std::move(handler)](Stream& s) mutable {
    s.DoWrite(true, static_cast<const unsigned char*>(source), length, std::move(handler));
  });
}

void Stream::Read(void* destination, std::uint32_t length, IoHandler handler)
{
  Post([destination, length, handler = std::move(handler)](Stream& s) mutable {
    s.DoRead(false, static_cast<unsigned char*>(destination), length, std::move(handler));
  });
}

void Stream::ReadSome(void* destination, std::uint32_t length, IoHandler handler)
{
  Post([destination, length, handler = std::move(handler)](Stream& s) mutable {
    s.DoRead(true, static_cast<unsigned char*>(destination), length, std::move(handler));
  });
}

void Stream::Close()
{
  Post([](Stream& s) { s.DoClose(); });
}

// ---- bodies ----------------------------------------------------------------------------------

void Stream::DoConnect(const std::string& request, std::int32_t timeoutMs, ConnectHandler handler)
{
  if (role != kNoRole || connectionState != kIdle || sendState != kSendClosed) {
    Warn("illegal connect");
    handler(boost::asio::error::bad_descriptor);
    return;
  }
  switch (m_multiplexer->tunnelState) {
  case Tunnel::kUp:
    role = kClient;
    m_connectHandler = std::move(handler);
    StartConnect(request);
    break;
  case Tunnel::kClosed:
    handler(boost::asio::error::network_reset);
    break;
  default:
    if (timeoutMs == 0) {
      handler(boost::asio::error::timed_out);
      break;
    }
    role = kClient;
    m_connectHandler = std::move(handler);
    sendState = kConnectQueued;
    m_multiplexer->QueueConnect(this, request, timeoutMs);
    break;
  }
}

void Stream::DoWaitResponse(TextHandler handler)
{
  // The peer's soft close ends this side's writing only: its response is still to be had.
  if (role == kClient && connectionState == kIdle &&
      (sendState == kConnectQueued || sendState == kOpen || sendState == kPeerSoftClosed)) {
    if (m_responsePresent) {
      connectionState = kEstablished;
      m_responsePresent = false;
      handler(kSuccess, std::exchange(m_response, std::string()));
    } else {
      m_waitResponseHandler = std::move(handler);
      connectionState = kWaitingResponse;
    }
  } else if (role == kNoRole) {
    if (m_responsePresent) {
      m_responsePresent = false;
      handler(kSuccess, std::exchange(m_response, std::string()));
    } else {
      handler(lastError, std::string());
    }
  } else {
    Warn("illegal wait response");
    handler(stream_error::RefusedState(), std::string());
  }
}

void Stream::DoAccept(TextHandler handler)
{
  if (role != kNoRole || connectionState != kIdle || sendState != kSendClosed) {
    Warn("illegal accept");
    handler(stream_error::RefusedState(), std::string());
    return;
  }
  if (m_multiplexer->tunnelState == Tunnel::kClosed) {
    handler(boost::asio::error::network_reset, std::string());
    return;
  }
  m_acceptHandler = std::move(handler);
  role = kServer;
  connectionState = kAccepting;
  m_multiplexer->Accept(this);
}

void Stream::DoResponse(const std::string& response)
{
  if (role == kServer && connectionState == kEstablished && sendState == kSendClosed) {
    sendState = kOpen;
    m_multiplexer->SendAccept(id, response);
  } else if (role != kNoRole) {
    Warn("illegal response");
  }
}

void Stream::DoWrite(bool some, const unsigned char* source, std::uint32_t length, IoHandler handler)
{
  if (m_writeInProgress) {
    Warn("illegal write");
    handler(boost::asio::error::in_progress, 0);
    return;
  }
  if (sendState == kOpen) {
    m_writeDone = 0;
    m_writeSome = some;
    m_writeSource = source;
    m_writeRemaining = length;
    m_writeHandler = std::move(handler);
    m_writeInProgress = true;
    PumpWrite();
  } else if (role == kNoRole) {
    handler(lastError, 0);
  } else if (sendState == kPeerSoftClosed) {
    handler(boost::asio::error::eof, 0);
  } else if (sendState == kClosingSoftly) {
    handler(boost::asio::error::connection_aborted, 0);
  } else {
    Warn("illegal write");
    handler(stream_error::RefusedState(), 0);
  }
}

void Stream::DoRead(bool some, unsigned char* destination, std::uint32_t length, IoHandler handler)
{
  if (m_readInProgress) {
    Warn("illegal read");
    handler(boost::asio::error::in_progress, 0);
    return;
  }
  if (connectionState == kEstablished || connectionState == kDraining) {
    m_readRemaining = length;
    m_readDone = 0;
    m_readDestination = destination;
    m_readSome = some;
    m_readHandler = std::move(handler);
    m_readInProgress = true;
    ++m_readSerial;
    PumpRead();
  } else if (role == kNoRole) {
    handler(lastError, 0);
  } else {
    Warn("illegal read");
    handler(stream_error::RefusedState(), 0);
  }
}

void Stream::Disconnect()
{
  Ptr<Stream> hold(this);
  const std::uint32_t streamId = id;
  m_multiplexer->UnregisterStream(streamId);
  m_multiplexer->SendDisconnect(streamId);
  Abort(boost::asio::error::connection_aborted);
}

void Stream::DoClose()
{
  if (role == kNoRole) {
    Abort(boost::asio::error::bad_descriptor);
    return;
  }
  if (role == kClient) {
    if (sendState == kConnectQueued) {
      Ptr<Stream> hold(this);
      m_multiplexer->CancelQueuedConnect(this);
      Abort(boost::asio::error::connection_aborted);
    } else if (sendState == kOpen) {
      if (m_freeSpace < m_sendWindow) {
        sendState = kClosingSoftly;
        m_multiplexer->SendSoftClose(id);
      } else {
        Disconnect();
      }
    } else if (sendState == kPeerSoftClosed) {
      // The peer's soft close ended this side's writing; the close ends its reading, and the
      // peer's unsent rest may wait for credit that only reading would return.
      Disconnect();
    }
    // Send state 3: the stream ends once its ring has drained.
    return;
  }
  if (connectionState == kAccepting) {
    Ptr<Stream> hold(this);
    m_multiplexer->CancelAccept(this);
    Abort(boost::asio::error::connection_aborted);
  } else if (connectionState == kEstablished) {
    if (sendState == kOpen && m_freeSpace < m_sendWindow) {
      sendState = kClosingSoftly;
      m_multiplexer->SendSoftClose(id);
    } else {
      Disconnect();
    }
  }
}

// ---- multiplexer side ------------------------------------------------------------------------

void Stream::MakeRings()
{
  m_sendRing = new BufferStorage(m_sendWindow);
  m_receiveRing = new BufferStorage(m_receiveWindow);
  m_sendWritePos = m_sendReadPos = 0;
  m_freeSpace = m_sendWindow;
  m_unsent = 0;
  m_receiveReadPos = m_receiveWritePos = 0;
  m_available = 0;
  m_consumed = 0;
}

void Stream::StartConnect(const std::string& request)
{
  sendState = kOpen;
  sendCredit = kInitialCredit;
  // An id a peer's connect has taken already is passed over: the table holds one stream per id,
  // and a stream left out of it would never hear of its answer or of the connection's end.
  do
    m_multiplexer->streamIdCounter += 2;
  while (m_multiplexer->HasStream(m_multiplexer->streamIdCounter));
  m_multiplexer->RegisterStream(m_multiplexer->streamIdCounter, this);
  MakeRings();
  m_multiplexer->SendConnect(id, request, m_receiveWindow);
  if (ConnectHandler handler = std::exchange(m_connectHandler, nullptr))
    handler(kSuccess);
}

void Stream::Accepted(const std::string& request, std::uint32_t credit)
{
  connectionState = kEstablished;
  sendCredit = credit;
  MakeRings();
  // A window of just the initial credit has nothing to add; a credit of 0 would change nothing.
  if (m_receiveWindow > kInitialCredit)
    m_multiplexer->SendCredit(id, m_receiveWindow - kInitialCredit);
  if (TextHandler handler = std::exchange(m_acceptHandler, nullptr))
    handler(kSuccess, request);
}

void Stream::ResponseReceived(const std::string& response)
{
  if (connectionState == kIdle) {
    m_response = response;
    m_responsePresent = true;
  } else if (connectionState == kWaitingResponse) {
    connectionState = kEstablished;
    if (TextHandler handler = std::exchange(m_waitResponseHandler, nullptr))
      handler(kSuccess, response);
  }
}

void Stream::PeerSoftClosed()
{
  if (m_writeInProgress) {
    m_writeInProgress = false;
    if (IoHandler handler = std::exchange(m_writeHandler, nullptr))
      handler(boost::asio::error::eof, 0);
  }
  LeaveReadyList();
  sendState = kPeerSoftClosed;
}

void Stream::Abort(const boost::system::error_code& error)
{
  Ptr<Stream> hold(this);
  id = 0;
  lastError = error;
  role = kNoRole;
  const bool endOfFile = error == boost::asio::error::eof;
  if (endOfFile && m_available > 0 &&
      (connectionState == kEstablished || (connectionState == kIdle && m_responsePresent)))
    connectionState = kDraining;
  else {
    connectionState = kIdle;
    if (!endOfFile) {
      m_response.clear();
      m_responsePresent = false;
    }
  }
  sendState = kSendClosed;
  if (ConnectHandler handler = std::exchange(m_connectHandler, nullptr))
    handler(error);
  if (TextHandler handler = std::exchange(m_waitResponseHandler, nullptr))
    handler(error, std::string());
  if (TextHandler handler = std::exchange(m_acceptHandler, nullptr))
    handler(error, std::string());
  if (connectionState == kIdle) {
    if (m_readInProgress) {
      m_readInProgress = false;
      // A partial read waiting for the end of its turn already holds its bytes: it completes
      // with them, and the next read meets the error.
      const bool holdsBytes = m_readSome && m_readDone > 0;
      if (IoHandler handler = std::exchange(m_readHandler, nullptr))
        handler(holdsBytes ? kSuccess : error, holdsBytes ? m_readDone : 0);
    }
    m_receiveRing.reset();
    m_receiveReadPos = m_receiveWritePos = m_available = 0;
    m_consumed = 0;
  }
  if (m_writeInProgress) {
    m_writeInProgress = false;
    if (IoHandler handler = std::exchange(m_writeHandler, nullptr))
      handler(error, 0);
  }
  m_sendRing.reset();
  m_sendWritePos = m_sendReadPos = 0;
  sendCredit = 0;
  m_freeSpace = m_sendWindow;
  m_unsent = 0;
  LeaveReadyList();
}

void Stream::PumpWrite()
{
  if (!m_writeInProgress)
    return;
  unsigned char* ring = m_sendRing->bytes.get();
  while (m_freeSpace > 0 && m_writeRemaining > 0) {
    std::uint32_t n = std::min({m_sendWindow - m_sendWritePos, m_freeSpace, m_writeRemaining});
    std::memcpy(ring + m_sendWritePos, m_writeSource + m_writeDone, n);
    m_sendWritePos += n;
    if (m_sendWritePos == m_sendWindow)
      m_sendWritePos = 0;
    m_writeDone += n;
    m_writeRemaining -= n;
    m_freeSpace -= n;
    m_unsent += n;
  }
  // The handler may let go of the last reference to the stream, which is used after it.
  Ptr<Stream> hold(this);
  if (m_writeRemaining == 0 || (m_writeDone > 0 && m_writeSome)) {
    m_writeInProgress = false;
    if (IoHandler handler = std::exchange(m_writeHandler, nullptr))
      handler(kSuccess, m_writeDone);
  }
  if (!OnReadyList() && m_unsent > 0 && sendState == kOpen)
    m_multiplexer->ScheduleStream(this);
}

namespace {

// The position n bytes after pos in a ring of size bytes (n at most size).
std::uint32_t RingAfter(std::uint32_t pos, std::uint32_t n, std::uint32_t size)
{
  return pos + n >= size ? pos + n - size : pos + n;
}

// Points data at n bytes of ring from pos on, wrapping to the ring's start at its end; returns
// the position after them.
std::uint32_t SliceRing(BufferStorage* ring, std::uint32_t pos, std::uint32_t n, ScatterGather& data)
{
  const std::uint32_t first = std::min(n, ring->size - pos);
  data.first.Set(ring, pos, first);
  if (first < n)
    data.second.Set(ring, 0, n - first);
  return RingAfter(pos, n, ring->size);
}

// Copies n bytes out of a ring of size bytes from pos on, wrapping at its end; returns the
// position after them.
std::uint32_t CopyFromRing(const unsigned char* ring, std::uint32_t size, std::uint32_t pos, std::uint32_t n,
                           unsigned char* to)
{
  const std::uint32_t first = std::min(n, size - pos);
  std::memcpy(to, ring + pos, first);
  std::memcpy(to + first, ring, n - first);
  return RingAfter(pos, n, size);
}

// Copies n bytes into a ring of size bytes from pos on, wrapping at its end; returns the
// position after them.
std::uint32_t CopyIntoRing(unsigned char* ring, std::uint32_t size, std::uint32_t pos, const unsigned char* from,
                           std::uint32_t n)
{
  const std::uint32_t first = std::min(n, size - pos);
  std::memcpy(ring + pos, from, first);
  std::memcpy(ring, from + first, n - first);
  return RingAfter(pos, n, size);
}

} // namespace

std::uint32_t Stream::TakeData(ScatterGather& data)
{
  const std::uint32_t n = NextDataLength();
  if (n == 0)
    return 0;
  m_sendReadPos = SliceRing(m_sendRing.get(), m_sendReadPos, n, data);
  sendCredit -= n;
  m_unsent -= n;
  return n;
}

std::uint32_t Stream::NextDataLength() const
{
  return m_sendRing ? std::min({sendCredit, m_unsent, m_maxPayload}) : 0;
}

void Stream::CopyData(unsigned char* destination, std::uint32_t n)
{
  m_sendReadPos = CopyFromRing(m_sendRing->bytes.get(), m_sendWindow, m_sendReadPos, n, destination);
  sendCredit -= n;
  m_unsent -= n;
  Sent(n);
}

void Stream::OnDataSent(const ScatterGather& data)
{
  if (!m_sendRing || data.first.storage != m_sendRing.get())
    return; // the stream ended and started over since the packet was taken
  Sent(data.Length());
}

void Stream::Sent(std::uint32_t n)
{
  m_freeSpace += n;
  if (sendState == kOpen)
    PumpWrite();
  else if (sendState == kClosingSoftly && m_freeSpace == m_sendWindow)
    Disconnect();
}

void Stream::PrepareReceive(std::uint32_t length, ScatterGather& data)
{
  if (!m_receiveRing || length > m_receiveWindow - m_available)
    throw std::runtime_error("receive buffer overflow");
  if (length == 0)
    return;
  m_receiveWritePos = SliceRing(m_receiveRing.get(), m_receiveWritePos, length, data);
}

void Stream::ReceiveEarly(const unsigned char* bytes, std::uint32_t length)
{
  if (length == 0)
    return;
  if (!m_receiveRing || length > m_receiveWindow - m_available ||
      length > m_receiveWindow - m_receiveWritePos)
    throw std::runtime_error("initial credit wraps receive buffer");
  std::memcpy(m_receiveRing->bytes.get() + m_receiveWritePos, bytes, length);
  m_receiveWritePos += length;
  if (m_receiveWritePos == m_receiveWindow)
    m_receiveWritePos = 0;
  m_available += length;
}

void Stream::DataReceived(const ScatterGather& data)
{
  if (data.Length() == 0)
    return;
  if (data.first.storage != m_receiveRing.get()) {
    // The payload was read into a buffer of its own while the stream waited to be accepted.
    ReceiveEarly(data.first.data, data.first.length);
    ReceiveEarly(data.second.data, data.second.length);
  } else {
    m_available += data.Length();
  }
  if (connectionState == kEstablished || connectionState == kDraining)
    PumpRead();
}

void Stream::ReceiveBytes(const unsigned char* bytes, std::uint32_t length)
{
  if (!m_receiveRing || length > m_receiveWindow - m_available)
    throw std::runtime_error("receive buffer overflow");
  // With nothing older in the ring, a waiting read takes the bytes straight from the socket's
  // buffer: they count as read at once (credit included), and only the rest is copied to the
  // ring.
  std::uint32_t direct = 0;
  if (m_readInProgress && m_available == 0 && connectionState == kEstablished) {
    direct = std::min(length, m_readRemaining);
    std::memcpy(m_readDestination + m_readDone, bytes, direct);
    m_readDone += direct;
    m_readRemaining -= direct;
    m_consumed += direct;
  }
  const std::uint32_t rest = length - direct;
  m_receiveWritePos =
      CopyIntoRing(m_receiveRing->bytes.get(), m_receiveWindow, m_receiveWritePos, bytes + direct, rest);
  m_available += rest;
  if (connectionState == kEstablished || connectionState == kDraining)
    PumpRead();
}

void Stream::CompleteQueuedRead(std::uint64_t serial)
{
  if (!m_readInProgress || serial != m_readSerial)
    return; // completed, or ended, meanwhile
  m_readInProgress = false;
  if (IoHandler handler = std::exchange(m_readHandler, nullptr))
    handler(kSuccess, m_readDone);
}

void Stream::PumpRead()
{
  if (!m_readInProgress)
    return;
  if (m_receiveRing) {
    const unsigned char* ring = m_receiveRing->bytes.get();
    while (m_readRemaining > 0 && m_available > 0) {
      std::uint32_t n = std::min({m_receiveWindow - m_receiveReadPos, m_available, m_readRemaining});
      std::memcpy(m_readDestination + m_readDone, ring + m_receiveReadPos, n);
      m_receiveReadPos += n;
      if (m_receiveReadPos == m_receiveWindow)
        m_receiveReadPos = 0;
      m_readDone += n;
      m_consumed += n;
      m_readRemaining -= n;
      m_available -= n;
    }
  }
  const bool done = m_readRemaining == 0 || (m_readDone > 0 && m_readSome) ||
                    (connectionState == kDraining && m_available == 0);
  if (m_consumed >= m_creditThreshold && m_consumed > 0) {
    std::uint32_t credit = std::exchange(m_consumed, 0);
    if (connectionState == kEstablished)
      m_multiplexer->SendCredit(id, credit);
  }
  if (!done)
    return;
  // A partial read of an established stream completes at the end of the turn: the data packets
  // the rest of the turn decodes go straight into it, up to its length, instead of through the
  // ring.
  if (m_readRemaining > 0 && connectionState == kEstablished) {
    if (m_readQueuedFor != m_readSerial) {
      m_readQueuedFor = m_readSerial;
      m_multiplexer->Defer(
          [self = Ptr<Stream>(this), serial = m_readSerial] { self->CompleteQueuedRead(serial); });
    }
    return;
  }
  m_readInProgress = false;
  IoHandler handler = std::exchange(m_readHandler, nullptr);
  if (!handler)
    return;
  if (m_readDone == 0 && connectionState == kDraining)
    handler(boost::asio::error::eof, 0);
  else
    handler(kSuccess, m_readDone);
}

} // namespace multi_stream
