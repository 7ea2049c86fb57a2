// The colour picker button and its drop-down palette.
#include "velmora/dialogs/ColourPicker.h"

#include "pemrin/ColorDlg.h"
#include "platform/mfc/Dc.h"
#include "velmora/resources/ColourPickerResource.h"

#include <algorithm>
#include <vector>

namespace {

// An id without a string gives an empty text, and an empty default or custom text leaves its entry
// out of the palette.
CString LoadText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

// ----- the palette ---------------------------------------------------------------------------

const std::array<CColourPopup::ColourEntry, CColourPopup::kColourCount>& CColourPopup::Colours()
{
  // The position in this table is the box index that drawing, hit testing, tool tips and keys
  // share, eight to a row: index 10 is the third box of the second row.
  static const std::array<ColourEntry, kColourCount> colours = {{
      {RGB(0, 0, 0), 1184},       {RGB(165, 42, 0), 1185},    {RGB(0, 64, 64), 1186},
      {RGB(0, 85, 0), 1187},      {RGB(0, 0, 94), 1188},      {RGB(0, 0, 139), 1189},
      {RGB(75, 0, 130), 1190},    {RGB(40, 40, 40), 1191},    {RGB(139, 0, 0), 1192},
      {RGB(255, 104, 32), 1193},  {RGB(139, 139, 0), 1194},   {RGB(0, 147, 0), 1195},
      {RGB(56, 142, 142), 1196},  {RGB(0, 0, 255), 1197},     {RGB(123, 123, 192), 1198},
      {RGB(102, 102, 102), 1199}, {RGB(255, 0, 0), 1200},     {RGB(255, 173, 91), 1201},
      {RGB(50, 205, 50), 1202},   {RGB(60, 179, 113), 1203},  {RGB(127, 255, 212), 1204},
      {RGB(125, 158, 192), 1205}, {RGB(128, 0, 128), 1206},   {RGB(127, 127, 127), 1207},
      {RGB(255, 192, 203), 1208}, {RGB(255, 215, 0), 1209},   {RGB(255, 255, 0), 1210},
      {RGB(0, 255, 0), 1211},     {RGB(64, 224, 208), 1212},  {RGB(192, 255, 255), 1213},
      {RGB(72, 0, 72), 1214},     {RGB(192, 192, 192), 1215}, {RGB(255, 228, 225), 1216},
      {RGB(210, 180, 140), 1217}, {RGB(255, 255, 224), 1218}, {RGB(152, 251, 152), 1219},
      {RGB(175, 238, 238), 1220}, {RGB(104, 131, 139), 1221}, {RGB(230, 230, 250), 1222},
      {RGB(255, 255, 255), 1223},
  }};
  return colours;
}

BEGIN_MESSAGE_MAP(CColourPopup, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_KILLFOCUS()
  ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

CColourPopup::CColourPopup() = default;
CColourPopup::~CColourPopup() = default;

// The texts, margin, box size and font must be set before the window is laid out, because LayOut
// measures with them. The picker is both the window's parent and the receiver of its messages.
BOOL CColourPopup::Create(CPoint p, COLORREF colour, CColourPicker* picker, COLORREF defaultColour,
                          LPCTSTR defaultText, LPCTSTR customText)
{
  m_pParent = picker;
  m_crColour = m_crInitialColour = colour;
  m_crDefaultColour = defaultColour;
  m_bShowDefaultColour = defaultColour != kColourDefaultValue;
  m_strDefaultText = defaultText ? defaultText : L"";
  m_strCustomText = customText ? customText : L"";
  m_nMargin = ::GetSystemMetrics(SM_CXEDGE);
  // With a margin of 2 the sum is 11, so boxes are 18 pixels; a margin of 6 gives 19.
  m_nBoxSize = std::max(18, 2 * m_nMargin + 7);

  NONCLIENTMETRICS ncm{};
  ncm.cbSize = sizeof(ncm);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  m_Font.CreateFontIndirect(&ncm.lfMessageFont);

  // The 40 colours as a logical palette, selected where the display is palette-based.
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + kColourCount * sizeof(PALETTEENTRY));
  // LOGPALETTE already contains one entry, so the buffer has room for one more than the 40 written
  // here.
  auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = kColourCount;
  for (int i = 0; i < kColourCount; ++i) {
    const COLORREF c = Colours()[i].colour;
    lp->palPalEntry[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
  }
  m_Palette.CreatePalette(lp);

  const LPCTSTR className = AfxRegisterWndClass(CS_CLASSDC | CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                                ::GetSysColorBrush(COLOR_BTNFACE), nullptr);
  // The 100 by 100 size is provisional. LayOut needs a device context of the existing window to
  // measure the texts, and only then sets the real size.
  if (!CWnd::CreateEx(0, className, L"", WS_POPUP | WS_VISIBLE, CRect(p.x, p.y, p.x + 100, p.y + 100), picker,
                      0))
    return FALSE;
  LayOut(p);
  // The tool tips take their rectangles from EntryRect, so they can be made only after LayOut.
  CreateToolTips();
  FindChosenEntry();
  SetFocus();
  // With the capture the palette also gets button releases outside its window, which OnLButtonUp
  // turns into a cancel.
  SetCapture();
  return TRUE;
}

// Stacks the default entry, five rows of boxes and the custom entry, then places the window. With
// a margin of 2 and boxes of 18 the width is 8 * 18 + 4 = 148; a text wider than 136 pixels widens
// it, since 12 more are added around the text. Without texts the height is 2 + 90 + 2 = 94.
void CColourPopup::LayOut(CPoint p)
{
  int textWidth = 0;
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_Font);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc.m_hDC, &tm);
    m_nTextHeight = tm.tmHeight;
    if (HasDefault())
      textWidth = std::max<int>(textWidth, dc.GetTextExtent(m_strDefaultText, m_strDefaultText.GetLength()).cx);
    if (HasCustom())
      textWidth = std::max<int>(textWidth, dc.GetTextExtent(m_strCustomText, m_strCustomText.GetLength()).cx);
    dc.SelectObject(old);
  }
  int width = kColumns * m_nBoxSize + 2 * m_nMargin;
  if (textWidth > 0)
    width = std::max(width, textWidth + 6 * m_nMargin);
  const int entryHeight = m_nTextHeight + 2 * m_nMargin;

  int y = m_nMargin;
  // An absent entry keeps an empty rectangle, which DrawEntry skips.
  m_DefaultTextRect.SetRectEmpty();
  if (HasDefault()) {
    m_DefaultTextRect = CRect(m_nMargin, y, width - m_nMargin, y + entryHeight);
    y = m_DefaultTextRect.bottom;
  }
  m_nBoxesTop = y;
  y += kRows * m_nBoxSize;
  m_CustomTextRect.SetRectEmpty();
  if (HasCustom()) {
    m_CustomTextRect = CRect(m_nMargin, y, width - m_nMargin, y + entryHeight);
    y = m_CustomTextRect.bottom;
  }
  const int height = y + m_nMargin;

  // On the screen: in from the right and left edges, above the button past the bottom.
  m_WindowRect = CRect(p.x, p.y, p.x + width, p.y + height);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  // On a screen 1920 wide, a palette 148 wide opened at x = 1850 would end at 1998 and so moves
  // left by 78. The left edge is tested afterwards, so a palette wider than the screen keeps its
  // left side visible.
  if (m_WindowRect.right > screenWidth)
    m_WindowRect.OffsetRect(screenWidth - m_WindowRect.right, 0);
  if (m_WindowRect.left < 0)
    m_WindowRect.OffsetRect(-m_WindowRect.left, 0);
  // `p` is the picker's lower left corner, so moving up by the overhang alone would cover the
  // button; the palette's bottom goes to the button's top instead.
  if (m_WindowRect.bottom > screenHeight) {
    CRect picker;
    m_pParent->GetWindowRect(&picker);
    m_WindowRect.OffsetRect(0, picker.top - m_WindowRect.bottom);
  }
  MoveWindow(m_WindowRect.left, m_WindowRect.top, m_WindowRect.Width(), m_WindowRect.Height(), TRUE);
}

