// Icons and cursors: made from bitmaps, loaded from resources and files, drawn with their
// mask or alpha, and shown by statics, buttons and image lists.
#include "platform/gui/Icon.h"

#include "ControlTestSupport.h"
#include "GdiTestSupport.h"
#include "data/resource.h"
#include "platform/base/Module.h"
#include "platform/gui/CommCtrl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using gditest::Canvas32;

// A top-down 32-bit DIB section with the raw pixel values given (0xAARRGGBB).
HBITMAP ColorBitmap(int w, int h, const std::vector<std::uint32_t>& pixels)
{
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  // The negative height makes the first value in the vector the top left pixel.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Rows of 32-bit pixels have no padding, so one copy fills the bitmap. The vector must hold w *
  // h values.
  std::memcpy(bits, pixels.data(), pixels.size() * 4);
  return bm;
}

// A monochrome bitmap from rows of 'X' (bit set) and '.'.
HBITMAP MaskBitmap(const std::vector<std::string>& rows)
{
  // Needs at least one row, and the other rows must be as long as the first.
  const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
  // CreateBitmap expects rows padded to 16 bits: a width of 3 takes 2 bytes, a width of 17 takes
  // 4.
  const int stride = ((w + 15) / 16) * 2;
  std::vector<BYTE> bits(static_cast<size_t>(stride) * h, 0);
  // The highest bit of a byte is its leftmost pixel, so an 'X' at x = 9 sets 0x40 in the second
  // byte of the row.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == 'X')
        bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  return CreateBitmap(w, h, 1, 1, bits.data());
}

// Makes an icon, or with isIcon FALSE a cursor whose hot spot is (hx, hy). CreateIconIndirect
// copies the bitmaps, so both are deleted here, and the caller has just the returned handle to
// destroy.
HICON MakeIcon(int w, int h, const std::vector<std::uint32_t>& color, const std::vector<std::string>& mask,
               BOOL isIcon = TRUE, DWORD hx = 0, DWORD hy = 0)
{
  ICONINFO info{isIcon, hx, hy, MaskBitmap(mask), ColorBitmap(w, h, color)};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  return icon;
}

// A file that cannot be opened gives an empty vector, so callers that skip a header have to check
// the size.
std::vector<BYTE> ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

std::wstring WriteTemp(const std::string& name, const std::vector<BYTE>& bytes)
{
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / name;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned. An existing file of that name is replaced.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.wstring();
}

const std::string kData = VELMORA_TEST_DATA;

SIZE SizeOf(HICON icon)
{
  SIZE s{0, 0};
  platform::gui::GetIconSize(icon, s);
  return s;
}

