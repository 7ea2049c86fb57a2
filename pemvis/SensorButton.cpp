/*
 * Keeps a sensor tile's state and draws its face on the window's thread. Setters store under the
 * state lock and may post an update message; its handler calls the virtual RenderButton, from
 * which a subclass runs RenderCycle. The cycle throttles itself with a one-shot timer, copies the
 * state, and paints the face bitmap from the copy through the subclass's hooks. Small free
 * functions decide warning turns, badges, icons and the throttle from plain values, without a
 * window. Pictures and fonts are made in the constructor and outlive a ReCreate.
 */
#include "pemvis/SensorButton.h"

#include "pemrin/ControlFonts.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <utility>

namespace {

// The timer that draws a render the throttle put off, at the end of its window.
constexpr UINT_PTR kDeferredRenderTimer = 0x82B2;

constexpr COLORREF kCaptionPen = RGB(255, 255, 255);
// Pixels of exactly this colour are left out when a picture is copied, so the face shows through
// there.
constexpr COLORREF kPictureKey = RGB(255, 255, 255);
// The mail picture is keyed on red instead, so its white pixels are drawn.
constexpr COLORREF kMailKey = RGB(255, 0, 0);
// Distance of the corner pictures from the face's right and bottom edges.
constexpr int kCornerInset = 7;

} // namespace

// ----- Plain decisions ----------------------------------------------------------------------------

void SensorWarning::Note(bool condition, DWORD now)
{
  if (!condition) {
    on = false;
    return;
  }
  // Only the change from off to on sets the start. Restarting it on each render that still finds
  // the condition would keep the text up for good.
  if (!on)
    start = now;
  on = true;
}

// Example with start = 1000: renders up to 2999 show the text, those from 3000 to 5000 the
// content. A render at 5001 still shows content but moves start to 5001, so the next render within
// 2 s shows the text again. Turns advance only when a render calls this. The unsigned difference
// stays right when the tick count wraps.
bool SensorWarning::ShowsText(DWORD now)
{
  if (on && now - start < 2000)
    return true;
  if (on && now - start > 4000)
    start = now;
  return false;
}

SensorAutoBadge SensorAutoBadgeFor(const SensorButtonState& state, bool testAutoBad)
{
  if (!state.displayAuto)
    return SensorAutoBadge::None;
  // Auto-bad outranks the on flag. With testAutoBad false the bad flag is ignored, so a button
  // with autoOn and autoBad both set shows Auto.
  if (testAutoBad && state.autoBad)
    return SensorAutoBadge::AutoBad;
  return state.autoOn ? SensorAutoBadge::Auto : SensorAutoBadge::Blank;
}

SensorSiteIcon SensorSiteIconFor(const SensorButtonState& state)
{
  if (!state.siteClientActive)
    return SensorSiteIcon::None;
  return state.siteClientConnected ? SensorSiteIcon::Connected : SensorSiteIcon::Disconnected;
}

bool SensorRenderThrottled(DWORD last, DWORD now)
{
  // Both bounds are strict. With last = 1000, ticks 1001 to 1149 are throttled, while 1000 and
  // 1150 are drawn.
  return last < now && now < last + SENSOR_RENDER_INTERVAL;
}

// ----- Shared pictures ----------------------------------------------------------------------------

// One picture kept selected into a memory context of its own.
struct CSensorButton::Picture {
  // Set even if the bitmap fails to load, so a matching id alone doesn't mean there is a picture
  // to draw.
  UINT id = 0;
  CDC dc;
  CBitmap bitmap;
  // Non-null only once the bitmap was loaded and selected; FindPicture uses this as its test for a
  // usable picture.
  CBitmap* previous = nullptr;
  CSize size{0, 0};
};

namespace {
// Lookup goes by id, so the order is free, but the count must match the loops and the array
// allocation that use 6.
constexpr UINT kPictureIds[6] = {IDB_SENSOR_AUTO,      IDB_SENSOR_AUTO_BLANK,        IDB_SENSOR_AUTO_BAD,
                                 IDB_SENSOR_SITE_MAIL, IDB_SENSOR_SITE_DISCONNECTED, IDB_SENSOR_SITE_CONNECTED};
} // namespace

