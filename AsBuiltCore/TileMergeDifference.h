// Differences of one tile between two sequence stamps, and their merging in sequence.
#pragma once

#include "AsBuiltCore/Serializable.h"

#include <cstdint>
#include <vector>

namespace asbuilt_core {

struct SequenceStamp {
  std::uint64_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t extra = 0;
  bool operator==(const SequenceStamp&) const = default;
};

// The cells of a tile that changed between two stamps, in 8 x 8 change blocks.
struct TileDifference {
  struct ChangeBlock {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t side = 8;
    // side x side cells of the tile's cell stride, row by row.
    std::vector<unsigned char> cells;
    // Bit 8 * row + column for each changed cell.
    std::uint64_t mask = 0;
  };
  SequenceStamp start;
  SequenceStamp end;
  std::vector<ChangeBlock> blocks;
};

class TileMergeDifference : public Serializable {
public:
  // Takes the difference's stamps when it follows on (or the merge is empty); false, with
  // nothing changed, when it is out of sequence.
  bool MergeSequence(const TileDifference& difference);

  std::uint32_t key[3] = {0, 0, 0};
  SequenceStamp start;
  SequenceStamp end;
  bool empty = true;

protected:
  static constexpr std::uint32_t kBaseSize = 52;
  void ReadBase(Stream& stream);
  void WriteBase(Stream& stream) const;
};

} // namespace asbuilt_core
