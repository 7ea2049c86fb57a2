/*
 * Builds the wizard's sheet and pages, and moves between them along a route that depends on the
 * flags and on what the target currently holds. A page asks to move by giving its own id; the
 * route answers with a page id, which m_pageNumbers turns into the sheet's index. Pages write into
 * the shared target, so each move takes account of the content chosen so far.
 */
#include "project/wizard/QJ3Wizard.h"

#include "pemrin/WizardSheet.h"
#include "project/QJ3File.h"
#include "project/wizard/QJ3WizardIds.h"
#include "project/wizard/QJ3WizardPages.h"
#include "project/wizard/QJ3WizardRoute.h"

CQJ3Wizard::CQJ3Wizard(CQJ3File* source, CQJ3File* target, std::uint64_t flags)
    : m_source(source), m_target(target), m_flags(flags), m_route(std::make_unique<CQJ3WizardRoute>(flags))
{
  m_sheet = new CWizardSheet();
  m_caption.LoadString((flags & qj3wiz_Export) ? IDS_QJ3WIZ_EXPORT : IDS_QJ3WIZ_IMPORT);
  m_sheet->SetTitle(m_caption);

  m_pages[qj3wiz_Surface] = new CQJ3WizardSurfaceDlg();
  m_pages[qj3wiz_Points] = new CQJ3WizardPointsDlg();
  m_pages[qj3wiz_Lines] = new CQJ3WizardLinesDlg();
  m_pages[qj3wiz_Patterns] = new CQJ3WizardPatternsDlg();
  m_pages[qj3wiz_Control] = new CQJ3WizardControlDlg();
  m_pages[qj3wiz_Tarvello] = new CQJ3WizardTarvelloDlg();
  m_pages[qj3wiz_Flags] = new CQJ3WizardFlagsDlg();
  m_pages[qj3wiz_Summary] = new CQJ3WizardSummaryDlg();
  // A page the route leaves out keeps number -1 and is not given the wizard, so Activate ignores
  // it; its object still exists and is freed with the others.
  for (int page : CQJ3WizardRoute::SheetOrder()) {
    if (!m_route->IsAdded(page))
      continue;
    CQJ3WizardPage* p = m_pages[page];
    p->m_wizard = this;
    p->m_psp.dwFlags &= ~static_cast<DWORD>(PSP_HASHELP);
    m_sheet->AddPage(p);
    m_pageNumbers[page] = m_sheet->GetPageIndex(p);
  }
  m_sheet->SetWizardMode();
  m_sheet->m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_sheet->m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);

  // A target that already has a name keeps it here; the summary page sets the name again on
  // Finish.
  if (m_target && m_source && m_target->Name().IsEmpty()) {
    m_target->SetName(m_source->Name());
    m_target->SetModifiedFlag(1);
  }
}

CQJ3Wizard::~CQJ3Wizard()
{
  // The sheet goes first, while the pages it refers to still exist.
  delete m_sheet;
  for (CQJ3WizardPage*& page : m_pages) {
    delete page;
    page = nullptr;
  }
}

int CQJ3Wizard::RunWizard()
{
  return m_sheet->DoModal() == ID_WIZFINISH ? ID_WIZFINISH : IDCANCEL;
}

void CQJ3Wizard::Activate(int page)
{
  if (page >= 0 && page < qj3wiz_PageCount && m_pageNumbers[page] >= 0)
    m_sheet->SetActivePage(m_pageNumbers[page]);
}

void CQJ3Wizard::MoveNext(int page)
{
  Activate(m_route->Next(page, CQJ3WizardRoute::ContentOf(*m_target)));
}

void CQJ3Wizard::MoveBack(int page)
{
  Activate(m_route->Back(page, CQJ3WizardRoute::ContentOf(*m_target)));
}

void CQJ3Wizard::SetButtonsFor(int page)
{
  m_sheet->SetWizardButtons(m_route->Buttons(page));
}

const CString& CQJ3Wizard::SummaryText() const
{
  return static_cast<CQJ3WizardSummaryDlg*>(m_pages[qj3wiz_Summary])->m_summary;
}
