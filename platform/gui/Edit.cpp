// The "Edit" class: single- and multi-line text entry with selection, caret, clipboard,
// undo, limits and the ES_ filters (number, upper/lower case, password, read-only).
#include "platform/gui/EditInternal.h"
#include "platform/gui/ListBoxInternal.h"

#include <algorithm>
#include <cwctype>

namespace platform::gui::ctl {

namespace {
constexpr int kDefaultLimit = 32767;
constexpr int kMaxLimit = 0x7FFFFFFE;
} // namespace

Edit::Edit(HWND hwnd) : Control(hwnd), m_limit(kDefaultLimit) {}

bool Edit::Multi() const
{
  return (Style() & ES_MULTILINE) != 0;
}
bool Edit::ReadOnly() const
{
  return (Style() & ES_READONLY) != 0;
}

std::wstring Edit::Shown(const std::wstring& s) const
{
  if (m_password && !Multi())
    return std::wstring(s.size(), m_password);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------------------
RECT Edit::FormatRect() const
{
  if (m_hasFormatRect)
    return m_formatRect;
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  rc.left += m_leftMargin;
  rc.right -= m_rightMargin;
  if (Multi() || (Style() & WS_BORDER) || (GetWindowLongW(Hwnd(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
    rc.left += 1;
    rc.top += 1;
  }
  if (rc.right < rc.left)
    rc.right = rc.left;
  return rc;
}

int Edit::LineHeight() const
{
  return FontLineHeight(Font());
}

int Edit::TabWidth() const
{
  int avg = std::max(1, TextWidth(Font(), L"x"));
  return m_tabStop > 0 ? m_tabStop : avg * 8;
}

// X offset of character `n` of a line's text (tabs expanded in multi-line controls).
int Edit::Advance(const std::wstring& line, int n) const
{
  std::wstring shown = Shown(line.substr(0, static_cast<size_t>(n)));
  if (!Multi() || shown.find(L'\t') == std::wstring::npos)
    return TextWidth(Font(), shown);
  int x = 0;
  size_t start = 0;
  for (size_t i = 0; i <= shown.size(); ++i) {
    if (i == shown.size() || shown[i] == L'\t') {
      x += TextWidth(Font(), shown.substr(start, i - start));
      if (i < shown.size())
        x = (x / TabWidth() + 1) * TabWidth();
      start = i + 1;
    }
  }
  return x;
}

void Edit::Layout()
{
  m_lines.clear();
  if (!Multi()) {
    m_lines.push_back(Line{0, static_cast<int>(m_text.size()), 0});
    return;
  }
  bool wrap = !(Style() & ES_AUTOHSCROLL) && !(Style() & WS_HSCROLL);
  RECT fr = FormatRect();
  int width = std::max(1, static_cast<int>(fr.right - fr.left));
  int n = static_cast<int>(m_text.size());
  int start = 0;
  while (true) {
    int end = start;
    while (end < n && !(m_text[static_cast<size_t>(end)] == L'\r' && end + 1 < n &&
                        m_text[static_cast<size_t>(end) + 1] == L'\n'))
      ++end;
    // One hard line [start, end): broken at spaces when it is wider than the control.
    int ls = start;
    while (wrap && ls < end) {
      std::wstring rest = m_text.substr(static_cast<size_t>(ls), static_cast<size_t>(end - ls));
      if (Advance(rest, static_cast<int>(rest.size())) <= width)
        break;
      int fit = 1;
      while (fit < static_cast<int>(rest.size()) && Advance(rest, fit + 1) <= width)
        ++fit;
      int brk = fit;
      while (brk > 0 && rest[static_cast<size_t>(brk)] != L' ' && rest[static_cast<size_t>(brk) - 1] != L' ')
        --brk;
      if (brk == 0)
        brk = fit;
      int len = brk;
      while (brk < static_cast<int>(rest.size()) && rest[static_cast<size_t>(brk)] == L' ')
        ++brk;
      m_lines.push_back(Line{ls, len, brk - len});
      ls += brk;
    }
    bool hard = end < n;
    m_lines.push_back(Line{ls, end - ls, hard ? 2 : 0});
    if (!hard)
      break;
    start = end + 2;
  }
}

int Edit::LineOf(int index) const
{
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const Line& l = m_lines[i];
    if (index < l.start + l.length + l.breakLength || i + 1 == m_lines.size())
      return static_cast<int>(i);
  }
  return 0;
}

POINT Edit::PosOf(int index) const
{
  RECT fr = FormatRect();
  int li = LineOf(index);
  const Line& l = m_lines[static_cast<size_t>(li)];
  int col = std::min(index - l.start, l.length);
  std::wstring line = m_text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length));
  int x = fr.left + Advance(line, col) - m_scrollX;
  if (!Multi()) {
    int textWidth = Advance(line, l.length);
    int room = fr.right - fr.left;
    if ((Style() & ES_CENTER) && textWidth < room)
      x += (room - textWidth) / 2;
    else if ((Style() & ES_RIGHT) && textWidth < room)
      x += room - textWidth;
  }
  int y = fr.top + (li - m_firstLine) * LineHeight();
  return POINT{x, y};
}

int Edit::IndexAt(POINT p) const
{
  RECT fr = FormatRect();
  int li = Multi() ? m_firstLine + (p.y - fr.top) / LineHeight() : 0;
  if (p.y < fr.top && Multi())
    li = m_firstLine - 1;
  li = std::clamp(li, 0, static_cast<int>(m_lines.size()) - 1);
  const Line& l = m_lines[static_cast<size_t>(li)];
  std::wstring line = m_text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length));
  int base = PosOf(l.start).x;
  int best = 0;
  for (int c = 0; c <= l.length; ++c) {
    int x = base + Advance(line, c);
    int prev = c > 0 ? base + Advance(line, c - 1) : x;
    if (c > 0 && p.x < (prev + x + 1) / 2)
      break;
    best = c;
  }
  return l.start + best;
}

