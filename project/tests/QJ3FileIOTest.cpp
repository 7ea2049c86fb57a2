// The QJ3 writer, reader and quick readers: the header and its version rules, the chunking of
// blocks, exact round trips of a project built from real content, and damaged files refused.
#include "ChainCheck.h"
#include "QJ3FileBytes.h"
#include "QJ3TestSupport.h"
#include "project/tests/CalibrationSupport.h"
#include "project/tests/ProjectTestSupport.h"

#include "pemrin/ProgressCtrl.h"
#include "platform/base/Path.h"
#include "project/DesignFile.h"
#include "project/PointFile.h"
#include "project/QJ3FileFormat.h"
#include "tessam/GeoQuadTree.h"
#include "morvath/RedUruvoformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace qj3_test;

namespace {

std::wstring Repeat(wchar_t c, int n) { return std::wstring(static_cast<std::size_t>(n), c); }

// A project of real content: layers with named, described and coded points in all three
// coordinate kinds, arcs, labels, a region, quick codes, a comment and the header texts.
void BuildProject(CQJ3File& f)
{
  f.SetName(L"Northfield cut");
  f.SetDescription(L"Bulk earthworks, stage 2");
  f.SetTarvelloId(L"site-17");
  f.SetOwnerId(L"owner-4");
  f.SetComment(L"Check the culvert levels before trimming.");
  f.Transformation().SetDefaultScaleAndRotation(1.0002, 0.015);
  f.Transformation().SetDefaultGridGroundValues(0.9996, 120.5);
  f.Transformation().SetSeedPointName(L"CP1");
  const std::uint16_t a = f.CreateNewLayer(L"Design", 3, L"1", L"");
  const std::uint16_t b = f.CreateNewLayer(L"Survey", 9, L"1", L"");
  f.CreateNewLayer(L"Empty", 12, L"1", L"");
  f.SetLayerAvoidanceProximity(b, 2.5);
  // Points over a 400 m square far from the origin, with analytic elevations.
  for (int i = 0; i < 1500; ++i) {
    const double n = 6400000.0 + (i % 40) * 10.137, e = 512000.0 + (i / 40) * 9.871;
    const double z = 100.0 + 5.0 * std::sin(n / 50.0) * std::cos(e / 70.0);
    const std::uint32_t kinds = i % 3 == 0 ? qjfile_PtGrid : i % 3 == 1 ? qjfile_PtGrid | qjfile_PtHVD
                                                                        : qjfile_PtGrid | qjfile_PtHVD | qjfile_PtWGS;
    std::vector<CString> codes;
    const wchar_t* format = nullptr;
    if (i % 7 == 0) {
      codes = {L"D=" + CString(std::to_wstring(i % 5).c_str()), L"HOLE"};
      format = L"Depth";
    }
    CGeoPoint p(n, e, z);
    const std::wstring name = L"P" + std::to_wstring(i);
    f.AddPoint(i % 5 == 0 ? L"" : name.c_str(), i % 4 == 0 ? L"kerb line" : L"", p, i % 2 ? a : b, kinds,
               1700000000000ull + i, static_cast<std::uint8_t>(i % 17), format, codes.empty() ? nullptr : &codes);
  }
  AddPolyline(f, a, {{6400010, 512010, 101, 0.0}, {6400050, 512020, 102, 0.25}, {6400090, 512080, 101.5, -0.375},
                     {6400120, 512050, 100, 0.0}});
  const std::uint16_t closed =
      AddPolyline(f, a, {{6400200, 512200, 99, 0}, {6400300, 512200, 99, 0.0625}, {6400300, 512300, 99, 0}}, true);
  std::vector<V> long_;
  for (int v = 0; v < 129; ++v)
    long_.push_back({6400000.0 + v, 512400.0 + (v % 2), 90.0 + v * 0.01, v % 3 ? 0.0 : 0.125});
  AddPolyline(f, b, long_);
  f.AddLabel(L"Culvert 3", a, geo_nee{6400150.0, 512150.0, 100.0}, 1.5, 0.3, 0, 4);
  f.AddLabel(L"Stockpile", b, geo_nee{6400250.0, 512450.0, 95.0}, 2.0, -1.2, qjfile_LbColorSet, 11);
  f.AddRegion(L"Exclusion", a, closed, 0, b, qjfile_RegionColorSet, 1700000000123ull);
  CQJ3QuickCode q;
  q.code = L"KB";
  q.featureText1 = L"K";
  q.featureText2 = L"Kerb back";
  q.featureTexts = {L"Top", L"Back of kerb with a long note that needs the big string block!"};
  q.value1 = 3;
  q.value2 = 1;
  CQJ3QuickCode empty;
  empty.code = L"X";
  f.SetQuickCodes({q, empty});
  // Control data: calibration points with each optional triple, an almanac, a station and two
  // connection slots (the fourth is not stored: the third is empty).
  const std::uint32_t triples[] = {CALPT_HAS_WGS84, CALPT_ALTERNATE, CALPT_HAS_PROJECTED,
                                   CALPT_ALTERNATE | CALPT_HAS_PROJECTED, 0};
  for (int i = 0; i < 5; ++i) {
    morvath_CalibrationPoint p{};
    std::swprintf(p.name, 33, L"CP%d", i + 1);
    std::swprintf(p.description, 67, L"control %d", i + 1);
    // A point holds the triple its flags store, the file keeping one per point.
    p.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.alternate = p.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    if (triples[i] & CALPT_HAS_WGS84)
      p.wgs84 = geo_llh{0.9 + i * 1e-4, 0.2 + i * 1e-4, 50.0 + i};
    else if (triples[i] & CALPT_ALTERNATE)
      p.alternate = geo_nee{1000.0 + i, 2000.0 + i, 30.0 + i};
    else if (triples[i] & CALPT_HAS_PROJECTED)
      p.projected = geo_nee{3000.0 + i, 4000.0 + i, 40.0 + i};
    p.local = geo_nee{6400000.0 + i * 100, 512000.0 + i * 90, 100.0 + i};
    p.hResidual = 0.001 * i;
    p.vResidual = -0.002 * i;
    p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | triples[i];
    morvath_Error err{};
    f.Transformation().AddPoint(&p, &err);
  }
  gps_Almanac almanac;
  for (std::int16_t prn : {3, 7}) {
    gps_AlmanacData a;
    a.satellite = prn;
    a.eccentricity = 0.01 * prn;
    a.week = 2100;
    almanac[prn] = a;
  }
  f.SetAlmanac(almanac);
  CSorvikTransmitterParams station;
  station.m_name = L"Tower west";
  station.m_identifier = L"ID-7781";
  station.m_channel = 2;
  station.m_latitude = 0.91;
  station.m_calibrationTable[2][5] = -17;
  station.m_calibrationTime = 1700000000999ull;
  station.m_slantHeight = 0;
  f.SetSorvikStationData({station});
  f.SetTarvelloConnectionParams(L"site-17", L"a", L"b", L"server-one", 21211, 30, 0);
  f.SetTarvelloConnectionParams(L"site-17", L"c", L"d", L"server-two", 4000, 15, 1);
  f.SetTarvelloConnectionParams(L"site-17", L"e", L"f", L"server-four", 5000, 10, 3);
  // A drill pattern of three holes and one without holes.
  CDrillPattern pattern;
  pattern.SetName(L"Bench 4");
  pattern.SetDescription(L"Presplit row");
  pattern.SetFlags(0x00010001);
  pattern.Origin() = CGeoPoint(6400500.0, 512500.0, 80.0);
  pattern.RowCount() = 1;
  pattern.ColCount() = 3;
  pattern.HoleBurden() = 3.5;
  pattern.HoleDepth() = 12.0;
  pattern.RowStartLabel() = L"A";
  pattern.HoleDiameter() = 0.125;
  for (int h = 0; h < 3; ++h)
    pattern.push_back(CDrillHole(CString(std::to_wstring(h + 1).c_str()), CGeoPoint(6400500.0, 512500.0 + 3 * h, 80.0),
                                 CGeoPoint(6400500.0, 512500.0 + 3 * h, 68.0), 0.125));
  f.AddPattern(&pattern, a, qjfile_Visible, 1700000000555ull, 4);
  CDrillPattern bare;
  bare.SetName(L"Empty pattern");
  f.AddPattern(&bare, qjfile_None16, qjfile_VisibleWithLayer, 1700000000777ull, 9);
}

} // namespace

