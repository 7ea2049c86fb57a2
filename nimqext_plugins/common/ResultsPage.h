// The filling of a report's results page after a run, on the page's own controls: the status
// line always; on success also the target file's box, the export-results controls (shown) and
// the duration line. The plug-in fills its own statistics lines when the outcome is a success.
#pragma once

#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "nimqext_plugins/common/ResultsSummary.h"
#include "platform/base/String.h"

#include <vector>

class CWnd;

namespace nimq_ext {
class QueryObject;
}

namespace NIMQ_PLUGIN_NS {

// The control ids of a results page (0: the page has no such control).
struct ResultsPageControls {
  int status = 0;
  int fileName = 0;
  // Hidden until a run succeeds: the export-results group, its label, the file box, the Open and
  // Explore links, the statistics lines.
  std::vector<int> shownOnSuccess;
  int duration = 0;
  UINT durationLabelId = 0; // "Query duration:"
};

// Fills `page` from the object's run state, error code (its TranslateErrorCode gives the text)
// and elapsed time; a cancel or an error changes the status line only.
RunOutcome ShowRunResults(CWnd& page, const ResultsPageControls& controls, nimq_ext::QueryObject& object,
                          const CString& fileName, const ResultsTexts& texts);

// A report's results page: built from the plug-in's own template, filled from the query object
// of the finished run each time it is shown, with the wizard's finishing buttons; its Open and
// Explore links hand the target file, or its folder, to the shell.
class CPluginResultsPage : public nimq_ext::CWizardPage {
public:
  CPluginResultsPage(UINT templateId, UINT titleId, int openId, int exploreId);
  CString GetTitle() override;
  BOOL OnSetActive() override;

protected:
  // Fills the page from the object of the finished run (the query's own object).
  virtual void Fill(nimq_ext::QueryObject& object) = 0;
  // The file the links open.
  virtual CString TargetFile(nimq_ext::QueryObject& object) const = 0;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
  UINT m_titleId;
  int m_openId;
  int m_exploreId;
};

// The results page of a report whose query object is an `Object` keeping its target in
// m_fileName: `FillPage` fills it after each run of such an object (another query's object fills
// nothing and opens no file).
template <class Object, RunOutcome (*FillPage)(CWnd&, Object&)>
class CReportResultsPage : public CPluginResultsPage {
public:
  using CPluginResultsPage::CPluginResultsPage;

protected:
  void Fill(nimq_ext::QueryObject& object) override
  {
    if (auto* report = dynamic_cast<Object*>(&object))
      FillPage(*this, *report);
  }
  CString TargetFile(nimq_ext::QueryObject& object) const override
  {
    const auto* report = dynamic_cast<const Object*>(&object);
    return report ? report->m_fileName : CString();
  }
};

} // namespace NIMQ_PLUGIN_NS
