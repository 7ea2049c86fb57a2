// The plan view base: transforms, zoom and pan, the rubber-band tools, the frame buffer and its
// rasteriser, pens, brushes and fonts, printing mode and machine drawing.
#include "rigvane/views/PlanView.h"

#include "morvath/Geo7PTrans.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

IMPLEMENT_DYNCREATE(CPlanView, CView)

BEGIN_MESSAGE_MAP(CPlanView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
END_MESSAGE_MAP()

namespace {

// One notch of a mouse wheel.
constexpr double kPlanWheelNotch = 120.0;
// A pan moves the map only when the cursor is more than this many pixels from the grab point.
constexpr int kPlanPanStepPixels = 10;
// The polygon closes when the cursor is closer than this to the first vertex (pixels, x and y).
constexpr int kPlanPolygonCloseDistance = 5;
// Half the band about the rotated rectangle's base line that counts as on the line (pixels).
constexpr int kPlanBaseLineBand = 5;
// A printed pixel is a square of this side, in 0.01 mm.
constexpr int kPlanPrintDotSize = 20;

// Add 0.5 and truncate towards zero, clamped to the int range.
int RoundToInt(double value)
{
  if (std::isnan(value)) // no position: far outside, as the processor's conversion gives it
    return std::numeric_limits<int>::min();
  // Converting a double outside the int range is undefined in C++, so both ends are clamped before
  // the cast.
  if (value > 2147483647.0)
    return std::numeric_limits<int>::max();
  if (value < -2147483648.0)
    return std::numeric_limits<int>::min();
  // 2.5 becomes 3, while -1.7 becomes trunc(-1.2) = -1, because truncation runs towards zero.
  const double rounded = std::trunc(value + 0.5);
  if (rounded > 2147483647.0)
    return std::numeric_limits<int>::max();
  return static_cast<int>(rounded);
}

// Clip coordinates are rounded the same way without the clamp (they lie inside the area).
int RoundClip(double value) { return RoundToInt(value); }

} // namespace

CPlanView::CPlanView()
{
  // GEO_UNSET marks a point that has not been set. OnMouseMove pans only when both anchor
  // coordinates are set, and OnDraw tests the rectangle corners in the same way.
  m_panAnchor.north = m_panAnchor.east = GEO_UNSET;
  m_rectCorner1.north = m_rectCorner1.east = GEO_UNSET;
}

CPlanView::~CPlanView()
{
  // GDI does not delete a bitmap that is selected into a context, so the context's original bitmap
  // goes back before FreeBuffer deletes the buffer.
  if (m_memDC.GetSafeHdc() && m_oldBitmap)
    ::SelectObject(m_memDC.GetSafeHdc(), m_oldBitmap);
  m_oldBitmap = nullptr;
  FreeBuffer();
  m_brush.DeleteObject();
  m_pen.DeleteObject();
  m_bitmap.DeleteObject();
}

// ---- View set-up and transforms ----

void CPlanView::ApplyView(const geo_nee& centre, double scale, double rotation, int centreX, int centreY)
{
  // Screen and print views share the centre, rotation and extents stored here; only their scales
  // and centre pixels are separate. The scale is in pixels per metre and must not be 0.
  m_centre = centre;
  m_rotation = rotation;
  m_cosRotation = std::cos(rotation);
  m_sinRotation = std::sin(rotation);
  m_rotated = rotation != 0.0;
  // The extents are those of the unrotated window. With a centre at east 100, centreX 400 and
  // scale 2, they run from -100 to 300 east.
  m_northMax = centre.north + centreY / scale;
  m_northMin = centre.north - centreY / scale;
  m_eastMax = centre.east + centreX / scale;
  m_eastMin = centre.east - centreX / scale;
}

void CPlanView::SetView(const geo_nee& centre, double scale, double rotation)
{
  m_scale = scale;
  ApplyView(centre, scale, rotation, m_centreX, m_centreY);
}

// EnterPrintingMode has to run first, because it supplies the context, page rectangle and centre
// pixel used here. The centre and rotation replace those of the screen view, which needs its own
// SetView call afterwards to return to its former place.
void CPlanView::SetPrintView(const geo_nee& centre, double scale, double rotation)
{
  m_printScale = scale;
  ApplyView(centre, scale, rotation, m_printCentreX, m_printCentreY);
  if (m_printDC && m_printDC->GetSafeHdc())
    m_printDC->FillSolidRect(&m_printRect, RGB(255, 255, 255));
}

void CPlanView::SetCursorMode(planview_CursorMode mode) { m_cursorMode = mode; }

bool CPlanView::TestCursorMode(planview_CursorMode mode) const { return m_cursorMode == mode; }

// Zooming keeps the centre, so one ZoomIn followed by one ZoomOut restores the scale.
void CPlanView::ZoomIn() { SetView(m_centre, m_scale * 2.0, m_rotation); }

void CPlanView::ZoomOut() { SetView(m_centre, m_scale / 2.0, m_rotation); }

// The result reuses geo_nee for pixels: east holds x and north holds y, both unrounded. The y axis
// is flipped because window rows grow downwards. With scale 2, centre pixel (400, 300) and a point
// 10 m east and 20 m north of the centre, x is 420 and y is 260; a rotation of 90 degrees gives
// (360, 280) instead.
geo_nee CPlanView::WorldToWindow(const geo_nee& point)
{
  const double s = m_printing ? m_printScale : m_scale;
  const double cx = m_printing ? m_printCentreX : m_centreX;
  const double cy = m_printing ? m_printCentreY : m_centreY;
  const double dE = point.east - m_centre.east;
  const double dN = point.north - m_centre.north;
  geo_nee window;
  if (m_rotated) {
    window.east = cx + s * (dE * m_cosRotation - dN * m_sinRotation);
    window.north = cy - s * (dE * m_sinRotation + dN * m_cosRotation);
  } else {
    window.east = cx + s * dE;
    window.north = cy - s * dN;
  }
  window.elev = point.elev;
  return window;
}

int CPlanView::WorldToWindow(double east, double north, int& x, int& y)
{
  // geo_nee takes north before east, so the two arguments change places here.
  const geo_nee window = WorldToWindow(geo_nee{north, east, 0.0});
  x = RoundToInt(window.east);
  y = RoundToInt(window.north);
  // The limits are inclusive, matching a buffer that is one pixel wider and higher than the
  // window. x and y are set even when the result is 0.
  return x >= 0 && x <= AreaWidth() && y >= 0 && y <= AreaHeight() ? 1 : 0;
}

// Inverse of WorldToWindow, using the screen's scale and centre pixel even in printing mode. With
// scale 2 and centre pixel (400, 300), pixel (420, 260) gives dx 10 and dy 20 metres. The rotation
// is undone by swapping the signs of the sine terms.
void CPlanView::WindowToWorld(int x, int y, double& east, double& north)
{
  const double dx = (x - m_centreX) / m_scale;
  const double dy = (m_centreY - y) / m_scale;
  if (m_rotated) {
    east = m_centre.east + dx * m_cosRotation + dy * m_sinRotation;
    north = m_centre.north + dy * m_cosRotation - dx * m_sinRotation;
  } else {
    east = m_centre.east + dx;
    north = m_centre.north + dy;
  }
}

void CPlanView::ScreenToWorld(int x, int y, double& east, double& north)
{
  // Without a window there is nothing to convert against, and the point is taken as client
  // coordinates.
  POINT p{x, y};
  if (m_hWnd)
    ScreenToClient(&p);
  WindowToWorld(p.x, p.y, east, north);
}

int CPlanView::WorldToCache(const geo_nee& point, geo_clip& clip)
{
  // A code of 0xFF means not yet computed, 1 means inside the area and 0 outside. Once computed,
  // the pixel position is reused even if the view changes, so a caller has to set the code back to
  // 0xFF to have the point projected again.
  if (clip.code == 0xFF) {
    int x = 0, y = 0;
    const int visible = WorldToWindow(point.east, point.north, x, y);
    clip.x = x;
    clip.y = y;
    clip.code = visible ? 1 : 0;
  }
  return clip.code == 1 ? 1 : 0;
}

double CPlanView::PixelsToMeters(int pixels) { return pixels / (m_printing ? m_printScale : m_scale); }

// The result is truncated, not rounded: 0.9 m at scale 2 is 1.8 pixels and gives 1. Values beyond
// the int range are clamped before the cast.
int CPlanView::MetersToPixels(double metres)
{
  const double pixels = metres * (m_printing ? m_printScale : m_scale);
  if (pixels >= 2147483647.0)
    return std::numeric_limits<int>::max();
  if (pixels <= -2147483648.0)
    return std::numeric_limits<int>::min();
  return static_cast<int>(pixels);
}

void CPlanView::SetBackgroundColor(COLORREF colour)
{
  m_backgroundColor = colour;
  // The markers are drawn in the complement of the background, so a new background needs them
  // drawn again.
  DrawMarkers();
}

// Resets the polygon and the plain rectangle; the rotated rectangle's state is not touched, and no
// repaint is requested.
void CPlanView::ClearSelection()
{
  m_polygonPoints.clear();
  m_polygonClosed = FALSE;
  m_polygonNearStart = FALSE;
  m_rectCorner1 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  m_rectCorner2 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
}

// ---- Pens, brushes and fonts ----

void CPlanView::SelectPen(int style, int, COLORREF colour)
{
  // No GDI pen is selected here. The colour and style are remembered for drawline, which treats a
  // nonzero style as dashed in the frame buffer; the width is ignored.
  SetLineColor(colour);
  m_penColor = colour;
  m_penStyle = style;
}

// Nothing to undo, since SelectPen leaves the device context alone.
void CPlanView::DeselectPen() {}

void CPlanView::SelectSolidBrush(COLORREF colour)
{
  CDC* dc = m_printing ? m_printDC : &m_memDC;
  if (m_brush.GetSafeHandle()) {
    // The old solid brush may still be selected: put the remembered one back first.
    if (dc && dc->GetSafeHdc() && m_oldBrush)
      dc->SelectObject(m_oldBrush);
    m_brush.DeleteObject();
  }
  m_brush.CreateSolidBrush(colour);
  // Because the earlier brush was put back first, m_oldBrush keeps naming the context's own brush
  // when this method is called several times in a row.
  if (dc && dc->GetSafeHdc())
    m_oldBrush = dc->SelectObject(&m_brush);
}

// The context is chosen again from m_printing, so this has to run in the same mode as the matching
// SelectSolidBrush; otherwise the brush would be restored into the wrong context.
void CPlanView::DeselectBrush()
{
  CDC* dc = m_printing ? m_printDC : &m_memDC;
  if (dc && dc->GetSafeHdc() && m_oldBrush)
    dc->SelectObject(m_oldBrush);
  m_oldBrush = nullptr;
  m_brush.DeleteObject();
}

void CPlanView::SelectFont(CFont* font, COLORREF textColour)
{
  CDC* dc = m_printing ? m_printDC : &m_memDC;
  if (!dc || !dc->GetSafeHdc())
    return;
  // There is one set of saved values, so calls cannot be nested: a second SelectFont before
  // DeselectFont would overwrite the originals. A null font keeps the current font but still
  // changes the text colour and background mode.
  m_oldFont = font ? dc->SelectObject(font) : nullptr;
  m_oldTextColor = dc->SetTextColor(textColour);
  m_oldBkMode = dc->SetBkMode(TRANSPARENT);
}

void CPlanView::DeselectFont()
{
  CDC* dc = m_printing ? m_printDC : &m_memDC;
  if (!dc || !dc->GetSafeHdc())
    return;
  if (m_oldFont)
    dc->SelectObject(m_oldFont);
  m_oldFont = nullptr;
  dc->SetTextColor(m_oldTextColor);
  dc->SetBkMode(m_oldBkMode);
}

// ---- Pixel values and the frame buffer ----

bool CPlanView::PixelOf(COLORREF colour, std::uint32_t& pixel)
{
  // The screen's depth is read once and kept, with 0 meaning unknown. If it is still unknown, or
  // is not 8, 16 or 32, the method returns false and leaves the pixel unchanged.
  if (m_bitsPerPixel == 0 && m_hWnd) {
    CClientDC screen(this);
    m_bitsPerPixel = screen.GetDeviceCaps(PLANES) * screen.GetDeviceCaps(BITSPIXEL);
  }
  // The buffer of an 8-bit screen is a 32-bit one.
  const int bits = m_bitsPerPixel == 8 ? 32 : m_bitsPerPixel;
  const std::uint32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  if (bits == 16) {
    // Packs five bits of red, six of green and five of blue. RGB(255, 128, 0) becomes 31 << 11 |
    // 32 << 5 = 0xFC00.
    pixel = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    return true;
  }
  if (bits == 32) {
    // A COLORREF keeps red in its lowest byte, while the buffer's masks put blue there, so the
    // colour cannot be copied over directly.
    pixel = (r << 16) | (g << 8) | b;
    return true;
  }
  return false;
}

// Both forms are kept: the COLORREF for printing through GDI and the packed pixel for the frame
// buffer.
void CPlanView::SetLineColor(COLORREF colour)
{
  m_lineColor = colour;
  PixelOf(colour, m_linePixel);
}

void CPlanView::SetPolyColor(COLORREF colour)
{
  m_polyColor = colour;
  PixelOf(colour, m_polyPixel);
}

void CPlanView::FreeBuffer()
{
  // The buffer is never deleted while the memory context holds it.
  if (m_dib && m_memDC.GetSafeHdc() && ::GetCurrentObject(m_memDC.GetSafeHdc(), OBJ_BITMAP) == m_dib &&
      m_oldBitmap) {
    ::SelectObject(m_memDC.GetSafeHdc(), m_oldBitmap);
    m_oldBitmap = nullptr;
  }
  // The row pointers lead into the bitmap's memory and must go with it. An empty m_rows is also
  // how EnsureBuffer recognises that there is no buffer.
  m_rows.clear();
  m_bits = nullptr;
  m_bufferBits = 0;
  if (m_dib) {
    ::DeleteObject(m_dib);
    m_dib = nullptr;
  }
}

void CPlanView::UpdateScreenCaps()
{
  if (m_bitsPerPixel == 0) {
    CClientDC screen(this);
    m_bitsPerPixel = screen.GetDeviceCaps(PLANES) * screen.GetDeviceCaps(BITSPIXEL);
  }
  // This reads the client area only if no size has been recorded yet; OnSize stores its own values
  // before calling here.
  if (m_width == 0 && m_height == 0 && m_hWnd) {
    GetClientRect(&m_clientRect);
    m_width = m_clientRect.Width();
    m_height = m_clientRect.Height();
    m_centreX = m_width / 2;
    m_centreY = m_height / 2;
  }
  // A window without area gets no buffer, and the drawing methods then return without drawing.
  if (m_width <= 0 || m_height <= 0)
    return;

  BITMAPINFOHEADER& h = m_bitmapInfo.header;
  h = BITMAPINFOHEADER{};
  h.biSize = 40;
  // One extra column and one extra row make the coordinates m_width and m_height themselves
  // drawable.
  h.biWidth = m_width + 1;
  h.biHeight = -(m_height + 1); // top-down rows
  h.biPlanes = 1;
  const int bits = m_bitsPerPixel == 8 ? 32 : m_bitsPerPixel;
  h.biBitCount = static_cast<WORD>(bits);
  // BI_BITFIELDS makes GDI read the three masks below. They have to agree with the packing in
  // PixelOf, or colours would change on their way to the screen.
  h.biCompression = bits == 16 || bits == 32 ? BI_BITFIELDS : BI_RGB;
  h.biClrUsed = 3;
  if (bits == 32) {
    m_bitmapInfo.masks[0] = 0xFF0000;
    m_bitmapInfo.masks[1] = 0xFF00;
    m_bitmapInfo.masks[2] = 0xFF;
  } else if (bits == 16) {
    m_bitmapInfo.masks[0] = 0xF800;
    m_bitmapInfo.masks[1] = 0x07E0;
    m_bitmapInfo.masks[2] = 0x001F;
  } else {
    ::MessageBoxW(nullptr, L"Unable to continue, screen needs to be 16 or 32bit", nullptr, MB_OK);
    return;
  }

  // The previous buffer is released before m_dib is overwritten, or its handle would be lost.
  FreeBuffer();
  void* bitsOut = nullptr;
  CClientDC screen(this);
  m_dib = ::CreateDIBSection(screen.GetSafeHdc(), reinterpret_cast<const BITMAPINFO*>(&m_bitmapInfo),
                             DIB_RGB_COLORS, &bitsOut, nullptr, 0);
  if (!m_dib || !bitsOut) {
    FreeBuffer();
    return;
  }
  m_bits = static_cast<BYTE*>(bitsOut);
  m_bufferBits = bits;
  // The stride follows the buffer's own depth, so an 8-bit screen's 32-bit buffer is walked
  // with 32-bit rows.
  m_stride = ((((m_width + 1) * bits + 31) >> 3) / 4) * 4;
  // A width of 100 at 16 bits needs 202 bytes a row, and the stride formula gives (1616 + 31) >> 3
  // = 205, cut to 204, a multiple of 4 as bitmap rows require. Row 1 therefore starts at byte 204.
  m_rows.resize(static_cast<std::size_t>(m_height) + 1);
  for (int i = 0; i <= m_height; ++i)
    m_rows[i] = m_bits + static_cast<std::ptrdiff_t>(i) * m_stride;
  // The filler's edge tables hold one entry per buffer row, however tall the window.
  m_leftEdges.assign(m_rows.size(), 0.0f);
  m_rightEdges.assign(m_rows.size(), 0.0f);
}

// Builds the buffer on first use and makes sure the memory context holds it. Drawing code calls
// this before PutPixel, which depends on the rows and depth set up here.
bool CPlanView::EnsureBuffer()
{
  if (m_rows.empty())
    UpdateScreenCaps();
  if (m_rows.empty())
    return false;
  if (m_memDC.GetSafeHdc() && m_dib && ::GetCurrentObject(m_memDC.GetSafeHdc(), OBJ_BITMAP) != m_dib) {
    HGDIOBJ previous = ::SelectObject(m_memDC.GetSafeHdc(), m_dib);
    // Only the first bitmap displaced is remembered, so that the context's original can be put
    // back later.
    if (!m_oldBitmap)
      m_oldBitmap = previous;
  }
  return m_bufferBits == 16 || m_bufferBits == 32;
}

void CPlanView::PutPixel(int x, int y, std::uint32_t pixel)
{
  // Pixels beyond the buffer are never written: a caller's unclipped coordinates cannot reach
  // memory outside it.
  if (x < 0 || y < 0 || x > m_width || y > m_height || static_cast<std::size_t>(y) >= m_rows.size())
    return;
  BYTE* row = m_rows[y];
  // The row is addressed in units of the buffer's depth, so x counts pixels, not bytes.
  if (m_bufferBits == 32)
    reinterpret_cast<std::uint32_t*>(row)[x] = pixel;
  else
    reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(pixel);
}

// ---- Rasteriser ----

void CPlanView::drawpixel(int x, int y)
{
  if (m_printing) {
    if (!m_printDC || !m_printDC->GetSafeHdc())
      return;
    const int dpiX = m_printDC->GetDeviceCaps(LOGPIXELSX);
    const int dpiY = m_printDC->GetDeviceCaps(LOGPIXELSY);
    // There are 2540 hundredths of a millimetre in an inch. At 600 dpi the dot is 20 * 600 / 2540
    // = 4 device pixels wide; at 72 dpi the division gives 0 and is raised to 1 so that the dot
    // stays visible.
    const int w = std::max(1, std::abs(kPlanPrintDotSize * dpiX / 2540));
    const int h = std::max(1, std::abs(kPlanPrintDotSize * dpiY / 2540));
    m_printDC->FillSolidRect(x - w / 2, y - h / 2, w, h, m_lineColor);
    return;
  }
  if (!EnsureBuffer())
    return;
  PutPixel(x, y, m_linePixel);
}

void CPlanView::drawline(int x1, int y1, int x2, int y2)
{
  if (m_printing) {
    if (!m_printDC || !m_printDC->GetSafeHdc())
      return;
    // Printed lines are solid, whatever style SelectPen stored.
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, m_lineColor);
    CPen* old = m_printDC->SelectObject(&pen);
    m_printDC->MoveTo(x1, y1);
    m_printDC->LineTo(x2, y2);
    // The old pen goes back before the local one is destroyed, since a pen in use cannot be
    // deleted.
    m_printDC->SelectObject(old);
    return;
  }
  if (!EnsureBuffer())
    return;
  const std::uint32_t pixel = m_linePixel;
  PutPixel(x1, y1, pixel);
  // Differences are taken in 64 bits, because two ints at opposite ends of their range are further
  // apart than an int can hold.
  const std::int64_t ax = std::llabs(static_cast<std::int64_t>(x2) - x1);
  const std::int64_t ay = std::llabs(static_cast<std::int64_t>(y2) - y1);
  const int sx = x2 >= x1 ? 1 : -1;
  const int sy = y2 >= y1 ? 1 : -1;
  const bool yMajor = ay >= ax;
  const std::int64_t major = yMajor ? ay : ax;
  const std::int64_t minor = yMajor ? ax : ay;
  // Integer line stepping: each pass moves one pixel along the longer axis, and moves along the
  // shorter one as well when the error is not negative. From (0, 0) to (4, 2) the error starts at
  // 0 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2).
  std::int64_t error = 2 * minor - major;
  std::int64_t x = x1, y = y1;
  const bool dashed = m_penStyle != 0;
  int step = 0;
  bool on = true;
  for (std::int64_t i = 0; i < major; ++i) {
    if (yMajor)
      y += sy;
    else
      x += sx;
    if (error >= 0) {
      if (yMajor)
        x += sx;
      else
        y += sy;
      error -= 2 * major;
    }
    error += 2 * minor;
    bool draw = true;
    // After the start pixel, drawn above, the pattern is two pixels on and two off. Step 4
    // restarts it and itself counts as the first pixel of the next dash.
    if (dashed) {
      if (step == 4) {
        step = 0;
        on = true;
      } else {
        on = on && step < 2;
        draw = on;
      }
      ++step;
    }
    // The test is made in 64 bits before narrowing to int. The loop still walks the parts outside
    // the buffer, so long lines should be clipped first, as WorldLine does.
    if (draw && x >= 0 && y >= 0 && x <= m_width && y <= m_height)
      PutPixel(static_cast<int>(x), static_cast<int>(y), pixel);
  }
}

