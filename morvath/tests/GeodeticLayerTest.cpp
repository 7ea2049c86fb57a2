#include "morvath/CoordSystem.h"
#include "morvath/ProjectionSystem.h"
#include "morvath/geodetic/CsCatalogue.h"
#include "morvath/geodetic/CsCoordSys.h"
#include "morvath/geodetic/CsGeoid.h"
#include "morvath/geodetic/CsSettings.h"
#include "morvath/tests/TestSupport.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace jp_Calvoro;
using morvath_test::LogCapture;
using morvath_test::ScratchFolder;
using morvath_test::SourceCatalogue;

namespace {

// Expected grid values computed once with the reference command-line converter of the engine
// (longitude/latitude on WGS84 to the grid with the same parameters and seven-parameter shifts).
struct GridCase {
  const wchar_t* projection;
  const wchar_t* datum;
  double lat, lon, height;
  double east, north;
};

const std::vector<GridCase>& GridCases()
{
  static const std::vector<GridCase> cases = {
      {L"UTM32N", L"WGS84", 48.0, 9.0, 100, 500000.000000, 5316300.224451},
      {L"UTM32N", L"WGS84", 47.3701, 8.5402, 410.5, 465285.588508, 5246395.800136},
      {L"UTM32N", L"WGS84", 53.2, 11.9, 0, 693696.231430, 5898445.823810},
      {L"UTM32N", L"WGS84", 45.2, 6.01, 2000, 265164.156928, 5009518.125732},
      {L"UTM10N", L"WGS84", 37.5, -122.0, 10, 588391.247260, 4150810.942629},
      {L"UTM10N", L"WGS84", 36.5, -120.5, 0, 723909.117690, 4042314.822020},
      {L"UTM56S", L"WGS84", -33.9, 151.2, 50, 333568.941012, 6247473.336844},
      {L"UK-NationalGrid", L"OSGB36", 51.5072, -0.1276, 45, 530043.194096, 180358.209052},
      {L"UK-NationalGrid", L"OSGB36", 55.9533, -3.1883, 100, 325897.216574, 674001.201659},
      {L"LB72", L"BD72", 50.85, 4.35, 100, 148679.448321, 171066.809146},
  };
  return cases;
}

} // namespace

TEST(GeodeticLayer, GridConversionsThroughTheCatalogueMatchTheReferenceToAMillimetre)
{
  SourceCatalogue();
  CDatumBLHSystem wgs84(L"WGS84");
  ASSERT_TRUE(wgs84.IsValid());
  for (const GridCase& c : GridCases()) {
    CProjectionSystem grid(c.projection, c.datum);
    ASSERT_TRUE(grid.IsValid()) << std::string(c.projection, c.projection + wcslen(c.projection));
    const double in[3] = {c.lat, c.lon, c.height};
    double out[3] = {0, 0, 0};
    ASSERT_EQ(wgs84.Convert(in, out, grid), 1);
    EXPECT_NEAR(out[0], c.north, 0.001) << c.lat << "," << c.lon;
    EXPECT_NEAR(out[1], c.east, 0.001) << c.lat << "," << c.lon;
    double back[3] = {0, 0, 0};
    ASSERT_EQ(grid.Convert(out, back, wgs84), 1);
    // The inverse of a seven-parameter shift uses the small-angle rotation: sub-millimetre.
    EXPECT_NEAR(back[0], c.lat, 1e-8);
    EXPECT_NEAR(back[1], c.lon, 1e-8);
    EXPECT_NEAR(back[2], c.height, 1e-3);
  }
}

TEST(GeodeticLayer, GeodeticAndGeocentricSystemsAgreeWithTheEllipsoidFormulas)
{
  SourceCatalogue();
  CDatumBLHSystem blh(L"WGS84");
  CDatumXYZSystem xyz(L"WGS84");
  ASSERT_TRUE(xyz.IsValid());
  const double in[3] = {0.0, 0.0, 0.001};
  double out[3];
  ASSERT_EQ(blh.Convert(in, out, xyz), 1);
  EXPECT_NEAR(out[0], 6378137.001, 1e-6);
  EXPECT_NEAR(out[1], 0.0, 1e-6);
  EXPECT_NEAR(out[2], 0.0, 1e-6);
  const double pole[3] = {90.0, 0.0, 0.0};
  ASSERT_EQ(blh.Convert(pole, out, xyz), 1);
  EXPECT_NEAR(out[2], 6356752.314245, 1e-5);
}

