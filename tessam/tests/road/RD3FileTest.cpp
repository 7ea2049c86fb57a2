// The RD3 road file: the layout written (checked by a decoder of its own), byte-identical round
// trips, every older record form, the version rules, and damaged files refused without a fault.
#include "tessam/road/GeoRoad.h"

#include "tessam/road/GeoRoadIterator.h"

#include "tessam/tests/FileTestSupport.h"
#include "RoadSurfaceSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace roadtest;

namespace {
namespace fs = std::filesystem;
using filetest::Bytes;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;

// Little-endian field writer and reader of the test's own.
struct Out {
  Bytes b;
  Out& u16(std::uint16_t v)
  {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
    return *this;
  }
  Out& u32(std::uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
      b.push_back(std::uint8_t(v >> (8 * i)));
    return *this;
  }
  Out& f64(double v)
  {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
      b.push_back(std::uint8_t(bits >> (8 * i)));
    return *this;
  }
  Out& text(const std::u16string& s, std::size_t chars)
  {
    for (std::size_t i = 0; i < chars; ++i)
      u16(i < s.size() ? s[i] : 0);
    return *this;
  }
};

std::uint16_t u16At(const Bytes& b, std::size_t at)
{
  return std::uint16_t(b.at(at) | (b.at(at + 1) << 8));
}
std::uint32_t u32At(const Bytes& b, std::size_t at)
{
  return std::uint32_t(u16At(b, at)) | (std::uint32_t(u16At(b, at + 2)) << 16);
}
double f64At(const Bytes& b, std::size_t at)
{
  const std::uint64_t bits = std::uint64_t(u32At(b, at)) | (std::uint64_t(u32At(b, at + 4)) << 32);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
std::u16string textAt(const Bytes& b, std::size_t at, std::size_t chars)
{
  std::u16string s;
  for (std::size_t i = 0; i < chars && u16At(b, at + 2 * i); ++i)
    s.push_back(u16At(b, at + 2 * i));
  return s;
}

// An RD3 image put together record by record, for the older forms this library never writes.
class Image {
public:
  Image(std::uint32_t major, std::uint32_t minor, std::u16string name = u"Old", std::u16string description = u"")
  {
    Out h;
    for (char c : std::string("Halvex RD3"))
      h.b.push_back(std::uint8_t(c));
    h.b.resize(16, 0);
    h.u32(major).u32(minor).u32(0).u16(33).text(name, 33).u16(20);
    h.b.resize(218, 0);
    h.text(description, 65);
    m_bytes = h.b;
  }
  void Block(std::uint16_t type)
  {
    Close();
    const std::size_t entry = 98 + 6 * m_entries++;
    put16(entry, type);
    put32(entry + 2, static_cast<std::uint32_t>(m_bytes.size()));
  }
  // A record of `body` bytes (as its stated size unless given) and `trailing` bytes after it.
  void Record(std::uint16_t type, const Bytes& body, const Bytes& trailing = {}, std::int64_t statedSize = -1)
  {
    const std::size_t at = m_bytes.size();
    Out r;
    r.u16(type).u32(18).u32(statedSize < 0 ? static_cast<std::uint32_t>(body.size()) : std::uint32_t(statedSize));
    r.u32(static_cast<std::uint32_t>(at + 18 + body.size() + trailing.size()));
    r.u32(m_last == SIZE_MAX ? kEnd : static_cast<std::uint32_t>(m_last));
    m_bytes.insert(m_bytes.end(), r.b.begin(), r.b.end());
    m_bytes.insert(m_bytes.end(), body.begin(), body.end());
    m_bytes.insert(m_bytes.end(), trailing.begin(), trailing.end());
    m_last = at;
  }
  Bytes Finish()
  {
    Close();
    return m_bytes;
  }

private:
  void Close()
  {
    if (m_last != SIZE_MAX)
      put32(m_last + 10, kEnd);
    m_last = SIZE_MAX;
  }
  void put16(std::size_t at, std::uint16_t v)
  {
    m_bytes[at] = std::uint8_t(v);
    m_bytes[at + 1] = std::uint8_t(v >> 8);
  }
  void put32(std::size_t at, std::uint32_t v)
  {
    put16(at, std::uint16_t(v));
    put16(at + 2, std::uint16_t(v >> 16));
  }
  Bytes m_bytes;
  int m_entries = 0;
  std::size_t m_last = SIZE_MAX;
};

Bytes startRecord(double north, double east, double azimuth, double station)
{
  return Out().f64(north).f64(east).f64(GEO_UNSET).f64(azimuth).f64(station).f64(20.0).b;
}

Bytes templateElement(const std::u16string& name, std::uint16_t type, double p0, double p1, double p2 = 0)
{
  return Out().text(name, 33).u16(type).u16(3).f64(p0).f64(p1).f64(p2).f64(0).b;
}

Bytes application(const std::u16string& name, double station, std::int32_t side)
{
  return Out().text(name, 33).f64(station).u32(static_cast<std::uint32_t>(side)).b;
}

// One decoded record: its header fields and its own bytes.
struct Decoded {
  std::uint16_t type;
  std::uint32_t headerSize, size, next, previous;
  std::size_t at;
};

// The records of each directory entry, followed through their chain.
std::vector<std::pair<std::uint16_t, std::vector<Decoded>>> decodeBlocks(const Bytes& b)
{
  std::vector<std::pair<std::uint16_t, std::vector<Decoded>>> blocks;
  for (int i = 0; i < u16At(b, 96); ++i) {
    const std::uint16_t type = u16At(b, 98 + 6 * i);
    std::uint32_t offset = u32At(b, 98 + 6 * i + 2);
    if (type == 0)
      continue;
    std::vector<Decoded> records;
    while (offset != kEnd && records.size() < 10000) {
      records.push_back(Decoded{u16At(b, offset), u32At(b, offset + 2), u32At(b, offset + 6), u32At(b, offset + 10),
                                u32At(b, offset + 14), offset + 18u});
      offset = records.back().next;
    }
    blocks.emplace_back(type, records);
  }
  return blocks;
}

// A road with every kind of element, profile element, template element and application.
void fullRoad(CGeoRoad& road)
{
  road.SetName(CString(L"Main street"));
  road.SetDescription(CString(L"Every element kind"));
  RoadBuilder(road, 5000, 3000, 0.7, 100.0)
      .Line(80)
      .Entry(250, 50, geodef_TurnRight)
      .Arc(250, 70, geodef_TurnRight)
      .Exit(250, 50, geodef_TurnRight)
      .Entry(300, 40, geodef_TurnLeft, 600)
      .Line(60);
  road.AddVertical(georoad_VertPoint, 100, 50, 0, nullptr);
  road.AddVertical(georoad_VertSymParabola, 180, 53, 40, nullptr);
  road.AddVertical(georoad_VertCircular, 260, 51, 30, nullptr);
  road.AddVertical(georoad_VertPoint, 450, 55, 0, nullptr);
  CGeoTemplate a = FormationTemplate(L"Lane");
  const double curb[3] = {3.0, 0.15, 0.2};
  a.AddElement(geotemp_Curb, curb);
  a.SetElementFeatureName(a.NumberElements() - 1, CString(L"Kerb"));
  CGeoTemplate b = FormationTemplate(L"Wide lane with a long name of forty chars", 5.0);
  const double step[2] = {0.5, -0.3};
  b.InsertElement(geotemp_HVDist, step);
  road.AddTemplate(&a);
  road.AddTemplate(&b);
  road.AddTemplateApplication(a.Name(), 100, geodef_BothSides);
  road.AddTemplateApplication(b.Name(), 250, geodef_LeftSide);
  road.AddTemplateApplication(a.Name(), 300, geodef_RightSide);
  road.AddTemplateApplication(a.Name(), 450, geodef_BothSides);
}

class RD3File : public filetest::ScratchFolderTest {
protected:
  void TearDown() override
  {
    // VELMORA_FUZZ_SEEDS names a folder that collects the road files the tests wrote, to seed the
    // reader's fuzz target.
    if (const char* seeds = std::getenv("VELMORA_FUZZ_SEEDS")) {
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(dir_, ignored))
        if (entry.is_regular_file())
          fs::copy_file(entry.path(), fs::path(seeds) / (dir_.filename().string() + "-" + entry.path().filename().string()),
                        fs::copy_options::overwrite_existing, ignored);
    }
    ScratchFolderTest::TearDown();
  }
  int readBytes(CGeoRoad& road, const Bytes& bytes, georoad_Error* error = nullptr)
  {
    Save(dir_ / "in.rd3", bytes);
    return road.Read(Path("in.rd3").c_str(), error);
  }
};
} // namespace

