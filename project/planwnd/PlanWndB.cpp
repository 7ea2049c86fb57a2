/*
 * Holds the state of a plan view window, draws frames into a memory bitmap and copies that bitmap
 * to the screen. SetView stores a pending view; Refresh then wakes the render thread or draws at
 * once, and either way TakeOverView copies the pending view before RenderFrame starts.
 * m_RenderLock is held for a whole frame, and the data setters, painting and resizing take it too,
 * so that data and bitmap do not change under a frame. m_ViewLock covers the pending view and
 * m_ButtonLock the button list. OnCreate builds the sprites and starts the thread, OnSize makes
 * the bitmap, and OnDestroy stops the thread before it frees what the thread draws with.
 */
#include "project/planwnd/PlanWndB.h"

#include "pemrin/BitmapButton.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPointArray.h"
#include "tessam/GeoQuadTree.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceImpl.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadGeometryCache.h"

#include "platform/com/Com.h"
#include "platform/gui/Bitmap.h"
#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/WinThread.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/Geodesy.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The nine colour bands, lowest (dark blue) to highest (dark red).
constexpr COLORREF kBandColors[9] = {0x0000AF, 0x0000FF, 0x008FFF, 0x00FFFF, 0x00FF00,
                                     0xFFFF00, 0xFF8F00, 0xFF0000, 0xAF0000};
// The same bands as the shader's generic table (R, G, B), centre index 4 (the band around 0).
constexpr unsigned char kCutFillTable[9][3] = {{0, 0, 175},   {0, 0, 255}, {0, 143, 255},
                                               {0, 255, 255}, {0, 255, 0}, {255, 255, 0},
                                               {255, 143, 0}, {255, 0, 0}, {175, 0, 0}};
// Starting length of the two span arrays. CreateBackBuffer enlarges them for a taller bitmap and
// never shrinks them.
constexpr int kMinSpanRows = 1600;
constexpr COLORREF kSpriteKey = 0x00C0C0;

// Gives every contour the same colour, whatever its elevation. The untyped argument must be a
// CPlanWndB or null, which is why SetContourInterval passes this whenever it falls back to this
// function.
COLORREF DefaultContourColor(void* window, double)
{
  return window ? static_cast<CPlanWndB*>(window)->TINContourColor() : 0x00FFFF;
}

