/*
 * Runs the section window between two threads. SetView, on the caller's thread, stores a request
 * and signals the drawing thread, whose DrawFrame takes it, calculates and copies the section, and
 * renders into a back buffer. RenderView then invalidates the window, and OnPaint merely copies
 * the finished buffer. OnSize supplies both the buffer size and the width from which SetView
 * derives the section line.
 */
#include "rigvane/views/SectionWnd.h"

#include "pemrin/BitmapButton.h"
#include "rigvane/machine/Machine.h"
#include "zentha/DrawingHelpers.h"

#include <mutex>

IMPLEMENT_DYNAMIC(CSectionWnd, CWnd)

BEGIN_MESSAGE_MAP(CSectionWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
} // namespace

CSectionWnd::CSectionWnd() : CSectionWnd(ViewSteadyMilliseconds, VIEW_REQUEST_PERIOD) {}

CSectionWnd::CSectionWnd(ViewClock clock, std::uint64_t periodMs)
    : CSectionViewCore(40.0), m_thread([this] { DrawFrame(); }, std::move(clock), periodMs)
{
  // SetColors later replaces the section, centreLine, dotted and featureMulti pens; feature and
  // steer keep this red, and multiSteer follows the background.
  m_pens.section.CreatePen(PS_SOLID, 3, RGB(0, 0xDF, 0));
  m_pens.feature.CreatePen(PS_SOLID, 3, RGB(0xFF, 0, 0));
  m_pens.centreLine.CreatePen(PS_SOLID, 3, RGB(0xFF, 0, 0));
  m_pens.steer.CreatePen(PS_SOLID, 3, RGB(0xFF, 0, 0));
  m_pens.dotted.CreatePen(PS_DASH, 1, RGB(0, 0xDF, 0));
  m_pens.featureMulti.CreatePen(PS_SOLID, 2, RGB(0xFF, 0, 0));
  MakeComplementPens(0);
}

CSectionWnd::~CSectionWnd()
{
  // Drawing must end before members go, as a frame uses the pens, texts and buffers.
  StopDrawing();
}

void CSectionWnd::MakeComplementPens(COLORREF background)
{
  const COLORREF complement = _complementarycolor(background);
  // Rendering holds this lock while a pen is selected, so no pen is deleted in use. Each must be
  // deleted before CreatePen, which expects an empty object.
  Guard lock(m_viewLock);
  m_complement1.DeleteObject();
  m_complement1.CreatePen(PS_SOLID, 1, complement);
  m_pens.multiSteer.DeleteObject();
  m_pens.multiSteer.CreatePen(PS_SOLID, 3, complement);
}

void CSectionWnd::SetView(CMachine* machine, CGeoPoint& point, double unread, double heading, double scale,
                          std::uint64_t flags)
{
  geo_nee grid{};
  point.GetGrid(grid);
  // Requests overwrite each other, so several calls between two frames draw only the last. Before
  // the first OnSize the width is 0 and the section line has no length.
  StoreRequest(machine, grid, unread, heading, scale, flags, m_viewWidth);
  m_thread.Request();
}

void CSectionWnd::SetColors(COLORREF c1, COLORREF c2, COLORREF c3)
{
  Guard lock(m_viewLock);
  m_pens.section.DeleteObject();
  m_pens.section.CreatePen(PS_SOLID, 2, c1);
  m_pens.centreLine.DeleteObject();
  m_pens.centreLine.CreatePen(PS_SOLID, 2, c3);
  m_pens.featureMulti.DeleteObject();
  m_pens.featureMulti.CreatePen(PS_SOLID, 2, c2);
  // A geometric pen is needed here, since simple pens keep their dots only at a width of 1.
  LOGBRUSH brush{BS_SOLID, c1, 0};
  m_pens.dotted.DeleteObject();
  m_pens.dotted.CreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, 2, &brush);
}

void CSectionWnd::SetMapBkColor(COLORREF colour)
{
  // Asks for no new frame; the colour shows when the next one is drawn.
  m_background = colour;
  MakeComplementPens(colour);
}

int CSectionWnd::SetText(CString* text, int x, int y, HFONT font, COLORREF colour, UINT format)
{
  return m_texts.Append(view_text{PlaceViewText(x, y, format, true), text, font, colour, format});
}

void CSectionWnd::RemoveAllText()
{
  m_texts.Clear();
}

bool CSectionWnd::GetTextRecord(int index, sw_text& out)
{
  return m_texts.Get(index, out);
}

