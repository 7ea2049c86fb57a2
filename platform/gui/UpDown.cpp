// The "msctls_updown32" class: two arrow buttons that step a position within a range,
// optionally showing it in a buddy window; UDN_DELTAPOS lets the parent refuse a step, then
// WM_VSCROLL (or WM_HSCROLL) reports the new position.
#include "platform/gui/CommCtrl.h"
#include "platform/gui/ControlsInternal.h"

#include <algorithm>
#include <string>

namespace platform::gui::ctl {
namespace {

// Turns clicks and arrow keys into changes of m_pos and keeps the buddy's text in step with it.
// Proc takes both the API messages and the input; a press or key goes to Step, which first lets
// ReadBuddy adopt what the user typed, asks the parent, then stores, shows and reports the result.
// BuddyProc stands in front of the buddy's own procedure and sends its up and down keys back to
// Proc. Text is read or written only once SetBuddy has run, and Paint draws from m_pressed, which
// the mouse messages keep.
constexpr const wchar_t* kBuddyProcProp = L"VelmoraUpDownBuddyProc";
// Both properties hang on the buddy window because BuddyProc is a plain function with no object to
// look in.
constexpr const wchar_t* kBuddyOwnerProp = L"VelmoraUpDownOwner";

// Arrow keys typed in the buddy step the spin button (UDS_ARROWKEYS).
LRESULT BuddyProc(HWND buddy, UINT msg, WPARAM wParam, LPARAM lParam)
{
  auto old = reinterpret_cast<WNDPROC>(GetPropW(buddy, kBuddyProcProp));
  auto owner = reinterpret_cast<HWND>(GetPropW(buddy, kBuddyOwnerProp));
  // The key is kept from the buddy once the owner has it; when the owner no longer exists, it goes
  // on to the old procedure.
  if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(owner)) {
    SendMessageW(owner, msg, wParam, lParam);
    return 0;
  }
  if (msg == WM_NCDESTROY) {
    // The old procedure was read into a local above, so this last message still reaches it after
    // the properties are gone.
    RemovePropW(buddy, kBuddyProcProp);
    RemovePropW(buddy, kBuddyOwnerProp);
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  }
  return CallWindowProcW(old, buddy, msg, wParam, lParam);
}

class UpDown : public Control {
public:
  explicit UpDown(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  bool Horizontal() const { return (Style() & UDS_HORZ) != 0; }
  // std::clamp needs its low bound first, and the range may be inverted, so the ends are sorted
  // here.
  int Clamp(int pos) const { return std::clamp(pos, std::min(m_min, m_max), std::max(m_min, m_max)); }
  void SetBuddy(HWND buddy);
  void ShowInBuddy();
  bool ReadBuddy();
  void Step(bool up);
  // Only the first table entry's increment counts; an empty table steps by 1.
  int StepSize() const { return m_accel.empty() ? 1 : static_cast<int>(m_accel.front().nInc); }

  int m_min = 100; // the range starts inverted, as the system's spin buttons do
  int m_max = 0;
  int m_pos = 0;
  int m_base = 10;
  HWND m_buddy = nullptr;
  int m_pressed = 0; // 1 upper / left arrow, 2 lower / right arrow
  std::vector<UDACCEL> m_accel;
};

void UpDown::SetBuddy(HWND buddy)
{
  m_buddy = buddy;
  if (!buddy)
    return;
  if (Style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
    RECT br;
    GetWindowRect(buddy, &br);
    // GetWindowRect answers in screen coordinates while MoveWindow wants the parent's; the RECT is
    // mapped as two points.
    MapWindowPoints(nullptr, GetParent(buddy), reinterpret_cast<POINT*>(&br), 2);
    RECT mine;
    GetWindowRect(Hwnd(), &mine);
    int w = mine.right - mine.left;
    if (w <= 0 || w > br.right - br.left)
      w = GetSystemMetrics(SM_CXVSCROLL);
    bool right = Style() & UDS_ALIGNRIGHT;
    // Buddy and arrows share the buddy's old rectangle. For 10 to 110 and w = 16, right alignment
    // leaves the buddy 10 to 94 and puts the arrows at 94 to 110.
    MoveWindow(buddy, right ? br.left : br.left + w, br.top, br.right - br.left - w, br.bottom - br.top,
               TRUE);
    MoveWindow(Hwnd(), right ? br.right - w : br.left, br.top, w, br.bottom - br.top, TRUE);
  }
  // The property check stops a second subclassing, which would store BuddyProc as its own old
  // procedure and recurse without end. The properties are set before the procedure, so BuddyProc
  // always finds them.
  if ((Style() & UDS_ARROWKEYS) && !GetPropW(buddy, kBuddyProcProp)) {
    SetPropW(buddy, kBuddyProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(buddy, GWLP_WNDPROC)));
    SetPropW(buddy, kBuddyOwnerProp, reinterpret_cast<HANDLE>(Hwnd()));
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BuddyProc));
  }
  ShowInBuddy();
}

