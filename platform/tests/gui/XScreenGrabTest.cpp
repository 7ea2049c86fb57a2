// The tests' screen grabs on a private X server: a window that goes between the request that
// found it and the grab (a program replacing its window as it comes up) makes the grab come back
// empty; the X library's default would end the test program there, leaving the program under
// test and the X server running with its output.
#include "testsupport/XScreenGrab.h"
#include "testsupport/XServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ScreenGrab : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (!xgrab::Available())
      GTEST_SKIP() << "built without the X library";
    ASSERT_TRUE(testsupport::XServer::Installed()) << "Xvfb is missing (scripts/packages.txt)";
    m_server = std::make_unique<testsupport::XServer>(Screen());
    ASSERT_TRUE(m_server->Running()) << "Xvfb did not start";
  }
  virtual const char* Screen() const { return "320x240x24"; }
  std::unique_ptr<testsupport::XServer> m_server;
};

} // namespace

TEST_F(ScreenGrab, AWindowGoneAfterItWasFoundGivesAnEmptyPicture)
{
  const std::string display = m_server->Display();
  unsigned long gone = 0;
  {
    xgrab::Cover window(display, 10, 10, 40, 30);
    ASSERT_TRUE(window.Shown());
    gone = window.Id();
    const xgrab::Picture shown = xgrab::GrabWindow(display, gone);
    EXPECT_EQ(shown.width, 40);
    EXPECT_EQ(shown.height, 30);
    EXPECT_EQ(xgrab::GrabNamedWindow(display, "Cover").width, 40);
  }
  // The id is the one found while the window stood; the window has gone since.
  EXPECT_EQ(xgrab::GrabWindow(display, gone).width, 0);
  EXPECT_EQ(xgrab::GrabNamedWindow(display, "Cover").width, 0);
  EXPECT_FALSE(xgrab::SendKey(display, "Cover", "h", true));
}

// A window filled with a colour comes back as that colour in every pixel, 0xRRGGBB, at the
// usual depth (read a row at a time) and at 16 bits (read pixel by pixel, each channel scaled
// from its bits).
struct FillCase {
  const char* screen;
  uint32_t fill;
  uint32_t grabbed;
};

class ScreenGrabFill : public ScreenGrab, public ::testing::WithParamInterface<FillCase> {
protected:
  const char* Screen() const override { return GetParam().screen; }
};

TEST_P(ScreenGrabFill, EveryPixelHoldsTheFillColour)
{
  xgrab::Cover window(m_server->Display(), 5, 7, 33, 9, GetParam().fill);
  ASSERT_TRUE(window.Shown());
  const xgrab::Picture picture = xgrab::GrabWindow(m_server->Display(), window.Id());
  ASSERT_EQ(picture.width, 33);
  ASSERT_EQ(picture.height, 9);
  ASSERT_EQ(picture.pixels.size(), 33u * 9u);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    ASSERT_EQ(picture.pixels[i], GetParam().grabbed) << "pixel " << i << " of " << std::hex << GetParam().fill;
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenGrabFill,
                         ::testing::Values(FillCase{"320x240x24", 0x336699, 0x336699},
                                           FillCase{"320x240x24", 0xFE0102, 0xFE0102},
                                           // 5-6-5 bits: 0x33 -> 6/31, 0x66 -> 25/63, 0x99 -> 19/31, scaled back to 8 bits
                                           FillCase{"320x240x16", 0x336699, 0x31659C}));
