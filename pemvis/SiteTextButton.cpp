/*
 * Draws a list of text lines into an off-screen bitmap when a render gets through the throttle and
 * finds something to show. Update() posts a message whose handler reaches Render; Render takes
 * fresh values from the machine hook and calls the seven-argument Update, which copies the state,
 * sizes the bitmap and lets DrawLines lay out the text. m_lock guards the items, values, redraw
 * flag and extents, while the bitmap lock guards the bitmap and the text colour. Where both are
 * held, the bitmap lock is taken first, so keep that order.
 */
#include "pemvis/SiteTextButton.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/QuantityUnits.h"

#include <climits>

namespace {

// As a COLORREF this is 0xFFFFFFFF. RGB() leaves the high byte zero, so no colour made with it can
// be mistaken for the default.
constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);
// The timer that renders a request the 150 ms throttle held back.
constexpr UINT_PTR kDeferredRenderTimer = 1;
constexpr DWORD kThrottleMs = 150;

// Unset sizes stand for 150 tenths of a point.
int ItemSize(int size)
{
  return size == SITETEXT_NONE ? 150 : size;
}

// The arrows in place of the cut and fill keywords: characters 199 (fill) and 200 (cut) of the
// "WINGDINGS 3" face. That face is not among the installed fonts, so the panel draws an up
// arrow (fill) and a down arrow (cut) of the arrow font's height instead of the glyphs.
struct ArrowBox {
  int width;
  int height;
};
// Takes the box from the arrow font's ascent, or 10 if the metrics give none: an ascent of 20
// makes a box 15 wide and 20 high. The previous font goes back in because DrawLines goes on
// measuring text with the same context.
ArrowBox ArrowSize(CDC& dc, CFont& arrowFont)
{
  CFont* old = dc.SelectObject(&arrowFont);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(old);
  const int h = tm.tmAscent > 0 ? tm.tmAscent : 10;
  return {h * 3 / 4, h};
}

// Leaves a sixth of the height free above and below the triangle: a box of 15 by 20 at y 0 has an
// inset of 3, so the arrow runs from y 3 to y 17. Brush and pen share the colour, so no outline
// shows.
void DrawArrow(CDC& dc, int x, int y, ArrowBox box, bool up, COLORREF colour)
{
  const int inset = box.height / 6;
  const int top = y + inset;
  const int bottom = y + box.height - inset;
  POINT points[3];
  if (up) {
    points[0] = {x + box.width / 2, top};
    points[1] = {x, bottom};
    points[2] = {x + box.width, bottom};
  } else {
    points[0] = {x, top};
    points[1] = {x + box.width, top};
    points[2] = {x + box.width / 2, bottom};
  }
  CBrush brush(colour);
  CPen pen(PS_SOLID, 1, colour);
  CBrush* oldBrush = dc.SelectObject(&brush);
  CPen* oldPen = dc.SelectObject(&pen);
  dc.Polygon(points, 3);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

bool ReversedPosition(ButtonPosition p)
{
  return p == 3 || p == 4 || p == 5;
}

} // namespace

BEGIN_MESSAGE_MAP(CSiteTextButton, VU21BitmapButton)
ON_MESSAGE(WM_SITETEXT_UPDATE, &CSiteTextButton::OnUpdate)
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSiteTextButton::CSiteTextButton(CWnd* parent, UINT id, COLORREF textColor, ButtonPosition position)
    : VU21BitmapButton(parent, id, L"", V21_TRANSPARENT_COLOR, V21_TRANSPARENT_COLOR, V21_TRANSPARENT_COLOR,
                       nullptr, textColor, 0, false),
      m_position(position), m_textColor(textColor), m_tick([] { return ::GetTickCount(); })
{
  CreateFonts();
  SetDefaultSiteTextItems();
  // Virtual calls made during construction stop at this class, so this first render runs the empty
  // hook here and not the one of a derived panel. m_tick must already be set, as Render reads it
  // first.
  RenderButton();
}

CSiteTextButton::~CSiteTextButton()
{
  if (m_hWnd && m_deferred)
    KillTimer(kDeferredRenderTimer);
  DeleteFonts();
}

void CSiteTextButton::CreateFonts()
{
  for (int k = 0; k < 5; ++k) {
    m_textFonts[k].CreatePointFont(kSizeClasses[k], _V21ButtonFont());
    // The arrow font is 1.4 times the text font of its class: 100 tenths of a point give 140, and
    // 125 give 175.
    m_arrowFonts[k].CreatePointFont(kSizeClasses[k] * 14 / 10, L"WINGDINGS 3");
  }
}