// Rounds down, and gives 0 for zero or negative input, so the square root never sees a negative
// number: 3936 gives 62.
int IntSqrt(int v)
{
  return v > 0 ? static_cast<int>(std::sqrt(static_cast<double>(v))) : 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CPlanWndB, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPlanWndB::CPlanWndB()
    : m_ContourColorFn(DefaultContourColor), m_ReferenceLine(std::make_unique<CGeoPointArray>()),
      m_CutFillIterator(std::make_unique<CGeoCutFillTINIterator>()),
      m_RoadSectionsCache(std::make_unique<CGeoRoadSectionsCache>()),
      m_StationSelection(std::make_unique<CGeoQuadTreeSelection>()), m_RenderTimer(CString(), false),
      m_FrameTimer(1.0f, false)
{
  m_pRoad = std::make_unique<CGeoRoad>();
  // Both events reset themselves and start unsignalled. Several Refresh calls made while a frame
  // is being drawn therefore merge into one further frame, and a request made before the thread
  // exists stays set until the thread first waits.
  m_hRenderEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hStopEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ::InitializeCriticalSection(&m_RenderLock);
  // Pens and brushes are added in band order, so index i means the same band in both arrays. The
  // arrays hold plain pointers, which the destructor deletes.
  for (COLORREF c : kBandColors) {
    auto* pen = new CPen;
    pen->CreatePen(PS_SOLID, 1, c);
    m_Pens.Add(pen);
    auto* brush = new CBrush;
    brush->CreateSolidBrush(c);
    m_Brushes.Add(brush);
  }
  m_SpanRows = kMinSpanRows;
  m_SpanLeft = new float[m_SpanRows];
  m_SpanRight = new float[m_SpanRows];
}

CPlanWndB::~CPlanWndB()
{
  // The window has to go first: OnDestroy waits for the render thread, which still uses the
  // events, the lock and the buffers released below.
  if (m_hWnd)
    DestroyWindow();
  ::CloseHandle(m_hRenderEvent);
  ::CloseHandle(m_hStopEvent);
  // Does nothing more if OnDestroy has already run, but frees a bitmap that was made through
  // CreateBackBuffer without a window.
  DestroyBackBuffer();
  for (int i = 0; i < m_Pens.GetSize(); ++i)
    delete m_Pens[i];
  for (int i = 0; i < m_Brushes.GetSize(); ++i)
    delete m_Brushes[i];
  DestroyRoadCache();
  m_PlaneCache.clear();
  m_PlaneCache2.clear();
  ::DeleteCriticalSection(&m_RenderLock);
  delete[] m_SpanLeft;
  delete[] m_SpanRight;
  delete m_pTINSelection;
  delete m_pCutFillSelection;
}

COLORREF CPlanWndB::TINContourColor() const
{
  return m_TINColors[2];
}

// Turns a COLORREF, which has red in its low byte, into a pixel with red in the high bits,
// matching the masks set in CreateBackBuffer. Pure red 0x0000FF becomes 0xF800 at 16 bits and
// 0xFF0000 otherwise.
unsigned CPlanWndB::DevicePixel(COLORREF c, int bitsPerPixel)
{
  const unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  if (bitsPerPixel == 16)
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
  return r << 16 | g << 8 | b;
}

// --- Context, view and rendering -----------------------------------------------------------

void CPlanWndB::SetContext(CQuantityUnits* units, CWnd* notify, int renderOnThread)
{
  // The notify window's handle is copied here, so that window must already be created when this is
  // called. renderOnThread selects the branch Refresh takes.
  m_pUnits = units;
  m_hNotifyWnd = notify ? notify->m_hWnd : nullptr;
  m_RenderOnThread = renderOnThread;
}

// Changes just the pending copy of the view; a frame in progress keeps the view it started with.
void CPlanWndB::SetView(double east, double north, double rotation, double pixelsPerMetre,
                        std::uint64_t layers)
{
  m_ViewLock.Lock();
  m_PendingCenterNEZ = geo_nee{north, east, GEO_UNSET};
  // A scale of 2560 or more, or one that is not a number, leaves the previous pending scale in
  // place while the centre, rotation and layers are still taken.
  if (pixelsPerMetre < 2560)
    m_PendingScale = pixelsPerMetre;
  m_PendingRotation = rotation;
  m_PendingCos = std::cos(rotation);
  m_PendingSin = std::sin(rotation);
  m_PendingLayers = layers;
  SetNewMachineTransform();
  // Released before Refresh, which may take the render lock. The render thread takes the render
  // lock first and the view lock inside it, so holding this one any longer would reverse that
  // order and could deadlock.
  m_ViewLock.Unlock();
  Refresh();
}

// Called with the render lock held, just before a frame. The sine and cosine are copied together
// with the rotation they came from, so a frame cannot mix two views.
void CPlanWndB::TakeOverView()
{
  m_Scale = m_PendingScale;
  m_CenterNEZ = m_PendingCenterNEZ;
  m_Rotation = m_PendingRotation;
  m_CosRotation = m_PendingCos;
  m_SinRotation = m_PendingSin;
  m_Layers = m_PendingLayers;
  if (IsMachineWnd()) {
    m_MachineTrans = m_NewMachineTrans;
    // Builds a second machine transform that keeps the origin, the shifts and the bearing but sets
    // the other two rotations to zero.
    m_MachineHeadingTrans.Set(m_MachineTrans.Origin(), 0, 0, geo_normalised_bearing(m_MachineTrans.RotZ()),
                              m_MachineTrans.ShiftX(), m_MachineTrans.ShiftY(), m_MachineTrans.ShiftZ(), 1, 0,
                              0);
  }
}

// In threaded mode this returns at once, before the new picture exists; otherwise the frame is
// finished on the calling thread before it returns.
void CPlanWndB::Refresh()
{
  if (m_RenderOnThread) {
    ::SetEvent(m_hRenderEvent);
    return;
  }
  ::EnterCriticalSection(&m_RenderLock);
  TakeOverView();
  RenderFrame();
  ::LeaveCriticalSection(&m_RenderLock);
  if (m_hWnd)
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPlanWndB::RenderFrame()
{
  m_RenderTimer.Reset();
  RenderSite();
  // The time is atomic so that it can be read without the render lock. Relaxed order is enough
  // because no other data is published through it.
  m_RenderTimeMs.store(m_RenderTimer.GetElapsedMs(), std::memory_order_relaxed);
}

void CPlanWndB::SetMaxFPS(float fps)
{
  // The timer period is the inverse of the rate, so 25 gives 0.04. Zero, a negative rate or one
  // that is not a number turns the limit off.
  if (fps > 0) {
    m_FrameTimer.Reset(1.0f / fps, true);
    m_LimitFrameRate = true;
  } else {
    m_FrameTimer.Reset(0.0f, false);
    m_LimitFrameRate = false;
  }
}

// Draws one frame for each wake-up until the stop event is set or the wait fails. If both events
// are set, the render event comes first in the array and wins, so one last frame is drawn before
// the thread ends.
unsigned CPlanWndB::RenderThreadProc(void* param)
{
  auto* self = static_cast<CPlanWndB*>(param);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (;;) {
    // Temporary wrapper objects belong to the thread that made them and are normally cleared by a
    // message loop when idle. This thread has no such loop, so it clears them before each wait.
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CWnd::DeleteTempMap();
    HANDLE events[2] = {self->m_hRenderEvent, self->m_hStopEvent};
    if (::WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0)
      break;
    ::EnterCriticalSection(&self->m_RenderLock);
    // Held just while the view is copied, so that SetView never has to wait for a whole frame.
    self->m_ViewLock.Lock();
    self->TakeOverView();
    self->m_ViewLock.Unlock();
    self->RenderFrame();
    ::LeaveCriticalSection(&self->m_RenderLock);
    if (self->m_hWnd)
      ::InvalidateRect(self->m_hWnd, nullptr, FALSE);
  }
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  CWnd::DeleteTempMap();
  ::CoUninitialize();
  return 0;
}

// --- Window life cycle ----------------------------------------------------------------------

BOOL CPlanWndB::PreCreateWindow(CREATESTRUCT& cs)
{
  if (!CWnd::PreCreateWindow(cs))
    return FALSE;
  // Cleared after the base call, so that nothing the base class sets in the style can bring the
  // border back.
  cs.style &= ~WS_BORDER;
  return TRUE;
}

namespace {

// A sprite: a compatible DC holding a compatible bitmap filled with the key colour (or black).
void MakeSprite(CDC& sprite, CDC* windowDC, int w, int h, COLORREF fill)
{
  sprite.CreateCompatibleDC(windowDC);
  CBitmap bitmap;
  // Made compatible with the window's DC, not the sprite's: a new memory DC holds a monochrome
  // bitmap, and a bitmap compatible with that would be monochrome too.
  bitmap.CreateCompatibleBitmap(windowDC, w, h);
  // Detached so that the local CBitmap does not delete the handle on return. From here the bitmap
  // lives as long as the DC, and OnDestroy deletes both.
  sprite.SelectObject(bitmap.Detach());
  CBrush brush;
  brush.CreateSolidBrush(fill);
  CRect r(0, 0, w, h);
  sprite.FillRect(&r, &brush);
}

void DrawShape(CDC& dc, int penWidth, COLORREF penColor, bool blackFill,
               const std::function<void(CDC&)>& draw)
{
  CPen pen;
  pen.CreatePen(PS_SOLID, penWidth, penColor);
  CPen* oldPen = dc.SelectObject(&pen);
  // The hollow brush leaves the key colour inside an outline, while the black one makes the inside
  // of the shape part of the sprite.
  CGdiObject* oldBrush = dc.SelectStockObject(blackFill ? BLACK_BRUSH : HOLLOW_BRUSH);
  draw(dc);
  // The old objects go back before the local pen is destroyed, because GDI does not delete a pen
  // that is still selected into a DC.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

} // namespace

int CPlanWndB::OnCreate(LPCREATESTRUCT cs)
{
  if (CWnd::OnCreate(cs) == -1)
    return -1;
  CDC* windowDC = GetDC();
  // The outline colour is derived from the map background in force at creation, and the sprites
  // are painted just this once.
  const COLORREF comp = _complementarycolor(m_MapBkColor);
  m_ScratchDC.CreateCompatibleDC(windowDC);
  MakeSprite(m_DotDC, windowDC, 5, 5, kSpriteKey);
  DrawShape(m_DotDC, 1, 0x00FFFF, true, [](CDC& dc) { dc.Ellipse(0, 0, 5, 5); });
  MakeSprite(m_RingDC, windowDC, 21, 21, kSpriteKey);
  DrawShape(m_RingDC, 2, comp, false, [](CDC& dc) { dc.Ellipse(0, 0, 21, 21); });
  MakeSprite(m_CrossDC, windowDC, 21, 21, kSpriteKey);
  DrawShape(m_CrossDC, 2, comp, false, [](CDC& dc) {
    dc.MoveTo(10, 0);
    dc.LineTo(10, 20);
    dc.MoveTo(0, 10);
    dc.LineTo(20, 10);
  });
  MakeSprite(m_CompassDC, windowDC, 140, 140, kSpriteKey);
  DrawShape(m_CompassDC, 1, comp, false, [](CDC& dc) { dc.Ellipse(0, 0, 140, 140); });
  const POINT triangle[3] = {{4, 0}, {8, 7}, {0, 7}};
  MakeSprite(m_TriangleDC, windowDC, 9, 9, kSpriteKey);
  DrawShape(m_TriangleDC, 1, 0x00FFFF, true, [&](CDC& dc) { dc.Polygon(triangle, 3); });
  MakeSprite(m_DimTriangleDC, windowDC, 9, 9, kSpriteKey);
  DrawShape(m_DimTriangleDC, 1, 0x00AAAA, true, [&](CDC& dc) { dc.Polygon(triangle, 3); });
  MakeSprite(m_RingTriangleDC, windowDC, 14, 14, kSpriteKey);
  DrawShape(m_RingTriangleDC, 1, 0x00FFFF, true, [](CDC& dc) {
    const POINT inner[3] = {{7, 2}, {11, 9}, {3, 9}};
    dc.Ellipse(0, 0, 14, 14);
    dc.Polygon(inner, 3);
  });
  // LineTo leaves out its end point, so a tick from 0 to 11 fills the eleven rows 0 to 10. The bar
  // itself stops at column 79, and the right tick covers column 80, the last of the 81.
  MakeSprite(m_ScaleBarDC, windowDC, 81, 11, 0);
  DrawShape(m_ScaleBarDC, 1, comp, false, [](CDC& dc) {
    dc.MoveTo(0, 0);
    dc.LineTo(0, 11);
    dc.MoveTo(0, 5);
    dc.LineTo(80, 5);
    dc.MoveTo(80, 0);
    dc.LineTo(80, 11);
  });
  MakeSprite(m_LargeRingDC, windowDC, 46, 46, kSpriteKey);
  DrawShape(m_LargeRingDC, 1, comp, false, [](CDC& dc) { dc.Ellipse(0, 0, 46, 46); });

  // The needle's shaft ends on its 65-pixel circle: sqrt(65 * 65 - 17 * 17).
  const int shaft = IntSqrt(65 * 65 - 17 * 17);
  // Offsets from the compass centre with y growing downwards, so the tip at -65 points up. The
  // shaft value works out as 62, the whole part of the root of 3936.
  const POINT needle[7] = {{0, -65}, {32, -35}, {17, -35}, {17, shaft}, {-17, shaft}, {-17, -35}, {-30, -35}};
  std::copy(needle, needle + 7, m_CompassNeedle);
  // The 0.1 keeps a factor slightly below a whole number from being cut to the one beneath: 1.95
  // gives 2, while 1.5 still gives 1.
  const int k = m_DisplayScale = static_cast<int>(_checkForHighResolution() + 0.1);
  // a is the arrow's radius and s places the lower shaft corners, 6 * k to each side, on that same
  // circle. With k = 1, a is 18 and s is the root of 324 - 36, cut to 16; with k = 2 they are 41
  // and 39.
  const int a = 23 * k - 5;
  const int s = IntSqrt(a * a - 36 * k * k);
  const POINT arrow[7] = {{0, -a},     {10 * k, 5 - 13 * k}, {6 * k, 5 - 13 * k},  {6 * k, s},
                          {-6 * k, s}, {-6 * k, 5 - 13 * k}, {-10 * k, 5 - 13 * k}};
  std::copy(arrow, arrow + 7, m_NorthArrow);

  m_BackBufferDC.CreateCompatibleDC(windowDC);
  ReleaseDC(windowDC);

  // Created suspended so that automatic deletion can be switched off before the thread runs.
  // Otherwise the thread object could delete itself on exit, while OnDestroy still needs its
  // handle and deletes it. If no thread can be made, the window is created all the same.
  m_pRenderThread =
      AfxBeginThread(&CPlanWndB::RenderThreadProc, this, THREAD_PRIORITY_LOWEST, 0, CREATE_SUSPENDED);
  if (m_pRenderThread) {
    m_pRenderThread->m_bAutoDelete = FALSE;
    m_pRenderThread->ResumeThread();
  }
  return 0;
}

void CPlanWndB::OnDestroy()
{
  // The render lock must not be held during this wait, since the thread may need it to finish a
  // frame. Its priority is raised from lowest so that the last frame does not keep the window
  // waiting.
  if (m_pRenderThread) {
    ::SetEvent(m_hStopEvent);
    m_pRenderThread->SetThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    ::WaitForSingleObject(m_pRenderThread->m_hThread, INFINITE);
    delete m_pRenderThread;
    m_pRenderThread = nullptr;
  }
  // Notifications still queued for the owner point into this window: take them back.
  if (m_hNotifyWnd) {
    // Messages from other senders are collected first and posted again after the loop. Posting
    // them inside it would put them back in the range being searched, and the loop would never
    // end.
    std::vector<MSG> others;
    MSG msg;
    while (::PeekMessageW(&msg, m_hNotifyWnd, WM_PLANWND_LBUTTONDOWN, WM_PLANWND_LBUTTONUP, PM_REMOVE))
      if (msg.wParam != reinterpret_cast<WPARAM>(&m_CursorPt))
        others.push_back(msg);
    for (const MSG& m : others)
      ::PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
  }
  ::EnterCriticalSection(&m_RenderLock);
  // Comes before the DC is deleted below, so that the bitmap can be deselected and really deleted.
  DestroyBackBuffer();
  ::LeaveCriticalSection(&m_RenderLock);
  for (CDC* dc : {&m_ScratchDC, &m_DotDC, &m_TriangleDC, &m_DimTriangleDC, &m_RingTriangleDC, &m_RingDC,
                  &m_ScaleBarDC, &m_CrossDC, &m_CompassDC, &m_LargeRingDC}) {
    if (dc->m_hDC) {
      // The sprite's bitmap is the DC's to delete with it.
      HGDIOBJ bitmap = ::GetCurrentObject(dc->m_hDC, OBJ_BITMAP);
      // The bitmap handle has to be fetched before this call, while the DC can still be asked for
      // it, and deleted after it, because a selected bitmap cannot be deleted.
      dc->DeleteDC();
      if (bitmap)
        ::DeleteObject(bitmap);
    }
  }
  if (m_BackBufferDC.m_hDC)
    m_BackBufferDC.DeleteDC();
  CWnd::OnDestroy();
}

// Replaces the back buffer under the render lock. A size of zero, as when the window is minimised,
// leaves no buffer. Nothing is drawn here, so the new buffer stays blank until the next frame.
void CPlanWndB::OnSize(UINT type, int cx, int cy)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_Width = cx;
  m_Height = cy;
  m_CenterX = cx / 2;
  m_CenterY = cy / 2;
  DestroyBackBuffer();
  if (cx > 0 && cy > 0) {
    CDC* windowDC = GetDC();
    if (windowDC) {
      int bits = windowDC->GetDeviceCaps(PLANES) * windowDC->GetDeviceCaps(BITSPIXEL);
      // A palette display still gets a 32-bit bitmap; the copy in OnPaint converts the colours.
      if (bits == 8)
        bits = 32;
      if (bits != 16 && bits != 32) {
        // The lock is given up before the message box, which stays open until the user answers and
        // would otherwise block the render thread all that time.
        ReleaseDC(windowDC);
        ::LeaveCriticalSection(&m_RenderLock);
        ::MessageBoxW(nullptr, L"Unable to continue, screen needs to be 16 or 32bit", nullptr, MB_OK);
        return;
      }
      // Enters the render lock a second time, which is allowed because a critical section can be
      // re-entered by the thread that owns it.
      CreateBackBuffer(windowDC->m_hDC, cx, cy, bits);
      ReleaseDC(windowDC);
    }
  }
  ::LeaveCriticalSection(&m_RenderLock);
  CWnd::OnSize(type, cx, cy);
}

// Can also be used without a window, given any reference DC. Returns false, with no back buffer
// left, when a side is not positive, the depth is neither 16 nor 32, or the bitmap cannot be made.
bool CPlanWndB::CreateBackBuffer(HDC reference, int cx, int cy, int bits)
{
  ::EnterCriticalSection(&m_RenderLock);
  DestroyBackBuffer();
  m_Width = cx;
  m_Height = cy;
  m_CenterX = cx / 2;
  m_CenterY = cy / 2;
  bool made = false;
  if (cx > 0 && cy > 0 && (bits == 16 || bits == 32)) {
    std::memset(&m_DIBInfo, 0, sizeof(m_DIBInfo));
    m_DIBInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_DIBInfo.bmiHeader.biWidth = cx + 1;
    // A negative height puts the top row first in memory, so row index and screen y agree. The
    // bitmap is one column and one row larger than the view.
    m_DIBInfo.bmiHeader.biHeight = -(cy + 1);
    m_DIBInfo.bmiHeader.biPlanes = 1;
    m_DIBInfo.bmiHeader.biBitCount = static_cast<WORD>(bits);
    // Explicit masks are needed at 16 bits, where the default layout is 5-5-5, while DevicePixel
    // and the shader produce 5-6-5.
    m_DIBInfo.bmiHeader.biCompression = BI_BITFIELDS;
    if (bits == 16) {
      m_DIBInfo.masks[0] = 0xF800, m_DIBInfo.masks[1] = 0x07E0, m_DIBInfo.masks[2] = 0x001F;
    } else {
      m_DIBInfo.masks[0] = 0xFF0000, m_DIBInfo.masks[1] = 0x00FF00, m_DIBInfo.masks[2] = 0x0000FF;
    }
    void* bitsPtr = nullptr;
    m_hDIB = ::CreateDIBSection(reference, reinterpret_cast<BITMAPINFO*>(&m_DIBInfo), DIB_RGB_COLORS,
                                &bitsPtr, nullptr, 0);
    if (m_hDIB && bitsPtr) {
      m_BitsPerPixel = bits;
      m_pDIBBits = bitsPtr;
      // Rows are padded to a multiple of four bytes. With cx = 100 at 16 bits, 101 pixels take 202
      // bytes and the stride is (1616 + 31) / 8 = 205, cut to 204.
      m_DIBStride = (((cx + 1) * bits + 31) / 8) & ~3;
      m_pDIBRows = new unsigned char*[cy + 1];
      for (int i = 0; i <= cy; ++i)
        m_pDIBRows[i] = static_cast<unsigned char*>(bitsPtr) + static_cast<std::ptrdiff_t>(i) * m_DIBStride;
      // The polygon filler's edge buffers cover every row of the back buffer.
      if (cy + 1 > m_SpanRows) {
        delete[] m_SpanLeft;
        delete[] m_SpanRight;
        m_SpanRows = cy + 1;
        m_SpanLeft = new float[m_SpanRows];
        m_SpanRight = new float[m_SpanRows];
      }
      // OnCreate normally makes this DC; it is missing here when the bitmap is used without a
      // window.
      if (!m_BackBufferDC.m_hDC)
        m_BackBufferDC.Attach(::CreateCompatibleDC(reference));
      // The previous bitmap is kept because DestroyBackBuffer must select it back before it can
      // delete the DIB.
      m_hOldBitmap = ::SelectObject(m_BackBufferDC.m_hDC, m_hDIB);
      // DestroyBackBuffer left the shader without rows, so this call also makes it build its
      // colour table again for the new depth. It is given the plain view size, without the extra
      // row and column.
      m_Shader.SetRenderTarget(CutFillTriShader::RenderTarget{bits, cx, cy, m_pDIBRows});
      // Device values follow the depth.
      m_LinePixel = DevicePixel(m_LineColor);
      made = true;
    } else if (m_hDIB) {
      ::DeleteObject(m_hDIB);
      m_hDIB = nullptr;
    }
  }
  ::LeaveCriticalSection(&m_RenderLock);
  return made;
}

// Can be called repeatedly. The caller holds the render lock whenever the render thread may be
// running. The memory DC is kept for the next bitmap.
void CPlanWndB::DestroyBackBuffer()
{
  // The shader lets go of the row table before it is freed, so it is never left with dangling row
  // pointers.
  m_Shader.SetRenderTarget(CutFillTriShader::RenderTarget{0, m_Width, m_Height, nullptr});
  if (m_hDIB) {
    if (m_BackBufferDC.m_hDC && m_hOldBitmap)
      ::SelectObject(m_BackBufferDC.m_hDC, m_hOldBitmap);
    m_hOldBitmap = nullptr;
    ::DeleteObject(m_hDIB);
    m_hDIB = nullptr;
  }
  delete[] m_pDIBRows;
  m_pDIBRows = nullptr;
  m_pDIBBits = nullptr;
}

// The bitmap remains this window's property and is replaced on the next resize, so the caller must
// neither delete nor keep it.
CBitmap* CPlanWndB::GetBitmap()
{
  return CBitmap::FromHandle(m_hDIB);
}

void CPlanWndB::PaintPicture(HDC dc, const RECT& target)
{
  const int width = target.right - target.left, height = target.bottom - target.top;
  ::EnterCriticalSection(&m_RenderLock);
  if (m_BackBufferDC.m_hDC && m_Width > 0 && m_Height > 0 && width > 0 && height > 0) {
    // One scale for both directions keeps the proportions, and the rest is split evenly as
    // margins. A view of 800 by 600 in a target of 400 by 400 is scaled by 0.5 to 400 by 300, with
    // 50 pixels free above and below.
    const double scale =
        std::min(static_cast<double>(width) / m_Width, static_cast<double>(height) / m_Height);
    const int w = static_cast<int>(m_Width * scale), h = static_cast<int>(m_Height * scale);
    ::SetStretchBltMode(dc, HALFTONE);
    ::StretchBlt(dc, target.left + (width - w) / 2, target.top + (height - h) / 2, w, h, m_BackBufferDC.m_hDC,
                 0, 0, m_Width, m_Height, SRCCOPY);
  }
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::OnPaint()
{
  // Constructed even when there is no back buffer, because it is what marks the window as painted;
  // without it Windows would keep sending paint messages.
  CPaintDC dc(this);
  ::EnterCriticalSection(&m_RenderLock);
  if (m_BackBufferDC.m_hDC)
    ::BitBlt(dc.m_hDC, 0, 0, m_Width, m_Height, m_BackBufferDC.m_hDC, 0, 0, m_PaintBltOp);
  ::LeaveCriticalSection(&m_RenderLock);

  // The drag rectangle and the polygon go straight onto the screen and not into the back buffer,
  // so they can follow the mouse without a new frame.
  const COLORREF comp = _complementarycolor(m_MapBkColor);
  CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  if (m_DragStart.east != GEO_UNSET && m_DragEnd.east != GEO_UNSET) {
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, comp);
    CPen* oldPen = dc.SelectObject(&pen);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Transform(m_DragStart, x1, y1);
    Transform(m_DragEnd, x2, y2);
    // A drag can run in any direction, so the corners are sorted first.
    dc.Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    dc.SelectObject(oldPen);
  }
  const int n = static_cast<int>(m_Polygon.GetSize());
  if (n > 0) {
    CPen pen;
    pen.CreatePen(PS_SOLID, m_PolygonClosing ? 2 : 1, comp);
    CPen* oldPen = dc.SelectObject(&pen);
    std::vector<POINT> points(n);
    for (int i = 0; i < n; ++i) {
      const geo_nee p = Transform(m_Polygon[i]);
      // Adding 0.5 and taking the floor rounds alike on both sides of zero: -3.7 gives -4, where a
      // plain cast of -3.2 would give -3.
      points[i] = POINT{Saturate(std::floor(p.east + 0.5)), Saturate(std::floor(p.north + 0.5))};
    }
    // A single point has no line to draw, so it is shown as a cross with arms of 10 pixels.
    if (n == 1) {
      dc.MoveTo(points[0].x - 10, points[0].y);
      dc.LineTo(points[0].x + 10, points[0].y);
      dc.MoveTo(points[0].x, points[0].y - 10);
      dc.LineTo(points[0].x, points[0].y + 10);
    } else if (m_PolygonClosed) {
      dc.Polygon(points.data(), n);
    } else {
      dc.Polyline(points.data(), n);
    }
    dc.SelectObject(oldPen);
  }
  dc.SelectObject(oldBrush);
}

void CPlanWndB::OnTimer(UINT_PTR id)
{
  CWnd::OnTimer(id);
}

// --- Data -----------------------------------------------------------------------------------

void CPlanWndB::FitExtents(double minN, double minE, double maxN, double maxE, bool any)
{
  // Without extents the default view is the origin at a zoom of 1.
  if (!any) {
    m_DefaultCenter = geo_nee{0, 0, 0};
    m_DefaultZoom = 1;
    return;
  }
  m_DefaultCenter = geo_nee{(minN + maxN) / 2, (minE + maxE) / 2, 0};
  // The tighter direction decides, with a margin of 5 percent: 1000 by 500 metres in a window of
  // 800 by 600 gives min(0.8, 1.2) * 0.95 = 0.76. A side of no length gets a huge value so that
  // the other one decides, and extents under a metre both ways get zoom 1.
  const double dE = maxE - minE, dN = maxN - minN;
  if (dE < 1 && dN < 1)
    m_DefaultZoom = 1;
  else
    m_DefaultZoom = 0.95 * std::min(dE > 0 ? m_Width / dE : 1e300, dN > 0 ? m_Height / dN : 1e300);
}

// Keeps the pointer without copying, so the object must outlive its use here. Since a frame holds
// the same lock, no frame started earlier is still running when the call returns. The point, line
// and reference grid setters work the same way.
void CPlanWndB::SetProjectData(CProject* project)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_pProject = project;
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::SetPointData(CPointFile* points)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_pPointFile = points;
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::SetLineData(CLN3File* lines)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_pLineFile = lines;
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::SetReferenceGridData(CGeoPlane* plane)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_pReferenceGrid = plane;
  ::LeaveCriticalSection(&m_RenderLock);
}

// Unlike the setters above, this copies the points, so the caller's array may go away afterwards.
// Null empties the line.
void CPlanWndB::SetReferencelineData(CGeoPointArray* line)
{
  ::EnterCriticalSection(&m_RenderLock);
  if (line)
    *m_ReferenceLine = *line;
  else
    m_ReferenceLine->clear();
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::SetRegions(std::vector<CPlanWndRegion>& regions)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_Regions = regions;
  ::LeaveCriticalSection(&m_RenderLock);
}

// A null colour function or null user data keeps the one set earlier, so the grid can be replaced
// on its own.
void CPlanWndB::SetAsBuiltData(CGeoZGrid* grid, COLORREF (*cellColor)(CGeoZGrid*, int, int, void*),
                               void* user)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_pAsBuiltGrid = grid;
  if (cellColor)
    m_AsBuiltColorFn = cellColor;
  if (user)
    m_AsBuiltUserData = user;
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::SetTINData(CGeoTIN* tin)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_TINReady = 0;
  m_pTIN = tin;
  // The selection was made for the previous TIN's quad tree, so it cannot be carried over. A TIN
  // without a tree is left with no selection.
  delete m_pTINSelection;
  m_pTINSelection = nullptr;
  // Forgets the interval so that the next SetContourInterval builds contours for the new TIN even
  // if the number is unchanged. The interval therefore has to be set after the TIN.
  m_ContourInterval = GEO_UNSET;
  InvalidateSpatialSelection();
  if (tin) {
    if (TinQuadTree* tree = tin->GetTinQuadTree())
      m_pTINSelection = new TinQuadTree::Selection(*tree);
    FitExtents(tin->MinNorthing(), tin->MinEasting(), tin->MaxNorthing(), tin->MaxEasting(), true);
    m_TINReady = 1;
  }
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::SetContourInterval(double interval, COLORREF (*color)(void*, double), void* user)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_TINReady = 0;
  if (color) {
    m_ContourColorFn = color;
    m_ContourColorData = user;
  } else {
    m_ContourColorFn = DefaultContourColor;
    m_ContourColorData = this;
  }
  // Contours are rebuilt just when the interval changes; a new colour function alone leaves them
  // as they are.
  if (interval != m_ContourInterval) {
    m_ContourInterval = interval;
    if (m_pTIN)
      m_pTIN->BuildContours(interval, 0);
  }
  m_TINReady = 1;
  ::LeaveCriticalSection(&m_RenderLock);
}

