// How the table views cut their rows into printed pages and measure a printed row: the page
// arithmetic at its edges, and the measures on a real page in the print font.
#include "velmora/views/PrintedTablePages.h"

#include "velmora/tests/PrintPageSupport.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(velmora::views::PrintRowsPerPage(c.height, c.rowHeight), c.want) << c.height << " / " << c.rowHeight;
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

} // namespace printed_table_pages_test
