// The SDL2 display back end: one real window holding the whole virtual screen.
#pragma once

#include "platform/gui/Display.h"

#include <memory>
#include <string>

namespace platform::gui {

// Null when SDL's video cannot start (no display). A size of 0 takes the desktop's size. With
// `watch`, a thread waits on the desktop connection and says when events come, so that the display
// thread sleeps meanwhile; without, only what the display itself reads on the way is signalled and
// the display thread looks every few milliseconds.
// `why`, when given, receives the step that failed and SDL's reason.
std::unique_ptr<DisplayBackend> CreateSdlDisplay(int width, int height, bool watch = true,
                                                 std::string* why = nullptr);

// The virtual key of an SDL key code, or 0 (exposed for tests).
int VirtualKeyOfSdlKey(int sdlKey);

} // namespace platform::gui
