#include "vesk/tests/support/DataLoggerService.h"

#include "vesk/DataLoggerCore/MessageQueueWrite.h"

#include "RPC/MessageIo.h"
#include "RPC/MultiStreamEndpoint.h"

#include <zlib.h>

#include <boost/asio/post.hpp>

#include <deque>

namespace qelv_vesk::test {

struct DataLoggerService::Connection {
  Connection() { inflateInit(&inflater); }
  ~Connection() { inflateEnd(&inflater); }
  // Inflates one event message: everything up to its sync flush.
  bool Inflate(const std::string& compressed, std::string& payload)
  {
    inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    inflater.avail_in = static_cast<uInt>(compressed.size());
    unsigned char out[16384];
    while (inflater.avail_in > 0) {
      inflater.next_out = out;
      inflater.avail_out = sizeof out;
      const int result = inflate(&inflater, Z_SYNC_FLUSH);
      if (result != Z_OK && result != Z_BUF_ERROR)
        return false;
      payload.append(reinterpret_cast<char*>(out), sizeof out - inflater.avail_out);
      if (result == Z_BUF_ERROR && inflater.avail_out != 0)
        break;
    }
    return true;
  }

  z_stream inflater{};
  std::string call;
  rpc::Ptr<rpc::Response> response;
  rpc::Ptr<rpc::MessageQueueRead> reader;
  rpc::Ptr<rpc::MessageQueueWrite> writer;
  std::function<void()> pump;
  // Answers the writer had no credit for yet, oldest first.
  std::deque<std::string> answers;
  bool waiting = false;
  bool failed = false;
};

DataLoggerService::DataLoggerService(multi_stream_test::PeerSide& peer)
    : m_peer(peer), m_endpoint(new rpc_multi_stream::Endpoint(peer.mux))
{
  m_peer.thread.Run([this] {
    AcceptNext();
    return 0;
  });
}

DataLoggerService::~DataLoggerService()
{
  m_peer.thread.Run([this] {
    for (auto& c : m_connections) {
      if (c->response)
        c->response->Close();
      c->pump = nullptr;
    }
    m_connections.clear();
    return 0;
  });
}

void DataLoggerService::CloseStreams()
{
  m_peer.thread.Run([this] {
    for (auto& c : m_connections)
      if (c->reader && c->response)
        c->response->Close();
    return 0;
  });
}

void DataLoggerService::Stop()
{
  m_peer.thread.Run([this] {
    m_peer.tunnel->StopListening();
    return 0;
  });
}

void DataLoggerService::Restart()
{
  m_peer.thread.Run([this] {
    m_peer.tunnel->Listen();
    return 0;
  });
}

void DataLoggerService::SetReply(const std::string& text)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_reply = text;
}

void DataLoggerService::SetAckBudget(int budget, const std::string& failureStatus)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_budget = budget;
  m_failure = failureStatus;
}

std::vector<std::string> DataLoggerService::Calls() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

std::vector<std::string> DataLoggerService::Events() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> payloads;
  for (const auto& e : m_events)
    payloads.push_back(e.second);
  return payloads;
}

std::vector<std::string> DataLoggerService::EventsOf(const std::string& channel) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> payloads;
  for (const auto& e : m_events)
    if (e.first.find("&channel_name=" + channel + "&") != std::string::npos)
      payloads.push_back(e.second);
  return payloads;
}

void DataLoggerService::AcceptNext()
{
  auto connection = std::make_shared<Connection>();
  connection->response = m_endpoint->CreateResponse(65536, 65536);
  m_connections.push_back(connection);
  connection->response->Accept([this, connection](const boost::system::error_code& e, const std::string& call) {
    if (e)
      return;
    ++m_streams;
    AcceptNext();
    std::string reply;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_calls.push_back(call);
      reply = m_reply;
    }
    connection->call = call;
    connection->response->Respond(reply);
    if (reply != "status=200")
      return;
    connection->reader = new rpc::MessageQueueRead(connection->response, 65536, m_peer.thread.io, 4096);
    connection->writer = new rpc::MessageQueueWrite(connection->response, 16384, m_peer.thread.io, 4096);
    connection->reader->Start();
    Connection* c = connection.get();
    std::weak_ptr<Connection> weak = connection;
    connection->pump = [this, c, weak] {
      Connection& connection = *c;
      for (;;) {
        serial::MessageList list;
        if (connection.reader->TryRead(list))
          break;
        std::string compressed;
        for (auto* node = list.first; node; node = node->next)
          compressed.append(reinterpret_cast<char*>(node->Data()), node->Size());
        std::string payload;
        if (!connection.Inflate(compressed, payload)) {
          ++m_broken;
          connection.response->Close();
          return;
        }
        OnEvent(connection, payload);
      }
      connection.reader->AsyncWait([weak](const boost::system::error_code& e) {
        auto alive = weak.lock();
        if (!e && alive && alive->pump)
          alive->pump();
      });
    };
    connection->pump();
  });
}

void DataLoggerService::OnEvent(Connection& connection, const std::string& payload)
{
  std::string answer;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.emplace_back(connection.call, payload);
    if (m_withhold || connection.failed)
      return;
    if (m_budget == 0) {
      // One failure, then every later event is acknowledged again.
      answer = m_failure;
      connection.failed = true;
      m_budget = -1;
    } else {
      answer = "200";
      if (m_budget > 0)
        --m_budget;
    }
  }
  const int copies = answer == "200" ? m_perEvent.load() : 1;
  for (int i = 0; i < copies; ++i)
    connection.answers.push_back(answer);
  SendAnswers(connection);
}

void DataLoggerService::SendAnswers(Connection& connection)
{
  while (!connection.waiting && !connection.answers.empty() && connection.writer) {
    const std::string& answer = connection.answers.front();
    serial::MessageList list;
    serial::MessageListNode* node = serial::MessageList::Create(list);
    std::copy(answer.begin(), answer.end(), node->Data());
    node->end = static_cast<std::uint32_t>(answer.size());
    const boost::system::error_code error = connection.writer->Push(list);
    if (error == rpc::MessageQueueWrite::WouldBlock()) {
      // Kept in order until the writer has room again.
      connection.waiting = true;
      Connection* c = &connection;
      std::weak_ptr<Connection> weak;
      for (const auto& held : m_connections)
        if (held.get() == c)
          weak = held;
      connection.writer->AsyncWaitSpace([this, weak](const boost::system::error_code& e) {
        boost::asio::post(m_peer.thread.io, [this, weak, e] {
          auto alive = weak.lock();
          if (!alive)
            return;
          alive->waiting = false;
          if (!e)
            SendAnswers(*alive);
        });
      });
      return;
    }
    if (error)
      return;
    if (answer == "200")
      ++m_acknowledged;
    connection.answers.pop_front();
  }
}

} // namespace qelv_vesk::test
