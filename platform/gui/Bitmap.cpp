/*
 * Implements the GDI bitmap functions in software. A BitmapObject holds rows of 1 to 32 bits a
 * pixel, and its Get and Set translate single pixels to and from 0xRRGGBB, which lets differing
 * formats be copied into each other. New bitmaps are sized by Allocate and get their handle from
 * RegisterBitmap. Pixels owned by a caller are described by DescribeDib as a view; the calling
 * function then points the view's bits at that memory, and TransferRows or StretchDIBits copies
 * pixel by pixel.
 */
#include "platform/gui/Bitmap.h"

#include "platform/base/WinError.h"
#include "platform/gui/BitmapInternal.h"
#include "platform/gui/Dc.h"
#include "platform/gui/DcObject.h"
#include "platform/gui/GdiObjects.h"

#include <algorithm>
#include <bit>
#include <cstring>

using namespace platform::gui::detail;

namespace platform::gui::detail {

namespace {

// With at most 32 bits a pixel, a padded row takes no more than 4 bytes per pixel, so 2^28 pixels
// stay within 2^30 bytes, and the row size fits the int stride.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;
constexpr std::int64_t kMaxBytes = std::int64_t{1} << 30;

// One colour channel of a bit-field pixel, scaled to 8 bits.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask)
{
  if (!mask)
    return 0;
  // The mask is taken as one unbroken run of bits. Shifted down it is also the field's largest
  // value: for five bits max is 31, and 16 becomes (16 * 255 + 15) / 31 = 132. Adding half of max
  // rounds to nearest.
  int shift = std::countr_zero(mask);
  std::uint32_t max = mask >> shift;
  std::uint32_t v = (value & mask) >> shift;
  return max == 255 ? v : (v * 255 + max / 2) / max;
}

// The reverse of Channel: places an 8-bit value in the field that the mask selects. For five bits
// 132 becomes (132 * 31 + 127) / 255 = 16, the value Channel turned into 132. An empty mask gives
// no bits.
std::uint32_t ToChannel(std::uint32_t v8, std::uint32_t mask)
{
  if (!mask)
    return 0;
  int shift = std::countr_zero(mask);
  std::uint32_t max = mask >> shift;
  std::uint32_t v = max == 255 ? v8 : (v8 * max + 127) / 255;
  return (v << shift) & mask;
}

} // namespace

std::int64_t DibStride(std::int64_t width, int bpp)
{
  // Rows are padded to whole 32-bit units: 10 pixels of 24 bits are 240 bits, or 30 bytes, and
  // take 32. The 64-bit width keeps the product from overflowing before the callers compare it
  // with their limits.
  return ((width * bpp + 31) / 32) * 4;
}

// Sets the size and format and gives the bitmap zeroed pixels of its own. Both limits are checked
// before a field is changed, so a refused call leaves the object as it was.
bool BitmapObject::Allocate(int w, int h, int bitsPerPixel, bool topDownRows)
{
  if (w <= 0 || h <= 0 || static_cast<std::int64_t>(w) * h > kMaxPixels)
    return false;
  std::int64_t rowBytes = DibStride(w, bitsPerPixel);
  if (rowBytes * h > kMaxBytes)
    return false;
  width = w;
  height = h;
  bpp = bitsPerPixel;
  stride = static_cast<int>(rowBytes);
  topDown = topDownRows;
  storage.assign(static_cast<std::size_t>(rowBytes * h), 0);
  bits = storage.data();
  // Only missing masks are filled in, so a caller with bit fields of its own must set them before
  // this call. The defaults are 5-5-5 for 16 bits and 8-8-8 for 32.
  if (bpp == 16 && masks[0] == 0) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bpp == 32 && masks[0] == 0) {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }
  return true;
}