void CColourPopup::CreateToolTips()
{
  // Without the tool tip control the palette still works, just without colour names.
  if (!m_ToolTip.Create(this))
    return;
  for (int i = 0; i < kColourCount; ++i) {
    const CRect r = EntryRect(i);
    // A tool with a rectangle needs a nonzero id, so box 0 becomes tool 1.
    m_ToolTip.AddTool(this, LoadText(Colours()[i].nameId), &r, static_cast<UINT_PTR>(i + 1));
  }
}

// Finds the entry to mark as the starting colour. The comparison is exact: RGB(1, 2, 3) is not in
// the table, so the custom entry is marked, or nothing when there is none. The default marker
// without a default entry ends the same way.
void CColourPopup::FindChosenEntry()
{
  m_nChosenColourSel = kNoEntry;
  if (m_crInitialColour == kColourDefaultValue && HasDefault()) {
    m_nChosenColourSel = kDefaultEntry;
  } else {
    for (int i = 0; i < kColourCount; ++i)
      if (Colours()[i].colour == m_crInitialColour) {
        m_nChosenColourSel = i;
        break;
      }
    if (m_nChosenColourSel == kNoEntry && HasCustom())
      m_nChosenColourSel = kCustomEntry;
  }
}

// For entry 10 with margin 2, boxes of 18 and the boxes starting at y = 2, the column is 2 and the
// row 1, which gives (38, 20, 56, 38). Other values, kNoEntry among them, give an empty rectangle,
// so callers may pass them.
CRect CColourPopup::EntryRect(int entry) const
{
  if (entry == kDefaultEntry)
    return m_DefaultTextRect;
  if (entry == kCustomEntry)
    return m_CustomTextRect;
  if (entry < 0 || entry >= kColourCount)
    return CRect(0, 0, 0, 0);
  const int x = m_nMargin + (entry % kColumns) * m_nBoxSize;
  const int y = m_nBoxesTop + (entry / kColumns) * m_nBoxSize;
  return CRect(x, y, x + m_nBoxSize, y + m_nBoxSize);
}

