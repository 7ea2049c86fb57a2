/*
 * Builds a two-sided cross-section in two templates, shows it as list rows and as a drawn profile,
 * and keeps a reference point and element within it. The constructor fills the templates from a
 * road. The add, edit and delete handlers change them directly and then call RefreshList, which
 * rebuilds the rows and redraws the profile into an off-screen canvas that OnPaint copies to the
 * window. Signed numbers tie the parts together: the row data, the reference and the layout's
 * point slots all tell left from right by sign. Handlers that can shrink a side call Clamp before
 * anything is drawn. A second, smaller dialog asks for a station and a side.
 */
#include "rigvane/dialogs/ComplexSlopeDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/SiteParameters.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "tessam/GeoDefs.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace complex_slope {

constexpr UINT kTitleText = 13263;   // "Complex Slope"
constexpr UINT kColumnH = 13496;     // "H.Dist"
constexpr UINT kColumnV = 13503;     // "V.Dist"
constexpr UINT kColumnGrade = 13501; // "Grade"
constexpr UINT kMarkerBitmap = 13034;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(192, 0, 0);
constexpr COLORREF kGreen = RGB(0, 175, 0);

// Elements of other types get no pixel: Layout leaves their slot empty and the profile line runs
// straight on to the next point that has one.
bool GivesPoint(int type)
{
  return type == geotemp_Grade || type == geotemp_HVDist || type == geotemp_OffsetFromCL;
}

struct End {
  int type;
  double h;
  double v;
};

// GetElement reports a start and an increment, so the outer end is their sum. Both are measured
// from the centre outwards, on the left side too.
End ElementEnd(const CGeoTemplate& t, int i)
{
  geotemp_ElementType type = geotemp_None;
  double startH = 0, startV = 0, dH = 0, dV = 0, angle = 0;
  t.GetElement(i, type, startH, startV, dH, dV, angle, nullptr);
  return End{type, startH + dH, startV + dV};
}

// Fits the cross-section into the canvas with one scale for both axes, so slopes keep their true
// angle. With both sides empty every slot stays empty and the scale stays 0.
ProfileLayout Layout(const CGeoTemplate& left, const CGeoTemplate& right, int w, int h)
{
  ProfileLayout out;
  const int nL = left.NumberElements(), nR = right.NumberElements();
  // One slot per element plus one for the centre. With two left and three right elements there are
  // six: point -2 is in slot 0, the centre in slot 2 and point 3 in slot 5.
  out.points.assign(static_cast<std::size_t>(nL + nR + 1), std::nullopt);
  if (nL == 0 && nR == 0)
    return out;
  const double shoulderL = left.HOffsetShoulder();
  const double W = shoulderL + right.HOffsetShoulder();
  // Starting both at 0 keeps the centre point inside the range even when all elements lie above or
  // below it.
  double lowest = 0.0, highest = 0.0;
  for (const CGeoTemplate* t : {&left, &right})
    for (int i = 0; i < t->NumberElements(); ++i) {
      const double v = ElementEnd(*t, i).v;
      if (v == GEO_UNSET || !std::isfinite(v))
        continue;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  const double R = highest - lowest;
  // Either quotient may divide by zero here. The choice below uses the vertical one only when the
  // height range is not zero, and the horizontal one only when the width is not negligible.
  const double vertical = (h - 60) / (1.05 * R);
  const double horizontal = (w - 20) / (1.05 * W);
  // The flatter the section is against the canvas, the more its width limits the scale. On a 420 x
  // 260 canvas with W = 10 and R = 2, 0.2 is below 0.62, so the scale is 400 / 10.5, about 38
  // pixels per unit.
  if (std::fabs(W) < 0.0005)
    out.scale = R < 0.0005 ? kFixedScale : vertical;
  else
    out.scale = R / W < static_cast<double>(h) / w ? horizontal : vertical;
  const double s = out.scale;
  // Puts the middle of the height range 10 pixels below the canvas middle. With heights from -2 to
  // 0, scale 38.1 and h = 260, y0 is -38 + 130 + 10 = 102; the lowest point then lands at 178, and
  // 140 lies halfway between.
  out.y0 = static_cast<int>((R / 2 + lowest) * s) + h / 2 + 10;
  const auto place = [&](int number, CPoint p) {
    out.points[static_cast<std::size_t>(number + nL)] = p;
    out.polyline.push_back(p);
  };
  // Runs from the outermost left element inwards, so that the polyline goes from left to right
  // without sorting. Distances grow outwards, hence the left side is mirrored by subtracting them
  // from the shoulder offset.
  for (int i = nL - 1; i >= 0; --i) {
    const End e = ElementEnd(left, i);
    if (GivesPoint(e.type))
      place(-(i + 1), CPoint(static_cast<int>((shoulderL - e.h) * s) + 20, static_cast<int>(-e.v * s) + out.y0));
  }
  place(0, CPoint(static_cast<int>(shoulderL * s) + 20, out.y0));
  for (int i = 0; i < nR; ++i) {
    const End e = ElementEnd(right, i);
    if (GivesPoint(e.type))
      place(i + 1, CPoint(static_cast<int>((e.h + shoulderL) * s) + 20, static_cast<int>(-e.v * s) + out.y0));
  }
  return out;
}

// With two left and three right elements, 7 becomes 3 and -5 becomes -2. With both sides empty
// only 0 remains.
int ClampPoint(int point, int nLeft, int nRight)
{
  while (point > nRight)
    --point;
  while (point < -nLeft)
    ++point;
  return point;
}

// There is one element fewer than there are points, so the upper end is nRight - 1. With no right
// elements and two left ones, 0 becomes -1, the innermost left element. With both sides empty the
// first loop reaches -1 and the second returns it to 0.
int ClampElement(int element, int nLeft, int nRight)
{
  while (element >= nRight)
    --element;
  while (element < -nLeft)
    ++element;
  return element;
}

CString Column(UINT id)
{
  return gnss_page::Text(id);
}

} // namespace complex_slope

