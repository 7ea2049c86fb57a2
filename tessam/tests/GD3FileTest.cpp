// GD3 files: layout, round trips of plain and elevation grids, older versions, refusal of
// damaged files.
#include "tessam/GeoGrid.h"
#include "tessam/GeoZGrid.h"

#include "tessam/DesignFileBytes.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>
#include <vector>

using namespace designfile;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

using GD3File = filetest::ScratchFolderTest;

// Elevation grid of 60 x 50 cells with 2,500 cells set in a pattern.
void FillZGrid(CGeoZGrid& g, geogrid_GridType type)
{
  g.SetType(type);
  ASSERT_TRUE(g.SetGrid(1000.5, 2000.25, 0.3, 1.5, 60, 50));
  g.SetName(L"Pad \u00e9l\u00e9vation");
  g.SetDescription(L"As-built passes, north section");
  g.SetBaseValue(101.5);
  g.SetColorOffset(0.25);
  g.SetColorInterval(0.5);
  g.SetType7Value(0, 1.0);
  g.SetType7Value(3, 4.0);
  int n = 0;
  for (int c = 0; c < 60 && n < 2500; ++c)
    for (int r = 0; r < 50 && n < 2500; ++r)
      if ((c * 7 + r * 3) % 6 != 0) {
        const float z = 100.0f + 0.01f * float(c) + 0.02f * float(r);
        const std::uint32_t flags = std::uint32_t(n), value = std::uint32_t(c * r);
        const std::uint64_t t = g.Created() + 10ull * std::uint64_t(n);
        const float a = float(n) * 0.5f;
        ASSERT_TRUE(g.SetValue(c, r, &z, &flags, &value, &t, &a));
        ++n;
      }
  ASSERT_EQ(g.DataCount(), 2500u);
}

struct Chunk {
  std::int32_t next, previous, count;
};
Chunk ChunkAt(const Bytes& b, std::size_t at)
{
  return Chunk{std::int32_t(GetU32(&b[at])), std::int32_t(GetU32(&b[at + 4])), std::int32_t(GetU32(&b[at + 8]))};
}
std::uint16_t EntryType(const Bytes& b, int e)
{
  return GetU16(&b[98 + 10 * e]);
}
std::uint32_t EntrySize(const Bytes& b, int e)
{
  return GetU32(&b[100 + 10 * e]);
}
std::uint32_t EntryOffset(const Bytes& b, int e)
{
  return GetU32(&b[104 + 10 * e]);
}

// A GD3 image built field by field for the older layouts.
struct Image {
  Bytes b = Bytes(428, 0);
  int entries = 0;
  Image(const char* signature, std::uint32_t major, std::uint32_t minor, std::uint32_t kind = 0)
  {
    std::memcpy(b.data(), signature, std::strlen(signature));
    PutU32(&b[16], major);
    PutU32(&b[20], minor);
    PutU32(&b[24], kind);
    PutU16(&b[28], 33);
    const char16_t name[] = u"Old grid";
    for (std::size_t i = 0; name[i]; ++i)
      PutU16(&b[30 + 2 * i], name[i]);
    PutU16(&b[96], 20);
  }
  void Entry(std::uint16_t type, std::uint32_t size, std::uint32_t offset)
  {
    PutU16(&b[98 + 10 * entries], type);
    PutU32(&b[100 + 10 * entries], size);
    PutU32(&b[104 + 10 * entries], offset);
    ++entries;
  }
  std::uint32_t Parameters(std::int32_t cols, std::int32_t rows, std::uint16_t recordSize, std::uint32_t dataCount,
                           std::uint32_t size = 202)
  {
    const auto at = std::uint32_t(b.size());
    Bytes p(202, 0);
    PutF64(&p[0], 50.0);
    PutF64(&p[8], 60.0);
    PutF64(&p[16], 2.0);
    PutF64(&p[24], 0.0);
    PutU32(&p[32], std::uint32_t(cols));
    PutU32(&p[36], std::uint32_t(rows));
    PutU16(&p[40], recordSize);
    PutU64(&p[42], 1234567);
    for (int i = 0; i < 32; ++i)
      PutU32(&p[50 + 4 * i], i < recordSize / 4 ? std::uint32_t(i) : 0xFFFF);
    PutU32(&p[178], dataCount);
    PutU32(&p[182], 77);
    PutF64(&p[186], 1.0);
    p.resize(size);
    b.insert(b.end(), p.begin(), p.end());
    Entry(1, size, at);
    return at;
  }
  // One chunk of a chain (next -2 unless given).
  std::uint32_t ChunkOf(const std::vector<std::uint32_t>& words, std::int32_t next = -2, std::int32_t previous = -2,
                        std::int32_t count = -1)
  {
    const auto at = std::uint32_t(b.size());
    Bytes h(12);
    PutU32(&h[0], std::uint32_t(next));
    PutU32(&h[4], std::uint32_t(previous));
    PutU32(&h[8], std::uint32_t(count < 0 ? std::int32_t(words.size()) : count));
    b.insert(b.end(), h.begin(), h.end());
    for (std::uint32_t w : words) {
      Bytes v(4);
      PutU32(&v[0], w);
      b.insert(b.end(), v.begin(), v.end());
    }
    return at;
  }
};

} // namespace