// PtInRect leaves out the right and bottom edges, so a point on the line between two boxes belongs
// to just one of them.
int CColourPopup::EntryAt(CPoint client) const
{
  if (HasDefault() && m_DefaultTextRect.PtInRect(client))
    return kDefaultEntry;
  if (HasCustom() && m_CustomTextRect.PtInRect(client))
    return kCustomEntry;
  for (int i = 0; i < kColourCount; ++i)
    if (EntryRect(i).PtInRect(client))
      return i;
  return kNoEntry;
}

BOOL CColourPopup::PreTranslateMessage(MSG* pMsg)
{
  // The control learns of mouse movement over the boxes from the messages relayed here.
  if (m_ToolTip.m_hWnd)
    m_ToolTip.RelayEvent(pMsg);
  // While it is open the palette keeps the mouse: when another window took it, the next message
  // the palette gets takes it back (not while the custom colour dialog runs, which needs it).
  if (!m_bEnded && !m_bChildWindowVisible && ::GetCapture() != m_hWnd)
    SetCapture();
  return CWnd::PreTranslateMessage(pMsg);
}

// The picker allocates the palette with new, and the palette deletes itself together with its
// window. No member may be used after DestroyWindow, so Cancel and EndSelection call it as their
// last step.
void CColourPopup::PostNcDestroy()
{
  delete this;
}

