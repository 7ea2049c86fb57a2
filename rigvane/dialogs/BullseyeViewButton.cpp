#include "rigvane/dialogs/BullseyeViewButton.h"

#include "rigvane/machine/Machine.h"
#include "zentha/DrawingHelpers.h"

#include <climits>

namespace {

constexpr COLORREF kBackground = 0x808080; // also the overlays' transparent colour

int RoundedPixel(double value)
{
  const double v = value + 0.5;
  if (!(v == v))
    return INT_MIN;
  if (v >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (v <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(v);
}

} // namespace

CBullseyeViewButton::CBullseyeViewButton(CWnd* parent, UINT id, COLORREF face)
    : CBullseyeViewButton(parent, id, face, ViewSteadyMilliseconds, VIEW_REQUEST_PERIOD)
{
}

CBullseyeViewButton::CBullseyeViewButton(CWnd* parent, UINT id, COLORREF face, ViewClock clock,
                                         std::uint64_t periodMs)
    : VU21BitmapButton(parent, id, L"    ", face, kBackground, 0xFFFFFF, nullptr, 0xFFFFFF, 1, false),
      m_thread([this] { DrawFrame(); }, std::move(clock), periodMs, true)
{
  m_pen.CreatePen(PS_SOLID, 1, _complementarycolor(face));
}

CBullseyeViewButton::~CBullseyeViewButton()
{
  Destroy();
}

void CBullseyeViewButton::Destroy()
{
  m_thread.Stop();
  m_pen.DeleteObject();
}

void CBullseyeViewButton::SetView(CMachine* machine, double scale, std::uint64_t flags)
{
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_pendingMachine = machine;
    m_pendingScale = scale;
    m_pendingFlags = flags;
  }
  m_thread.Request();
}

double CBullseyeViewButton::PixelsToMeters(int pixels) const
{
  return pixels / m_scale.load();
}

int CBullseyeViewButton::MetersToPixels(double metres) const
{
  const double v = m_scale.load() * metres;
  if (!(v == v))
    return 0;
  if (v >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (v <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(v);
}

void CBullseyeViewButton::WorldToWindow(double x, double y, POINT& out) const
{
  const double scale = m_scale.load();
  const CRect& rect = const_cast<CBullseyeViewButton*>(this)->Rect();
  out.x = RoundedPixel((rect.Width() - 2) / 2 + x * scale);
  out.y = RoundedPixel((rect.Height() - 2) / 2 + y * scale);
}

void CBullseyeViewButton::DrawFrame()
{
  const int width = FaceWidth();
  const int height = FaceHeight();
  if (width <= 0 || height <= 0 || !Bitmap()->GetSafeHandle())
    return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_scale = m_pendingScale;
    m_flags = m_pendingFlags;
    m_machine = m_pendingMachine;
    m_trans.Set(geo_nee{0, 0, 0}, 0.0, 0.0, 0.0, width / 2, height / 2, 0.0, m_scale.load(), 0.0, 0.0);
  }
  RenderView();
}

void CBullseyeViewButton::RenderView()
{
  const int width = FaceWidth();
  const int height = FaceHeight();
  LockBitmap();
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetBkMode(TRANSPARENT);
    CBitmap* oldBitmap = dc.SelectObject(Bitmap());
    HGDIOBJ oldBrush = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(NULL_BRUSH));
    CPen* oldPen = dc.SelectObject(&m_pen);
    _gradientfill(dc.GetSafeHdc(), 0, 0, width, height, Radius(), BackgroundColor(), FaceColor(), 2.0f,
                  GRADIENT_FILL_RECT_V);
    dc.RoundRect(0, 0, width - 2, height - 2, Radius(), Radius());
    if (m_machine)
      m_machine->DrawBullseyeToDC(&dc, BackgroundColor(), m_trans, (m_flags & 0x1) != 0);
    dc.SelectObject(&m_pen);
    dc.MoveTo(width / 2, 0);
    dc.LineTo(width / 2, height);
    dc.MoveTo(0, height / 2);
    dc.LineTo(width, height / 2);
    ComposeOverlays(dc);
    dc.SelectObject(oldPen);
    ::SelectObject(dc.GetSafeHdc(), oldBrush);
    dc.SelectObject(oldBitmap);
  }
  UnlockBitmap();
  if (::IsWindow(GetSafeHwnd()))
    ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
}

void CBullseyeViewButton::ComposeOverlays(CDC& dc)
{
  const auto& overlays = Buttons();
  for (INT_PTR i = 0; i < overlays.GetSize(); ++i) {
    VU21BitmapButton* overlay = overlays.GetAt(i);
    if (!overlay || !::IsWindow(overlay->GetSafeHwnd()) || !overlay->IsWindowVisible())
      continue;
    CRect place;
    overlay->GetWindowRect(&place);
    ScreenToClient(&place);
    overlay->LockBitmap();
    CDC face;
    face.CreateCompatibleDC(&dc);
    CBitmap* old = face.SelectObject(overlay->Bitmap());
    _transparentblt(dc.GetSafeHdc(), place.left, place.top, place.Width(), place.Height(), face.GetSafeHdc(), 0, 0,
                    place.Width(), place.Height(), kBackground);
    face.SelectObject(old);
    CClientDC target(overlay);
    target.BitBlt(0, 0, place.Width(), place.Height(), &dc, place.left, place.top, SRCCOPY);
    overlay->UnlockBitmap();
    overlay->ValidateRect(nullptr);
  }
}