void Edit::ScrollToCaret()
{
  RECT fr = FormatRect();
  int li = LineOf(m_caret);
  if (Multi()) {
    int visible = std::max(1, static_cast<int>((fr.bottom - fr.top) / LineHeight()));
    if (li < m_firstLine)
      m_firstLine = li;
    else if (li >= m_firstLine + visible)
      m_firstLine = li - visible + 1;
  }
  const Line& l = m_lines[static_cast<size_t>(li)];
  std::wstring line = m_text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length));
  int x = Advance(line, std::min(m_caret - l.start, l.length));
  int room = fr.right - fr.left;
  if (x - m_scrollX > room - 1)
    m_scrollX = x - room + std::max(1, room / 4);
  if (x < m_scrollX)
    m_scrollX = std::max(0, x - room / 4);
  if (!(Style() & ES_AUTOHSCROLL) && !Multi())
    m_scrollX = 0;
  UpdateScroll();
}

// A multi-line edit's vertical scroll bar shows the lines and the first visible one.
void Edit::UpdateScroll()
{
  if (!Multi() || !(Style() & WS_VSCROLL))
    return;
  RECT fr = FormatRect();
  int visible = std::max(1, static_cast<int>((fr.bottom - fr.top) / LineHeight()));
  SCROLLINFO si{sizeof(si),
                SIF_ALL | SIF_DISABLENOSCROLL,
                0,
                static_cast<int>(m_lines.size()) - 1,
                static_cast<UINT>(visible),
                m_firstLine,
                0};
  SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
}

void Edit::PlaceCaret()
{
  if (!Focused())
    return;
  POINT p = PosOf(m_caret);
  SetCaretPos(p.x, p.y);
}

void Edit::Changed()
{
  Layout();
  ScrollToCaret();
  PlaceCaret();
  Redraw();
}

