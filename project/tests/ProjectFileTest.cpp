// The control project and its GC3 file: layout, round trips, version rules, the site-file binding,
// failed writes and hostile files.
#include "project/Project.h"

#include "morvath/ProjectionFactory.h"
#include "morvath/StdTransform.h"
#include "pemrin/XMLSiteFile.h"
#include "project/DesignFile.h"
#include "project/tests/CalibrationSupport.h"
#include "project/tests/ProjectTestSupport.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

namespace {

using designfile::GetU16;
using designfile::GetU32;
using project_test::Bytes;
using project_test::ReadBytes;
using project_test::TempFolder;
using project_test::WriteBytes;

using project_test::Calibrate;
using project_test::kDeg;
using project_test::Point;
using project_test::UseSourceCatalogue;

// Builds a station whose fields vary with i, so that mixed-up records show. Station(1), for
// example, has stored value 0.25, channel 2, identifier SN-004712 and type 1, and its resection
// and slant flags are 1 because i is odd.
CSorvikTransmitterParams Station(int i)
{
  CSorvikTransmitterParams s;
  s.m_stationSetUp = 1;
  s.m_positionFromResection = i % 2;
  s.m_resectionQuality = 0x12340000 >> 16;
  s.m_storedValue = 0.25 * i;
  s.m_channel = 1 + i;
  s.m_name.Format(L"Transmitter %d on the north bank of the river", i); // longer than 32: cut
  s.m_latitude = (52.0 + i * 0.001) * kDeg;
  s.m_longitude = 5.002 * kDeg;
  s.m_height = 47.5;
  s.m_measuredHeight = 1.712;
  s.m_slantHeight = i % 2;
  s.m_identifier.Format(L"SN-%06d", 4711 + i);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 10; ++c)
      s.m_calibrationTable[r][c] = static_cast<std::int16_t>(r * 100 - c * 7 + i);
  s.m_calibrationTime = 1700000000123ull + static_cast<std::uint64_t>(i);
  s.SetType(sorvik_TransmitterType(i % 4));
  return s;
}

// Satellites 1 and 32 are the two ends of the range a file keeps. Several fields are scaled by the
// satellite number, so a record read into the wrong slot no longer compares equal.
gps_Almanac Almanac()
{
  gps_Almanac a;
  for (std::int16_t prn : {1, 5, 17, 32}) {
    gps_AlmanacData d;
    d.satellite = prn;
    d.health = static_cast<std::uint16_t>(prn * 3);
    d.eccentricity = 0.001 * prn;
    d.timeOfAlmanac = 61440 * prn;
    d.inclination = 0.3;
    d.rateOfRightAscension = -2.5e-9;
    d.rootSemiMajorAxis = 5153.5;
    d.longitudeOfNode = 0.01 * prn;
    d.argumentOfPerigee = -0.4;
    d.meanAnomaly = 0.7;
    d.clockBias = 1.2e-5;
    d.clockDrift = 3.6e-12;
    d.week = 873;
    a[prn] = d;
  }
  return a;
}

// A project with everything a GC3 file keeps.
void Fill(CProject& p, jp_Calvoro::CStdTransform& t, int stations = 3)
{
  UseSourceCatalogue();
  p.SetName(CString(L"North quarry extension"));
  // A failing ASSERT in a helper leaves only the helper. The calling test goes on with a project
  // that is filled up to this point.
  ASSERT_EQ(t.SetProjection(CString(L"UTM31N"), CString(L"WGS84")), 1);
  // The projection is set but not used, so a reader that derives one state from the other fails
  // the round trip.
  t.SetUseProjection(0);
  t.SetGeoidFile(CString(L"quarry.gff"), 1);
  t.SetSnakeGridDataFileName(CString(L"quarry.snk"));
  t.SetDefaultScaleAndRotation(0.99996, 0.0123);
  t.SetDefaultGridGroundValues(1.00012, 312.5);
  // A new transformation has this system on. Turning it off makes the stored flag differ from the
  // default, which the round trip and the version table both rely on.
  t.SetUseWGS84System(false);
  Calibrate(t);
  t.SetSeedPointName(CString(L"CP2"));
  std::vector<CSorvikTransmitterParams> list;
  for (int i = 0; i < stations; ++i)
    list.push_back(Station(i));
  p.SetSorvikStationData(list);
  p.SetAlmanac(Almanac());
}

