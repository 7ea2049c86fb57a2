// VU21ComboBox: the combo box of the control set, and its two variants.
//
// What it adds to the framework combo box:
//   - the supervisor lock: in lock set-up a click locks or unlocks the combo; a locked combo is
//     disabled (unless the supervisor is logged on, it also drops clicks);
//   - while disabled, a read-only edit (a VU21Edit) lies over it showing the current choice, so
//     that the choice stays readable;
//   - optional bitmaps in front of the items of an owner-drawn combo, one memory device context
//     per bitmap resource shared by all items that show it;
//   - selection by item data, and a drop-down height given in items (on the two handheld
//     models with small screens every click first makes the list five items tall);
//   - dark grey text (0x505050).
// VU21ComboBoxEx is an owner-drawn combo whose items carry their text, a bitmap of any size and a
// bold flag. VU21ComboBoxInPlace is the single combo that a list control opens over a cell; it
// reports the edit to its parent as an end-of-label-edit notification.
#pragma once

#include "platform/base/Collections.h"
#include "platform/mfc/Controls.h"

#include <map>

class CDataExchange;
class CQuantityUnits;
class VU21Edit;

class VU21ComboBox : public CComboBox {
  DECLARE_DYNCREATE(VU21ComboBox)
public:
  VU21ComboBox();
  ~VU21ComboBox() override;
  VU21ComboBox(const VU21ComboBox&) = delete;
  VU21ComboBox& operator=(const VU21ComboBox&) = delete;

  void SetUnits(CQuantityUnits* pUnits) { m_pUnits = pUnits; }
  CQuantityUnits* Units() const { return m_pUnits; }

  // The new item's index, or -1 when the combo refused the text. A non-zero item data is stored
  // with the item; an owner-drawn combo shows the bitmap resource in front of the text.
  int AddString(const wchar_t* text, UINT nBitmapID, DWORD dwItemData);
  // CB_SETCURSEL's result; the overlay (when it exists) shows the chosen item's text.
  int SetCurSel(int nIndex);
  // Selects the first item whose item data is dwData; nothing changes when none has it.
  void SetCurSelByItemData(DWORD dwData);
  // The item data of the selection; 0xFFFFFFFF (CB_ERR) without a selection.
  DWORD GetCurSelItemData();

  // Enabled when the last requested state is enabled and the combo is not locked; repaints.
  virtual void Refresh();
  // Stores the requested state; enables the window only when that is enabled and unlocked.
  virtual void EnableWindow(BOOL bEnable);
  // Shows or hides the overlay with the combo (SW_SHOW, SW_HIDE; other commands act on the
  // combo alone).
  virtual BOOL ShowWindow(int nCmdShow);
  // Dark grey text on the framework's default brush.
  virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  // Owner drawing: the item's bitmap (ANDed onto the background) and its text beside it.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

  // The read-only edit shown over the combo while it is disabled (its window is made on the
  // first disabling once the dialog is known).
  VU21Edit* OverlayEdit() const { return m_pOverlayEdit; }
  // The number of memory device contexts made (one per bitmap resource id).
  int BitmapContextCount() const
  {
    int n = 0;
    for (const auto& [id, context] : m_bitmapDCs)
      n += context.dc != nullptr;
    return n;
  }

  CQuantityUnits* m_pUnits;
  int m_nCtrlID = 0;
  HWND m_hDialog = nullptr;
  BOOL m_bEnable = TRUE;

protected:
  // The list m items tall (each as high as the selection field).
  void SetDropDownHeightbyItems(int nItems);
  bool OnVerifyLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT, CPoint) {}
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  bool IsLocked() const;

  struct ItemImage {
    CString text;
    UINT bitmapId = 0;
  };
  struct BitmapContext {
    HDC dc = nullptr;
    int width = 0;
    int height = 0;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
  };
  // A memory context holding the bitmap resource `id` (no bitmap and a size of 0 when it does
  // not load), compatible with `reference`.
  static BitmapContext MakeBitmapContext(HDC reference, UINT id);
  void SetDrawnItemHeight(int item, int height);
  static void FreeBitmapContext(BitmapContext& context);
  // Fills the text rectangle in the colours of the item's state, ANDs the bitmap on and draws
  // the text single-line, vertically centred.
  static void DrawImageItem(const DRAWITEMSTRUCT& dis, const CString& text, HDC bitmapDC, int width, int height,
                            HFONT font);

  VU21Edit* m_pOverlayEdit;
  std::map<int, ItemImage> m_itemImages;
  std::map<UINT, BitmapContext> m_bitmapDCs;

  DECLARE_MESSAGE_MAP()

private:
  void ShowOverlay();
  void HideOverlay();
  CRect OverlayRect() const;
};

// The items of a VU21ComboBoxEx.
struct VU21COMBOBOXITEMDATA {
  CString strText;
  int bBold = 0;
  HDC hDC = nullptr;
  int nWidth = 0;
  int nHeight = 0;
};

class VU21ComboBoxEx : public VU21ComboBox {
  DECLARE_DYNCREATE(VU21ComboBoxEx)
public:
  VU21ComboBoxEx();
  ~VU21ComboBoxEx() override;

  // A memory context with the bitmap resource (24 x 24 without one), then the second form.
  void SetItem(int nIndex, CString strText, int nBitmapID, int bBold);
  // The first call switches the combo to its item list (22-pixel items); an index not yet in the
  // list appends the text as a new item.
  void SetItem(int nIndex, CString strText, int nWidth, int nHeight, HDC hDC, int bBold);
  CString GetItemText(int nIndex);
  void ResetItemList();
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  int m_bItemList = 0;
  CMap<int, int, VU21COMBOBOXITEMDATA, VU21COMBOBOXITEMDATA> m_items;

protected:
  DECLARE_MESSAGE_MAP()

private:
  // The contexts SetItem made from bitmap resources, freed with the combo.
  std::map<int, BitmapContext> m_ownContexts;
};

class VU21ComboBoxInPlace : public VU21ComboBox {
public:
  // The single instance, made (without a window) on first use.
  static VU21ComboBoxInPlace* GetInstance();
  static void DeleteInstance();

  // Opens the combo over a cell of row nRow and column nColumn of pParent with the choices
  // pItems. The text reported on Escape is strText (an empty one keeps the previous), or with a
  // selection index other than -1 that entry of the choices. TRUE when the combo exists.
  BOOL ShowComboCtrl(DWORD dwStyle, const CRect& rect, CWnd* pParent, UINT nID, int nRow, int nColumn,
                     CStringList* pItems, CString strText, int nSel);
  // Return and Escape go to the combo itself, not to the dialog.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int Row() const { return m_nRow; }
  int Column() const { return m_nColumn; }

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnCloseup();
  DECLARE_MESSAGE_MAP()

private:
  VU21ComboBoxInPlace();
  ~VU21ComboBoxInPlace() override;
  VU21ComboBoxInPlace(const VU21ComboBoxInPlace&) = delete;
  VU21ComboBoxInPlace& operator=(const VU21ComboBoxInPlace&) = delete;

  int m_nRow = -1;
  int m_nColumn = -1;
  BOOL m_bCancelled = FALSE;
  CString m_strOriginal;
  CStringList m_items;
  static VU21ComboBoxInPlace* m_pInPlaceCombo;
};

void DDX_V21ComboControl(CDataExchange* pDX, int nIDC, VU21ComboBox& rControl);
