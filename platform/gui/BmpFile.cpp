// BMP files in and out, PNG snapshots, and LoadImage for bitmap files.
#include "platform/gui/Bitmap.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"
#include "platform/gui/DcObject.h"
#include "platform/gui/Icon.h"
#include "platform/gui/ResourceImage.h"
#include "platform/gui/WinUser.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace platform::gui::detail;

namespace {

// Turns BMP and PNG bytes into bitmap handles and writes bitmaps or DC canvases back out. BMP
// input from a path, a resource or plain memory ends in ReadBmpMemory, where DecodeBmp first has
// ParseHeaders check the sizes and only then allocates and fills a BitmapObject; RegisterObject
// turns the result into a handle. The decoder relies on those checks and does not repeat them for
// uncompressed pixels, so the order matters. On the way out, EncodeBmp builds a whole BMP in
// memory, while both PNG savers pass a pixel callback to WritePng.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;
// Run-length data may leave pixels uncoded (an end of line finishes a row, an end of bitmap the
// rest), but not more than this many per byte of it: a few bytes may not ask for millions of
// pixels to be allocated and converted.
constexpr std::uint64_t kMaxRlePixelsPerByte = 4096;

// Reads four bytes, lowest first, at any alignment; the caller must have checked that they exist.
// The bytes 28 00 00 00 give 40.
std::uint32_t U32(const std::uint8_t* p)
{
  // The top byte is widened to unsigned before the shift, because as a promoted int a value of
  // 0x80 or more would be shifted into the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const std::uint8_t* p)
{
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The parts of a BMP file once its headers have been checked against its size.
struct BmpLayout {
  int width = 0;
  int height = 0;
  // Taken from a negative height in the file; `height` itself is stored positive.
  bool topDown = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  // Stay zero unless the compression is BI_BITFIELDS.
  DWORD masks[3] = {0, 0, 0};
  std::vector<RGBQUAD> colors;
  std::uint64_t pixelOffset = 0;
  std::uint64_t pixelBytes = 0; // bytes available for the pixel data
};

// Reads the red, green and blue masks at byte `at` of the file. It fails when the twelve bytes do
// not fit or when a mask is zero, which would leave that channel without any bits.
bool ReadMasks(const std::uint8_t* data, std::size_t size, std::uint64_t at, BmpLayout& b)
{
  if (at + 12 > size)
    return false;
  for (int i = 0; i < 3; ++i)
    b.masks[i] = U32(data + at + 4 * i);
  return b.masks[0] && b.masks[1] && b.masks[2];
}

// Fills `b` from the file header, the info header and the colour table, and returns true only if
// the pixel data can then be read without further size checks. After a false return `b` may be
// partly filled and must not be used.
bool ParseHeaders(const std::uint8_t* data, std::size_t size, BmpLayout& b)
{
  // 14 bytes of file header plus 12 for the smallest info header: enough to read the header size
  // at byte 14.
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
    return false;
  std::uint64_t offBits = U32(data + 10);
  std::uint64_t headerSize = U32(data + 14);
  // This bounds the later header reads through `h`. A pixel offset equal to the file size passes
  // here and leaves pixelBytes at 0, which the size checks at the end refuse.
  if (headerSize < 12 || 14 + headerSize > size || offBits > size)
    return false;
  const std::uint8_t* h = data + 14;
  std::int64_t width, height;
  int planes, entrySize = 4;
  if (headerSize == 12) { // the old core header
    width = U16(h + 4);
    height = static_cast<std::int16_t>(U16(h + 6));
    planes = U16(h + 8);
    b.bpp = U16(h + 10);
    entrySize = 3;
  } else {
    // Sizes 13 to 39 are refused, since the fields used below reach up to byte 36 of the header.
    if (headerSize < 40)
      return false;
    width = static_cast<std::int32_t>(U32(h + 4));
    height = static_cast<std::int32_t>(U32(h + 8));
    planes = U16(h + 12);
    b.bpp = U16(h + 14);
    b.compression = U32(h + 16);
  }
  b.topDown = height < 0;
  // Negated in 64 bits, so even the lowest 32-bit height has a positive counterpart, which the
  // 65535 limit then refuses.
  height = height < 0 ? -height : height;
  // Each side is limited before the product is taken, so the multiplication stays far inside 64
  // bits. The product may be at most 268435456 pixels, for example 16384 by 16384.
  if (planes != 1 || width <= 0 || height <= 0 || width > 65535 || height > 65535 ||
      width * height > (1 << 28))
    return false;
  b.width = static_cast<int>(width);
  b.height = static_cast<int>(height);
  // Run-length files must be bottom-up, because DecodeRle counts its rows from the bottom and
  // writes them in that memory order.
  bool valid = (b.compression == BI_RGB &&
                (b.bpp == 1 || b.bpp == 4 || b.bpp == 8 || b.bpp == 16 || b.bpp == 24 || b.bpp == 32)) ||
               (b.compression == BI_RLE8 && b.bpp == 8 && !b.topDown) ||
               (b.compression == BI_RLE4 && b.bpp == 4 && !b.topDown) ||
               (b.compression == BI_BITFIELDS && (b.bpp == 16 || b.bpp == 32));
  if (!valid)
    return false;
  std::uint64_t tableAt = 14 + headerSize;
  if (b.compression == BI_BITFIELDS) {
    // Headers of 52 bytes or more hold the masks themselves, at header byte 40; shorter ones are
    // followed by them.
    if (!ReadMasks(data, size, headerSize >= 52 ? 14 + 40 : tableAt, b))
      return false;
    if (headerSize < 52)
      tableAt += 12;
  }
  if (b.bpp <= 8) {
    std::uint64_t used = headerSize >= 40 ? U32(h + 32) : 0;
    // A count of zero means the full table: a 4-bit file then has 16 entries. A larger count than
    // the depth can index is refused, a smaller one is accepted.
    std::uint64_t count = used ? used : (1u << b.bpp);
    if (count > (1u << b.bpp) || tableAt + count * entrySize > size)
      return false;
    for (std::uint64_t i = 0; i < count; ++i) {
      const std::uint8_t* e = data + tableAt + i * entrySize;
      // Entries are stored blue, green, red. The fourth byte, absent from the 3-byte entries of
      // the core header, is set to zero.
      b.colors.push_back(RGBQUAD{e[0], e[1], e[2], 0});
    }
  }
  b.pixelOffset = offBits;
  b.pixelBytes = size - offBits;
  if (b.compression == BI_RGB || b.compression == BI_BITFIELDS) {
    // Rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes, stored as 12, so two rows need
    // 24. DecodeBmp copies that many bytes without another check, so this test must stay ahead of
    // it.
    std::uint64_t need = static_cast<std::uint64_t>(DibStride(b.width, b.bpp)) * b.height;
    if (need > b.pixelBytes)
      return false;
  } else if (static_cast<std::uint64_t>(b.width) * b.height > kMaxRlePixelsPerByte * b.pixelBytes) {
    return false;
  }
  return true;
}

// Run-length decoding into a bottom-up 8- or 4-bit bitmap; false on any out-of-range
// run, delta or read.
bool DecodeRle(const std::uint8_t* src, std::uint64_t size, BitmapObject& out, bool four)
{
  std::uint64_t i = 0;
  int x = 0, y = 0; // y counts from the bottom row
  // Writes one pixel and moves right. Pixels beyond the right edge or above the top row are
  // dropped without failing and do not wrap into the next row.
  auto put = [&](int index) {
    if (x >= out.width || y >= out.height)
      return;
    // In a bottom-up bitmap the first row in memory is the bottom one, so `y` indexes memory
    // directly, without Row().
    std::uint8_t* row = out.bits + static_cast<std::size_t>(y) * out.stride;
    // Two pixels share a byte, the left one in the high half. At x = 5 the byte is row[2]; its
    // high half is kept and the low half replaced.
    if (four)
      row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ((x & 1) ? 0xF0 : 0x0F)) |
                                             ((index & 0x0F) << ((x & 1) ? 0 : 4)));
    else
      row[x] = static_cast<std::uint8_t>(index);
    ++x;
  };
  while (i + 1 < size) {
    int count = src[i], value = src[i + 1];
    i += 2;
    if (count > 0) {
      // A 4-bit run alternates the two halves of the value, high half first: count 5 with value
      // 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < count; ++k)
        put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) { // end of line
      x = 0;
      ++y;
    } else if (value == 1) { // end of bitmap
      return true;
    } else if (value == 2) { // delta
      if (i + 2 > size)
        return false;
      x += src[i];
      y += src[i + 1];
      i += 2;
    } else { // absolute run of `value` pixels, padded to a word
      // Five 4-bit pixels take 3 bytes and one of padding, so `i` advances by 4. Only the pixel
      // bytes are checked against the size; a missing padding byte just ends the loop.
      std::uint64_t bytes = four ? (value + 1) / 2 : value;
      if (i + bytes > size)
        return false;
      for (int k = 0; k < value; ++k)
        put(four ? ((k & 1) ? src[i + k / 2] & 0x0F : src[i + k / 2] >> 4) : src[i + k]);
      i += bytes + (bytes & 1);
    }
    // `y` equal to the height is allowed, because an end-of-line code after the top row leaves it
    // there before the end-of-bitmap code arrives.
    if (y > out.height)
      return false;
  }
  return true;
}

// Builds the bitmap in the file's own format first, then either returns it or converts it pixel by
// pixel to a 32-bit top-down one. The result is not registered yet; null means bad data or a
// failed allocation.
std::unique_ptr<BitmapObject> DecodeBmp(const std::uint8_t* data, std::size_t size, bool keepFormat)
{
  BmpLayout b;
  if (!ParseHeaders(data, size, b))
    return nullptr;
  auto file = std::make_unique<BitmapObject>();
  // Run-length pixels are stored decoded, so their bitmap is marked as plain BI_RGB.
  file->compression = b.compression == BI_BITFIELDS ? BI_BITFIELDS : BI_RGB;
  std::memcpy(file->masks, b.masks, sizeof(b.masks));
  file->colors = b.colors;
  file->dib = true;
  if (!file->Allocate(b.width, b.height, b.bpp, b.topDown))
    return nullptr;
  const std::uint8_t* pixels = data + b.pixelOffset;
  if (b.compression == BI_RLE8 || b.compression == BI_RLE4) {
    if (!DecodeRle(pixels, b.pixelBytes, *file, b.compression == BI_RLE4))
      return nullptr;
  } else {
    // A straight copy works because the bitmap has the file's depth, row padding and row order.
    std::memcpy(file->bits, pixels, file->ImageBytes());
  }
  if (keepFormat)
    return file;
  auto ddb = MakeBitmap(b.width, b.height, 32, true, false);
  if (!ddb)
    return nullptr;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      ddb->Set(x, y, file->Get(x, y));
  return ddb;
}

void Put16(std::vector<std::uint8_t>& out, unsigned v)
{
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Returns the complete file image, or an empty vector if the copy cannot be allocated.
std::vector<std::uint8_t> EncodeBmp(const BitmapObject& source, int bpp)
{
  // The file's own format: a copy of the bitmap in that depth, bottom-up.
  BitmapObject file;
  // Palette and masks describe one particular depth, so they are carried over only when the depth
  // is unchanged.
  if (bpp == source.bpp) {
    file.colors = source.colors;
    file.compression = source.compression;
    std::memcpy(file.masks, source.masks, sizeof(file.masks));
  }
  if (!file.Allocate(source.width, source.height, bpp, false))
    return {};
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x)
      file.Set(x, y, source.Get(x, y));
  bool fields = file.compression == BI_BITFIELDS;
  std::uint32_t tableBytes = static_cast<std::uint32_t>(file.colors.size() * 4) + (fields ? 12 : 0);
  // File header, info header, then masks and palette. A 256-colour bitmap starts its pixels at 14
  // + 40 + 1024 = 1078, a 16-bit one with masks and no palette at 66.
  std::uint32_t offset = 14 + 40 + tableBytes;
  std::vector<std::uint8_t> out;
  out.reserve(offset + file.ImageBytes());
  // Put16 writes the low byte first, so this comes out as 'B', 'M', the pair ParseHeaders looks
  // for.
  Put16(out, 0x4D42);
  Put32(out, static_cast<std::uint32_t>(offset + file.ImageBytes()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(file.width));
  // A positive height marks the rows as bottom-up, matching the copy allocated above.
  Put32(out, static_cast<std::uint32_t>(file.height));
  Put16(out, 1);
  Put16(out, static_cast<unsigned>(bpp));
  Put32(out, fields ? BI_BITFIELDS : BI_RGB);
  Put32(out, static_cast<std::uint32_t>(file.ImageBytes()));
  Put32(out, 3780);
  Put32(out, 3780);
  Put32(out, static_cast<std::uint32_t>(file.colors.size()));
  Put32(out, 0);
  if (fields)
    for (DWORD m : file.masks)
      Put32(out, m);
  for (const RGBQUAD& q : file.colors) {
    out.push_back(q.rgbBlue);
    out.push_back(q.rgbGreen);
    out.push_back(q.rgbRed);
    out.push_back(0);
  }
  out.insert(out.end(), file.bits, file.bits + file.ImageBytes());
  return out;
}

// Calls `pixel` for each x and y, top row first, and expects 0x00RRGGBB values. The callback is
// used only during this call, so it may capture local references.
bool WritePng(int width, int height, const std::function<std::uint32_t(int, int)>& pixel, const char* path)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards, so
  // that it does not work from stale contents.
  cairo_surface_flush(surface);
  std::uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = 0xFF000000u | pixel(x, y);
  cairo_surface_mark_dirty(surface);
  platform::AtomicFile out;
  // Cairo takes a plain function pointer, so the lambda captures nothing and receives the file
  // through the closure argument.
  auto write = [](void* file, const unsigned char* data, unsigned int length) {
    return static_cast<platform::AtomicFile*>(file)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                         : CAIRO_STATUS_WRITE_ERROR;
  };
  // The steps short-circuit: Commit runs only after the whole PNG has been written successfully.
  const bool ok = out.Open(std::string(path)) &&
                  cairo_surface_write_to_png_stream(surface, write, &out) == CAIRO_STATUS_SUCCESS &&
                  out.Commit();
  cairo_surface_destroy(surface);
  return ok;
}

} // namespace

