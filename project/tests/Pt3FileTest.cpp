// The PT3 file: layout as written, round trips, every version read, failed writes and hostile files.
#include "project/PointFile.h"

#include "project/tests/ProjectTestSupport.h"
#include "project/tests/Pt3Builder.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using designfile::GetU16;
using designfile::GetU32;
using project_test::Bytes;
using project_test::Pt3Builder;
using project_test::ReadBytes;
using project_test::TempFolder;
using project_test::WriteBytes;

// Decodes the eight bytes at the offset as a double. There is no bounds check here, so at + 8 must
// lie within the file's bytes.
double F64At(const Bytes& b, std::size_t at)
{
  designfile::Decoder d(b.data() + at, 8);
  return d.F64();
}

// The chunk headers of a block, following its directory entry.
std::vector<qj3def_BlockHeader> Chunks(const Bytes& file, std::uint16_t type)
{
  // Stays empty when no directory entry has the type, which is how a block without records looks.
  std::vector<qj3def_BlockHeader> out;
  for (std::size_t e = 0; e < 20; ++e) {
    // The directory starts at byte 98 and has 20 entries of 10 bytes: the block type comes first
    // and the offset of the first chunk six bytes in. Entry 2 lies at 118 and its offset at 124.
    const std::size_t at = 98 + 10 * e;
    if (GetU16(&file[at]) != type)
      continue;
    designfile::MemorySource in(file.data(), file.size());
    designfile::WalkChunkChain(in, GetU32(&file[at + 6]), type, 18,
                               [&](const qj3def_BlockHeader& h, const std::uint8_t*) {
                                 out.push_back(h);
                                 return true;
                               });
  }
  return out;
}

std::uint32_t CountOf(const Bytes& file, std::uint16_t block)
{
  // The counts start at byte 298 in the order 1, 2, 3, 4, 5, 11, 6, 7, 8, 9, 10, so block 11 is at
  // index 5 (byte 318) and block 6 at index 6 (byte 322). Block 0 has no count and must not be
  // asked for.
  static constexpr int kIndex[12] = {-1, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 5};
  return GetU32(&file[298 + 4 * kIndex[block]]);
}

// A point file on site coordinates with names, descriptions, every coordinate kind, deleted
// points, colours and a hidden layer.
void FillSite(CPointFile& f, int pointsInFirstLayer = 300)
{
  // The tests rely on this layer order: 0 is visible and holds the many points, 1 is hidden
  // because its state is 0, and 2 has no points.
  const std::uint16_t kerbs = f.CreateNewLayer(CString(L"Kerbs"), 12, L"K1", nullptr, ptfile_LayerVisible);
  const std::uint16_t trees = f.CreateNewLayer(CString(L"Trees and other planted things"), 5, nullptr, L"Oak", 0);
  f.CreateNewLayer(CString(L"Empty"), 200, nullptr, nullptr, ptfile_LayerVisible | 0x10);
  const std::uint16_t symbol[16] = {0xFFFF, 0x8001, 0x8001, 0, 0, 0, 0, 0x0180, 0x0180, 0, 0, 0, 0, 0, 0, 0xAAAA};
  f.SetSymbol(trees, symbol);
  for (int i = 0; i < pointsInFirstLayer; ++i) {
    CGeoPoint p(6123400.0 + i * 0.731, 412300.0 + (i % 17) * 1.37, 100.0 + i * 0.01);
    // The coordinate kinds overlap by index: points 0 and 77 have all three, point 7 only grid and
    // HVD, point 1 only grid.
    const std::uint32_t flags = ptfile_Grid | (i % 7 == 0 ? ptfile_HVD : 0) | (i % 11 == 0 ? ptfile_WGS : 0);
    const CString description = i % 3 == 0 ? CString(L"Kerb top") : (i % 3 == 1 ? CString(L"Kerb bottom") : CString());
    CString name;
    name.Format(L"K%d", i + 1);
    // Every fifth point is nameless, which includes the last of 300 (299 % 5 is 4), so the last
    // name in the layer is K299. A failing ASSERT returns from this function only; the calling
    // test goes on.
    ASSERT_EQ(f.AddPoint(i % 5 == 4 ? CString() : name, description, p, kerbs, flags, 1700000000000ull + i, 6), 1);
    // The remainder keeps the index within a byte: point 247 gets 247, point 260 gets 10.
    if (i % 13 == 0)
      f.PointSetColorIdx(kerbs, static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(i % 250));
  }
  for (int i = 0; i < 40; ++i) {
    CGeoPoint p(6123500.0 - i * 2.5, 412250.0 + i * 0.25, GEO_UNSET);
    CString description;
    // The number stands before the cut, so the 40 descriptions still differ after it and none is
    // shared with its neighbour.
    description.Format(L"Tree number %d with a long description that is cut at sixty-four characters", i);
    ASSERT_EQ(f.AddPoint(CString(L"T") + CString(std::to_wstring(i).c_str()), description, p, trees, ptfile_Grid,
                         1, 7),
              1);
  }
  // Deleting marks the point and keeps its slot, so later points keep their numbers and the
  // deleted ones are written to the file as well.
  f.DeletePoint(kerbs, 3);
  f.DeletePoint(trees, 0);
}

