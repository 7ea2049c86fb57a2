// The program's answer to a desktop tool (a test) that asked whether it is quiet: given by the
// display thread once it has handled everything and shown what that drew (Display.h). A window
// that holds back a redraw it owes (to keep its frame rate, say) holds the answer meanwhile:
// HoldQuietAnswer(true) once when the redraw becomes owed, HoldQuietAnswer(false) once it is
// drawn or the window goes. While any window holds it there is no answer, so that the answer
// also waits for drawing that a timer, not a message, will bring.
#pragma once

namespace platform::gui {

void HoldQuietAnswer(bool hold);
bool QuietAnswerHeld();

} // namespace platform::gui