TEST_F(RD3File, AnEmptyRoadIsAHeaderOf348Bytes)
{
  CGeoRoad road;
  road.SetName(CString(L"Empty"));
  road.SetDescription(CString(L"Nothing yet"));
  georoad_Error error = georoad_Error(0);
  ASSERT_EQ(road.Write(Path("empty.rd3").c_str(), &error), 1);
  const Bytes b = Load(dir_ / "empty.rd3");
  ASSERT_EQ(b.size(), 348u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 10), "Halvex RD3");
  EXPECT_EQ(b[10], 0);
  EXPECT_EQ(u32At(b, 16), 3u);
  EXPECT_EQ(u32At(b, 20), 2u);
  EXPECT_EQ(u16At(b, 28), 33u);
  EXPECT_EQ(textAt(b, 30, 33), u"Empty");
  EXPECT_EQ(u16At(b, 96), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(u16At(b, 98 + 6 * i), 0u);
    EXPECT_EQ(u32At(b, 100 + 6 * i), 0u);
  }
  EXPECT_EQ(textAt(b, 218, 65), u"Nothing yet");

  CGeoRoad back;
  ASSERT_EQ(back.Read(Path("empty.rd3").c_str(), &error), 1);
  EXPECT_EQ(back.Name(), CString(L"Empty"));
  EXPECT_EQ(back.Description(), CString(L"Nothing yet"));
  EXPECT_EQ(back.NumberHorizontalElements(), 0);
  EXPECT_EQ(back.IsModified(), 0);
  wchar_t name[33], description[65];
  EXPECT_EQ(georoad_GetInternalName(Path("empty.rd3").c_str(), name, description), 1);
  EXPECT_STREQ(name, L"Empty");
  EXPECT_STREQ(description, L"Nothing yet");
}

TEST_F(RD3File, ElementsWithoutTemplatesWriteTheAlignmentAndProfileBlocksOnly)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0).Line(100);
  road.AddVertical(georoad_VertPoint, 0, 10, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 100, 11, 0, nullptr);
  ASSERT_EQ(road.Write(Path("r.rd3").c_str(), nullptr), 1);
  const auto blocks = decodeBlocks(Load(dir_ / "r.rd3"));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].first, 1);
  EXPECT_EQ(blocks[1].first, 2);
}

