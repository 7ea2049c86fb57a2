// A dialog that owns a report list of the control set as the suite's dialogs do: it keeps the
// records, supplies the rows of the virtual list through the row tags, sorts on a header click and
// records what the list tells it (V21LM_* messages). Shared by the list tests and the program
// that shows the list on a real X display.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "pemrin/tests/data/PemrinTestIds.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace listtest {

// A record: its machine, tool and depth texts (columns 1 to 3).
using Record = std::array<std::wstring, 3>;

struct EndEdit {
  UINT listId;
  int row;
  int column;
  bool cancelled;
  std::wstring text;
};

// Compares texts as they are.
inline int CompareTexts(int, const CString* a, const CString* b)
{
  return wcscmp(a->GetString(), b->GetString());
}

class CListOwnerDlg : public VU21GenericDlg {
public:
  // `own` is the list object to bind (a test may pass a derived one).
  explicit CListOwnerDlg(std::vector<Record> rows,
                         std::unique_ptr<VU21ListCtrl> own = std::make_unique<VU21ListCtrl>())
      : VU21GenericDlg(IDD_LIST), m_list(std::move(own)), list(*m_list), records(std::move(rows))
  {
  }

private:
  std::unique_ptr<VU21ListCtrl> m_list;

public:
  VU21ListCtrl& list;
  std::vector<Record> records;
  std::vector<std::wstring> choices{L"Blade", L"Bucket", L"Ripper"};
  // Cells (row of a record, column 1 to 3) that the colour callback paints, and their colour.
  std::vector<std::pair<int, int>> coloured;
  COLORREF colour = RGB(200, 0, 0);
  VU21ListCtrl::CompareItemsFunction compare = &CompareTexts;
  std::function<void(CListOwnerDlg&)> onInit;

  std::vector<EndEdit> ends;
  std::vector<int> comboAsks; // the columns whose choices were asked for
  std::vector<VU21ListCtrl::SELECTION_RANGE> ranges, shifts;
  std::vector<VU21ListCtrl::CLICK_RECORD> clicks;
  std::vector<int> columnClicks;

  // The record texts in display order for one column (1 to 3).
  std::vector<std::wstring> Column(int column) const
  {
    std::vector<std::wstring> texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
      texts.push_back(list.GetItemText(row, column - 1).GetString());
    return texts;
  }

  void SetRecords(std::vector<Record> rows)
  {
    records = std::move(rows);
    list.SetItemCountEx(static_cast<int>(records.size()));
    list.RefreshItemList();
  }

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, list);
  }

  BOOL OnInitDialog() override
  {
    VU21GenericDlg::OnInitDialog();
    const wchar_t* titles[] = {L"Machine", L"Tool", L"Depth"};
    for (int c = 0; c < 3; ++c)
      list.InsertColumn(c, titles[c], LVCFMT_LEFT, 130);
    list.SetItemCountEx(static_cast<int>(records.size()));
    list.InitialiseItemListEx(&CListOwnerDlg::Generate, compare, &CListOwnerDlg::Colour);
    if (onInit)
      onInit(*this);
    return TRUE;
  }

  void OnOK() override {}
  void OnCancel() override {}

  static CString Generate(const void* data, int item, int column)
  {
    const auto* self = static_cast<const CListOwnerDlg*>(data);
    if (!self || item < 0 || item >= static_cast<int>(self->records.size()) || column < 1 || column > 3)
      return CString();
    return CString(self->records[static_cast<size_t>(item)][static_cast<size_t>(column - 1)].c_str());
  }

  static bool Colour(const void* data, int row, int column, COLORREF& colour)
  {
    const auto* self = static_cast<const CListOwnerDlg*>(data);
    if (!self)
      return false;
    const int record = self->list.GetItemIndex(row);
    for (const auto& cell : self->coloured)
      if (cell.first == record && cell.second == column) {
        colour = self->colour;
        return true;
      }
    return false;
  }

  void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
  {
    auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
    const int record = list.GetItemIndex(info->item.iItem);
    if ((info->item.mask & LVIF_TEXT) && record >= 0 && record < static_cast<int>(records.size()) &&
        info->item.iSubItem >= 0 && info->item.iSubItem < 3 && info->item.pszText &&
        info->item.cchTextMax > 0) {
      const std::wstring& text =
          records[static_cast<size_t>(record)][static_cast<size_t>(info->item.iSubItem)];
      wcsncpy(info->item.pszText, text.c_str(), static_cast<size_t>(info->item.cchTextMax - 1));
      info->item.pszText[info->item.cchTextMax - 1] = L'\0';
    }
    *pResult = 0;
  }

  void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
  {
    auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    columnClicks.push_back(info->iSubItem);
    list.SortItemList(this, info->iSubItem + 1, INT_MAX);
    list.Invalidate();
    *pResult = 0;
  }

  LRESULT OnEndEdit(WPARAM wParam, LPARAM lParam)
  {
    const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
    ends.push_back(EndEdit{static_cast<UINT>(wParam), info->item.iItem, info->item.iSubItem,
                           info->item.pszText == nullptr, info->item.pszText ? info->item.pszText : L""});
    return 0;
  }
  LRESULT OnGetComboList(WPARAM wParam, LPARAM lParam)
  {
    comboAsks.push_back(static_cast<int>(wParam));
    auto* list = reinterpret_cast<CStringList*>(lParam);
    for (const std::wstring& c : choices)
      list->AddTail(CString(c.c_str()));
    return 0;
  }
  LRESULT OnSelectRange(WPARAM, LPARAM lParam)
  {
    ranges.push_back(*reinterpret_cast<const VU21ListCtrl::SELECTION_RANGE*>(lParam));
    return 0;
  }
  LRESULT OnShiftSelect(WPARAM, LPARAM lParam)
  {
    shifts.push_back(*reinterpret_cast<const VU21ListCtrl::SELECTION_RANGE*>(lParam));
    return 0;
  }
  LRESULT OnCellClicked(WPARAM, LPARAM lParam)
  {
    clicks.push_back(*reinterpret_cast<const VU21ListCtrl::CLICK_RECORD*>(lParam));
    return 0;
  }

  DECLARE_MESSAGE_MAP()
};

} // namespace listtest