void CColourPopup::OnPaint()
{
  CPaintDC dc(this);
  CPalette* oldPalette = nullptr;
  const bool paletteDisplay = (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
  if (paletteDisplay && m_Palette.m_hObject) {
    oldPalette = dc.SelectPalette(&m_Palette, FALSE);
    dc.RealizePalette();
  }
  if (HasDefault())
    DrawEntry(dc, kDefaultEntry);
  for (int i = 0; i < kColourCount; ++i)
    DrawEntry(dc, i);
  if (HasCustom())
    DrawEntry(dc, kCustomEntry);
  // The old palette goes back before the paint context is released.
  if (oldPalette)
    dc.SelectPalette(oldPalette, FALSE);
  CRect client;
  GetClientRect(&client);
  // The popup has no frame of its own, so the raised edge is painted inside the client area, after
  // the entries.
  dc.DrawEdge(&client, EDGE_RAISED, BF_RECT);
}

// Paints one entry completely, background included, so ChangeSelection can redraw single entries
// without invalidating the window. The highlight wins over the chosen mark when both fall on the
// same entry.
void CColourPopup::DrawEntry(CDC& dc, int entry)
{
  CRect r = EntryRect(entry);
  // This covers kNoEntry, which ChangeSelection passes as the previous entry on the first
  // highlight.
  if (r.IsRectEmpty())
    return;
  const bool hot = entry == m_nCurrentSel;
  const bool chosen = entry == m_nChosenColourSel;
  const bool text = entry == kDefaultEntry || entry == kCustomEntry;

  COLORREF back = ::GetSysColor(COLOR_3DFACE);
  if (chosen && !hot)
    back = ::GetSysColor(text ? COLOR_3DLIGHT : COLOR_3DHILIGHT);
  dc.FillSolidRect(&r, back);
  if (entry == kCustomEntry) {
    CRect line = r;
    dc.DrawEdge(&line, EDGE_ETCHED, BF_TOP);
  }
  CRect edge = r;
  if (hot)
    dc.DrawEdge(&edge, BDR_RAISEDINNER, BF_RECT);
  else if (chosen)
    dc.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);

  CPen shadow;
  shadow.CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DSHADOW));
  CPen* oldPen = dc.SelectObject(&shadow);
  if (!text) {
    CRect swatch = r;
    // A box of 18 with margin 2 loses 3 pixels on each side, leaving a swatch of 12 by 12 with the
    // edge visible around it.
    swatch.DeflateRect(m_nMargin + 1, m_nMargin + 1);
    CBrush brush;
    brush.CreateSolidBrush(Colours()[entry].colour);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Rectangle(&swatch);
    dc.SelectObject(oldBrush);
  } else {
    if (entry == kDefaultEntry) {
      CRect swatch = r;
      swatch.DeflateRect(2 * m_nMargin, 2 * m_nMargin);
      // The swatch fills most of the row and the text is drawn over it. Without a default colour
      // the hollow brush leaves just the outline.
      CBrush brush;
      if (m_bShowDefaultColour)
        brush.CreateSolidBrush(m_crDefaultColour);
      else
        brush.CreateStockObject(NULL_BRUSH);
      CBrush* oldBrush = dc.SelectObject(&brush);
      dc.Rectangle(&swatch);
      dc.SelectObject(oldBrush);
    }
    CFont* oldFont = dc.SelectObject(&m_Font);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    const CString& s = entry == kDefaultEntry ? m_strDefaultText : m_strCustomText;
    CRect t = r;
    dc.DrawText(s, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
  }
  // A GDI object must not be deleted while a device context holds it, so the old pen returns
  // before `shadow` is destroyed; the brushes and the font above follow the same rule.
  dc.SelectObject(oldPen);
}

// SendMessage returns only after the picker, and through it the picker's parent, has handled the
// message, so the palette has to be alive until then.
void CColourPopup::Notify(UINT message, COLORREF colour)
{
  if (m_pParent && ::IsWindow(m_pParent->m_hWnd))
    m_pParent->SendMessage(message, static_cast<WPARAM>(colour), 0);
}

