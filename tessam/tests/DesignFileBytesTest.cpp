// The field encodings of the design files: little-endian fields and fixed-width text fields,
// encoded and decoded with bounds checks.
#include "tessam/DesignFileBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using designfile::Decoder;
using designfile::Encoder;

TEST(DesignFileBytes, FieldsAreLittleEndianAndTextIsCutAndZeroFilled)
{
  Encoder e;
  e.U16(0x1234);
  e.U32(0xA1B2C3D4u);
  e.I32(-2);
  e.F64(1.5);
  e.Text16(CString(L"ABCDEF"), 4); // three characters and the terminator
  e.Text8("Halvex PT3", 16);
  const std::vector<std::uint8_t> expected = {0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFE, 0xFF, 0xFF, 0xFF,
                                              0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 'A', 0, 'B', 0, 'C', 0, 0, 0,
                                              'H', 'a', 'l', 'v', 'e', 'x', ' ', 'P', 'T', '3', 0, 0, 0,
                                              0, 0, 0};
  EXPECT_EQ(e.Bytes(), expected);

  Decoder d(e.Data(), e.Size());
  EXPECT_EQ(d.U16(), 0x1234);
  EXPECT_EQ(d.U32(), 0xA1B2C3D4u);
  EXPECT_EQ(d.I32(), -2);
  EXPECT_EQ(d.F64(), 1.5);
  EXPECT_EQ(d.Text16(4), CString(L"ABC"));
  EXPECT_EQ(d.Text8(16), "Halvex PT3");
  EXPECT_TRUE(d.Ok());
  EXPECT_EQ(d.U8(), 0); // past the end: zero, and the decoder is failed from now on
  EXPECT_FALSE(d.Ok());
}

TEST(DesignFileBytes, ACutNeverKeepsHalfASurrogatePair)
{
  // U+1F600 is a surrogate pair in UTF-16; a field of 3 characters has room for 2 units.
  Encoder e;
  e.Text16(CString(L"A\U0001F600"), 3);
  Decoder d(e.Data(), e.Size());
  EXPECT_EQ(d.Text16(3), CString(L"A"));
  Encoder whole;
  whole.Text16(CString(L"A\U0001F600"), 4);
  Decoder d2(whole.Data(), whole.Size());
  EXPECT_EQ(d2.Text16(4), CString(L"A\U0001F600"));
}

TEST(DesignFileBytes, ATakenRangeRefusesEveryRangeSharingAByteWithIt)
{
  struct Case {
    std::uint64_t begin, end;
    bool taken;
  };
  // Against [100, 200) and [300, 400) taken before.
  const Case cases[] = {
      {100, 200, false}, // the same bytes again
      {150, 160, false}, // inside one
      {50, 101, false},  // over its first byte
      {199, 250, false}, // over its last byte
      {50, 450, false},  // over both
      {250, 350, false}, // into the second from the gap
      {0, 100, true},    // just before the first
      {200, 300, true},  // the whole gap between them
      {400, 500, true},  // just after the second
  };
  for (const Case& c : cases) {
    designfile::TakenRanges taken;
    ASSERT_TRUE(taken.Take(100, 200));
    ASSERT_TRUE(taken.Take(300, 400));
    EXPECT_EQ(taken.Take(c.begin, c.end), c.taken) << c.begin << ".." << c.end;
  }
}

} // namespace
