/*
 * Runs the plan view page on top of the legend page it derives from, which asks it for the
 * interval edit and for the band labels. The labels are built around the middle elevation, fixed
 * once in the constructor. The contours box decides which controls are enabled, while leaving the
 * page checks the interval whatever that box says.
 */
#include "velmora/dialogs/PlanViewOptionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/GeoTIN.h"
#include "velmora/dialogs/ViewOptionsLegend.h"
#include "velmora/resources/CutFillOptionsResource.h"
#include "zentha/GeoTypes.h"

BEGIN_MESSAGE_MAP(CPlanViewOptionsDlg, CLegendOptionsPage)
ON_BN_CLICKED(IDC_PVO_CONTOURS, &CPlanViewOptionsDlg::OnContours)
ON_BN_CLICKED(IDC_PVO_EDGES, &CPlanViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_PVO_BOUNDARIES, &CPlanViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_PVO_ELEVATIONS, &CPlanViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_PVO_COLOURS, &CPlanViewOptionsDlg::OnChanged)
ON_EN_CHANGE(IDC_PVO_CONTOUR_INTERVAL, &CPlanViewOptionsDlg::OnIntervalChanged)
END_MESSAGE_MAP()

CPlanViewOptionsDlg::CPlanViewOptionsDlg(CQuantityUnits* units, const CGeoTIN* tin)
    : CLegendOptionsPage(IDD_PLAN_VIEW_OPTIONS, IDC_PVO_LEGEND, units)
{
  m_contourInterval.m_value = GEO_UNSET;
  // A TIN from 100 to 140 gives a middle of 120; without one the member stays 0.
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
  // The base initialisation runs the first exchange, which shows the interval, so the edit has its
  // units before that.
  m_contourInterval.SetUnits(m_units);
  TakeLegendInterval();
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
  // ApplyEnabling looks at the member and not at the box, so the click must be read first.
  UpdateData(TRUE);
  ApplyEnabling();
  OnChanged();
}

std::array<CString, velmora::dialogs::kLegendBands> CPlanViewOptionsDlg::LegendLabels(double interval) const
{
  return velmora::dialogs::PlanLegendLabels(interval, m_middle, *m_units);
}

BOOL CPlanViewOptionsDlg::OnKillActive()
{
  if (!UpdateData(TRUE))
    return FALSE;
  // Checked with contours off too: the interval is kept for when they are switched on.
  const double v = m_contourInterval.m_value;
  // The unset marker is itself greater than zero and needs its own test. The negated comparison
  // refuses 0, negative values and a NaN alike.
  if (v == GEO_UNSET || !(v > 0.0))
    return Refuse(IDS_CFV_CONTOUR_NOT_POSITIVE, m_contourInterval);
  return CPropertyPage::OnKillActive();
}