void CColourPopup::ChangeSelection(int entry)
{
  // Mouse moves within one entry stop here, so the picker hears of a highlight once and not for
  // each move.
  if (entry == m_nCurrentSel)
    return;
  const int previous = m_nCurrentSel;
  m_nCurrentSel = entry;
  {
    CClientDC dc(this);
    DrawEntry(dc, previous);
    DrawEntry(dc, entry);
  }
  if (entry == kCustomEntry) {
    // The custom entry has no colour yet, so the starting colour is reported and a tracking picker
    // goes back to it. m_crColour keeps its value until the custom dialog returns.
    Notify(CPN_SELCHANGE, m_crInitialColour);
  } else if (entry == kDefaultEntry) {
    // Without a default colour the marker value itself is sent, and the receiver has to recognise
    // it.
    m_crColour = m_bShowDefaultColour ? m_crDefaultColour : kColourDefaultValue;
    Notify(CPN_SELCHANGE, m_crColour);
  } else if (entry >= 0 && entry < kColourCount) {
    m_crColour = Colours()[entry].colour;
    Notify(CPN_SELCHANGE, m_crColour);
  }
}

// Over the margin the last highlight stays, so releasing the button there still chooses it.
void CColourPopup::OnMouseMove(UINT nFlags, CPoint point)
{
  const int entry = EntryAt(point);
  if (entry != kNoEntry)
    ChangeSelection(entry);
  CWnd::OnMouseMove(nFlags, point);
}

// The point is in client coordinates even when the capture delivers it from outside. A release
// inside with nothing highlighted ends with m_crColour still at the starting colour.
void CColourPopup::OnLButtonUp(UINT, CPoint point)
{
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point))
    EndSelection(CPN_SELENDOK);
  else
    Cancel();
}

// Moves run in a ring through the default entry, the boxes and the custom entry, skipping absent
// ones. They start from the highlighted entry and not the chosen one, so the first Right or Down
// after opening leads to box 0 and the first Left or Up to box 39.
int CColourPopup::KeyTarget(UINT nChar) const
{
  const int last = kColourCount - 1;
  const int sel = m_nCurrentSel;
  const bool d = HasDefault();
  const bool c = HasCustom();
  // After the last box, or below the last row: the custom entry, else the default, else box 0.
  const int afterBoxes = c ? kCustomEntry : (d ? kDefaultEntry : 0);
  // Before box 0, or above the first row: the default entry, else the custom, else the last box.
  const int beforeBoxes = d ? kDefaultEntry : (c ? kCustomEntry : last);
  switch (nChar) {
  case VK_RIGHT:
    if (sel == kDefaultEntry || sel == kNoEntry)
      return 0;
    if (sel == kCustomEntry)
      return d ? kDefaultEntry : 0;
    return sel + 1 <= last ? sel + 1 : afterBoxes;
  case VK_DOWN:
    if (sel == kDefaultEntry || sel == kNoEntry)
      return 0;
    if (sel == kCustomEntry)
      return d ? kDefaultEntry : 0;
    // From box 35 the target 43 is past 39, so the move leaves the boxes.
    return sel + kColumns <= last ? sel + kColumns : afterBoxes;
  case VK_LEFT:
    if (sel == kDefaultEntry)
      return c ? kCustomEntry : last;
    if (sel == kCustomEntry || sel == kNoEntry)
      return last;
    return sel - 1 >= 0 ? sel - 1 : beforeBoxes;
  case VK_UP:
    if (sel == kDefaultEntry)
      return c ? kCustomEntry : last;
    if (sel == kCustomEntry || sel == kNoEntry)
      return last;
    // From box 3 the target is -5, so the move goes to the entry before the boxes.
    return sel - kColumns >= 0 ? sel - kColumns : beforeBoxes;
  default:
    return sel;
  }
}

