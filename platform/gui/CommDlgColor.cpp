// The colour dialog: 48 basic colours, 16 custom colours, the red, green and blue values of
// the current colour and a preview of it.
#include "platform/gui/CommDlg.h"

#include "platform/gui/CommDlgInternal.h"
#include "platform/gui/Gdi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace platform::gui;
using platform::gui::commdlg::Item;

namespace {

constexpr int kBasicCount = 48;
constexpr int kCustomCount = 16;
// Pixels. The pitch exceeds the swatch size by 4 each way, which is the gap between neighbours.
constexpr int kSwatchW = 22, kSwatchH = 18, kPitchX = 26, kPitchY = 22;

// Hue (degrees), saturation and value (0..1) to a colour.
COLORREF FromHsv(double h, double s, double v)
{
  double c = v * s;
  double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
  // Added to each channel so that the largest one equals `v`.
  double m = v - c;
  double r = 0, g = 0, b = 0;
  int sector = static_cast<int>(h / 60.0) % 6;
  const double table[6][3] = {{c, x, 0}, {x, c, 0}, {0, c, x}, {0, x, c}, {x, 0, c}, {c, 0, x}};
  r = table[sector][0], g = table[sector][1], b = table[sector][2];
  auto byte = [m](double f) { return static_cast<BYTE>(std::lround((f + m) * 255.0)); };
  return RGB(byte(r), byte(g), byte(b));
}

// Eight hues in five shades (pale, full, deep, dark, darkest) and a row of greys.
std::array<COLORREF, kBasicCount> MakeBasicColors()
{
  const double hues[8] = {0, 30, 60, 120, 180, 210, 270, 315};
  const double shades[5][2] = {{0.5, 1.0}, {1.0, 1.0}, {1.0, 0.75}, {1.0, 0.5}, {1.0, 0.25}};
  std::array<COLORREF, kBasicCount> out{};
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 8; ++col)
      out[static_cast<size_t>(row * 8 + col)] = FromHsv(hues[col], shades[row][0], shades[row][1]);
  for (int col = 0; col < 8; ++col) {
    // Integer division steps the greys 0, 36, 72, 109, 145, 182, 218, 255.
    BYTE grey = static_cast<BYTE>(col == 7 ? 255 : col * 255 / 7);
    out[static_cast<size_t>(40 + col)] = RGB(grey, grey, grey);
  }
  return out;
}

// State of one open dialog. It lives on ChooseColorW's stack, and the window holds only a pointer
// to it. The caller's structure is not written until OK.
struct ColorDialog {
  CHOOSECOLORW* cc = nullptr;
  COLORREF current = 0;
  std::array<COLORREF, kCustomCount> custom{};
  int selectedId = -1;   // the swatch chosen last
  int nextCustom = 0;    // the custom box "Add" fills
  bool updating = false; // the edits are being set from the colour
};

ColorDialog* StateOf(HWND dialog)
{
  return reinterpret_cast<ColorDialog*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
}

bool IsBasic(int id)
{
  return id >= kColorBasicFirstId && id < kColorBasicFirstId + kBasicCount;
}

bool IsCustom(int id)
{
  return id >= kColorCustomFirstId && id < kColorCustomFirstId + kCustomCount;
}

// `id` must already have passed IsBasic or IsCustom: whatever is not basic is taken as custom and
// indexes the array unchecked.
COLORREF SwatchColor(const ColorDialog& d, int id)
{
  if (IsBasic(id))
    return BasicColors()[id - kColorBasicFirstId];
  return d.custom[static_cast<size_t>(id - kColorCustomFirstId)];
}

void ShowValues(HWND dialog, ColorDialog& d)
{
  // Setting an edit's text raises EN_CHANGE. Without the flag, the first call would make
  // OnValueChanged rebuild `current` from the new red and the old green and blue, losing the
  // colour being shown.
  d.updating = true;
  SetDlgItemInt(dialog, kColorRedId, GetRValue(d.current), FALSE);
  SetDlgItemInt(dialog, kColorGreenId, GetGValue(d.current), FALSE);
  SetDlgItemInt(dialog, kColorBlueId, GetBValue(d.current), FALSE);
  d.updating = false;
}

void Repaint(HWND dialog)
{
  InvalidateRect(dialog, nullptr, TRUE);
  // The swatches and the preview are child windows that paint through their own WM_DRAWITEM, so
  // each is invalidated too.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    InvalidateRect(child, nullptr, TRUE);
}

