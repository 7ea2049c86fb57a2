/*
 * Reads a dialog template into a DialogTemplate and works out pixel rectangles for the dialog and
 * its items. The loader runs three steps in order: find the bytes, parse them, then convert with
 * base units, since the measure needs the font that parsing finds. Both layouts share one path and
 * branch only where their fields differ.
 */
#include "platform/gui/ResourceDialog.h"

#include "platform/base/WinError.h"

#include <cstdint>
#include <limits>

namespace platform::gui {

namespace {

constexpr DWORD kDsSetFont = 0x40;

// Atoms index the table from 0x80, so 0x82 gives Static. Null makes ReadItem reject the template.
const wchar_t* PredefinedClass(WORD atom)
{
  static const wchar_t* const kNames[] = {L"Button",  L"Edit",      L"Static",
                                          L"ListBox", L"ScrollBar", L"ComboBox"};
  return (atom >= 0x80 && atom <= 0x85) ? kNames[atom - 0x80] : nullptr;
}

bool ReadItem(ResourceReader& r, bool extended, DialogItemTemplate& item)
{
  // Padding is skipped before an item, not after it, so the last item needs none behind it. The
  // boundary counts from the start of the template.
  r.Align4();
  if (extended) {
    item.helpId = r.U32();
    item.exStyle = r.U32();
    item.style = r.U32();
  } else {
    item.style = r.U32();
    item.exStyle = r.U32();
  }
  item.x = r.S16();
  item.y = r.S16();
  item.cx = r.S16();
  item.cy = r.S16();
  item.id = extended ? r.U32() : r.U16();
  r.TextOrOrdinal(item.className, item.classOrdinal);
  if (item.classOrdinal) {
    const wchar_t* name = PredefinedClass(*item.classOrdinal);
    if (!name)
      return false; // an ordinal that names no class
    item.className = name;
  }
  r.TextOrOrdinal(item.text, item.textOrdinal);
  size_t extra = r.U16();
  // In the classic layout a non-zero count includes its own word.
  if (!extended && extra > 0) {
    if (extra < 2)
      return false;
    // A classic count of 6 means 4 bytes of data; a count of 1 could not even cover its own word.
    extra -= 2;
  }
  if (!r.ok() || r.remaining() < extra)
    return false;
  item.creationData.assign(r.here(), r.here() + extra);
  r.Skip(extra);
  return r.ok();
}

RECT ToPixels(short x, short y, short cx, short cy, const DialogBaseUnits& u)
{
  // The size is rounded apart from the position and then added. With 6-pixel units, x = 1 and cx =
  // 1 each give 2, so right is 4, although 2 units converted at once would give 3.
  const int left = DialogMulDiv(x, u.averageWidth, 4);
  const int top = DialogMulDiv(y, u.height, 8);
  return RECT{left, top, left + DialogMulDiv(cx, u.averageWidth, 4), top + DialogMulDiv(cy, u.height, 8)};
}

} // namespace

int DialogMulDiv(int a, int b, int c)
{
  if (c == 0)
    return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const bool negative = (product < 0) != (c < 0);
  const std::int64_t p = product < 0 ? -product : product;
  const std::int64_t d = c < 0 ? -static_cast<std::int64_t>(c) : c;
  // Adding half the divisor to the magnitude rounds halves away from zero: 1 * 6 / 4 is (6 + 2) /
  // 4 = 2, and -1 * 6 / 4 gives -2 once the sign is put back.
  const std::int64_t q = (p + d / 2) / d;
  const std::int64_t result = negative ? -q : q;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
    return -1;
  return static_cast<int>(result);
}

bool ParseDialogTemplate(const void* data, size_t size, DialogTemplate& out)
{
  out = DialogTemplate{};
  ResourceReader r(data, size);
  // The words 1 and 0xFFFF mark the extended layout; without them the same four bytes are the
  // classic style.
  if (r.remaining() >= 4 && r.here()[0] == 1 && r.here()[1] == 0 && r.here()[2] == 0xFF &&
      r.here()[3] == 0xFF) {
    out.extended = true;
    r.Skip(4);
    out.helpId = r.U32();
    out.exStyle = r.U32();
    out.style = r.U32();
  } else {
    out.style = r.U32();
    out.exStyle = r.U32();
  }
  const WORD count = r.U16();
  out.x = r.S16();
  out.y = r.S16();
  out.cx = r.S16();
  out.cy = r.S16();
  r.TextOrOrdinal(out.menu, out.menuOrdinal);
  r.TextOrOrdinal(out.className, out.classOrdinal);
  out.caption = r.Text();
  // The font fields are present only with this style bit; reading them without it would consume
  // the bytes of the first item.
  if (out.style & kDsSetFont) {
    DialogFont font;
    font.pointSize = r.U16();
    if (out.extended) {
      font.weight = r.U16();
      font.italic = r.U8() != 0;
      font.charset = r.U8();
    }
    font.face = r.Text();
    out.font = font;
  }
  if (!r.ok())
    return false;
  // Each item takes at least 18 bytes: a count beyond the data is refused before allocating.
  if (static_cast<size_t>(count) * 18 > r.remaining() + 3)
    return false;
  out.items.resize(count);
  for (DialogItemTemplate& item : out.items)
    if (!ReadItem(r, out.extended, item))
      return false;
  return r.ok();
}

void ConvertDialogUnits(DialogTemplate& dialog, const DialogBaseUnits& units)
{
  dialog.baseUnits = units;
  dialog.rect = ToPixels(dialog.x, dialog.y, dialog.cx, dialog.cy, units);
  for (DialogItemTemplate& item : dialog.items)
    item.rect = ToPixels(item.x, item.y, item.cx, item.cy, units);
}

std::optional<DialogTemplate> LoadDialogTemplate(HINSTANCE module, LPCWSTR name,
                                                 const DialogFontMeasure& measure)
{
  const std::optional<ResourceBytes> bytes = FindResourceBytes(module, name, RT_DIALOG);
  if (!bytes)
    return std::nullopt;
  DialogTemplate dialog;
  if (!ParseDialogTemplate(bytes->data, bytes->size, dialog)) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  DialogBaseUnits units;
  if (measure) {
    units = measure(dialog.font ? &*dialog.font : nullptr);
    // One unusable dimension replaces both with the default 6 x 13, so the pair stays consistent
    // and no rectangle collapses or flips through the units.
    if (units.averageWidth <= 0 || units.height <= 0)
      units = DialogBaseUnits{};
  }
  ConvertDialogUnits(dialog, units);
  return dialog;
}

} // namespace platform::gui
