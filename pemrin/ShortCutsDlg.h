// CShortCutsDlg: the configuration dialog of a shortcut bar. It lists the listed shortcuts with a
// check mark for those shown; the toggle button or a double click on a row shows or hides the
// selected one. Changes go straight into the manager's shortcuts.
#pragma once

#include "pemrin/GenericDlg.h"
#include "platform/mfc/CommonControls.h"

class CAppShortcutMgr;

class CShortCutsDlg : public VU21GenericDlg {
public:
  CShortCutsDlg(CAppShortcutMgr* pMgr, CWnd* pParent = nullptr, UINT n = 0);
  ~CShortCutsDlg() override;

  CListCtrl& List() { return m_list; }
  VU21BitmapButton* ToggleButton() const { return m_pToggleButton; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // Refills the list from the manager's listed shortcuts.
  void RefreshList();
  // Shows or hides the shortcut of the selected row.
  void OnButtonModify();

  afx_msg void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  CListCtrl m_list;
  CFont m_font;
  CAppShortcutMgr* m_pMgr;
  VU21BitmapButton* m_pToggleButton = nullptr;
};