double CSectionWnd::PixelsToMeters(int pixels)
{
  // Uses the scale of the drawn picture rather than a newer request's: 80 pixels at scale 40 are 2
  // m.
  return pixels / ScaleInEffect();
}

void CSectionWnd::CopySectionData()
{
  CopySingleSection();
}

void CSectionWnd::CalcSectionData(geo_nee& left, geo_nee& right)
{
  CalcSingleSection(left, right);
}

void CSectionWnd::RenderSectionData(CDC* dc)
{
  if (dc)
    RenderSingleSection(*dc);
}

void CSectionWnd::DrawFrame()
{
  const int width = m_buffers.Width();
  const int height = m_buffers.Height();
  if (width <= 0 || height <= 0)
    return;
  geo_nee left{}, right{};
  TakeRequest(width, height, left, right);
  // Calculating before copying makes the frame show this update's section. Both calls are virtual,
  // so derived windows keep the same order.
  CalcSectionData(left, right);
  CopySectionData();
  RenderView();
}

void CSectionWnd::RenderView()
{
  // Read once, so the fill, the machine and the complement agree even if SetMapBkColor runs during
  // the frame.
  const COLORREF background = m_background;
  const COLORREF complement = _complementarycolor(background);
  const bool drawn = m_buffers.DrawAndSwap([&](CDC& dc, int width, int height) {
    const int saved = dc.SaveDC();
    dc.FillSolidRect(0, 0, width, height, background);
    if (m_font.GetSafeHandle())
      dc.SelectObject(&m_font);
    dc.SetTextColor(complement);
    dc.SetBkMode(TRANSPARENT);
    // The machine comes first, so the section and then the texts lie over it.
    if (CMachine* machine = DrawingCopy().machine)
      machine->DrawSectionToDC(&dc, background, ViewTransform());
    RenderSectionData(&dc);
    m_texts.Draw(dc, complement);
    dc.RestoreDC(saved);
  });
  // The plain handle is used because this runs on the drawing thread, and MFC's window objects are
  // tied to their own thread. It is null once OnDestroy has begun.
  if (drawn && m_window.load())
    ::InvalidateRect(m_window.load(), nullptr, FALSE);
}

int CSectionWnd::OnCreate(LPCREATESTRUCT createStruct)
{
  if (CWnd::OnCreate(createStruct) == -1)
    return -1;
  CWnd* parent = GetParent();
  m_parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
  m_font.CreatePointFont(240, L"Arial bold");
  m_window = GetSafeHwnd();
  return 0;
}

void CSectionWnd::OnDestroy()
{
  // The order matters: no more invalidating, then no more frames, and only then are the buffers
  // and texts released.
  m_window = nullptr;
  StopDrawing();
  m_buffers.Resize(nullptr, 0, 0);
  RemoveAllText();
  CWnd::OnDestroy();
}

void CSectionWnd::OnPaint()
{
  CPaintDC dc(this);
  m_buffers.Paint(dc);
}

void CSectionWnd::OnSize(UINT type, int cx, int cy)
{
  CWnd::OnSize(type, cx, cy);
  // Buffers change at once, but the section line keeps its old length until the next SetView.
  m_viewWidth = cx;
  CClientDC dc(this);
  m_buffers.Resize(&dc, cx, cy);
}

void CSectionWnd::PostMouse(UINT message, CPoint point)
{
  m_mousePoint = point;
  {
    // The drawing thread rewrites the view transform under the view lock.
    std::lock_guard<std::recursive_mutex> hold(ViewLock());
    m_mouseWorld = WindowToWorld(point);
  }
  // The message carries the addresses of two members and is handled later, so the parent reads the
  // values of the latest event, and this window must still exist then.
  if (m_parentWindow)
    ::PostMessage(m_parentWindow, message, reinterpret_cast<WPARAM>(&m_mousePoint),
                  reinterpret_cast<LPARAM>(&m_mouseWorld));
}

void CSectionWnd::OnLButtonDown(UINT flags, CPoint point)
{
  PostMouse(WM_SECTIONVIEW_LBUTTONDOWN, point);
  CWnd::OnLButtonDown(flags, point);
}

void CSectionWnd::OnMouseMove(UINT flags, CPoint point)
{
  if (flags & MK_LBUTTON)
    PostMouse(WM_SECTIONVIEW_MOUSEMOVE, point);
  CWnd::OnMouseMove(flags, point);
}

void CSectionWnd::OnRButtonDown(UINT flags, CPoint point)
{
  PostMouse(WM_SECTIONVIEW_RBUTTONDOWN, point);
  CWnd::OnRButtonDown(flags, point);
}
