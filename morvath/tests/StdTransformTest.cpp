#include "morvath/StdTransform.h"
#include "morvath/geodetic/CsGeoid.h"
#include "morvath/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

using namespace jp_Calvoro;
using morvath_test::LogCapture;
using morvath_test::ScratchFolder;
using morvath_test::SourceCatalogue;

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
const std::string kEgm96 = std::string(MORVATH_PROJ_DATA_DIR) + "/egm96_15.gtx";

// A transformation on UTM zone 32 north, WGS84, with the projection in use.
void UseUtm32(CStdTransform& t)
{
  SourceCatalogue();
  ASSERT_EQ(t.SetProjection(L"UTM32N", L"WGS84"), 1);
  ASSERT_EQ(t.SetUseProjection(1), 1);
}

// The EGM96 geoid converted into folder as name.
bool MakeGeoid(const ScratchFolder& folder, const wchar_t* name)
{
  return std::filesystem::exists(kEgm96) &&
         qelv::csx::ConvertGtxToGeoidFile(std::filesystem::path(kEgm96).wstring(),
                                          (folder.Path() / name).wstring(), L"EGM96", L"WGS84");
}

// Positions about a site near Zurich.
const std::vector<geo_llh>& SitePositions()
{
  static const std::vector<geo_llh> positions = {{47.3701 * kDeg, 8.5402 * kDeg, 410.0},
                                                 {47.3725 * kDeg, 8.5431 * kDeg, 415.5},
                                                 {47.3689 * kDeg, 8.5467 * kDeg, 420.2},
                                                 {47.3662 * kDeg, 8.5399 * kDeg, 408.7}};
  return positions;
}

// The first count site positions as calibration points whose local coordinates are the plain
// UTM 32 north grid moved by a site shift, added to t.
void AddShiftedSitePoints(CStdTransform& t, size_t count)
{
  CStdTransform plain;
  UseUtm32(plain);
  for (size_t i = 0; i < count; ++i) {
    geo_nee grid{};
    ASSERT_EQ(plain.Forward(SitePositions()[i], grid), 1);
    morvath_CalibrationPoint p{};
    p.name[0] = static_cast<wchar_t>(L'A' + i);
    p.wgs84 = SitePositions()[i];
    p.local = {grid.north - 5000000.0, grid.east - 400000.0, grid.elev - 380.0};
    p.alternate = p.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
    morvath_Error error = morvath_NoMemory;
    ASSERT_EQ(t.AddPoint(&p, &error), 1);
  }
}

// Every calibration point of t goes forward onto its local coordinates and back onto its position.
void ExpectPointsReproduced(CStdTransform& t)
{
  for (int i = 0; i < t.NumberOfPoints(); ++i) {
    SCOPED_TRACE(testing::Message() << "point " << i);
    const morvath_CalibrationPoint& p = *t.NthPoint(i);
    geo_nee grid{};
    ASSERT_EQ(t.Forward(p.wgs84, grid), 1);
    EXPECT_NEAR(grid.north, p.local.north, 1e-4);
    EXPECT_NEAR(grid.east, p.local.east, 1e-4);
    EXPECT_NEAR(grid.elev, p.local.elev, 1e-4);
    EXPECT_LT(t.NthHResidual(i), 1e-4);
    geo_llh back{};
    ASSERT_EQ(t.Reverse(p.local, back), 1);
    EXPECT_NEAR(back.lat, p.wgs84.lat, 1e-10);
    EXPECT_NEAR(back.lon, p.wgs84.lon, 1e-10);
  }
}

} // namespace

TEST(StdTransform, ProjectionWithoutPointsGivesPlainGridCoordinates)
{
  CStdTransform t;
  UseUtm32(t);
  EXPECT_EQ(t.IsCalibrated(), 1);
  geo_nee grid{};
  ASSERT_EQ(t.Forward(geo_llh{48.0 * kDeg, 9.0 * kDeg, 100.0}, grid), 1);
  EXPECT_NEAR(grid.north, 5316300.224451, 0.001);
  EXPECT_NEAR(grid.east, 500000.0, 0.001);
  EXPECT_NEAR(grid.elev, 100.0, 1e-6);
  geo_llh back{};
  ASSERT_EQ(t.Reverse(grid, back), 1);
  EXPECT_NEAR(back.lat, 48.0 * kDeg, 1e-11);
  EXPECT_NEAR(back.lon, 9.0 * kDeg, 1e-11);
  EXPECT_NEAR(back.height, 100.0, 1e-6);
  EXPECT_EQ(t.OriginEast(), 500000.0);
  EXPECT_EQ(t.HorizontalScale(), 0.9996);
  CString projection, datum;
  ASSERT_EQ(t.GetProjectionName(projection, datum), 1);
  EXPECT_EQ(projection, CString(L"UTM32N"));
  EXPECT_EQ(datum, CString(L"WGS84"));
}

TEST(StdTransform, WithoutProjectionOrPointsForwardKeepsOnlyTheHeight)
{
  CStdTransform t;
  geo_nee grid{1, 2, 3};
  EXPECT_EQ(t.Forward(geo_llh{0.8, 0.1, 55.0}, grid), 1);
  EXPECT_EQ(grid.north, GEO_UNSET);
  EXPECT_EQ(grid.east, GEO_UNSET);
  EXPECT_EQ(grid.elev, 55.0);
  EXPECT_EQ(t.Forward(geo_llh{GEO_UNSET, 0.1, 55.0}, grid), 0);
  EXPECT_EQ(t.IsCalibrated(), 0);
}

