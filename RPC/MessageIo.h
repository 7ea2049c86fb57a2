// Moving message lists between a call and its stream: a writer of one list, a reader of one list
// per request, and a reader that queues lists continuously for another thread, holding back
// while the consumer lags more than a byte window behind.
#pragma once

#include "RPC/Endpoint.h"
#include "RPC/MessageCodec.h"
#include "RPC/QueueSPSC.h"

#include <mutex>

namespace rpc {

// The error with which a reader fails when its peer breaks the framing (an invalid header, or a
// list above the reader's size limit).
inline boost::system::error_code FramingError()
{
  return boost::system::errc::make_error_code(boost::system::errc::protocol_error);
}

class MessageSlotWrite : public RefCount {
public:
  MessageSlotWrite(Ptr<Stream> stream, IoService& io, std::uint32_t stagingSize);

  // Writes queuedList; handler runs once, with success when every frame was handed to the stream
  // or with the stream's error.
  void Write();
  // Exchanges list with the queued list, stores the handler and writes.
  void Write(serial::MessageList& list, ErrorHandler handler);

  serial::MessageList queuedList;
  ErrorHandler handler;

private:
  void Finish(const boost::system::error_code& error);

  IoService* m_io;
  Ptr<Stream> m_stream;
  EncoderMessage<MessageSlotWrite> m_encoder;
  const unsigned char* m_pending = nullptr;
  std::uint32_t m_pendingLength = 0;
};

// What both readers share: the stream, the frame decoder fed from it and the received bytes not
// decoded yet. Reader supplies Pump (decode, then read more) and Fail.
template <typename Reader>
class MessageReadBase : public RefCount {
protected:
  MessageReadBase(Ptr<Stream> stream, IoService& io, std::uint32_t stagingSize, std::uint64_t maxListBytes)
      : m_io(&io), m_stream(std::move(stream)), m_decoder(stagingSize, maxListBytes)
  {
  }

  // Starts one partial read: into the staging buffer, or straight into the decoder's piece when
  // it wants at least a staging buffer's worth; the bytes then go to the reader's Pump.
  void ReadMore();
  // Runs body later on the reader's I/O service: in order with the stream's operations when the
  // stream runs there too.
  void Later(std::function<void()> body);
  // Decodes the unparsed bytes. A peer that breaks the framing fails the reader (nothing escapes
  // the I/O thread) and false is returned.
  bool DecodeUnparsed(bool& stopped);

  IoService* m_io;
  Ptr<Stream> m_stream;
  DecoderMessage<Reader> m_decoder;
  const unsigned char* m_unparsed = nullptr;
  std::uint32_t m_unparsedLength = 0;
};

class MessageSlotRead : public MessageReadBase<MessageSlotRead> {
public:
  using ListHandler = std::function<void(const boost::system::error_code&, serial::MessageList&)>;

  MessageSlotRead(Ptr<Stream> stream, IoService& io, std::uint32_t stagingSize,
                  std::uint64_t maxListBytes = kDefaultMaxListBytes);

  // Frees the list delivered before and reads the next one; handler gets (success, list) or
  // (error, empty list).
  void Read(ListHandler handler);

  bool DeliverList(DecoderMessage<MessageSlotRead>& decoder);

private:
  friend class MessageReadBase<MessageSlotRead>;
  void Pump();
  void Fail(const boost::system::error_code& error);

  serial::MessageList m_delivered;
  ListHandler m_handler;
};

class MessageQueueRead : public MessageReadBase<MessageQueueRead> {
public:
  MessageQueueRead(Ptr<Stream> stream, std::int32_t window, IoService& io, std::uint32_t stagingSize,
                   std::uint64_t maxListBytes = kDefaultMaxListBytes);

  // Starts reading (posted to the I/O service).
  void Start();
  // Consumer thread: takes the oldest queued list into list (which must be empty); would block
  // when none is queued.
  boost::system::error_code TryRead(serial::MessageList& list);
  // Consumer thread: calls handler on the I/O thread once a list is queued, or with the reader's
  // error once it failed and nothing is queued.
  void AsyncWait(ErrorHandler handler);

  bool DeliverList(DecoderMessage<MessageQueueRead>& decoder);

  // I/O thread: the window still open to deliveries; lists are counted at ChargedBytes, so that
  // a flood of empty messages spends it too.
  std::int64_t Window() const { return m_window; }
  bool Reading() const { return m_reading; }

private:
  friend class MessageReadBase<MessageQueueRead>;
  void Pump();
  void Push(serial::MessageList& list);
  // Wakes a waiting consumer for what is queued.
  void WakeConsumer();
  // After the reader asked for more: wakes the consumer for the lists not woken for once the I/O
  // service has run the work queued meanwhile, when that pushed no more (OnIdleWake).
  void WakeWhenIdle();
  void OnIdleWake(std::uint64_t pushes);
  void ReturnWindow(std::uint32_t bytes);
  void Fail(const boost::system::error_code& error);

  // The failure and the consumer's waiting handler, which the consumer's AsyncWait reads and
  // sets, under m_waitLock.
  std::mutex m_waitLock;
  bool m_failed = false;
  boost::system::error_code m_error;
  ErrorHandler m_handler;
  QueueSPSC<serial::MessageList> m_queue;
  std::uint64_t m_consumed = 0;
  const std::int64_t m_returnThreshold;
  std::int64_t m_window;
  bool m_reading = false;
  bool m_decoderStopped = false;
  // The consumer's wakes are batched (I/O thread): lists pushed in all, the charged bytes pushed
  // since the consumer was last woken (every list is charged, so none wait for a wake at 0),
  // whether a look for an idle I/O service is posted, and the bytes after which the consumer is
  // woken without one.
  std::uint64_t m_pushes = 0;
  std::uint64_t m_unwoken = 0;
  bool m_idleWakePosted = false;
  const std::uint64_t m_wakeBatch;
};

} // namespace rpc