// Reads a pixel as 0xRRGGBB whatever the format. The caller keeps x and y within the bitmap.
std::uint32_t BitmapObject::Get(int x, int y) const
{
  const std::uint8_t* row = Row(y);
  switch (bpp) {
  case 32: {
    std::uint32_t v;
    // Copied bytewise, because a row in a caller's buffer need not be aligned for a 32-bit read.
    std::memcpy(&v, row + 4 * x, 4);
    // In the usual layout the pixel already is 0xRRGGBB once its top byte is dropped, so the
    // scaling is skipped.
    if (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)
      return v & 0xFFFFFF;
    return (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2]);
  }
  case 24:
    return (std::uint32_t{row[3 * x + 2]} << 16) | (std::uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
  case 16: {
    std::uint16_t v;
    std::memcpy(&v, row + 2 * x, 2);
    // For 5-6-5 the top bits are repeated below to fill 8 bits: 31 becomes 255, and 16 becomes 128
    // | 4 = 132.
    if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) {
      std::uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
      return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
    return (Channel(v, masks[0]) << 16) | (Channel(v, masks[1]) << 8) | Channel(v, masks[2]);
  }
  default: {
    // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is bit 5 of byte 1; at 4 bits,
    // an even x is the upper half of its byte.
    int index = bpp == 8   ? row[x]
                : bpp == 4 ? (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0F
                           : (row[x / 8] >> (7 - (x & 7))) & 1;
    // An index beyond the colour table reads as black, except that a set bit of a monochrome
    // bitmap reads as white.
    if (index >= static_cast<int>(colors.size()))
      return bpp == 1 && index ? 0xFFFFFF : 0;
    const RGBQUAD& q = colors[index];
    return (std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
  }
  }
}

int BitmapObject::NearestIndex(std::uint32_t rgb) const
{
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  // Without a table the mean of the channels decides: 128 or more gives 1, anything darker 0.
  if (colors.empty())
    return (r + g + b) / 3 >= 128 ? 1 : 0;
  int best = 0;
  int bestDistance = 1 << 30;
  // The search stops at the number of values a pixel can hold, so the index fits even if the table
  // is longer. Distances are sums of squared differences; on a tie the lower index stays, and an
  // exact match ends the loop.
  for (std::size_t i = 0; i < colors.size() && i < (1u << bpp); ++i) {
    int dr = r - colors[i].rgbRed, dg = g - colors[i].rgbGreen, db = b - colors[i].rgbBlue;
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<int>(i);
      if (distance == 0)
        break;
    }
  }
  return best;
}

// Stores 0xRRGGBB in the bitmap's own format, losing what the format cannot hold: bit fields get
// fewer bits, and depths up to 8 get the index of the nearest table colour.
void BitmapObject::Set(int x, int y, std::uint32_t rgb)
{
  std::uint8_t* row = Row(y);
  std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (bpp) {
  case 32: {
    std::uint32_t v = (masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)
                          ? (rgb & 0xFFFFFF)
                          : ToChannel(r, masks[0]) | ToChannel(g, masks[1]) | ToChannel(b, masks[2]);
    std::memcpy(row + 4 * x, &v, 4);
    return;
  }
  case 24:
    // Blue comes first in memory, as Get expects.
    row[3 * x] = static_cast<std::uint8_t>(b);
    row[3 * x + 1] = static_cast<std::uint8_t>(g);
    row[3 * x + 2] = static_cast<std::uint8_t>(r);
    return;
  case 16: {
    // Cuts off the low bits, so 132 is stored as 16 in the red field, and Get returns 132 again.
    std::uint16_t v = (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
                          ? static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
                          : static_cast<std::uint16_t>(ToChannel(r, masks[0]) | ToChannel(g, masks[1]) |
                                                       ToChannel(b, masks[2]));
    std::memcpy(row + 2 * x, &v, 2);
    return;
  }
  default:
    break;
  }
  int index = NearestIndex(rgb);
  if (bpp == 8) {
    row[x] = static_cast<std::uint8_t>(index);
  } else if (bpp == 4) {
    // Two pixels share the byte, so only this one's half is cleared and replaced. x = 3 changes
    // the lower half of byte 1 and leaves pixel 2 alone.
    int shift = (x & 1) ? 0 : 4;
    row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0x0F << shift)) | ((index & 0x0F) << shift));
  } else {
    int bit = 7 - (x & 7);
    row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(1 << bit)) | ((index & 1) << bit));
  }
}

