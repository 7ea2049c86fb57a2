// CPropertyPage and CPropertySheet: the framework's tabbed dialogs and wizards over the window
// layer's property sheet. A page is a CDialog whose window the sheet makes when the page is
// first shown; the sheet's notifications arrive as the page's virtual operations
// (OnSetActive, OnKillActive, OnApply, OnWizardNext ...). DoModal runs the framework's own
// modal loop over a modeless sheet, so PreTranslateMessage sees every message.
#pragma once

#include "platform/gui/PropSheet.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Dialog.h"

#include <optional>
#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
public:
  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
  explicit CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGE));
  ~CPropertyPage() override;

  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
  void Construct(LPCTSTR lpszTemplateName, UINT nIDCaption = 0);
  // The layer's own form: the page's template already in pixels (its caption is the tab's
  // text unless a caption id was given).
  void ConstructFromTemplate(const platform::gui::DialogTemplate& dlgTemplate, UINT nIDCaption = 0);

  // The sheet that holds the page (null before the page has a window).
  CPropertySheet* GetParent() const;
  void SetModified(BOOL bChanged = TRUE);
  void CancelToClose();
  LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

  // TRUE lets the page come (the first time without UpdateData(FALSE): OnInitDialog did it).
  virtual BOOL OnSetActive();
  // TRUE lets the page go; the default saves and validates its data (UpdateData(TRUE)).
  virtual BOOL OnKillActive();
  // OK or Apply: the default calls OnOK and returns TRUE; FALSE keeps the sheet open.
  virtual BOOL OnApply();
  // Cancel: the default calls OnCancel.
  virtual void OnReset();
  virtual BOOL OnQueryCancel();
  // 0 goes to the adjacent page, -1 stays, a page's template id jumps to it.
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  // TRUE lets the wizard finish; the default saves the page's data like OnKillActive.
  virtual BOOL OnWizardFinish();
  // Null lets the wizard finish, any window keeps it open.
  virtual HWND OnWizardFinishEx();

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Makes the layer's page handle from m_psp (the sheet owns it once added).
  HPROPSHEETPAGE CreatePageHandle();

  PROPSHEETPAGE m_psp{};

protected:
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CString m_strCaption;
  BOOL m_bFirstSetActive = TRUE;

private:
  void CommonConstruct(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD dwSize);
  std::optional<platform::gui::DialogTemplate> m_pageTemplate;
  friend INT_PTR CALLBACK AfxPropPageDlgProc(HWND, UINT, WPARAM, LPARAM);
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;

  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const;
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(CPropertyPage* pPage) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);

  void SetWizardMode();
  BOOL IsWizard() const;
  void SetWizardButtons(DWORD dwFlags);
  void SetFinishText(LPCTSTR lpszText);
  void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
  BOOL PressButton(int nButton);
  CTabCtrl* GetTabControl() const;

  // Modal: IDOK (ID_WIZFINISH for a wizard) or IDCANCEL, or what EndDialog gave.
  virtual INT_PTR DoModal();
  // Modeless; the window stays after a button closes the sheet until the caller destroys it.
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1),
                      DWORD dwExStyle = 0);
  void EndDialog(int nEndID);
  virtual BOOL OnInitDialog();

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL ContinueModal() override;

  PROPSHEETHEADER m_psh{};
  CWnd* m_pParentWnd = nullptr;

protected:
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  BOOL CreateSheet(HWND hWndParent);
  std::vector<CPropertyPage*> m_pages;
  CString m_strCaption;
  mutable CTabCtrl m_tab; // a view of the sheet's tab control, never its owner
  BOOL m_bEndedByCall = FALSE;
};
