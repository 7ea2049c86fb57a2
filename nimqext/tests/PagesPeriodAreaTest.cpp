// The period page (local times in the controls, UTC seconds in the object) and the area page
// (the project's closed polylines and surface regions as the object's areas).
#include "nimqext/tests/PagesTestSupport.h"

#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoTIN.h"
#include "testsupport/ZoneGuard.h"

#include <algorithm>

namespace {

using namespace nimq_ext;
using pagestest::Click;
using pagestest::Highlight;
using pagestest::ListTexts;
using pagestest::SetPicker;
using pagestest::Text;

SYSTEMTIME Picker(HWND page, int id)
{
  SYSTEMTIME st{};
  ::SendDlgItemMessageW(page, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
  return st;
}

using PeriodPage = pagestest::PagesTest;

// 2024-05-01 08:00 UTC is 09:00 one hour east of UTC: the controls show local time and the
// object gets back exactly the seconds it had, also after the user moved the end.
TEST_F(PeriodPage, ShowsLocalTimesAndStoresUtcSeconds)
{
  testsupport::ZoneGuard zone("<+01>-1");
  constexpr std::int64_t kStart = 1714550400; // 2024-05-01 08:00:00 UTC
  Object().m_startTime = kStart;
  Object().m_endTime = kStart + 10 * 3600 + 30 * 60;
  auto& page = Make<CWPDateTimeSelectDlg>();
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  const SYSTEMTIME date = Picker(page.m_hWnd, IDC_NQ_START_DATE),
                   time = Picker(page.m_hWnd, IDC_NQ_START_TIME);
  EXPECT_EQ(date.wYear, 2024);
  EXPECT_EQ(date.wMonth, 5);
  EXPECT_EQ(date.wDay, 1);
  EXPECT_EQ(time.wHour, 9);
  EXPECT_EQ(time.wMinute, 0);
  EXPECT_EQ(Picker(page.m_hWnd, IDC_NQ_END_TIME).wHour, 19);
  EXPECT_EQ(Picker(page.m_hWnd, IDC_NQ_END_TIME).wMinute, 30);

  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(Object().m_startTime, kStart);
  EXPECT_EQ(Object().m_endTime, kStart + 10 * 3600 + 30 * 60);

  Click(wizard.Button(ID_WIZBACK));
  SetPicker(page.m_hWnd, IDC_NQ_END_DATE, 2024, 5, 2, 0, 0);
  SetPicker(page.m_hWnd, IDC_NQ_END_TIME, 2024, 5, 2, 6, 15);
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(Object().m_endTime, 1714626900) << "2024-05-02 06:15 local is 05:15 UTC";
}

// An unset period shows the day up to the page's clock; an end that does not follow the start
// keeps the wizard on the page, says why, and leaves the object as it was.
TEST_F(PeriodPage, UnsetPeriodShowsTheLastDayAndAnEndBeforeTheStartIsRefused)
{
  testsupport::ZoneGuard zone("UTC0");
  constexpr std::int64_t kNow = 1714600000;
  auto& page = Make<CWPDateTimeSelectDlg>();
  page.m_clock = [] { return kNow; };
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(Object().m_endTime, kNow);
  EXPECT_EQ(Object().m_startTime, kNow - 24 * 3600);

  Click(wizard.Button(ID_WIZBACK));
  SetPicker(page.m_hWnd, IDC_NQ_END_DATE, 2024, 4, 1, 0, 0);
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(wizard.GetActiveIndex(), 0);
  EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_STATUS), L"The end of the period must come after its start.");
  EXPECT_EQ(Object().m_endTime, kNow);
}

class AreaPage : public pagestest::PagesTest {
protected:
  void SetUp() override
  {
    PagesTest::SetUp();
    const std::uint16_t layer = project.CreateNewLayer(CString(L"Pads"), 1, nullptr, nullptr);
    AddLine(layer, {{100, 200, 5}, {100, 260, 5}, {150, 260, 6}}, true);
    AddLine(layer, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false); // open: no area
    AddLine(layer, {{300, 300, 1}, {300, 340, 1}, {340, 340, 1}, {340, 300, 1}}, true);
    nimq_ext::QueryController::Get().SetProject(&project);
  }
  void TearDown() override
  {
    PagesTest::TearDown();
    nimq_ext::QueryController::Get().SetProject(nullptr);
  }
  void AddLine(std::uint16_t layer, const std::vector<geo_nee>& points, bool closed)
  {
    const std::uint16_t line = project.CreateNewPLine(layer, 0, 0, 0);
    for (const geo_nee& p : points)
      project.AddPLineVertex(layer, line, p, 0);
    if (closed)
      project.ClosePLine(layer, line);
  }
  static std::vector<double> Eastings(const AreaPolygon& area)
  {
    std::vector<double> out;
    for (const Nimbrel::cCoordinate& c : area.vertices)
      out.push_back(c.easting);
    return out;
  }
  CQJ3File project;
};

