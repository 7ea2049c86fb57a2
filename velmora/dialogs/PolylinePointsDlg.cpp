#include "velmora/dialogs/PolylinePointsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "zentha/GeoTypes.h"

#include <memory>
#include <vector>

namespace {

// Points made along a polyline: grid coordinates, and the byte attribute every such point gets.
constexpr std::uint32_t kNamedPointFlags = 9;
constexpr std::uint32_t kCoordinatePointFlags = 1;
constexpr std::uint8_t kPointAttribute = 6;
constexpr std::uint16_t kClosedFlag = 0x1;

// The polyline as a temporary alignment: station 0 on the first vertex, one line or arc per
// segment (the closing one too for a closed polyline), and a grade point at the start of every
// segment with its first vertex's elevation plus one at the end, so elevations run linearly
// along the path between the vertices.
std::unique_ptr<CGeoRoad> PolylineRoad(CQJ3File& project, std::uint16_t layer, std::uint16_t pline)
{
  const std::uint16_t n = project.PLineVCount(layer, pline);
  auto road = std::make_unique<CGeoRoad>();
  const geo_nee first = project.PLineNEZ(layer, pline, 0);
  road->SetPOBInfo(0.0, first.north, first.east, road->StationInterval(), false);
  const bool closed = (project.PLineFlags(layer, pline) & kClosedFlag) != 0;
  const int segments = closed ? n : n - 1;
  double station = 0.0;
  double lastElevation = first.elev;
  georoad_Error error{};
  for (int i = 0; i < segments; ++i) {
    const auto from = static_cast<std::uint16_t>(i);
    const auto to = static_cast<std::uint16_t>((i + 1) % n);
    const geo_nee a = project.PLineNEZ(layer, pline, from);
    const geo_nee b = project.PLineNEZ(layer, pline, to);
    const CGeoPoint P(a), Q(b);
    road->AddVertical(georoad_VertPoint, station, a.elev, 0.0, &error);
    if (project.PLineBulgeAngle(layer, pline, from) != 0.0) {
      CGeoArc arc;
      arc.Set(P, Q, project.PLineBulgeRadius(layer, pline, from), project.PLineBulgeAngle(layer, pline, from),
              project.PLineBulgeDirection(layer, pline, from));
      road->AddHorizontal(georoad_HorzArc, &arc);
      station += arc.GridArcLength();
    } else {
      CGeoLine line;
      line.Set(P, Q);
      road->AddHorizontal(georoad_HorzLine, &line);
      station += line.GridHDistance();
    }
    lastElevation = b.elev;
  }
  if (segments > 0)
    road->AddVertical(georoad_VertPoint, station, lastElevation, 0.0, &error);
  road->RebuildGeometryCache();
  return road;
}

} // namespace

BEGIN_MESSAGE_MAP(CPolylinePointsDlg, CDialog)
ON_BN_CLICKED(IDC_PP_AT_INTERVAL, &CPolylinePointsDlg::OnIntervalCheck)
ON_BN_CLICKED(IDC_PP_NUMBER, &CPolylinePointsDlg::OnNumberCheck)
END_MESSAGE_MAP()

CPolylinePointsDlg::CPolylinePointsDlg(CQJ3File* project, CWnd* parent)
    : CDialog(IDD_POLYLINE_POINTS, parent), m_project(project)
{
  m_interval.m_value = GEO_UNSET;
  const CQJ3SelectionSet* selection = project ? project->Selection(qjfile_MainSelection) : nullptr;
  if (selection && selection->plines.GetSize() > 0 && selection->plineLayers.GetSize() > 0) {
    m_layer = selection->plineLayers[0];
    m_pline = selection->plines[0];
  }
}

CPolylinePointsDlg::~CPolylinePointsDlg() = default;

void CPolylinePointsDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_PP_AT_VERTICES, m_atVertices);
  DDX_Check(pDX, IDC_PP_AT_INTERVAL, m_atInterval);
  DDX_Check(pDX, IDC_PP_NUMBER, m_numbered);
  DDX_HorizontalDistanceControl(pDX, IDC_PP_INTERVAL, m_interval);
  DDX_NameControl(pDX, IDC_PP_START_NAME, m_startName);
}

