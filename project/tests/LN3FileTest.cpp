// The LN3 file: layout as written, round trips, older versions, the quick readers, failed writes
// and hostile files.
#include "project/LN3File.h"

#include "project/DesignFile.h"
#include "project/tests/ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using designfile::GetU16;
using designfile::GetU32;
using designfile::PutU16;
using designfile::PutU32;
using project_test::Bytes;
using project_test::ReadBytes;
using project_test::TempFolder;
using project_test::WriteBytes;

// Offset of the directory entry of a block type, or 0.
std::size_t EntryOf(const Bytes& file, std::uint16_t type)
{
  // The directory starts at byte 98 and holds 20 entries of 10 bytes: the type in the first two,
  // the offset of the block's first chunk in the last four. Slot 2, for example, is at 118.
  for (std::size_t e = 0; e < 20; ++e)
    if (GetU16(&file[98 + 10 * e]) == type)
      return 98 + 10 * e;
  // No entry can lie at 0, since the first is at 98, so 0 can stand for "not found". Callers that
  // index with the result without a test rely on the block being there.
  return 0;
}

// Collects the chunk headers of one block in chain order, starting from the chunk offset in its
// directory entry. A type without an entry gives an empty list, so a test can check the number of
// chunks directly.
std::vector<qj3def_BlockHeader> Chunks(const Bytes& file, std::uint16_t type)
{
  std::vector<qj3def_BlockHeader> out;
  const std::size_t entry = EntryOf(file, type);
  if (!entry)
    return out;
  designfile::MemorySource in(file.data(), file.size());
  designfile::WalkChunkChain(in, GetU32(&file[entry + 6]), type, 18,
                             [&](const qj3def_BlockHeader& h, const std::uint8_t*) {
                               out.push_back(h);
                               // Returning true lets the walk go on to the next chunk, so the
                               // whole chain is collected.
                               return true;
                             });
  return out;
}

// Linework on a 0.25 m grid, so every offset from a layer centre is exact in float32: arcs of
// both directions, a closed polyline whose last vertex carries the closing arc, a deleted
// polyline, own colours, labels, a hidden layer and an empty layer with a label.
void FillSite(CLN3File& f)
{
  f.SetName(L"Site linework");
  const std::uint16_t kerbs = f.CreateNewLayer(L"Kerbs", 12);
  const std::uint16_t p = f.CreateNewPLine(kerbs, 0, 0);
  // A bulge belongs to the segment that leaves its vertex: 0.5 here bends the segment from vertex
  // 0 to vertex 1, and the 0.0 on the next vertex makes its segment straight.
  f.AddPLineVertex(kerbs, p, geo_nee{1000.25, 2000.5, 10.0}, 0.5);
  f.AddPLineVertex(kerbs, p, geo_nee{1010.25, 2000.5, 10.5}, 0.0);
  f.AddPLineVertex(kerbs, p, geo_nee{1010.25, 2020.75, 11.0}, -0.25);
  f.AddPLineVertex(kerbs, p, geo_nee{1000.0, 2020.75, 11.25}, 0.0);
  const std::uint16_t closed = f.CreateNewPLine(kerbs, 0, 0);
  f.AddPLineVertex(kerbs, closed, geo_nee{990.0, 1990.0, 9.0}, 0.0);
  f.AddPLineVertex(kerbs, closed, geo_nee{990.0, 1995.0, 9.0}, 0.0);
  f.AddPLineVertex(kerbs, closed, geo_nee{995.0, 1995.0, 9.0}, 0.375);
  // Closing has to come after the last vertex. The 0.375 on that vertex has no following point, so
  // its radius can be worked out only once the chord back to the first vertex is known.
  f.ClosePLine(kerbs, closed);
  f.PLineSetColorIdx(kerbs, closed, 77);
  const std::uint16_t gone = f.CreateNewPLine(kerbs, lnfile_PLDeleted, 0);
  f.AddPLineVertex(kerbs, gone, geo_nee{1001.0, 2001.0, 0.0}, 0.0);
  f.AddPLineVertex(kerbs, gone, geo_nee{1002.0, 2002.0, 0.0}, 0.0);
  f.AddLabel(kerbs, L"KERB 1", geo_nee{1005.0, 2005.0, 10.0}, 0.5, 1.25, lnfile_LbColorSet, 99);
  const std::uint16_t hidden = f.CreateNewLayer(L"Hidden ditch", 3);
  // State 0 clears the visible flag that a new layer starts with, so the round trip has one layer
  // whose state differs from the default.
  f.SetLayerState(hidden, 0);
  const std::uint16_t d = f.CreateNewPLine(hidden, 0, 0);
  f.AddPLineVertex(hidden, d, geo_nee{-50.0, -75.5, -1.0}, 0.0);
  f.AddPLineVertex(hidden, d, geo_nee{-40.0, -70.5, -1.5}, 0.0);
  const std::uint16_t empty = f.CreateNewLayer(L"Notes only", 200);
  f.AddLabel(empty, L"A note", geo_nee{12.5, 25.0, 0.0}, 0.0, 2.0, 0, 0);
}