TEST(Pt3File, EmptyPointFileIsTheHeaderAlone)
{
  TempFolder folder;
  CPointFile f;
  f.SetName(CString(L"Nothing yet"));
  ptfile_Error error = ptfile_NoError;
  ASSERT_EQ(f.Write(folder.File("empty.pt3"), &error), 1);
  const Bytes b = ReadBytes(folder.Native("empty.pt3"));
  ASSERT_EQ(b.size(), 350u);
  // The length 11 is given because the expected text includes its zero byte, at which a string
  // built from the plain literal would end.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 11), std::string("Halvex PT3\0", 11));
  EXPECT_EQ(GetU32(&b[16]), 1u);
  EXPECT_EQ(GetU32(&b[20]), 7u);
  // Room for 32 characters and the terminator at two bytes each: the name fills bytes 30 to 95,
  // and the directory size follows at 96.
  EXPECT_EQ(GetU16(&b[28]), 33);
  EXPECT_EQ(GetU16(&b[96]), 20);
  // Behind the directory size come 200 bytes of directory, 44 of counts and 8 more, all zero when
  // no block has records: 98 + 200 + 44 + 8 = 350.
  for (std::size_t i = 98; i < 350; ++i)
    ASSERT_EQ(b[i], 0) << i;

  // The reader starts with a layer of its own, to show that a read replaces the content rather
  // than adding to it.
  CPointFile back;
  back.CreateNewLayer(CString(L"stale"), 1, nullptr, nullptr, 1);
  ASSERT_EQ(back.Read(folder.File("empty.pt3"), &error), 1);
  EXPECT_EQ(back.Name(), CString(L"Nothing yet"));
  EXPECT_EQ(back.NumberOfLayers(), 0);
  EXPECT_EQ(back.FilePath(), folder.File("empty.pt3"));
  EXPECT_EQ(error, ptfile_NoError);
}

TEST(Pt3File, ChunksHoldAHundredAndTwentyEightRecords)
{
  // 128 records fill one chunk exactly and must not open an empty second one; 129 leave a single
  // record in the second.
  for (int n : {128, 129}) {
    CPointFile f;
    const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, 1);
    for (int i = 0; i < n; ++i)
      f.AddNEZ(geo_nee{5000.0 + i, 3000.0 - i, 12.0}, layer, 0, 6);
    TempFolder folder;
    ptfile_Error error = ptfile_NoError;
    ASSERT_EQ(f.Write(folder.File("n.pt3"), &error), 1);
    const Bytes b = ReadBytes(folder.Native("n.pt3"));
    // Each point here has a coordinate record too, so blocks 1 and 2 split alike.
    for (std::uint16_t block : {1, 2}) {
      const auto chunks = Chunks(b, block);
      ASSERT_EQ(chunks.size(), n == 128 ? 1u : 2u) << block;
      EXPECT_EQ(chunks[0].count, 128);
      EXPECT_EQ(chunks[0].capacity, 128);
      // -2 marks the missing neighbour at either end of a chain.
      EXPECT_EQ(chunks[0].previous, -2);
      if (n == 128) {
        EXPECT_EQ(chunks[0].next, -2);
      } else {
        EXPECT_NE(chunks[0].next, -2);
        EXPECT_EQ(chunks[1].count, 1);
        EXPECT_EQ(chunks[1].next, -2);
      }
      // The header count covers the whole chain, here 128 or 129, and not one chunk.
      EXPECT_EQ(CountOf(b, block), static_cast<std::uint32_t>(n));
    }
    // The full chunks were written while walking the points, so they lead the file.
    EXPECT_EQ(GetU32(&b[98 + 6]), 350u);
  }
}

TEST(Pt3File, TextsGoToTheStringBlockTheirLengthChooses)
{
  // Blocks 6 to 10 hold up to 4, 8, 16, 32 and 64 characters besides the terminator. A text is cut
  // first, names to 32 and descriptions to 64, and the block is chosen from what is left: a name
  // of 40 becomes 32 and goes to block 9, not 10. Block 0 in a row means that no record is
  // expected.
  struct Case {
    int nameLength, descriptionLength;
    std::uint16_t nameBlock, descriptionBlock;
    int nameKept, descriptionKept;
  } cases[] = {
      {4, 0, 6, 0, 4, 0},    {5, 0, 7, 0, 5, 0},    {8, 4, 7, 6, 8, 4},       {9, 9, 8, 8, 9, 9},
      {17, 17, 9, 9, 17, 17}, {40, 33, 9, 10, 32, 33}, {32, 70, 9, 10, 32, 64}, {0, 5, 0, 7, 0, 5},
  };
  for (const Case& c : cases) {
    CPointFile f;
    const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, 1);
    const CString name(std::wstring(static_cast<std::size_t>(c.nameLength), L'n').c_str());
    const CString description(std::wstring(static_cast<std::size_t>(c.descriptionLength), L'd').c_str());
    CGeoPoint p(10.0, 20.0, 30.0);
    ASSERT_EQ(f.AddPoint(name, description, p, layer, ptfile_Grid, 5, 6), 1);
    TempFolder folder;
    ptfile_Error error = ptfile_NoError;
    ASSERT_EQ(f.Write(folder.File("t.pt3"), &error), 1);
    const Bytes b = ReadBytes(folder.Native("t.pt3"));
    for (std::uint16_t block = 6; block <= 10; ++block) {
      // Each comparison adds 0 or 1, so two texts in the same block, as in the row with lengths 9
      // and 9, expect a count of 2.
      const int expected = (block == c.nameBlock) + (block == c.descriptionBlock);
      EXPECT_EQ(CountOf(b, block), static_cast<std::uint32_t>(expected)) << c.nameLength << " " << block;
    }
    CPointFile back;
    ASSERT_EQ(back.Read(folder.File("t.pt3"), &error), 1);
    EXPECT_EQ(back.PointName(0, 0).GetLength(), c.nameKept);
    EXPECT_EQ(back.PointDescription(0, 0).GetLength(), c.descriptionKept);
  }
}

