// CComboSelDlgCtrl: several modeless child dialogs (panels) in one place, with a drop-down list
// above them that chooses the one shown. The panels are added before the control is created;
// creation makes each from its template, gives them all the size of the largest and shows the
// first. Only one panel is visible at a time.
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

class CComboSelDlgCtrl : public CWnd {
public:
  // The combo box's control id.
  static constexpr UINT kComboId = 25;
  // The margin around the combo box and the panels, and between them.
  static constexpr int kMargin = 3;

  CComboSelDlgCtrl();
  ~CComboSelDlgCtrl() override;
  CComboSelDlgCtrl(const CComboSelDlgCtrl&) = delete;
  CComboSelDlgCtrl& operator=(const CComboSelDlgCtrl&) = delete;

  // Appends a panel (not yet created; the caller keeps it) with its template and its name, given
  // as a text or as the id of a string-table text. Panels added after creation take no part.
  void AddDialog(CDialog* panel, UINT templateId, const CString& name);
  void AddDialog(CDialog* panel, UINT templateId, UINT nameId);

  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  // A visible child of the "static" class.
  BOOL Create(CWnd* parent, UINT id);

  int CurrentPanel() const { return m_current; }
  CComboBox& Combo() { return m_combo; }

protected:
  afx_msg void OnSelChange();
  DECLARE_MESSAGE_MAP()

private:
  struct Entry {
    CDialog* panel = nullptr;
    UINT templateId = 0;
    CString name;
    UINT nameId = 0; // used when not 0
  };
  std::vector<Entry> m_entries;
  CComboBox m_combo;
  int m_current = -1;
};
