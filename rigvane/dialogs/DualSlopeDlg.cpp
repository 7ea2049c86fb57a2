#include "rigvane/dialogs/DualSlopeDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace dual_slope {

constexpr UINT kDualSlope = 13373; // "Dual Slope"

} // namespace dual_slope

using namespace dual_slope;
using namespace slope_measure;

BEGIN_MESSAGE_MAP(CDualSlopeDlg, VU21GenericDlg)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_BN_CLICKED(CDualSlopeDlg::kOk, &CDualSlopeDlg::OnButtonOk)
  ON_BN_CLICKED(CDualSlopeDlg::kCancel, &CDualSlopeDlg::OnButtonCancel)
  ON_EN_CHANGE(CDualSlopeDlg::kRunEdits[0], &CDualSlopeDlg::OnEnChangeEditRunRiseX)
  ON_EN_CHANGE(CDualSlopeDlg::kRiseEdits[0], &CDualSlopeDlg::OnEnChangeEditRunRiseX)
  ON_EN_CHANGE(CDualSlopeDlg::kGradeEdits[0], &CDualSlopeDlg::OnEnChangeEditGradeX)
  ON_EN_CHANGE(CDualSlopeDlg::kRunEdits[1], &CDualSlopeDlg::OnEnChangeEditRunRiseY)
  ON_EN_CHANGE(CDualSlopeDlg::kRiseEdits[1], &CDualSlopeDlg::OnEnChangeEditRunRiseY)
  ON_EN_CHANGE(CDualSlopeDlg::kGradeEdits[1], &CDualSlopeDlg::OnEnChangeEditGradeY)
END_MESSAGE_MAP()

CDualSlopeDlg::CDualSlopeDlg(double gradeX, double gradeY, CWnd* parent, UINT)
    : VU21GenericDlg(IDD, parent), m_dGradeX(gradeX), m_dGradeY(gradeY), m_dUnitLength(slope_picture::UnitLength())
{
  for (Slope& slope : m_slopes) {
    slope.run.m_value = slope.rise.m_value = GEO_UNSET;
    slope.grade.m_value = GEO_UNSET;
  }
}

CDualSlopeDlg::~CDualSlopeDlg() = default;

void CDualSlopeDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  for (int i = 0; i < 2; ++i) {
    DDX_HorizontalDistanceControl(dx, static_cast<int>(kRunEdits[i]), m_slopes[i].run);
    DDX_VerticalDistanceControl(dx, static_cast<int>(kRiseEdits[i]), m_slopes[i].rise);
    DDX_GradeControl(dx, static_cast<int>(kGradeEdits[i]), m_slopes[i].grade);
  }
}

CString CDualSlopeDlg::TitleText() const
{
  wchar_t x[65] = {}, y[65] = {};
  CQuantityUnits::Instance()->FormatGrade(m_dGradeX, 1, x, 65);
  CQuantityUnits::Instance()->FormatGrade(m_dGradeY, 1, y, 65);
  CString title;
  title.Format(L"%s @ X%s Y%s", gnss_page::Text(kDualSlope).GetString(), x, y);
  return title;
}

void CDualSlopeDlg::ShowTitle()
{
  CString title = TitleText();
  SetTitle(kTitle, title);
}

BOOL CDualSlopeDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (Slope& slope : m_slopes) {
    slope.run.SetUnits(units);
    slope.rise.SetUnits(units);
    slope.grade.SetUnits(units);
  }
  m_updating = true;
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  for (int i = 0; i < 2; ++i)
    m_slopes[i].picture.Create(*this, kPictureBoxes[i], kOverlays[i]);
  m_overlay.Load(*this, MAKEINTRESOURCE(slope_picture::kOverlayBitmap));
  ShowTitle();
  for (int i = 0; i < 2; ++i) {
    m_slopes[i].grade.m_value = Grade(i);
    slope_picture::RunRise(Grade(i), m_dUnitLength, m_slopes[i].run.m_value, m_slopes[i].rise.m_value);
  }
  DrawProfile();
  m_updating = false;
  if (!ProjectOpen(this)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  ShowValues(0, true);
  ShowValues(1, true);
  return TRUE;
}

void CDualSlopeDlg::DrawProfile()
{
  for (int i = 0; i < 2; ++i)
    m_slopes[i].picture.Draw(Grade(i));
}

void CDualSlopeDlg::ShowValues(int slope, bool all)
{
  m_updating = true;
  Slope& s = m_slopes[slope];
  slope_picture::ShowEdits({&s.run, &s.rise, &s.grade}, all ? nullptr : GetFocus());
  m_updating = false;
}

bool CDualSlopeDlg::ReadTyping(int slope)
{
  Slope& s = m_slopes[slope];
  if (m_updating || !s.run.m_hWnd || !s.rise.m_hWnd || !s.grade.m_hWnd)
    return false;
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  return true;
}

void CDualSlopeDlg::RunRiseChanged(int slope)
{
  Slope& s = m_slopes[slope];
  if (!ReadTyping(slope))
    return;
  if (s.run.m_value == GEO_UNSET || s.rise.m_value == GEO_UNSET)
    return;
  Grade(slope) = std::atan2(s.rise.m_value, s.run.m_value);
  s.grade.m_value = Grade(slope);
  GradeShown(slope);
}

void CDualSlopeDlg::GradeChanged(int slope)
{
  Slope& s = m_slopes[slope];
  if (!ReadTyping(slope))
    return;
  if (s.grade.m_value == GEO_UNSET)
    return;
  Grade(slope) = s.grade.m_value;
  slope_picture::RunRise(Grade(slope), m_dUnitLength, s.run.m_value, s.rise.m_value);
  GradeShown(slope);
}

void CDualSlopeDlg::GradeShown(int slope)
{
  ShowTitle();
  DrawProfile();
  m_slopes[slope].picture.Invalidate(*this);
  ShowValues(slope, false);
}

void CDualSlopeDlg::OnButtonOk()
{
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  if (m_slopes[0].grade.m_value == GEO_UNSET || m_slopes[1].grade.m_value == GEO_UNSET) {
    V21MessageBoxB(kCaption, kNullValue, MB_OK | MB_ICONSTOP, this);
    return;
  }
  m_dGradeX = m_slopes[0].grade.m_value;
  m_dGradeY = m_slopes[1].grade.m_value;
  EndDialog(IDOK);
}

void CDualSlopeDlg::OnButtonCancel() { EndDialog(IDCANCEL); }

void CDualSlopeDlg::OnPaint()
{
  CPaintDC dc(this);
  for (Slope& slope : m_slopes)
    slope.picture.Paint(dc, m_overlay);
}

void CDualSlopeDlg::OnDestroy()
{
  for (Slope& slope : m_slopes)
    slope.picture.Release();
  m_overlay.Release();
  VU21GenericDlg::OnDestroy();
}