TEST(Pt3File, AttributeWithoutTextsHasTwoEmptyReferences)
{
  CPointFile f;
  const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr, 1);
  // The flag asks for an attribute record although the point has neither name nor description.
  f.AddNEZ(geo_nee{1, 2, 3}, layer, ptfile_HasText, 6);
  TempFolder folder;
  ptfile_Error error = ptfile_NoError;
  ASSERT_EQ(f.Write(folder.File("a.pt3"), &error), 1);
  const Bytes b = ReadBytes(folder.Native("a.pt3"));
  ASSERT_EQ(CountOf(b, 5), 1u);
  const auto chunks = Chunks(b, 5);
  ASSERT_EQ(chunks.size(), 1u);
  // A chunk header takes 18 bytes, so the first record starts 18 behind the offset in the
  // directory.
  std::size_t at = 0;
  for (std::size_t e = 0; e < 20; ++e)
    if (GetU16(&b[98 + 10 * e]) == 5)
      at = GetU32(&b[98 + 10 * e + 6]) + 18;
  // Three references of six bytes, all empty: type 0, then 0xFFFE stored low byte first, then 0.
  const std::uint8_t expected[18] = {0, 0, 0xFE, 0xFF, 0, 0, 0, 0, 0xFE, 0xFF, 0, 0, 0, 0, 0xFE, 0xFF, 0, 0};
  EXPECT_EQ(Bytes(b.begin() + at, b.begin() + at + 18), Bytes(expected, expected + 18));
}

TEST(Pt3File, ALonePointSitsAtItsLayersOrigin)
{
  CPointFile f;
  const std::uint16_t layer = f.CreateNewLayer(CString(L"L"), 5, nullptr, nullptr, ptfile_LayerVisible);
  // With one point the origin is that point, so the stored offsets are 2000 - 2000 and 1000 -
  // 1000. The elevation has no origin and is stored as it is. The arguments run north, east, while
  // the file puts easting first.
  f.AddNEZ(geo_nee{1000.0, 2000.0, 10.0}, layer, 0, 6);
  TempFolder folder;
  ptfile_Error error = ptfile_NoError;
  ASSERT_EQ(f.Write(folder.File("o.pt3"), &error), 1);
  const Bytes b = ReadBytes(folder.Native("o.pt3"));
  // Zero stands for a block that was not found, which the check below catches before the offsets
  // are used.
  std::size_t coords = 0, layers = 0;
  for (std::size_t e = 0; e < 20; ++e) {
    if (GetU16(&b[98 + 10 * e]) == 2)
      coords = GetU32(&b[98 + 10 * e + 6]) + 18;
    if (GetU16(&b[98 + 10 * e]) == 11)
      layers = GetU32(&b[98 + 10 * e + 6]) + 18;
  }
  ASSERT_TRUE(coords && layers);
  EXPECT_EQ(F64At(b, coords), 0.0);      // easting offset
  EXPECT_EQ(F64At(b, coords + 8), 0.0);  // northing offset
  EXPECT_EQ(F64At(b, coords + 16), 10.0);
  // The origin follows the layer number (2 bytes), the name (130), the colour field (4) and the
  // state with its colour index (2), which makes 138.
  EXPECT_EQ(F64At(b, layers + 138), 2000.0); // origin easting
  EXPECT_EQ(F64At(b, layers + 146), 1000.0); // origin northing
  // A layer record of 1.07: state and colour index as two bytes at 136.
  EXPECT_EQ(b[layers + 136], 0x01);
  EXPECT_EQ(b[layers + 137], 0x05);
  // The read adds the origin back. Sums of these whole numbers are exact in a double, so plain
  // equality holds.
  CPointFile back;
  ASSERT_EQ(back.Read(folder.File("o.pt3"), &error), 1);
  EXPECT_EQ(back.LayerState(0), 0x0001);
  EXPECT_EQ(back.LayerColorIdx(0), 5);
  const geo_nee p = back.PointNEZ(0, 0);
  EXPECT_EQ(p.north, 1000.0);
  EXPECT_EQ(p.east, 2000.0);
  EXPECT_EQ(p.elev, 10.0);
}

