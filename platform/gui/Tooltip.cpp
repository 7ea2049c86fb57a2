// The "tooltips_class32" class: a small pop-up showing a tool's text. Tracking tools
// (TTF_TRACK) are shown, moved and hidden by their owner (TTM_TRACKACTIVATE,
// TTM_TRACKPOSITION); the tip never takes the activation.
#include "platform/gui/CommCtrl.h"
#include "platform/gui/ControlsInternal.h"

#include <algorithm>
#include <vector>

namespace platform::gui::ctl {
namespace {

// Shows the text of one tool at a time, either tracked by its owner or found under the pointer.
// Mouse messages reach Relay through TTM_RELAYEVENT, sent by the owner or by RelayingProc; a
// change of tool starts the show timer, ShowHover then checks the pointer and calls Place, and the
// pop timer hides the tip again. The tool being tracked, hovered or shown is held as an index into
// m_tools, -1 for none, so deleting a tool has to adjust all three.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr const wchar_t* kTipProcProp = L"VelmoraTipOldProc";
constexpr const wchar_t* kTipOwnerProp = L"VelmoraTipWindow";

// Mouse messages of a TTF_SUBCLASS tool window go to its tooltip first.
LRESULT RelayingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Both properties are read first, because WM_NCDESTROY removes them below while the old
  // procedure is still needed for the final call.
  auto old = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kTipProcProp));
  auto tip = reinterpret_cast<HWND>(GetPropW(hwnd, kTipOwnerProp));
  // The tooltip may be destroyed before the tool window, which stays subclassed.
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && IsWindow(tip)) {
    MSG m{hwnd, msg, wParam, lParam, 0, {}};
    GetCursorPos(&m.pt);
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  if (msg == WM_NCDESTROY) {
    RemovePropW(hwnd, kTipProcProp);
    RemovePropW(hwnd, kTipOwnerProp);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  return CallWindowProcW(old, hwnd, msg, wParam, lParam);
}

class Tooltip : public Control {
public:
  explicit Tooltip(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  struct Tool {
    UINT flags;
    HWND hwnd;
    UINT_PTR id;
    RECT rect;
    std::wstring text;
    bool callback;
    LPARAM param;
  };

  Tool* Find(const TTTOOLINFOW* info);
  std::wstring TextOf(const Tool& t);
  void Place();
  void Hide();
  int ToolAt(HWND hwnd, POINT client) const;
  void Relay(const MSG& m);
  void ShowHover();
  // A tracked tool takes precedence over a hovered one.
  int Shown() const { return m_tracking >= 0 ? m_tracking : m_hoverShown; }

  std::vector<Tool> m_tools;
  int m_tracking = -1; // index of the tool being tracked
  int m_hover = -1;    // the tool under the pointer (waiting to show)
  int m_hoverShown = -1;
  POINT m_at{};
  bool m_active = true;
  // Zero or less means a single line of any length; a positive width wraps the text.
  int m_maxWidth = -1;
  COLORREF m_bk = CLR_DEFAULT;
  COLORREF m_fg = CLR_DEFAULT;
  // Milliseconds, indexed by the TTDT_ codes: 500 before a tip shows (TTDT_INITIAL) and 5000 until
  // it goes (TTDT_AUTOPOP).
  int m_delays[4] = {500, 100, 5000, 500};
};

// Window and id together identify a tool. The pointer goes into m_tools, so it is valid only until
// a tool is added or removed.
Tooltip::Tool* Tooltip::Find(const TTTOOLINFOW* info)
{
  if (!info)
    return nullptr;
  for (Tool& t : m_tools)
    if (t.hwnd == info->hwnd && t.id == info->uId)
      return &t;
  return nullptr;
}

std::wstring Tooltip::TextOf(const Tool& t)
{
  if (!t.callback)
    return t.text;
  NMTTDISPINFOW di{};
  di.hdr.hwndFrom = Hwnd();
  di.hdr.idFrom = t.id;
  di.hdr.code = TTN_GETDISPINFOW;
  // The tool's window may fill szText or point lpszText at its own string. The buffer starts
  // zeroed, so an unanswered request gives an empty text.
  di.lpszText = di.szText;
  di.uFlags = t.flags;
  di.lParam = t.param;
  SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
  return di.lpszText && !IS_INTRESOURCE(di.lpszText) ? std::wstring(di.lpszText) : std::wstring();
}

// Sizes the tip to its text and puts it at the tracking point (TTF_ABSOLUTE) or just below
// and right of it.
void Tooltip::Place()
{
  // The index must be set in m_tracking or m_hoverShown before the call, or nothing is shown.
  if (Shown() < 0 || !m_active)
    return;
  Tool& t = m_tools[static_cast<size_t>(Shown())];
  std::wstring text = TextOf(t);
  // A tool without text shows no tip, as on Windows (a text request left unanswered).
  if (text.empty()) {
    ShowWindow(Hwnd(), SW_HIDE);
    return;
  }
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font());
  RECT r{0, 0, m_maxWidth > 0 ? m_maxWidth : 2000, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  // The font is shared with the control, so it is taken out of the context before that is deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  // Room for the margins Paint leaves, 4 pixels at each side and 2 above and below: a text of 100
  // by 16 gives a tip of 108 by 20.
  int w = r.right - r.left + 8;
  int h = r.bottom - r.top + 4;
  POINT p = m_at;
  // A hover at (300, 200) puts the tip at (300, 220), clear of the pointer; only a tracked
  // TTF_ABSOLUTE tool is placed exactly at its point.
  if (!(t.flags & TTF_ABSOLUTE) || m_tracking < 0)
    p.y += 20;
  SetWindowPos(Hwnd(), HWND_TOPMOST, p.x, p.y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Redraw();
}

// Leaves m_hover set, so Relay doesn't start the timer again until the pointer has moved to
// another tool or off them all. m_tracking is untouched too; whoever ends tracking clears it.
void Tooltip::Hide()
{
  m_hoverShown = -1;
  KillTimer(Hwnd(), kPopTimer);
  ShowWindow(Hwnd(), SW_HIDE);
}

// The hover tool at a point of `hwnd` (client coordinates): a TTF_IDISHWND tool is the whole
// window, another a rectangle of it. Tracking tools never show by hovering.
int Tooltip::ToolAt(HWND hwnd, POINT client) const
{
  // Where tools overlap, the one added first wins.
  for (size_t i = 0; i < m_tools.size(); ++i) {
    const Tool& t = m_tools[i];
    if (t.flags & TTF_TRACK)
      continue;
    if (t.flags & TTF_IDISHWND) {
      if (reinterpret_cast<HWND>(t.id) == hwnd)
        return static_cast<int>(i);
    } else if (t.hwnd == hwnd && PtInRect(&t.rect, client)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void Tooltip::Relay(const MSG& m)
{
  if (!m_active || m_tracking >= 0)
    return;
  if (m.message != WM_MOUSEMOVE) {
    if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN) {
      // A button press also cancels a tip that is still waiting to show.
      KillTimer(Hwnd(), kShowTimer);
      Hide();
    }
    return;
  }
  int tool = ToolAt(m.hwnd, PointOf(m.lParam));
  // Moves inside the same tool neither restart the delay nor bring back a tip that has timed out.
  if (tool == m_hover)
    return;
  m_hover = tool;
  if (m_hoverShown >= 0 && tool != m_hoverShown)
    Hide();
  KillTimer(Hwnd(), kShowTimer);
  // At least 1, because a negative delay cast to UINT would become a huge one.
  if (tool >= 0)
    SetTimer(Hwnd(), kShowTimer, static_cast<UINT>(std::max(1, m_delays[TTDT_INITIAL])), nullptr);
}

void Tooltip::ShowHover()
{
  if (m_hover < 0 || m_tracking >= 0)
    return;
  POINT cursor;
  // The pointer may have left during the delay without a relayed move, so its present window is
  // checked; a child of the tool's window counts as well.
  GetCursorPos(&cursor);
  HWND under = WindowFromPoint(cursor);
  const Tool& t = m_tools[static_cast<size_t>(m_hover)];
  HWND toolWindow = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
  if (under != toolWindow && !IsChild(toolWindow, under))
    return;
  // Set before Place, which finds the tool and its position through these two fields.
  m_hoverShown = m_hover;
  m_at = cursor;
  Place();
  if (m_delays[TTDT_AUTOPOP] > 0)
    SetTimer(Hwnd(), kPopTimer, static_cast<UINT>(m_delays[TTDT_AUTOPOP]), nullptr);
}

LRESULT Tooltip::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Only the tool messages may read through this pointer; for others lParam holds something else,
  // such as a position or a width.
  auto* info = reinterpret_cast<const TTTOOLINFOW*>(lParam);
  switch (msg) {
  case TTM_ADDTOOLW: {
    // A second tool with the same window and id is refused, which keeps Find unambiguous.
    if (!info || Find(info))
      return FALSE;
    Tool t{info->uFlags, info->hwnd, info->uId, info->rect, L"", info->lpszText == LPSTR_TEXTCALLBACKW,
           info->lParam};
    if (!t.callback && info->lpszText && !IS_INTRESOURCE(info->lpszText))
      t.text = info->lpszText;
    m_tools.push_back(t);
    HWND target = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
    // A window is subclassed once, however many tools it has. A second time would save
    // RelayingProc as its own old procedure, and it would call itself without end.
    if ((t.flags & TTF_SUBCLASS) && IsWindow(target) && !GetPropW(target, kTipProcProp)) {
      // The properties come before the new procedure, which needs them from its first message on.
      SetPropW(target, kTipProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(target, GWLP_WNDPROC)));
      SetPropW(target, kTipOwnerProp, reinterpret_cast<HANDLE>(Hwnd()));
      SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RelayingProc));
    }
    return TRUE;
  }
  case TTM_DELTOOLW: {
    Tool* t = Find(info);
    if (!t)
      return 0;
    int index = static_cast<int>(t - m_tools.data());
    if (index == m_tracking || index == m_hoverShown) {
      m_tracking = -1;
      Hide();
    } else if (index < m_tracking) {
      --m_tracking;
    }
    // Indices above the deleted one move down: with tools 0 to 3 and m_hover at 2, deleting tool 0
    // makes it 1.
    if (index == m_hover)
      m_hover = -1;
    else if (index < m_hover)
      --m_hover;
    if (index < m_hoverShown)
      --m_hoverShown;
    m_tools.erase(m_tools.begin() + index);
    return 0;
  }
  case TTM_UPDATETIPTEXTW: {
    Tool* t = Find(info);
    if (!t)
      return 0;
    t->callback = info->lpszText == LPSTR_TEXTCALLBACKW;
    t->text = !t->callback && info->lpszText && !IS_INTRESOURCE(info->lpszText) ? info->lpszText : L"";
    // The size depends on the text, so a visible tip of this very tool is measured and placed
    // again.
    if (Shown() >= 0 && &m_tools[static_cast<size_t>(Shown())] == t && IsWindowVisible(Hwnd()))
      Place();
    return 0;
  }
  case TTM_GETTEXTW: {
    Tool* t = Find(info);
    auto* out = const_cast<TTTOOLINFOW*>(info);
    if (!t || !out || !out->lpszText)
      return 0;
    // wParam is the buffer's size in characters; a caller of the older message gives none and
    // has room for 80.
    const size_t room = wParam ? static_cast<size_t>(wParam) : 80;
    std::wstring text = TextOf(*t);
    // room is at least 1, so this can't wrap below zero. With room for 80, a text of 100
    // characters is cut to 79 and the terminator.
    const size_t n = std::min(text.size(), room - 1);
    std::copy_n(text.begin(), n, out->lpszText);
    out->lpszText[n] = 0;
    return 0;
  }
  case TTM_GETTOOLCOUNT:
    return static_cast<LRESULT>(m_tools.size());
  case TTM_TRACKACTIVATE: {
    Tool* t = Find(info);
    // Switching off comes before the check of the tool, so it works with a null or unknown one.
    if (!wParam) {
      m_tracking = -1;
      Hide();
      return 0;
    }
    if (!t)
      return 0;
    m_tracking = static_cast<int>(t - m_tools.data());
    Place();
    return 0;
  }
  case TTM_TRACKPOSITION:
    // Kept even while nothing is tracked, so an owner can set the position before it activates the
    // tip.
    m_at = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (m_tracking >= 0 && IsWindowVisible(Hwnd()))
      Place();
    return 0;
  case TTM_ACTIVATE:
    m_active = wParam != 0;
    if (!m_active)
      Hide();
    return 0;
  case TTM_POP:
    Hide();
    return 0;
  case TTM_UPDATE:
    if (IsWindowVisible(Hwnd()))
      Place();
    return 0;
  case TTM_SETDELAYTIME:
    // The check keeps the index within the four delays. The value is a signed 16-bit number, so
    // 32767 ms is the longest.
    if (wParam <= TTDT_INITIAL)
      m_delays[wParam] = static_cast<int>(static_cast<short>(LOWORD(lParam)));
    return 0;
  case TTM_SETMAXTIPWIDTH: {
    int old = m_maxWidth;
    m_maxWidth = static_cast<int>(lParam);
    return old;
  }
  case TTM_SETTIPBKCOLOR:
    m_bk = static_cast<COLORREF>(wParam);
    Redraw();
    return 0;
  case TTM_SETTIPTEXTCOLOR:
    m_fg = static_cast<COLORREF>(wParam);
    Redraw();
    return 0;
  case TTM_RELAYEVENT:
    if (lParam)
      Relay(*reinterpret_cast<const MSG*>(lParam));
    return 0;
  case WM_TIMER:
    // Timers repeat, so each is killed at its first message to act only once.
    KillTimer(Hwnd(), wParam);
    if (wParam == kShowTimer)
      ShowHover();
    else if (wParam == kPopTimer && m_tracking < 0)
      Hide();
    return 0;
  case WM_MOUSEACTIVATE:
    return MA_NOACTIVATE;
  case WM_NCHITTEST:
    // Lets the pointer through to the window below, so a tip lying under it doesn't take the
    // tool's mouse messages.
    return HTTRANSPARENT;
  default:
    return Control::Proc(msg, wParam, lParam);
  }
}

void Tooltip::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  // CLR_DEFAULT is resolved at each paint, so the tip follows a change of the system colours.
  FillSolid(dc, rc, m_bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : m_bk);
  FrameRect(dc, &rc, GetSysColorBrush(COLOR_WINDOWTEXT));
  if (Shown() < 0)
    return;
  RECT t{rc.left + 4, rc.top + 2, rc.right - 4, rc.bottom - 2};
  // A callback tool is asked for its text again at every paint. The wrapping flags must match
  // those in Place, or the text won't fit the measured size.
  DrawLabel(dc, Font(), TextOf(m_tools[static_cast<size_t>(Shown())]), t,
            DT_NOPREFIX | (m_maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE), false,
            m_fg == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : m_fg);
}

} // namespace

void RegisterTooltipClass()
{
  RegisterControlClass(TOOLTIPS_CLASSW, &ControlProc<Tooltip>, CS_SAVEBITS);
}

} // namespace platform::gui::ctl
