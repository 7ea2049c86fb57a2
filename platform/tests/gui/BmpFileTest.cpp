/*
 * Tests reading and writing BMP and PNG images, through temporary files and through byte arrays
 * built in memory. A round trip paints a known pattern, saves it, reads it back and compares
 * colours fetched with GetPixel, so row order and padding in storage do not affect the comparison.
 * One small valid 8-bit file serves as the base that other tests alter at fixed offsets into
 * run-length, broken and random variants. Files go into one folder per process, which a static
 * object removes when the program ends.
 */
#include "GdiTestSupport.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/FuzzSeeds.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

// The process id keeps test programs running side by side apart, and stays the same for the whole
// run, so the cleanup finds the folder that the tests used.
std::filesystem::path TempDir()
{
  return std::filesystem::temp_directory_path() / ("velmora-bmp-" + std::to_string(::getpid()));
}

// The files the tests write go when the test program ends.
struct TempDirCleanup {
  ~TempDirCleanup()
  {
    // The error_code form is used because an exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(TempDir(), ignored);
  }
} cleanup;

std::filesystem::path TempFile(const std::string& name)
{
  std::filesystem::create_directories(TempDir());
  return TempDir() / name;
}

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p)
{
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The masks follow the header directly, where BI_BITFIELDS has them read from; here they give 5
// bits of red, 6 of green and 5 of blue. A negative height makes the rows run top-down. The caller
// must delete the bitmap, and the address put in `bits` is valid only as long as the bitmap lives.
HBITMAP MakeDib(int w, int h, int bpp, bool topDown, void** bits)
{
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = w;
  info.header.biHeight = topDown ? -h : h;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bpp);
  info.header.biCompression = bpp == 16 ? BI_BITFIELDS : BI_RGB;
  info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

// Each channel depends on the position in its own way, so swapped rows, columns or channels show
// up. Pixel (2, 1) gives 74, 53 and 22.
COLORREF Pattern(int x, int y)
{
  return RGB(x * 37 % 256, y * 53 % 256, (x * y * 11) % 256);
}

// Every pixel of a bitmap, read through a memory DC.
std::vector<COLORREF> Pixels(HBITMAP bitmap)
{
  BITMAP bm{};
  GetObject(bitmap, sizeof(bm), &bm);
  HDC dc = CreateCompatibleDC(nullptr);
  // The old object is put back before the DC goes, because a bitmap still selected into a DC
  // cannot be deleted by the caller.
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::vector<COLORREF> out;
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      out.push_back(GetPixel(dc, x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return out;
}

// A 16-bit bitmap cannot hold each Pattern colour exactly, so tests compare what two bitmaps
// return and not a bitmap with Pattern itself.
void Paint(HBITMAP bitmap, int w, int h)
{
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      SetPixelV(dc, x, y, Pattern(x, y));
  SelectObject(dc, old);
  DeleteDC(dc);
}

// A small valid 8-bit file: 3 x 2 pixels, four palette entries, bottom-up.
std::vector<std::uint8_t> Bmp8()
{
  // The parts are the file header (14), the info header (40), four palette entries (16) and two
  // rows of three pixels padded to four bytes (8): 78 bytes, with the palette at 54 and the pixels
  // at 70.
  std::vector<std::uint8_t> f(14 + 40 + 16 + 8, 0);
  f[0] = 'B';
  f[1] = 'M';
  // Writes a number with its lowest byte first, as the format stores it: 78 becomes 4E 00 00 00.
  auto put32 = [&f](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 14 + 40 + 16);
  put32(14, 40);
  put32(18, 3);
  put32(22, 2);
  f[26] = 1;
  f[28] = 8;
  put32(46, 4); // colours used
  // Entries are stored as blue, green, red and a spare byte, so these are red, green, blue and
  // white.
  const std::uint8_t palette[16] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  std::memcpy(&f[54], palette, 16);
  // The bottom row is red, green, blue and the top row white, white, green; the fourth byte of
  // each is padding.
  const std::uint8_t rows[8] = {0, 1, 2, 0, 3, 3, 1, 0}; // bottom row first
  std::memcpy(&f[70], rows, 8);
  return f;
}

} // namespace

TEST(BmpFile, WrittenThenReadGivesTheSamePixels)
{
  struct Case {
    int bpp;
    bool topDown;
  };
  const Case cases[] = {{24, false}, {24, true}, {32, false}, {32, true}, {16, true}};
  for (const Case& k : cases) {
    void* bits = nullptr;
    // At 24 bits a row of 7 pixels takes 21 bytes and is padded to 24.
    HBITMAP dib = MakeDib(7, 5, k.bpp, k.topDown, &bits); // odd width: rows are padded
    ASSERT_NE(nullptr, dib);
    Paint(dib, 7, 5);
    auto path = TempFile("round" + std::to_string(k.bpp) + (k.topDown ? "t" : "b") + ".bmp");
    // A depth of 0 is passed for the 16-bit bitmap, and the file must still read back with 16
    // bits.
    ASSERT_TRUE(platform::gui::SaveBitmapToFile(dib, path.wstring().c_str(), k.bpp == 16 ? 0 : k.bpp));
    std::vector<std::uint8_t> bytes = ReadAll(path);
    testsupport::LeaveFuzzSeed("bmp", path.filename().string(), std::string(bytes.begin(), bytes.end()));
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ('B', bytes[0]);
    EXPECT_EQ('M', bytes[1]);
    // The size field starts at byte 2. Three of its bytes are enough for files this small.
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(bytes[2] | (bytes[3] << 8) | (bytes[4] << 16)));
    HBITMAP back = platform::gui::ReadBmpFile(path.wstring().c_str(), true);
    ASSERT_NE(nullptr, back) << k.bpp;
    DIBSECTION ds{};
    // GetObject fills a whole DIBSECTION only for a DIB section, so the returned size tells which
    // kind of bitmap was made.
    ASSERT_EQ(static_cast<int>(sizeof(DIBSECTION)), GetObject(back, sizeof(ds), &ds));
    EXPECT_EQ(k.bpp, ds.dsBm.bmBitsPixel);
    EXPECT_EQ(Pixels(dib), Pixels(back)) << k.bpp << (k.topDown ? " top-down" : " bottom-up");
    DeleteObject(dib);
    DeleteObject(back);
  }
}

TEST(BmpFile, PalettisedAndRunLengthFilesAreRead)
{
  std::vector<std::uint8_t> f = Bmp8();
  HBITMAP b = platform::gui::ReadBmpMemory(f.data(), f.size(), true);
  ASSERT_NE(nullptr, b);
  std::vector<COLORREF> expected = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 255, 0),  // top row
                                    RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(0, 0, 255)}; // bottom row
  EXPECT_EQ(expected, Pixels(b));
  DeleteObject(b);

  // The same picture as RLE8: an absolute run (padded to a word), end of line, two encoded
  // runs, end of bitmap.
  std::vector<std::uint8_t> rle = f;
  // Keeps the headers and the palette, which end at byte 70, and drops the uncoded rows.
  rle.resize(70);
  // Traced: 0,3 announces three literal pixels 0 1 2 and a padding byte; 0,0 ends the row; 2,3 is
  // two pixels of colour 3; 1,1 is one pixel of colour 1; 0,1 ends the bitmap.
  const std::uint8_t runs[] = {0, 3, 0, 1, 2, 0, 0, 0, 2, 3, 1, 1, 0, 1};
  rle.insert(rle.end(), std::begin(runs), std::end(runs));
  rle[30] = BI_RLE8;
  // 70 + 14 = 84 fits in the lowest byte, and the bytes above it are already 0.
  rle[2] = static_cast<std::uint8_t>(rle.size());
  testsupport::LeaveFuzzSeed("bmp", "palette8.bmp", std::string(f.begin(), f.end()));
  testsupport::LeaveFuzzSeed("bmp", "rle8.bmp", std::string(rle.begin(), rle.end()));
  HBITMAP r = platform::gui::ReadBmpMemory(rle.data(), rle.size(), false);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(expected, Pixels(r));
  BITMAP bm{};
  GetObject(r, sizeof(bm), &bm);
  EXPECT_EQ(32, bm.bmBitsPixel); // without LR_CREATEDIBSECTION: a device bitmap
  DeleteObject(r);
}