void CPlanView::CacheLine(int x1, int y1, int x2, int y2)
{
  // A line of zero length would print nothing through LineTo, so a single point is drawn as a dot.
  if (x1 == x2 && y1 == y2)
    drawpixel(x1, y1);
  else
    drawline(x1, y1, x2, y2);
}

void CPlanView::CacheLine(const geo_clip& a, const geo_clip& b) { CacheLine(a.x, a.y, b.x, b.y); }

int CPlanView::WorldLine(const geo_nee& a, const geo_nee& b)
{
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The visibility results are ignored on purpose: a line can cross the area with both ends
  // outside it.
  WorldToWindow(a.east, a.north, x1, y1);
  WorldToWindow(b.east, b.north, x2, y2);
  if (!ClipLine(x1, y1, x2, y2))
    return 0;
  CacheLine(x1, y1, x2, y2);
  return 1;
}

// ---- Clipping ----

BYTE CPlanView::OutCode(int left, int top, int right, int bottom, int x, int y)
{
  BYTE code = 0;
  // The vertical and horizontal tests are independent, so a point beyond a corner carries two
  // bits. A point exactly on an edge counts as inside and gets code 0.
  if (y > bottom)
    code |= m_outBottom;
  else if (y < top)
    code |= m_outTop;
  if (x > right)
    code |= m_outRight;
  else if (x < left)
    code |= m_outLeft;
  return code;
}

