/*
 * Checks the bitmap helpers on small pictures whose every pixel is known. Pictures are drawn
 * through a memory DC, taken out of it, handed to the helper, and then judged by raw bytes, region
 * membership or pixels read back. Regions are compared with one built independently, pixel by
 * pixel. The dump tests write into a temporary folder made for each test and look at the files
 * that appear.
 */
#include "zentha/BitmapHelpers.h"

#include "platform/base/Path.h"
#include "platform/gui/Gdi.h"
#include "zentha/tests/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using zentha_test::MemoryCanvas;
namespace mfc = qelv_util::mfc;

namespace {

// The transparent colour for the region tests, and the colour expected where a rotation uncovers
// the bitmap.
constexpr COLORREF kKey = RGB(128, 128, 0);

// A DIB section of any depth with its pixel pointer; bottom-up unless `topDown`.
struct Dib {
  // Leaves the new bitmap selected in its own DC, ready for drawing; call Release() before passing
  // it to a helper.
  Dib(int width, int height, WORD bits, bool topDown = false)
  {
    // BITMAPINFO declares a single colour entry, so this layout adds room for the 256 that an
    // 8-bit bitmap needs.
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colours[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = width;
    info.h.biHeight = topDown ? -height : height;
    info.h.biPlanes = 1;
    info.h.biBitCount = bits;
    info.h.biCompression = BI_RGB;
    // Depths up to 8 bits store indexes and need a colour table; here index i is the grey of level
    // i.
    if (bits <= 8) {
      for (int i = 0; i < (1 << bits); ++i)
        info.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
      // The ramp would make entry 1 almost black. White lets a white pixel be stored as a set bit.
      if (bits == 1)
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
    }
    bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bitsPtr, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  ~Dib()
  {
    // GDI does not delete a bitmap that is still selected, so the old object goes back first.
    // After Release() this step changes nothing.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Lets the bitmap go from its DC (bitmaps are read while selected nowhere).
  void Release() { SelectObject(dc, old); }
  HBITMAP bitmap = nullptr;
  void* bitsPtr = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
};

// The pixels of a canvas that are not of the key colour, as a region built pixel by pixel.
HRGN ExpectedRegion(HDC dc, int width, int height, COLORREF key)
{
  // CombineRgn needs an existing destination region, so the union starts from an empty one.
  HRGN expected = CreateRectRgn(0, 0, 0, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (GetPixel(dc, x, y) == key)
        continue;
      // Right and bottom are exclusive, so this covers the single pixel (x, y).
      HRGN one = CreateRectRgn(x, y, x + 1, y + 1);
      CombineRgn(expected, expected, one, RGN_OR);
      DeleteObject(one);
    }
  }
  // The caller deletes the region.
  return expected;
}

// Gives each test its own folder and removes it with its contents afterwards, so a file found
// there was written by that test.
class BitmapDump : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char folder[] = "/tmp/zentha-bitmap-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

} // namespace

TEST(BitmapHelpers, PixelsAreReadTopDownWithPaddedRows)
{
  MemoryCanvas canvas(3, 2, RGB(0, 0, 0));
  canvas.Set(0, 0, RGB(10, 20, 30));
  canvas.Set(2, 1, RGB(40, 50, 60));
  BITMAPINFOHEADER header{};
  std::unique_ptr<BYTE[]> pixels(mfc::GetDIBits(canvas.bitmap(), header));
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 3);
  EXPECT_EQ(header.biHeight, -2);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
  const BYTE* first = pixels.get();
  EXPECT_EQ(first[0], 30); // blue, green, red
  EXPECT_EQ(first[1], 20);
  EXPECT_EQ(first[2], 10);
  // A row is 3 pixels of 4 bytes, 12 in all; the third pixel starts 8 bytes into it.
  const BYTE* last = pixels.get() + 12 + 8; // second row, third pixel
  EXPECT_EQ(last[0], 60);
  EXPECT_EQ(last[2], 40);
  BITMAPINFOHEADER untouched{};
  EXPECT_EQ(mfc::GetDIBits(nullptr, untouched), nullptr);
}

TEST(BitmapHelpers, NarrowDepthsGetRowsLongEnoughForEveryPixel)
{
  // 33 one-bit pixels need 8 bytes a row and 5 of 24 bits need 16: the last pixel of the last
  // row lies inside the buffer.
  struct Case {
    int width;
    WORD bits;
    std::size_t stride;
  };
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 128, or 16
  // bytes; 33 one-bit pixels round up to 64 bits, or 8 bytes.
  const Case cases[] = {{33, 1, 8}, {7, 1, 4}, {5, 24, 16}, {3, 8, 4}, {5, 16, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.bits);
    Dib dib(c.width, 3, c.bits, true);
    ASSERT_NE(dib.bitmap, nullptr);
    SetPixelV(dib.dc, c.width - 1, 2, RGB(255, 255, 255));
    dib.Release();
    BITMAPINFOHEADER header{};
    std::unique_ptr<BYTE[]> pixels(mfc::GetDIBits(dib.bitmap, header));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(header.biBitCount, c.bits);
    const BYTE* row = pixels.get() + 2 * c.stride;
    // Bit offset of the last pixel in its row. For 33 x 1 it is 32, so byte 4 with mask 0x80, as
    // the leftmost pixel of a byte sits in its highest bit; for 5 x 24 it is 96, so byte 12.
    const std::size_t bit = static_cast<std::size_t>(c.width - 1) * c.bits;
    EXPECT_NE(row[bit / 8] & (c.bits < 8 ? 0x80 >> (bit % 8) : 0xFF), 0);
    EXPECT_EQ(pixels[0], 0); // first pixel still black
  }
}

TEST(BitmapHelpers, RegionHoldsExactlyTheNonKeyPixels)
{
  MemoryCanvas canvas(9, 5, kKey);
  // The rows cover separate runs, a full row, an empty row, single pixels with gaps, and a run
  // that ends at the right edge.
  const char* rows[] = {"..##..#..", "#########", ".........", "#.#.#.#.#", "..###...#"};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x)
      if (rows[y][x] == '#')
        canvas.Set(x, y, x % 2 ? RGB(255, 0, 0) : RGB(128, 128, 1)); // one unit off the key is opaque
  // Built through GetPixel, independently of the helper's own way of reading the bitmap.
  HRGN expected = ExpectedRegion(canvas.dc(), 9, 5, kKey);
  HRGN region = nullptr;
  ASSERT_TRUE(mfc::RegionFromBitmap(region, canvas.bitmap(), kKey));
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(EqualRgn(region, expected));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(PtInRegion(region, x, y) != FALSE, rows[y][x] == '#') << x << "," << y;
  // A region already there is replaced, not added to.
  HRGN reused = CreateRectRgn(0, 0, 50, 50);
  // Remembers the handle to show that the region object itself is kept while its old 50 x 50 area
  // disappears.
  HRGN same = reused;
  ASSERT_TRUE(mfc::RegionFromBitmap(reused, canvas.bitmap(), kKey));
  EXPECT_EQ(reused, same);
  EXPECT_TRUE(EqualRgn(reused, expected));
  DeleteObject(reused);
  DeleteObject(region);
  DeleteObject(expected);
}

