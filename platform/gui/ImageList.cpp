// Image lists: images of one size kept as 32-bit pixels with an alpha channel made from the
// mask (a mask bitmap or a mask colour), drawn with AlphaBlend.
#include "platform/gui/CommCtrl.h"
#include "platform/gui/Icon.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// Keeps equally sized images as separate bitmaps that the list owns, each pixel holding its colour
// multiplied by its alpha. Images enter either as strips, which AddStrip cuts into cells through
// CutImage, or as icons, which ImageOfIcon converts. ImageList_Draw blends the stored pixels
// directly, while ImageList_GetIcon divides the alpha out again. An image is known by its position
// in the vector, so removing one renumbers those behind it.
struct IMAGELIST_ {
  int cx = 16;
  int cy = 16;
  UINT flags = 0;
  COLORREF bk = CLR_NONE;
  std::vector<HBITMAP> images; // premultiplied 32-bit DIB sections
};

namespace {

HBITMAP NewImage(int cx, int cy, std::uint32_t** bits)
{
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = cx;
  // A negative height makes the rows run top down, so pixel (x, y) is at bits[y * cx + x]; 32-bit
  // rows need no padding.
  info.bmiHeader.biHeight = -cy;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<std::uint32_t*>(p);
  return bm;
}

// Copies image `index` of a strip; `transparent(x, y, colour)` decides the masked pixels.
template <class Transparent> HBITMAP CutImage(IMAGELIST_* list, HDC src, int index, Transparent transparent)
{
  std::uint32_t* bits = nullptr;
  HBITMAP bm = NewImage(list->cx, list->cy, &bits);
  if (!bm || !bits)
    return nullptr;
  for (int y = 0; y < list->cy; ++y) {
    for (int x = 0; x < list->cx; ++x) {
      int sx = index * list->cx + x;
      COLORREF c = GetPixel(src, sx, y);
      // Without ILC_MASK the predicate is not even asked and the whole image is opaque.
      bool clear = (list->flags & ILC_MASK) && transparent(sx, y, c);
      // Alpha is 0 or 255 here, so no multiplication is needed. COLORREF keeps red in the low byte
      // and the bitmap keeps blue there, hence the reordering: RGB(255, 128, 0) becomes
      // 0xFFFF8000.
      bits[y * list->cx + x] = clear ? 0u
                                     : (0xFFu << 24) | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                                           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
    }
  }
  return bm;
}

template <class Transparent> int AddStrip(HIMAGELIST list, HBITMAP image, Transparent transparent)
{
  BITMAP info{};
  if (!list || !image || !GetObjectW(image, sizeof(info), &info) || list->cx <= 0)
    return -1;
  // Only whole cells count: a strip 50 wide with cx 16 gives 3 images and the last 2 columns are
  // ignored.
  int count = info.bmWidth / list->cx;
  if (count <= 0)
    return -1;
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(src, image);
  // The return value is the index of the strip's first image; the others follow it.
  int first = static_cast<int>(list->images.size());
  for (int i = 0; i < count; ++i)
    if (HBITMAP bm = CutImage(list, src, i, transparent))
      list->images.push_back(bm);
  // The bitmap has to leave the DC before the DC is deleted; it still belongs to the caller.
  SelectObject(src, old);
  DeleteDC(src);
  return first;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow)
{
  (void)grow;
  if (cx <= 0 || cy <= 0)
    return nullptr;
  auto* list = new IMAGELIST_;
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  // `initial` only reserves room; the list starts with no images.
  list->images.reserve(static_cast<size_t>(initial > 0 ? initial : 4));
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
  if (!list)
    return FALSE;
  for (HBITMAP bm : list->images)
    DeleteObject(bm);
  delete list;
  return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
  if (!mask)
    return AddStrip(list, image, [](int, int, COLORREF) { return false; });
  HDC maskDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(maskDc, mask);
  // White mask pixels are transparent.
  int r = AddStrip(list, image,
                   [maskDc](int x, int y, COLORREF) { return GetPixel(maskDc, x, y) != RGB(0, 0, 0); });
  // The predicate reads through maskDc, so the DC may go only after AddStrip has returned.
  SelectObject(maskDc, old);
  DeleteDC(maskDc);
  return r;
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor)
{
  // The comparison is exact: a pixel one step away from the mask colour stays opaque.
  return AddStrip(list, image, [maskColor](int, int, COLORREF c) { return c == maskColor; });
}

// The icon stretched to the list's size, premultiplied for AlphaBlend.
static HBITMAP ImageOfIcon(IMAGELIST_* list, HICON icon)
{
  std::vector<std::uint32_t> pixels;
  if (!platform::gui::GetIconPixels(icon, list->cx, list->cy, pixels))
    return nullptr;
  std::uint32_t* bits = nullptr;
  HBITMAP bm = NewImage(list->cx, list->cy, &bits);
  if (!bm || !bits)
    return bm;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t p = pixels[i], a = p >> 24;
    // Multiplies by alpha with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100. At
    // alpha 255 the channel is unchanged.
    const auto channel = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    bits[i] =
        (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
  }
  return bm;
}

// Adds (index -1) or replaces an image with an icon; an icon handle that is a bitmap (as older
// callers pass) is added like a bitmap.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon)
{
  if (!list || !icon || index < -1 || index >= static_cast<int>(list->images.size()))
    return -1;
  if (HBITMAP image = ImageOfIcon(list, icon)) {
    if (index == -1) {
      list->images.push_back(image);
      return static_cast<int>(list->images.size()) - 1;
    }
    // The slot owns its bitmap, so the old one is deleted before the handle is overwritten.
    DeleteObject(list->images[static_cast<size_t>(index)]);
    list->images[static_cast<size_t>(index)] = image;
    return index;
  }
  if (GetObjectType(reinterpret_cast<HGDIOBJ>(icon)) != OBJ_BITMAP)
    return -1;
  int added = ImageList_Add(list, reinterpret_cast<HBITMAP>(icon), nullptr);
  if (added < 0 || index < 0 || index >= added)
    return added;
  // The bitmap was appended, so its image moves into the wanted slot: with 5 images and index 2, a
  // single new image lands at 5, replaces 2, and the count is 5 again. pop_back drops just the
  // handle, which slot 2 now owns.
  DeleteObject(list->images[static_cast<size_t>(index)]);
  list->images[static_cast<size_t>(index)] = list->images.back();
  list->images.pop_back();
  return index;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
  if (!list)
    return FALSE;
  // Index -1 empties the list but leaves it usable.
  if (index == -1) {
    for (HBITMAP bm : list->images)
      DeleteObject(bm);
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size()))
    return FALSE;
  DeleteObject(list->images[static_cast<size_t>(index)]);
  // Later images move down by one, so indexes a caller has kept for them are no longer valid.
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
  return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
  if (!list || !cx || !cy)
    return FALSE;
  *cx = list->cx;
  *cy = list->cy;
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color)
{
  if (!list)
    return CLR_NONE;
  // CLR_NONE means that no background is filled. It is also the answer for a null list, so the two
  // cases look alike to the caller.
  COLORREF old = list->bk;
  list->bk = color;
  return old;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
  if (!list || index < 0 || index >= static_cast<int>(list->images.size()))
    return FALSE;
  // The background goes first because the blend lets it show through the transparent pixels.
  if (list->bk != CLR_NONE && !(style & ILD_TRANSPARENT)) {
    HBRUSH b = CreateSolidBrush(list->bk);
    RECT r{x, y, x + list->cx, y + list->cy};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  HDC src = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(src, list->images[static_cast<size_t>(index)]);
  // Constant alpha 255 leaves the per-pixel alpha in charge; AC_SRC_ALPHA expects colours already
  // multiplied by it, which is how the list stores them.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  BOOL ok = AlphaBlend(dc, x, y, list->cx, list->cy, src, 0, 0, list->cx, list->cy, blend);
  SelectObject(src, old);
  DeleteDC(src);
  return ok;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT)
{
  if (!list || index < 0 || index >= static_cast<int>(list->images.size()))
    return nullptr;
  DIBSECTION ds{};
  // GetObjectW fills a whole DIBSECTION just for DIB sections; the size check ensures that bmBits
  // can be read.
  if (GetObjectW(list->images[static_cast<size_t>(index)], sizeof(ds), &ds) != static_cast<int>(sizeof(ds)) ||
      !ds.dsBm.bmBits)
    return nullptr;
  const auto* bits = static_cast<const std::uint32_t*>(ds.dsBm.bmBits);
  std::vector<std::uint32_t> straight(static_cast<size_t>(list->cx) * list->cy);
  for (size_t i = 0; i < straight.size(); ++i) {
    const std::uint32_t p = bits[i], a = p >> 24;
    // Reverses the stored multiplication, with some loss: 200 at alpha 128 was stored as 100 and
    // comes back as (25500 + 64) / 128 = 199.
    const auto channel = [a](std::uint32_t c) { return a ? std::min(255u, (c * 255 + a / 2) / a) : 0u; };
    straight[i] =
        (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
  }
  return platform::gui::CreateIconFromPixels(list->cx, list->cy, straight.data(), true,
                                             POINT{list->cx / 2, list->cy / 2});
}
