/*
 * Keeps records in square blocks of cell pointers, with the record bytes drawn from a pool. A
 * coordinate pair is split into a block coordinate by shifting and a slot by masking; the block
 * number then leads from the hash map or the R-tree into m_blocks. These numbers stay valid
 * because blocks are dropped only together, in Clear, which also empties the map, the tree and the
 * selection. Public operations take the recursive lock, so a callback may call back into the array
 * from the same thread.
 */
#include "zentha/Sparse2DArray.h"

#include "zentha/Allocators.h"

#include <algorithm>
#include <cstring>

namespace qelv_util {

namespace {

// Packs bx into the high half and by into the low half. The casts through 32 bits stop a negative
// by from spreading its sign over bx: (-1, 2) gives 0xFFFFFFFF00000002.
std::uint64_t BlockKey(int bx, int by)
{
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(bx)) << 32) | static_cast<std::uint32_t>(by);
}

int ShiftFor(int blockSize)
{
  // Finds the smallest shift whose power of two reaches blockSize: 20 gives 5, so 32 cells a side,
  // while 1 or less gives 0.
  int shift = 0;
  while ((1 << shift) < blockSize && shift < 15)
    ++shift;
  return shift;
}

} // namespace

Sparse2DArray::Sparse2DArray(int recordSize, int blockSize, int chunkRecords)
    : m_recordSize(std::max(recordSize, 4)), m_blockShift(ShiftFor(blockSize)),
      m_chunkRecords(std::max(chunkRecords, 1))
{
  m_blockSize = 1 << m_blockShift;
  // A free record holds the list link in its own bytes, so the stride must fit a pointer. With
  // 8-byte pointers, a record of 20 bytes takes 24.
  const int minStride = std::max<int>(m_recordSize, sizeof(void*));
  m_stride = (minStride + 7) & ~7;
}

Sparse2DArray::Sparse2DArray(const Sparse2DArray& other)
    : m_recordSize(other.m_recordSize), m_stride(other.m_stride), m_blockSize(other.m_blockSize),
      m_blockShift(other.m_blockShift), m_chunkRecords(other.m_chunkRecords)
{
  CopyFrom(other);
}

Sparse2DArray& Sparse2DArray::operator=(const Sparse2DArray& other)
{
  if (this == &other)
    return *this;
  // Locking both together avoids a deadlock when two threads assign in opposite directions.
  // CopyFrom and Insert lock again, which the recursive mutex permits.
  std::scoped_lock both(m_lock, other.m_lock);
  Clear();
  m_recordSize = other.m_recordSize;
  m_stride = other.m_stride;
  m_blockSize = other.m_blockSize;
  m_blockShift = other.m_blockShift;
  m_chunkRecords = other.m_chunkRecords;
  CopyFrom(other);
  return *this;
}

Sparse2DArray::~Sparse2DArray()
{
  Clear();
}

void Sparse2DArray::CopyFrom(const Sparse2DArray& other)
{
  std::scoped_lock guard(other.m_lock);
  // Going through Insert gives the copy its own blocks and records. Blocks without records are not
  // recreated, so block numbers may differ from the source, and the selection is not carried over.
  auto copy = [](int x, int y, void* record, void* user) {
    return static_cast<Sparse2DArray*>(user)->Insert(x, y, record);
  };
  for (const auto& block : other.m_blocks) {
    if (!other.IterateBlock(*block, copy, this))
      break;
  }
}

int Sparse2DArray::BlockIndex(int v) const
{
  return v >> m_blockShift;
} // floor division

int Sparse2DArray::Slot(int x, int y) const
{
  // Masking matches the floor division of BlockIndex for negative values too: with 16 cells a
  // side, x = -1 lies in block -1 at column 15.
  const int mask = m_blockSize - 1;
  return (x & mask) + (y & mask) * m_blockSize;
}

Sparse2DArray::Block* Sparse2DArray::FindBlock(int bx, int by)
{
  auto it = m_blockIndex.find(BlockKey(bx, by));
  return it == m_blockIndex.end() ? nullptr : m_blocks[it->second].get();
}

Sparse2DArray::Block* Sparse2DArray::MakeBlock(int bx, int by)
{
  const int number = static_cast<int>(m_blocks.size());
  m_blocks.push_back(std::make_unique<Block>(
      Block{bx, by, std::vector<unsigned char*>(static_cast<std::size_t>(m_blockSize) * m_blockSize)}));
  m_blockIndex.emplace(BlockKey(bx, by), number);
  // The block's cell rectangle; bx * size stays in range because the size is a power of two.
  const int x0 = static_cast<int>(static_cast<long long>(bx) * m_blockSize);
  const int y0 = static_cast<int>(static_cast<long long>(by) * m_blockSize);
  // The rectangle is inclusive at both ends: block -1 with 16 cells a side covers -16 to -1.
  m_tree.Insert(BlockRect{{x0, y0}, {x0 + (m_blockSize - 1), y0 + (m_blockSize - 1)}}, number);
  // A new block may overlap the rectangle selected last, yet its number is missing from
  // m_selection. Filling a cell of an existing block needs no such mark.
  m_selectionDirty = true;
  return m_blocks.back().get();
}