BEGIN_MESSAGE_MAP(CSensorButton, VU21BitmapButton)
ON_MESSAGE(WM_SENSORBUTTON_UPDATE, &CSensorButton::OnUpdate)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSensorButton::CSensorButton(CWnd* parent, UINT id)
    : VU21BitmapButton(parent, id, L"     ", SENSOR_COLOR_FAULT, V21_TRANSPARENT_COLOR, kCaptionPen, nullptr,
                       RGB(0, 0, 0), 0, false)
{
  const int height = Rect().Height();
  const bool large = height > 50;
  // Only a large button can be wide. At 60 high and 500 wide in an 800 client area it is wide (500
  // > 400); at 50 high it is neither large nor wide.
  bool wide = false;
  if (large && parent && parent->GetSafeHwnd()) {
    CRect client;
    parent->GetClientRect(&client);
    wide = Rect().Width() > client.Width() / 2;
  }
  m_large.store(large);
  m_wide.store(wide);
  // Resources come before the window handle is published, so setters post nothing until the
  // pictures and fonts exist.
  MakeResources();
  RememberWindow();
}

CSensorButton::~CSensorButton()
{
  m_window.store(nullptr);
  for (int i = 0; i < 6; ++i) {
    Picture& p = m_pictures[i];
    if (p.dc.GetSafeHdc()) {
      p.dc.SelectObject(p.previous);
      p.dc.DeleteDC();
    }
    p.bitmap.DeleteObject();
  }
  delete[] m_pictures;
  m_captionFont.DeleteObject();
  m_largeFont.DeleteObject();
  m_smallFont.DeleteObject();
  m_statusFont.DeleteObject();
}

void CSensorButton::MakeResources()
{
  m_pictures = new Picture[6];
  // Without a window the handle is null and GetDC gives the screen's DC, so pictures and fonts are
  // made in that case too.
  HDC screen = ::GetDC(GetSafeHwnd());
  CDC* windowDC = CDC::FromHandle(screen);
  for (int i = 0; i < 6; ++i) {
    Picture& p = m_pictures[i];
    p.id = kPictureIds[i];
    p.dc.CreateCompatibleDC(windowDC);
    if (p.bitmap.LoadBitmap(p.id)) {
      BITMAP bm{};
      p.bitmap.GetBitmap(&bm);
      p.size = CSize(bm.bmWidth, bm.bmHeight);
      p.previous = p.dc.SelectObject(&p.bitmap);
    }
  }
  _V21CreateButtonFont(m_captionFont, _V21ButtonMaxFontSize());
  // CreatePointFont counts in tenths of a point, so 400 is 40 pt.
  m_largeFont.CreatePointFont(400, _V21DefaultFont(), windowDC);
  m_smallFont.CreatePointFont(140, _V21ButtonFont(), windowDC);
  m_statusFont.CreatePointFont(_V21ButtonMaxFontSize(), _V21DefaultFont(), windowDC);
  ::ReleaseDC(GetSafeHwnd(), screen);
}

void CSensorButton::RememberWindow()
{
  m_window.store(GetSafeHwnd());
}

void CSensorButton::ReCreate(CWnd* parent, UINT id)
{
  // While the window is being exchanged, setters that read the null handle store their value
  // without posting.
  m_window.store(nullptr);
  // The timer belongs to the old window, so it must be stopped before ResetButton. Were m_deferred
  // left set, RenderCycle would take a timer to be pending and arm no new one.
  if (m_deferred && GetSafeHwnd())
    KillTimer(kDeferredRenderTimer);
  m_deferred = false;
  ResetButton(parent, id, L"     ", SENSOR_COLOR_FAULT, V21_TRANSPARENT_COLOR, kCaptionPen, nullptr, RGB(0, 0, 0), 1);
  RememberWindow();
}

// ----- Setters ------------------------------------------------------------------------------------

template <class Store> void CSensorButton::StoreAndPost(Store store, bool post)
{
  // The lock covers only the store and is released before posting. `store` runs before this
  // returns, which lets callers capture locals by reference.
  m_stateLock.Lock();
  store(m_state);
  m_stateLock.Unlock();
  if (post)
    PostRender();
}

void CSensorButton::PostRender()
{
  // PostMessage doesn't wait for the window's thread, so a sensor thread isn't held up by drawing.
  // A null handle makes this a no-op.
  if (HWND window = m_window.load())
    ::PostMessageW(window, WM_SENSORBUTTON_UPDATE, 0, 0);
}

void CSensorButton::SetActive(bool active)
{
  // Passing false stores without asking for a render; the new value appears with the next render
  // that something else causes.
  StoreAndPost([=](SensorButtonState& s) { s.active = active; }, false);
}

bool CSensorButton::Active()
{
  return State().active;
}

void CSensorButton::UpdateSimulator(bool simulator)
{
  StoreAndPost([=](SensorButtonState& s) { s.simulator = simulator; }, true);
}