namespace {

// Truncation of a clip coordinate to an int for its out-code, clamped to the int range.
int TruncateClip(double v)
{
  if (v >= 2147483647.0)
    return std::numeric_limits<int>::max();
  if (v <= -2147483648.0)
    return std::numeric_limits<int>::min();
  // A computed 800.3 is judged as 800, so a small excess over the right or bottom edge does not
  // keep Clip2DLine cutting.
  return static_cast<int>(v);
}

} // namespace

int CPlanView::Clip2DLine(int left, int top, int right, int bottom, int& x1, int& y1, int& x2, int& y2)
{
  // The ends are cut in doubles and rounded once at the end, so repeated cuts do not add up
  // rounding errors.
  double fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
  BYTE code1 = OutCode(left, top, right, bottom, x1, y1);
  BYTE code2 = OutCode(left, top, right, bottom, x2, y2);
  while (code1 || code2) {
    // A bit common to both codes means that both ends lie beyond the same edge and nothing is
    // visible. The caller's coordinates are then left unchanged.
    if (code1 & code2)
      return 0;
    const bool first = code1 != 0;
    const BYTE code = first ? code1 : code2;
    double x = 0.0, y = 0.0;
    // Each pass moves one outside end onto one edge. The divisor cannot be 0, because the other
    // end lacks this bit and therefore has a different coordinate on that axis. In an area from 0
    // to 100, the line (-50, 50) to (50, 100) is cut at the left edge to y = 50 + 50 * 50 / 100 =
    // 75.
    if (code & m_outTop) {
      x = fx1 + (top - fy1) * (fx2 - fx1) / (fy2 - fy1);
      y = top;
    } else if (code & m_outBottom) {
      x = fx1 + (bottom - fy1) * (fx2 - fx1) / (fy2 - fy1);
      y = bottom;
    } else if (code & m_outRight) {
      y = fy1 + (fy2 - fy1) * (right - fx1) / (fx2 - fx1);
      x = right;
    } else {
      y = fy1 + (fy2 - fy1) * (left - fx1) / (fx2 - fx1);
      x = left;
    }
    if (first) {
      fx1 = x;
      fy1 = y;
      code1 = OutCode(left, top, right, bottom, TruncateClip(fx1), TruncateClip(fy1));
    } else {
      fx2 = x;
      fy2 = y;
      code2 = OutCode(left, top, right, bottom, TruncateClip(fx2), TruncateClip(fy2));
    }
  }
  // An end at 100.6 passes the truncated test for an edge at 100 but rounds to 101, so the result
  // is capped at the edge.
  x1 = std::min(RoundClip(fx1), right);
  y1 = std::min(RoundClip(fy1), bottom);
  x2 = std::min(RoundClip(fx2), right);
  y2 = std::min(RoundClip(fy2), bottom);
  return 1;
}