TEST(GeodeticLayer, UnknownNamesGiveInvalidSystems)
{
  SourceCatalogue();
  struct Case {
    const wchar_t* projection;
    const wchar_t* datum;
  };
  const std::vector<Case> cases = {{L"NoSuchProjection", L"WGS84"},
                                   {L"UTM32N", L"NoSuchDatum"},
                                   {L"", L""},
                                   {L"UK-NationalGrid", L"ETRS89"}}; // the grid refuses other datums
  for (const Case& c : cases) {
    CProjectionSystem p(c.projection, c.datum);
    EXPECT_FALSE(p.IsValid());
    EXPECT_TRUE(p.GetProjectionID().IsEmpty());
    CDatumBLHSystem wgs84(L"WGS84");
    const double in[3] = {50, 5, 0};
    double out[3] = {7, 7, 7};
    EXPECT_EQ(wgs84.Convert(in, out, p), 0);
    EXPECT_EQ(out[0], 7);
  }
  EXPECT_FALSE(CDatumBLHSystem(L"").IsValid());
  EXPECT_FALSE(CDatumXYZSystem(L"Atlantis").IsValid());
}

TEST(GeodeticLayer, MissingShiftGridsFailConversionsWithALogLine)
{
  SourceCatalogue();
  CDatumBLHSystem wgs84(L"WGS84");
  // The national grids that need shift files the engine does not ship.
  for (const wchar_t* name : {L"OSTN02", L"RDTRANS", L"RDTRANS2004", L"SnakeGrid"}) {
    CProjectionSystem p(name, name == std::wstring(L"SnakeGrid")
                                  ? L""
                                  : (name == std::wstring(L"OSTN02") ? L"OSGB36" : L"Amersfoort"));
    ASSERT_TRUE(p.IsValid()) << std::string(name, name + wcslen(name));
    LogCapture log;
    const double in[3] = {52.0, 5.0, 0};
    double out[3] = {7, 7, 7};
    EXPECT_EQ(wgs84.Convert(in, out, p), 0);
    EXPECT_EQ(out[0], 7);
    EXPECT_TRUE(log.Contains("Conversion refused")) << std::string(name, name + wcslen(name));
  }
  // The NADCON mode on a NADCON-capable datum switches to its grid shift, which is missing.
  CProjectionSystem nad27(L"US-CA3-27", L"NAD27(NADCON)");
  ASSERT_TRUE(nad27.IsValid());
  EXPECT_EQ(CProjectionSystem::IsNadconMode(), 1);
  EXPECT_EQ(nad27.GetDatumName(), CString(L"NAD27(NADCON)"));
  const double in[3] = {37.0, -120.0, 0};
  double out[3];
  LogCapture log;
  EXPECT_EQ(wgs84.Convert(in, out, nad27), 0);
  EXPECT_TRUE(log.Contains("NADCON"));
  // A new projection system switches the process-wide mode off again: the seven values apply.
  CProjectionSystem plain(L"US-CA3-27", L"NAD27");
  EXPECT_EQ(CProjectionSystem::IsNadconMode(), 0);
  EXPECT_EQ(wgs84.Convert(in, out, nad27), 1);
}

TEST(GeodeticLayer, ProjectionNamesAndDatumsAreMappedAsTheSuiteNamesThem)
{
  SourceCatalogue();
  CProjectionSystem ostn(L"OSTN02", L"OSGB36");
  EXPECT_EQ(ostn.GetProjectionID(), CString(L"UKO-OSTN02"));
  CProjectionSystem lb72(L"LB72", L"BD72");
  EXPECT_EQ(lb72.GetProjectionID(), CString(L"BELGIUM-LB72"));
  CProjectionSystem nad83(L"US-CA3", L"NAD83");
  ASSERT_TRUE(nad83.IsValid());
  EXPECT_EQ(nad83.GetDatumName(), CString(L"NAD83(CORS96)"));
  CProjectionSystem utm(L"UTM32N", L"");
  EXPECT_EQ(utm.GetDatumName(), CString(L"WGS84"));
  CProjectionSystem harn(L"US-CA3", L"NAD83(HARN)(NADCON)");
  ASSERT_TRUE(harn.IsValid());
  EXPECT_EQ(harn.GetDatumName(), CString(L"NAD83(HARN)(NADCON)"));
  std::unique_ptr<CCoordSystem> local(harn.LocalDatumBLHCs());
  EXPECT_EQ(static_cast<CDatumBLHSystem*>(local.get())->GetDatumName(), CString(L"NAD83(HARN)"));
  CProjectionSystem::SetNADCONMode(0);
}