// The profile table turns its first row into a curve by replacing that PVI; the reader refuses a
// profile that starts with a curve, so the edit must not make a road that cannot be opened again.
TEST_F(RD3File, TurningTheFirstPVIIntoACurveLeavesARoadThatReadsBack)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0).Line(200);
  road.AddVertical(georoad_VertPoint, 0, 100, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 100, 110, 0, nullptr);
  road.AddVertical(georoad_VertPoint, 200, 105, 0, nullptr);
  road.SetNthVertical(0, georoad_VertSymParabola, 0, 100, 40, nullptr);
  ASSERT_EQ(road.Write(Path("r.rd3").c_str(), nullptr), 1);
  CGeoRoad back;
  georoad_Error error = georoad_Error(0);
  ASSERT_EQ(back.Read(Path("r.rd3").c_str(), &error), 1);
  ASSERT_EQ(back.NumberVerticalElements(), road.NumberVerticalElements());
  for (unsigned n = 0; n < 3; ++n)
    EXPECT_EQ(back.NthVerticalType(n), road.NthVerticalType(n)) << n;
  // At its first PVI the road has that PVI's elevation.
  CGeoRoadIterator it(&road);
  double z, g;
  it.VerticalCurveDeltas(0.0, z, g);
  EXPECT_NEAR(z, 100.0, 1e-9);
}

// The profile table deletes its first row by deleting that PVI; before a curve that would leave a
// profile starting with a curve, which the reader refuses: the road stays one that reads back.
TEST_F(RD3File, DeletingTheFirstPVIBeforeACurveLeavesARoadThatReadsBack)
{
  CGeoRoad road;
  RoadBuilder(road, 0, 0, 0).Line(200);
  road.AddVertical(georoad_VertPoint, 0, 100, 0, nullptr);
  road.AddVertical(georoad_VertSymParabola, 100, 110, 40, nullptr);
  road.AddVertical(georoad_VertPoint, 200, 105, 0, nullptr);
  road.DeleteNthVertical(0);
  ASSERT_EQ(road.Write(Path("r.rd3").c_str(), nullptr), 1);
  CGeoRoad back;
  georoad_Error error = georoad_Error(0);
  ASSERT_EQ(back.Read(Path("r.rd3").c_str(), &error), 1);
  ASSERT_EQ(back.NumberVerticalElements(), road.NumberVerticalElements());
  for (unsigned n = 0; n < 3; ++n)
    EXPECT_EQ(back.NthVerticalType(n), road.NthVerticalType(n)) << n;
}

TEST_F(RD3File, WrittenLayoutMatchesTheRecordTables)
{
  CGeoRoad road;
  fullRoad(road);
  ASSERT_EQ(road.Write(Path("full.rd3").c_str(), nullptr), 1);
  const Bytes b = Load(dir_ / "full.rd3");
  const auto blocks = decodeBlocks(b);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].first, 1);
  EXPECT_EQ(blocks[1].first, 2);
  EXPECT_EQ(blocks[2].first, 5);
  EXPECT_EQ(blocks[3].first, 3);
  for (const auto& [type, records] : blocks) {
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().previous, kEnd);
    EXPECT_EQ(records.back().next, kEnd);
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].headerSize, 18u);
      if (i > 0) {
        EXPECT_EQ(records[i].previous, records[i - 1].at - 18);
      }
    }
  }
  // Alignment: the start, then one record per element with its own values.
  const auto& h = blocks[0].second;
  ASSERT_EQ(h.size(), 7u);
  EXPECT_EQ(h[0].type, 1);
  EXPECT_EQ(h[0].size, 48u);
  EXPECT_DOUBLE_EQ(f64At(b, h[0].at), 5000.0);
  EXPECT_DOUBLE_EQ(f64At(b, h[0].at + 8), 3000.0);
  EXPECT_DOUBLE_EQ(f64At(b, h[0].at + 24), 0.7);
  EXPECT_DOUBLE_EQ(f64At(b, h[0].at + 32), 100.0);
  const std::uint16_t kinds[] = {2, 3, 4, 3, 3, 2};
  const std::uint32_t sizes[] = {16, 40, 28, 40, 40, 16};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(h[i + 1].type, kinds[i]) << i;
    EXPECT_EQ(h[i + 1].size, sizes[i]) << i;
  }
  EXPECT_DOUBLE_EQ(f64At(b, h[1].at + 8), 80.0);  // line length
  EXPECT_EQ(u32At(b, h[2].at), 1u);               // entry spiral
  EXPECT_EQ(u32At(b, h[2].at + 4), 1u);           // turning right
  EXPECT_DOUBLE_EQ(f64At(b, h[2].at + 8), 250.0); // radius
  EXPECT_DOUBLE_EQ(f64At(b, h[2].at + 32), 2e100);
  EXPECT_EQ(u32At(b, h[3].at), 1u);               // the arc turns right
  EXPECT_DOUBLE_EQ(f64At(b, h[3].at + 12), 70.0); // arc length
  EXPECT_EQ(u32At(b, h[4].at), 0u);               // exit spiral
  EXPECT_EQ(u32At(b, h[5].at + 4), 0u);           // the partial spiral turns left
  EXPECT_DOUBLE_EQ(f64At(b, h[5].at + 32), 600.0);
  // Profile: the start record, then points and curves.
  const auto& v = blocks[1].second;
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[0].type, 10);
  EXPECT_EQ(v[1].type, 11);
  EXPECT_EQ(v[2].type, 12);
  EXPECT_EQ(v[3].type, 13);
  EXPECT_DOUBLE_EQ(f64At(b, v[2].at + 16), 40.0);
  // Templates: record 21 of 70 bytes followed by its 102-byte elements.
  const auto& t = blocks[2].second;
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].type, 21);
  EXPECT_EQ(t[0].size, 70u);
  EXPECT_EQ(textAt(b, t[0].at, 33), u"Lane");
  EXPECT_EQ(u16At(b, t[0].at + 66), 3u);
  EXPECT_EQ(u16At(b, t[0].at + 68), 102u);
  EXPECT_EQ(t[0].next, t[0].at + 70 + 3 * 102);
  EXPECT_EQ(textAt(b, t[0].at + 70 + 2 * 102, 33), u"Kerb");
  EXPECT_EQ(u16At(b, t[0].at + 70 + 2 * 102 + 66), 27u);
  EXPECT_EQ(textAt(b, t[1].at, 33), u"Wide lane with a long name of fo"); // cut to 32
  // Applications: one record 31 with four 78-byte entries.
  const auto& a = blocks[3].second;
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].type, 31);
  EXPECT_EQ(a[0].size, 4u);
  EXPECT_EQ(u16At(b, a[0].at), 4u);
  EXPECT_EQ(u16At(b, a[0].at + 2), 78u);
  EXPECT_EQ(textAt(b, a[0].at + 4 + 78, 33), u"Wide lane with a long name of fo");
  EXPECT_DOUBLE_EQ(f64At(b, a[0].at + 4 + 78 + 66), 250.0);
  EXPECT_EQ(u32At(b, a[0].at + 4 + 78 + 74), 1u);
  EXPECT_EQ(b.size(), a[0].at + 4 + 4 * 78);
}