void CPlanWndB::SetCutFillData(CGeoCutFillTIN* tin, double contourInterval,
                               COLORREF (*contourColor)(void*, double), double /*value*/, HFONT font,
                               void* user)
{
  // Null leaves the earlier cut/fill data in place, whereas SetTINData takes null as a request to
  // clear.
  if (!tin)
    return;
  ::EnterCriticalSection(&m_RenderLock);
  m_CutFillReady = 0;
  m_CutFillColorFn = contourColor;
  m_CutFillUserData = user;
  m_hCutFillFont = font;
  m_CutFillIterator->SetTIN(tin);
  m_pCutFillTIN = tin;
  delete m_pCutFillSelection;
  m_pCutFillSelection = nullptr;
  if (TinQuadTree* tree = tin->GetTinQuadTree())
    m_pCutFillSelection = new TinQuadTree::Selection(*tree);
  InvalidateSpatialSelection();
  tin->BuildContours(contourInterval, 0);
  // The shader keeps the pointer, which is fine for this constant table. Values beyond either end
  // of the nine bands take the first or the last colour.
  m_Shader.SetGenericColourTable(kCutFillTable, 9, 4);
  m_Shader.ConfigureMapping(static_cast<float>(tin->MinElevation()), static_cast<float>(tin->MaxElevation()),
                            static_cast<float>(contourInterval), 0.0f);
  m_CutFillReady = 1;
  ::LeaveCriticalSection(&m_RenderLock);
  FitExtents(tin->MinNorthing(), tin->MinEasting(), tin->MaxNorthing(), tin->MaxEasting(), true);
}