// An LN3 file of one layer holding `plines` polylines without vertices and `labels` labels on
// one anchor, chunk by chunk as the writer lays them out.
Bytes CrowdedLayer(std::uint32_t plines, std::uint32_t labels)
{
  designfile::MemorySink sink;
  designfile::Directory directory(20);
  // Space for the header is taken first, so that the chunks start at byte 326. The real header
  // needs the finished directory and is written over these zeros at the end, so it must be exactly
  // as long.
  const Bytes header(326, 0);
  sink.Write(header.data(), header.size());
  // Writes one block as a chain of chunks of up to 128 copies of the same record. A count of 65537
  // gives 512 full chunks and a last one with a single record; a count of 0 writes nothing.
  auto block = [&](std::uint16_t type, std::uint16_t size, std::uint32_t count,
                   const designfile::Encoder& record) {
    // The chain state is new for each block, so the links of one type never run into the chunks of
    // another.
    designfile::ChainState chain;
    Bytes chunk;
    for (std::uint32_t k = 0; k < count; k += 128) {
      const auto n = static_cast<std::uint16_t>(std::min<std::uint32_t>(128, count - k));
      chunk.assign(record.Data(), record.Data() + size);
      for (std::uint16_t i = 1; i < n; ++i)
        chunk.insert(chunk.end(), record.Data(), record.Data() + size);
      designfile::WriteChunk(sink, directory, chain, chunk.data(), n, size, type, 128);
    }
  };
  designfile::Encoder coord;
  coord.F32(1.0f);
  coord.F32(2.0f);
  coord.F32(3.0f);
  block(1, 12, 1, coord);
  // The fields add up to the 154 bytes of a layer record: index 2, name 65 * 2 = 130, colour 4,
  // state 2 and two doubles of 8. This puts the colour at byte 132 of the record.
  designfile::Encoder layer;
  layer.U16(0);
  layer.Text16(CString(L"Crowded"), 65);
  layer.U32(0);
  // The layer has to be visible for SelectAllVisible to reach its polylines in the test that uses
  // this file.
  layer.U16(lnfile_LayerVisible);
  layer.F64(0.0);
  layer.F64(0.0);
  block(5, 154, 1, layer);
  designfile::Encoder pline;
  // Two references of 6 bytes each, block type, chunk number and index: the first to the
  // coordinates (type 1), the second to the bulges (type 7). The vertex count follows at byte 12
  // and the layer at byte 14, and five more bytes make 21.
  for (std::uint16_t type : {1, 7}) {
    pline.U16(type);
    pline.U16(designfile_NoChunkNumber);
    pline.U16(0);
  }
  pline.U16(0); // no vertices
  pline.U16(0); // layer 0
  pline.Zeros(5);
  block(6, 21, plines, pline);
  designfile::Encoder label;
  label.Text16(CString(L"A"), 33);
  // The text takes 33 * 2 = 66 bytes and these 64 bring the record to byte 130, where the anchor
  // reference starts. Its index is at 134 and the layer at 136; the tests that damage a label
  // count on these places.
  label.Zeros(64);
  label.U16(1);
  label.U16(0);
  label.U16(0);
  label.U16(0);
  label.U16(0);
  label.F32(0.0f);
  label.F32(1.0f);
  block(8, 148, labels, label);
  designfile::Encoder h;
  designfile::EncodePrefix(h, "Halvex LN3", 1, 3, 0, CString(L"Crowded"));
  h.U16(20);
  directory.Encode(h);
  // Seven counts of 4 bytes fill bytes 298 to 325. Coordinates come first at 298, layers at 302,
  // polylines at 314 and labels at 322. They have to agree with the records written above.
  for (std::uint32_t count : {1u, 1u, 0u, 0u, plines, 0u, labels})
    h.U32(count);
  // The directory now knows where each block starts, so the header can go over the zeros at the
  // front.
  sink.Seek(0);
  sink.Write(h);
  return sink.Bytes();
}