TEST(BitmapHelpers, BitmapAllInTheKeyColourGivesAnEmptyRegion)
{
  MemoryCanvas canvas(6, 4, kKey);
  HRGN region = nullptr;
  // Success with an empty region: a bitmap without opaque pixels is not a failure. A null bitmap
  // is one, and it leaves the handle null.
  ASSERT_TRUE(mfc::RegionFromBitmap(region, canvas.bitmap(), kKey));
  RECT box{};
  EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
  DeleteObject(region);
  HRGN untouched = nullptr;
  EXPECT_FALSE(mfc::RegionFromBitmap(untouched, nullptr, kKey));
  EXPECT_EQ(untouched, nullptr);
}

TEST(BitmapHelpers, RegionOfEveryDepthStaysInsideTheBitmap)
{
  // 16-bit pixels compare in their 5-5-5 form, so a colour within the same 5-bit steps as the
  // key counts as the key; other depths are compared at full precision.
  struct Case {
    WORD bits;
    COLORREF nearKey;
    bool nearKeyIsTransparent;
  };
  // At 16 bits each channel keeps its top five bits: 130 and 134 both become 16, as 128 does, and
  // 3 becomes 0, as 0 does. The near colour therefore equals the key there and differs at 24 and
  // 32 bits.
  const Case cases[] = {
      {16, RGB(130, 134, 3), true}, {24, RGB(130, 134, 3), false}, {32, RGB(130, 134, 3), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Dib dib(5, 3, c.bits);
    ASSERT_NE(dib.bitmap, nullptr);
    const RECT all{0, 0, 5, 3};
    HBRUSH key = CreateSolidBrush(kKey);
    FillRect(dib.dc, &all, key);
    DeleteObject(key);
    // Opposite corners are marked in a bottom-up bitmap; rows read in the wrong order would put
    // them at (4,0) and (0,2).
    SetPixelV(dib.dc, 4, 2, RGB(0, 0, 255));
    SetPixelV(dib.dc, 0, 0, RGB(255, 255, 255));
    SetPixelV(dib.dc, 2, 1, c.nearKey);
    dib.Release();
    HRGN region = nullptr;
    ASSERT_TRUE(mfc::RegionFromBitmap(region, dib.bitmap, kKey));
    EXPECT_TRUE(PtInRegion(region, 4, 2));
    EXPECT_TRUE(PtInRegion(region, 0, 0));
    EXPECT_EQ(PtInRegion(region, 2, 1) == FALSE, c.nearKeyIsTransparent);
    // The two corners stretch the box over the whole bitmap, so a run that went past a row's end
    // would widen it beyond 5 x 3.
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.bottom, 3);
    DeleteObject(region);
  }
}

