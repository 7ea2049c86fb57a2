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
    m_server = std::make_unique<testsupport::XServer>("320x240x24");
    ASSERT_TRUE(m_server->Running()) << "Xvfb did not start";
  }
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
