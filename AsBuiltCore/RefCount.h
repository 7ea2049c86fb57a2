// Base of every as-built object: a virtual destructor and an atomic reference count, held through
// boost::intrusive_ptr. The holder whose release brings the count to 0 finalises the object.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace asbuilt_core {

class RefCount {
public:
  RefCount() = default;
  RefCount(const RefCount&) {}
  RefCount& operator=(const RefCount&) { return *this; }
  virtual ~RefCount();

  // Deletes an object whose count reached 0; any other count throws "ref count non-zero on
  // finalize" and leaves the object alive.
  static void Finalize(RefCount* object);

  std::atomic<std::int32_t> refCount{0};
};

void intrusive_ptr_add_ref(RefCount* object);
void intrusive_ptr_release(RefCount* object);

template <typename T> using Ptr = boost::intrusive_ptr<T>;

} // namespace asbuilt_core