TEST(LN3File, EmptyObjectWritesTheBareHeader)
{
  TempFolder dir;
  CLN3File f;
  ASSERT_EQ(f.Write(dir.File("empty.ln3"), nullptr), 1);
  const Bytes b = ReadBytes(dir.Native("empty.ln3"));
  ASSERT_EQ(b.size(), 326u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "Halvex LN3");
  EXPECT_EQ(GetU32(&b[16]), 1u);
  EXPECT_EQ(GetU32(&b[20]), 3u);
  // The name's capacity is 33 characters, the terminator included. At two bytes each they fill
  // bytes 30 to 95, which is why the directory size follows at 96.
  EXPECT_EQ(GetU16(&b[28]), 33u);
  EXPECT_EQ(GetU16(&b[96]), 20u);
  // Bytes 98 to 297 are the directory and 298 to 325 the counts. Zeros throughout mean that an
  // object without layers writes no block at all.
  for (std::size_t at = 98; at < 326; ++at)
    ASSERT_EQ(b[at], 0) << "byte " << at;
  CLN3File back;
  ASSERT_EQ(back.Read(dir.File("empty.ln3"), nullptr), 1);
  EXPECT_EQ(back.NumberOfLayers(), 0);
  EXPECT_EQ(back.IsModified(), 0);
}

// A chunk holds at most 128 records, so 129 layers is the smallest number that needs a second
// chunk and a link between the two.
TEST(LN3File, LayerBlockOf129LayersHasTwoChunksAndIndexesPlaceTheLayers)
{
  TempFolder dir;
  CLN3File f;
  for (int i = 0; i < 129; ++i)
    f.CreateNewLayer(CString(L"L") + CString(std::to_wstring(i).c_str()), static_cast<std::uint8_t>(i));
  ASSERT_EQ(f.Write(dir.File("many.ln3"), nullptr), 1);
  Bytes b = ReadBytes(dir.Native("many.ln3"));
  const auto chunks = Chunks(b, 5);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].count, 128);
  EXPECT_EQ(chunks[1].count, 1);
  EXPECT_EQ(chunks[0].recordSize, 154);
  EXPECT_EQ(GetU32(&b[302]), 129u);

  // Swap the indexes of the first two records: the reader places them by index.
  const std::size_t first = GetU32(&b[EntryOf(b, 5) + 6]) + 18;
  // The first record keeps the name L0 but now claims index 1, and the second keeps L1 and claims
  // 0. The indexes stay distinct and below the count, so the file is still valid and the names
  // come back exchanged.
  PutU16(&b[first], 1);
  PutU16(&b[first + 154], 0);
  WriteBytes(dir.Native("swapped.ln3"), b);
  CLN3File back;
  ASSERT_EQ(back.Read(dir.File("swapped.ln3"), nullptr), 1);
  ASSERT_EQ(back.NumberOfLayers(), 129);
  EXPECT_STREQ(back.LayerName(0), L"L1");
  EXPECT_STREQ(back.LayerName(1), L"L0");
  // Layer 128 is the single record of the second chunk; finding it in its place shows that the
  // chain was followed past the first chunk.
  EXPECT_STREQ(back.LayerName(128), L"L128");
  EXPECT_EQ(back.LayerColorIdx(128), 128);
}

