/*
 * Shows a row of image buttons, follows the mouse over them and posts their commands. LoadToolBar
 * fills in the sizes, the button list and the image strip; painting, hit testing and tips take
 * positions from GetItemRect, so what is drawn and what is clicked agree. A button's state is its
 * style bits: the mouse handlers set the pressed bit, and the update pass sets disabled and
 * checked through a command object. A pointer over a button gives a hint in the frame at once and
 * a tip window after a delay. The feature-pack toolbar reuses this and can ask its owner for the
 * button states.
 */
#include "platform/mfc/ToolBar.h"

#include "platform/base/Module.h"
#include "platform/gui/ResourceData.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/Frame.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CMFCToolBar, CToolBar)
IMPLEMENT_DYNAMIC(CMFCMenuBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMFCToolBar, CToolBar)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMFCToolBar::OnIdleUpdateOwnerCmdUI)
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kTipTimer = 1;
// Milliseconds the pointer has to stay on one button before its tip shows.
constexpr UINT kTipDelay = 400;
constexpr int kSeparatorWidth = 8;
constexpr int kMargin = 3;
constexpr COLORREF kImageBackground = RGB(192, 192, 192); // the strip's see-through colour

// The pixels of one image of the strip that draw its shape: neither the see-through colour nor
// the light colours (face and highlight) that vanish on a grey button.
std::vector<bool> Silhouette(HBITMAP strip, int image, SIZE size)
{
  BITMAP bm{};
  // Image 2 of a strip with 16-pixel images needs a bitmap at least 48 wide. The empty result
  // tells the caller to draw nothing.
  if (!::GetObjectW(strip, sizeof(bm), &bm) || bm.bmWidth < (image + 1) * size.cx || bm.bmHeight < size.cy)
    return {};
  BITMAPINFO info{};
  // A negative height asks for rows from the top down, and 32-bit pixels need no padding at the
  // row ends, so a pixel's index is simply row * width + column.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<std::uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(bm.bmHeight));
  HDC screen = ::GetDC(nullptr);
  const int lines =
      ::GetDIBits(screen, strip, 0, static_cast<UINT>(bm.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (lines <= 0)
    return {};
  // A COLORREF keeps red in its low byte, a 32-bit bitmap pixel keeps blue there. RGB(10, 36, 106)
  // is 0x6A240A as a COLORREF and 0x0A246A as a pixel.
  auto rgb = [](COLORREF c) {
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  const std::uint32_t clear[] = {rgb(kImageBackground), rgb(::GetSysColor(COLOR_BTNFACE)),
                                 rgb(::GetSysColor(COLOR_BTNHIGHLIGHT)), 0xFFFFFFu};
  std::vector<bool> shape(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
  for (int row = 0; row < size.cy; ++row)
    for (int col = 0; col < size.cx; ++col) {
      // Column 3 of image 2 in a strip of 16-pixel images is pixel 35 of its row. The mask drops
      // the unused top byte, which would spoil the comparison.
      const std::uint32_t p =
          pixels[static_cast<size_t>(row * bm.bmWidth + image * size.cx + col)] & 0xFFFFFFu;
      shape[static_cast<size_t>(row * size.cx + col)] =
          std::find(std::begin(clear), std::end(clear), p) == std::end(clear);
    }
  return shape;
}

// Paints the window's own text, so ShowTip only has to set that text and invalidate the window.
LRESULT CALLBACK TipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_INFOBK));
    // Room for 255 characters and the terminator; a longer tip is cut.
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_INFOTEXT));
    ::DrawTextW(dc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::EndPaint(hwnd, &ps);
    return 0;
  }
  // A click on the tip must not take the activation from the frame.
  if (msg == WM_MOUSEACTIVATE)
    return MA_NOACTIVATE;
  // Lets the mouse through to the window below; otherwise a tip lying over the bar would count as
  // the pointer leaving it.
  if (msg == WM_NCHITTEST)
    return HTTRANSPARENT;
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

LPCWSTR TipClass()
{
  // The static initialiser registers the class on the first call and not again.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TipProc;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"VelmoraToolTip";
    return ::RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  return L"VelmoraToolTip";
}

