// What the owner-data list pages of the road templates share: refilling a list sorted by the
// remembered column, a header click, the row of an object, the cell text of a display request
// and the comparisons of numeric sort keys.
#pragma once

#include "pemrin/ListCtrl.h"
#include "platform/mfc/Afx.h"

namespace velmora::dialogs {

// The row that shows object `index`, or -1.
int RowOfObject(const VU21ListCtrl& list, int index);
// Empties the list and, with objects, gives it `count` rows sorted by `sortColumn` (1-based,
// negative descending) through the callbacks, `data` passed to `text`, with the row of `current`
// scrolled into view; then repaints and focuses it.
void RefillSorted(VU21ListCtrl& list, int count, VU21ListCtrl::GenerateSortValueExFunction text,
                  VU21ListCtrl::CompareItemsFunction compare, void* data, int sortColumn, int current);
// A click on the header of `column` (0-based): sorts by it, the same column again turning the
// order round; keeps `current` in view and gives the new sort column. An empty list keeps
// `sortColumn`.
int SortByClick(VU21ListCtrl& list, void* data, int column, int sortColumn, int current);
// Writes `text` into a list's display request, cut to its buffer.
void FillDispInfo(NMLVDISPINFOW& info, const CString& text);
// Sort keys written as "%i" and "%0.12lf", compared as the numbers they hold.
int CompareIntegerKeys(const CString& a, const CString& b);
int CompareNumberKeys(const CString& a, const CString& b);

} // namespace velmora::dialogs