TEST_F(RD3File, WrittenReadAndWrittenAgainIsByteIdentical)
{
  CGeoRoad road;
  fullRoad(road);
  ASSERT_EQ(road.Write(Path("a.rd3").c_str(), nullptr), 1);
  EXPECT_EQ(road.IsModified(), 0);
  CGeoRoad back;
  georoad_Error error = georoad_Error(0);
  ASSERT_EQ(back.Read(Path("a.rd3").c_str(), &error), 1);
  ASSERT_EQ(back.Write(Path("b.rd3").c_str(), nullptr), 1);
  EXPECT_EQ(Load(dir_ / "a.rd3"), Load(dir_ / "b.rd3"));
  EXPECT_EQ(back.NumberHorizontalElements(), 6);
  EXPECT_EQ(back.NumberVerticalElements(), 4);
  EXPECT_EQ(back.NumberTemplates(), 2);
  EXPECT_EQ(back.NumberTemplateApplications(), 4);
  EXPECT_NEAR(back.EndStationHorizontal(), road.EndStationHorizontal(), 1e-9);
  // The road read evaluates as the one written.
  CGeoRoadIterator a(&road), c(&back);
  for (double s = 120; s < 440; s += 37) {
    CGeoPoint p, q;
    double az;
    a.CenterlinePoint(s, 2.0, 0.0, p, az, nullptr, nullptr);
    c.CenterlinePoint(s, 2.0, 0.0, q, az, nullptr, nullptr);
    EXPECT_NEAR(p.Northing(), q.Northing(), 1e-9);
    EXPECT_NEAR(p.Elevation(), q.Elevation(), 1e-9);
    EXPECT_NEAR(a.Elevation(p), c.Elevation(q), 1e-9);
  }
}

TEST_F(RD3File, HeadersThatAreNotRD3AreRefusedWithError2)
{
  CGeoRoad road;
  fullRoad(road);
  ASSERT_EQ(road.Write(Path("good.rd3").c_str(), nullptr), 1);
  const Bytes good = Load(dir_ / "good.rd3");
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
    std::size_t keep; // bytes kept
  };
  const std::size_t all = good.size();
  const Case cases[] = {
      {"terminator not zero", 10, 'x', all},      {"signature differs", 7, 'r', all},
      {"name length 32", 28, 32, all},            {"21 directory entries", 96, 21, all},
      {"header cut before the name", 0, 'H', 29}, {"header cut in the description", 0, 'H', 300},
      {"empty file", 0, 'H', 0},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    b[c.at] = c.value;
    b.resize(c.keep);
    CGeoRoad target;
    fullRoad(target);
    georoad_Error error = georoad_Error(0);
    EXPECT_EQ(readBytes(target, b, &error), 0) << c.what;
    EXPECT_EQ(error, georoad_ErrorOpen) << c.what;
    EXPECT_EQ(target.NumberHorizontalElements(), 6) << c.what; // a refused header changes nothing
  }
  georoad_Error error = georoad_Error(0);
  EXPECT_EQ(road.Read(Path("missing.rd3").c_str(), &error), 0);
  EXPECT_EQ(error, georoad_ErrorOpen);
  wchar_t name[33], description[65];
  Save(dir_ / "bad.rd3", Bytes(good.begin(), good.begin() + 20));
  EXPECT_EQ(georoad_GetInternalName(Path("bad.rd3").c_str(), name, description), 0);
}

TEST_F(RD3File, TheDescriptionIsReadFromVersion220On)
{
  struct Case {
    std::uint32_t major, minor;
    const wchar_t* description;
  };
  const Case cases[] = {{2, 19, L""}, {2, 20, L"Described"}, {3, 2, L"Described"}, {1, 5, L""}};
  for (const Case& c : cases) {
    Image image(c.major, c.minor, u"Versioned", u"Described");
    CGeoRoad road;
    EXPECT_EQ(readBytes(road, image.Finish()), 1) << c.major << "." << c.minor;
    EXPECT_EQ(road.Name(), CString(L"Versioned"));
    EXPECT_EQ(road.Description(), CString(c.description)) << c.major << "." << c.minor;
  }
}