void OnValueChanged(HWND dialog, ColorDialog& d)
{
  if (d.updating)
    return;
  auto value = [&](int id) {
    BOOL ok = FALSE;
    UINT v = GetDlgItemInt(dialog, id, &ok, FALSE);
    // An empty or unreadable edit counts as 0 and a large number is capped, so 300 gives 255. The
    // edit keeps the text as typed.
    return static_cast<BYTE>(ok ? std::min<UINT>(v, 255) : 0);
  };
  d.current = RGB(value(kColorRedId), value(kColorGreenId), value(kColorBlueId));
  // A typed colour belongs to no swatch, even if it equals one.
  d.selectedId = -1;
  InvalidateRect(GetDlgItem(dialog, kColorPreviewId), nullptr, TRUE);
}

void OnSwatch(HWND dialog, ColorDialog& d, int id)
{
  d.current = SwatchColor(d, id);
  d.selectedId = id;
  // Clicking a custom box also makes it the one that the next "Add" overwrites.
  if (IsCustom(id))
    d.nextCustom = id - kColorCustomFirstId;
  ShowValues(dialog, d);
  Repaint(dialog);
}

void OnAddCustom(HWND dialog, ColorDialog& d)
{
  d.custom[static_cast<size_t>(d.nextCustom)] = d.current;
  d.selectedId = kColorCustomFirstId + d.nextCustom;
  // Repeated adds fill successive boxes, and after box 15 comes box 0 again.
  d.nextCustom = (d.nextCustom + 1) % kCustomCount;
  Repaint(dialog);
}

void OnCommand(HWND dialog, ColorDialog& d, int id, int code)
{
  if (IsBasic(id) || IsCustom(id)) {
    if (code == BN_CLICKED)
      OnSwatch(dialog, d, id);
  } else if (id == kColorRedId || id == kColorGreenId || id == kColorBlueId) {
    if (code == EN_CHANGE)
      OnValueChanged(dialog, d);
  } else if (id == kColorAddCustomId) {
    OnAddCustom(dialog, d);
  } else if (id == IDOK || id == IDCANCEL) {
    // The id becomes the result of DialogBoxFromTemplate, which ChooseColorW compares with IDOK.
    EndDialog(dialog, id);
  }
}

// Paints nested rectangles from the outside in. Unselected: a 1 pixel grey frame. Selected: 2
// pixels of black, then 1 of white, so the mark shows on dark and light colours alike; a 22 x 18
// swatch keeps 16 x 12 of its colour.
void DrawSwatch(const DRAWITEMSTRUCT& dis, COLORREF color, bool selected)
{
  RECT r = dis.rcItem;
  HBRUSH frame = CreateSolidBrush(selected ? RGB(0, 0, 0) : RGB(128, 128, 128));
  FillRect(dis.hDC, &r, frame);
  InflateRect(&r, selected ? -3 : -1, selected ? -3 : -1);
  if (selected) {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT inner = r;
    InflateRect(&inner, 1, 1);
    FillRect(dis.hDC, &inner, white);
    DeleteObject(white);
  }
  HBRUSH fill = CreateSolidBrush(color);
  FillRect(dis.hDC, &r, fill);
  DeleteObject(fill);
  DeleteObject(frame);
}

BOOL OnDrawItem(const ColorDialog& d, const DRAWITEMSTRUCT& dis)
{
  int id = static_cast<int>(dis.CtlID);
  if (id == kColorPreviewId)
    DrawSwatch(dis, d.current, false);
  else if (IsBasic(id) || IsCustom(id))
    DrawSwatch(dis, SwatchColor(d, id), id == d.selectedId);
  else
    return FALSE;
  return TRUE;
}

void Init(HWND dialog, ColorDialog& d)
{
  // Stored before the edits are filled, so that messages they send find the state.
  SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&d));
  // Marks the basic swatch equal to the initial colour: black is index 40, the first grey. Custom
  // colours are not searched, so a colour found only there starts unmarked.
  for (int i = 0; i < kBasicCount; ++i)
    if (BasicColors()[i] == d.current)
      d.selectedId = kColorBasicFirstId + i;
  ShowValues(dialog, d);
}

INT_PTR CALLBACK ColorDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
  // Null until WM_INITDIALOG has stored it, so that message takes the state from `lParam` and the
  // others check the pointer.
  ColorDialog* d = StateOf(dialog);
  switch (msg) {
  case WM_INITDIALOG:
    Init(dialog, *reinterpret_cast<ColorDialog*>(lParam));
    return TRUE;
  case WM_COMMAND:
    if (d)
      OnCommand(dialog, *d, LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  case WM_DRAWITEM:
    return d ? OnDrawItem(*d, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) : FALSE;
  default:
    return FALSE;
  }
}

