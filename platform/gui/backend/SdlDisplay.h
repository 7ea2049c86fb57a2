// The SDL2 display back end: one real window holding the whole virtual screen.
#pragma once

#include "platform/gui/Display.h"

#include <memory>

namespace platform::gui {

// Null when SDL's video cannot start (no display). A size of 0 takes the desktop's size.
std::unique_ptr<DisplayBackend> CreateSdlDisplay(int width, int height);

// The virtual key of an SDL key code, or 0 (exposed for tests).
int VirtualKeyOfSdlKey(int sdlKey);

} // namespace platform::gui
