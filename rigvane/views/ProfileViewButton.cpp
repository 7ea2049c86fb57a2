/*
 * Draws a machine's profile and the surface section under it onto a button's bitmap from a
 * separate drawing thread. SetView stores a request under the view lock and wakes the thread;
 * DrawFrame then takes that request as one consistent set, renders it into the bitmap and
 * invalidates the window. The section is calculated in a working copy and drawn from a second
 * copy, so a new request can be prepared while a frame is being rendered. Separate locks guard the
 * request, the pens, the texts and the child buttons.
 */
#include "rigvane/views/ProfileViewButton.h"

#include "rigvane/machine/Machine.h"
#include "rigvane/views/ProfileGeometry.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/DrawingHelpers.h"

#include <cmath>

namespace {

// Serves both as this button's background and as the see-through key in CompositeChildButtons,
// where child pixels of exactly this grey let the face below show.
constexpr COLORREF kButtonBackground = RGB(128, 128, 128);
constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);

} // namespace

CProfileViewButton::CProfileViewButton(CWnd* parent, UINT id, COLORREF face, ViewClock clock,
                                       std::uint64_t periodMs)
    : VU21BitmapButton(parent, id, L"    ", face, kButtonBackground, kDefaultColour, nullptr, RGB(255, 255, 255), 1,
                       false)
{
  m_pens.Create(2);
  m_thread = std::make_unique<CViewDrawingThread>([this] { DrawFrame(); }, std::move(clock), periodMs);
}

CProfileViewButton::~CProfileViewButton() { Destroy(); }

void CProfileViewButton::Destroy()
{
  // The thread goes first, since a frame still running would draw with the pens deleted below.
  m_thread->Stop();
  m_styleLock.Lock();
  m_pens.surface.DeleteObject();
  m_pens.second.DeleteObject();
  m_pens.dotted.DeleteObject();
  m_styleLock.Unlock();
}

// ---- Setters ----

void CProfileViewButton::SetSurfaceData(CGeoSurface* surface, CGeoSurfaceIterator* iterator)
{
  // The lock keeps the pair together for CalcSectionData, which may run on either thread. A
  // section already calculated is not redone; the new surface shows after a later calculation.
  m_viewLock.Lock();
  m_surface = surface;
  m_iterator = iterator;
  m_viewLock.Unlock();
}

void CProfileViewButton::SetAsBuiltData(CGeoZGrid*, CGeoZGridIterator*)
{
  m_viewLock.Lock();
  m_viewLock.Unlock();
}

void CProfileViewButton::SetColors(COLORREF colour, COLORREF colour2)
{
  m_styleLock.Lock();
  m_pens.SetColors(colour, colour2, colour2);
  m_styleLock.Unlock();
}

// Takes the first slot without a text and returns its index, or -1 when all are taken. The slot
// holds the pointer, which the drawing thread reads later, so the string must outlive its slot.
int CProfileViewButton::SetText(const CString* text, int x, int y, HFONT font, COLORREF colour, UINT format)
{
  const CRect r = ProfileButtonTextRect(x, y, format);
  int index = -1;
  m_textLock.Lock();
  for (int i = 0; i < kTextSlots && index < 0; ++i)
    if (!m_texts[i].text) {
      m_texts[i] = CProfileWnd::pw_text{r.left, r.top, r.right, r.bottom, text, font, colour, format};
      ++m_textCount;
      index = i;
    }
  m_textLock.Unlock();
  return index;
}

void CProfileViewButton::RemoveAllText()
{
  m_textLock.Lock();
  for (CProfileWnd::pw_text& t : m_texts)
    t = CProfileWnd::pw_text{};
  m_textCount = 0;
  m_textLock.Unlock();
}

// ---- Conversions and clipping ----

geo_nee CProfileViewButton::WindowToWorld(POINT window) { return ProfileWindowToWorld(m_viewTrans, window); }

POINT CProfileViewButton::WorldToWindow(const geo_nee& world) { return ProfileWorldToWindow(m_viewTrans, world); }

// Truncates: at 12.5 pixels per metre, 1.5 m is 18.75 and gives 18, which PixelsToMeters turns
// back into 1.44 m.
int CProfileViewButton::MetersToPixels(double metres) const { return static_cast<int>(m_scale * metres); }

