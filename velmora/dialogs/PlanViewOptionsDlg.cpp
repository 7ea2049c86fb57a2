#include "velmora/dialogs/PlanViewOptionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/GeoTIN.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/ViewOptionsLegend.h"
#include "velmora/resources/CutFillOptionsResource.h"
#include "zentha/GeoTypes.h"

BEGIN_MESSAGE_MAP(CPlanViewOptionsDlg, CPropertyPage)
ON_BN_CLICKED(IDC_PVO_CONTOURS, &CPlanViewOptionsDlg::OnContours)
ON_BN_CLICKED(IDC_PVO_EDGES, &CPlanViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_PVO_BOUNDARIES, &CPlanViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_PVO_ELEVATIONS, &CPlanViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_PVO_COLOURS, &CPlanViewOptionsDlg::OnChanged)
ON_EN_CHANGE(IDC_PVO_CONTOUR_INTERVAL, &CPlanViewOptionsDlg::OnIntervalChanged)
ON_WM_PAINT()
END_MESSAGE_MAP()

CPlanViewOptionsDlg::CPlanViewOptionsDlg(CQuantityUnits* units, const CGeoTIN* tin)
    : CPropertyPage(IDD_PLAN_VIEW_OPTIONS), m_units(units ? units : CQuantityUnits::Instance())
{
  m_contourInterval.m_value = GEO_UNSET;
  if (tin)
    m_middle = (tin->MinElevation() + tin->MaxElevation()) / 2;
}

CPlanViewOptionsDlg::~CPlanViewOptionsDlg() = default;

void CPlanViewOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_PVO_EDGES, m_showEdges);
  DDX_Check(pDX, IDC_PVO_BOUNDARIES, m_showBoundaries);
  DDX_Check(pDX, IDC_PVO_CONTOURS, m_showContours);
  DDX_Check(pDX, IDC_PVO_ELEVATIONS, m_showElevations);
  DDX_Check(pDX, IDC_PVO_COLOURS, m_useColours);
  DDX_VerticalDistanceControl(pDX, IDC_PVO_CONTOUR_INTERVAL, m_contourInterval);
}

BOOL CPlanViewOptionsDlg::OnInitDialog()
{
  m_contourInterval.SetUnits(m_units);
  m_legendInterval = m_contourInterval.m_value;
  CPropertyPage::OnInitDialog();
  ApplyEnabling();
  return TRUE;
}

void CPlanViewOptionsDlg::ApplyEnabling()
{
  for (int id : {IDC_PVO_CONTOUR_LABEL, IDC_PVO_CONTOUR_INTERVAL, IDC_PVO_COLOURS})
    if (CWnd* w = GetDlgItem(id))
      w->EnableWindow(m_showContours != 0);
}

void CPlanViewOptionsDlg::OnContours()
{
  UpdateData(TRUE);
  ApplyEnabling();
  OnChanged();
}

void CPlanViewOptionsDlg::OnChanged()
{
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_USER + 1, 0, 0);
}

void CPlanViewOptionsDlg::OnIntervalChanged()
{
  m_legendInterval = m_contourInterval.m_value;
  Invalidate(FALSE);
  OnChanged();
}

void CPlanViewOptionsDlg::OnPaint()
{
  CPaintDC dc(this);
  CWnd* area = GetDlgItem(IDC_PVO_LEGEND);
  if (!area)
    return;
  CRect r;
  area->GetWindowRect(&r);
  ScreenToClient(&r);
  if (CFont* font = GetFont())
    dc.SelectObject(font);
  const double interval = m_legendInterval == GEO_UNSET ? 0.0 : m_legendInterval;
  velmora::dialogs::PaintLegend(dc, r, velmora::dialogs::PlanLegendLabels(interval, m_middle, *m_units));
}

BOOL CPlanViewOptionsDlg::OnKillActive()
{
  if (!UpdateData(TRUE))
    return FALSE;
  // Checked with contours off too: the interval is kept for when they are switched on.
  const double v = m_contourInterval.m_value;
  if (v == GEO_UNSET || !(v > 0.0)) {
    AfxMessageBox(velmora::ResourceString(IDS_CFV_CONTOUR_NOT_POSITIVE), MB_OK | MB_ICONSTOP);
    m_contourInterval.SetFocus();
    return FALSE;
  }
  return CPropertyPage::OnKillActive();
}
