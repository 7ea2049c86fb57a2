// A client (client tunnel, multiplexer) and a peer (accepting tunnel, server-role multiplexer
// that checks the hello) on 127.0.0.1, each on its own I/O thread, with taps on the packets each
// side receives.
#pragma once

#include "MultiStream/Stream.h"
#include "MultiStream/TunnelTcpClient.h"
#include "MultiStream/tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace multi_stream_test {

using multi_stream::Ptr;
using multi_stream::Stream;

struct IoResult {
  boost::system::error_code error;
  std::size_t bytes = 0;
};
struct TextResult {
  boost::system::error_code error;
  std::string text;
};

inline multi_stream::tcp::TunnelTiming FastTiming()
{
  multi_stream::tcp::TunnelTiming timing;
  timing.handshakeTimeout = std::chrono::milliseconds(300);
  timing.handshakeRetryDelay = std::chrono::milliseconds(10);
  timing.connectRetryPause = std::chrono::milliseconds(20);
  return timing;
}

inline multi_stream::MultiStreamOptions FastOptions()
{
  multi_stream::MultiStreamOptions options;
  options.connectTick = std::chrono::milliseconds(20);
  options.keepAliveTick = std::chrono::milliseconds(20);
  return options;
}

struct PeerSide {
  // The site tool's accept queue of 64 unless acceptQueueLimit says otherwise.
  explicit PeerSide(std::shared_ptr<multi_stream::tcp::TlsContext> tls = nullptr,
                    multi_stream::MultiStreamOptions options = FastOptions(),
                    std::uint32_t acceptQueueLimit = 64)
  {
    tunnel = new TunnelTcpServer(thread.io, std::move(tls));
    tap.Attach(*tunnel);
    options.acceptQueueLimit = acceptQueueLimit;
    mux = new multi_stream::MultiStream(tunnel, options, multi_stream::MultiStream::kServerRole);
    thread.Run([this] {
      tunnel->AcceptNext();
      return 0;
    });
  }
  ~PeerSide()
  {
    tunnel->Close();
    mux.reset();
    tunnel.reset();
    thread.Stop();
  }

  // A stream that accepts the next incoming stream and answers response; the request texts
  // arrive in requests.
  Ptr<Stream> Acceptor(const std::string& response = "status=200", std::uint32_t window = 4096)
  {
    Ptr<Stream> stream(new Stream(mux, window, window));
    stream->Accept([stream, response, this](const boost::system::error_code& e, const std::string& request) {
      requests.Set({e, request});
      if (!e)
        stream->Response(response);
    });
    return stream;
  }

  IoThread thread;
  PacketTap tap;
  Ptr<TunnelTcpServer> tunnel;
  Ptr<multi_stream::MultiStream> mux;
  Signal<TextResult> requests;
};

struct ClientSide {
  // A send buffer size of 0 keeps the system's.
  explicit ClientSide(std::shared_ptr<multi_stream::tcp::TlsContext> tls = nullptr,
                      multi_stream::MultiStreamOptions options = FastOptions(),
                      multi_stream::tcp::TunnelTiming timing = FastTiming(), std::int32_t sendBufferSize = 0)
  {
    tunnel = new multi_stream::tcp::TunnelTcpClient(thread.io, std::move(tls), sendBufferSize, 0, timing);
    tap.Attach(*tunnel);
    mux = new multi_stream::MultiStream(tunnel, options);
  }
  ~ClientSide()
  {
    tunnel->Close();
    mux.reset();
    tunnel.reset();
    thread.Stop();
  }

  // Connects a stream and waits for the response text.
  Ptr<Stream> Open(const std::string& request, TextResult* response = nullptr, std::uint32_t window = 4096)
  {
    Ptr<Stream> stream(new Stream(mux, window, window));
    Signal<boost::system::error_code> connected;
    Signal<TextResult> answered;
    stream->Connect(request, -1, [&](const boost::system::error_code& e) { connected.Set(e); });
    stream->WaitResponse([&](const boost::system::error_code& e, const std::string& text) { answered.Set({e, text}); });
    EXPECT_FALSE(connected.Wait());
    TextResult result = answered.Wait();
    if (response)
      *response = result;
    else
      EXPECT_FALSE(result.error) << result.error.message();
    return stream;
  }
  std::uint32_t IdOf(const Ptr<Stream>& stream)
  {
    return thread.Run([stream] { return stream->id; });
  }

  IoThread thread;
  PacketTap tap;
  Ptr<multi_stream::tcp::TunnelTcpClient> tunnel;
  Ptr<multi_stream::MultiStream> mux;
};

// Starts an operation taking an (error, bytes) handler and waits for its result.
template <typename Start>
IoResult Await(Start start)
{
  Signal<IoResult> done;
  start([&done](const boost::system::error_code& e, std::size_t n) { done.Set({e, n}); });
  return done.Wait();
}

} // namespace multi_stream_test

namespace multi_stream_test {

// A client stream established with an accepting peer stream.
struct StreamPair {
  explicit StreamPair(const std::string& request, std::uint32_t clientWindow = 4096)
  {
    client.tunnel->TunnelUp(peer.tunnel->Endpoint());
    accepted = peer.Acceptor();
    stream = client.Open(request, nullptr, clientWindow);
    peer.requests.Wait();
  }

  PeerSide peer;
  ClientSide client;
  Ptr<Stream> accepted;
  Ptr<Stream> stream;
};

} // namespace multi_stream_test