void CPlanWndB::SetPlaneData(CGeoPlane* plane)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_PlaneCache.clear();
  m_pPlane = plane;
  BuildPlaneCache(plane, m_PlaneCache);
  ::LeaveCriticalSection(&m_RenderLock);
}

// Clears whatever surface was shown before it looks at the new one, so null or an unhandled type
// ends with no TIN, plane or road. Cut/fill data is not touched.
void CPlanWndB::SetSurfaceData(CGeoSurface* surface)
{
  ::EnterCriticalSection(&m_RenderLock);
  DestroyRoadCache();
  m_PlaneCache.clear();
  m_pPlane = nullptr;
  m_pTIN = nullptr;
  delete m_pTINSelection;
  m_pTINSelection = nullptr;
  m_pRoad->Reset();
  InvalidateSpatialSelection();
  CGeoSurfaceImpl* impl = surface ? surface->Child() : nullptr;
  if (impl) {
    switch (impl->GetSurfaceType()) {
    case geosurf_TIN: {
      auto* tin = static_cast<CGeoTIN*>(impl);
      // Marks the TIN as ready, so the size test below has to come after it to have the last word.
      SetTINData(tin);
      // A TIN smaller than a metre both ways is not drawn.
      m_TINReady =
          (tin->MaxNorthing() - tin->MinNorthing() >= 1 || tin->MaxEasting() - tin->MinEasting() >= 1);
      break;
    }
    case geosurf_Plane: {
      auto* plane = static_cast<CGeoPlane*>(impl);
      m_pPlane = plane;
      BuildPlaneCache(plane, m_PlaneCache);
      // A plane has no extents to fit, so the view centres on its reference point at zoom 1.
      const geo_nee& ref = plane->PointOnSurface();
      m_DefaultCenter = geo_nee{ref.north, ref.east, 0};
      m_DefaultZoom = 1;
      break;
    }
    case geosurf_Road:
      SetRoadData(static_cast<CGeoRoad*>(impl));
      break;
    default:
      break;
    }
  }
  ::LeaveCriticalSection(&m_RenderLock);
}