TEST_F(RD3File, OlderArcAndSpiralRecordsContinueTangentially)
{
  Image image(2, 20);
  image.Block(1);
  image.Record(1, startRecord(0, 0, 0.5, 0));
  image.Record(2, Out().f64(0.5).f64(50).b);
  image.Record(4, Out().u32(1).f64(200).f64(60).b);                         // 20 bytes
  image.Record(3, Out().u32(1).u32(0).f64(300).f64(40).b);                  // 24 bytes
  image.Record(3, Out().u32(0).u32(0).f64(300).f64(40).f64(0.2).b);         // 32 bytes
  CGeoRoad road;
  ASSERT_EQ(readBytes(road, image.Finish()), 1);
  ASSERT_EQ(road.NumberHorizontalElements(), 4);
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(road.NthHorizontalType(static_cast<unsigned>(i)), i == 1 ? georoad_HorzArc : i == 2 ? georoad_HorzEntrySpiral : georoad_HorzExitSpiral);
  // The arc and the first spiral start on the exit azimuth of the element before.
  EXPECT_NEAR(road.HorzElementStartAzimuth(1), 0.5, 1e-12);
  EXPECT_NEAR(road.HorzElementStartAzimuth(2), 0.5 + 60.0 / 200.0, 1e-9);
  // The 32-byte spiral keeps its stored azimuth; the full spirals get the second radius 2e100.
  EXPECT_NEAR(road.HorzElementStartAzimuth(3), 0.2, 1e-12);
  double station, azimuth;
  CGeoPoint start;
  CGeoEntrySpiral spiral;
  ASSERT_EQ(road.GetNthHorizontal(2, georoad_HorzEntrySpiral, station, start, azimuth, &spiral), 1);
  EXPECT_EQ(spiral.Radius2(), 2e100);
  EXPECT_EQ(spiral.Direction(), geodef_TurnLeft);
}

TEST_F(RD3File, ElementRecordsBuildTemplatesOfTheOldForm)
{
  // 21 (no elements), 22, 25, 21 (no elements), 23: two templates of one element each.
  Image image(2, 20);
  image.Block(5);
  image.Record(21, Out().text(u"First", 33).u16(0).u16(102).b);
  image.Record(22, Out().f64(-0.02).f64(3.5).b);
  image.Record(25, Out().text(u"Edge", 41).b);
  image.Record(21, Out().text(u"Second", 33).u16(0).u16(102).b);
  image.Record(23, Out().f64(1.0).f64(0.3).b);
  image.Block(2);
  image.Record(10, Out().f64(0).b);
  image.Record(28, Out().f64(1).f64(2).b); // a marker record, skipped
  image.Record(99, Out().f64(1).b);        // an unknown record, skipped
  CGeoRoad road;
  ASSERT_EQ(readBytes(road, image.Finish()), 1);
  ASSERT_EQ(road.NumberTemplates(), 2);
  CGeoTemplate first, second;
  road.GetNthTemplate(0, &first);
  road.GetNthTemplate(1, &second);
  EXPECT_EQ(first.Name(), CString(L"First"));
  ASSERT_EQ(first.NumberElements(), 1);
  EXPECT_EQ(first.GetElementType(0), geotemp_Grade);
  CString name;
  first.GetElementFeatureName(0, name);
  EXPECT_EQ(name, CString(L"Edge"));
  EXPECT_EQ(first.GetElementFlags(0), 3);
  ASSERT_EQ(second.NumberElements(), 1);
  EXPECT_EQ(second.GetElementType(0), geotemp_HVDist);
  EXPECT_NEAR(second.HOffsetShoulder(), 1.0, 1e-12);
}

