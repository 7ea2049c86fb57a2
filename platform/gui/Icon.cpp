// Icon objects: the handle table, icons from bitmaps and back, copies and drawing.
#include "platform/gui/Icon.h"

#include "platform/gui/BitmapInternal.h"
#include "platform/gui/Cursor.h"
#include "platform/gui/IconInternal.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

using namespace platform::gui;
using namespace platform::gui::detail;

namespace {

// Every icon made by the layer; a handle is the address of its entry.
class IconTable {
public:
  static IconTable& Instance()
  {
    static IconTable table;
    return table;
  }

  // The handle is the address of a heap entry, and the unique_ptr keeps that address fixed while
  // the map rehashes.
  HICON Add(std::shared_ptr<const IconData> data, bool shared)
  {
    auto entry = std::make_unique<Entry>(Entry{std::move(data), shared});
    // Read before the entry is moved into the map, which leaves the local pointer empty.
    HICON handle = reinterpret_cast<HICON>(entry.get());
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[handle] = std::move(entry);
    return handle;
  }
  // Looks the handle up instead of dereferencing it, so a stale or foreign value gives null. The
  // returned shared_ptr keeps the pixels alive for the caller even if another thread destroys the
  // icon meanwhile.
  std::shared_ptr<const IconData> Find(HICON handle)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(handle);
    return it == entries_.end() ? nullptr : it->second->data;
  }
  // False for an unknown handle; a shared icon stays.
  bool Remove(HICON handle)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(handle);
    if (it == entries_.end())
      return false;
    if (!it->second->shared)
      entries_.erase(it);
    return true;
  }

private:
  struct Entry {
    std::shared_ptr<const IconData> data;
    bool shared;
  };
  std::mutex mutex_;
  std::unordered_map<HICON, std::unique_ptr<Entry>> entries_;
};

// Scales each channel by the alpha, rounded to nearest, as AlphaBlend expects with AC_SRC_ALPHA.
// 0x80FF0000 has a = 128, so red becomes (255 * 128 + 127) / 255 = 128 and the result is
// 0x80800000.
std::uint32_t Premultiply(std::uint32_t p)
{
  const std::uint32_t a = p >> 24;
  const auto channel = [a](std::uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
}

// A top-down 32-bit DIB section holding `pixels` as they are.
HBITMAP PixelBitmap(int width, int height, const std::vector<std::uint32_t>& pixels)
{
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // The negative height makes the rows top-down, the order of the pixel vector. Rows of 32-bit
  // pixels need no padding, so one memcpy fills the whole bitmap.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits)
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(std::uint32_t));
  return bitmap;
}