// The header takes 270 bytes: 170 up to the directory, then ten entries of 10 bytes, each with a
// 16-bit type, a 32-bit size and a 32-bit position. The blocks of 544 and 16 bytes follow at 270
// and 814, which gives 830 in all.
TEST(ProjectFile, EmptyProjectIsHeaderAndTwoFixedBlocks)
{
  TempFolder folder;
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  project_Error error = project_NoError;
  ASSERT_EQ(p.Write(folder.File("empty.gc3"), &error), 1);
  const Bytes b = ReadBytes(folder.Native("empty.gc3"));
  ASSERT_EQ(b.size(), 830u);
  // The explicit length of 11 takes the terminating zero into the comparison. Without it the
  // string literal would end at the zero and that byte would go unchecked.
  EXPECT_EQ(std::string(b.begin(), b.begin() + 11), std::string("Halvex GC3\0", 11));
  EXPECT_EQ(GetU32(&b[16]), 2u);
  EXPECT_EQ(GetU32(&b[20]), 6u);
  EXPECT_EQ(GetU32(&b[24]), project_WGS84Used); // a new transformation uses the WGS84 system
  EXPECT_EQ(GetU16(&b[96]), 33);
  EXPECT_EQ(GetU16(&b[168]), 10);
  EXPECT_EQ(GetU16(&b[170]), 5);
  EXPECT_EQ(GetU32(&b[172]), 544u);
  EXPECT_EQ(GetU32(&b[176]), 270u);
  EXPECT_EQ(GetU16(&b[180]), 2);
  EXPECT_EQ(GetU32(&b[182]), 16u);
  EXPECT_EQ(GetU32(&b[186]), 814u);
  for (std::size_t i = 190; i < 270; ++i)
    ASSERT_EQ(b[i], 0) << i; // entries 2 to 9 unused
  EXPECT_EQ(p.FilePath(), folder.File("empty.gc3"));
}

TEST(ProjectFile, StationsAreLinkedRecordsBackToBack)
{
  TempFolder folder;
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  p.SetSorvikStationData({Station(0), Station(1), Station(2)});
  project_Error error = project_NoError;
  ASSERT_EQ(p.Write(folder.File("s.gc3"), &error), 1);
  const Bytes b = ReadBytes(folder.Native("s.gc3"));
  // Three records of 228 bytes behind the 830 fixed ones, starting at 830, 1058 and 1286.
  ASSERT_EQ(b.size(), 830u + 3 * 228);
  EXPECT_EQ(GetU16(&b[190]), 4);
  EXPECT_EQ(GetU32(&b[192]), 228u);
  EXPECT_EQ(GetU32(&b[196]), 830u);
  for (int i = 0; i < 3; ++i) {
    const std::size_t at = 830 + 228 * std::size_t(i);
    EXPECT_EQ(GetU16(&b[at]), 4);
    EXPECT_EQ(GetU32(&b[at + 2]), 228u);
    // The links are absolute file positions, next at +6 and previous at +10, and -2 marks an end
    // of the chain. The middle record at 1058 therefore holds 1286 and 830.
    EXPECT_EQ(static_cast<std::int32_t>(GetU32(&b[at + 6])), i == 2 ? -2 : static_cast<std::int32_t>(at + 228));
    EXPECT_EQ(static_cast<std::int32_t>(GetU32(&b[at + 10])), i == 0 ? -2 : static_cast<std::int32_t>(at - 228));
  }
  // 8-bit station name, cut to 32 bytes, and identifier.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[830 + 38])), "Transmitter 0 on the north bank ");
  // Building the string from a pointer stops at the first zero byte, so this also shows that the
  // stored text is terminated.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[830 + 191])), "SN-004711");
}