void CSensorButton::UpdateCommsStatus(bool comms)
{
  // Posts even when the value is unchanged; the throttle in RenderCycle keeps repeated posts from
  // redrawing each time.
  StoreAndPost([=](SensorButtonState& s) { s.comms = comms; }, true);
}

void CSensorButton::SetWithinDesignArea(bool within)
{
  StoreAndPost([=](SensorButtonState& s) { s.withinDesignArea = within; }, true);
}

void CSensorButton::UpdateWithinAvoidanceArea(bool within)
{
  StoreAndPost([=](SensorButtonState& s) { s.avoidance = within; }, true);
}

void CSensorButton::UpdateDogboneCalibrated(bool calibrated)
{
  StoreAndPost([=](SensorButtonState& s) { s.dogboneCalibrated = calibrated; }, true);
}

void CSensorButton::UpdateSecondarySensorsOnline(bool online)
{
  StoreAndPost([=](SensorButtonState& s) { s.secondarySensorsOnline = online; }, true);
}

void CSensorButton::UpdateControllerConnected(bool connected)
{
  StoreAndPost([=](SensorButtonState& s) { s.controllerConnected = connected; }, true);
}

void CSensorButton::UpdateKomatsuExcavatorConnected(bool connected)
{
  StoreAndPost([=](SensorButtonState& s) { s.komatsuExcavatorConnected = connected; }, true);
}

void CSensorButton::UpdateLiebherrConnected(bool connected)
{
  StoreAndPost([=](SensorButtonState& s) { s.liebherrConnected = connected; }, true);
}

void CSensorButton::UpdateSlopeOffset(double offset)
{
  StoreAndPost([=](SensorButtonState& s) { s.slopeOffset = offset; }, true);
}

void CSensorButton::SetSize(bool small)
{
  // Size lives in an atomic outside m_state; State and RenderCycle merge it into their copies.
  m_large.store(!small);
}

void CSensorButton::Set2DMode(bool mode2D)
{
  StoreAndPost([=](SensorButtonState& s) { s.mode2D = mode2D; }, false);
}

bool CSensorButton::Is2DMode()
{
  return State().mode2D;
}

void CSensorButton::UpdateSiteClientActive(bool active)
{
  StoreAndPost([=](SensorButtonState& s) { s.siteClientActive = active; }, false);
}

void CSensorButton::UpdateSiteClientConnected(bool connected)
{
  StoreAndPost([=](SensorButtonState& s) { s.siteClientConnected = connected; }, false);
}

void CSensorButton::UpdateSiteClientMail(bool mail)
{
  StoreAndPost([=](SensorButtonState& s) { s.siteClientMail = mail; }, false);
}

// The three flags below post only on a change. The comparison and the store are one step under
// the lock, so two threads setting the same new value post once.
void CSensorButton::UpdateRelativePositionValid(bool valid)
{
  bool changed = false;
  // std::exchange returns the old value, so `changed` is known only after the store. That is why
  // StoreAndPost gets false and the post follows separately.
  StoreAndPost([&](SensorButtonState& s) { changed = std::exchange(s.relativePositionValid, valid) != valid; }, false);
  if (changed)
    PostRender();
}

void CSensorButton::UpdateDisplayAuto(bool display)
{
  StoreAndPost([=](SensorButtonState& s) { s.displayAuto = display; }, false);
}

void CSensorButton::UpdateAuto(bool on)
{
  bool changed = false;
  StoreAndPost([&](SensorButtonState& s) { changed = std::exchange(s.autoOn, on) != on; }, false);
  if (changed)
    PostRender();
}

void CSensorButton::UpdateAutoBad(bool bad)
{
  bool changed = false;
  StoreAndPost([&](SensorButtonState& s) { changed = std::exchange(s.autoBad, bad) != bad; }, false);
  if (changed)
    PostRender();
}

void CSensorButton::UpdateCustomFloatValue(UINT key, double value)
{
  // Adds the key if it is new, otherwise overwrites its value.
  StoreAndPost([=](SensorButtonState& s) { s.customFloatValues[key] = value; }, true);
}

void CSensorButton::SetIsYalbrin(bool yalbrin)
{
  StoreAndPost([=](SensorButtonState& s) { s.yalbrin = yalbrin; }, false);
}

SensorButtonState CSensorButton::State() const
{
  m_stateLock.Lock();
  SensorButtonState copy = m_state;
  m_stateLock.Unlock();
  // The large and wide members of m_state aren't written by the setters here; the atomics hold the
  // real values.
  copy.large = m_large.load();
  copy.wide = m_wide.load();
  return copy;
}