TEST(StdTransform, ProjectionSettersKeepThePreviousSystemOnFailure)
{
  CStdTransform t;
  EXPECT_EQ(t.SetUseProjection(1), 0);
  EXPECT_EQ(t.IsProjectionUsed(), 0);
  EXPECT_EQ(t.SetUseProjection(0), 1);
  UseUtm32(t);
  struct Case {
    const wchar_t* projection;
    const wchar_t* datum;
  };
  for (const Case& c :
       std::vector<Case>{{L"", L"WGS84"}, {L"Atlantis", L"WGS84"}, {L"UTM33N", L"NoSuchDatum"}}) {
    EXPECT_EQ(t.SetProjection(c.projection, c.datum), 0);
    EXPECT_EQ(t.GetProjection()->GetProjectionID(), CString(L"UTM32N"));
    EXPECT_EQ(t.ProjectionName(), CString(c.projection)); // the stored names change all the same
  }
  EXPECT_EQ(t.IsProjectionUsed(), 1);
  t.Reset();
  EXPECT_EQ(t.IsProjectionSet(), 0);
  EXPECT_EQ(t.IsProjectionUsed(), 0);
}

TEST(StdTransform, CalibrationOnTopOfTheProjectionRemovesASiteShift)
{
  CStdTransform plain;
  UseUtm32(plain);
  CStdTransform t;
  UseUtm32(t);
  const std::vector<geo_llh> positions = {{47.3701 * kDeg, 8.5402 * kDeg, 410.0},
                                          {47.3725 * kDeg, 8.5431 * kDeg, 415.5},
                                          {47.3689 * kDeg, 8.5467 * kDeg, 420.2},
                                          {47.3662 * kDeg, 8.5399 * kDeg, 408.7}};
  for (size_t i = 0; i < positions.size(); ++i) {
    geo_nee grid{};
    ASSERT_EQ(plain.Forward(positions[i], grid), 1);
    morvath_CalibrationPoint p{};
    p.name[0] = static_cast<wchar_t>(L'A' + i);
    p.wgs84 = positions[i];
    p.local = {grid.north - 5000000.0, grid.east - 400000.0, grid.elev - 380.0};
    p.alternate = p.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
    morvath_Error error = morvath_NoMemory;
    ASSERT_EQ(t.AddPoint(&p, &error), 1);
  }
  EXPECT_LT(t.MaxHResidual(), 1e-6);
  EXPECT_LT(t.MaxVResidual(), 1e-6);
  EXPECT_NEAR(t.GetGeoHorizontalAdjustment()->Scale(), 1.0, 1e-9);
  geo_nee grid{};
  const geo_llh probe{47.3700 * kDeg, 8.5420 * kDeg, 400.0};
  ASSERT_EQ(t.Forward(probe, grid), 1);
  geo_nee reference{};
  plain.Forward(probe, reference);
  EXPECT_NEAR(grid.north, reference.north - 5000000.0, 1e-4);
  EXPECT_NEAR(grid.east, reference.east - 400000.0, 1e-4);
  geo_llh back{};
  ASSERT_EQ(t.Reverse(grid, back), 1);
  EXPECT_NEAR(back.lat, probe.lat, 1e-11);
  EXPECT_NEAR(back.lon, probe.lon, 1e-11);
  EXPECT_NEAR(back.height, probe.height, 1e-6);
}

TEST(StdTransform, GeoidTurnsEllipsoidalIntoOrthometricHeights)
{
  ScratchFolder folder("stdgeoid");
  if (!MakeGeoid(folder, L"EGM96.GFF"))
    GTEST_SKIP() << "the engine's EGM96 grid is not installed";
  qelv::csx::CCsGeoid reference;
  ASSERT_TRUE(reference.Load((folder.Path() / "EGM96.GFF").wstring(), L"GeoidGFF", L""));
  const geo_llh p{48.0 * kDeg, 9.0 * kDeg, 500.0};
  double n = 0;
  ASSERT_TRUE(reference.Undulation(48.0, 9.0, n));

  CStdTransform t;
  UseUtm32(t);
  EXPECT_EQ(t.SetGeoidFullPath(CString(folder.W().c_str()) + L"\\notes.txt"), 0);
  EXPECT_EQ(t.IsGeoidSet(), 0);
  ASSERT_EQ(t.SetGeoidFullPath(CString(folder.W().c_str()) + L"\\EGM96.GFF"), 1);
  EXPECT_EQ(t.IsGeoidSet(), 1);
  EXPECT_EQ(t.IsGeoidUsed(), 1);
  EXPECT_EQ(t.GetGeoidName(), CString(L"EGM96"));
  EXPECT_EQ(t.GetGeoidFileName(), CString(L"EGM96.GFF"));
  double h = 0;
  ASSERT_EQ(t.OrthoHt(p, h), 1);
  EXPECT_NEAR(h, 500.0 - n, 1e-9);
  geo_nee grid{};
  ASSERT_EQ(t.Forward(p, grid), 1);
  EXPECT_NEAR(grid.elev, 500.0 - n, 1e-3);
  geo_llh back{};
  ASSERT_EQ(t.Reverse(grid, back), 1);
  EXPECT_NEAR(back.height, 500.0, 1e-3);

  // The grid form without geoid keeps ellipsoidal heights.
  const double in[3] = {p.lat, p.lon, p.height};
  double out[3];
  ASSERT_EQ(t.WGS_BLh_to_Grid(in, out), 1);
  EXPECT_NEAR(out[2], 500.0, 1e-6);
  EXPECT_NEAR(out[0], grid.north, 1e-6);

  // Switching the geoid off gives ellipsoidal heights again; dropping it leaves nothing dangling.
  ASSERT_EQ(t.SetUseGeoid(0), 1);
  ASSERT_EQ(t.Forward(p, grid), 1);
  EXPECT_NEAR(grid.elev, 500.0, 1e-6);
  CStdTransform copy(t);
  t.ResetGeoid(1);
  EXPECT_EQ(t.IsGeoidSet(), 0);
  EXPECT_TRUE(t.GetGeoidFileName().IsEmpty());
  ASSERT_EQ(copy.SetUseGeoid(1), 1);
  ASSERT_EQ(copy.Forward(p, grid), 1);
  EXPECT_NEAR(grid.elev, 500.0 - n, 1e-3);
}

