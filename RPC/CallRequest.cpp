#include "RPC/CallRequest.h"

#include "RPC/Log.h"
#include "RPC/QueryParams.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>

namespace rpc::client {

namespace {
constexpr const char* kSource = "RPC/CallRequest";
constexpr std::uint32_t kCallWindow = 4096;

bool WrittenOrEndOfFile(const boost::system::error_code& error)
{
  return !error || error == boost::asio::error::eof;
}
} // namespace

CallRequest::CallRequest(Ptr<Endpoint>& endpoint, IoService& completion)
    : m_completion(completion), m_request(endpoint->CreateRequest(kCallWindow, kCallWindow))
{
}

CallRequest::~CallRequest() = default;

void CallRequest::Call(const std::string& text, serial::MessageList& request, const Handler& handler)
{
  // The access token never reaches the log.
  VELMORA_LOG(CallRequestLogger(), Poco::Message::PRIO_INFORMATION, kSource, "Request(%z) call: %s", Identity(),
              MaskAccessToken(text));
  m_requestMessages.swap(request);
  m_handler = handler;
  m_responseText.clear();
  m_request->Connect(text, m_timeout,
                     [self = Ptr<CallRequest>(this)](const boost::system::error_code& e) { self->OnConnected(e); });
}

void CallRequest::OnConnected(const boost::system::error_code& error)
{
  if (error) {
    Fail(error);
    return;
  }
  m_writer = new MessageSlotWrite(m_request, m_request->GetIoService(), m_writeBufferSize);
  m_writer->Write(m_requestMessages,
                  [self = Ptr<CallRequest>(this)](const boost::system::error_code& e) { self->OnWritten(e); });
}

void CallRequest::OnWritten(const boost::system::error_code& error)
{
  if (!WrittenOrEndOfFile(error)) {
    Fail(error);
    return;
  }
  m_request->WaitResponse([self = Ptr<CallRequest>(this)](const boost::system::error_code& e, const std::string& t) {
    self->OnResponseText(e, t);
  });
}

void CallRequest::OnResponseText(const boost::system::error_code& error, const std::string& text)
{
  if (error) {
    Fail(error);
    return;
  }
  m_responseText = text;
  m_reader = new MessageSlotRead(m_request, m_request->GetIoService(), m_readBufferSize);
  m_reader->Read([self = Ptr<CallRequest>(this)](const boost::system::error_code& e, serial::MessageList& list) {
    self->OnResponseMessage(e, list);
  });
}

void CallRequest::OnResponseMessage(const boost::system::error_code& error, serial::MessageList& list)
{
  if (error) {
    Fail(error);
    return;
  }
  m_responseMessages.swap(list);
  m_request->Close();
  boost::asio::dispatch(m_completion, [self = Ptr<CallRequest>(this)] { self->Complete(); });
}

void CallRequest::Complete()
{
  try {
    Handler handler = std::exchange(m_handler, nullptr);
    VELMORA_LOG(CallRequestLogger(), Poco::Message::PRIO_INFORMATION, kSource, "Request(%z) call complete", Identity());
    if (handler)
      handler(boost::system::error_code(), m_responseText, m_responseMessages);
  } catch (...) {
    VELMORA_LOG(CallRequestLogger(), Poco::Message::PRIO_ERROR, kSource,
                "Request(%z) exception in call complete handler", Identity());
  }
}

void CallRequest::Fail(const boost::system::error_code& error)
{
  VELMORA_LOG(CallRequestLogger(), Poco::Message::PRIO_WARNING, kSource, "Request(%z) error: %s ", Identity(),
              error.message());
  m_request->Close();
  boost::asio::dispatch(m_completion, [self = Ptr<CallRequest>(this), error] { self->CompleteWithError(error); });
}

void CallRequest::CompleteWithError(const boost::system::error_code& error)
{
  try {
    Handler handler = std::exchange(m_handler, nullptr);
    serial::MessageList empty;
    if (handler)
      handler(error, m_responseText, empty);
  } catch (...) {
    VELMORA_LOG(CallRequestLogger(), Poco::Message::PRIO_ERROR, kSource, "Request(%z) exception in complete ",
                Identity());
  }
}

} // namespace rpc::client
