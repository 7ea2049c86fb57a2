// The AG3 and MS3 projects: their fixed content, exact round trips through the QJ3 writer and
// reader, the header flag, files of the other kinds refused, damaged files, the hinge queries,
// break-line insertion and the whole-project move.
#include "ChainCheck.h"
#include "QJ3FileBytes.h"
#include "QJ3TestSupport.h"

#include "morvath/Geo7PTrans.h"
#include "project/AG3File.h"
#include "project/MS3File.h"
#include "project/QJ3FileFormat.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "zentha/ColorPalette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qj3_test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives a test its own scratch directory, in which projects are written, loaded as raw bytes,
// patched and read back. SetUp has to run before Path is used, because until then dir_ is empty
// and Path would yield a name relative to the working directory.
class AG3FileTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The process id keeps test programs running at the same time apart, and the test name keeps
    // the tests within one program apart, so short names such as w1.ag3 can be reused freely.
    dir_ = std::filesystem::temp_directory_path() / ("ag3test_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // GoogleTest still runs this after a failed ASSERT has left the test body, so the written files
  // go in that case too.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::wstring Path(const char* name) const { return (dir_ / name).wstring(); }
  // Returns the raw bytes. A file that cannot be opened yields an empty vector, not an error, so
  // the tests assert that Write succeeded before they compare what was loaded.
  static Bytes Load(const std::wstring& path)
  {
    std::ifstream in{std::filesystem::path(path), std::ios::binary};
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Opening for output truncates, so a loop can save a shorter variant under the same name without
  // keeping the tail of the previous one.
  static void Save(const std::wstring& path, const Bytes& bytes)
  {
    std::ofstream out{std::filesystem::path(path), std::ios::binary};
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path dir_;
};

// Topography points in layer 0, a perimeter, two break lines, a landmark and a label.
void AddTopography(CQJ3File& f)
{
  // Twenty northings by fifteen eastings, 5 m apart: point 0 is at (1000, 2000), point 17 at
  // (1085, 2000) and point 299 at (1095, 2070), the far corner of the perimeter below. Layers 0 to
  // 3 must exist already, which is why an MS3 project gets four layers before this is called.
  for (int i = 0; i < 300; ++i) {
    const double n = 1000.0 + (i % 20) * 5.0, e = 2000.0 + (i / 20) * 5.0;
    // The heights lie on one plane, starting at 50 + 10 - 40 = 20 for point 0. The names run from
    // T0 to T299, so the next free name after a read is T300.
    AddGridPoint(f, 0, n, e, 50.0 + 0.01 * n - 0.02 * e, (L"T" + std::to_wstring(i)).c_str());
  }
  AddPolyline(f, 1, {{1000, 2000, 0, 0}, {1095, 2000, 0, 0}, {1095, 2070, 0, 0}, {1000, 2070, 0, 0}}, true);
  AddPolyline(f, 2, {{1010, 2010, 40, 0}, {1050, 2030, 41, 0}, {1090, 2010, 42, 0}});
  AddPolyline(f, 2, {{1010, 2060, 45, 0}, {1090, 2062, 46, 0.25}});
  AddGridPoint(f, 3, 1050, 2035, 44, L"Mast");
  f.AddLabel(L"Pond", 3, geo_nee{1060.0, 2040.0, 0.0}, 1.5, 0.2, 0, 4);
}

// A section: a sloping plane whose perimeter runs through the given points.
std::unique_ptr<CGeoPlane> Section(const std::vector<geo_nee>& perimeter, double z)
{
  auto plane = std::make_unique<CGeoPlane>();
  // The plane is anchored at z, the value the tests later expect from Elevation(), such as 49 and
  // 47. That makes the sections distinguishable after a round trip.
  plane->SetSlopingPlane(geo_nee{1050.0, 2035.0, z}, 0.5, 0.02, -0.01);
  // The third coordinate of a perimeter vertex is a marker here, not a height: H at a vertex makes
  // the edge from it to the next vertex a hinge, and S makes it a section line. The last vertex's
  // edge closes back to the first.
  plane->SetPerimeter(CGeoPolyLine(perimeter, 1));
  return plane;
}

// A TIN over analytic terrain: a 12 × 12 grid of points 5 m apart from (n0, e0).
CGeoTIN* TerrainTin(double n0, double e0, double lift)
{
  // The caller takes over this raw pointer, by handing it to AddTin or by wrapping it in a
  // unique_ptr.
  auto* tin = new CGeoTIN();
  std::vector<geo_nee> points;
  // Twelve points at 5 m span 55 m each way, so from (1000, 2000) the TIN reaches (1055, 2055),
  // the same square that the two 49 and 47 sections cover together.
  for (int i = 0; i < 144; ++i) {
    const double n = n0 + (i % 12) * 5.0, e = e0 + (i / 12) * 5.0;
    // The lift moves the whole surface up or down without changing its plan shape, so designs made
    // with 48, 49 and 50 differ in height alone.
    points.push_back({n, e, lift + 3.0 * std::sin(n / 17.0) + 2.0 * std::cos(e / 11.0)});
  }
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
  return tin;
}

// Short names for the two marker values, used as the third coordinate in the perimeters below.
constexpr double H = CAG3File::kHingeElevation;
constexpr double S = CAG3File::kSectionLineElevation;

} // namespace

TEST_F(AG3FileTest, ANewProjectHoldsTheFixedLayersAndControlPoints)
{
  CAG3File f;
  EXPECT_STREQ("Halvex AG3", f.Signature());
  ASSERT_EQ(5, f.NumberOfLayers());
  const wchar_t* names[] = {L"Topo points", L"Topo perimeter", L"Topo breaklines", L"Landmarks", L"Section lines"};
  // A COLORREF holds blue in its high byte and red in its low byte, so 0x00FFFF is yellow,
  // 0xFFFF00 cyan and 0x0000FF red.
  const COLORREF colors[] = {0xFFFFFF, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x0000FF};
  const qelv_util::ColorPalette palette;
  for (std::uint16_t l = 0; l < 5; ++l) {
    EXPECT_STREQ(names[l], f.LayerName(l));
    // A layer stores a palette index, not a colour, so the expected value has to go through the
    // same closest-colour search.
    EXPECT_EQ(palette.FindClosestColor(colors[l]), f.LayerColorIdx(l));
    EXPECT_STREQ(L"1", f.NextPtName(l));
    // The diagonal cross: row 4 has pixels 4 and 12 set (0x1010), row 8 the centre (0x0100).
    EXPECT_TRUE(f.SymbolPixel(l, 8, 8)) << l;
    EXPECT_FALSE(f.SymbolPixel(l, 0, 0)) << l;
  }
  ASSERT_EQ(2, f.Transformation().NumberOfPoints());
  const geo_llh* apc = f.ReferenceStationAPC();
  ASSERT_NE(nullptr, apc);
  // The reference station exists as a point from the start, but its position stays unset until
  // SetReferenceStationAPC is called.
  EXPECT_EQ(GEO_UNSET, apc->lat);
  EXPECT_EQ(GEO_UNSET, apc->lon);
  EXPECT_EQ(GEO_UNSET, apc->height);
  EXPECT_STREQ(L"BASE", f.Transformation().NthPoint(0)->name);
  const morvath_CalibrationPoint* bench = f.MasterBenchMark();
  ASSERT_NE(nullptr, bench);
  EXPECT_STREQ(L"BM1", bench->name);
  EXPECT_EQ(0.0, bench->local.north);
  EXPECT_EQ(30.480091440182882, bench->local.elev);
  EXPECT_EQ(nullptr, f.CurrentSection());
  EXPECT_EQ(nullptr, f.CurrentCutFillPlot());
  EXPECT_TRUE(f.Sections().empty());
  // Filling in the fixed content must not count as a change by the user.
  EXPECT_EQ(0, f.IsModified());

  // Reset clears what was added and restores the fixed content.
  AddTopography(f);
  f.SetHeaderFlag(1);
  // The section is added before it is made current, so the index names an existing entry. After
  // Reset the index has to be back at -1, meaning none.
  f.Sections().push_back(Section({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 10));
  f.SetCurrentSectionIndex(0);
  f.Reset();
  EXPECT_EQ(5, f.NumberOfLayers());
  EXPECT_EQ(0u, f.NumberOfTopoPoints());
  EXPECT_EQ(0, f.HeaderFlag());
  EXPECT_TRUE(f.Sections().empty());
  EXPECT_EQ(-1, f.CurrentSectionIndex());
}

TEST_F(AG3FileTest, AnAG3ProjectWritesReadsAndWritesTheSameBytesWithItsHeaderFlag)
{
  CAG3File built;
  built.SetName(L"Paddock 7");
  AddTopography(built);
  built.SetReferenceStationAPC(geo_llh{0.71, -1.9, 210.5});
  built.SetHeaderFlag(1);
  const std::wstring p1 = Path("w1.ag3"), p2 = Path("w2.ag3");
  qjfile_Error error = qjfile_NoError;
  ASSERT_EQ(1, built.Write(p1.c_str(), &error));
  const Bytes w1 = Load(p1);
  // The flag shares a 32-bit header word at byte 24 with other bits, so the test masks it out and
  // makes no claim about the rest.
  EXPECT_EQ(CAG3File::kHeaderFlag, designfile::GetU32(w1.data() + 24) & CAG3File::kHeaderFlag);
  // Copying character by character narrows the path correctly only while it is plain ASCII.
  const std::string narrow(p1.begin(), p1.end());
  // Walks the written file apart from the project reader, so an error that the writer and reader
  // have in common can still show up here.
  const ChainCheckResult walk = RunChainCheck({narrow}, "Halvex AG3");
  EXPECT_EQ(0, walk.status);
  EXPECT_EQ(1u, walk.findings.count(narrow));

  CAG3File back;
  error = qjfile_Cancelled; // kept on success
  ASSERT_EQ(1, back.Read(p1.c_str(), &error));
  EXPECT_EQ(qjfile_Cancelled, error);
  EXPECT_NE(0, back.HeaderFlag());
  // The file's layers replace the fixed ones instead of following them.
  EXPECT_EQ(5, back.NumberOfLayers());
  EXPECT_EQ(2, back.Transformation().NumberOfPoints());
  ASSERT_NE(nullptr, back.ReferenceStationAPC());
  EXPECT_EQ(0.71, back.ReferenceStationAPC()->lat);
  EXPECT_EQ(210.5, back.ReferenceStationAPC()->height);
  EXPECT_EQ(30.480091440182882, back.MasterBenchMark()->local.elev);
  EXPECT_EQ(300u, back.NumberOfTopoPoints());
  EXPECT_EQ(built.TopoPointNEZ(17).east, back.TopoPointNEZ(17).east);
  EXPECT_EQ(built.TopoPointListIndex(17), back.TopoPointListIndex(17));
  EXPECT_STREQ(L"T300", back.NextPtName(0)); // follows the last point read
  EXPECT_STREQ(L"1", back.NextPtName(4));    // an empty layer starts at "1"
  EXPECT_EQ(L"Paddock 7", back.Name());
  // An empty string from CompareModels means that no difference was found.
  EXPECT_EQ("", CompareModels(built, back));
  // The one plane is the survey grid. A second one would mean that the file's grid was added
  // beside the built-in one.
  ASSERT_EQ(1u, back.NumberOfPlanes());
  EXPECT_EQ(15.24, back.SurveyGrid()->GridInterval());
  ASSERT_EQ(1, back.Write(p2.c_str(), &error));
  EXPECT_TRUE(w1 == Load(p2)) << "W1 and W2 differ";
  // The fuzz target's seed: this file, when a seed folder is named.
  if (const char* seeds = std::getenv("VELMORA_FUZZ_SEEDS"))
    Save((std::filesystem::path(seeds) / "project.ag3").wstring(), w1);

  // Room for 32 characters and the terminating null.
  wchar_t name[33] = {};
  EXPECT_EQ(1, agfile_GetInternalName(p1.c_str(), name));
  EXPECT_STREQ(L"Paddock 7", name);

  // Without the flag the bit stays clear, and writing to no path is error 2.
  back.SetHeaderFlag(0);
  ASSERT_EQ(1, back.Write(p2.c_str(), &error));
  EXPECT_EQ(0u, designfile::GetU32(Load(p2).data() + 24) & CAG3File::kHeaderFlag);
  error = qjfile_NoError;
  EXPECT_EQ(0, back.Write(L"", &error));
  EXPECT_EQ(qjfile_CreateError, error);
}

TEST_F(AG3FileTest, ThreePlotsAndTwoSectionsAreStoredAsTinsAndPlanesAndReadBack)
{
  CAG3File built;
  AddTopography(built);
  built.AddTin(TerrainTin(1000, 2000, 50), 0, 0x0100, 1700000000000ull, 0);
  for (int k = 0; k < 3; ++k) {
    std::unique_ptr<CGeoTIN> design(TerrainTin(1000, 2000, 48 + k));
    // The plot is a separate object filled by assignment from the plain TIN, which the unique_ptr
    // then frees at the end of the pass.
    auto plot = std::make_unique<CGeoCutFillTIN>();
    *plot = *design;
    built.Plots().push_back(std::move(plot));
  }
  // The vertices (1050, 2000) and (1050, 2055) are both marked, so the edges (1050, 2000)-(1050,
  // 2055) and (1050, 2055)-(1000, 2055) are hinges. That gives the count of 2 checked after
  // reading back.
  built.Sections().push_back(Section({{1000, 2000, 0}, {1050, 2000, H}, {1050, 2055, H}, {1000, 2055, 0}}, 49));
  built.Sections().push_back(Section({{1050, 2055, 0}, {1050, 2000, 0}, {1055, 2000, 0}, {1055, 2055, 0}}, 47));
  built.SetCurrentSectionIndex(1);
  // Sections are held apart from the project's planes until Write runs, so at this point the two
  // new ones are not counted.
  ASSERT_EQ(1u, built.NumberOfPlanes()); // the survey grid
  EXPECT_EQ(15.24, built.SurveyGrid()->GridInterval());

  const std::wstring p1 = Path("w1.ag3"), p2 = Path("w2.ag3"), p3 = Path("w3.ag3");
  // Write copies the plots and sections into the project's own surface lists, which is what brings
  // the counts below to 1 + 3 TINs and 1 + 2 planes.
  ASSERT_EQ(1, built.Write(p1.c_str(), nullptr));
  // The project's TINs are [topography, plot 1, plot 2, plot 3], its planes [survey grid,
  // section 1, section 2], and the current plane is section 2's copy.
  ASSERT_EQ(4u, built.NumberOfTins());
  ASSERT_EQ(3u, built.NumberOfPlanes());
  EXPECT_EQ(built.TopoSurface(), built.Tin(0));
  // Stored copies sit one place later than their originals, because the topography is TIN 0 and
  // the survey grid plane 0. Plot index 2 is therefore TIN 3, and current section 1 becomes
  // current plane 2.
  EXPECT_EQ(built.Plots()[2]->NumberOfTriangles(), built.Tin(3)->NumberOfTriangles());
  EXPECT_EQ(49.0, built.Plane(1)->Elevation());
  EXPECT_EQ(2u, built.CurrentPlaneIndex());
  // Saving again keeps the counts, the stored copies' ids and so the bytes.
  ASSERT_EQ(1, built.Write(p2.c_str(), nullptr));
  EXPECT_EQ(4u, built.NumberOfTins());
  EXPECT_EQ(3u, built.NumberOfPlanes());
  const Bytes w1 = Load(p1);
  EXPECT_TRUE(w1 == Load(p2));
  const std::string narrow(p1.begin(), p1.end());
  EXPECT_EQ(0, RunChainCheck({narrow}, "Halvex AG3").status);

  CAG3File back;
  ASSERT_EQ(1, back.Read(p1.c_str(), nullptr));
  // Reading reverses the split: the TINs after the topography become plots again, and the planes
  // after the survey grid become sections.
  ASSERT_EQ(3u, back.Plots().size());
  ASSERT_EQ(2u, back.Sections().size());
  EXPECT_EQ(1, back.CurrentSectionIndex());
  EXPECT_EQ(47.0, back.CurrentSection()->Elevation());
  EXPECT_EQ(built.Plots()[1]->NumberOfTriangles(), back.Plots()[1]->NumberOfTriangles());
  EXPECT_EQ(2, back.SectionHingeCount(0));
  // Writing the project just read must also replace the stored surfaces, not add the plots and
  // sections to them again.
  ASSERT_EQ(1, back.Write(p3.c_str(), nullptr));
  EXPECT_EQ(4u, back.NumberOfTins());
  EXPECT_EQ(3u, back.NumberOfPlanes());
  EXPECT_TRUE(w1 == Load(p3)) << "W1 and W2 differ";
}

// A file's current plane id that names no plane but a TIN (a plot's stored copy, say) names no
// section: the section is not taken from the TIN's place among all the file's surfaces.
TEST_F(AG3FileTest, ACurrentPlaneIdOfATinChoosesNoSection)
{
  CAG3File built;
  AddTopography(built);
  built.AddTin(TerrainTin(1000, 2000, 50), 0, 0x0100, 1700000000000ull, 0);
  for (int k = 0; k < 3; ++k) {
    std::unique_ptr<CGeoTIN> design(TerrainTin(1000, 2000, 48 + k));
    auto plot = std::make_unique<CGeoCutFillTIN>();
    *plot = *design;
    built.Plots().push_back(std::move(plot));
  }
  built.Sections().push_back(
      Section({{1000, 2000, 0}, {1050, 2000, H}, {1050, 2055, H}, {1000, 2055, 0}}, 49));
  built.Sections().push_back(
      Section({{1050, 2055, 0}, {1050, 2000, 0}, {1055, 2000, 0}, {1055, 2055, 0}}, 47));
  built.SetCurrentSectionIndex(0);
  const std::wstring written = Path("written.ag3"), edited = Path("edited.ag3");
  ASSERT_EQ(1, built.Write(written.c_str(), nullptr));
  ASSERT_EQ(4u, built.NumberOfTins());
  const Bytes bytes = Load(written);
  constexpr std::size_t kCurrentPlane = 574;
  // Confirms that the offset really is the current plane id's place, so a moved header field fails
  // here and not later through a patch of the wrong bytes.
  ASSERT_EQ(built.CurrentPlaneId(), U16(bytes, kCurrentPlane));
  // Plot copies 1 to 3: the last stands where no section is.
  for (std::uint16_t tin = 1; tin <= 3; ++tin) {
    SCOPED_TRACE(testing::Message() << "current plane id of TIN " << tin);
    // ChildSurfaceIndex turns a position among the TINs into one in the list of surfaces of both
    // kinds, which Surface expects. The id stored there is what the header field holds.
    const std::uint16_t id = built.Surface(built.ChildSurfaceIndex(geosurf_TIN, tin))->Id();
    Bytes patched = bytes;
    PutU16(patched, kCurrentPlane, id);
    Save(edited, patched);
    CAG3File back;
    ASSERT_EQ(1, back.Read(edited.c_str(), nullptr));
    ASSERT_EQ(2u, back.Sections().size());
    // The id is kept as it was read, even though it selects no section.
    ASSERT_EQ(id, back.CurrentPlaneId());
    EXPECT_EQ(-1, back.CurrentSectionIndex());
    CGeoPlane* section = nullptr;
    // The no-throw check is needed on its own: after an exception the pointer would still be null
    // and the next check would pass.
    EXPECT_NO_THROW(section = back.CurrentSection());
    EXPECT_EQ(nullptr, section);
  }
}

// Files up to 1.05 stored no survey grid: every plane they hold is a section. From 1.06 on, and
// in every 2.x file whatever its minor version, the first plane is the survey grid.
TEST_F(AG3FileTest, FilesUpToVersion105ReadEveryPlaneAsASection)
{
  CAG3File built;
  AddTopography(built);
  built.Sections().push_back(Section({{1000, 2000, 0}, {1050, 2000, H}, {1050, 2055, H}, {1000, 2055, 0}}, 49));
  built.Sections().push_back(Section({{1050, 2055, 0}, {1050, 2000, 0}, {1055, 2000, 0}, {1055, 2055, 0}}, 47));
  const std::wstring written = Path("current.ag3"), old = Path("old.ag3");
  ASSERT_EQ(1, built.Write(written.c_str(), nullptr));
  const Bytes bytes = Load(written);
  const struct {
    std::uint32_t major, minor;
    // The cases sit on both sides of the 1.05 to 1.06 boundary. Version 2.5 is there because
    // testing the minor number alone would treat it like 1.5 and wrongly return three sections.
    std::size_t sections;
  } cases[] = {{1, 5, 3}, {1, 6, 2}, {1, 18, 2}, {2, 5, 2}, {2, 31, 2}};
  for (const auto& c : cases) {
    Save(old, FileAsVersion(bytes, c.major, c.minor));
    CAG3File back;
    ASSERT_EQ(1, back.Read(old.c_str(), nullptr)) << c.major << "." << c.minor;
    // The number of stored planes is 3 whatever the version. What changes is whether the first one
    // is taken as the grid or as a section.
    ASSERT_EQ(3u, back.NumberOfPlanes()) << c.major << "." << c.minor;
    ASSERT_EQ(c.sections, back.Sections().size()) << c.major << "." << c.minor;
    // Without a survey grid of its own the file's first plane (the grid, flat at 0) is a section.
    EXPECT_EQ(c.sections == 3 ? 0.0 : 49.0, back.Sections()[0]->Elevation()) << c.major << "." << c.minor;
    EXPECT_EQ(47.0, back.Sections().back()->Elevation()) << c.major << "." << c.minor;
  }
}

TEST_F(AG3FileTest, AnMS3ProjectRoundTripsAsAQJ3FileOfItsOwnSignature)
{
  CMS3File built;
  EXPECT_STREQ("Halvex MS3", built.Signature());
  // Unlike an AG3 project, this kind starts without layers, so four are created below before the
  // topography is added.
  EXPECT_EQ(0, built.NumberOfLayers());
  EXPECT_EQ(nullptr, built.DesignSurface());
  ASSERT_NE(nullptr, built.PivotLine());
  EXPECT_EQ(1u, built.NumberOfAlignments());
  EXPECT_EQ(0, built.IsModified());
  built.SetName(L"Pit 2 west");
  for (const wchar_t* name : {L"Benches", L"Toes", L"Haul roads", L"Ramps"})
    built.CreateNewLayer(name, 5, L"1", L"");
  AddTopography(built);
  const std::wstring p1 = Path("w1.ms3"), p2 = Path("w2.ms3");
  ASSERT_EQ(1, built.Write(p1.c_str(), nullptr));
  CMS3File back;
  ASSERT_EQ(1, back.Read(p1.c_str(), nullptr));
  // Still one: the alignment in the file takes the place of the one a new project is built with.
  EXPECT_EQ(1u, back.NumberOfAlignments());
  EXPECT_NE(nullptr, back.PivotLine());
  EXPECT_EQ(0, back.IsModified());
  EXPECT_EQ("", CompareModels(built, back));
  ASSERT_EQ(1, back.Write(p2.c_str(), nullptr));
  EXPECT_TRUE(Load(p1) == Load(p2)) << "W1 and W2 differ";
  // The version is the QJ3 version.
  const Bytes w1 = Load(p1);
  // Bytes 16 and 20 hold the major and minor version, so this file is 2.31.
  EXPECT_EQ(2u, designfile::GetU32(w1.data() + 16));
  EXPECT_EQ(31u, designfile::GetU32(w1.data() + 20));
  wchar_t name[33] = {};
  EXPECT_EQ(1, msfile_GetInternalName(p1.c_str(), name));
  EXPECT_STREQ(L"Pit 2 west", name);

  // Assignment copies the project.
  CMS3File copy;
  // Declared first and assigned separately so that the assignment operator runs. An initializer on
  // the declaration would call the copy constructor.
  copy = back;
  EXPECT_EQ("", CompareModels(back, copy));
}

TEST_F(AG3FileTest, EachKindRefusesTheOthersFiles)
{
  CAG3File ag3;
  ag3.SetName(L"ag");
  CMS3File ms3;
  ms3.SetName(L"ms");
  CQJ3File qj3;
  qj3.SetName(L"qj");
  const std::wstring ag = Path("a.ag3"), ms = Path("m.ms3"), qj = Path("q.qj3");
  ASSERT_EQ(1, ag3.Write(ag.c_str(), nullptr));
  ASSERT_EQ(1, ms3.Write(ms.c_str(), nullptr));
  ASSERT_EQ(1, qj3.Write(qj.c_str(), nullptr));

  for (const std::wstring* other : {&ms, &qj}) {
    CAG3File f;
    AddTopography(f);
    qjfile_Error error = qjfile_NoError;
    EXPECT_EQ(0, f.Read(other->c_str(), &error));
    EXPECT_EQ(qjfile_ReadError, error);
    // The signature is checked before the project is reset, so refusing a foreign file costs the
    // user nothing that was loaded.
    EXPECT_EQ(300u, f.NumberOfTopoPoints()); // untouched
  }
  for (const std::wstring* other : {&ag, &qj}) {
    CMS3File f;
    f.CreateNewLayer(L"Kept", 1, L"1", L"");
    // This reader reports a refusal through its return value alone. The code is preset to an
    // unrelated value to show that it is not overwritten, whereas the AG3 and QJ3 readers set
    // qjfile_ReadError.
    qjfile_Error error = qjfile_OutOfMemory; // left as it was
    EXPECT_EQ(0, f.Read(other->c_str(), &error));
    EXPECT_EQ(qjfile_OutOfMemory, error);
    EXPECT_EQ(1, f.NumberOfLayers());
  }
  for (const std::wstring* other : {&ag, &ms}) {
    CQJ3File f;
    qjfile_Error error = qjfile_NoError;
    EXPECT_EQ(0, f.Read(other->c_str(), &error, nullptr));
    EXPECT_EQ(qjfile_ReadError, error);
  }
  wchar_t name[33] = {};
  EXPECT_EQ(0, agfile_GetInternalName(ms.c_str(), name));
  EXPECT_EQ(0, agfile_GetInternalName(qj.c_str(), name));
  EXPECT_EQ(0, msfile_GetInternalName(ag.c_str(), name));
  EXPECT_EQ(0, msfile_GetInternalName(qj.c_str(), name));
  EXPECT_EQ(0, qjfile_GetInternalName(ag.c_str(), name));
  EXPECT_EQ(0, qjfile_GetInternalName(ms.c_str(), name));
  // The same function accepts its own kind, which shows that the refusals above depend on the
  // signature.
  EXPECT_EQ(1, agfile_GetInternalName(ag.c_str(), name));
  EXPECT_STREQ(L"ag", name);
  EXPECT_EQ(0, agfile_GetInternalName(Path("missing.ag3").c_str(), name));
}

TEST_F(AG3FileTest, DamagedAG3FilesAreRefusedAndLeaveTheFixedContent)
{
  CAG3File built;
  AddTopography(built);
  const std::wstring good = Path("good.ag3"), bad = Path("bad.ag3");
  ASSERT_EQ(1, built.Write(good.c_str(), nullptr));
  const Bytes bytes = Load(good);
  // Guards the fixed offsets used below, which would otherwise reach past the end of a small file.
  ASSERT_GT(bytes.size(), 3000u);
  // The first block's directory entry (type, size, offset) and its first chunk.
  const std::uint32_t first = designfile::GetU32(bytes.data() + 194 + 6);
  struct Case {
    const char* what;
    // Takes the bytes by value, so a case damages its own copy and the next one starts again from
    // the intact file.
    std::function<Bytes(Bytes)> damage;
    bool headerRefused;
  };
  // The cases fall into two stages. A short header or a changed signature, where byte 9 turns AG3
  // into AGX, is caught before the object is touched. The others have an acceptable header and
  // fail while the project is being read, after the reset.
  const Case cases[] = {
      {"cut inside the header", [](Bytes b) { b.resize(900); return b; }, true},
      {"cut after the header", [](Bytes b) { b.resize(qj3def_HeaderSize); return b; }, false},
      {"cut inside the first chunk", [&](Bytes b) { b.resize(first + 20); return b; }, false},
      {"cut one byte short", [](Bytes b) { b.pop_back(); return b; }, false},
      {"first chunk of another type",
       [&](Bytes b) {
         designfile::PutU16(b.data() + first, static_cast<std::uint16_t>(designfile::GetU16(b.data() + first) + 1));
         return b;
       },
       false},
      {"point count past the file", [](Bytes b) { designfile::PutU32(b.data() + 494, 0x7FFFFFFF); return b; }, false},
      {"signature of another kind", [](Bytes b) { b[9] = 'X'; return b; }, true},
  };
  for (const Case& c : cases) {
    Save(bad, c.damage(bytes));
    CAG3File f;
    f.SetHeaderFlag(1);
    // Puts one section in the object beforehand, so that an untouched project (one section) can be
    // told from a reset one (none).
    f.Sections().push_back(Section({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 10));
    qjfile_Error error = qjfile_NoError;
    EXPECT_EQ(0, f.Read(bad.c_str(), &error)) << c.what;
    EXPECT_EQ(qjfile_ReadError, error) << c.what;
    if (c.headerRefused) {
      EXPECT_EQ(1u, f.Sections().size()) << c.what << ": the object is unchanged";
    } else {
      // A failure inside the project read leaves the reset project: its fixed layers, no design.
      EXPECT_EQ(5, f.NumberOfLayers()) << c.what;
      EXPECT_EQ(0u, f.NumberOfTopoPoints()) << c.what;
      EXPECT_TRUE(f.Sections().empty()) << c.what;
    }
  }
}

TEST_F(AG3FileTest, HingeEdgesSharedInEitherDirectionMakeNeighbours)
{
  CAG3File f;
  // Sections 0 and 1 share the hinge edge (0,10)-(10,10), walked in opposite directions. Section 2
  // has a hinge edge from (20,0), a perimeter point of section 1, but shares no edge with it.
  // Section 3 has no hinge.
  f.Sections().push_back(Section({{0, 0, 0}, {0, 10, H}, {10, 10, 0}, {10, 0, 0}}, 10));  // hinge (0,10)->(10,10)
  // Two hinges: (10,10)-(0,10), which is section 0's edge walked backwards, and (0,20)-(20,0).
  // Edge matching must therefore ignore direction.
  f.Sections().push_back(Section({{10, 10, H}, {0, 10, 0}, {0, 20, H}, {20, 0, 0}}, 12)); // (10,10)->(0,10)
  f.Sections().push_back(Section({{20, 0, H}, {30, 0, 0}, {30, 10, 0}}, 14));
  f.Sections().push_back(Section({{50, 50, 0}, {60, 50, 0}, {60, 60, 0}}, 16));
  EXPECT_EQ(1, f.SectionHingeCount(0));
  EXPECT_EQ(2, f.SectionHingeCount(1));
  EXPECT_FALSE(f.SectionIsHinged(3));
  // There are four sections, so index 4 is the first invalid one, and it throws.
  EXPECT_TRUE(ThrowsInvalidArgument([&] { f.SectionHingeCount(4); }));
  EXPECT_EQ(2, CAG3File::PolygonHingeCount(f.Sections()[1]->Perimeter()));

  // The 99 must be gone afterwards: a valid call replaces the list's content and does not append
  // to it.
  std::vector<std::int32_t> found{99};
  f.GetHingedNeighborSections(0, found);
  EXPECT_EQ(std::vector<std::int32_t>{1}, found);
  f.GetHingedNeighborSections(1, found);
  EXPECT_EQ(std::vector<std::int32_t>{0}, found);
  // Sharing one hinge point is not a shared edge, but it is a hinged neighbour.
  f.GetHingedNeighborSections(2, found);
  EXPECT_TRUE(found.empty());
  // Off by 0.0003 from the vertex (20, 0) on purpose: points are matched within a tolerance, not
  // exactly.
  CGeoPoint shared(20.0003, 0.0, 0.0);
  EXPECT_EQ(1, f.GetHingedNeighbor(2, shared));
  CGeoPoint corner(10.0, 10.0, 0.0);
  EXPECT_EQ(1, f.GetHingedNeighbor(0, corner));
  EXPECT_EQ(0, f.GetHingedNeighbor(1, corner));
  CGeoPoint nowhere(500.0, 500.0, 0.0);
  EXPECT_EQ(-1, f.GetHingedNeighbor(0, nowhere));
  // An index out of range gives -1 here and leaves the list alone in GetHingedNeighborSections
  // below. Neither throws, unlike SectionHingeCount.
  EXPECT_EQ(-1, f.GetHingedNeighbor(7, corner));
  std::vector<std::int32_t> untouched{5};
  f.GetHingedNeighborSections(9, untouched);
  EXPECT_EQ(std::vector<std::int32_t>{5}, untouched);

  // The shared edge is stored once, its ends at the first section's plane elevations.
  geocutfill_HingeLines lines;
  // Sections 0 and 1 have 1 + 2 = 3 hinge edges, and the one they share counts once, which leaves
  // 2.
  EXPECT_EQ(2, f.GetHingeLines({0, 1}, lines, 0));
  ASSERT_EQ(2u, lines.size());
  // Evaluates section 0's plane at the two ends of the shared edge, to get the heights the stored
  // line must carry.
  CGeoPlaneIterator plane0;
  plane0.Set(f.Sections()[0].get());
  CGeoPoint a(0, 10, 0), b(10, 10, 0);
  EXPECT_EQ(0, lines[0].plane1);
  EXPECT_EQ(1, lines[0].plane2);
  EXPECT_DOUBLE_EQ(plane0.Elevation(a), CGeoPoint(lines[0].start).Elevation());
  EXPECT_DOUBLE_EQ(plane0.Elevation(b), CGeoPoint(lines[0].end).Elevation());
  // The marker in the perimeter's third coordinate must not leak into the result as a height.
  EXPECT_NE(H, CGeoPoint(lines[0].start).Elevation());
  EXPECT_EQ(1, lines[1].plane1);
  EXPECT_EQ(-1, lines[1].plane2); // no other hinged section has the point (0,20)
  // Higher end first.
  EXPECT_EQ(2, f.GetHingeLines({0, 1}, lines, 1));
  for (const geocutfill_HingeLine& line : lines)
    EXPECT_GE(CGeoPoint(line.start).Elevation(), CGeoPoint(line.end).Elevation());
}

TEST_F(AG3FileTest, BreakLinesGainAVertexAndAPointWhereTheyCrossASectionLine)
{
  CAG3File f;
  // A break line that crosses the section line x = 5 (north 0..20) twice, and one that only
  // touches it at a vertex.
  AddPolyline(f, 2, {{2, 0, 40, 0}, {8, 10, 41, 0}, {14, 0, 42, 0}});
  AddPolyline(f, 2, {{10, 2, 40, 0}, {10, 5, 41, 0}, {12, 2, 42, 0}});
  AddPolyline(f, 2, {{30, 30, 0, 0}});
  // Without a current section there are no section lines to cross, so nothing is inserted.
  EXPECT_EQ(0, f.BreakLineSectionLineIntersect()); // no current section
  // Only the edge from (0,5) to (20,5) is a section line. The next one, marked H, is a hinge.
  f.Sections().push_back(Section({{0, 5, S}, {20, 5, H}, {20, 50, 0}, {0, 50, 0}}, 10));
  f.SetCurrentSectionIndex(0);
  // New points go to the end of the layer, so this count is also the index of the first one
  // inserted, used in the flag check at the end.
  const std::uint32_t before = f.NumberOfPoints(2, 1);
  EXPECT_EQ(2, f.BreakLineSectionLineIntersect());
  EXPECT_EQ(before + 2, f.NumberOfPoints(2, 1));
  // The line runs from east 0 to 10 and back, with north going 2, 8, 14. It passes east 5 halfway
  // along each segment, at north 5 and north 11. The new vertices take places 1 and 3, and the old
  // middle vertex moves to 2.
  ASSERT_EQ(5, f.PLineVCount(2, 0));
  EXPECT_NEAR(5.0, f.PLineNEZ(2, 0, 1).east, 1e-9);
  EXPECT_NEAR(5.0, f.PLineNEZ(2, 0, 1).north, 1e-9);
  EXPECT_NEAR(5.0, f.PLineNEZ(2, 0, 3).east, 1e-9);
  EXPECT_NEAR(11.0, f.PLineNEZ(2, 0, 3).north, 1e-9);
  // Touching at an existing vertex adds nothing, and a polyline of one vertex has no segment that
  // could cross.
  EXPECT_EQ(3, f.PLineVCount(2, 1));
  EXPECT_EQ(1, f.PLineVCount(2, 2));
  // Both bits, 16 and 1, must be set; other bits may have any value.
  EXPECT_EQ(17u, f.PointFlags(2, before) & 17u);
}

TEST_F(AG3FileTest, TransformAllMovesPointsLinesDesignAndControlButNotLabels)
{
  CAG3File f;
  AddTopography(f);
  f.Sections().push_back(Section({{1000, 2000, 0}, {1010, 2000, H}, {1010, 2010, 0}}, 10));
  // An empty plot, so the move also has to cope with a TIN that has no points.
  f.Plots().push_back(std::make_unique<CGeoCutFillTIN>());
  f.AddTin(TerrainTin(1000, 2000, 50), 0, 0x0100, 0, 0);
  const double topoNorth = f.TopoSurface()->MinNorthing();
  f.SetPointSurfaceCut(0, 0, 1.5);
  // Adds the cut bit to the layer's state and keeps the bits already there.
  f.SetLayerState(0, static_cast<std::uint16_t>(f.LayerState(0) | qjfile_LayerTinCut));
  // Taken before the move. They serve for both projects, because AddTopography fills them alike.
  const geo_nee point = f.TopoPointNEZ(0), vertex = f.PLineNEZ(2, 0, 1), label = f.LabelNEZ(3, 0);
  // East comes first here but north comes first in geo_nee, so northings grow by 20 and eastings
  // by 10.
  CGeo7PTrans shift(10, 20, 0.25); // east, north, up
  // Clears the flag left by building the project, so that a set flag on f afterwards must come
  // from the move.
  f.SetModifiedFlag(0);
  CMS3File m;
  for (int l = 0; l < 4; ++l)
    m.CreateNewLayer(L"L", 1, L"1", L"");
  AddTopography(m);
  m.AddTin(TerrainTin(1000, 2000, 50), 0, 0x0100, 0, 0);
  const double designNorth = m.DesignSurface()->MinNorthing();
  m.TransformAll(shift, nullptr);
  f.TransformAll(shift, nullptr);
  for (CQJ3File* p : {static_cast<CQJ3File*>(&f), static_cast<CQJ3File*>(&m)}) {
    EXPECT_DOUBLE_EQ(point.north + 20, p->PointNEZ(0, 0).north);
    EXPECT_DOUBLE_EQ(point.east + 10, p->PointNEZ(0, 0).east);
    EXPECT_DOUBLE_EQ(vertex.north + 20, p->PLineNEZ(2, 0, 1).north);
    EXPECT_DOUBLE_EQ(label.north, p->LabelNEZ(3, 0).north);
    EXPECT_EQ(1, p->IsModified());
    EXPECT_EQ("", CheckPolylineIndex(*p));
    EXPECT_EQ("", CheckLayerTotals(*p));
  }
  EXPECT_DOUBLE_EQ(designNorth, m.DesignSurface()->MinNorthing()); // no surface of an MS3 moves
  // The point's surface cut follows the upward shift: 1.5 + 0.25.
  EXPECT_DOUBLE_EQ(1.75, f.PointSurfaceCut(0, 0));
  // The section's plane was anchored at north 1050, so it is now at 1070. Its perimeter is checked
  // separately below, where vertex 0 goes from 1000 to 1020.
  EXPECT_DOUBLE_EQ(1070.0, f.Sections()[0]->PointOnSurface().north);
  EXPECT_DOUBLE_EQ(topoNorth + 20, f.TopoSurface()->MinNorthing());
  EXPECT_DOUBLE_EQ(20.0, f.SurveyGrid()->PointOnSurface().north);
  EXPECT_DOUBLE_EQ(1020.0, CGeoPoint(f.Sections()[0]->Perimeter().GetAt(0)).Grid().north);
  // The bench mark has a complete grid position and moves; the reference station has none.
  EXPECT_DOUBLE_EQ(20.0, f.MasterBenchMark()->local.north);
  // Adding 20 to the unset marker would turn it into an ordinary-looking coordinate, so it has to
  // stay exactly as it was.
  EXPECT_EQ(GEO_UNSET, f.Transformation().NthPoint(0)->local.north);
}

TEST_F(AG3FileTest, AssignmentCopiesTheDesignAndTheFlag)
{
  CAG3File a;
  AddTopography(a);
  a.Sections().push_back(Section({{0, 0, 0}, {1, 0, H}, {1, 1, 0}}, 10));
  a.Sections().push_back(Section({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}}, 11));
  a.Plots().push_back(std::make_unique<CGeoCutFillTIN>());
  a.SetCurrentSectionIndex(1);
  a.SetHeaderFlag(1);
  CAG3File b;
  b = a;
  EXPECT_EQ("", CompareModels(a, b));
  ASSERT_EQ(2u, b.Sections().size());
  // Different addresses show that the sections are cloned, so changing one project cannot reach
  // into the other.
  EXPECT_NE(a.Sections()[0].get(), b.Sections()[0].get());
  EXPECT_EQ(1, b.SectionHingeCount(0));
  EXPECT_EQ(1u, b.Plots().size());
  // The current section is resolved within b's own list and does not point at a's.
  EXPECT_EQ(b.Sections()[1].get(), b.CurrentSection());
  // The current plot is looked up with the current section's index, which is 1 here, while the
  // only plot has index 0.
  EXPECT_TRUE(ThrowsInvalidArgument([&] { b.CurrentCutFillPlot(); })); // one plot for two sections
  EXPECT_NE(0, b.HeaderFlag());
  b.RemoveAllSectionsAndPlots();
  EXPECT_TRUE(b.Sections().empty());
  EXPECT_EQ(nullptr, b.CurrentSection());
  // Emptying the copy leaves the source with both of its sections.
  EXPECT_EQ(2u, a.Sections().size());
}