namespace platform::gui {

HBITMAP ReadBmpMemory(const void* data, std::size_t size, bool keepFormat)
{
  if (!data)
    return nullptr;
  auto bitmap = DecodeBmp(static_cast<const std::uint8_t*>(data), size, keepFormat);
  if (!bitmap) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return static_cast<HBITMAP>(RegisterObject(std::move(bitmap)));
}

HBITMAP ReadBmpFile(const wchar_t* path, bool keepFormat)
{
  if (!path)
    return nullptr;
  std::ifstream in(platform::MapPath(path), std::ios::binary | std::ios::ate);
  if (!in) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // Opening at the end makes the position the file size. A failed tellg gives -1, which becomes a
  // huge unsigned number and is stopped by the limit below.
  std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
  if (size > kMaxFileBytes)
    return nullptr;
  std::vector<std::uint8_t> bytes(size);
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return nullptr;
  return ReadBmpMemory(bytes.data(), bytes.size(), keepFormat);
}

HBITMAP ReadPngMemory(const void* data, std::size_t size)
{
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!data || size < 8 || std::memcmp(data, signature, 8) != 0)
    return nullptr;
  struct Reader {
    const std::uint8_t* at;
    std::size_t left;
  } reader{static_cast<const std::uint8_t*>(data), size};
  auto read = [](void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    // A request beyond the remaining bytes fails as a whole, so a truncated PNG ends in an error
    // status.
    if (length > r->left)
      return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->at, length);
    r->at += length;
    r->left -= length;
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(read, &reader);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  // Any format Cairo hands back is redrawn as premultiplied ARGB.
  int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  auto bitmap = MakeBitmap(w, h, 32, true, true);
  if (!bitmap) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  // The surface draws straight into the bitmap's memory, without a copy, so it must be finished
  // and destroyed while `bitmap` still owns those bits.
  cairo_surface_t* target =
      cairo_image_surface_create_for_data(bitmap->bits, CAIRO_FORMAT_ARGB32, w, h, bitmap->stride);
  cairo_t* cr = cairo_create(target);
  cairo_set_source_surface(cr, image, 0, 0);
  // SOURCE replaces the target's pixels, alpha included, instead of blending over them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  cairo_surface_destroy(image);
  return static_cast<HBITMAP>(RegisterObject(std::move(bitmap)));
}