// The NADCON mode is one for the whole process: a projection system set up on a NADCON datum
// switches it on, one set up on a plain datum switches it off. One whose setup is refused (an
// unknown datum, an unknown projection, a datum the projection refuses) sets up nothing, and must
// leave the mode as it was: the systems in use go on shifting their datum by its grid. The grid
// here is one the engine ships (DHDN to ETRS89); the expected position of 50 N 9.5 E on the datum
// and on its Gauss-Krueger grid come from the engine's command-line converters (cs2cs EPSG:4258 to
// EPSG:4314, then proj with the zone's parameters on the Bessel ellipsoid).
TEST(GeodeticLayer, ARefusedProjectionSetupLeavesTheNadconModeAsItWas)
{
  const std::filesystem::path grid = std::filesystem::path(MORVATH_PROJ_DATA_DIR) / "BETA2007.gsb";
  if (!std::filesystem::exists(grid))
    GTEST_SKIP() << "the engine's BETA2007 grid is not installed";
  ScratchFolder folder("nadconrefused");
  for (const char* file : {"Ellipsoids.txt", "Datums.txt", "Projections.txt"})
    std::filesystem::copy_file(std::filesystem::path(MORVATH_COORDSYS_DIR) / file, folder.Path() / file);
  std::ofstream(folder.Path() / "Datums.txt", std::ios::app)
      << "DHDN-GRID | Bessel1841 | 598.1 73.7 418.2 0.202 0.045 -2.455 6.7 | BETA2007.gsb | grid\n";
  std::ofstream(folder.Path() / "Projections.txt", std::ios::app)
      << "GK3-GRID | GK3 on the grid | Europe | TransverseMercator | lat0=0 lon0=9 k0=1 fe=3500000 fn=0 | "
         "DHDN-GRID | \n";
  GetProjectionFactory().SetXmlPath(folder.W().c_str());

  CDatumBLHSystem wgs84(L"WGS84");
  CDatumBLHSystem local(L"DHDN-GRID");
  CProjectionSystem gridShift(L"GK3-GRID", L"DHDN-GRID(NADCON)");
  ASSERT_TRUE(gridShift.IsValid());
  const double in[3] = {50.0, 9.5, 100.0};
  auto expectGridShift = [&](const char* label) {
    SCOPED_TRACE(label);
    EXPECT_EQ(CProjectionSystem::IsNadconMode(), 1);
    EXPECT_EQ(gridShift.GetDatumName(), CString(L"DHDN-GRID(NADCON)"));
    double geo[3] = {0, 0, 0}, xy[3] = {0, 0, 0}, back[3] = {0, 0, 0};
    ASSERT_EQ(wgs84.Convert(in, geo, local), 1);
    EXPECT_NEAR(geo[0], 50.0011454333, 1e-8);
    EXPECT_NEAR(geo[1], 9.5011171081, 1e-8);
    ASSERT_EQ(wgs84.Convert(in, xy, gridShift), 1);
    EXPECT_NEAR(xy[0], 5540527.2761, 0.001);
    EXPECT_NEAR(xy[1], 3535922.6569, 0.001);
    ASSERT_EQ(gridShift.Convert(xy, back, wgs84), 1);
    EXPECT_NEAR(back[0], in[0], 1e-9 / 0.017453292519943295);
    EXPECT_NEAR(back[1], in[1], 1e-9 / 0.017453292519943295);
    EXPECT_NEAR(back[2], in[2], 0.001);
  };
  expectGridShift("set up");
  const struct {
    const wchar_t* projection;
    const wchar_t* datum;
  } refused[] = {{L"GK3-GRID", L"NoSuchDatum"}, {L"NoSuchProjection", L"DHDN-GRID"}, {L"GK3-GRID", L"WGS84"}};
  for (const auto& r : refused) {
    CProjectionSystem other(r.projection, r.datum);
    EXPECT_FALSE(other.IsValid());
    expectGridShift(CStringA(CString(r.projection) + L" on " + r.datum).GetString());
  }
  CProjectionSystem::SetNADCONMode(0);
  SourceCatalogue();
}