TEST(GD3Helpers, HeaderVersionValue)
{
  struct Case {
    std::uint32_t major, minor;
    double value;
  } cases[] = {{1, 10, 1.1}, {1, 1, 1.01}, {1, 5, 1.05}, {1, 4, 1.04}, {2, 18, 2.18}, {0, 0, 0.0}};
  for (const Case& c : cases) {
    gd3def_FileHeader h;
    h.majorVersion = c.major;
    h.minorVersion = c.minor;
    EXPECT_DOUBLE_EQ(geogrid_HeaderVersion(h), c.value) << c.major << "." << c.minor;
  }
}

TEST_F(GD3File, EmptyPlainGridIs630BytesAndRoundTrips)
{
  CGeoGrid grid;
  grid.SetName(L"empty");
  ASSERT_TRUE(grid.Write(Path("a.gd3").c_str()));
  const Bytes first = Load(Path("a.gd3"));
  ASSERT_EQ(first.size(), 630u);
  EXPECT_EQ(first[0], 0); // a plain grid's signature is empty
  EXPECT_EQ(EntryType(first, 0), 1);
  EXPECT_EQ(EntrySize(first, 0), 202u);
  EXPECT_EQ(EntryOffset(first, 0), 428u);
  EXPECT_EQ(EntryType(first, 1), 0);
  EXPECT_EQ(GetU32(&first[16]), 1u);
  EXPECT_EQ(GetU32(&first[20]), 5u);
  CGeoGrid back;
  ASSERT_TRUE(back.Read(Path("a.gd3").c_str()));
  EXPECT_EQ(back.Name(), CString(L"empty"));
  EXPECT_EQ(back.IsModified(), 0);
  ASSERT_TRUE(back.Write(Path("b.gd3").c_str()));
  EXPECT_EQ(Load(Path("b.gd3")), first);
  // The elevation grid demands its own signature, the plain grid an empty one.
  CGeoZGrid z;
  EXPECT_FALSE(z.Read(Path("a.gd3").c_str()));
}