TEST(QJ3FileWriteTest, EmptyProjectIsTheHeaderAlone)
{
  CQJ3File f;
  const Bytes file = WriteBytes(f);
  ASSERT_EQ(1822u, file.size());
  EXPECT_EQ(0, std::memcmp(file.data(), "Halvex QJ3\0\0\0\0\0\0", 16));
  EXPECT_EQ(2u, U32(file, 16));
  EXPECT_EQ(31u, U32(file, 20));
  EXPECT_EQ(30u, U16(file, 192));
  for (std::size_t at = 194; at < 494; ++at)
    ASSERT_EQ(0, file[at]) << at;
  for (std::uint16_t type : {1, 2, 5, 6, 11, 12, 13, 21, 29, 30, 31, 34, 35})
    EXPECT_EQ(0u, HeaderCount(file, type)) << type;
  EXPECT_EQ(1.0, designfile::Decoder(file.data() + 1370, 8).F64()); // grid-to-ground scale
}

TEST(QJ3FileWriteTest, PointChunksFillToCapacityBeforeTheNext)
{
  const struct {
    int points;
    std::vector<std::uint16_t> chunks;
  } cases[] = {{1, {1}}, {1024, {1024}}, {1025, {1024, 1}}, {2049, {1024, 1024, 1}}};
  for (const auto& c : cases) {
    CQJ3File f;
    const std::uint16_t layer = f.CreateNewLayer(L"L", 1, L"1", L"");
    for (int i = 0; i < c.points; ++i)
      AddGridPoint(f, layer, 1000.0 + i, 2000.0, 0.0);
    const Bytes file = WriteBytes(f);
    EXPECT_EQ(c.chunks, ChunkCounts(file, 1)) << c.points;
    EXPECT_EQ(c.chunks, ChunkCounts(file, 2)) << c.points;
    EXPECT_EQ(std::uint32_t(c.points), HeaderCount(file, 1));
  }
}

// Chunk offsets of a block, in chain order.
std::vector<std::uint32_t> ChunkOffsets(const Bytes& file, std::uint16_t type)
{
  std::vector<std::uint32_t> offsets;
  for (std::int64_t at = BlockOffset(file, type); at > 0 && offsets.size() < 100000;
       at = static_cast<std::int32_t>(U32(file, static_cast<std::size_t>(at) + 10)))
    offsets.push_back(static_cast<std::uint32_t>(at));
  return offsets;
}

TEST(QJ3FileWriteTest, LongRunsOfPlainGridPointsKeepTheChunkOrderAndReferencesOfPointsOneByOne)
{
  // Mostly points with a grid coordinate alone, broken now and then by a point with a name, with
  // codes, with a second coordinate kind or with none on the grid, so that the coordinate and
  // point chunks fill at different points. Each full chunk goes to the file the moment it fills:
  // the coordinate block's before the point block's when one point fills both. A point without a
  // grid position reads back without one (its unset position is not moved by the layer's centre).
  CQJ3File f;
  const std::uint16_t layers[2] = {f.CreateNewLayer(L"A", 1, L"1", L""), f.CreateNewLayer(L"B", 2, L"1", L"")};
  std::vector<char> fills; // '2' for a coordinate chunk, '1' for a point chunk, as they fill
  std::size_t coords = 0, points = 0;
  for (int i = 0; i < 5000; ++i) {
    std::uint32_t kinds = qjfile_PtGrid;
    if (i % 300 == 17)
      kinds = qjfile_PtHVD;
    else if (i % 500 == 41)
      kinds |= qjfile_PtWGS;
    std::vector<CString> codes;
    if (i % 700 == 99)
      codes = {L"KERB"};
    const std::wstring name = i % 450 == 3 ? L"P" + std::to_wstring(i) : L"";
    CGeoPoint p(6400000.0 + i * 0.25, 512000.0 + (i % 37) * 1.5, 100.0 + i * 0.001);
    ASSERT_GE(f.AddPoint(name.c_str(), L"", p, layers[i < 2600 ? 0 : 1], kinds, 1700000000000ull + i,
                         static_cast<std::uint8_t>(i % 9), nullptr, codes.empty() ? nullptr : &codes),
              0);
    if ((kinds & qjfile_PtGrid) && ++coords % 1024 == 0)
      fills.push_back('2');
    if (++points % 1024 == 0)
      fills.push_back('1');
  }
  const Bytes file = WriteBytes(f);
  // The full chunks of the two blocks by place in the file.
  std::vector<std::pair<std::uint32_t, char>> placed;
  for (const auto& [type, mark] : {std::pair<std::uint16_t, char>{1, '1'}, {2, '2'}}) {
    const std::vector<std::uint32_t> offsets = ChunkOffsets(file, type);
    for (std::uint32_t at : offsets)
      if (U16(file, at + 6) == 1024)
        placed.emplace_back(at, mark);
  }
  std::sort(placed.begin(), placed.end());
  std::vector<char> inFile;
  for (const auto& chunk : placed)
    inFile.push_back(chunk.second);
  EXPECT_EQ(std::string(fills.begin(), fills.end()), std::string(inFile.begin(), inFile.end()));

  CQJ3File back;
  ASSERT_EQ(1, back.ReadFromMemory(file.data(), file.size(), nullptr));
  EXPECT_EQ("", CompareModels(f, back));
  EXPECT_TRUE(file == WriteBytes(back)) << "written again, the file differs";
}

TEST(QJ3FileWriteTest, TextsGoToTheSmallestStringBlockThatHoldsThem)
{
  const struct {
    int length;
    std::uint16_t block;
  } cases[] = {{1, 6}, {4, 6}, {5, 7}, {8, 7}, {9, 8}, {16, 8}, {17, 9}, {32, 9}, {33, 10}, {64, 10}, {90, 10}};
  for (const auto& c : cases) {
    CQJ3File f;
    const std::uint16_t layer = f.CreateNewLayer(L"L", 1, L"1", L"");
    AddGridPoint(f, layer, 1.0, 2.0, 3.0, L"", Repeat(L'd', c.length).c_str());
    const Bytes file = WriteBytes(f);
    // The point's description, and the description table's own record: two strings, never shared.
    for (std::uint16_t block = 6; block <= 10; ++block)
      EXPECT_EQ(block == c.block ? 2u : 0u, HeaderCount(file, block)) << c.length << " in " << block;
    CQJ3File back;
    ASSERT_EQ(1, back.ReadFromMemory(file.data(), file.size(), nullptr));
    EXPECT_EQ(CString(Repeat(L'd', std::min(c.length, 64)).c_str()), back.PointDescription(0, 0));
  }
}

TEST(QJ3FileWriteTest, BulgesOfALongPolylineSpanTwoChunks)
{
  CQJ3File f;
  const std::uint16_t layer = f.CreateNewLayer(L"L", 1, L"1", L"");
  std::vector<V> v;
  for (int i = 0; i < 129; ++i)
    v.push_back({double(i), 0.0, 0.0, i * 0.001});
  AddPolyline(f, layer, v);
  AddPolyline(f, layer, {{0, 0, 0, 0}}); // one vertex: not written
  const Bytes file = WriteBytes(f);
  EXPECT_EQ((std::vector<std::uint16_t>{128, 1}), ChunkCounts(file, 13));
  EXPECT_EQ(1u, HeaderCount(file, 12));
}

