// CustomDrawListCtrlBase: a report list that turns the list's custom-draw, display-text, click,
// key and header notifications into overridable operations, so a derived list overrides only
// what it needs (cell texts of an owner-data list, cell colours, header clicks, column width and
// order changes, right clicks).
//
// CustomDrawListBase<List> holds the operations with their defaults and the window creation
// (style filters, owner data); CustomDrawListCtrlBase adds the notification routing, its runtime
// class and the header accessor.
#pragma once

#include "platform/mfc/Afx.h"

// Header notifications and sort marks the list routes (the framework's values).
#ifndef HDN_ENDTRACKW
#define HDN_ENDTRACKA (HDN_FIRST - 1)
#define HDN_ENDTRACKW (HDN_FIRST - 21)
#endif
#ifndef HDN_ENDDRAG
#define HDN_ENDDRAG (HDN_FIRST - 11)
#endif
#ifndef HDN_DIVIDERDBLCLICKW
#define HDN_DIVIDERDBLCLICKA (HDN_FIRST - 5)
#define HDN_DIVIDERDBLCLICKW (HDN_FIRST - 25)
#endif
#ifndef HDF_SORTUP
#define HDF_SORTUP 0x0400
#define HDF_SORTDOWN 0x0200
#endif
#ifndef CDDS_ITEMPREERASE
#define CDDS_ITEMPREERASE (CDDS_ITEM | CDDS_PREERASE)
#define CDDS_ITEMPOSTERASE (CDDS_ITEM | CDDS_POSTERASE)
#endif

// The header notification record (the framework's NMHEADER).
struct CustomDrawHeaderNotify {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEMW* pitem;
};