int CPlanView::Clip2DLine(int left, int top, int right, int bottom, geo_clip& a, geo_clip& b)
{
  int x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
  const int visible = Clip2DLine(left, top, right, bottom, x1, y1, x2, y2);
  // Only the coordinates are replaced. The clip's code keeps its value, so a point moved onto the
  // edge can still be marked as outside.
  if (visible) {
    a.x = x1;
    a.y = y1;
    b.x = x2;
    b.y = y2;
  }
  return visible;
}

int CPlanView::ClipLine(int& x1, int& y1, int& x2, int& y2)
{
  return Clip2DLine(0, 0, AreaWidth(), AreaHeight(), x1, y1, x2, y2);
}

int CPlanView::ClipLine(geo_clip& a, geo_clip& b) { return Clip2DLine(0, 0, AreaWidth(), AreaHeight(), a, b); }

// ---- Convex polygon fill ----

int CPlanView::FillConvexPolygon(POINT* points, int count, int, int)
{
  // The printer's own polygon fill is used here, with pen and brush in the same colour so that the
  // outline does not stand out. The result is 1 whether or not anything was drawn.
  if (m_printing) {
    if (!m_printDC || !m_printDC->GetSafeHdc() || !points || count <= 0)
      return 1;
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, m_polyColor);
    CBrush brush;
    brush.CreateSolidBrush(m_polyColor);
    CPen* oldPen = m_printDC->SelectObject(&pen);
    CBrush* oldBrush = m_printDC->SelectObject(&brush);
    m_printDC->Polygon(points, count);
    m_printDC->SelectObject(oldBrush);
    m_printDC->SelectObject(oldPen);
    return 1;
  }
  if (EnsureBuffer() && points)
    poly(count, points);
  return 1;
}