// Gives the colour that would be read back after storing rgb in this format, without touching the
// bitmap's pixels. Formats with 8 full bits per channel return it unchanged, and palettised ones
// look up the nearest table entry.
std::uint32_t BitmapObject::Quantise(std::uint32_t rgb) const
{
  if (bpp == 24 || (bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF))
    return rgb & 0xFFFFFF;
  if (bpp <= 8) {
    int index = NearestIndex(rgb);
    if (index >= static_cast<int>(colors.size()))
      return bpp == 1 && index ? 0xFFFFFF : 0;
    return (std::uint32_t{colors[index].rgbRed} << 16) | (std::uint32_t{colors[index].rgbGreen} << 8) |
           colors[index].rgbBlue;
  }
  // Bit fields: round-trip through a one-pixel copy of this format.
  BitmapObject probe;
  probe.bpp = bpp;
  probe.compression = compression;
  std::memcpy(probe.masks, masks, sizeof(masks));
  std::uint8_t pixel[4] = {0, 0, 0, 0};
  // The probe works on this local array instead of storage of its own; the four bytes hold a pixel
  // of either bit-field depth.
  probe.bits = pixel;
  probe.width = probe.height = 1;
  probe.stride = 4;
  probe.Set(0, 0, rgb);
  std::uint32_t value = probe.Get(0, 0);
  probe.bits = nullptr;
  return value;
}

BitmapObject* BitmapOf(HBITMAP handle)
{
  return LookupAs<BitmapObject>(handle);
}

// Makes a bitmap without a handle, or returns null when Allocate refuses the size. Only depth 1
// gets its colour table here; for 4 and 8 bits the table is left empty for the caller to fill.
std::unique_ptr<BitmapObject> MakeBitmap(int width, int height, int bpp, bool topDown, bool dib)
{
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->dib = dib;
  if (bpp <= 8) {
    if (bpp == 1)
      bitmap->colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  }
  if (!bitmap->Allocate(width, height, bpp, topDown))
    return nullptr;
  return bitmap;
}

} // namespace platform::gui::detail