// ---------------------------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------------------------
void Edit::SetSelection(int anchor, int caret)
{
  int n = static_cast<int>(m_text.size());
  anchor = std::clamp(anchor, 0, n);
  caret = std::clamp(caret, 0, n);
  // A position never falls between the two characters of a line break.
  auto fix = [this, n](int i) {
    if (i > 0 && i < n && m_text[static_cast<size_t>(i) - 1] == L'\r' &&
        m_text[static_cast<size_t>(i)] == L'\n')
      return i - 1;
    return i;
  };
  m_anchor = fix(anchor);
  m_caret = fix(caret);
  ScrollToCaret();
  PlaceCaret();
  Redraw();
}

std::wstring Edit::Filter(const std::wstring& in, bool typed) const
{
  std::wstring out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    wchar_t c = in[i];
    if (typed && !Multi() && (c == L'\r' || c == L'\n')) {
      // A single-line control keeps only the first line of what is pasted.
      break;
    }
    if (Style() & ES_UPPERCASE)
      c = static_cast<wchar_t>(std::towupper(c));
    else if (Style() & ES_LOWERCASE)
      c = static_cast<wchar_t>(std::towlower(c));
    out += c;
  }
  return out;
}

bool Edit::Replace(const std::wstring& insert, bool canUndo, bool notify)
{
  int lo = std::min(m_anchor, m_caret);
  int hi = std::max(m_anchor, m_caret);
  std::wstring text = Filter(insert, true);
  int room = m_limit - (static_cast<int>(m_text.size()) - (hi - lo));
  bool truncated = false;
  if (static_cast<int>(text.size()) > std::max(room, 0)) {
    size_t keep = static_cast<size_t>(std::max(room, 0));
    // The cut never falls between the CR and LF of a line break: a lone CR would stay in the
    // text as an ordinary character.
    if (keep > 0 && text[keep - 1] == L'\r' && text[keep] == L'\n')
      --keep;
    text.resize(keep);
    truncated = true;
  }
  if (truncated && text.empty() && lo == hi) {
    NotifyCommand(EN_MAXTEXT);
    return false;
  }
  if (canUndo) {
    m_undoText = m_text;
    m_undoAnchor = m_anchor;
    m_undoCaret = m_caret;
    m_canUndo = true;
  }
  m_text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), text);
  m_anchor = m_caret = lo + static_cast<int>(text.size());
  m_modified = true;
  Layout();
  ScrollToCaret();
  PlaceCaret();
  if (truncated)
    NotifyCommand(EN_MAXTEXT);
  if (notify)
    NotifyChange();
  else
    Redraw();
  return true;
}

// EN_UPDATE before the new text shows, EN_CHANGE after it has been drawn.
void Edit::NotifyChange()
{
  NotifyCommand(EN_UPDATE);
  Redraw();
  UpdateWindow(Hwnd());
  NotifyCommand(EN_CHANGE);
}

void Edit::Copy()
{
  int lo = std::min(m_anchor, m_caret);
  int hi = std::max(m_anchor, m_caret);
  if (lo == hi || m_password)
    return;
  std::wstring sel = m_text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
  if (!OpenClipboard(Hwnd()))
    return;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (sel.size() + 1) * sizeof(wchar_t));
  if (block) {
    auto* p = static_cast<wchar_t*>(GlobalLock(block));
    std::copy(sel.begin(), sel.end(), p);
    p[sel.size()] = 0;
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
  }
  CloseClipboard();
}

void Edit::Paste()
{
  if (ReadOnly() || !OpenClipboard(Hwnd()))
    return;
  std::wstring text;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(block))) {
      text = p;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  if (!text.empty())
    Replace(text, true, true);
}

void Edit::Cut()
{
  // A password field copies nothing, so it deletes nothing either.
  if (ReadOnly() || m_anchor == m_caret || m_password)
    return;
  Copy();
  Replace(L"", true, true);
}

void Edit::Undo()
{
  if (!m_canUndo || ReadOnly())
    return;
  std::swap(m_text, m_undoText);
  int a = m_undoAnchor;
  int c = m_undoCaret;
  m_undoAnchor = m_anchor;
  m_undoCaret = m_caret;
  m_anchor = std::min(a, static_cast<int>(m_text.size()));
  m_caret = std::min(c, static_cast<int>(m_text.size()));
  m_modified = true;
  Layout();
  ScrollToCaret();
  PlaceCaret();
  NotifyChange();
}

