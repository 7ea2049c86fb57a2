// VU21Edit: the base of every edit of the control set (the unit-aware quantity and angle edits,
// the text edits, and the overlay a combo box puts over itself while disabled).
//
// It knows its dialog and control id (recorded by the data exchange of the derived edits) so that
// the supervisor lock of the unit system can name it, holds a text buffer the derived edits format
// their value into, and applies the click rule of the control set:
//   - in lock set-up mode a click locks or unlocks the control (never a read-only one);
//   - a locked control ignores clicks unless the supervisor is logged on;
//   - with keypad pop-ups enabled a click goes on to the derived edit, which opens its keypad;
//   - in typing mode the first click only takes the focus and selects the whole text.
//
// Colours: the edit paints itself (through the control colour its parent reflects to it):
//   - an override pair set with OverrideColor: its text colour on its background;
//   - locked while the supervisor sets locks: red (m_clrRed) behind the text;
//   - read-only, disabled, or locked otherwise: grey (m_clrGrey);
//   - otherwise: white (m_clrWhite).
// The text is in the system's window-text colour except under an override.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/GdiObject.h"

class CDataExchange;
class CQuantityUnits;

class VU21Edit : public CEdit {
public:
  VU21Edit();
  ~VU21Edit() override;
  VU21Edit(const VU21Edit&) = delete;
  VU21Edit& operator=(const VU21Edit&) = delete;

  // The unit system asked for the pop-up mode and the locks; setting it redraws nothing.
  void SetUnits(CQuantityUnits* pUnits) { m_pUnits = pUnits; }
  CQuantityUnits* Units() const { return m_pUnits; }
  void Show(bool bShow);
  void Hide();

  // Read-only when the control's own style says so or while it is locked; then repaints. The
  // derived edits write their value into the window first.
  virtual void Refresh();
  // Enables or disables the dialog's item with the recorded id (nothing before binding); the lock
  // is not consulted.
  virtual void EnableWindow(BOOL bEnable);
  // bOverride true: paint clrText on clrBk from now on; false: back to the normal colours (the
  // override background reads white again, the text colour is kept). Ends with Refresh.
  void OverrideColor(COLORREF clrText, COLORREF clrBk, bool bOverride);

  // The binding every data-exchange function of the edits starts with: subclasses the dialog's
  // control on the first exchange (the framework's not-supported exception when that fails) and
  // limits its text to textLimit characters, records the control id and the dialog, and fails
  // the exchange (without a message) when the edit has no unit system.
  void BindToDialog(CDataExchange* pDX, int nIDC, int textLimit);

  int m_nCtrlID = 0;
  HWND m_hDialog = nullptr;
  // The displayed value's text: m_textSize characters, the terminator included (66 unless a
  // derived edit replaces the buffer).
  wchar_t* m_pText = nullptr;
  CQuantityUnits* m_pUnits = nullptr;
  CBrush m_brRed;
  CBrush m_brWhite;
  CBrush m_brGrey;
  CBrush m_brOverrideBk;
  COLORREF m_clrRed = 0x0000FF;
  COLORREF m_clrWhite = 0xFFFFFF;
  COLORREF m_clrGrey = 0xBEBEBE;
  // 0xFFFFFF while no override is set.
  COLORREF m_clrOverrideBk = 0xFFFFFF;
  COLORREF m_clrOverrideText = 0;

protected:
  // The click rule; true when the click goes on (keypad mode, the control free to use).
  bool OnVerifyLButtonDown(UINT nFlags, CPoint point);
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  // In typing mode selects the whole text; then the default focus handling.
  virtual void OnSetFocus(CWnd* pOldWnd);
  virtual void OnKillFocus(CWnd* pNewWnd);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

  // Whether the unit system holds this control of its dialog locked.
  bool IsLocked() const;
  // Whether keypad pop-ups are on (off without a unit system).
  bool PopUpsOn() const;
  // Whether the control is read-only of its own (not because the lock made it so).
  bool HasOwnReadOnlyStyle() const;
  // Replaces the text buffer by an empty one of `size` characters, the terminator included.
  void ReplaceTextBuffer(int size);
  int TextBufferSize() const { return m_textSize; }
  // Copies at most maxChars characters of text (and never more than the buffer holds) into the
  // text buffer and terminates it.
  void SetText(const wchar_t* text, int maxChars);
  // Reads the window text into the text buffer: at most limit characters, terminator included.
  void ReadWindowText(int limit);

  DECLARE_MESSAGE_MAP()

private:
  int m_textSize = 0;
  bool m_readOnlyByLock = false;
  bool m_overrideActive = false;
};