void CPlanView::poly(int count, POINT* points)
{
  if (count < 3 || m_leftEdges.empty())
    return;
  // These are indexes into points, not rows. Among equal heights the first vertex wins.
  int top = 0, bottom = 0;
  for (int i = 1; i < count; ++i) {
    if (points[i].y < points[top].y)
      top = i;
    if (points[i].y > points[bottom].y)
      bottom = i;
  }
  // A polygon without height covers no rows; without this test the walks below would have no two
  // sides to separate.
  if (points[top].y == points[bottom].y)
    return;
  // Going forward from the top to the bottom vertex gives one side, and going on round to the top
  // gives the other. Each table holds one x per row, so the polygon must be convex. The tables'
  // names do not fix which side is which, since span puts the two values in order.
  for (int i = top; i != bottom; i = (i + 1) % count)
    edge(m_leftEdges.data(), &points[i], &points[(i + 1) % count]);
  for (int i = bottom; i != top; i = (i + 1) % count)
    edge(m_rightEdges.data(), &points[i], &points[(i + 1) % count]);
  // The bottom row is left out. The square (0, 0), (10, 0), (10, 4), (0, 4) fills rows 0 to 3 and
  // columns 0 to 9.
  const int last = std::min<int>(points[bottom].y - 1, m_height);
  for (int row = std::max<int>(points[top].y, 0); row <= last; ++row)
    span(row, &m_leftEdges[row], &m_rightEdges[row]);
}

void CPlanView::edge(float* edges, POINT* a, POINT* b)
{
  // A horizontal edge supplies no rows; the edges next to it give the x values at its ends.
  if (a->y == b->y)
    return;
  const POINT* upper = a->y < b->y ? a : b;
  const POINT* lower = a->y < b->y ? b : a;
  // Worked in 64 bits: a corner at the end of the int range (a point beyond it, or one without a
  // position) gives an edge of more rows, and a wider step, than an int holds.
  const std::int64_t rows = static_cast<std::int64_t>(lower->y) - upper->y;
  // Dividing by rows - 1 puts the lower end's x on the last row stored: from (0, 0) to (9, 10) the
  // step is 9 / 9 = 1, and row 9 holds 9. The minimum of 2 prevents a division by zero for an edge
  // of one row.
  const float step = static_cast<float>(static_cast<std::int64_t>(lower->x) - upper->x) /
                     static_cast<float>(std::max<std::int64_t>(rows - 1, 2));
  // Rows above the buffer are stepped over at once: an edge from far outside (a cell at a high
  // zoom) would otherwise walk up to billions of rows that are never drawn.
  const int first = std::max(upper->y, 0);
  float x = static_cast<float>(upper->x + static_cast<double>(step) * (static_cast<double>(first) - upper->y));
  for (int row = first; row < lower->y; ++row, x += step) {
    if (row > m_height || static_cast<std::size_t>(row) >= m_leftEdges.size())
      break;
    edges[row] = x;
  }
}

void CPlanView::span(int row, float* a, float* b)
{
  if (row < 0 || row > m_height || static_cast<std::size_t>(row) >= m_rows.size())
    return;
  int from = adjust(*a);
  int to = adjust(*b);
  // Either winding of the polygon is accepted, so the two ends can arrive in either order.
  if (from > to)
    std::swap(from, to);
  if (from < 0)
    from = 0;
  // The end column is exclusive: edges 2.4 and 6.5 round to 2 and 7 and fill columns 2 to 6. Two
  // spans that meet at the same value therefore do not draw a column twice.
  const int stop = std::min(to, m_width + 1);
  for (int x = from; x < stop; ++x)
    PutPixel(x, row, m_polyPixel);
}

