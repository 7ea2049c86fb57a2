#include "rigvane/dialogs/SlopeElementDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/MessageMap.h"
#include "project/EditSurfaceProfileElementDlg.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "tessam/GeoLine.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace slope_measure {

bool Observe(const SlopeObserver& observe, CMachine* machine, CWnd* parent, CGeoPoint& point)
{
  if (!observe || !machine)
    return false;
  SlopeObservation observation;
  observation.point.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  observation.startTick = GetTickCount();
  observation.requiredCount = 30;
  if (!observe(observation, parent))
    return false;
  observation.completedCount = observation.requiredCount;
  CGeoPoint read;
  if (!machine->PrimaryPointOfInterest(read, true) || !read.Ok3DGrid())
    return false;
  point = read;
  return true;
}

bool SamePoint(const CGeoPoint& a, const CGeoPoint& b)
{
  CGeoPoint first = a, second = b;
  return first.Is3DGridEqual(second, kSamePoint) != 0;
}

bool ProjectOpen(CWnd* parent)
{
  CSiteParameters* site = CSiteParameters::Instance();
  if (site && site->m_pProject && !site->m_pProject->FilePath().IsEmpty())
    return true;
  V21MessageBoxB(kCaption, kNoProject, MB_OK | MB_ICONSTOP, parent);
  return false;
}

} // namespace slope_measure

namespace slope_picture {

void Cross(CDC& dc, CPoint at)
{
  dc.MoveTo(at.x - 4, at.y - 4);
  dc.LineTo(at.x + 4, at.y + 4);
  dc.MoveTo(at.x - 4, at.y + 4);
  dc.LineTo(at.x + 4, at.y - 4);
}

bool CMemoryBitmap::Select(CWnd& window)
{
  CClientDC screen(&window);
  if (!m_dc.CreateCompatibleDC(&screen)) {
    m_bitmap.DeleteObject();
    return false;
  }
  m_old = m_dc.SelectObject(&m_bitmap);
  return true;
}

bool CMemoryBitmap::Create(CWnd& window, int w, int h)
{
  Release();
  CClientDC screen(&window);
  m_size = CSize(std::max(1, w), std::max(1, h));
  return m_bitmap.CreateCompatibleBitmap(&screen, m_size.cx, m_size.cy) && Select(window);
}

bool CMemoryBitmap::Load(CWnd& window, LPCWSTR name)
{
  Release();
  if (!m_bitmap.LoadBitmap(name))
    return false;
  BITMAP info{};
  m_bitmap.GetBitmap(&info);
  m_size = CSize(info.bmWidth, info.bmHeight);
  return Select(window);
}

void CMemoryBitmap::DrawTransparent(CDC& dc, CPoint at, COLORREF transparent)
{
  if (!m_dc.m_hDC)
    return;
  _transparentblt(dc.m_hDC, at.x, at.y, m_size.cx, m_size.cy, m_dc.m_hDC, 0, 0, m_size.cx, m_size.cy,
                  transparent);
}

void CMemoryBitmap::Release()
{
  if (m_old)
    m_dc.SelectObject(m_old);
  m_old = nullptr;
  m_dc.DeleteDC();
  m_bitmap.DeleteObject();
  m_size = CSize(0, 0);
}

} // namespace slope_picture

namespace slope_element {

// The labels of the four edits; each shows the string of its own id.
constexpr UINT kLabels[] = {14367, 14722, 14349, 14651};
// Every element the dialog writes carries this name.
constexpr const wchar_t* kElementName = L"Slope";
constexpr COLORREF kWhite = RGB(255, 255, 255);

bool Set(double value)
{
  return value != GEO_UNSET;
}

// A computed value that is not finite is shown empty.
double Finite(double value)
{
  return std::isfinite(value) ? value : GEO_UNSET;
}

} // namespace slope_element

using namespace slope_element;
using namespace slope_measure;

BEGIN_MESSAGE_MAP(CEditSlopeElementDlg, VU21GenericDlg)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_BN_CLICKED(CEditSlopeElementDlg::kOk, &CEditSlopeElementDlg::OnOK)
  ON_BN_CLICKED(CEditSlopeElementDlg::kCancel, &CEditSlopeElementDlg::OnCancel)
  ON_BN_CLICKED(CEditSlopeElementDlg::kButtonA, &CEditSlopeElementDlg::OnButtonA)
  ON_BN_CLICKED(CEditSlopeElementDlg::kButtonB, &CEditSlopeElementDlg::OnButtonB)
  ON_EN_CHANGE(CEditSlopeElementDlg::kHEdit, &CEditSlopeElementDlg::OnChangeH)
  ON_EN_CHANGE(CEditSlopeElementDlg::kVEdit, &CEditSlopeElementDlg::OnChangeV)
  ON_EN_CHANGE(CEditSlopeElementDlg::kGradeEdit, &CEditSlopeElementDlg::OnChangeGrade)
  ON_EN_CHANGE(CEditSlopeElementDlg::kSlopeEdit, &CEditSlopeElementDlg::OnChangeSlope)
