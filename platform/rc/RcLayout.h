// The automatic layout of a DIALOG/DIALOGEX AUTO template (dialog units).
//
// Rules (also in platform/rc/README.md):
// - Margins of 7 units around the content; 4 units between rows and between controls of a row.
// - Each control statement starts a row; SAMEROW puts the control to the right of the
//   previous one instead.
// - LABEL "text" puts an LTEXT (id IDC_STATIC) before the control in the list. A left label
//   sits in the label column, whose width is that of the widest left label of the dialog;
//   the row's controls start after it. LABEL "text" ABOVE puts the label on a line of its own
//   (8 units and a gap of 2) above the row, at the row's left edge.
// - Text is measured at 4 units per character (the average character is 4 units wide by
//   definition of the unit); "&" marks a mnemonic and takes no room.
// - Natural sizes (width x height): push buttons max(50, text + 12) x 14; check boxes and
//   radio buttons text + 16 x 10; single-line edits, combo boxes, date pickers and custom
//   classes fill x 14; multi-line edits, list boxes, list and tree views, tab controls and
//   vertical scroll bars fill x 60; texts x 8 per line, filling when alone in their row and
//   as wide as their text otherwise; progress bars and horizontal
//   scroll bars fill x 10; track bars fill x 15; up-down controls 11 x 14; icons 20 x 20.
//   WIDTH and HEIGHT replace them. A drop-down combo box takes a row of 14 and gets a
//   template height of 14 + 70 for its list.
// - Controls that fill share the room of the row that the others leave.
// - GROUPBOX frames the rows that follow it up to the next GROUPBOX or the bottom row;
//   the framed rows are indented by 6 units and start 11 units below the frame's top.
// - The bottom row: the controls after BUTTONS, 7 units below the last row, aligned right,
//   left to right in their order, each max(50, text + 12) x 14. A dialog without BUTTONS
//   gets DEFPUSHBUTTON "OK", IDOK and PUSHBUTTON "Cancel", IDCANCEL there.
// - The content width is the AUTO width less the margins when given; otherwise the widest
//   row's least width (controls that fill count 60, texts their width), and at least 186.
// - The dialog's size follows: width = content + 14, height = bottom of the last row (or
//   the bottom row) + 7.
#pragma once

#include "platform/rc/RcModel.h"

namespace velmora_rc {

// Places the controls of an automatic dialog and sets its size; other dialogs are left as
// they are.
void LayOutDialog(Dialog& dialog);

// Width of a text in dialog units by the rule above.
int TextWidthDlu(const std::string& text);

} // namespace velmora_rc
