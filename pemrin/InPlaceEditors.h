// Two short-lived controls that edit one cell of a framework list control in place: a text edit
// (CInPlaceEdit) and a drop-down list of choices (CInPlaceComboBox). The dialog creates one with
// `new` over the cell, as a child of the list; it takes the focus, and on losing it reports the
// result as an end-of-label-edit notification (as the list itself would) and deletes itself.
//
// The result, an NMLVDISPINFO sent with WM_NOTIFY:
//                      CInPlaceEdit                           CInPlaceComboBox
//   receiver           the edit's top-level parent            the list's parent
//   wParam             0                                      the list's control id
//   hdr.hwndFrom       the list (the edit's parent)           the list (the combo's parent)
//   hdr.idFrom         the edit's control id                  the combo's control id
//   item.pszText       the text; empty (length 0) when        the window text; empty when
//                      refused or cancelled                   cancelled
//   item.state         1 cancelled, 2 refused, 0 accepted     1 cancelled, 0 otherwise
//   item.lParam        the exit key (InPlaceExitKey)          0
#pragma once

#include "pemrin/ComboBox.h"
#include "platform/mfc/Controls.h"

// How the text of a CInPlaceEdit is checked when the edit ends; the empty text always passes.
// Based on int, so that any value a caller passes is a value of the type (and checks nothing).
enum inplaceEdit_validation : int {
  inplaceEdit_Real = 0,            // wcstod reads it to its end
  inplaceEdit_PositiveReal = 1,    // as Real, and 0 or more
  inplaceEdit_Integer = 2,         // wcstol (base 10) reads it to its end
  inplaceEdit_PositiveInteger = 3, // as Integer, and 0 or more
  inplaceEdit_Alpha = 4,           // letters only
  inplaceEdit_AlphaNumeric = 5,    // letters and digits only
  inplaceEdit_None = 6,            // always (so does any other value)
};

// How an edit ended, in the notification's item.state: a cancel and a refusal both report an
// empty text, so the state tells them apart from each other and from an accepted empty text.
enum InPlaceEndState : UINT {
  inplaceEnd_Accepted = 0,
  inplaceEnd_Cancelled = 1,
  inplaceEnd_Refused = 2, // CInPlaceEdit only: the text failed its validation
};

// How a CInPlaceEdit was left: the notification's lParam.
enum InPlaceExitKey {
  inplaceExit_Up = 0,
  inplaceExit_Down = 1,
  inplaceExit_Tab = 2,
  inplaceExit_ShiftTab = 3,
  inplaceExit_Other = 6, // Enter, Escape, a click elsewhere
};

// Whether `text` passes `validation`.
bool InPlaceTextAccepted(const CString& text, inplaceEdit_validation validation);

class CInPlaceEdit : public CEdit {
public:
  CInPlaceEdit(int nItem, int nSubItem, CString sInitText);
  CInPlaceEdit(int nItem, int nSubItem, CString sInitText, inplaceEdit_validation validation);
  // Row and column 0, no validation: no caller in the suite uses it.
  CInPlaceEdit();
  ~CInPlaceEdit() override;

  // Whether the whole text is selected when the edit opens (default on); before Create.
  void SetSelectAll(int selectAll) { m_bSelectAll = selectAll; }

  // Tab, Shift+Tab, Up and Down end the edit (noting the exit key); Enter, Escape, Delete and
  // Ctrl+key go to the edit itself so that the dialog does not act on them.
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnNcDestroy();
  DECLARE_MESSAGE_MAP()

private:
  int m_bSenderIsParent = 1;
  int m_iItem = 0;
  int m_iSubItem = 0;
  CString m_sInitText;
  bool m_bCancelled = false;
  inplaceEdit_validation m_validation = inplaceEdit_None;
  int m_bSelectAll = 1;
  int m_exitKey = inplaceExit_Other;
  bool m_bReported = false;
};

class CInPlaceComboBox : public VU21ComboBox {
public:
  // Copies `pChoices` (null: none); `nSel` is selected when the control opens.
  CInPlaceComboBox(int nItem, int nSubItem, CStringList* pChoices, int nSel);
  ~CInPlaceComboBox() override;

  // Enter and Escape go to the combo itself.
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnNcDestroy();
  afx_msg void OnCloseup();
  DECLARE_MESSAGE_MAP()

private:
  int m_iItem;
  int m_iSubItem;
  CStringList m_lstItems;
  int m_nSel;
  bool m_bCancelled = false;
  bool m_bReported = false;
};