// The vertex counts of polylines and regions are 16 bits in the file. A vertex list given whole (a
// polyline draped over a TIN, a break line cut by a section, a region made of such a polyline) can
// be longer: the project keeps it, but a file of it would read back with the count's low 16 bits,
// so the write is refused and an earlier file left as it was.
TEST(QJ3FileWriteTest, VertexListsLongerThanTheirCountsNameAreNotWritten)
{
  struct Case {
    std::size_t vertices;
    bool region; // the list ends as a region of the closed polyline, the polyline purged
    bool written;
  };
  for (const Case c : {Case{qjfile_MaxRecords16, false, true}, Case{qjfile_MaxRecords16 + 1, false, false},
                       Case{qjfile_MaxRecords16 + 3, false, false}, Case{qjfile_MaxRecords16, true, true},
                       Case{qjfile_MaxRecords16 + 1, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.vertices << (c.region ? " in a region" : " in a polyline"));
    CQJ3File f;
    const std::uint16_t layer = f.CreateNewLayer(L"Draped", 1, L"1", L"");
    const std::uint16_t p = AddPolyline(f, layer, {{0, 0, 0, 0}, {1, 0, 0, 0}});
    qjfile_VertexList list;
    for (std::size_t i = 0; i < c.vertices; ++i)
      list.push_back(qjfile_PLVertex{
          geo_nee{1000.0 + 0.01 * double(i), 2000.0 + 0.001 * double(i % 7), 10.0}, 0.0, 0, {}});
    if (c.region)
      list[list.size() - 1] = list[0]; // a closed polyline
    f.SetPLine(layer, p, list);
    ASSERT_EQ(f.LayerRecord(layer).plines[p].vertices.size(), c.vertices);
    if (c.region) {
      ASSERT_NE(f.AddRegion(L"Area", layer, p, 0, layer, 0, 0), qjfile_None16);
      f.DeletePLines(layer, true);
      ASSERT_EQ(f.Region(0)->vertices.size(), c.vertices);
    }

    Bytes file;
    qjfile_Error error = qjfile_NoError;
    ASSERT_EQ(f.WriteToMemory(file, &error), c.written ? 1 : 0);
    if (c.written) {
      CQJ3File back;
      ASSERT_EQ(back.ReadFromMemory(file.data(), file.size(), nullptr), 1);
      if (c.region) {
        ASSERT_EQ(back.NumberOfRegions(), 1);
        EXPECT_EQ(back.Region(0)->vertices.size(), c.vertices);
      } else {
        EXPECT_EQ(back.LayerRecord(layer).plines[p].vertices.size(), c.vertices);
      }
    }

    project_test::TempFolder dir;
    const CString path = dir.File("kept.qj3");
    CQJ3File earlier;
    earlier.CreateNewLayer(L"Earlier", 1, L"1", L"");
    ASSERT_EQ(earlier.Write(path, &error), 1);
    EXPECT_EQ(f.Write(path, &error), c.written ? 1 : 0);
    CQJ3File onDisk;
    ASSERT_EQ(onDisk.Read(path, &error, nullptr), 1);
    EXPECT_STREQ(onDisk.LayerName(0), c.written ? L"Draped" : L"Earlier");
  }
}

namespace {

Bytes FullHeader()
{
  qj3def_FileHeader h;
  std::strcpy(h.prefix.signature, "Halvex QJ3");
  h.prefix.majorVersion = 2;
  h.prefix.minorVersion = 31;
  for (std::uint16_t t = 1; t < qj3def_BlockTypes; ++t)
    h.counts[t] = t == 28 ? 3 : 100 + t;
  h.currentPlane = 7;
  h.gridGroundScale = 0.5;
  h.gridGroundElevation = 42.0;
  h.templateCount = 9;
  h.tarvelloId[0] = u'T';
  designfile::Encoder e;
  qj3def_EncodeHeader(e, h);
  return e.Bytes();
}

} // namespace

TEST(QJ3FileHeaderTest, OlderVersionsDefaultTheFieldsTheyLack)
{
  const Bytes full = FullHeader();
  ASSERT_EQ(1822u, full.size());
  const struct {
    std::uint32_t major, minor;
    std::uint32_t planes, regions, extended, templates, tarvello;
    std::uint16_t currentPlane;
    double scale;
  } cases[] = {
      {1, 3, 0, 0, 0, 0, 0, 0xFFFF, 1.0},  {1, 4, 120, 0, 0, 0, 0, 7, 1.0},   {2, 19, 120, 130, 0, 0, 3, 7, 0.5},
      {2, 20, 120, 130, 131, 0, 3, 7, 0.5}, {2, 30, 120, 130, 131, 9, 3, 7, 0.5}, {3, 0, 120, 130, 131, 9, 3, 7, 0.5},
  };
  for (const auto& c : cases) {
    const Bytes file = AsVersion(full, c.major, c.minor);
    designfile::MemorySource in(file.data(), file.size());
    qj3def_FileHeader h;
    ASSERT_TRUE(qj3def_DecodeHeader(in, "Halvex QJ3", h)) << c.major << "." << c.minor;
    EXPECT_EQ(file.size(), in.Position());
    EXPECT_EQ(c.planes, h.Count(20)) << c.major << "." << c.minor;
    EXPECT_EQ(c.regions, h.Count(30)) << c.major << "." << c.minor;
    EXPECT_EQ(c.extended, h.Count(31)) << c.major << "." << c.minor;
    EXPECT_EQ(c.templates, h.templateCount) << c.major << "." << c.minor;
    EXPECT_EQ(c.tarvello, h.Count(28)) << c.major << "." << c.minor;
    EXPECT_EQ(c.currentPlane, h.currentPlane);
    EXPECT_EQ(c.scale, h.gridGroundScale);
    EXPECT_EQ(101u, h.Count(1));
  }
}

TEST(QJ3FileHeaderTest, StoredValuesThatAReaderCorrects)
{
  // A grid-to-ground scale of 0 reads as 1; a Tarvello count above 4 as 0.
  Bytes file = FullHeader();
  designfile::Encoder zero;
  zero.F64(0.0);
  std::memcpy(file.data() + 1370, zero.Data(), 8);
  PutU32(file, 1512, 5);
  designfile::MemorySource in(file.data(), file.size());
  qj3def_FileHeader h;
  ASSERT_TRUE(qj3def_DecodeHeader(in, "Halvex QJ3", h));
  EXPECT_EQ(1.0, h.gridGroundScale);
  EXPECT_EQ(0u, h.Count(28));
}

TEST(QJ3FileHeaderTest, ADirectoryOf35EntriesKeeps30AndReadsPastTheRest)
{
  Bytes full = FullHeader();
  Bytes file(full.begin(), full.begin() + 192);
  designfile::Encoder dir;
  dir.U16(35);
  for (int i = 0; i < 35; ++i)
    designfile::EncodeDirEntry(dir, designfile_DirEntry{static_cast<std::uint16_t>(i + 1), 18, 5000u + i});
  file.insert(file.end(), dir.Bytes().begin(), dir.Bytes().end());
  file.insert(file.end(), full.begin() + 494, full.end());
  designfile::MemorySource in(file.data(), file.size());
  qj3def_FileHeader h;
  ASSERT_TRUE(qj3def_DecodeHeader(in, "Halvex QJ3", h));
  EXPECT_EQ(30u, h.directory.size());
  EXPECT_EQ(30u, h.directory[29].type);
  EXPECT_EQ(file.size(), in.Position());
  EXPECT_EQ(101u, h.Count(1));
}

TEST(QJ3FileHeaderTest, RefusesOtherSignaturesAndShortHeaders)
{
  const Bytes full = FullHeader();
  Bytes other = full;
  std::memcpy(other.data(), "Halvex PT3", 10);
  designfile::MemorySource in(other.data(), other.size());
  qj3def_FileHeader h;
  EXPECT_FALSE(qj3def_DecodeHeader(in, "Halvex QJ3", h));
  for (std::size_t cut : {0u, 29u, 100u, 493u, 569u, 1000u, 1821u}) {
    designfile::MemorySource part(full.data(), cut);
    EXPECT_FALSE(qj3def_DecodeHeader(part, "Halvex QJ3", h)) << cut;
  }
}

TEST(QJ3FileRoundTripTest, ARealProjectReadsBackEqualAndWritesTheSameBytes)
{
  CQJ3File built;
  BuildProject(built);
  const Bytes w1 = WriteBytes(built);
  CQJ3File back;
  qjfile_Error error = qjfile_Cancelled; // kept on success
  ASSERT_EQ(1, back.ReadFromMemory(w1.data(), w1.size(), &error));
  EXPECT_EQ(qjfile_Cancelled, error);
  EXPECT_EQ("", CompareModels(built, back));
  EXPECT_EQ("", CheckInvariants(back));
  const Bytes w2 = WriteBytes(back);
  EXPECT_TRUE(w1 == w2) << "W1 and W2 differ";
  // The fuzz target's seed: this file, when a seed folder is named.
  if (const char* seeds = std::getenv("VELMORA_FUZZ_SEEDS")) {
    std::ofstream seed(std::filesystem::path(seeds) / "project.qj3", std::ios::binary);
    seed.write(reinterpret_cast<const char*>(w1.data()), static_cast<std::streamsize>(w1.size()));
  }

  EXPECT_EQ(built.Name(), back.Name());
  EXPECT_EQ(built.Description(), back.Description());
  EXPECT_EQ(built.GetComment(), back.GetComment());
  EXPECT_EQ(built.TarvelloId(), back.TarvelloId());
  EXPECT_EQ(built.OwnerId(), back.OwnerId());
  EXPECT_EQ(0.015, back.Transformation().DefaultRotation());
  EXPECT_EQ(0.9996, back.Transformation().DefaultGridGroundScaleFactor());
  EXPECT_EQ(120.5, back.Transformation().DefaultGridGroundElevation());
  EXPECT_EQ(CString(L"CP1"), back.Transformation().SeedPointName());
  for (std::uint16_t l = 0; l < built.NumberOfLayers(); ++l) {
    EXPECT_EQ(built.LayerColorIdx(l), back.LayerColorIdx(l));
    EXPECT_EQ(built.LayerAvoidanceProximity(l), back.LayerAvoidanceProximity(l));
    for (std::uint32_t p = 0; p < built.NumberOfPoints(l, 1); ++p) {
      ASSERT_EQ(built.PointColorIdx(l, p), back.PointColorIdx(l, p));
      ASSERT_EQ(built.PointExtendedCodeFormat(l, p), back.PointExtendedCodeFormat(l, p));
      ASSERT_EQ(built.PointExtendedCode(l, p, 0), back.PointExtendedCode(l, p, 0));
      ASSERT_EQ(built.PointExtendedCode(l, p, 1), back.PointExtendedCode(l, p, 1));
      const FILETIME a = built.PointCreationTime(l, p), b = back.PointCreationTime(l, p);
      ASSERT_TRUE(a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime);
    }
    for (std::uint16_t k = 0; k < built.NumberOfLabels(l); ++k) {
      EXPECT_EQ(built.LabelColorIdx(l, k), back.LabelColorIdx(l, k));
      EXPECT_EQ(built.LabelRotation(l, k), back.LabelRotation(l, k));
      EXPECT_EQ(built.LabelNEZ(l, k).north, back.LabelNEZ(l, k).north);
    }
    EXPECT_EQ(built.LayerPLineLength(l, true), back.LayerPLineLength(l, true));
  }
  // Control data.
  EXPECT_EQ(2u, HeaderCount(w1, 28));
  CString site, first, second, server;
  std::int32_t port = 0, interval = 0;
  ASSERT_TRUE(back.GetTarvelloConnectionParams(site, first, second, server, port, interval, 1));
  EXPECT_EQ(CString(L"server-two"), server);
  EXPECT_EQ(4000, port);
  ASSERT_TRUE(back.GetTarvelloConnectionParams(site, first, second, server, port, interval, 3));
  EXPECT_TRUE(server.IsEmpty());
  gps_Almanac almanac;
  back.GetAlmanac(almanac);
  ASSERT_EQ(2u, almanac.size());
  EXPECT_EQ(0.07, almanac.at(7).eccentricity);
  ASSERT_EQ(1u, back.SorvikStationData().size());
  const CSorvikTransmitterParams& station = back.SorvikStationData()[0];
  EXPECT_EQ(CString(L"ID-7781"), station.m_identifier);
  EXPECT_EQ(-17, station.m_calibrationTable[2][5]);
  EXPECT_EQ(0, station.m_slantHeight);
  ASSERT_EQ(5, back.Transformation().NumberOfPoints());
  // Each point's stored triple comes back where the writer took it from: the WGS position first,
  // then the second triple, then the third.
  const struct {
    int point;
    int triple; // 0 WGS, 1 second, 2 third, -1 none
  } triples[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, -1}};
  for (const auto& c : triples) {
    morvath_CalibrationPoint a{}, b{};
    built.Transformation().GetNthPoint(c.point, &a);
    back.Transformation().GetNthPoint(c.point, &b);
    EXPECT_EQ(a.flags & ~CALPT_SELECTED, b.flags) << c.point;
    EXPECT_EQ(std::wstring(a.name), b.name);
    EXPECT_EQ(a.local.east, b.local.east);
    EXPECT_EQ(a.vResidual, b.vResidual);
    EXPECT_EQ(c.triple == 0 ? a.wgs84.lat : GEO_UNSET, b.wgs84.lat) << c.point;
    EXPECT_EQ(c.triple == 1 ? a.alternate.north : GEO_UNSET, b.alternate.north) << c.point;
    EXPECT_EQ(c.triple == 2 ? a.projected.north : GEO_UNSET, b.projected.north) << c.point;
  }

  ASSERT_EQ(2, back.NumberOfPatterns());
  for (std::uint16_t i = 0; i < 2; ++i) {
    CQJ3HolePattern &pa = *built.Pattern(i), &pb = *back.Pattern(i);
    EXPECT_EQ(pa.Name(), pb.Name());
    EXPECT_EQ(pa.Description(), pb.Description());
    EXPECT_EQ(pa.Layer(), pb.Layer());
    EXPECT_EQ(pa.Flags(), pb.Flags());
    EXPECT_EQ(pa.Id(), pb.Id());
    EXPECT_EQ(pa.CreationTime(), pb.CreationTime());
    EXPECT_EQ(static_cast<CDrillPattern&>(pa).Flags(), static_cast<CDrillPattern&>(pb).Flags());
    EXPECT_EQ(pa.HoleBurden(), pb.HoleBurden());
    EXPECT_EQ(pa.RowStartLabel(), pb.RowStartLabel());
    EXPECT_EQ(pa.Origin().Grid().east, pb.Origin().Grid().east);
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t h = 0; h < pa.size(); ++h) {
      EXPECT_EQ(pa[h].Name(), pb[h].Name());
      EXPECT_EQ(pa[h].EndPt().Grid().elev, pb[h].EndPt().Grid().elev);
      EXPECT_EQ(pa[h].Diameter(), pb[h].Diameter());
    }
  }

  ASSERT_EQ(1, back.NumberOfRegions());
  const CQJ3Region &ra = built.GetRegions()[0], &rb = back.GetRegions()[0];
  EXPECT_EQ(ra.name, rb.name);
  EXPECT_EQ(ra.layer, rb.layer);
  EXPECT_EQ(ra.flags, rb.flags);
  EXPECT_EQ(ra.state, rb.state);
  EXPECT_EQ(ra.colorIndex, rb.colorIndex);
  EXPECT_EQ(ra.creationTime, rb.creationTime);
  EXPECT_EQ(ra.id, rb.id);
  EXPECT_EQ(ra.vertices.size(), rb.vertices.size());
  ASSERT_EQ(2, back.NumberOfQuickCodes());
  const CQJ3QuickCode &qa = built.GetQuickCodes()[0], &qb = back.GetQuickCodes()[0];
  EXPECT_EQ(qa.code, qb.code);
  EXPECT_EQ(qa.featureText1, qb.featureText1);
  EXPECT_EQ(qa.featureText2, qb.featureText2);
  EXPECT_EQ(qa.featureTexts, qb.featureTexts);
  EXPECT_EQ(qa.value1, qb.value1);
  EXPECT_EQ(qa.value2, qb.value2);
  // The code tables keep their stored order and times.
  ASSERT_EQ(built.NumberOfStringTables(), back.NumberOfStringTables());
  for (std::uint16_t t = 0; t < built.NumberOfStringTables(); ++t) {
    const auto a = built.GetExtendedPointCodes(t), b = back.GetExtendedPointCodes(t);
    ASSERT_EQ(a.size(), b.size()) << t;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i], b[i]);
      EXPECT_EQ(built.StringTableTime(t, a[i]), back.StringTableTime(t, b[i]));
    }
  }
}

