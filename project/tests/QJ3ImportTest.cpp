// Importing whole sources into a project under the import flags.
#include "project/QJ3File.h"

#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/Project.h"
#include "project/QJ3Surface.h"
#include "project/tests/CalibrationSupport.h"
#include "project/tests/QJ3FileBytes.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <iterator>
#include <memory>

namespace {

using project_test::Calibrate;
using project_test::Point;
using project_test::UseSourceCatalogue;
using qj3_test::AddGridPoint;
using qj3_test::AddPolyline;
using qj3_test::CheckInvariants;

// A small surface of the kind that a project file keeps and reads back: a triangulated square,
// a flat plane with a perimeter, a grid with one cell, a straight alignment.
CGeoSurfaceImpl* SmallSurface(int kind, const wchar_t* name)
{
  CGeoSurfaceImpl* made = nullptr;
  switch (kind) {
  case geosurf_TIN: {
    auto* tin = new CGeoTIN();
    const geo_nee corners[4] = {{0, 0, 1}, {0, 10, 1}, {10, 10, 1}, {10, 0, 1}};
    tin->AddPoints(4, corners, nullptr, GEOTIN_PT_ACTIVE);
    geotin_Error error = geotin_NoError;
    tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error);
    made = tin;
    break;
  }
  case geosurf_Plane: {
    auto* plane = new CGeoPlane();
    plane->SetFlatPlane(geo_nee{0, 0, 3});
    const geo_nee perimeter[4] = {{-5, -5, 0}, {-5, 5, 0}, {5, 5, 0}, {5, -5, 0}};
    plane->SetPerimeter(CGeoPolyLine(perimeter, 4, 1));
    plane->SetValid(1);
    made = plane;
    break;
  }
  case geosurf_Grid: {
    auto* grid = new CGeoZGrid();
    grid->SetGrid(0, 0, 0.0, 2.0, 3, 4);
    const float z = 7.5f;
    grid->SetValue(1, 1, &z, nullptr, nullptr, nullptr, nullptr);
    made = grid;
    break;
  }
  case geosurf_Road: {
    CQJ3File scratch;
    const std::uint16_t l = scratch.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
    AddPolyline(scratch, l, {{0, 0, 1, 0}, {10, 0, 2, 0}});
    auto* road = new CGeoRoad();
    scratch.ConvertPolylineToRoad(l, 0, road, GEO_UNSET);
    made = road;
    break;
  }
  default:
    return nullptr;
  }
  made->SetName(CString(name));
  return made;
}

std::unique_ptr<CQJ3File> SavedAndReadBack(CQJ3File& f)
{
  const qj3_test::Bytes bytes = qj3_test::WriteBytes(f);
  auto back = std::make_unique<CQJ3File>();
  qjfile_Error error = qjfile_NoError;
  if (!back->ReadFromMemory(bytes.data(), bytes.size(), &error))
    return nullptr;
  return back;
}

std::vector<CString> PointNames(CRedUruvoformation& t)
{
  std::vector<CString> names;
  for (int i = 0; i < t.NumberOfPoints(); ++i)
    names.push_back(t.NthPoint(i)->name);
  return names;
}

std::vector<CString> Names(std::initializer_list<const wchar_t*> names)
{
  std::vector<CString> out;
  for (const wchar_t* n : names)
    out.push_back(n);
  return out;
}

CSorvikTransmitterParams Station(const wchar_t* name)
{
  CSorvikTransmitterParams s;
  s.m_name = name;
  return s;
}

std::vector<CString> StationNames(CQJ3File& f)
{
  std::vector<CString> names;
  for (const CSorvikTransmitterParams& s : f.SorvikStationData())
    names.push_back(s.m_name);
  return names;
}