int Edit::WordLeft(int i) const
{
  while (i > 0 && std::iswspace(m_text[static_cast<size_t>(i) - 1]))
    --i;
  while (i > 0 && !std::iswspace(m_text[static_cast<size_t>(i) - 1]))
    --i;
  return i;
}

int Edit::WordRight(int i) const
{
  int n = static_cast<int>(m_text.size());
  while (i < n && !std::iswspace(m_text[static_cast<size_t>(i)]))
    ++i;
  while (i < n && std::iswspace(m_text[static_cast<size_t>(i)]) && m_text[static_cast<size_t>(i)] != L'\r')
    ++i;
  return i;
}

int Edit::StepLeft(int i) const
{
  if (i >= 2 && m_text[static_cast<size_t>(i) - 2] == L'\r' && m_text[static_cast<size_t>(i) - 1] == L'\n')
    return i - 2;
  return std::max(0, i - 1);
}

int Edit::StepRight(int i) const
{
  int n = static_cast<int>(m_text.size());
  if (i + 1 < n && m_text[static_cast<size_t>(i)] == L'\r' && m_text[static_cast<size_t>(i) + 1] == L'\n')
    return i + 2;
  return std::min(n, i + 1);
}

int Edit::VerticalMove(int index, int lines) const
{
  int li = LineOf(index);
  int target = std::clamp(li + lines, 0, static_cast<int>(m_lines.size()) - 1);
  if (target == li)
    return lines < 0 ? (li == 0 ? index : index) : index;
  POINT p = PosOf(index);
  p.y += (target - li) * LineHeight();
  const Line& l = m_lines[static_cast<size_t>(target)];
  int best = IndexAt(POINT{p.x, PosOf(l.start).y});
  return std::clamp(best, l.start, l.start + l.length);
}

void Edit::OnKeyDown(WPARAM key)
{
  if (m_combo && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_F4 ||
                  key == VK_RETURN || key == VK_ESCAPE)) {
    SendMessageW(m_combo, WM_KEYDOWN, key, 0);
    return;
  }
  bool shift = KeyDown(VK_SHIFT);
  bool control = KeyDown(VK_CONTROL);
  int caret = m_caret;
  const Line& line = m_lines[static_cast<size_t>(LineOf(caret))];
  int pageLines = std::max(1, static_cast<int>((FormatRect().bottom - FormatRect().top) / LineHeight()));
  switch (key) {
  case VK_LEFT:
    caret = control ? WordLeft(caret)
                    : (!shift && m_anchor != m_caret ? std::min(m_anchor, m_caret) : StepLeft(caret));
    break;
  case VK_RIGHT:
    caret = control ? WordRight(caret)
                    : (!shift && m_anchor != m_caret ? std::max(m_anchor, m_caret) : StepRight(caret));
    break;
  case VK_HOME:
    caret = control ? 0 : line.start;
    break;
  case VK_END:
    caret = control ? static_cast<int>(m_text.size()) : line.start + line.length;
    break;
  case VK_UP:
    if (!Multi()) {
      caret = StepLeft(caret);
      break;
    }
    caret = VerticalMove(caret, -1);
    break;
  case VK_DOWN:
    if (!Multi()) {
      caret = StepRight(caret);
      break;
    }
    caret = VerticalMove(caret, 1);
    break;
  case VK_PRIOR:
    caret = Multi() ? VerticalMove(caret, -pageLines) : caret;
    break;
  case VK_NEXT:
    caret = Multi() ? VerticalMove(caret, pageLines) : caret;
    break;
  case VK_DELETE:
    if (ReadOnly())
      return;
    if (shift) {
      Cut();
      return;
    }
    if (m_anchor == m_caret)
      m_caret = StepRight(m_caret);
    if (m_anchor != m_caret)
      Replace(L"", true, true);
    return;
  case VK_INSERT:
    if (control)
      Copy();
    else if (shift)
      Paste();
    return;
  default:
    return;
  }
  SetSelection(shift ? m_anchor : caret, caret);
}