using namespace complex_slope;
using namespace slope_measure;

BEGIN_MESSAGE_MAP(CComplexSlopeDlg, VU21GenericDlg)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_BN_CLICKED(CComplexSlopeDlg::kOk, &CComplexSlopeDlg::OnButtonOk)
  ON_BN_CLICKED(CComplexSlopeDlg::kCancel, &CComplexSlopeDlg::OnButtonCancel)
  ON_BN_CLICKED(CComplexSlopeDlg::kAdd, &CComplexSlopeDlg::OnButtonAdd)
  ON_BN_CLICKED(CComplexSlopeDlg::kEdit, &CComplexSlopeDlg::OnButtonEdit)
  ON_BN_CLICKED(CComplexSlopeDlg::kDelete, &CComplexSlopeDlg::OnButtonDelete)
  ON_BN_CLICKED(CComplexSlopeDlg::kPrevPoint, &CComplexSlopeDlg::OnButtonPrevPt)
  ON_BN_CLICKED(CComplexSlopeDlg::kNextPoint, &CComplexSlopeDlg::OnButtonNextPt)
  ON_BN_CLICKED(CComplexSlopeDlg::kPrevElement, &CComplexSlopeDlg::OnButtonPrevElement)
  ON_BN_CLICKED(CComplexSlopeDlg::kNextElement, &CComplexSlopeDlg::OnButtonNextElement)
END_MESSAGE_MAP()

CComplexSlopeDlg::CComplexSlopeDlg(CMachine* machine, CGeoRoad* road, CWnd* parent, UINT)
    : VU21GenericDlg(IDD, parent), m_pMachine(machine)
{
  // Both sides start out empty and stay so if there is no road or it has no usable first station.
  m_LeftTemplate.Reset();
  m_RightTemplate.Reset();
  if (road) {
    // The lock lasts to the end of this block, so the station, both templates and the name are
    // read under the same lock.
    CGeoSurfaceImpl::AutoLock lock(*road);
    const double station = road->Min3DStationing(geodef_BothSides);
    if (station != GEO_UNSET && std::isfinite(station)) {
      CGeoRoadIterator it(road);
      it.CalcTemplate(geodef_LeftSide, station, &m_LeftTemplate);
      it.CalcTemplate(geodef_RightSide, station, &m_RightTemplate);
    }
    m_strName = road->Name();
  }
  m_LeftTemplate.SetName(L"L");
  m_RightTemplate.SetName(L"R");
  Clamp();
  // The copies are taken after the sides have been named, so naming them does not set the
  // templates apart from their initial state.
  m_InitialLeftTemplate = m_LeftTemplate;
  m_InitialRightTemplate = m_RightTemplate;
  m_strInitialName = m_strName;
}