// A monochrome bitmap (word-aligned rows) whose bit is set where `bit(x, y)` is.
template <class Bit> HBITMAP MonoBitmap(int width, int height, Bit bit)
{
  // Bytes per row, rounded up to whole 16-bit words as CreateBitmap expects: a width of 16 gives 2
  // bytes, 17 gives 4.
  const int stride = ((width + 15) / 16) * 2;
  std::vector<BYTE> rows(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bit(x, y))
        rows[static_cast<size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  return CreateBitmap(width, height, 1, 1, rows.data());
}

// 1 where a mask bitmap is "white": the raw bit of a 1-bit bitmap, white for any other.
bool MaskBit(const BitmapObject& mask, int x, int y)
{
  // Pixels beyond the mask count as not set, so a mask smaller than the colour bitmap leaves the
  // rest of the icon opaque. Negative coordinates are not tested; callers must not pass them.
  if (x >= mask.width || y >= mask.height)
    return false;
  // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by 5.
  if (mask.bpp == 1)
    return ((mask.Row(y)[x / 8] >> (7 - x % 8)) & 1) != 0;
  return mask.Get(x, y) == 0xFFFFFF;
}

// Adds the raw top byte of a 32-bit pixel to the colour, as its alpha. This applies to plain
// BI_RGB or when the three colour masks together cover exactly the low 24 bits, so that the top
// byte belongs to no colour channel.
std::uint32_t ColorPixel(const BitmapObject& color, int x, int y)
{
  std::uint32_t p = color.Get(x, y);
  if (color.bpp == 32 &&
      (color.compression == BI_RGB || (color.masks[0] | color.masks[1] | color.masks[2]) == 0xFFFFFF)) {
    std::uint32_t raw;
    std::memcpy(&raw, color.Row(y) + 4 * x, 4);
    p |= raw & 0xFF000000u;
  }
  return p;
}

// Copies the pixels out of the caller's bitmaps into the icon, which keeps no reference to them.
// On false the icon may be partly filled and must be discarded.
bool FromBitmaps(const ICONINFO& info, IconData& icon)
{
  const BitmapObject* mask = BitmapOf(info.hbmMask);
  const BitmapObject* color = info.hbmColor ? BitmapOf(info.hbmColor) : nullptr;
  if (!mask || (info.hbmColor && !color))
    return false;
  icon.isIcon = info.fIcon != FALSE;
  icon.monochrome = color == nullptr;
  // A colour bitmap gives the size directly. Without one the mask holds two images, one above the
  // other, so a 32 x 64 mask makes a 32 x 32 icon, and a mask of height 1 gives 0 and is refused.
  icon.width = color ? color->width : mask->width;
  icon.height = color ? color->height : mask->height / 2;
  if (icon.width <= 0 || icon.height <= 0)
    return false;
  // An icon's hot spot is its centre, whatever the caller put in the structure; a cursor's is
  // taken as given.
  icon.hotspot = icon.isIcon ? POINT{icon.width / 2, icon.height / 2}
                             : POINT{static_cast<LONG>(info.xHotspot), static_cast<LONG>(info.yHotspot)};
  const size_t count = static_cast<size_t>(icon.width) * icon.height;
  icon.color.resize(count);
  icon.andMask.resize(count);
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x) {
      const size_t i = static_cast<size_t>(y) * icon.width + x;
      icon.andMask[i] = MaskBit(*mask, x, y) ? 1 : 0;
      // In a monochrome icon the XOR image starts icon.height rows down: for a 32-high icon its
      // first row is row 32 of the mask bitmap.
      icon.color[i] =
          color ? ColorPixel(*color, x, y) : (MaskBit(*mask, x, y + icon.height) ? 0xFFFFFFu : 0u);
      // A single non-zero alpha byte makes the whole icon an alpha icon. If the top byte is zero
      // throughout, as in bitmaps that leave it unused, the mask decides instead.
      icon.alpha = icon.alpha || (color && color->bpp == 32 && (icon.color[i] >> 24) != 0);
    }
  return true;
}

// The pixels blitted for one part of the icon: the mask as black and white, the colour
// without alpha, or the colour premultiplied for AlphaBlend.
enum class Part { Mask, Color, Blend };

std::vector<std::uint32_t> PartPixels(const IconData& icon, Part part)
{
  std::vector<std::uint32_t> out(icon.color.size());
  for (size_t i = 0; i < out.size(); ++i) {
    switch (part) {
    case Part::Mask:
      // White leaves the screen as it is under SRCAND, and black clears it ready for the colour.
      out[i] = icon.andMask[i] ? 0xFFFFFFu : 0u;
      break;
    case Part::Color:
      out[i] = icon.color[i] & 0xFFFFFFu;
      break;
    case Part::Blend:
      out[i] = Premultiply(icon.color[i]);
      break;
    }
  }
  return out;
}

// Stretches one part of the icon to cx x cy through a temporary bitmap and memory DC. `rop`
// matters for Mask and Color; Blend goes through AlphaBlend, which takes none.
void BlitPart(HDC dc, int x, int y, int cx, int cy, const IconData& icon, Part part, DWORD rop)
{
  HBITMAP bitmap = PixelBitmap(icon.width, icon.height, PartPixels(icon, part));
  if (!bitmap)
    return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  if (part == Part::Blend) {
    // The constant alpha of 255 adds no fading, so the per-pixel alpha alone decides.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, x, y, cx, cy, mem, 0, 0, icon.width, icon.height, blend);
  } else {
    StretchBlt(dc, x, y, cx, cy, mem, 0, 0, icon.width, icon.height, rop);
  }
  // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bitmap);
}

} // namespace

