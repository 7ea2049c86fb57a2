// The host's own wizard pages, which every query lists among its pages in the order it needs
// them. Each reads and writes the active query's QueryObject only.
#pragma once

#include "nimqext/WizardPage.h"

namespace nimq_ext {

// Option bits of the machine/operator selection page (ORed into its m_flags after construction).
enum MachineSelectOptions : DWORD {
  kSelectOneMachine = 0x00010000,   // exactly one machine may be selected
  kSelectNoOperators = 0x00100000,  // the operator list is not offered
};

// Server, authentication, database and site; connects through the query object.
class CWPDatabaseConnDlg : public CWizardPage {
public:
  CWPDatabaseConnDlg();
};

class CWPMachineOperatorSelectDlg : public CWPDualListSelectDlg {
public:
  CWPMachineOperatorSelectDlg();
};

class CWPDateTimeSelectDlg : public CWizardPage {
public:
  CWPDateTimeSelectDlg();
};

class CWPActivityDelaySelectDlg : public CWPDualListSelectDlg {
public:
  CWPActivityDelaySelectDlg();
};

class CWPMaterialSelectDlg : public CWPDualListSelectDlg {
public:
  CWPMaterialSelectDlg();
};

// Required and excluded filter flags; `requiredMask`/`excludedMask` choose which bits of the host's
// flag table the page offers in each list.
class CWPFilterFlagsSelectDlg : public CWizardPage {
public:
  CWPFilterFlagsSelectDlg(DWORD requiredMask, DWORD excludedMask);
};

// Closed polylines or TIN regions of the project that the positions must lie in.
class CWPAreaSelectDlg : public CWizardPage {
public:
  CWPAreaSelectDlg();
};

// Starts the run, shows its progress with an Abort button, and goes on to the next page (the
// plug-in's results) when it ends.
class CWPExecuteStatusDlg : public CWizardPage {
public:
  CWPExecuteStatusDlg();
};

} // namespace nimq_ext