TEST(QJ3Import, AllDataOfAReceivedProjectWithoutCalibration)
{
  CQJ3File source;
  const std::uint16_t s = source.CreateNewLayer(CString(L"Kerbs"), 4, nullptr, nullptr);
  AddGridPoint(source, s, 1, 1, 0, L"K1");
  AddPolyline(source, s, {{0, 0, 0, 0}, {5, 5, 0, 0}});
  source.AddLabel(L"Kerb line", s, geo_nee{1, 1, 0}, 1.0, 0.0, 0, 0);
  source.SetSorvikStationData({Station(L"A"), Station(L"B")});
  auto* tin = new CGeoTIN();
  tin->SetName(CString(L"Ground"));
  source.AddSurface(geosurf_TIN, tin, qjfile_None16, qjfile_Visible, 0, 0);

  CQJ3File f;
  const std::uint16_t l = f.CreateNewLayer(CString(L"Kerbs"), 1, nullptr, nullptr);
  AddGridPoint(f, l, 9, 9, 0, L"OLD");
  f.Transformation().SetSnakeGridDataFileName(CString(L"snake.dat"));
  f.SetSorvikStationData({Station(L"Z")});
  f.ImportData(&source, 0x61003E);
  // Calibration untouched (bit 0x1 clear); points and linework added to the same-named layer,
  // stations replaced wholesale, the TIN copied.
  EXPECT_EQ(f.Transformation().GetSnakeGridDataFileName(), CString(L"snake.dat"));
  ASSERT_EQ(f.NumberOfPoints(l, 1), 2u);
  EXPECT_STREQ(f.PointName(l, 1), L"K1");
  EXPECT_EQ(f.NumberOfPLines(l, 1), 1);
  EXPECT_EQ(f.NumberOfLabels(l), 1);
  EXPECT_EQ(StationNames(f), (std::vector<CString>{CString(L"A"), CString(L"B")}));
  EXPECT_EQ(f.NumberOfTins(), 1);
  EXPECT_EQ(f.IsModified(), 1);
  EXPECT_EQ(source.NumberOfTins(), 1);

  // Flags 0: nothing but the modified mark.
  CQJ3File g;
  g.SetModifiedFlag(0);
  g.ImportData(&source, 0);
  EXPECT_EQ(g.NumberOfLayers(), 0);
  EXPECT_EQ(g.IsModified(), 1);
  g.ImportData(static_cast<CQJ3File*>(nullptr), 0x61003E);
}

// A surface's layer is a number in its own project: the imported surface goes onto the
// destination's layer of the same name (made when missing, as the points' layers are), so it
// shows and hides with that layer and not with whichever layer holds the number here.
TEST(QJ3Import, ImportedSurfacesGoOntoTheirLayerByName)
{
  CQJ3File source;
  source.CreateNewLayer(CString(L"Topo"), 1, nullptr, nullptr);
  const std::uint16_t design = source.CreateNewLayer(CString(L"Design"), 5, nullptr, nullptr);
  const std::uint16_t roads = source.CreateNewLayer(CString(L"Roads"), 7, nullptr, nullptr);
  const struct {
    const wchar_t* name;
    std::uint16_t layer;
  } surfaces[] = {{L"On design", design}, {L"On roads", roads}, {L"On none", qjfile_None16}};
  for (const auto& s : surfaces) {
    auto* tin = new CGeoTIN();
    tin->SetName(CString(s.name));
    source.AddSurface(geosurf_TIN, tin, s.layer, qjfile_VisibleWithLayer, 0, 0);
  }

  CQJ3File f;
  const std::uint16_t mine = f.CreateNewLayer(CString(L"Design"), 1, nullptr, nullptr);
  const std::uint16_t other = f.CreateNewLayer(CString(L"Other"), 1, nullptr, nullptr);
  f.SetLayerState(mine, 0); // hidden
  f.SetLayerState(other, qjfile_LayerVisible);
  f.ImportData(&source, qjfile_ImportSurfaces);

  ASSERT_EQ(f.NumberOfTins(), 3);
  const std::uint16_t made = f.NamedLayerIndex(L"Roads");
  ASSERT_NE(made, qjfile_None16) << "the layer a surface is on comes along";
  EXPECT_EQ(f.LayerColorIdx(made), 7);
  const std::uint16_t expected[] = {mine, made, qjfile_None16};
  for (std::uint16_t i = 0; i < 3; ++i) {
    const CQJ3Surface* entry = f.Surface(f.ChildSurfaceIndex(geosurf_TIN, i));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Layer(), expected[i]) << surfaces[i].name;
  }
  EXPECT_FALSE(f.SurfaceIsVisible(f.ChildSurfaceIndex(geosurf_TIN, 0))) << "its layer here is hidden";
  EXPECT_TRUE(f.SurfaceIsVisible(f.ChildSurfaceIndex(geosurf_TIN, 1)));
}

