// The host's wizard: CWizardDialog, the property sheet in wizard mode that shows a query's
// pages, and CWizardPage, the base of every page (the host's and the plug-ins'). A page is built
// from a dialog template of the library that owns it (the resource handle), so that two
// libraries may use the same dialog ids. The pages move values between their controls and the
// active query's QueryObject only, never to each other.
//
// Page flag word (m_flags): bit 0 a reset that waits for the page's window, bit 1 a load that
// waits for it, bit 3 set by every page of a plug-in's own; a page's own option bits (the
// selection page's 0x00100000 and 0x00010000 ...) share the word.
#pragma once

#include "platform/mfc/PropertySheet.h"

#include <functional>
#include <vector>

namespace nimq_ext {

class CWizardDialog;
class QueryObject;

enum WizardPageFlags : DWORD {
  kPageResetPending = 0x1,
  kPageLoadPending = 0x2,
  kPagePluginOwn = 0x8,
};

class CWizardPage : public CPropertyPage {
  DECLARE_DYNAMIC(CWizardPage)
public:
  // `resources`: the module whose dialog template and strings the page uses.
  CWizardPage(UINT dialogId, HINSTANCE resources);
  ~CWizardPage() override;

  // The title shown above the page and in the wizard's page list.
  virtual CString GetTitle();
  // Puts the controls back to their defaults (deferred with bit 0 while there is no window).
  virtual void ResetState();
  // load: query object -> controls; otherwise controls -> query object.
  virtual bool Serialise(bool load);
  // The caption the wizard shows for the page ("<query name> - <title>").
  virtual CString BuildPageTitle();

  // The wizard the page is shown in (null before the page has a window).
  CWizardDialog* GetWizardDialog();
  HINSTANCE Resources() const { return m_resources; }

  DWORD m_flags = 0;

  // The wizard's standard buttons for this page (Back unless first, Next unless last) and the
  // wizard's caption from BuildPageTitle.
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  // Whether the page is the wizard's current one (from its coming until its going; the sheet
  // names it current only once OnSetActive has returned).
  bool IsCurrentPage() const { return m_current; }

protected:
  // The active query's object (null outside the wizard or when no query is active).
  static QueryObject* ActiveQueryObject();
  // What the flag word deferred to the page's window: a load from the query object (bit 1) or
  // else a reset (bit 0); both bits are cleared. For the host's pages' OnInitDialog.
  void ApplyPendingState();
  // A text of the page's own module.
  CString LoadText(UINT id) const;

  HINSTANCE m_resources = nullptr;
  bool m_current = false;
  DECLARE_MESSAGE_MAP()
};

// A page with two lists (available, selected) and buttons that move entries between them.
class CWPDualListSelectDlg : public CWizardPage {
  DECLARE_DYNAMIC(CWPDualListSelectDlg)
public:
  CWPDualListSelectDlg(UINT dialogId, HINSTANCE resources);
  ~CWPDualListSelectDlg() override;
  // Enables the move buttons and the wizard's buttons from the lists' state.
  virtual void UpdateUI();

protected:
  // One pair of lists: entries carry a 32-bit value (a row id or an index) as item data.
  struct ListPair {
    int available = 0;
    int selected = 0;
    int add = 0;
    int remove = 0;
    // The selected list holds at most this many entries (0: no limit).
    int limit = 0;
    bool shown = true;
  };
  // Registers a pair of the page's template; its buttons and double clicks move entries.
  int AddListPair(int available, int selected, int add, int remove);
  ListPair& Pair(int index) { return m_pairs[static_cast<size_t>(index)]; }
  // Fills the pair: `rows` (value, text) go to the available list unless their value is in
  // `chosen`, which go to the selected list.
  void FillPair(int index, const std::vector<std::pair<DWORD, CString>>& rows,
                const std::vector<DWORD>& chosen);
  // The values of the pair's selected list, in list order.
  std::vector<DWORD> SelectedValues(int index) const;
  // Moves the highlighted entries (or all of them) from one list of the pair to the other.
  void MoveEntries(int index, bool toSelected, bool all);
  // Whether the page's lists allow the wizard to go on (the derived pages' rules).
  virtual bool CanGoNext() const { return true; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  std::vector<ListPair> m_pairs;
  DECLARE_MESSAGE_MAP()
};

class CWizardDialog : public CPropertySheet {
  DECLARE_DYNAMIC(CWizardDialog)
public:
  CWizardDialog(const CString& caption, CWnd* parent);
  ~CWizardDialog() override;

  // Back/Next plus Execute, enabled or not.
  void SetExecuteButtons(bool enable);
  // The run ended: Finish only.
  void SetDoneButtons();
  void EnableSaveQuery(bool enable);

  // Back when the page is not the first, Next when it is not the last, no Execute.
  void SetNavigationButtons(CPropertyPage* page);
  // Called when the user presses Save Query, after the active page stored its values.
  void SetSaveQueryHandler(std::function<void()> handler) { m_saveQuery = std::move(handler); }
  // A run went from start to end in this wizard (the execute status page says so).
  void NoteRunEnded(bool completed) { m_runCompleted = completed; }
  bool RunCompleted() const { return m_runCompleted; }

  BOOL OnInitDialog() override;

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnExecute();
  void OnSaveQuery();

  CButton m_execute;
  CButton m_saveQueryButton;
  bool m_saveQueryEnabled = false;
  bool m_runCompleted = false;
  std::function<void()> m_saveQuery;
  DECLARE_MESSAGE_MAP()
};

} // namespace nimq_ext