void CSiteTextButton::DeleteFonts()
{
  for (int k = 0; k < 5; ++k) {
    m_textFonts[k].DeleteObject();
    m_arrowFonts[k].DeleteObject();
  }
}

void CSiteTextButton::ReCreate(CWnd* parent, UINT id)
{
  ResetButton(parent, id, L"Station ", V21_TRANSPARENT_COLOR, V21_TRANSPARENT_COLOR, V21_TRANSPARENT_COLOR,
              nullptr, RGB(255, 0, 0), 0);
}

void CSiteTextButton::Update()
{
  RequestRender();
}

// Posting keeps the drawing off the caller's thread. A call made while Render is running posts
// nothing, so a hook that calls Update() doesn't set off one render after another.
void CSiteTextButton::RequestRender()
{
  if (!m_rendering.load() && m_hWnd)
    PostMessage(WM_SITETEXT_UPDATE, 0, 0);
}

LRESULT CSiteTextButton::OnUpdate(WPARAM, LPARAM)
{
  RenderButton();
  return 0;
}

// Default() hands the message to the default window procedure, so a paint handler of the base
// class isn't run, and no render starts from here.
void CSiteTextButton::OnPaint()
{
  Default();
}

// A Windows timer repeats until it is killed. Render(false) skips the throttle and kills this one
// while m_deferred is set, so several held-back requests end in one render. Other ids go on to the
// base class.
void CSiteTextButton::OnTimer(UINT_PTR id)
{
  if (id != kDeferredRenderTimer) {
    VU21BitmapButton::OnTimer(id);
    return;
  }
  // The throttle's window has ended: draw what the held-back request asked for.
  Render(false);
}

void CSiteTextButton::RenderButton()
{
  Render(true);
}

void CSiteTextButton::Render(bool throttled)
{
  const DWORD now = m_tick();
  // With the last render at tick 1000, a request at 1060 sets the timer for the remaining 90 ms.
  // Another at 1100 finds m_deferred set and adds nothing, and the timer then renders at about
  // 1150 with the values of that moment.
  if (throttled && m_lastRender < now && now < m_lastRender + kThrottleMs) {
    // A request inside the window is rendered when the window ends, so the panel never keeps
    // showing values that have changed since.
    if (!m_deferred && m_hWnd) {
      m_deferred = true;
      SetTimer(kDeferredRenderTimer, m_lastRender + kThrottleMs - now, nullptr);
    }
    return;
  }
  // A render that gets through also serves the request that was waiting, so its timer is dropped.
  if (m_deferred) {
    if (m_hWnd)
      KillTimer(kDeferredRenderTimer);
    m_deferred = false;
  }
  m_lastRender = now;
  m_rendering.store(true);
  // Held across both the reset and the hook, so that no other thread reads values that are cleared
  // but not yet filled. ResetNavigationValues locks again, which works because a critical section
  // lets its owning thread enter more than once.
  m_lock.Lock();
  ResetNavigationValues();
  GetNavigationValuesFromMachine();
  m_lock.Unlock();
  // The colour is read under the bitmap lock because SetTextColor writes it under that one, not
  // under m_lock.
  LockBitmap();
  const COLORREF textColor = m_textColor;
  UnlockBitmap();
  Update(L"", V21_TRANSPARENT_COLOR, V21_TRANSPARENT_COLOR, V21_TRANSPARENT_COLOR, nullptr, textColor, TRUE);
  m_rendering.store(false);
  // Counts passes that got through the throttle, including those where Update finds nothing to
  // draw.
  ++m_renders;
}