// The project's current TIN, plane, grid or ground outlives its surface's delete as an id. A
// project merged in afterwards keeps its surfaces' ids where they are free, so a surface of
// another kind can come in under that id: the current surface of the first kind must not turn
// into one of its own kind's surfaces at the place the newcomer has among all surfaces (after a
// save and reload, which lists alignments, TINs, planes and grids in that order).
TEST(QJ3Import, AMergedSurfaceUnderADeletedCurrentIdOfAnotherKindChoosesNoSurfaceOfThatKind)
{
  constexpr std::uint16_t kOldId = 40;
  const struct {
    int currentKind;
    bool ground;
    int mergedKind;
  } cases[] = {
      {geosurf_TIN, false, geosurf_Road},   {geosurf_TIN, true, geosurf_Road},
      {geosurf_Plane, false, geosurf_TIN},  {geosurf_Plane, false, geosurf_Road},
      {geosurf_Grid, false, geosurf_Plane}, {geosurf_Grid, false, geosurf_TIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "current kind " << c.currentKind << (c.ground ? " (ground)" : "")
                                    << ", merged kind " << c.mergedKind);
    CQJ3File f;
    const auto kind = static_cast<geosurf_SurfaceType>(c.currentKind);
    ASSERT_EQ(f.AddSurface(kind, SmallSurface(kind, L"Old"), qjfile_None16, qjfile_Visible, 0, kOldId), 1);
    ASSERT_EQ(f.AddSurface(kind, SmallSurface(kind, L"A"), qjfile_None16, qjfile_Visible, 0, 41), 1);
    ASSERT_EQ(f.AddSurface(kind, SmallSurface(kind, L"B"), qjfile_None16, qjfile_Visible, 0, 42), 1);
    if (c.ground)
      f.SetCurrentGroundIndex(0);
    else
      f.SetCurrentSurfaceIndex(0, kind);
    ASSERT_EQ(f.RemoveSurface(f.ChildSurfaceIndex(kind, 0)), 1);

    CQJ3File source;
    const auto merged = static_cast<geosurf_SurfaceType>(c.mergedKind);
    ASSERT_EQ(
        source.AddSurface(merged, SmallSurface(merged, L"Merged"), qjfile_None16, qjfile_Visible, 0, kOldId),
        1);
    f.ImportData(&source, qjfile_ImportSurfaces);
    ASSERT_EQ(f.NumberOfSurfaces(geosurf_None), 3);

    for (CQJ3File* project : {&f, SavedAndReadBack(f).release()}) {
      std::unique_ptr<CQJ3File> owned(project == &f ? nullptr : project);
      ASSERT_NE(project, nullptr);
      ASSERT_EQ(project->NumberOfSurfaces(kind), 2);
      const std::uint16_t current =
          c.ground ? project->CurrentGroundIndex() : project->CurrentSurfaceIndex(c.currentKind);
      EXPECT_EQ(current, qjfile_None16) << (project == &f ? "merged" : "saved and read back");
      if (c.ground) {
        EXPECT_EQ(project->CurrentGround(), nullptr) << "the ground is a TIN";
      }
    }
  }
  CQJ3File f;
  ASSERT_EQ(f.AddSurface(geosurf_TIN, SmallSurface(geosurf_TIN, L"T"), qjfile_None16, qjfile_Visible, 0, 0),
            1);
  f.SetCurrentTinIndex(0);
  CQJ3File source;
  source.AddSurface(geosurf_Road, SmallSurface(geosurf_Road, L"R"), qjfile_None16, qjfile_Visible, 0, 0);
  f.ImportData(&source, qjfile_ImportSurfaces);
  std::unique_ptr<CQJ3File> back = SavedAndReadBack(f);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->CurrentTin(), nullptr) << "a current surface of the kind is still found by its id";
  EXPECT_EQ(back->CurrentTin()->Name(), CString(L"T"));
}

