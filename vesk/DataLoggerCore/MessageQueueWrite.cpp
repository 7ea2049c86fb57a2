#include "vesk/DataLoggerCore/MessageQueueWrite.h"

#include <boost/asio/post.hpp>

namespace rpc {

boost::system::error_code MessageQueueWrite::WouldBlock()
{
  return boost::system::error_code(10035, boost::system::system_category());
}

MessageQueueWrite::MessageQueueWrite(Ptr<Stream> owner, std::int32_t credit, IoService& executor,
                                     std::uint32_t encoderLength)
    : m_executor(executor), m_owner(std::move(owner)), m_error(0, boost::system::system_category()),
      m_credit(credit), m_half(credit / 2), m_encoder(encoderLength),
      m_output(new unsigned char[encoderLength]), m_outputLength(encoderLength)
{
  m_encoder.owner = this;
}

MessageQueueWrite::~MessageQueueWrite() = default;

boost::system::error_code MessageQueueWrite::Push(serial::MessageList& list)
{
  const std::uint64_t count = list.ByteCount();
  bool start = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failed)
      return m_error;
    if (m_credit <= 0)
      return WouldBlock();
    m_credit -= static_cast<std::int32_t>(std::min<std::uint64_t>(count, 0x7FFFFFFF));
    m_queue.Enqueue(list);
    start = !m_writing;
    m_writing = true;
  }
  if (start)
    boost::asio::post(m_executor, [self = Ptr<MessageQueueWrite>(this)] { self->WriteNext(); });
  return boost::system::error_code(0, boost::system::system_category());
}

std::int32_t MessageQueueWrite::Credit() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_credit;
}

void MessageQueueWrite::AsyncWaitSpace(ErrorHandler handler)
{
  boost::system::error_code result(0, boost::system::system_category());
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failed) {
      result = m_error;
    } else if (m_credit <= 0) {
      m_waiting = std::move(handler);
      return;
    }
  }
  handler(result);
}

void MessageQueueWrite::TakeBytes(std::uint64_t bytes)
{
  m_returned += static_cast<std::int64_t>(bytes);
  if (m_returned >= m_half) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(m_returned, 0x7FFFFFFF));
    m_returned = 0;
    ReturnCredit(n);
  }
}

void MessageQueueWrite::ReturnCredit(std::int32_t bytes)
{
  ErrorHandler waiting;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_credit += bytes;
    if (m_credit > 0)
      waiting = std::move(m_waiting);
    m_waiting = nullptr;
  }
  if (waiting)
    waiting(boost::system::error_code(0, boost::system::system_category()));
}

std::uint32_t MessageQueueWrite::Fill()
{
  std::uint32_t produced = 0;
  while (produced < m_outputLength && !m_end) {
    unsigned char* out = m_output.get() + produced;
    std::uint32_t room = m_outputLength - produced;
    produced += m_encoder.Encode(out, room);
    if (produced == m_outputLength)
      break;
    // The encoder has used up its list: hand it the next one.
    serial::MessageList next;
    if (!m_queue.TryDequeue(next))
      break;
    if (next.Empty()) {
      m_end = true;
      break;
    }
    const std::uint64_t bytes = next.ByteCount();
    queuedList.swap(next);
    TakeBytes(bytes);
  }
  return produced;
}

void MessageQueueWrite::WriteNext()
{
  while (m_ready == 0) {
    m_offset = 0;
    m_ready = Fill();
    if (m_ready > 0)
      break;
    std::lock_guard<std::mutex> lock(m_mutex);
    // After the closing list nothing more is written; otherwise stop only when the queue is
    // empty under the mutex, so that a concurrent Push either is seen here or finds writing
    // cleared and starts the writer again.
    if (m_end || !m_queue.HasItems()) {
      m_writing = false;
      if (m_end)
        m_owner->Close();
      return;
    }
  }
  m_owner->Write(m_output.get() + m_offset, m_ready,
                 [self = Ptr<MessageQueueWrite>(this)](const boost::system::error_code& e, std::size_t n) {
                   self->OnWritten(e, n);
                 });
}

void MessageQueueWrite::OnWritten(const boost::system::error_code& error, std::size_t bytes)
{
  Ptr<MessageQueueWrite> self(this);
  if (!error) {
    boost::asio::post(m_executor, [self, bytes] {
      self->m_offset += static_cast<std::uint32_t>(bytes);
      self->m_ready -= static_cast<std::uint32_t>(std::min<std::size_t>(bytes, self->m_ready));
      self->WriteNext();
    });
    return;
  }
  boost::asio::post(m_executor, [self, error] {
    ErrorHandler waiting;
    {
      std::lock_guard<std::mutex> lock(self->m_mutex);
      self->m_failed = true;
      self->m_error = error;
      waiting = std::move(self->m_waiting);
      self->m_waiting = nullptr;
    }
    if (waiting)
      waiting(error);
  });
}

} // namespace rpc
