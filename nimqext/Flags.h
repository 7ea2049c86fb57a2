// The host's table of filter flags: the bits of a recorded machine state's two flag words that
// the filter-flag page offers, each with its name. The first word holds the machine's status
// (control and recording: the bits of 0xFC00), the second its positioning (0x1, 0x2, 0x4 and the
// bits of 0x1F8000). A page's mask is applied to each word's entries alike; bit 0x8000 is in
// both words.
#pragma once

#include "platform/base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nimq_ext {

enum FlagWord : int {
  kFlagWordStatus = 0,      // cQueryResult::veskFlags
  kFlagWordPositioning = 1, // cQueryResult::logFlags
};

struct FilterFlag {
  int word;
  std::uint32_t bit;
  const wchar_t* name;
};

// The table, status word first, each word in ascending bit order.
extern const FilterFlag g_flags[];
extern const std::size_t g_flagCount;

// The entry's name; empty for a word or bit the table does not hold.
CString GetFlagName(int word, std::uint32_t bit);
// The indices into g_flags of the word's entries whose bit lies in `mask`, in table order.
std::vector<std::size_t> GetFlagIndices(int word, std::uint32_t mask);

} // namespace nimq_ext
