// How the table views (point list, alignment table, vertical elements) measure their printed
// rows, cut them into pages and print them: a heading row on every page, then as many rows as the
// map area of the title block holds. The measures are taken in the low-metric mapping with the
// print font, as the pages print: a font made in device units measured other rows than the pages
// hold, and the count left pages blank or rows out.
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

namespace velmora::views {

// Table rows on one printed page for a map area `height` high (either sign: the low-metric mapping
// counts downwards) and rows `rowHeight` high; one row is the heading. At least one, so that a map
// area lower than two rows still prints one row a page.
int PrintRowsPerPage(int height, int rowHeight);
// Pages that `rows` rows take at `perPage` a page: at least one, so that an empty table still
// prints its heading and title block.
int PrintPageCount(int rows, int perPage);

// The height of a printed row for the font selected on `dc`: 7/5 of the font's, at least 1.
int PrintRowHeight(CDC& dc);
// The height of the title block's map area on `dc` with `margins` all round the page.
int PrintMapHeight(CDC& dc, unsigned short margins);

// Runs `measure(dc)` in the low-metric mapping with a `points`-point font of `face` selected, and
// gives the DC back with its mapping and font as they were.
template <class Measure> auto MeasureInPrintFont(CDC& dc, int points, const wchar_t* face, Measure measure)
{
  const int oldMode = dc.SetMapMode(MM_LOMETRIC);
  CFont font;
  font.CreatePointFont(10 * points, face, &dc);
  CFont* old = dc.SelectObject(&font);
  const auto measured = measure(dc);
  dc.SelectObject(old);
  dc.SetMapMode(oldMode);
  return measured;
}

// Makes `dc` ready for a table page: the low-metric mapping, the black pen, no fill, transparent
// texts, and `font` made as a `points`-point font of `face` and selected. Gives the font `dc`
// held before, for the caller to put back.
CFont* BeginPrintedTablePage(CDC& dc, CFont& font, int points, const wchar_t* face);

// A printed cell: its width, its text and how the text sits in it (DT_CENTER, DT_RIGHT...).
struct PrintedCell {
  int width;
  CString text;
  UINT align;
};
// Prints one row of `cells` from `left` with its top at `top` (the low-metric mapping counts
// downwards) and `height` high: each text on one line in its cell, a line after each cell but the
// last (after the last too with `lineAfterLast`), then the line under the row from `left` to `right`.
void PrintTableRow(CDC& dc, int left, int top, int height, const std::vector<PrintedCell>& cells, int right,
                   bool lineAfterLast = false);

} // namespace velmora::views
