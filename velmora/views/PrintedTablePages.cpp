#include "velmora/views/PrintedTablePages.h"

#include "pemrin/PrintTitleBlock.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::views {

int PrintRowsPerPage(int height, int rowHeight)
{
  if (rowHeight <= 0)
    return 1;
  return std::max(1, std::abs(height) / rowHeight - 1);
}

int PrintPageCount(int rows, int perPage)
{
  perPage = std::max(1, perPage);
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

} // namespace velmora::views
