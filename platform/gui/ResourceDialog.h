// Dialog templates: reading the compiled template (the classic DIALOG layout and the
// extended DIALOGEX one) and converting its dialog units to pixels.
//
// Dialog units: a horizontal unit is a quarter of the dialog font's average character width,
// a vertical unit an eighth of its character height, as the window system's dialog manager
// converts them: x px = MulDiv(x, averageWidth, 4), y px = MulDiv(y, height, 8), each of x,
// y, cx and cy on its own (MulDiv rounds half away from zero). The font's size comes from the
// caller (the GDI layer measures it); without a measure, the base units of the system's
// standard dialog font are used: 6 x 13 pixels.
#pragma once

#include "platform/gui/ResourceData.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::gui {

struct DialogFont {
  int pointSize = 8;
  int weight = 0;
  bool italic = false;
  BYTE charset = 1;
  std::wstring face;
};

// Base units of a dialog font: average character width and character height in pixels.
struct DialogBaseUnits {
  int averageWidth = 6;
  int height = 13;
};

// Measures the font of a template (null: the template names no font, the system font is
// meant).
using DialogFontMeasure = std::function<DialogBaseUnits(const DialogFont* font)>;

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  DWORD id = 0;                       // a classic template's 16-bit id, zero-extended
  short x = 0, y = 0, cx = 0, cy = 0; // dialog units
  RECT rect{};                        // pixels in the dialog's client area (after conversion)
  std::wstring className;             // the predefined classes' ordinals give their names
  std::optional<WORD> classOrdinal;
  std::wstring text;
  std::optional<WORD> textOrdinal; // a resource id in place of a text (icons, bitmaps)
  std::vector<BYTE> creationData;
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0; // dialog units; cx, cy are the client area's size
  RECT rect{};                        // pixels (after conversion)
  std::wstring menu;
  std::optional<WORD> menuOrdinal;
  std::wstring className;
  std::optional<WORD> classOrdinal;
  std::wstring caption;
  std::optional<DialogFont> font; // present when the style has DS_SETFONT
  std::vector<DialogItemTemplate> items;
  DialogBaseUnits baseUnits; // the units `rect`s were converted with
};

// MulDiv as the window system computes it: a * b / c rounded half away from zero; -1 when c
// is 0 or the result does not fit in an int.
int DialogMulDiv(int a, int b, int c);

// Reads a compiled template; false for a truncated or malformed one (out is then undefined).
bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out);

// Fills the pixel rectangles of the template and its items from the base units.
void ConvertDialogUnits(DialogTemplate& dialog, const DialogBaseUnits& units);

// The template `name` of `module` (null: the program), parsed and converted with the base
// units that `measure` gives for its font. nullopt when there is no such template
// (ERROR_RESOURCE_NAME_NOT_FOUND / ERROR_RESOURCE_TYPE_NOT_FOUND...) or it is malformed
// (ERROR_INVALID_DATA).
std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE module, LPCWSTR name,
                                                 const DialogFontMeasure& measure = {});

} // namespace platform::gui
