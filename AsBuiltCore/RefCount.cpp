/*
 * Implements the hooks boost::intrusive_ptr calls: taking a reference needs no memory ordering,
 * while dropping one does, so that the deleting thread sees the others' writes.
 */
#include "AsBuiltCore/RefCount.h"

#include <stdexcept>

namespace asbuilt_core {

RefCount::~RefCount() = default;

void RefCount::Finalize(RefCount* object)
{
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (object->refCount.load() != 0)
    throw std::runtime_error("ref count non-zero on finalize");
  delete object;
}

void intrusive_ptr_add_ref(RefCount* object)
{
  object->refCount.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(RefCount* object)
{
  // fetch_sub returns the old count, so 1 marks the last holder.
  if (object && object->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    RefCount::Finalize(object);
}

} // namespace asbuilt_core
