// Drill patterns and the DP3 header: defaults, flags, holes and their indexes, header round trip,
// the in-place rewrite and hostile files.
#include "project/DrillPattern.h"

#include "project/tests/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using project_test::Bytes;
using project_test::ReadBytes;
using project_test::TempFolder;
using project_test::WriteBytes;

// Builds drill patterns and DP3 byte images in memory and checks what CDrillPattern makes of them.
// SamplePattern supplies known field values and as many holes as asked; Dp3File puts the encoded
// header of such a pattern in front of a chain of hole chunks. The tests parse these bytes
// directly, store them in a temporary folder for Read and Write, or patch single offsets to spoil
// them. A file is accepted only if its chunks hold exactly as many records as the header counts,
// so chunks times perChunk must equal the pattern's holes.
CDrillPattern SamplePattern(int holes)
{
  CDrillPattern p;
  p.SetName(CString(L"Bench 4 north"));
  p.SetDescription(CString(L"Production blast, second lift"));
  // Replaces the default 0x00400000, which turns the flags into 0x04840001, the value the header
  // test expects at offset 24.
  p.SetHoleDepthType(0x00800000);
  p.Origin().SetGrid(6123456.25, 412345.75, 301.5);
  p.HoleBurden() = 3.5;
  p.HoleSpacing() = 4.0;
  p.RowCount() = 6;
  p.ColCount() = 12;
  p.RowOriginOffset() = 2;
  p.Orientation() = 0.75;
  p.HoleDirection() = 1.25;
  p.HoleAngle() = 0.1;
  p.HoleDepth() = 12.0;
  p.HoleRL() = 289.5;
  p.HoleExtension() = 0.8;
  p.AlignmentReference() = 3;
  p.RowStartLabel() = CString(L"R1");
  p.ColStartLabel() = CString(L"A");
  p.HoleDiameter() = 0.115;
  // Hole i has its top at northing 6123456 + 3.5 * i and its bottom 0.5 further east and 12 lower.
  // The search positions and the total length in the tests rest on these numbers.
  for (int i = 0; i < holes; ++i)
    p.push_back(CDrillHole(CString(L"H") + CString(std::to_wstring(i).c_str()),
                           CGeoPoint(6123456.0 + i * 3.5, 412345.0, 301.5),
                           CGeoPoint(6123456.0 + i * 3.5, 412345.0 + 0.5, 289.5), 0.115));
  return p;
}

// A DP3 file: the pattern's header and a hole chain of `chunks` chunks holding `perChunk` records.
Bytes Dp3File(const CDrillPattern& pattern, int chunks, int perChunk)
{
  Bytes bytes = pattern.EncodeHeader();
  for (int c = 0; c < chunks; ++c) {
    designfile::Encoder e;
    const bool last = c + 1 == chunks;
    // A chunk is 12 bytes of header (link, zero, record count) followed by its records.
    const std::size_t chunkBytes = 12 + std::size_t(perChunk) * dpattern_HoleRecordSize;
    // The link is the file offset of the next chunk, and -2 ends the chain. The chunk is not
    // appended yet, so bytes.size() is still its own start: with 5 records of 122 bytes the first
    // chunk starts at 676 and links to 676 + 12 + 610 = 1298.
    e.I32(last ? -2 : static_cast<std::int32_t>(bytes.size() + chunkBytes));
    e.I32(0);
    e.I32(perChunk);
    e.Zeros(std::size_t(perChunk) * dpattern_HoleRecordSize);
    bytes.insert(bytes.end(), e.Bytes().begin(), e.Bytes().end());
  }
  return bytes;
}