void CSensorButton::SetTickSource(std::function<DWORD()> ticks)
{
  m_ticks = std::move(ticks);
}

DWORD CSensorButton::TickNow() const
{
  return m_ticks ? m_ticks() : ::GetTickCount();
}

// ----- Render requests ----------------------------------------------------------------------------

void CSensorButton::Update()
{
  RequestRender();
}

void CSensorButton::RequestRender()
{
  // During a render the request is only noted, and RenderCycle posts once at its end. Setters skip
  // this check and post directly; their message is handled after the running render, since both
  // use the window's thread.
  if (m_rendering.load()) {
    m_requestedWhileRendering.store(true);
    return;
  }
  PostRender();
}

void CSensorButton::RenderButton()
{
  if (GetSafeHwnd())
    Invalidate(TRUE);
}

LRESULT CSensorButton::OnUpdate(WPARAM, LPARAM)
{
  // The virtual call lets this one handler reach a subclass's render.
  RenderButton();
  return 0;
}

void CSensorButton::OnTimer(UINT_PTR id)
{
  if (id != kDeferredRenderTimer) {
    VU21BitmapButton::OnTimer(id);
    return;
  }
  // Windows timers repeat, so killing it here makes it fire once. m_deferred is cleared before
  // rendering so that RenderCycle can arm a new timer if the tick still falls inside the window.
  KillTimer(kDeferredRenderTimer);
  m_deferred = false;
  RenderButton();
}

void CSensorButton::OnDestroy()
{
  // The window still exists while WM_DESTROY is handled, so its timer can be stopped here.
  if (m_deferred)
    KillTimer(kDeferredRenderTimer);
  m_deferred = false;
  m_window.store(nullptr);
  VU21BitmapButton::OnDestroy();
}

void CSensorButton::RenderCycle(const CopyHook& copyMore, const ColorHook& faceColor, const ContentHook& content)
{
  // 1. The throttle: a render inside the window is drawn at its end instead.
  const DWORD now = TickNow();
  if (RenderThrottled(m_lastRenderTick, now)) {
    if (!m_deferred && GetSafeHwnd()) {
      // Example: last render at 1000, now 1040, gives a wait of 110 ms. An override of
      // RenderThrottled must agree with RenderInterval: throttling past the interval's end would
      // make this unsigned difference wrap to a huge wait.
      const DWORD wait = m_lastRenderTick + RenderInterval() - now;
      // If SetTimer fails, m_deferred stays false and the next throttled request tries again.
      m_deferred = SetTimer(kDeferredRenderTimer, std::max<DWORD>(wait, 1), nullptr) != 0;
    }
    return;
  }
  m_lastRenderTick = now;
  // This render already covers the one that was put off, so its timer is dropped.
  if (m_deferred) {
    KillTimer(kDeferredRenderTimer);
    m_deferred = false;
  }
  // 2, 3.
  m_rendering.store(true);
  // The rendering flag goes up before the copy, so a RequestRender arriving after the copy is
  // noted for a follow-up. The hook runs under the same lock, so the subclass's members and the
  // state belong to one moment.
  m_stateLock.Lock();
  SensorButtonState state = m_state;
  if (copyMore)
    copyMore();
  m_stateLock.Unlock();
  state.large = m_large.load();
  state.wide = m_wide.load();

  const int width = Rect().Width();
  const int height = Rect().Height();
  // Without a window or face bitmap the drawing is skipped, but the steps after the block still
  // run, so the rendering flag comes down.
  if (GetSafeHwnd() && Bitmap()->GetSafeHandle()) {
    // 4.
    CClientDC windowDC(this);
    CDC dc;
    dc.CreateCompatibleDC(&windowDC);
    dc.SetBkMode(TRANSPARENT);
    // Held from before the bitmap is selected until after it is deselected, as GDI allows a bitmap
    // in only one DC at a time.
    LockBitmap();
    CBitmap* oldBitmap = dc.SelectObject(Bitmap());
    CFont* oldFont = dc.SelectObject(&m_captionFont);
    // 5.
    const COLORREF color = faceColor ? faceColor(state, now) : SENSOR_COLOR_FAULT;
    SetFaceColor(color);
    CBrush brush;
    brush.CreateSolidBrush(color);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, kCaptionPen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.FillSolidRect(0, 0, width, height, BackgroundColor());
    DrawShadowBorder(dc);
    // 6.
    if (content)
      content(dc, state, now);
    // 7.
    dc.SelectObject(oldPen);
    // Brush and pen are destroyed before dc, in reverse order of declaration. GDI won't delete a
    // pen or brush that is still selected, so the old objects go back first.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
    UnlockBitmap();
    Invalidate(FALSE);
  }
  ++m_renderCount;
  m_rendering.store(false);
  // Reads and clears the note in one step, so several requests during one render lead to a single
  // post. That post usually lands inside the throttle window and is drawn by the timer.
  if (m_requestedWhileRendering.exchange(false))
    PostRender();
}