TEST(GeodeticLayer, ProjectionOriginScaleAndPointScale)
{
  SourceCatalogue();
  CProjectionSystem utm(L"UTM32N", L"WGS84");
  EXPECT_EQ(utm.OriginEast(), 500000.0);
  EXPECT_EQ(utm.OriginNorth(), 0.0);
  EXPECT_NEAR(utm.OriginLon(), 9.0 * 0.017453292519943295, 1e-15);
  EXPECT_EQ(utm.HorizontalScale(), 0.9996);
  EXPECT_NEAR(utm.Convergence(), 0.0, 1e-12);
  // On the central meridian the point scale is the scale factor; 180 km off it grows.
  EXPECT_NEAR(utm.GetAvgGridScale(5316300.0, 500000.0, 0), 0.9996, 1e-8);
  EXPECT_NEAR(utm.GetAvgBLHScale(48.0, 9.0, 0), 0.9996, 1e-8);
  EXPECT_GT(utm.GetAvgGridScale(5316300.0, 680000.0, 0), 0.9999);
  CProjectionSystem snake(L"SnakeGrid", L"");
  EXPECT_EQ(snake.HorizontalScale(), 1.0);
  EXPECT_EQ(snake.GetAvgGridScale(1, 2, 3), 1.0);
  CProjectionSystem none;
  EXPECT_EQ(none.GetAvgGridScale(1, 2, 3), 1.0);
}

TEST(GeodeticLayer, ClonesConvertLikeTheirSource)
{
  SourceCatalogue();
  CProjectionSystem utm(L"UTM32N", L"ETRS89");
  std::unique_ptr<CCoordSystem> clone(utm.Clone());
  ASSERT_TRUE(clone->IsValid());
  CDatumBLHSystem wgs84(L"WGS84");
  const double in[3] = {48.0, 9.0, 100};
  double a[3], b[3];
  ASSERT_EQ(wgs84.Convert(in, a, utm), 1);
  ASSERT_EQ(wgs84.Convert(in, b, *clone), 1);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(a[i], b[i]);
  std::unique_ptr<CCoordSystem> blhClone(wgs84.Clone());
  ASSERT_TRUE(blhClone->IsValid());
  ASSERT_EQ(blhClone->Convert(in, b, utm), 1);
  EXPECT_EQ(a[0], b[0]);
}

TEST(GeodeticLayer, BadCatalogueFoldersFailToLoadWithALogLine)
{
  ScratchFolder folder("badcatalogue");
  {
    std::ofstream(folder.Path() / "Ellipsoids.txt") << "WGS84 | 6378137 | 298.257223563\nBroken | x | y\n";
    std::ofstream(folder.Path() / "Datums.txt")
        << "WGS84 | WGS84 | 0 0 0 0 0 0 0 | | \nBad | Nowhere | 1 2 3 | | \n";
  }
  auto& factory = jp_Calvoro::GetProjectionFactory();
  {
    LogCapture log;
    factory.SetXmlPath(folder.W().c_str()); // Projections.txt is missing
    EXPECT_FALSE(qelv::csx::CCsCatalogue::Instance().IsLoaded());
    EXPECT_TRUE(log.Contains("cannot be read"));
    EXPECT_EQ(factory.DoesDatumExist(L"WGS84"), 0);
    CProjectionSystem p(L"UTM32N", L"WGS84");
    EXPECT_FALSE(p.IsValid());
  }
  {
    std::ofstream(folder.Path() / "Projections.txt") << "UTM32N | UTM-32 | Global | TransverseMercator | "
                                                        "lat0=0 lon0=9 k0=0.9996 fe=500000 fn=0 | * | \n"
                                                        "X | X | Global | NoSuchMethod | | | \n";
    testsupport::LeaveFuzzSeed("morvath-catalogue", "skipped-lines",
                               morvath_test::CatalogueSeed(folder.Path()));
    LogCapture log;
    factory.SetXmlPath(folder.W().c_str());
    EXPECT_TRUE(qelv::csx::CCsCatalogue::Instance().IsLoaded());
    EXPECT_TRUE(log.Contains("Catalogue line skipped"));
    EXPECT_EQ(factory.DoesDatumExist(L"WGS84"), 1);
    EXPECT_EQ(factory.DoesDatumExist(L"Bad"), 0);
    EXPECT_EQ(factory.DoesProjectionExist(L"X"), 0);
    EXPECT_EQ(factory.DoesProjectionExist(L"UTM32N"), 1);
  }
  SourceCatalogue();
  EXPECT_EQ(factory.DoesProjectionExist(L"UTM33N"), 1);
}