TEST(Icon, MaskedIconDrawsAndThenXorsItsColour)
{
  // Left column: mask clear, colour drawn. Middle: mask set over black, background shows.
  // Right: mask set over white, background inverted.
  HICON icon = MakeIcon(3, 1, {0x00FF0000u, 0x00000000u, 0x00FFFFFFu}, {".XX"});
  ASSERT_TRUE(icon);
  // Larger than the 3 x 1 icon, which is drawn at (1, 1), so a stray pixel around it would show.
  Canvas32 canvas(5, 3, RGB(0, 200, 0));
  ASSERT_TRUE(DrawIconEx(canvas.dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(2, 1), RGB(0, 200, 0));
  // The set mask bit keeps the background and white then inverts it: (0, 200, 0) XOR (255, 255,
  // 255) = (255, 55, 255).
  EXPECT_EQ(canvas.At(3, 1), RGB(255, 55, 255));
  EXPECT_EQ(canvas.At(0, 1), RGB(0, 200, 0)) << "nothing outside the icon";
  EXPECT_EQ(canvas.At(1, 0), RGB(0, 200, 0));
  EXPECT_TRUE(DestroyIcon(icon));
}

TEST(Icon, DrawFlagsPickMaskImageAndSize)
{
  // Top row blue and transparent, bottom row green and red, so each quarter can be told apart
  // after stretching.
  HICON icon = MakeIcon(2, 2, {0x000000FFu, 0x00000000u, 0x0000FF00u, 0x00FF0000u}, {".X", ".."});
  struct Case {
    UINT flags;
    // Used for both width and height. 0 means the icon's own size, or the system size with
    // DI_DEFAULTSIZE.
    int cx;
    POINT probe;
    COLORREF expected;
  } cases[] = {
      {DI_MASK, 0, {1, 0}, RGB(255, 255, 255)},
      {DI_MASK, 0, {0, 0}, RGB(0, 0, 0)},
      {DI_IMAGE, 0, {0, 0}, RGB(0, 0, 255)},
      {DI_IMAGE, 0, {1, 0}, RGB(0, 0, 0)},
      {DI_NORMAL, 8, {7, 7}, RGB(255, 0, 0)},                    // stretched to 8 x 8
      {DI_NORMAL | DI_DEFAULTSIZE, 0, {31, 31}, RGB(255, 0, 0)}, // the system size, 32
      {DI_NORMAL, 0, {2, 2}, RGB(9, 9, 9)},                      // own size: nothing at (2, 2)
  };
  for (const Case& c : cases) {
    // This grey is none of the icon's colours, so a pixel that was not drawn can be recognised.
    Canvas32 canvas(40, 40, RGB(9, 9, 9));
    ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, c.cx, c.cx, 0, nullptr, c.flags));
    EXPECT_EQ(canvas.At(c.probe.x, c.probe.y), c.expected) << "flags " << c.flags << " cx " << c.cx;
  }
  Canvas32 canvas(40, 40, RGB(9, 9, 9));
  ASSERT_TRUE(DrawIcon(canvas.dc, 0, 0, icon)); // DrawIcon stretches to the system size
  // At 32 x 32 each icon pixel covers 16 x 16: (20, 4) falls in the transparent quarter and (4,
  // 20) in the green one.
  EXPECT_EQ(canvas.At(20, 4), RGB(9, 9, 9));
  EXPECT_EQ(canvas.At(4, 20), RGB(0, 255, 0));
  // A background brush fills the rectangle first.
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  // Drawn at its own 2 x 2 size over the stretched icon. Pixel (1, 0) was blue and is transparent
  // in this drawing, so yellow there can come from the brush alone.
  DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, yellow, DI_NORMAL);
  EXPECT_EQ(canvas.At(1, 0), RGB(255, 255, 0));
  DeleteObject(yellow);
  DestroyIcon(icon);
}

TEST(Icon, AlphaIconBlendsWithTheBackground)
{
  // Straight alpha: opaque red, half red, fully transparent.
  HICON icon = MakeIcon(3, 1, {0xFFFF0000u, 0x80FF0000u, 0x00FF0000u}, {"..."});
  Canvas32 canvas(3, 1, RGB(255, 255, 255));
  ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
  // Alpha 0x80 is 128 of 255: green and blue keep 255 - 128 = 127 of the white, while red is full
  // in both icon and background.
  const COLORREF half = canvas.At(1, 0);
  EXPECT_EQ(GetRValue(half), 255);
  EXPECT_NEAR(GetGValue(half), 127, 1);
  EXPECT_NEAR(GetBValue(half), 127, 1);
  // An icon whose alpha bytes are all zero draws 0x00FF0000 as solid red through its mask. Here
  // other pixels have alpha, so the zero means transparent.
  EXPECT_EQ(canvas.At(2, 0), RGB(255, 255, 255)) << "alpha 0 leaves the background";
  DestroyIcon(icon);
}

