// Small parts the sensor dialogs share: texts from the library's string table, text buttons made
// over template controls, the highlighted face of a button whose knob mode is on, and the ending
// of the on-screen knob and of the buttons a dialog made.
#pragma once

#include "pemrin/BitmapButton.h"
#include "platform/base/String.h"
#include "platform/gui/WinUser.h"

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

} // namespace sensordlg
