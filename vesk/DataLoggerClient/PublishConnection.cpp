#include "vesk/DataLoggerClient/PublishConnection.h"

#include "vesk/DataLoggerCore/EventQueueStore.h"
#include "vesk/DataLoggerCore/SerializeEventBinary.h"
#include "vesk/DataLoggerCore/MessageQueueWrite.h"

#include "RPC/MessageIo.h"
#include "RPC/QueryParams.h"
#include "RPC/StreamBufferMessage.h"

#include <Poco/Logger.h>

#include <boost/asio/error.hpp>

#include <cstdlib>
#include <stdexcept>

namespace data_logger::client {

namespace {

// The most bytes one received acknowledgement list may hold; a status text is a few bytes.
constexpr std::uint64_t kMaxAckListBytes = 1024;

bool TunnelClosed(const boost::system::error_code& error)
{
  return error == boost::asio::error::network_reset ||
         error == boost::system::error_code(10052, boost::system::system_category());
}

} // namespace

std::uint16_t AcknowledgementStatus(const serial::MessageList& response)
{
  constexpr std::uint64_t kMaxResponse = 31;
  if (response.ByteCount() > kMaxResponse)
    throw std::runtime_error("response message too long");
  char text[kMaxResponse + 1] = {};
  std::size_t at = 0;
  for (auto* node = response.first; node; node = node->next) {
    std::copy_n(node->Data(), node->Size(), text + at);
    at += node->Size();
  }
  return static_cast<std::uint16_t>(std::strtoul(text, nullptr, 10));
}

PublishConnection::PublishConnection(rpc::Ptr<rpc::Endpoint> endpoint, rpc::IoService& io, PublishSettings settings,
                                     std::shared_ptr<core::EventQueueStore> store, const PublishStreamConfig& config,
                                     const char* loggerName, const char* prefix)
    : m_log(Poco::Logger::get(loggerName)), m_prefix(prefix), m_io(io), m_endpoint(std::move(endpoint)),
      m_settings(std::move(settings)), m_config(config), m_store(std::move(store)), m_retryTimer(io),
      m_serializer(std::make_shared<core::SerializeEventBinary>())
{
}

PublishConnection::~PublishConnection() = default;

std::string PublishConnection::Format(const char* text, int value)
{
  std::string out(text);
  for (const char* spec : {"%hu", "%d"}) {
    const auto at = out.find(spec);
    if (at != std::string::npos) {
      out.replace(at, std::char_traits<char>::length(spec), std::to_string(value));
      break;
    }
  }
  return out;
}

std::string PublishConnection::CallText() const
{
  return std::string("service=data_logger") + "&proc=publish" + "&context_uuid=" + m_settings.context +
         "&oem_name=" + m_settings.oemName + "&channel_name=" + m_settings.channel + "&compress=true";
}

void PublishConnection::Start()
{
  boost::asio::post(m_io, [self = rpc::Ptr<PublishConnection>(this)] {
    // A stop before this start is over: the connection started again retries and reconnects.
    self->m_stopping = false;
    const State state = self->m_state;
    if (state == kIdle || state == kStopped)
      self->Connect();
    self->OnStart();
  });
}

void PublishConnection::Stop()
{
  boost::asio::post(m_io, [self = rpc::Ptr<PublishConnection>(this)] {
    self->m_stopping = true;
    switch (self->m_state.load()) {
    case kIdle:
      self->m_state = kStopped;
      break;
    case kConnecting:
    case kWaitingRetry:
      // The pending call or retry is left behind: its completion belongs to no connection.
      ++self->m_connection;
      self->CloseRequest();
      self->m_retryTimer.cancel();
      self->m_log.notice(self->m_prefix + " - shutdown");
      self->m_state = kStopped;
      break;
    case kConnected:
      // Both sides end on the closed stream; the disconnection sees the stop.
      if (self->m_request)
        self->m_request->Close();
      break;
    case kStopped:
      break;
    }
    self->OnStop();
  });
}

void PublishConnection::Connect()
{
  m_state = kConnecting;
  m_log.notice(m_prefix + " - connecting to data_logger");
  const std::uint64_t connection = ++m_connection;
  try {
    m_request = m_endpoint->CreateRequest(m_config.firstWindow, m_config.secondWindow);
  } catch (const std::exception& e) {
    m_log.error(m_prefix + " - cannot make a request stream: " + e.what());
    RetryLater();
    return;
  }
  rpc::Ptr<PublishConnection> self(this);
  m_request->Connect(CallText(), -1, [self, connection](const boost::system::error_code& error) {
    if (error)
      boost::asio::post(self->m_io, [self, connection, error] { self->OnCallDone(connection, error); });
  });
  m_request->WaitResponse([self, connection](const boost::system::error_code& error, const std::string& text) {
    boost::asio::post(self->m_io, [self, connection, error, text] { self->OnReply(connection, error, text); });
  });
}

void PublishConnection::OnCallDone(std::uint64_t connection, const boost::system::error_code& error)
{
  if (!Current(connection) || m_state != kConnecting)
    return;
  if (TunnelClosed(error))
    Halt();
  else
    RetryLater();
}

void PublishConnection::OnReply(std::uint64_t connection, const boost::system::error_code& error,
                                const std::string& text)
{
  if (!Current(connection) || m_state != kConnecting)
    return;
  if (TunnelClosed(error)) {
    Halt();
    return;
  }
  if (error) {
    RetryLater();
    return;
  }
  int status = 0;
  try {
    rpc::QueryParams params(text);
    if (!params.GetStatus(status))
      status = 0;
  } catch (const std::exception&) {
    m_log.error("exception parsing response");
    RetryLater();
    return;
  }
  if (status == 200)
    OnConnected();
  else if (status >= 400 && status <= 500)
    Halt();
  else
    RetryLater();
}

void PublishConnection::CloseRequest()
{
  if (m_request) {
    m_request->Close();
    m_request.reset();
  }
}

void PublishConnection::RetryLater()
{
  CloseRequest();
  if (m_stopping) {
    m_log.notice(m_prefix + " - shutdown");
    m_state = kStopped;
    return;
  }
  m_log.notice(Format((m_prefix + " - connect retry in %d ms").c_str(), m_config.retryDelayMs));
  m_state = kWaitingRetry;
  const std::uint64_t connection = m_connection;
  m_retryTimer.expires_after(std::chrono::milliseconds(m_config.retryDelayMs));
  m_retryTimer.async_wait([self = rpc::Ptr<PublishConnection>(this), connection](const boost::system::error_code& error) {
    if (!self->Current(connection) || self->m_state != kWaitingRetry)
      return;
    if (error == boost::asio::error::operation_aborted || self->m_stopping) {
      self->m_log.notice(self->m_prefix + " - shutdown");
      self->m_state = kStopped;
      return;
    }
    self->Connect();
  });
}

void PublishConnection::Halt()
{
  CloseRequest();
  m_log.notice(m_prefix + " - shutdown");
  m_state = kStopped;
}

void PublishConnection::OpenStreams()
{
  rpc::IoService& streamIo = m_request->GetIoService();
  m_reader = new rpc::MessageQueueRead(m_request, m_config.readerCredit, streamIo,
                                       static_cast<std::uint32_t>(m_config.readerDecoderLength), kMaxAckListBytes);
  m_reader->Start();
  m_writer = new rpc::MessageQueueWrite(m_request, m_config.writerCredit, streamIo,
                                        static_cast<std::uint32_t>(m_config.writerEncoderLength));
}

void PublishConnection::StartReading()
{
  m_receiveActive = true;
  ReadAcks();
}

void PublishConnection::ReadAcks()
{
  for (;;) {
    int status = 500;
    try {
      serial::MessageList list;
      const boost::system::error_code error = m_reader->TryRead(list);
      if (error == boost::asio::error::would_block) {
        const std::uint64_t connection = m_connection;
        rpc::Ptr<PublishConnection> self(this);
        m_reader->AsyncWait([self, connection](const boost::system::error_code& waited) {
          boost::asio::post(self->m_io, [self, connection, waited] {
            if (!self->Current(connection))
              return;
            if (waited)
              self->OnReceiveEnded();
            else
              self->ReadAcks();
          });
        });
        return;
      }
      if (error)
        throw std::runtime_error(m_prefix + " - unhandled case");
      status = AcknowledgementStatus(list);
      if (status == 200) {
        if (Acknowledge())
          continue;
        status = 500;
      }
    } catch (const std::exception&) {
      m_log.error(ReadExceptionText());
      status = 500;
    }
    m_log.warning(Format(ReadFailureText(), status));
    PostForConnection(&PublishConnection::OnReceiveEnded);
    return;
  }
}

void PublishConnection::Prepare(const core::Event& event)
{
  if (m_sharedFree == 0) {
    m_shared = new serial::MessageBufferFixed;
    m_sharedFree = m_shared->capacity;
    m_sharedOffset = 0;
  }
  serial::MessageList list;
  auto* node = new serial::MessageListNode;
  node->buffer = m_shared;
  node->begin = node->end = m_sharedOffset;
  node->first = 1;
  list.first = node;
  {
    serial::StreamBufferWriteMessage<unsigned char> stream(list);
    m_serializer.Write(stream, event);
    stream.Sync(true);
  }
  if (!list.first->next) {
    m_sharedFree -= node->Size();
    m_sharedOffset += node->Size();
  } else {
    m_sharedFree = 0;
  }
  m_prepared = std::move(list);
}

void PublishConnection::SendLoop()
{
  if (!m_sendActive)
    return;
  for (int count = 0;; ++count) {
    if (m_prepared.Empty() && !NextMessage())
      return;
    const boost::system::error_code error = m_writer->Push(m_prepared);
    if (!error) {
      if (count < 3)
        continue;
      PostForConnection(&PublishConnection::SendLoop);
      return;
    }
    if (error == rpc::MessageQueueWrite::WouldBlock()) {
      const std::uint64_t connection = m_connection;
      rpc::Ptr<PublishConnection> self(this);
      m_writer->AsyncWaitSpace([self, connection](const boost::system::error_code& waited) {
        boost::asio::post(self->m_io, [self, connection, waited] {
          if (!self->Current(connection))
            return;
          if (waited)
            self->OnSendEnded();
          else
            self->SendLoop();
        });
      });
      return;
    }
    PostForConnection(&PublishConnection::OnSendEnded);
    return;
  }
}

void PublishConnection::OnSendEnded()
{
  if (!m_sendActive)
    return;
  if (m_request)
    m_request->Close();
  m_sendActive = false;
  m_sending = false;
  if (m_receiveActive)
    return;
  Disconnect();
}

void PublishConnection::OnReceiveEnded()
{
  if (!m_receiveActive)
    return;
  if (m_request)
    m_request->Close();
  OnReceiveEnding();
  m_receiveActive = false;
  if (m_sendActive)
    return;
  Disconnect();
}

void PublishConnection::Disconnect()
{
  m_state = kIdle;
  m_log.notice(m_prefix + " - disconnected");
  ++m_connection;
  m_request.reset();
  m_reader.reset();
  m_writer.reset();
  serial::MessageList::Free(m_prepared);
  m_serializer.BeginWrite();
  OnDisconnected();
  if (m_stopping) {
    m_log.notice(m_prefix + " - shutdown");
    m_state = kStopped;
    return;
  }
  Connect();
}

} // namespace data_logger::client