// Catalogue files as an editor leaves them: a UTF-8 byte-order mark ahead of the first line,
// LF, CR LF or a lone CR ending the lines, no line end after the last. Each loads as the plain
// file does, its first entry by its own name.
TEST(GeodeticLayer, CatalogueFilesReadAlikeWhateverEndsTheirLines)
{
  const struct {
    const char* what;
    std::string mark, end;
    bool last;
  } cases[] = {
      {"LF", "", "\n", true},
      {"CR LF, no last line end", "", "\r\n", false},
      {"lone CR", "", "\r", true},
      {"byte-order mark, CR LF", "\xEF\xBB\xBF", "\r\n", true},
      {"byte-order mark, LF, no last line end", "\xEF\xBB\xBF", "\n", false},
  };
  auto& factory = jp_Calvoro::GetProjectionFactory();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder("lineends");
    const auto write = [&](const char* name, const std::vector<std::string>& lines) {
      std::string text = c.mark;
      for (std::size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || c.last ? c.end : "");
      std::ofstream(folder.Path() / name, std::ios::binary) << text;
    };
    write("Ellipsoids.txt", {"WGS84 | 6378137 | 298.257223563", "GRS80 | 6378137 | 298.257222101"});
    write("Datums.txt", {"WGS84 | WGS84 | 0 0 0 0 0 0 0 | | ", "ETRS89 | GRS80 | 0 0 0 0 0 0 0 | | "});
    write("Projections.txt",
          {"UTM32N | UTM-32 | Global | TransverseMercator | lat0=0 lon0=9 k0=0.9996 fe=500000 fn=0 | * | ",
           "UTM33N | UTM-33 | Global | TransverseMercator | lat0=0 lon0=15 k0=0.9996 fe=500000 fn=0 | * | "});
    factory.SetXmlPath(folder.W().c_str());
    EXPECT_TRUE(qelv::csx::CCsCatalogue::Instance().IsLoaded());
    EXPECT_EQ(factory.DoesDatumExist(L"WGS84"), 1);
    EXPECT_EQ(factory.DoesDatumExist(L"ETRS89"), 1);
    EXPECT_EQ(factory.DoesProjectionExist(L"UTM32N"), 1);
    EXPECT_EQ(factory.DoesProjectionExist(L"UTM33N"), 1);
    CProjectionSystem p(L"UTM32N", L"WGS84");
    EXPECT_TRUE(p.IsValid());
  }
  SourceCatalogue();
  EXPECT_EQ(factory.DoesProjectionExist(L"UTM33N"), 1);
}

// ---------------------------------------------------------------------------------------------
// Geoid files

namespace {

const std::string kEgm96 = std::string(MORVATH_PROJ_DATA_DIR) + "/egm96_15.gtx";

} // namespace

TEST(GeoidFile, ConvertedEgm96GivesTheReferenceOrthometricHeights)
{
  if (!std::filesystem::exists(kEgm96))
    GTEST_SKIP() << "the engine's EGM96 grid is not installed";
  ScratchFolder folder("geoid");
  const std::wstring gff = (folder.Path() / "egm96.gff").wstring();
  ASSERT_TRUE(
      qelv::csx::ConvertGtxToGeoidFile(std::filesystem::path(kEgm96).wstring(), gff, L"EGM96", L"WGS84"));
  qelv::csx::CCsGeoid geoid;
  ASSERT_TRUE(geoid.Load(gff, L"GeoidGFF", L""));
  EXPECT_EQ(geoid.Name(), L"EGM96");
  EXPECT_EQ(geoid.DatumName(), L"WGS84");

  PJ_CONTEXT* ctx = proj_context_create();
  PJ* shift = proj_create(ctx, "+proj=vgridshift +grids=egm96_15.gtx +multiplier=-1");
  ASSERT_NE(shift, nullptr);
  const std::vector<std::pair<double, double>> positions = {
      {48.0, 9.0},     {47.3701, 8.5402}, {-33.9, 151.2},   {37.5, -122.0},   {0.0, 0.0},     {89.9, 10.0},
      {-89.9, -170.0}, {51.5, -0.1276},   {10.123, 179.99}, {-45.6, -179.95}, {27.98, 86.92}, {-12.3, 45.6}};
  for (auto [lat, lon] : positions) {
    const PJ_COORD ref = proj_trans(shift, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), 100.0, 0));
    double h = 0;
    ASSERT_TRUE(geoid.OrthometricHeight(lat, lon, 100.0, h)) << lat << "," << lon;
    EXPECT_NEAR(h, ref.xyz.z, 1e-4) << lat << "," << lon;
    double back = 0;
    ASSERT_TRUE(geoid.EllipsoidalHeight(lat, lon, h, back));
    EXPECT_NEAR(back, 100.0, 1e-9);
  }
  proj_destroy(shift);
  proj_context_destroy(ctx);
}