TEST(DrillPattern, DefaultsAndFlagFields)
{
  CDrillPattern p;
  // Four fields share this word: numbering 0x04000000, depth 0x00400000, direction 0x00040000 and
  // pattern type 1.
  EXPECT_EQ(p.Flags(), 0x04440001u);
  EXPECT_TRUE(p.IsRectangularGrid());
  EXPECT_FALSE(p.IsLinear());
  EXPECT_EQ(p.HoleDirectionType(), 0x00040000u);
  EXPECT_EQ(p.HoleDepthType(), 0x00400000u);
  EXPECT_EQ(p.HoleNumberingType(), 0x04000000u);
  EXPECT_EQ(p.RowCount(), 0x7FFFFFFF);
  EXPECT_EQ(p.RowOriginOffset(), 1);
  EXPECT_EQ(p.HoleBurden(), GEO_UNSET);
  EXPECT_EQ(p.AlignmentReference(), 0xFFFF);

  // Each setter changes its own bits only, taking the value in place.
  p.SetHoleDepthType(0x00800000);
  EXPECT_EQ(p.Flags(), 0x04840001u);
  p.SetPatternType(0x6);
  EXPECT_EQ(p.Flags(), 0x04840006u);
  EXPECT_TRUE(p.IsLinear());
  EXPECT_TRUE(p.IsStaggered());
  p.SetHoleNumberingType(0x3C000000);
  p.SetHoleDirectionType(0);
  // Numbering 0x3C000000, depth 0x00800000 and pattern type 6 remain; the direction bits are now
  // zero.
  EXPECT_EQ(p.Flags(), 0x3C800006u);
}

TEST(DrillPattern, HolesMeasureTheirLineAndAreFoundByPosition)
{
  const CDrillHole vertical(CString(L"V"), CGeoPoint(0, 0, 10), CGeoPoint(0, 0, 0), 0.1);
  EXPECT_DOUBLE_EQ(vertical.Depth(), 10.0);
  // 3 north and 4 down give a length of 5. The dip angle is measured from the vertical, so it is
  // atan(3/4), about 0.64 radians.
  const CDrillHole inclined(CString(L"I"), CGeoPoint(0, 0, 10), CGeoPoint(3, 0, 6), 0.1);
  EXPECT_DOUBLE_EQ(inclined.Depth(), 5.0);
  EXPECT_NEAR(inclined.Direction(), 0.0, 1e-12); // toward grid north
  EXPECT_NEAR(inclined.DipAngle(), std::numbers::pi / 2 - std::atan2(4.0, 3.0), 1e-12);

  CDrillPattern p = SamplePattern(5);
  EXPECT_EQ(p.size(), 5u);
  EXPECT_NEAR(p.TotalHoleLength(), 5 * std::hypot(0.5, 12.0), 1e-9);
  // Hole 2 has its top at 7.0, 0.1 from the position asked for. The elevation passed is 0 while
  // the tops lie at 301.5, so the distance is taken in plan.
  EXPECT_EQ(p.FindClosestTopOfHole(geo_nee{6123456.0 + 7.1, 412345.0, 0}, 1.0, nullptr, nullptr, 0), 2u);
  EXPECT_EQ(p.FindClosestBottomOfHole(geo_nee{6123456.0 + 10.4, 412345.5, 0}, 1.0, nullptr, nullptr, 0), 3u);
  // With no hole near enough the result is 0xFFFFFFFF, which must not be used as an index.
  EXPECT_EQ(p.FindClosestTopOfHole(geo_nee{0, 0, 0}, 1.0, nullptr, nullptr, 0), 0xFFFFFFFFu);

  // A copy has indexes of its own that outlive the source.
  auto source = std::make_unique<CDrillPattern>(SamplePattern(3));
  const CDrillPattern copy(*source);
  source.reset();
  CDrillPattern copied = copy;
  EXPECT_EQ(copied.Name(), CString(L"Bench 4 north"));
  EXPECT_EQ(copied.FindClosestTopOfHole(geo_nee{6123456.0 + 3.6, 412345.0, 0}, 1.0, nullptr, nullptr, 0), 1u);
  // Reset has to clear the search index along with the holes, or the next search would still
  // return hole 1.
  copied.Reset();
  EXPECT_TRUE(copied.empty());
  EXPECT_EQ(copied.FindClosestTopOfHole(geo_nee{6123456.0 + 3.6, 412345.0, 0}, 1.0, nullptr, nullptr, 0),
            0xFFFFFFFFu);
  EXPECT_EQ(copied.Flags(), dpattern_DefaultFlags);
}