TEST(LN3File, WrittenReadAndWrittenAgainIsByteIdentical)
{
  TempFolder dir;
  CLN3File f;
  FillSite(f);
  ASSERT_EQ(f.Write(dir.File("a.ln3"), nullptr), 1);
  CLN3File back;
  ASSERT_EQ(back.Read(dir.File("a.ln3"), nullptr), 1);
  ASSERT_EQ(back.Write(dir.File("b.ln3"), nullptr), 1);
  // Comparing whole files catches a field that is lost or rounded differently on the way through
  // the object, even one that has no check of its own below.
  EXPECT_EQ(ReadBytes(dir.Native("a.ln3")), ReadBytes(dir.Native("b.ln3")));

  EXPECT_EQ(back.Name(), CString(L"Site linework"));
  ASSERT_EQ(back.NumberOfLayers(), 3);
  // The low byte alone is compared, because the state stored in the file also carries the layer's
  // colour index in its high byte.
  EXPECT_EQ(back.LayerState(1) & 0xFF, 0);
  EXPECT_EQ(back.LayerColorIdx(0), 12);
  ASSERT_EQ(back.NumberOfPLines(0), 3);
  EXPECT_EQ(back.NumberOfUndeletedPLines(0), 2);
  for (std::uint16_t v = 0; v < 4; ++v) {
    // Exact equality is fair here because the site's coordinates lie on a grid that float32
    // offsets can hold. Angles and radii are computed values and get a tolerance instead.
    EXPECT_EQ(back.PLineNEZ(0, 0, v).north, f.PLineNEZ(0, 0, v).north);
    EXPECT_EQ(back.PLineNEZ(0, 0, v).east, f.PLineNEZ(0, 0, v).east);
    EXPECT_NEAR(back.PLineBulgeAngle(0, 0, v), f.PLineBulgeAngle(0, 0, v), 1e-6);
    EXPECT_NEAR(back.PLineBulgeRadius(0, 0, v), f.PLineBulgeRadius(0, 0, v), 1e-3);
    EXPECT_EQ(back.PLineBulgeDirection(0, 0, v), f.PLineBulgeDirection(0, 0, v));
  }
  // A straight segment: radius 1e30, angle 0, direction 1.
  EXPECT_EQ(back.PLineBulgeRadius(0, 0, 1), 1e30f);
  EXPECT_EQ(back.PLineBulgeAngle(0, 0, 1), 0.0);
  EXPECT_EQ(back.PLineBulgeDirection(0, 0, 1), 1);
  // The closing arc of the closed polyline runs from its last vertex to its first.
  EXPECT_TRUE(back.PLineFlags(0, 1) & lnfile_PLClosed);
  EXPECT_NEAR(back.PLineBulge(0, 1, 2), 0.375, 1e-7);
  const double chord = std::hypot(5.0, 5.0);
  // The chord is the diagonal of a 5 by 5 square, about 7.071. With bulge 0.375 the sine of half
  // the arc's angle is 0.75 / 1.140625 = 0.6575, which gives a radius of about 5.377.
  EXPECT_NEAR(back.PLineBulgeRadius(0, 1, 2), chord / (2 * std::sin(2 * std::atan(0.375))), 1e-4);
  EXPECT_EQ(back.PLineColor(0, 1), back.GetColorPalette()[77]);
  // Labels: text, height, rotation, colour and strokes rebuilt; an empty layer's centre is (0, 0).
  ASSERT_EQ(back.NumberOfLabels(0), 1);
  EXPECT_STREQ(back.LabelText(0, 0), L"KERB 1");
  EXPECT_EQ(back.LabelHeight(0, 0), 1.25);
  EXPECT_EQ(back.LabelColorIdx(0, 0), 99);
  EXPECT_GT(back.LabelSegmentCount(0, 0), 0);
  EXPECT_EQ(back.LabelSegmentCount(0, 0), f.LabelSegmentCount(0, 0));
  ASSERT_EQ(back.NumberOfLabels(2), 1);
  EXPECT_EQ(back.LabelNEZ(2, 0).north, 12.5);
  EXPECT_EQ(back.LabelNEZ(2, 0).east, 25.0);
  // Extents from the vertices, deleted polylines included.
  EXPECT_EQ(back.MinNorthing(0), 990.0);
  EXPECT_EQ(back.MaxEasting(0), 2020.75);
  // Layer 2 holds a label and no polyline. Labels do not widen the extents, so they stay unset.
  EXPECT_EQ(back.MinEasting(2), GEO_UNSET);
}