TEST(Icon, InfoGivesNewBitmapsAndTheHotSpot)
{
  std::vector<std::uint32_t> colors(8, 0x00123456u);
  colors[0] = 0; // black under the set mask bit: transparent
  HICON cursor = MakeIcon(4, 2, colors, {"X...", "...."}, FALSE, 3, 1);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 3u);
  EXPECT_EQ(info.yHotspot, 1u);
  BITMAP color{}, mask{};
  ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof color, &color));
  ASSERT_TRUE(GetObjectW(info.hbmMask, sizeof mask, &mask));
  EXPECT_EQ(color.bmWidth, 4);
  EXPECT_EQ(color.bmHeight, 2);
  // With a separate colour bitmap the mask is one bit deep and as high as the image, not twice as
  // high.
  EXPECT_EQ(mask.bmBitsPixel, 1);
  EXPECT_EQ(mask.bmHeight, 2);
  // The bitmaps are the caller's: an icon made from them again draws the same.
  HICON again = CreateIconIndirect(&info);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  Canvas32 canvas(4, 2, RGB(0, 0, 0));
  DrawIconEx(canvas.dc, 0, 0, again, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
  // The bitmap value 0x00123456 holds red in the higher byte, so it reads back as RGB(0x12, 0x34,
  // 0x56).
  EXPECT_EQ(canvas.At(1, 0), RGB(0x12, 0x34, 0x56));
  DestroyIcon(again);
  DestroyIcon(cursor);

  // A monochrome icon: the mask twice as high (AND above XOR) and no colour bitmap.
  ICONINFO mono{TRUE, 0, 0, MaskBitmap({"X.", "..", "X.", "X."}), nullptr};
  HICON icon = CreateIconIndirect(&mono);
  DeleteObject(mono.hbmMask);
  ASSERT_TRUE(icon);
  // The four mask rows are two halves of two, so the icon is 2 high.
  EXPECT_EQ(SizeOf(icon).cy, 2);
  ICONINFO back{};
  ASSERT_TRUE(GetIconInfo(icon, &back));
  // The monochrome form must survive the round trip: no colour bitmap, and a mask that is again 4
  // high.
  EXPECT_EQ(back.hbmColor, nullptr);
  ASSERT_TRUE(GetObjectW(back.hbmMask, sizeof mask, &mask));
  EXPECT_EQ(mask.bmHeight, 4);
  DeleteObject(back.hbmMask);
  Canvas32 canvas2(2, 2, RGB(0, 0, 255));
  // Each pixel takes its AND bit from rows 0 and 1 and its XOR bit from rows 2 and 3. At (0, 0)
  // both are set, so blue (0, 0, 255) turns into (255, 255, 0).
  DrawIconEx(canvas2.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(canvas2.At(0, 0), RGB(255, 255, 0)) << "AND 1, XOR 1 inverts";
  EXPECT_EQ(canvas2.At(1, 0), RGB(0, 0, 0)) << "AND 0, XOR 0 is black";
  EXPECT_EQ(canvas2.At(0, 1), RGB(255, 255, 255)) << "AND 0, XOR 1 is white";
  DestroyIcon(icon);
}

TEST(Icon, CopiesAndDestructionAreIndependent)
{
  HICON icon = MakeIcon(1, 1, {0x00FF0000u}, {"."});
  HICON copy = CopyIcon(icon);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, icon);
  EXPECT_TRUE(DestroyIcon(icon));
  // Cleared first, so the code read below must come from the second DestroyIcon.
  SetLastError(0);
  EXPECT_FALSE(DestroyIcon(icon)) << "a handle dies once";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
  // The temporary canvas lives until the end of the full expression, so its DC is valid during the
  // call and the dead icon is what makes it fail.
  EXPECT_FALSE(DrawIconEx(gditest::Canvas32(1, 1).dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  Canvas32 canvas(1, 1, RGB(0, 0, 0));
  // The copy must still draw after the original is gone, which shows that it has pixels of its
  // own.
  EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
  HANDLE bigger = CopyImage(copy, IMAGE_ICON, 4, 4, 0);
  EXPECT_EQ(SizeOf(static_cast<HICON>(bigger)).cx, 4);
  EXPECT_FALSE(CopyImage(copy, IMAGE_ICON, 100000, 100000, 0)) << "no absurd stretch";
  DestroyIcon(static_cast<HICON>(bigger));
  DestroyIcon(copy);
  // Destroying a stock cursor reports success but must not free it, since other callers hold the
  // same handle.
  EXPECT_TRUE(DestroyCursor(LoadCursorW(nullptr, IDC_ARROW))) << "system cursors stay";
  EXPECT_TRUE(platform::gui::IsIconHandle(LoadCursorW(nullptr, IDC_ARROW)));
  ICONINFO none{TRUE, 0, 0, nullptr, nullptr};
  // With neither mask nor colour there is nothing to build from.
  EXPECT_FALSE(CreateIconIndirect(&none));
}

TEST(Icon, LoadsTheModuleIconSharedAtTheSystemSize)
{
  // A null module is expected to find the program's own icon here, and loading it twice must give
  // the same handle.
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCE(IDI_TINY));
  ASSERT_TRUE(icon);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCE(IDI_TINY)), icon) << "shared";
  EXPECT_EQ(LoadIconW(platform::ProgramModule(), MAKEINTRESOURCE(IDI_TINY)),
            LoadIconW(platform::ProgramModule(), MAKEINTRESOURCE(IDI_TINY)));
  EXPECT_EQ(SizeOf(icon).cx, 32);
  // As with system cursors, the call succeeds and the shared icon stays usable, which the drawing
  // below proves.
  EXPECT_TRUE(DestroyIcon(icon));
  Canvas32 canvas(32, 32, RGB(128, 128, 128));
  ASSERT_TRUE(DrawIcon(canvas.dc, 0, 0, icon)) << "a shared icon outlives DestroyIcon";
  // The 2 x 2 image: blue, transparent / red, green, each now 16 x 16.
  EXPECT_EQ(canvas.At(4, 4), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(20, 4), RGB(128, 128, 128));
  EXPECT_EQ(canvas.At(4, 20), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(20, 20), RGB(0, 255, 0));

  // Without LR_SHARED each load makes a new icon that the caller must destroy, and a size of 0
  // keeps the 2 x 2 of the image.
  HANDLE own = LoadImageW(nullptr, MAKEINTRESOURCE(IDI_TINY), IMAGE_ICON, 0, 0, 0);
  HANDLE other = LoadImageW(nullptr, MAKEINTRESOURCE(IDI_TINY), IMAGE_ICON, 0, 0, 0);
  EXPECT_NE(own, other) << "not shared without LR_SHARED";
  EXPECT_EQ(SizeOf(static_cast<HICON>(own)).cx, 2);
  // Width and height are taken separately, so the image need not stay square.
  HANDLE sized = LoadImageW(nullptr, MAKEINTRESOURCE(IDI_TINY), IMAGE_ICON, 16, 8, 0);
  EXPECT_EQ(SizeOf(static_cast<HICON>(sized)).cx, 16);
  EXPECT_EQ(SizeOf(static_cast<HICON>(sized)).cy, 8);
  for (HANDLE h : {own, other, sized})
    EXPECT_TRUE(DestroyIcon(static_cast<HICON>(h)));
  SetLastError(0);
  EXPECT_FALSE(LoadIconW(nullptr, MAKEINTRESOURCE(9999)));
  // The number exists but belongs to a cursor, so the kind of resource has to be part of the
  // lookup.
  EXPECT_FALSE(LoadIconW(nullptr, MAKEINTRESOURCE(IDC_TINY))) << "a cursor is no icon";
}