int CPlanView::adjust(float value)
{
  const double rounded = std::trunc(static_cast<double>(value) + 0.5);
  if (rounded >= 2147483647.0)
    return std::numeric_limits<int>::max();
  if (rounded <= -2147483648.0)
    return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

// ---- Hooks drawn by the derived views ----

int CPlanView::WorldBitmap(const geo_nee&, int, int, CDC*) { return 0; }
// The base versions draw nothing and return 0.
int CPlanView::WindowText(int, int, const wchar_t*) { return 0; }
int CPlanView::WorldText(const geo_nee&, int, int, const wchar_t*) { return 0; }
int CPlanView::WorldPolygon(const geo_nee*, int) { return 0; }

// ---- Machines ----

void CPlanView::MachineToWindow(void* view, const CGeoPoint& point, CGeo7PTrans* trans, POINT& window)
{
  // Callback for DrawMachine, which passes its own this pointer as view. The window point stays
  // unset if view is null.
  auto* self = static_cast<CPlanView*>(view);
  if (!self)
    return;
  // The grid position is read from a copy, and the optional transformation is applied to that grid
  // before projection. The machine's point is not altered.
  CGeoPoint copy(point);
  geo_nee grid{};
  copy.GetGrid(grid);
  if (trans)
    trans->Transform(grid);
  int x = 0, y = 0;
  self->WorldToWindow(grid.east, grid.north, x, y);
  window.x = x;
  window.y = y;
}

void CPlanView::DrawMachine(CDC* dc, CMachine* machine)
{
  if (!machine)
    return;
  // The pointer travels as void* and is cast back to CPlanView*, so it has to be passed as exactly
  // that type.
  machine->DrawPlanToDC(dc, 0, &CPlanView::MachineToWindow, this);
}

// ---- Printing ----

void CPlanView::EnterPrintingMode(CDC* printerDC)
{
  m_printDC = printerDC;
  m_printing = TRUE;
  // With a null context the mode is still switched on, and the drawing methods then return without
  // output until ExitPrintingMode.
  if (!printerDC)
    return;
  // In MFC the attribute context answers questions about the device and can differ from the output
  // context, as in print preview, so the page size is taken from it.
  const HDC attrib = printerDC->m_hAttribDC ? printerDC->m_hAttribDC : printerDC->GetSafeHdc();
  m_printWidth = ::GetDeviceCaps(attrib, HORZRES);
  m_printHeight = ::GetDeviceCaps(attrib, VERTRES);
  m_printCentreX = m_printWidth / 2;
  m_printCentreY = m_printHeight / 2;
  m_printRect.SetRect(0, 0, m_printWidth, m_printHeight);
}

void CPlanView::ExitPrintingMode()
{
  // The context belongs to the caller; only the pointer is dropped.
  m_printDC = nullptr;
  m_printing = FALSE;
}

// ---- Window ----

void CPlanView::DrawMarkers()
{
  // SetBackgroundColor can run before the window exists. OnCreate draws the markers once their
  // contexts are ready.
  if (!m_pointMarkerDC.GetSafeHdc() || !m_boxMarkerDC.GetSafeHdc() || !m_dotMarkerDC.GetSafeHdc())
    return;
  const COLORREF complement = _complementarycolor(m_backgroundColor);
  // The point marker: a box outline in the context's default pen and the centre pixel.
  m_pointMarkerDC.SelectStockObject(BLACK_PEN);
  m_pointMarkerDC.SelectStockObject(HOLLOW_BRUSH);
  // Rectangle leaves out its right and bottom limits, so the outline covers pixels 0 to 6 and its
  // middle is pixel 3.
  m_pointMarkerDC.Rectangle(0, 0, 7, 7);
  m_pointMarkerDC.SetPixel(3, 3, complement);
  // The box marker: the same outline in the complementary colour.
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, complement);
  CPen* oldPen = m_boxMarkerDC.SelectObject(&pen);
  m_boxMarkerDC.SelectStockObject(HOLLOW_BRUSH);
  m_boxMarkerDC.Rectangle(0, 0, 7, 7);
  m_boxMarkerDC.SelectObject(oldPen);
  // The dot marker: filled.
  m_dotMarkerDC.FillSolidRect(0, 0, 3, 3, complement);
}

int CPlanView::OnCreate(LPCREATESTRUCT lpcs)
{
  if (CView::OnCreate(lpcs) == -1)
    return -1;
  CClientDC window(this);
  m_memDC.CreateCompatibleDC(&window);
  m_pointMarkerDC.CreateCompatibleDC(&window);
  m_boxMarkerDC.CreateCompatibleDC(&window);
  m_dotMarkerDC.CreateCompatibleDC(&window);
  // The bitmaps are made from the window's context, since a new memory context holds a monochrome
  // bitmap and would produce monochrome ones.
  m_pointMarkerBitmap.CreateCompatibleBitmap(&window, 7, 7);
  m_boxMarkerBitmap.CreateCompatibleBitmap(&window, 7, 7);
  m_dotMarkerBitmap.CreateCompatibleBitmap(&window, 3, 3);
  m_oldMarkerBitmaps[0] = ::SelectObject(m_pointMarkerDC.GetSafeHdc(), m_pointMarkerBitmap.GetSafeHandle());
  m_oldMarkerBitmaps[1] = ::SelectObject(m_boxMarkerDC.GetSafeHdc(), m_boxMarkerBitmap.GetSafeHandle());
  m_oldMarkerBitmaps[2] = ::SelectObject(m_dotMarkerDC.GetSafeHdc(), m_dotMarkerBitmap.GetSafeHandle());
  // The marker bitmaps must already be selected, or the markers would be drawn into the contexts'
  // initial one-pixel bitmaps.
  DrawMarkers();
  return 0;
}

void CPlanView::OnDestroy()
{
  CView::OnDestroy();
  // Putting the original bitmap back and clearing m_oldBitmap detaches the frame buffer, so
  // FreeBuffer can delete it after the context is gone.
  if (m_memDC.GetSafeHdc() && m_oldBitmap)
    ::SelectObject(m_memDC.GetSafeHdc(), m_oldBitmap);
  m_oldBitmap = nullptr;
  CDC* markers[3] = {&m_pointMarkerDC, &m_boxMarkerDC, &m_dotMarkerDC};
  for (int i = 0; i < 3; ++i) {
    if (markers[i]->GetSafeHdc() && m_oldMarkerBitmaps[i])
      ::SelectObject(markers[i]->GetSafeHdc(), m_oldMarkerBitmaps[i]);
    m_oldMarkerBitmaps[i] = nullptr;
    markers[i]->DeleteDC();
  }
  m_memDC.DeleteDC();
}

void CPlanView::OnSize(UINT type, int cx, int cy)
{
  CView::OnSize(type, cx, cy);
  m_width = cx;
  m_height = cy;
  m_centreX = cx / 2;
  m_centreY = cy / 2;
  m_clientRect.SetRect(0, 0, cx, cy);
  if (m_memDC.GetSafeHdc() && m_oldBitmap) {
    ::SelectObject(m_memDC.GetSafeHdc(), m_oldBitmap);
    m_oldBitmap = nullptr;
  }
  // The size is stored before this point because the new buffer is built from it. The old buffer's
  // picture is lost, so the map has to be drawn again.
  FreeBuffer();
  UpdateScreenCaps();
  if (m_dib && m_memDC.GetSafeHdc())
    m_oldBitmap = ::SelectObject(m_memDC.GetSafeHdc(), m_dib);
}

void CPlanView::OnInitialUpdate()
{
  CView::OnInitialUpdate();
  m_cursorWorld.north = GEO_UNSET;
}

