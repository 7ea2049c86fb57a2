/*
 * Supplies heap allocation, a free-memory figure, diagnostic output, a text-encoding guess and
 * library loading. Error log and trace lines meet in one writer, which passes them to the
 * installed sink or, without one, to std::clog. The sink and the free-memory query are
 * process-wide and replaceable at run time. A module loaded here is given back through Release.
 */
#include "platform/brastel/Brastel.h"

#include "platform/base/Heap.h"
#include "platform/base/Module.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <new>
#include <string>

namespace qelv_mem {

void* Allocate(std::size_t size)
{
  // malloc(0) may return null, which would be taken for exhaustion and throw.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (!memory)
    throw std::bad_alloc();
  return memory;
}

void Free(void* memory) noexcept { std::free(memory); }

namespace {

std::atomic<FreeMemoryQuery> g_freeMemoryQuery{nullptr};

std::uint64_t SystemFreeMemory()
{
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status))
    return 0;
  return std::min<std::uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
}

} // namespace

std::uint64_t FreeMemory()
{
  // Loaded once, so a concurrent reset to null cannot fall between the test and the call.
  const FreeMemoryQuery query = g_freeMemoryQuery.load();
  return query ? query() : SystemFreeMemory();
}

void SetFreeMemoryQuery(FreeMemoryQuery query) { g_freeMemoryQuery.store(query); }

} // namespace qelv_mem

namespace qelv_diag {
namespace {

struct SinkState {
  std::mutex lock;
  Sink sink = nullptr;
  void* context = nullptr;
};

SinkState& State()
{
  static SinkState state;
  return state;
}

void Write(const std::string& line)
{
  SinkState& state = State();
  // Held through the sink call: a sink must not log or call SetSink, and once SetSink returns the
  // previous sink is no longer running.
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.sink)
    state.sink(line.c_str(), state.context);
  else
    std::clog << line << '\n';
}

} // namespace

void SetSink(Sink sink, void* context)
{
  SinkState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.sink = sink;
  state.context = sink ? context : nullptr;
}

} // namespace qelv_diag

void qelv_err_log(const char* source, int line, const char* text)
{
  std::string out = source ? source : "";
  out += '(' + std::to_string(line) + "): ";
  out += text ? text : "";
  qelv_diag::Write(out);
}

void qelv_trace(const char* text) { qelv_diag::Write(text ? text : ""); }

namespace qelv_text {

int TestText(const unsigned char* bytes, int count, int* result)
{
  int answer = TEXT_UNKNOWN;
  if (bytes && count >= 2) {
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
      answer = TEXT_UTF16_BOM;
    } else {
      // Little-endian UTF-16 of text has its code units' high bytes mostly zero and its low
      // bytes non-zero; 8-bit text has no zero bytes at all. Judge whole code units only.
      int units = count / 2;
      int zeroHigh = 0;
      int zeroLow = 0;
      for (int i = 0; i < units; ++i) {
        if (bytes[2 * i + 1] == 0)
          ++zeroHigh;
        if (bytes[2 * i] == 0)
          ++zeroLow;
      }
      // Needs a strict majority: 48 00 69 00 has 2 units and 2 zero high bytes, 4 > 2, so UTF-16;
      // with one zero high byte, 2 > 2 fails.
      if (zeroHigh * 2 > units && zeroLow == 0)
        answer = TEXT_UTF16;
    }
  }
  if (result)
    *result = answer;
  return answer;
}

} // namespace qelv_text

namespace qelv_load {

bool LoadAndResolve(const wchar_t* name, const char* entry, HMODULE* module, FARPROC* address)
{
  // Cleared before the argument check, so a failure leaves each supplied output null.
  if (module)
    *module = nullptr;
  if (address)
    *address = nullptr;
  if (!name || !entry || !module || !address)
    return false;
  HMODULE loaded = LoadLibraryW(name);
  if (!loaded)
    return false;
  FARPROC proc = GetProcAddress(loaded, entry);
  if (!proc) {
    // The caller gets no handle on this path, so the reference is dropped here.
    FreeLibrary(loaded);
    return false;
  }
  *module = loaded;
  *address = proc;
  return true;
}

void Release(HMODULE* module)
{
  if (module && *module) {
    FreeLibrary(*module);
    *module = nullptr;
  }
}

} // namespace qelv_load