TEST(StdTransform, UnreadableGeoidFileIsLoggedAndKeepsThePreviousGeoid)
{
  ScratchFolder folder("stdbadgeoid");
  if (!MakeGeoid(folder, L"good.gff"))
    GTEST_SKIP() << "the engine's EGM96 grid is not installed";
  std::ofstream(folder.Path() / "broken.jff") << "not a geoid";
  CStdTransform t;
  ASSERT_EQ(t.SetGeoidFolder(CString(folder.W().c_str()) + L"\\"), 1);
  ASSERT_EQ(t.SetGeoidFile(L"good.gff", 1), 1);
  EXPECT_EQ(t.GetGeoidFilePath(), CString(folder.W().c_str()) + L"\\good.gff");
  LogCapture log;
  t.SetGeoidFile(L"broken.jff", 1);
  EXPECT_TRUE(log.Contains("CStdTransform::SetGeoidFile CCsGeoid setGeoid NOK"));
  EXPECT_EQ(t.GetGeoidName(), CString(L"EGM96"));
  t.SetGeoidFile(L"missing.gff", 1);
  EXPECT_EQ(t.GetGeoidName(), CString(L"EGM96"));
  EXPECT_EQ(t.GetGeoidFileName(), CString(L"missing.gff"));
}

TEST(StdTransform, FileNamesFromAStoredTransformationStayInTheGeoidFolder)
{
  const struct {
    const wchar_t* name;
    const wchar_t* path; // empty: refused
  } cases[] = {
      {L"EGM96.GFF", L"C:\\site\\geoids\\EGM96.GFF"},
      {L"uk\\OSGM02.gff", L"C:\\site\\geoids\\uk\\OSGM02.gff"},
      {L"..\\EGM96.GFF", L""},
      {L"uk\\..\\..\\..\\secrets.gff", L""},
      {L"D:\\other\\EGM96.GFF", L""},
      {L"\\etc\\EGM96.GFF", L""},
      {L"/etc/EGM96.GFF", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.name).GetString());
    CStdTransform t;
    ASSERT_EQ(t.SetGeoidFolder(L"C:\\site\\geoids"), 1);
    LogCapture log;
    t.SetGeoidFile(c.name, 1);
    EXPECT_EQ(t.GetGeoidFilePath(), CString(c.path));
    t.SetSnakeGridDataFileName(c.name);
    EXPECT_EQ(t.GetSnakeGridDataFilePath(), CString(c.path));
    EXPECT_EQ(log.Contains("file name leaves its folder"), !*c.path);
    EXPECT_EQ(t.IsGeoidSet(), 0);
  }
}

TEST(StdTransform, LocalApproximationReproducesTheProjectedCalibration)
{
  CStdTransform t;
  UseUtm32(t);
  const geo_llh centre{47.37 * kDeg, 8.54 * kDeg, 420.0};
  geo_nee c{};
  ASSERT_EQ(t.Forward(centre, c), 1);
  CRedUruvoformation target;
  ASSERT_EQ(t.LocalApproximation(target, centre, 100.0), 1);
  ASSERT_EQ(target.NumberOfPoints(), 4);
  const double offsets[4][2] = {{50, -50}, {50, 50}, {-50, -50}, {-50, 50}};
  for (int i = 0; i < 4; ++i) {
    const auto* p = target.NthPoint(i);
    EXPECT_NEAR(p->local.north, c.north + offsets[i][0], 1e-9);
    EXPECT_NEAR(p->local.east, c.east + offsets[i][1], 1e-9);
    geo_nee grid{};
    ASSERT_EQ(target.Forward(p->wgs84, grid), 1);
    EXPECT_NEAR(grid.north, p->local.north, 1e-3);
    EXPECT_NEAR(grid.east, p->local.east, 1e-3);
    EXPECT_NEAR(grid.elev, p->local.elev, 1e-3);
  }
  EXPECT_EQ(t.LocalApproximation(target, centre, 0.0), 0);
  EXPECT_EQ(t.LocalApproximation(target, geo_llh{GEO_UNSET, 0, 0}, 100.0), 0);
}

TEST(StdTransform, GeoidSlopesOfAnUnsetPositionAreTheSmallestNormal)
{
  CStdTransform t;
  double north = 0, east = 0;
  EXPECT_EQ(t.GeoidSlopes(GEO_UNSET, 0.1, 0, north, east), 0);
  EXPECT_EQ(north, 2.2250738585072014e-308);
  EXPECT_EQ(east, 2.2250738585072014e-308);
  UseUtm32(t);
  // Without a geoid the local datum WGS84 has level heights: no slope.
  ASSERT_EQ(t.GeoidSlopes(48.0 * kDeg, 9.0 * kDeg, 100.0, north, east), 1);
  EXPECT_NEAR(north, 0.0, 1e-9);
  EXPECT_NEAR(east, 0.0, 1e-9);
}

