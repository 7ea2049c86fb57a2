/*
 * Checks that bitmaps hold the same pixels whichever way they are reached: drawing through a
 * memory DC, the DIB section's own memory, or GetDIBits and SetDIBits in another layout. Further
 * tests cover which bitmaps a DC accepts, which descriptions are refused, and a printer DC that
 * writes a PDF. Each test makes and frees its own objects and shares no state with the others. A
 * bitmap is selected out of its DC before it is deleted or converted, since GDI ties a bitmap to
 * the DC holding it.
 */
#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

// BITMAPINFO has room for one colour entry, but BI_BITFIELDS reads three DWORD masks straight
// after the header. This layout supplies them and is cast to BITMAPINFO* at the calls.
struct InfoWithMasks {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

// The sign of h passes through to biHeight: negative gives top-down rows, positive bottom-up.
InfoWithMasks Info565(int w, int h)
{
  InfoWithMasks info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = w;
  info.header.biHeight = h;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
  return info;
}

} // namespace

TEST(GdiBitmap, Dib565PixelsAreAddressedDirectly)
{
  // 5 pixels are 80 bits; (80 + 31) / 32 = 3 DWORDs, so 12 bytes for 10 bytes of pixels.
  const int w = 5, h = 4, stride = ((w * 16 + 31) / 32) * 4; // 12 bytes: rows are padded
  InfoWithMasks info = Info565(w, -h);                       // top-down
  void* bits = nullptr;
  HBITMAP dib =
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, dib);
  ASSERT_NE(nullptr, bits);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  auto word = [&](int x, int y) {
    std::uint16_t v;
    std::memcpy(&v, static_cast<std::uint8_t*>(bits) + y * stride + 2 * x, 2);
    return v;
  };
  // Drawing through the DC shows in the memory...
  RECT r{3, 2, 5, 4};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &r, red);
  // FillRect leaves out the right and bottom edges: (3,2) and (4,3) are the first and last pixels
  // filled, and (2,2) lies just outside.
  EXPECT_EQ(0xF800, word(3, 2));
  EXPECT_EQ(0xF800, word(4, 3));
  EXPECT_EQ(0x0000, word(2, 2));
  SetPixelV(dc, 1, 1, RGB(8, 4, 8)); // (R >> 3) << 11 | (G >> 2) << 5 | (B >> 3)
  // 8 >> 3 and 4 >> 2 are both 1, so each channel sets just its lowest bit and a swapped or
  // misplaced field would show.
  EXPECT_EQ((1 << 11) | (1 << 5) | 1, word(1, 1));
  // ...and what is written to the memory shows through the DC.
  std::uint16_t green = 0x07E0;
  std::memcpy(static_cast<std::uint8_t*>(bits) + 1 * stride + 2 * 4, &green, 2);
  // The six green bits are all set, and must widen to 255 rather than 252.
  EXPECT_EQ(RGB(0, 255, 0), GetPixel(dc, 4, 1));
  DIBSECTION ds{};
  ASSERT_EQ(static_cast<int>(sizeof(ds)), GetObject(dib, sizeof(ds), &ds));
  EXPECT_EQ(stride, ds.dsBm.bmWidthBytes);
  EXPECT_EQ(0x07E0u, ds.dsBitfields[1]);
  EXPECT_EQ(-h, ds.dsBmih.biHeight);
  SelectObject(dc, old);
  DeleteObject(red);
  DeleteDC(dc);
  DeleteObject(dib);
}