CComplexSlopeDlg::~CComplexSlopeDlg() = default;

// A new slope name or another reference does not count as a change here; the name has its own
// initial copy to compare with.
bool CComplexSlopeDlg::TemplatesChanged() const
{
  return !(m_LeftTemplate == m_InitialLeftTemplate) || !(m_RightTemplate == m_InitialRightTemplate);
}

void CComplexSlopeDlg::Clamp()
{
  const int nL = m_LeftTemplate.NumberElements(), nR = m_RightTemplate.NumberElements();
  m_nSelectedElement = ClampElement(m_nSelectedElement, nL, nR);
  m_nSelectedPoint = ClampPoint(m_nSelectedPoint, nL, nR);
}

void CComplexSlopeDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_NameControl(dx, kNameEdit, m_name);
  DDX_Control(dx, kList, m_list);
}

BOOL CComplexSlopeDlg::OnInitDialog()
{
  m_name.SetValue(m_strName);
  VU21GenericDlg::OnInitDialog();

  if (CWnd* area = GetDlgItem(kProfile)) {
    area->GetClientRect(&m_profile);
    // The canvas is painted through the dialog's own device context, so the rectangle is kept in
    // dialog coordinates. Drawing into the canvas itself starts at 0, 0.
    area->MapWindowPoints(this, &m_profile);
  }
  m_canvas.Create(*this, m_profile.Width(), m_profile.Height());
  m_marker.Load(*this, MAKEINTRESOURCE(kMarkerBitmap));
  if (CWnd* size = GetDlgItem(kMarkerSize)) {
    CRect r;
    size->GetWindowRect(&r);
    m_markerSize = r.Size();
  }

  SetOKCancelButtons(kOk, kCancel);
  const std::pair<UINT, const wchar_t*> buttons[] = {{kAdd, L"Add"},       {kEdit, L"Edit"},       {kDelete, L"Delete"},
                                                     {kPrevPoint, L"<"},   {kNextPoint, L">"},     {kPrevElement, L"<"},
                                                     {kNextElement, L">"}};
  for (const auto& [id, text] : buttons)
    m_buttons.emplace_back(gnss_page::TextButton(this, id, text));
  CString title = gnss_page::Text(kTitleText);
  SetTitle(kTitle, title);

  CSiteParameters* site = CSiteParameters::Instance();
  // A slope without a name takes the dialog title as its name and gets the reference 0, 0 stored
  // before the lookup below. m_strInitialName stays empty, so the owner can still see that the
  // name is new.
  if (m_strName.IsEmpty()) {
    m_strName = gnss_page::Text(kTitleText);
    site->SetComplexSlopeReference(m_strName, 0, 0);
    m_name.SetValue(m_strName);
    m_name.Refresh();
  }
  site->GetComplexSlopeReference(m_strName, m_nSelectedPoint, m_nSelectedElement);
  // The stored reference may come from a cross-section with more elements than this one, so it is
  // brought into range before the first drawing.
  Clamp();

  CRect client;
  m_list.GetClientRect(&client);
  const int third = client.Width() / 3;
  m_list.InsertColumn(0, Column(kColumnH), LVCFMT_LEFT, third);
  m_list.InsertColumn(1, Column(kColumnV), LVCFMT_LEFT, third);
  // The last column takes what the division leaves over: a width of 500 gives 166, 166 and 168.
  m_list.InsertColumn(2, Column(kColumnGrade), LVCFMT_LEFT, client.Width() - 2 * third);
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  RefreshList();

  if (!ProjectOpen(this)) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  return TRUE;
}

