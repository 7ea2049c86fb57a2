/*
 * Creates pens, brushes and palettes, keeps the stock objects and system colours, and answers
 * queries about GDI objects. Each creation function fills in an object and hands it to the
 * process-wide table, which owns it from then on; callers hold only the handle, and later calls
 * look it up again. Two singletons carry the shared state: the stock objects, built on first use,
 * and the live system colours, from which the stock constructor takes its brushes. A colour change
 * therefore has to reach both the colour table and the matching brush. Deletion spares stock
 * objects and waits for those still selected into a DC.
 */
#include "platform/gui/GdiObjects.h"

#include "platform/base/WinError.h"
#include "platform/gui/BitmapInternal.h"
#include "platform/gui/Font.h"
#include "platform/gui/SysColors.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

using namespace platform::gui::detail;

namespace {

// Gives up the typed pointer for a GdiObject one, the only kind the table stores; the virtual
// destructor later frees the full object.
template <class T> HGDIOBJ Register(std::unique_ptr<T> object)
{
  return RegisterObject(std::move(object));
}

// Stock objects are made once and live for the process.
class StockObjects {
public:
  // The local static is built on the first call, and the language makes that first call
  // thread-safe.
  static StockObjects& Instance()
  {
    static StockObjects stock;
    return stock;
  }
  HGDIOBJ Get(int index) const
  {
    // Slots that the constructor leaves unfilled, such as index 9, hold null, so they answer like
    // an index out of range.
    return index >= 0 && index < static_cast<int>(objects_.size()) ? objects_[index] : nullptr;
  }
  HBRUSH SysBrush(int index) const
  {
    return index >= 0 && index < static_cast<int>(sysBrushes_.size()) ? sysBrushes_[index] : nullptr;
  }

private:
  StockObjects();
  // Sets the flag that makes DeleteObject and DropSelection leave the object alone. A failed
  // creation passes through as null, since the look-up finds nothing.
  static HGDIOBJ MakeStock(HGDIOBJ handle)
  {
    if (GdiObject* object = LookupObject(handle))
      object->stock = true;
    return handle;
  }
  static HGDIOBJ StockBrush(UINT style, COLORREF color)
  {
    LOGBRUSH lb{style, color, 0};
    return MakeStock(CreateBrushIndirect(&lb));
  }
  static HGDIOBJ StockFont(const wchar_t* face, int height, int weight, BYTE pitch)
  {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = pitch;
    // Copies at most LF_FACESIZE - 1 characters; the structure was zeroed, so the last one stays
    // as terminator.
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return MakeStock(CreateFontIndirectW(&lf));
  }

  // Indexed by the stock object constants, of which DC_PEN (19) is the highest used here.
  std::array<HGDIOBJ, 20> objects_{};
  // One brush per entry of kSysColors; both sizes must change together, because the constructor
  // loops over the colours and writes here without a check.
  std::array<HBRUSH, 31> sysBrushes_{};
};

// The plain classic theme (SetSysColors changes the live table below).
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(200, 200, 200), // COLOR_SCROLLBAR
    RGB(58, 110, 165),  // COLOR_BACKGROUND
    RGB(10, 36, 106),   // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(240, 240, 240), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(100, 100, 100), // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(212, 208, 200), // COLOR_ACTIVEBORDER
    RGB(212, 208, 200), // COLOR_INACTIVEBORDER
    RGB(171, 171, 171), // COLOR_APPWORKSPACE
    RGB(0, 120, 215),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240), // COLOR_BTNFACE
    RGB(160, 160, 160), // COLOR_BTNSHADOW
    RGB(109, 109, 109), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(212, 208, 200), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105), // COLOR_3DDKSHADOW
    RGB(227, 227, 227), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // 25 (unused)
    RGB(0, 102, 204),   // COLOR_HOTLIGHT
    RGB(166, 202, 240), // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 120, 215),   // COLOR_MENUHILIGHT
    RGB(240, 240, 240), // COLOR_MENUBAR
};