// Compares a file held in memory with its copy read back. The arguments cannot be swapped, because
// the masks below differ for the original, a, and the copy, b.
void ExpectSame(CPointFile& a, CPointFile& b)
{
  // A differing count must stop the function here, since the loops use a's counts to index b as
  // well.
  ASSERT_EQ(a.NumberOfLayers(), b.NumberOfLayers());
  EXPECT_EQ(a.Name(), b.Name());
  for (std::uint16_t l = 0; l < a.NumberOfLayers(); ++l) {
    EXPECT_EQ(a.LayerName(l), b.LayerName(l));
    // The state has one byte in the file, next to the byte of the colour index, so only the low
    // byte of the original can come back.
    EXPECT_EQ(a.LayerState(l) & 0xFF, b.LayerState(l));
    EXPECT_EQ(a.LayerColorIdx(l), b.LayerColorIdx(l));
    for (int row = 0; row < 16; ++row)
      for (int col = 0; col < 16; ++col)
        ASSERT_EQ(a.SymbolPixel(l, row, col), b.SymbolPixel(l, row, col));
    ASSERT_EQ(a.NumberOfPoints(l, 1), b.NumberOfPoints(l, 1));
    for (std::uint32_t k = 0; k < a.NumberOfPoints(l, 1); ++k) {
      EXPECT_EQ(a.PointName(l, k), b.PointName(l, k)) << l << " " << k;
      EXPECT_EQ(a.PointDescription(l, k), b.PointDescription(l, k)) << l << " " << k;
      // Selection is left out of the comparison. The copy's flags still carry the colour index in
      // their top byte, which the mask removes: 0x0B000009 becomes 0x00000009. The colour is
      // compared on its own in the next check.
      EXPECT_EQ(a.PointFlags(l, k) & ~ptfile_Selected, b.PointFlags(l, k) & 0x00FFFFFF) << l << " " << k;
      EXPECT_EQ(a.PointColorIdx(l, k), b.PointColorIdx(l, k));
      const geo_nee pa = a.PointNEZ(l, k), pb = b.PointNEZ(l, k);
      // A point without any coordinate kind has no position to compare.
      if (a.PointFlags(l, k) & (ptfile_Grid | ptfile_HVD | ptfile_WGS)) {
        EXPECT_EQ(pa.north, pb.north) << l << " " << k;
        EXPECT_EQ(pa.east, pb.east) << l << " " << k;
        EXPECT_EQ(pa.elev, pb.elev) << l << " " << k;
      }
      EXPECT_EQ(a.PointCreationTime(l, k).dwLowDateTime, b.PointCreationTime(l, k).dwLowDateTime);
      EXPECT_EQ(a.PointCreationTime(l, k).dwHighDateTime, b.PointCreationTime(l, k).dwHighDateTime);
    }
  }
}

TEST(Pt3File, WrittenReadAndWrittenAgainIsByteIdentical)
{
  TempFolder folder;
  CPointFile f;
  f.SetName(CString(L"Site survey, week 12 (a long name that is cut)"));
  FillSite(f);
  ptfile_Error error = ptfile_NoError;
  ASSERT_EQ(f.Write(folder.File("first.pt3"), &error), 1);
  EXPECT_EQ(f.IsModified(), 0);
  EXPECT_EQ(f.FilePath(), folder.File("first.pt3"));

  CPointFile back;
  ASSERT_EQ(back.Read(folder.File("first.pt3"), &error), 1);
  EXPECT_EQ(back.Name(), CString(L"Site survey, week 12 (a long nam"));
  // The file holds only 32 characters of the name, so f takes the cut name before the two are
  // compared.
  f.SetName(back.Name());
  ExpectSame(f, back);
  // The deleted points came back deleted and are not listed; the hidden layer lists nothing.
  EXPECT_EQ(back.PointFlags(0, 3) & ptfile_Deleted, ptfile_Deleted);
  EXPECT_EQ(back.PointListIndex(0, 3), ptlist_NotListed);
  // 300 points less the deleted one; the 40 trees are in the hidden layer.
  EXPECT_EQ(back.SortedList().GetSize(), 299);
  EXPECT_EQ(back.NextPtName(0), CString(L"K300")); // after the last named point, K299
  EXPECT_EQ(back.LastPtName(1), CString(L"T39"));
  // The deleted tree's description is counted as well, as its record came back with the rest.
  EXPECT_EQ(back.NumberOfDescriptions(1), 40u);

  // Equal bytes from the copy show that reading dropped nothing that writing stores, deleted
  // points and creation times included, and that the order of blocks and records is the same for
  // points added one by one and for points read from a file.
  ASSERT_EQ(back.Write(folder.File("second.pt3"), &error), 1);
  EXPECT_EQ(ReadBytes(folder.Native("first.pt3")), ReadBytes(folder.Native("second.pt3")));

  // Layer names and states as the quick readers see them.
  std::vector<ptfile_LayerData> layers;
  ASSERT_EQ(ptfile_GetLayerData(folder.File("first.pt3"), layers), 1);
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(std::wstring(layers[1].name), L"Trees and other planted things");
  EXPECT_EQ(layers[2].state, ptfile_LayerVisible | 0x10);
  EXPECT_EQ(layers[0].color, qelv_util::ColorPalette()[12]);
  wchar_t name[33];
  ASSERT_EQ(ptfile_GetInternalName(folder.File("first.pt3"), name), 1);
  EXPECT_EQ(std::wstring(name), L"Site survey, week 12 (a long nam");
  EXPECT_EQ(ptfile_GetInternalName(folder.File("none.pt3"), name), 0);
}