TEST(Icon, LoadsModuleCursorsWithTheirHotSpot)
{
  HCURSOR cursor = LoadCursorW(platform::ProgramModule(), MAKEINTRESOURCE(IDC_TINY));
  ASSERT_TRUE(cursor);
  EXPECT_EQ(LoadCursorW(platform::ProgramModule(), MAKEINTRESOURCE(IDC_TINY)), cursor);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_FALSE(info.fIcon);
  // The hot spot scales with the image: x = 1 becomes 1 * 32 / 2 = 16.
  EXPECT_EQ(info.xHotspot, 16u) << "(1, 0) of the 2 x 2 image at 32 x 32";
  EXPECT_EQ(info.yHotspot, 0u);
  // Freed before info is filled again below, which would otherwise lose the handles.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);

  HANDLE own = LoadImageW(nullptr, MAKEINTRESOURCE(IDC_TINY), IMAGE_CURSOR, 0, 0, 0);
  ASSERT_TRUE(GetIconInfo(static_cast<HICON>(own), &info));
  // Loaded at its own 2 x 2 size, the cursor keeps the hot spot unscaled.
  EXPECT_EQ(info.xHotspot, 1u);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_TRUE(DestroyCursor(static_cast<HCURSOR>(own)));
  // A stock cursor asked for through LoadImageW with LR_SHARED must be the same handle that
  // LoadCursorW gives.
  EXPECT_EQ(LoadImageW(nullptr, IDC_IBEAM, IMAGE_CURSOR, 0, 0, LR_SHARED), LoadCursorW(nullptr, IDC_IBEAM));
}

