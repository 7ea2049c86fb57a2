// The list box's state (internal): the combo box's drop-down list is a list box too.
#pragma once

#include "platform/gui/ControlsInternal.h"

#include <string>
#include <vector>

namespace platform::gui::ctl {

// Messages between a combo box and its drop-down list (inside the layer only).
constexpr UINT kComboListPick = 0x01AE;   // list -> combo: wParam index picked by the user
constexpr UINT kComboListCancel = 0x01AF; // list -> combo: the drop-down was dismissed
constexpr UINT kListSetCombo = 0x01AD;    // combo -> list: wParam the combo box window
constexpr UINT kEditSetCombo = 0x01AC;    // combo -> edit: wParam the combo box window

class ListBox : public Control {
public:
  explicit ListBox(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  struct Item {
    std::wstring text;
    ULONG_PTR data = 0;
    bool selected = false;
    int height = 0;
  };

  bool HasStrings() const;
  bool OwnerDraw() const;
  bool Multiple() const;
  bool Extended() const;
  bool MultiSel() const { return Multiple() || Extended(); }
  bool Notifies() const;
  int Count() const { return static_cast<int>(m_items.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  int ItemHeight(int i) const;
  int VisibleCount() const;
  RECT ItemRect(int i) const;
  int ItemAt(POINT p) const;
  void EnsureVisible(int i);
  int Insert(int index, LPARAM value);
  int SortedPosition(LPARAM value) const;
  void Delete(int index);
  void Reset();
  int Find(int after, LPCWSTR text, bool exact) const;
  void Select(int i, bool notify);
  void SetCaret(int i);
  void SelectRange(int a, int b, bool on);
  void ClearSelection();
  void MeasureItem(int i);
  void DrawItem(HDC dc, int i, UINT action, COLORREF normalText);
  void UpdateScroll();
  void ScrollTo(int top);
  void OnClick(POINT p, bool dbl);
  void OnKey(WPARAM key);
  void OnChar(wchar_t ch);
  void Pick(int i);
  bool HandleListMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  std::vector<Item> m_items;
  int m_sel = -1;
  int m_caret = -1;
  int m_anchor = -1;
  int m_top = 0;
  int m_itemHeight = 0;
  bool m_tracking = false;
  HWND m_combo = nullptr;
  bool m_scrollShown = false;
};

} // namespace platform::gui::ctl