// A record this reader does not know, standing among the element records of a template of the old
// form, is passed over as it is elsewhere: the elements after it stay in their template, which
// comes in once.
TEST_F(RD3File, AnUnknownRecordAmongOldFormElementsIsPassedOver)
{
  const struct {
    const char* what;
    bool featureName; // a feature-name record after the last element
    bool second;      // a second template after the first
  } cases[] = {{"elements only", false, false},
               {"a feature name last", true, false},
               {"a template after", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image image(2, 20);
    image.Block(5);
    image.Record(21, Out().text(u"First", 33).u16(0).u16(102).b);
    image.Record(22, Out().f64(-0.02).f64(3.5).b);
    image.Record(99, Out().f64(1).b);
    image.Record(23, Out().f64(1.0).f64(0.3).b);
    if (c.featureName)
      image.Record(25, Out().text(u"Edge", 41).b);
    if (c.second) {
      image.Record(21, Out().text(u"Second", 33).u16(0).u16(102).b);
      image.Record(22, Out().f64(0.04).f64(2.0).b);
    }
    CGeoRoad road;
    ASSERT_EQ(readBytes(road, image.Finish()), 1);
    EXPECT_EQ(road.NumberTemplates(), c.second ? 2 : 1);
    CGeoTemplate first;
    road.GetNthTemplate(0, &first);
    EXPECT_EQ(first.Name(), CString(L"First"));
    EXPECT_EQ(first.NumberElements(), 2);
    EXPECT_EQ(first.GetElementType(0), geotemp_Grade);
    if (first.NumberElements() == 2) {
      EXPECT_EQ(first.GetElementType(1), geotemp_HVDist);
      CString name;
      first.GetElementFeatureName(1, name);
      EXPECT_EQ(name, CString(c.featureName ? L"Edge" : L""));
    }
    if (c.second) {
      CGeoTemplate second;
      road.GetNthTemplate(1, &second);
      EXPECT_EQ(second.Name(), CString(L"Second"));
      EXPECT_EQ(second.NumberElements(), 1);
    }
  }
}

// A feature-name record names the last element of the template being built and begins none: one
// with no template record before it in its block, or after the template was ended by another
// record, adds no template of its own and leaves the templates read as they are.
TEST_F(RD3File, AFeatureNameOutsideATemplateAddsNoTemplate)
{
  const struct {
    const char* what;
    bool before; // a feature-name record before the template record
    bool after;  // an application record ending the template, then a feature-name record
  } cases[] = {{"before the template", true, false},
               {"after an application ended the template", false, true},
               {"both", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image image(2, 20);
    image.Block(5);
    if (c.before)
      image.Record(25, Out().text(u"Stray", 41).b);
    image.Record(21, Out().text(u"First", 33).u16(0).u16(102).b);
    image.Record(22, Out().f64(-0.02).f64(3.5).b);
    image.Record(25, Out().text(u"Edge", 41).b);
    if (c.after) {
      image.Record(20, application(u"First", 0.0, 0));
      image.Record(25, Out().text(u"Late", 41).b);
    }
    CGeoRoad road;
    const auto check = [&] {
      ASSERT_EQ(readBytes(road, image.Finish()), 1);
      ASSERT_EQ(road.NumberTemplates(), 1);
      CGeoTemplate first;
      road.GetNthTemplate(0, &first);
      EXPECT_EQ(first.Name(), CString(L"First"));
      ASSERT_EQ(first.NumberElements(), 1);
      CString name;
      first.GetElementFeatureName(0, name);
      EXPECT_EQ(name, CString(L"Edge"));
      EXPECT_EQ(road.NumberTemplateApplications(), c.after ? 1 : 0);
    };
    check();
  }
  // A block of feature names alone, and one in the alignment's block, give no template at all.
  Image image(2, 20);
  image.Block(1);
  image.Record(1, startRecord(1000, 2000, 0, 0));
  image.Record(25, Out().text(u"Stray", 41).b);
  image.Block(5);
  image.Record(25, Out().text(u"Edge", 41).b);
  image.Record(25, Out().text(u"Kerb", 41).b);
  CGeoRoad road;
  ASSERT_EQ(readBytes(road, image.Finish()), 1);
  EXPECT_EQ(road.NumberTemplates(), 0);
}

TEST_F(RD3File, VersionOneFilesCarryTheLastTemplateToTheEndOfTheRoad)
{
  Image image(1, 0);
  image.Block(1);
  image.Record(1, startRecord(0, 0, 0, 0));
  image.Record(2, Out().f64(0).f64(1000).b);
  image.Block(2);
  image.Record(11, Out().f64(0).f64(10).b);
  image.Record(11, Out().f64(1000).f64(20).b);
  image.Block(5);
  image.Record(21, Out().text(u"T", 33).u16(1).u16(102).b, templateElement(u"", 22, -0.02, 3.5));
  image.Block(3);
  image.Record(20, application(u"T", 0, 1));
  image.Record(20, application(u"T", 800, 1));
  image.Record(20, application(u"T", 800, 1)); // the same again: one side entry, two records
  CGeoRoad road;
  ASSERT_EQ(readBytes(road, image.Finish()), 1);
  EXPECT_EQ(road.NumberTemplateApplications(), 4);
  ASSERT_EQ(road.LeftApplications().size(), 3u);
  EXPECT_DOUBLE_EQ(road.LeftApplications().back().station, 1000.0);
  EXPECT_EQ(road.LeftApplications().back().templateName, CString(L"T"));
  EXPECT_TRUE(road.RightApplications().empty());

  Image current(2, 0);
  current.Block(3);
  current.Record(31, Out().u16(1).u16(78).b, application(u"T", 800, 1));
  CGeoRoad kept;
  ASSERT_EQ(readBytes(kept, current.Finish()), 1);
  EXPECT_EQ(kept.LeftApplications().size(), 1u);
}

TEST_F(RD3File, DamagedChainsAndSizesAreRefusedWithoutAFault)
{
  CGeoRoad road;
  fullRoad(road);
  ASSERT_EQ(road.Write(Path("good.rd3").c_str(), nullptr), 1);
  const Bytes good = Load(dir_ / "good.rd3");
  // Every truncation is read or refused, never past the end of the data.
  for (std::size_t n = 0; n < good.size(); ++n) {
    CGeoRoad target;
    EXPECT_EQ(target.ReadFromMemory(good.data(), n, nullptr), 0) << n;
  }
  const auto blocks = decodeBlocks(good);
  const std::size_t firstRecord = blocks[0].second[0].at - 18;
  const std::size_t templateRecord = blocks[2].second[0].at - 18;
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"a chain that loops", firstRecord + 10, static_cast<std::uint32_t>(firstRecord)},
      {"a next record beyond the file", firstRecord + 10, static_cast<std::uint32_t>(good.size())},
      {"a block beyond the file", 100, 0x7FFFFFF0},
      {"a record larger than the file", firstRecord + 6, 0xFFFFFFF0},
      {"template elements beyond the file", templateRecord + 18 + 66, 0xFFFF},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    if (c.what[0] == 't') {
      b[c.at] = std::uint8_t(c.value);
      b[c.at + 1] = std::uint8_t(c.value >> 8);
    } else {
      for (int i = 0; i < 4; ++i)
        b[c.at + i] = std::uint8_t(c.value >> (8 * i));
    }
    CGeoRoad target;
    target.SetName(CString(L"Kept"));
    EXPECT_EQ(readBytes(target, b), 0) << c.what;
    EXPECT_EQ(target.NumberHorizontalElements(), 0) << c.what;
    EXPECT_EQ(target.Name(), CString(L"Main street")) << c.what; // the header was read
  }
}

