// The outside utility library's services besides text and arrays: the allocation behind the
// class-level allocation operators, the diagnostic log, the UTF-16 text test and the loading of
// plug-in libraries.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace qelv_mem {

// Memory for a class-level `operator new`; released with `free` (or `Free`). Throws
// std::bad_alloc when no memory is left, as an allocation operator must.
void* Allocate(std::size_t size);
void Free(void* memory) noexcept;

// Allocation operators for a class whose objects may be made in one module and destroyed in
// another: every module allocates and releases through the C run-time's heap.
#define QELV_DECLARE_ALLOCATION                                                                              \
  static void* operator new(std::size_t size) { return ::qelv_mem::Allocate(size); }                       \
  static void operator delete(void* memory) noexcept { ::qelv_mem::Free(memory); }                         \
  static void* operator new[](std::size_t size) { return ::qelv_mem::Allocate(size); }                     \
  static void operator delete[](void* memory) noexcept { ::qelv_mem::Free(memory); }

// The free memory in bytes that the parsers check before large steps: the smaller of the
// available physical memory and the free address space of the process.
std::uint64_t FreeMemory();
// Replaces the free-memory figure (tests of the parsers' low-memory paths); null restores the
// system's.
using FreeMemoryQuery = std::uint64_t (*)();
void SetFreeMemoryQuery(FreeMemoryQuery query);

} // namespace qelv_mem

// One diagnostic line "<source>(<line>): <text>" into the diagnostic log. A null source or
// text writes as empty.
void qelv_err_log(const char* source, int line, const char* text);
// One trace line into the same log.
void qelv_trace(const char* text);

namespace qelv_diag {
// Where the diagnostic lines go; by default the standard log stream. A null sink restores it.
// Meant for start-up and tests (the sink is read under a lock, so a change is safe any time).
using Sink = void (*)(const char* line, void* context);
void SetSink(Sink sink, void* context);
} // namespace qelv_diag

namespace qelv_text {

// Results of the text test.
enum ETextKind : int {
  TEXT_UNKNOWN = 0,   // 8-bit text, binary, or too few bytes to tell
  TEXT_UTF16_BOM = 1, // UTF-16 little-endian with its byte-order mark FF FE
  TEXT_UTF16 = 2,     // UTF-16 little-endian text without a byte-order mark
};

// Tests the first bytes of a file (at most `count` of them are read; the library's callers
// pass 10). Stores the answer in `result` when it is not null and returns it.
int TestText(const unsigned char* bytes, int count, int* result);

} // namespace qelv_text

namespace qelv_load {

// Loads the library `name` and resolves `entry` in it. Fills `module` and `address` (each
// stays null on failure; a module whose entry is missing is released again). True when both
// were found.
bool LoadAndResolve(const wchar_t* name, const char* entry, HMODULE* module, FARPROC* address);
// Releases a module loaded by LoadAndResolve and clears the handle; a null handle is ignored.
void Release(HMODULE* module);

} // namespace qelv_load