TEST(LN3File, OffsetsFromFarCentresKeepFloat32Precision)
{
  TempFolder dir;
  CLN3File f;
  const std::uint16_t l = f.CreateNewLayer(L"Far", 1);
  const std::uint16_t p = f.CreateNewPLine(l, 0, 0);
  f.AddPLineVertex(l, p, geo_nee{6123456.789, 512345.678, 101.123}, 0.2);
  f.AddPLineVertex(l, p, geo_nee{6123556.123, 512445.321, 102.456}, 0.0);
  f.AddPLineVertex(l, p, geo_nee{6123656.001, 512345.999, 103.789}, 0.0);
  ASSERT_EQ(f.Write(dir.File("far.ln3"), nullptr), 1);
  CLN3File back;
  ASSERT_EQ(back.Read(dir.File("far.ln3"), nullptr), 1);
  for (std::uint16_t v = 0; v < 3; ++v) {
    EXPECT_NEAR(back.PLineNEZ(l, p, v).north, f.PLineNEZ(l, p, v).north, 1e-4);
    EXPECT_NEAR(back.PLineNEZ(l, p, v).east, f.PLineNEZ(l, p, v).east, 1e-4);
    EXPECT_NEAR(back.PLineNEZ(l, p, v).elev, f.PLineNEZ(l, p, v).elev, 1e-4);
  }
  EXPECT_NEAR(back.PLineBulge(l, p, 0), 0.2, 1e-6);
}

TEST(LN3File, LabelsAtSiteCoordinatesKeepTheirPlaceToTheMillimetre)
{
  // A label's anchor is stored as a float32 offset from its layer's centre, as the vertices are:
  // a layer of labels alone comes back where its labels were put, as one with linework does.
  struct Case {
    const char* what;
    bool withLinework;
    // The third anchor lies about 2000 m north of its linework. Float32 steps at that distance are
    // about 0.00012 m, still well inside the millimetre that is checked.
    geo_nee anchor;
  } const cases[] = {
      {"labels only", false, geo_nee{5000000.123, 500000.456, 101.5}},
      {"labels only, far north", false, geo_nee{6123456.789, 512345.678, 12.25}},
      {"labels beside linework", true, geo_nee{5002000.321, 500100.654, 55.5}},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    CLN3File f;
    const std::uint16_t l = f.CreateNewLayer(L"Notes", 1);
    if (c.withLinework) {
      const std::uint16_t p = f.CreateNewPLine(l, 0, 0);
      f.AddPLineVertex(l, p, geo_nee{5000000.0, 500000.0, 100.0}, 0.0);
      f.AddPLineVertex(l, p, geo_nee{5000010.0, 500010.0, 100.0}, 0.0);
    }
    f.AddLabel(l, L"Manhole", c.anchor, 0.0, 1.0, 0, 0);
    // The second label stands 20 m north and 5 m west of the first, so no single centre gives both
    // of them a zero offset, and the stored offsets really are put to use.
    f.AddLabel(l, L"Valve", geo_nee{c.anchor.north + 20.0, c.anchor.east - 5.0, c.anchor.elev}, 0.0, 1.0, 0,
               0);
    ASSERT_EQ(f.Write(dir.File("notes.ln3"), nullptr), 1) << c.what;
    CLN3File back;
    ASSERT_EQ(back.Read(dir.File("notes.ln3"), nullptr), 1) << c.what;
    ASSERT_EQ(back.NumberOfLabels(l), 2) << c.what;
    for (std::uint16_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(back.LabelNEZ(l, i).north, f.LabelNEZ(l, i).north, 1e-3) << c.what << " label " << i;
      EXPECT_NEAR(back.LabelNEZ(l, i).east, f.LabelNEZ(l, i).east, 1e-3) << c.what << " label " << i;
    }
    // The vertices are checked as well, since they share the layer's centre with the labels: a
    // distant label must not cost the linework its precision.
    if (c.withLinework) {
      for (std::uint16_t v = 0; v < 2; ++v)
        EXPECT_NEAR(back.PLineNEZ(l, 0, v).north, f.PLineNEZ(l, 0, v).north, 1e-3) << c.what;
    }
  }
}

// The writer leaves out polylines of fewer than two vertices, here one with a single vertex and
// one with none, but still stores their layer. The reader does accept polylines without vertices,
// as the crowded layer further down shows.
TEST(LN3File, PolylinesOfOneVertexAreNotStored)
{
  TempFolder dir;
  CLN3File f;
  const std::uint16_t l = f.CreateNewLayer(L"Dots", 1);
  const std::uint16_t p = f.CreateNewPLine(l, 0, 0);
  f.AddPLineVertex(l, p, geo_nee{1, 2, 3}, 0.0);
  f.CreateNewPLine(l, 0, 0);
  ASSERT_EQ(f.Write(dir.File("dots.ln3"), nullptr), 1);
  CLN3File back;
  ASSERT_EQ(back.Read(dir.File("dots.ln3"), nullptr), 1);
  EXPECT_EQ(back.NumberOfLayers(), 1);
  EXPECT_EQ(back.NumberOfPLines(0), 0);
}

