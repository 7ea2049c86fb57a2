/*
 * Runs a live side view across two threads. SetView, on the owner's thread, stores pending values
 * and asks for a frame; the drawing thread copies them to the current values under the view lock,
 * computes a section and renders into a back buffer that painting copies out. Style, labels and
 * buttons each have a lock of their own, and their setters act directly instead of going through
 * the pending values. A frame takes the text lock while it holds the style lock, so code that
 * needs both must take them in that order.
 */
#include "rigvane/views/ProfileWnd.h"

#include "dovrel/implement/Implement.h"
#include "pemrin/BitmapButton.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/views/ProfileGeometry.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>
#include <vector>

namespace {

// The machines whose primary point of interest the window marks with a cross: the generic
// elevation machine and the range pole.
constexpr UINT kGenericElevationStringId = 13463;
constexpr UINT kRangePoleStringId = 13835;
// The label font: the face of string 13110 at 24 points.
constexpr const wchar_t* kLabelFace = L"Arial bold";

// A plain GDI pen is dotted only at a width of 1, so 2-pixel dots need a geometric pen built from
// a brush. The old handle goes first because MFC's Create calls expect an object that holds none.
void MakeDottedPen(CPen& pen, COLORREF colour)
{
  LOGBRUSH brush{BS_SOLID, colour, 0};
  pen.DeleteObject();
  pen.CreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_DOT, 2, &brush);
}

} // namespace

// Meant for fresh pens: nothing is deleted first, so a later change of colour goes through
// SetColors.
void ProfilePens::Create(int surfaceWidth)
{
  surface.CreatePen(PS_SOLID, surfaceWidth, RGB(0, 223, 0));
  second.CreatePen(PS_SOLID, surfaceWidth, RGB(255, 0, 0));
  dotted.CreatePen(PS_DASH, 1, RGB(0, 223, 0));
}

// The pens must not be selected in a DC here, since GDI does not delete a selected pen. The solid
// pens come out 2 pixels wide, whatever width Create was given.
void ProfilePens::SetColors(COLORREF colour, COLORREF colour2, COLORREF dottedColour)
{
  surface.DeleteObject();
  surface.CreatePen(PS_SOLID, 2, colour);
  second.DeleteObject();
  second.CreatePen(PS_SOLID, 2, colour2);
  MakeDottedPen(dotted, dottedColour);
}

