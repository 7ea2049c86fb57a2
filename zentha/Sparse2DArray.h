// A store of fixed-size records at integer cell coordinates (x, y) over an unbounded, mostly
// empty plane. Cells are grouped in square blocks created on first use; blocks are found by a
// hash map for cell look-up and by an R-tree for rectangle selection; records come from pooled
// chunks of the shared heap. Every operation holds the array's own lock (re-entrant for the
// owning thread), callbacks included.
//
// Coordinates may be negative: a cell's block is found by floor division, so (-1, 0) and
// (1, 0) are different cells.
#pragma once

#include "zentha/BlockRTree.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace qelv_util {

class Sparse2DArray {
public:
  // Called for each occupied cell; returning false stops the iteration.
  using Callback = bool (*)(int x, int y, void* record, void* user);

  // recordSize: bytes per record (below 4 becomes 4); blockSize: cells along a block side (a
  // power of two; other values are raised to the next one, at most 32768); chunkRecords:
  // records per pool chunk (at least 1).
  Sparse2DArray(int recordSize, int blockSize, int chunkRecords);
  Sparse2DArray(const Sparse2DArray& other);
  Sparse2DArray& operator=(const Sparse2DArray& other);
  ~Sparse2DArray();

  // Copies recordSize bytes into cell (x, y), replacing any previous record; false only when
  // memory runs out.
  bool Insert(int x, int y, const void* record);
  void* Find(int x, int y);
  // Frees the cell's record; false when the cell was empty. Empty blocks are kept.
  bool Remove(int x, int y);
  void RemoveAll();

  // Selects the blocks whose rectangles overlap [min, max] (inclusive); true when any was.
  bool Select(const int min[2], const int max[2]);
  // Occupied cells of the selected blocks (selection order) or of all blocks (creation order);
  // within a block row by row from low y, each row from low x.
  void IterateSelected(Callback callback, void* user);
  void IterateAll(Callback callback, void* user);

  bool IsSelectionDirty();
  void SetSelectionDirty(bool dirty);

  int RecordSize() const { return m_recordSize; }
  int BlockSize() const { return m_blockSize; }
  int ChunkRecords() const { return m_chunkRecords; }
  // Number of blocks created so far.
  int BlockCount();

private:
  struct Block {
    int bx;
    int by;
    std::vector<unsigned char*> cells; // blockSize * blockSize, row-major, null = empty
  };

  void CopyFrom(const Sparse2DArray& other);
  void Clear();
  Block* FindBlock(int bx, int by);
  Block* MakeBlock(int bx, int by);
  int BlockIndex(int v) const;
  int Slot(int x, int y) const;
  unsigned char* TakeRecord();
  void FreeRecord(unsigned char* record);
  // False when the callback asked to stop.
  bool IterateBlock(const Block& block, Callback callback, void* user) const;

  int m_recordSize;
  int m_stride; // bytes between pooled records: room for the free-list link, 8-byte aligned
  int m_blockSize;
  int m_blockShift;
  int m_chunkRecords;

  mutable std::recursive_mutex m_lock;
  std::unordered_map<std::uint64_t, int> m_blockIndex; // block coordinates -> block number
  std::vector<std::unique_ptr<Block>> m_blocks;        // in creation order
  BlockRTree m_tree;
  std::vector<int> m_selection;
  bool m_selectionDirty = false;
  std::vector<void*> m_chunks;
  unsigned char* m_freeList = nullptr;
};

} // namespace qelv_util
