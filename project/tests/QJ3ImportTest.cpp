// Importing whole sources into a project under the import flags.
#include "project/QJ3File.h"

#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/tests/QJ3TestSupport.h"
#include "tessam/GeoTIN.h"

#include <gtest/gtest.h>

namespace {

using qj3_test::AddGridPoint;
using qj3_test::AddPolyline;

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

} // namespace