void CSiteTextButton::Update(LPCWSTR, COLORREF face, COLORREF background, COLORREF border, HFONT font,
                             COLORREF textColor, BOOL redraw)
{
  if (!m_hWnd)
    return;
  // Drawing works on copies, so a setter on another thread waits only for the copying and a line
  // can't change halfway through the layout.
  m_lock.Lock();
  const std::vector<Item> items = m_items;
  const SiteTextValues values = m_values;
  bool redrawFlag = m_redraw;
  m_lock.Unlock();
  if (items.empty() && !redrawFlag)
    return;

  // The first line with text decides whether anything changed.
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  CString first;
  for (const Item& item : items) {
    first = FormatSiteTextItem(values, item.id, units);
    if (!first.IsEmpty())
      break;
  }
  m_lock.Lock();
  // When the last text disappears, say from "Pt.: 7" to an empty line, the summary differs and
  // raises the flag, so one more pass wipes the old text. The next pass finds both empty and
  // returns below. A line with text is drawn whether or not it changed.
  if (first != m_summary)
    m_redraw = true;
  m_summary = first;
  redrawFlag = m_redraw;
  if (first.IsEmpty() && !redrawFlag) {
    m_lock.Unlock();
    return;
  }
  // Cleared before the drawing starts, so a flag raised by a setter meanwhile survives for the
  // next render.
  m_redraw = false;
  m_lock.Unlock();

  // The bitmap stays locked until the face is finished, so a return added further down must unlock
  // it first.
  LockBitmap();
  CClientDC windowDC(this);
  CRect window;
  GetWindowRect(&window);
  if (CWnd* parent = GetParent())
    parent->ScreenToClient(&window);
  // The bitmap is rebuilt only when the panel has moved or changed size. It is 2 smaller each way,
  // 118 by 38 for a window of 120 by 40, hence the test for more than 2. The old one is deleted
  // first because the CBitmap object can hold just one handle.
  if (window != Rect() && window.Width() > 2 && window.Height() > 2) {
    Rect() = window;
    Bitmap()->DeleteObject();
    Bitmap()->CreateCompatibleBitmap(&windowDC, window.Width() - 2, window.Height() - 2);
  }

  // Colours: -1 stands for the defaults; a locked control shows it.
  if (face == kDefaultColour)
    face = ::GetSysColor(COLOR_BTNFACE);
  if (background == kDefaultColour)
    background = VU21GenericDlg::GetBkColor();
  if (border == kDefaultColour)
    border = ::GetSysColor(COLOR_BTNTEXT);
  if (textColor == kDefaultColour)
    textColor = ::GetSysColor(COLOR_BTNTEXT);
  const CQuantityUnits* lockUnits = CQuantityUnits::Instance();
  CWnd* parent = GetParent();
  const bool locked = parent && lockUnits->IsDialogCtrlLocked(parent->GetSafeHwnd(), GetDlgCtrlID());
  // A locked control gets a red face during supervisor lockdown and a grey border otherwise. The
  // rounded box that shows these colours is drawn only for a locked control; an unlocked panel has
  // nothing but its background behind the text.
  if (locked) {
    if (lockUnits->SupervisorButtonLockdownActive())
      face = RGB(255, 0, 0);
    else
      border = ::GetSysColor(COLOR_GRAYTEXT);
  }
  SetFaceColor(face);
  SetBackgroundColor(background);

  CDC dc;
  dc.CreateCompatibleDC(&windowDC);
  dc.SetBkMode(TRANSPARENT);
  CBitmap* oldBitmap = dc.SelectObject(Bitmap());
  // DrawLines leaves its last font selected, so the font to restore is noted before it runs.
  CFont* oldFont = dc.GetCurrentFont();
  const CRect r = Rect();
  dc.FillSolidRect(0, 0, r.Width(), r.Height(), background);
  if (locked) {
    CBrush brush(face);
    CPen pen(PS_SOLID, 1, border);
    CBrush* oldBrush = dc.SelectObject(&brush);
    CPen* oldPen = dc.SelectObject(&pen);
    dc.RoundRect(0, 0, r.Width() - 2, r.Height() - 2, Radius(), Radius());
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
  }
  DrawLines(dc, items, values, font, textColor);
  if (redraw)
    Invalidate(FALSE);
  dc.SelectObject(oldFont);
  // The bitmap must leave this context, or a later change of size could not delete it.
  dc.SelectObject(oldBitmap);
  UnlockBitmap();
  // The window shows the new face when it is next painted.
  ValidateRect(nullptr);
}