// Within 0.0002 rad (1.3 km) of the north pole the step northward that measures the slope would
// pass the pole, where neither the geoid nor the datum shift gives a height: the slope must stay
// that of the heights about the point, as a little farther south, not that of the whole geoid
// separation or datum height difference over a few metres.
TEST(StdTransform, GeoidSlopesNextToTheNorthPoleStayThoseOfTheSurroundings)
{
  ScratchFolder folder("polegeoid");
  const bool geoid = MakeGeoid(folder, L"EGM96.GFF");
  struct Case {
    const char* label;
    const wchar_t* projection;
    const wchar_t* datum;
    bool withGeoid;
  };
  const Case cases[] = {{"polar grid with the geoid", L"UPS-North", L"WGS84", true},
                        {"ED50 heights without a geoid", L"UTM32N", L"ED50", false}};
  for (const Case& c : cases) {
    if (c.withGeoid && !geoid)
      continue; // the engine's EGM96 grid is not installed
    CStdTransform t;
    SourceCatalogue();
    ASSERT_EQ(t.SetProjection(c.projection, c.datum), 1) << c.label;
    ASSERT_EQ(t.SetUseProjection(1), 1) << c.label;
    if (c.withGeoid) {
      ASSERT_EQ(t.SetGeoidFullPath(CString(folder.W().c_str()) + L"\\EGM96.GFF"), 1) << c.label;
    }
    double refNorth = 0, refEast = 0;
    ASSERT_EQ(t.GeoidSlopes(89.985 * kDeg, 30.0 * kDeg, 100.0, refNorth, refEast), 1) << c.label;
    ASSERT_LT(std::fabs(refNorth), 1e-4) << c.label;
    for (const double lat : {89.99, 89.995, 89.9999}) {
      double north = 1, east = 1;
      ASSERT_EQ(t.GeoidSlopes(lat * kDeg, 30.0 * kDeg, 100.0, north, east), 1) << c.label;
      EXPECT_NEAR(north, refNorth, 2e-5) << c.label << " at " << lat;
      EXPECT_LT(std::fabs(east), 1e-4) << c.label << " at " << lat;
    }
  }
}

TEST(StdTransform, DatumConversionsOfTheLocalDatum)
{
  CStdTransform t;
  SourceCatalogue();
  ASSERT_EQ(t.SetProjection(L"UTM32N", L"ED50"), 1);
  const double wgs[3] = {48.0 * kDeg, 9.0 * kDeg, 100.0};
  double local[3], back[3], xyz[3];
  EXPECT_EQ(t.ToLocalDatum(wgs, local), 0); // projection not in use
  ASSERT_EQ(t.SetUseProjection(1), 1);
  ASSERT_EQ(t.ToLocalDatum(wgs, local), 1);
  EXPECT_GT(std::fabs(local[0] - wgs[0]) + std::fabs(local[1] - wgs[1]), 1e-6); // ED50 differs
  ASSERT_EQ(t.ToWGSDatum(local, back), 1);
  EXPECT_NEAR(back[0], wgs[0], 1e-10);
  EXPECT_NEAR(back[1], wgs[1], 1e-10);
  ASSERT_EQ(t.LocalDatum_BLh_to_XYZ(local, xyz), 1);
  ASSERT_EQ(t.LocalDatum_XYZ_to_BLh(xyz, back), 1);
  EXPECT_NEAR(back[0], local[0], 1e-12);
  EXPECT_NEAR(back[2], local[2], 1e-6);
  const double equator[3] = {0, 0, 0.001};
  ASSERT_EQ(t.WGS_BLh_to_XYZ(equator, xyz), 1);
  EXPECT_NEAR(xyz[0], 6378137.001, 1e-6);
  double grid[3], geo[3];
  ASSERT_EQ(t.WGS_BLh_to_Grid(wgs, grid), 1);
  ASSERT_EQ(t.Grid_to_WGS_BLH(grid, geo), 1);
  EXPECT_NEAR(geo[0], wgs[0], 1e-10);
}

TEST(StdTransform, SnakeGridFileReachesTheCatalogueWhenApplied)
{
  SourceCatalogue();
  CStdTransform t;
  t.SetGeoidFolder(L"C:\\site");
  t.SetSnakeGridDataFileName(L"rail.dat");
  EXPECT_EQ(t.GetSnakeGridDataFilePath(), CString(L"C:\\site\\rail.dat"));
  EXPECT_NE(GetProjectionFactory().GetSnakeGridDataFile(), CString(L"C:\\site\\rail.dat"));
  t.SetApplySnakeGridDataFileToGlobalSetting(true);
  EXPECT_EQ(GetProjectionFactory().GetSnakeGridDataFile(), CString(L"C:\\site\\rail.dat"));
  GetProjectionFactory().SetSnakeGridDataFile(CString());
}

TEST(StdTransform, ConcurrentConversionsShareTheWgs84SystemsSafely)
{
  CStdTransform a, b;
  UseUtm32(a);
  SourceCatalogue();
  ASSERT_EQ(b.SetProjection(L"UK-NationalGrid", L"OSGB36"), 1);
  ASSERT_EQ(b.SetUseProjection(1), 1);
  const geo_llh pa{48.0 * kDeg, 9.0 * kDeg, 100.0}, pb{51.5072 * kDeg, -0.1276 * kDeg, 45.0};
  geo_nee ea{}, eb{};
  ASSERT_EQ(a.Forward(pa, ea), 1);
  ASSERT_EQ(b.Forward(pb, eb), 1);
  std::vector<int> wrong(2, 0);
  auto run = [&](CStdTransform& t, const geo_llh& p, const geo_nee& expected, int& bad) {
    for (int i = 0; i < 2000; ++i) {
      geo_nee g{};
      if (!t.Forward(p, g) || g.north != expected.north || g.east != expected.east)
        ++bad;
    }
  };
  std::thread ta(run, std::ref(a), std::cref(pa), std::cref(ea), std::ref(wrong[0]));
  std::thread tb(run, std::ref(b), std::cref(pb), std::cref(eb), std::ref(wrong[1]));
  ta.join();
  tb.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}

