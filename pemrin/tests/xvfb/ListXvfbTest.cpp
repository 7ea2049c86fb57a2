// Runs the list program on a private X server (Xvfb) with the SDL2 display back end and works its
// report list through the X server: a click on the tool column's title sorts the rows by tool
// with the ascending arrow beside the title; a click on a tool cell selects its row, a second
// click opens the choices in place, a click drops their list and a click picks the third. The
// screen the program saved with the choice in its row is kept.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(ListOnX, HeaderClickSortsAndAComboCellTakesAPick)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, LISTDEMO_PROGRAM, "listdemo");
  ASSERT_TRUE(demo.Started());
  const fs::path &shot = demo.shot, &out = demo.out;
  auto report = WaitForReport(out, "header", 30s);
  ASSERT_EQ(report.count("header"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("display"), "sdl");

  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("header")), 30s);
  auto click = [&](int sx, int sy) { return x.ClickAt(origin, sx, sy); };

  const Box header = ParseBox(report.at("header"));
  ASSERT_TRUE(click(header.CentreX(), header.CentreY()));
  report = WaitForReport(out, "cell", 30s);
  ASSERT_EQ(report.count("sorted"), 1u) << "the click sorted nothing\n" << ReadAll(out);
  EXPECT_EQ(report.at("sorted"), "2");
  EXPECT_EQ(report.at("tools"), "Blade,Bucket,Bucket,Ripper");

  // The first click on a tool cell selects its row; a second one, elsewhere in the cell so that
  // it is no double click, opens the choices.
  const Box cell = ParseBox(report.at("cell"));
  ASSERT_TRUE(click(cell.left + 15, cell.CentreY()));
  ASSERT_TRUE(WaitForValue(out, "selected", "1", 30s)) << ReadAll(out);
  ASSERT_TRUE(click(cell.right - 25, cell.CentreY()));
  report = WaitForReport(out, "itemheight", 30s);
  ASSERT_EQ(report.count("choices"), 1u) << "no choices\n" << ReadAll(out);
  const Box field = ParseBox(report.at("choices"));
  const int itemHeight = std::stoi(report.at("itemheight"));
  ASSERT_GT(itemHeight, 0);
  EXPECT_EQ(field.left, cell.left);

  // The field's list drops under a click on the field; the third choice is picked in it.
  ASSERT_TRUE(click(field.CentreX(), cell.CentreY()));
  report = WaitForReport(out, "dropped", 30s);
  ASSERT_EQ(report.count("dropped"), 1u) << "the list did not drop\n" << ReadAll(out);
  // The list hangs under the field: the middle of its third entry.
  const Box dropped = ParseBox(report.at("dropped"));
  const int third = field.bottom + itemHeight * 5 / 2;
  ASSERT_LT(third, dropped.bottom);
  ASSERT_TRUE(click(dropped.CentreX(), third));

  report = WaitForReport(out, "end", 30s);
  EXPECT_EQ(report["picked"], "1,1,Ripper") << ReadAll(out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(out);

  // The saved screen keeps the sort arrow beside the tool column's title: dark pixels right of
  // the title's text, and none in the machine column's title.
  ASSERT_TRUE(fs::exists(shot)) << ReadAll(out);
  const xgrab::Picture screen = LoadPng(shot);
  ASSERT_EQ(screen.width, 1280);
  auto arrowPixels = [&](const Box& b) {
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
      for (int xx = b.left; xx < b.right; ++xx)
        n += screen.At(xx, y) == 0x404040;
    return n;
  };
  EXPECT_EQ(arrowPixels(header), 25) << "the 9 x 5 arrow";
  const Box machine{header.left - header.Width(), header.top, header.left, header.bottom};
  EXPECT_EQ(arrowPixels(machine), 0);
  // Row 1 now shows the pick in dark text.
  EXPECT_GT(DarkPixels(screen, cell), 20);
  x.Stop();
}

} // namespace
