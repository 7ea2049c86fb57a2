// What the two profile views (the road's vertical profile and the profile of the project's
// surfaces along a line) share: the program's settings and units, the document's exaggeration,
// the message bar's font their texts take, the pan and select cursors, the memory bitmap they
// draw into and the printed title block's texts. The wheel zoom stays each view's own: the two
// multiply their notches in different orders, which round differently.
#pragma once

#include "platform/mfc/Afx.h"

class CAppSettings;
class CPrintTitleBlock;
class CQJ3Doc;
class CQuantityUnits;

namespace velmora::views {

// The program's settings; null where no program runs (tests).
CAppSettings* ProfileAppSettings();
// The program's units, the shared ones where it has none.
CQuantityUnits* ProfileAppUnits();
// The map font size of the settings in points, 8 without settings.
int ProfileMapFontSize();
// The exaggeration of elevations the document asks for; 1 without a document or a positive one.
double ProfileExaggeration(const CQJ3Doc* doc);

// The main window's message bar, null without one.
CStatusBar* MainMessageBar();
// The message bar's font (the stock GUI font when the bar has none); null without a bar.
CFont* MessageBarFont();
// The message bar's font as a LOGFONT: the stock GUI font's without a bar or a font.
LOGFONTW MessageBarLogFont();
// `font` turned by `escapement` tenths of a degree and as high as the map font size on `dc`.
LOGFONTW ProfileLabelFont(LOGFONTW font, LONG escapement, CDC& dc);

// Shows the pan cursor or the select one (the arrow when the resource has neither).
void SetProfileCursor(bool pan);

// Gives `memory` a new bitmap of `cx` x `cy` (at least 1 x 1) compatible with `window`, putting
// back the bitmap it held before ours (`old`) first. Nothing before `memory` is made.
void ResizeMemoryBitmap(CWnd& window, CDC& memory, CBitmap& bitmap, HGDIOBJ& old, int cx, int cy);
// Puts back the bitmap `memory` held before ours and deletes the DC.
void ReleaseMemoryDC(CDC& memory, HGDIOBJ& old);

// Prints the title block of a profile page in low-metric units, black on no fill, with the company
// and comment of the settings, `title`, the document's path and title, in the map font size; the
// DC is given back as it came.
void PrintProfileTitleBlock(CDC& dc, CPrintTitleBlock& block, const CQJ3Doc* doc, const CString& title);

} // namespace velmora::views
