/*
 * Looks up filter flags by a linear scan of one constant table, either for the name of an exact
 * word and bit or for the positions of a word's entries that overlap a mask.
 */
#include "nimqext/Flags.h"

namespace nimq_ext {

const FilterFlag g_flags[] = {
    {kFlagWordStatus, 0x400, L"Automatic control"},
    {kFlagWordStatus, 0x800, L"Elevation hold"},
    {kFlagWordStatus, 0x1000, L"Steering control"},
    {kFlagWordStatus, 0x2000, L"Cross-slope control"},
    {kFlagWordStatus, 0x4000, L"As-built recording on"},
    {kFlagWordStatus, 0x8000, L"Reversing"},
    {kFlagWordPositioning, 0x1, L"GNSS position"},
    {kFlagWordPositioning, 0x2, L"Local positioning (optical)"},
    {kFlagWordPositioning, 0x4, L"Local positioning (radio)"},
    {kFlagWordPositioning, 0x8000, L"Heading from two antennas"},
    {kFlagWordPositioning, 0x10000, L"Autonomous"},
    {kFlagWordPositioning, 0x20000, L"Differential"},
    {kFlagWordPositioning, 0x40000, L"RTK float"},
    {kFlagWordPositioning, 0x80000, L"RTK fixed"},
    {kFlagWordPositioning, 0x100000, L"Precision-GNSS enhanced"},
};
// The count is taken here because the header declares the array without a bound, so sizeof works
// only after the definition.
const std::size_t g_flagCount = sizeof g_flags / sizeof g_flags[0];

CString GetFlagName(int word, std::uint32_t bit)
{
  for (std::size_t i = 0; i < g_flagCount; ++i)
    if (g_flags[i].word == word && g_flags[i].bit == bit)
      return g_flags[i].name;
  return CString();
}

std::vector<std::size_t> GetFlagIndices(int word, std::uint32_t mask)
{
  // The word must match as well as the bit: mask 0x8000 gives index 5 for word 0 and index 9 for
  // word 1.
  std::vector<std::size_t> indices;
  for (std::size_t i = 0; i < g_flagCount; ++i)
    if (g_flags[i].word == word && (g_flags[i].bit & mask) != 0)
      indices.push_back(i);
  return indices;
}

} // namespace nimq_ext
