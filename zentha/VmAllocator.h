// Memory outside the heap, backed by temporary files or by reserved address space:
//  - `tlVmAllocator`, a pool of equal-size blocks carved from memory-mapped temporary files
//    (segments), so that very large structures do not weigh on the heap;
//  - `tlSharedMemoryAllocator` and `tlMMapFileAllocator`, static policies that reserve and
//    commit address space, or map page-file sections, for containers that grow in place.
#pragma once

#include "platform/base/WinTypes.h"
#include "zentha/Allocators.h"

#include <list>
#include <memory>
#include <set>
#include <vector>

namespace qelv_lib {

class tlVmAllocator : public tlAllocator {
public:
  tlVmAllocator(DWORD segmentSize, DWORD blockSize);
  ~tlVmAllocator() override;
  tlVmAllocator(const tlVmAllocator&) = delete;
  tlVmAllocator& operator=(const tlVmAllocator&) = delete;

  // A block of exactly the block size; null for any other size or when no segment can be made.
  void* Alloc(std::size_t size) override;
  // Returns the block that starts at p; pointers the allocator did not hand out are ignored.
  void Free(void* p) override;

  // Segments by state, for callers that watch their memory.
  std::size_t PartlyUsedSegments() const { return m_partly.size(); }
  std::size_t EmptySegments() const { return m_empty.size(); }
  std::size_t FullSegments() const { return m_full.size(); }

private:
  struct Segment {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = nullptr;
    unsigned char* view = nullptr;
    DWORD handedOut = 0;     // offset of the next never-used block
    std::vector<DWORD> free; // offsets of returned blocks
    std::set<DWORD> used;    // offsets of blocks in use
    ~Segment();
  };
  using SegmentList = std::list<std::unique_ptr<Segment>>;

  std::unique_ptr<Segment> NewSegment() const;
  bool IsFull(const Segment& s) const;
  bool Owns(const Segment& s, const unsigned char* p) const;

  DWORD m_segmentSize;
  DWORD m_blockSize;
  SegmentList m_partly;
  SegmentList m_empty;
  SegmentList m_full;
};

// Reserves address space and commits it in pieces that never cross a 32 MB boundary.
class tlSharedMemoryAllocator {
public:
  // MEM_COMMIT commits [address, address + size) read-write and returns address; MEM_RESERVE
  // reserves size bytes at address (anywhere when null) without access; other types give null.
  static void* Alloc(void* address, DWORD size, DWORD type, DWORD* handle);
  // MEM_DECOMMIT decommits in the same pieces; MEM_RELEASE releases the reservation; other
  // types give 0.
  static int Free(void* address, DWORD size, DWORD type, DWORD handle);
};

// Maps page-file sections: a reservation is a whole mapped section, so commits are free.
class tlMMapFileAllocator {
public:
  // MEM_COMMIT returns address; MEM_RESERVE maps a new read-write section of size bytes and
  // stores its handle through handle; other types give null.
  static void* Alloc(void* address, DWORD size, DWORD type, DWORD* handle);
  // MEM_DECOMMIT gives 1; MEM_RELEASE unmaps and closes the section; other types give 0.
  static int Free(void* address, DWORD size, DWORD type, DWORD handle);
  // Sections mapped and released so far, process-wide.
  static long Allocations();
  static long Releases();
};

} // namespace qelv_lib