// --- Positions ------------------------------------------------------------------------------

void CPlanWndB::SetTargetPoint(const geo_nee& target, double value, const geo_nee* second)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_TargetPoint = target;
  // Cleared first so that a call without a second point does not leave the previous one showing.
  m_TargetPoint2 = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (second)
    m_TargetPoint2 = *second;
  m_TargetValue = value;
  ::LeaveCriticalSection(&m_RenderLock);
}

// Generates setters that assign a whole position under the render lock, so that a frame cannot
// read a new north with an old east.
#define PLANWND_POSITION_SETTER(name, member)                                                                \
  void CPlanWndB::name(const geo_nee& p)                                                                     \
  {                                                                                                          \
    ::EnterCriticalSection(&m_RenderLock);                                                                   \
    member = p;                                                                                              \
    ::LeaveCriticalSection(&m_RenderLock);                                                                   \
  }
PLANWND_POSITION_SETTER(SetCurrentPosition, m_CurrentPosition)
PLANWND_POSITION_SETTER(SetCurrentInstrumentPosition, m_InstrumentPosition)
PLANWND_POSITION_SETTER(SetCurrentInstrumentOrientation, m_InstrumentOrientation)
#undef PLANWND_POSITION_SETTER

void CPlanWndB::SetTailPosition(const geo_nee& p, COLORREF color)
{
  ::EnterCriticalSection(&m_RenderLock);
  m_TailPosition = p;
  m_TailColor = color;
  ::LeaveCriticalSection(&m_RenderLock);
}