// The unchanged file is shown to be readable first, so that each refusal below can be put down to
// the change made and not to the base file.
TEST(BmpFile, HostileAndTruncatedFilesAreRefused)
{
  const std::vector<std::uint8_t> good = Bmp8();
  ASSERT_NE(nullptr, platform::gui::ReadBmpMemory(good.data(), good.size(), true));
  // Every truncation is refused.
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_EQ(nullptr, platform::gui::ReadBmpMemory(good.data(), n, true)) << n;
  struct Mutation {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int bytes;
  };
  // Some values work through their signed reading or their reach: a width of 0xFFFFFFF0 is -16,
  // and 256 palette entries would need 1024 bytes from offset 54, far beyond the 78-byte file.
  const Mutation mutations[] = {
      {"not BM", 0, 'X', 1},
      {"pixel offset past the end", 10, 0xFFFFFF00u, 4},
      {"header size past the end", 14, 0x7FFFFFFFu, 4},
      {"zero width", 18, 0, 4},
      {"negative width", 18, 0xFFFFFFF0u, 4},
      {"zero height", 22, 0, 4},
      {"huge height", 22, 0x7FFFFFFFu, 4},
      {"height overflowing with width", 18, 0x10000u, 4},
      {"two planes", 26, 2, 2},
      {"seven bits", 28, 7, 2},
      {"unknown compression", 30, 9, 4},
      {"RLE8 on a 4-bit file", 30, BI_RLE4, 4},
      {"too many colours", 46, 1000, 4},
      {"colour table past the pixels", 46, 256, 4},
  };
  for (const Mutation& m : mutations) {
    // Each mutation starts from a fresh copy, so the changes do not add up.
    std::vector<std::uint8_t> f = good;
    for (int i = 0; i < m.bytes; ++i)
      f[m.at + i] = static_cast<std::uint8_t>(m.value >> (8 * i));
    EXPECT_EQ(nullptr, platform::gui::ReadBmpMemory(f.data(), f.size(), true)) << m.what;
  }
  // RLE data that jumps outside the bitmap or stops mid-run.
  std::vector<std::uint8_t> rle = good;
  rle.resize(70);
  // The code 0,2 moves the position by the next two bytes, here 200 columns and 200 rows, in a
  // picture of 3 x 2.
  const std::uint8_t runs[] = {0, 2, 200, 200, 0, 1};
  rle.insert(rle.end(), std::begin(runs), std::end(runs));
  rle[30] = BI_RLE8;
  EXPECT_EQ(nullptr, platform::gui::ReadBmpMemory(rle.data(), rle.size(), true));
  rle.resize(70);
  // The code 0,9 announces nine literal pixels, but only two bytes follow.
  const std::uint8_t cut[] = {0, 9, 1, 2};
  rle.insert(rle.end(), std::begin(cut), std::end(cut));
  EXPECT_EQ(nullptr, platform::gui::ReadBmpMemory(rle.data(), rle.size(), true));
  // A top-down RLE file does not exist.
  rle[22] = 0xFE, rle[23] = rle[24] = rle[25] = 0xFF;
  EXPECT_EQ(nullptr, platform::gui::ReadBmpMemory(rle.data(), rle.size(), true));
}