void Edit::OnChar(wchar_t ch)
{
  switch (ch) {
  case 0x01:
    SetSelection(0, static_cast<int>(m_text.size()));
    return; // Ctrl+A
  case 0x03:
    Copy();
    return; // Ctrl+C
  case 0x16:
    Paste();
    return; // Ctrl+V
  case 0x18:
    Cut();
    return; // Ctrl+X
  case 0x1A:
    Undo();
    return; // Ctrl+Z
  default:
    break;
  }
  if (ReadOnly()) {
    if (ch >= L' ')
      MessageBeep(MB_OK);
    return;
  }
  if (ch == 0x08) {
    if (m_anchor == m_caret)
      m_anchor = StepLeft(m_caret);
    if (m_anchor != m_caret)
      Replace(L"", true, true);
    return;
  }
  if (ch == L'\r' || ch == L'\n') {
    if (Multi())
      Replace(L"\r\n", true, true);
    return;
  }
  if (ch == L'\t') {
    if (Multi())
      Replace(L"\t", true, true);
    return;
  }
  if (ch < L' ' || ch == 0x7F)
    return;
  if ((Style() & ES_NUMBER) && !(ch >= L'0' && ch <= L'9')) {
    MessageBeep(MB_OK);
    return;
  }
  Replace(std::wstring(1, ch), true, true);
}