namespace platform::gui::detail {

// Refusing empty images here means that each icon in the table has a positive size, which
// ScaleIcon relies on when it divides by the width and height.
HICON RegisterIcon(std::shared_ptr<const IconData> data, bool shared)
{
  if (!data || data->width <= 0 || data->height <= 0)
    return nullptr;
  return IconTable::Instance().Add(std::move(data), shared);
}

// Tries the table first, then the system cursors. The last error is not set here; callers choose
// the code that suits them.
std::shared_ptr<const IconData> IconDataOf(HICON icon)
{
  if (!icon)
    return nullptr;
  if (auto data = IconTable::Instance().Find(icon))
    return data;
  const int cursorId = SystemCursorId(icon);
  return cursorId ? SystemCursorShape(cursorId) : nullptr;
}

// Gives an unchanged copy when the size already matches or the target is not positive.
IconData ScaleIcon(const IconData& icon, int width, int height)
{
  if ((width == icon.width && height == icon.height) || width <= 0 || height <= 0)
    return icon;
  IconData out = icon;
  out.width = width;
  out.height = height;
  // A hot spot of (16, 16) in a 32 x 32 image moves to (24, 24) at 48 x 48.
  out.hotspot = POINT{icon.hotspot.x * width / icon.width, icon.hotspot.y * height / icon.height};
  out.color.assign(static_cast<size_t>(width) * height, 0);
  out.andMask.assign(out.color.size(), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Integer division rounds down, so the source index stays inside the image: from 32 to 48
      // pixels wide, x = 47 reads column 47 * 32 / 48 = 31.
      const size_t from = static_cast<size_t>(y * icon.height / height) * icon.width + x * icon.width / width;
      out.color[static_cast<size_t>(y) * width + x] = icon.color[from];
      out.andMask[static_cast<size_t>(y) * width + x] = icon.andMask[from];
    }
  return out;
}

// An alpha icon's pixels pass through as they are. Otherwise alpha comes from the mask: 0 where it
// is set, with the colour kept, and 255 elsewhere.
std::vector<std::uint32_t> StraightPixels(const IconData& icon)
{
  std::vector<std::uint32_t> out(icon.color.size());
  for (size_t i = 0; i < out.size(); ++i) {
    if (icon.alpha)
      out[i] = icon.color[i];
    else
      out[i] = icon.andMask[i] ? (icon.color[i] & 0xFFFFFFu) : (icon.color[i] | 0xFF000000u);
  }
  return out;
}

// `pixels` must hold width * height values. The result counts as an alpha icon even if every pixel
// is opaque; kind and hot spot stay at their defaults for the caller to set.
IconData IconFromPixels(int width, int height, const std::uint32_t* pixels)
{
  IconData icon;
  icon.width = width;
  icon.height = height;
  icon.alpha = true;
  icon.color.assign(pixels, pixels + static_cast<size_t>(width) * height);
  icon.andMask.resize(icon.color.size());
  for (size_t i = 0; i < icon.color.size(); ++i) {
    icon.andMask[i] = (icon.color[i] >> 24) == 0 ? 1 : 0;
    if (icon.andMask[i])
      icon.color[i] = 0; // fully transparent: nothing to blend or invert
  }
  return icon;
}

} // namespace platform::gui::detail

