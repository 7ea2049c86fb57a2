// The write side of an RPC request stream for a producer that sends many messages: whole
// messages (message lists) are pushed into a queue, a byte credit bounds what may wait there, and
// a writer on the stream's I/O service frames the queued messages with the RPC encoder and writes
// them to the stream, one write at a time. Credit comes back as the encoder takes queued bytes, in
// steps of at least half the initial credit. Pushing an empty list asks the writer to close the
// stream once everything queued before it is written.
#pragma once

#include "RPC/Endpoint.h"
#include "RPC/MessageCodec.h"
#include "RPC/QueueSPSC.h"

#include <memory>
#include <mutex>

namespace rpc {

class MessageQueueWrite : public RefCount {
public:
  // owner: the request stream written to (a response stream serves as well, for test peers);
  // credit: the bytes that may wait in the queue; encoderLength: the largest single write.
  MessageQueueWrite(Ptr<Stream> owner, std::int32_t credit, IoService& executor, std::uint32_t encoderLength);
  ~MessageQueueWrite() override;

  // Any one producer thread. Takes over list (the caller's variable is left empty) and queues it:
  // success; the stored error after a write error; would block (10035) when the credit is used up,
  // the list then staying with the caller.
  boost::system::error_code Push(serial::MessageList& list);
  // Calls handler with the stored write error, at once with success while credit is left, or else
  // keeps it (replacing a kept one, which is never called) until credit comes back.
  void AsyncWaitSpace(ErrorHandler handler);

  // Any thread; for observers: the bytes that may still be queued (negative after a push larger
  // than what was left).
  std::int32_t Credit() const;

  // For the encoder: the list it takes next.
  serial::MessageList queuedList;

  static boost::system::error_code WouldBlock();

private:
  void WriteNext();
  void OnWritten(const boost::system::error_code& error, std::size_t bytes);
  // Fills the output buffer from the queue; answers the bytes placed.
  std::uint32_t Fill();
  void TakeBytes(std::uint64_t bytes);
  void ReturnCredit(std::int32_t bytes);

  IoService& m_executor;
  Ptr<Stream> m_owner;
  QueueSPSC<serial::MessageList> m_queue;
  mutable std::mutex m_mutex;
  bool m_failed = false;
  boost::system::error_code m_error;
  std::int32_t m_credit;
  bool m_writing = false;
  ErrorHandler m_waiting;
  // Executor only.
  const std::int32_t m_half;
  std::int64_t m_returned = 0;
  EncoderMessage<MessageQueueWrite> m_encoder;
  std::unique_ptr<unsigned char[]> m_output;
  const std::uint32_t m_outputLength;
  std::uint32_t m_offset = 0;
  std::uint32_t m_ready = 0;
  bool m_end = false;
};

} // namespace rpc