TEST(Pt3File, AFailedWriteLeavesTheEarlierFileAsItWas)
{
  TempFolder folder;
  CPointFile f;
  // 2040 points of 30 bytes are 61200 bytes in the point records alone, which puts the file above
  // the 60000 checked below.
  FillSite(f, 2000);
  ptfile_Error error = ptfile_NoError;
  ASSERT_EQ(f.Write(folder.File("site.pt3"), &error), 1);
  const Bytes before = ReadBytes(folder.Native("site.pt3"));
  ASSERT_GT(before.size(), 60000u);

  CGeoPoint extra(1.0, 2.0, 3.0);
  // The added point makes the content in memory differ from the file on disk, so a partial or
  // complete overwrite would show in the byte comparison.
  f.AddPoint(CString(L"X"), CString(), extra, 0, ptfile_Grid, 0, 6);
  {
    // Half the old size lets the write begin and then fail partway. The braces end the limit's
    // life before the checks and the write that follow.
    project_test::FileSizeLimit limit(before.size() / 2);
    error = ptfile_NoError;
    EXPECT_EQ(f.Write(folder.File("site.pt3"), &error), 0);
    EXPECT_EQ(error, ptfile_CreateError);
  }
  EXPECT_EQ(ReadBytes(folder.Native("site.pt3")), before);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"site.pt3"}); // no temporary left
  // The added point is still unsaved, so the modified mark must stay.
  EXPECT_EQ(f.IsModified(), 1);

  error = ptfile_NoError;
  EXPECT_EQ(f.Write(folder.File("missing/site.pt3"), &error), 0);
  EXPECT_EQ(error, ptfile_CreateError);
  // The path changes only with a write that succeeds, so the earlier one is still in place.
  EXPECT_EQ(f.FilePath(), folder.File("site.pt3"));
}

// A layer and a point of an older layout.
Bytes OldFile(std::uint32_t minor, bool floats, bool relative)
{
  Pt3Builder b(1, minor);
  designfile::Encoder layer;
  // Before 1.02 the layer name is a reference into a string block; from 1.02 on it stands in the
  // record itself, and the origin and the symbol follow the state.
  if (minor < 2) {
    layer.U16(0);
    b.String(layer, 7, CString(L"Pegs"));
    layer.U32(0x0000FF00); // green
    layer.U16(0x23);       // visible, named, bit 5
  } else {
    layer.U16(0);
    layer.Text16(CString(L"Pegs"), 65);
    // 1.06 takes this field as a palette index, 1.02 to 1.05 as a colour value. 1.07 takes its
    // index from the second byte of the next field, which the 16-bit 0x0001 leaves at 0.
    layer.U32(minor == 6 ? 0x00000003 : 0x0000FF00);
    layer.U16(0x0001);
    layer.F64(500.0);
    layer.F64(1000.0);
    for (int i = 0; i < 16; ++i)
      layer.U16(static_cast<std::uint16_t>(i));
  }
  b.Add(11, layer);
  designfile::Encoder coord;
  // Relative records hold easting then northing; absolute ones northing, easting.
  const double a = relative ? -1.5 : 1002.5, c = relative ? 2.5 : 498.5;
  if (floats) {
    coord.F32(static_cast<float>(a));
    coord.F32(static_cast<float>(c));
    coord.F32(7.25f);
  } else {
    coord.F64(a);
    coord.F64(c);
    coord.F64(7.25);
  }
  // A record has to be added before the one that refers to it, because the reference needs the
  // number that Add returns.
  const std::uint32_t k = b.Add(2, coord);
  designfile::Encoder attribute;
  b.String(attribute, 7, CString(L"PEG12"));
  b.String(attribute, 8, CString(L"Offset peg"));
  Pt3Builder::NoRef(attribute);
  const std::uint32_t att = b.Add(5, attribute);
  designfile::Encoder point;
  Pt3Builder::Ref(point, 2, k);
  Pt3Builder::Ref(point, 5, att);
  point.U16(0);
  point.U32(0x0B000009); // colour index 11 in the top byte; grid and text
  point.U32(0);
  point.U32(0x12345678);
  point.U32(0x01D00000);
  b.Add(1, point);
  return b.Build(CString(L"Old"));
}