unsigned char* Sparse2DArray::TakeRecord()
{
  if (!m_freeList) {
    const std::size_t bytes = static_cast<std::size_t>(m_chunkRecords) * m_stride;
    auto* chunk = static_cast<unsigned char*>(qelv_lib::tlSharedMemoryHeap::Alloc(bytes));
    if (!chunk)
      return nullptr;
    m_chunks.push_back(chunk);
    // Pushing from last to first makes the list hand out the chunk's records in ascending address
    // order.
    for (int i = m_chunkRecords - 1; i >= 0; --i)
      FreeRecord(chunk + static_cast<std::size_t>(i) * m_stride);
  }
  unsigned char* record = m_freeList;
  // The link must be read before the record is zeroed, since both use the same bytes.
  std::memcpy(&m_freeList, record, sizeof(m_freeList));
  std::memset(record, 0, m_stride);
  return record;
}

void Sparse2DArray::FreeRecord(unsigned char* record)
{
  std::memcpy(record, &m_freeList, sizeof(m_freeList));
  m_freeList = record;
}

bool Sparse2DArray::Insert(int x, int y, const void* record)
{
  std::scoped_lock guard(m_lock);
  const int bx = BlockIndex(x);
  const int by = BlockIndex(y);
  Block* block = FindBlock(bx, by);
  if (!block)
    block = MakeBlock(bx, by);
  unsigned char*& cell = block->cells[Slot(x, y)];
  if (!cell) {
    cell = TakeRecord();
    if (!cell)
      return false;
  }
  // An occupied cell is overwritten in place, so a pointer obtained earlier from Find then shows
  // the new contents.
  std::memcpy(cell, record, m_recordSize);
  return true;
}

void* Sparse2DArray::Find(int x, int y)
{
  std::scoped_lock guard(m_lock);
  Block* block = FindBlock(BlockIndex(x), BlockIndex(y));
  return block ? block->cells[Slot(x, y)] : nullptr;
}

bool Sparse2DArray::Remove(int x, int y)
{
  std::scoped_lock guard(m_lock);
  Block* block = FindBlock(BlockIndex(x), BlockIndex(y));
  if (!block)
    return false;
  unsigned char*& cell = block->cells[Slot(x, y)];
  if (!cell)
    return false;
  FreeRecord(cell);
  cell = nullptr;
  return true;
}

void Sparse2DArray::RemoveAll()
{
  std::scoped_lock guard(m_lock);
  Clear();
}

void Sparse2DArray::Clear()
{
  // Takes no lock itself; RemoveAll and the assignment hold it around the call. Cells and the free
  // list point into the chunks, so they must be dropped along with them.
  m_blocks.clear();
  m_blockIndex.clear();
  m_tree.RemoveAll();
  m_selection.clear();
  m_selectionDirty = false;
  for (void* chunk : m_chunks)
    qelv_lib::tlSharedMemoryHeap::Free(chunk);
  m_chunks.clear();
  m_freeList = nullptr;
}

bool Sparse2DArray::Select(const int min[2], const int max[2])
{
  std::scoped_lock guard(m_lock);
  m_selection.clear();
  m_tree.Search(BlockRect{{min[0], min[1]}, {max[0], max[1]}}, m_selection);
  m_selectionDirty = false;
  return !m_selection.empty();
}

bool Sparse2DArray::IterateBlock(const Block& block, Callback callback, void* user) const
{
  const long long x0 = static_cast<long long>(block.bx) * m_blockSize;
  const long long y0 = static_cast<long long>(block.by) * m_blockSize;
  for (int row = 0; row < m_blockSize; ++row) {
    for (int col = 0; col < m_blockSize; ++col) {
      unsigned char* record = block.cells[static_cast<std::size_t>(row) * m_blockSize + col];
      if (record && !callback(static_cast<int>(x0 + col), static_cast<int>(y0 + row), record, user))
        return false;
    }
  }
  return true;
}

void Sparse2DArray::IterateSelected(Callback callback, void* user)
{
  std::scoped_lock guard(m_lock);
  // The index and size are read afresh on each pass, because a callback may change the selection
  // by calling Select.
  for (std::size_t i = 0; i < m_selection.size(); ++i) {
    if (!IterateBlock(*m_blocks[m_selection[i]], callback, user))
      return;
  }
}

void Sparse2DArray::IterateAll(Callback callback, void* user)
{
  std::scoped_lock guard(m_lock);
  for (std::size_t i = 0; i < m_blocks.size(); ++i) {
    if (!IterateBlock(*m_blocks[i], callback, user))
      return;
  }
}

bool Sparse2DArray::IsSelectionDirty()
{
  std::scoped_lock guard(m_lock);
  return m_selectionDirty;
}

void Sparse2DArray::SetSelectionDirty(bool dirty)
{
  std::scoped_lock guard(m_lock);
  m_selectionDirty = dirty;
}

int Sparse2DArray::BlockCount()
{
  std::scoped_lock guard(m_lock);
  return static_cast<int>(m_blocks.size());
}

} // namespace qelv_util