// tests/data/rich.qj3 holds the project of BuildProject (every record kind of points and
// linework, the control data, patterns and codes) as the writer laid it out when it was checked
// in; the file read and written again gives exactly its bytes.
// The coordinate system the header carries comes back on a read: the projection with its datum
// and use flag, the geoid file with its use flag; a project without them stays without.
TEST(QJ3FileRoundTripTest, TheProjectionAndGeoidReadBackAsWritten)
{
  project_test::UseSourceCatalogue();
  const struct {
    bool projection, useProjection, geoid, useGeoid;
  } cases[] = {{true, true, true, true}, {true, false, true, false}, {false, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.projection << c.useProjection << c.geoid << c.useGeoid);
    CQJ3File built;
    BuildProject(built);
    jp_Calvoro::CStdTransform& t = built.Transformation();
    if (c.projection) {
      ASSERT_EQ(t.SetProjection(CString(L"UTM31N"), CString(L"WGS84")), 1);
      t.SetUseProjection(c.useProjection ? 1 : 0);
    }
    if (c.geoid)
      t.SetGeoidFile(CString(L"quarry.gff"), c.useGeoid ? 1 : 0);
    const Bytes w1 = WriteBytes(built);
    CQJ3File back;
    ASSERT_EQ(1, back.ReadFromMemory(w1.data(), w1.size(), nullptr));
    jp_Calvoro::CStdTransform& b = back.Transformation();
    EXPECT_EQ(b.IsProjectionSet() != 0, c.projection);
    EXPECT_EQ(b.IsProjectionUsed() != 0, c.useProjection);
    if (c.projection) {
      CString projection, datum;
      b.GetProjectionName(projection, datum);
      EXPECT_EQ(projection, CString(L"UTM31N"));
      EXPECT_EQ(datum, CString(L"WGS84"));
    }
    EXPECT_EQ(b.GetGeoidFileName(), c.geoid ? CString(L"quarry.gff") : CString());
    EXPECT_EQ(b.IsGeoidUsed() != 0, c.useGeoid);
    // The built project's calibration was computed before the projection was set; read back, it is
    // computed with it, as the program's own projects are: from there on the file is stable.
    const Bytes w2 = WriteBytes(back);
    CQJ3File again;
    ASSERT_EQ(1, again.ReadFromMemory(w2.data(), w2.size(), nullptr));
    EXPECT_TRUE(WriteBytes(again) == w2) << "written again, the file differs";
    if (!c.useProjection) {
      EXPECT_TRUE(w2 == w1) << "without a projection in use the first file comes back byte for byte";
    }
  }
}