TEST(Pt3File, EveryVersionIsRead)
{
  struct Case {
    std::uint32_t minor;
    bool floats, relative;
    std::uint8_t colorIndex;
    std::uint16_t state;
    std::uint32_t flags;
    std::uint8_t pointColor;
    bool keepsTime;
  } cases[] = {
      {0, false, false, 6, 0x01, 0x9, 0, false}, // 1.00: colour 6, state 1, flags 0x1 (and 0x8: named)
      {1, false, false, 0, 0x03, 0x0B000009, 0, false}, // 1.01: state without bit 5, nearest colour
      {2, true, true, 0, 0x01, 0x0B000009, 0, false},   // 1.02: float32 relative to the origin
      {3, true, true, 0, 0x01, 0x0B000009, 0, true},
      {5, false, true, 0, 0x01, 0x0B000009, 0, true},
      {6, false, true, 3, 0x01, 0x0B000009, 11, true}, // 1.06: colour index in the colour field
      {7, false, true, 0, 0x01, 0x0B000009, 11, true},
  };
  const qelv_util::ColorPalette palette;
  for (const Case& c : cases) {
    const Bytes bytes = OldFile(c.minor, c.floats, c.relative);
    CPointFile f;
    ptfile_Error error = ptfile_NoError;
    ASSERT_EQ(f.ReadFromMemory(bytes.data(), bytes.size(), &error), 1) << c.minor;
    ASSERT_EQ(f.NumberOfLayers(), 1) << c.minor;
    EXPECT_EQ(f.LayerName(0), CString(L"Pegs")) << c.minor;
    // For 1.01 to 1.05 the expected index is the palette entry nearest to the green that OldFile
    // stores; the other layouts have theirs in the table.
    const std::uint8_t expectedColor =
        c.minor == 1 || (c.minor >= 2 && c.minor < 6) ? palette.FindClosestColor(0x0000FF00) : c.colorIndex;
    EXPECT_EQ(f.LayerColorIdx(0), expectedColor) << c.minor;
    EXPECT_EQ(f.LayerState(0), c.state) << c.minor;
    EXPECT_EQ(f.PointFlags(0, 0), c.flags) << c.minor;
    EXPECT_EQ(f.PointColorIdx(0, 0), c.pointColor) << c.minor;
    EXPECT_EQ(f.PointName(0, 0), CString(L"PEG12")) << c.minor;
    EXPECT_EQ(f.PointDescription(0, 0), CString(L"Offset peg")) << c.minor;
    EXPECT_EQ(f.NextPtName(0), CString(L"PEG13")) << c.minor;
    const geo_nee p = f.PointNEZ(0, 0);
    EXPECT_EQ(p.north, 1002.5) << c.minor;
    EXPECT_EQ(p.east, 498.5) << c.minor;
    EXPECT_EQ(p.elev, 7.25) << c.minor;
    // The time bytes are in the file for each version, but 1.00 to 1.02 are expected not to take
    // them as a creation time.
    EXPECT_EQ(f.PointCreationTime(0, 0).dwLowDateTime == 0x12345678u, c.keepsTime) << c.minor;
  }
  // 1.07 with state 0x01 and colour index 5 as its two bytes at 136.
  Pt3Builder b(1, 7);
  designfile::Encoder layer;
  layer.U16(0);
  layer.Text16(CString(L"L"), 65);
  layer.U32(0);
  layer.U8(0x01);
  layer.U8(0x05);
  // Origin (16 bytes) and symbol (32), which bring the record to 2 + 130 + 4 + 2 + 48 = 186 bytes.
  layer.Zeros(48);
  b.Add(11, layer);
  const Bytes bytes = b.Build(CString(L"x"));
  CPointFile f;
  ptfile_Error error = ptfile_NoError;
  ASSERT_EQ(f.ReadFromMemory(bytes.data(), bytes.size(), &error), 1);
  EXPECT_EQ(f.LayerState(0), 0x0001);
  EXPECT_EQ(f.LayerColorIdx(0), 5);
}

// A point of the layer without coordinates whose texts are the attribute record's.
void AddTextPoint(Pt3Builder& b, std::uint16_t layer, const designfile::Encoder& attribute)
{
  // The attribute must already hold its three references, name and description first, since it is
  // stored here unchanged.
  const std::uint32_t att = b.Add(5, attribute);
  designfile::Encoder point;
  Pt3Builder::NoRef(point);
  Pt3Builder::Ref(point, 5, att);
  point.U16(layer);
  point.U32(ptfile_HasText);
  // Fills the record up to the 30 bytes of the layout: 6 + 6 + 2 + 4 + 12.
  point.Zeros(12);
  b.Add(1, point);
}

TEST(Pt3File, EqualDescriptionsInARowShareOneEntry)
{
  Pt3Builder b(1, 7);
  designfile::Encoder layer;
  layer.U16(0);
  layer.Text16(CString(L"L"), 65);
  layer.Zeros(4 + 2 + 16 + 32);
  b.Add(11, layer);
  // Only neighbours are merged, without regard to case: kerb joins the Kerb before it and takes
  // its spelling, while the last Kerb follows Wall and gets an entry of its own. That leaves Kerb,
  // Wall, Kerb.
  for (const wchar_t* d : {L"Kerb", L"kerb", L"Wall", L"Kerb"}) {
    designfile::Encoder attribute;
    Pt3Builder::NoRef(attribute);
    b.String(attribute, 6, CString(d));
    Pt3Builder::NoRef(attribute);
    AddTextPoint(b, 0, attribute);
  }
  const Bytes bytes = b.Build(CString(L"x"));
  CPointFile f;
  ptfile_Error error = ptfile_NoError;
  ASSERT_EQ(f.ReadFromMemory(bytes.data(), bytes.size(), &error), 1);
  EXPECT_EQ(f.NumberOfDescriptions(0), 3u);
  EXPECT_EQ(f.PointDescription(0, 1), CString(L"Kerb"));
  EXPECT_EQ(f.PointDescription(0, 3), CString(L"Kerb"));
  EXPECT_EQ(f.LastPtDescriptor(0), CString(L"Kerb"));
}

