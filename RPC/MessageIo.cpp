#include "RPC/MessageIo.h"

#include <algorithm>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

namespace rpc {

// ---- both readers ---------------------------------------------------------------------------

template <typename Reader>
void MessageReadBase<Reader>::ReadMore()
{
  unsigned char* target = m_decoder.piece;
  std::uint32_t length = m_decoder.pieceLength;
  if (length < m_decoder.stagingSize) {
    target = m_decoder.staging.get();
    length = m_decoder.stagingSize;
  }
  m_stream->ReadSome(target, length, [self = Ptr<Reader>(static_cast<Reader*>(this)),
                                      target](const boost::system::error_code& e, std::size_t n) {
    if (e) {
      self->Fail(e);
      return;
    }
    self->m_unparsed = target;
    self->m_unparsedLength = static_cast<std::uint32_t>(n);
    self->Pump();
  });
}

template <typename Reader> void MessageReadBase<Reader>::Later(std::function<void()> body)
{
  if (m_io == &m_stream->GetIoService())
    m_stream->Defer(std::move(body));
  else
    boost::asio::post(*m_io, std::move(body));
}

template <typename Reader>
bool MessageReadBase<Reader>::DecodeUnparsed(bool& stopped)
{
  try {
    std::uint32_t n = m_decoder.Decode(m_unparsed, m_unparsedLength, stopped);
    m_unparsed += n;
    m_unparsedLength -= n;
    return true;
  } catch (const std::exception&) {
    m_unparsedLength = 0;
    static_cast<Reader*>(this)->Fail(FramingError());
    return false;
  }
}

// ---- writer ----------------------------------------------------------------------------------

MessageSlotWrite::MessageSlotWrite(Ptr<Stream> stream, IoService& io, std::uint32_t stagingSize)
    : m_io(&io), m_stream(std::move(stream)), m_encoder(stagingSize)
{
  m_encoder.owner = this;
}

void MessageSlotWrite::Write(serial::MessageList& list, ErrorHandler done)
{
  queuedList.swap(list);
  handler = std::move(done);
  m_pendingLength = 0;
  Write();
}

void MessageSlotWrite::Write()
{
  if (m_pendingLength == 0) {
    unsigned char* out = nullptr;
    std::uint32_t size = 0;
    m_pendingLength = m_encoder.Encode(out, size);
    m_pending = out;
    if (m_pendingLength == 0) {
      Finish(boost::system::error_code());
      return;
    }
  }
  m_stream->WriteSome(m_pending, m_pendingLength,
                      [self = Ptr<MessageSlotWrite>(this)](const boost::system::error_code& e, std::size_t n) {
                        if (e) {
                          self->Finish(e);
                          return;
                        }
                        self->m_pending += n;
                        self->m_pendingLength -= static_cast<std::uint32_t>(n);
                        self->Write();
                      });
}

void MessageSlotWrite::Finish(const boost::system::error_code& error)
{
  if (ErrorHandler done = std::exchange(handler, nullptr))
    done(error);
}

// ---- slot reader -----------------------------------------------------------------------------

MessageSlotRead::MessageSlotRead(Ptr<Stream> stream, IoService& io, std::uint32_t stagingSize,
                                 std::uint64_t maxListBytes)
    : MessageReadBase(std::move(stream), io, stagingSize, maxListBytes)
{
  m_decoder.owner = this;
}

void MessageSlotRead::Read(ListHandler handler)
{
  serial::MessageList::Free(m_delivered);
  m_handler = std::move(handler);
  Later([self = Ptr<MessageSlotRead>(this)] { self->Pump(); });
}

bool MessageSlotRead::DeliverList(DecoderMessage<MessageSlotRead>& decoder)
{
  decoder.FinishList();
  m_delivered.swap(decoder.list);
  return false;
}

void MessageSlotRead::Pump()
{
  if (m_unparsedLength > 0) {
    bool stopped = false;
    if (!DecodeUnparsed(stopped))
      return;
    if (stopped) {
      if (ListHandler handler = std::exchange(m_handler, nullptr))
        handler(boost::system::error_code(), m_delivered);
      return;
    }
  }
  ReadMore();
}

void MessageSlotRead::Fail(const boost::system::error_code& error)
{
  if (ListHandler handler = std::exchange(m_handler, nullptr)) {
    serial::MessageList empty;
    handler(error, empty);
  }
}

// ---- queue reader ----------------------------------------------------------------------------

MessageQueueRead::MessageQueueRead(Ptr<Stream> stream, std::int32_t window, IoService& io, std::uint32_t stagingSize,
                                   std::uint64_t maxListBytes)
    : MessageReadBase(std::move(stream), io, stagingSize, maxListBytes), m_returnThreshold(window / 2),
      m_window(window), m_wakeBatch(static_cast<std::uint64_t>(std::max(window, 4)) / 4)
{
  m_decoder.owner = this;
}

void MessageQueueRead::Start()
{
  Later([self = Ptr<MessageQueueRead>(this)] { self->Pump(); });
}

bool MessageQueueRead::DeliverList(DecoderMessage<MessageQueueRead>& decoder)
{
  if (m_window <= 0)
    return false; // held back until the consumer returns window
  m_window -= static_cast<std::int64_t>(decoder.charged);
  m_unwoken += decoder.charged;
  decoder.FinishList();
  Push(decoder.list);
  return true;
}

// Waking the consumer costs its thread a switch in and the I/O thread a system call, which a
// flow of lists would pay for every socket read. The consumer is woken instead once the I/O
// service has run the work queued after the reader asked for more (the reads of bytes that were
// already waiting among it) without pushing a list, so it wakes once for a burst and at once
// after a lone list; and after a quarter of the window, so that it works beside a long flow
// rather than after it.
void MessageQueueRead::Push(serial::MessageList& list)
{
  m_queue.Enqueue(list);
  serial::MessageList::Free(list);
  ++m_pushes;
  if (m_unwoken >= m_wakeBatch)
    WakeConsumer();
}

void MessageQueueRead::WakeWhenIdle()
{
  if (m_unwoken == 0 || std::exchange(m_idleWakePosted, true))
    return;
  boost::asio::post(*m_io, [self = Ptr<MessageQueueRead>(this), pushes = m_pushes] { self->OnIdleWake(pushes); });
}

void MessageQueueRead::OnIdleWake(std::uint64_t pushes)
{
  m_idleWakePosted = false;
  if (pushes != m_pushes)
    WakeWhenIdle(); // more came meanwhile: look again after the work they queued
  else if (m_unwoken > 0)
    WakeConsumer();
}

void MessageQueueRead::WakeConsumer()
{
  m_unwoken = 0;
  ErrorHandler handler;
  {
    std::lock_guard lock(m_waitLock);
    // A consumer that waits has taken every list before; one that is busy takes the new ones
    // before it waits again.
    handler = std::exchange(m_handler, nullptr);
  }
  if (handler)
    Later([handler = std::move(handler)] { handler(boost::system::error_code()); });
}

void MessageQueueRead::Pump()
{
  if (m_failed)
    return;
  if (m_unparsedLength > 0 || m_decoderStopped) {
    bool stopped = false;
    if (!DecodeUnparsed(stopped))
      return;
    m_decoderStopped = stopped;
    if (stopped) {
      m_reading = false;
      WakeWhenIdle();
      return;
    }
  }
  m_reading = true;
  ReadMore();
  WakeWhenIdle();
}

boost::system::error_code MessageQueueRead::TryRead(serial::MessageList& list)
{
  if (!m_queue.TryDequeue(list))
    return boost::asio::error::would_block;
  m_consumed += ChargedBytes(list);
  if (static_cast<std::int64_t>(m_consumed) >= m_returnThreshold) {
    const auto bytes = static_cast<std::uint32_t>(std::exchange(m_consumed, 0));
    boost::asio::post(*m_io, [self = Ptr<MessageQueueRead>(this), bytes] { self->ReturnWindow(bytes); });
  }
  return boost::system::error_code();
}

// The consumer leaves its handler where the I/O thread looks after every list it queues, without
// a hop through the I/O service: a push that comes after the look at the queue finds the handler,
// one that came before it is seen in the queue, and only then is the handler posted.
void MessageQueueRead::AsyncWait(ErrorHandler handler)
{
  boost::system::error_code error;
  {
    std::lock_guard lock(m_waitLock);
    if (!m_queue.HasItems() && !m_failed) {
      m_handler = std::move(handler);
      return;
    }
    if (!m_queue.HasItems())
      error = m_error;
  }
  boost::asio::post(*m_io, [self = Ptr<MessageQueueRead>(this), handler = std::move(handler), error] {
    handler(error);
  });
}

void MessageQueueRead::ReturnWindow(std::uint32_t bytes)
{
  if (m_failed)
    return;
  m_window += bytes;
  if (!m_reading)
    Pump();
}

void MessageQueueRead::Fail(const boost::system::error_code& error)
{
  ErrorHandler handler;
  {
    std::lock_guard lock(m_waitLock);
    m_failed = true;
    m_error = error;
    handler = std::exchange(m_handler, nullptr);
  }
  m_reading = false;
  // A consumer whose wake was still batched takes the lists queued before the failure first; it
  // meets the error when it comes back for more.
  if (handler)
    handler(m_queue.HasItems() ? boost::system::error_code() : error);
}

} // namespace rpc
