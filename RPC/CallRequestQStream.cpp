#include "RPC/CallRequest.h"

#include "RPC/Log.h"
#include "RPC/QueryParams.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

namespace rpc::client {

namespace {
constexpr const char* kSource = "RPC/CallRequestQStream";

boost::system::error_code OwnerDead()
{
  return boost::system::errc::make_error_code(boost::system::errc::owner_dead);
}
} // namespace

CallRequestQStream::CallRequestQStream(Ptr<Endpoint>& endpoint, IoService& completion)
    : m_completion(completion), m_request(endpoint->CreateRequest(kReceiveWindow, kSendWindow))
{
}

CallRequestQStream::~CallRequestQStream()
{
  m_responseText.clear();
  serial::MessageList::Free(m_requestMessages);
  m_completionHandler = nullptr;
  m_messageHandler = nullptr;
  m_queueReader.reset();
  m_writer.reset();
  m_request.reset();
}

void CallRequestQStream::Call(const std::string& text, serial::MessageList& request, const CompletionHandler& handler)
{
  VELMORA_LOG(CallRequestQStreamLogger(), Poco::Message::PRIO_INFORMATION, kSource, "RequestQStream(%z) call: %s",
              Identity(), MaskAccessToken(text));
  m_requestMessages.swap(request);
  m_completionHandler = handler;
  m_responseText.clear();
  m_request->Connect(text, m_timeout, [self = Ptr<CallRequestQStream>(this)](const boost::system::error_code& e) {
    self->OnConnected(e);
  });
}

void CallRequestQStream::OnConnected(const boost::system::error_code& error)
{
  if (error) {
    Fail(error);
    return;
  }
  m_writer = new MessageSlotWrite(m_request, m_request->GetIoService(), m_writeBufferSize);
  m_writer->Write(m_requestMessages,
                  [self = Ptr<CallRequestQStream>(this)](const boost::system::error_code& e) { self->OnWritten(e); });
}

void CallRequestQStream::OnWritten(const boost::system::error_code& error)
{
  if (error && error != boost::asio::error::eof) {
    Fail(error);
    return;
  }
  m_request->WaitResponse([self = Ptr<CallRequestQStream>(this)](const boost::system::error_code& e,
                                                                 const std::string& t) { self->OnResponseText(e, t); });
}

void CallRequestQStream::OnResponseText(const boost::system::error_code& error, const std::string& text)
{
  if (error) {
    Fail(error);
    return;
  }
  m_responseText = text;
  m_queueReader = new MessageQueueRead(m_request, static_cast<std::int32_t>(m_queueWindow), m_request->GetIoService(),
                                       m_readBufferSize);
  m_queueReader->Start();
  boost::asio::post(m_completion, [self = Ptr<CallRequestQStream>(this)] { self->Complete(); });
}

void CallRequestQStream::Complete()
{
  try {
    CompletionHandler handler = std::exchange(m_completionHandler, nullptr);
    VELMORA_LOG(CallRequestQStreamLogger(), Poco::Message::PRIO_INFORMATION, kSource,
                "RequestQStream(%z) call complete", Identity());
    if (handler)
      handler(boost::system::error_code(), m_responseText);
  } catch (...) {
    VELMORA_LOG(CallRequestQStreamLogger(), Poco::Message::PRIO_ERROR, kSource,
                "RequestQStream(%z) exception in call complete handler", Identity());
    Fail(OwnerDead());
  }
}

void CallRequestQStream::Fail(const boost::system::error_code& error)
{
  VELMORA_LOG(CallRequestQStreamLogger(), Poco::Message::PRIO_WARNING, kSource, "RequestQStream(%z) error: %s",
              Identity(), error.message());
  m_request->Close();
  boost::asio::post(m_completion, [self = Ptr<CallRequestQStream>(this), error] { self->CompleteWithError(error); });
}

void CallRequestQStream::CompleteWithError(const boost::system::error_code& error)
{
  CompletionHandler handler = std::exchange(m_completionHandler, nullptr);
  try {
    if (!handler)
      throw std::logic_error("completion already called");
    handler(error, m_responseText);
  } catch (...) {
    VELMORA_LOG(CallRequestQStreamLogger(), Poco::Message::PRIO_ERROR, kSource,
                "RequestQStream(%z) exception in complete", Identity());
  }
}

void CallRequestQStream::ReadNext(const MessageHandler& handler)
{
  m_messageHandler = handler;
  m_batch = 1;
  boost::asio::post(m_completion, [self = Ptr<CallRequestQStream>(this)] { self->ReadLoop(); });
}

void CallRequestQStream::ReadLoop()
{
  if (!m_queueReader || !m_messageHandler)
    return;
  try {
    std::int32_t delivered = 0;
    for (;;) {
      serial::MessageList list;
      if (m_queueReader->TryRead(list)) {
        m_queueReader->AsyncWait([self = Ptr<CallRequestQStream>(this)](const boost::system::error_code& e) {
          boost::asio::post(self->m_completion, [self, e] { self->OnQueueReady(e); });
        });
        return;
      }
      m_messageHandler(boost::system::error_code(), list);
      serial::MessageList::Free(list);
      if (m_batch > 0 && ++delivered == m_batch) {
        boost::asio::post(m_completion, [self = Ptr<CallRequestQStream>(this)] { self->ReadLoop(); });
        return;
      }
    }
  } catch (...) {
    VELMORA_LOG(CallRequestQStreamLogger(), Poco::Message::PRIO_ERROR, kSource,
                "RequestQStream(%z) exception in read loop", Identity());
    EndRead(OwnerDead());
  }
}

void CallRequestQStream::OnQueueReady(const boost::system::error_code& error)
{
  if (!error) {
    ReadLoop();
    return;
  }
  VELMORA_LOG(CallRequestQStreamLogger(), Poco::Message::PRIO_INFORMATION, kSource, "RequestQStream(%z) error: %s",
              Identity(), error.message());
  EndRead(error);
}

void CallRequestQStream::EndRead(const boost::system::error_code& error)
{
  m_request->Close();
  MessageHandler handler = std::exchange(m_messageHandler, nullptr);
  try {
    serial::MessageList empty;
    if (handler)
      handler(error, empty);
  } catch (...) {
    // The last call's exception has nowhere to go.
  }
}

} // namespace rpc::client
