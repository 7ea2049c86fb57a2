/*
 * Implements device contexts over cairo surfaces, memory bitmaps and printer pages, with the
 * selected objects, clip and coordinate mapping that drawing depends on. DcOf resolves a handle to
 * a DcObject, whose DcState is what the setters change and what SaveDC and RestoreDC stack.
 * Logical points pass through the world transform and the window/viewport mapping to device
 * coordinates; the DC's origin then shifts them to canvas coordinates, in which EffectiveClip
 * works. Each state holds a selection count on its objects, dropped again on replacement, restore
 * or destruction. Cairo regions and surfaces are reference-counted or freed by hand.
 */
#include "platform/gui/Dc.h"

#include "platform/base/WinError.h"
#include "platform/gui/DcInternal.h"
#include "platform/gui/DcObject.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/Region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

using namespace platform::gui::detail;

namespace {

// The screen image screen DCs draw on until the window manager supplies its own surface.
class ScreenImage {
public:
  static ScreenImage& Instance()
  {
    static ScreenImage screen;
    return screen;
  }
  // The pointer is borrowed: no reference is added, so a caller that keeps it must take its own,
  // as CreateDCW does. The fallback image is created only when first needed.
  cairo_surface_t* Surface()
  {
    std::lock_guard lock(mutex_);
    if (external_)
      return external_;
    if (!own_)
      own_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 800);
    return own_;
  }
  void SetExternal(cairo_surface_t* surface)
  {
    std::lock_guard lock(mutex_);
    // The new surface is referenced before the old one is dropped, so passing the current surface
    // again cannot free it in between. Null goes back to the fallback image.
    if (surface)
      cairo_surface_reference(surface);
    if (external_)
      cairo_surface_destroy(external_);
    external_ = surface;
  }

private:
  // Guards both surface pointers.
  std::mutex mutex_;
  cairo_surface_t* own_ = nullptr;
  cairo_surface_t* external_ = nullptr;
};

// The 1 x 1 monochrome bitmap every memory DC starts with (shared, never deleted).
HBITMAP DefaultBitmap()
{
  static HBITMAP bitmap = [] {
    auto object = MakeBitmap(1, 1, 1, true, false);
    // The stock mark exempts this bitmap from the one-DC-at-a-time rule in SelectBitmap, so many
    // memory DCs can hold it at once. It is set here because the object is moved away by the
    // registration.
    object->stock = true;
    return static_cast<HBITMAP>(RegisterObject(std::move(object)));
  }();
  return bitmap;
}

// Overwrites the handles without dropping any counts, so it is only for a state that holds nothing
// yet. The bitmap is left alone; CreateCompatibleDC sets it beforehand.
void SelectInitial(DcState& s)
{
  s.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  s.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  s.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  s.palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
}

// Adds one selection for each of the five objects. The bitmap is included here but not in
// ReleaseState, so its count has to be dropped through ReleaseBitmap.
void HoldState(const DcState& s)
{
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(s.pen), static_cast<HGDIOBJ>(s.brush), static_cast<HGDIOBJ>(s.font),
                    static_cast<HGDIOBJ>(s.bitmap), static_cast<HGDIOBJ>(s.palette)})
    AddSelection(h);
}

// Counterpart of HoldState for all but the bitmap, which needs the DC handle to clear its owner.
// It also frees the clip and nulls it, so a second call cannot free the region twice.
void ReleaseState(DcState& s)
{
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(s.pen), static_cast<HGDIOBJ>(s.brush), static_cast<HGDIOBJ>(s.font),
                    static_cast<HGDIOBJ>(s.palette)})
    DropSelection(h);
  if (s.clip)
    cairo_region_destroy(s.clip);
  s.clip = nullptr;
}

// The clip is duplicated because each state frees its own; a plain copy would leave two states
// with one region. Selection counts are not touched, so the caller follows up with HoldState.
DcState CopyState(const DcState& s)
{
  DcState copy = s;
  copy.clip = s.clip ? cairo_region_copy(s.clip) : nullptr;
  return copy;
}

// The counts are added after the initial objects are in place, and any bitmap must already be set,
// or its later release would have no matching hold.
HDC Register(std::unique_ptr<DcObject> dc)
{
  SelectInitial(dc->s);
  HoldState(dc->s);
  return static_cast<HDC>(RegisterObject(std::move(dc)));
}

// The selected bitmap goes back to being free when its DC lets it go.
void ReleaseBitmap(HDC dc, HBITMAP bitmap)
{
  // The owner mark is cleared only if it names this DC, while the count is dropped in either case,
  // since each state has its own hold on the bitmap.
  if (BitmapObject* b = BitmapOf(bitmap); b && b->selectedIn == dc)
    b->selectedIn = nullptr;
  DropSelection(bitmap);
}