// Names and descriptions of every string block as the reader takes them: a long name cut to 32
// characters, characters beyond the 16-bit range, descriptions that repeat in another case, and
// each layer's last name, its next and its last description following the layer's last point
// that has one, across layers read interleaved.
TEST(Pt3File, TextsOfEveryBlockReadAsStored)
{
  Pt3Builder b(1, 7);
  for (std::uint16_t i = 0; i < 2; ++i) {
    designfile::Encoder layer;
    layer.U16(i);
    layer.Text16(CString(i == 0 ? L"A" : L"B"), 65);
    layer.U32(0);
    layer.U8(1); // visible
    layer.Zeros(1 + 16 + 32);
    b.Add(11, layer);
  }
  // CPointFile cuts names to 32 before it picks a block, so a name of 40 characters in block 10
  // has to come from the builder.
  const std::wstring longName(40, L'n');
  // The middle character lies above 0xFFFF and takes two 16-bit units in UTF-16. The 9 at the end
  // makes the next name one digit longer.
  const std::wstring beyond = L"P\U0001F600x9";
  const struct {
    std::uint16_t layer;
    const wchar_t* name; // null: none
    std::uint16_t nameBlock;
    const wchar_t* description;
    std::uint16_t descriptionBlock;
  } points[] = {
      {0, L"P1", 6, L"Kerb", 6},
      {1, longName.c_str(), 10, L"Wall", 6},
      {0, beyond.c_str(), 8, L"KERB", 6},
      {0, nullptr, 0, L"\U0001F600 edge", 8},
      {1, L"Q7", 6, nullptr, 0},
      {0, nullptr, 0, L"Kerb", 6},
  };
  // A missing text still gets an empty reference, because the fields of the record are found by
  // their position.
  for (const auto& p : points) {
    designfile::Encoder attribute;
    if (p.name)
      b.String(attribute, p.nameBlock, CString(p.name));
    else
      Pt3Builder::NoRef(attribute);
    if (p.description)
      b.String(attribute, p.descriptionBlock, CString(p.description));
    else
      Pt3Builder::NoRef(attribute);
    Pt3Builder::NoRef(attribute);
    AddTextPoint(b, p.layer, attribute);
  }
  const Bytes bytes = b.Build(CString(L"x"));
  CPointFile f;
  ptfile_Error error = ptfile_NoError;
  ASSERT_EQ(f.ReadFromMemory(bytes.data(), bytes.size(), &error), 1);
  // Points are numbered within their layer in file order: rows 0, 2, 3 and 5 of the table are
  // points 0 to 3 of layer 0, rows 1 and 4 are points 0 and 1 of layer 1.
  ASSERT_EQ(f.NumberOfPoints(0, 1), 4u);
  ASSERT_EQ(f.NumberOfPoints(1, 1), 2u);
  EXPECT_EQ(f.PointName(0, 0), CString(L"P1"));
  EXPECT_EQ(f.PointName(1, 0), CString(std::wstring(32, L'n').c_str()));
  EXPECT_EQ(f.PointName(0, 1), CString(beyond.c_str()));
  EXPECT_EQ(f.PointName(0, 2), CString());
  EXPECT_EQ(f.PointDescription(0, 1), CString(L"Kerb")); // "KERB" shares the entry before it
  EXPECT_EQ(f.PointDescription(0, 2), CString(L"\U0001F600 edge"));
  EXPECT_EQ(f.PointDescription(0, 3), CString(L"Kerb"));
  EXPECT_EQ(f.NumberOfDescriptions(0), 3u);
  EXPECT_EQ(f.PointDescription(1, 1), CString());
  // Points 2 and 3 of the layer have no name, so point 1 still gives the last one.
  EXPECT_EQ(f.LastPtName(0), CString(beyond.c_str()));
  EXPECT_EQ(f.NextPtName(0), CString(L"P\U0001F600x10"));
  EXPECT_EQ(f.LastPtName(1), CString(L"Q7"));
  EXPECT_EQ(f.NextPtName(1), CString(L"Q8"));
  EXPECT_EQ(f.LastPtDescriptor(0), CString(L"Kerb"));
  // Q7 has no description, so that of the point before it stays the last.
  EXPECT_EQ(f.LastPtDescriptor(1), CString(L"Wall"));
}

Bytes SiteBytes()
{
  // ASSERT needs a function that returns void, so the write is not checked here. If no file came
  // out, the bytes are empty and the caller's first read fails.
  CPointFile f;
  FillSite(f, 300);
  TempFolder folder;
  ptfile_Error error = ptfile_NoError;
  f.Write(folder.File("s.pt3"), &error);
  return ReadBytes(folder.Native("s.pt3"));
}

