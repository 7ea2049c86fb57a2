// What the control box's averaging and boost dialogs share: the face of a "Set" button while its
// knob mode is on (drawn with sensordlg::Highlight).
#pragma once

#include "platform/base/WinTypes.h"

namespace kordeldlg {

// The face of a "Set" button while its knob mode is on: red.
inline constexpr COLORREF kSetFace = 255;

} // namespace kordeldlg