// 0xFFFF is the "none" of every current-surface id. A surface carrying it, as a file or a merged
// project may hand over, became the current surface and ground of a project that has none, and
// the current surface of its kind; such a surface now gets another id as a taken one does.
TEST(QJ3Import, ASurfaceFiledUnderTheNoneIdIsNotTakenAsCurrentWhenReadOrMerged)
{
  constexpr std::uint64_t kTime = 0x0000018C2F3E4D5Bull;
  constexpr std::uint16_t kId = 0x5A5B;
  for (int kind : {geosurf_TIN, geosurf_Plane, geosurf_Road, geosurf_Grid}) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    CQJ3File sent;
    const auto type = static_cast<geosurf_SurfaceType>(kind);
    ASSERT_EQ(sent.AddSurface(type, SmallSurface(kind, L"Sent"), qjfile_None16, qjfile_Visible, kTime, kId),
              1);
    qj3_test::Bytes bytes = qj3_test::WriteBytes(sent);
    // The entry's time and id end the surface record: that id becomes 0xFFFF.
    std::uint8_t tail[10];
    designfile::PutU64(tail, kTime);
    designfile::PutU16(tail + 8, kId);
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(tail), std::end(tail));
    ASSERT_NE(at, bytes.end());
    qj3_test::PutU16(bytes, static_cast<std::size_t>(at - bytes.begin()) + 8, qjfile_None16);

    CQJ3File received;
    qjfile_Error error = qjfile_NoError;
    ASSERT_EQ(received.ReadFromMemory(bytes.data(), bytes.size(), &error), 1) << error;
    ASSERT_EQ(received.NumberOfSurfaces(kind), 1);
    EXPECT_NE(received.Surface(0)->Id(), qjfile_None16);
    EXPECT_NE(received.Surface(0)->Id(), 0);
    EXPECT_EQ(received.CurrentSurface(), nullptr) << "the file names no current surface";
    EXPECT_EQ(received.CurrentSurfaceIndex(kind), qjfile_None16);

    CQJ3File f;
    ASSERT_EQ(
        f.AddSurface(geosurf_TIN, SmallSurface(geosurf_TIN, L"Mine"), qjfile_None16, qjfile_Visible, 0, 0),
        1);
    f.ImportData(&received, qjfile_ImportSurfaces);
    ASSERT_EQ(f.NumberOfSurfaces(geosurf_None), 2);
    std::unique_ptr<CQJ3File> back = SavedAndReadBack(f);
    ASSERT_NE(back, nullptr);
    for (CQJ3File* project : {&f, back.get()}) {
      EXPECT_EQ(project->CurrentSurface(), nullptr);
      EXPECT_EQ(project->CurrentGround(), nullptr);
      EXPECT_EQ(project->CurrentSurfaceIndex(kind), qjfile_None16);
      EXPECT_EQ(project->CurrentTinIndex(), qjfile_None16);
    }
  }
}

TEST(QJ3Import, StationsNamedLikeTheSourceGoFirst)
{
  CQJ3File source, f;
  source.SetSorvikStationData({Station(L"A"), Station(L"B")});
  f.SetSorvikStationData({Station(L"A"), Station(L"C")});
  f.ImportData(&source, 0x1000010);
  EXPECT_EQ(StationNames(f), (std::vector<CString>{CString(L"C"), CString(L"A"), CString(L"B")}));
}

TEST(QJ3Import, ReplacingASurfaceTakesTheFirstSameNamedOneIgnoringCase)
{
  CQJ3File f;
  for (const wchar_t* name : {L"Ground", L"GROUND"}) {
    auto* tin = new CGeoTIN();
    tin->SetName(CString(name));
    f.AddSurface(geosurf_TIN, tin, qjfile_None16, qjfile_Visible, 0, 0);
  }
  CGeoTIN incoming;
  incoming.SetName(CString(L"ground"));
  f.ImportData(&incoming, 0x800000);
  ASSERT_EQ(f.NumberOfTins(), 2);
  EXPECT_EQ(f.Tin(0)->Name(), CString(L"GROUND"));
  EXPECT_EQ(f.Tin(1)->Name(), CString(L"ground"));
}