// Eight swatches to a row. Basic index 47 with top 28 is column 7, row 5: x = 192, y = 138.
RECT SwatchRect(int top, int index)
{
  int x = 10 + (index % 8) * kPitchX;
  int y = top + (index / 8) * kPitchY;
  return RECT{x, y, x + kSwatchW, y + kSwatchH};
}

void AddValueRow(DialogTemplate& t, const wchar_t* label, int id, int top)
{
  // The label directly precedes its edit because the dialog manager passes a label's mnemonic on
  // to the next control that can take the focus.
  t.items.push_back(Item(WC_STATICW, label, -1, SS_LEFT, RECT{236, top + 3, 290, top + 19}));
  t.items.push_back(Item(WC_EDITW, L"", id, WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL,
                         RECT{296, top, 356, top + 22}));
}

DialogTemplate BuildTemplate()
{
  DialogTemplate t = commdlg::Frame(L"Color", 420, 292);
  t.items.push_back(Item(WC_STATICW, L"&Basic colors:", -1, SS_LEFT, RECT{10, 8, 220, 24}));
  for (int i = 0; i < kBasicCount; ++i)
    t.items.push_back(Item(WC_BUTTONW, L"", kColorBasicFirstId + i, BS_OWNERDRAW, SwatchRect(28, i)));
  t.items.push_back(Item(WC_STATICW, L"&Custom colors:", -1, SS_LEFT, RECT{10, 166, 220, 182}));
  for (int i = 0; i < kCustomCount; ++i)
    t.items.push_back(Item(WC_BUTTONW, L"", kColorCustomFirstId + i, BS_OWNERDRAW, SwatchRect(186, i)));
  t.items.push_back(Item(WC_BUTTONW, L"&Add to Custom Colors", kColorAddCustomId, BS_PUSHBUTTON | WS_TABSTOP,
                         RECT{10, 256, 214, 280}));
  t.items.push_back(Item(WC_STATICW, L"", kColorPreviewId, SS_OWNERDRAW, RECT{236, 28, 410, 108}));
  AddValueRow(t, L"&Red:", kColorRedId, 124);
  AddValueRow(t, L"&Green:", kColorGreenId, 154);
  AddValueRow(t, L"Bl&ue:", kColorBlueId, 184);
  t.items.push_back(
      Item(WC_BUTTONW, L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, RECT{236, 256, 318, 280}));
  t.items.push_back(
      Item(WC_BUTTONW, L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, RECT{328, 256, 410, 280}));
  return t;
}

} // namespace

const COLORREF* platform::gui::BasicColors()
{
  // Built on the first call and kept until the program ends, so callers may hold the pointer but
  // must not free it.
  static const std::array<COLORREF, kBasicCount> colors = MakeBasicColors();
  return colors.data();
}

BOOL ChooseColorW(LPCHOOSECOLORW cc)
{
  // Cleared first, so that a cancelled dialog reports 0 and not the error of an earlier one.
  commdlg::SetError(0);
  if (!cc || cc->lStructSize < sizeof(CHOOSECOLORW)) {
    commdlg::SetError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  ColorDialog d;
  d.cc = cc;
  // The mask drops the top byte, which would stop the colour from matching a basic swatch.
  d.current = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0xFFFFFF) : RGB(0, 0, 0);
  // The caller's array must hold 16 colours. Without one the boxes start white and additions last
  // only as long as the dialog.
  if (cc->lpCustColors)
    std::copy_n(cc->lpCustColors, kCustomCount, d.custom.begin());
  else
    d.custom.fill(RGB(255, 255, 255));
  HINSTANCE instance = nullptr;
  INT_PTR r = DialogBoxFromTemplate(instance, BuildTemplate(), cc->hwndOwner, &ColorDialogProc,
                                    reinterpret_cast<LPARAM>(&d));
  if (r == -1) {
    commdlg::SetError(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  // Cancel leaves `cc` untouched, so custom colours added in the dialog are dropped as well.
  if (r != IDOK)
    return FALSE;
  cc->rgbResult = d.current;
  if (cc->lpCustColors)
    std::copy(d.custom.begin(), d.custom.end(), cc->lpCustColors);
  return TRUE;
}
