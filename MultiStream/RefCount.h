// Base of every long-lived object of the tunnel library (multiplexer, streams, tunnels, sockets):
// an atomic reference count behind a virtual destructor, held through intrusive pointers.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace multi_stream {

class RefCount {
public:
  RefCount() = default;
  RefCount(const RefCount&) = delete;
  RefCount& operator=(const RefCount&) = delete;
  virtual ~RefCount() = default;

  std::int32_t UseCount() const { return m_refCount.load(std::memory_order_relaxed); }

private:
  friend void intrusive_ptr_add_ref(RefCount* object);
  friend void intrusive_ptr_release(RefCount* object);
  std::atomic<std::int32_t> m_refCount{0};
};

inline void intrusive_ptr_add_ref(RefCount* object)
{
  object->m_refCount.fetch_add(1, std::memory_order_relaxed);
}

inline void intrusive_ptr_release(RefCount* object)
{
  if (object && object->m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete object;
}

template <typename T>
using Ptr = boost::intrusive_ptr<T>;

} // namespace multi_stream