TEST(LN3File, OlderVersionsTakeColoursAndLabelsTheirWay)
{
  TempFolder dir;
  CLN3File f;
  FillSite(f);
  ASSERT_EQ(f.Write(dir.File("new.ln3"), nullptr), 1);
  const Bytes original = ReadBytes(dir.Native("new.ln3"));
  // Start of layer 0's record: the first chunk of the layer block plus its header of 18 bytes.
  const std::size_t layers = GetU32(&original[EntryOf(original, 5) + 6]) + 18;
  const qelv_util::ColorPalette palette;

  struct Case {
    std::uint32_t minor;
    std::uint32_t storedColor; // the colour field of layer 0
    std::uint8_t colorIndex;   // layer 0's colour index read back
    std::uint16_t labels;      // labels of layer 0 read back
    std::uint8_t plineColor;   // colour index of polyline 1 read back
  };
  // Minors 0 and 1 store a layer's colour as a colour value, matched to the closest palette entry.
  // Minor 2 stores an index in the same field. Minor 3 takes the index from the high byte of the
  // state, so layer 0 stays 12 whatever the field holds. Labels are read from minor 1 on, a
  // polyline's own colour from minor 2 on.
  const Case cases[] = {
      {0, palette[40], palette.FindClosestColor(palette[40]), 0, 0},
      {1, palette[40], palette.FindClosestColor(palette[40]), 1, 0},
      {2, 40, 40, 1, 77},
      {3, palette[40], 12, 1, 77},
  };
  for (const Case& c : cases) {
    Bytes b = original;
    // Changing the minor number at byte 20 is enough to make the reader treat the same blocks as
    // an older file; no records are converted.
    PutU32(&b[20], c.minor);
    PutU32(&b[layers + 132], c.storedColor);
    const std::string name = "v" + std::to_string(c.minor) + ".ln3";
    WriteBytes(dir.Native(name), b);
    CLN3File back;
    ASSERT_EQ(back.Read(dir.File(name), nullptr), 1) << name;
    EXPECT_EQ(back.LayerColorIdx(0), c.colorIndex) << name;
    EXPECT_EQ(back.NumberOfLabels(0), c.labels) << name;
    EXPECT_EQ(back.PLineColorIdx(0, 1), c.plineColor) << name;

    std::vector<lnfile_LayerData> data;
    ASSERT_EQ(lnfile_GetLayerData(dir.File(name), data), 1);
    ASSERT_EQ(data.size(), 3u);
    EXPECT_STREQ(data[0].name, L"Kerbs");
    // The quick reader returns a colour value, not an index. For minor 2 it has to look the stored
    // 40 up in the palette; for the others it passes the field on.
    EXPECT_EQ(data[0].color, c.minor == 2 ? palette[40] : c.storedColor) << name;
    // The high byte 0x0C is the colour index 12 and the low byte 0x01 the visible flag.
    EXPECT_EQ(data[0].state, 0x0C01);
  }
}

TEST(LN3File, QuickReadersReadOnlyTheHeaderAndLayers)
{
  TempFolder dir;
  CLN3File f;
  FillSite(f);
  f.SetName(L"A name of exactly thirty-two ch.");
  ASSERT_EQ(f.Write(dir.File("q.ln3"), nullptr), 1);
  // Room for 32 characters and the terminator. The name set above is exactly 32 long, so a reader
  // that stopped one short or left out the terminator would show up here.
  wchar_t name[33] = {};
  ASSERT_EQ(lnfile_GetInternalName(dir.File("q.ln3"), name), 1);
  EXPECT_STREQ(name, L"A name of exactly thirty-two ch.");
  std::vector<lnfile_LayerData> layers;
  ASSERT_EQ(lnfile_GetLayerData(dir.File("q.ln3"), layers), 1);
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_STREQ(layers[1].name, L"Hidden ditch");
  EXPECT_EQ(layers[1].color, f.GetColorPalette()[3]);
  EXPECT_EQ(lnfile_GetInternalName(dir.File("missing.ln3"), name), 0);
  // A file of the right length without a signature must be refused as well, so the size alone does
  // not make a file readable.
  WriteBytes(dir.Native("other.ln3"), Bytes(326, 0));
  EXPECT_EQ(lnfile_GetLayerData(dir.File("other.ln3"), layers), 0);
}