void CComplexSlopeDlg::RefreshList()
{
  if (!m_list.m_hWnd)
    return;
  m_list.DeleteAllItems();
  CQuantityUnits* units = CQuantityUnits::Instance();
  // Heights and grades of left elements are negated, because a slope that rises outwards on the
  // left falls when read from left to right. The horizontal distance keeps its sign.
  const auto addRow = [&](const CGeoTemplate& t, int i, int sign, std::intptr_t data) {
    geotemp_ElementType type = geotemp_None;
    double startH = 0, startV = 0, dH = 0, dV = 0, angle = 0;
    t.GetElement(i, type, startH, startV, dH, dV, angle, nullptr);
    wchar_t h[65] = {}, v[65] = {}, g[65] = {};
    units->FormatHDistance(dH, units->HDistPrecision(), h, 65);
    // GEO_UNSET goes to the formatter unchanged; multiplied by -1 it would no longer be the marker
    // for a missing value but look like a number.
    units->FormatVDistance(dV == GEO_UNSET ? dV : sign * dV, units->VDistPrecision(), v, 65);
    units->FormatGrade(angle == GEO_UNSET ? angle : sign * angle, 1, g, 65);
    const int row = m_list.InsertItem(m_list.GetItemCount(), h);
    m_list.SetItemText(row, 1, v);
    m_list.SetItemText(row, 2, g);
    // The row data names the element: two left elements and one right one give -2, -1 and 1. It
    // starts at 1 on either side because 0 has no sign to tell the sides apart.
    m_list.SetItemData(row, static_cast<DWORD_PTR>(data));
  };
  // Read from left to right: the left side outermost first, with its signs as seen from the left.
  for (int i = m_LeftTemplate.NumberElements() - 1; i >= 0; --i)
    addRow(m_LeftTemplate, i, -1, -(i + 1));
  for (int i = 0; i < m_RightTemplate.NumberElements(); ++i)
    addRow(m_RightTemplate, i, 1, i + 1);
  DrawProfile();
  // No background erase is needed, since the canvas covers the whole rectangle; leaving it out
  // avoids flicker.
  InvalidateRect(&m_profile, FALSE);
}

int CComplexSlopeDlg::SelectedRow() const
{
  return m_list.m_hWnd ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
}

// Rows out of range are ignored, so callers may pass -1 for an empty list. Other rows are not
// deselected; the callers have just refilled the list, which leaves nothing selected.
void CComplexSlopeDlg::SelectRow(int row)
{
  if (row < 0 || row >= m_list.GetItemCount())
    return;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(row, FALSE);
}

void CComplexSlopeDlg::OnButtonAdd()
{
  CEditSlopeElementDlg dlg(m_pMachine, nullptr, 0);
  dlg.m_observe = m_observe;
  if (dlg.DoModal() != IDOK)
    return;
  // The new element goes to the outer end of the chosen side. If the north end is chosen while the
  // left side is empty, it becomes right element 0 and the existing right elements move up by one
  // index.
  if (!dlg.m_bNorthEnd)
    m_RightTemplate.AddElement(dlg.m_Element);
  else if (m_LeftTemplate.NumberElements() > 0)
    m_LeftTemplate.AddElement(dlg.m_Element);
  else
    m_RightTemplate.InsertElement(0, dlg.m_Element);
  RefreshList();
  SelectRow(m_list.GetItemCount() - 1);
  m_list.SetFocus();
}

// Undoes the coding of the row data: -2 is left element 1, 3 is right element 2. The row must
// exist. The result refers to the dialog's own template, so changes through it take effect at
// once.
CGeoTemplate& CComplexSlopeDlg::RowElement(int row, bool& left, int& index)
{
  const auto data = static_cast<std::intptr_t>(m_list.GetItemData(row));
  left = data < 0;
  index = static_cast<int>(left ? -data : data) - 1;
  return left ? m_LeftTemplate : m_RightTemplate;
}

void CComplexSlopeDlg::OnButtonEdit()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  bool left = false;
  int index = 0;
  CGeoTemplate& side = RowElement(row, left, index);
  CEditSlopeElementDlg dlg(m_pMachine, nullptr, 0);
  dlg.m_observe = m_observe;
  // The slope element dialog works on a copy; the template changes only after its OK.
  if (!side.GetElement(index, dlg.m_Element))
    return;
  dlg.m_bLeftSide = left;
  if (dlg.DoModal() != IDOK)
    return;
  side.SetElement(index, dlg.m_Element);
  RefreshList();
  SelectRow(row);
}

void CComplexSlopeDlg::OnButtonDelete()
{
  const int row = SelectedRow();
  if (row < 0)
    return;
  bool left = false;
  int index = 0;
  RowElement(row, left, index).DeleteElement(index);
  // Must come before RefreshList, which draws the reference and would otherwise use numbers of the
  // longer side.
  Clamp();
  // Determined while the list still holds the deleted row. Of four rows, deleting row 3 selects
  // row 2, while deleting row 1 selects the row that moved into its place.
  const bool wasLast = row == m_list.GetItemCount() - 1;
  RefreshList();
  SelectRow(wasLast ? row - 1 : row);
}