double CProfileViewButton::PixelsToMeters(int pixels) const { return pixels / m_scale; }

int CProfileViewButton::ClipLine(int& x0, int& y0, int& x1, int& y1) const
{
  return ProfileClipLine(x0, y0, x1, y1, m_frameWidth, m_frameHeight);
}

int CProfileViewButton::OutCode(int x, int y) const { return ProfileOutCode(x, y, m_frameWidth, m_frameHeight); }

void CProfileViewButton::DrawWorldLine(CDC& dc, const geo_nee& a, const geo_nee& b)
{
  ProfileDrawWorldLine(dc, m_viewTrans, a, b, m_frameWidth, m_frameHeight);
}

// ---- Sections ----

void CProfileViewButton::CopySectionData() { m_drawnSection = m_workingSection; }

// Runs under the view lock; unlike the window's, the section is not consolidated.
void CProfileViewButton::CalcSectionData(geo_nee& start, geo_nee& end)
{
  // Set even without a surface, so the previous request's section does not linger.
  m_workingSection.Set(start, end, L"");
  if (!m_surface || !m_iterator || !m_surface->Child() || m_surface->Type() == geosurf_None)
    return;
  m_iterator->Section(m_workingSection, GEO_UNSET);
}

void CProfileViewButton::RenderSectionData(CDC& dc)
{
  CPen* old = dc.SelectObject(&m_pens.surface);
  ProfileDrawSection(dc, m_viewTrans, m_drawnSection, m_position.elev);
  dc.SelectObject(old);
}

// ---- Requests and drawing ----

void CProfileViewButton::SetView(CMachine* machine, CGeoPoint& position, double scale, std::uint64_t flags)
{
  // Half the view divided by a scale of 0 (or an absurd one) would make an endless section line.
  if (!(scale > 0.0) || !std::isfinite(scale))
    return;
  const geo_nee grid = position.Grid();
  const double bearing = machine ? machine->DrawingBearing() : 0.0;
  geo_nee start, end;
  const CRect control = Rect();
  // The width is halved as an integer: 301 pixels at scale 10 give 150 / 10 = 15 m each way. The
  // bearing is the unreversed one, as reversing the view mirrors the same plane.
  ProfileSectionLine(grid, bearing, (control.Width() / 2) / scale, start, end);
  m_viewLock.Lock();
  m_scale = scale;
  m_pendingFlags = static_cast<std::uint32_t>(flags);
  m_flagsHigh = static_cast<std::uint32_t>(flags >> 32);
  m_pendingMachine = machine;
  m_pendingWidth = control.Width();
  m_pendingHeight = control.Height();
  m_pendingPosition = grid;
  m_pendingStart = start;
  m_pendingEnd = end;
  // An accepted request has its section computed here, on the owner's thread, before the woken
  // thread can take the view lock; a held-back one leaves it to the frame that draws it.
  m_sectionStale = !m_thread->Request();
  if (!m_sectionStale)
    CalcSectionData(start, end);
  m_viewLock.Unlock();
}

void CProfileViewButton::TakeRequest()
{
  // Everything the frame needs is copied under one lock, so a SetView in between cannot mix two
  // requests. Rendering happens after the release and does not hold up SetView.
  m_viewLock.Lock();
  m_position = m_pendingPosition;
  m_flags = m_pendingFlags;
  m_machine = m_pendingMachine;
  if (m_sectionStale) {
    CalcSectionData(m_pendingStart, m_pendingEnd);
    m_sectionStale = false;
  }
  CopySectionData();
  const double drawingBearing = m_machine ? m_machine->DrawingBearing() : 0.0;
  m_frameWidth = m_pendingWidth;
  m_frameHeight = m_pendingHeight;
  // Only here does the reversed flag count. For a 200 pixel view at scale 5, a point 10 m ahead
  // lies at x = 150, or at x = 50 when reversed.
  ProfileSetViewTransform(m_viewTrans, m_position, ProfileViewBearing(drawingBearing, m_flags), m_scale,
                          m_frameWidth, m_frameHeight);
  m_viewLock.Unlock();
}

