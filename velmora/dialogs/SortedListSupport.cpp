/*
 * Keeps a sorted owner-data list in step with objects known by index. The list holds the order and
 * the sort direction itself, so callers store the signed column they get back and pass it to the
 * next refill.
 */
#include "velmora/dialogs/SortedListSupport.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

namespace velmora::dialogs {

int RowOfObject(const VU21ListCtrl& list, int index)
{
  // A negative index, meaning no object, ends the loop at once and gives -1.
  for (int row = 0; index >= 0 && row < list.GetItemCount(); ++row)
    if (list.GetItemIndex(row) == index)
      return row;
  return -1;
}

void RefillSorted(VU21ListCtrl& list, int count, VU21ListCtrl::GenerateSortValueExFunction text,
                  VU21ListCtrl::CompareItemsFunction compare, void* data, int sortColumn, int current)
{
  list.DeleteAllItems();
  if (count > 0) {
    list.SetItemCountEx(count);
    list.InitialiseItemListEx(text, compare, nullptr);
    // The list turns a column asked for twice round; after the refill it starts unsorted, so
    // this restores the remembered column and direction.
    list.SortItemList(data, sortColumn, INT_MAX);
    if (current >= 0 && current < count)
      list.EnsureVisible(RowOfObject(list, current), FALSE);
  }
  list.Invalidate();
  list.SetFocus();
}

int SortByClick(VU21ListCtrl& list, void* data, int column, int sortColumn, int current)
{
  if (list.GetItemCount() == 0)
    return sortColumn;
  // The list itself decides whether to turn the order round, so the result is read back: a click
  // on column 2 gives 3 or -3.
  list.SortItemList(data, column + 1, INT_MAX);
  int key = INT_MAX;
  list.GetSortParameters(sortColumn, key);
  const int row = RowOfObject(list, current);
  if (row >= 0)
    list.EnsureVisible(row, FALSE);
  list.Invalidate();
  return sortColumn;
}

void FillDispInfo(NMLVDISPINFOW& info, const CString& text)
{
  if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0)
    return;
  // wcsncpy adds no terminator when the text fills its limit. With a buffer of 10, at most 9
  // characters are copied and the last place is set to zero.
  std::wcsncpy(info.item.pszText, text.GetString(), static_cast<size_t>(info.item.cchTextMax - 1));
  info.item.pszText[info.item.cchTextMax - 1] = 0;
}

int CompareIntegerKeys(const CString& a, const CString& b)
{
  const long x = std::wcstol(a.GetString(), nullptr, 10), y = std::wcstol(b.GetString(), nullptr, 10);
  // Compared as text, "10" would come before "9". An empty key reads as 0.
  return x < y ? -1 : x > y ? 1 : 0;
}

int CompareNumberKeys(const CString& a, const CString& b)
{
  const double x = std::wcstod(a.GetString(), nullptr), y = std::wcstod(b.GetString(), nullptr);
  return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace velmora::dialogs