TEST(BitmapHelpers, RotationTurnsThePictureAboutItsCentre)
{
  struct Case {
    float degrees;
    POINT marked; // where the top-left pixel goes in a 4 x 4 picture
  };
  // Positive angles turn clockwise on screen: 90 takes the top-left pixel to the top right. 270
  // and -90 agree, and 360 counts as a rotation that succeeds, unlike 0.
  const Case cases[] = {{180, {3, 3}}, {90, {3, 0}}, {-90, {0, 3}}, {270, {0, 3}}, {360, {0, 0}}};
  MemoryCanvas screen(1, 1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    MemoryCanvas picture(4, 4, RGB(0, 0, 255));
    picture.Set(0, 0, RGB(255, 0, 0));
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, 4, 4, picture.dc(), 0, 0, SRCCOPY);
    // A bitmap can be selected into only one DC at a time, so it is released before the helper
    // runs and selected again to read the result.
    SelectObject(dc, old);
    ASSERT_TRUE(mfc::RotateBitmap(screen.dc(), bitmap, c.degrees));
    SelectObject(dc, bitmap);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool marked = x == c.marked.x && y == c.marked.y;
        EXPECT_EQ(GetPixel(dc, x, y), marked ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x << "," << y;
      }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
}

TEST(BitmapHelpers, RotationUncoversTheKeyColourAndRefusesNoOps)
{
  MemoryCanvas screen(1, 1, 0);
  HBITMAP bitmap = CreateBitmap(8, 8, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, 8, 8};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  DeleteObject(red);
  SelectObject(dc, old);

  EXPECT_FALSE(mfc::RotateBitmap(screen.dc(), bitmap, 0));
  EXPECT_FALSE(mfc::RotateBitmap(nullptr, bitmap, 45));
  EXPECT_FALSE(mfc::RotateBitmap(screen.dc(), nullptr, 45));
  SelectObject(dc, bitmap);
  // The refused calls above must have left the picture as it was.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  SelectObject(dc, old);

  // A quarter turn of a square keeps it covered; 45 degrees uncovers the corners.
  ASSERT_TRUE(mfc::RotateBitmap(screen.dc(), bitmap, 45));
  SelectObject(dc, bitmap);
  // Seen from the centre, this pixel lies at (-3.5, -3.5). Turned back by 45 degrees it falls 4.95
  // from the centre along one axis, beyond the half side of 4, so no source pixel covers it.
  EXPECT_EQ(GetPixel(dc, 0, 0), kKey);
  EXPECT_EQ(GetPixel(dc, 7, 7), kKey);
  EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(BitmapDump, WritesTheFormatTheExtensionNames)
{
  MemoryCanvas canvas(3, 2, RGB(0, 0, 255));
  canvas.Set(1, 1, RGB(12, 34, 56));
  // The upper-case extension checks that the format is chosen regardless of case.
  const std::string bmp = folder_ + "/picture.BMP";
  const std::string png = folder_ + "/picture.png";
  const std::string jpg = folder_ + "/picture.jpg";
  for (const std::string& path : {bmp, png, jpg})
    mfc::DumpBitmap(canvas.bitmap(), CString(platform::PathFromUtf8(path).c_str()));

  HBITMAP read = platform::gui::ReadBmpFile(platform::PathFromUtf8(bmp).c_str(), false);
  ASSERT_NE(read, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, read);
  // Three different channel values reveal swapped red and blue, and the position in the second row
  // reveals a picture written upside down.
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(12, 34, 56));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(read);

  std::ifstream in(png, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
  EXPECT_FALSE(std::filesystem::exists(jpg)); // no encoder for it: nothing written
  // The .bmp format is supported, so here the null bitmap alone is the reason that no file
  // appears.
  mfc::DumpBitmap(nullptr, CString(platform::PathFromUtf8(folder_ + "/none.bmp").c_str()));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.bmp"));
}