// The site's calibration is converted by the sensors' threads while a dialog adds and drops a
// point: every conversion sees the calibration before or after a change, never half of one.
TEST(StdTransform, PointsChangeWhileAnotherThreadConverts)
{
  CStdTransform t;
  const std::vector<geo_llh> positions = {{47.3701 * kDeg, 8.5402 * kDeg, 410.0},
                                          {47.3725 * kDeg, 8.5431 * kDeg, 415.5},
                                          {47.3689 * kDeg, 8.5467 * kDeg, 420.2}};
  auto point = [&](size_t i) {
    morvath_CalibrationPoint p{};
    p.name[0] = static_cast<wchar_t>(L'A' + i);
    p.wgs84 = positions[i];
    p.local = {1000.0 + 100.0 * static_cast<double>(i), 2000.0 + 50.0 * static_cast<double>(i), 400.0};
    p.alternate = p.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
    return p;
  };
  const morvath_CalibrationPoint points[] = {point(0), point(1), point(2)};
  morvath_Error error = morvath_NoMemory;
  for (size_t i = 0; i < 2; ++i)
    ASSERT_EQ(t.AddPoint(&points[i], &error), 1);
  const geo_llh probe{47.3700 * kDeg, 8.5420 * kDeg, 400.0};
  geo_nee withTwo{}, withThree{};
  ASSERT_EQ(t.Forward(probe, withTwo), 1);
  ASSERT_EQ(t.AddPoint(&points[2], &error), 1);
  ASSERT_EQ(t.Forward(probe, withThree), 1);
  ASSERT_GT(std::abs(withTwo.north - withThree.north) + std::abs(withTwo.east - withThree.east), 1e-6);

  std::atomic<bool> done{false};
  int other = 0;
  std::thread converter([&] {
    while (!done.load()) {
      geo_nee g{};
      t.Forward(probe, g);
      const bool two = g.north == withTwo.north && g.east == withTwo.east;
      const bool three = g.north == withThree.north && g.east == withThree.east;
      if (!two && !three)
        ++other;
    }
  });
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(t.DeleteNthPoint(2, &error), 1);
    ASSERT_EQ(t.AddPoint(&points[2], &error), 1);
  }
  done.store(true);
  converter.join();
  EXPECT_EQ(other, 0);
}

// A document whose coordinates run south and west turns the reference frame by half a turn; the
// calibration on the projection must then still put its points onto their local coordinates.
TEST(StdTransform, ReferenceFrameRotationWithAProjectionKeepsPointsOnTheirLocalCoordinates)
{
  for (const double rotation : {0.01, std::numbers::pi}) {
    SCOPED_TRACE(testing::Message() << "rotation " << rotation);
    CStdTransform t;
    UseUtm32(t);
    t.SetReferenceFrameRotation(rotation);
    AddShiftedSitePoints(t, 4);
    ASSERT_EQ(t.IsCalibrated(), 1);
    ExpectPointsReproduced(t);
  }
}

// One or two points on a projection solve no shift of their own: the calibration must still move
// the grid onto the site, whatever default rotation a project file gives a single point.
TEST(StdTransform, OneOrTwoPointsOnAProjectionMoveTheGridOntoTheSite)
{
  for (const size_t count : {1u, 2u}) {
    SCOPED_TRACE(testing::Message() << count << " points");
    CStdTransform t;
    UseUtm32(t);
    AddShiftedSitePoints(t, count);
    ASSERT_EQ(t.IsCalibrated(), 1);
    ExpectPointsReproduced(t);
    EXPECT_LT(t.MaxHResidual(), 1e-4);
    EXPECT_LT(t.MaxVResidual(), 1e-4);
  }
  CStdTransform t;
  UseUtm32(t);
  AddShiftedSitePoints(t, 1);
  t.SetDefaultScaleAndRotation(1.0, 0.3);
  EXPECT_EQ(t.HorizontalRotation(), 0.3);
  const morvath_CalibrationPoint& p = *t.NthPoint(0);
  geo_nee grid{};
  ASSERT_EQ(t.Forward(p.wgs84, grid), 1);
  EXPECT_NEAR(grid.north, p.local.north, 1e-4);
  EXPECT_NEAR(grid.east, p.local.east, 1e-4);
}

// Taking over another transformation's settings takes over its geoid too: a project read over
// one with a geoid keeps none of the old one, whether it names none or one not found here.
TEST(StdTransform, AssignmentTakesTheOtherTransformationsGeoidOrNone)
{
  ScratchFolder folder("stdassigngeoid");
  if (!MakeGeoid(folder, L"EGM96.GFF"))
    GTEST_SKIP() << "the engine's EGM96 grid is not installed";
  const geo_llh p{48.0 * kDeg, 9.0 * kDeg, 500.0};
  const struct {
    const wchar_t* name;
    int use;
  } cases[] = {{L"", 0}, {L"missing.gff", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.name).GetString());
    CStdTransform t;
    UseUtm32(t);
    ASSERT_EQ(t.SetGeoidFolder(CString(folder.W().c_str())), 1);
    ASSERT_EQ(t.SetGeoidFile(L"EGM96.GFF", 1), 1);
    ASSERT_EQ(t.IsGeoidSet(), 1);
    CStdTransform other;
    UseUtm32(other);
    other.SetGeoidFolder(CString(folder.W().c_str()));
    other.SetGeoidFile(c.name, c.use);
    ASSERT_EQ(other.IsGeoidSet(), 0);
    t = other;
    EXPECT_EQ(t.IsGeoidSet(), 0);
    EXPECT_TRUE(t.GetGeoidName().IsEmpty());
    EXPECT_EQ(t.GetGeoidFileName(), CString(c.name));
    geo_nee expected{}, grid{};
    ASSERT_EQ(other.Forward(p, expected), 1);
    ASSERT_EQ(t.Forward(p, grid), 1);
    EXPECT_NEAR(grid.elev, expected.elev, 1e-9);
  }
}

