/*
 * Turns a page's map height and the print font's row height into rows per page and a page count,
 * then draws rows in that same low-metric mapping, so measured and printed rows agree.
 */
#include "velmora/views/PrintedTablePages.h"

#include "pemrin/PrintTitleBlock.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::views {

int PrintRowsPerPage(int height, int rowHeight)
{
  if (rowHeight <= 0)
    return 1;
  // The quotient is whole rows, less the heading: height -2700 with rows of 70 gives 38 - 1 = 37.
  return std::max(1, std::abs(height) / rowHeight - 1);
}

int PrintPageCount(int rows, int perPage)
{
  perPage = std::max(1, perPage);
  // Rounds up: 75 rows at 37 a page give 111 / 37 = 3 pages.
  return std::max(1, (rows + perPage - 1) / perPage);
}

int PrintRowHeight(CDC& dc)
{
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  return std::max(1, static_cast<int>(tm.tmHeight) * 7 / 5);
}

int PrintMapHeight(CDC& dc, unsigned short margins)
{
  CPrintTitleBlock block(&dc);
  block.SetMargins(margins);
  CRect map;
  block.GetMapRect(map);
  return std::abs(map.top - map.bottom);
}

CFont* BeginPrintedTablePage(CDC& dc, CFont& font, int points, const wchar_t* face)
{
  dc.SetMapMode(MM_LOMETRIC);
  dc.SelectStockObject(BLACK_PEN);
  dc.SelectStockObject(NULL_BRUSH);
  // CreatePointFont takes tenths of a point and sizes the font through the DC's mapping, so the
  // mode must be set first.
  font.CreatePointFont(10 * points, face, &dc);
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  return old;
}

void PrintTableRow(CDC& dc, int left, int top, int height, const std::vector<PrintedCell>& cells, int right,
                   bool lineAfterLast)
{
  int x = left;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const PrintedCell& cell = cells[i];
    CRect box(x, top, x + cell.width, top - height);
    dc.DrawText(cell.text, &box, cell.align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    x += cell.width;
    if (lineAfterLast || i + 1 < cells.size()) {
      dc.MoveTo(x, top);
      dc.LineTo(x, top - height);
    }
  }
  dc.MoveTo(left, top - height);
  dc.LineTo(right, top - height);
}

} // namespace velmora::views
