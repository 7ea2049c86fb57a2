// VU21BitmapButton: the push button of the control set, and CToggleButton, its two-state form.
//
// A text button renders its face (background, rounded shadow rings, text in an automatically
// sized font) once into an off-screen bitmap and blits it on every paint, leaving out pixels of
// the key colour V21_TRANSPARENT_COLOR; a bitmap button's face is a bitmap resource. Both honour
// the supervisor lock of the unit system: a locked button of a dialog is not painted and drops
// presses, unless the supervisor is at work. Threads that render into the face take the bitmap
// lock (LockBitmap/UnlockBitmap) around their drawing.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/Sync.h"
#include "platform/mfc/Afx.h"

// The key colour RGB(128, 128, 0): see-through in button faces, menu bitmaps and colour choices.
constexpr COLORREF V21_TRANSPARENT_COLOR = 0x008080;

class VU21BitmapButton : public CBitmapButton {
public:
  // A button without text at rect, id 0, colours 0.
  VU21BitmapButton(CWnd* parent, CRect& rect);
  // A bitmap button over the parent's control id (the control stays), faces loaded by name.
  VU21BitmapButton(CWnd* parent, UINT id, LPCWSTR upBitmap, LPCWSTR downBitmap, bool flag);
  VU21BitmapButton(CWnd* parent, UINT id, CRect rect, LPCWSTR upBitmap, LPCWSTR downBitmap, bool flag);
  // A text button over the template control id, which it hides. A colour of -1 selects the
  // default; a null font sizes the text automatically; a null text takes the control's text.
  VU21BitmapButton(CWnd* parent, UINT id, LPCWSTR text, COLORREF face, COLORREF background, COLORREF border,
                   HFONT font, COLORREF textColor, int lockAllowed, bool flag);
  ~VU21BitmapButton() override;

  // (Re)builds a text button over a template control of the parent.
  void ResetButton(CWnd* parent, UINT id, LPCWSTR text, COLORREF face, COLORREF background, COLORREF border,
                   HFONT font, COLORREF textColor, int lockAllowed);

  virtual void Update(LPCWSTR upBitmap, LPCWSTR downBitmap, BOOL redraw);
  // Re-renders the face with a new text and colours; "\r\n" splits up to four lines.
  virtual void Update(LPCWSTR text, COLORREF face, COLORREF background, COLORREF border, HFONT font,
                      COLORREF textColor, BOOL redraw);
  // Locked in its dialog while button lockdown is off.
  virtual bool IsSupervisorLocked();
  virtual void AddButton(VU21BitmapButton* button);
  virtual void RemoveAllButtons();
  const CTypedPtrArray<CPtrArray, VU21BitmapButton*>& Buttons() const { return m_buttons; }

  void UpdateToggelButton(LPCWSTR text, COLORREF face, COLORREF background, COLORREF border, HFONT font,
                          COLORREF textColor, BOOL redraw, BOOL pressed);
  void EnableBitmapButton(bool enable);
  bool IsBitmapButtonEnabled() const { return m_enabled; }
  void SetBackgroundColor(COLORREF color);
  void SetFaceColor(COLORREF color);
  void LockBitmap() { m_bitmapLock.Lock(); }
  void UnlockBitmap() { m_bitmapLock.Unlock(); }

  CRect& Rect() { return m_rect; }
  CBitmap* Bitmap() { return &m_bitmap; }
  COLORREF BackgroundColor() const { return m_background; }
  COLORREF FaceColor() const { return m_face; }
  int Radius() const { return m_radius; }
  // GetTickCount at construction of a bitmap button; 0 for other buttons.
  DWORD OnLButtonDownStartTime() const { return m_startTime; }
  void EnableTransparencyUpdate(int enable) { m_transparencyUpdate = enable; }
  int IsTransparencyUpdateEnabled() const { return m_transparencyUpdate; }
  void EnableStretching(int enable) { m_stretching = enable; }
  int IsStretchingEnabled() const { return m_stretching; }
  void SetAllowLock(bool allow) { m_lockAllowed = allow; }
  // The size (tenths of a point) the automatic text sizing chose; 0 before a text face exists.
  int FontSize() const { return m_fontSize; }
  // The smallest size the automatic sizing goes down to, for texts that cannot fit.
  static constexpr int kSmallestFontSize = 60;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override { return CBitmapButton::PreCreateWindow(cs); }

protected:
  void CreateFontW(int size);
  void DrawShadowBorder(CDC& dc);
  bool OnVerifyLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  // Default processing of a press, when the message being handled is this window's press (a
  // simulated press has none to pass on).
  void DefaultPress();

  DECLARE_MESSAGE_MAP()

private:
  void InitMembers();
  bool CreateButtonWindow(CWnd* parent, UINT id, LPCWSTR text);
  void ApplyColors(COLORREF face, COLORREF background, COLORREF border, COLORREF textColor);
  // The drawing colours after the lock adjustment: face, border, text.
  void DrawingColors(COLORREF& face, COLORREF& border, COLORREF& text) const;
  bool IsLockedHere() const;
  void FitFont(CDC& dc, const CString& text);
  void DrawFaceText(CDC& dc, const CString& text);
  void RenderFace(CDC& dc, CPen& pen, CBrush& brush);

  CRect m_rect;
  int m_faceWidth = 0;
  int m_faceHeight = 0;
  CFont m_font;
  HFONT m_callerFont = nullptr;
  bool m_toggle = false;
  bool m_pressedLook = false;
  bool m_enabled = true;
  int m_transparencyUpdate = 1;
  int m_stretching = 0;
  CCriticalSection m_bitmapLock;
  CTypedPtrArray<CPtrArray, VU21BitmapButton*> m_buttons;
  CWnd* m_parent = nullptr;
  UINT m_id = 0;
  int m_lockAllowed = 0;
  int m_radius = 0;
  CBrush m_brush;
  CPen m_pen;
  COLORREF m_background = 0;
  COLORREF m_face = 0;
  COLORREF m_border = 0;
  COLORREF m_textColor = 0;
  DWORD m_startTime = 0;
  bool m_flag = false;
  int m_fontSize = 0;
};

// A two-state text button: each accepted press switches its state; state 1 shows the on text,
// or, with the pressed look, the same text with the rings pressed in.
class CToggleButton : public VU21BitmapButton {
public:
  CToggleButton(CWnd* parent, UINT id, CString offText, CString onText, bool pressedLook);

  // States 0 and 1 only; any other state changes nothing.
  void SetButtonState(UINT state, COLORREF face, COLORREF background, COLORREF border, HFONT font,
                      COLORREF textColor, BOOL redraw);
  UINT GetButtonState() const { return m_state; }
  virtual void OnLButtonDown(UINT flags, CPoint point);
  void SimulateToggleButtonClick();

protected:
  DECLARE_MESSAGE_MAP()

private:
  CString m_offText;
  CString m_onText;
  UINT m_state = 0;
  bool m_pressedLookFlag = false;
};
