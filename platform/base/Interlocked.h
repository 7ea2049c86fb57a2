// Atomic operations on 32-bit, 64-bit and pointer values, sequentially consistent like
// their Windows namesakes. The value-returning conventions follow Windows: Increment,
// Decrement and Add return the new value; Exchange, ExchangeAdd, CompareExchange, Or,
// And and Xor return the value before the operation.
#pragma once

#include "platform/base/WinTypes.h"

namespace platform::interlocked {
// Adds `v` and returns the sum, which is the value Increment, Decrement and Add report. The
// builtin wraps on overflow for signed types too, so the largest LONG plus 1 becomes the smallest,
// with no undefined behaviour.
template <class T> inline T AddNew(T volatile* p, T v)
{
  return __atomic_add_fetch(p, v, __ATOMIC_SEQ_CST);
}
// Differs from `AddNew` only in its result: with 5 stored and `v` 3, both leave 8, but this
// returns 5 and `AddNew` returns 8.
template <class T> inline T FetchAdd(T volatile* p, T v)
{
  return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST);
}
// The store and the read of the old value are one step, so of several threads swapping in a flag
// exactly one sees the value that was there first.
template <class T> inline T Swap(T volatile* p, T v)
{
  return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
// Stores `exchange` only if the target equals `comparand`, and returns the value found either way,
// so a caller detects success by comparing the result with its own comparand. With 7 stored,
// comparand 7 and exchange 9, the target becomes 9 and 7 is returned; with 8 stored, nothing is
// written and 8 is returned.
template <class T> inline T CompareSwap(T volatile* p, T exchange, T comparand)
{
  // The `false` asks for the strong form. A weak exchange may fail although the values match, and
  // the unchanged comparand returned then would look like success to the caller.
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand; // holds the value found when the exchange did not happen
}
} // namespace platform::interlocked

// Generates the nine functions for one integer type, at global scope. The explicit `<T>` is needed
// because deduction would otherwise take T from both the pointer and the literal 1, which disagree
// for a type other than int. Decrement adds T's -1; for an unsigned type that is its largest
// value, and the wrapping sum still turns 5 into 4. Or, And and Xor call the builtins directly and
// return the old value.
#define VELMORA_INTERLOCKED_FAMILY(T, SUFFIX)                                                                \
  inline T InterlockedIncrement##SUFFIX(T volatile* p)                                                       \
  {                                                                                                          \
    return platform::interlocked::AddNew<T>(p, 1);                                                           \
  }                                                                                                          \
  inline T InterlockedDecrement##SUFFIX(T volatile* p)                                                       \
  {                                                                                                          \
    return platform::interlocked::AddNew<T>(p, static_cast<T>(-1));                                          \
  }                                                                                                          \
  inline T InterlockedAdd##SUFFIX(T volatile* p, T v)                                                        \
  {                                                                                                          \
    return platform::interlocked::AddNew<T>(p, v);                                                           \
  }                                                                                                          \
  inline T InterlockedExchangeAdd##SUFFIX(T volatile* p, T v)                                                \
  {                                                                                                          \
    return platform::interlocked::FetchAdd<T>(p, v);                                                         \
  }                                                                                                          \
  inline T InterlockedExchange##SUFFIX(T volatile* p, T v)                                                   \
  {                                                                                                          \
    return platform::interlocked::Swap<T>(p, v);                                                             \
  }                                                                                                          \
  inline T InterlockedCompareExchange##SUFFIX(T volatile* p, T exchange, T comparand)                        \
  {                                                                                                          \
    return platform::interlocked::CompareSwap<T>(p, exchange, comparand);                                    \
  }                                                                                                          \
  inline T InterlockedOr##SUFFIX(T volatile* p, T v)                                                         \
  {                                                                                                          \
    return __atomic_fetch_or(p, v, __ATOMIC_SEQ_CST);                                                        \
  }                                                                                                          \
  inline T InterlockedAnd##SUFFIX(T volatile* p, T v)                                                        \
  {                                                                                                          \
    return __atomic_fetch_and(p, v, __ATOMIC_SEQ_CST);                                                       \
  }                                                                                                          \
  inline T InterlockedXor##SUFFIX(T volatile* p, T v)                                                        \
  {                                                                                                          \
    return __atomic_fetch_xor(p, v, __ATOMIC_SEQ_CST);                                                       \
  }

// An empty suffix yields the plain names, so the LONG and ULONG versions are overloads told apart
// by pointer type; the 64 variants get names such as `InterlockedIncrement64`.
VELMORA_INTERLOCKED_FAMILY(LONG, )
VELMORA_INTERLOCKED_FAMILY(ULONG, )
VELMORA_INTERLOCKED_FAMILY(LONGLONG, 64)
VELMORA_INTERLOCKED_FAMILY(ULONGLONG, 64)
#undef VELMORA_INTERLOCKED_FAMILY

inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID v)
{
  // Exchanges the pointer itself; the object it points to is not touched, and whoever receives the
  // old pointer must deal with what it refers to.
  return platform::interlocked::Swap<PVOID>(p, v);
}
// Takes the new value before the expected one, and both have the same type, so swapped arguments
// compile without complaint.
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange, PVOID comparand)
{
  return platform::interlocked::CompareSwap<PVOID>(p, exchange, comparand);
}

// A full memory barrier.
inline void MemoryBarrier()
{
  // Orders the calling thread's memory accesses around this point without touching a variable of
  // its own.
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
}