// Run-length files leave pixels uncoded, but a few bytes may not ask for millions of them: a
// 92-byte file of 515 x 33282 pixels once took the reader half a minute in a checked build.
TEST(BmpFile, RunLengthFilesAreBoundByTheirData)
{
  const std::uint8_t found[] = {
      0x42, 0x4d, 0x54, 0x00, 0x00, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00,
      0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0x02, 0x82, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x00, 0x7c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x08, 0xff, 0x00, 0x00, 0x00, 0xc4,
      0x0e, 0x00, 0x00, 0xc4, 0x0e, 0x00, 0x00, 0x00, 0x00, 0x42, 0x4d, 0x54, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00};
  EXPECT_EQ(nullptr, platform::gui::ReadBmpMemory(found, sizeof found, false));

  // A blank 640 x 480 picture coded as an end of line per row is read; declared 4096 x 4096 with
  // the same data it is refused.
  std::vector<std::uint8_t> blank = Bmp8();
  // With two bytes for each of 480 rows, the end mark and the 70 bytes before them, the file is
  // 1032 bytes long. That is accepted for 307,200 pixels but not for the 16,777,216 of the second
  // size.
  blank.resize(70);
  for (int row = 0; row < 480; ++row)
    blank.insert(blank.end(), {0, 0});
  blank.insert(blank.end(), {0, 1});
  blank[30] = BI_RLE8;
  // Overwrites the width at offset 18 and the height at 22 and leaves the coded rows alone.
  const auto size = [&](std::uint32_t width, std::uint32_t height) {
    for (int i = 0; i < 4; ++i) {
      blank[18 + i] = static_cast<std::uint8_t>(width >> (8 * i));
      blank[22 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    }
  };
  size(640, 480);
  HBITMAP read = platform::gui::ReadBmpMemory(blank.data(), blank.size(), false);
  ASSERT_NE(nullptr, read);
  BITMAP bm{};
  GetObject(read, sizeof(bm), &bm);
  EXPECT_EQ(640, bm.bmWidth);
  EXPECT_EQ(480, bm.bmHeight);
  DeleteObject(read);
  size(4096, 4096);
  EXPECT_EQ(nullptr, platform::gui::ReadBmpMemory(blank.data(), blank.size(), false));
}

TEST(BmpFile, RandomlyCorruptedFilesAreReadSafely)
{
  // Header bytes and run-length data overwritten at random: each file is either refused or
  // read into a bitmap of its declared size, never read or written out of bounds.
  std::vector<std::uint8_t> base = Bmp8();
  base.resize(70);
  const std::uint8_t runs[] = {0, 3, 0, 1, 2, 0, 0, 0, 2, 3, 1, 1, 0, 1};
  base.insert(base.end(), std::begin(runs), std::end(runs));
  base[30] = BI_RLE8;
  // A fixed seed gives the same files on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> f = round % 2 ? base : Bmp8();
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e)
      f[random() % f.size()] = static_cast<std::uint8_t>(random());
    // Odd and even rounds pick the file and every third round asks for a DIB section, so within
    // six rounds both files meet both kinds of result.
    HBITMAP b = platform::gui::ReadBmpMemory(f.data(), f.size(), round % 3 == 0);
    if (b) {
      BITMAP bm{};
      EXPECT_EQ(static_cast<int>(sizeof(bm)), GetObject(b, sizeof(bm), &bm));
      EXPECT_GT(bm.bmWidth, 0);
      DeleteObject(b);
    }
  }
}

