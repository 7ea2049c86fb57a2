/*
 * Builds and runs the wizard on top of CRigvanePage's shared statics. The constructor fills them
 * and puts only the first page into the sheet; ReplacePagesBehind later adds further pages and
 * puts the completed page last, giving the sheet and m_pages the same order. PageFinished relies
 * on that order to turn an index into a page, activate it and set its buttons. ReloadRequired,
 * GeometryChanged and ConfirmOverwrite answer from the same statics.
 */
#include "rigvane/setup/Rigvane.h"

#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/Path.h"
#include "rigvane/setup/NameAndTypeDlg.h"
#include "rigvane/setup/PageFlipper.h"
#include "zentha/Paths.h"

namespace {

// Every page the wizard adds goes in without the help flag.
void AddWithoutHelp(CWizardSheet* sheet, CPropertyPage* page)
{
  page->m_psp.dwFlags &= ~PSP_HASHELP;
  sheet->AddPage(page);
}

} // namespace

// ---- CCompletedDlg ----

CCompletedDlg::CCompletedDlg() : CRigvanePage(IDD) {}

CCompletedDlg::~CCompletedDlg() = default;

DWORD CCompletedDlg::WizardButtons() { return PSWIZB_BACK | PSWIZB_NEXT | PSWIZB_FINISH; }

BOOL CCompletedDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetDlgItemText(kText, L"Machine configuration is complete! Press \"Finish\" to save the configuration file.");
  return TRUE;
}

// The caption belongs to the sheet, which the pages share, so it is set again on each activation.
BOOL CCompletedDlg::OnSetActive()
{
  if (CPropertySheet* sheet = GetParent())
    sheet->SetTitle(L"Configuration complete !");
  return CRigvanePage::OnSetActive();
}

LRESULT CCompletedDlg::OnWizardBack() { return CRigvanePage::OnWizardBack(); }

// ---- CRigvane ----

CRigvane::CRigvane(const CString& machineName, CXMLMachineFile& file, bool newMachine)
{
  // Must run before m_newMachine is assigned, since it sets that flag back to true. It leaves the
  // page list, file, sheet, flipper and completed page alone, so these are set one by one here.
  CRigvanePage::ResetSharedState();
  CRigvanePage::m_pages.clear();
  CRigvanePage::m_completedDlg = new CCompletedDlg();
  CRigvanePage::m_xml = &file;
  CRigvanePage::m_wizard = new CPageFlipper(this);
  CWizardPage::m_finishedPage = CRigvanePage::m_completedDlg;
  CRigvanePage::m_newMachine = newMachine;
  CRigvanePage::m_wizardSheet = new CWizardSheet();
  m_firstPage = new CNameAndTypeDlg(machineName);
  AddWithoutHelp(CRigvanePage::m_wizardSheet, m_firstPage);
  PROPSHEETHEADER& header = CRigvanePage::m_wizardSheet->m_psh;
  header.dwFlags |= PSH_NOAPPLYNOW | PSH_WIZARD;
  header.dwFlags &= ~PSH_HASHELP;
}

CRigvane::~CRigvane()
{
  // Cleared only while it still points at this wizard's page; a page registered since then stays
  // in place.
  if (CWizardPage::m_finishedPage == CRigvanePage::m_completedDlg)
    CWizardPage::m_finishedPage = nullptr;
  delete CRigvanePage::m_wizardSheet;
  delete CRigvanePage::m_wizard;
  delete m_firstPage;
  delete CRigvanePage::m_completedDlg;
  // The statics are left stale, as the next wizard sets them again; the sheet, flipper and
  // completed page are cleared so that no page reaches a deleted object meanwhile.
  CRigvanePage::m_wizardSheet = nullptr;
  CRigvanePage::m_wizard = nullptr;
  CRigvanePage::m_completedDlg = nullptr;
}

int CRigvane::RunWizard() { return static_cast<int>(CRigvanePage::m_wizardSheet->DoModal()); }

void CRigvane::PageFinished(int from, int to)
{
  if (from < 0)
    return;
  if (to < 0)
    to = 0;
  // The completed page is the last entry. With three pages, last is 2: `to` = 1 shows m_pages[1],
  // while 2 or 5 shows the completed page at index 2.
  const int last = static_cast<int>(CRigvanePage::m_pages.size()) - 1;
  CRigvanePage* target = nullptr;
  if (to < last) {
    target = CRigvanePage::m_pages[static_cast<size_t>(to)];
  } else {
    target = CRigvanePage::m_completedDlg;
    to = last;
  }
  if (!target)
    return;
  const DWORD buttons = target->WizardButtons();
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  sheet->SetActivePage(to);
  // Posted, not sent, so the buttons are set only after the handler now running has returned and
  // the activation cannot override them.
  if (sheet->GetSafeHwnd())
    ::PostMessage(sheet->GetSafeHwnd(), PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
}

void CRigvane::ReplacePagesBehind(const std::vector<CRigvanePage*>& kept,
                                  const std::function<void(std::vector<CRigvanePage*>&)>& request)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet)
    return;
  const int keep = static_cast<int>(kept.size());
  // Removing from the end leaves the kept pages' indexes alone. With one kept page in a sheet of
  // four, indexes 3, 2 and 1 go, the completed page among them.
  while (sheet->GetPageCount() > keep)
    sheet->RemovePage(sheet->GetPageCount() - 1);
  // Set before `request` runs, so that m_pages no longer names pages which that call may delete.
  CRigvanePage::m_pages = kept;
  std::vector<CRigvanePage*> pages;
  request(pages);
  for (CRigvanePage* page : pages) {
    if (!page)
      continue;
    AddWithoutHelp(sheet, page);
    CRigvanePage::m_pages.push_back(page);
  }
  if (CRigvanePage::m_completedDlg) {
    AddWithoutHelp(sheet, CRigvanePage::m_completedDlg);
    CRigvanePage::m_pages.push_back(CRigvanePage::m_completedDlg);
  }
}

bool CRigvane::ReloadRequired()
{
  for (CRigvanePage* page : CRigvanePage::m_pages)
    if (page && page->ReloadRequired())
      return true;
  return false;
}

bool CRigvane::GeometryChanged()
{
  for (CRigvanePage* page : CRigvanePage::m_pages)
    if (page && page->GeometryChanged())
      return true;
  return false;
}

bool CRigvane::ConfirmOverwrite()
{
  const CString path = CString(_halvexOrvanPath()) + L"\\" + CRigvanePage::m_machineName + L".mx3";
  if (!PathFileExists(path))
    return true;
  // Compared without case, as Windows file names are. An existing machine open as A.mx3 and still
  // named "a" is not asked about; renamed to "B", it is asked about if B.mx3 exists.
  const bool otherFile = CRigvanePage::m_xml && CRigvanePage::m_xml->FilePath().CompareNoCase(path) != 0;
  if (!CRigvanePage::m_newMachine && !otherFile)
    return true;
  return V21MessageBox(L"", L"File exists already !\r\nDo you want to overwrite it?", MB_YESNO | MB_ICONEXCLAMATION) ==
         IDYES;
}
