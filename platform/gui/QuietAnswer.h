// The program's answer to a desktop tool (a test) that asked whether it is quiet: given by the
// display thread once it has handled everything and shown what that drew (Display.h). A window
// that holds back a redraw it owes (to keep its frame rate, say) holds the answer meanwhile:
// HoldQuietAnswer(true) once when the redraw becomes owed, HoldQuietAnswer(false) once it is
// drawn or the window goes. The answer then waits for the redraws owed when the program had
// nothing else left to do for the question: for as many releases as there were holds then (a
// window kept owing by later changes, a machine's moving position say, does not hold it for
// ever). So the answer also waits for drawing that a timer, not a message, will bring.
#pragma once

namespace platform::gui {

void HoldQuietAnswer(bool hold);
bool QuietAnswerHeld();

} // namespace platform::gui
