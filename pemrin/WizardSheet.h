// The bases of the suite's wizards and tabbed pages: CWizardPage (a property page that a wizard
// frame asks about Cancel and about its sensor button), VU21PropertyPage (a page that can hand
// one font to all its controls) and CWizardSheet (a property sheet with a page count).
#pragma once

#include "platform/mfc/PropertySheet.h"

class CWizardPage : public CPropertyPage {
  DECLARE_DYNCREATE(CWizardPage)
public:
  CWizardPage();
  // The parent is not used: the sheet that adds the page is its parent.
  CWizardPage(UINT templateId, CWnd* parent);
  ~CWizardPage() override;

  // Asked on the current page when the wizard's Cancel is pressed: TRUE lets the wizard close.
  virtual BOOL OnWizardCancel();
  // The sheet's cancel question (its Cancel button or close box) is the page's OnWizardCancel.
  BOOL OnQueryCancel() override;
  // Asked on the current page when the wizard's sensor button is pressed.
  virtual LRESULT OnWizardSensor();
  void EnableTitleButton(bool) {}

  // The page a wizard ends on; a set-up wizard sets it to its completed page. Null at start.
  static CPropertyPage* m_finishedPage;

protected:
  DECLARE_MESSAGE_MAP()
};

class VU21PropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(VU21PropertyPage)
public:
  VU21PropertyPage();
  VU21PropertyPage(UINT templateId, CWnd* parent);
  ~VU21PropertyPage() override;

  // With a font set (before the page's window is made), every window inside the page gets it.
  BOOL OnInitDialog() override;

  CFont* m_pFont = nullptr;

protected:
  DECLARE_MESSAGE_MAP()
};

class CWizardSheet : public CPropertySheet {
public:
  CWizardSheet();
  ~CWizardSheet() override;

  // The number of pages.
  int GetSize() const { return GetPageCount(); }
  void OnWizardFinish() {}
  void HideCancelButton(bool) {}
};