// ----- Drawing helpers ----------------------------------------------------------------------------

const CSensorButton::Picture* CSensorButton::FindPicture(UINT bitmapId) const
{
  // An id whose bitmap didn't load gives nullptr just like an unknown id, so callers handle both
  // alike.
  for (int i = 0; i < 6; ++i)
    if (m_pictures[i].id == bitmapId)
      return m_pictures[i].previous ? &m_pictures[i] : nullptr;
  return nullptr;
}

CSize CSensorButton::PictureSize(UINT bitmapId) const
{
  const Picture* p = FindPicture(bitmapId);
  return p ? p->size : CSize(0, 0);
}

void CSensorButton::DrawPicture(CDC& dc, UINT bitmapId, int x, int y)
{
  const Picture* p = FindPicture(bitmapId);
  if (!p)
    return;
  const COLORREF key = bitmapId == IDB_SENSOR_SITE_MAIL ? kMailKey : kPictureKey;
  // Source and target sizes are equal, so the picture is copied unscaled.
  _transparentblt(dc.GetSafeHdc(), x, y, p->size.cx, p->size.cy, p->dc.GetSafeHdc(), 0, 0, p->size.cx,
                  p->size.cy, key);
}

void CSensorButton::DrawAutoBadge(CDC& dc, SensorAutoBadge badge)
{
  UINT id = 0;
  switch (badge) {
  case SensorAutoBadge::None:
    return;
  case SensorAutoBadge::AutoBad:
    id = IDB_SENSOR_AUTO_BAD;
    break;
  case SensorAutoBadge::Auto:
    id = IDB_SENSOR_AUTO;
    break;
  case SensorAutoBadge::Blank:
    id = IDB_SENSOR_AUTO_BLANK;
    break;
  }
  // Example: a 41 x 17 badge on a 200 x 100 face goes to x = 200 - 41 - 7 = 152, y = 100 - 17 - 7
  // = 76.
  const CSize size = PictureSize(id);
  DrawPicture(dc, id, Rect().Width() - size.cx - kCornerInset, Rect().Height() - size.cy - kCornerInset);
}

void CSensorButton::DrawSiteIcon(CDC& dc, const SensorButtonState& state)
{
  const SensorSiteIcon icon = SensorSiteIconFor(state);
  if (icon == SensorSiteIcon::None)
    return;
  const UINT id = icon == SensorSiteIcon::Connected ? IDB_SENSOR_SITE_CONNECTED : IDB_SENSOR_SITE_DISCONNECTED;
  const CSize size = PictureSize(id);
  DrawPicture(dc, id, Rect().Width() - size.cx - kCornerInset, 0);
  // Reached only while the site client is active, so mail alone shows nothing. It is drawn second
  // to lie over the site icon, with its right edge at the same inset.
  if (state.siteClientMail) {
    const CSize mail = PictureSize(IDB_SENSOR_SITE_MAIL);
    DrawPicture(dc, IDB_SENSOR_SITE_MAIL, Rect().Width() - mail.cx - kCornerInset, 0);
  }
}

void CSensorButton::DrawWarningText(CDC& dc, const CString& text)
{
  CRect box(15, 0, Rect().Width() - 2, Rect().Height());
  // Uses the font and text colour set in dc, which is m_captionFont unless the content hook
  // selected another. DT_NOCLIP lets long text run past the box instead of being cut off.
  dc.DrawText(text, &box, DT_WORDBREAK | DT_VCENTER | DT_NOCLIP);
}

// ----- The tile without a sensor ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNoSensorButton, CSensorButton)
ON_MESSAGE(WM_SENSORBUTTON_UPDATE, &CNoSensorButton::OnUpdate)
END_MESSAGE_MAP()

LRESULT CNoSensorButton::OnUpdate(WPARAM, LPARAM)
{
  // This class's message map is searched before the base's, so update posts end here and
  // RenderButton isn't called.
  if (GetSafeHwnd())
    Invalidate(FALSE);
  return 0;
}