namespace {

// Takes over the bitmap and gives it a handle. A null pointer is accepted and reported as lack of
// memory, so the result of MakeBitmap can be passed in directly.
HBITMAP RegisterBitmap(std::unique_ptr<BitmapObject> bitmap)
{
  if (!bitmap) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return static_cast<HBITMAP>(RegisterObject(std::move(bitmap)));
}

bool ValidDepth(int bpp)
{
  return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// The default colour table of a palettised depth: black and white, the 16 standard colours,
// or a 6 x 6 x 6 cube followed by greys.
std::vector<RGBQUAD> DefaultColors(int bpp)
{
  std::vector<RGBQUAD> colors;
  if (bpp == 1)
    return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  if (bpp == 4) {
    static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                    {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // The rows above are red, green, blue, while RGBQUAD starts with blue, hence the reversed
    // order.
    for (auto& c : vga)
      colors.push_back(RGBQUAD{c[2], c[1], c[0], 0});
    return colors;
  }
  // The cube takes 216 entries in steps of 51, with a colour at index 36r + 6g + b. The remaining
  // 40 are greys from 0 to 255, which is why the loop below divides by 39.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        colors.push_back(
            RGBQUAD{static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
  for (int i = 0; colors.size() < 256; ++i) {
    BYTE v = static_cast<BYTE>(i * 255 / 39);
    colors.push_back(RGBQUAD{v, v, v, 0});
  }
  return colors;
}

// A description of caller-owned DIB pixels, read and written through a BitmapObject view.
bool DescribeDib(const BITMAPINFO* info, BitmapObject& view)
{
  // Fills in everything but the view's bits, which the caller attaches afterwards. A false return
  // means the description is missing or of a kind not handled here.
  if (!info)
    return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // INT32_MIN is refused because its magnitude does not fit the int height; other negative heights
  // mean that the top row comes first.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN ||
      !ValidDepth(h.biBitCount))
    return false;
  // Only uncompressed pixels are taken, and bit fields only at the two depths that use masks.
  if (h.biCompression != BI_RGB &&
      !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))
    return false;
  std::int64_t height = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
  if (h.biWidth * height > (std::int64_t{1} << 28) ||
      DibStride(h.biWidth, h.biBitCount) * height > (std::int64_t{1} << 30))
    return false;
  view.width = h.biWidth;
  view.height = static_cast<int>(height);
  view.bpp = h.biBitCount;
  view.stride = static_cast<int>(DibStride(h.biWidth, h.biBitCount));
  view.topDown = h.biHeight < 0;
  view.compression = h.biCompression;
  const auto* after = reinterpret_cast<const std::uint8_t*>(info) + h.biSize;
  if (h.biCompression == BI_BITFIELDS) {
    // Headers of 52 bytes or more contain the masks at offset 40; after a plain 40-byte header
    // they follow directly, which is the same place.
    const auto* source = h.biSize >= 52 ? reinterpret_cast<const std::uint8_t*>(info) + 40 : after;
    std::memcpy(view.masks, source, sizeof(view.masks));
  } else if (h.biBitCount == 16) {
    view.masks[0] = 0x7C00, view.masks[1] = 0x03E0, view.masks[2] = 0x001F;
  } else if (h.biBitCount == 32) {
    view.masks[0] = 0xFF0000, view.masks[1] = 0xFF00, view.masks[2] = 0xFF;
  }
  if (h.biBitCount <= 8) {
    // Zero colours used means a full table, 256 entries at 8 bits; a larger count is cut to what
    // the depth can index.
    DWORD count = h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 1u << h.biBitCount) : (1u << h.biBitCount);
    const auto* table = reinterpret_cast<const RGBQUAD*>(after);
    view.colors.assign(table, table + count);
  }
  return true;
}

// Writes a bitmap's format into a BITMAPINFO header (and colour table when there is room
// for it: the caller passes a BITMAPINFO big enough for its depth, as on Windows).
void FillHeader(const BitmapObject& b, BITMAPINFOHEADER& h)
{
  // A depth set by the caller is kept, as it is the format the pixels will be converted to; 0
  // takes the bitmap's own.
  int bpp = h.biBitCount ? h.biBitCount : b.bpp;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = b.width;
  // A height already given is kept with its sign, since the sign selects the row order.
  if (h.biHeight == 0)
    h.biHeight = b.topDown && b.dib ? -b.height : b.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bpp);
  h.biSizeImage = static_cast<DWORD>(DibStride(b.width, bpp) * b.height);
  // 3780 pixels per metre is about 96 per inch.
  h.biXPelsPerMeter = h.biYPelsPerMeter = 3780;
}

} // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
  if (planes != 1 || !ValidDepth(static_cast<int>(bitsPerPixel))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int depth = static_cast<int>(bitsPerPixel);
  auto bitmap = MakeBitmap(width, height, depth, true, false);
  // MakeBitmap has already set the two colours of depth 1.
  if (bitmap && depth > 1 && depth <= 8)
    bitmap->colors = DefaultColors(depth);
  if (!bitmap) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HBITMAP handle = RegisterBitmap(std::move(bitmap));
  // The source rows are padded to 16 bits, as SetBitmapBits reads them, not to the 32 bits of a
  // DIB: 10 pixels of 24 bits take 30 bytes a row here.
  if (bits)
    SetBitmapBits(
        handle, static_cast<DWORD>(((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2 * height), bits);
  return handle;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm)
{
  return bm ? CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits) : nullptr;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
  DcObject* d = DcOf(dc);
  if (!d)
    return nullptr;
  bool mono = false;
  // Only a memory DC with a 1-bit bitmap selected gives a monochrome result; the others give 32
  // bits.
  if (d->kind == DcKind::Memory) {
    BitmapObject* selected = BitmapOf(d->s.bitmap);
    mono = selected && selected->bpp == 1;
  }
  // A zero size is no error but gives a bitmap of one monochrome pixel.
  if (width == 0 || height == 0)
    return CreateBitmap(1, 1, 1, 1, nullptr);
  return RegisterBitmap(MakeBitmap(width, height, mono ? 1 : 32, true, false));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE section, DWORD)
{
  BitmapObject view;
  // Cleared first, so that a failed call leaves the caller a null pointer.
  if (bits)
    *bits = nullptr;
  if (section || !DescribeDib(info, view)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->dib = true;
  // The format has to be copied before Allocate, which would otherwise put in its default masks.
  bitmap->compression = view.compression;
  std::memcpy(bitmap->masks, view.masks, sizeof(view.masks));
  bitmap->colors = view.colors;
  if (!bitmap->Allocate(view.width, view.height, view.bpp, view.topDown)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The caller draws straight into the bitmap's storage. Registering moves only the owning
  // pointer, not the object, so this address stays good.
  if (bits)
    *bits = bitmap->bits;
  return RegisterBitmap(std::move(bitmap));
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage)
{
  if (!header)
    return nullptr;
  // The sign of the header's height is dropped: the new bitmap is top-down and has 32 bits
  // whatever the header says. SetDIBits converts the initial pixels.
  LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP bitmap = RegisterBitmap(MakeBitmap(header->biWidth, height, 32, true, false));
  if (bitmap && (init & CBM_INIT) && bits && info)
    SetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bits, info, usage);
  return bitmap;
}

namespace {

// Copies rows between a bitmap and a DIB description; `toDib` selects the direction.
int TransferRows(BitmapObject& bitmap, BitmapObject& dib, UINT start, UINT lines, bool toDib)
{
  if (dib.width <= 0)
    return 0;
  // Nothing is scaled: the narrower width counts, and the copy ends at the first line beyond
  // either height. The result is the number of lines actually copied.
  int width = std::min(bitmap.width, dib.width);
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    // Line numbers count from the bottom of a bottom-up DIB and from the top of a top-down one.
    std::int64_t line = std::int64_t{start} + i;
    if (line >= dib.height || line >= bitmap.height)
      break;
    int dibRow = dib.topDown ? static_cast<int>(line) : dib.height - 1 - static_cast<int>(line);
    int bitmapRow = dibRow;
    for (int x = 0; x < width; ++x) {
      if (toDib)
        dib.Set(x, dibRow, bitmap.Get(x, bitmapRow));
      else
        bitmap.Set(x, bitmapRow, dib.Get(x, dibRow));
    }
    ++copied;
  }
  return copied;
}

} // namespace

int GetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, void* bits, LPBITMAPINFO info, UINT)
{
  BitmapObject* bitmap = BitmapOf(handle);
  if (!bitmap || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
    return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // No buffer and a depth of 0 is a question about the format: only the header is filled, without
  // a colour table. The height is zeroed first because FillHeader keeps any other value.
  if (!bits && h.biBitCount == 0) {
    h.biCompression = BI_RGB;
    h.biHeight = 0;
    FillHeader(*bitmap, h);
    h.biBitCount = static_cast<WORD>(bitmap->bpp);
    return TRUE;
  }
  FillHeader(*bitmap, h);
  if (h.biBitCount <= 8) {
    // The bitmap's own colours serve only if the depths agree; otherwise the pixels are matched to
    // the default table. The caller's structure needs room for the full table, 256 entries at 8
    // bits.
    std::vector<RGBQUAD> colors =
        bitmap->bpp == h.biBitCount && !bitmap->colors.empty() ? bitmap->colors : DefaultColors(h.biBitCount);
    colors.resize(1u << h.biBitCount);
    std::memcpy(info->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
    // Zero stands for a full table, so DescribeDib below reads back all the colours just written.
    h.biClrUsed = 0;
  } else if (h.biCompression == BI_BITFIELDS) {
    if (h.biBitCount == 16 && h.biSize == sizeof(BITMAPINFOHEADER)) {
      DWORD* masks = reinterpret_cast<DWORD*>(info->bmiColors);
      // Masks the caller has set are kept; three zeros select 5-6-5.
      if (masks[0] == 0 && masks[1] == 0 && masks[2] == 0)
        masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
    }
  }
  if (!bits)
    return TRUE;
  BitmapObject view;
  // Must follow the steps above, as the view takes its size, masks and colours from the completed
  // info.
  if (!DescribeDib(info, view))
    return 0;
  view.bits = static_cast<std::uint8_t*>(bits);
  int copied = TransferRows(*bitmap, view, start, lines, true);
  view.bits = nullptr;
  return copied;
}

int SetDIBits(HDC, HBITMAP handle, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
  BitmapObject* bitmap = BitmapOf(handle);
  BitmapObject view;
  if (!bitmap || !bits || !DescribeDib(info, view))
    return 0;
  // The const is cast away only because a view's bits are writable; with toDib false the view is
  // just read.
  view.bits = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(bits));
  return TransferRows(*bitmap, view, start, lines, false);
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT, DWORD rop)
{
  BitmapObject view;
  if (!bits || !DescribeDib(info, view))
    return 0;
  // The DIB becomes a temporary bitmap in a memory DC and is stretched from there.
  auto copy = MakeBitmap(view.width, view.height, 32, true, false);
  if (!copy)
    return 0;
  view.bits = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(bits));
  // Converts to 32 bits up front, so StretchBlt meets one source format for all kinds of DIB.
  for (int row = 0; row < view.height; ++row)
    for (int col = 0; col < view.width; ++col)
      copy->Set(col, row, view.Get(col, row));
  HBITMAP bitmap = RegisterBitmap(std::move(copy));
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // DIB source coordinates count from the bottom for bottom-up DIBs.
  int top = view.topDown ? ySrc : view.height - ySrc - hSrc;
  // For a bottom-up DIB of 100 rows, ySrc 0 and hSrc 20 give a top of 80: the lowest 20 rows.
  BOOL ok = StretchBlt(dc, x, y, width, height, memory, xSrc, top, wSrc, hSrc, rop);
  // The former object goes back in first, so the bitmap is no longer selected when it is deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return ok ? std::abs(height) : 0;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int xSrc, int ySrc, UINT, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage)
{
  int w = static_cast<int>(width), h = static_cast<int>(height);
  // Source and target have the same size, so nothing is scaled. Success is reported as the number
  // of lines passed in.
  return StretchDIBits(dc, x, y, w, h, xSrc, ySrc, w, h, bits, info, usage, SRCCOPY) ? static_cast<int>(lines)
                                                                                     : 0;
}

LONG GetBitmapBits(HBITMAP handle, LONG bytes, LPVOID bits)
{
  BitmapObject* b = BitmapOf(handle);
  if (!b || !bits || bytes <= 0)
    return 0;
  // Rows leave here padded to 16 bits, while in memory they are padded to 32, so each is copied on
  // its own.
  int rowBytes = ((b->width * b->bpp + 15) / 16) * 2;
  LONG written = 0;
  auto* out = static_cast<std::uint8_t*>(bits);
  // Only whole rows are written: with rows of 30 bytes, a buffer of 100 gets three and the result
  // is 90.
  for (int y = 0; y < b->height && written + rowBytes <= bytes; ++y) {
    std::memcpy(out + written, b->Row(y), static_cast<std::size_t>(rowBytes));
    written += rowBytes;
  }
  return written;
}

LONG SetBitmapBits(HBITMAP handle, DWORD bytes, const void* bits)
{
  BitmapObject* b = BitmapOf(handle);
  if (!b || !bits)
    return 0;
  int rowBytes = ((b->width * b->bpp + 15) / 16) * 2;
  LONG copied = 0;
  const auto* in = static_cast<const std::uint8_t*>(bits);
  // Takes the layout that GetBitmapBits writes and stops at the last complete row; the rows after
  // it keep their pixels. The bytes are not converted, so they must already be in the bitmap's
  // format.
  for (int y = 0; y < b->height && static_cast<DWORD>(copied + rowBytes) <= bytes; ++y) {
    std::memcpy(b->Row(y), in + copied, static_cast<std::size_t>(rowBytes));
    copied += rowBytes;
  }
  return copied;
}

BOOL GetBitmapDimensionEx(HBITMAP handle, LPSIZE size)
{
  // The handle is checked, but no dimensions are kept for a bitmap, so a valid one reports 0 by 0.
  if (!BitmapOf(handle) || !size)
    return FALSE;
  *size = SIZE{0, 0};
  return TRUE;
}