void CSiteTextButton::DrawLines(CDC& dc, const std::vector<Item>& items, const SiteTextValues& values,
                                HFONT font, COLORREF textColor)
{
  const CQuantityUnits& units = *CQuantityUnits::Instance();
  const int w = Rect().Width();
  const int h = Rect().Height();
  const int n = static_cast<int>(items.size());
  const bool reverse = ReversedPosition(m_position);
  const bool right = m_position == 2 || m_position == 5;
  const bool left = m_position == 0 || m_position == 3;
  const bool bottom = m_position == 3 || m_position == 5;
  const bool centred = !left && !right;
  CRect idExtent;
  CString idText;
  CRect topExtent;
  CRect bottomExtent;
  bool firstLine = true;
  int lineTop = 0;
  for (int j = 0; j < n; ++j) {
    const Item& item = items[reverse ? n - 1 - j : j];
    CString text = FormatSiteTextItem(values, item.id, units);
    // With this warning on and a poor position, the other lines are blanked, so that figures from
    // a bad fix aren't taken for good ones.
    if (values.lowQualityPositionWarning && !values.positionQualityGood && item.id != SITETEXT_SENSOR_WARNING)
      text.Empty();
    CFont* textFont = font ? CFont::FromHandle(font) : &m_textFonts[item.sizeClass];
    dc.SelectObject(textFont);
    // An empty line takes no height, since lineTop isn't advanced. For the point name an extent
    // one pixel wide and one digit high is still kept, so GetIDTextExtent can tell where the name
    // would stand.
    if (text.IsEmpty()) {
      if (item.id == 0) {
        const CSize one = dc.GetTextExtent(CString(L"1"));
        idExtent = CRect(1, lineTop, 2, lineTop + one.cy);
        idText.Empty();
      }
      continue;
    }
    dc.SetTextColor(item.colour == kDefaultColour ? textColor : item.colour);
    // Only the height of this extent is used. The width is summed from the pieces, because an
    // arrow is not as wide as the keyword it replaces.
    const CSize extent = dc.GetTextExtent(text);
    // Lay the pieces out as one run, so that a line with arrows keeps its alignment.
    const std::vector<SiteTextPiece> pieces = SplitSiteTextLine(text);
    const ArrowBox arrow = ArrowSize(dc, m_arrowFonts[item.sizeClass]);
    int runWidth = 0;
    for (const SiteTextPiece& piece : pieces)
      runWidth += piece.kind == SiteTextPiece::Text ? dc.GetTextExtent(piece.text).cx : arrow.width;
    // For a panel 103 wide and a run of 40, x is 1 on the left, 61 on the right and 31 when
    // centred. The right edge allows for the bitmap being 2 narrower than the window.
    int x = 1;
    if (right)
      x = (w - 2) - runWidth;
    else if (centred)
      x = 1 + ((w - 2 - 1) - runWidth) / 2;
    int y = lineTop;
    // Bottom corners build upwards: with h 100 and text 20 high, the first line drawn gets y 78
    // and the next, at lineTop 18, gets y 60. Listing the items in reverse keeps their reading
    // order from top to bottom.
    if (bottom)
      y = (h - lineTop - 2) - extent.cy;
    else if (centred)
      y = lineTop + ((h - lineTop - 2 - lineTop) - extent.cy) / 2;
    const CRect measured(x, y, x + runWidth, y + extent.cy);
    if (item.id == 0 || item.id == 2) {
      idExtent = measured;
      idText = text;
    }
    // Drawing order picks these two extents: the first line with text, then the latest one.
    if (firstLine)
      topExtent = measured;
    firstLine = false;
    bottomExtent = measured;
    const COLORREF colour = dc.GetTextColor();
    for (const SiteTextPiece& piece : pieces) {
      if (piece.kind == SiteTextPiece::Text) {
        const CSize size = dc.GetTextExtent(piece.text);
        CRect pr(x, y, x + size.cx, y + size.cy);
        dc.DrawText(piece.text, &pr, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
        x += size.cx;
      } else {
        DrawArrow(dc, x, y - 3, arrow, piece.kind == SiteTextPiece::FillArrow, colour);
        x += arrow.width;
      }
    }
    // Neighbouring lines overlap by 2 pixels, which closes up the list.
    lineTop += extent.cy - 2;
  }
  // Published together at the end, so a getter on another thread doesn't see the extents of a
  // half-finished layout.
  m_lock.Lock();
  m_idExtent = idExtent;
  m_idText = idText;
  m_topExtent = topExtent;
  m_bottomExtent = bottomExtent;
  m_lock.Unlock();
}

// A negative index appends as well. The size class is fixed here and picks the font later: a size
// of 160 falls in class 3 and is drawn at 200. The item is built before the lock is taken, which
// keeps the lock short.
void CSiteTextButton::SetSiteTextItems(int index, SiteTextItemID id, int size, COLORREF colour,
                                       const CString& face)
{
  Item item;
  item.id = id;
  item.size = ItemSize(size);
  item.colour = colour == V21_TRANSPARENT_COLOR ? kDefaultColour : colour;
  item.face = face.IsEmpty() ? CString(_V21ButtonFont()) : face;
  item.sizeClass = SiteTextSizeClass(item.size);
  m_lock.Lock();
  if (index >= 0 && index < static_cast<int>(m_items.size()))
    m_items[static_cast<std::size_t>(index)] = item;
  else
    m_items.push_back(item);
  m_lock.Unlock();
}

void CSiteTextButton::SetDefaultSiteTextItems()
{
  m_lock.Lock();
  m_items.clear();
  // This undoes an earlier DisplayBothCutFills(false), so callers set that flag after resetting
  // the items.
  m_values.bothCutFills = true;
  m_redraw = true;
  m_lock.Unlock();
}

std::vector<CSiteTextButton::Item> CSiteTextButton::Items()
{
  m_lock.Lock();
  std::vector<Item> items = m_items;
  m_lock.Unlock();
  return items;
}

namespace {

// Stores a value under the lock and asks for a redraw when it changes.
template <class T> void StoreWithRedraw(CCriticalSection& lock, T& field, T value, bool& redraw)
{
  lock.Lock();
  if (field != value)
    redraw = true;
  field = value;
  lock.Unlock();
}

// Leaves the redraw flag alone. Neither this nor StoreWithRedraw asks for a render, so a caller
// that wants the new value shown follows with Update().
template <class T> void Store(CCriticalSection& lock, T& field, T value)
{
  lock.Lock();
  field = value;
  lock.Unlock();
}

} // namespace

void CSiteTextButton::SetTrackingStatus(int status)
{
  StoreWithRedraw(m_lock, m_values.trackingStatus, status, m_redraw);
}

void CSiteTextButton::SetBatteryLowStatus(bool low)
{
  StoreWithRedraw(m_lock, m_values.batteryLow, low, m_redraw);
}

void CSiteTextButton::SetTiltOverStatus(bool tiltOver)
{
  StoreWithRedraw(m_lock, m_values.tiltOver, tiltOver, m_redraw);
}

void CSiteTextButton::SetSlaughterCount(int count)
{
  Store(m_lock, m_values.slaughterCount, count);
}

void CSiteTextButton::SetEquipmentHeight(double height)
{
  Store(m_lock, m_values.equipmentHeight, height);
}

void CSiteTextButton::SetExtraVSurfOffset(double offset)
{
  Store(m_lock, m_values.verticalOffset, offset);
}

void CSiteTextButton::SetMaxRMSValues(double horizontal, double vertical)
{
  // One lock for both limits, so a render can't pair a new one with an old one.
  m_lock.Lock();
  m_values.maxHorizontalRMS = horizontal;
  m_values.maxVerticalRMS = vertical;
  m_lock.Unlock();
}

void CSiteTextButton::DisplayTotalstationInformation(bool show)
{
  Store(m_lock, m_values.totalStationInformation, show);
}

void CSiteTextButton::DisplayLowPrecisionWarning(bool show)
{
  Store(m_lock, m_values.lowPrecisionWarning, show);
}

void CSiteTextButton::DisplayLowQualityPositionWarning(bool show)
{
  Store(m_lock, m_values.lowQualityPositionWarning, show);
}

void CSiteTextButton::DisplayDaylightInformation(bool show)
{
  Store(m_lock, m_values.daylightInformation, show);
}

void CSiteTextButton::DisplayBothCutFills(bool show)
{
  Store(m_lock, m_values.bothCutFills, show);
}

void CSiteTextButton::SetUsepzGPS(bool use)
{
  Store(m_lock, m_values.usepzGPS, use);
}

void CSiteTextButton::SetCustomMsg(const CString& message)
{
  // Under the lock: the render reads the message from another thread.
  Store(m_lock, m_values.customMessage, message);
}

void CSiteTextButton::SetTextColor(COLORREF color)
{
  LockBitmap();
  m_textColor = color;
  UnlockBitmap();
}

// The extent and the text are copied under one lock and so belong to the same render. A null text
// pointer asks for the extent alone.
CRect CSiteTextButton::GetIDTextExtent(CString* text)
{
  m_lock.Lock();
  const CRect extent = m_idExtent;
  if (text)
    *text = m_idText;
  m_lock.Unlock();
  return extent;
}

CRect CSiteTextButton::GetTopItemTextExtent()
{
  m_lock.Lock();
  const CRect extent = m_topExtent;
  m_lock.Unlock();
  return extent;
}

CRect CSiteTextButton::GetBottomItemTextExtent()
{
  m_lock.Lock();
  const CRect extent = m_bottomExtent;
  m_lock.Unlock();
  return extent;
}

// No lock protects the clock, so set it when no render can be running. It must not be empty,
// because Render calls it without a check.
void CSiteTextButton::SetTickSource(std::function<DWORD()> tick)
{
  m_tick = std::move(tick);
}

// A hook that already holds m_lock may call this, as the same thread can take the lock again.
CString CSiteTextButton::FormatSiteTextString(SiteTextItemID id)
{
  m_lock.Lock();
  const CString text = FormatSiteTextItem(m_values, id, *CQuantityUnits::Instance());
  m_lock.Unlock();
  return text;
}

void CSiteTextButton::ResetNavigationValues()
{
  m_lock.Lock();
  m_values.ResetNavigation();
  m_lock.Unlock();
}