// Checks the round trip twice: field by field through the getters, then by writing the project
// that was read and comparing the two files. The second check also catches stored values that have
// no getter check here.
TEST(ProjectFile, WrittenReadAndWrittenAgainIsByteIdentical)
{
  TempFolder folder;
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  Fill(p, t);
  project_Error error = project_NoError;
  ASSERT_EQ(p.Write(folder.File("site.gc3"), &error), 1);

  jp_Calvoro::CStdTransform t2;
  CProject q(&t2);
  // The second project has its own new transformation, so nothing checked below can be left over
  // from the first one.
  ASSERT_EQ(q.Read(folder.File("site.gc3"), &error), 1);
  EXPECT_EQ(error, project_NoError);
  EXPECT_EQ(q.Name(), CString(L"North quarry extension"));
  EXPECT_EQ(q.SeedPointName(), CString(L"CP2"));
  EXPECT_EQ(t2.SeedPointName(), CString(L"CP2"));
  EXPECT_EQ(q.FilePath(), folder.File("site.gc3"));
  // Coordinate system.
  EXPECT_EQ(t2.IsWGS84SystemUsed(), 0);
  EXPECT_EQ(t2.IsProjectionSet(), 1);
  EXPECT_EQ(t2.IsProjectionUsed(), 0);
  CString projection, datum;
  t2.GetProjectionName(projection, datum);
  EXPECT_EQ(projection, CString(L"UTM31N"));
  EXPECT_EQ(datum, CString(L"WGS84"));
  EXPECT_EQ(t2.GetGeoidFileName(), CString(L"quarry.gff"));
  EXPECT_EQ(t2.IsGeoidUsed(), 1);
  EXPECT_EQ(t2.GetSnakeGridDataFileName(), CString(L"quarry.snk"));
  // The doubles are compared exactly, since the file must give them back without rounding.
  EXPECT_EQ(t2.DefaultScale(), 0.99996);
  EXPECT_EQ(t2.DefaultRotation(), 0.0123);
  EXPECT_EQ(t2.DefaultGridGroundScaleFactor(), 1.00012);
  EXPECT_EQ(t2.DefaultGridGroundElevation(), 312.5);
  // Calibration points, the selected bit cleared.
  ASSERT_EQ(t2.NumberOfPoints(), 3);
  for (int i = 0; i < 3; ++i) {
    const morvath_CalibrationPoint* a = t.NthPoint(i);
    const morvath_CalibrationPoint* b = t2.NthPoint(i);
    EXPECT_EQ(std::wstring(a->name), std::wstring(b->name));
    EXPECT_EQ(std::wstring(a->description), std::wstring(b->description));
    EXPECT_EQ(a->wgs84.lat, b->wgs84.lat);
    EXPECT_EQ(a->local.east, b->local.east);
    EXPECT_EQ(a->hResidual, b->hResidual);
    EXPECT_EQ(a->vResidual, b->vResidual);
    EXPECT_EQ(a->flags & ~CALPT_SELECTED, b->flags);
    // The alternate position is not carried over from the first transformation; after a read it is
    // unset.
    EXPECT_EQ(b->alternate.north, GEO_UNSET);
  }
  EXPECT_TRUE(t2.IsCalibrated());
  // Stations: every stored field, names cut to 32 bytes; baud rate and levels are not stored.
  ASSERT_EQ(q.SorvikStationData().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const CSorvikTransmitterParams& a = p.SorvikStationData()[static_cast<std::size_t>(i)];
    const CSorvikTransmitterParams& b = q.SorvikStationData()[static_cast<std::size_t>(i)];
    EXPECT_EQ(b.m_name, a.m_name.Left(32));
    EXPECT_EQ(b.m_identifier, a.m_identifier);
    EXPECT_EQ(b.m_channel, a.m_channel);
    EXPECT_EQ(b.m_latitude, a.m_latitude);
    EXPECT_EQ(b.m_slantHeight, a.m_slantHeight);
    EXPECT_EQ(b.m_calibrationTime, a.m_calibrationTime);
    EXPECT_EQ(b.Type(), a.Type());
    EXPECT_EQ(b.m_resectionQuality, a.m_resectionQuality);
    EXPECT_EQ(b.m_storedValue, a.m_storedValue);
    EXPECT_EQ(std::memcmp(b.m_calibrationTable, a.m_calibrationTable, sizeof a.m_calibrationTable), 0);
  }
  gps_Almanac almanac;
  ASSERT_EQ(q.GetAlmanac(almanac), 1);
  EXPECT_EQ(almanac, Almanac());

  ASSERT_EQ(q.Write(folder.File("again.gc3"), &error), 1);
  EXPECT_EQ(ReadBytes(folder.Native("site.gc3")), ReadBytes(folder.Native("again.gc3")));

  // Room for 32 characters and the terminator, matching the name capacity of 33 in the header.
  wchar_t name[33];
  ASSERT_EQ(project_GetInternalName(folder.File("site.gc3"), name), 1);
  EXPECT_EQ(std::wstring(name), L"North quarry extension");
  EXPECT_EQ(project_GetInternalName(folder.File("none.gc3"), name), 0);
}