// With a projection in use a point is calibrated from its WGS84 position or from the grid values
// typed for it. One with neither (or marked as entered from grid values without holding them, as
// projects saved before those values were kept can hold) has nothing to calibrate from: it takes
// no part in the solution, which is then that of the other points, and it shows no residual.
TEST(StdTransform, APointWithoutAPositionOrGridValuesTakesNoPartOnAProjection)
{
  const struct {
    const char* label;
    std::uint32_t flags; // besides horizontal and vertical
  } unplaced[] = {{"neither", 0u}, {"grid values marked but not held", CALPT_HAS_PROJECTED | CALPT_ENTERED}};
  for (const size_t measured : {4u, 2u, 1u}) {
    CStdTransform reference;
    UseUtm32(reference);
    AddShiftedSitePoints(reference, measured);
    for (const auto& u : unplaced) {
      SCOPED_TRACE(testing::Message() << measured << " measured, " << u.label);
      CStdTransform t;
      UseUtm32(t);
      AddShiftedSitePoints(t, measured);
      morvath_CalibrationPoint p{};
      p.name[0] = L'U';
      p.wgs84 = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
      const morvath_CalibrationPoint& first = *t.NthPoint(0);
      p.local = {first.local.north + 250.0, first.local.east + 400.0, first.local.elev + 2.0};
      p.alternate = p.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
      p.hResidual = p.vResidual = GEO_UNSET;
      p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | u.flags;
      morvath_Error error = morvath_NoMemory;
      EXPECT_EQ(t.AddPoint(&p, &error), 1);
      EXPECT_EQ(t.NumberOfCalibratedPoints(), static_cast<int>(measured));
      EXPECT_NEAR(t.GetGeoHorizontalAdjustment()->Scale(), reference.GetGeoHorizontalAdjustment()->Scale(),
                  1e-12);
      EXPECT_NEAR(t.HorizontalRotation(), reference.HorizontalRotation(), 1e-12);
      EXPECT_NEAR(t.VerticalHeightAdjustment(), reference.VerticalHeightAdjustment(), 1e-9);
      EXPECT_NEAR(t.MaxHResidual(), reference.MaxHResidual(), 1e-9);
      EXPECT_NEAR(t.MaxVResidual(), reference.MaxVResidual(), 1e-9);
      const int added = static_cast<int>(measured);
      EXPECT_EQ(t.NthHResidual(added), GEO_UNSET);
      EXPECT_EQ(t.NthVResidual(added), GEO_UNSET);
      for (int i = 0; i < added; ++i) {
        const morvath_CalibrationPoint& q = *t.NthPoint(i);
        geo_nee grid{};
        ASSERT_EQ(t.Forward(q.wgs84, grid), 1);
        EXPECT_NEAR(grid.north, q.local.north, 1e-4) << i;
        EXPECT_NEAR(grid.east, q.local.east, 1e-4) << i;
        EXPECT_NEAR(grid.elev, q.local.elev, 1e-4) << i;
      }
    }
  }
}

// A point entered from grid values and used only horizontally need not have a grid elevation. It
// must still be taken into the reference frame as the measured points are, or a document that
// turns the frame (coordinates running south and west) sets it half a turn away from them.
TEST(StdTransform, AHorizontalPointTypedWithoutElevationFollowsTheReferenceFrame)
{
  CStdTransform plain;
  UseUtm32(plain);
  const geo_llh typedAt{47.3710 * kDeg, 8.5370 * kDeg, 412.1};
  geo_nee typedGrid{};
  ASSERT_EQ(plain.Forward(typedAt, typedGrid), 1);
  for (const double rotation : {0.0, 0.01, std::numbers::pi}) {
    SCOPED_TRACE(testing::Message() << "rotation " << rotation);
    CStdTransform reference;
    UseUtm32(reference);
    reference.SetReferenceFrameRotation(rotation);
    AddShiftedSitePoints(reference, 3);
    CStdTransform t;
    UseUtm32(t);
    t.SetReferenceFrameRotation(rotation);
    AddShiftedSitePoints(t, 3);
    morvath_CalibrationPoint p{};
    p.name[0] = L'T';
    p.wgs84 = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.local = {typedGrid.north - 5000000.0, typedGrid.east - 400000.0, GEO_UNSET};
    p.alternate = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    p.projected = {typedGrid.north, typedGrid.east, GEO_UNSET};
    p.hResidual = p.vResidual = GEO_UNSET;
    p.flags = CALPT_HORIZONTAL | CALPT_HAS_PROJECTED | CALPT_ENTERED;
    morvath_Error error = morvath_NoMemory;
    ASSERT_EQ(t.AddPoint(&p, &error), 1);
    EXPECT_EQ(t.NumberOfCalibratedPoints(), 4);
    EXPECT_LT(t.NthHResidual(3), 1e-4);
    EXPECT_LT(t.MaxHResidual(), 1e-4);
    EXPECT_NEAR(t.GetGeoHorizontalAdjustment()->Scale(), reference.GetGeoHorizontalAdjustment()->Scale(),
                1e-9);
    EXPECT_NEAR(std::remainder(t.HorizontalRotation() - reference.HorizontalRotation(), 2 * std::numbers::pi),
                0.0, 1e-9);
    geo_nee grid{};
    ASSERT_EQ(t.Forward(typedAt, grid), 1);
    EXPECT_NEAR(grid.north, p.local.north, 1e-4);
    EXPECT_NEAR(grid.east, p.local.east, 1e-4);
  }
}

