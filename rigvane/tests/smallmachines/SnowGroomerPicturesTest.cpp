// The snow groomer's pictures as the library's resources hold them: the two antenna pages'
// pictures, the faces of the three shortcut buttons in both states and the menu icon, by the ids
// and names the groomer hands out. Each is checked at its size and at pixels that tell it from
// its other state (waves or none, cable or none, the height arrow at the body or at the blade),
// and at its ground: the key colour of whatever paints it (blue for the pages, olive for the
// buttons and the menu), so that the ground is left out.
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/smallmachines/SnowGroomer.h"

#include "pemrin/BitmapButton.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace groomer_pictures_test {

constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kMark = RGB(0, 140, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kLight = RGB(190, 190, 190);
constexpr COLORREF kOrange = RGB(230, 110, 0);
// The key colour of button faces and menu bitmaps.
constexpr COLORREF kKey = V21_TRANSPARENT_COLOR;

struct Pixel {
  int x, y;
  COLORREF colour;
  const char* what;
};

struct Picture {
  UINT id; // by id unless a name is given
  const wchar_t* name;
  int width, height;
  COLORREF ground;
  std::vector<Pixel> pixels;
};

TEST(SnowGroomerPictures, EachPictureTheGroomerNamesIsAResourceDrawnAsMeant)
{
  const Picture pictures[] = {
      {CSnowGroomer::kRightAntennaPicture,
       nullptr,
       160,
       120,
       kPictureTransparent,
       {{64, 6, kRed, "the antenna on the cab roof"},
        {60, 40, kMark, "(1) the antenna's height"},
        {100, 10, kMark, "(5) the antenna to the blade's front"},
        {40, 40, kOrange, "the body from the side"},
        {131, 40, kGrey, "the blade"},
        {64, 106, kRed, "the antenna right of the centre line in plan"},
        {24, 90, kMark, "(4) the body's width"}}},
      {CSnowGroomer::kLeftAntennaPicture,
       nullptr,
       160,
       120,
       kPictureTransparent,
       {{64, 34, kRed, "the left antenna, the page's"},
        {64, 86, kLight, "the right antenna, greyed"},
        {58, 45, kMark, "(2) left of the centre line"},
        {50, 14, kMark, "(3) ahead of the body's rear"}}},
      {CSnowGroomer::kMenuIconId,
       nullptr,
       32,
       32,
       kKey,
       {{10, 18, kOrange, "the body"}, {27, 20, kGrey, "the blade"}}},
      {0, L"ARENAACTIVE", 48, 48, kKey, {{16, 14, kGreen, "a wave"}, {23, 30, kBlack, "the mast"}}},
      {0,
       L"ARENANOTACTIVE",
       48,
       48,
       kKey,
       {{16, 14, kKey, "no wave"}, {23, 30, kGrey, "the mast greyed"}, {10, 10, kRed, "struck through"}}},
      {0, L"ANCHORON", 48, 48, kKey, {{37, 4, kGreen, "the cable taut"}, {23, 30, kBlack, "the anchor"}}},
      {0,
       L"ANCHOROFF",
       48,
       48,
       kKey,
       {{37, 4, kKey, "no cable"}, {23, 30, kGrey, "the anchor greyed"}, {10, 10, kRed, "struck through"}}},
      {0,
       L"SNOW_HEIGHT_AT_BODY",
       48,
       48,
       kKey,
       {{17, 20, kRed, "the arrow at the body"}, {39, 25, kGrey, "the blade bare"}}},
      {0,
       L"SNOW_HEIGHT_AT_BLADE",
       48,
       48,
       kKey,
       {{39, 25, kRed, "the arrow at the blade"}, {17, 25, kOrange, "the body bare"}}},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name ? CStringA(p.name).GetString() : std::to_string(p.id).c_str());
    CBitmap bitmap;
    ASSERT_TRUE(p.name ? bitmap.LoadBitmap(p.name) : bitmap.LoadBitmap(p.id));
    BITMAP info{};
    ASSERT_TRUE(bitmap.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, p.width);
    EXPECT_EQ(info.bmHeight, p.height);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    // The corners are ground, left out where the page, button or menu paints the picture.
    EXPECT_EQ(dc.GetPixel(0, 0), p.ground);
    EXPECT_EQ(dc.GetPixel(p.width - 1, 0), p.ground);
    for (const Pixel& pixel : p.pixels)
      EXPECT_EQ(dc.GetPixel(pixel.x, pixel.y), pixel.colour)
          << pixel.what << " at " << pixel.x << ", " << pixel.y;
    dc.SelectObject(old);
  }
}

} // namespace groomer_pictures_test