void CColourPopup::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  switch (nChar) {
  case VK_RIGHT:
  case VK_LEFT:
  case VK_DOWN:
  case VK_UP:
    ChangeSelection(KeyTarget(nChar));
    return;
  case VK_RETURN:
  case VK_SPACE:
    EndSelection(CPN_SELENDOK);
    return;
  case VK_ESCAPE:
    Cancel();
    return;
  default:
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}

// Losing the focus does not close the palette, because opening the custom colour dialog takes the
// focus as well. Only the mouse is given up.
void CColourPopup::OnKillFocus(CWnd* pNewWnd)
{
  CWnd::OnKillFocus(pNewWnd);
  ::ReleaseCapture();
}

// Switching to another application cancels, and this can arrive while the custom colour dialog is
// running.
void CColourPopup::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
  CWnd::OnActivateApp(bActive, dwThreadID);
  if (!bActive)
    Cancel();
}

void CColourPopup::Cancel()
{
  if (m_bEnded)
    return;
  // Set before the calls below, since they send messages that can lead back here; the flag also
  // stops PreTranslateMessage from taking the capture again.
  m_bEnded = true;
  m_crColour = m_crInitialColour;
  ::ReleaseCapture();
  Notify(CPN_SELENDCANCEL, m_crInitialColour);
  // The custom colour dialog's own loop ends first; the palette closes once it returns.
  if (!m_bChildWindowVisible)
    DestroyWindow();
}

// Ends the palette with a choice or a cancel, running the custom colour dialog first when its
// entry is highlighted. The picker is told before the window is destroyed, and m_bEnded keeps it
// from being told twice.
void CColourPopup::EndSelection(UINT nMessage)
{
  if (m_bEnded)
    return;
  ::ReleaseCapture();
  if (nMessage == CPN_SELENDOK && m_nCurrentSel == kCustomEntry) {
    // While this is set, PreTranslateMessage leaves the mouse to the dialog and Cancel leaves the
    // window standing. Destroying it then would delete this object while DoModal is still running
    // on its behalf.
    m_bChildWindowVisible = true;
    VU21ColorDlg dlg(m_crInitialColour, false, false, false, this);
    const INT_PTR result = dlg.DoModal();
    m_bChildWindowVisible = false;
    if (m_bEnded) { // cancelled while the dialog was open: the picker knows already
      DestroyWindow();
      return;
    }
    // Leaving the dialog without OK cancels the whole palette and does not return to the boxes.
    if (result == IDOK)
      m_crColour = dlg.GetColor();
    else
      nMessage = CPN_SELENDCANCEL;
  }
  m_bEnded = true;
  if (nMessage == CPN_SELENDCANCEL) {
    m_crColour = m_crInitialColour;
    Notify(CPN_SELENDCANCEL, m_crInitialColour);
  } else {
    Notify(CPN_SELENDOK, m_crColour);
  }
  DestroyWindow();
}

// ----- the button ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColourPicker, CButton)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, &CColourPicker::OnClicked)
  ON_MESSAGE(CPN_SELENDOK, &CColourPicker::OnSelEndOK)
  ON_MESSAGE(CPN_SELENDCANCEL, &CColourPicker::OnSelEndCancel)
  ON_MESSAGE(CPN_SELCHANGE, &CColourPicker::OnSelChange)
END_MESSAGE_MAP()

CColourPicker::CColourPicker()
    : m_crColourBk(::GetSysColor(COLOR_3DFACE)),
      m_crColourText(::GetSysColor(COLOR_BTNTEXT)),
      m_strDefaultText(LoadText(IDS_CP_DEFAULT_TEXT)),
      m_strCustomText(LoadText(IDS_CP_CUSTOM_TEXT))
{
}

// An open palette holds a pointer to this picker, so it must go first. Destroying its window also
// deletes the object.
CColourPicker::~CColourPicker()
{
  if (CColourPopup* popup = Popup())
    popup->DestroyWindow();
}

