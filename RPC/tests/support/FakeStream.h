// An in-memory rpc::Stream for the readers and the writer: reads are served from bytes the test
// queues (a read waits until some are queued), writes are recorded and may be cut short.
#pragma once

#include "RPC/Endpoint.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

namespace rpc_test {

using Bytes = std::vector<unsigned char>;

class FakeStream : public rpc::Stream {
public:
  explicit FakeStream(rpc::IoService& io) : m_io(io) {}

  rpc::IoService& GetIoService() override { return m_io; }
  // As a real stream: a pending read ends with connection aborted.
  void Close() override
  {
    closed = true;
    m_input.clear();
    End(boost::asio::error::connection_aborted);
  }
  void Write(const void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    WriteSome(data, length, std::move(handler));
  }
  void WriteSome(const void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    writeCalls.push_back(length);
    std::uint32_t n = writeLimit ? std::min(writeLimit, length) : length;
    auto* bytes = static_cast<const unsigned char*>(data);
    written.insert(written.end(), bytes, bytes + n);
    boost::asio::post(m_io, [handler = std::move(handler), n, error = writeError] { handler(error, error ? 0 : n); });
  }
  void Read(void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    ReadSome(data, length, std::move(handler));
  }
  void ReadSome(void* data, std::uint32_t length, rpc::IoHandler handler) override
  {
    ++readCalls;
    m_pending = {static_cast<unsigned char*>(data), length, std::move(handler)};
    Serve();
  }

  // Queues bytes for the reads; a waiting read gets them at once.
  void Feed(const Bytes& bytes)
  {
    m_input.insert(m_input.end(), bytes.begin(), bytes.end());
    Serve();
  }
  // Ends the reads with error once the queued bytes are gone.
  void End(const boost::system::error_code& error)
  {
    m_end = error;
    Serve();
  }
  bool ReadPending() const { return static_cast<bool>(m_pending.handler); }

  Bytes written;
  std::vector<std::uint32_t> writeCalls;
  std::uint32_t writeLimit = 0;
  boost::system::error_code writeError;
  int readCalls = 0;
  bool closed = false;

private:
  void Serve()
  {
    if (!m_pending.handler)
      return;
    if (m_input.empty()) {
      if (m_end)
        boost::asio::post(m_io, [handler = std::exchange(m_pending.handler, nullptr), e = m_end] { handler(e, 0); });
      return;
    }
    std::uint32_t n = std::min<std::size_t>(m_pending.length, m_input.size());
    std::copy_n(m_input.begin(), n, m_pending.data);
    m_input.erase(m_input.begin(), m_input.begin() + n);
    boost::asio::post(m_io, [handler = std::exchange(m_pending.handler, nullptr), n] {
      handler(boost::system::error_code(), n);
    });
  }

  struct Pending {
    unsigned char* data = nullptr;
    std::uint32_t length = 0;
    rpc::IoHandler handler;
  };
  rpc::IoService& m_io;
  std::deque<unsigned char> m_input;
  Pending m_pending;
  boost::system::error_code m_end;
};

// Message lists built from and read back into vectors of byte strings.
inline serial::MessageList MakeList(const std::vector<Bytes>& messages);
inline std::vector<Bytes> ReadList(const serial::MessageList& list);

} // namespace rpc_test

#include "RPC/StreamBufferMessage.h"

namespace rpc_test {

inline serial::MessageList MakeList(const std::vector<Bytes>& messages)
{
  serial::MessageList list;
  serial::MessageListNode* last = nullptr;
  for (const auto& message : messages) {
    serial::MessageList one;
    {
      serial::StreamBufferWriteMessage<unsigned char> writer(one);
      writer.Write(message.data(), message.size());
    }
    serial::MessageListNode* node = std::exchange(one.first, nullptr);
    if (last)
      last->next = node;
    else
      list.first = node;
    for (last = node; last->next; last = last->next) {
    }
  }
  return list;
}

inline std::vector<Bytes> ReadList(const serial::MessageList& list)
{
  std::vector<Bytes> messages;
  for (serial::MessageListNode* node = list.first; node; node = serial::MessageList::NextMessage(node)) {
    Bytes message;
    for (serial::MessageListNode* n = node; n && (n == node || !n->first); n = n->next)
      message.insert(message.end(), n->Data(), n->Data() + n->Size());
    messages.push_back(std::move(message));
  }
  return messages;
}

inline Bytes Filled(std::size_t n, unsigned char seed = 0)
{
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i)
    bytes[i] = static_cast<unsigned char>(seed + i * 13 + i / 256);
  return bytes;
}

} // namespace rpc_test