// Only the drawing depends on the reference, so the list and its selection are left alone.
void CComplexSlopeDlg::ReferenceMoved()
{
  DrawProfile();
  InvalidateRect(&m_profile, FALSE);
}

void CComplexSlopeDlg::OnButtonPrevPt()
{
  if (m_nSelectedPoint > -m_LeftTemplate.NumberElements())
    --m_nSelectedPoint;
  ReferenceMoved();
}

void CComplexSlopeDlg::OnButtonNextPt()
{
  if (m_nSelectedPoint < m_RightTemplate.NumberElements())
    ++m_nSelectedPoint;
  ReferenceMoved();
}

void CComplexSlopeDlg::OnButtonPrevElement()
{
  if (m_nSelectedElement > -m_LeftTemplate.NumberElements())
    --m_nSelectedElement;
  ReferenceMoved();
}

void CComplexSlopeDlg::OnButtonNextElement()
{
  // Stops at the same limit as ClampElement. With both sides empty, 0 < -1 fails and the number
  // stays 0.
  if (m_nSelectedElement < m_RightTemplate.NumberElements() - 1)
    ++m_nSelectedElement;
  ReferenceMoved();
}

void CComplexSlopeDlg::OnButtonOk()
{
  UpdateData(TRUE);
  CSiteParameters* site = CSiteParameters::Instance();
  const CString edited = m_name.Value();
  // The reference is stored by name, so a renamed slope would leave an entry under its old name
  // behind.
  if (edited != m_strName)
    site->RemoveComplexSlopeReference(m_strName);
  m_strName = edited;
  site->SetComplexSlopeReference(m_strName, m_nSelectedPoint, m_nSelectedElement);
  site->SaveParameters(CString());
  EndDialog(IDOK);
}

// Edits are not undone in the templates, so the owner has to go by the dialog's result.
void CComplexSlopeDlg::OnButtonCancel() { EndDialog(IDCANCEL); }

void CComplexSlopeDlg::DrawProfile()
{
  CDC* canvas = m_canvas.DC();
  if (!canvas)
    return;
  CDC& dc = *canvas;
  const int w = m_profile.Width(), h = m_profile.Height();
  // Cleared before the test for an empty cross-section, so deleting the last element also wipes
  // the old picture.
  dc.FillSolidRect(0, 0, w, h, kWhite);
  const int nL = m_LeftTemplate.NumberElements();
  if (nL == 0 && m_RightTemplate.NumberElements() == 0)
    return;
  const ProfileLayout layout = Layout(m_LeftTemplate, m_RightTemplate, w, h);
  // Gives nothing both for a number outside the layout and for an element without a point, so
  // callers need only one test.
  const auto point = [&](int number) -> std::optional<CPoint> {
    const int at = number + nL;
    if (at < 0 || at >= static_cast<int>(layout.points.size()))
      return std::nullopt;
    return layout.points[static_cast<std::size_t>(at)];
  };

  CPen mark(PS_SOLID, 2, kRed);
  CPen* old = dc.SelectObject(&mark);
  for (const CPoint& p : layout.polyline)
    slope_picture::Cross(dc, p);
  // The marker stands on the reference point; its white stays transparent.
  if (const auto at = point(m_nSelectedPoint); at && m_marker.DC())
    dc.StretchBlt(at->x - m_markerSize.cx / 2, at->y - m_markerSize.cy, m_markerSize.cx, m_markerSize.cy,
                          m_marker.DC(), 0, 0, m_marker.Size().cx, m_marker.Size().cy, SRCAND);
  // Drawn after the crosses and the marker so that it lies over them; the reference element comes
  // last and covers the green.
  CPen line(PS_SOLID, 2, kGreen);
  dc.SelectObject(&line);
  for (std::size_t i = 0; i < layout.polyline.size(); ++i) {
    if (i == 0)
      dc.MoveTo(layout.polyline[i]);
    else
      dc.LineTo(layout.polyline[i]);
  }
  // The reference element runs from its inner point to its outer one.
  const int e = m_nSelectedElement;
  // Element 0 runs from point 0 to 1, element -1 from 0 to -1 and element -2 from -1 to -2.
  const auto from = point(e >= 0 ? e : e + 1), to = point(e >= 0 ? e + 1 : e);
  // Declared outside the block below so that it outlives its selection: a pen must not be
  // destroyed while a device context still holds it, and the old pen returns only at the end.
  CPen reference(PS_SOLID, 3, kRed);
  if (from && to) {
    dc.SelectObject(&reference);
    dc.MoveTo(*from);
    dc.LineTo(*to);
  }
  dc.SelectObject(old);
}

