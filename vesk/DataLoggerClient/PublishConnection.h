// What both publishers of the data logger share: one request stream at a time to the
// data_logger service, opened with the publish call, retried after a delay, stopped for good on
// a refusal or a closed tunnel; a queue writer for the events and a queue reader for the
// service's acknowledgements; the compressing serialiser that makes one zlib stream per
// connection; and the two sides of a connection that end separately. Every operation runs on the
// publisher's I/O service, one at a time; completions of the tunnel's objects are posted back to
// it, and those of an earlier connection are recognised and dropped.
#pragma once

#include "vesk/DataLoggerClient/PublishSettings.h"
#include "vesk/DataLoggerCore/Event.h"
#include "vesk/DataLoggerCore/SerializeEventCompress.h"

#include "RPC/Endpoint.h"
#include "RPC/MessageList.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <memory>

namespace Poco {
class Logger;
}
namespace rpc {
class MessageQueueRead;
class MessageQueueWrite;
} // namespace rpc
namespace data_logger::core {
class EventQueueStore;
}

namespace data_logger::client {

// The status of one response of the service: the decimal number at the start of its text (at most
// 31 bytes; a longer one throws "response message too long"), as an unsigned 16-bit value.
std::uint16_t AcknowledgementStatus(const serial::MessageList& response);

class PublishConnection : public rpc::RefCount {
public:
  enum State { kIdle = 0, kConnecting = 1, kWaitingRetry = 2, kConnected = 3, kStopped = 4 };

  ~PublishConnection() override;

  // Both only queue the work on the publisher's I/O service.
  void Start();
  void Stop();

  // Any thread; for observers (tests, diagnostics).
  State GetState() const { return m_state.load(); }
  // The publish call text sent to the service.
  std::string CallText() const;

protected:
  PublishConnection(rpc::Ptr<rpc::Endpoint> endpoint, rpc::IoService& io, PublishSettings settings,
                    std::shared_ptr<core::EventQueueStore> store, const PublishStreamConfig& config,
                    const char* loggerName, const char* prefix);

  // Hooks of the two publishers.
  virtual void OnStart() {}
  virtual void OnStop() {}
  virtual void OnConnected() = 0;
  virtual void OnDisconnected() {}
  virtual void OnReceiveEnding() = 0;
  // Status 200 arrived: retire what it acknowledges; false when nothing was waiting for it.
  virtual bool Acknowledge() = 0;
  virtual const char* ReadFailureText() const = 0;
  virtual const char* ReadExceptionText() const = 0;

  void Connect();
  void RetryLater();
  void Halt();
  // Makes the reader and the writer of the accepted stream and starts waiting for the first
  // acknowledgement.
  void OpenStreams();
  void StartReading();
  void OnSendEnded();
  void OnReceiveEnded();

  // Serialises event into the prepared message, sharing one 32768-byte buffer among consecutive
  // small messages.
  void Prepare(const core::Event& event);
  // Fills the prepared message with the next event to send; false when there is none now (the
  // publisher then arranges what happens next).
  virtual bool NextMessage() = 0;
  // Pushes prepared messages into the writer, at most four per turn so that other handlers get
  // the thread; waits for space when the writer's credit is used up; ends the send side on a
  // write error.
  void SendLoop();

  // Runs member later on the publisher's service, holding a reference.
  template <class Publisher>
  void Post(void (Publisher::*member)())
  {
    boost::asio::post(m_io, [self = rpc::Ptr<Publisher>(static_cast<Publisher*>(this)), member] { ((*self).*member)(); });
  }
  // The same for an operation that belongs to the current connection: dropped when that
  // connection has ended meanwhile.
  template <class Publisher>
  void PostForConnection(void (Publisher::*member)())
  {
    boost::asio::post(m_io, [self = rpc::Ptr<Publisher>(static_cast<Publisher*>(this)), member,
                             connection = m_connection] {
      if (self->Current(connection))
        ((*self).*member)();
    });
  }
  // A text of the publisher's log with its one number filled in.
  static std::string Format(const char* text, int value);
  // True when a completion belongs to the current connection.
  bool Current(std::uint64_t connection) const { return connection == m_connection; }

  Poco::Logger& m_log;
  const std::string m_prefix;
  rpc::IoService& m_io;
  rpc::Ptr<rpc::Endpoint> m_endpoint;
  const PublishSettings m_settings;
  const PublishStreamConfig m_config;
  std::shared_ptr<core::EventQueueStore> m_store;
  std::atomic<State> m_state{kIdle};
  bool m_stopping = false;
  boost::asio::steady_timer m_retryTimer;
  std::uint64_t m_connection = 0;
  rpc::Ptr<rpc::Request> m_request;
  rpc::Ptr<rpc::MessageQueueRead> m_reader;
  rpc::Ptr<rpc::MessageQueueWrite> m_writer;
  core::SerializeEventCompress m_serializer;
  serial::MessageList m_prepared;
  boost::intrusive_ptr<serial::MessageBuffer> m_shared;
  std::uint32_t m_sharedFree = 0;
  std::uint32_t m_sharedOffset = 0;
  bool m_sendActive = false;
  bool m_sending = false;
  bool m_receiveActive = false;

private:
  void OnCallDone(std::uint64_t connection, const boost::system::error_code& error);
  void OnReply(std::uint64_t connection, const boost::system::error_code& error, const std::string& text);
  void ReadAcks();
  void Disconnect();
  void CloseRequest();
};

} // namespace data_logger::client