// A point with a horizontal position but no height to start from (no WGS84 height, or grid values
// typed without an elevation) has nothing to give the vertical solution, even when marked for it:
// the heights come out as with the point used horizontally only, and it shows no vertical residual.
TEST(StdTransform, APointWithoutAHeightTakesNoPartInTheVerticalSolution)
{
  CStdTransform plain;
  UseUtm32(plain);
  const geo_llh at{47.3710 * kDeg, 8.5370 * kDeg, 412.1};
  geo_nee atGrid{};
  ASSERT_EQ(plain.Forward(at, atGrid), 1);
  const struct {
    const char* label;
    bool projection;
  } cases[] = {{"WGS84 position without height", false}, {"grid values without elevation", true}};
  for (const auto& c : cases) {
    for (const size_t measured : {3u, 2u, 1u}) {
      SCOPED_TRACE(testing::Message() << c.label << ", " << measured << " measured");
      morvath_CalibrationPoint p{};
      p.name[0] = L'H';
      p.wgs84 = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
      p.local = {atGrid.north - 5000000.0, atGrid.east - 400000.0, atGrid.elev - 380.0};
      p.alternate = p.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
      p.hResidual = p.vResidual = GEO_UNSET;
      if (c.projection) {
        p.projected = {atGrid.north, atGrid.east, GEO_UNSET};
        p.flags = CALPT_HAS_PROJECTED | CALPT_ENTERED;
      } else {
        p.wgs84 = {at.lat, at.lon, GEO_UNSET};
      }
      CStdTransform reference, t;
      for (CStdTransform* x : {&reference, &t}) {
        if (c.projection)
          UseUtm32(*x);
        AddShiftedSitePoints(*x, measured);
      }
      morvath_CalibrationPoint horizontal = p;
      horizontal.flags |= CALPT_HORIZONTAL;
      p.flags |= CALPT_HORIZONTAL | CALPT_VERTICAL;
      morvath_Error error = morvath_NoMemory;
      ASSERT_EQ(reference.AddPoint(&horizontal, &error), 1);
      ASSERT_EQ(t.AddPoint(&p, &error), 1);
      ASSERT_EQ(t.IsCalibrated(), 1);
      EXPECT_NEAR(t.VerticalHeightAdjustment(), reference.VerticalHeightAdjustment(), 1e-9);
      EXPECT_NEAR(t.VerticalSlopeNorth(), reference.VerticalSlopeNorth(), 1e-12);
      EXPECT_NEAR(t.VerticalSlopeEast(), reference.VerticalSlopeEast(), 1e-12);
      EXPECT_NEAR(t.MaxVResidual(), reference.MaxVResidual(), 1e-9);
      EXPECT_EQ(t.NthVResidual(static_cast<int>(measured)), GEO_UNSET);
      EXPECT_NEAR(t.NthHResidual(static_cast<int>(measured)),
                  reference.NthHResidual(static_cast<int>(measured)), 1e-9);
      for (size_t i = 0; i < measured; ++i) {
        geo_nee grid{}, expected{};
        ASSERT_EQ(t.Forward(SitePositions()[i], grid), 1);
        ASSERT_EQ(reference.Forward(SitePositions()[i], expected), 1);
        EXPECT_NEAR(grid.elev, expected.elev, 1e-6) << i;
      }
    }
  }
}

// Two points and a similarity (shift, turn, scale) are four equations for four unknowns: the
// calibration must put both points exactly onto their local coordinates, on the plane about the
// points as on a projection, whatever the reference frame and whatever scale the site needs.
TEST(StdTransform, TwoPointsFallExactlyOnTheirLocalCoordinates)
{
  CStdTransform plain;
  UseUtm32(plain);
  for (const bool projection : {false, true}) {
    for (const double frame : {0.0, 0.01, std::numbers::pi}) {
      for (const double scale : {1.0, 1.0004}) {
        SCOPED_TRACE(testing::Message() << (projection ? "projection" : "plane") << ", frame rotation "
                                        << frame << ", scale " << scale);
        CStdTransform t;
        if (projection)
          UseUtm32(t);
        t.SetReferenceFrameRotation(frame);
        // The two points lie about 345 m apart; their local coordinates are the grid turned by
        // 0.2 rad, scaled and moved well away from it.
        const double c = std::cos(0.2), s = std::sin(0.2);
        for (size_t i = 0; i < 2; ++i) {
          geo_nee grid{};
          ASSERT_EQ(plain.Forward(SitePositions()[i], grid), 1);
          morvath_CalibrationPoint p{};
          p.name[0] = static_cast<wchar_t>(L'A' + i);
          p.wgs84 = SitePositions()[i];
          p.local = {scale * (-s * grid.east + c * grid.north) - 4000000.0,
                     scale * (c * grid.east + s * grid.north) - 1500000.0, grid.elev - 380.0};
          p.alternate = p.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
          p.flags = CALPT_HORIZONTAL | CALPT_VERTICAL | CALPT_HAS_WGS84;
          morvath_Error error = morvath_NoMemory;
          ASSERT_EQ(t.AddPoint(&p, &error), 1);
        }
        ASSERT_EQ(t.IsCalibrated(), 1);
        EXPECT_LT(t.MaxHResidual(), 1e-6);
        for (int i = 0; i < 2; ++i) {
          const morvath_CalibrationPoint& p = *t.NthPoint(i);
          geo_nee grid{};
          ASSERT_EQ(t.Forward(p.wgs84, grid), 1);
          EXPECT_NEAR(grid.north, p.local.north, 1e-6) << i;
          EXPECT_NEAR(grid.east, p.local.east, 1e-6) << i;
          geo_llh back{};
          ASSERT_EQ(t.Reverse(p.local, back), 1);
          EXPECT_NEAR(back.lat, p.wgs84.lat, 1e-12) << i;
          EXPECT_NEAR(back.lon, p.wgs84.lon, 1e-12) << i;
        }
      }
    }
  }
}

