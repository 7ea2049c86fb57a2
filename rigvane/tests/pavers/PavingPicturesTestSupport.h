// The paving machines' pictures read back from the library's resources, for the tests that check
// what a page, menu entry or button shows: a bitmap by id or name with its size and pixels, and
// the sensor drawn at a point of a page picture (an antenna is a red disc, with a yellow centre
// when laser-augmented; a prism is a green triangle in a red disc; a sonic sensor a small yellow
// disc).
#pragma once

#include "rigvane/tests/support/LibraryPicture.h"
#include "rigvane/setup/RigvanePage.h"

#include <gtest/gtest.h>

namespace pavingpictures {

using rigvanetest::LoadedPicture;

inline constexpr COLORREF kRed = RGB(220, 30, 30);
inline constexpr COLORREF kGreen = RGB(20, 160, 40);
inline constexpr COLORREF kYellow = RGB(240, 200, 0);
inline constexpr COLORREF kMold = RGB(90, 70, 50);
inline constexpr COLORREF kColourBody = RGB(240, 175, 0);
inline constexpr COLORREF kGreyBody = RGB(170, 170, 170);
// The key colour menu icons and button faces leave out (olive).
inline constexpr COLORREF kKey = RGB(128, 128, 0);

enum class Sensor { None, Antenna, Prism, PzAntenna, Sonic };

inline const char* Name(Sensor s)
{
  switch (s) {
  case Sensor::Antenna: return "antenna";
  case Sensor::Prism: return "prism";
  case Sensor::PzAntenna: return "laser-augmented antenna";
  case Sensor::Sonic: return "sonic sensor";
  default: return "nothing";
  }
}

// The sensor whose centre is at (x, y): told by the centre's colour and the red disc of an
// antenna or a prism's holder around it (a sonic sensor has none).
inline Sensor SensorAt(LoadedPicture& picture, int x, int y)
{
  const COLORREF centre = picture.At(x, y);
  if (centre == kGreen && picture.At(x + 6, y - 4) == kRed)
    return Sensor::Prism;
  if (centre == kRed && picture.At(x + 6, y) == kRed)
    return Sensor::Antenna;
  if (centre == kYellow)
    return picture.At(x + 6, y) == kRed ? Sensor::PzAntenna : Sensor::Sonic;
  return Sensor::None;
}

// A page picture: 160 x 160 on the blue the pages leave unpainted (its four corners).
inline void ExpectPagePicture(LoadedPicture& picture)
{
  ASSERT_TRUE(picture.Loaded()) << "not among the library's bitmaps";
  EXPECT_EQ(picture.Width(), 160);
  EXPECT_EQ(picture.Height(), 160);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{159, 0}, std::pair{0, 159}, std::pair{159, 159}})
    EXPECT_EQ(picture.At(x, y), kPictureTransparent) << x << ", " << y;
}

// A menu icon (32 x 32) or button face (48 x 48): its corners are the key colour.
inline void ExpectKeyedPicture(LoadedPicture& picture, int side)
{
  ASSERT_TRUE(picture.Loaded()) << "not among the library's bitmaps";
  EXPECT_EQ(picture.Width(), side);
  EXPECT_EQ(picture.Height(), side);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{side - 1, 0}, std::pair{0, side - 1}})
    EXPECT_EQ(picture.At(x, y), kKey) << x << ", " << y;
  int drawn = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      drawn += picture.At(x, y) != kKey;
  EXPECT_GT(drawn, side * side / 8) << "something stands on the ground";
}

// The sensor a page picture of a side shows: the sensor at (left x, y) or (right x, y) and
// nothing at the other side's point.
inline void ExpectSensorOnSide(UINT id, Sensor sensor, bool left, int leftX, int rightX, int y)
{
  SCOPED_TRACE(testing::Message() << "picture " << id << ": " << Name(sensor) << (left ? " left" : " right"));
  LoadedPicture picture(id);
  ExpectPagePicture(picture);
  if (!picture.Loaded())
    return;
  EXPECT_EQ(SensorAt(picture, left ? leftX : rightX, y), sensor);
  EXPECT_EQ(SensorAt(picture, left ? rightX : leftX, y), Sensor::None);
}

} // namespace pavingpictures