// Closed polylines are offered (the open one is not); the chosen one becomes the object's area
// with its vertices as easting, northing, elevation, and the filter is on only when checked.
TEST_F(AreaPage, ChosenClosedPolylineBecomesTheObjectsArea)
{
  auto& page = Make<CWPAreaSelectDlg>();
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  EXPECT_EQ(
      ListTexts(page.m_hWnd, IDC_NQ_AREA_LIST),
      (std::vector<std::wstring>{L"Closed polyline 1 of layer Pads", L"Closed polyline 3 of layer Pads"}));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, IDC_NQ_AREA_LIST))) << "the filter starts off";

  Click(::GetDlgItem(page.m_hWnd, IDC_NQ_AREA_ENABLE));
  ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, IDC_NQ_AREA_LIST)));
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(wizard.GetActiveIndex(), 0) << "a checked filter needs an area";
  EXPECT_EQ(Text(page.m_hWnd, IDC_NQ_STATUS), L"Choose at least one area, or clear the area filter.");

  Highlight(page.m_hWnd, IDC_NQ_AREA_LIST, {L"Closed polyline 1 of layer Pads"});
  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_EQ(wizard.GetActiveIndex(), 1);
  const QueryObject& o = Object();
  EXPECT_TRUE(o.m_filterByArea);
  ASSERT_EQ(o.m_areas.size(), 1u);
  const AreaPolygon& area = o.m_areas[0];
  ASSERT_EQ(area.vertices.size(), 3u);
  EXPECT_EQ(Eastings(area), (std::vector<double>{200, 260, 260}));
  EXPECT_EQ(area.vertices[2].northing, 150);
  EXPECT_EQ(area.vertices[2].elevation, 6);
}

// The object's areas (a saved query's) mark the project's areas with the same vertices; an area
// the project no longer has is not kept.
TEST_F(AreaPage, ObjectsAreasMarkTheMatchingProjectAreas)
{
  AreaPolygon square;
  for (auto [e, n] : {std::pair{300.0, 300.0}, {340.0, 300.0}, {340.0, 340.0}, {300.0, 340.0}})
    square.vertices.emplace_back(e, n, 1.0);
  AreaPolygon gone;
  gone.vertices = {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}};
  Object().m_filterByArea = true;
  Object().m_areas = {gone, square};
  auto& page = Make<CWPAreaSelectDlg>();
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  HWND list = ::GetDlgItem(page.m_hWnd, IDC_NQ_AREA_LIST);
  EXPECT_EQ(::SendMessageW(list, LB_GETSEL, 0, 0), 0);
  EXPECT_GT(::SendMessageW(list, LB_GETSEL, 1, 0), 0);
  EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, IDC_NQ_AREA_ENABLE), static_cast<UINT>(BST_CHECKED));
  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_EQ(Object().m_areas.size(), 1u);
  EXPECT_EQ(Eastings(Object().m_areas[0]), (std::vector<double>{300, 340, 340, 300}));
}

// A TIN's regions are offered after the polylines, named after the surface; the chosen region's
// outline becomes the object's area.
TEST_F(AreaPage, SurfaceRegionsAreOfferedAfterThePolylines)
{
  const double corners[] = {0, 0, 100, 20, 0, 101, 20, 20, 102, 0, 20, 101};
  const int triangles[] = {0, 1, 2, 0, 2, 3};
  auto* tin = new CGeoTIN;
  ASSERT_TRUE(tin->SetBasicTINData(corners, 4, triangles, 2, nullptr));
  tin->SetName(L"Ground");
  // The triangulated data has one region, its outline.
  ASSERT_EQ(tin->NumberOfRegions(), 1u);
  project.AddTin(tin, 0xFFFF, 0x100, 0, 0);

  auto& page = Make<CWPAreaSelectDlg>();
  Object().m_filterByArea = true;
  pagestest::HostedWizard& wizard = Open({&page, &Make<CWPMaterialSelectDlg>()});
  const std::vector<std::wstring> offered = ListTexts(page.m_hWnd, IDC_NQ_AREA_LIST);
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(offered[2], L"Region 1 of surface Ground");
  Highlight(page.m_hWnd, IDC_NQ_AREA_LIST, {L"Region 1 of surface Ground"});
  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_EQ(Object().m_areas.size(), 1u);
  const AreaPolygon& area = Object().m_areas[0];
  ASSERT_GE(area.vertices.size(), 4u);
  double minEast = 1e9, maxEast = -1e9, maxNorth = -1e9;
  for (const Nimbrel::cCoordinate& c : area.vertices) {
    minEast = std::min(minEast, c.easting);
    maxEast = std::max(maxEast, c.easting);
    maxNorth = std::max(maxNorth, c.northing);
  }
  EXPECT_EQ(minEast, 0);
  EXPECT_EQ(maxEast, 20);
  EXPECT_EQ(maxNorth, 20);
}

} // namespace