namespace platform::gui {

bool IsIconHandle(HICON icon)
{
  return IconDataOf(icon) != nullptr;
}

bool GetIconSize(HICON icon, SIZE& size)
{
  auto data = IconDataOf(icon);
  if (!data)
    return false;
  size = SIZE{data->width, data->height};
  return true;
}

// On failure `pixels` is left untouched. Each zero side is replaced on its own, so cx = 64 and cy
// = 0 on a 32 x 32 icon gives 64 x 32.
bool GetIconPixels(HICON icon, int cx, int cy, std::vector<std::uint32_t>& pixels)
{
  auto data = IconDataOf(icon);
  if (!data || cx < 0 || cy < 0 || cx > kMaxIconSide || cy > kMaxIconSide)
    return false;
  pixels = StraightPixels(ScaleIcon(*data, cx ? cx : data->width, cy ? cy : data->height));
  return true;
}

HICON CreateIconFromPixels(int width, int height, const std::uint32_t* pixels, bool isIcon, POINT hotspot)
{
  if (width <= 0 || height <= 0 || !pixels || width > kMaxIconSide || height > kMaxIconSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto data = std::make_shared<IconData>(IconFromPixels(width, height, pixels));
  // Set after the conversion, which returns a fresh IconData marked as an icon with its hot spot
  // at (0, 0).
  data->isIcon = isIcon;
  data->hotspot = hotspot;
  return RegisterIcon(std::move(data), false);
}

} // namespace platform::gui

HICON CreateIconIndirect(PICONINFO info)
{
  auto data = std::make_shared<IconData>();
  if (!info || !info->hbmMask || !FromBitmaps(*info, *data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return RegisterIcon(std::move(data), false);
}

// Accepts one plane of 1 or 32 bits per pixel and refuses other formats. The planes are wrapped in
// temporary bitmaps so that CreateIconIndirect does the real conversion.
HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                 const BYTE* xorBits)
{
  const bool color = planes == 1 && bitsPixel == 32;
  if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide || !andBits || !xorBits ||
      !(color || (planes == 1 && bitsPixel == 1))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ICONINFO info{TRUE, 0, 0, nullptr, nullptr};
  if (color) {
    info.hbmMask = CreateBitmap(width, height, 1, 1, andBits);
    info.hbmColor = CreateBitmap(width, height, 1, 32, xorBits);
  } else {
    // Joins the planes into the double-height layout FromBitmaps expects, AND above XOR. For 32 x
    // 32 the stride is 4 and each plane 128 bytes, making a 256-byte bitmap 64 rows high.
    const size_t stride = static_cast<size_t>((width + 15) / 16) * 2, plane = stride * height;
    std::vector<BYTE> both(andBits, andBits + plane);
    both.insert(both.end(), xorBits, xorBits + plane);
    info.hbmMask = CreateBitmap(width, height * 2, 1, 1, both.data());
  }
  HICON icon = CreateIconIndirect(&info);
  // The icon holds its own pixels by now, so the temporary bitmaps can go whether or not it was
  // made.
  DeleteObject(info.hbmMask);
  if (info.hbmColor)
    DeleteObject(info.hbmColor);
  return icon;
}

// Builds a monochrome icon first, then registers a changed copy as the cursor, because data in the
// table is const. If CreateIcon refuses the input, its last error stands.
HCURSOR CreateCursor(HINSTANCE instance, int xHotspot, int yHotspot, int width, int height,
                     const void* andPlane, const void* xorPlane)
{
  HICON made = CreateIcon(instance, width, height, 1, 1, static_cast<const BYTE*>(andPlane),
                          static_cast<const BYTE*>(xorPlane));
  auto data = IconDataOf(made);
  if (!data)
    return nullptr;
  auto cursor = std::make_shared<IconData>(*data);
  DestroyIcon(made);
  cursor->isIcon = false;
  // Keeps the hot spot inside the image: x = 40 in a 32-wide cursor becomes 31. CreateIcon has
  // already refused sizes below 1, so the clamp bounds are in order.
  cursor->hotspot = POINT{std::clamp(xHotspot, 0, width - 1), std::clamp(yHotspot, 0, height - 1)};
  return RegisterIcon(std::move(cursor), false);
}

BOOL GetIconInfo(HICON icon, PICONINFO info)
{
  auto data = IconDataOf(icon);
  if (!data || !info) {
    // A valid icon here means that `info` was the null one.
    SetLastError(data ? ERROR_INVALID_PARAMETER : ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  const IconData& d = *data;
  info->fIcon = d.isIcon ? TRUE : FALSE;
  info->xHotspot = static_cast<DWORD>(d.hotspot.x);
  info->yHotspot = static_cast<DWORD>(d.hotspot.y);
  if (d.monochrome) {
    info->hbmColor = nullptr;
    // Rebuilds the double-height mask that FromBitmaps reads: for a 32 x 32 icon, rows 0 to 31 are
    // the AND mask and row 32 is row 0 of the XOR image.
    info->hbmMask = MonoBitmap(d.width, d.height * 2, [&d](int x, int y) {
      return y < d.height ? d.Masked(x, y) : (d.color[static_cast<size_t>(y - d.height) * d.width + x] != 0);
    });
  } else {
    std::vector<std::uint32_t> color = d.color;
    // A stray top byte would make CreateIconIndirect take the returned bitmap for an alpha image,
    // so it is cleared for icons drawn by their mask.
    if (!d.alpha)
      for (std::uint32_t& p : color)
        p &= 0xFFFFFFu;
    info->hbmColor = PixelBitmap(d.width, d.height, color);
    info->hbmMask = MonoBitmap(d.width, d.height, [&d](int x, int y) { return d.Masked(x, y); });
  }
  return info->hbmMask ? TRUE : FALSE;
}

// The copy is registered as not shared, even when the source is a shared icon or a system cursor,
// so DestroyIcon really frees it.
HICON CopyIcon(HICON icon)
{
  auto data = IconDataOf(icon);
  if (!data) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return nullptr;
  }
  return RegisterIcon(std::make_shared<IconData>(*data), false);
}

BOOL DestroyIcon(HICON icon)
{
  // System cursors are answered before the table is asked, so they are not removed and give no
  // error.
  if (SystemCursorId(icon))
    return TRUE;
  if (!IconTable::Instance().Remove(icon)) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE CopyImage(HANDLE image, UINT type, int cx, int cy, UINT)
{
  const bool sizeOk = cx >= 0 && cy >= 0 && cx <= kMaxIconSide && cy <= kMaxIconSide;
  // Other types give null data and so end in the same error as an unknown handle.
  auto data = (type == IMAGE_ICON || type == IMAGE_CURSOR) ? IconDataOf(static_cast<HICON>(image)) : nullptr;
  if (!data || !sizeOk) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return RegisterIcon(
      std::make_shared<IconData>(ScaleIcon(*data, cx ? cx : data->width, cy ? cy : data->height)), false);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH background, UINT flags)
{
  auto data = IconDataOf(icon);
  if (!data || !dc) {
    SetLastError(data ? ERROR_INVALID_HANDLE : ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  const bool defaultSize = (flags & DI_DEFAULTSIZE) != 0;
  // The two sides are settled separately; a zero side takes the system metric for the icon's kind,
  // or the image's own size.
  if (cx == 0)
    cx = defaultSize ? GetSystemMetrics(data->isIcon ? SM_CXICON : SM_CXCURSOR) : data->width;
  if (cy == 0)
    cy = defaultSize ? GetSystemMetrics(data->isIcon ? SM_CYICON : SM_CYCURSOR) : data->height;
  if (background) {
    RECT r{x, y, x + cx, y + cy};
    FillRect(dc, &r, background);
  }
  // If neither DI_MASK nor DI_IMAGE is set, no part is drawn, yet the background is filled and the
  // answer is TRUE.
  const UINT parts = flags & DI_NORMAL;
  if (parts == DI_NORMAL && data->alpha) {
    BlitPart(dc, x, y, cx, cy, *data, Part::Blend, 0);
  } else if (parts == DI_NORMAL) {
    // The AND must come first; after the XOR it would black out the opaque pixels just drawn.
    // Where the mask is set over white, a screen pixel 0x336699 survives the AND and the XOR turns
    // it into 0xCC9966.
    BlitPart(dc, x, y, cx, cy, *data, Part::Mask, SRCAND);
    BlitPart(dc, x, y, cx, cy, *data, Part::Color, SRCINVERT);
  } else if (parts == DI_MASK) {
    BlitPart(dc, x, y, cx, cy, *data, Part::Mask, SRCCOPY);
  } else if (parts == DI_IMAGE) {
    BlitPart(dc, x, y, cx, cy, *data, Part::Color, SRCCOPY);
  }
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
  // Zero sizes with DI_DEFAULTSIZE select the system size in DrawIconEx.
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}
