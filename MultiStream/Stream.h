// One logical, ordered, two-way byte stream inside a tunnel. A client stream opens with a request
// text and receives the peer's response text; a server stream accepts an incoming stream and
// answers with a response text. Flow control is by credit: a side sends only as many bytes as the
// peer said it can buffer, and the peer returns credit as its reader consumes data.
//
// Credit is returned in batches of half the receive window, or of kCreditBatch bytes for a
// window larger than twice that. A peer only adds each credit it is given to what it may send,
// whatever the batch, and every batch counts bytes the reader has taken out of the ring, so the
// peer's credit never exceeds the room left in this side's ring: peers of either batch rule
// work with each other unchanged, and the packets on the wire are the same credit packets.
//
// Public operations may be called from any thread: each only hands its body to the
// multiplexer's I/O thread (MultiStream::Defer); handlers are always called later, on that
// thread.
#pragma once

#include "MultiStream/MultiStream.h"

#include <boost/asio/error.hpp>

namespace multi_stream {

namespace stream_error {
// The error of an operation issued in a state that does not allow it (the stream keeps its
// state). Chosen as the access-denied code of the system category.
inline boost::system::error_code RefusedState()
{
  return boost::asio::error::access_denied;
}
} // namespace stream_error

class Stream : public RefCount, public StreamReadyLink {
public:
  using ConnectHandler = std::function<void(const boost::system::error_code&)>;
  using TextHandler = std::function<void(const boost::system::error_code&, const std::string&)>;

  enum Role { kNoRole = 0, kClient = 1, kServer = 2 };
  enum ConnectionState { kIdle = 0, kAccepting = 1, kWaitingResponse = 2, kEstablished = 3, kDraining = 4 };
  enum SendState { kSendClosed = 0, kConnectQueued = 1, kOpen = 2, kClosingSoftly = 3, kPeerSoftClosed = 4 };

  // Every peer may send this many bytes before it hears from this side.
  static constexpr std::uint32_t kInitialCredit = 4096;
  // The most read bytes held back before credit goes back to the peer. A window of up to twice
  // this returns credit at half the window; a larger one returns it in batches of this size, so
  // that the peer never waits for a half window's round trip through the reading threads.
  static constexpr std::uint32_t kCreditBatch = 16384;
  // Bytes read before credit is returned: half the window, at most kCreditBatch.
  static constexpr std::uint32_t CreditThreshold(std::uint32_t receiveWindow)
  {
    return receiveWindow / 2 < kCreditBatch ? receiveWindow / 2 : kCreditBatch;
  }

  // Throws "not enough recieve buffer for required initial send credit" for a receive window
  // under 4096 bytes.
  Stream(Ptr<MultiStream> multiplexer, std::uint32_t sendWindow, std::uint32_t receiveWindow);
  ~Stream() override;

  IoService& GetIoService() const { return m_multiplexer->GetIoService(); }

  void Connect(const std::string& request, std::int32_t timeoutMs, ConnectHandler handler);
  void WaitResponse(TextHandler handler);
  void Accept(TextHandler handler);
  void Response(const std::string& response);
  void Write(const void* source, std::uint32_t length, IoHandler handler);
  void WriteSome(const void* source, std::uint32_t length, IoHandler handler);
  void Read(void* destination, std::uint32_t length, IoHandler handler);
  void ReadSome(void* destination, std::uint32_t length, IoHandler handler);
  void Close();
  // Runs body on the I/O thread in order with this stream's operations (MultiStream::Defer).
  void Defer(std::function<void()> body);

  // ---- for the multiplexer, on the I/O thread ----
  void StartConnect(const std::string& request);
  void Accepted(const std::string& request, std::uint32_t credit);
  void ResponseReceived(const std::string& response);
  void PeerSoftClosed();
  void Abort(const boost::system::error_code& error);
  std::uint32_t TakeData(ScatterGather& data);
  void OnDataSent(const ScatterGather& data);
  // The payload TakeData would take next (0: none).
  std::uint32_t NextDataLength() const;
  // Takes the next n bytes (NextDataLength) as TakeData does, copies them to destination and
  // counts them sent as OnDataSent does.
  void CopyData(unsigned char* destination, std::uint32_t n);
  void PrepareReceive(std::uint32_t length, ScatterGather& data);
  void DataReceived(const ScatterGather& data);
  // A whole payload received for the stream: PrepareReceive and DataReceived in one, copied from
  // bytes.
  void ReceiveBytes(const unsigned char* bytes, std::uint32_t length);
  // Bytes that arrived for the stream before it was accepted, copied to the ring's start.
  void ReceiveEarly(const unsigned char* bytes, std::uint32_t length);
  // Bytes written into the send ring and not yet taken into a data packet.
  std::uint32_t Unsent() const { return m_unsent; }

  std::uint32_t id = 0;
  Role role = kNoRole;
  ConnectionState connectionState = kIdle;
  SendState sendState = kSendClosed;
  boost::system::error_code lastError = boost::asio::error::bad_descriptor;
  std::uint32_t sendCredit = 0;

private:
  void DoConnect(const std::string& request, std::int32_t timeoutMs, ConnectHandler handler);
  void DoWaitResponse(TextHandler handler);
  void DoAccept(TextHandler handler);
  void DoResponse(const std::string& response);
  void DoWrite(bool some, const unsigned char* source, std::uint32_t length, IoHandler handler);
  void DoRead(bool some, unsigned char* destination, std::uint32_t length, IoHandler handler);
  void DoClose();
  void MakeRings();
  void PumpWrite();
  void PumpRead();
  void CompleteQueuedRead(std::uint64_t serial);
  void Sent(std::uint32_t n);
  void Disconnect();
  void Post(std::function<void(Stream&)> body);

  Ptr<MultiStream> m_multiplexer;
  ConnectHandler m_connectHandler;
  TextHandler m_waitResponseHandler;
  std::string m_response;
  bool m_responsePresent = false;
  TextHandler m_acceptHandler;

  Ptr<BufferStorage> m_receiveRing;
  const std::uint32_t m_receiveWindow;
  const std::uint32_t m_creditThreshold;
  std::uint32_t m_receiveReadPos = 0;
  std::uint32_t m_receiveWritePos = 0;
  std::uint32_t m_available = 0;

  bool m_readInProgress = false;
  unsigned char* m_readDestination = nullptr;
  std::uint32_t m_readRemaining = 0;
  std::uint32_t m_readDone = 0;
  bool m_readSome = false;
  IoHandler m_readHandler;
  // Counts reads; the read whose completion waits for the end of the turn.
  std::uint64_t m_readSerial = 0;
  std::uint64_t m_readQueuedFor = 0;
  std::uint32_t m_consumed = 0;

  Ptr<BufferStorage> m_sendRing;
  const std::uint32_t m_sendWindow;
  std::uint32_t m_sendWritePos = 0;
  std::uint32_t m_sendReadPos = 0;
  std::uint32_t m_freeSpace;
  std::uint32_t m_unsent = 0;
  const std::uint32_t m_maxPayload;

  bool m_writeInProgress = false;
  const unsigned char* m_writeSource = nullptr;
  std::uint32_t m_writeRemaining = 0;
  std::uint32_t m_writeDone = 0;
  bool m_writeSome = false;
  IoHandler m_writeHandler;
};

} // namespace multi_stream
