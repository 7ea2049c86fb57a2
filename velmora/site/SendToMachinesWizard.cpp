/*
 * Finds the active project and runs a modal two-page wizard over it, in which the selection page
 * fills a recipient list that the transfer page shares.
 */
#include "velmora/site/SendToMachinesWizard.h"

#include "velmora/QJ3Doc.h"
#include "velmora/site/TarvelloClientSelectionDlg.h"
#include "velmora/site/TarvelloFileTransferDlg.h"

#include <cstdint>
#include <vector>

CQJ3File* ActiveProjectFile()
{
  // Each step passes a null on, so a missing frame, child window or project document ends in null.
  auto* frame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  CMDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
  auto* doc = child ? dynamic_cast<CQJ3Doc*>(child->GetActiveDocument()) : nullptr;
  return doc ? &doc->ProjectFile() : nullptr;
}

INT_PTR RunSendToMachinesWizard(CQJ3File* project, CWnd* parent)
{
  // Both pages keep a pointer to this vector; it is declared before them and outlives them, and
  // DoModal returns only after the sheet has closed.
  std::vector<std::uint32_t> recipients;
  CTarvelloClientSelectionDlg selection(&recipients);
  CTarvelloFileTransferDlg transfer(&recipients);
  selection.SetProject(project);
  transfer.SetProject(project);
  CPropertySheet sheet(L"", parent);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.SetWizardMode();
  sheet.AddPage(&selection);
  sheet.AddPage(&transfer);
  return sheet.DoModal();
}
