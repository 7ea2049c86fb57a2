// Base of every long-lived object of the tunnel library and of the RPC layer over it
// (multiplexer, streams, tunnels, sockets, endpoints, calls): a thread-safe reference count behind
// a virtual destructor, held through intrusive pointers.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

namespace multi_stream {

class RefCount : public boost::intrusive_ref_counter<RefCount, boost::thread_safe_counter> {
public:
  RefCount() = default;
  RefCount(const RefCount&) = delete;
  RefCount& operator=(const RefCount&) = delete;
  virtual ~RefCount() = default;
};

template <typename T>
using Ptr = boost::intrusive_ptr<T>;

} // namespace multi_stream
