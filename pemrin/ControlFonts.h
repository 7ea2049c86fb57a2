// The typefaces, sizes and the button corner radius of the control set, and the fonts made from
// them. Dialogs, buttons, menus and lists take their fonts from here only.
//
// Face names come from the string table (a language resource library may replace them) and are
// kept once loaded; sizes are in tenths of a point and the same on every device model.
#pragma once

#include "platform/mfc/Afx.h"

LPCWSTR _V21DefaultFont(); // string 10240
LPCWSTR _V21DialogFont();  // string 10241
LPCWSTR _V21ButtonFont();  // string 10242
LPCWSTR _V21MenuFont();    // string 10243

int _V21MenuFontSize();
int _V21DialogFontSize();
int _V21ButtonMinFontSize();
int _V21ButtonMaxFontSize();
// Pixels; the corner ellipse of the buttons' rounded rectangles.
int _V21ButtonRadius();

// The font makers take a CFont that holds no font yet and answer true whether or not the
// system could make the font.
// A point font of `size` tenths of a point in the button face, weight 600.
bool _V21CreateButtonFont(CFont& font, int size);
// A 14-unit font in the dialog face, weight 600.
bool _V21CreateDialogFont(CFont& font);
// The menu face at the menu size, doubled on devices without the default font size, times scale.
bool _V21CreateMenuFont(CFont& font, double scale);

// Whether the device model has a landscape resource library (models 6, 11, 13, 14, 20).
bool HandheldSupportsLandscape();
