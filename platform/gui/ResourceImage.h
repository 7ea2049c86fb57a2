// Image resources: bitmaps (the bytes of a BMP file), icons and cursors (the bytes of an
// .ico / .cur file, or of a lone PNG), read and checked so that the GDI and window code can
// make HBITMAP, HICON and HCURSOR objects from them. Icons are found under RT_GROUP_ICON and
// cursors under RT_GROUP_CURSOR by the script's name.
#pragma once

#include "platform/gui/ResourceData.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::gui {

// A checked BMP file. `info` points at its BITMAPINFOHEADER (or BITMAPCOREHEADER) followed by
// the colour table, `bits` at the pixel data.
struct BitmapResource {
  const BYTE* file = nullptr;
  size_t fileSize = 0;
  const BYTE* info = nullptr;
  size_t infoSize = 0; // header and colour table
  const BYTE* bits = nullptr;
  size_t bitsSize = 0;
  int width = 0;
  int height = 0; // negative: rows are stored top-down
  int bitCount = 0;
  DWORD compression = 0; // BI_RGB 0, BI_RLE8 1, BI_RLE4 2, BI_BITFIELDS 3
  int colorCount = 0;    // entries of the colour table
};

// Checks a BMP file: signature, header size, plane count 1, a bit depth of 1, 4, 8, 16, 24
// or 32, a width and height of 1..32767, the colour table and (uncompressed) the rows inside
// the data.
bool ParseBmpFile(const void* data, size_t size, BitmapResource& out);

// The bitmap `name` of `module` (null: the program); nullopt when missing or malformed
// (ERROR_INVALID_DATA).
std::optional<BitmapResource> LoadBitmapResource(HINSTANCE module, LPCWSTR name);

// One image of an icon or cursor: a PNG file or a DIB (header, colour pixels, AND mask).
struct IconImage {
  int width = 0;
  int height = 0;
  int bitCount = 0;
  POINT hotspot{0, 0}; // cursors: the hot spot; icons: 0, 0
  bool png = false;
  const BYTE* data = nullptr;
  size_t size = 0;
};

struct IconResource {
  bool cursor = false;
  std::vector<IconImage> images;
};

// Reads an .ico/.cur file or a lone PNG; false for a malformed one.
bool ParseIconFile(const void* data, size_t size, bool cursor, IconResource& out);

std::optional<IconResource> LoadIconResource(HINSTANCE module, LPCWSTR name);
std::optional<IconResource> LoadCursorResource(HINSTANCE module, LPCWSTR name);

// The image closest to the size asked for (by the larger difference of width and height),
// the deepest colour among equals; null when there is none.
const IconImage* BestIconImage(const IconResource& icon, int width, int height);

// The pixels of a DIB image, top-down, as 0xAARRGGBB (straight alpha): 32-bit images keep
// their alpha when any pixel has one, otherwise the AND mask makes pixels transparent.
// False for a PNG image (the GDI layer decodes PNG) or a malformed DIB.
bool DecodeIconImage(const IconImage& image, std::vector<std::uint32_t>& pixels);

} // namespace platform::gui