namespace {
// A record of a chain placed by hand: where it stands after the header and how many entries
// its trailing array has.
struct Placed {
  std::uint32_t at;
  std::uint16_t count;
};

// An image with one block of template records (21) or application records (31) standing at
// the given places in `size` bytes after the header, linked in that order; their trailing
// entries are zero bytes, which read as plain elements or applications.
Bytes chainAt(std::uint16_t type, std::size_t size, const std::vector<Placed>& records)
{
  Image image(3, 2);
  image.Block(type == 21 ? 5 : 3);
  Bytes b = image.Finish();
  const std::size_t base = b.size();
  b.resize(base + size, 0);
  const auto place = [&](std::size_t i) { return static_cast<std::uint32_t>(base + records[i].at); };
  for (std::size_t i = 0; i < records.size(); ++i) {
    Out r;
    r.u16(type).u32(18).u32(type == 21 ? 70 : 4);
    r.u32(i + 1 < records.size() ? place(i + 1) : kEnd).u32(i > 0 ? place(i - 1) : kEnd);
    if (type == 21)
      r.text(u"T", 33).u16(records[i].count).u16(102);
    else
      r.u16(records[i].count).u16(78);
    std::copy(r.b.begin(), r.b.end(), b.begin() + static_cast<std::ptrdiff_t>(place(i)));
  }
  const std::uint32_t first = place(0);
  for (int i = 0; i < 4; ++i)
    b[100 + i] = std::uint8_t(first >> (8 * i));
  return b;
}
} // namespace

// Records of a chain never share bytes, trailing arrays included: a record standing in the
// elements of a template record before it would have those bytes decoded twice, and a chain of
// such records, each with elements to the end of the file, decoded the file once per record.
TEST_F(RD3File, ARecordSharingBytesWithOneReadBeforeIsRefused)
{
  const struct {
    const char* what;
    std::uint16_t type;
    std::size_t size;
    std::vector<Placed> records;
    int read;
    std::size_t entries; // templates or applications read
  } cases[] = {
      {"template records side by side", 21, 400, {{0, 1}, {190, 1}}, 1, 2},
      {"the next template in the elements of the first", 21, 400, {{0, 2}, {190, 1}}, 0, 0},
      {"the next template's elements over the first", 21, 600, {{300, 1}, {100, 2}}, 0, 0},
      {"the next template's header over the end of the first", 21, 400, {{0, 1}, {180, 1}}, 0, 0},
      {"application records side by side", 31, 400, {{0, 1}, {100, 1}}, 1, 2},
      {"the next applications in the entries of the first", 31, 400, {{0, 2}, {100, 1}}, 0, 0},
  };
  for (const auto& c : cases) {
    CGeoRoad road;
    EXPECT_EQ(readBytes(road, chainAt(c.type, c.size, c.records)), c.read) << c.what;
    EXPECT_EQ(std::size_t(c.type == 21 ? road.NumberTemplates() : road.NumberTemplateApplications()),
              c.entries)
        << c.what;
  }

  // Template records 102 bytes apart, each inside the elements of every one before and each
  // with elements to the end of the file: 300 records of 30 kB would decode 45,150 elements.
  const std::uint16_t count = 300;
  std::vector<Placed> records;
  for (std::uint16_t k = 0; k < count; ++k)
    records.push_back({102u * k, std::uint16_t(count - k)});
  CGeoRoad road;
  EXPECT_EQ(readBytes(road, chainAt(21, 102u * count + 88, records)), 0);
  EXPECT_EQ(road.NumberTemplates(), 0);
}

TEST_F(RD3File, ALongerRecordIsReadAsItsLayoutAndTheRestSkipped)
{
  Image image(3, 2);
  image.Block(1);
  image.Record(1, startRecord(10, 20, 0, 0));
  Bytes line = Out().f64(0).f64(25).f64(1e300).f64(-7).b; // 16 bytes of line, 16 more
  image.Record(2, line);
  image.Record(2, Out().f64(0).f64(5).b);
  CGeoRoad road;
  ASSERT_EQ(readBytes(road, image.Finish()), 1);
  ASSERT_EQ(road.NumberHorizontalElements(), 2);
  EXPECT_NEAR(road.EndStationHorizontal(), 30.0, 1e-9);
}

// A newer writer may lengthen the entries of a template's elements or of the applications, and
// states the entry size in the record: each entry is read as its layout from where it starts and
// its added bytes are skipped, so no entry is read from the bytes of the one before.
TEST_F(RD3File, LongerTrailingEntriesAreReadAsTheirLayoutAndTheRestSkipped)
{
  const Bytes extra = Out().f64(1e300).f64(-7).b; // 16 bytes a newer writer added to each entry
  for (std::uint16_t added : {std::uint16_t(0), std::uint16_t(16)}) {
    Bytes elements;
    for (const Bytes& e : {templateElement(u"Lane", geotemp_Grade, -0.02, 3.5),
                           templateElement(u"Kerb", geotemp_Curb, 0.5, 0.15, 0.2)}) {
      elements.insert(elements.end(), e.begin(), e.end());
      elements.insert(elements.end(), extra.begin(), extra.begin() + added);
    }
    Bytes applications;
    for (const Bytes& a :
         {application(u"Wide", 0, geodef_LeftSide), application(u"Wide", 80, geodef_RightSide)}) {
      applications.insert(applications.end(), a.begin(), a.end());
      applications.insert(applications.end(), extra.begin(), extra.begin() + added);
    }
    Image image(3, 2);
    image.Block(1);
    image.Record(1, startRecord(0, 0, 0, 0));
    image.Record(2, Out().f64(0).f64(100).b);
    image.Block(5);
    image.Record(21, Out().text(u"Wide", 33).u16(2).u16(std::uint16_t(102 + added)).b, elements);
    image.Block(3);
    image.Record(31, Out().u16(2).u16(std::uint16_t(78 + added)).b, applications);
    CGeoRoad road;
    ASSERT_EQ(readBytes(road, image.Finish()), 1) << added << " bytes added";
    CGeoTemplate t;
    ASSERT_EQ(road.NumberTemplates(), 1) << added << " bytes added";
    road.GetNthTemplate(0, &t);
    ASSERT_EQ(t.NumberElements(), 2) << added << " bytes added";
    EXPECT_EQ(t.GetElementType(0), geotemp_Grade) << added << " bytes added";
    EXPECT_EQ(t.GetElementType(1), geotemp_Curb) << added << " bytes added";
    CString name;
    t.GetElementFeatureName(1, name);
    EXPECT_EQ(name, CString(L"Kerb")) << added << " bytes added";
    rd3def_TemplateElement kerb;
    t.GetElement(1, kerb);
    // The record is packed: its doubles are read as copies, never bound where they lie.
    EXPECT_EQ(double{kerb.params[0]}, 0.5) << added << " bytes added";
    EXPECT_EQ(double{kerb.params[1]}, 0.15) << added << " bytes added";
    EXPECT_EQ(double{kerb.params[2]}, 0.2) << added << " bytes added";
    ASSERT_EQ(road.NumberTemplateApplications(), 2) << added << " bytes added";
    CString applied;
    double station = 0;
    int side = 0;
    ASSERT_EQ(road.GetNthTemplateApplication(1, applied, station, side, nullptr), 1)
        << added << " bytes added";
    EXPECT_EQ(applied, CString(L"Wide")) << added << " bytes added";
    EXPECT_EQ(station, 80.0) << added << " bytes added";
    EXPECT_EQ(side, geodef_RightSide) << added << " bytes added";
  }
}