TEST(GdiBitmap, BottomUpDibKeepsTheTopRowLastInMemory)
{
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* p = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  auto* bits = static_cast<std::uint32_t*>(p);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  SetPixelV(dc, 0, 0, RGB(0x11, 0x22, 0x33));
  // Index 3 is row 1 times width 3; 32-bit rows need no padding. RGB() keeps red in the low byte
  // while the DIB keeps blue there, hence 0x112233 and not 0x332211.
  EXPECT_EQ(0x112233u, bits[3]); // second row in memory is the top row
  EXPECT_EQ(0u, bits[0]);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

TEST(GdiBitmap, SelectionRules)
{
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  BITMAP bm{};
  GetObject(GetCurrentObject(a, OBJ_BITMAP), sizeof(bm), &bm);
  EXPECT_EQ(1, bm.bmWidth); // a fresh memory DC holds a 1 x 1 monochrome bitmap
  EXPECT_EQ(1, bm.bmBitsPixel);
  HBITMAP mono = CreateCompatibleBitmap(a, 8, 8);
  GetObject(mono, sizeof(bm), &bm);
  EXPECT_EQ(1, bm.bmBitsPixel) << "compatible with the monochrome bitmap selected";
  HDC screen = CreateDC(L"DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 8, 8);
  GetObject(colour, sizeof(bm), &bm);
  EXPECT_EQ(32, bm.bmBitsPixel);
  HGDIOBJ oldA = SelectObject(a, colour);
  EXPECT_NE(nullptr, oldA);
  EXPECT_EQ(nullptr, SelectObject(b, colour)) << "a bitmap is in one DC at a time";
  // Putting the old bitmap back frees the colour one, so the same selection into b now succeeds.
  SelectObject(a, oldA);
  EXPECT_NE(nullptr, SelectObject(b, colour));
  DeleteDC(b); // releases the bitmap
  EXPECT_TRUE(DeleteObject(colour));
  EXPECT_EQ(0u, GetObjectType(colour));
  DeleteObject(mono);
  DeleteDC(a);
  DeleteDC(screen);
}

TEST(GdiBitmap, GetDibitsConvertsToTheRequestedFormat)
{
  HDC screen = CreateDC(L"DISPLAY", nullptr, nullptr, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 3, 2);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SetPixelV(dc, 2, 0, RGB(255, 0, 0));
  SetPixelV(dc, 0, 1, RGB(0, 0, 255));
  SelectObject(dc, old);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // With no buffer and a biBitCount of 0, GetDIBits only fills in the header.
  ASSERT_TRUE(GetDIBits(screen, bitmap, 0, 2, nullptr, &info, DIB_RGB_COLORS));
  EXPECT_EQ(3, info.bmiHeader.biWidth);
  EXPECT_EQ(32, info.bmiHeader.biBitCount);

  info.bmiHeader.biHeight = -2; // top-down
  info.bmiHeader.biCompression = BI_RGB;
  std::uint32_t px[6] = {};
  EXPECT_EQ(2, GetDIBits(screen, bitmap, 0, 2, px, &info, DIB_RGB_COLORS));
  // Pixel (x, y) is at y * 3 + x: (2,0) is index 2 and (0,1) is index 3.
  EXPECT_EQ(0xFF0000u, px[2]);
  EXPECT_EQ(0x0000FFu, px[3]);

  InfoWithMasks i16 = Info565(3, -2);
  std::uint16_t words[8] = {}; // rows of 3 pixels padded to 8 bytes
  EXPECT_EQ(2, GetDIBits(screen, bitmap, 0, 2, words, reinterpret_cast<BITMAPINFO*>(&i16), DIB_RGB_COLORS));
  EXPECT_EQ(0xF800, words[2]);
  // The padding makes a row four words long, so (0,1) is word 4, not 3.
  EXPECT_EQ(0x001F, words[4]);

  // Back in: SetDIBits with a bottom-up 24-bit description.
  BITMAPINFO in{};
  in.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::uint8_t rows[2][12] = {};
  rows[1][0] = 0x10; // top-left pixel, blue channel (the last row in a bottom-up DIB)
  EXPECT_EQ(2, SetDIBits(screen, bitmap, 0, 2, rows, &in, DIB_RGB_COLORS));
  SelectObject(dc, bitmap);
  EXPECT_EQ(RGB(0, 0, 0x10), GetPixel(dc, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteDC(screen);
}

TEST(GdiBitmap, HostileDibDescriptionsAreRefused)
{
  struct Case {
    LONG width, height;
    WORD bpp;
    DWORD compression;
  };
  // In order: no width, no height, negative width, an unknown depth, masks with 24 bits, a size
  // that overflows 32-bit arithmetic, about 40 GB of pixels, and a compressed format.
  const Case cases[] = {
      {0, 10, 32, BI_RGB},          {10, 0, 32, BI_RGB},        {-5, 10, 32, BI_RGB},
      {10, 10, 7, BI_RGB},          {10, 10, 24, BI_BITFIELDS}, {0x7FFFFFFF, 0x7FFFFFFF, 32, BI_RGB},
      {100000, 100000, 32, BI_RGB}, {10, 10, 8, BI_RLE8},
  };
  for (const Case& k : cases) {
    BITMAPINFO info{};
    info.bmiHeader =
        BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), k.width, k.height, 1, k.bpp, k.compression, 0, 0, 0, 0, 0};
    // Starts non-null so that the check below proves a refused call clears the pointer.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(nullptr, CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0))
        << k.width << "x" << k.height;
    EXPECT_EQ(nullptr, bits);
  }
  EXPECT_EQ(nullptr, CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr));
}

TEST(GdiPrint, PdfPrinterWritesAPdfFile)
{
  auto dir = std::filesystem::temp_directory_path();
  auto path = dir / ("velmora-print-" + std::to_string(::getpid()) + ".pdf");
  HDC dc = platform::gui::CreatePdfDC(path.wstring().c_str(), 210, 297, 300);
  ASSERT_NE(nullptr, dc);
  EXPECT_EQ(300, GetDeviceCaps(dc, LOGPIXELSX));
  // 210 mm / 25.4 * 300 dpi = 2480.3, cut to whole pixels.
  EXPECT_EQ(2480, GetDeviceCaps(dc, HORZRES));
  EXPECT_EQ(210, GetDeviceCaps(dc, HORZSIZE));
  EXPECT_EQ(DT_RASPRINTER, GetDeviceCaps(dc, TECHNOLOGY));
  DOCINFO doc{sizeof(DOCINFO), L"Test", nullptr, nullptr, 0};
  ASSERT_GT(StartDoc(dc, &doc), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    Rectangle(dc, 100, 100, 1000, 600);
    TextOut(dc, 120, 120, L"Page", 4);
    // The outline's corner reads back black, so the page can be read as well as drawn on.
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 100, 100));
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::ifstream in(path, std::ios::binary);
  // The fifth byte stays zero and ends the string; if the file can't be read, head stays empty and
  // the comparison fails.
  char head[5] = {};
  in.read(head, 4);
  EXPECT_STREQ("%PDF", head);
  // The aborted job below reuses this path, so the file must be gone for the last check to mean
  // anything.
  std::filesystem::remove(path);

  // An aborted job leaves no file behind.
  HDC aborted = platform::gui::CreatePdfDC(path.wstring().c_str());
  StartDoc(aborted, &doc);
  StartPage(aborted);
  AbortDoc(aborted);
  DeleteDC(aborted);
  EXPECT_FALSE(std::filesystem::exists(path));
}