// Enables and checks one button from an update handler.
class CToolCmdUI : public CCmdUI {
public:
  CToolBar* bar = nullptr;
  void Enable(BOOL bOn) override
  {
    m_bEnableChanged = TRUE;
    const int i = static_cast<int>(m_nIndex);
    const UINT style = bar->GetButtonStyle(i);
    // Disabling also takes away the pressed look, so a button disabled while it is held down does
    // not stay sunken.
    bar->SetButtonStyle(i, bOn ? (style & ~TBBS_DISABLED) : ((style | TBBS_DISABLED) & ~TBBS_PRESSED));
  }
  void SetCheck(int nCheck) override
  {
    const int i = static_cast<int>(m_nIndex);
    // Checked and indeterminate exclude each other, so both are cleared before one is set; a value
    // of 0 leaves both off.
    UINT style = bar->GetButtonStyle(i) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (nCheck == 1)
      style |= TBBS_CHECKED;
    else if (nCheck == 2)
      style |= TBBS_INDETERMINATE;
    bar->SetButtonStyle(i, style | TBBS_CHECKBOX);
  }
  // Buttons are drawn without text, so a handler's text has no use here.
  void SetText(LPCTSTR) override {}
};

} // namespace

// The bar owns its image strip: a bitmap given to SetBitmap is deleted here or when another
// replaces it.
CToolBar::~CToolBar()
{
  if (m_hbmImageWell)
    ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
  return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect rcBorders, UINT nID)
{
  // A style without an alignment bit puts the bar at the top.
  if (!(dwStyle & CBRS_ALIGN_ANY))
    dwStyle |= CBRS_TOP;
  m_rectBorders = rcBorders;
  return CreateBar(pParentWnd, dwStyle, nID);
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
  // Version, image width and height, count, then one id per button (0 for a separator).
  auto bytes = platform::gui::FindResourceBytes(AfxFindResourceHandle(lpszResourceName, RT_TOOLBAR),
                                                lpszResourceName, RT_TOOLBAR);
  if (!bytes)
    return FALSE;
  platform::gui::ResourceReader r(bytes->data, bytes->size);
  const WORD version = r.U16();
  const WORD width = r.U16(), height = r.U16(), count = r.U16();
  std::vector<UINT> ids;
  for (WORD i = 0; i < count && r.ok(); ++i)
    ids.push_back(r.U16());
  // Checked before anything is stored, so a resource that is cut short or of another version
  // leaves the bar as it was.
  if (!r.ok() || version != 1 || width == 0 || height == 0)
    return FALSE;
  // A button is 7 pixels larger than its image each way: 16 by 15 images give 23 by 22 buttons.
  // The sizes come before SetButtons, which may lay out the frame with them.
  SetSizes(CSize(width + 7, height + 7), CSize(width, height));
  if (!SetButtons(ids.data(), static_cast<int>(ids.size())))
    return FALSE;
  // The image strip has the same resource name. If it cannot be loaded the result is FALSE, though
  // the new buttons stay.
  return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName)
{
  HBITMAP bitmap = ::LoadBitmapW(AfxFindResourceHandle(lpszResourceName, RT_BITMAP), lpszResourceName);
  return bitmap ? SetBitmap(bitmap) : FALSE;
}

BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
  // Setting the current bitmap again must not delete it.
  if (m_hbmImageWell && m_hbmImageWell != hbmImageWell)
    ::DeleteObject(m_hbmImageWell);
  m_hbmImageWell = hbmImageWell;
  if (m_hWnd)
    Invalidate();
  // A null bitmap removes the images and gives FALSE.
  return hbmImageWell != nullptr;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
  m_buttons.clear();
  // Counts real buttons only, as the strip has no image for a separator: button, separator, button
  // take images 0, none and 1.
  int image = 0;
  for (int i = 0; i < nIDCount; ++i) {
    Button b;
    b.id = lpIDArray ? lpIDArray[i] : 0;
    if (b.id == ID_SEPARATOR)
      b.style = TBBS_SEPARATOR;
    else
      b.image = image++;
    m_buttons.push_back(b);
  }
  if (m_hWnd) {
    Invalidate();
    // A docked bar's frame lays out its bars again for the new buttons.
    if (CFrameWnd* frame = GetDockingFrame())
      frame->RecalcLayout();
  }
  return TRUE;
}

// Stores the sizes without a repaint; they take effect at the next layout or paint.
void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
  m_sizeButton = sizeButton;
  m_sizeImage = sizeImage;
}

// Separators are passed over, so an id held by one is not found.
int CToolBar::CommandToIndex(UINT nIDFind) const
{
  for (size_t i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i].id == nIDFind && !(m_buttons[i].style & TBBS_SEPARATOR))
      return static_cast<int>(i);
  return -1;
}

