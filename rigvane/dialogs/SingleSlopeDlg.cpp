#include "rigvane/dialogs/SingleSlopeDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "tessam/GeoLine.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <numbers>

namespace slope_picture {

constexpr COLORREF kMarkColour = RGB(192, 0, 0);
constexpr COLORREF kLineColour = RGB(0, 175, 0);

void RunRise(double grade, double unit, double& run, double& rise)
{
  if (grade == std::numbers::pi / 2) {
    run = 0.0;
    rise = unit;
    return;
  }
  const double r = unit * std::tan(grade);
  if (r >= unit || r <= -unit) {
    run = unit;
    rise = r;
  } else if (r == 0.0) {
    run = unit;
    rise = 0.0;
  } else {
    run = unit * unit / r;
    rise = unit;
  }
}

double UnitLength()
{
  return CQuantityUnits::Instance()->HorizontalDistance() == hdist_Meters ? 1.0 : 0.3048;
}

void LineEnds(double grade, int w, int h, CPoint& a, CPoint& b)
{
  if (grade == std::numbers::pi / 2) {
    a = CPoint(w / 2, h / 10);
    b = CPoint(w / 2, 9 * h / 10);
    return;
  }
  const int d = static_cast<int>(std::tan(grade) * 0.45 * w);
  const int limit = 45 * h / 100;
  if (d < -limit || d > limit) {
    const int e = static_cast<int>(0.45 * h / std::tan(grade));
    a = CPoint(w / 2 + e, h / 10);
    b = CPoint(w / 2 - e, 9 * h / 10);
  } else {
    a = CPoint(w / 10, h / 2 + d);
    b = CPoint(9 * w / 10, h / 2 - d);
  }
}

void ShowEdits(std::initializer_list<CQuantityEdit*> edits, const CWnd* typing)
{
  for (CQuantityEdit* edit : edits)
    if (edit->m_hWnd && !(typing && typing->m_hWnd == edit->m_hWnd))
      edit->Refresh();
}

void CSlopePicture::Create(CWnd& dialog, UINT boxId, UINT overlayId)
{
  Release();
  if (CWnd* box = dialog.GetDlgItem(static_cast<int>(boxId))) {
    box->GetClientRect(&m_box);
    box->MapWindowPoints(&dialog, &m_box);
  }
  if (CWnd* overlay = dialog.GetDlgItem(static_cast<int>(overlayId))) {
    CRect where;
    overlay->GetWindowRect(&where);
    dialog.ScreenToClient(&where);
    m_overlay = where.TopLeft();
  }
  m_canvas.Create(dialog, m_box.Width(), m_box.Height());
}

void CSlopePicture::Draw(double grade)
{
  CDC* canvas = m_canvas.DC();
  if (!canvas)
    return;
  CDC& dc = *canvas;
  const int w = m_box.Width(), h = m_box.Height();
  dc.FillSolidRect(0, 0, w, h, VU21GenericDlg::GetBkColor());
  if (grade == GEO_UNSET)
    return;
  CPoint ends[2];
  LineEnds(grade, w, h, ends[0], ends[1]);
  CPen mark(PS_SOLID, 2, kMarkColour);
  CPen* old = dc.SelectObject(&mark);
  for (const CPoint& p : ends)
    Cross(dc, p);
  CPen line(PS_SOLID, 2, kLineColour);
  dc.SelectObject(&line);
  dc.MoveTo(ends[0]);
  dc.LineTo(ends[1]);
  dc.SelectObject(old);
}

void CSlopePicture::Paint(CDC& dc, CMemoryBitmap& overlay)
{
  if (CDC* canvas = m_canvas.DC())
    dc.BitBlt(m_box.left, m_box.top, m_box.Width(), m_box.Height(), canvas, 0, 0, SRCCOPY);
  if (CDC* over = overlay.DC())
    dc.BitBlt(m_overlay.x, m_overlay.y, overlay.Size().cx, overlay.Size().cy, over, 0, 0, SRCAND);
}

void CSlopePicture::Invalidate(CWnd& dialog) { dialog.InvalidateRect(&m_box, FALSE); }


} // namespace slope_picture

namespace single_slope {

constexpr UINT kSimpleSlope = 13995;   // "Simple Slope"
constexpr UINT kMeasureFirst = 13648;  // measure the first point
constexpr UINT kMeasureSecond = 13649; // measure the second point

} // namespace single_slope

using namespace single_slope;
using namespace slope_measure;

BEGIN_MESSAGE_MAP(CSingleSlopeDlg, VU21GenericDlg)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_BN_CLICKED(CSingleSlopeDlg::kOk, &CSingleSlopeDlg::OnButtonOk)
  ON_BN_CLICKED(CSingleSlopeDlg::kCancel, &CSingleSlopeDlg::OnButtonCancel)
  ON_EN_CHANGE(CSingleSlopeDlg::kRunEdit, &CSingleSlopeDlg::OnEnChangeEditRunRise)
  ON_EN_CHANGE(CSingleSlopeDlg::kRiseEdit, &CSingleSlopeDlg::OnEnChangeEditRunRise)
  ON_EN_CHANGE(CSingleSlopeDlg::kGradeEdit, &CSingleSlopeDlg::OnEnChangeEditGrade)
END_MESSAGE_MAP()