// Gives the bytes of a filled project's file, for tests that patch or cut them and read the result
// from memory. Stations, points and almanac are all present, so each of their directory entries
// can be found.
Bytes Written(int stations = 3)
{
  TempFolder folder;
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  Fill(p, t, stations);
  project_Error error = project_NoError;
  p.Write(folder.File("w.gc3"), &error);
  return ReadBytes(folder.Native("w.gc3"));
}

TEST(ProjectFile, OlderVersionsSwitchTheWGS84SystemOnAndMarkPointPositions)
{
  const Bytes good = Written();
  // Each row tells what a reader must make of the same bytes under another minor version.
  // Identifiers count from 2, the datum from 3 and the ground values from 4. From 5 the stored
  // WGS84 setting is respected and points are no longer marked; the snake grid name, checked
  // apart, needs 6.
  struct Case {
    std::uint32_t minor;
    bool wgs84, pointsMarked, datum, ground, identifiers;
  } cases[] = {
      {0, true, true, false, false, false},  {2, true, true, false, false, true},
      {3, true, true, true, false, true},    {4, true, true, true, true, true},
      {5, false, false, true, true, true},   {6, false, false, true, true, true},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    // Offset 20 holds the minor version; the major version at 16 stays 2. The loop below finds the
    // entry of type 1 and walks its 278-byte point records, which lie back to back, clearing the
    // bit in the flags at +274.
    designfile::PutU32(&b[20], c.minor);
    // Points stored without the WGS84-valid flag show whether the reader adds it.
    for (std::size_t e = 0; e < 10; ++e)
      if (GetU16(&b[170 + 10 * e]) == 1)
        for (std::uint32_t at = GetU32(&b[170 + 10 * e + 6]); at < b.size() && GetU16(&b[at]) == 1; at += 278)
          designfile::PutU32(&b[at + 274], GetU32(&b[at + 274]) & ~CALPT_HAS_WGS84);
    jp_Calvoro::CStdTransform t;
    CProject p(&t);
    project_Error error = project_NoError;
    ASSERT_EQ(p.ReadFromMemory(b.data(), b.size(), &error), 1) << c.minor;
    EXPECT_EQ(t.IsWGS84SystemUsed(), c.wgs84 ? 1 : 0) << c.minor;
    EXPECT_EQ((t.NthPoint(0)->flags & CALPT_HAS_WGS84) != 0, c.pointsMarked) << c.minor;
    EXPECT_EQ(t.ProjectionName(), CString(L"UTM31N"));
    EXPECT_EQ(t.DatumName().IsEmpty(), !c.datum) << c.minor; // the datum as the file gave it
    EXPECT_EQ(t.DefaultGridGroundElevation() == 312.5, c.ground) << c.minor;
    // Station 1 is used because its type is 1. Station 0 has type 0, which could not be told from
    // a type that was not read.
    const CSorvikTransmitterParams& s = p.SorvikStationData()[1];
    EXPECT_EQ(s.m_identifier.IsEmpty(), !c.identifiers) << c.minor;
    EXPECT_EQ(s.Type(), c.identifiers ? 1 : 0) << c.minor;
    // Station 0 was stored with 0 here, so a 1 can come only from the reader, which sets it for
    // files below minor version 2. Station 1 already holds 1 and would prove nothing.
    EXPECT_EQ(p.SorvikStationData()[0].m_slantHeight, c.minor >= 2 ? 0 : 1) << c.minor;
    EXPECT_EQ(t.GetSnakeGridDataFileName().IsEmpty(), c.minor < 6) << c.minor;
  }
}