// Points in use on a projection that give no solution (one place measured again with other local
// coordinates) leave the site's adjustment out: positions would be the projection's alone, far
// off the site grid. The transformation must then not call itself calibrated, as without a
// projection, so that the machines refuse control and warn of a missing localization; the
// projection alone, with no points in use, still is a localization.
TEST(StdTransform, PointsOnAProjectionWithoutASolutionAreNotCalibrated)
{
  for (const int times : {2, 3}) { // two points solve by their pair, three or more by a similarity
    SCOPED_TRACE(testing::Message() << "one place taken " << times << " times");
    CStdTransform t;
    UseUtm32(t);
    AddShiftedSitePoints(t, 1);
    ASSERT_EQ(t.IsCalibrated(), 1);
    morvath_Error error = morvath_NoMemory;
    for (int i = 1; i < times; ++i) {
      morvath_CalibrationPoint again = *t.NthPoint(0);
      again.name[0] = static_cast<wchar_t>(L'Z' - i);
      again.local.north += 30.0 * i;
      error = morvath_NoMemory;
      EXPECT_EQ(t.AddPoint(&again, &error), 0);
    }
    EXPECT_EQ(error, morvath_NoSolution);
    EXPECT_EQ(t.IsCalibrated(), 0);
    EXPECT_EQ(t.HorizontalRotation(), GEO_UNSET);
    EXPECT_EQ(t.MaxHResidual(), GEO_UNSET);

    // Without the points taken again the one point calibrates; without any point in use the
    // projection alone is in force.
    while (t.NumberOfPoints() > 1)
      t.DeleteNthPoint(t.NumberOfPoints() - 1, &error);
    EXPECT_EQ(t.IsCalibrated(), 1);
    ExpectPointsReproduced(t);
    t.RemoveLocalizationflagsOnPoints();
    EXPECT_EQ(t.NumberOfCalibratedPoints(), 0);
    EXPECT_EQ(t.IsCalibrated(), 1);
  }
}

// The point scale of a transverse Mercator at a geodetic position, from the standard series in
// the longitude from the central meridian (A = dlon cos lat; T = tan^2 lat; C = e'^2 cos^2 lat):
// k = k0 (1 + (1 + C) A^2 / 2 + (5 - 4T + 42C + 13C^2 - 28e'^2) A^4 / 24 + (61 - 148T + 16T^2) A^6 / 720).
double TransverseMercatorPointScale(double lat, double lon, double lon0, double k0)
{
  const double f = 1 / 298.257223563;
  const double e2 = f * (2 - f);
  const double ep2 = e2 / (1 - e2);
  const double A = (lon - lon0) * std::cos(lat);
  const double T = std::tan(lat) * std::tan(lat);
  const double C = ep2 * std::cos(lat) * std::cos(lat);
  return k0 * (1 + (1 + C) * std::pow(A, 2) / 2 +
               (5 - 4 * T + 42 * C + 13 * C * C - 28 * ep2) * std::pow(A, 4) / 24 +
               (61 - 148 * T + 16 * T * T) * std::pow(A, 6) / 720);
}

// With a projection in use, the point scale asked for at a WGS84 position (radians, as the
// transformation takes positions) is the projection's scale there, the same as at the grid position
// the transformation gives for it: south and west of the equator, far off the central meridian, on
// it, and east of it.
TEST(StdTransform, PointScaleAtAPositionIsTheProjectionsScaleThere)
{
  SourceCatalogue();
  CStdTransform t;
  ASSERT_EQ(t.SetProjection(L"UTM19S", L"WGS84"), 1);
  ASSERT_EQ(t.SetUseProjection(1), 1);
  const double lon0 = -69.0 * kDeg;
  const geo_llh positions[] = {{-33.0 * kDeg, -72.5 * kDeg, 0.0},
                               {-0.3 * kDeg, -65.8 * kDeg, 250.0},
                               {-54.8 * kDeg, -69.0 * kDeg, 12.0},
                               {-17.0 * kDeg, -66.1 * kDeg, 3800.0}};
  for (const geo_llh& p : positions) {
    SCOPED_TRACE(testing::Message() << p.lat / kDeg << "," << p.lon / kDeg);
    const double expected = TransverseMercatorPointScale(p.lat, p.lon, lon0, 0.9996);
    EXPECT_NEAR(t.GetAvgBLHScale(p.lat, p.lon, p.height), expected, 1e-9);
    geo_nee grid{};
    ASSERT_EQ(t.Forward(p, grid), 1);
    EXPECT_NEAR(t.GetAvgGridScale(grid.north, grid.east, grid.elev), expected, 1e-9);
  }
}