TEST(DrillPattern, HeaderFieldsAreWhereTheFormatPutsThem)
{
  const Bytes h = SamplePattern(4).EncodeHeader();
  ASSERT_EQ(h.size(), 676u);
  // The explicit length 11 brings the terminating null into the comparison.
  EXPECT_EQ(std::string(h.begin(), h.begin() + 11), std::string("Halvex DP3\0", 11));
  EXPECT_EQ(designfile::GetU32(&h[16]), 1u);
  EXPECT_EQ(designfile::GetU32(&h[20]), 2u);
  EXPECT_EQ(designfile::GetU32(&h[24]), 0x04840001u);
  // The capacities stored ahead of the two texts count the terminating null: 32 characters plus
  // one here, 64 plus one for the description.
  EXPECT_EQ(designfile::GetU16(&h[28]), 33);
  EXPECT_EQ(designfile::GetU16(&h[96]), 65);
  // The directory has 20 entries of 10 bytes each (a 16-bit kind and two 32-bit values), so it
  // fills offsets 230 to 429.
  EXPECT_EQ(designfile::GetU16(&h[228]), 20);
  EXPECT_EQ(designfile::GetU16(&h[230]), 1);          // the hole block
  EXPECT_EQ(designfile::GetU32(&h[232]), 12u);        // its chunk header
  EXPECT_EQ(designfile::GetU32(&h[236]), 676u);       // behind the header
  EXPECT_EQ(designfile::GetU16(&h[240]), 0);          // second entry unused
  EXPECT_EQ(designfile::GetU16(&h[430]), 122);
  EXPECT_EQ(designfile::GetU32(&h[432]), 4u);
  EXPECT_EQ(designfile::GetU16(&h[460]), 6);
  EXPECT_EQ(designfile::GetU16(&h[462]), 12);
  EXPECT_EQ(designfile::GetU16(&h[524]), 3);
  EXPECT_EQ(designfile::GetU16(&h[528]), 'R');

  const Bytes empty = SamplePattern(0).EncodeHeader();
  for (std::size_t i = 230; i < 430; ++i)
    ASSERT_EQ(empty[i], 0) << i; // no holes: all 20 entries unused
}

TEST(DrillPattern, ReadTakesTheHeaderAndKeepsTheHoles)
{
  TempFolder folder;
  const CDrillPattern written = SamplePattern(300);
  WriteBytes(folder.Native("bench.dp3"), Dp3File(written, 2, 150));

  // The target starts with two holes, another name and a path, to show which of them Read
  // replaces: the name changes, while the holes and the path stay.
  CDrillPattern read = SamplePattern(2);
  read.SetName(CString(L"old"));
  read.SetFilePath(CString(L"/somewhere/else.dp3"));
  ASSERT_TRUE(read.Read(folder.File("bench.dp3")));
  EXPECT_EQ(read.size(), 2u); // the holes stay
  EXPECT_EQ(read.FilePath(), CString(L"/somewhere/else.dp3"));
  EXPECT_EQ(read.Name(), CString(L"Bench 4 north"));
  EXPECT_EQ(read.Description(), CString(L"Production blast, second lift"));
  EXPECT_EQ(read.Origin().Northing(), 6123456.25);
  EXPECT_EQ(read.HoleRL(), 289.5);
  EXPECT_EQ(read.RowStartLabel(), CString(L"R1"));
  // Its header, but for the hole count, is the written one.
  Bytes a = written.EncodeHeader(), b = read.EncodeHeader();
  // The hole counts differ, 300 against 2, so they are blanked together with the first directory
  // entry; all other bytes must agree.
  designfile::PutU32(&a[432], 0);
  designfile::PutU32(&b[432], 0);
  for (std::size_t i = 230; i < 240; ++i)
    a[i] = b[i] = 0;
  EXPECT_EQ(a, b);

  // A pattern with no row count stored as 0xFFFF reads back as "no value".
  CDrillPattern unset;
  const Bytes unsetBytes = Dp3File(unset, 0, 0);
  CDrillPattern back;
  // Set beforehand so that the check fails if reading leaves the old count in place.
  back.RowCount() = 5;
  ASSERT_TRUE(back.ReadFromMemory(unsetBytes.data(), unsetBytes.size()));
  EXPECT_EQ(back.RowCount(), 0x7FFFFFFF);
  EXPECT_EQ(back.ColCount(), 0x7FFFFFFF);

  // The buffers match the stored capacities of 33 and 65, terminating null included.
  wchar_t wname[33], description[65];
  ASSERT_TRUE(dpattern_GetInternalName(folder.File("bench.dp3"), wname, description));
  EXPECT_EQ(std::wstring(wname), L"Bench 4 north");
  EXPECT_EQ(std::wstring(description), L"Production blast, second lift");
  EXPECT_FALSE(dpattern_GetInternalName(folder.File("missing.dp3"), wname, description));
}

