/*
 * Keeps the check boxes, interval edits and legend of a property page consistent while the user
 * edits. Each option click reads the controls into the members, settles which options may stand
 * together, re-derives the enabled intervals and ends in OnChanged. The intervals are checked in
 * OnKillActive, which a property sheet also calls before OK.
 */
#include "velmora/dialogs/CutFillViewOptionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/dialogs/ViewOptionsLegend.h"
#include "velmora/resources/CutFillOptionsResource.h"
#include "zentha/GeoTypes.h"

BEGIN_MESSAGE_MAP(CCutFillViewOptionsDlg, CLegendOptionsPage)
ON_BN_CLICKED(IDC_CFV_CONTOURS, &CCutFillViewOptionsDlg::OnContours)
ON_BN_CLICKED(IDC_CFV_SOLID, &CCutFillViewOptionsDlg::OnSolid)
ON_BN_CLICKED(IDC_CFV_GRID, &CCutFillViewOptionsDlg::OnGrid)
ON_BN_CLICKED(IDC_CFV_BOUNDARIES, &CCutFillViewOptionsDlg::OnChanged)
ON_BN_CLICKED(IDC_CFV_BREAKLINES, &CCutFillViewOptionsDlg::OnChanged)
ON_EN_CHANGE(IDC_CFV_COLOUR_INTERVAL, &CCutFillViewOptionsDlg::OnIntervalChanged)
ON_EN_CHANGE(IDC_CFV_GRID_INTERVAL, &CCutFillViewOptionsDlg::OnChanged)
END_MESSAGE_MAP()

CCutFillViewOptionsDlg::CCutFillViewOptionsDlg(CQuantityUnits* units)
    : CLegendOptionsPage(IDD_CUTFILL_VIEW_OPTIONS, IDC_CFV_LEGEND, units)
{
  m_colourInterval.m_value = GEO_UNSET;
  m_gridInterval.m_value = GEO_UNSET;
}

CCutFillViewOptionsDlg::~CCutFillViewOptionsDlg() = default;

void CCutFillViewOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_CFV_BOUNDARIES, m_showBoundaries);
  DDX_Check(pDX, IDC_CFV_BREAKLINES, m_showBreakLines);
  DDX_Check(pDX, IDC_CFV_CONTOURS, m_showContours);
  DDX_Check(pDX, IDC_CFV_SOLID, m_showSolid);
  DDX_Check(pDX, IDC_CFV_GRID, m_showGrid);
  DDX_VerticalDistanceControl(pDX, IDC_CFV_COLOUR_INTERVAL, m_colourInterval);
  DDX_HorizontalDistanceControl(pDX, IDC_CFV_GRID_INTERVAL, m_gridInterval);
}

BOOL CCutFillViewOptionsDlg::OnInitDialog()
{
  // The units go in before the base call, because that call runs DoDataExchange and moves the
  // members into the controls.
  m_colourInterval.SetUnits(m_units);
  m_gridInterval.SetUnits(m_units);
  // Both arriving set: the contour rule goes first, so contours stay and solid colours go.
  if (m_showContours)
    m_showSolid = 0;
  TakeLegendInterval();
  CPropertyPage::OnInitDialog();
  ApplyEnabling();
  return TRUE;
}

void CCutFillViewOptionsDlg::ApplyEnabling()
{
  // Contours and solid colours share one interval, so either of them keeps it enabled.
  const bool colour = m_showContours || m_showSolid;
  for (int id : {IDC_CFV_COLOUR_LABEL, IDC_CFV_COLOUR_INTERVAL})
    if (CWnd* w = GetDlgItem(id))
      w->EnableWindow(colour);
  for (int id : {IDC_CFV_GRID_LABEL, IDC_CFV_GRID_INTERVAL})
    if (CWnd* w = GetDlgItem(id))
      w->EnableWindow(m_showGrid != 0);
}

void CCutFillViewOptionsDlg::OnContours()
{
  UpdateData(TRUE);
  // The box clicked last wins: with solid on, checking contours leaves contours 1 and solid 0.
  // CheckDlgButton sends no click notification, so OnSolid does not run in turn.
  if (m_showContours && m_showSolid) {
    m_showSolid = 0;
    CheckDlgButton(IDC_CFV_SOLID, BST_UNCHECKED);
  }
  ApplyEnabling();
  OnChanged();
}

void CCutFillViewOptionsDlg::OnSolid()
{
  UpdateData(TRUE);
  if (m_showSolid && m_showContours) {
    m_showContours = 0;
    CheckDlgButton(IDC_CFV_CONTOURS, BST_UNCHECKED);
  }
  ApplyEnabling();
  OnChanged();
}

void CCutFillViewOptionsDlg::OnGrid()
{
  UpdateData(TRUE);
  ApplyEnabling();
  OnChanged();
}

std::array<CString, velmora::dialogs::kLegendBands>
CCutFillViewOptionsDlg::LegendLabels(double interval) const
{
  return velmora::dialogs::CutFillLegendLabels(interval, *m_units);
}

BOOL CCutFillViewOptionsDlg::OnKillActive()
{
  if (!UpdateData(TRUE))
    return FALSE;
  // The unset marker is tested by itself, so the check does not depend on the marker's sign.
  const auto positive = [](double v) { return v != GEO_UNSET && v > 0.0; };
  // An interval is checked only while an option uses it: with the grid off, an empty grid interval
  // does not hold the user on the page, but contours with 0 are refused.
  if ((m_showContours || m_showSolid) && !positive(m_colourInterval.m_value))
    return Refuse(IDS_CFV_CONTOUR_NOT_POSITIVE, m_colourInterval);
  if (m_showGrid && !positive(m_gridInterval.m_value))
    return Refuse(IDS_CFV_GRID_NOT_POSITIVE, m_gridInterval);
  return CPropertyPage::OnKillActive();
}