BOOL CPolylinePointsDlg::OnInitDialog()
{
  m_interval.SetUnits(CQuantityUnits::Instance());
  m_startName.SetUnits(CQuantityUnits::Instance());
  if (m_project && m_layer < m_project->NumberOfLayers())
    m_startName.SetValue(m_project->NextPtName(m_layer));
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_PP_AT_VERTICES, velmora::ResourceString(IDS_PP_AT_VERTICES));
  SetDlgItemText(IDC_PP_AT_INTERVAL, velmora::ResourceString(IDS_PP_AT_INTERVAL));
  SetDlgItemText(IDC_PP_NUMBER, velmora::ResourceString(IDS_PP_NUMBER));
  SetDlgItemText(IDC_PP_START_LABEL, velmora::ResourceString(IDS_PP_STARTING_FROM));
  EnableControls();
  return TRUE;
}

void CPolylinePointsDlg::EnableControls()
{
  m_interval.EnableWindow(IsDlgButtonChecked(IDC_PP_AT_INTERVAL) == BST_CHECKED);
  const bool numbered = IsDlgButtonChecked(IDC_PP_NUMBER) == BST_CHECKED;
  m_startName.EnableWindow(numbered);
  if (CWnd* label = GetDlgItem(IDC_PP_START_LABEL))
    label->EnableWindow(numbered);
}

void CPolylinePointsDlg::OnIntervalCheck()
{
  EnableControls();
}

void CPolylinePointsDlg::OnNumberCheck()
{
  EnableControls();
}

void CPolylinePointsDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  const double interval = m_interval.m_value;
  if ((!m_atVertices && !m_atInterval) || (m_atInterval && (interval == GEO_UNSET || !(interval > 0.0)))) {
    AfxMessageBox(velmora::ResourceString(IDS_NULL_VALUE_NOT_ALLOWED), MB_ICONSTOP);
    return;
  }
  // A selection that names no polyline with a vertex has nothing to walk: the dialog closes
  // without adding points.
  const bool polyline = m_project && m_layer < m_project->NumberOfLayers() &&
                        m_pline < m_project->NumberOfPLines(m_layer, 1) &&
                        m_project->PLineVCount(m_layer, m_pline) > 0;
  if (polyline) {
    CWaitCursor wait;
    if (m_numbered)
      m_project->SetNextPtName(m_layer, m_startName.Value());
    AddPointsAlong(*m_project, m_layer, m_pline, m_atVertices != FALSE, m_atInterval != FALSE, interval,
                   m_numbered != FALSE);
  }
  CDialog::OnOK();
}

int CPolylinePointsDlg::AddPointsAlong(CQJ3File& project, std::uint16_t layer, std::uint16_t pline,
                                       bool atVertices, bool atInterval, double interval, bool named)
{
  if (layer >= project.NumberOfLayers() || project.PLineVCount(layer, pline) == 0)
    return 0;
  if (atInterval && !(interval > 0.0))
    atInterval = false;
  std::unique_ptr<CGeoRoad> road = PolylineRoad(project, layer, pline);
  CGeoRoadIterator along(road.get());
  along.EnableExtrapolationBeyondRoadExtents(true);
  int added = 0;
  auto add = [&](double station) {
    CGeoPoint at;
    double azimuth = 0.0;
    if (station == 0.0) {
      // The first vertex itself, also for a polyline of one vertex that has no element.
      at = CGeoPoint(project.PLineNEZ(layer, pline, 0));
    } else {
      along.CenterlinePoint(station, 0.0, 0.0, at, azimuth, nullptr, nullptr);
    }
    if (named) {
      const CString name = project.NextPtName(layer);
      project.AddPoint(name, L"", at, layer, kNamedPointFlags, 0, kPointAttribute, nullptr,
                       static_cast<std::vector<CString>*>(nullptr));
    } else {
      geo_nee position{};
      at.GetGrid(position);
      project.AddNEZ(position, layer, kCoordinatePointFlags, 0, kPointAttribute);
    }
    ++added;
  };
  add(0.0);
  // The running station is counted in whole intervals, so a long walk does not drift off the
  // multiples by adding up rounding.
  long long multiple = 1;
  for (int i = 0; i < road->NumberHorizontalElements(); ++i) {
    const double end = road->HorzElementEndStation(static_cast<unsigned>(i));
    if (atInterval)
      for (; static_cast<double>(multiple) * interval < end; ++multiple)
        add(static_cast<double>(multiple) * interval);
    if (atVertices)
      add(end);
  }
  // The new points' cuts are the ones from where they are, as a new point's.
  project.RecalcPointSurfaceCuts(nullptr);
  return added;
}