// The button type bits are replaced whatever the caller passes, because DrawItem is called only
// for an owner-drawn button.
BOOL CColourPicker::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
  if (!CButton::Create(lpszCaption, (dwStyle & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, pParentWnd, nID))
    return FALSE;
  SetWindowSize();
  return TRUE;
}

// A button taken over from a dialog template does not pass through Create, so it gets its style
// and size here.
void CColourPicker::PreSubclassWindow()
{
  CButton::PreSubclassWindow();
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  SetWindowSize();
}

// Widens the button if needed, sets its height and places the arrow. With edges of 2 and scroll
// thumbs of 17 the arrow side is 17, the least width 38 and the height 21; a button 100 wide gets
// its arrow at (81, 2, 98, 19). The requested height is not kept.
void CColourPicker::SetWindowSize()
{
  if (!m_hWnd)
    return;
  const int ex = ::GetSystemMetrics(SM_CXEDGE);
  const int ey = ::GetSystemMetrics(SM_CYEDGE);
  const int side = std::max({5 * ex, 5 * ey, ::GetSystemMetrics(SM_CXHTHUMB), ::GetSystemMetrics(SM_CYVTHUMB)});
  CRect r;
  GetWindowRect(&r);
  // MoveWindow expects a child's position in its parent's client coordinates, while GetWindowRect
  // gives screen coordinates.
  if (CWnd* parent = GetParent())
    parent->ScreenToClient(&r);
  const int width = std::max<int>(r.Width(), 2 * ex + 2 * side);
  const int height = side + 2 * ey;
  MoveWindow(r.left, r.top, width, height, TRUE);
  m_ArrowRect = CRect(width - ex - side, ey, width - ex, height - ey);
}

CColourPopup* CColourPicker::Popup() const
{
  if (!m_hPopup || !::IsWindow(m_hPopup))
    return nullptr;
  // FromHandlePermanent finds only objects already attached to a window and makes no temporary
  // one, which the cast to CColourPopup relies on.
  return static_cast<CColourPopup*>(CWnd::FromHandlePermanent(m_hPopup));
}

// Follows the same mode as GetColour, so the colour the palette opens with and the one it returns
// belong to the same member.
void CColourPicker::SetColour(COLORREF colour)
{
  if (m_nSelectionMode == kTextMode)
    SetTextColour(colour);
  else
    SetBkColour(colour);
}

void CColourPicker::SetBkColour(COLORREF colour)
{
  m_crColourBk = colour;
  // The colour may be set before the window exists; it then shows at the first drawing.
  if (m_hWnd)
    RedrawWindow();
}

void CColourPicker::SetTextColour(COLORREF colour)
{
  m_crColourText = colour;
  if (m_hWnd)
    RedrawWindow();
}

// The control id lets a parent with several pickers tell them apart.
void CColourPicker::NotifyParent(UINT message, COLORREF colour)
{
  if (CWnd* parent = GetParent())
    parent->SendMessage(message, static_cast<WPARAM>(colour), static_cast<LPARAM>(GetDlgCtrlID()));
}

// Opens the palette and returns while it is still open; the result arrives later through the three
// message handlers below.
BOOL CColourPicker::OnClicked()
{
  m_bActive = true;
  CRect r;
  GetWindowRect(&r);
  auto* popup = new CColourPopup;
  if (!popup->Create(CPoint(r.left, r.bottom), GetColour(), this, m_crDefaultColour, m_strDefaultText,
                     m_strCustomText)) {
    if (popup->m_hWnd)
      popup->DestroyWindow(); // deletes it
    else
      delete popup;
    m_bActive = false;
    return FALSE;
  }
  // Stored before the parent is notified, so that its CPN_DROPDOWN handler can reach the palette
  // through Popup().
  m_hPopup = popup->m_hWnd;
  RedrawWindow();
  NotifyParent(CPN_DROPDOWN, GetColour());
  // The parent still gets the click.
  return FALSE;
}