UINT CToolBar::GetItemID(int nIndex) const
{
  return nIndex >= 0 && nIndex < GetCount() ? m_buttons[nIndex].id : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
  // Adds up the widths before the button. Without borders, 23-wide buttons around a separator
  // start at 3 and 34: 3 + 23 + 8. An index out of range gives an empty rectangle, which no point
  // hits.
  int x = kMargin + m_rectBorders.left;
  for (int i = 0; i < GetCount(); ++i) {
    const int w = (m_buttons[i].style & TBBS_SEPARATOR) ? kSeparatorWidth : m_sizeButton.cx;
    if (i == nIndex) {
      *lpRect = CRect(x, kMargin, x + w, kMargin + m_sizeButton.cy);
      return;
    }
    x += w;
  }
  *lpRect = CRect();
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
  return nIndex >= 0 && nIndex < GetCount() ? m_buttons[nIndex].style : 0;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
  // The update pass sets styles over and over; returning on an equal style keeps the buttons from
  // flickering.
  if (nIndex < 0 || nIndex >= GetCount() || m_buttons[nIndex].style == nStyle)
    return;
  m_buttons[nIndex].style = nStyle;
  if (m_hWnd) {
    CRect r;
    GetItemRect(nIndex, &r);
    InvalidateRect(&r);
  }
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
  nID = GetItemID(nIndex);
  nStyle = GetButtonStyle(nIndex);
  iImage = nIndex >= 0 && nIndex < GetCount() ? m_buttons[nIndex].image : -1;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
  if (nIndex < 0 || nIndex >= GetCount())
    return;
  m_buttons[nIndex].id = nID;
  m_buttons[nIndex].style = nStyle;
  m_buttons[nIndex].image = iImage;
  // The separator style may have changed, and with it the width and the place of the buttons after
  // it, so the whole bar is drawn again.
  if (m_hWnd)
    Invalidate();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText)
{
  if (nIndex < 0 || nIndex >= GetCount())
    return FALSE;
  // The text is only kept for GetButtonText, so no repaint is needed.
  m_buttons[nIndex].text = lpszText ? lpszText : L"";
  return TRUE;
}

CString CToolBar::GetButtonText(int nIndex) const
{
  return nIndex >= 0 && nIndex < GetCount() ? m_buttons[nIndex].text : CString();
}

// A command's string holds the hint, a newline and the tip: "Open a file\nOpen" gives "Open".
// Without a newline there is no tip.
CString CToolBar::ToolTipOf(UINT nID)
{
  CString text;
  text.LoadString(nID);
  const int newline = text.Find(L'\n');
  return newline < 0 ? CString() : text.Mid(newline + 1);
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
  // Buttons 22 high with a margin of 3 on both sides and no borders make a bar 28 thick.
  const int thickness = m_sizeButton.cy + 2 * kMargin + m_rectBorders.top + m_rectBorders.bottom;
  // The very large length asks for as much of the frame's edge as there is.
  return bHorz ? CSize(32767, thickness) : CSize(m_sizeButton.cx + 2 * kMargin, 32767);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
  UpdateButtons(pTarget, bDisableIfNoHndler);
}