TEST_F(RD3File, ElementsNoRoadCanHaveAreRefused)
{
  struct Case {
    const char* what;
    std::uint16_t type;
    Bytes body;
  };
  const Case cases[] = {
      {"a line of infinite length", 2, Out().f64(0).f64(INFINITY).b},
      {"a line longer than 10,000 km", 2, Out().f64(0).f64(2e7).b},
      {"an arc sweeping past a full turn", 4, Out().u32(1).f64(10).f64(70).f64(0).b},
      {"a spiral turning through more than its circle", 3, Out().u32(1).u32(1).f64(1e-9).f64(40).f64(0).f64(2e100).b},
      {"a start with a NaN station", 1, Out().f64(0).f64(0).f64(0).f64(0).f64(NAN).f64(20).b},
      {"a start beyond any grid", 1, Out().f64(2.5e262).f64(0).f64(0).f64(0).f64(0).f64(20).b},
      {"a profile point beyond any grid", 11, Out().f64(1e300).f64(0).b},
      {"a template element wider than any road", 22, Out().f64(0.1).f64(1e12).b},
  };
  for (const Case& c : cases) {
    Image image(3, 2);
    image.Block(1);
    if (c.type != 1)
      image.Record(1, startRecord(0, 0, 0, 0));
    image.Record(c.type, c.body);
    CGeoRoad road;
    EXPECT_EQ(readBytes(road, image.Finish()), 0) << c.what;
  }
  // A start record after the elements would move an alignment already built.
  Image late(3, 2);
  late.Block(1);
  late.Record(1, startRecord(0, 0, 0, 0));
  late.Record(2, Out().f64(0.7).f64(80).b);
  late.Record(1, startRecord(10, 10, 0, 0));
  CGeoRoad road;
  EXPECT_EQ(readBytes(road, late.Finish()), 0);
}

// A template application at a station that is not a number would sort nowhere in the side
// lists and make every template around it a template of values that are not numbers.
TEST_F(RD3File, ApplicationsAtStationsNoRoadHasAreRefused)
{
  struct Case {
    const char* what;
    double station;
    int read;
  };
  const Case cases[] = {
      {"a station on the road", 60.0, 1},
      {"a NaN station", NAN, 0},
      {"an infinite station", -INFINITY, 0},
      {"a station beyond any grid", 1e300, 0},
  };
  for (const Case& c : cases) {
    for (std::uint16_t form : {std::uint16_t(20), std::uint16_t(31)}) {
      Image image(3, 2);
      image.Block(1);
      image.Record(1, startRecord(0, 0, 0, 0));
      image.Record(2, Out().f64(0).f64(100).b);
      image.Block(3);
      if (form == 20) {
        image.Record(20, application(u"T", 0, geodef_RightSide));
        image.Record(20, application(u"T", c.station, geodef_RightSide));
      } else {
        Bytes both = application(u"T", 0, geodef_RightSide);
        const Bytes second = application(u"T", c.station, geodef_RightSide);
        both.insert(both.end(), second.begin(), second.end());
        image.Record(31, Out().u16(2).u16(78).b, both);
      }
      CGeoRoad road;
      EXPECT_EQ(readBytes(road, image.Finish()), c.read) << c.what << " in record " << form;
      EXPECT_EQ(road.NumberTemplateApplications(), c.read ? 2 : 0) << c.what << " in record " << form;
    }
  }
}

TEST_F(RD3File, PathsBeyond260CharactersAndMissingFolders)
{
  CGeoRoad road;
  fullRoad(road);
  fs::path deep = dir_;
  while (deep.wstring().size() < 300)
    deep /= "a-rather-long-folder-name";
  fs::create_directories(deep);
  const std::wstring longPath = (deep / "road.rd3").wstring();
  ASSERT_GT(longPath.size(), 260u);
  georoad_Error error = georoad_Error(0);
  ASSERT_EQ(road.Write(longPath.c_str(), &error), 1);
  CGeoRoad back;
  EXPECT_EQ(back.Read(longPath.c_str(), &error), 1);
  EXPECT_EQ(back.NumberTemplates(), 2);

  EXPECT_EQ(road.Write((dir_ / "missing" / "road.rd3").wstring().c_str(), &error), 0);
  EXPECT_EQ(error, georoad_ErrorCreate);
}