// Reports the complexity of the clip that really applies, including the canvas bounds and
// baseClip, not that of the application clip alone.
int ClipResult(DcObject* dc)
{
  cairo_region_t* clip = dc->EffectiveClip();
  int result = RegionComplexity(clip);
  cairo_region_destroy(clip);
  return result;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
long Round(double v)
{
  return std::lround(v);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Canvas and DC object
// ---------------------------------------------------------------------------------------------
namespace platform::gui::detail {

// Only 32-bit bitmaps with the usual red, green and blue masks get direct row access. Other
// formats with bits get just their size here, and a null or bitless bitmap not even that.
Canvas::Canvas(BitmapObject* b) : bitmap(b)
{
  if (!b || !b->bits)
    return;
  width = b->width;
  height = b->height;
  bool plain32 = b->bpp == 32 && (b->compression == BI_RGB ||
                                  (b->masks[0] == 0xFF0000 && b->masks[1] == 0xFF00 && b->masks[2] == 0xFF));
  if (plain32) {
    row32 = true;
    data = b->Row(0);
    // A bottom-up bitmap gets a negative stride, for example -400 for 100 pixels of 4 bytes, so
    // that adding the stride moves one row down the picture in either layout.
    stride = b->topDown ? b->stride : -b->stride;
  }
}

// Accepts only image surfaces with 32-bit pixels; for others data is not set. No reference is
// taken, so the surface must outlive the canvas.
Canvas::Canvas(cairo_surface_t* s) : surface(s)
{
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE)
    return;
  cairo_format_t format = cairo_image_surface_get_format(s);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
    return;
  // Cairo requires a flush before its pixels are accessed directly; the destructor gives the
  // matching mark_dirty afterwards.
  cairo_surface_flush(s);
  data = cairo_image_surface_get_data(s);
  stride = cairo_image_surface_get_stride(s);
  width = cairo_image_surface_get_width(s);
  height = cairo_image_surface_get_height(s);
  row32 = true;
  // The top byte is alpha in ARGB32 and unused in RGB24.
  alphaBits = 0xFF000000u;
}

Canvas::~Canvas()
{
  // Tells cairo that the pixels may have changed behind its back, so it drops anything it cached.
  // Surfaces the constructor turned down have no data and are skipped.
  if (surface && data)
    cairo_surface_mark_dirty(surface);
}

DcObject::~DcObject()
{
  DestroyPrinterJob(*this);
  // Saved states that were never restored still hold their objects and clips, so they are released
  // just like the current state.
  for (DcState& state : saved) {
    // The handle is rebuilt from the address of the GdiObject base, as selectedIn is compared with
    // the handle. The cast to the base has to come first, or the address could differ.
    ReleaseBitmap(reinterpret_cast<HDC>(static_cast<GdiObject*>(this)), state.bitmap);
    ReleaseState(state);
  }
  ReleaseBitmap(reinterpret_cast<HDC>(static_cast<GdiObject*>(this)), s.bitmap);
  ReleaseState(s);
  if (baseClip)
    cairo_region_destroy(baseClip);
  if (surface)
    cairo_surface_destroy(surface);
}

// Always returns a canvas object, but one without pixels when the DC has no bitmap, page or usable
// surface behind it. Callers have to check its data or size.
std::unique_ptr<Canvas> DcObject::OpenCanvas() const
{
  switch (kind) {
  case DcKind::Memory:
    return std::make_unique<Canvas>(BitmapOf(s.bitmap));
  case DcKind::Printer:
    return std::make_unique<Canvas>(PrinterPage(*this));
  default:
    return std::make_unique<Canvas>(surface);
  }
}

SIZE DcObject::CanvasSize() const
{
  if (kind == DcKind::Memory || kind == DcKind::Printer) {
    const BitmapObject* b = kind == DcKind::Memory ? BitmapOf(s.bitmap) : PrinterPage(*this);
    return b ? SIZE{b->width, b->height} : SIZE{0, 0};
  }
  if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
    return SIZE{cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  // A size of 0 x 0 makes EffectiveClip empty.
  return SIZE{0, 0};
}

// Intersects the canvas bounds, baseClip and the application clip, all in canvas coordinates. The
// caller owns the returned region and must destroy it.
cairo_region_t* DcObject::EffectiveClip() const
{
  SIZE size = CanvasSize();
  cairo_rectangle_int_t all{0, 0, size.cx, size.cy};
  cairo_region_t* clip = cairo_region_create_rectangle(&all);
  if (baseClip)
    cairo_region_intersect(clip, baseClip);
  if (s.clip) {
    // The application clip is kept in device coordinates, so a copy is shifted by the origin: with
    // origin (100, 50), a clip from (0, 0) to (20, 20) covers (100, 50) to (120, 70). Shifting
    // s.clip itself would move it again on each call.
    cairo_region_t* app = cairo_region_copy(s.clip);
    cairo_region_translate(app, origin.x, origin.y);
    cairo_region_intersect(clip, app);
    cairo_region_destroy(app);
  }
  return clip;
}

// Maps in place and without rounding: world transform first, then window to viewport, then the
// origin. The window extents are divisors and must not be zero, which is why the extent setters
// refuse zero.
void DcObject::ToCanvasF(double& x, double& y) const
{
  if (s.graphicsMode == GM_ADVANCED) {
    const XFORM& w = s.world;
    // Both results are computed before x is overwritten, since each needs the untransformed x and
    // y.
    double wx = x * w.eM11 + y * w.eM21 + w.eDx;
    double wy = x * w.eM12 + y * w.eM22 + w.eDy;
    x = wx;
    y = wy;
  }
  // With window extent 254 and viewport extent 96, x = 127 lands 48 pixels from the viewport
  // origin. A negative viewport extent turns the axis around.
  x = (x - s.windowOrg.x) * s.viewportExt.cx / s.windowExt.cx + s.viewportOrg.x + origin.x;
  y = (y - s.windowOrg.y) * s.viewportExt.cy / s.windowExt.cy + s.viewportOrg.y + origin.y;
}

POINT DcObject::ToCanvas(double x, double y) const
{
  // Canvas coordinates stay far inside the integer range, whatever the caller passes, so
  // that sizes and bounds computed from them cannot overflow.
  constexpr double kLimit = 1 << 29;
  // MM_TEXT sets both extents to 1, so without a world transform the full mapping would reduce to
  // the same sum of offsets.
  if (s.mapMode != MM_TEXT || s.graphicsMode != GM_COMPATIBLE) {
    ToCanvasF(x, y);
  } else { // the common case: a plain offset
    x += static_cast<double>(origin.x) - s.windowOrg.x + s.viewportOrg.x;
    y += static_cast<double>(origin.y) - s.windowOrg.y + s.viewportOrg.y;
  }
  x = std::clamp(x, -kLimit, kLimit);
  y = std::clamp(y, -kLimit, kLimit);
  return POINT{static_cast<LONG>(Round(x)), static_cast<LONG>(Round(y))};
}

// Undoes ToCanvasF in reverse order: origin and viewport, then extents, then the world transform.
// The input is in canvas coordinates, so callers with device coordinates add the origin first, as
// DPtoLP does.
POINT DcObject::ToLogical(int cx, int cy) const
{
  double x = (static_cast<double>(cx - origin.x - s.viewportOrg.x)) * s.windowExt.cx / s.viewportExt.cx +
             s.windowOrg.x;
  double y = (static_cast<double>(cy - origin.y - s.viewportOrg.y)) * s.windowExt.cy / s.viewportExt.cy +
             s.windowOrg.y;
  if (s.graphicsMode == GM_ADVANCED) {
    const XFORM& w = s.world;
    double det = static_cast<double>(w.eM11) * w.eM22 - static_cast<double>(w.eM12) * w.eM21;
    // A transform with determinant zero has no inverse, so the world step is left out rather than
    // dividing by zero. With eM11 = 2, eM22 = 1 and eDx = 10, x = 20 comes back as (20 - 10) * 1 /
    // 2 = 5.
    if (det != 0) {
      double tx = x - w.eDx;
      double ty = y - w.eDy;
      x = (tx * w.eM22 - ty * w.eM21) / det;
      y = (ty * w.eM11 - tx * w.eM12) / det;
    }
  }
  return POINT{static_cast<LONG>(Round(x)), static_cast<LONG>(Round(y))};
}

// Device pixels per logical unit from the extents alone: the sign is dropped and the world
// transform is not included.
double DcObject::ScaleX() const
{
  return std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
}
double DcObject::ScaleY() const
{
  return std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
}

DcObject* DcOf(HDC dc)
{
  return LookupAs<DcObject>(dc);
}

} // namespace platform::gui::detail

// ---------------------------------------------------------------------------------------------
// Surfaces of the window manager
// ---------------------------------------------------------------------------------------------
namespace platform::gui {

// The DC takes its own reference to the surface and its own copy of the region, so the caller
// keeps ownership of both. The region is in canvas coordinates, because EffectiveClip does not
// shift baseClip by the origin.
HDC CreateSurfaceDC(cairo_surface_t* surface, POINT origin, HRGN clipOrNull, HWND window)
{
  if (!surface)
    return nullptr;
  auto dc = std::make_unique<DcObject>(DcKind::Surface);
  dc->surface = cairo_surface_reference(surface);
  dc->origin = origin;
  if (cairo_region_t* clip = RegionOf(clipOrNull))
    dc->baseClip = cairo_region_copy(clip);
  dc->window = window;
  return Register(std::move(dc));
}

void DestroySurfaceDC(HDC dc)
{
  if (DcOf(dc))
    DestroyObject(dc);
}

// The surface is returned without an added reference and belongs to the DC.
cairo_surface_t* SurfaceOfDC(HDC dc)
{
  DcObject* object = DcOf(dc);
  return object ? object->surface : nullptr;
}

HWND WindowOfDC(HDC dc)
{
  DcObject* object = DcOf(dc);
  return object ? object->window : nullptr;
}

// Affects later lookups only: a screen DC that already exists keeps the surface it referenced on
// creation.
void SetScreenSurface(cairo_surface_t* surface)
{
  ScreenImage::Instance().SetExternal(surface);
}

cairo_surface_t* ScreenSurface()
{
  return ScreenImage::Instance().Surface();
}

} // namespace platform::gui

// ---------------------------------------------------------------------------------------------
// Creation and selection
// ---------------------------------------------------------------------------------------------
HDC CreateCompatibleDC(HDC dc)
{
  // A null handle is accepted and leaves the resolution at its default; a non-null one that is not
  // a DC is an error.
  if (dc && !DcOf(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto object = std::make_unique<DcObject>(DcKind::Memory);
  // Has to precede Register, which counts the bitmap as selected.
  object->s.bitmap = DefaultBitmap();
  if (DcObject* parent = DcOf(dc))
    object->dpi = parent->dpi;
  HDC handle = Register(std::move(object));
  return handle;
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*)
{
  // Only the display can be opened this way; the device, output and mode arguments are ignored.
  if (!driver || std::wcscmp(driver, L"DISPLAY") != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_unique<DcObject>(DcKind::Screen);
  dc->surface = cairo_surface_reference(platform::gui::ScreenSurface());
  return Register(std::move(dc));
}

BOOL DeleteDC(HDC dc)
{
  if (!DcOf(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DestroyObject(dc);
  return TRUE;
}

// Returns the new stack depth, which is also the one-based number RestoreDC accepts for this
// state. Zero means failure.
int SaveDC(HDC dc)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return 0;
  d->saved.push_back(CopyState(d->s));
  // The saved copy and the current state now refer to the same objects, so a second hold is added,
  // bitmap included.
  HoldState(d->s);
  return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int savedDC)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  int count = static_cast<int>(d->saved.size());
  // Negative numbers count back from the top and positive ones are one-based: with three saved
  // states, -1 and 3 both give index 2. Zero gives an index out of range and fails.
  int index = savedDC < 0 ? count + savedDC : savedDC - 1;
  if (index < 0 || index >= count)
    return FALSE;
  // States above the requested one are discarded, so they give up their holds and clips without
  // ever becoming current.
  while (static_cast<int>(d->saved.size()) > index + 1) {
    ReleaseBitmap(dc, d->saved.back().bitmap);
    ReleaseState(d->saved.back());
    d->saved.pop_back();
  }
  // The current bitmap is let go and the saved one (still counted as selected) is the DC's.
  HBITMAP restored = d->saved.back().bitmap;
  ReleaseBitmap(dc, d->s.bitmap);
  // The owner is set only after the release above: if the current and the saved bitmap are the
  // same, that release has just cleared it.
  if (BitmapObject* b = BitmapOf(restored); b && !b->stock)
    b->selectedIn = dc;
  ReleaseState(d->s);
  // The saved state's holds and its clip pass to the current state as they are. Hence no counts
  // are added here, and ReleaseState must not be called on the popped entry.
  d->s = d->saved.back();
  d->saved.pop_back();
  return TRUE;
}

namespace {

template <class H> HGDIOBJ Swap(H& slot, HGDIOBJ object)
{
  HGDIOBJ previous = slot;
  // The new object is held before the old one is dropped, so selecting the same object again never
  // takes its count to zero in between.
  AddSelection(object);
  slot = static_cast<H>(object);
  DropSelection(previous);
  return previous;
}

// Works for memory DCs only and refuses a bitmap marked as selected in another DC. Stock bitmaps
// are exempt from that check and never get an owner.
HGDIOBJ SelectBitmap(HDC dc, DcObject* d, HGDIOBJ object)
{
  BitmapObject* b = BitmapOf(static_cast<HBITMAP>(object));
  if (d->kind != DcKind::Memory || !b)
    return nullptr;
  if (b->selectedIn && b->selectedIn != dc && !b->stock)
    return nullptr;
  HGDIOBJ previous = d->s.bitmap;
  // Without this early exit, reselecting the current bitmap would set the owner and then have
  // ReleaseBitmap clear it again.
  if (previous == object)
    return previous;
  AddSelection(object);
  if (!b->stock)
    b->selectedIn = dc;
  d->s.bitmap = static_cast<HBITMAP>(object);
  ReleaseBitmap(dc, static_cast<HBITMAP>(previous));
  return previous;
}

} // namespace

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
  DcObject* d = DcOf(dc);
  GdiObject* o = LookupObject(object);
  if (!d || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  switch (o->type) {
  case OBJ_PEN:
    return Swap(d->s.pen, object);
  case OBJ_BRUSH:
    return Swap(d->s.brush, object);
  case OBJ_FONT:
    return Swap(d->s.font, object);
  case OBJ_BITMAP:
    return SelectBitmap(dc, d, object);
  case OBJ_REGION:
    // For a region the result is the clip complexity cast to a handle, not a previous object. The
    // region is copied into the DC, so it gets no selection count and the caller may go on using
    // it.
    return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(SelectClipRgn(dc, static_cast<HRGN>(object))));
  // Palettes end up here too, as they are selected through SelectPalette.
  default:
    return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return nullptr;
  switch (type) {
  case OBJ_PEN:
    return d->s.pen;
  case OBJ_BRUSH:
    return d->s.brush;
  case OBJ_FONT:
    return d->s.font;
  case OBJ_BITMAP:
    return d->s.bitmap;
  case OBJ_PAL:
    return d->s.palette;
  default:
    return nullptr;
  }
}

// The background flag is ignored. The handle has to be a palette, since Swap itself does not check
// types.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
  DcObject* d = DcOf(dc);
  if (!d || !LookupAs<PaletteObject>(palette))
    return nullptr;
  return static_cast<HPALETTE>(Swap(d->s.palette, palette));
}

UINT RealizePalette(HDC dc)
{
  // No palette entries are remapped, so a valid DC reports 0.
  return DcOf(dc) ? 0 : GDI_ERROR;
}

int GetDeviceCaps(HDC dc, int index)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return 0;
  SIZE size = d->CanvasSize();
  // A page size set on a memory DC takes precedence over the screen size. A screen DC matches none
  // of these branches and keeps its canvas size.
  if (d->kind == DcKind::Memory && d->page.cx > 0 && d->page.cy > 0) {
    size = d->page; // a preview's page, as the printer's attribute DC would describe it
  } else if (d->kind == DcKind::Surface || d->kind == DcKind::Memory) {
    // Window and memory DCs describe the display, as on Windows.
    cairo_surface_t* screen = platform::gui::ScreenSurface();
    size = SIZE{cairo_image_surface_get_width(screen), cairo_image_surface_get_height(screen)};
  } else if (d->kind == DcKind::Printer) {
    size = PrinterPageSize(*d);
  }
  int dpi = d->dpi;
  switch (index) {
  case TECHNOLOGY:
    return d->kind == DcKind::Printer ? DT_RASPRINTER : DT_RASDISPLAY;
  case HORZRES:
  case DESKTOPHORZRES:
  // The physical size equals the printable size, which fits the physical offsets of 0 below.
  case PHYSICALWIDTH:
    return size.cx;
  case VERTRES:
  case DESKTOPVERTRES:
  case PHYSICALHEIGHT:
    return size.cy;
  case HORZSIZE:
    // Pixels to millimetres: 1280 pixels at 96 dpi are 338.67 mm, reported as 339.
    return static_cast<int>(std::lround(size.cx * 25.4 / dpi));
  case VERTSIZE:
    return static_cast<int>(std::lround(size.cy * 25.4 / dpi));
  case LOGPIXELSX:
  case LOGPIXELSY:
    return dpi;
  case BITSPIXEL:
    if (d->kind == DcKind::Memory) {
      BitmapObject* b = BitmapOf(d->s.bitmap);
      // Monochrome bitmaps report 1 bit; other depths report 32, whatever the bitmap really
      // stores.
      return b && b->bpp == 1 ? 1 : 32;
    }
    return 32;
  case PLANES:
    return 1;
  case NUMCOLORS:
    return -1;
  case RASTERCAPS:
    return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_FLOODFILL |
           RC_STRETCHDIB;
  case ASPECTX:
  case ASPECTY:
    return 36;
  case ASPECTXY:
    // The diagonal that goes with 36 by 36: 36 times the square root of 2 is about 50.9.
    return 51;
  case SIZEPALETTE:
  case NUMRESERVED:
  case PHYSICALOFFSETX:
  case PHYSICALOFFSETY:
    return 0;
  case COLORRES:
    return 24;
  case VREFRESH:
    return 60;
  case SHADEBLENDCAPS:
    return 0x3F;
  default:
    return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------------------------
namespace {

// Swaps one DcState field, picked by member pointer, and returns its old value. It does not check
// the value, so setters with a limited range do that before calling.
template <class T, class V> T SetAttribute(HDC dc, T DcState::*field, V value, T failure)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return failure;
  T previous = d->s.*field;
  d->s.*field = static_cast<T>(value);
  return previous;
}

template <class T> T GetAttribute(HDC dc, T DcState::*field, T failure)
{
  DcObject* d = DcOf(dc);
  return d ? d->s.*field : failure;
}

} // namespace

COLORREF SetBkColor(HDC dc, COLORREF c)
{
  // Masking drops the top byte, 0x02112233 becoming 0x112233, so a stored colour can never be
  // mistaken for CLR_INVALID.
  return SetAttribute(dc, &DcState::bkColor, c & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc)
{
  return GetAttribute(dc, &DcState::bkColor, CLR_INVALID);
}
int SetBkMode(HDC dc, int mode)
{
  // Zero is not a valid mode, so it can stand for failure; an unknown mode leaves the state
  // unchanged.
  return mode == TRANSPARENT || mode == OPAQUE ? SetAttribute(dc, &DcState::bkMode, mode, 0) : 0;
}
int GetBkMode(HDC dc)
{
  return GetAttribute(dc, &DcState::bkMode, 0);
}
COLORREF SetTextColor(HDC dc, COLORREF c)
{
  return SetAttribute(dc, &DcState::textColor, c & 0xFFFFFF, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc)
{
  return GetAttribute(dc, &DcState::textColor, CLR_INVALID);
}
UINT SetTextAlign(HDC dc, UINT align)
{
  return SetAttribute(dc, &DcState::textAlign, align, GDI_ERROR);
}
UINT GetTextAlign(HDC dc)
{
  return GetAttribute(dc, &DcState::textAlign, GDI_ERROR);
}
int SetROP2(HDC dc, int rop2)
{
  return rop2 >= R2_BLACK && rop2 <= R2_WHITE ? SetAttribute(dc, &DcState::rop2, rop2, 0) : 0;
}
int GetROP2(HDC dc)
{
  return GetAttribute(dc, &DcState::rop2, 0);
}
int SetPolyFillMode(HDC dc, int mode)
{
  return mode == ALTERNATE || mode == WINDING ? SetAttribute(dc, &DcState::polyFillMode, mode, 0) : 0;
}
int GetPolyFillMode(HDC dc)
{
  return GetAttribute(dc, &DcState::polyFillMode, 0);
}
int SetStretchBltMode(HDC dc, int mode)
{
  return mode >= BLACKONWHITE && mode <= HALFTONE ? SetAttribute(dc, &DcState::stretchMode, mode, 0) : 0;
}
int GetStretchBltMode(HDC dc)
{
  return GetAttribute(dc, &DcState::stretchMode, 0);
}
int SetArcDirection(HDC dc, int direction)
{
  return direction == AD_CLOCKWISE || direction == AD_COUNTERCLOCKWISE
             ? SetAttribute(dc, &DcState::arcDirection, direction, 0)
             : 0;
}
COLORREF SetDCBrushColor(HDC dc, COLORREF c)
{
  return SetAttribute(dc, &DcState::dcBrushColor, c & 0xFFFFFF, CLR_INVALID);
}
COLORREF SetDCPenColor(HDC dc, COLORREF c)
{
  return SetAttribute(dc, &DcState::dcPenColor, c & 0xFFFFFF, CLR_INVALID);
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  if (previous)
    *previous = d->s.brushOrg;
  d->s.brushOrg = POINT{x, y};
  return TRUE;
}

int SetGraphicsMode(HDC dc, int mode)
{
  DcObject* d = DcOf(dc);
  if (!d || (mode != GM_COMPATIBLE && mode != GM_ADVANCED))
    return 0;
  int previous = d->s.graphicsMode;
  if (mode == GM_COMPATIBLE) {
    // Compatible mode does not read the world transform, so a transform left in place would
    // silently stop applying.
    const XFORM& w = d->s.world;
    bool identity = w.eM11 == 1 && w.eM12 == 0 && w.eM21 == 0 && w.eM22 == 1 && w.eDx == 0 && w.eDy == 0;
    if (!identity)
      return 0; // the world transform must be reset first
  }
  d->s.graphicsMode = mode;
  return previous;
}

int GetGraphicsMode(HDC dc)
{
  return GetAttribute(dc, &DcState::graphicsMode, 0);
}

// Requires GM_ADVANCED to be set first, since the transform is applied only in that mode.
BOOL SetWorldTransform(HDC dc, const XFORM* xform)
{
  DcObject* d = DcOf(dc);
  if (!d || !xform || d->s.graphicsMode != GM_ADVANCED)
    return FALSE;
  d->s.world = *xform;
  return TRUE;
}

BOOL ModifyWorldTransform(HDC dc, const XFORM* x, DWORD mode)
{
  DcObject* d = DcOf(dc);
  if (!d || d->s.graphicsMode != GM_ADVANCED)
    return FALSE;
  // Handled before the null check because the identity mode does not use the matrix argument.
  if (mode == MWT_IDENTITY) {
    d->s.world = XFORM{1, 0, 0, 1, 0, 0};
    return TRUE;
  }
  if (!x)
    return FALSE;
  // Points are row vectors, so mul(a, b) applies a first and then b.
  auto mul = [](const XFORM& a, const XFORM& b) {
    return XFORM{a.eM11 * b.eM11 + a.eM12 * b.eM21,       a.eM11 * b.eM12 + a.eM12 * b.eM22,
                 a.eM21 * b.eM11 + a.eM22 * b.eM21,       a.eM21 * b.eM12 + a.eM22 * b.eM22,
                 a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx, a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
  };
  // Left multiplication runs the new matrix before the current one. With a current shift of 10 and
  // a new scale of 2, x = 5 becomes 5 * 2 + 10 = 20; right multiplication gives (5 + 10) * 2 = 30.
  if (mode == MWT_LEFTMULTIPLY)
    d->s.world = mul(*x, d->s.world);
  else if (mode == MWT_RIGHTMULTIPLY)
    d->s.world = mul(d->s.world, *x);
  else
    return FALSE;
  return TRUE;
}

BOOL GetWorldTransform(HDC dc, XFORM* xform)
{
  DcObject* d = DcOf(dc);
  if (!d || !xform)
    return FALSE;
  *xform = d->s.world;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Mapping modes
// ---------------------------------------------------------------------------------------------
namespace {

// Logical units per inch of the metric and English modes.
int UnitsPerInch(int mode)
{
  // An inch is 25.4 mm, hence 254 units of 0.1 mm or 2540 of 0.01 mm. Zero marks the modes without
  // a fixed physical scale, which SetMapMode handles separately.
  switch (mode) {
  case MM_LOMETRIC:
    return 254;
  case MM_HIMETRIC:
    return 2540;
  case MM_LOENGLISH:
    return 100;
  case MM_HIENGLISH:
    return 1000;
  case MM_TWIPS:
    return 1440;
  default:
    return 0;
  }
}

// Only these two modes let the application choose its extents.
bool Scalable(const DcObject* d)
{
  return d->s.mapMode == MM_ISOTROPIC || d->s.mapMode == MM_ANISOTROPIC;
}

// In the isotropic mode one logical unit has the same length on both axes: the viewport
// extent shrinks on the axis that would otherwise be larger.
void FixIsotropic(DcObject* d)
{
  if (d->s.mapMode != MM_ISOTROPIC)
    return;
  DcState& s = d->s;
  double sx = std::abs(static_cast<double>(s.viewportExt.cx) / s.windowExt.cx);
  double sy = std::abs(static_cast<double>(s.viewportExt.cy) / s.windowExt.cy);
  // The smaller scale is used for both axes: window 100 x 100 with viewport 200 x 50 gives scales
  // 2 and 0.5, so the viewport becomes 50 x 50. The signs, and with them the axis directions, are
  // carried over.
  double scale = std::min(sx, sy);
  auto sign = [](LONG v) { return v < 0 ? -1 : 1; };
  s.viewportExt.cx =
      sign(s.viewportExt.cx) * static_cast<LONG>(std::lround(std::abs(s.windowExt.cx) * scale));
  s.viewportExt.cy =
      sign(s.viewportExt.cy) * static_cast<LONG>(std::lround(std::abs(s.windowExt.cy) * scale));
  // A tiny scale can round an extent to zero, which ToLogical would then divide by.
  if (s.viewportExt.cx == 0)
    s.viewportExt.cx = sign(s.viewportExt.cx);
  if (s.viewportExt.cy == 0)
    s.viewportExt.cy = sign(s.viewportExt.cy);
}

BOOL SetPoint(HDC dc, POINT DcState::*field, int x, int y, LPPOINT previous, bool offset)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  POINT& p = d->s.*field;
  if (previous)
    *previous = p;
  // When offsetting, x and y are added as they are, without being scaled by the extents.
  p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}

} // namespace

// Sets the extents that go with the mode and leaves the origins alone. MM_ANISOTROPIC keeps the
// extents in force before the call.
int SetMapMode(HDC dc, int mode)
{
  DcObject* d = DcOf(dc);
  if (!d || mode < MM_TEXT || mode > MM_ANISOTROPIC)
    return 0;
  int previous = d->s.mapMode;
  d->s.mapMode = mode;
  if (int units = UnitsPerInch(mode)) {
    d->s.windowExt = SIZE{units, units};
    // The negative height makes y grow upwards. In MM_LOENGLISH at 96 dpi, 100 units span 96
    // pixels, and y = 100 lies 96 pixels above the origin.
    d->s.viewportExt = SIZE{d->dpi, -d->dpi};
  } else if (mode == MM_TEXT) {
    d->s.windowExt = d->s.viewportExt = SIZE{1, 1};
  } else if (mode == MM_ISOTROPIC && previous != MM_ISOTROPIC && previous != MM_ANISOTROPIC) {
    d->s.windowExt = SIZE{254, 254};
    d->s.viewportExt = SIZE{d->dpi, -d->dpi};
  }
  return previous;
}

int GetMapMode(HDC dc)
{
  return GetAttribute(dc, &DcState::mapMode, 0);
}

BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  if (previous)
    *previous = d->s.windowExt;
  // In modes with fixed extents the call succeeds without changing anything, though the previous
  // extent has been reported.
  if (!Scalable(d))
    return TRUE;
  if (x == 0 || y == 0)
    return FALSE;
  d->s.windowExt = SIZE{x, y};
  // In the isotropic mode this shrinks the viewport at once. The window extent is therefore best
  // set before the viewport extent, which would otherwise be fitted twice.
  FixIsotropic(d);
  return TRUE;
}

BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  if (previous)
    *previous = d->s.viewportExt;
  if (!Scalable(d))
    return TRUE;
  if (x == 0 || y == 0)
    return FALSE;
  d->s.viewportExt = SIZE{x, y};
  FixIsotropic(d);
  return TRUE;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT prev)
{
  return SetPoint(dc, &DcState::windowOrg, x, y, prev, false);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT prev)
{
  return SetPoint(dc, &DcState::viewportOrg, x, y, prev, false);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT prev)
{
  return SetPoint(dc, &DcState::viewportOrg, dx, dy, prev, true);
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT prev)
{
  return SetPoint(dc, &DcState::windowOrg, dx, dy, prev, true);
}

BOOL GetWindowExtEx(HDC dc, LPSIZE size)
{
  DcObject* d = DcOf(dc);
  if (!d || !size)
    return FALSE;
  *size = d->s.windowExt;
  return TRUE;
}

BOOL GetViewportExtEx(HDC dc, LPSIZE size)
{
  DcObject* d = DcOf(dc);
  if (!d || !size)
    return FALSE;
  *size = d->s.viewportExt;
  return TRUE;
}

BOOL GetWindowOrgEx(HDC dc, LPPOINT p)
{
  DcObject* d = DcOf(dc);
  if (!d || !p)
    return FALSE;
  *p = d->s.windowOrg;
  return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, LPPOINT p)
{
  DcObject* d = DcOf(dc);
  if (!d || !p)
    return FALSE;
  *p = d->s.viewportOrg;
  return TRUE;
}

// Converts the array in place, so device coordinates replace the logical ones.
BOOL LPtoDP(HDC dc, LPPOINT points, int count)
{
  DcObject* d = DcOf(dc);
  if (!d || (!points && count > 0))
    return FALSE;
  for (int i = 0; i < count; ++i) {
    POINT c = d->ToCanvas(points[i].x, points[i].y);
    // ToCanvas includes the DC's origin, but device coordinates are relative to it: with origin
    // 100, canvas x = 105 is device x = 5.
    points[i] = POINT{c.x - d->origin.x, c.y - d->origin.y};
  }
  return TRUE;
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count)
{
  DcObject* d = DcOf(dc);
  if (!d || (!points && count > 0))
    return FALSE;
  for (int i = 0; i < count; ++i)
    points[i] = d->ToLogical(points[i].x + d->origin.x, points[i].y + d->origin.y);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------------------------
namespace {

// The device-space rectangle of a logical one.
RECT DeviceRect(DcObject* d, int left, int top, int right, int bottom)
{
  POINT a = d->ToCanvas(left, top);
  POINT b = d->ToCanvas(right, bottom);
  // The corners are sorted because a negative extent can swap left with right or top with bottom.
  return RECT{std::min(a.x, b.x) - d->origin.x, std::min(a.y, b.y) - d->origin.y,
              std::max(a.x, b.x) - d->origin.x, std::max(a.y, b.y) - d->origin.y};
}

// The application clip, or the whole device when the DC has none.
cairo_region_t* CurrentClipOrAll(DcObject* d)
{
  // The caller owns the result in both cases. Having a full region instead of none gives modes
  // such as RGN_DIFF something to subtract from.
  if (d->s.clip)
    return cairo_region_copy(d->s.clip);
  SIZE size = d->CanvasSize();
  // In device coordinates the canvas starts at minus the origin; EffectiveClip adds the origin
  // back later.
  cairo_rectangle_int_t all{-d->origin.x, -d->origin.y, size.cx, size.cy};
  return cairo_region_create_rectangle(&all);
}

// Takes ownership of the region passed in and destroys it on every path, including the one for an
// invalid DC. Both regions are in device coordinates.
int CombineClip(HDC dc, cairo_region_t* with, int mode)
{
  DcObject* d = DcOf(dc);
  if (!d) {
    cairo_region_destroy(with);
    return ERROR;
  }
  cairo_region_t* current = CurrentClipOrAll(d);
  switch (mode) {
  case RGN_AND:
    cairo_region_intersect(current, with);
    break;
  case RGN_OR:
    cairo_region_union(current, with);
    break;
  case RGN_XOR:
    cairo_region_xor(current, with);
    break;
  case RGN_DIFF:
    cairo_region_subtract(current, with);
    break;
  default:
    cairo_region_destroy(current);
    current = cairo_region_copy(with);
    break;
  }
  cairo_region_destroy(with);
  if (d->s.clip)
    cairo_region_destroy(d->s.clip);
  d->s.clip = current;
  return ClipResult(d);
}

} // namespace

int ExtSelectClipRgn(HDC dc, HRGN region, int mode)
{
  DcObject* d = DcOf(dc);
  if (!d || mode < RGN_AND || mode > RGN_COPY)
    return ERROR;
  cairo_region_t* r = RegionOf(region);
  if (!r) {
    // Only RGN_COPY makes sense without a region: it removes the application clip, leaving the
    // canvas bounds and baseClip.
    if (mode != RGN_COPY)
      return ERROR;
    if (d->s.clip)
      cairo_region_destroy(d->s.clip);
    d->s.clip = nullptr;
    return ClipResult(d);
  }
  // CombineClip destroys its argument, so it gets a copy and the caller's region stays intact. Its
  // coordinates are taken as device units, unlike the logical ones of IntersectClipRect.
  return CombineClip(dc, cairo_region_copy(r), mode);
}

int SelectClipRgn(HDC dc, HRGN region)
{
  return ExtSelectClipRgn(dc, region, RGN_COPY);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return ERROR;
  cairo_rectangle_int_t r = CairoRect(DeviceRect(d, left, top, right, bottom));
  return CombineClip(dc, cairo_region_create_rectangle(&r), RGN_AND);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return ERROR;
  cairo_rectangle_int_t r = CairoRect(DeviceRect(d, left, top, right, bottom));
  return CombineClip(dc, cairo_region_create_rectangle(&r), RGN_DIFF);
}

int OffsetClipRgn(HDC dc, int dx, int dy)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return ERROR;
  if (d->s.clip) {
    // Logical distances in device pixels, with the sign of each axis.
    double sx = static_cast<double>(d->s.viewportExt.cx) / d->s.windowExt.cx;
    // Only the extents matter, as a distance has no origin. With extents 96 and -96 over 254, an
    // offset of (254, 254) moves the clip by (96, -96) pixels.
    double sy = static_cast<double>(d->s.viewportExt.cy) / d->s.windowExt.cy;
    cairo_region_translate(d->s.clip, static_cast<int>(std::lround(dx * sx)),
                           static_cast<int>(std::lround(dy * sy)));
  }
  return ClipResult(d);
}

int GetClipBox(HDC dc, LPRECT rect)
{
  DcObject* d = DcOf(dc);
  if (!d || !rect)
    return ERROR;
  cairo_region_t* clip = d->EffectiveClip();
  int result = RegionComplexity(clip);
  cairo_rectangle_int_t e;
  cairo_region_get_extents(clip, &e);
  cairo_region_destroy(clip);
  if (result == NULLREGION) {
    SetRectEmpty(rect);
    return result;
  }
  // The clip is already in canvas coordinates, which ToLogical expects, so no origin is added. The
  // corners are sorted below because the mapping may flip an axis.
  POINT a = d->ToLogical(e.x, e.y);
  POINT b = d->ToLogical(e.x + e.width, e.y + e.height);
  *rect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  return result;
}

// Returns 1 with a copy of the application clip in device coordinates, 0 if there is none, leaving
// the target untouched, and -1 for a bad handle.
int GetClipRgn(HDC dc, HRGN region)
{
  DcObject* d = DcOf(dc);
  auto* target = LookupAs<RegionObject>(region);
  if (!d || !target)
    return -1;
  if (!d->s.clip)
    return 0;
  cairo_region_destroy(target->region);
  target->region = cairo_region_copy(d->s.clip);
  return 1;
}

BOOL PtVisible(HDC dc, int x, int y)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return FALSE;
  // The point and the clip are compared in canvas coordinates, so the origin stays in.
  POINT p = d->ToCanvas(x, y);
  cairo_region_t* clip = d->EffectiveClip();
  bool inside = cairo_region_contains_point(clip, p.x, p.y);
  cairo_region_destroy(clip);
  return inside;
}

BOOL RectVisible(HDC dc, const RECT* rect)
{
  DcObject* d = DcOf(dc);
  if (!d || !rect)
    return FALSE;
  RECT r = DeviceRect(d, rect->left, rect->top, rect->right, rect->bottom);
  // DeviceRect has taken the origin off; it is added back because EffectiveClip works in canvas
  // coordinates.
  OffsetRect(&r, d->origin.x, d->origin.y);
  cairo_rectangle_int_t c = CairoRect(r);
  cairo_region_t* clip = d->EffectiveClip();
  // Partial overlap counts as visible, while an empty rectangle never does.
  bool visible = !IsRectEmpty(&r) && cairo_region_contains_rectangle(clip, &c) != CAIRO_REGION_OVERLAP_OUT;
  cairo_region_destroy(clip);
  return visible;
}
