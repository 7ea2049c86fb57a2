// The test program's operator new and delete, counting the current thread's requests while an
// asbuilt_test::AllocationCount lives there.
#include "AsBuiltCore/tests/support/AllocationCount.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

struct Counter {
  bool on = false;
  std::size_t bytes = 0;
  std::size_t largest = 0;
};

thread_local Counter t_counter;

void* Allocate(std::size_t size)
{
  if (t_counter.on) {
    t_counter.bytes += size;
    t_counter.largest = std::max(t_counter.largest, size);
  }
  if (void* block = std::malloc(size ? size : 1))
    return block;
  throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
  return Allocate(size);
}

void* operator new[](std::size_t size)
{
  return Allocate(size);
}

// The nothrow forms too (the standard library's temporary buffers use them): every form that
// frees with free must allocate with malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void operator delete(void* block) noexcept
{
  std::free(block);
}

void operator delete[](void* block) noexcept
{
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
  std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
  std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
  std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
  std::free(block);
}

namespace asbuilt_test {

AllocationCount::AllocationCount()
{
  t_counter = Counter{true, 0, 0};
}

AllocationCount::~AllocationCount()
{
  t_counter.on = false;
}

std::size_t AllocationCount::Bytes() const
{
  return t_counter.bytes;
}

std::size_t AllocationCount::Largest() const
{
  return t_counter.largest;
}

} // namespace asbuilt_test
