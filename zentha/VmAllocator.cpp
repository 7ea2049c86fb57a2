/*
 * Provides memory at three levels. The segment allocator cuts equal blocks from views of temporary
 * files and moves each segment between partly used, full and empty lists as blocks come and go.
 * The other two allocators share a reserve, commit, decommit and release protocol: one passes it
 * to virtual memory, the other maps a section at reserve time, leaving nothing to do for commit
 * and decommit. The segment allocator takes no lock, so calls on one object must not overlap.
 */
#include "zentha/VmAllocator.h"

#include "platform/base/File.h"
#include "platform/base/FileMapping.h"
#include "platform/base/Heap.h"
#include "platform/base/Path.h"
#include "zentha/DebugOutput.h"

#include <algorithm>
#include <atomic>

namespace qelv_lib {

namespace {

constexpr std::uintptr_t kCommitPiece = 0x2000000; // 32 MB

std::atomic<long> g_mappedSections{0};
std::atomic<long> g_releasedSections{0};

// Section handles travel through the allocator interface as a DWORD; this widens one back with
// zero upper bits.
HANDLE HandleFromDword(DWORD h)
{
  return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(h));
}
DWORD DwordFromHandle(HANDLE h)
{
  return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(h));
}

// Calls fn(pieceStart, pieceSize) for the pieces of [address, address + size) split at every
// 32 MB boundary; stops at the first false.
template <class Fn> bool ForEachPiece(void* address, DWORD size, Fn fn)
{
  auto start = reinterpret_cast<std::uintptr_t>(address);
  const std::uintptr_t end = start + size;
  while (start < end) {
    // Adding one before multiplying gives the next boundary even when start lies on one. For 32 MB
    // starting at 48 MB the pieces are 48 to 64 and 64 to 80 MB.
    const std::uintptr_t boundary = (start / kCommitPiece + 1) * kCommitPiece;
    const std::uintptr_t pieceEnd = std::min(end, boundary);
    if (!fn(reinterpret_cast<void*>(start), static_cast<SIZE_T>(pieceEnd - start)))
      return false;
    start = pieceEnd;
  }
  return true;
}

} // namespace

tlVmAllocator::Segment::~Segment()
{
  // Undoes NewSegment in reverse, and also cleans up a segment whose construction stopped halfway.
  // The tests differ because CreateFileW reports failure as INVALID_HANDLE_VALUE, whereas a
  // missing mapping or view is null.
  if (view)
    UnmapViewOfFile(view);
  if (mapping)
    CloseHandle(mapping);
  if (file != INVALID_HANDLE_VALUE)
    CloseHandle(file); // delete-on-close removes the file
}

tlVmAllocator::tlVmAllocator(DWORD segmentSize, DWORD blockSize)
    : m_segmentSize(segmentSize), m_blockSize(blockSize)
{
}

tlVmAllocator::~tlVmAllocator() = default;

std::unique_ptr<tlVmAllocator::Segment> tlVmAllocator::NewSegment() const
{
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH, folder);
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, L"vma", 0, name) == 0)
    return nullptr;
  auto s = std::make_unique<Segment>();
  // The name was created exclusively (and empty) by GetTempFileNameW; open that very file.
  s->file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN |
                            FILE_FLAG_DELETE_ON_CLOSE,
                        nullptr);
  if (s->file == INVALID_HANDLE_VALUE) {
    // The file exists already but was never opened with delete-on-close, so it has to be removed
    // by name.
    DeleteFileW(name);
    return nullptr;
  }
  // The file is still empty; creating the mapping extends it to the segment size.
  s->mapping = CreateFileMappingW(s->file, nullptr, PAGE_READWRITE, 0, m_segmentSize, nullptr);
  if (!s->mapping)
    return nullptr;
  s->view = static_cast<unsigned char*>(MapViewOfFile(s->mapping, FILE_MAP_WRITE, 0, 0, 0));
  if (!s->view)
    return nullptr;
  return s;
}

bool tlVmAllocator::IsFull(const Segment& s) const
{
  // The sum is made in 64 bits so that it cannot wrap. With segments of 100 bytes and blocks of
  // 30, the segment is full once 90 are handed out, and the last 10 stay unused.
  return s.free.empty() && static_cast<std::uint64_t>(s.handedOut) + m_blockSize > m_segmentSize;
}

bool tlVmAllocator::Owns(const Segment& s, const unsigned char* p) const
{
  return p >= s.view && p < s.view + m_segmentSize;
}