// Builds a version 1 file by hand, because Write produces the current layout. Its directory has a
// single entry rather than ten, so the first record starts at 170 + 10 = 180.
TEST(ProjectFile, VersionOnePointsAreReadFromTheirOldRecord)
{
  designfile::Encoder e;
  designfile::EncodePrefix(e, "Halvex GC3", 1, 0, 0, CString(L"Old"));
  e.U16(33);
  e.Text16(CString(L""), 33);
  e.U32(7);
  e.U16(1);
  // Type 1, record size 186, first record at 180. The size checks before and after the record keep
  // these numbers true to the bytes that are encoded.
  designfile::EncodeDirEntry(e, designfile_DirEntry{1, 186, 180});
  ASSERT_EQ(e.Size(), 180u);
  // The record starts with 14 bytes of type, size and two links, both -2 because the point stands
  // alone. Texts of 33 and 65 bytes, 6 filler bytes, eight doubles and 4 bytes of flags bring it
  // to 186.
  e.U16(1);
  e.U32(186);
  e.I32(-2);
  e.I32(-2);
  e.Text8("OLD1", 33);
  e.Text8("Fence corner", 65);
  // The two texts take 98 bytes; the filler brings them to 104, so the doubles start at a multiple
  // of 8 counted from behind the links.
  e.Zeros(6);
  e.F64(0.9);
  e.F64(0.1);
  e.F64(12.0);
  e.F64(100.0);
  e.F64(200.0);
  e.F64(3.0);
  e.F64(GEO_UNSET);
  e.F64(GEO_UNSET);
  e.U32(CALPT_HORIZONTAL);
  ASSERT_EQ(e.Size(), 366u);
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  project_Error error = project_NoError;
  ASSERT_EQ(p.ReadFromMemory(e.Data(), e.Size(), &error), 1);
  // The 7 was written at offset 164, just before the directory count.
  EXPECT_EQ(p.StoredValue(), 7u);
  ASSERT_EQ(t.NumberOfPoints(), 1);
  EXPECT_EQ(std::wstring(t.NthPoint(0)->name), L"OLD1");
  EXPECT_EQ(std::wstring(t.NthPoint(0)->description), L"Fence corner");
  // The local easting is the fifth double of the record; reading the doubles from a shifted offset
  // would give another value.
  EXPECT_EQ(t.NthPoint(0)->local.east, 200.0);
  EXPECT_EQ(t.NthPoint(0)->flags & CALPT_HORIZONTAL, CALPT_HORIZONTAL);
  EXPECT_EQ(t.NthPoint(0)->flags & CALPT_HAS_WGS84, 0u); // the old layout gets no WGS84 mark
}

TEST(ProjectFile, AlmanacKeepsSatellitesOneToThirtyTwo)
{
  TempFolder folder;
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  gps_Almanac almanac = Almanac();
  // Satellites 33 and 0 lie just outside the kept range on either side. Only the four from
  // Almanac() may reach the file, hence the 4 * 96 bytes expected below.
  almanac[33] = almanac[1];
  almanac[33].satellite = 33;
  almanac[0] = almanac[5];
  almanac[0].satellite = 0;
  p.SetAlmanac(almanac);
  project_Error error = project_NoError;
  ASSERT_EQ(p.Write(folder.File("a.gc3"), &error), 1);
  Bytes b = ReadBytes(folder.Native("a.gc3"));
  ASSERT_EQ(b.size(), 830u + 4 * 96);

  // Satellite 5's record renumbered to 40 is skipped; the record behind it (17) takes its place.
  designfile::PutU16(&b[830 + 96 + 14], 40);
  jp_Calvoro::CStdTransform t2;
  CProject q(&t2);
  gps_Almanac before;
  // An almanac is set before reading to show that a read merges into it: satellite 9 is in no
  // record of the file and must survive.
  before[9] = almanac[1];
  q.SetAlmanac(before);
  ASSERT_EQ(q.ReadFromMemory(b.data(), b.size(), &error), 1);
  gps_Almanac read;
  q.GetAlmanac(read);
  EXPECT_EQ(read.size(), 4u); // 1, 17, 32 and the 9 that was there before
  EXPECT_TRUE(read.count(9));
  EXPECT_FALSE(read.count(5));
  EXPECT_EQ(read.at(32), almanac.at(32));
}

// Writing does not ask whether the points calibrate, so the file is created. The refusal comes on
// reading, when the points are given to a new transformation.
TEST(ProjectFile, PointsTheTransformationRefusesAreError3)
{
  TempFolder folder;
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  morvath_Error m = morvath_NoMemory;
  const morvath_CalibrationPoint a = Point(L"A", 52.0, 5.0, 1.0, 100.0, 100.0, 1.0, CALPT_HORIZONTAL);
  morvath_CalibrationPoint b = a;
  std::wcscpy(b.name, L"B");
  t.AddPoint(&a, &m);
  t.AddPoint(&b, &m); // coincident: kept, but it does not calibrate
  project_Error error = project_NoError;
  ASSERT_EQ(p.Write(folder.File("bad.gc3"), &error), 1);
  jp_Calvoro::CStdTransform t2;
  CProject q(&t2);
  EXPECT_EQ(q.Read(folder.File("bad.gc3"), &error), 0);
  EXPECT_EQ(error, project_PointRefused);
}