TEST(Pt3File, HostileFilesAreRefusedWithTheReadError)
{
  const Bytes good = SiteBytes();
  CPointFile f;
  ptfile_Error error = ptfile_NoError;
  ASSERT_EQ(f.ReadFromMemory(good.data(), good.size(), &error), 1);

  // Cut at every chunk boundary and inside the header.
  std::vector<std::size_t> cuts = {0, 10, 29, 30, 95, 97, 297, 341, 349};
  for (std::uint16_t block = 1; block <= 11; ++block)
    for (std::size_t e = 0; e < 20; ++e)
      if (GetU16(&good[98 + 10 * e]) == block) {
        designfile::MemorySource in(good.data(), good.size());
        designfile::WalkChunkChain(in, GetU32(&good[98 + 10 * e + 6]), block, 18,
                                   [&](const qj3def_BlockHeader& h, const std::uint8_t*) {
                                     cuts.push_back(in.Position() - 1);
                                     // This cut ends the data exactly where the following chunk
                                     // should begin, so the chain points at the end of the bytes.
                                     // The cut before it takes off the last byte the walk has
                                     // passed.
                                     if (h.next != -2)
                                       cuts.push_back(static_cast<std::size_t>(h.next));
                                     return true;
                                   });
        // Leaves 17 of the 18 bytes of the first chunk's header.
        cuts.push_back(GetU32(&good[98 + 10 * e + 6]) + 17);
      }
  for (std::size_t cut : cuts) {
    error = ptfile_NoError;
    EXPECT_EQ(f.ReadFromMemory(good.data(), cut, &error), 0) << cut;
    EXPECT_EQ(error, ptfile_ReadError) << cut;
    // f held the good file before the first cut, so finding no layers shows that a refused read
    // empties it.
    EXPECT_EQ(f.NumberOfLayers(), 0) << cut;
  }

  // Each case patches its own copy of the good bytes, so a refusal has a single cause.
  auto patched = [&](std::size_t at, std::uint32_t value, int width) {
    Bytes b = good;
    if (width == 4)
      designfile::PutU32(&b[at], value);
    else
      designfile::PutU16(&b[at], static_cast<std::uint16_t>(value));
    return b;
  };
  std::size_t pointsAt = 0;
  for (std::size_t e = 0; e < 20; ++e)
    if (GetU16(&good[98 + 10 * e]) == 1)
      pointsAt = GetU32(&good[98 + 10 * e + 6]);
  ASSERT_GT(pointsAt, 0u);
  // Counts: 298 is block 1, 302 block 2, 318 block 11 and 334 block 9, which is empty because no
  // site text has 17 to 32 characters. In a chunk header the type is at 0, the record size at 8
  // and the next offset at 10. In the first point record, 18 bytes in, the coordinate reference
  // has its chunk number at 2, the attribute reference at 8, and the layer is at 12. Chunk 0x100
  // means record 256 * 128 = 32768 or later; the site has layers 0 to 2.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"name capacity above 33", patched(28, 34, 2)},
      {"point count huge", patched(298, 0xFFFFFFFF, 4)},
      {"layer count above 400", patched(318, 401, 4)},
      {"coordinate count huge", patched(302, 0x10000000, 4)},
      {"a count with no block", patched(334, 5, 4)},
      {"point chain loops", patched(pointsAt + 10, pointsAt, 4)},
      {"point chain leaves the file", patched(pointsAt + 10, 0x7FFFFF00, 4)},
      {"chunk of another type", patched(pointsAt, 2, 2)},
      {"records shorter than the layout", patched(pointsAt + 8, 20, 2)},
      {"chain longer than the count", patched(298, 5, 4)},
      {"point of a layer that does not exist", patched(pointsAt + 18 + 12, 3, 2)},
      {"coordinate reference beyond its block", patched(pointsAt + 18 + 2, 0x100, 2)},
      {"attribute reference beyond its block", patched(pointsAt + 18 + 8, 0x100, 2)},
  };
  for (const Case& c : cases) {
    error = ptfile_NoError;
    EXPECT_EQ(f.ReadFromMemory(c.bytes.data(), c.bytes.size(), &error), 0) << c.what;
    EXPECT_EQ(error, ptfile_ReadError) << c.what;
  }

  // Flipped bytes anywhere: read or refused, never a fault.
  std::mt19937 random(1234);
  // The generator has a fixed seed, so a failing round comes back in the next run. A flip in plain
  // content such as a coordinate may still be read, so success is accepted too.
  for (int round = 0; round < 400; ++round) {
    Bytes b = good;
    for (int flips = 0; flips < 4; ++flips)
      b[random() % b.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    error = ptfile_NoError;
    if (!f.ReadFromMemory(b.data(), b.size(), &error)) {
      // A damaged count or size can ask for more memory than there is, so that error is accepted
      // besides the read error.
      EXPECT_TRUE(error == ptfile_ReadError || error == ptfile_OutOfMemory);
    }
  }
}

TEST(Pt3File, AFileThatDoesNotOpenIsTheReadError)
{
  TempFolder folder;
  CPointFile f;
  f.CreateNewLayer(CString(L"kept?"), 1, nullptr, nullptr, 1);
  ptfile_Error error = ptfile_NoError;
  EXPECT_EQ(f.Read(folder.File("none.pt3"), &error), 0);
  EXPECT_EQ(error, ptfile_ReadError);
  // The layer created above is gone: a file that does not open clears the content just as a
  // damaged one does.
  EXPECT_EQ(f.NumberOfLayers(), 0);
  // 400 bytes are more than the 350-byte header, so the zeros are refused for their content and
  // not for their length.
  WriteBytes(folder.Native("qj3.pt3"), Bytes(400, 0));
  EXPECT_EQ(f.Read(folder.File("qj3.pt3"), &error), 0);
}

} // namespace
