// act_rpt::CWPResultsSummaryDlg: the activities and delays report's results page (dialog 5003,
// "Results summary"): the run's outcome and, after a successful run, the target file, the
// duration and the counts of records, events, operators, activities and delays; the Open and
// Explore buttons only when the run had records (a run without any wrote no file).
#pragma once

#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/ResultsSummary.h"

namespace act_rpt {

class FenwarQueryObject;

// Fills any window made from the results template after a run.
RunOutcome FillActivityResults(CWnd& page, FenwarQueryObject& object);

class CWPResultsSummaryDlg : public nimq_ext::CWizardPage {
public:
  CWPResultsSummaryDlg();
  ~CWPResultsSummaryDlg() override;

  CString GetTitle() override;
  BOOL OnSetActive() override;

protected:
  void OnOpen();
  void OnExplore();
  DECLARE_MESSAGE_MAP()

private:
  FenwarQueryObject* Object() const;
};

} // namespace act_rpt
