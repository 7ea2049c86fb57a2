// The list view's state (internal to the layer).
#pragma once

#include "platform/gui/CommCtrl.h"
#include "platform/gui/ControlsInternal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gui::ctl {

// The header asks its list view for the columns with this message (lParam: the vector).
constexpr UINT kHeaderGetColumns = 0x1FF0;
// Header -> list view: wParam the column clicked.
constexpr UINT kHeaderColumnClick = 0x1FF1;
// Label edit -> list view: wParam TRUE to keep the text, FALSE to cancel.
constexpr UINT kEndLabelEdit = 0x1FF2;
// Header -> list view: wParam the column, lParam the HDITEMW to store (its mask says what).
constexpr UINT kHeaderSetItem = 0x1FF3;

struct ListColumn {
  std::wstring text;
  int width = 60;
  int fmt = LVCFMT_LEFT;
  int subItem = 0;
  int image = -1;
};

class ListView : public Control {
public:
  explicit ListView(HWND hwnd) : Control(hwnd) {}

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  struct Item {
    std::vector<std::wstring> texts; // one per sub-item
    std::vector<bool> callbackText;  // LPSTR_TEXTCALLBACK per sub-item
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
    int indent = 0;
    std::uint64_t key = 0;       // the item's own number: found by it after the parent acted
    bool deleteNotified = false; // LVN_DELETEITEM sent; the item is on its way out
  };

  // Data (ListView.cpp)
  bool OwnerData() const { return (Style() & LVS_OWNERDATA) != 0; }
  bool SingleSel() const { return (Style() & LVS_SINGLESEL) != 0; }
  bool Report() const { return (Style() & LVS_TYPEMASK) == LVS_REPORT; }
  int Count() const { return OwnerData() ? m_ownerCount : static_cast<int>(m_items.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  UINT StateOf(int i) const;
  void StoreState(int i, UINT state);
  bool ChangeState(int i, UINT state, UINT mask, bool notify);
  void SetStateAll(UINT state, UINT mask);
  std::wstring TextOf(int item, int sub) const;
  int ImageOf(int item) const;
  LPARAM ParamOf(int item) const;
  int InsertItem(const LVITEMW& it);
  bool SetItem(const LVITEMW& it);
  bool GetItem(LVITEMW& it) const;
  // The index of the item numbered `key`, looked for at `hint` first; -1 when it is gone.
  int IndexOfKey(std::uint64_t key, int hint) const;
  void DeleteItem(int i);
  void DeleteAll();
  int NextItem(int start, UINT flags) const;
  int FindItem(int start, const LVFINDINFOW& find) const;
  void SortItems(PFNLVCOMPARE compare, LPARAM data);
  int InsertColumn(int index, const LVCOLUMNW& col);
  bool SetColumn(int index, const LVCOLUMNW& col);
  bool GetColumn(int index, LVCOLUMNW& col) const;
  int AutoWidth(int column, bool useHeader) const;
  bool HandleItemMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool HandleColumnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  LRESULT NotifyItem(UINT code, int item, int sub, UINT oldState, UINT newState, UINT changed, POINT pt);
  void NotifyChanged(int item, UINT oldState, UINT newState);

  // Geometry (ListViewPaint.cpp)
  int RowHeight() const;
  int HeaderHeight() const;
  int ColumnLeft(int column) const;
  int TotalWidth() const;
  RECT ItemRect(int item, int code) const;
  RECT SubItemRect(int item, int sub, int code) const;
  int PerPage() const;
  void EnsureVisible(int item, bool partialOk);
  void UpdateScroll();
  void LayoutHeader();
  int HitTest(POINT p, UINT& flags, int& sub) const;
  LRESULT CustomDraw(HDC dc, DWORD stage, int item, int sub, RECT rc, UINT state, NMLVCUSTOMDRAW* out);
  void DrawRow(HDC dc, int item, DWORD itemResult);
  void DrawCell(HDC dc, int item, int sub, const RECT& cell, COLORREF text, COLORREF back, bool selectedRow);
  void DrawCheck(HDC dc, const RECT& box, bool checked);

  // Input (ListViewInput.cpp)
  void OnButtonDown(POINT p, bool right, bool dbl);
  void OnButtonUp(POINT p);
  void OnKey(WPARAM key);
  void SelectOnly(int item);
  void SelectRange(int from, int to);
  void FocusItem(int item);
  HWND EditLabel(int item);
  void EndLabelEdit(bool keep);
  void OnScroll(int code, int pos);

  std::vector<ListColumn> m_columns;
  std::vector<Item> m_items;
  std::uint64_t m_lastKey = 0;
  std::vector<UINT> m_ownerStates; // states of a virtual list's items
  int m_ownerCount = 0;
  DWORD m_exStyle = 0;
  int m_top = 0;
  int m_scrollX = 0;
  int m_mark = -1;
  int m_rowHeight = 0;
  COLORREF m_bk = CLR_DEFAULT;
  COLORREF m_text = CLR_DEFAULT;
  COLORREF m_textBk = CLR_DEFAULT;
  HIMAGELIST m_images[3] = {nullptr, nullptr, nullptr};
  HWND m_header = nullptr;
  HWND m_edit = nullptr;
  int m_editItem = -1;
  bool m_pressed = false;
  int m_pressedItem = -1;
  bool m_clickOnSelected = false;
  bool m_rightPressed = false;
  bool m_dblclk = false;
  UINT_PTR m_editTimer = 0;
  UINT m_callbackMask = 0;
  HFONT m_cellFont = nullptr; // a font chosen by custom drawing for the cell being drawn
};

} // namespace platform::gui::ctl