TEST(LN3File, FailedWritesKeepTheEarlierFile)
{
  TempFolder dir;
  CLN3File f;
  FillSite(f);
  lnfile_Error error = lnfile_eNoError;
  EXPECT_EQ(f.Write(dir.File("no/such/folder/x.ln3"), &error), 0);
  EXPECT_EQ(error, lnfile_eCreateError);

  ASSERT_EQ(f.Write(dir.File("kept.ln3"), nullptr), 1);
  const Bytes before = ReadBytes(dir.Native("kept.ln3"));
  // 300 polylines of 20 vertices add 6000 coordinates of 12 bytes, about 72000 bytes, so the new
  // file cannot fit in the 100 bytes that the limit below allows beyond the old size.
  for (int i = 0; i < 300; ++i) {
    const std::uint16_t p = f.CreateNewPLine(0, 0, 0);
    for (int v = 0; v < 20; ++v)
      f.AddPLineVertex(0, p, geo_nee{double(i), double(v), 0.0}, 0.0);
  }
  error = lnfile_eNoError;
  {
    // The limit lives in a block of its own so that it has ended before the file is read back and
    // compared.
    project_test::FileSizeLimit limit(before.size() + 100);
    EXPECT_EQ(f.Write(dir.File("kept.ln3"), &error), 0);
  }
  EXPECT_EQ(error, lnfile_eNoError); // a short write leaves the error as it was
  EXPECT_EQ(ReadBytes(dir.Native("kept.ln3")), before);
  // The folder holds the earlier file and nothing else, so a failed write must also clear away
  // whatever it had begun to write.
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"kept.ln3"});
}

// A layer's polylines and labels are counted and indexed in 16 bits: a file with more keeps the
// first 65535 of each, so the counts name every one held and a walk over them ends.
TEST(LN3File, LayerKeepsNoMorePolylinesOrLabelsThanItsCountsName)
{
  // 0x10001 is 65537, which a 16-bit count would turn into 1. Stopping at 65535 keeps count and
  // content in agreement.
  const Bytes file = CrowdedLayer(0x10001, 0x10001);
  CLN3File f;
  ASSERT_EQ(f.ReadFromMemory(file.data(), file.size(), nullptr), 1);
  ASSERT_EQ(f.NumberOfLayers(), 1);
  ASSERT_EQ(f.NumberOfPLines(0), 0xFFFF);
  ASSERT_EQ(f.NumberOfLabels(0), 0xFFFF);
  EXPECT_EQ(f.TotalNumberOfPLines(), 0xFFFF);
  EXPECT_STREQ(f.LabelText(0, 0xFFFE), L"A");
  // This walks all the polylines at the largest count, where a 16-bit index that had to pass 65535
  // would wrap to 0 and never finish.
  f.SelectAllVisible(nullptr);
  EXPECT_EQ(f.TotalNumberSelectedPLines(), 0xFFFFu);
}