TEST(QJ3Import, PointAndLineworkFilesReplaceWhatTheirFlagsName)
{
  CPointFile points;
  const std::uint16_t pl = points.CreateNewLayer(CString(L"Survey"), 3, nullptr, nullptr, ptfile_LayerVisible);
  CGeoPoint at(1, 2, 3);
  points.AddPoint(CString(L"N1"), CString(L""), at, pl, ptfile_Grid, 0, 6);

  CQJ3File f;
  const std::uint16_t survey = f.CreateNewLayer(CString(L"Survey"), 1, nullptr, nullptr);
  const std::uint16_t other = f.CreateNewLayer(CString(L"other"), 1, nullptr, nullptr);
  AddGridPoint(f, survey, 5, 5, 0, L"OLD");
  AddGridPoint(f, other, 6, 6, 0, L"KEPT");
  f.ImportData(&points, 0x20000);
  ASSERT_EQ(f.NumberOfPoints(survey, 1), 1u);
  EXPECT_STREQ(f.PointName(survey, 0), L"N1");
  EXPECT_EQ(f.NumberOfPoints(other, 1), 1u);
  f.ImportData(&points, 0x40000);
  EXPECT_EQ(f.NumberOfPoints(other, 1), 0u);
  EXPECT_EQ(f.NumberOfPoints(survey, 1), 1u);

  // A project import with 0x20000 but without 0x2 neither removes nor copies points.
  CQJ3File source;
  const std::uint16_t s = source.CreateNewLayer(CString(L"Survey"), 1, nullptr, nullptr);
  AddGridPoint(source, s, 7, 7, 0, L"S7");
  f.ImportData(&source, 0x20000);
  EXPECT_EQ(f.NumberOfPoints(survey, 1), 1u);

  CLN3File lines;
  const std::uint16_t ll = lines.CreateNewLayer(L"Survey", 2);
  const std::uint16_t p = lines.CreateNewPLine(ll, 0, 0);
  lines.AddPLineVertex(ll, p, geo_nee{0, 0, 0}, 0);
  lines.AddPLineVertex(ll, p, geo_nee{1, 0, 0}, 0);
  AddPolyline(f, survey, {{9, 9, 0, 0}, {8, 8, 0, 0}});
  AddPolyline(f, other, {{9, 9, 0, 0}, {8, 8, 0, 0}});
  f.ImportData(&lines, 0x80000);
  EXPECT_EQ(f.NumberOfPLines(survey, 1), 1);
  EXPECT_EQ(f.PLineNEZ(survey, 0, 1).north, 1.0);
  EXPECT_EQ(f.NumberOfPLines(other, 1), 1);
  f.ImportData(&lines, 0x100000);
  EXPECT_EQ(f.NumberOfPLines(other, 1), 0);
  EXPECT_EQ(f.NumberOfPLines(survey, 1), 1);
}

