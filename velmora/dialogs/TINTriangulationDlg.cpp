#include "velmora/dialogs/TINTriangulationDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/TinFromRoadResource.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

// The triangulator cannot keep every angle at 60 degrees or more: the limit is below it.
constexpr double kAngleLimit = 1.0471975511965976;

void SetBit(std::uint16_t& flags, std::uint16_t bit, bool on)
{
  flags = static_cast<std::uint16_t>(on ? flags | bit : flags & ~bit);
}

// What the area edit reads back from the text it shows for `area`: two decimals of the user's
// unit, in square metres.
double ShownArea(const CQuantityUnits& units, double area)
{
  wchar_t text[66] = {};
  units.FormatArea(area, 2, text, -1);
  const double number = quantity_text::LeadingNumber(text);
  return std::isfinite(number) ? units.AreaToSquareMetres(number) : GEO_UNSET;
}

} // namespace

BEGIN_MESSAGE_MAP(CTINTriangulationDlg, CPropertyPage)
ON_BN_CLICKED(IDC_TT_INTERPOLATE, &CTINTriangulationDlg::OnInterpolate)
ON_BN_CLICKED(IDC_TT_MIN_ANGLE_CHECK, &CTINTriangulationDlg::OnMinimumAngle)
ON_BN_CLICKED(IDC_TT_MAX_AREA_CHECK, &CTINTriangulationDlg::OnMaximumArea)
END_MESSAGE_MAP()

CTINTriangulationDlg::CTINTriangulationDlg() : CPropertyPage(IDD_TIN_TRIANGULATION)
{
  m_minAngle.m_value = GEO_UNSET;
  m_maxArea.m_value = GEO_UNSET;
}

CTINTriangulationDlg::~CTINTriangulationDlg() = default;

void CTINTriangulationDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_TT_ALGORITHM, m_algorithm);
  DDX_Check(pDX, IDC_TT_INTERPOLATE, m_interpolate);
  DDX_Check(pDX, IDC_TT_ALONG_BOUNDARIES, m_alongBoundaries);
  DDX_Check(pDX, IDC_TT_MIN_ANGLE_CHECK, m_avoidSmallAngles);
  DDX_HorizontalAngleControl(pDX, IDC_TT_MIN_ANGLE, m_minAngle);
  DDX_Check(pDX, IDC_TT_MAX_AREA_CHECK, m_avoidLargeAreas);
  DDX_AreaControl(pDX, IDC_TT_MAX_AREA, m_maxArea);
  // The edit reads back the two decimals it shows, on every save and on leaving it; an area
  // still at what it shows for the opener's keeps the opener's square metres.
  if (pDX->m_bSaveAndValidate && m_givenMaxArea != GEO_UNSET &&
      m_maxArea.m_value == ShownArea(*CQuantityUnits::Instance(), m_givenMaxArea))
    m_maxArea.m_value = m_givenMaxArea;
}

BOOL CTINTriangulationDlg::OnInitDialog()
{
  m_minAngle.SetUnits(CQuantityUnits::Instance());
  m_maxArea.SetUnits(CQuantityUnits::Instance());
  m_givenMaxArea = m_maxArea.m_value;
  // The list's entries come before the base exchange fills the selection.
  // (a plain child of the template: filled through its messages)
  if (HWND list = ::GetDlgItem(m_hWnd, IDC_TT_ALGORITHM)) {
    for (UINT text : {IDS_DIVIDE_AND_CONQUER, IDS_INCREMENTAL}) {
      const CString entry = velmora::ResourceString(text);
      ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.GetString()));
    }
  }
  m_interpolate = (m_flags & kInterpolate) ? 1 : 0;
  m_alongBoundaries = (m_flags & kAlongBoundaries) ? 1 : 0;
  m_avoidSmallAngles = (m_flags & kMinimumAngle) ? 1 : 0;
  m_avoidLargeAreas = (m_flags & kMaximumArea) ? 1 : 0;
  // A word with no algorithm bit (or both) builds by divide and conquer unless incremental is set.
  m_algorithm = (m_flags & kIncremental) ? 1 : 0;
  CPropertyPage::OnInitDialog();
  OnInterpolate();
  return TRUE;
}

void CTINTriangulationDlg::OnInterpolate()
{
  UpdateData(TRUE);
  const bool on = m_interpolate != 0;
  for (int id : {IDC_TT_ALONG_BOUNDARIES, IDC_TT_MIN_ANGLE_CHECK, IDC_TT_MAX_AREA_CHECK})
    if (CWnd* box = GetDlgItem(id))
      box->EnableWindow(on);
  ApplyEditStates();
}

void CTINTriangulationDlg::OnMinimumAngle()
{
  UpdateData(TRUE);
  ApplyEditStates();
}

void CTINTriangulationDlg::OnMaximumArea()
{
  UpdateData(TRUE);
  ApplyEditStates();
}

void CTINTriangulationDlg::ApplyEditStates()
{
  m_minAngle.EnableWindow(m_interpolate != 0 && m_avoidSmallAngles != 0);
  m_maxArea.EnableWindow(m_interpolate != 0 && m_avoidLargeAreas != 0);
}

void CTINTriangulationDlg::Refuse(UINT text, CWnd& control)
{
  AfxMessageBox(velmora::ResourceString(text), MB_OK | MB_ICONSTOP);
  control.SetFocus();
}

BOOL CTINTriangulationDlg::OnKillActive()
{
  if (!UpdateData(TRUE))
    return FALSE;
  // The limits matter only while interpolated points may be added.
  if (!m_interpolate)
    return CPropertyPage::OnKillActive();
  if (m_avoidLargeAreas) {
    const double area = m_maxArea.m_value;
    if (area == GEO_UNSET) {
      velmora::dialogs::RefuseNullValue();
      m_maxArea.SetFocus();
      return FALSE;
    }
    if (!(area > 0.0)) {
      Refuse(IDS_MAX_AREA_NOT_POSITIVE, m_maxArea);
      return FALSE;
    }
  }
  if (m_avoidSmallAngles) {
    const double angle = m_minAngle.m_value;
    if (angle == GEO_UNSET) {
      velmora::dialogs::RefuseNullValue();
      m_minAngle.SetFocus();
      return FALSE;
    }
    if (!(angle > 0.0) || !(angle < kAngleLimit)) {
      Refuse(IDS_MIN_ANGLE_OUT_OF_RANGE, m_minAngle);
      return FALSE;
    }
  }
  return CPropertyPage::OnKillActive();
}

void CTINTriangulationDlg::OnOK()
{
  UpdateData(TRUE);
  SetBit(m_flags, kInterpolate, m_interpolate != 0);
  SetBit(m_flags, kAlongBoundaries, m_alongBoundaries != 0);
  SetBit(m_flags, kMinimumAngle, m_avoidSmallAngles != 0);
  SetBit(m_flags, kMaximumArea, m_avoidLargeAreas != 0);
  SetBit(m_flags, kDivideAndConquer, m_algorithm != 1);
  SetBit(m_flags, kIncremental, m_algorithm == 1);
  CPropertyPage::OnOK();
}