END_MESSAGE_MAP()

CEditSlopeElementDlg::CEditSlopeElementDlg(CMachine* machine, CWnd* parent, UINT)
    : VU21GenericDlg(IDD, parent), m_pMachine(machine)
{
  std::memset(&m_Element, 0, sizeof m_Element);
  m_Element.type = geotemp_Grade;
  m_Element.params[0] = 0.0;
  m_Element.params[1] = 2.0;
  for (CDistanceEdit* edit : {static_cast<CDistanceEdit*>(&m_h), static_cast<CDistanceEdit*>(&m_v),
                              static_cast<CDistanceEdit*>(&m_slope)})
    edit->m_value = GEO_UNSET;
  m_grade.m_value = GEO_UNSET;
}

CEditSlopeElementDlg::~CEditSlopeElementDlg() = default;

std::vector<int>& CEditSlopeElementDlg::EditHistory()
{
  static std::vector<int> history;
  return history;
}

CQuantityEdit& CEditSlopeElementDlg::Edit(int field)
{
  switch (field) {
  case kH: return m_h;
  case kV: return m_v;
  case kS: return m_slope;
  default: return m_grade;
  }
}

double CEditSlopeElementDlg::Value(Field field) const
{
  switch (field) {
  case kH: return m_h.m_value;
  case kV: return m_v.m_value;
  case kS: return m_slope.m_value;
  default: return m_grade.m_value;
  }
}

void CEditSlopeElementDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_HorizontalDistanceControl(dx, kHEdit, m_h);
  DDX_VerticalDistanceControl(dx, kVEdit, m_v);
  DDX_GradeControl(dx, kGradeEdit, m_grade);
  DDX_HorizontalDistanceControl(dx, kSlopeEdit, m_slope);
}

BOOL CEditSlopeElementDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (int field = 0; field < 4; ++field)
    Edit(field).SetUnits(units);
  m_updating = true; // the exchange's texts are no typing
  VU21GenericDlg::OnInitDialog();
  for (UINT label : kLabels)
    SetDlgItemText(static_cast<int>(label), gnss_page::Text(label));
  CString title = L"Slope Element";
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  m_buttonA.reset(gnss_page::TextButton(this, kButtonA, L"A"));
  m_buttonB.reset(gnss_page::TextButton(this, kButtonB, L"B"));
  // Measuring needs the excavator's observation dialog and a machine to read the bucket from.
  const bool canMeasure = m_observe && m_pMachine;
  for (VU21BitmapButton* button : {m_buttonA.get(), m_buttonB.get()}) {
    button->EnableBitmapButton(canMeasure);
    button->EnableWindow(canMeasure);
  }

  m_picture.Load(*this, L"HVSLOPE");
  // The picture stands where the placeholder control is (in client coordinates, those of the
  // paint DC).
  if (CWnd* place = GetDlgItem(kPicture)) {
    CRect where;
    place->GetWindowRect(&where);
    ScreenToClient(&where);
    m_picturePos = where.TopLeft();
  }

  std::vector<int>& history = EditHistory();
  const rd3def_TemplateElement element = m_Element; // packed: read by value
  const double sign = m_bLeftSide ? -1.0 : 1.0;
  switch (element.type) {
  case geotemp_Grade:
    m_grade.m_value = sign * element.params[0];
    m_h.m_value = element.params[1];
    history.push_back(kG);
    history.push_back(kH);
    break;
  case geotemp_HVDist:
  case geotemp_OffsetFromCL:
    m_h.m_value = element.params[0];
    m_v.m_value = sign * element.params[1];
    history.push_back(kV);
    history.push_back(kH);
    break;
  default:
    break;
  }
  m_updating = false;
  Recalculate(-1);
  return TRUE;
}

void CEditSlopeElementDlg::OnFieldChanged(int field)
{
  if (m_updating || !m_h.m_hWnd || !m_v.m_hWnd || !m_grade.m_hWnd || !m_slope.m_hWnd)
    return;
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  EditHistory().push_back(field);
  Recalculate(field);
}