TEST(DrillPattern, VersionOneOneHeaderEndsBeforeTheReducedLevel)
{
  Bytes bytes = SamplePattern(0).EncodeHeader();
  designfile::PutU32(&bytes[20], 1); // minor 1
  // Cuts off the last 8 bytes of the 676, which hold the reduced level as a double.
  bytes.resize(668);
  designfile::MemorySource in(bytes.data(), bytes.size());
  dp3def_FileHeader h;
  ASSERT_TRUE(dpattern_ReadHeader(in, "Halvex DP3", &h));
  EXPECT_EQ(in.Position(), 668u);
  EXPECT_EQ(h.holeRL, GEO_UNSET);
  EXPECT_EQ(h.holeDiameter, 0.115);

  CDrillPattern p;
  // A stale value must not survive: a header without the field sets it to GEO_UNSET.
  p.HoleRL() = 17.0;
  ASSERT_TRUE(p.ReadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(p.HoleRL(), GEO_UNSET);
  EXPECT_EQ(p.HoleDepthType(), 0x00800000u);

  designfile::PutU32(&bytes[20], 2); // claims 1.2 but ends at 668: short
  EXPECT_FALSE(p.ReadFromMemory(bytes.data(), bytes.size()));
}

TEST(DrillPattern, HoleChainMustHoldExactlyTheHeaderCount)
{
  const CDrillPattern pattern = SamplePattern(10);
  struct Case {
    const char* what;
    int chunks, perChunk;
    bool ok;
  } cases[] = {{"exact, two chunks", 2, 5, true},
               {"exact, one chunk", 1, 10, true},
               {"fewer", 1, 9, false},
               {"more in the last chunk", 2, 6, false},
               {"more in one chunk", 1, 11, false}};
  for (const Case& c : cases) {
    const Bytes bytes = Dp3File(pattern, c.chunks, c.perChunk);
    CDrillPattern p;
    EXPECT_EQ(p.ReadFromMemory(bytes.data(), bytes.size()), c.ok) << c.what;
    // A false return therefore does not mean an unchanged pattern: the header fields are already
    // replaced when the chain is found wrong.
    EXPECT_EQ(p.Name(), CString(L"Bench 4 north")) << c.what; // the header is taken over first
  }
}

TEST(DrillPattern, HostileFilesAreRefusedWithoutAFault)
{
  const Bytes good = Dp3File(SamplePattern(10), 2, 5);
  CDrillPattern p;
  ASSERT_TRUE(p.ReadFromMemory(good.data(), good.size()));
  // The good file is 676 + 2 * 622 = 1920 bytes. Cuts that fall exactly between blocks, at 676 or
  // 1298, must fail too, because the header still counts 10 holes.
  for (std::size_t size = 0; size < good.size(); ++size)
    EXPECT_FALSE(p.ReadFromMemory(good.data(), size)) << size;

  // Each call patches a fresh copy of the good file, so a case has one wrong field; wide selects a
  // 32-bit value over a 16-bit one.
  auto patched = [&](std::size_t at, std::uint32_t value, bool wide) {
    Bytes b = good;
    if (wide)
      designfile::PutU32(&b[at], value);
    else
      designfile::PutU16(&b[at], static_cast<std::uint16_t>(value));
    return b;
  };
  // Start of the second chunk, 1298, where its link is stored.
  const std::size_t second = 676 + 12 + 5 * 122;
  // Counting records is not enough to refuse all of these: a first chunk that points at itself
  // gives 5 + 5 = 10 after two visits, just what the header asks for.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"name capacity above 33", patched(28, 34, false)},
      {"description capacity above 65", patched(96, 66, false)},
      {"directory count huge", patched(228, 0xFFFF, false)},
      {"hole count huge", patched(432, 0xFFFFFFFF, true)},
      {"chain loops to its first chunk", patched(second, 676, true)},
      {"chain points at itself", patched(676, 676, true)},
      {"chain leaves the file", patched(676, 0x7FFFFFF0, true)},
      {"negative chunk count", patched(676 + 8, static_cast<std::uint32_t>(-1), true)},
      {"record size huge", patched(430, 0xFFFF, false)},
      {"first chunk outside the file", patched(236, 0x40000000, true)},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(p.ReadFromMemory(c.bytes.data(), c.bytes.size())) << c.what;
}

TEST(DrillPattern, WriteRewritesTheHeaderOfAnExistingFileOnly)
{
  TempFolder folder;
  CDrillPattern p = SamplePattern(0);
  EXPECT_FALSE(p.Write(folder.File("none.dp3")));
  EXPECT_TRUE(folder.Names().empty()); // nothing created

  // An existing file with holes behind a version 1.1 header: the new header is 676 bytes and the
  // bytes from 676 on stay.
  Bytes old = Dp3File(SamplePattern(3), 1, 3);
  WriteBytes(folder.Native("pattern.dp3"), old);
  // Three holes, as in the file: Write keeps the old chain, so another count in the new header
  // would make the Read below fail.
  CDrillPattern q = SamplePattern(3);
  q.SetName(CString(L"Renamed"));
  q.HoleDepth() = 14.0;
  ASSERT_TRUE(q.Write(folder.File("pattern.dp3")));
  const Bytes now = ReadBytes(folder.Native("pattern.dp3"));
  ASSERT_EQ(now.size(), old.size());
  EXPECT_EQ(Bytes(now.begin(), now.begin() + 676), q.EncodeHeader());
  EXPECT_EQ(Bytes(now.begin() + 676, now.end()), Bytes(old.begin() + 676, old.end()));
  CDrillPattern r;
  ASSERT_TRUE(r.Read(folder.File("pattern.dp3")));
  EXPECT_EQ(r.Name(), CString(L"Renamed"));
  EXPECT_EQ(r.HoleDepth(), 14.0);
  // No helper file may be left beside the pattern.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"pattern.dp3"});
}

TEST(DrillPattern, AFailedRewriteLeavesTheFileAsItWas)
{
  TempFolder folder;
  // The file has 676 + 2 * (12 + 200 * 122) = 49500 bytes, well above the limit of 20000 set
  // below, whereas a header alone would fit under it.
  const Bytes old = Dp3File(SamplePattern(400), 2, 200);
  WriteBytes(folder.Native("pattern.dp3"), old);
  CDrillPattern q = SamplePattern(400);
  // The new name makes the two headers differ, so even a partly stored rewrite would show in the
  // comparison.
  q.SetName(CString(L"Never stored"));
  {
    project_test::FileSizeLimit limit(20000);
    EXPECT_FALSE(q.Write(folder.File("pattern.dp3")));
  }
  EXPECT_EQ(ReadBytes(folder.Native("pattern.dp3")), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"pattern.dp3"});
}

} // namespace