void* tlVmAllocator::Alloc(std::size_t size)
{
  if (size != m_blockSize || m_blockSize == 0 || m_blockSize > m_segmentSize)
    return nullptr;
  // Segments in m_partly have at least one block to give, so the front one will do. An empty
  // segment is reused before a new file is created.
  if (m_partly.empty()) {
    if (!m_empty.empty()) {
      m_partly.splice(m_partly.begin(), m_empty, m_empty.begin());
    } else {
      std::unique_ptr<Segment> s = NewSegment();
      if (!s)
        return nullptr;
      m_partly.push_front(std::move(s));
    }
  }
  Segment& s = *m_partly.front();
  DWORD offset;
  // Returned blocks go out again before untouched space is taken.
  if (!s.free.empty()) {
    offset = s.free.back();
    s.free.pop_back();
  } else {
    offset = s.handedOut;
    s.handedOut += m_blockSize;
  }
  s.used.insert(offset);
  if (IsFull(s))
    m_full.splice(m_full.end(), m_partly, m_partly.begin());
  return s.view + offset;
}

void tlVmAllocator::Free(void* p)
{
  auto* bytes = static_cast<unsigned char*>(p);
  // Empty segments need no search, having no block in use. A pointer outside the searched
  // segments, null included, is ignored.
  for (SegmentList* list : {&m_partly, &m_full}) {
    for (auto it = list->begin(); it != list->end(); ++it) {
      Segment& s = **it;
      if (!Owns(s, bytes))
        continue;
      auto used = s.used.find(static_cast<DWORD>(bytes - s.view));
      if (used == s.used.end())
        return; // not the start of a block in use
      s.free.push_back(*used);
      s.used.erase(used);
      if (list == &m_full)
        m_partly.splice(m_partly.begin(), m_full, it); // the next request reuses the block
      else if (s.used.empty())
        m_empty.splice(m_empty.end(), m_partly, it);
      return;
    }
  }
}

void* tlSharedMemoryAllocator::Alloc(void* address, DWORD size, DWORD type, DWORD* /*handle*/)
{
  if (type == MEM_RESERVE)
    return VirtualAlloc(address, size, MEM_RESERVE, PAGE_NOACCESS);
  if (type != MEM_COMMIT)
    return nullptr;
  void* first = nullptr;
  const bool ok = ForEachPiece(address, size, [&first](void* piece, SIZE_T bytes) {
    void* p = VirtualAlloc(piece, bytes, MEM_COMMIT, PAGE_READWRITE);
    if (!first)
      first = p;
    return p != nullptr;
  });
  if (!ok) {
    qelv_util::DebugOutputLastError();
    return nullptr;
  }
  return first;
}

int tlSharedMemoryAllocator::Free(void* address, DWORD size, DWORD type, DWORD /*handle*/)
{
  // VirtualFree requires size 0 for a release, and address must be the base of the reservation.
  if (type == MEM_RELEASE)
    return VirtualFree(address, 0, MEM_RELEASE) ? 1 : 0;
  if (type != MEM_DECOMMIT)
    return 0;
  const bool ok = ForEachPiece(address, size, [](void* piece, SIZE_T bytes) {
    return VirtualFree(piece, bytes, MEM_DECOMMIT) != FALSE;
  });
  return ok ? 1 : 0;
}

void* tlMMapFileAllocator::Alloc(void* address, DWORD size, DWORD type, DWORD* handle)
{
  if (type == MEM_COMMIT)
    return address;
  if (type != MEM_RESERVE)
    return nullptr;
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
  if (!section) {
    qelv_util::DebugOutputLastError();
    return nullptr;
  }
  void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0);
  if (!view) {
    qelv_util::DebugOutputLastError();
    CloseHandle(section);
    return nullptr;
  }
  // The caller must keep this value and pass it to Free, which closes the section with it.
  if (handle)
    *handle = DwordFromHandle(section);
  ++g_mappedSections;
  return view;
}

int tlMMapFileAllocator::Free(void* address, DWORD /*size*/, DWORD type, DWORD handle)
{
  if (type == MEM_DECOMMIT)
    return 1;
  if (type != MEM_RELEASE)
    return 0;
  // Both steps run even if the first fails, but the release is counted only when both succeed.
  const bool unmapped = UnmapViewOfFile(address) != FALSE;
  const bool closed = CloseHandle(HandleFromDword(handle)) != FALSE;
  if (!unmapped || !closed) {
    qelv_util::DebugOutputLastError();
    return 0;
  }
  ++g_releasedSections;
  return 1;
}

long tlMMapFileAllocator::Allocations()
{
  return g_mappedSections;
}

long tlMMapFileAllocator::Releases()
{
  return g_releasedSections;
}

} // namespace qelv_lib