void CEditSlopeElementDlg::Recalculate(int typing)
{
  std::vector<int>& history = EditHistory();
  // Repeated codes collapse to one, then only the last two count.
  history.erase(std::unique(history.begin(), history.end()), history.end());
  if (history.size() > 2)
    history.erase(history.begin(), history.end() - 2);
  if (history.size() == 2) {
    CEditSurfaceProfileElementDlg::Values v{m_h.m_value, m_v.m_value, m_slope.m_value, m_grade.m_value};
    const bool given = Set(Value(static_cast<Field>(history[0]))) && Set(Value(static_cast<Field>(history[1])));
    if (given) {
      CEditSurfaceProfileElementDlg::Complete(v, history[0], history[1]);
      m_h.m_value = Finite(v.hdist);
      m_v.m_value = Finite(v.vdist);
      m_slope.m_value = Finite(v.slopeDist);
      m_grade.m_value = Finite(v.grade);
    }
  }
  ShowFields(typing);
}

void CEditSlopeElementDlg::ShowFields(int typing)
{
  if (!m_hWnd)
    return;
  // Showing a value changes the edit's text, which is no typing.
  m_updating = true;
  for (int field = 0; field < 4; ++field)
    if (field != typing && Edit(field).m_hWnd)
      Edit(field).Refresh();
  m_updating = false;
}

void CEditSlopeElementDlg::MeasurePoint(bool a)
{
  SlopeObservation& point = a ? m_PointA : m_PointB;
  bool& measured = a ? m_bPointAMeasured : m_bPointBMeasured;
  const SlopeObservation& other = a ? m_PointB : m_PointA;
  const bool otherMeasured = a ? m_bPointBMeasured : m_bPointAMeasured;
  CGeoPoint position;
  if (!Observe(m_observe, m_pMachine, this, position))
    return; // a cancelled observation leaves the point as it was
  if (otherMeasured && SamePoint(position, other.point)) {
    V21MessageBoxB(kCaption, kDidNotMove, MB_OK | MB_ICONEXCLAMATION, this);
    return;
  }
  point.point = position;
  point.completedCount = point.requiredCount;
  measured = true;
  CalculateFromPoints();
}

void CEditSlopeElementDlg::CalculateFromPoints()
{
  m_bNorthEnd = false;
  if (m_bPointAMeasured && m_bPointBMeasured) {
    std::vector<int>& history = EditHistory();
    history.push_back(kH);
    history.push_back(kV);
    CGeoPoint first = m_PointA.point, second = m_PointB.point;
    if (first.Northing() < second.Northing()) {
      std::swap(first, second);
      m_bNorthEnd = true;
    }
    // The element runs from the northern point to the southern one.
    CGeoLine line(first, second);
    m_h.m_value = line.GridHDistance();
    m_v.m_value = line.GeoidVDistance();
    m_slope.m_value = line.GridSlopeDistance();
    m_grade.m_value = line.GeoidGrade();
  } else if (m_bPointAMeasured || m_bPointBMeasured) {
    m_h.m_value = m_v.m_value = m_slope.m_value = m_grade.m_value = GEO_UNSET;
  }
  ShowFields(-1);
}

void CEditSlopeElementDlg::OnOK()
{
  m_updating = true;
  UpdateData(TRUE);
  m_updating = false;
  const double h = m_h.m_value, v = m_v.m_value, g = m_grade.m_value;
  if (!Set(h) || !Set(g)) {
    V21MessageBoxB(kCaption, kNullValue, MB_OK | MB_ICONSTOP, this);
    return;
  }
  const double sign = m_bLeftSide ? -1.0 : 1.0;
  geotemp_SetElementName(m_Element, CString(kElementName));
  if (g == std::numbers::pi / 2 || g == -std::numbers::pi / 2) {
    if (!Set(v)) {
      V21MessageBoxB(kCaption, kNullValue, MB_OK | MB_ICONSTOP, this);
      return;
    }
    m_Element.type = geotemp_HVDist;
    m_Element.params[0] = h;
    m_Element.params[1] = sign * v;
  } else {
    m_Element.type = geotemp_Grade;
    m_Element.params[0] = sign * g;
    m_Element.params[1] = h;
  }
  EndDialog(IDOK);
}

void CEditSlopeElementDlg::OnCancel() { EndDialog(IDCANCEL); }

void CEditSlopeElementDlg::OnPaint()
{
  CPaintDC dc(this);
  // The picture's white is transparent.
  m_picture.DrawTransparent(dc, m_picturePos, kWhite);
}

void CEditSlopeElementDlg::OnDestroy()
{
  m_buttonA.reset();
  m_buttonB.reset();
  m_picture.Release();
  VU21GenericDlg::OnDestroy();
}
