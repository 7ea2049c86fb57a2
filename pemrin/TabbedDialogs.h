// Tabbed dialogs: one tab control on a host dialog and one child dialog per page.
//
// VU21TabCtrl draws its own tab labels, the selected one on the dialog background colour.
// VU21TabbedDialogs holds the pages of one host dialog: it creates each page as a child of the
// host, sizes itself and the pages to the largest page, and shows, hides, enables, disables,
// renames and duplicates pages. VU21TabDialog is the base of every page: it hears when it becomes
// or stops being the active page and lets the host pre-translate its keys.
//
// Errors are recorded as texts and never shown; GetLastError gives the latest.
//
// A tab's position and its entry's index are the same number until a tab is hidden. The class
// finds a tab's entry by the tab's caption and an entry's tab by the entry's caption, so that
// with hidden tabs no entry is reached through a position that does not belong to it.
#pragma once

#include "pemrin/GenericDlg.h"
#include "platform/mfc/CommonControls.h"

#include <string>
#include <vector>

class CDescriptionEdit;
class CIntegerEdit;
class VU21TabDialog;

class VU21TabCtrl : public CTabCtrl {
  DECLARE_DYNAMIC(VU21TabCtrl)
public:
  VU21TabCtrl();
  ~VU21TabCtrl() override;

  void PreSubclassWindow() override;
  // The label of an item of this control, centred; the selected one on the dialog background.
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

protected:
  DECLARE_MESSAGE_MAP()
};

// Answers GetRuntimeClass with VU21TabCtrl's class.
class VU21TabbedDialogs : public VU21TabCtrl {
public:
  struct TabDialog {
    VU21TabDialog* dialog = nullptr;
    // The page's template id; in a duplicate record, the index of the entry it copies.
    unsigned int id = 0;
    std::wstring caption;
    // Controls of the page hidden whenever this entry is shown.
    std::vector<int> hiddenControls;
  };

  VU21TabbedDialogs();
  ~VU21TabbedDialogs() override;

  void AddDialogToTab(VU21TabDialog* dialog, CString caption);
  void DuplicateTab(VU21TabDialog* dialog, CString caption);
  void Initialize(long left, long top, long width, long height);

  int SetActiveTab(unsigned tab);
  int GetActiveTab();
  int GetDlgIndex(VU21TabDialog* dialog);
  int GetDlgIndex(CString caption);
  int GetTabIndex(VU21TabDialog* dialog);
  std::wstring GetTabDialogCaption(int tab);
  std::wstring GetTabDialogCaption(VU21TabDialog* dialog);
  int SetTabDialogCaption(VU21TabDialog* dialog, CString caption);
  int IsTabEnabled(int index);
  int IsTabVisible(int index);
  void EnableTabDialog(VU21TabDialog* dialog, bool enable, bool activate);
  void SetTabDialogVisible(VU21TabDialog* dialog, bool visible);
  void HideControls(VU21TabDialog* dialog, std::vector<int> ids);
  std::wstring GetLastError();
  std::vector<TabDialog>& getTabDialogs() { return m_entries; }

  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  virtual void OnDrawText(CDC& dc, CRect rect, CString text, bool selected, int disabled);

protected:
  void ShowTabDialog(int index);
  void HideTabDialog(int index, bool notify);
  int NextEnabledTab(int tab, int wrap);
  int PrevEnabledTab(int tab, int wrap);
  int NextVisibleTab(int tab, int wrap);
  int PrevVisibleTab(int tab, int wrap);
  bool IsTabStateChanged(VU21TabDialog* dialog, std::vector<VU21TabDialog*> list);
  void SetOwnerDrawFlag();
  void SetDialogStyle(CDialog* dialog);
  void DestroyTabbedDialogs();

  afx_msg BOOL OnSelChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg BOOL OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

private:
  int CreateTab(CDialog* dialog, unsigned id, int index);
  // The entry a tab shows (found by its caption), or -1.
  int EntryOfTab(int tab);
  // The tab that shows an entry (found by the entry's caption), or -1.
  int TabOfEntry(int index);
  // Walks the tabs from `tab` one way, wrapping if asked, for the first one whose entry passes.
  template <class Test> int FindTab(int tab, int wrap, int step, Test test);
  bool Listed(int index, const std::vector<VU21TabDialog*>& list) const;
  void Record(const wchar_t* error) { m_errors.emplace_back(error); }
  LRESULT NotifyHost(UINT code);

  CWnd* m_pHost = nullptr;
  int m_nActiveDialog = -1;
  int m_nLargestWidth = 0;
  int m_nLargestHeight = 0;
  long m_nTopAdjust = 0;
  long m_nLeftAdjust = 0;
  long m_nWidthAdjust = 0;
  long m_nHeightAdjust = 0;
  bool m_bCollecting = true;
  std::vector<TabDialog> m_entries;
  std::vector<VU21TabDialog*> m_disabled;
  std::vector<VU21TabDialog*> m_hidden;
  std::vector<std::wstring> m_errors;
  std::vector<TabDialog> m_duplicates;
  bool m_bChanging = false;
};

class VU21TabDialog : public VU21GenericDlg {
  DECLARE_DYNAMIC(VU21TabDialog)
public:
  VU21TabDialog(unsigned templateId, VU21GenericDlg* owner, CWnd* parent = nullptr, unsigned centreControlId = 0);
  VU21TabDialog();
  ~VU21TabDialog() override;

  virtual std::wstring TabName() { return {}; }
  virtual int OnKillActive(int /*index*/) { return 1; }
  virtual int OnKillActive() { return 1; }
  virtual int OnSetActive(int /*index*/) { return 1; }
  virtual int OnSetActive() { return 1; }
  // WM_MOVE: keeps the page centred over its centre control of the parent, when it has one.
  virtual void OnMove(int x, int y);

  // Messages of a page are pre-translated by the dialog that hosts it.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  VU21GenericDlg* Owner() const { return m_pOwner; }

protected:
  // Shows byte `index` of the current bytes as two hexadecimal digits when it changed since it
  // was last shown (only when `show`); the shown byte follows the current one either way.
  void SetHex(CDescriptionEdit& edit, int index, bool show);
  // Stores and shows a count that changed.
  void SetCount(CIntegerEdit& edit, int value);

  DECLARE_MESSAGE_MAP()

  VU21GenericDlg* m_pOwner = nullptr;
  BYTE m_currentBytes[256];
  BYTE m_shownBytes[256];
};
