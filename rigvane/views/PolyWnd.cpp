/*
 * Runs a drawing board on which the user clicks closed polygons, pans and zooms, with named offset
 * points marked beside them. Mouse moves set m_cursor, snapped to earlier points; clicks add it to
 * m_points, the open outline in window pixels, until a click near the first point converts the
 * outline to drawing units and stores it in m_polygons. Drawing units equal pixels at zoom 1
 * without pan and are anchored at the origin that OnCreate sets, so the window must exist before
 * SetDrawing is called. Painting redraws the whole board into an off-screen bitmap and then copies
 * that to the window.
 */
#include "rigvane/views/PolyWnd.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/ColorDlg.h"
#include "pemrin/V21MessageBox.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CPolyWnd, CWnd)

BEGIN_MESSAGE_MAP(CPolyWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_COMMAND(polywnd_ZoomIn, &CPolyWnd::OnZoomIn)
ON_COMMAND(polywnd_ZoomOut, &CPolyWnd::OnZoomOut)
ON_COMMAND(polywnd_Colour, &CPolyWnd::OnColour)
ON_COMMAND(polywnd_Delete, &CPolyWnd::OnDelete)
ON_COMMAND(polywnd_EraseAll, &CPolyWnd::OnEraseAll)
ON_COMMAND(polywnd_Up, &CPolyWnd::OnUp)
ON_COMMAND(polywnd_Down, &CPolyWnd::OnDown)
ON_COMMAND(polywnd_Left, &CPolyWnd::OnLeft)
ON_COMMAND(polywnd_Right, &CPolyWnd::OnRight)
END_MESSAGE_MAP()

namespace {

// Drawing units per metre, so one metre covers 50 pixels at zoom 1 and 100 at zoom 2.
constexpr double kUnitsPerMetre = 50.0;
// Snap distance in window pixels, whatever the zoom; a gap of exactly 8 no longer snaps.
constexpr double kSnap = 8.0;
// Serves both as the key colour when the button bitmaps are copied and as the stored colour for a
// transparent choice.
constexpr COLORREF kKey = RGB(128, 128, 0);

bool Near(double a, double b)
{
  return std::fabs(a - b) < kSnap;
}

} // namespace

// Undoes the zoom before converting to metres: 200 pixels at zoom 2 are 100 drawing units, shown
// as 2.00. The zoom must not be zero.
CString PolyLengthLabel(double pixels, double zoom)
{
  CString text;
  text.Format(L"%.2f", pixels / zoom / kUnitsPerMetre);
  return text;
}

CPolyWnd::CPolyWnd() = default;

CPolyWnd::~CPolyWnd()
{
  // The window has to go while the object is still a CPolyWnd; from the base destructor, OnDestroy
  // of this class would no longer be reached.
  if (::IsWindow(GetSafeHwnd()))
    DestroyWindow();
}

// The pan is in drawing units and is added before scaling. With origin 400, pan 10 and zoom 2, x
// 450 lands at 400 + (50 + 10) * 2 = 520.
CPolyWnd::Point CPolyWnd::ToWindow(const Point& d) const
{
  return Point{m_originX + (d.x - m_originX + m_panX) * m_zoom, m_originY + (d.y - m_originY + m_panY) * m_zoom};
}

// Exact inverse of ToWindow, so a change to one needs the same change in the other: 520 gives 400
// + 120 / 2 - 10 = 450.
CPolyWnd::Point CPolyWnd::ToDrawing(const Point& w) const
{
  return Point{m_originX + (w.x - m_originX) / m_zoom - m_panX, m_originY + (w.y - m_originY) / m_zoom - m_panY};
}

void CPolyWnd::SetDrawing(const XMLPolygonDrawing& drawing)
{
  m_polygons.clear();
  for (const XMLPolygon2D& source : drawing.Polygons) {
    Polygon polygon;
    polygon.colour = RGB(source.Color.Red, source.Color.Green, source.Color.Blue);
    // Metres have y pointing up and the window has y pointing down, hence the minus. With origin
    // (400, 300), the point (2, 1) becomes (500, 250).
    for (const XMLPolygon2D::Point& p : source.Points)
      polygon.points.push_back(Point{m_originX + kUnitsPerMetre * p.X, m_originY - kUnitsPerMetre * p.Y});
    m_polygons.push_back(std::move(polygon));
  }
}

// Appends to the caller's polygon list without emptying it. An outline that is still open is not
// included, and a polygon closed by the mouse carries its first point again at the end.
void CPolyWnd::GetDrawing(XMLPolygonDrawing& drawing) const
{
  drawing.View = m_viewKind;
  for (const Polygon& polygon : m_polygons) {
    XMLPolygon2D out;
    out.Color.Red = GetRValue(polygon.colour);
    out.Color.Green = GetGValue(polygon.colour);
    out.Color.Blue = GetBValue(polygon.colour);
    for (const Point& p : polygon.points)
      out.Points.push_back(XMLPolygon2D::Point{(p.x - m_originX) / kUnitsPerMetre, -(p.y - m_originY) / kUnitsPerMetre});
    drawing.Polygons.push_back(std::move(out));
  }
}

// Counts the repaint even without a window, so the commands also work before creation. The mouse
// handlers invalidate directly and leave the counter alone.
void CPolyWnd::Repaint()
{
  ++m_repaints;
  if (::IsWindow(GetSafeHwnd()))
    Invalidate(FALSE);
}

// ---- Creation and end ----

int CPolyWnd::OnCreate(LPCREATESTRUCT createStruct)
{
  if (CWnd::OnCreate(createStruct) == -1)
    return -1;
  // The rectangle, origin and bitmap are sized once here, and MakeButtons relies on the first two,
  // so they must be set before it runs.
  GetClientRect(&m_clientRect);
  m_originX = m_clientRect.Width() / 2;
  m_originY = m_clientRect.Height() / 2;
  CClientDC window(this);
  m_buttonDC.CreateCompatibleDC(&window);
  m_drawDC.CreateCompatibleDC(&window);
  // Made from the window's context because a fresh memory context holds a monochrome bitmap, and a
  // bitmap compatible with that would lose the colours.
  m_bitmap.CreateCompatibleBitmap(&window, m_clientRect.Width(), m_clientRect.Height());
  m_oldBitmap = m_drawDC.SelectObject(static_cast<CGdiObject*>(&m_bitmap));
  MakeButtons();
  return 0;
}

void CPolyWnd::MakeButtons()
{
  const CRect& c = m_clientRect;
  const int cx = m_originX, cy = m_originY;
  const struct {
    VU21BitmapButton** button;
    UINT command;
    UINT bitmap;
    CRect rect;
  } table[] = {
      {&m_zoomInButton, polywnd_ZoomIn, 13136, CRect(c.right - 60, c.top + 10, c.right - 10, c.top + 60)},
      {&m_zoomOutButton, polywnd_ZoomOut, 13137, CRect(c.right - 60, c.top + 65, c.right - 10, c.top + 115)},
      {&m_colourButton, polywnd_Colour, 13129, CRect(c.right - 60, c.bottom - 115, c.right - 10, c.bottom - 65)},
      {&m_deleteButton, polywnd_Delete, 13132, CRect(c.right - 60, c.bottom - 60, c.right - 10, c.bottom - 10)},
      {&m_eraseAllButton, polywnd_EraseAll, 13131, CRect(c.left + 10, c.bottom - 60, c.left + 60, c.bottom - 10)},
      {&m_upButton, polywnd_Up, 13135, CRect(cx - 25, c.top, cx + 25, c.top + 30)},
      {&m_downButton, polywnd_Down, 13130, CRect(cx - 25, c.bottom - 30, cx + 25, c.bottom)},
      {&m_leftButton, polywnd_Left, 13133, CRect(c.left, cy - 25, c.left + 30, cy + 25)},
      {&m_rightButton, polywnd_Right, 13134, CRect(c.right - 30, cy - 25, c.right, cy + 25)},
  };
  for (const auto& entry : table) {
    auto* button = new VU21BitmapButton(this, entry.command, entry.rect, MAKEINTRESOURCE(entry.bitmap),
                                        MAKEINTRESOURCE(entry.bitmap), false);
    *entry.button = button;
    // The list shares its pointers with the named members; OnDestroy deletes through the members
    // only.
    m_buttons.push_back(button);
    if (::IsWindow(button->GetSafeHwnd()))
      button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

void CPolyWnd::OnDestroy()
{
  CWnd::OnDestroy();
  // Emptied first so that the list never holds pointers to deleted buttons.
  m_buttons.clear();
  for (VU21BitmapButton** button : {&m_zoomInButton, &m_zoomOutButton, &m_colourButton, &m_upButton, &m_downButton,
                                    &m_leftButton, &m_rightButton, &m_deleteButton, &m_eraseAllButton}) {
    delete *button;
    *button = nullptr;
  }
  // A bitmap still selected into a context cannot be deleted, so the old one goes back in before
  // the clean-up.
  if (m_oldBitmap)
    m_drawDC.SelectObject(m_oldBitmap);
  m_oldBitmap = nullptr;
  m_drawDC.DeleteDC();
  m_buttonDC.DeleteDC();
  m_bitmap.DeleteObject();
}

// ---- Commands ----

void CPolyWnd::OnZoomIn()
{
  // Scaling works about the origin, so the drawing point shown at the window centre stays there.
  m_zoom *= 2.0;
  Repaint();
}

void CPolyWnd::OnZoomOut()
{
  m_zoom *= 0.5;
  Repaint();
}

void CPolyWnd::OnUp()
{
  // Dividing by the zoom makes each step 20 window pixels: at zoom 2 the pan grows by 10 units,
  // which ToWindow doubles. A larger m_panY moves the content down, so the view moves up.
  m_panY += 20.0 / m_zoom;
  Repaint();
}

void CPolyWnd::OnDown()
{
  m_panY -= 20.0 / m_zoom;
  Repaint();
}

void CPolyWnd::OnLeft()
{
  m_panX += 20.0 / m_zoom;
  Repaint();
}

void CPolyWnd::OnRight()
{
  m_panX -= 20.0 / m_zoom;
  Repaint();
}

void CPolyWnd::OnColour()
{
  VU21ColorDlg dialog(this);
  dialog.DoModal();
  const COLORREF chosen = dialog.GetColor();
  // The choice applies to the open outline and to polygons closed later; stored polygons keep
  // their own colour.
  if (dialog.IsComplementary())
    m_colour = _complementarycolor(chosen);
  else if (dialog.IsTransparent())
    m_colour = kKey;
  else
    m_colour = chosen;
}

void CPolyWnd::OnDelete()
{
  // An open outline is dropped as a whole first; only when there is none does the command remove
  // the polygon added last.
  if (!m_points.empty())
    m_points.clear();
  else if (!m_polygons.empty())
    m_polygons.pop_back();
  else
    return;
  Repaint();
}

void CPolyWnd::OnEraseAll()
{
  if (V21MessageBox(L"", L"Erase all polygons?", MB_YESNO | MB_ICONEXCLAMATION, this) != IDYES)
    return;
  m_points.clear();
  m_polygons.clear();
  Repaint();
}

// ---- Mouse ----

void CPolyWnd::OnMouseMove(UINT flags, CPoint point)
{
  const Point mouse{static_cast<double>(point.x), static_cast<double>(point.y)};
  if (m_points.empty()) {
    m_cursor = mouse;
  } else {
    const Point& last = m_points.back();
    // Each axis snaps on its own to the last point, which makes level and upright edges easy: with
    // the last point at (100, 100), the mouse at (105, 160) gives (100, 160).
    Point snapped{Near(mouse.x, last.x) ? last.x : mouse.x, Near(mouse.y, last.y) ? last.y : mouse.y};
    // Closing needs three points, so the first point attracts the cursor only from then on. Near
    // it on both axes the cursor takes its exact position; near it on one axis, that axis lines up
    // with it and overrides the snap to the last point.
    if (m_points.size() >= 3) {
      const Point& first = m_points.front();
      if (Near(snapped.x, first.x) && Near(snapped.y, first.y)) {
        snapped = first;
      } else {
        if (Near(mouse.x, first.x))
          snapped.x = first.x;
        if (Near(mouse.y, first.y))
          snapped.y = first.y;
      }
    }
    m_cursor = snapped;
  }
  if (::IsWindow(GetSafeHwnd()))
    Invalidate(FALSE);
  CWnd::OnMouseMove(flags, point);
}

void CPolyWnd::OnLButtonDown(UINT flags, CPoint point)
{
  // Uses m_cursor, the snapped position of the latest mouse move, and not the position of the
  // click itself.
  const bool closing = m_points.size() >= 3 && Near(m_cursor.x, m_points.front().x) &&
                       Near(m_cursor.y, m_points.front().y);
  if (closing) {
    // Repeating the first point gives the closing edge, since RenderPolygons only joins
    // neighbouring points.
    m_points.push_back(m_points.front());
    Polygon polygon;
    polygon.colour = m_colour;
    // The conversion uses the zoom and pan in force at the closing click.
    for (const Point& p : m_points)
      polygon.points.push_back(ToDrawing(p));
    m_polygons.push_back(std::move(polygon));
    m_points.clear();
  } else {
    m_points.push_back(m_cursor);
  }
  if (::IsWindow(GetSafeHwnd()))
    Invalidate(FALSE);
  CWnd::OnLButtonDown(flags, point);
}

void CPolyWnd::OnLButtonUp(UINT flags, CPoint point)
{
  CWnd::OnLButtonUp(flags, point);
}

// ---- Painting ----

BOOL CPolyWnd::OnEraseBkgnd(CDC*)
{
  // Reports the background as erased, because OnPaint covers the whole board; erasing first would
  // only flicker.
  return TRUE;
}

void CPolyWnd::OnPaint()
{
  // Constructed before the early return, since it validates the update region; without it Windows
  // would keep sending paint messages.
  CPaintDC dc(this);
  if (!m_drawDC.GetSafeHdc())
    return;
  Render(m_drawDC);
  dc.BitBlt(0, 0, m_clientRect.Width(), m_clientRect.Height(), &m_drawDC, 0, 0, SRCCOPY);
}

// Later steps paint over earlier ones, so the background fill must come first and the buttons
// last.
void CPolyWnd::Render(CDC& dc)
{
  dc.FillSolidRect(&m_clientRect, RGB(180, 180, 180));
  RenderGrid(dc);
  RenderPolygons(dc);
  RenderRubberLine(dc);
  RenderOffsets(dc);
  RenderButtons(dc);
}

void CPolyWnd::RenderGrid(CDC& dc)
{
  CPen grid(PS_SOLID, 1, RGB(200, 200, 200));
  CPen* old = dc.SelectObject(&grid);
  const CRect& c = m_clientRect;
  // Lines start at the origin and run outwards both ways, so one always passes through it. The
  // spacing is 20 window pixels at any zoom or pan: 0.4 m at zoom 1, 0.2 m at zoom 2.
  for (int x = m_originX; x < c.right; x += 20) {
    dc.MoveTo(x, c.top);
    dc.LineTo(x, c.bottom);
  }
  for (int x = m_originX - 20; x > c.left; x -= 20) {
    dc.MoveTo(x, c.top);
    dc.LineTo(x, c.bottom);
  }
  for (int y = m_originY; y < c.bottom; y += 20) {
    dc.MoveTo(c.left, y);
    dc.LineTo(c.right, y);
  }
  for (int y = m_originY - 20; y > c.top; y -= 20) {
    dc.MoveTo(c.left, y);
    dc.LineTo(c.right, y);
  }
  dc.SelectObject(old);
}

void CPolyWnd::RenderPolygons(CDC& dc)
{
  auto at = [&](double x, double y) {
    const Point w = ToWindow(Point{x, y});
    return CPoint(static_cast<int>(w.x), static_cast<int>(w.y));
  };
  CPen own(PS_SOLID, 1, m_colour);
  CPen* old = dc.SelectObject(&own);
  // The hollow brush leaves the circle of the origin mark unfilled.
  HGDIOBJ oldBrush = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
  const double cx = m_originX, cy = m_originY;
  const CPoint a = at(cx - 4, cy - 4), b = at(cx + 4, cy + 4);
  dc.Ellipse(a.x, a.y, b.x, b.y);
  dc.MoveTo(at(cx - 5, cy));
  dc.LineTo(at(cx + 5, cy));
  dc.MoveTo(at(cx, cy - 5));
  dc.LineTo(at(cx, cy + 5));
  ::SelectObject(dc.GetSafeHdc(), oldBrush);
  // Each edge is cut to the board before its ends become ints: a vertex far off the board (or
  // one without a number) would otherwise wrap round and turn its edges the wrong way.
  const double margin = 2.0;
  auto edge = [&](const Point& from, const Point& to) {
    Point a = ToWindow(from), b = ToWindow(to);
    if (!qelv_util::ClipWindowLine(a.x, a.y, b.x, b.y, m_clientRect.left - margin, m_clientRect.top - margin,
                                   m_clientRect.right + margin, m_clientRect.bottom + margin))
      return;
    dc.MoveTo(static_cast<int>(a.x), static_cast<int>(a.y));
    dc.LineTo(static_cast<int>(b.x), static_cast<int>(b.y));
  };
  for (const Polygon& polygon : m_polygons) {
    if (polygon.points.empty())
      continue;
    CPen pen(PS_SOLID, 1, polygon.colour);
    dc.SelectObject(&pen);
    for (size_t i = 1; i < polygon.points.size(); ++i)
      edge(polygon.points[i - 1], polygon.points[i]);
    // The polygon's pen is destroyed at the end of this pass and must not be selected then.
    dc.SelectObject(&own);
  }
  CPen thick(PS_SOLID, 2, m_colour);
  dc.SelectObject(&thick);
  // The open outline is already in window pixels and so bypasses ToWindow.
  for (size_t i = 0; i < m_points.size(); ++i) {
    const CPoint p(static_cast<int>(m_points[i].x), static_cast<int>(m_points[i].y));
    if (i == 0)
      dc.MoveTo(p);
    else
      dc.LineTo(p);
  }
  dc.SelectObject(old);
}

void CPolyWnd::RenderRubberLine(CDC& dc)
{
  if (m_points.empty())
    return;
  CPen red(PS_SOLID, 2, RGB(255, 0, 0));
  CPen* old = dc.SelectObject(&red);
  const Point& last = m_points.back();
  dc.MoveTo(static_cast<int>(last.x), static_cast<int>(last.y));
  dc.LineTo(static_cast<int>(m_cursor.x), static_cast<int>(m_cursor.y));
  dc.SelectObject(old);
  // Measured in window pixels; the label takes the zoom out again.
  const double length = std::hypot(m_cursor.x - last.x, m_cursor.y - last.y);
  CRect rect(static_cast<int>(m_cursor.x) + 20, static_cast<int>(m_cursor.y) - 20, static_cast<int>(m_cursor.x) + 100,
             static_cast<int>(m_cursor.y) + 100);
  dc.DrawText(PolyLengthLabel(length, m_zoom), &rect, 0);
}

void CPolyWnd::RenderOffsets(CDC& dc)
{
  CPen red(PS_SOLID, 2, RGB(255, 0, 0));
  CPen* old = dc.SelectObject(&red);
  const int mode = dc.SetBkMode(TRANSPARENT);
  HGDIOBJ oldBrush = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
  for (const XMLOffset3D& offset : m_offsets) {
    if (offset.Name.IsEmpty())
      continue;
    // View kind 1 shows ahead against above, kind 2 right against above, and other values the
    // plan.
    double h = offset.Right, v = offset.Ahead; // plan
    if (m_viewKind == 1) {
      h = offset.Ahead;
      v = offset.Above;
    } else if (m_viewKind == 2) {
      h = offset.Right;
      v = offset.Above;
    }
    // Positive values go left and down, opposite to the polygon axes: with origin 400, no pan and
    // zoom 1, h = 1 gives x = 350.
    const double wx = m_originX + (m_panX - kUnitsPerMetre * h) * m_zoom;
    const double wy = m_originY + (kUnitsPerMetre * v + m_panY) * m_zoom;
    // A point far off the board, or one without a number, has no mark on it; its pixels past
    // the int range would wrap round onto the board.
    if (qelv_util::FarOffWindow(wx, wy))
      continue;
    const int x = static_cast<int>(wx);
    const int y = static_cast<int>(wy);
    CRect rect(x - 20, y + 5, x + 100, y + 25);
    dc.DrawText(offset.Name, &rect, 0);
    dc.Ellipse(x - 2, y - 2, x + 2, y + 2);
  }
  ::SelectObject(dc.GetSafeHdc(), oldBrush);
  dc.SetBkMode(mode);
  dc.SelectObject(old);
}

void CPolyWnd::RenderButtons(CDC& dc)
{
  for (CWnd* window : m_buttons) {
    auto* button = static_cast<VU21BitmapButton*>(window);
    // Buttons that are hidden, destroyed or without a bitmap are left out of the picture.
    if (!::IsWindow(button->GetSafeHwnd()) || !button->IsWindowVisible() || !button->Bitmap()->GetSafeHandle())
      continue;
    CRect place;
    button->GetWindowRect(&place);
    // GetWindowRect answers in screen coordinates, while the copy needs client ones.
    ScreenToClient(&place);
    BITMAP info{};
    button->Bitmap()->GetBitmap(&info);
    CGdiObject* previous = m_buttonDC.SelectObject(static_cast<CGdiObject*>(button->Bitmap()));
    _transparentblt(dc.GetSafeHdc(), place.left, place.top, info.bmWidth, info.bmHeight, m_buttonDC.GetSafeHdc(), 0,
                    0, info.bmWidth, info.bmHeight, kKey);
    // Frees the button's bitmap from the shared context before the next button uses it.
    m_buttonDC.SelectObject(previous);
    // The button's image is now part of the board, so its own pending paint is cancelled.
    button->ValidateRect(nullptr);
  }
}
