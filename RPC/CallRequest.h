// The client side of remote procedure calls over an RPC endpoint. A call opens one stream with a
// request text (key=value pairs naming the service and procedure), writes one request message,
// receives the far end's response text and then either one response message (CallRequest) or a
// stream of them (CallRequestQStream). Results reach the caller on the caller's own I/O service.
#pragma once

#include "RPC/MessageIo.h"

namespace rpc::client {

class CallRequest : public RefCount {
public:
  using Handler = std::function<void(const boost::system::error_code&, const std::string&, serial::MessageList&)>;

  // Makes the call's stream (windows of 4096 bytes); handlers run on completion.
  CallRequest(Ptr<Endpoint>& endpoint, IoService& completion);
  ~CallRequest() override;

  // Takes over request (the caller's list is left empty) and starts the call; handler receives
  // (error, response text, response message) once: on success 0, the text and the one message;
  // on failure the error, the text received so far and an empty list.
  void Call(const std::string& text, serial::MessageList& request, const Handler& handler);
  // The call's stream. A caller that gives up on a call closes it: a call still waiting then
  // completes through its failure path with the stream's transport error.
  const Ptr<Request>& RequestStream() const { return m_request; }

private:
  void OnConnected(const boost::system::error_code& error);
  void OnWritten(const boost::system::error_code& error);
  void OnResponseText(const boost::system::error_code& error, const std::string& text);
  void OnResponseMessage(const boost::system::error_code& error, serial::MessageList& list);
  void Complete();
  void Fail(const boost::system::error_code& error);
  void CompleteWithError(const boost::system::error_code& error);
  std::size_t Identity() const { return reinterpret_cast<std::size_t>(this); }

  IoService& m_completion;
  const std::int32_t m_timeout = -1;
  const std::uint32_t m_readBufferSize = 4096;
  const std::uint32_t m_writeBufferSize = 4096;
  Ptr<Request> m_request;
  Ptr<MessageSlotWrite> m_writer;
  Ptr<MessageSlotRead> m_reader;
  Handler m_handler;
  serial::MessageList m_requestMessages;
  std::string m_responseText;
  serial::MessageList m_responseMessages;
};

class CallRequestQStream : public RefCount {
public:
  using CompletionHandler = std::function<void(const boost::system::error_code&, const std::string&)>;
  using MessageHandler = std::function<void(const boost::system::error_code&, serial::MessageList&)>;

  // The call's stream receives through a window of kReceiveWindow bytes and sends through one of
  // kSendWindow. The response streams towards the caller, so its window sets how many bytes can
  // be on their way while credit returns through the tunnel's and the caller's threads; at 64 KB
  // a stream carried about a third of what a plain TCP connection does on loopback.
  //
  // The peer learns the window only as the credit of the connect packet, a 32-bit count it takes
  // as its send credit whatever its size; the 4096 bytes either side may send before hearing
  // from the other are unchanged. The ring behind the window is reserved, not written, until
  // bytes arrive, so a call that receives little costs little more memory than before.
  static constexpr std::uint32_t kReceiveWindow = 524288;
  static constexpr std::uint32_t kSendWindow = 65536;

  // Makes the call's stream; both handlers run on completion.
  CallRequestQStream(Ptr<Endpoint>& endpoint, IoService& completion);
  ~CallRequestQStream() override;

  // As CallRequest::Call, up to the response text: handler receives (0, response text) or the
  // failure and the text received so far. From then on response messages are queued.
  void Call(const std::string& text, serial::MessageList& request, const CompletionHandler& handler);
  // Valid once the completion handler has had success: handler receives (0, message) for every
  // message in arrival order, one per turn of the completion service, and finally once (the code
  // that ended the stream, an empty list).
  void ReadNext(const MessageHandler& handler);
  // The call's stream, as CallRequest::RequestStream: closing it ends a call still waiting for its
  // response text through the failure path, and a read of its messages with the end call.
  const Ptr<Request>& RequestStream() const { return m_request; }

private:
  void OnConnected(const boost::system::error_code& error);
  void OnWritten(const boost::system::error_code& error);
  void OnResponseText(const boost::system::error_code& error, const std::string& text);
  void Complete();
  void Fail(const boost::system::error_code& error);
  void CompleteWithError(const boost::system::error_code& error);
  void ReadLoop();
  void OnQueueReady(const boost::system::error_code& error);
  void EndRead(const boost::system::error_code& error);
  std::size_t Identity() const { return reinterpret_cast<std::size_t>(this); }

  IoService& m_completion;
  // The bytes of lists queued for the consumer before the reader holds back: as many as the
  // stream's window, so that a consumer waiting for a core does not stop the stream sooner.
  const std::uint32_t m_queueWindow = kReceiveWindow;
  const std::int32_t m_timeout = -1;
  const std::uint32_t m_readBufferSize = 4096;
  const std::uint32_t m_writeBufferSize = 4096;
  Ptr<Request> m_request;
  Ptr<MessageSlotWrite> m_writer;
  Ptr<MessageQueueRead> m_queueReader;
  CompletionHandler m_completionHandler;
  MessageHandler m_messageHandler;
  std::int32_t m_batch = 0;
  serial::MessageList m_requestMessages;
  std::string m_responseText;
};

} // namespace rpc::client