void Edit::OnMouse(UINT msg, POINT p)
{
  switch (msg) {
  case WM_LBUTTONDOWN: {
    if (!Focused())
      SetFocus(Hwnd());
    int i = IndexAt(p);
    SetSelection(KeyDown(VK_SHIFT) ? m_anchor : i, i);
    SetCapture(Hwnd());
    m_dragging = true;
    break;
  }
  case WM_LBUTTONDBLCLK: {
    int i = IndexAt(p);
    int lo = i;
    int hi = i;
    int n = static_cast<int>(m_text.size());
    while (lo > 0 && !std::iswspace(m_text[static_cast<size_t>(lo) - 1]))
      --lo;
    while (hi < n && !std::iswspace(m_text[static_cast<size_t>(hi)]))
      ++hi;
    SetSelection(lo, hi);
    break;
  }
  case WM_MOUSEMOVE:
    if (m_dragging && GetCapture() == Hwnd())
      SetSelection(m_anchor, IndexAt(p));
    break;
  case WM_LBUTTONUP:
    if (m_dragging) {
      m_dragging = false;
      ReleaseCapture();
    }
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------
void Edit::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  bool greyed = ReadOnly() || !Enabled();
  HBRUSH bg = ControlColor(dc, greyed ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  COLORREF textColor = Enabled() ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  FillRect(dc, &rc, bg);
  RECT fr = FormatRect();
  IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
  SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  int lo = std::min(m_anchor, m_caret);
  int hi = std::max(m_anchor, m_caret);
  bool showSel = lo != hi && (Focused() || (Style() & ES_NOHIDESEL));
  int h = LineHeight();
  for (int li = m_firstLine; li < static_cast<int>(m_lines.size()); ++li) {
    const Line& l = m_lines[static_cast<size_t>(li)];
    POINT origin = PosOf(l.start);
    if (origin.y >= fr.bottom)
      break;
    std::wstring line = m_text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length));
    DrawLine(dc, line, origin, textColor);
    int s = std::max(lo, l.start) - l.start;
    int e = std::min(hi, l.start + l.length) - l.start;
    if (showSel && s < e) {
      RECT sel{origin.x + Advance(line, s), origin.y, origin.x + Advance(line, e), origin.y + h};
      FillSolid(dc, sel, GetSysColor(COLOR_HIGHLIGHT));
      std::wstring part = line.substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
      DrawLine(dc, part, POINT{sel.left, origin.y}, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
  }
}

void Edit::DrawLine(HDC dc, const std::wstring& line, POINT at, COLORREF color) const
{
  SetTextColor(dc, color);
  std::wstring shown = Shown(line);
  if (!Multi() || shown.find(L'\t') == std::wstring::npos) {
    TextOutW(dc, at.x, at.y, shown.c_str(), static_cast<int>(shown.size()));
    return;
  }
  size_t start = 0;
  int x = 0;
  for (size_t i = 0; i <= shown.size(); ++i) {
    if (i == shown.size() || shown[i] == L'\t') {
      std::wstring seg = shown.substr(start, i - start);
      TextOutW(dc, at.x + x, at.y, seg.c_str(), static_cast<int>(seg.size()));
      x += TextWidth(Font(), seg);
      if (i < shown.size())
        x = (x / TabWidth() + 1) * TabWidth();
      start = i + 1;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------
LRESULT Edit::DlgCode(LPARAM lParam) const
{
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (m_combo)
    return code | SendMessageW(m_combo, WM_GETDLGCODE, 0, lParam);
  if (!Multi())
    return code;
  code |= DLGC_WANTALLKEYS;
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  if (msg && msg->message == WM_KEYDOWN) {
    bool enter = msg->wParam == VK_RETURN && !(Style() & ES_WANTRETURN) && !KeyDown(VK_CONTROL);
    if (enter || msg->wParam == VK_ESCAPE || (msg->wParam == VK_TAB && !KeyDown(VK_CONTROL)))
      code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
  }
  return code;
}

LRESULT Edit::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  if (LRESULT r; HandleEditMessage(msg, wParam, lParam, r))
    return r;
  switch (msg) {
  case WM_NCCREATE: {
    auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
      m_text = Filter(cs->lpszName, false);
    if (cs->style & ES_PASSWORD)
      m_password = L'*';
    return DefWindowProcW(Hwnd(), msg, wParam, lParam);
  }
  case WM_CREATE:
    Layout();
    return 0;
  case kEditSetCombo:
    m_combo = reinterpret_cast<HWND>(wParam);
    return 0;
  case WM_SYSKEYDOWN:
    if (m_combo && (wParam == VK_DOWN || wParam == VK_UP))
      return SendMessageW(m_combo, msg, wParam, lParam);
    break;
  case WM_SIZE:
    Layout();
    ScrollToCaret();
    PlaceCaret();
    Redraw();
    return 0;
  case WM_SETFONT:
    m_font = reinterpret_cast<HFONT>(wParam);
    Layout();
    if (Focused()) {
      CreateCaret(Hwnd(), nullptr, 1, LineHeight());
      PlaceCaret();
      ShowCaret(Hwnd());
    }
    if (LOWORD(lParam))
      Redraw();
    return 0;
  case WM_GETDLGCODE:
    return DlgCode(lParam);
  case WM_SETFOCUS:
    CreateCaret(Hwnd(), nullptr, 1, LineHeight());
    PlaceCaret();
    ShowCaret(Hwnd());
    Redraw();
    NotifyCommand(EN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    HideCaret(Hwnd());
    DestroyCaret();
    Redraw();
    NotifyCommand(EN_KILLFOCUS);
    return 0;
  case WM_KEYDOWN:
    OnKeyDown(wParam);
    return 0;
  case WM_CHAR:
    OnChar(static_cast<wchar_t>(wParam));
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_MOUSEMOVE:
  case WM_LBUTTONUP:
    OnMouse(msg, PointOf(lParam));
    return 0;
  case WM_CAPTURECHANGED:
    m_dragging = false;
    return 0;
  case WM_VSCROLL: {
    int lines = static_cast<int>(m_lines.size());
    int first = m_firstLine;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
      --first;
      break;
    case SB_LINEDOWN:
      ++first;
      break;
    case SB_PAGEUP:
      first -= 4;
      break;
    case SB_PAGEDOWN:
      first += 4;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      first = HIWORD(wParam);
      break;
    case SB_TOP:
      first = 0;
      break;
    case SB_BOTTOM:
      first = lines;
      break;
    default:
      return 0;
    }
    m_firstLine = std::clamp(first, 0, std::max(0, lines - 1));
    UpdateScroll();
    PlaceCaret();
    Redraw();
    return 0;
  }
  case WM_MOUSEWHEEL:
    if (Multi()) {
      int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      SendMessageW(Hwnd(), WM_VSCROLL, delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    return 0;
  case WM_SETCURSOR:
    if (LOWORD(lParam) == HTCLIENT) {
      SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
      return TRUE;
    }
    break;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

bool Edit::HandleEditMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
  result = 0;
  int lo = std::min(m_anchor, m_caret);
  int hi = std::max(m_anchor, m_caret);
  switch (msg) {
  case WM_SETTEXT: {
    std::wstring text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
    m_text = Filter(text, false);
    m_anchor = m_caret = 0;
    m_scrollX = 0;
    m_firstLine = 0;
    m_canUndo = false;
    m_modified = false;
    DefWindowProcW(Hwnd(), msg, wParam, reinterpret_cast<LPARAM>(m_text.c_str()));
    Layout();
    PlaceCaret();
    if (Multi())
      Redraw();
    else
      NotifyChange();
    result = TRUE;
    return true;
  }
  case WM_GETTEXT: {
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    int count = static_cast<int>(wParam);
    if (!buffer || count <= 0)
      return true;
    int n = std::min(count - 1, static_cast<int>(m_text.size()));
    std::copy(m_text.begin(), m_text.begin() + n, buffer);
    buffer[n] = 0;
    result = n;
    return true;
  }
  case WM_GETTEXTLENGTH:
    result = static_cast<LRESULT>(m_text.size());
    return true;
  case EM_GETSEL:
    if (wParam)
      *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(lo);
    if (lParam)
      *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(hi);
    result = MAKELONG(static_cast<WORD>(std::min(lo, 0xFFFF)), static_cast<WORD>(std::min(hi, 0xFFFF)));
    return true;
  case EM_SETSEL: {
    int start = static_cast<int>(wParam);
    int end = static_cast<int>(lParam);
    int n = static_cast<int>(m_text.size());
    if (start == -1) {
      SetSelection(m_caret, m_caret);
      return true;
    }
    if (end == -1 || end > n)
      end = n;
    if (start < -1)
      start = 0;
    SetSelection(start, end);
    return true;
  }
  case EM_REPLACESEL:
    Replace(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"", wParam != 0, true);
    return true;
  case EM_LIMITTEXT:
    m_limit = wParam == 0 ? kMaxLimit : static_cast<int>(std::min<WPARAM>(wParam, kMaxLimit));
    return true;
  case EM_GETLIMITTEXT:
    result = m_limit;
    return true;
  case EM_GETMODIFY:
    result = m_modified;
    return true;
  case EM_SETMODIFY:
    m_modified = wParam != 0;
    return true;
  case EM_CANUNDO:
    result = m_canUndo;
    return true;
  case EM_UNDO:
  case WM_UNDO:
    Undo();
    result = TRUE;
    return true;
  case EM_EMPTYUNDOBUFFER:
    m_canUndo = false;
    return true;
  case WM_CUT:
    Cut();
    return true;
  case WM_COPY:
    Copy();
    return true;
  case WM_PASTE:
    Paste();
    return true;
  case WM_CLEAR:
    if (!ReadOnly() && lo != hi)
      Replace(L"", true, true);
    return true;
  case EM_SETREADONLY: {
    LONG style = GetWindowLongW(Hwnd(), GWL_STYLE);
    SetWindowLongW(Hwnd(), GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
    Redraw();
    result = TRUE;
    return true;
  }
  case EM_SETPASSWORDCHAR: {
    m_password = static_cast<wchar_t>(wParam);
    LONG style = GetWindowLongW(Hwnd(), GWL_STYLE);
    SetWindowLongW(Hwnd(), GWL_STYLE, m_password ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
    Changed();
    return true;
  }
  case EM_GETPASSWORDCHAR:
    result = m_password;
    return true;
  case EM_SCROLLCARET:
    ScrollToCaret();
    PlaceCaret();
    Redraw();
    result = TRUE;
    return true;
  case EM_GETLINECOUNT:
    result = static_cast<LRESULT>(m_lines.size());
    return true;
  case EM_LINEINDEX: {
    int li = static_cast<int>(wParam) == -1 ? LineOf(m_caret) : static_cast<int>(wParam);
    result = li >= 0 && li < static_cast<int>(m_lines.size()) ? m_lines[static_cast<size_t>(li)].start : -1;
    return true;
  }
  case EM_LINEFROMCHAR:
    result = LineOf(static_cast<int>(wParam) == -1 ? m_caret : static_cast<int>(wParam));
    return true;
  case EM_LINELENGTH: {
    int index = static_cast<int>(wParam);
    if (index == -1) {
      // The characters on the selected lines that are not selected.
      const Line& a = m_lines[static_cast<size_t>(LineOf(lo))];
      const Line& b = m_lines[static_cast<size_t>(LineOf(hi))];
      result = (lo - a.start) + (b.start + b.length - hi);
      return true;
    }
    result = m_lines[static_cast<size_t>(LineOf(index))].length;
    return true;
  }
  case EM_GETLINE: {
    int li = Multi() ? static_cast<int>(wParam) : 0;
    if (li < 0 || li >= static_cast<int>(m_lines.size()) || !lParam)
      return true;
    auto* buffer = reinterpret_cast<WCHAR*>(lParam);
    int size = *reinterpret_cast<WORD*>(buffer);
    const Line& l = m_lines[static_cast<size_t>(li)];
    int n = std::min(size, l.length);
    std::copy(m_text.begin() + l.start, m_text.begin() + l.start + n, buffer);
    result = n;
    return true;
  }
  case EM_GETFIRSTVISIBLELINE:
    result = Multi() ? m_firstLine : 0;
    return true;
  case EM_LINESCROLL:
    if (Multi()) {
      m_firstLine = std::clamp(m_firstLine + static_cast<int>(lParam), 0,
                               std::max(0, static_cast<int>(m_lines.size()) - 1));
      PlaceCaret();
      Redraw();
      result = TRUE;
    }
    return true;
  case EM_SETTABSTOPS: {
    if (wParam == 0) {
      m_tabStop = 0;
    } else if (lParam) {
      int dlu = *reinterpret_cast<const INT*>(lParam);
      m_tabStop = std::max(1, dlu * std::max(1, TextWidth(Font(), L"x")) / 4);
    }
    Changed();
    result = TRUE;
    return true;
  }
  case EM_SETMARGINS:
    if (wParam & EC_LEFTMARGIN)
      m_leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? 1 : LOWORD(lParam);
    if (wParam & EC_RIGHTMARGIN)
      m_rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? 1 : HIWORD(lParam);
    Changed();
    return true;
  case EM_GETMARGINS:
    result = MAKELONG(static_cast<WORD>(m_leftMargin), static_cast<WORD>(m_rightMargin));
    return true;
  case EM_POSFROMCHAR: {
    int index = static_cast<int>(wParam);
    if (index < 0 || index > static_cast<int>(m_text.size())) {
      result = -1;
      return true;
    }
    POINT p = PosOf(index);
    result = MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    return true;
  }
  case EM_CHARFROMPOS: {
    POINT p = PointOf(lParam);
    int index = IndexAt(p);
    result = MAKELONG(static_cast<WORD>(index), static_cast<WORD>(LineOf(index)));
    return true;
  }
  case EM_GETRECT:
    if (lParam)
      *reinterpret_cast<RECT*>(lParam) = FormatRect();
    return true;
  case EM_SETRECT:
  case EM_SETRECTNP:
    if (lParam) {
      m_formatRect = *reinterpret_cast<const RECT*>(lParam);
      m_hasFormatRect = true;
    } else {
      m_hasFormatRect = false;
    }
    Changed();
    return true;
  default:
    return false;
  }
}

void RegisterEditClass()
{
  RegisterControlClass(WC_EDITW, &ControlProc<Edit>, CS_DBLCLKS, IDC_IBEAM);
}

} // namespace platform::gui::ctl
