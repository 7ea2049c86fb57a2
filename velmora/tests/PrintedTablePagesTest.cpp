// How the table views cut their rows into printed pages, measure a printed row and print it: the
// page arithmetic at its edges, the measures on a real page in the print font, and a row's texts
// and lines on a real page.
#include "velmora/views/PrintedTablePages.h"

#include "velmora/tests/PrintPageSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace printed_table_pages_test {

// Rows a page holds: the heading takes a row; a map lower than two rows (or rows of no height)
// still prints one row a page; the low-metric mapping's downward height counts the same.
TEST(PrintedTablePages, RowsPerPage)
{
  const struct {
    int height, rowHeight, want;
  } cases[] = {
      {1000, 100, 9}, {1050, 100, 9}, {-1000, 100, 9}, {200, 100, 1},
      {150, 100, 1},  {0, 100, 1},    {1000, 0, 1},    {1000, -5, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(velmora::views::PrintRowsPerPage(c.height, c.rowHeight), c.want)
        << c.height << " / " << c.rowHeight;
}

// Pages the rows take: whole pages plus one for the rest; an empty table still prints its heading;
// a count of no rows a page is taken as one.
TEST(PrintedTablePages, PageCount)
{
  const struct {
    int rows, perPage, want;
  } cases[] = {
      {0, 40, 1}, {1, 40, 1}, {40, 40, 1}, {41, 40, 2}, {80, 40, 2}, {81, 40, 3}, {3, 0, 3}, {3, -2, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(velmora::views::PrintPageCount(c.rows, c.perPage), c.want) << c.rows << " / " << c.perPage;
}

// On a real A4 page: the measures are taken in the low-metric mapping with the font asked for,
// the DC comes back with its mapping and font, and wider margins take their height off the map.
TEST(PrintedTablePages, MeasuresOnAPage)
{
  velmora::test::ScratchPdfPage page(210, 297, 100);
  ASSERT_TRUE(page.Open());
  CDC& dc = page.Dc();
  const HDC hdc = page.Handle();
  const int modeBefore = dc.GetMapMode();
  const HGDIOBJ fontBefore = ::GetCurrentObject(hdc, OBJ_FONT);
  ASSERT_NE(modeBefore, MM_LOMETRIC);

  struct Seen {
    int mode, rowHeight, narrowMap, wideMap;
  };
  auto measure = [](CDC& on) {
    return Seen{on.GetMapMode(), velmora::views::PrintRowHeight(on), velmora::views::PrintMapHeight(on, 20),
                velmora::views::PrintMapHeight(on, 100)};
  };
  const Seen small = velmora::views::MeasureInPrintFont(dc, 8, L"MS Sans Serif", measure);
  EXPECT_EQ(dc.GetMapMode(), modeBefore);
  EXPECT_EQ(::GetCurrentObject(hdc, OBJ_FONT), fontBefore);
  const Seen large = velmora::views::MeasureInPrintFont(dc, 16, L"MS Sans Serif", measure);

  EXPECT_EQ(small.mode, MM_LOMETRIC);
  // An 8-point font is about 2.8 mm high, a row 7/5 of it; twice the points, about twice the row.
  EXPECT_GT(small.rowHeight, 20);
  EXPECT_LT(small.rowHeight, 80);
  EXPECT_NEAR(large.rowHeight, 2.0 * small.rowHeight, 0.25 * small.rowHeight);
  // 297 mm less the margins and the title block; 8 mm more at the top and at the bottom.
  EXPECT_GT(small.narrowMap, 2000);
  EXPECT_LT(small.narrowMap, 2970 - 40);
  EXPECT_EQ(small.narrowMap - small.wideMap, 160);
  EXPECT_EQ(large.narrowMap, small.narrowMap);
}

// A printed row on a real page: the page is made ready (mapping, transparent texts, the font
// asked for, the old font given back); each text lies in its own cell and an empty cell stays
// blank; a line stands after every cell but the last, after the last too when asked, and under
// the row.
TEST(PrintedTablePages, RowsDrawTheirCellsAndLines)
{
  velmora::test::ScratchPdfPage page(210, 297, 200);
  ASSERT_TRUE(page.Open());
  CDC& dc = page.Dc();
  const HDC hdc = page.Handle();
  const HGDIOBJ fontBefore = ::GetCurrentObject(hdc, OBJ_FONT);
  CFont font;
  CFont* old = velmora::views::BeginPrintedTablePage(dc, font, 12, L"MS Sans Serif");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetSafeHandle(), fontBefore);
  EXPECT_EQ(::GetCurrentObject(hdc, OBJ_FONT), font.GetSafeHandle());
  EXPECT_EQ(dc.GetMapMode(), MM_LOMETRIC);
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);

  // Two rows of three 40 mm cells from 10 mm, 8 mm high, the line under them to 150 mm.
  const std::vector<velmora::views::PrintedCell> cells = {
      {400, L"WWW", DT_CENTER}, {400, L"", DT_CENTER}, {400, L"WWW", DT_RIGHT}};
  velmora::views::PrintTableRow(dc, 100, -100, 80, cells, 1500);
  velmora::views::PrintTableRow(dc, 100, -300, 80, cells, 1500, true);

  // Ink in a low-metric rectangle (left, top, right, bottom), read in device pixels.
  auto ink = [&](int left, int top, int right, int bottom) {
    POINT corners[2] = {{left, top}, {right, bottom}};
    dc.LPtoDP(corners, 2);
    dc.SetMapMode(MM_TEXT);
    int dark = 0;
    for (int y = std::min(corners[0].y, corners[1].y); y <= std::max(corners[0].y, corners[1].y); ++y)
      for (int x = std::min(corners[0].x, corners[1].x); x <= std::max(corners[0].x, corners[1].x); ++x)
        dark += (::GetPixel(hdc, x, y) & 0xFFFFFF) != RGB(255, 255, 255);
    dc.SetMapMode(MM_LOMETRIC);
    return dark;
  };
  for (const int top : {-100, -300}) {
    const bool closed = top == -300;
    const std::string row = closed ? "closed row" : "open row";
    // The lines after the first and second cells, under the row and (closed) after the last, read
    // above the texts (the right-aligned one reaches its cell's edge).
    EXPECT_GT(ink(495, top - 3, 505, top - 12), 0) << row;
    EXPECT_GT(ink(895, top - 3, 905, top - 12), 0) << row;
    EXPECT_EQ(ink(1295, top - 3, 1305, top - 12) > 0, closed) << row;
    EXPECT_GT(ink(1350, top - 75, 1450, top - 85), 0) << row << ": the line under runs to its right end";
    EXPECT_EQ(ink(1550, top - 75, 1650, top - 85), 0) << row;
    EXPECT_EQ(ink(95, top - 3, 105, top - 12), 0) << row << ": no line before the first cell";
    // Centred text in the first cell, none in the second, right-aligned in the third.
    EXPECT_GT(ink(250, top - 10, 350, top - 70), 0) << row;
    EXPECT_EQ(ink(110, top - 10, 180, top - 70), 0) << row;
    EXPECT_EQ(ink(510, top - 10, 890, top - 70), 0) << row;
    EXPECT_GT(ink(1200, top - 10, 1290, top - 70), 0) << row;
    EXPECT_EQ(ink(910, top - 10, 1050, top - 70), 0) << row;
  }
  dc.SelectObject(old);
}

} // namespace printed_table_pages_test