TEST(BmpFile, LoadImageReadsFilesAsDibSectionsOrDeviceBitmaps)
{
  void* bits = nullptr;
  HBITMAP dib = MakeDib(4, 3, 24, false, &bits);
  Paint(dib, 4, 3);
  auto path = TempFile("load.bmp");
  ASSERT_TRUE(platform::gui::SaveBitmapToFile(dib, path.wstring().c_str(), 24));
  auto* asDib = static_cast<HBITMAP>(
      LoadImage(nullptr, path.wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ASSERT_NE(nullptr, asDib);
  DIBSECTION ds{};
  ASSERT_EQ(static_cast<int>(sizeof(DIBSECTION)), GetObject(asDib, sizeof(ds), &ds));
  EXPECT_EQ(24, ds.dsBmih.biBitCount);
  EXPECT_NE(nullptr, ds.dsBm.bmBits);
  // Without LR_CREATEDIBSECTION the same file gives a bitmap with no address for its bits, though
  // its pixels read the same.
  auto* asDdb =
      static_cast<HBITMAP>(LoadImage(nullptr, path.wstring().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  BITMAP bm{};
  ASSERT_EQ(static_cast<int>(sizeof(BITMAP)), GetObject(asDdb, sizeof(DIBSECTION), &bm));
  EXPECT_EQ(nullptr, bm.bmBits);
  EXPECT_EQ(Pixels(dib), Pixels(asDdb));
  EXPECT_EQ(nullptr, LoadImage(nullptr, L"/nonexistent/x.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  DeleteObject(dib);
  DeleteObject(asDib);
  DeleteObject(asDdb);
}

TEST(BmpFile, PngSnapshotOfADc)
{
  gditest::Canvas32 c(5, 5, RGB(1, 2, 3));
  auto path = TempFile("shot.png");
  ASSERT_TRUE(platform::gui::SaveDCToPng(c.dc, path.string().c_str()));
  std::vector<std::uint8_t> bytes = ReadAll(path);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(0, std::memcmp(bytes.data(), "\x89PNG", 4));
}

TEST(PngImage, DecodesToPremultipliedTopDownPixels)
{
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
  auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
  px[0] = 0xFF00FF00; // opaque green
  // Alpha 128 with red 64 stands for a straight red of about 127. PNG stores the straight value,
  // so writing divides and reading multiplies again; the rounding is why the check below allows a
  // difference of 1.
  px[1] = 0x80400000; // half-transparent red, premultiplied
  // cairo has to be told that the pixels were written behind its back before it uses the surface.
  cairo_surface_mark_dirty(s);
  std::vector<std::uint8_t> png;
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        // The callback can be called with the data in pieces, so each one is appended. The lambda
        // captures nothing, as it must to become a C function pointer, and reaches the vector
        // through `closure`.
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(s);
  HBITMAP bitmap = platform::gui::ReadPngMemory(png.data(), png.size());
  ASSERT_NE(nullptr, bitmap);
  DIBSECTION ds{};
  ASSERT_EQ(static_cast<int>(sizeof(ds)), GetObject(bitmap, sizeof(ds), &ds));
  const auto* bits = static_cast<const std::uint32_t*>(ds.dsBm.bmBits);
  EXPECT_EQ(0xFF00FF00u, bits[0]);
  EXPECT_EQ(0x80u, bits[1] >> 24);
  EXPECT_NEAR(0x40, (bits[1] >> 16) & 0xFF, 1);
  DeleteObject(bitmap);
  png.resize(png.size() / 2);
  EXPECT_EQ(nullptr, platform::gui::ReadPngMemory(png.data(), png.size()));
  EXPECT_EQ(nullptr, platform::gui::ReadPngMemory("BM", 2));
}

// A save cut short (files may not grow past 4 KiB meanwhile) leaves the file an earlier save
// wrote, for BMP and PNG alike, and no partial temporary beside it.
TEST(BmpFile, ASaveCutShortLeavesTheEarlierFileWhole)
{
  void* bits = nullptr;
  HBITMAP small = MakeDib(4, 3, 24, false, &bits);
  // Its pixels alone take 200 x 3 x 100 = 60,000 bytes, well over the limit, while the small
  // bitmap's 36 bytes fit easily.
  HBITMAP large = MakeDib(200, 100, 24, false, &bits);
  Paint(small, 4, 3);
  Paint(large, 200, 100);
  const std::filesystem::path folder = TempFile("cut");
  std::filesystem::create_directories(folder);
  const auto bmp = folder / "capture.bmp", png = folder / "capture.png";
  ASSERT_TRUE(platform::gui::SaveBitmapToFile(small, bmp.wstring().c_str(), 24));
  ASSERT_TRUE(platform::gui::SaveBitmapToPng(small, png.c_str()));
  const auto earlierBmp = ReadAll(bmp), earlierPng = ReadAll(png);
  {
    // The limit holds only inside this block, so the reads and the cleanup that follow run without
    // it.
    testsupport::FileSizeLimit limit(4096);
    EXPECT_FALSE(platform::gui::SaveBitmapToFile(large, bmp.wstring().c_str(), 24));
    EXPECT_FALSE(platform::gui::SaveBitmapToPng(large, png.c_str()));
  }
  EXPECT_EQ(ReadAll(bmp), earlierBmp);
  EXPECT_EQ(ReadAll(png), earlierPng);
  // Two entries, the BMP and the PNG, mean that neither failed save left another file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()),
            2);
  DeleteObject(small);
  DeleteObject(large);
}