TEST(Icon, SystemIconsExistAndAreShared)
{
  // Both names must lead to one shared handle. Where no second name is tested, the alias repeats
  // the id and the check just shows that loading is shared.
  struct Case {
    LPCWSTR id;
    LPCWSTR alias;
  } cases[] = {{IDI_APPLICATION, IDI_APPLICATION},
               {IDI_HAND, IDI_ERROR},
               {IDI_EXCLAMATION, IDI_WARNING},
               {IDI_ASTERISK, IDI_INFORMATION},
               {IDI_QUESTION, IDI_QUESTION}};
  std::vector<HICON> seen;
  for (const Case& c : cases) {
    HICON icon = LoadIconW(nullptr, c.id);
    ASSERT_TRUE(icon);
    EXPECT_EQ(LoadIconW(nullptr, c.alias), icon);
    EXPECT_EQ(SizeOf(icon).cx, 32);
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::gui::GetIconPixels(icon, 0, 0, pixels));
    // Index 16 * 32 + 16 is the pixel at (16, 16) of the 32 x 32 image, and its top byte is the
    // alpha.
    EXPECT_EQ(pixels[16 * 32 + 16] >> 24, 0xFFu) << "the middle is drawn";
    // Different ids must not end up on one shared icon.
    for (HICON other : seen)
      EXPECT_NE(other, icon);
    seen.push_back(icon);
  }
  // Sharing is per size: the 16 x 16 icon is a different handle from the 32 x 32 one.
  HANDLE small = LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, 16, 16, LR_SHARED);
  EXPECT_EQ(SizeOf(static_cast<HICON>(small)).cx, 16);
  EXPECT_NE(small, LoadIconW(nullptr, IDI_WARNING));
}

// An .ico file of one 1 x 1, 32-bit image whose directory and header a case may spoil.
std::vector<BYTE> OneImageIco()
{
  // Six bytes of directory and a 16-byte entry put the image at offset 22. Its 48 bytes are a
  // 40-byte header, 4 of pixel and 4 of mask, so the file has 70 bytes.
  std::vector<BYTE> f = {0, 0, 1, 0, 1, 0,                                   // reserved, type, count
                         1, 1, 0, 0, 1, 0, 32, 0, 48, 0, 0, 0, 22, 0, 0, 0}; // entry: length 48, offset 22
  // The height is 2 for a 1 x 1 image, because it counts the colour rows and the mask rows
  // together. Fields not listed are zero.
  const BYTE header[40] = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0};
  f.insert(f.end(), header, header + 40);
  // Bytes are stored blue, green, red, alpha, so the pixel loads as 0xFFFF0000.
  f.insert(f.end(), {0x00, 0x00, 0xFF, 0xFF}); // one red pixel, opaque
  f.insert(f.end(), {0, 0, 0, 0});             // mask row
  return f;
}