TEST(ProjectFile, AFailedWriteLeavesTheEarlierFileAsItWas)
{
  TempFolder folder;
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  // Forty stations alone take 9120 bytes, so half of the file size is reached in the middle of the
  // data and not in the header.
  Fill(p, t, 40);
  project_Error error = project_NoError;
  ASSERT_EQ(p.Write(folder.File("site.gc3"), &error), 1);
  const Bytes before = ReadBytes(folder.Native("site.gc3"));
  // The new name makes the second file differ from the first, so an overwritten file could not
  // pass for the earlier one.
  p.SetName(CString(L"Changed"));
  {
    // The limit lives only in this block and is gone before the next write is tried.
    project_test::FileSizeLimit limit(before.size() / 2);
    EXPECT_EQ(p.Write(folder.File("site.gc3"), &error), 0);
    EXPECT_EQ(error, project_CreateError);
  }
  EXPECT_EQ(ReadBytes(folder.Native("site.gc3")), before);
  // No partial or temporary file may stay behind in the folder either.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"site.gc3"});
  // The previous write left project_CreateError here. Without the reset, the check below would
  // pass even if this write reported nothing.
  error = project_NoError;
  EXPECT_EQ(p.Write(folder.File("no/such/folder.gc3"), &error), 0);
  EXPECT_EQ(error, project_CreateError);
  EXPECT_EQ(p.FilePath(), folder.File("site.gc3")); // a file that cannot be created changes nothing
}