void CToolBar::UpdateButtons(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
  if (!pTarget)
    return;
  CToolCmdUI state;
  // The command object writes back through SetButtonStyle at m_nIndex, so the index and the id
  // below must belong to the same button.
  state.bar = this;
  state.m_pOther = nullptr;
  state.m_nIndexMax = static_cast<UINT>(m_buttons.size());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    const Button& b = m_buttons[state.m_nIndex];
    if (b.style & TBBS_SEPARATOR)
      continue;
    state.m_nID = b.id;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

// Disabled buttons are found too, so that they still show hints and tips; the click handlers test
// the style themselves.
int CToolBar::HitTest(CPoint pt) const
{
  for (int i = 0; i < GetCount(); ++i) {
    CRect r;
    GetItemRect(i, &r);
    if (!(m_buttons[i].style & TBBS_SEPARATOR) && r.PtInRect(pt))
      return i;
  }
  return -1;
}

void CToolBar::DrawButton(HDC dc, const Button& b, const CRect& rect) const
{
  if (b.style & TBBS_SEPARATOR) {
    // The line stands in the middle of the separator and stops 2 pixels short of its top and
    // bottom.
    CRect line(rect.CenterPoint().x - 1, rect.top + 2, rect.CenterPoint().x + 1, rect.bottom - 2);
    ::DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
    return;
  }
  const bool down = (b.style & (TBBS_PRESSED | TBBS_CHECKED)) != 0;
  CRect r = rect;
  if (down) {
    if (b.style & TBBS_CHECKED)
      ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
  }
  // Without an image a button still shows its pressed or checked frame.
  if (!m_hbmImageWell || b.image < 0)
    return;
  // Centres the image: 16 pixels in a 23-wide button start 3 from its left, or 4 when it is down,
  // which makes it look pushed in.
  const int x = r.left + (r.Width() - m_sizeImage.cx) / 2 + (down ? 1 : 0);
  const int y = r.top + (r.Height() - m_sizeImage.cy) / 2 + (down ? 1 : 0);
  if (b.style & TBBS_DISABLED) {
    DrawDisabledImage(dc, b.image, x, y);
    return;
  }
  HDC memory = ::CreateCompatibleDC(dc);
  // Image n starts n image widths into the strip; its background colour is left out, so the
  // button's face shows through.
  HGDIOBJ old = ::SelectObject(memory, m_hbmImageWell);
  ::TransparentBlt(dc, x, y, m_sizeImage.cx, m_sizeImage.cy, memory, b.image * m_sizeImage.cx, 0,
                   m_sizeImage.cx, m_sizeImage.cy, kImageBackground);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

void CToolBar::DrawDisabledImage(HDC dc, int image, int x, int y) const
{
  // The shape is worked out for each drawing, so it follows the current system colours.
  const std::vector<bool> shape = Silhouette(m_hbmImageWell, image, m_sizeImage);
  if (shape.empty())
    return;
  // The standard look of a command that is not available: the image's shape embossed, a
  // highlight one pixel down and right under a shadow-grey copy.
  const int w = m_sizeImage.cx, h = m_sizeImage.cy, ew = w + 1, eh = h + 1;
  BITMAPINFO info{};
  // One pixel larger each way than the image, to hold the highlight's offset.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), ew, -eh, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP embossed = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!embossed || !bits) {
    if (embossed)
      ::DeleteObject(embossed);
    return;
  }
  auto* pixels = static_cast<std::uint32_t*>(bits);
  auto quad = [](COLORREF c) {
    return static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  };
  // Starts with the colour that TransparentBlt leaves out below, so only the embossed shape
  // reaches the button.
  std::fill(pixels, pixels + ew * eh, quad(kImageBackground));
  // The highlight goes first and the shadow over it. A shape pixel at (0, 0) puts the highlight at
  // (1, 1) and the shadow at (0, 0).
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint32_t colour = quad(::GetSysColor(pass == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
    const int offset = pass == 0 ? 1 : 0;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        if (shape[static_cast<size_t>(row * w + col)])
          pixels[(row + offset) * ew + col + offset] = colour;
  }
  HDC memory = ::CreateCompatibleDC(dc);
  // The old bitmap is selected back before the clean-up, because GDI does not delete a bitmap that
  // is still selected into a DC.
  HGDIOBJ old = ::SelectObject(memory, embossed);
  ::TransparentBlt(dc, x, y, ew, eh, memory, 0, 0, ew, eh, kImageBackground);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::DeleteObject(embossed);
}

void CToolBar::OnPaint()
{
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  ::FillRect(dc.m_hDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  for (int i = 0; i < GetCount(); ++i) {
    CRect r;
    GetItemRect(i, &r);
    DrawButton(dc.m_hDC, m_buttons[i], r);
  }
}

void CToolBar::OnLButtonDown(UINT, CPoint point)
{
  HideTip();
  const int i = HitTest(point);
  if (i < 0 || (m_buttons[i].style & TBBS_DISABLED))
    return;
  // Marks a click in progress: OnLButtonUp acts only when this is set, and OnTimer shows no tip
  // meanwhile.
  m_pressed = i;
  SetButtonStyle(i, m_buttons[i].style | TBBS_PRESSED);
  // With the capture, a release outside the bar still arrives and ends the click.
  SetCapture();
}

void CToolBar::OnLButtonUp(UINT, CPoint point)
{
  if (m_pressed < 0)
    return;
  const int i = m_pressed;
  m_pressed = -1;
  if (GetCapture() == this)
    ::ReleaseCapture();
  SetButtonStyle(i, m_buttons[i].style & ~TBBS_PRESSED);
  // Letting go away from the button cancels the click, and so does an update that disabled the
  // button while it was held.
  if (HitTest(point) != i || (m_buttons[i].style & TBBS_DISABLED))
    return;
  CWnd* owner = GetOwner();
  if (!owner)
    owner = GetParentFrame();
  // Posted, not sent, so the command runs after this handler has returned and may change or
  // destroy the bar.
  if (owner)
    owner->PostMessage(WM_COMMAND, MAKEWPARAM(m_buttons[i].id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
}

void CToolBar::OnMouseMove(UINT, CPoint point)
{
  const int i = HitTest(point);
  // Moves within one button change nothing, and must not restart the tip's delay.
  if (i == m_hot)
    return;
  // A request for the leave message holds until the pointer leaves, so moving from button to
  // button needs no new one.
  if (m_hot < 0) {
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    ::TrackMouseEvent(&tme);
  }
  m_hot = i;
  HideTip();
  // Setting the timer again under the same id restarts the delay for the new button.
  if (i >= 0)
    SetTimer(kTipTimer, kTipDelay);
  ShowFlyByHint(i);
}

void CToolBar::OnMouseLeave()
{
  m_hot = -1;
  KillTimer(kTipTimer);
  HideTip();
  ShowFlyByHint(-1);
}

void CToolBar::ShowFlyByHint(int index)
{
  CFrameWnd* frame = GetParentFrame();
  // Hints are for bars created with CBRS_FLYBY.
  if (!frame || !(m_dwStyle & CBRS_FLYBY))
    return;
  if (index < 0) {
    // Off the buttons the message pane goes back to the idle message when it shows a hint of
    // this bar (a progress text written there stays).
    if (m_hintShown)
      frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    m_hintShown = false;
    return;
  }
  // Remembers that the message pane holds this bar's hint, so that leaving the buttons resets the
  // pane only then.
  m_hintShown = true;
  CString prompt;
  // The hint is the part before the newline; ToolTipOf takes the part after it.
  if (prompt.LoadString(m_buttons[index].id) && prompt.Find(L'\n') >= 0)
    prompt = prompt.Left(prompt.Find(L'\n'));
  frame->SetMessageText(prompt);
}

void CToolBar::OnTimer(UINT_PTR nIDEvent)
{
  if (nIDEvent != kTipTimer)
    return;
  // A window timer keeps firing until it is stopped, and the tip is wanted once.
  KillTimer(kTipTimer);
  // By now the pointer may be on a separator or a button may be held down; neither gets a tip.
  if (m_hot >= 0 && m_pressed < 0)
    ShowTip(m_hot);
}

void CToolBar::ShowTip(int index)
{
  m_tipText = GetToolTipText(m_buttons[index].id);
  if (m_tipText.IsEmpty())
    return;
  CRect item;
  GetItemRect(index, &item);
  // The tip is a popup window, which is placed in screen coordinates.
  ClientToScreen(&item);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc, m_tipText, m_tipText.GetLength(), &size);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // Leaves room for the border and some space around the text: 60 by 13 becomes 70 by 19.
  const int w = size.cx + 10, h = size.cy + 6;
  // Made at the first tip and reused; HideTip only hides it, and OnDestroy destroys it.
  if (!m_hWndTip)
    m_hWndTip = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TipClass(), L"", WS_POPUP | WS_BORDER, 0,
                                  0, 0, 0, m_hWnd, nullptr, nullptr, nullptr);
  ::SetWindowTextW(m_hWndTip, m_tipText);
  ::SetWindowPos(m_hWndTip, HWND_TOPMOST, item.left, item.bottom + 2, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::InvalidateRect(m_hWndTip, nullptr, TRUE);
}

void CToolBar::HideTip()
{
  if (m_hWndTip)
    ::ShowWindow(m_hWndTip, SW_HIDE);
  m_tipText.Empty();
}

void CToolBar::OnDestroy()
{
  if (m_hWndTip)
    ::DestroyWindow(m_hWndTip);
  // Cleared so that HideTip does not use a dead handle, and a later ShowTip makes a new window.
  m_hWndTip = nullptr;
  CControlBar::OnDestroy();
}

// ----- Feature-pack bars ------------------------------------------------------------------------------

BOOL CMFCToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
  return CToolBar::CreateEx(pParentWnd, dwCtrlStyle, dwStyle, rcBorders, nID);
}

BOOL CMFCToolBar::LoadToolBar(UINT uiResID, UINT, UINT, BOOL, UINT, UINT, UINT)
{
  // The resource id alone decides what is loaded; the other arguments are ignored.
  return CToolBar::LoadToolBar(uiResID);
}

LRESULT CMFCToolBar::OnIdleUpdateOwnerCmdUI(WPARAM wParam, LPARAM lParam)
{
  // Bars routed through the frame use the ordinary update path, where the frame supplies the
  // button states.
  if (m_bRouteViaFrame)
    return OnIdleUpdateCmdUI(wParam, lParam);
  // A bar whose commands go to its owner takes their state from the owner too.
  if (!IsWindowVisible())
    return 0;
  CWnd* owner = GetOwner();
  if (!owner)
    owner = GetParent();
  // wParam carries the flag to disable buttons that have no handler.
  UpdateButtons(owner, static_cast<BOOL>(wParam));
  return 0;
}

BOOL CMFCMenuBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
  // Only creates the bar window; unlike the toolbar, no default alignment is added to the style.
  return CreateBar(pParentWnd, dwStyle, nID);
}