TEST(Icon, HostileIconDataIsRefused)
{
  struct Case {
    const char* what;
    // Offsets up to 21 lie in the directory: 14 is the entry's length, 18 its image offset. From
    // 22 on they lie in the image header: 26 is the width, 30 the height, 36 the depth, 38 the
    // compression.
    size_t at;
    // The wrapping length is 0xFFFFFFFF: added to offset 22 in 32 bits it gives 21, which looks
    // like an end inside the file. For the palette row, a depth of 8 with no colour count means
    // 256 entries of 4 bytes, far more than the 70-byte file holds.
    std::vector<BYTE> bytes; // written at `at`; empty: cut the file to `at` bytes
  } cases[] = {
      {"cut inside the directory", 10, {}},
      {"cut inside the pixels", 64, {}},
      {"no images", 4, {0, 0}},
      {"bad type", 2, {3, 0}},
      {"image beyond the end", 18, {0xF0, 0xFF, 0, 0}},
      {"length wraps past the end", 14, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"absurd width", 26, {0, 0, 1, 0}},
      {"odd double height", 30, {3, 0, 0, 0}},
      {"negative width", 26, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"bad depth", 36, {3, 0}},
      {"compressed", 38, {1, 0, 0, 0}},
      {"palette beyond the end", 36, {8, 0}},
  };
  const std::vector<BYTE> good = OneImageIco();
  // The good file has to load first; otherwise the refusals below could have a cause other than
  // the spoilt bytes.
  HANDLE fine = LoadImageW(nullptr, WriteTemp("good.ico", good).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
  ASSERT_TRUE(fine) << "the unspoilt file loads";
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::gui::GetIconPixels(static_cast<HICON>(fine), 0, 0, pixels));
  EXPECT_EQ(pixels, std::vector<std::uint32_t>{0xFFFF0000u});
  DestroyIcon(static_cast<HICON>(fine));
  for (const Case& c : cases) {
    // Each case starts from a new copy of the good file, so exactly one thing is wrong with it.
    std::vector<BYTE> bad = good;
    if (c.bytes.empty())
      bad.resize(c.at);
    else
      std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
    SetLastError(0);
    EXPECT_FALSE(LoadImageW(nullptr, WriteTemp("bad.ico", bad).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE))
        << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what;
    // Damage before offset 22 is in the directory, which is not part of the image passed here, so
    // those cases are left out.
    if (c.at >= 22) { // a spoilt image is refused on its own too
      EXPECT_FALSE(CreateIconFromResourceEx(bad.data() + 22, static_cast<DWORD>(bad.size() - 22), TRUE,
                                            0x00030000, 0, 0, 0))
          << c.what;
    }
  }
  // One byte over 4 MiB, all zeros.
  const std::vector<BYTE> huge((4u << 20) + 1, 0);
  EXPECT_FALSE(LoadImageW(nullptr, WriteTemp("huge.ico", huge).c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  EXPECT_FALSE(LoadImageW(nullptr, L"/no/such/file.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  // The signature, the length and tag of the header chunk, then width 0x7FFFFFFF and height 1; PNG
  // numbers are big-endian. Nothing follows, so the data ends inside the header.
  BYTE png[24] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                  'I',  'H', 'D', 'R', 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
  EXPECT_FALSE(CreateIconFromResourceEx(png, sizeof png, TRUE, 0x00030000, 0, 0, 0))
      << "a PNG of 2^31 columns";
}

TEST(Icon, LoadsFilesAndSingleImages)
{
  HANDLE icon = LoadImageW(nullptr, std::wstring(kData.begin(), kData.end()).append(L"/tiny.ico").c_str(),
                           IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
  ASSERT_TRUE(icon);
  EXPECT_EQ(SizeOf(static_cast<HICON>(icon)).cx, 2);
  DestroyIcon(static_cast<HICON>(icon));

  // The image of tiny.cur as a cursor resource: the hot spot first, then the DIB.
  std::vector<BYTE> file = ReadFile(kData + "/tiny.cur");
  // The image is taken from offset 22 on, so the file must be longer than its directory and single
  // entry.
  ASSERT_GT(file.size(), 22u);
  // The hot spot is two 16-bit words, low byte first: (1, 1). In a .cur file it is stored in the
  // directory entry, which is skipped below.
  std::vector<BYTE> image = {1, 0, 1, 0};
  image.insert(image.end(), file.begin() + 22, file.end());
  // FALSE asks for a cursor, which makes the function expect the hot spot in front of the image.
  HICON cursor =
      CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), FALSE, 0x00030000, 0, 0, 0);
  ASSERT_TRUE(cursor);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(cursor, &info));
  EXPECT_EQ(info.xHotspot, 1u);
  EXPECT_EQ(info.yHotspot, 1u);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyCursor(cursor);
  image[0] = 2; // hot spot outside the 2 x 2 image
  EXPECT_FALSE(
      CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), FALSE, 0x00030000, 0, 0, 0));
  // Taken as an icon, the same image is passed without hot spot words. This call has no size
  // arguments and gives the system size, 32, where CreateIconFromResourceEx with sizes and flags
  // of 0 keeps the image's own.
  HICON scaled =
      CreateIconFromResource(file.data() + 22, static_cast<DWORD>(file.size() - 22), TRUE, 0x00030000);
  EXPECT_EQ(SizeOf(scaled).cx, 32);
  DestroyIcon(scaled);
}

// An .ico file around one image.
std::vector<BYTE> IcoAround(const std::vector<BYTE>& image, BYTE width, BYTE height)
{
  const auto size = static_cast<std::uint32_t>(image.size());
  std::vector<BYTE> f = {0, 0, 1, 0, 1, 0, width, height, 0, 0, 1, 0, 32, 0};
  // Appends the image length low byte first, so 48 becomes 48, 0, 0, 0.
  for (int shift = 0; shift < 32; shift += 8)
    f.push_back(static_cast<BYTE>(size >> shift));
  // The image offset closes the entry: 14 bytes above, 4 of length and these 4 make 22.
  f.insert(f.end(), {22, 0, 0, 0});
  f.insert(f.end(), image.begin(), image.end());
  return f;
}