template <class List> class CustomDrawListBase : public List {
public:
  // ----- Custom-draw stages --------------------------------------------------------------------
  virtual LRESULT OnPostErase(NMLVCUSTOMDRAW*) { return 0; }
  virtual LRESULT OnPostPaint(NMLVCUSTOMDRAW*) { return 0; }
  virtual LRESULT OnPreErase(NMLVCUSTOMDRAW*) { return 0; }
  virtual LRESULT OnPrePaint(NMLVCUSTOMDRAW*) { return CDRF_NOTIFYITEMDRAW; }
  virtual LRESULT OnItemStage(NMLVCUSTOMDRAW*) { return 0; }
  virtual LRESULT OnItemPostErase(NMLVCUSTOMDRAW*) { return 0; }
  virtual LRESULT OnItemPostPaint(NMLVCUSTOMDRAW*) { return 0; }
  virtual LRESULT OnItemPreErase(NMLVCUSTOMDRAW*) { return 0; }
  // Sub-item notifications when WantsSubItemDraw answers true, else a new font when any item
  // hook changed the drawing (all three are asked), else 0.
  virtual LRESULT OnItemPrePaint(NMLVCUSTOMDRAW* cd)
  {
    if (WantsSubItemDraw(cd))
      return CDRF_NOTIFYSUBITEMDRAW;
    const bool a = ItemHookA(cd);
    const bool b = ItemHookB(cd);
    const bool c = ItemHookC(cd);
    return a || b || c ? CDRF_NEWFONT : 0;
  }
  // A new font when any sub-item hook changed the drawing (all three are asked), else 0.
  virtual LRESULT OnSubItemPrePaint(NMLVCUSTOMDRAW* cd)
  {
    const bool a = SubItemHookA(cd);
    const bool b = SubItemHookB(cd);
    const bool c = SubItemHookC(cd);
    return a || b || c ? CDRF_NEWFONT : 0;
  }
  virtual LRESULT OnSubItemPostPaint(NMLVCUSTOMDRAW*) { return 0; }
  virtual bool WantsSubItemDraw(NMLVCUSTOMDRAW*) { return false; }
  // Hooks that may change the record's font or colours; true when they did.
  virtual bool ItemHookA(NMLVCUSTOMDRAW*) { return false; }
  virtual bool ItemHookB(NMLVCUSTOMDRAW*) { return false; }
  virtual bool SubItemHookA(NMLVCUSTOMDRAW*) { return false; }
  // The derived lists set a cell's background colour here.
  virtual bool SubItemHookB(NMLVCUSTOMDRAW*) { return false; }
  virtual bool ItemHookC(NMLVCUSTOMDRAW*) { return false; }
  virtual bool SubItemHookC(NMLVCUSTOMDRAW*) { return false; }

  // ----- Clicks, texts and header changes ------------------------------------------------------
  // A click on a column header; the result is the notification's result.
  virtual LRESULT OnColumnClick(int /*column*/) { return 0; }
  // The text of a cell for display.
  virtual CString GetCellText(int /*item*/, int /*subItem*/) { return CString(); }
  // Asked at window creation: the list's rows come from the owner.
  virtual bool IsOwnerData() { return false; }
  // A right click in the list at a point in list client coordinates.
  virtual bool OnListRightClick(CPoint) { return false; }
  // A right click on a header column other than the first, at a point in screen coordinates.
  virtual bool OnHeaderRightClick(CPoint) { return false; }
  // The end of a header divider drag.
  virtual void OnColumnWidthChanged(int /*column*/, int /*width*/) {}
  // The end of a header item drag that changed the column order.
  virtual void OnColumnMoved(int /*column*/, int /*order*/) {}
  // Filter of the window style at creation.
  virtual DWORD FilterStyle(DWORD style) { return style; }
  // Filter of the list's extended style (LVS_EX_*), applied by the derived list once its window
  // exists. It is not applied to the window's own extended style, whose bits of the same values
  // mean other things (0x20 would make the list transparent to the mouse).
  virtual DWORD FilterExStyle(DWORD exStyle) { return exStyle; }
  virtual CHeaderCtrl* GetHeader() { return nullptr; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override
  {
    if (!List::PreCreateWindow(cs))
      return FALSE;
    cs.style = FilterStyle(cs.style);
    if (IsOwnerData())
      cs.style |= LVS_OWNERDATA;
    return TRUE;
  }
};

class CustomDrawListCtrlBase : public CustomDrawListBase<CListCtrl> {
  DECLARE_DYNAMIC(CustomDrawListCtrlBase)
public:
  CHeaderCtrl* GetHeader() override { return GetHeaderCtrl(); }
  // The header column last right-clicked; -1 when the click hit no column.
  int RightClickedHeaderColumn() const { return m_headerColumn; }
  // The virtual-key code of the key held down in the list; 0 when none.
  UINT HeldKey() const { return m_heldKey; }

  // Dispatches a custom-draw record by its stage (the notification's result).
  LRESULT DispatchCustomDraw(NMLVCUSTOMDRAW* cd);
  // Copies a cell text into a display buffer of `capacity` characters: whole with its
  // terminator when shorter, else cut to capacity - 1 and terminated in the last element.
  static void CopyCellText(const CString& text, wchar_t* buffer, int capacity);

protected:
  afx_msg void OnCustomDraw(NMHDR* nm, LRESULT* result);
  afx_msg void OnColumnClickNotify(NMHDR* nm, LRESULT* result);
  afx_msg void OnGetDispInfo(NMHDR* nm, LRESULT* result);
  afx_msg void OnKeyDownNotify(NMHDR* nm, LRESULT* result);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnRightClick(NMHDR* nm, LRESULT* result);
  afx_msg void OnNothing(NMHDR* nm, LRESULT* result);
  afx_msg void OnHeaderEndDrag(NMHDR* nm, LRESULT* result);
  afx_msg void OnHeaderEndTrack(NMHDR* nm, LRESULT* result);
  afx_msg void OnHeaderRightClickNotify(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()

  int m_headerColumn = -1;
  UINT m_heldKey = 0;
};