bool SaveBitmapToFile(HBITMAP bitmap, const wchar_t* path, int bitsPerPixel)
{
  BitmapObject* b = BitmapOf(bitmap);
  if (!b || !path)
    return false;
  int bpp = bitsPerPixel == 0 ? b->bpp : bitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return false;
  if (bpp <= 8 && bpp != b->bpp)
    return false; // palettised output only in the bitmap's own palette
  std::vector<std::uint8_t> bytes = EncodeBmp(*b, bpp);
  if (bytes.empty())
    return false;
  return platform::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SaveBitmapToPng(HBITMAP bitmap, const char* path)
{
  BitmapObject* b = BitmapOf(bitmap);
  if (!b || !path)
    return false;
  return WritePng(
      b->width, b->height, [b](int x, int y) { return b->Get(x, y); }, path);
}

bool SaveDCToPng(HDC dc, const char* path)
{
  DcObject* d = DcOf(dc);
  if (!d || !path)
    return false;
  // `canvas` has to stay alive until WritePng returns, because the callback reads through a
  // reference to it.
  auto canvas = d->OpenCanvas();
  if (!canvas->Valid())
    return false;
  Canvas& c = *canvas;
  return WritePng(
      c.width, c.height, [&c](int x, int y) { return c.Get(x, y); }, path);
}

} // namespace platform::gui

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name)
{
  std::optional<platform::gui::BitmapResource> resource = platform::gui::LoadBitmapResource(instance, name);
  if (!resource)
    return nullptr;
  return platform::gui::ReadBmpMemory(resource->file, resource->fileSize, false);
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool keepFormat = (flags & LR_CREATEDIBSECTION) != 0;
  // An integer resource id is not a path, so it cannot be combined with loading from a file.
  if (type == IMAGE_BITMAP && (flags & LR_LOADFROMFILE))
    return IS_INTRESOURCE(name) ? nullptr : platform::gui::ReadBmpFile(name, keepFormat);
  if (type == IMAGE_BITMAP) {
    std::optional<platform::gui::BitmapResource> resource = platform::gui::LoadBitmapResource(instance, name);
    return resource ? platform::gui::ReadBmpMemory(resource->file, resource->fileSize, keepFormat) : nullptr;
  }
  return platform::gui::LoadIconImage(instance, name, type, cx, cy, flags);
}