TEST(GeoidFile, MissingOrMalformedFilesAreRefusedWithALogLine)
{
  ScratchFolder folder("badgeoid");
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(folder.Path() / name, std::ios::binary) << bytes;
    return (folder.Path() / name).wstring();
  };
  std::string header("VGEOID1\0", 8);
  header.resize(112, '\0'); // zero spacing and sizes
  const std::vector<std::pair<std::string, std::wstring>> cases = {
      {"missing", (folder.Path() / "none.gff").wstring()},
      {"empty", write("empty.gff", "")},
      {"wrong magic", write("magic.gff", std::string(200, 'x'))},
      {"zero grid", write("zero.gff", header)},
  };
  for (const auto& [label, path] : cases) {
    LogCapture log;
    qelv::csx::CCsGeoid geoid;
    EXPECT_FALSE(geoid.Load(path, L"GeoidGFF", L"")) << label;
    EXPECT_FALSE(geoid.IsLoaded()) << label;
    EXPECT_FALSE(log.Lines().empty()) << label;
    double n = 0;
    EXPECT_FALSE(geoid.Undulation(10, 10, n)) << label;
  }
}

namespace {

// The reading a geoid file or a grid to convert costs: bytes read by this process so far (the
// kernel's count of every read call), or -1 where the kernel keeps no count.
long long BytesReadSoFar()
{
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:")
      return value;
  return -1;
}

// Both readers of grid files, given a path: the geoid reader and the converter of the engine's
// grids.
struct GridReader {
  const char* name;
  bool (*read)(const std::wstring& path, const std::wstring& output);
  const char* openRefusal; // the log line of a path it cannot open; null: it logs none
};
const GridReader kGridReaders[] = {
    {"geoid file",
     [](const std::wstring& path, const std::wstring&) {
       qelv::csx::CCsGeoid geoid;
       return geoid.Load(path, L"GeoidGFF", L"");
     },
     "Geoid file cannot be opened"},
    {"engine grid",
     [](const std::wstring& path, const std::wstring& output) {
       return qelv::csx::ConvertGtxToGeoidFile(path, output, L"Site", L"WGS84");
     },
     nullptr},
};

} // namespace