TEST_F(GD3File, PlainGridWithDataRoundTripsWithItsChunkChains)
{
  const std::int32_t fields[3] = {0, 3, 2};
  CGeoGrid grid(10, 20, 0.5, 0.75, 50, 60, 3, fields, 1.25, 0.3);
  grid.SetDescription(L"three fields");
  int n = 0;
  for (int c = 0; c < 50; ++c)
    for (int r = 0; r < 50; ++r, ++n) {
      std::uint8_t rec[12];
      PutU32(rec, std::uint32_t(n));
      PutU32(rec + 4, std::uint32_t(c));
      PutU32(rec + 8, std::uint32_t(r));
      grid.SetData(c, r, rec);
    }
  ASSERT_EQ(grid.DataCount(), 2500u);
  ASSERT_TRUE(grid.Write(Path("g.gd3").c_str()));
  const Bytes file = Load(Path("g.gd3"));
  // Three record chunks (1024, 1024, 452 records), each followed by its index chunk.
  ASSERT_EQ(EntryType(file, 1), 3);
  ASSERT_EQ(EntryType(file, 2), 2);
  EXPECT_EQ(EntrySize(file, 1), 12u);
  std::size_t at = EntryOffset(file, 1);
  EXPECT_EQ(at, 630u);
  std::vector<std::size_t> data, index;
  for (int k = 0; k < 3; ++k) {
    data.push_back(at);
    const Chunk d = ChunkAt(file, at);
    index.push_back(at + 12 + std::size_t(d.count) * 12);
    at = d.next < 0 ? 0 : std::size_t(d.next);
  }
  EXPECT_EQ(EntryOffset(file, 2), index[0]);
  const int counts[3] = {1024, 1024, 452};
  for (int k = 0; k < 3; ++k) {
    const Chunk d = ChunkAt(file, data[k]), i = ChunkAt(file, index[k]);
    EXPECT_EQ(d.count, counts[k]);
    EXPECT_EQ(i.count, counts[k]);
    EXPECT_EQ(d.previous, k == 0 ? -2 : std::int32_t(data[k - 1]));
    EXPECT_EQ(d.next, k == 2 ? -2 : std::int32_t(data[k + 1]));
    EXPECT_EQ(i.previous, k == 0 ? -2 : std::int32_t(index[k - 1]));
    EXPECT_EQ(i.next, k == 2 ? -2 : std::int32_t(index[k + 1]));
  }
  EXPECT_EQ(file.size(), index[2] + 12 + 452 * 4);
  // Each index value is the cell number (column * NRows + row) of its record.
  const std::uint32_t firstCell = GetU32(&file[index[0] + 12]);
  const std::uint8_t* firstRecord = &file[data[0] + 12];
  EXPECT_EQ(firstCell, GetU32(firstRecord + 4) * 60 + GetU32(firstRecord + 8));

  CGeoGrid back;
  ASSERT_TRUE(back.Read(Path("g.gd3").c_str()));
  EXPECT_EQ(back.DataCount(), 2500u);
  EXPECT_EQ(back.Created(), grid.Created());
  EXPECT_DOUBLE_EQ(back.Orientation(), 0.5);
  EXPECT_DOUBLE_EQ(back.ScalarY(), 1.25);
  EXPECT_DOUBLE_EQ(back.StaggerX(), 0.3);
  EXPECT_EQ(back.Description(), CString(L"three fields"));
  EXPECT_EQ(back.FilePath(), CString(Path("g.gd3").c_str()));
  std::uint8_t rec[12];
  ASSERT_TRUE(back.GetData(17, 33, rec));
  EXPECT_EQ(GetU32(rec + 4), 17u);
  EXPECT_EQ(GetU32(rec + 8), 33u);
  ASSERT_TRUE(back.Write(Path("h.gd3").c_str()));
  EXPECT_EQ(Load(Path("h.gd3")), file);
}

TEST_F(GD3File, ChunkWriterLinksChainsAndNumbersCells)
{
  // Exactly 1024 cells: one chunk per chain, both ends -2; one more cell: a second chunk.
  for (int cells : {1024, 1025}) {
    const std::int32_t fields[1] = {0};
    CGeoGrid grid(0, 0, 0, 1, 50, 50, 1, fields);
    for (int i = 0; i < cells; ++i) {
      std::uint8_t rec[4] = {1, 2, 3, 4};
      grid.SetData(i / 50, i % 50, rec);
    }
    ASSERT_TRUE(grid.Write(Path("c.gd3").c_str()));
    const Bytes file = Load(Path("c.gd3"));
    const Chunk first = ChunkAt(file, EntryOffset(file, 1));
    EXPECT_EQ(first.previous, -2);
    EXPECT_EQ(first.count, 1024);
    if (cells == 1024) {
      EXPECT_EQ(first.next, -2);
    } else {
      const Chunk second = ChunkAt(file, std::size_t(first.next));
      EXPECT_EQ(second.count, 1);
      EXPECT_EQ(second.previous, std::int32_t(EntryOffset(file, 1)));
    }
  }
  // The cell number of first index 3, second index 7 with 50 cells along the second: 157.
  std::uint8_t records[8];
  std::uint32_t indices[2];
  HANDLE none = INVALID_HANDLE_VALUE;
  std::int32_t f1 = 0, f2 = 0;
  geogrid_WriteContext c;
  c.file = &none;
  c.firstRecordChunk = &f1;
  c.firstIndexChunk = &f2;
  c.stride = 50;
  c.recordLength = 4;
  c.recordsPerChunk = 2;
  c.recordBuffer = records;
  c.indexBuffer = indices;
  c.remaining = 5;
  std::uint8_t r[4] = {};
  EXPECT_TRUE(geogrid_WriteRecord(3, 7, r, &c));
  EXPECT_EQ(indices[0], 157u);
  EXPECT_EQ(c.countInChunk, 1);
  EXPECT_EQ(c.remaining, 4);
  EXPECT_FALSE(c.failed);
  EXPECT_TRUE(geogrid_WriteRecord(3, 8, r, &c)); // a full chunk to an invalid file
  EXPECT_TRUE(c.failed);
  EXPECT_EQ(c.countInChunk, 0);
}