void CProfileViewButton::DrawFrame()
{
  TakeRequest();
  // Held for the whole rendering, so whoever else takes this lock never meets a half-drawn face.
  LockBitmap();
  if (Bitmap()->m_hObject) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(Bitmap());
    RenderView(dc);
    // GDI allows a bitmap in only one memory DC at a time, so it must be released before others
    // select it.
    dc.SelectObject(old);
  }
  UnlockBitmap();
  if (HWND window = m_hWnd)
    ::InvalidateRect(window, nullptr, FALSE);
}

void CProfileViewButton::RenderView(CDC& dc)
{
  const int fw = Rect().Width() - 2, fh = Rect().Height() - 2;
  const COLORREF face = FaceColor(), background = BackgroundColor();
  CPen outline(PS_SOLID, 1, _complementarycolor(face));
  CPen* oldPen = dc.SelectObject(&outline);
  CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  _gradientfill(dc.GetSafeHdc(), 0, 0, fw, fh, Radius(), background, face, 2.0f, 1);
  dc.RoundRect(0, 0, fw - 2, fh - 2, Radius(), Radius());
  // Keeps SetColors and Destroy from changing the pens while the section is drawn with them. The
  // section comes after the machine and so lies over it.
  m_styleLock.Lock();
  if (m_machine)
    m_machine->DrawProfileToDC(&dc, background, m_viewTrans);
  RenderSectionData(dc);
  m_styleLock.Unlock();
  DrawTexts(dc);
  CompositeChildButtons(dc);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void CProfileViewButton::DrawTexts(CDC& dc)
{
  // One colour for all labels, taken from the face rather than from the slots.
  const COLORREF colour = _complementarycolor(FaceColor());
  m_textLock.Lock();
  for (const CProfileWnd::pw_text& t : m_texts) {
    if (!t.text)
      continue;
    ProfileDrawLabel(dc, CRect(t.left, t.top, t.right, t.bottom), *t.text, t.font, t.format, colour);
  }
  m_textLock.Unlock();
}

// The drawing thread walks the same list in CompositeChildButtons, so changes to it need the child
// lock.
void CProfileViewButton::AddButton(VU21BitmapButton* button)
{
  m_childLock.Lock();
  VU21BitmapButton::AddButton(button);
  m_childLock.Unlock();
}

void CProfileViewButton::RemoveAllButtons()
{
  m_childLock.Lock();
  VU21BitmapButton::RemoveAllButtons();
  m_childLock.Unlock();
}

// The visible child buttons' faces over this face (their grey RGB(128,128,128) see-through),
// and that part of the composed face onto each child's window.
void CProfileViewButton::CompositeChildButtons(CDC& dc)
{
  m_childLock.Lock();
  const auto& buttons = Buttons();
  for (INT_PTR i = 0; i < buttons.GetSize(); ++i) {
    VU21BitmapButton* child = buttons[i];
    if (!child || !::IsWindow(child->GetSafeHwnd()) || !child->IsWindowVisible())
      continue;
    // Lock order is this button's bitmap (in DrawFrame), the child list, then the child's bitmap.
    // Code taking them in another order could deadlock.
    child->LockBitmap();
    CRect r;
    child->GetWindowRect(&r);
    ScreenToClient(&r);
    if (child->Bitmap()->m_hObject) {
      CDC childDC;
      childDC.CreateCompatibleDC(nullptr);
      CBitmap* old = childDC.SelectObject(child->Bitmap());
      BITMAP bm{};
      child->Bitmap()->GetBitmap(&bm);
      _transparentblt(dc.GetSafeHdc(), r.left, r.top, r.Width(), r.Height(), childDC.GetSafeHdc(), 0, 0, bm.bmWidth,
                      bm.bmHeight, kButtonBackground);
      childDC.SelectObject(old);
      CClientDC window(child);
      // Copies the composed area back, so the child's own window shows this face through its grey
      // parts.
      window.BitBlt(0, 0, r.Width(), r.Height(), &dc, r.left, r.top, SRCCOPY);
    }
    child->UnlockBitmap();
    // Cancels the child's pending paint, which would otherwise cover the composed image with its
    // plain face.
    child->ValidateRect(nullptr);
  }
  m_childLock.Unlock();
}