void UpDown::ShowInBuddy()
{
  if (!m_buddy || !(Style() & UDS_SETBUDDYINT))
    return;
  std::wstring text;
  // Position 10 gives 0x000A; a negative one shows its 32-bit pattern, so -1 gives 0xFFFFFFFF.
  if (m_base == 16) {
    wchar_t buffer[16];
    swprintf(buffer, 16, L"0x%04X", static_cast<unsigned>(m_pos));
    text = buffer;
  } else {
    // The sign is left off until the commas are in, so only digits are counted: 1234567 gets
    // commas at 4, then at 1, giving 1,234,567.
    text = std::to_wstring(std::abs(m_pos));
    if (!(Style() & UDS_NOTHOUSANDS))
      for (int i = static_cast<int>(text.size()) - 3; i > 0; i -= 3)
        text.insert(static_cast<size_t>(i), L",");
    if (m_pos < 0)
      text.insert(0, L"-");
  }
  SetWindowTextW(m_buddy, text.c_str());
}

// Takes the position from the buddy's text; false when it is not a number in the range.
bool UpDown::ReadBuddy()
{
  // Without a buddy that shows the number, m_pos alone is the truth and there is nothing to check.
  if (!m_buddy || !(Style() & UDS_SETBUDDYINT))
    return true;
  wchar_t buffer[64] = {};
  GetWindowTextW(m_buddy, buffer, 64);
  std::wstring digits;
  for (wchar_t* p = buffer; *p; ++p)
    if (*p != L',')
      digits += *p;
  wchar_t* end = nullptr;
  long v = std::wcstol(digits.c_str(), &end, m_base == 16 ? 16 : 10);
  if (digits.empty() || (end && *end))
    return false;
  // The full long is compared with the clamped int, so a number that the cast would change is
  // refused too; m_pos then keeps its last good value.
  if (v != Clamp(static_cast<int>(v)))
    return false;
  m_pos = static_cast<int>(v);
  return true;
}

void UpDown::Step(bool up)
{
  // A failed read is ignored on purpose of the flow below: the step then starts from the last good
  // position.
  ReadBuddy();
  // Up moves towards m_max, whichever end is larger. With the starting range of 100 to 0, up gives
  // a delta of -1.
  int delta = (m_max >= m_min ? 1 : -1) * (up ? 1 : -1) * StepSize();
  NMUPDOWN nm{};
  nm.iPos = m_pos;
  nm.iDelta = delta;
  // The parent sees the position before the step and may change iDelta, which is read back below.
  if (Notify(nm.hdr, UDN_DELTAPOS))
    return;
  // In 64 bits: a step the parent enlarged may pass the int range before the range check.
  long long next = static_cast<long long>(m_pos) + nm.iDelta;
  const int lo = std::min(m_min, m_max);
  const int hi = std::max(m_min, m_max);
  // Wrapping lands on the other end and drops the excess: in 0 to 100, 98 plus 5 gives 0 with
  // UDS_WRAP, else 100.
  if (next > hi)
    next = (Style() & UDS_WRAP) ? lo : hi;
  else if (next < lo)
    next = (Style() & UDS_WRAP) ? hi : lo;
  m_pos = static_cast<int>(next);
  ShowInBuddy();
  // Sent even when the position stayed at an end. Only 16 bits fit: 70000 arrives as 4464, while
  // UDM_GETPOS32 gives it whole.
  SendMessageW(Parent(), Horizontal() ? WM_HSCROLL : WM_VSCROLL,
               MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m_pos)), reinterpret_cast<LPARAM>(Hwnd()));
}