COLORREF CComplexSlopeDlg::ProfilePixel(int x, int y) const
{
  return m_canvas.Pixel(x, y);
}

void CComplexSlopeDlg::OnPaint()
{
  // Needed even when there is no canvas, because constructing it validates the window; otherwise
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (CDC* canvas = m_canvas.DC())
    dc.BitBlt(m_profile.left, m_profile.top, m_profile.Width(), m_profile.Height(), canvas, 0, 0, SRCCOPY);
}

void CComplexSlopeDlg::OnDestroy()
{
  m_buttons.clear();
  m_canvas.Release();
  m_marker.Release();
  VU21GenericDlg::OnDestroy();
}

namespace complex_slope_station {

// In each pair the first ID is the label control and the second the text put into it.
constexpr UINT kMinimumLabel = 14468, kMinimumText = 14025; // "Station Min:"
constexpr UINT kMaximumLabel = 14463, kMaximumText = 14024; // "Max:"
constexpr UINT kStationLabel = 14655, kStationText = 14268; // "Complex Slope at:"
constexpr UINT kNextText = 13696;                           // "Next"

} // namespace complex_slope_station

BEGIN_MESSAGE_MAP(CComplexSlopeStationingDlg, VU21GenericDlg)
  ON_BN_CLICKED(CComplexSlopeStationingDlg::kOk, &CComplexSlopeStationingDlg::OnOK)
  ON_BN_CLICKED(CComplexSlopeStationingDlg::kCancel, &CComplexSlopeStationingDlg::OnCancel)
END_MESSAGE_MAP()

CComplexSlopeStationingDlg::CComplexSlopeStationingDlg(double minimum, double maximum, double station, bool fromLeft,
                                                       CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_dStation(station), m_bFromLeft(fromLeft)
{
  // The edits hold working values. m_dStation and m_bFromLeft change only in OnOK, so after Cancel
  // they still hold what the caller passed in.
  m_minimum.m_value = minimum;
  m_maximum.m_value = maximum;
  m_station.m_value = station;
}

CComplexSlopeStationingDlg::~CComplexSlopeStationingDlg() = default;

void CComplexSlopeStationingDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_StationingControl(dx, kMinimum, m_minimum);
  DDX_StationingControl(dx, kMaximum, m_maximum);
  DDX_StationingControl(dx, kStation, m_station);
}

BOOL CComplexSlopeStationingDlg::OnInitDialog()
{
  using namespace complex_slope_station;
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (CStationingEdit* edit : {&m_minimum, &m_maximum, &m_station})
    edit->SetUnits(units);
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kMinimumLabel, gnss_page::Text(kMinimumText));
  SetDlgItemText(kMaximumLabel, gnss_page::Text(kMaximumText));
  SetDlgItemText(kStationLabel, gnss_page::Text(kStationText));
  // The range is shown, not edited.
  m_minimum.EnableWindow(FALSE);
  m_maximum.EnableWindow(FALSE);
  CheckRadioButton(kFromLeft, kFromRight, m_bFromLeft ? kFromLeft : kFromRight);
  CString title = gnss_page::Text(complex_slope::kTitleText);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  // SetOKCancelButtons has to come first, as it decides which button OkButton() returns; the
  // result may be null.
  if (VU21BitmapButton* ok = OkButton())
    ok->Update(gnss_page::Text(kNextText), static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
               static_cast<COLORREF>(-1), nullptr, static_cast<COLORREF>(-1), TRUE);
  return TRUE;
}

void CComplexSlopeStationingDlg::OnOK()
{
  UpdateData(TRUE);
  m_dStation = m_station.m_value;
  // Anything but a checked left button counts as from the right.
  m_bFromLeft = IsDlgButtonChecked(kFromLeft) == BST_CHECKED;
  EndDialog(IDOK);
}

void CComplexSlopeStationingDlg::OnCancel() { EndDialog(IDCANCEL); }