// The state is updated before the parent hears anything: in its handlers GetColour gives the new
// colour and Popup() gives null, although the palette's window still exists. CPN_CLOSEUP comes
// before the result message.
LRESULT CColourPicker::OnSelEndOK(WPARAM wParam, LPARAM)
{
  const auto colour = static_cast<COLORREF>(wParam);
  m_bActive = false;
  m_hPopup = nullptr;
  SetColour(colour);
  NotifyParent(CPN_CLOSEUP, colour);
  NotifyParent(CPN_SELENDOK, colour);
  return TRUE;
}

LRESULT CColourPicker::OnSelEndCancel(WPARAM wParam, LPARAM)
{
  const auto colour = static_cast<COLORREF>(wParam);
  m_bActive = false;
  m_hPopup = nullptr;
  // Puts back the starting colour, which undoes what tracking showed while the palette was open.
  SetColour(colour);
  NotifyParent(CPN_CLOSEUP, colour);
  NotifyParent(CPN_SELENDCANCEL, colour);
  return TRUE;
}

LRESULT CColourPicker::OnSelChange(WPARAM wParam, LPARAM)
{
  const auto colour = static_cast<COLORREF>(wParam);
  // Without tracking the picker keeps its colour during the highlight, and only the parent is
  // told.
  if (m_bTrackSelection)
    SetColour(colour);
  NotifyParent(CPN_SELCHANGE, colour);
  return TRUE;
}

void CColourPicker::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
  const UINT state = lpDrawItemStruct->itemState;
  CRect rect = lpDrawItemStruct->rcItem;
  const bool disabled = (state & ODS_DISABLED) != 0;

  UINT arrowState = DFCS_SCROLLDOWN;
  if (m_bActive || (state & ODS_SELECTED) != 0)
    arrowState |= DFCS_PUSHED;
  if (disabled)
    arrowState |= DFCS_INACTIVE;
  // m_ArrowRect comes from SetWindowSize and is relative to the button, like the item rectangle.
  CRect arrow = m_ArrowRect;
  pDC->DrawFrameControl(&arrow, DFC_SCROLL, arrowState);

  CRect edge = rect;
  pDC->DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);

  const int ex = ::GetSystemMetrics(SM_CXEDGE);
  const int ey = ::GetSystemMetrics(SM_CYEDGE);
  CRect inside(rect.left + ex, rect.top + ey, m_ArrowRect.left, rect.bottom - ey);
  // The default marker is not a colour to paint, so the face colour stands in for it.
  const COLORREF fill =
      (disabled || m_crColourBk == kColourDefaultValue) ? ::GetSysColor(COLOR_3DFACE) : m_crColourBk;
  pDC->FillSolidRect(&inside, fill);

  CString text;
  GetWindowText(text);
  if (!text.IsEmpty()) {
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    CRect t = inside;
    if (disabled) {
      // A light copy one pixel down and right, with the shadow-coloured text over it, gives the
      // engraved look of a disabled control.
      t.OffsetRect(1, 1);
      pDC->SetTextColor(::GetSysColor(COLOR_3DHILIGHT));
      pDC->DrawText(text, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      t.OffsetRect(-1, -1);
      pDC->SetTextColor(::GetSysColor(COLOR_3DSHADOW));
      pDC->DrawText(text, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
      pDC->SetTextColor(m_crColourText == kColourDefaultValue ? RGB(0, 0, 0) : m_crColourText);
      pDC->DrawText(text, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    pDC->SetBkMode(oldMode);
  }

  // DrawFocusRect works by XOR, so a second call on the same pixels would erase the rectangle; the
  // fill above renews the area before each drawing.
  if (state & ODS_FOCUS) {
    CRect focus = inside;
    focus.DeflateRect(1, 1);
    pDC->DrawFocusRect(&focus);
  }
}