TEST(Icon, LowDepthImagesKeepTheirColourUnderTheMask)
{
  // 1 x 1 at 24 bits: a white pixel under a set mask bit inverts what is below it.
  std::vector<BYTE> image = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  // Fills the remaining header fields with zeros.
  image.resize(40, 0);
  image.insert(image.end(), {0xFF, 0xFF, 0xFF, 0}); // colour row, padded
  // 0x80 sets the leftmost bit, which is the single pixel of this image.
  image.insert(image.end(), {0x80, 0, 0, 0});       // mask row
  HANDLE icon = LoadImageW(nullptr, WriteTemp("xor.ico", IcoAround(image, 1, 1)).c_str(), IMAGE_ICON, 0, 0,
                           LR_LOADFROMFILE);
  ASSERT_TRUE(icon);
  Canvas32 canvas(1, 1, RGB(0, 200, 0));
  DrawIconEx(canvas.dc, 0, 0, static_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL);
  // There is no alpha at 24 bits, so the mask decides: the background stays and white inverts it,
  // turning 200 into 55. Reading the pixel as opaque would give plain white.
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 55, 255));
  DestroyIcon(static_cast<HICON>(icon));
}

TEST(Icon, PngImagesLoadFromFilesAndSingleImages)
{
  Canvas32 source(3, 2, RGB(10, 20, 30));
  // One odd pixel in the bottom right corner would reveal an image loaded upside down or mirrored.
  SetPixel(source.dc, 2, 1, RGB(200, 100, 0));
  const std::string pngPath = ::testing::TempDir() + "/icon-image.png";
  ASSERT_TRUE(platform::gui::SaveBitmapToPng(source.bitmap, pngPath.c_str()));
  std::vector<BYTE> png = ReadFile(pngPath);
  // The entry holds a whole PNG file in place of a bitmap header and rows, so the loader must tell
  // the two forms apart by their content.
  HANDLE icon = LoadImageW(nullptr, WriteTemp("png.ico", IcoAround(png, 3, 2)).c_str(), IMAGE_ICON, 0, 0,
                           LR_LOADFROMFILE);
  ASSERT_TRUE(icon);
  EXPECT_EQ(SizeOf(static_cast<HICON>(icon)).cx, 3);
  Canvas32 canvas(3, 2, RGB(0, 0, 0));
  DrawIconEx(canvas.dc, 0, 0, static_cast<HICON>(icon), 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(canvas.At(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(canvas.At(2, 1), RGB(200, 100, 0));
  DestroyIcon(static_cast<HICON>(icon));
  HICON single =
      CreateIconFromResourceEx(png.data(), static_cast<DWORD>(png.size()), TRUE, 0x00030000, 0, 0, 0);
  EXPECT_EQ(SizeOf(single).cy, 2);
  DestroyIcon(single);
  // Half the file still starts with the PNG signature, so it must be refused for what is lacking
  // at the end.
  png.resize(png.size() / 2);
  EXPECT_FALSE(
      CreateIconFromResourceEx(png.data(), static_cast<DWORD>(png.size()), TRUE, 0x00030000, 0, 0, 0))
      << "a cut PNG";
}

TEST(Icon, ImageListTakesIconsAndGivesThemBack)
{
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR32 | ILC_MASK, 2, 2);
  HICON icon = MakeIcon(2, 2, {0x00FF0000u, 0x00FFFFFFu, 0x000000FFu, 0x0000FF00u}, {".X", ".."});
  EXPECT_EQ(ImageList_AddIcon(list, icon), 0);
  // Adding the same icon again makes a second entry instead of returning the first index.
  EXPECT_EQ(ImageList_AddIcon(list, icon), 1);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  Canvas32 canvas(2, 2, RGB(7, 7, 7));
  ASSERT_TRUE(ImageList_Draw(list, 1, canvas.dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(1, 0), RGB(7, 7, 7)) << "masked pixel stays clear";
  HICON blue = MakeIcon(1, 1, {0x000000FFu}, {"."});
  // Replacing at a valid index keeps the count. The 1 x 1 icon is stretched to the 2 x 2 of the
  // list.
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, blue), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 5, blue), -1);
  // Makes a new icon that the caller has to destroy, as is done below.
  HICON back = ImageList_GetIcon(list, 0, ILD_NORMAL);
  ASSERT_TRUE(back);
  // Clears the earlier drawing, so the pixel tested next comes from the icon given back.
  canvas.Fill(RGB(7, 7, 7));
  DrawIconEx(canvas.dc, 0, 0, back, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 255)) << "the blue icon stretched to the list's size";
  // Two images have the indices 0 and 1, so 2 is the first one out of range.
  EXPECT_FALSE(ImageList_GetIcon(list, 2, ILD_NORMAL));
  for (HICON h : {icon, blue, back})
    DestroyIcon(h);
  ImageList_Destroy(list);
}