// The system colours in use: the theme until SetSysColors changes them.
class SysColorTable {
public:
  static SysColorTable& Instance()
  {
    static SysColorTable table;
    return table;
  }
  // Neither accessor checks its index, so callers must do it first, as GetSysColor and
  // SetSysColorValue do. The values are atomic, so a reader on another thread sees either the old
  // colour or the new one.
  COLORREF Get(int index) const { return values_[static_cast<std::size_t>(index)].load(); }
  void Set(int index, COLORREF color) { values_[static_cast<std::size_t>(index)].store(color); }

private:
  SysColorTable()
  {
    // Atomics can't be copied, so the theme is stored value by value.
    for (std::size_t i = 0; i < kSysColors.size(); ++i)
      values_[i].store(kSysColors[i]);
  }
  std::array<std::atomic<COLORREF>, kSysColors.size()> values_;
};

StockObjects::StockObjects()
{
  objects_[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
  objects_[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
  objects_[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
  objects_[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
  objects_[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
  objects_[NULL_BRUSH] = StockBrush(BS_NULL, 0);
  // Width 0 means one device pixel, so the stock pens stay thin under any mapping mode.
  objects_[WHITE_PEN] = MakeStock(CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
  objects_[BLACK_PEN] = MakeStock(CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
  objects_[NULL_PEN] = MakeStock(CreatePen(PS_NULL, 0, 0));
  objects_[OEM_FIXED_FONT] = StockFont(L"Courier New", 12, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  objects_[ANSI_FIXED_FONT] = StockFont(L"Courier New", 13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  objects_[ANSI_VAR_FONT] = StockFont(L"MS Sans Serif", 13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  objects_[SYSTEM_FONT] = StockFont(L"System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  // Both indices share one handle, so comparing the two fonts by handle finds them equal.
  objects_[DEVICE_DEFAULT_FONT] = objects_[SYSTEM_FONT];
  objects_[SYSTEM_FIXED_FONT] = StockFont(L"Courier New", 16, FW_NORMAL, FIXED_PITCH | FF_MODERN);
  objects_[DEFAULT_GUI_FONT] = StockFont(L"MS Shell Dlg", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  auto palette = std::make_unique<PaletteObject>();
  palette->entries = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  objects_[DEFAULT_PALETTE] = MakeStock(Register(std::move(palette)));
  objects_[DC_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
  objects_[DC_PEN] = MakeStock(CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
  // Reads the live table rather than kSysColors, so colours changed before the first use of a
  // stock object are picked up.
  for (std::size_t i = 0; i < kSysColors.size(); ++i)
    sysBrushes_[i] =
        static_cast<HBRUSH>(StockBrush(BS_SOLID, SysColorTable::Instance().Get(static_cast<int>(i))));
}

// The size rules of GetObjectW: a null buffer asks for the full size, a short buffer gets the
// leading bytes, and a size of zero or less copies nothing and returns 0.
int CopyOut(const void* source, int sourceSize, int size, LPVOID buffer)
{
  if (!buffer)
    return sourceSize;
  int n = std::min(size, sourceSize);
  if (n <= 0)
    return 0;
  std::memcpy(buffer, source, static_cast<std::size_t>(n));
  return n;
}

int GetBitmapObject(const BitmapObject& bitmap, int size, LPVOID buffer)
{
  DIBSECTION ds{};
  ds.dsBm.bmType = 0;
  ds.dsBm.bmWidth = bitmap.width;
  ds.dsBm.bmHeight = bitmap.height;
  // Rows of a plain bitmap are counted in whole 16-bit words: 17 pixels at 1 bit give (17 + 15) /
  // 16 = 2 words, or 4 bytes. A DIB section reports the stride it really uses.
  ds.dsBm.bmWidthBytes = bitmap.dib ? bitmap.stride : ((bitmap.width * bitmap.bpp + 15) / 16) * 2;
  ds.dsBm.bmPlanes = 1;
  ds.dsBm.bmBitsPixel = static_cast<WORD>(bitmap.bpp);
  ds.dsBm.bmBits = bitmap.dib ? bitmap.bits : nullptr;
  // A DIB section fills the long structure only if the buffer can hold all of it; otherwise the
  // caller gets a plain BITMAP. A null buffer with size 0 therefore answers sizeof(BITMAP).
  if (!bitmap.dib || size < static_cast<int>(sizeof(DIBSECTION)))
    return CopyOut(&ds.dsBm, sizeof(BITMAP), size, buffer);
  ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  ds.dsBmih.biWidth = bitmap.width;
  // A negative height marks rows stored from the top down, as in any BITMAPINFOHEADER.
  ds.dsBmih.biHeight = bitmap.topDown ? -bitmap.height : bitmap.height;
  ds.dsBmih.biPlanes = 1;
  ds.dsBmih.biBitCount = static_cast<WORD>(bitmap.bpp);
  ds.dsBmih.biCompression = bitmap.compression;
  ds.dsBmih.biSizeImage = static_cast<DWORD>(bitmap.ImageBytes());
  ds.dsBmih.biClrUsed = static_cast<DWORD>(bitmap.colors.size());
  std::memcpy(ds.dsBitfields, bitmap.masks, sizeof(ds.dsBitfields));
  return CopyOut(&ds, sizeof(DIBSECTION), size, buffer);
}

int GetPenObject(const PenObject& pen, int size, LPVOID buffer)
{
  if (!pen.extended) {
    // LOGPEN carries the width in the x member of its point; y is not used.
    LOGPEN lp{pen.style, POINT{pen.width, 0}, pen.color};
    return CopyOut(&lp, sizeof(LOGPEN), size, buffer);
  }
  EXTLOGPEN ep{};
  ep.elpPenStyle = pen.style;
  ep.elpWidth = static_cast<DWORD>(pen.width);
  ep.elpBrushStyle = BS_SOLID;
  ep.elpColor = pen.color;
  return CopyOut(&ep, sizeof(EXTLOGPEN), size, buffer);
}

} // namespace

HPEN CreatePen(int style, int width, COLORREF color)
{
  // Only the styles from PS_SOLID to PS_INSIDEFRAME pass; user-styled pens have to come from
  // ExtCreatePen.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_unique<PenObject>();
  pen->style = static_cast<DWORD>(style);
  // A negative width becomes 0, which stands for one device pixel.
  pen->width = std::max(0, width);
  // Keeps the three colour bytes and drops the top one, which in a COLORREF can hold flags:
  // 0x02FF0000 becomes 0x00FF0000.
  pen->color = color & 0x00FFFFFF;
  // Styled (dashed) pens wider than one pixel draw solid, as GDI's cosmetic pens do.
  if (pen->width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT)
    pen->style = PS_SOLID;
  return static_cast<HPEN>(Register(std::move(pen)));
}

HPEN CreatePenIndirect(const LOGPEN* logPen)
{
  return logPen ? CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor)
                : nullptr;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
  // A cosmetic pen must be given a width of exactly 1, and a style count needs an array to go with
  // it.
  if (!brush || ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) || (styleCount > 0 && !styles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_unique<PenObject>();
  pen->style = style;
  pen->width = static_cast<int>(width);
  pen->color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor & 0x00FFFFFF;
  // A null brush makes an invisible pen: only the dash style is replaced, while the type, end cap
  // and join bits stay.
  if (brush->lbStyle == BS_NULL)
    pen->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  // Makes GetObjectType answer OBJ_EXTPEN and GetObjectW fill an EXTLOGPEN instead of a LOGPEN.
  pen->extended = true;
  pen->userStyle.assign(styles, styles + styleCount);
  return static_cast<HPEN>(Register(std::move(pen)));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
  LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
    return nullptr;
  LOGBRUSH lb{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)};
  return CreateBrushIndirect(&lb);
}

// Copies the pixels, so the brush doesn't depend on the bitmap afterwards and the caller may
// delete it.
HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
  BitmapObject* source = BitmapOf(bitmap);
  if (!source)
    return nullptr;
  auto brush = std::make_unique<BrushObject>();
  brush->style = BS_PATTERN;
  brush->patternWidth = std::min(source->width, 8);
  brush->patternHeight = std::min(source->height, 8);
  brush->patternMono = source->bpp == 1;
  for (int y = 0; y < brush->patternHeight; ++y)
    for (int x = 0; x < brush->patternWidth; ++x) {
      std::uint32_t p = source->Get(x, y);
      // A monochrome source is stored as 0 or 1 instead of a colour, because its colours are those
      // of the DC at painting time. Other pixels are kept as read.
      brush->pattern.push_back(brush->patternMono ? (p == 0 ? 0u : 1u) : p);
    }
  if (brush->pattern.empty())
    return nullptr;
  return static_cast<HBRUSH>(Register(std::move(brush)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush)
{
  if (!logBrush)
    return nullptr;
  // For pattern styles lbHatch holds a bitmap handle, not a hatch number. Styles other than these,
  // solid, null and hatched are refused below.
  if (logBrush->lbStyle == BS_PATTERN || logBrush->lbStyle == BS_PATTERN8X8)
    return CreatePatternBrush(reinterpret_cast<HBITMAP>(logBrush->lbHatch));
  if (logBrush->lbStyle != BS_SOLID && logBrush->lbStyle != BS_NULL && logBrush->lbStyle != BS_HATCHED)
    return nullptr;
  auto brush = std::make_unique<BrushObject>();
  brush->style = logBrush->lbStyle;
  brush->color = logBrush->lbColor & 0x00FFFFFF;
  brush->hatch = static_cast<int>(logBrush->lbHatch);
  return static_cast<HBRUSH>(Register(std::move(brush)));
}

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
  if (!palette || palette->palNumEntries == 0)
    return nullptr;
  auto object = std::make_unique<PaletteObject>();
  // palPalEntry is declared with one element but followed by palNumEntries of them, so the
  // caller's block must really be that long.
  object->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return static_cast<HPALETTE>(Register(std::move(object)));
}

HGDIOBJ GetStockObject(int index)
{
  return StockObjects::Instance().Get(index);
}

BOOL DeleteObject(HGDIOBJ handle)
{
  GdiObject* object = LookupObject(handle);
  // Device contexts live in the same table but have to go through DeleteDC.
  if (!object || object->type == OBJ_DC || object->type == OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (object->stock)
    return TRUE;
  // Only marks the object; DropSelection destroys it when the count reaches 0. A pen selected into
  // two DCs thus survives the first release and goes with the second, and its handle keeps working
  // until then.
  if (object->selections > 0) {
    object->deletePending = true;
    return TRUE;
  }
  DestroyObject(handle);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ handle)
{
  GdiObject* object = LookupObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Both kinds of pen are registered as OBJ_PEN, so the stored type alone can't tell them apart.
  if (auto* pen = dynamic_cast<PenObject*>(object))
    return pen->extended ? OBJ_EXTPEN : OBJ_PEN;
  return object->type;
}

// Chooses the structure by the object's real class. Kinds without a branch, such as regions and
// device contexts, answer 0, as does a dead handle.
int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer)
{
  GdiObject* object = LookupObject(handle);
  if (!object)
    return 0;
  if (auto* pen = dynamic_cast<PenObject*>(object))
    return GetPenObject(*pen, size, buffer);
  if (auto* brush = dynamic_cast<BrushObject*>(object)) {
    LOGBRUSH lb{brush->style, brush->color, static_cast<ULONG_PTR>(brush->hatch)};
    return CopyOut(&lb, sizeof(LOGBRUSH), size, buffer);
  }
  if (auto* font = dynamic_cast<FontObject*>(object))
    return CopyOut(&font->logFont, sizeof(LOGFONTW), size, buffer);
  if (auto* bitmap = dynamic_cast<BitmapObject*>(object))
    return GetBitmapObject(*bitmap, size, buffer);
  if (auto* palette = dynamic_cast<PaletteObject*>(object)) {
    WORD count = static_cast<WORD>(palette->entries.size());
    return CopyOut(&count, sizeof(WORD), size, buffer);
  }
  return 0;
}

DWORD GetSysColor(int index)
{
  // An index out of range answers 0, which can't be told from a black system colour.
  return index >= 0 && index < static_cast<int>(kSysColors.size()) ? SysColorTable::Instance().Get(index) : 0;
}

namespace platform::gui {

// The colour and its brush change together; the brush handle stays the same.
bool SetSysColorValue(int index, COLORREF color)
{
  if (index < 0 || index >= static_cast<int>(kSysColors.size()))
    return false;
  // The table goes first: if the next line is the first use of the stock objects, their
  // constructor already reads the new colour. The brush is then changed in place, so handles that
  // callers kept paint in it too.
  SysColorTable::Instance().Set(index, color & 0x00FFFFFF);
  if (auto* brush = LookupAs<BrushObject>(StockObjects::Instance().SysBrush(index)))
    brush->color = color & 0x00FFFFFF;
  return true;
}

} // namespace platform::gui

HBRUSH GetSysColorBrush(int index)
{
  // These are stock brushes, so callers needn't free them, and DeleteObject on one does nothing.
  return StockObjects::Instance().SysBrush(index);
}
