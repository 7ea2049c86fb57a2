// Shared machinery of the control window classes (internal to the layer).
//
// Each control window keeps a C++ object with its state in the first pointer of its window
// extra bytes. The object is made on WM_NCCREATE and deleted after WM_NCDESTROY; its
// Proc() sees every message in between.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/Gdi.h"

#include <string>

namespace platform::gui {
// The number of control windows whose state is alive in this process: each control makes
// its state on WM_NCCREATE and frees it after WM_NCDESTROY, so a window torn down without
// its last message shows up here (leak checks in tests).
size_t LiveControlStates();
} // namespace platform::gui

namespace platform::gui::ctl {

class Control {
public:
  explicit Control(HWND hwnd);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The control's handling; the default answers the messages every control shares
  // (font, enable, paint through Paint()) and passes the rest to DefWindowProc.
  virtual LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam);
  // Draws the whole client area.
  virtual void Paint(HDC /*dc*/) {}

  HWND Hwnd() const { return m_hwnd; }
  DWORD Style() const;
  int Id() const;
  HWND Parent() const;
  // The font set by WM_SETFONT or the default dialog font.
  HFONT Font() const;
  bool Enabled() const;
  bool Focused() const;
  std::wstring Text() const;

  // WM_COMMAND (id, code) to the parent.
  void NotifyCommand(UINT code) const;
  // WM_NOTIFY to the parent with the header filled in; the parent's answer.
  LRESULT Notify(NMHDR& header, UINT code) const;
  // WM_CTLCOLOR* to the parent; the brush answered, or the default for the message.
  HBRUSH ControlColor(HDC dc, UINT msg) const;
  void Redraw() const;

protected:
  HFONT m_font = nullptr;
  bool m_redraw = true;

private:
  template <class T> friend LRESULT ControlProc(HWND, UINT, WPARAM, LPARAM);

  HWND m_hwnd;
  // Calls of Proc() under way, and whether WM_NCDESTROY has come: a parent may destroy the
  // control from inside one of its notifications, and the state stays until the outermost
  // call has returned.
  int m_calls = 0;
  bool m_destroyed = false;
};

// The state object of a control window (null when the window is not one of ours).
Control* ControlOf(HWND hwnd);

// The window procedure shared by the control classes: makes a T on WM_NCCREATE and frees it
// after WM_NCDESTROY, once no call of its Proc() is still running.
template <class T> LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  Control* c = ControlOf(hwnd);
  if (!c) {
    if (msg != WM_NCCREATE)
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    c = new T(hwnd);
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(c));
  }
  ++c->m_calls;
  LRESULT r = c->Proc(msg, wParam, lParam);
  --c->m_calls;
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, 0, 0);
    c->m_destroyed = true;
  }
  if (c->m_destroyed && c->m_calls == 0)
    delete c;
  return r;
}

// Registers a global control class (instance null) with room for the state pointer.
void RegisterControlClass(LPCWSTR name, WNDPROC proc, UINT classStyle, LPCWSTR cursor = IDC_ARROW,
                          int background = -1);
// Registration of each family (called once when the layer loads).
void RegisterStandardControls();
void RegisterCommonControls();
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterDialogClass();
void RegisterListViewClass();
void RegisterHeaderClass();
void RegisterTabClass();
void RegisterProgressClass();
void RegisterUpDownClass();
void RegisterTrackbarClass();
void RegisterTreeViewClass();
void RegisterRichEditClass();
void RegisterDateTimeClass();
void RegisterTooltipClass();

// Drawing helpers of the plain theme.
void FillSolid(HDC dc, const RECT& r, COLORREF color);
void DrawFrame3d(HDC dc, RECT r, bool sunken, bool thick);
// Text in the control's font; `disabled` draws the embossed grey look.
void DrawLabel(HDC dc, HFONT font, const std::wstring& text, RECT r, UINT format, bool disabled,
               COLORREF color);
// A check box square (13 x 13) or radio circle at (x, y).
void DrawCheckMark(HDC dc, int x, int y, int state, bool radio, bool disabled, bool pushed);
// The arrow glyph of scroll bars, spin buttons and combo boxes: direction 0 up, 1 down,
// 2 left, 3 right.
void DrawArrowButton(HDC dc, const RECT& r, int direction, bool pushed, bool disabled);
void DrawArrowGlyph(HDC dc, const RECT& r, int direction, COLORREF color);
// Height of a line of text in the font.
int FontLineHeight(HFONT font);
int TextWidth(HFONT font, const std::wstring& text);
// Mouse position of a message's lParam.
POINT PointOf(LPARAM lParam);
bool KeyDown(int vk);
// A rectangle's content tested for a point.
bool Contains(const RECT& r, POINT p);

} // namespace platform::gui::ctl