TEST_F(GD3File, ElevationGridsOfBothTypesRoundTrip)
{
  for (geogrid_GridType type : {geogrid_TriColorDifferences, geogrid_Type7}) {
    CGeoZGrid grid;
    FillZGrid(grid, type);
    ASSERT_TRUE(grid.Write(Path("z.gd3").c_str()));
    const Bytes file = Load(Path("z.gd3"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "Halvex GD3");
    EXPECT_EQ(GetU32(&file[24]), std::uint32_t(type));
    // Entries 0-2 hold the grid part, entry 3 stays empty, the extra blocks follow.
    EXPECT_EQ(EntryType(file, 3), 0);
    EXPECT_EQ(EntryType(file, 4), 10);
    EXPECT_EQ(EntrySize(file, 4), 24u);
    const std::size_t gridPart = EntryOffset(file, 4);
    EXPECT_EQ(GetF64(&file[gridPart]), 101.5);
    EXPECT_EQ(GetF64(&file[gridPart + 8]), 0.25);
    EXPECT_EQ(GetF64(&file[gridPart + 16]), 0.5);
    if (type == geogrid_Type7) {
      EXPECT_EQ(EntryType(file, 5), 12);
      EXPECT_EQ(file.size(), gridPart + 60);
    } else {
      EXPECT_EQ(EntryType(file, 5), 0);
      EXPECT_EQ(file.size(), gridPart + 24);
    }
    CGeoZGrid back;
    ASSERT_TRUE(back.Read(Path("z.gd3").c_str()));
    EXPECT_EQ(back.GetType(), type);
    EXPECT_EQ(back.DataCount(), 2500u);
    EXPECT_DOUBLE_EQ(back.BaseValue(), 101.5);
    EXPECT_DOUBLE_EQ(back.ColorInterval(), 0.5);
    EXPECT_EQ(back.Name(), grid.Name());
    EXPECT_EQ(back.Description(), grid.Description());
    EXPECT_DOUBLE_EQ(back.MinElevation(), grid.MinElevation());
    EXPECT_DOUBLE_EQ(back.MaxElevation(), grid.MaxElevation());
    if (type == geogrid_Type7) {
      EXPECT_DOUBLE_EQ(back.Type7Values()[0], 1.0);
      EXPECT_DOUBLE_EQ(back.Type7Values()[3], 4.0);
      EXPECT_EQ(back.DataFields()[2], gd3def_Value5);
    }
    for (int c : {0, 13, 59})
      for (int r : {1, 22, 49}) {
        EXPECT_EQ(back.GridElevation(c, r), grid.GridElevation(c, r));
        EXPECT_EQ(back.GridCellUpdateTime(c, r), grid.GridCellUpdateTime(c, r));
        EXPECT_EQ(back.GridFlags(c, r), grid.GridFlags(c, r));
      }
    ASSERT_TRUE(back.Write(Path("z2.gd3").c_str()));
    EXPECT_EQ(Load(Path("z2.gd3")), file);
    CString name, description;
    ASSERT_TRUE(geozgrid_GetInternalName(Path("z.gd3").c_str(), name, description));
    EXPECT_EQ(name, grid.Name());
    EXPECT_EQ(description, grid.Description());
  }
}

TEST_F(GD3File, FailedWriteKeepsTheEarlierFile)
{
  CGeoZGrid grid;
  FillZGrid(grid, geogrid_TriColorDifferences);
  ASSERT_TRUE(grid.Write(Path("keep.gd3").c_str()));
  const Bytes before = Load(Path("keep.gd3"));
  EXPECT_FALSE(grid.Write((dir_ / "missing" / "x.gd3").wstring().c_str()));
  EXPECT_FALSE(grid.Write(L"/proc/version"));
  EXPECT_EQ(Load(Path("keep.gd3")), before);
  // No temporary is left beside the file.
  int files = 0;
  for (auto& entry : fs::directory_iterator(dir_))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(GD3File, AGridWithMoreCellsThanTheFileNumbersHoldsDataButIsNotWritten)
{
  // 65535 x 65535 cells: the sparse store holds a far corner's cell; the file's 32-bit cell
  // numbers cannot name it, so the write fails and an earlier file stays whole.
  CGeoZGrid small;
  FillZGrid(small, geogrid_TriColorDifferences);
  ASSERT_TRUE(small.Write(Path("keep.gd3").c_str()));
  const Bytes before = Load(Path("keep.gd3"));
  CGeoZGrid large;
  ASSERT_TRUE(large.SetGrid(1000.0, 2000.0, 0.0, 0.5, 65535, 65535));
  float elevation = 12.5f;
  ASSERT_TRUE(large.SetValue(65000, 64000, &elevation, nullptr, nullptr, nullptr, nullptr));
  float read = 0;
  ASSERT_TRUE(large.GetValue(65000, 64000, &read, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(read, 12.5f);
  EXPECT_EQ(large.DataCount(), 1u);
  EXPECT_FALSE(large.Write(Path("keep.gd3").c_str()));
  EXPECT_EQ(Load(Path("keep.gd3")), before);
  // Without data there is no cell number to write.
  large.Empty();
  EXPECT_TRUE(large.Write(Path("empty.gd3").c_str()));
}

TEST_F(GD3File, OlderVersionsReadAsTheirLayoutSays)
{
  // 1.0: no field types (two fields 0 and 3), dense index, no description.
  {
    Image im("Halvex GD3", 1, 0);
    im.Parameters(3, 2, 8, 2);
    const std::uint32_t data = im.ChunkOf({0x40A00000, 1, 0x40C00000, 2}, -2, -2, 2); // 5.0f, 6.0f
    im.Entry(3, 12, data);
    // Dense: value k is the record of cell k: cell 1 -> record 0, cell 4 -> record 1.
    im.Entry(2, 12, im.ChunkOf({0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0xFFFFFFFF}));
    CGeoZGrid g;
    ASSERT_TRUE(g.ReadFromMemory(im.b.data(), im.b.size()));
    EXPECT_EQ(g.DataFieldCount(), 2);
    EXPECT_EQ(g.DataFields()[0], 0);
    EXPECT_EQ(g.DataFields()[1], 3);
    EXPECT_NE(g.Created(), 1234567u); // not taken from a 1.0 block
    EXPECT_EQ(g.DataCount(), 2u);
    std::uint8_t rec[8];
    ASSERT_TRUE(g.GetData(0, 1, rec)); // cell 1 = column 0, row 1
    EXPECT_EQ(GetF32(rec), 5.0f);
    ASSERT_TRUE(g.GetData(2, 0, rec)); // cell 4 = column 2, row 0
    EXPECT_EQ(GetF32(rec), 6.0f);
    EXPECT_EQ(g.Description(), CString());
    EXPECT_EQ(g.Name(), CString(L"Old grid"));
  }
  // 1.1: field types and created time, still a dense index.
  {
    Image im("Halvex GD3", 1, 1);
    im.Parameters(2, 2, 4, 1);
    im.Entry(3, 12, im.ChunkOf({0x3F800000}));
    im.Entry(2, 12, im.ChunkOf({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0}));
    CGeoZGrid g;
    ASSERT_TRUE(g.ReadFromMemory(im.b.data(), im.b.size()));
    EXPECT_EQ(g.Created(), 1234567u);
    EXPECT_EQ(g.DataCount(), 1u);
    EXPECT_NE(g.Data(1, 1), nullptr);
  }
  // 1.3: the index holds cell numbers; no description yet; a short parameter block leaves
  // scalar Y 1 and stagger 0; a longer one is read as 202 bytes.
  for (std::uint32_t size : {186u, 250u}) {
    Image im("Halvex GD3", 1, 3);
    im.Parameters(4, 4, 4, 2, size);
    im.Entry(3, 12, im.ChunkOf({0x3F800000, 0x40000000}));
    im.Entry(2, 12, im.ChunkOf({15, 4}));
    CGeoZGrid g;
    ASSERT_TRUE(g.ReadFromMemory(im.b.data(), im.b.size())) << size;
    EXPECT_DOUBLE_EQ(g.ScalarY(), 1.0);
    EXPECT_DOUBLE_EQ(g.StaggerX(), 0.0);
    EXPECT_EQ(g.GridElevation(3, 3), 1.0);
    EXPECT_EQ(g.GridElevation(1, 0), 2.0);
  }
  // A type-12 block that claims more than 36 bytes is read as 36 bytes.
  {
    CGeoZGrid grid;
    grid.SetType(geogrid_Type7);
    ASSERT_TRUE(grid.SetGrid(0, 0, 0, 1, 2, 2));
    grid.SetType7Value(2, 9.5);
    ASSERT_TRUE(grid.Write(Path("t7.gd3").c_str()));
    Bytes file = Load(Path("t7.gd3"));
    ASSERT_EQ(EntryType(file, 3), 12);
    PutU32(&file[100 + 30], 500);
    CGeoZGrid back;
    ASSERT_TRUE(back.ReadFromMemory(file.data(), file.size()));
    EXPECT_DOUBLE_EQ(back.Type7Values()[2], 9.5);
  }
}

// Old dense index chains whose chunks share bytes: each shape's chunks hold 600 + 300 cell
// values, but an overlap makes the one set of bytes be read as values of two chunks.
TEST_F(GD3File, OldIndexChunksSharingBytesAreRefused)
{
  enum class Shape { Apart, ChunkInsideEarlierItems, ItemsCoverEarlierChunk };
  struct Case {
    const char* what;
    Shape shape;
  } cases[] = {
      {"chunks apart", Shape::Apart},
      {"second chunk inside the first one's values", Shape::ChunkInsideEarlierItems},
      {"second chunk's values covering the first chunk", Shape::ItemsCoverEarlierChunk},
  };
  // Header 428 and parameters 202 bytes: the closing chunk F sits at 630, chunk A at 642 with
  // its values from 654. Chunk headers read as values are record numbers, so there are 700
  // records, stored behind the index.
  constexpr std::uint32_t kF = 630, kA = 642, kRecords = 700;
  for (std::uint32_t minor : {0u, 1u})
    for (const Case& c : cases) {
      Image im("Halvex GD3", 1, minor);
      im.Parameters(50, 50, 4, kRecords);
      std::vector<std::uint32_t> a(600);
      for (std::uint32_t i = 0; i < a.size(); ++i)
        a[i] = i % kRecords;
      std::uint32_t aNext = kF;
      if (c.shape == Shape::Apart) {
        aNext = kA + 12 + 4 * 600; // B right behind A's values
      } else if (c.shape == Shape::ChunkInsideEarlierItems) {
        aNext = kA + 12 + 4 * 100; // B's header is A's values 100 ... 102
        a[100] = kF;
        a[101] = 0xFFFFFFFF;
        a[102] = 300;
      }
      // F: the end of the chain; in the last shape its 603 values are A's header and values.
      ASSERT_EQ(im.ChunkOf({}, -2, -2, c.shape == Shape::ItemsCoverEarlierChunk ? 603 : 0), kF);
      ASSERT_EQ(im.ChunkOf(a, std::int32_t(aNext), -1), kA);
      if (c.shape == Shape::Apart) {
        std::vector<std::uint32_t> b(300);
        for (std::uint32_t i = 0; i < b.size(); ++i)
          b[i] = (i * 7) % kRecords;
        ASSERT_EQ(im.ChunkOf(b, std::int32_t(kF)), aNext);
      }
      std::vector<std::uint32_t> records(kRecords);
      for (std::uint32_t i = 0; i < kRecords; ++i) {
        const float z = 100.0f + float(i);
        std::memcpy(&records[i], &z, 4);
      }
      im.Entry(3, 12, im.ChunkOf(records));
      im.Entry(2, 12, kA);
      CGeoZGrid g;
      const bool ok = g.ReadFromMemory(im.b.data(), im.b.size());
      if (c.shape == Shape::Apart) {
        ASSERT_TRUE(ok) << minor << ": " << c.what;
        EXPECT_EQ(g.DataCount(), 900u);
        EXPECT_EQ(g.GridElevation(0, 5), 105.0);  // cell 5: A's value 5
        EXPECT_EQ(g.GridElevation(12, 1), 107.0); // cell 601: B's value 1
      } else {
        EXPECT_FALSE(ok) << minor << ": " << c.what << " read " << g.DataCount() << " cells";
        EXPECT_EQ(g.DataCount(), 0u);
      }
    }
}

TEST_F(GD3File, DamagedFilesAreRefused)
{
  CGeoZGrid grid;
  FillZGrid(grid, geogrid_Type7);
  ASSERT_TRUE(grid.Write(Path("z.gd3").c_str()));
  const Bytes good = Load(Path("z.gd3"));
  const std::size_t data = EntryOffset(good, 1), index = EntryOffset(good, 2);
  auto refused = [](const Bytes& b) {
    CGeoZGrid g;
    const bool ok = g.ReadFromMemory(b.data(), b.size());
    if (!ok) {
      EXPECT_EQ(g.DataCount(), 0u); // a refused file leaves the grid reset
    }
    return !ok;
  };
  ASSERT_FALSE(refused(good));
  // Every cut that loses the grid part is refused (the extra blocks are checked too).
  for (std::size_t cut = 0; cut < good.size(); cut += (cut < 700 ? 1 : 997))
    EXPECT_TRUE(refused(Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut)))) << cut;

  struct Damage {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int width;
  } damages[] = {
      {"name length 34", 28, 34, 2},
      {"name length 0", 28, 0, 2},
      {"21 directory entries", 96, 21, 2},
      {"record chunk header of 13 bytes", 100 + 10, 13, 4},
      {"index chunk header of 11 bytes", 100 + 20, 11, 4},
      {"record size 132", 428 + 40, 132, 2},
      {"record size not a multiple of 4", 428 + 40, 18, 2},
      {"negative column count", 428 + 32, 0xFFFFFFFF, 4},
      {"huge row count", 428 + 36, 0x7FFFFFFF, 4},
      {"more records than the file holds", 428 + 178, 0x10000000, 4},
      {"chunk of 1025 records", data + 8, 1025, 4},
      {"chunk count negative", index + 8, 0x80000000, 4},
      {"cell number beyond the grid", index + 12, 60 * 50, 4},
      {"record chain looping on itself", data, std::uint32_t(data), 4},
      {"index chain leaving the file", index, 0x7FFFFFF0, 4},
      {"record chain pointing at a negative offset", data, 0xFFFFFFF0, 4},
      {"records beyond the data count", 428 + 178, 2000, 4},
      {"parameter block outside the file", 104, 0x7FFFFFFF, 4},
  };
  for (const Damage& d : damages) {
    Bytes b = good;
    if (d.width == 2)
      PutU16(&b[d.at], std::uint16_t(d.value));
    else
      PutU32(&b[d.at], d.value);
    EXPECT_TRUE(refused(b)) << d.what;
  }
  // Index before records, and a second record chain, are refused.
  {
    Bytes b = good;
    PutU16(&b[98 + 10], 2);
    PutU16(&b[98 + 20], 3);
    EXPECT_TRUE(refused(b)) << "index chain before the records";
  }
  // Random damage never crashes.
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    Bytes b = good;
    for (int k = 0; k < 4; ++k)
      b[rng() % 700] = std::uint8_t(rng());
    CGeoZGrid g;
    g.ReadFromMemory(b.data(), b.size());
  }
}
