/*
 * Checks bitmap, icon and cursor resources and describes them by size, depth and pointers into the
 * resource's own bytes. ParseBmpFile and ParseIconFile do the checking, and the loaders wrap them
 * with the resource lookup and ERROR_INVALID_DATA. For icons, a caller can then choose an image
 * with BestIconImage and turn it into 32-bit pixels with DecodeIconImage, which reads the DIB
 * header again. Since the results point into the input, that data must outlive them.
 */
#include "platform/gui/ResourceImage.h"

#include "platform/base/WinError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::gui {

namespace {

constexpr DWORD kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

// PNG stores its integers high byte first, so the little-endian ResourceReader does not fit here.
std::uint32_t BigEndian32(const BYTE* p)
{
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

bool IsPng(const BYTE* data, size_t size)
{
  static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// Width and height from a PNG's IHDR chunk.
bool PngSize(const BYTE* data, size_t size, int& width, int& height)
{
  // IHDR is the first chunk: 8 signature bytes, 4 of length and 4 of type put the width at 16 and
  // the height at 20, so 24 bytes are enough.
  if (!IsPng(data, size) || size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return false;
  const std::uint32_t w = BigEndian32(data + 16), h = BigEndian32(data + 20);
  if (w == 0 || h == 0 || w > 32767 || h > 32767)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool ValidDepth(int bitCount)
{
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
         bitCount == 32;
}

// Rows are padded to whole 32-bit words: 33 pixels of 1 bit take 2 words, 8 bytes. The 64-bit
// arithmetic keeps large dimensions from wrapping.
std::uint64_t Stride(std::uint64_t width, int bitCount)
{
  return ((width * static_cast<std::uint64_t>(bitCount) + 31) / 32) * 4;
}

// A DIB held by an icon image: BITMAPINFOHEADER, colour table, colour rows, mask rows.
struct IconDib {
  int width = 0, height = 0, bitCount = 0;
  // Offsets count from the start of this image's data, not from the start of the icon file.
  size_t colorsAt = 0, colorCount = 0, xorAt = 0, andAt = 0;
  std::uint64_t xorStride = 0, andStride = 0;
  bool hasMask = false;
};

// Checks the header and locates the colour table, colour rows and mask rows. DibPixel does not
// check row bounds itself and relies on the check made here that the colour rows fit.
bool ReadIconDib(const BYTE* data, size_t size, IconDib& dib)
{
  ResourceReader r(data, size);
  const std::uint32_t headerSize = r.U32();
  const std::int32_t width = static_cast<std::int32_t>(r.U32());
  const std::int32_t doubleHeight = static_cast<std::int32_t>(r.U32());
  const WORD planes = r.U16();
  const WORD bitCount = r.U16();
  const DWORD compression = r.U32();
  r.Skip(12);
  const DWORD colorsUsed = r.U32();
  if (!r.ok() || headerSize < 40 || headerSize > size || planes != 1 || !ValidDepth(bitCount) ||
      compression != kBiRgb)
    return false;
  // The stored height counts colour and mask rows together, so a 32-pixel icon stores 64 and an
  // odd value is refused. The limits cap a decoded image at 1024 x 1024.
  if (width <= 0 || width > 1024 || doubleHeight <= 0 || doubleHeight > 2048 || doubleHeight % 2 != 0)
    return false;
  dib.width = width;
  dib.height = doubleHeight / 2;
  dib.bitCount = bitCount;
  // A zero count means a full table, 16 colours at 4 bits.
  dib.colorCount = bitCount <= 8 ? (colorsUsed ? colorsUsed : (1u << bitCount)) : 0;
  if (dib.colorCount > 256)
    return false;
  dib.colorsAt = headerSize;
  dib.xorAt = dib.colorsAt + dib.colorCount * 4;
  dib.xorStride = Stride(static_cast<std::uint64_t>(width), bitCount);
  dib.andStride = Stride(static_cast<std::uint64_t>(width), 1);
  const std::uint64_t xorEnd = dib.xorAt + dib.xorStride * static_cast<std::uint64_t>(dib.height);
  if (xorEnd > size)
    return false;
  dib.andAt = static_cast<size_t>(xorEnd);
  // The mask counts as present only when all its rows fit in the data.
  dib.hasMask = xorEnd + dib.andStride * static_cast<std::uint64_t>(dib.height) <= size;
  // Only a 32-bit image may leave its mask out (its alpha takes the mask's place).
  return dib.hasMask || bitCount == 32;
}

// Returns 0xAARRGGBB. The row is in storage order, so the caller does the bottom-up flip.
std::uint32_t DibPixel(const BYTE* data, const IconDib& dib, int x, int row)
{
  const BYTE* line = data + dib.xorAt + dib.xorStride * static_cast<std::uint64_t>(row);
  const auto palette = [&](unsigned index) -> std::uint32_t {
    // A table may be shorter than the depth allows: index 5 in a 4-bit image with 2 colours gives
    // opaque black instead of reading past the table.
    if (index >= dib.colorCount)
      return 0xFF000000u;
    const BYTE* c = data + dib.colorsAt + index * 4;
    return 0xFF000000u | (static_cast<std::uint32_t>(c[2]) << 16) | (static_cast<std::uint32_t>(c[1]) << 8) |
           c[0];
  };
  switch (dib.bitCount) {
  case 1:
    // The leftmost pixel is the top bit: x = 9 reads bit 6 of the second byte.
    return palette((line[x / 8] >> (7 - x % 8)) & 1);
  case 4:
    return palette((line[x / 2] >> (x % 2 ? 0 : 4)) & 0xF);
  case 8:
    return palette(line[x]);
  case 16: {
    const unsigned v = line[2 * x] | (line[2 * x + 1] << 8);
    // Repeating the top bits widens 5 bits to the full 8-bit range: 31 becomes 248 | 7 = 255, and
    // 0 stays 0.
    const auto scale = [](unsigned five) { return (five << 3) | (five >> 2); };
    return 0xFF000000u | (scale((v >> 10) & 0x1F) << 16) | (scale((v >> 5) & 0x1F) << 8) | scale(v & 0x1F);
  }
  case 24: {
    const BYTE* p = line + 3 * x;
    return 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) |
           p[0];
  }
  default: {
    // The alpha byte is passed on as stored; DecodeIconImage decides whether it means anything.
    const BYTE* p = line + 4 * x;
    return (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[2]) << 16) |
           (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
  }
  }
}

std::optional<IconResource> LoadIconOrCursor(HINSTANCE module, LPCWSTR name, bool cursor)
{
  const std::optional<ResourceBytes> bytes =
      FindResourceBytes(module, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
  if (!bytes)
    return std::nullopt;
  IconResource icon;
  if (!ParseIconFile(bytes->data, bytes->size, cursor, icon)) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return icon;
}

} // namespace

bool ParseBmpFile(const void* data, size_t size, BitmapResource& out)
{
  out = BitmapResource{};
  ResourceReader r(data, size);
  if (r.U8() != 'B' || r.U8() != 'M')
    return false;
  r.Skip(8);
  size_t bitsOffset = r.U32();
  const std::uint32_t headerSize = r.U32();
  // Eighteen bytes have been read by this point, so the size - 14 used below cannot wrap.
  if (!r.ok())
    return false;
  size_t entrySize = 4, masks = 0;
  std::uint32_t colorsUsed = 0;
  if (headerSize == 12) { // the OS/2 core header
    // This header has 16-bit dimensions and no colour count, so colorsUsed stays 0 and a full
    // table of 3-byte entries is assumed.
    out.width = r.U16();
    out.height = r.S16();
    if (r.U16() != 1)
      return false;
    out.bitCount = r.U16();
    entrySize = 3;
  } else if (headerSize >= 40 && headerSize <= size - 14) {
    out.width = static_cast<std::int32_t>(r.U32());
    out.height = static_cast<std::int32_t>(r.U32());
    if (r.U16() != 1)
      return false;
    out.bitCount = r.U16();
    out.compression = r.U32();
    r.Skip(12);
    colorsUsed = r.U32();
    // After a 40-byte header the three colour masks follow as 12 extra bytes; a longer header is
    // taken to contain them.
    if (out.compression == kBiBitfields && headerSize == 40)
      masks = 12;
  } else {
    return false;
  }
  if (!r.ok() || !ValidDepth(out.bitCount) || out.width <= 0 || out.width > 32767 || out.height == 0 ||
      out.height > 32767 || out.height < -32767)
    return false;
  // A negative height means rows stored top-down, which the run-length forms do not allow.
  const bool compressionFits =
      out.compression == kBiRgb || (out.compression == kBiRle8 && out.bitCount == 8 && out.height > 0) ||
      (out.compression == kBiRle4 && out.bitCount == 4 && out.height > 0) ||
      (out.compression == kBiBitfields && (out.bitCount == 16 || out.bitCount == 32));
  if (!compressionFits)
    return false;
  const std::uint32_t defaultColors = out.bitCount <= 8 ? (1u << out.bitCount) : 0;
  if (colorsUsed > 256 || (out.bitCount <= 8 && colorsUsed > defaultColors))
    return false;
  out.colorCount = static_cast<int>(colorsUsed ? colorsUsed : defaultColors);
  // An 8-bit image with a 40-byte header and a full table needs 40 + 256 * 4 = 1064 bytes. With
  // the 14-byte file header, a zero bits offset then resolves to 1078.
  out.infoSize = headerSize + masks + static_cast<size_t>(out.colorCount) * entrySize;
  if (out.infoSize > size - 14)
    return false;
  if (bitsOffset == 0)
    bitsOffset = 14 + out.infoSize;
  if (bitsOffset < 14 + headerSize + masks || bitsOffset > size)
    return false;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  out.file = bytes;
  out.fileSize = size;
  out.info = bytes + 14;
  out.bits = bytes + bitsOffset;
  out.bitsSize = size - bitsOffset;
  // Uncompressed rows have a computable size, so bitsSize is trimmed to it: 3 x 2 pixels at 24
  // bits take 2 rows of 12 bytes. Run-length data keeps everything up to the end of the file.
  if (out.compression == kBiRgb || out.compression == kBiBitfields) {
    const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(out.height));
    const std::uint64_t needed = Stride(static_cast<std::uint64_t>(out.width), out.bitCount) * rows;
    if (needed > out.bitsSize)
      return false;
    out.bitsSize = static_cast<size_t>(needed);
  }
  return true;
}

std::optional<BitmapResource> LoadBitmapResource(HINSTANCE module, LPCWSTR name)
{
  const std::optional<ResourceBytes> bytes = FindResourceBytes(module, name, RT_BITMAP);
  if (!bytes)
    return std::nullopt;
  BitmapResource bitmap;
  if (!ParseBmpFile(bytes->data, bytes->size, bitmap)) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  return bitmap;
}

// The cursor argument is only recorded; the type word in the data decides whether entries carry
// hotspots.
bool ParseIconFile(const void* data, size_t size, bool cursor, IconResource& out)
{
  out = IconResource{};
  out.cursor = cursor;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (!data)
    return false;
  // A resource that is one bare PNG has no directory and becomes a single image.
  if (IsPng(bytes, size)) {
    IconImage image;
    if (!PngSize(bytes, size, image.width, image.height))
      return false;
    image.png = true;
    image.bitCount = 32;
    image.data = bytes;
    image.size = size;
    out.images.push_back(image);
    return true;
  }
  ResourceReader r(data, size);
  const WORD reserved = r.U16();
  const WORD type = r.U16();
  const WORD count = r.U16();
  if (!r.ok() || reserved != 0 || (type != 1 && type != 2) || count == 0 ||
      static_cast<size_t>(count) * 16 > r.remaining())
    return false;
  for (WORD i = 0; i < count; ++i) {
    r.Skip(4); // width, height, colours, reserved: the image's own header is authoritative
    // In a type 2 directory these two words are the hotspot; for type 1 they are read only to move
    // past them.
    const WORD first = r.U16();
    const WORD second = r.U16();
    const std::uint32_t length = r.U32();
    const std::uint32_t offset = r.U32();
    // Comparing length with what remains after offset avoids forming offset + length, which could
    // wrap in 32 bits.
    if (!r.ok() || offset > size || length > size - offset || length < 8)
      return false;
    IconImage image;
    image.data = bytes + offset;
    image.size = length;
    if (type == 2)
      image.hotspot = POINT{first, second};
    if (IsPng(image.data, image.size)) {
      image.png = true;
      image.bitCount = 32;
      if (!PngSize(image.data, image.size, image.width, image.height))
        return false;
    } else {
      IconDib dib;
      if (!ReadIconDib(image.data, image.size, dib))
        return false;
      image.width = dib.width;
      image.height = dib.height;
      image.bitCount = dib.bitCount;
    }
    // The hotspot must be a pixel of the image: in one 32 pixels wide, 31 is the last valid x. It
    // can be checked only now, once the image's own header has given the size.
    if (image.hotspot.x >= image.width || image.hotspot.y >= image.height)
      return false;
    out.images.push_back(image);
  }
  return true;
}

std::optional<IconResource> LoadIconResource(HINSTANCE module, LPCWSTR name)
{
  return LoadIconOrCursor(module, name, false);
}

std::optional<IconResource> LoadCursorResource(HINSTANCE module, LPCWSTR name)
{
  return LoadIconOrCursor(module, name, true);
}

// Returns a pointer into icon.images, valid only while that vector is unchanged, or null when it
// is empty.
const IconImage* BestIconImage(const IconResource& icon, int width, int height)
{
  const IconImage* best = nullptr;
  int bestDistance = 0;
  for (const IconImage& image : icon.images) {
    // The distance is the larger of the two differences. For a wanted 48 x 48, images of 32 and 64
    // are both 16 away; the deeper one wins, and at equal depth the earlier one.
    const int distance = std::max(std::abs(image.width - width), std::abs(image.height - height));
    if (!best || distance < bestDistance || (distance == bestDistance && image.bitCount > best->bitCount)) {
      best = &image;
      bestDistance = distance;
    }
  }
  return best;
}

// Decodes in two passes: colours first, then transparency from the mask unless the image has alpha
// of its own. PNG images are refused, with pixels left empty.
bool DecodeIconImage(const IconImage& image, std::vector<std::uint32_t>& pixels)
{
  pixels.clear();
  IconDib dib;
  if (image.png || !image.data || !ReadIconDib(image.data, image.size, dib))
    return false;
  pixels.resize(static_cast<size_t>(dib.width) * static_cast<size_t>(dib.height));
  bool anyAlpha = false;
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) {
      // Rows are stored bottom-up, so output row 0 comes from the last stored row.
      const std::uint32_t p = DibPixel(image.data, dib, x, dib.height - 1 - y);
      pixels[static_cast<size_t>(y) * dib.width + x] = p;
      anyAlpha = anyAlpha || (dib.bitCount == 32 && (p >> 24) != 0);
    }
  // One non-zero alpha value makes the alpha channel count and the mask is ignored. With alpha
  // zero throughout, a 32-bit image would be invisible, so it goes through the mask pass like the
  // other depths.
  if (dib.bitCount == 32 && anyAlpha)
    return true;
  for (int y = 0; y < dib.height; ++y)
    for (int x = 0; x < dib.width; ++x) {
      std::uint32_t& p = pixels[static_cast<size_t>(y) * dib.width + x];
      bool transparent = false;
      if (dib.hasMask) {
        const BYTE* mask =
            image.data + dib.andAt + dib.andStride * static_cast<std::uint64_t>(dib.height - 1 - y);
        transparent = ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
      }
      // A masked pixel keeps its colour with alpha 0, and any other becomes opaque: 0x00112233
      // turns into 0xFF112233. Without a mask the whole image is opaque.
      p = transparent ? (p & 0x00FFFFFFu) : (p | 0xFF000000u);
    }
  return true;
}

} // namespace platform::gui