LRESULT UpDown::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_CREATE:
    if (Style() & UDS_AUTOBUDDY)
      SetBuddy(GetWindow(Hwnd(), GW_HWNDPREV));
    return 0;
  case UDM_SETRANGE:
    // The maximum is in the low word here, but UDM_SETRANGE32 takes the minimum first. The short
    // casts keep signs: 0xFFFB is -5.
    m_max = static_cast<short>(LOWORD(lParam));
    m_min = static_cast<short>(HIWORD(lParam));
    m_pos = Clamp(m_pos);
    return 0;
  case UDM_GETRANGE:
    return MAKELONG(static_cast<WORD>(m_max), static_cast<WORD>(m_min));
  case UDM_SETRANGE32:
    m_min = static_cast<int>(wParam);
    m_max = static_cast<int>(lParam);
    m_pos = Clamp(m_pos);
    return 0;
  case UDM_GETRANGE32:
    if (wParam)
      *reinterpret_cast<INT*>(wParam) = m_min;
    if (lParam)
      *reinterpret_cast<INT*>(lParam) = m_max;
    return 0;
  case UDM_SETPOS:
  case UDM_SETPOS32: {
    int old = m_pos;
    // A position set by message updates the buddy but sends the parent no scroll message.
    m_pos = Clamp(msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
    ShowInBuddy();
    return old;
  }
  case UDM_GETPOS: {
    bool ok = ReadBuddy();
    return MAKELONG(static_cast<WORD>(m_pos), ok ? 0 : 1);
  }
  case UDM_GETPOS32: {
    bool ok = ReadBuddy();
    if (lParam)
      *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
    return m_pos;
  }
  case UDM_SETBUDDY: {
    HWND old = m_buddy;
    SetBuddy(reinterpret_cast<HWND>(wParam));
    return reinterpret_cast<LRESULT>(old);
  }
  case UDM_GETBUDDY:
    return reinterpret_cast<LRESULT>(m_buddy);
  case UDM_SETBASE: {
    int old = m_base;
    if (wParam != 10 && wParam != 16)
      return 0;
    m_base = static_cast<int>(wParam);
    ShowInBuddy();
    return old;
  }
  case UDM_GETBASE:
    return m_base;
  case UDM_SETACCEL: {
    auto* a = reinterpret_cast<const UDACCEL*>(lParam);
    // A null table counts as empty, which brings the step back to 1.
    m_accel.assign(a, a + (a ? wParam : 0));
    return TRUE;
  }
  case UDM_GETACCEL: {
    auto* a = reinterpret_cast<UDACCEL*>(lParam);
    size_t n = std::min<size_t>(wParam, m_accel.size());
    std::copy(m_accel.begin(), m_accel.begin() + static_cast<long>(n), a);
    // Reports the whole table's size, even when fewer entries were asked for and copied.
    return static_cast<LRESULT>(m_accel.size());
  }
  case WM_LBUTTONDOWN: {
    POINT p = PointOf(lParam);
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    bool first = Horizontal() ? p.x < rc.right / 2 : p.y < rc.bottom / 2;
    // State, capture and redraw come before Step, so the arrow already shows pressed while the
    // parent handles the notification.
    m_pressed = first ? 1 : 2;
    SetCapture(Hwnd());
    Redraw();
    // The upper arrow (or, across, the right one) steps up.
    Step(Horizontal() ? !first : first);
    return 0;
  }
  case WM_LBUTTONUP:
    if (m_pressed) {
      // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED comes back into this procedure. The
      // test above lets SB_ENDSCROLL go out only for a press still in progress.
      m_pressed = 0;
      ReleaseCapture();
      Redraw();
      SendMessageW(Parent(), Horizontal() ? WM_HSCROLL : WM_VSCROLL,
                   MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(m_pos)), reinterpret_cast<LPARAM>(Hwnd()));
    }
    return 0;
  case WM_CAPTURECHANGED:
    m_pressed = 0;
    Redraw();
    return 0;
  case WM_KEYDOWN:
    if (wParam == VK_UP || wParam == VK_DOWN) {
      Step(wParam == VK_UP);
      return 0;
    }
    break;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

void UpDown::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  if (Horizontal()) {
    RECT a{rc.left, rc.top, rc.right / 2, rc.bottom};
    RECT b{rc.right / 2, rc.top, rc.right, rc.bottom};
    DrawArrowButton(dc, a, 2, m_pressed == 1, !Enabled());
    DrawArrowButton(dc, b, 3, m_pressed == 2, !Enabled());
  } else {
    RECT a{rc.left, rc.top, rc.right, rc.bottom / 2};
    RECT b{rc.left, rc.bottom / 2, rc.right, rc.bottom};
    DrawArrowButton(dc, a, 0, m_pressed == 1, !Enabled());
    DrawArrowButton(dc, b, 1, m_pressed == 2, !Enabled());
  }
}

} // namespace

void RegisterUpDownClass()
{
  // The arrows are halves of the client area, so any change of size has to repaint all of it.
  RegisterControlClass(UPDOWN_CLASSW, &ControlProc<UpDown>, CS_HREDRAW | CS_VREDRAW);
}

} // namespace platform::gui::ctl