TEST(QJ3Import, CalibrationIsResetOnlyForAnUncalibratedSource)
{
  // The source's one point is used neither horizontally nor vertically: no calibration.
  CQJ3File uncalibrated;
  const morvath_CalibrationPoint lone = Point(L"S1", 52.002, 5.002, 46.0, 10200.0, 20100.0, 3.0, CALPT_HAS_WGS84);
  morvath_Error error = morvath_NoMemory;
  uncalibrated.Transformation().AddPoint(&lone, &error);
  ASSERT_FALSE(uncalibrated.Transformation().IsCalibrated());
  CQJ3File calibrated;
  Calibrate(calibrated.Transformation(), L"S");
  ASSERT_TRUE(calibrated.Transformation().IsCalibrated());

  struct Case {
    const char* what;
    CQJ3File* source;
    std::uint32_t flags;
    std::vector<CString> points;
  };
  const Case cases[] = {
      {"reset, uncalibrated source", &uncalibrated, 0x200001, Names({L"S1"})},
      {"reset, calibrated source: merged", &calibrated, 0x200001, Names({L"D1", L"D2", L"D3", L"S1", L"S2", L"S3"})},
      {"no reset: merged", &uncalibrated, 0x000001, Names({L"D1", L"D2", L"D3", L"S1"})},
      {"replaced wholesale", &uncalibrated, 0x210001, Names({L"S1"})},
      {"calibration not asked for", &uncalibrated, 0x200000, Names({L"D1", L"D2", L"D3"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File f;
    Calibrate(f.Transformation(), L"D");
    f.Transformation().SetGeoidFile(CString(L"site.gff"), 1);
    f.Transformation().SetSnakeGridDataFileName(CString(L"site.snk"));
    f.ImportData(c.source, c.flags);
    EXPECT_EQ(PointNames(f.Transformation()), c.points);
    // Merged or replaced, the calibration takes the source's (empty) geoid and snake grid.
    const bool taken = (c.flags & 0x1) != 0;
    EXPECT_EQ(f.Transformation().GetGeoidFileName().IsEmpty(), taken);
    EXPECT_EQ(f.Transformation().GetSnakeGridDataFileName().IsEmpty(), taken);
  }
}

TEST(QJ3Import, ControlProjectCalibrationAndStations)
{
  jp_Calvoro::CStdTransform gt;
  CProject project(&gt);
  Calibrate(gt, L"G");
  gt.SetGeoidFile(CString(L"control.gff"), 1);
  project.SetSorvikStationData({Station(L"A"), Station(L"B")});

  struct Case {
    const char* what;
    std::uint32_t flags;
    std::vector<CString> points;
    const wchar_t* geoid;
    std::vector<CString> stations;
  };
  const Case cases[] = {
      {"merged, geoid taken, stations appended", 0, Names({L"D1", L"D2", L"D3", L"G1", L"G2", L"G3"}),
       L"control.gff", Names({L"A", L"C", L"A", L"B"})},
      {"reset: the project's points, no geoid taken (the reset cleared it)", 0x200000, Names({L"G1", L"G2", L"G3"}), L"",
       Names({L"A", L"C", L"A", L"B"})},
      {"replaced wholesale", 0x10000, Names({L"G1", L"G2", L"G3"}), L"control.gff",
       Names({L"A", L"C", L"A", L"B"})},
      {"same-named stations first removed", 0x1000000, Names({L"D1", L"D2", L"D3", L"G1", L"G2", L"G3"}),
       L"control.gff", Names({L"C", L"A", L"B"})},
      {"stations replaced", 0x400000, Names({L"D1", L"D2", L"D3", L"G1", L"G2", L"G3"}), L"control.gff",
       Names({L"A", L"B"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File f;
    Calibrate(f.Transformation(), L"D");
    f.Transformation().SetGeoidFile(CString(L"site.gff"), 1);
    f.SetSorvikStationData({Station(L"A"), Station(L"C")});
    f.SetModifiedFlag(0);
    f.ImportData(&project, c.flags);
    EXPECT_EQ(PointNames(f.Transformation()), c.points);
    EXPECT_EQ(f.Transformation().GetGeoidFileName(), CString(c.geoid));
    EXPECT_EQ(StationNames(f), c.stations);
    EXPECT_EQ(f.IsModified(), 1);
  }

  // A project without stations empties the destination's when they are replaced.
  jp_Calvoro::CStdTransform et;
  CProject bare(&et);
  CQJ3File f;
  f.SetSorvikStationData({Station(L"A")});
  f.ImportData(&bare, 0x400000);
  EXPECT_TRUE(f.SorvikStationData().empty());
  f.ImportData(static_cast<CProject*>(nullptr), 0x400000);
}

// The project lists its selected control points by number. An import that replaces or resets the
// calibration puts other points at those numbers (or fewer of them), so the selection goes with the
// points it was made on: a Cut that deletes the selected control points then deletes none of the
// imported ones, and the points the source had marked selected are not taken as selected either.
TEST(QJ3Import, ReplacingTheCalibrationLeavesNoControlPointSelected)
{
  jp_Calvoro::CStdTransform gt;
  CProject control(&gt);
  Calibrate(gt, L"G"); // G2 comes marked selected
  CQJ3File calibrated;
  Calibrate(calibrated.Transformation(), L"S");
  CQJ3File uncalibrated;
  const morvath_CalibrationPoint lone =
      Point(L"U1", 52.002, 5.002, 46.0, 10200.0, 20100.0, 3.0, CALPT_HAS_WGS84);
  morvath_Error error = morvath_NoMemory;
  uncalibrated.Transformation().AddPoint(&lone, &error);

  struct Case {
    const char* what;
    std::function<void(CQJ3File&)> import;
    std::vector<CString> points;
  };
  const Case cases[] = {
      {"control project, replaced wholesale", [&](CQJ3File& f) { f.ImportData(&control, 0x10000); },
       Names({L"G1", L"G2", L"G3"})},
      {"control project, reset", [&](CQJ3File& f) { f.ImportData(&control, 0x200000); },
       Names({L"G1", L"G2", L"G3"})},
      {"project, replaced wholesale", [&](CQJ3File& f) { f.ImportData(&calibrated, 0x10001); },
       Names({L"S1", L"S2", L"S3"})},
      {"project, reset for an uncalibrated source",
       [&](CQJ3File& f) { f.ImportData(&uncalibrated, 0x200001); }, Names({L"U1"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQJ3File f;
    Calibrate(f.Transformation(), L"D");
    for (int i = 4; i <= 5; ++i) {
      wchar_t name[8];
      std::swprintf(name, 8, L"D%d", i);
      const morvath_CalibrationPoint p = Point(name, 52.0, 5.0, 45.0, 10500.0 + 100.0 * i, 20500.0, 2.0, 0);
      f.Transformation().AddPoint(&p, &error);
    }
    f.ClearControlPointSelection();
    // Picked in the plan view: D2, and D5, beyond the number of points imported.
    for (const int i : {1, 4})
      f.SelectVisibleControl(f.Transformation().NthPoint(i)->local, 0.5);
    ASSERT_EQ(f.TotalNumberSelectedControlPoints(), 2u);

    c.import(f);
    EXPECT_EQ(PointNames(f.Transformation()), c.points);
    EXPECT_EQ(f.TotalNumberSelectedControlPoints(), 0u);
    EXPECT_EQ(f.Transformation().NumberOfSelectedPoints(), 0);
    f.DeleteSelectedControlPoints();
    EXPECT_EQ(PointNames(f.Transformation()), c.points) << "imported points deleted as selected";
  }
}

TEST(QJ3Import, ControlProjectWithAProjectionReplacesTheDestinationsProjection)
{
  UseSourceCatalogue();
  jp_Calvoro::CStdTransform gt;
  CProject project(&gt);
  ASSERT_EQ(gt.SetProjection(CString(L"UTM31N"), CString(L"WGS84")), 1);
  gt.SetUseProjection(1);
  Calibrate(gt, L"G");
  ASSERT_TRUE(gt.IsProjectionUsed());
  CQJ3File f;
  Calibrate(f.Transformation(), L"D");
  f.ImportData(&project, 0);
  // The projection is set by its names; whether it is used stays the destination's choice.
  EXPECT_TRUE(f.Transformation().IsProjectionSet());
  CString projection, datum;
  ASSERT_TRUE(f.Transformation().GetProjectionName(projection, datum));
  EXPECT_EQ(projection, CString(L"UTM31N"));
  EXPECT_EQ(datum, CString(L"WGS84"));
  EXPECT_EQ(PointNames(f.Transformation()), Names({L"D1", L"D2", L"D3"})) << "no points added";
}

} // namespace

// A received project replacing the points of a layer takes that layer's old points out of every
// selection: only the selected points of the other layers stay selected, so a delete after the
// merge removes them and none of the points received. The selections kept listing the old
// points' numbers, which now named received points (or none), and the delete took those.
TEST(QJ3Import, ReplacedLayerPointsLeaveTheSelections)
{
  CQJ3File f;
  const std::uint16_t survey = f.CreateNewLayer(CString(L"Survey"), 1, nullptr, nullptr);
  const std::uint16_t other = f.CreateNewLayer(CString(L"other"), 1, nullptr, nullptr);
  for (int i = 0; i < 3; ++i)
    AddGridPoint(f, survey, i, 0, 0, (L"OLD" + std::to_wstring(i)).c_str());
  AddGridPoint(f, other, 6, 6, 0, L"KEPT");
  for (qjfile_eSelectionSet set : {qjfile_MainSelection, qjfile_SelectionSet1}) {
    f.SelectPoint(survey, 1, set);
    f.SelectPoint(survey, 2, set);
    f.SelectPoint(other, 0, set);
  }

  CQJ3File received;
  const std::uint16_t s = received.CreateNewLayer(CString(L"Survey"), 1, nullptr, nullptr);
  AddGridPoint(received, s, 7, 7, 0, L"NEW0");
  AddGridPoint(received, s, 8, 8, 0, L"NEW1");
  f.ImportData(&received, qjfile_ImportPoints | qjfile_ImportReplaceLayerPoints);
  ASSERT_EQ(f.NumberOfPoints(survey, 1), 2u);

  for (qjfile_eSelectionSet set : {qjfile_MainSelection, qjfile_SelectionSet1}) {
    const CQJ3SelectionSet& selection = *f.Selection(set);
    ASSERT_EQ(selection.points.GetSize(), 1) << set;
    EXPECT_EQ(selection.pointLayers[0], other) << set;
    EXPECT_EQ(selection.points[0], 0u) << set;
  }
  EXPECT_EQ(f.TotalNumberSelectedPoints(), 1u);
  f.DeleteSelectedPoints(qjfile_MainSelection);
  f.PurgeDeletedPoints(nullptr);
  EXPECT_EQ(f.NumberOfPoints(other, 1), 0u);
  ASSERT_EQ(f.NumberOfPoints(survey, 1), 2u) << "a received point deleted";
  EXPECT_STREQ(f.PointName(survey, 0), L"NEW0");
  EXPECT_STREQ(f.PointName(survey, 1), L"NEW1");
  EXPECT_EQ(CheckInvariants(f), "");
}