CSingleSlopeDlg::CSingleSlopeDlg(CMachine* machine, bool measure, double grade, CWnd* parent, UINT)
    : VU21GenericDlg(IDD, parent), m_dGrade(grade), m_pMachine(machine), m_bMeasure(measure),
      m_dUnitLength(slope_picture::UnitLength()), m_dMeasuredRun(m_dUnitLength), m_dMeasuredRise(0.0)
{
  m_run.m_value = m_rise.m_value = GEO_UNSET;
  m_grade.m_value = GEO_UNSET;
}

CSingleSlopeDlg::~CSingleSlopeDlg() = default;

void CSingleSlopeDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_HorizontalDistanceControl(dx, kRunEdit, m_run);
  DDX_VerticalDistanceControl(dx, kRiseEdit, m_rise);
  DDX_GradeControl(dx, kGradeEdit, m_grade);
}

CString CSingleSlopeDlg::TitleText() const
{
  wchar_t grade[65] = {};
  CQuantityUnits::Instance()->FormatGrade(m_dGrade, 1, grade, 65);
  CString title;
  title.Format(L"%s @ %s", gnss_page::Text(kSimpleSlope).GetString(), grade);
  return title;
}

void CSingleSlopeDlg::ShowTitle()
{
  CString title = TitleText();
  SetTitle(kTitle, title);
}

BOOL CSingleSlopeDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  m_run.SetUnits(units);
  m_rise.SetUnits(units);
  m_grade.SetUnits(units);
  m_updating = true;
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  m_picture.Create(*this, kPictureBox, kOverlay);
  m_overlay.Load(*this, MAKEINTRESOURCE(slope_picture::kOverlayBitmap));
  if (m_bMeasure && m_pMachine && !MeasureSlope()) {
    m_updating = false;
    EndDialog(IDCANCEL);
    return TRUE;
  }
  ShowTitle();
  m_grade.m_value = m_dGrade;
  if (m_bMeasure) {
    m_run.m_value = m_dMeasuredRun;
    m_rise.m_value = m_dMeasuredRise;
  } else {
    slope_picture::RunRise(m_dGrade, m_dUnitLength, m_run.m_value, m_rise.m_value);
  }
  DrawProfile();
  m_updating = false;
  if (!ProjectOpen(this)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  ShowValues(true);
  return TRUE;
}

bool CSingleSlopeDlg::MeasureSlope()
{
  // Without the observation step (or a machine) there is nothing to measure with.
  if (!m_observe || !m_pMachine)
    return false;
  CGeoPoint points[2];
  const UINT asks[2] = {kMeasureFirst, kMeasureSecond};
  for (int i = 0; i < 2; ++i) {
    if (V21MessageBoxB(kCaption, asks[i], MB_OKCANCEL | MB_ICONEXCLAMATION, this) != IDOK)
      return false;
    if (!Observe(m_observe, m_pMachine, this, points[i]))
      return false;
  }
  if (SamePoint(points[0], points[1])) {
    V21MessageBoxB(kCaption, kDidNotMove, MB_OK | MB_ICONEXCLAMATION, this);
    return false;
  }
  // The measured slope runs from south to north; on a tie the first measured stays first.
  if (points[1].Northing() < points[0].Northing())
    std::swap(points[0], points[1]);
  CGeoLine line(points[0], points[1]);
  m_dGrade = line.GeoidGrade();
  m_dMeasuredRun = line.GridHDistance();
  m_dMeasuredRise = line.GeoidVDistance();
  ShowTitle();
  return true;
}

void CSingleSlopeDlg::DrawProfile() { m_picture.Draw(m_dGrade); }

void CSingleSlopeDlg::ShowValues(bool all)
{
  m_updating = true;
  slope_picture::ShowEdits({&m_run, &m_rise, &m_grade}, all ? nullptr : GetFocus());
  m_updating = false;
}

void CSingleSlopeDlg::OnEnChangeEditRunRise()
{
  if (m_updating || !m_run.m_hWnd || !m_rise.m_hWnd || !m_grade.m_hWnd)
    return;
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  if (m_run.m_value == GEO_UNSET || m_rise.m_value == GEO_UNSET)
    return;
  m_dGrade = std::atan2(m_rise.m_value, m_run.m_value);
  m_grade.m_value = m_dGrade;
  ShowTitle();
  DrawProfile();
  m_picture.Invalidate(*this);
  ShowValues(false);
}

void CSingleSlopeDlg::OnEnChangeEditGrade()
{
  if (m_updating || !m_run.m_hWnd || !m_rise.m_hWnd || !m_grade.m_hWnd)
    return;
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  if (m_grade.m_value == GEO_UNSET)
    return;
  m_dGrade = m_grade.m_value;
  slope_picture::RunRise(m_dGrade, m_dUnitLength, m_run.m_value, m_rise.m_value);
  ShowTitle();
  DrawProfile();
  m_picture.Invalidate(*this);
  ShowValues(false);
}

void CSingleSlopeDlg::OnButtonOk()
{
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  // An empty grade is no slope: it would be stored as the unset value.
  if (m_grade.m_value == GEO_UNSET) {
    V21MessageBoxB(kCaption, kNullValue, MB_OK | MB_ICONSTOP, this);
    return;
  }
  m_dGrade = m_grade.m_value;
  EndDialog(IDOK);
}

void CSingleSlopeDlg::OnButtonCancel() { EndDialog(IDCANCEL); }

void CSingleSlopeDlg::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc, m_overlay);
}

void CSingleSlopeDlg::OnDestroy()
{
  m_picture.Release();
  m_overlay.Release();
  VU21GenericDlg::OnDestroy();
}