// Position, colour and value change under one lock, so a frame never shows a new position with the
// previous value.
#define PLANWND_VALUE_SETTER(name, position, color, value)                                                   \
  void CPlanWndB::name(const geo_nee& p, COLORREF c, double v)                                               \
  {                                                                                                          \
    ::EnterCriticalSection(&m_RenderLock);                                                                   \
    position = p;                                                                                            \
    color = c;                                                                                               \
    value = v;                                                                                               \
    ::LeaveCriticalSection(&m_RenderLock);                                                                   \
  }
PLANWND_VALUE_SETTER(SetCLStationPosition, m_CLStationPosition, m_CLStationColor, m_CLStationValue)
PLANWND_VALUE_SETTER(SetExtendGradePosition, m_ExtendGradePosition, m_ExtendGradeColor, m_ExtendGradeValue)
PLANWND_VALUE_SETTER(SetOffsetPosition, m_OffsetPosition, m_OffsetColor, m_OffsetValue)
#undef PLANWND_VALUE_SETTER

// --- Colours and buttons ---------------------------------------------------------------------

void CPlanWndB::SetMapBkColor(COLORREF color)
{
  m_MapBkColor = color;
  m_ButtonLock.Lock();
  for (int i = 0; i < m_Buttons.GetSize(); ++i)
    m_Buttons[i]->SetBackgroundColor(color);
  m_ButtonLock.Unlock();
}

// The list does not own its buttons, so a button must be removed before it is deleted. Raising it
// to the top of the window order sends messages, and is therefore done after the lock is released.
void CPlanWndB::AddButton(VU21BitmapButton* button)
{
  m_ButtonLock.Lock();
  m_Buttons.Add(button);
  m_ButtonLock.Unlock();
  if (button && button->m_hWnd)
    ::SetWindowPos(button->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CPlanWndB::RemoveButton(VU21BitmapButton* button)
{
  m_ButtonLock.Lock();
  // Runs backwards because removing an entry shifts the later ones down, and goes on after a match
  // so that a button added twice is removed completely.
  for (int i = static_cast<int>(m_Buttons.GetSize()) - 1; i >= 0; --i)
    if (m_Buttons[i] == button)
      m_Buttons.RemoveAt(i);
  m_ButtonLock.Unlock();
}

void CPlanWndB::RemoveAllButtons()
{
  m_ButtonLock.Lock();
  // Empties the list without destroying or hiding the button windows.
  m_Buttons.RemoveAll();
  m_ButtonLock.Unlock();
}
