// grd_upd::CWPResultsSummaryDlg: the grid update's results page (dialog 5002, "Results Summary"):
// the run's outcome and, after a successful run, its duration and counts, with the reasons for
// drops when positions were dropped.
#pragma once

#include "nimqext/WizardPage.h"

namespace grd_upd {

class LumbrakQueryObject;

class CWPResultsSummaryDlg : public nimq_ext::CWizardPage {
public:
  CWPResultsSummaryDlg();
  ~CWPResultsSummaryDlg() override;

  CString GetTitle() override;
  BOOL OnSetActive() override;

private:
  LumbrakQueryObject* Object() const;
};

} // namespace grd_upd