TEST(QJ3FileRoundTripTest, TheCheckedInRichProjectIsWrittenAgainByteForByte)
{
  ExpectRewritesCheckedInFile("rich.qj3");
}

TEST(QJ3FileRoundTripTest, AnIndependentWalkerFindsEveryChainAsTheHeaderDescribes)
{
  CQJ3File built;
  BuildProject(built);
  const Bytes good = WriteBytes(built);
  CQJ3File empty;
  std::vector<std::string> paths;
  auto save = [&](const Bytes& bytes) {
    const std::wstring wpath = TempPath(("walk" + std::to_string(paths.size()) + ".qj3").c_str());
    paths.emplace_back(wpath.begin(), wpath.end());
    std::ofstream out(paths.back(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  save(good);
  save(WriteBytes(empty));

  // The walker is no rubber stamp: each fault below must be reported. The points (block 1) span
  // two chunks, so the second chunk's links, and the first's fill, can be broken.
  const std::uint32_t first = BlockOffset(good, 1);
  const std::uint32_t second = U32(good, first + 10);
  ASSERT_NE(0xFFFFFFFEu, second);
  const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> faults = {
      {"header count one short", [](Bytes& b) { PutU32(b, 494, U32(b, 494) - 1); }},
      {"previous link broken", [&](Bytes& b) { PutU32(b, second + 14, 0xFFFFFFFEu); }},
      {"capacity changed", [&](Bytes& b) { PutU16(b, second + 4, 512); }},
      {"first chunk not full", [&](Bytes& b) { PutU16(b, first + 6, 1000); }},
      {"record size changed", [&](Bytes& b) { PutU16(b, second + 8, 24); }},
      {"chain loops", [&](Bytes& b) { PutU32(b, second + 10, first); }},
      {"directory count", [](Bytes& b) { PutU16(b, 192, 31); }},
      {"bytes after the last chunk", [](Bytes& b) { b.push_back(0); }},
  };
  for (const auto& fault : faults) {
    Bytes bad = good;
    fault.second(bad);
    save(bad);
  }

  const ChainCheckResult result = RunChainCheck(paths);
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(1, result.status);
  ASSERT_EQ(paths.size(), result.findings.size()) << "a file went unreported";
  EXPECT_TRUE(result.findings.at(paths[0]).empty()) << result.findings.at(paths[0]).front();
  EXPECT_TRUE(result.findings.at(paths[1]).empty()) << result.findings.at(paths[1]).front();
  for (std::size_t i = 0; i < faults.size(); ++i)
    EXPECT_FALSE(result.findings.at(paths[i + 2]).empty()) << faults[i].first;
  for (const std::string& path : paths)
    std::filesystem::remove(path);
}

TEST(QJ3FileRoundTripTest, WriteReplacesTheFileAndQuickReadersAgree)
{
  CQJ3File built;
  BuildProject(built);
  const std::wstring path = TempPath("quick.qj3");
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(1, built.Write(path.c_str(), &error));
  EXPECT_EQ(CString(path.c_str()), built.FilePath());
  EXPECT_EQ(0, built.IsModified());

  CQJ3File back;
  ASSERT_EQ(1, back.Read(path.c_str(), &error, nullptr));
  EXPECT_EQ("", CompareModels(built, back));
  wchar_t name[33];
  ASSERT_EQ(1, qjfile_GetInternalName(path.c_str(), name));
  EXPECT_EQ(std::wstring(L"Northfield cut"), name);
  std::vector<qjfile_LayerInfo> layers;
  ASSERT_EQ(1, qjfile_GetLayerInfo(path.c_str(), layers));
  ASSERT_EQ(built.NumberOfLayers(), layers.size());
  for (std::uint16_t l = 0; l < built.NumberOfLayers(); ++l) {
    EXPECT_EQ(std::wstring(built.LayerName(l)), layers[l].name);
    EXPECT_EQ(built.GetColorPalette()[built.LayerColorIdx(l)], layers[l].color);
    EXPECT_EQ(built.LayerAvoidanceProximity(l), layers[l].avoidanceProximity);
  }

  CString projection, second, geoid;
  CRedUruvoformation control;
  std::vector<CSorvikTransmitterParams> stations;
  ASSERT_EQ(1, qjfile_GetControlInfo(path.c_str(), projection, second, geoid, nullptr, nullptr));
  EXPECT_TRUE(projection.IsEmpty() && geoid.IsEmpty());
  ASSERT_EQ(1, qjfile_GetControlInfo(path.c_str(), projection, second, geoid, &control, &stations));
  ASSERT_EQ(built.Transformation().NumberOfPoints(), control.NumberOfPoints());
  EXPECT_EQ(0.9996, control.DefaultGridGroundScaleFactor());
  for (int i = 0; i < control.NumberOfPoints(); ++i) {
    morvath_CalibrationPoint a{}, b{};
    back.Transformation().GetNthPoint(i, &a);
    control.GetNthPoint(i, &b);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.alternate.north, b.alternate.north);
    EXPECT_EQ(a.wgs84.lat, b.wgs84.lat);
  }
  ASSERT_EQ(1u, stations.size());
  EXPECT_EQ(CString(L"Tower west"), stations[0].m_name);

  // A write into a folder that does not exist fails with error 2 and keeps the project.
  const std::wstring missing = TempPath("no_such_folder/x.qj3");
  error = qjfile_NoError;
  EXPECT_EQ(0, built.Write(missing.c_str(), &error));
  EXPECT_EQ(qjfile_CreateError, error);
  EXPECT_EQ(CString(path.c_str()), built.FilePath());
  std::filesystem::remove(std::filesystem::path(path));
}

TEST(QJ3FileReadTest, FilesThatDoNotOpenOrAreOfAnotherKindLeaveTheProjectUntouched)
{
  CQJ3File built;
  BuildProject(built);
  // A point file has the same container under another signature.
  CPointFile points;
  const std::wstring pt3 = TempPath("other.pt3");
  ASSERT_EQ(1, points.Write(pt3.c_str(), nullptr));
  const std::wstring missing = TempPath("missing.qj3");
  for (const std::wstring& path : {pt3, missing}) {
    qjfile_Error error = qjfile_NoError;
    EXPECT_EQ(0, built.Read(path.c_str(), &error, nullptr));
    EXPECT_EQ(qjfile_ReadError, error);
    EXPECT_EQ(3, built.NumberOfLayers());
    wchar_t name[33];
    EXPECT_EQ(0, qjfile_GetInternalName(path.c_str(), name));
    std::vector<qjfile_LayerInfo> layers;
    EXPECT_EQ(0, qjfile_GetLayerInfo(path.c_str(), layers));
    CString projection, second, geoid;
    EXPECT_EQ(0, qjfile_GetControlInfo(path.c_str(), projection, second, geoid, nullptr, nullptr));
  }
  std::filesystem::remove(std::filesystem::path(pt3));
}

namespace {

class CancellingProgress : public IProgressStatus {
public:
  explicit CancellingProgress(int cancelAt) : cancelAt_(cancelAt) {}
  void SetProgressRange(unsigned, unsigned) override {}
  void SetProgress(unsigned) override {}
  void SetStep(unsigned) override {}
  void StepIt() override { ++steps_; }
  bool IsOperationCancelled() const override { return ++asked_ >= cancelAt_; }
  int Asked() const { return asked_; }
  int Steps() const { return steps_; }

private:
  int cancelAt_;
  mutable int asked_ = 0;
  int steps_ = 0;
};

} // namespace

TEST(QJ3FileReadTest, CancellingLeavesTheProjectResetWithError5)
{
  CQJ3File built;
  BuildProject(built);
  const std::wstring path = TempPath("cancel.qj3");
  ASSERT_EQ(1, built.Write(path.c_str(), nullptr));
  // A read that is never cancelled asks before every block; a cancel at any of those asks ends
  // the read with error 5 and an empty project that keeps the new file's name.
  CancellingProgress never(1 << 30);
  CQJ3File whole;
  ASSERT_EQ(1, whole.Read(path.c_str(), nullptr, &never));
  ASSERT_GT(never.Asked(), 20);
  EXPECT_GT(never.Steps(), 20);
  for (int at = 1; at <= never.Asked(); ++at) {
    CQJ3File back;
    BuildProject(back);
    back.SetName(L"before");
    CancellingProgress progress(at);
    qjfile_Error error = qjfile_NoError;
    EXPECT_EQ(0, back.Read(path.c_str(), &error, &progress)) << at;
    EXPECT_EQ(at, progress.Asked()) << "the read went on after the cancel";
    EXPECT_EQ(qjfile_Cancelled, error) << at;
    EXPECT_EQ(0, back.NumberOfLayers()) << at;
    EXPECT_EQ(0, back.Transformation().NumberOfPoints()) << at;
    EXPECT_EQ(built.Name(), back.Name()) << at;
  }
  std::filesystem::remove(std::filesystem::path(path));
}

// A file holds a comment only when it has one; reading one without into a project that held a
// comment leaves none, as the file has none (undo reads its snapshots into the same project).
TEST(QJ3FileReadTest, AFileWithoutACommentLeavesNoneOfTheOneReadBefore)
{
  CQJ3File plain, commented;
  commented.SetComment(L"Check the culvert levels before trimming.");
  const Bytes without = WriteBytes(plain), with = WriteBytes(commented);
  CQJ3File f;
  ASSERT_EQ(1, f.ReadFromMemory(with.data(), with.size(), nullptr));
  ASSERT_EQ(commented.GetComment(), f.GetComment());
  ASSERT_EQ(1, f.ReadFromMemory(without.data(), without.size(), nullptr));
  EXPECT_EQ(CString(), f.GetComment());
}

// Drill patterns are made current by id. A file whose two patterns carry one id (as a merge
// that kept the ids of another project's patterns leaves it) let no one choose the first: making
// it current chose the second. A pattern read under an id taken before it gets a fresh one, the
// first keeping its id and the current pattern it names.
TEST(QJ3FileReadTest, APatternUnderAnIdTakenBeforeItGetsAFreshOne)
{
  constexpr std::uint64_t kTimes[] = {0x0000018C2F3E4D5Bull, 0x0000018C2F3E4D6Cull};
  constexpr std::uint16_t kIds[] = {0x1A2B, 0x3C4D};
  CQJ3File f;
  for (int i = 0; i < 2; ++i) {
    CDrillPattern pattern;
    pattern.SetName(i == 0 ? L"First" : L"Second");
    ASSERT_EQ(f.AddPattern(&pattern, qjfile_None16, qjfile_Visible, kTimes[i], kIds[i]), 1);
  }
  f.SetCurrentPatternIndex(0);
  Bytes bytes = WriteBytes(f);
  // The second pattern's record: its time, then its id, which becomes the first one's.
  std::uint8_t fields[10];
  designfile::PutU64(fields, kTimes[1]);
  designfile::PutU16(fields + 8, kIds[1]);
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(fields), std::end(fields));
  ASSERT_NE(at, bytes.end());
  PutU16(bytes, static_cast<std::size_t>(at - bytes.begin()) + 8, kIds[0]);

  CQJ3File back;
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(back.ReadFromMemory(bytes.data(), bytes.size(), &error), 1) << error;
  ASSERT_EQ(back.NumberOfPatterns(), 2);
  EXPECT_EQ(back.Pattern(0)->Id(), kIds[0]);
  EXPECT_NE(back.Pattern(1)->Id(), kIds[0]);
  EXPECT_NE(back.Pattern(1)->Id(), 0);
  EXPECT_NE(back.Pattern(1)->Id(), qjfile_None16);
  EXPECT_EQ(back.CurrentPatternIndex(), 0) << "the file's current pattern";
  for (std::uint16_t chosen : {std::uint16_t{1}, std::uint16_t{0}}) {
    back.SetCurrentPatternIndex(chosen);
    EXPECT_EQ(back.CurrentPatternIndex(), chosen);
    ASSERT_NE(back.CurrentPattern(), nullptr);
    EXPECT_EQ(back.CurrentPattern()->Name(), chosen == 0 ? CString(L"First") : CString(L"Second"));
  }
}

TEST(QJ3FileReadTest, DamagedFilesAreRefusedOrReadWithoutFault)
{
  CQJ3File built;
  BuildProject(built);
  const Bytes good = WriteBytes(built);
  // Every chunk start of every block.
  std::vector<std::size_t> chunkStarts;
  for (std::size_t i = 0; i < 30; ++i) {
    const std::uint16_t type = U16(good, 194 + 10 * i);
    if (!type)
      continue;
    for (std::int64_t at = U32(good, 194 + 10 * i + 6); at != -2; at = static_cast<std::int32_t>(U32(good, at + 10)))
      chunkStarts.push_back(static_cast<std::size_t>(at));
  }
  ASSERT_GT(chunkStarts.size(), 20u);
  // Cut at a chunk boundary: the chunks behind it are missing.
  for (std::size_t cut : chunkStarts) {
    Bytes file(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    CQJ3File f;
    qjfile_Error error = qjfile_NoError;
    EXPECT_EQ(0, f.ReadFromMemory(file.data(), file.size(), &error)) << cut;
    EXPECT_EQ(qjfile_ReadError, error) << cut;
  }
  // A chunk of another type, or a count that does not fit in the file.
  for (std::size_t at : chunkStarts) {
    for (int kind = 0; kind < 3; ++kind) {
      Bytes file = good;
      if (kind == 0)
        PutU16(file, at, static_cast<std::uint16_t>(U16(file, at) == 22 ? 23 : 22));
      else if (kind == 1)
        PutU16(file, at + 6, 0xFFFF);
      else
        PutU32(file, at + 10, 1); // next chunk inside the header
      CQJ3File f;
      qjfile_Error error = qjfile_NoError;
      EXPECT_EQ(0, f.ReadFromMemory(file.data(), file.size(), &error)) << at << " kind " << kind;
      EXPECT_EQ(qjfile_ReadError, error);
    }
  }
  // Header counts far beyond the file.
  for (std::uint16_t type : {1, 2, 5, 6, 10, 11, 13, 31}) {
    Bytes file = good;
    static const std::size_t kAt[] = {0, 494, 498, 502, 506, 510, 518, 522, 526, 530, 534, 514, 538, 542};
    PutU32(file, type == 31 ? 1664 : kAt[type], 0x7FFFFFFF);
    CQJ3File f;
    qjfile_Error error = qjfile_NoError;
    EXPECT_EQ(0, f.ReadFromMemory(file.data(), file.size(), &error)) << type;
    EXPECT_EQ(qjfile_ReadError, error);
  }
}

TEST(QJ3FileReadTest, FlippedReferencesLoseOnlyTheirData)
{
  CQJ3File built;
  const std::uint16_t layer = built.CreateNewLayer(L"L", 1, L"1", L"");
  AddGridPoint(built, layer, 100.0, 200.0, 3.0, L"A", L"desc");
  AddGridPoint(built, layer, 110.0, 210.0, 4.0, L"B", L"");
  const Bytes good = WriteBytes(built);
  const std::uint32_t points = BlockOffset(good, 1) + 18;
  const struct {
    std::size_t offset;
    std::uint16_t value;
  } flips[] = {
      {0, 9}, {2, 0x7000}, {4, 0x3FF}, {8, 0x7000}, {10, 0x3FF}, {12, 0x4000}, // coordinate, attribute, layer
  };
  for (const auto& flip : flips) {
    Bytes file = good;
    PutU16(file, points + flip.offset, flip.value);
    CQJ3File f;
    ASSERT_EQ(1, f.ReadFromMemory(file.data(), file.size(), nullptr)) << flip.offset;
    EXPECT_EQ("", CheckInvariants(f));
    if (flip.offset == 12) {
      EXPECT_EQ(1u, f.NumberOfPoints(0, 1)); // a point of no layer is skipped
      continue;
    }
    ASSERT_EQ(2u, f.NumberOfPoints(0, 1));
    EXPECT_EQ(std::wstring(L"B"), f.PointName(0, 1)); // the other point is whole
    EXPECT_EQ(110.0, f.PointNEZ(0, 1).north);
  }
}

// The writer never stores the selected bit, but a file of another program or an older one may
// carry it on points, labels and polylines. A project opens with nothing selected: an object read
// as marked but listed in no selection showed selected while a cut left it and no pick or select
// all could take it.
TEST(QJ3FileReadTest, ObjectsStoredSelectedOpenUnselected)
{
  CQJ3File built;
  const std::uint16_t layer = built.CreateNewLayer(L"L", 1, L"1", L"");
  AddGridPoint(built, layer, 100.0, 200.0, 3.0, L"A", L"desc");
  built.AddLabel(L"Kerb", layer, geo_nee{5, 5, 0}, 1, 0, 0, 0);
  AddPolyline(built, layer, {{0, 0, 0, 0}, {0, 5, 0, 0}});
  Bytes file = WriteBytes(built);
  const std::uint32_t point = BlockOffset(file, 1) + 18, label = BlockOffset(file, 21) + 18,
                      pline = BlockOffset(file, 12) + 18;
  PutU32(file, point + 14, U32(file, point + 14) | qjfile_PtSelected);
  PutU16(file, label + 14, U16(file, label + 14) | qjfile_LbSelected);
  PutU16(file, pline + 22, U16(file, pline + 22) | qjfile_PLSelected);

  CQJ3File f;
  ASSERT_EQ(1, f.ReadFromMemory(file.data(), file.size(), nullptr));
  ASSERT_EQ(1u, f.NumberOfPoints(layer, 1));
  ASSERT_EQ(1, f.NumberOfLabels(layer));
  ASSERT_EQ(1, f.NumberOfPLines(layer, 1));
  EXPECT_FALSE(f.PointFlags(layer, 0) & qjfile_PtSelected);
  EXPECT_FALSE(f.LabelFlags(layer, 0) & qjfile_LbSelected);
  EXPECT_FALSE(f.PLineFlags(layer, 0) & qjfile_PLSelected);

  // Select all takes each of them, and a delete of the selection then leaves none behind.
  f.SelectAllVisible(nullptr);
  EXPECT_EQ(1u, f.TotalNumberSelectedPoints());
  EXPECT_EQ(1u, f.TotalNumberSelectedLabels());
  EXPECT_EQ(1u, f.TotalNumberSelectedPLines());
  f.DeleteSelectedPoints(qjfile_MainSelection);
  f.PurgeDeletedPoints(nullptr);
  f.DeleteSelectedLabels();
  f.PurgeDeletedLabels();
  f.DeleteSelectedPLines();
  f.PurgeDeletedPLines();
  EXPECT_EQ(0u, f.NumberOfPoints(layer, 1));
  EXPECT_EQ(0, f.NumberOfLabels(layer));
  EXPECT_EQ(0, f.NumberOfPLines(layer, 1));
}

namespace {

// Stops a read at its first ask once the project holds layers (the ask before the block after the
// layer records), noting how many it held then: nothing has walked the layers yet.
class LayerCountingProgress : public IProgressStatus {
public:
  explicit LayerCountingProgress(const CQJ3File& project) : project_(project) {}
  void SetProgressRange(unsigned, unsigned) override {}
  void SetProgress(unsigned) override {}
  void SetStep(unsigned) override {}
  void StepIt() override {}
  bool IsOperationCancelled() const override
  {
    layers_ = project_.NumberOfLayers();
    return layers_ != 0;
  }
  std::uint16_t Layers() const { return layers_; }

private:
  const CQJ3File& project_;
  mutable std::uint16_t layers_ = 0;
};

} // namespace

// Layers are numbered in 16 bits and 0xFFFE names all layers: a file of more layer records keeps
// the first 0xFFFE, as a layer keeps its first 65535 polylines, and a record on a layer left out
// is skipped as one on any layer the file lacks. The layer count wrapped (65537 layers counted
// one) and every walk over the layers by a 16-bit number never ended, the one at the end of the
// read among them: the count is checked first on a read stopped before anything walks them.
TEST(QJ3FileReadTest, LayerRecordsBeyondA16BitLayerNumberAreLeftOut)
{
  CQJ3File built;
  const std::uint16_t layer = built.CreateNewLayer(L"First", 1, L"1", L"");
  AddGridPoint(built, layer, 100.0, 200.0, 3.0, L"A", L"");
  AddGridPoint(built, layer, 110.0, 210.0, 4.0, L"B", L"");
  Bytes file = WithLayerRecords(WriteBytes(built), 0x10001);
  ASSERT_LT(file.size(), 100000u);
  const std::uint32_t points = BlockOffset(file, 1) + 18;
  PutU16(file, points + 12, qjfile_AllLayers - 1);  // the last layer kept
  PutU16(file, points + 26 + 12, qjfile_AllLayers); // the first layer left out
  project_test::TempFolder dir;
  {
    std::ofstream out(dir.Native("layers.qj3"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  {
    CQJ3File f;
    LayerCountingProgress progress(f);
    qjfile_Error error = qjfile_NoError;
    EXPECT_EQ(0, f.Read(dir.File("layers.qj3").GetString(), &error, &progress));
    EXPECT_EQ(qjfile_Cancelled, error);
    ASSERT_EQ(qjfile_AllLayers, progress.Layers()) << "layers held after the layer records";
  }
  CQJ3File f;
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(1, f.ReadFromMemory(file.data(), file.size(), &error)) << error;
  ASSERT_EQ(qjfile_AllLayers, f.NumberOfLayers());
  EXPECT_STREQ(L"First", f.LayerName(0));
  EXPECT_STREQ(L"", f.LayerName(qjfile_AllLayers - 1));
  EXPECT_EQ(1u, f.NumberOfPoints(qjfile_AllLayers, 1));
  ASSERT_EQ(1u, f.NumberOfPoints(qjfile_AllLayers - 1, 1));
  EXPECT_EQ(std::wstring(L"A"), f.PointName(qjfile_AllLayers - 1, 0));
  EXPECT_EQ(qjfile_None16, f.CreateNewLayer(L"One more", 1, L"1", L""));
  EXPECT_EQ(qjfile_AllLayers, f.NumberOfLayers());
}

namespace {

struct LayerPoints {
  CQJ3File* file;
  std::uint16_t layer;
};

int LayerPointPosition(std::uint32_t index, geo_nee& out, void* data)
{
  const auto* at = static_cast<const LayerPoints*>(data);
  if (index >= at->file->NumberOfPoints(at->layer, 1))
    return 0;
  out = at->file->PointNEZ(at->layer, index);
  return 1;
}

} // namespace

// A read project files each layer's point index on its first use; the tree must be the one that
// filing all the read points at once gives, hold points added afterwards besides the read ones,
// and be filed once when several threads search at the same time.
TEST(QJ3FileReadTest, ThePointIndexFiledOnFirstUseIsTheOneFilingAtOnceGives)
{
  CQJ3File built;
  const std::uint16_t layers[] = {built.CreateNewLayer(L"A", 1, L"1", L""), built.CreateNewLayer(L"B", 2, L"1", L"")};
  std::uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFF; };
  for (int i = 0; i < 6000; ++i)
    built.AddNEZ(geo_nee{6400000.0 + next() * 0.01, 512000.0 + next() * 0.01, 100.0 + next() * 1e-4},
                 layers[i % 2], qjfile_PtGrid, 1700000000000ull, 0);
  const Bytes file = WriteBytes(built);

  CQJ3File back;
  ASSERT_EQ(1, back.ReadFromMemory(file.data(), file.size(), nullptr));
  const geo_nee windows[][2] = {{{6400000.0, 512000.0, 0}, {6400700.0, 512700.0, 0}},
                                {{6400123.4, 512300.0, 0}, {6400180.0, 512333.3, 0}},
                                {{6399000.0, 511000.0, 0}, {6401000.0, 513000.0, 0}}};
  const geo_nee probes[] = {{6400250.0, 512250.0, 0}, {6400001.0, 512650.0, 0}, {6400655.0, 512003.0, 0}};
  for (std::uint16_t l : layers) {
    LayerPoints data{&back, l};
    CGeoQuadTree atOnce(64, LayerPointPosition, &data, nullptr);
    ASSERT_EQ(1, atOnce.AddPoints(0, back.NumberOfPoints(l, 1)));
    CGeoQuadTree* filed = back.PointIndex(l);
    ASSERT_NE(nullptr, filed);
    for (const auto& w : windows) {
      qelv_lib::tlVector<std::uint32_t> expected, found;
      atOnce.FindAll(w[0], w[1], nullptr, nullptr, expected);
      filed->FindAll(w[0], w[1], nullptr, nullptr, found);
      ASSERT_EQ(expected.size(), found.size()) << l;
      for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(expected[k], found[k]) << l << " entry " << k;
    }
    for (const geo_nee& p : probes)
      EXPECT_EQ(atOnce.FindClosest(p, 50.0, nullptr, nullptr, 0), back.FindClosestPoint(l, p, 50.0, nullptr, nullptr, 0));
  }

  // A point added to a read layer before any search joins the read points in its index.
  CQJ3File added;
  ASSERT_EQ(1, added.ReadFromMemory(file.data(), file.size(), nullptr));
  ASSERT_EQ(1, added.AddNEZ(geo_nee{6400900.0, 512900.0, 90.0}, layers[0], qjfile_PtGrid, 1700000000000ull, 0));
  EXPECT_EQ("", CheckInvariants(added));
  EXPECT_EQ(3000u, added.FindClosestPoint(layers[0], geo_nee{6400900.0, 512900.0, 0}, 1.0, nullptr, nullptr, 0));

  // Threads searching a freshly read project at once all see the whole index.
  CQJ3File shared;
  ASSERT_EQ(1, shared.ReadFromMemory(file.data(), file.size(), nullptr));
  std::vector<std::uint32_t> results(8, CGeoQuadTree::kNone);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&, t] {
      results[t] = shared.FindClosestPoint(layers[t % 2], probes[0], 50.0, nullptr, nullptr, 0);
    });
  for (std::thread& t : threads)
    t.join();
  for (std::size_t t = 0; t < results.size(); ++t)
    EXPECT_EQ(back.FindClosestPoint(layers[t % 2], probes[0], 50.0, nullptr, nullptr, 0), results[t]) << t;
  EXPECT_EQ("", CheckInvariants(shared));
}

// The sorted point list lists every visible, undeleted point layer by layer. A file whose point
// records come layer by layer is listed while it is read; one whose records mix the layers is
// listed the same once all are in.
TEST(QJ3FileReadTest, PointsOfMixedLayersAreListedLayerByLayer)
{
  CQJ3File built;
  const std::uint16_t a = built.CreateNewLayer(L"A", 1, L"1", L""), b = built.CreateNewLayer(L"B", 2, L"1", L"");
  for (const wchar_t* name : {L"A0", L"A1"})
    AddGridPoint(built, a, 100.0, 200.0, 3.0, name, L"");
  for (const wchar_t* name : {L"B0", L"B1"})
    AddGridPoint(built, b, 110.0, 210.0, 4.0, name, L"");
  const Bytes good = WriteBytes(built);
  const std::uint32_t records = BlockOffset(good, 1) + 18;
  auto listed = [](CQJ3File& f) {
    std::wstring names;
    for (int i = 0; i < f.SortedList()->GetSize(); ++i)
      names += std::wstring(f.SortedList()->Name(i).GetString()) + L" ";
    return names;
  };
  struct Case {
    const char* what;
    std::vector<int> order; // the stored records, by their place in the written file
    int deleted;            // the stored record marked deleted, or -1
    const wchar_t* expected;
  } cases[] = {
      {"as written", {0, 1, 2, 3}, -1, L"A0 A1 B0 B1 "},
      {"a deleted point", {0, 1, 2, 3}, 2, L"A0 A1 B1 "},
      {"B first", {2, 0, 3, 1}, -1, L"A0 A1 B0 B1 "},
      {"mixed, one deleted", {0, 2, 1, 3}, 1, L"A0 B0 B1 "},
  };
  for (const Case& c : cases) {
    Bytes file = good;
    for (std::size_t k = 0; k < c.order.size(); ++k)
      std::memcpy(&file[records + 26 * k], &good[records + 26 * std::size_t(c.order[k])], 26);
    if (c.deleted >= 0)
      for (std::size_t k = 0; k < c.order.size(); ++k)
        if (c.order[k] == c.deleted)
          PutU32(file, records + 26 * k + 14, U32(file, records + 26 * k + 14) | qjfile_PtDeleted);
    CQJ3File f;
    ASSERT_EQ(1, f.ReadFromMemory(file.data(), file.size(), nullptr)) << c.what;
    EXPECT_EQ(std::wstring(c.expected), listed(f)) << c.what;
    EXPECT_EQ("", CheckInvariants(f)) << c.what;
  }
}