// Adds nothing to the shared fixture but a suite name of its own.
class IconControl : public ctltest::ControlFixture {};

TEST_F(IconControl, IconStaticTakesTheIconSizeAndDrawsIt)
{
  HWND s = Make(WC_STATICW, L"", SS_ICON, RECT{10, 10, 100, 100}, 5);
  std::vector<std::uint32_t> colors(16, 0x00FF0000u);
  colors[0] = 0; // under the set mask bit
  HICON icon = MakeIcon(4, 4, colors, {"X...", "....", "....", "...."});
  // Returns the icon held before, and there was none.
  EXPECT_EQ(SendMessageW(s, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
  EXPECT_EQ(SendMessageW(s, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
  RECT r;
  GetClientRect(s, &r);
  // Made 90 pixels wide and high, the static must shrink to the 4 x 4 icon.
  EXPECT_EQ(r.right, 4);
  EXPECT_EQ(r.bottom, 4);
  // Paints at once, so the pixels read below are the finished drawing.
  UpdateWindow(s);
  HDC dc = GetDC(s);
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_BTNFACE)) << "masked corner shows the background";
  ReleaseDC(s, dc);
  DestroyWindow(s);

  // A centring static keeps its size and centres the icon.
  HWND c = Make(WC_STATICW, L"", SS_ICON | SS_CENTERIMAGE, RECT{10, 10, 30, 30}, 7);
  // The static stays 20 x 20, so the 4 x 4 icon covers 8 to 11 on both axes: (10, 10) is inside it
  // and (2, 2) is background.
  SendMessageW(c, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 20);
  UpdateWindow(c);
  dc = GetDC(c);
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(c, dc);
  DestroyWindow(c);
  // The statics only borrow the icon, so it is destroyed here, after both windows are gone.
  DestroyIcon(icon);
}

TEST_F(IconControl, IconButtonDrawsItsIconCentred)
{
  HWND b = Make(WC_BUTTONW, L"", BS_PUSHBUTTON | BS_ICON, RECT{10, 10, 50, 40}, 6);
  HICON icon =
      MakeIcon(6, 6, std::vector<std::uint32_t>(36, 0x000000FFu), std::vector<std::string>(6, "......"));
  SendMessageW(b, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  EXPECT_EQ(SendMessageW(b, BM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
  InvalidateRect(b, nullptr, TRUE);
  UpdateWindow(b);
  HDC dc = GetDC(b);
  // The button is 40 x 30, so the 6 x 6 icon covers x 17 to 22 and y 12 to 17. (20, 15) is inside
  // it and (8, 15) is to its left.
  EXPECT_EQ(GetPixel(dc, 20, 15), RGB(0, 0, 255));
  EXPECT_NE(GetPixel(dc, 8, 15), RGB(0, 0, 255));
  ReleaseDC(b, dc);
  DestroyWindow(b);
  DestroyIcon(icon);
}

} // namespace

TEST(WindowIcon, SetIconReturnsThePreviousAndGetIconFallsBackForSmall2)
{
  HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(w);
  // Both icons are shared system icons, so the test does not destroy them.
  HICON big = LoadIconW(nullptr, IDI_APPLICATION);
  HICON small = LoadIconW(nullptr, IDI_WARNING);
  EXPECT_EQ(SendMessageW(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
  // No small icon is set yet, so the big one stands in for it.
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(w, WM_GETICON, ICON_SMALL2, 0)), big);
  EXPECT_EQ(SendMessageW(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(w, WM_GETICON, ICON_SMALL2, 0)), small);
  // Setting a null icon removes the big one and returns it, so the next query finds none.
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(w, WM_SETICON, ICON_BIG, 0)), big);
  EXPECT_EQ(SendMessageW(w, WM_GETICON, ICON_BIG, 0), 0);
  DestroyWindow(w);
}
