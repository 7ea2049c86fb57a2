// The host's filter-flag table: every bit the filter pages may offer has one entry and a name of
// its own, and a page's mask picks the entries of each word.
#include "nimqext/Flags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace nimq_ext;

TEST(FilterFlags, TheTableHoldsEveryOfferedBitOnceWithItsOwnName)
{
  // Status word: the bits of 0xFC00; positioning word: 0x1, 0x2, 0x4 and the bits of 0x1F8000.
  const struct {
    int word;
    std::uint32_t bits;
  } words[] = {{kFlagWordStatus, 0xFC00}, {kFlagWordPositioning, 0x1F8007}};
  std::set<std::wstring> names;
  std::size_t entries = 0;
  for (const auto& w : words) {
    for (std::uint32_t bit = 1; bit != 0; bit <<= 1) {
      const CString name = GetFlagName(w.word, bit);
      EXPECT_EQ(!name.IsEmpty(), (w.bits & bit) != 0) << w.word << " " << std::hex << bit;
      if (!name.IsEmpty()) {
        names.insert(std::wstring(name.GetString()));
        ++entries;
      }
    }
  }
  EXPECT_EQ(entries, g_flagCount);
  EXPECT_EQ(names.size(), g_flagCount) << "every name differs";
  EXPECT_TRUE(GetFlagName(2, 0x1).IsEmpty());
  EXPECT_TRUE(GetFlagName(kFlagWordStatus, 0).IsEmpty());
  EXPECT_TRUE(GetFlagName(kFlagWordStatus, 0x4000) == L"As-built recording on");
  EXPECT_TRUE(GetFlagName(kFlagWordPositioning, 0x80000) == L"RTK fixed");
}

TEST(FilterFlags, AMaskPicksTheEntriesOfEachWordInTableOrder)
{
  const auto bits = [](int word, std::uint32_t mask) {
    std::vector<std::uint32_t> out;
    for (std::size_t i : GetFlagIndices(word, mask)) {
      EXPECT_EQ(g_flags[i].word, word);
      out.push_back(g_flags[i].bit);
    }
    return out;
  };
  using Bits = std::vector<std::uint32_t>;
  // The pages' masks: everything; as-built recording and reversing; RTK fixed.
  EXPECT_EQ(bits(kFlagWordStatus, 0xFFFFFFFF), (Bits{0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000}));
  EXPECT_EQ(bits(kFlagWordPositioning, 0xFFFFFFFF),
            (Bits{0x1, 0x2, 0x4, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000}));
  EXPECT_EQ(bits(kFlagWordStatus, 0x0000C000), (Bits{0x4000, 0x8000}));
  EXPECT_EQ(bits(kFlagWordPositioning, 0x0000C000), (Bits{0x8000}));
  EXPECT_EQ(bits(kFlagWordStatus, 0x00080000), Bits{});
  EXPECT_EQ(bits(kFlagWordPositioning, 0x00080000), (Bits{0x80000}));
  EXPECT_TRUE(GetFlagIndices(kFlagWordStatus, 0).empty());
  EXPECT_TRUE(GetFlagIndices(7, 0xFFFFFFFF).empty());
}

} // namespace