BEGIN_MESSAGE_MAP(CProfileWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CProfileWnd::CProfileWnd(ViewClock clock, std::uint64_t periodMs)
{
  m_crossPen.CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
  m_pens.Create(3);
  // Created after the pens its frames draw with. As the last member declared it is also destroyed
  // first, while the buffers and locks that DrawFrame uses still exist.
  m_thread = std::make_unique<CViewDrawingThread>([this] { DrawFrame(); }, std::move(clock), periodMs);
}

CProfileWnd::~CProfileWnd() { StopDrawing(); }

void CProfileWnd::StopDrawing() { m_thread->Stop(); }

// ---- Setters ----

void CProfileWnd::SetSurfaceData(CGeoSurface* surface, CGeoSurfaceIterator* iterator)
{
  // Both pointers change under one lock, so a section cannot pair the new surface with the old
  // iterator.
  m_viewLock.Lock();
  m_surface = surface;
  m_iterator = iterator;
  m_viewLock.Unlock();
}

void CProfileWnd::SetAsBuiltData(CGeoZGrid*, CGeoZGridIterator*)
{
  m_viewLock.Lock();
  m_viewLock.Unlock();
}

void CProfileWnd::SetColors(COLORREF colour, COLORREF colour2)
{
  // A frame holds this lock while it renders, so the call can block the owner for that long. The
  // dotted pen follows the first colour.
  m_styleLock.Lock();
  m_pens.SetColors(colour, colour2, colour);
  m_styleLock.Unlock();
}

void CProfileWnd::SetMapBkColor(COLORREF colour)
{
  m_styleLock.Lock();
  m_mapBkColor = colour;
  m_crossPen.DeleteObject();
  // The cross is drawn in the background's complement, so its pen is rebuilt with each change of
  // background.
  m_crossPen.CreatePen(PS_SOLID, 3, _complementarycolor(colour));
  m_styleLock.Unlock();
}

COLORREF CProfileWnd::GetMapBkColor() const
{
  // Locking is not a const operation, hence the cast. Like the setters, this read waits for a
  // frame that is being rendered.
  auto& lock = const_cast<CCriticalSection&>(m_styleLock);
  lock.Lock();
  const COLORREF colour = m_mapBkColor;
  lock.Unlock();
  return colour;
}

int CProfileWnd::SetText(const CString* text, int x, int y, HFONT font, COLORREF colour, UINT format)
{
  const CRect r = ProfileWindowTextRect(x, y, format);
  m_textLock.Lock();
  const int index = static_cast<int>(m_texts.Add(pw_text{r.left, r.top, r.right, r.bottom, text, font, colour, format}));
  m_textLock.Unlock();
  return index;
}

void CProfileWnd::RemoveAllText()
{
  // DrawTexts holds this lock across its whole loop, so once this returns no frame is still
  // reading the strings and their owner may free them.
  m_textLock.Lock();
  m_texts.RemoveAll();
  m_textLock.Unlock();
}

void CProfileWnd::AddButton(VU21BitmapButton* button)
{
  m_buttonLock.Lock();
  m_buttons.Add(button);
  m_buttonLock.Unlock();
  // Changes the z-order only; the flags make the zero position and size ignored. The button lock
  // is already released, as SetWindowPos sends messages to the button before it returns. A null
  // button is listed but not raised.
  if (button && ::IsWindow(button->GetSafeHwnd()))
    button->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CProfileWnd::RemoveAllButtons()
{
  m_buttonLock.Lock();
  m_buttons.RemoveAll();
  m_buttonLock.Unlock();
}

// ---- Conversions and clipping ----

geo_nee CProfileWnd::WindowToWorld(POINT window) { return ProfileWindowToWorld(m_viewTrans, window); }

// Uses the transform of the last request taken and takes no lock itself. TakeRequest rewrites that
// transform on the drawing thread, so a caller on another thread has to hold the view lock, as
// StoreMouse does for the reverse conversion.
POINT CProfileWnd::WorldToWindow(const geo_nee& world) { return ProfileWorldToWindow(m_viewTrans, world); }

// The cast cuts towards zero: at a scale of 25, 0.99 m is 24.75 and gives 24, and -0.99 m gives
// -24.
int CProfileWnd::MetersToPixels(double metres) const { return static_cast<int>(m_scale * metres); }

double CProfileWnd::PixelsToMeters(int pixels) const { return pixels / m_scale; }

int CProfileWnd::ClipLine(int& x0, int& y0, int& x1, int& y1) const
{
  // Clips to the size of the frame being drawn, not to the client rectangle, which OnSize may
  // already have changed.
  return ProfileClipLine(x0, y0, x1, y1, m_frameWidth, m_frameHeight);
}

int CProfileWnd::OutCode(int x, int y) const { return ProfileOutCode(x, y, m_frameWidth, m_frameHeight); }

void CProfileWnd::DrawWorldLine(CDC& dc, const geo_nee& a, const geo_nee& b)
{
  ProfileDrawWorldLine(dc, m_viewTrans, a, b, m_frameWidth, m_frameHeight);
}

void CProfileWnd::DrawAntennaMast(CDC& dc, double height)
{
  CImplement* implement = m_machine ? m_machine->Implement() : nullptr;
  // The mast's top lies at height + 0.03 less the sensor offset: a height of 2.0 with an offset of
  // 0.5 puts it at 1.53, while its foot stays at -0.03. Without an implement the offset is 0.
  const double h = height + 0.03;
  const double o = implement ? implement->SensorOffsetAbove() : 0.0;
  const double corners[3][4][2] = {
      {{-0.03, h - o}, {0.03, h - o}, {0.03, -0.03}, {-0.03, -0.03}},
      {{-0.15, -0.03}, {0.15, -0.03}, {0.15, 0.0}, {-0.15, 0.0}},
      {{-0.06, -0.03}, {0.06, -0.03}, {0.06, 0.3}, {-0.06, 0.3}},
  };
  // Each polygon is cut at a box far about the view in doubles before its corners become pixels:
  // a corner past the int range cut to an int on its own would wrap round.
  constexpr double kFar = qelv_util::kFarWindowPixels;
  for (const auto& polygon : corners) {
    std::vector<qelv_util::WindowPoint> points;
    for (int i = 0; i < 4; ++i) {
      geo_nee p{polygon[i][0], 0.0, polygon[i][1]};
      // The corners are in the implement's own frame; the frame that TakeRequest last stored
      // carries them into the world before the view transform is applied.
      m_implementFrame.Transform(p);
      points.push_back(ProfileWorldToWindowPoint(m_viewTrans, p));
    }
    const std::vector<POINT> cut = qelv_util::ClipWindowPolygon(points, -kFar, -kFar, kFar, kFar);
    if (!cut.empty())
      dc.Polygon(cut.data(), static_cast<int>(cut.size()));
  }
}

// ---- Sections ----

void CProfileWnd::CopySectionData() { m_drawnSection = m_workingSection; }

// Fills the working section only, as RenderSectionData still needs the drawn one in this cycle.
// The end points are set before the surface is checked, so without a usable surface the section
// has its new line but is not cut.
void CProfileWnd::CalcSectionData(geo_nee& start, geo_nee& end)
{
  m_workingSection.Set(start, end, L"");
  // The surface is used under the view lock: SetSurfaceData may not hand the old one back to its
  // owner while this thread still sections it.
  CSingleLock hold(&m_viewLock, TRUE);
  if (!m_surface || !m_iterator || !m_surface->Child() || m_surface->Type() == geosurf_None)
    return;
  m_iterator->Section(m_workingSection, GEO_UNSET);
  m_workingSection.Consolidate(0.001);
}

void CProfileWnd::RenderSectionData(CDC& dc)
{
  CPen* old = dc.SelectObject(&m_pens.surface);
  ProfileDrawSection(dc, m_viewTrans, m_drawnSection, m_position.elev);
  // The pen has to leave the DC before the frame gives up the style lock, or SetColors would be
  // deleting a selected pen.
  dc.SelectObject(old);
}

// ---- Requests and drawing ----

void CProfileWnd::TakeRequest(geo_nee& start, geo_nee& end)
{
  // One lock span covers the whole copy, so a frame cannot mix the position of one SetView with
  // the scale or machine of another.
  m_viewLock.Lock();
  m_position = m_pendingPosition;
  CopySectionData();
  m_scale = m_pendingScale;
  m_value = m_pendingValue;
  m_bearing = m_pendingBearing;
  m_flags = m_pendingFlags;
  m_flagsHigh = m_pendingFlagsHigh;
  m_machine = m_pendingMachine;
  double drawingBearing = 0.0;
  // SetView stored only the pointer, so the machine must stay alive while it is the pending or the
  // current one. Its frames are read here, and RenderView uses it again after this lock is
  // released.
  if (m_machine) {
    if (CImplement* implement = m_machine->Implement())
      m_implementFrame = implement->Trans();
    m_bodyFrame = m_machine->Body();
    drawingBearing = m_machine->DrawingBearing();
  }
  // Needs the new position, flags and scale from above and the frame size, which DrawCycle sets
  // before it calls this.
  ProfileSetViewTransform(m_viewTrans, m_position, ProfileViewBearing(drawingBearing, m_flags), m_scale,
                          m_frameWidth, m_frameHeight);
  start = m_pendingStart;
  end = m_pendingEnd;
  m_viewLock.Unlock();
}

void CProfileWnd::DrawFrame()
{
  m_buffers.DrawAndSwap([this](CDC& dc, int width, int height) { DrawCycle(dc, width, height); });
  // A null handle must not reach InvalidateRect, which would then invalidate every window. FALSE
  // asks for no background erase, since the buffer is copied over the area.
  if (HWND window = m_hWnd)
    ::InvalidateRect(window, nullptr, FALSE);
}

void CProfileWnd::DrawCycle(CDC& dc, int width, int height)
{
  m_viewLock.Lock();
  m_frameWidth = width;
  m_frameHeight = height;
  m_viewLock.Unlock();
  geo_nee start, end;
  TakeRequest(start, end);
  // Shown in the next cycle: the drawn section is the one the previous cycle computed.
  CalcSectionData(start, end);
  RenderView(dc);
}

void CProfileWnd::RenderView(CDC& dc)
{
  // The layers go on from back to front: fill, machine, profile, compass, cross, labels. The style
  // lock spans them all, so pens and background cannot change within a frame.
  m_styleLock.Lock();
  const COLORREF background = m_mapBkColor;
  const COLORREF ink = _complementarycolor(background);
  dc.FillSolidRect(0, 0, m_frameWidth, m_frameHeight, background);
  if (m_machine)
    m_machine->DrawProfileToDC(&dc, background, m_viewTrans);
  const COLORREF oldText = dc.SetTextColor(RGB(255, 255, 255));
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  // The label font is the back buffer's font: texts without a font of their own take it.
  CFont* oldFont = m_labelFont.m_hObject ? dc.SelectObject(&m_labelFont) : nullptr;
  RenderSectionData(dc);
  if (m_flags & kProfileCompass)
    ProfileDrawCompass(dc, ProfileCompassLeft(m_frameWidth, m_flags), m_machine ? m_machine->Bearing() : 0.0,
                       ink);
  DrawCross(dc);
  DrawTexts(dc, ink);
  if (oldFont)
    dc.SelectObject(oldFont);
  dc.SetTextColor(oldText);
  dc.SetBkMode(oldMode);
  m_styleLock.Unlock();
}

void CProfileWnd::DrawCross(CDC& dc)
{
  if (!m_machine)
    return;
  const UINT id = m_machine->StringID();
  if (id != kGenericElevationStringId && id != kRangePoleStringId)
    return;
  CGeoPoint poi;
  if (!m_machine->PrimaryPointOfInterest(poi, true))
    return;
  // A point far off the view, or one without a number, has no cross in it: its window pixels
  // past the int range would wrap round and draw the cross's arms across the whole view.
  geo_nee w = poi.Grid();
  m_viewTrans.Transform(w);
  if (qelv_util::FarOffWindow(w.elev, w.north))
    return;
  const POINT p = WorldToWindow(poi.Grid());
  CPen* old = dc.SelectObject(&m_crossPen);
  // LineTo leaves out its end pixel, so this arm covers p.x - 20 to p.x + 19.
  dc.MoveTo(p.x - 20, p.y);
  dc.LineTo(p.x + 20, p.y);
  dc.MoveTo(p.x, p.y - 20);
  dc.LineTo(p.x, p.y + 20);
  dc.SelectObject(old);
}

void CProfileWnd::DrawTexts(CDC& dc, COLORREF colour)
{
  m_textLock.Lock();
  for (INT_PTR i = 0; i < m_texts.GetSize(); ++i) {
    const pw_text& t = m_texts[i];
    // An entry without text is skipped but stays in the array, so the indices SetText handed out
    // still hold.
    if (!t.text)
      continue;
    ProfileDrawLabel(dc, CRect(t.left, t.top, t.right, t.bottom), *t.text, t.font, t.format, colour);
  }
  m_textLock.Unlock();
}

// ---- Messages ----

int CProfileWnd::OnCreate(LPCREATESTRUCT create)
{
  if (CWnd::OnCreate(create) == -1)
    return -1;
  if (CWnd* parent = GetParent())
    m_parentWnd = parent->GetSafeHwnd();
  m_labelFont.CreatePointFont(240, kLabelFace);
  return 0;
}

void CProfileWnd::OnSize(UINT type, int cx, int cy)
{
  CWnd::OnSize(type, cx, cy);
  // SetView takes the section's length from this rectangle. It is empty until the first size
  // message, and a section requested before that has no length.
  m_clientRect = CRect(0, 0, cx, cy);
  CClientDC dc(this);
  m_buffers.Resize(&dc, cx, cy);
}

void CProfileWnd::OnPaint()
{
  CPaintDC dc(this);
  m_buffers.Paint(dc);
}

void CProfileWnd::OnDestroy()
{
  // The thread has to end while the window still exists, since each frame finishes by invalidating
  // it.
  StopDrawing();
  RemoveAllButtons();
  CWnd::OnDestroy();
}

void CProfileWnd::StoreMouse(CPoint point)
{
  m_mousePoint = POINT{point.x, point.y};
  // WindowToWorld reads the transform that the drawing thread rewrites under this lock. The world
  // point therefore belongs to the last request taken, not to one still pending.
  m_viewLock.Lock();
  m_mouseWorld = WindowToWorld(m_mousePoint);
  m_viewLock.Unlock();
}

void CProfileWnd::OnLButtonDown(UINT, CPoint point)
{
  StoreMouse(point);
  ::PostMessageW(m_parentWnd, WM_PROFILE_LBUTTONDOWN, reinterpret_cast<WPARAM>(&m_mousePoint),
                 reinterpret_cast<LPARAM>(&m_mouseWorld));
}

void CProfileWnd::OnMouseMove(UINT flags, CPoint point)
{
  if (!(flags & MK_LBUTTON))
    return;
  StoreMouse(point);
  ::PostMessageW(m_parentWnd, WM_PROFILE_MOUSEMOVE, reinterpret_cast<WPARAM>(&m_mousePoint),
                 reinterpret_cast<LPARAM>(&m_mouseWorld));
}

void CProfileWnd::OnRButtonDown(UINT, CPoint point)
{
  StoreMouse(point);
  ::PostMessageW(m_parentWnd, WM_PROFILE_RBUTTONDOWN, reinterpret_cast<WPARAM>(&m_mousePoint),
                 reinterpret_cast<LPARAM>(&m_mouseWorld));
}

// ---- View requests ----

void CProfileWnd::SetView(CMachine* machine, CGeoPoint& position, double value, double bearing, double scale,
                          std::uint64_t flags)
{
  // Half the view divided by a scale of 0 (or an absurd one) would make an endless section line.
  if (!(scale > 0.0) || !std::isfinite(scale))
    return;
  const geo_nee grid = position.Grid();
  geo_nee start, end;
  // The width is halved as an integer before the division: a client width of 641 at a scale of 20
  // gives 320 / 20 = 16 m to each side.
  const double half = (m_clientRect.Width() / 2) / scale;
  ProfileSectionLine(grid, bearing, half, start, end);
  m_viewLock.Lock();
  m_pendingPosition = grid;
  m_pendingScale = scale;
  m_pendingValue = value;
  m_pendingBearing = bearing;
  m_pendingFlags = static_cast<std::uint32_t>(flags);
  m_pendingFlagsHigh = static_cast<std::uint32_t>(flags >> 32);
  m_pendingMachine = machine;
  m_pendingStart = start;
  m_pendingEnd = end;
  m_viewLock.Unlock();
  // Asked for only when the pending values are complete and the lock is free, so the drawing
  // thread finds a whole request.
  m_thread->Request();
}