void CPlanView::OnDraw(CDC* pDC)
{
  if (!pDC)
    return;
  // The finished map is copied first, and the rubber bands are drawn over it on the target only.
  // They never enter the frame buffer, so moving one needs a repaint but no new drawing of the
  // map.
  if (m_memDC.GetSafeHdc())
    pDC->BitBlt(0, 0, m_width, m_height, &m_memDC, 0, 0, SRCCOPY);

  CPen pen;
  pen.CreatePen(PS_SOLID, 1, _complementarycolor(m_backgroundColor));
  CPen* oldPen = pDC->SelectObject(&pen);
  CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);

  if (m_rectCorner1.east != GEO_UNSET && m_rectCorner2.east != GEO_UNSET) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToWindow(m_rectCorner1.east, m_rectCorner1.north, x1, y1);
    WorldToWindow(m_rectCorner2.east, m_rectCorner2.north, x2, y2);
    // The corners may have been dragged in either direction, so they are put in order first. The
    // rectangle is parallel to the window even when the map is rotated.
    pDC->Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  }

  if (m_cursorMode == planview_RotatedRect) {
    auto line = [pDC](const CPoint& a, const CPoint& b) {
      pDC->MoveTo(a.x, a.y);
      pDC->LineTo(b.x, b.y);
    };
    if (m_rotRectState == 1) {
      line(m_rotRectPt1, m_rotRectPt2);
    } else if (m_rotRectState == 2 || m_rotRectState == 3) {
      line(m_rotRectPt1, m_rotRectPt2);
      // Points 3 and 4 are current only when the last calculation returned CRRP_Corners; otherwise
      // just the base line is shown.
      if (m_rotRectResult == CRRP_Corners) {
        line(m_rotRectPt1, m_rotRectPt4);
        line(m_rotRectPt2, m_rotRectPt3);
        line(m_rotRectPt4, m_rotRectPt3);
      }
    }
  }
  pDC->SelectObject(oldPen);

  if (!m_polygonPoints.empty()) {
    CPen polygonPen;
    polygonPen.CreatePen(PS_SOLID, m_polygonNearStart ? 2 : 1, _complementarycolor(m_backgroundColor));
    oldPen = pDC->SelectObject(&polygonPen);
    std::vector<geo_nee> corners = m_polygonPoints;
    // The added last point makes the closing edge of a finished polygon, or the band from the
    // latest vertex to the cursor while it is still open. The wider pen signals that the cursor is
    // near enough to the first vertex to close it.
    corners.push_back(m_polygonClosed ? m_polygonPoints.front() : m_cursorWorld);
    // Each edge is cut to the window before its ends become ints: a vertex far off the window (the
    // view zoomed in on one corner) would otherwise be cut to the int range one coordinate at a
    // time and turn its edges the wrong way.
    const double margin = 4.0;
    for (std::size_t i = 1; i < corners.size(); ++i) {
      const geo_nee a = WorldToWindow(corners[i - 1]), b = WorldToWindow(corners[i]);
      double x0 = a.east, y0 = a.north, x1 = b.east, y1 = b.north;
      if (!qelv_util::ClipWindowLine(x0, y0, x1, y1, -margin, -margin, m_width + margin, m_height + margin))
        continue;
      pDC->MoveTo(RoundToInt(x0), RoundToInt(y0));
      pDC->LineTo(RoundToInt(x1), RoundToInt(y1));
    }
    pDC->SelectObject(oldPen);
  }
  if (oldBrush)
    pDC->SelectObject(oldBrush);
}

// ---- Mouse ----

namespace {

// The last vertex is moved onto the first, so a closed polygon begins and ends with the same
// coordinates.
void ClosePolygon(std::vector<geo_nee>& points, BOOL& closed, BOOL& nearStart)
{
  nearStart = FALSE;
  closed = TRUE;
  if (!points.empty())
    points.back() = points.front();
}

} // namespace

void CPlanView::OnLButtonDown(UINT flags, CPoint point)
{
  double east = 0.0, north = 0.0;
  WindowToWorld(point.x, point.y, east, north);
  switch (m_cursorMode) {
  case planview_Pan:
    m_panAnchor.east = east;
    m_panAnchor.north = north;
    break;
  case planview_Select:
  case planview_ZoomWindow:
    m_rectCorner1.north = north;
    m_rectCorner1.east = east;
    // Clearing the second corner hides the previous rectangle until the mouse moves again.
    m_rectCorner2 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    break;
  case planview_Polygon:
    // A click on a closed polygon only clears it; the next click places the first vertex of a new
    // one.
    if (m_polygonClosed) {
      m_polygonPoints.clear();
      m_polygonClosed = FALSE;
      m_polygonNearStart = FALSE;
    } else {
      m_polygonPoints.push_back(geo_nee{north, east, 0.0});
      if (m_polygonNearStart)
        ClosePolygon(m_polygonPoints, m_polygonClosed, m_polygonNearStart);
    }
    if (m_hWnd)
      Invalidate(FALSE);
    break;
  default:
    break;
  }
  CView::OnLButtonDown(flags, point);
}

void CPlanView::OnLButtonUp(UINT flags, CPoint point)
{
  switch (m_cursorMode) {
  case planview_Select:
    // The corner is the position stored by the latest OnMouseMove, not one worked out from this
    // message.
    m_rectCorner2 = m_cursorWorld;
    break;
  case planview_Polygon:
    if (m_polygonNearStart) {
      ClosePolygon(m_polygonPoints, m_polygonClosed, m_polygonNearStart);
      if (m_hWnd)
        Invalidate(FALSE);
    }
    break;
  case planview_RotatedRect: {
    // Each release moves the state on: 0 is idle, 1 stretches the base line, 2 sets the depth and
    // 3 is finished. In state 3 further clicks change nothing.
    bool step = true;
    if (m_rotRectState == 0) {
      m_rotRectPt1 = m_rotRectPt2 = point;
      m_rotRectState = 1;
    } else if (m_rotRectState == 1) {
      m_rotRectPt2 = point;
      m_rotRectResult = CalcRotatedRectPoints(point);
      m_rotRectState = 2;
    } else if (m_rotRectState == 2) {
      m_rotRectState = 3;
      ::ReleaseCapture();
      m_rotRectCapture = false;
      m_rotRectResult = CalcRotatedRectPoints(point);
    } else {
      step = false;
    }
    if (step && m_hWnd) {
      Invalidate(FALSE);
      UpdateWindow();
    }
    break;
  }
  default:
    break;
  }
  CView::OnLButtonUp(flags, point);
}