TEST(ProjectFile, HostileFilesAreRefusedWithoutAFault)
{
  const Bytes good = Written();
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  project_Error error = project_NoError;
  // The intact file must read first, or the refusals below would prove nothing. The same project
  // is then used for all the damaged files, so each read starts from what the one before it left.
  ASSERT_EQ(p.ReadFromMemory(good.data(), good.size(), &error), 1);

  // Cut inside the header: 0 without a code. Cut at every later record boundary: error 1 (the
  // almanac, last in line, reports its error but the read succeeds).
  for (std::size_t cut : {0, 16, 29, 30, 95, 163, 169, 269}) {
    // Refusals inside the header do not set a code, so the variable must be cleared first for the
    // check to mean anything.
    error = project_NoError;
    EXPECT_EQ(p.ReadFromMemory(good.data(), cut, &error), 0) << cut;
    EXPECT_EQ(error, project_NoError) << cut;
  }
  // Position of the first almanac record, taken from the directory entry of type 3; the entry
  // keeps it at +6.
  std::size_t almanacAt = 0;
  for (std::size_t e = 0; e < 10; ++e)
    if (GetU16(&good[170 + 10 * e]) == 3)
      almanacAt = GetU32(&good[170 + 10 * e + 6]);
  // The stations are last in the file and read first, so every cut shortens a block that fails.
  for (std::size_t cut = 270; cut < good.size(); cut += 2) {
    error = project_NoError;
    EXPECT_EQ(p.ReadFromMemory(good.data(), cut, &error), 0) << cut;
    EXPECT_EQ(error, project_ReadError) << cut;
  }

  // Returns a copy of the intact file with one value replaced, so the cases do not affect each
  // other. A width of 4 writes 32 bits, any other width 16.
  auto patched = [&](std::size_t at, std::uint32_t value, int width) {
    Bytes b = good;
    if (width == 4)
      designfile::PutU32(&b[at], value);
    else
      designfile::PutU16(&b[at], static_cast<std::uint16_t>(value));
    return b;
  };
  // Entries are looked up by type: 1 for points, 3 for the almanac and 4 for stations. In an entry
  // the record size is at +2 and the first position at +6; in a record the next link is also at
  // +6.
  std::size_t stationsEntry = 0, pointsEntry = 0, almanacEntry = 0;
  for (std::size_t e = 0; e < 10; ++e) {
    if (GetU16(&good[170 + 10 * e]) == 3)
      almanacEntry = 170 + 10 * e;
    if (GetU16(&good[170 + 10 * e]) == 4)
      stationsEntry = 170 + 10 * e;
    if (GetU16(&good[170 + 10 * e]) == 1)
      pointsEntry = 170 + 10 * e;
  }
  const std::size_t firstStation = GetU32(&good[stationsEntry + 6]);
  // Three outcomes are told apart. Header faults give 0 without a code, faults in the coordinate
  // system, scale, stations or points give 0 with project_ReadError, and almanac faults report
  // that error while the read still returns 1. The sizes mostly lie one above the limit, such as
  // 545 for 544 and 229 for 228. A record of 10 bytes cannot hold its 14 bytes of type, size and
  // links.
  struct Case {
    const char* what;
    Bytes bytes;
    int result;
    project_Error error;
  } cases[] = {
      {"name capacity above 33", patched(28, 34, 2), 0, project_NoError},
      {"seed-name capacity above 33", patched(96, 34, 2), 0, project_NoError},
      {"directory count above 10", patched(168, 11, 2), 0, project_NoError},
      {"signature in other letter case", patched(0, 'h', 2), 0, project_NoError},
      {"coordinate system larger than its structure", patched(172, 545, 4), 0, project_ReadError},
      {"scale block larger than its structure", patched(182, 17, 4), 0, project_ReadError},
      {"station record larger than its layout", patched(stationsEntry + 2, 229, 4), 0, project_ReadError},
      {"point record larger than its layout", patched(pointsEntry + 2, 300, 4), 0, project_ReadError},
      {"record too short for its links", patched(stationsEntry + 2, 10, 4), 0, project_ReadError},
      {"station chain loops", patched(firstStation + 228 + 6, static_cast<std::uint32_t>(firstStation), 4), 0,
       project_ReadError},
      {"station chain points at itself", patched(firstStation + 6, static_cast<std::uint32_t>(firstStation), 4), 0,
       project_ReadError},
      {"station chain leaves the file", patched(firstStation + 6, 0x7FFFFFF0, 4), 0, project_ReadError},
      {"almanac chain loops", patched(almanacAt + 96 + 6, static_cast<std::uint32_t>(almanacAt), 4), 1,
       project_ReadError},
      {"almanac record larger than its layout", patched(almanacEntry + 2, 97, 4), 1, project_ReadError},
  };
  for (const Case& c : cases) {
    error = project_NoError;
    EXPECT_EQ(p.ReadFromMemory(c.bytes.data(), c.bytes.size(), &error), c.result) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }

  // The fixed seed gives the same damaged files on each run, so a failure can be repeated.
  std::mt19937 random(99);
  for (int round = 0; round < 300; ++round) {
    Bytes b = good;
    for (int flips = 0; flips < 3; ++flips)
      b[random() % b.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    error = project_NoError;
    // The result is not checked, since a flipped bit in a name or coordinate may leave a readable
    // file. What counts is that each read comes to an end without a crash.
    p.ReadFromMemory(b.data(), b.size(), &error);
  }
}

TEST(Project, InstancesAndTheSiteFile)
{
  TempFolder folder;
  const std::filesystem::path root = std::filesystem::path(folder.Path()) / "data";
  // The data root is kept outside the project objects and must be set before a site file is used,
  // because the record holds only a file name.
  _setHalvexOrvanPath(root.wstring().c_str());
  {
    jp_Calvoro::CStdTransform t;
    CProject p(&t);
    p.SetName(CString(L"Site control"));
    p.SetSorvikStationData({Station(3)});
    // Write does not create missing folders, so the root has to exist before the file is saved.
    std::filesystem::create_directories(root);
    project_Error error = project_NoError;
    ASSERT_EQ(p.Write((root / "site.gc3").wstring().c_str(), &error), 1);
  }

  CXMLSiteFile site;
  ASSERT_TRUE(site.NewDocument());
  XMLProject record;
  record.Filename = L"site.gc3";
  ASSERT_TRUE(site.CreateRecord(record));

  jp_Calvoro::CStdTransform t;
  // The first call creates the instance and reads the project named in the record, so the name and
  // the station are there without a separate Read.
  CProject* singleton = CProject::Instance(&t, site);
  ASSERT_NE(singleton, nullptr);
  EXPECT_EQ(singleton->Name(), CString(L"Site control"));
  EXPECT_EQ(singleton->SorvikStationData().size(), 1u);
  EXPECT_EQ(CProject::Instance(), singleton);
  EXPECT_EQ(CProject::Instance(nullptr, site), singleton); // an existing one, whatever the arguments
  EXPECT_EQ(singleton->Trans(), &t);

  CProject* local = CProject::LocalInstance(&t);
  // Local instances are kept in m_locals until DestroyLocalInstance takes them out; they are
  // separate from the singleton.
  EXPECT_EQ(CProject::m_locals.count(local), 1u);
  CProject::DestroyLocalInstance(local);
  EXPECT_TRUE(CProject::m_locals.empty());

  // The site file records the file name of the project's path.
  singleton->ResetFilePath();
  project_Error error = project_NoError;
  ASSERT_EQ(singleton->Write((root / "renamed.gc3").wstring().c_str(), &error), 1);
  singleton->BuildXML(site);
  XMLProject back;
  ASSERT_TRUE(site.ExtractRecord(back));
  EXPECT_EQ(back.Filename, CString(L"renamed.gc3"));
  CXMLSiteFile empty;
  ASSERT_TRUE(empty.NewDocument());
  singleton->BuildXML(empty); // no record yet: made anew
  ASSERT_TRUE(empty.ExtractRecord(back));
  EXPECT_EQ(back.Filename, CString(L"renamed.gc3"));
  // The singleton still refers to t, a local of this test, so it must be destroyed before t goes
  // out of scope.
  CProject::DestroyInstance();
  EXPECT_EQ(CProject::m_singleton, nullptr);

  // Without a record the project starts empty, and a missing data root is created.
  std::filesystem::remove_all(root);
  CXMLSiteFile none;
  none.NewDocument();
  CProject fresh(&t, none);
  EXPECT_TRUE(fresh.Name().IsEmpty());
  EXPECT_TRUE(std::filesystem::is_directory(root));
  _setHalvexOrvanPath(L"");
}

// The site file names the project inside the data root; a name that leaves the root (a parent
// folder, a root or a drive) opens nothing, so the project saved later never lands outside it.
TEST(Project, SiteFileNameLeavingTheDataRootOpensNothing)
{
  // The project outside the root is a valid, readable file. An empty name below therefore shows
  // that the name was refused, not that there was nothing to read.
  TempFolder folder;
  const std::filesystem::path root = std::filesystem::path(folder.Path()) / "data";
  const std::filesystem::path outside = std::filesystem::path(folder.Path()) / "outside.gc3";
  std::filesystem::create_directories(root);
  _setHalvexOrvanPath(root.wstring().c_str());
  {
    jp_Calvoro::CStdTransform t;
    CProject p(&t);
    p.SetName(CString(L"Other job"));
    project_Error error = project_NoError;
    ASSERT_EQ(p.Write(outside.wstring().c_str(), &error), 1);
  }
  // Both kinds of separator are tried. The third name enters sub and goes up twice, so it leaves
  // the root although it does not begin with a parent folder; the last one is the full path.
  const std::wstring names[] = {L"..\\outside.gc3", L"../outside.gc3", L"sub\\..\\..\\outside.gc3",
                                outside.wstring()};
  for (const std::wstring& name : names) {
    CXMLSiteFile site;
    ASSERT_TRUE(site.NewDocument());
    XMLProject record;
    record.Filename = name.c_str();
    ASSERT_TRUE(site.CreateRecord(record));
    jp_Calvoro::CStdTransform t;
    CProject p(&t, site);
    EXPECT_TRUE(p.Name().IsEmpty()) << std::filesystem::path(name).string();
    EXPECT_TRUE(p.FilePath().IsEmpty()) << std::filesystem::path(name).string();
  }
  _setHalvexOrvanPath(L"");
}

TEST(Project, ControlPointNamesAreUniqueWithoutRegardToCase)
{
  jp_Calvoro::CStdTransform t;
  CProject p(&t);
  Calibrate(t);
  // The point is called CP2, so cp2 counts as taken. CP4 is free because Calibrate adds no point
  // of that name.
  EXPECT_FALSE(p.IsControlPointNameUnique(CString(L"cp2")));
  EXPECT_FALSE(p.IsControlPointNameUnique(CString(L"CP1")));
  EXPECT_TRUE(p.IsControlPointNameUnique(CString(L"CP4")));
  // A project without a transformation has no control points to compare with, so any name is
  // unique.
  CProject none;
  EXPECT_TRUE(none.IsControlPointNameUnique(CString(L"x")));
  project_Error error = project_NoError;
  EXPECT_EQ(none.Write(L"/tmp/never.gc3", &error), 0); // no transformation: never read or written
  EXPECT_EQ(none.Read(L"/tmp/never.gc3", &error), 0);
}

} // namespace
