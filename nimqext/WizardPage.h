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

#include <vector>

namespace nimq_ext {

class CWizardDialog;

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

protected:
  HINSTANCE m_resources = nullptr;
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

protected:
  DECLARE_MESSAGE_MAP()
};

} // namespace nimq_ext