// Each damage makes the read fail with error 1 and leaves the object empty.
TEST(LN3File, HostileFilesAreRefused)
{
  TempFolder dir;
  CLN3File f;
  FillSite(f);
  ASSERT_EQ(f.Write(dir.File("good.ln3"), nullptr), 1);
  const Bytes good = ReadBytes(dir.Native("good.ln3"));
  const std::size_t coordEntry = EntryOf(good, 1), layerEntry = EntryOf(good, 5), plineEntry = EntryOf(good, 6);
  const std::size_t labelEntry = EntryOf(good, 8);
  // Offsets of the first chunk of each block. In a chunk header the type is at 0, the record size
  // at 8, the next link at 10 and the previous link at 14; the first record follows at 18.
  const std::size_t plines = GetU32(&good[plineEntry + 6]);
  const std::size_t layers = GetU32(&good[layerEntry + 6]);
  const std::size_t labels = GetU32(&good[labelEntry + 6]);

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // Most values sit just past a limit: 34 for a capacity of 33, 401 layers for 400, layer 3 where
  // 0 to 2 exist, 20 bytes for a record of 21. The site has 11 vertices and 2 label anchors, so
  // 500 vertices and anchor 120 lie well beyond its coordinates.
  const Case cases[] = {
      {"wrong signature", [](Bytes& b) { b[7] = 'X'; }},
      {"name capacity above 33", [](Bytes& b) { PutU16(&b[28], 34); }},
      {"short header", [](Bytes& b) { b.resize(310); }},
      {"layer count above 400", [](Bytes& b) { PutU32(&b[302], 401); }},
      {"count beyond the file", [](Bytes& b) { PutU32(&b[298], 0x10000000); }},
      {"polyline on a layer beyond the count", [&](Bytes& b) { PutU16(&b[plines + 18 + 14], 3); }},
      {"layer record beyond the count", [&](Bytes& b) { PutU16(&b[layers + 18], 7); }},
      {"label on a layer beyond the count", [&](Bytes& b) { PutU16(&b[labels + 18 + 136], 9); }},
      {"vertices beyond the coordinates", [&](Bytes& b) { PutU16(&b[plines + 18 + 12], 500); }},
      {"bulge reference of the wrong block", [&](Bytes& b) { PutU16(&b[plines + 18 + 6], 1); }},
      {"anchor beyond the coordinates", [&](Bytes& b) { PutU16(&b[labels + 18 + 134], 120); }},
      {"chunk of another type", [&](Bytes& b) { PutU16(&b[plines], 7); }},
      {"chain that loops", [&](Bytes& b) { PutU32(&b[layers + 10], static_cast<std::uint32_t>(layers)); }},
      {"chain leaving the file", [&](Bytes& b) { PutU32(&b[layers + 10], 0x7FFFFFF0); }},
      {"records shorter than the layout", [&](Bytes& b) { PutU16(&b[plines + 8], 20); }},
      {"directory offset outside the file", [&](Bytes& b) { PutU32(&b[coordEntry + 6], 0x7FFFFF00); }},
      {"truncated file", [](Bytes& b) { b.resize(b.size() - 30); }},
      {"counted records without a block", [&](Bytes& b) { PutU16(&b[labelEntry], 0); }},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy of the good file, so one damage cannot hide behind
    // another.
    Bytes b = good;
    c.damage(b);
    WriteBytes(dir.Native("bad.ln3"), b);
    CLN3File back;
    lnfile_Error error = lnfile_eNoError;
    EXPECT_EQ(back.Read(dir.File("bad.ln3"), &error), 0) << c.what;
    EXPECT_EQ(error, lnfile_eReadError) << c.what;
    EXPECT_EQ(back.NumberOfLayers(), 0) << c.what;
    // The same bytes are read from memory too, so both ways in have to apply the same checks.
    EXPECT_EQ(back.ReadFromMemory(b.data(), b.size(), &error), 0) << c.what;
  }
  lnfile_Error error = lnfile_eNoError;
  CLN3File missing;
  EXPECT_EQ(missing.Read(dir.File("missing.ln3"), &error), 0);
  EXPECT_EQ(error, lnfile_eReadError);

  // A directory of more than 20 entries is read and its surplus skipped.
  Bytes longer = good;
  PutU16(&longer[96], 21);
  // The ten zeros form entry 21, right behind the existing 20. The counts move to 308 and the
  // chunks by 10 bytes, so each absolute offset in the file has to grow by 10.
  longer.insert(longer.begin() + 298, 10, 0);
  for (std::size_t e = 0; e < 20; ++e)
    if (GetU16(&longer[98 + 10 * e]))
      PutU32(&longer[98 + 10 * e + 6], GetU32(&longer[98 + 10 * e + 6]) + 10);
  // The chunks moved by 10 bytes: rewrite their links.
  for (std::uint16_t type : {1, 5, 6, 7, 8}) {
    // The directory was corrected first, so this offset already points at the moved chunk.
    std::size_t at = GetU32(&longer[EntryOf(longer, type) + 6]);
    while (true) {
      const std::int32_t next = static_cast<std::int32_t>(GetU32(&longer[at + 10]));
      const std::int32_t previous = static_cast<std::int32_t>(GetU32(&longer[at + 14]));
      // -2 marks the end of a chain in both directions. It is not an offset and must stay as it
      // is, in the first chunk's previous link and in the last chunk's next link.
      if (previous != -2)
        PutU32(&longer[at + 14], static_cast<std::uint32_t>(previous + 10));
      if (next == -2)
        break;
      PutU32(&longer[at + 10], static_cast<std::uint32_t>(next + 10));
      at = static_cast<std::size_t>(next + 10);
    }
  }
  CLN3File back;
  ASSERT_EQ(back.ReadFromMemory(longer.data(), longer.size(), nullptr), 1);
  EXPECT_EQ(back.NumberOfLayers(), 3);
}

} // namespace
