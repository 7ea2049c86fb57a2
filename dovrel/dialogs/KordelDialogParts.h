// What the control box's averaging and boost dialogs share: the face of a "Set" button while its
// knob mode is on.
#pragma once

#include "pemrin/BitmapButton.h"

namespace kordeldlg {

// The face of a "Set" button while its knob mode is on: red.
inline constexpr COLORREF kSetFace = 255;

// Draws a "Set" button in the highlight colour while its mode is on, else with its normal face.
inline void PaintSet(VU21BitmapButton* button, bool on, COLORREF normalFace)
{
  if (!button)
    return;
  button->SetFaceColor(on ? kSetFace : normalFace);
  button->Invalidate();
}

} // namespace kordeldlg
