// Small parts the sensor dialogs share: texts from the library's string table, text buttons made
// over template controls, the highlighted face of a button whose knob mode is on, the ending of
// the on-screen knob and of the buttons a dialog made, and the texts a distance edit writes itself.
#pragma once

#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/QuantityEdit.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/String.h"
#include "platform/gui/WinUser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sensordlg {

// The colour value that makes a button take its default.
inline constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);
// The face of a "Set" button while its knob mode is on.
inline constexpr COLORREF kHighlightFace = RGB(255, 255, 0);
// A knob count not seen yet.
inline constexpr int kNoKnobCount = 2147483647;

inline CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// A text button of the control set over the template control `id` of `parent`.
inline VU21BitmapButton* MakeTextButton(CWnd* parent, UINT id, const CString& text)
{
  return new VU21BitmapButton(parent, id, text, kDefaultColour, kDefaultColour, kDefaultColour, nullptr,
                              kDefaultColour, 0, false);
}

// Frees the buttons a dialog made and forgets them.
template <class Buttons> void DeleteButtons(Buttons& buttons)
{
  for (VU21BitmapButton*& button : buttons) {
    delete button;
    button = nullptr;
  }
}

// Ends the on-screen knob: its object goes with its window.
template <class Knob> void EndKnob(HWND& window, Knob*& knob)
{
  if (window && ::IsWindow(window))
    ::DestroyWindow(window);
  window = nullptr;
  knob = nullptr;
}

// The button among `buttons` made over the template control `id`, if any.
template <class Buttons> VU21BitmapButton* FindButton(const Buttons& buttons, UINT id)
{
  for (VU21BitmapButton* button : buttons)
    if (button && button->GetSafeHwnd() && static_cast<UINT>(button->GetDlgCtrlID()) == id)
      return button;
  return nullptr;
}

// Shows or hides the control `id` of `dialog`: the button made over it where there is one (its
// template control stays hidden), else the control itself.
template <class Buttons> void ShowControl(CWnd& dialog, const Buttons& buttons, UINT id, bool show)
{
  if (VU21BitmapButton* button = FindButton(buttons, id)) {
    button->ShowWindow(show ? SW_SHOW : SW_HIDE);
    return;
  }
  if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Draws a "Set" button highlighted while its knob mode is on, else with its normal face; a
// dialog whose highlight is another colour gives it as `onFace`.
inline void Highlight(VU21BitmapButton* button, bool on, COLORREF normalFace,
                      COLORREF onFace = kHighlightFace)
{
  if (!button)
    return;
  button->SetFaceColor(on ? onFace : normalFace);
  button->Invalidate();
}

// A vertical on-screen knob of `owner`, made hidden, with its window in `window`; null (and no
// window) when it cannot be made.
inline CKnobEmuButtonDlg* MakeHiddenKnob(CWnd* owner, HWND& window)
{
  auto* knob = new CKnobEmuButtonDlg(owner, false);
  if (!knob->CreateVertical()) {
    delete knob;
    window = nullptr;
    return nullptr;
  }
  window = knob->m_hWnd;
  knob->Hide();
  return knob;
}

// The knob's step since the count seen last: false, with the count only remembered, for the first
// count after a mode change and for a count equal to the last one. The caller remembers `count`
// after a step.
inline bool KnobStep(int& lastCount, int count, int& delta)
{
  if (lastCount == kNoKnobCount || count == lastCount) {
    lastCount = count;
    return false;
  }
  delta = count - lastCount;
  return true;
}

// A slope turned by `delta` knob steps: atan(delta / 1000) (about 0.1 % of grade a step), held
// within 45 degrees either way.
inline double SlopeAfterKnob(double slope, int delta)
{
  const double quarter = std::numbers::pi / 4;
  return std::clamp(slope + std::atan(delta / 1000.0), -quarter, quarter);
}

// Shows the on-screen knob 55 pixels left of and 27 pixels above the edit it dials.
inline void ShowKnobBeside(CKnobEmuButtonDlg* knob, HWND knobWindow, CWnd* edit)
{
  if (!knob || !::IsWindow(knobWindow) || !edit)
    return;
  CRect rect;
  edit->GetWindowRect(&rect);
  knob->Show(rect.left - 55, rect.top - 27);
}

// Shows an edit's value while `writing` tells the dialog's change handlers that the text is the
// dialog's own, not typed.
inline void Redisplay(CQuantityEdit& edit, bool& writing)
{
  if (!edit.GetSafeHwnd())
    return;
  const bool was = writing;
  writing = true;
  edit.Refresh();
  writing = was;
}

namespace detail {
// Names the vertical distance edit's typing form, which it keeps protected.
struct VerticalForms : CVerticalDistanceEdit {
  using CVerticalDistanceEdit::FormatForEdit;
};
} // namespace detail

// For a dialog that acts on every change of a vertical distance edit's text: whether the text is
// one the edit writes itself for `value` when nothing is typed, so no typing. Those are its
// display form, the typing form it puts up on taking the focus, and the display form of what that
// typing form reads as, which it puts back on losing the focus. Then the edit holds `value` again
// (shown in its own display form) and the dialog keeps `value`, not the decimals the edit shows.
inline bool KeepUntyped(CVerticalDistanceEdit& edit, bool& writing, double value)
{
  const CQuantityUnits* units = edit.Units();
  if (!units || !edit.GetSafeHwnd())
    return false;
  CString text;
  edit.GetWindowText(text);
  if (text.IsEmpty())
    return false;
  const auto displayOf = [units](double v) {
    wchar_t display[CQuantityEdit::kTextLimit + 1] = {};
    units->FormatVDistance(v, units->VDistPrecision(), display, -1);
    return CString(display);
  };
  const double held = edit.m_value;
  edit.m_value = value;
  wchar_t form[CQuantityEdit::kFormSize] = {};
  const CString typing = (edit.*(&detail::VerticalForms::FormatForEdit))(form, CQuantityEdit::kFormSize);
  edit.m_value = held;
  const CString display = displayOf(value);
  const bool readBack = !typing.IsEmpty() && text == displayOf(units->ParseVDistance(typing));
  if (text != display && text != typing && !readBack)
    return false;
  edit.m_value = value;
  if (text != display && text != typing)
    Redisplay(edit, writing);
  return true;
}

} // namespace sensordlg
