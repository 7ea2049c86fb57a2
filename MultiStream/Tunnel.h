// The byte pipe under the stream multiplexer: one connection over which all streams travel. The
// multiplexer reads and writes it only through the two functions the concrete tunnel installs, and
// learns of its state through AsyncWaitState.
#pragma once

#include "MultiStream/RefCount.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>

#include <array>
#include <cstddef>
#include <functional>

namespace multi_stream {

using IoService = boost::asio::io_context;
using IoHandler = std::function<void(const boost::system::error_code&, std::size_t)>;

class Tunnel : public RefCount {
public:
  enum TunnelState {
    kUp = 0,     // connected (and for TLS the handshake done)
    kDown = 1,   // no connection; never passed to a state handler
    kClosed = 2, // shut down for good
  };
  using StateHandler = std::function<void(TunnelState)>;
  // Start one partial read into, or one partial write from, the given bytes; a write gathers
  // its two ranges, in order, into one system call (the second may be empty).
  using WriteBuffers = std::array<boost::asio::const_buffer, 2>;
  using ReadFunction = std::function<void(boost::asio::mutable_buffer, IoHandler)>;
  using WriteFunction = std::function<void(const WriteBuffers&, IoHandler)>;

  explicit Tunnel(IoService& io) : ioService(&io) {}

  // Shuts the tunnel down for good; a waiting state handler receives kClosed.
  virtual void Close() = 0;
  // The current connection failed (protocolError: 1 after an encoding or decoding error, 0 after
  // an I/O error or a keep-alive time-out); the tunnel builds a new one.
  virtual void Reset(int protocolError) = 0;
  // Registers the one handler that receives the tunnel's next state.
  virtual void AsyncWaitState(StateHandler handler) = 0;

  ReadFunction readFunction;
  WriteFunction writeFunction;
  IoService* ioService;
};

} // namespace multi_stream