// A FIFO in the file's place, with nobody to write to it, would hold the reader in its open for
// good: the path is refused as no plain file, at once.
TEST(GeoidFile, AFifoInTheFilesPlaceIsRefusedWithoutWaitingForAWriter)
{
  ScratchFolder folder("geoidfifo");
  for (const GridReader& reader : kGridReaders) {
    const std::filesystem::path fifo = folder.Path() / "grid.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    LogCapture log;
    auto read = std::async(std::launch::async, [&] {
      return reader.read(fifo.wstring(), (folder.Path() / "out.gff").wstring());
    });
    const bool returned = testsupport::WaitFor(
        [&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(10));
    if (!returned) {
      // Lets a reader held in its open go on (and find the end at once), so the test can end.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0)
        ::close(fd);
    }
    EXPECT_FALSE(read.get()) << reader.name;
    EXPECT_TRUE(returned) << reader.name;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.gff")) << reader.name;
    if (reader.openRefusal) {
      EXPECT_TRUE(log.Contains(reader.openRefusal)) << reader.name;
    }
    std::filesystem::remove(fifo);
  }
}

// A file far larger than its header's grid (64 MiB behind a header of 2 x 2 cells) is judged by
// its size before its body is read: a geoid file is refused, and of an engine grid only the cells
// the header gives are read.
TEST(GeoidFile, AFileLargerThanItsHeadersGridIsNotReadWhole)
{
  if (BytesReadSoFar() < 0)
    GTEST_SKIP() << "the kernel keeps no count of the bytes read";
  ScratchFolder folder("geoidsize");
  std::string geoid("VGEOID1\0", 8);
  auto le = [&](auto v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    geoid.append(b, sizeof v);
  };
  le(45.0), le(5.0), le(0.25), le(0.25), le(std::uint32_t(2)), le(std::uint32_t(2));
  geoid.resize(112, '\0');
  std::string gtx;
  auto be = [&](auto v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (size_t i = sizeof v; i-- > 0;)
      gtx.push_back(static_cast<char>(b[i]));
  };
  be(45.0), be(5.0), be(0.25), be(0.25), be(std::int32_t(2)), be(std::int32_t(2));
  for (int i = 0; i < 4; ++i)
    be(47.5f);
  const std::string headers[] = {geoid, gtx};
  const bool accepted[] = {false, true};
  const std::uintmax_t large = std::uintmax_t{64} << 20;
  for (std::size_t i = 0; i < std::size(kGridReaders); ++i) {
    const GridReader& reader = kGridReaders[i];
    const std::filesystem::path file = folder.Path() / "large.grid";
    std::ofstream(file, std::ios::binary) << headers[i];
    std::filesystem::resize_file(file, large); // zeros, taking no room on the disk
    const std::wstring output = (folder.Path() / "out.gff").wstring();
    const long long before = BytesReadSoFar();
    EXPECT_EQ(reader.read(file.wstring(), output), accepted[i]) << reader.name;
    EXPECT_LT(BytesReadSoFar() - before, 1 << 20) << reader.name;
    if (accepted[i]) {
      qelv::csx::CCsGeoid converted;
      ASSERT_TRUE(converted.Load(output, L"GeoidGFF", L"")) << reader.name;
      double n = 0;
      ASSERT_TRUE(converted.Undulation(45.1, 5.1, n)) << reader.name;
      EXPECT_FLOAT_EQ(n, 47.5f) << reader.name;
    }
    std::filesystem::remove(file);
  }
}

// Saves of the geodetic files cut short (files may not grow past 4 KiB meanwhile) leave the files
// the last saves wrote, and no partial temporary beside them.
TEST(GeodeticFiles, SavesCutShortLeaveTheEarlierFilesWhole)
{
  ScratchFolder folder("cutsaves");
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto entries = [&] {
    return std::distance(std::filesystem::directory_iterator(folder.Path()),
                         std::filesystem::directory_iterator());
  };
  // A geoid grid of 40 x 40 heights in the engine's big-endian grid form, converted twice.
  auto gtx = [&](float height) {
    std::string bytes;
    auto be = [&](auto v) {
      unsigned char b[sizeof v];
      std::memcpy(b, &v, sizeof v);
      for (size_t i = sizeof v; i-- > 0;)
        bytes.push_back(static_cast<char>(b[i]));
    };
    be(45.0), be(5.0), be(0.25), be(0.25), be(std::int32_t(40)), be(std::int32_t(40));
    for (int i = 0; i < 40 * 40; ++i)
      be(height);
    std::ofstream(folder.Path() / "grid.gtx", std::ios::binary) << bytes;
    return (folder.Path() / "grid.gtx").wstring();
  };
  const std::wstring geoid = (folder.Path() / "site.gff").wstring();
  ASSERT_TRUE(qelv::csx::ConvertGtxToGeoidFile(gtx(47.5f), geoid, L"Site", L"WGS84"));
  const std::string earlierGeoid = read(geoid);
  ASSERT_GT(earlierGeoid.size(), 4096u);
  const std::wstring source = gtx(12.25f);
  {
    testsupport::FileSizeLimit limit(4096);
    EXPECT_FALSE(qelv::csx::ConvertGtxToGeoidFile(source, geoid, L"Site", L"WGS84"));
  }
  EXPECT_EQ(read(geoid), earlierGeoid);
  EXPECT_EQ(entries(), 2);

  // The user catalogue, kept beside a copy of the catalogue.
  auto& factory = jp_Calvoro::GetProjectionFactory();
  struct Restore {
    jp_Calvoro::ProjectionFactory& factory;
    const CString folder;
    ~Restore() { factory.SetXmlPath(folder.GetString()); }
  } restore{factory, CString(factory.GetXmlPath())};
  for (const char* name : {"Datums.txt", "Ellipsoids.txt", "Projections.txt"})
    std::filesystem::copy_file(std::filesystem::path(MORVATH_COORDSYS_DIR) / name, folder.Path() / name);
  factory.SetXmlPath(folder.W().c_str());
  auto& catalogue = qelv::csx::CCsCatalogue::Instance();
  auto datum = [](int i) {
    qelv::csx::CsDatumDef def;
    def.name = L"SiteDatum" + std::to_wstring(i);
    def.ellipsoid = L"WGS84";
    def.shifts[0] = i;
    def.note = std::wstring(80, L'n');
    return def;
  };
  for (int i = 0; i < 60; ++i)
    EXPECT_TRUE(catalogue.AddUserDatum(datum(i)));
  const std::string fullDatums = read(folder.Path() / "UserDatums.txt");
  ASSERT_GT(fullDatums.size(), 4096u);
  {
    testsupport::FileSizeLimit limit(4096);
    EXPECT_FALSE(catalogue.AddUserDatum(datum(60)));
  }
  EXPECT_EQ(read(folder.Path() / "UserDatums.txt"), fullDatums);
  EXPECT_EQ(entries(), 7) << "grid, geoid, three catalogue files and the two user files";
}

// The user datums and the user projections are stored together: a store whose second file cannot
// be written (the user projections, grown past what the disk still takes) leaves both files as
// they were, so the next start finds the datums its projections name and nothing the session
// dropped again.
TEST(GeodeticFiles, AFailedStoreOfTheUserEntriesLeavesBothFilesAsTheyWere)
{
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto datum = [](const wchar_t* name, double dx) {
    qelv::csx::CsDatumDef def;
    def.name = name;
    def.ellipsoid = L"WGS84";
    def.shifts[0] = dx;
    return def;
  };
  const struct {
    const char* what;
    std::function<bool(qelv::csx::CCsCatalogue&)> change;
  } cases[] = {
      {"a new datum", [&](auto& c) { return c.AddUserDatum(datum(L"Pit north", 7)); }},
      {"the projection's datum replaced", [&](auto& c) { return c.ReplaceUserDatum(datum(L"Pit", 9)); }},
      {"the projection's datum removed", [](auto& c) { return c.RemoveUserDatum(L"Pit"); }},
  };
  auto& factory = jp_Calvoro::GetProjectionFactory();
  struct Restore {
    ~Restore() { SourceCatalogue(); }
  } restore;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder("userstore");
    for (const char* name : {"Datums.txt", "Ellipsoids.txt", "Projections.txt"})
      std::filesystem::copy_file(std::filesystem::path(MORVATH_COORDSYS_DIR) / name, folder.Path() / name);
    factory.SetXmlPath(folder.W().c_str());
    auto& catalogue = qelv::csx::CCsCatalogue::Instance();
    ASSERT_TRUE(catalogue.AddUserDatum(datum(L"Pit", 5)));
    qelv::csx::CsProjectionDef projection;
    projection.id = L"PIT-TM";
    projection.region = std::wstring(5000, L'r');
    projection.method = L"TransverseMercator";
    projection.parameters = {{L"lat0", 0}, {L"lon0", 9}, {L"k0", 1}, {L"fe", 0}, {L"fn", 0}};
    projection.datums = {L"Pit"};
    ASSERT_TRUE(catalogue.AddUserProjection(projection));
    const std::string datums = read(folder.Path() / "UserDatums.txt");
    const std::string projections = read(folder.Path() / "UserProjections.txt");
    ASSERT_LT(datums.size() + 100, 4096u);
    ASSERT_GT(projections.size(), 4096u);
    {
      testsupport::FileSizeLimit limit(4096);
      EXPECT_FALSE(c.change(catalogue));
    }
    EXPECT_EQ(read(folder.Path() / "UserDatums.txt"), datums);
    EXPECT_EQ(read(folder.Path() / "UserProjections.txt"), projections);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              5)
        << "the three catalogue files and the two user files, no temporary";

    // As the next start reads them.
    factory.SetXmlPath(folder.W().c_str());
    const auto pit = catalogue.FindDatum(L"Pit");
    ASSERT_TRUE(pit);
    EXPECT_EQ(pit->def.shifts[0], 5.0);
    EXPECT_FALSE(catalogue.FindDatum(L"Pit north"));
    EXPECT_TRUE(catalogue.ProjectionOnDatum(L"PIT-TM", L"Pit"));
  }
}