void CPlanView::OnMouseMove(UINT flags, CPoint point)
{
  double east = 0.0, north = 0.0;
  WindowToWorld(point.x, point.y, east, north);
  m_cursorWorld = geo_nee{north, east, 0.0};
  switch (m_cursorMode) {
  case planview_Pan:
    if ((flags & (MK_LBUTTON | MK_MBUTTON)) && m_panAnchor.north != GEO_UNSET && m_panAnchor.east != GEO_UNSET) {
      const double dE = east - m_panAnchor.east;
      const double dN = north - m_panAnchor.north;
      // The anchor is a world position. Shifting the centre by the difference brings the anchor
      // back under the cursor, so the next move is measured from zero and the map follows in steps
      // of more than ten pixels. At scale 2 the threshold is 5 m.
      if (std::hypot(dE, dN) > PixelsToMeters(kPlanPanStepPixels)) {
        geo_nee centre = m_centre;
        centre.east -= dE;
        centre.north -= dN;
        SetView(centre, m_scale, m_rotation);
      }
    }
    break;
  case planview_Select:
  case planview_ZoomWindow:
    if (flags & MK_LBUTTON) {
      m_rectCorner2 = m_cursorWorld;
      if (m_hWnd)
        Invalidate(FALSE);
    }
    break;
  case planview_Polygon:
    if (!m_polygonPoints.empty() && !m_polygonClosed) {
      // While the button is held, the vertex just placed follows the cursor.
      if (flags & MK_LBUTTON)
        m_polygonPoints.back() = m_cursorWorld;
      if (m_polygonPoints.size() > 2) {
        int x = 0, y = 0;
        WorldToWindow(m_polygonPoints.front().east, m_polygonPoints.front().north, x, y);
        // A first vertex far outside can be clamped to the end of the int range, so the
        // subtraction is done in 64 bits.
        m_polygonNearStart = std::abs(static_cast<std::int64_t>(x) - point.x) < kPlanPolygonCloseDistance &&
                             std::abs(static_cast<std::int64_t>(y) - point.y) < kPlanPolygonCloseDistance;
      }
      if (m_hWnd)
        Invalidate(FALSE);
    }
    break;
  case planview_RotatedRect:
    if (m_rotRectState == 1 || m_rotRectState == 2) {
      if (m_rotRectState == 1)
        m_rotRectPt2 = point;
      else
        m_rotRectResult = CalcRotatedRectPoints(point);
      if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
      }
    }
    break;
  default:
    break;
  }
  CView::OnMouseMove(flags, point);
}

BOOL CPlanView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
  // A delta of 0 leaves the scale alone, and a turn of less than one notch (a fine-grained wheel)
  // counts as one notch, so the scale stays positive and turns the right way.
  if (delta != 0) {
    // A delta of 120 multiplies the scale by 1.1 and 240 by 2.2, while -120 gives 0.9 and -240
    // gives 0.45. The zoom is about the view's centre, not the cursor.
    const double notches = std::max(std::abs(static_cast<int>(delta)) / kPlanWheelNotch, 1.0);
    const double scale = delta >= 0 ? m_scale * 1.1 * notches : (m_scale * 0.9) / notches;
    SetView(m_centre, scale, m_rotation);
  }
  return CView::OnMouseWheel(flags, delta, point);
}

void CPlanView::OnMButtonDown(UINT flags, CPoint point)
{
  double east = 0.0, north = 0.0;
  WindowToWorld(point.x, point.y, east, north);
  m_panAnchor.east = east;
  m_panAnchor.north = north;
  // The current tool is saved so that OnMButtonUp can bring it back; panning with the middle
  // button does not disturb a polygon or rectangle in progress.
  m_savedCursorMode = m_cursorMode;
  m_cursorMode = planview_Pan;
  CView::OnMButtonDown(flags, point);
}

void CPlanView::OnMButtonUp(UINT flags, CPoint point)
{
  m_cursorMode = m_savedCursorMode;
  CView::OnMButtonUp(flags, point);
}

// ---- Rotated rectangle ----

CRRP_RETURN CPlanView::CalcRotatedRectPoints(const CPoint& c)
{
  const CPoint p1 = m_rotRectPt1, p2 = m_rotRectPt2;
  // A base line of zero length has no direction: only the (point) base line is shown.
  if (p1.x == p2.x && p1.y == p2.y)
    return CRRP_OnBaseLine;
  bool onLine = false;
  if (p1.x == p2.x) {
    onLine = c.x == p1.x;
  } else if (p1.y == p2.y) {
    onLine = c.y == p1.y;
  } else {
    const CPoint& l = p1.x < p2.x ? p1 : p2;
    const CPoint& r = p1.x < p2.x ? p2 : p1;
    // The intercepts compare the cursor with a parallel line of whole-number slope. For a base
    // line from (0, 0) to (10, 20), k is 2; a cursor at (4, 11) has intercept 3, within the band
    // of 5, and counts as on the line.
    const std::int64_t k = (static_cast<std::int64_t>(r.y) - l.y) / (static_cast<std::int64_t>(r.x) - l.x);
    const std::int64_t lineIntercept = l.y - k * l.x;
    const std::int64_t cursorIntercept = c.y - k * c.x;
    onLine = std::llabs(lineIntercept - cursorIntercept) <= kPlanBaseLineBand;
  }
  if (onLine)
    return CRRP_OnBaseLine;
  // A vertical base line has no slope to turn: the far side stands at the cursor's x, whether
  // the line was drawn down or up.
  if (p1.x == p2.x) {
    m_rotRectPt4 = CPoint(c.x, p1.y);
    m_rotRectPt3 = CPoint(c.x, p2.y);
    return CRRP_Corners;
  }

  const CPoint& l = p1.x <= p2.x ? p1 : p2;
  const CPoint& r = p1.x <= p2.x ? p2 : p1;
  const double dx = static_cast<double>(r.x) - l.x;
  const double dy = static_cast<double>(r.y) - l.y;
  // Signed perpendicular distance of the cursor from the base line, with the sign telling the
  // side. For (0, 0) to (30, 40) and a cursor at (0, 55) it is 30 * 55 / 50 = 33.
  double d = -(dx * (static_cast<double>(l.y) - c.y) - dy * (static_cast<double>(l.x) - c.x)) / std::sqrt(dx * dx + dy * dy);
  double q = (static_cast<double>(p2.y) - p1.y) / (static_cast<double>(p2.x) - p1.x);
  if (p2.x < p1.x)
    q = -q;
  // Slope of the perpendicular. A horizontal base line has q = 0, so t is minus infinity and its
  // arctangent is -90 degrees, which moves the far side straight up or down.
  const double t = -1.0 / q;
  if (t >= 0.0)
    d = -d;
  const double theta = std::atan(t);
  // In the example above t is -0.75, so a is 26 and b is -19 after truncation. Turning a to -26
  // puts point 4 at (-26, 19) and point 3 at (4, 59). Drawing the same base line from (30, 40) to
  // (0, 0) reverses the signs of t and d and gives the same far side.
  int a = static_cast<int>(std::cos(theta) * d);
  const int b = static_cast<int>(std::sin(theta) * d);
  if (p2.x > p1.x)
    a = -a;
  // Both ends move by the same offset, so the far side stays parallel to the base line; point 4
  // belongs to point 1 and point 3 to point 2.
  m_rotRectPt4 = CPoint(p1.x + a, p1.y - b);
  m_rotRectPt3 = CPoint(p2.x + a, p2.y - b);
  return CRRP_Corners;
}
