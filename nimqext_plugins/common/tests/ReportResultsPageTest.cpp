#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/ResultsPage.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"

#include <gtest/gtest.h>

namespace nimq_frame_test {
namespace {

// A report's object: its target and how often its page was filled from it.
class FiledObject : public nimq_ext::QueryObject {
public:
  CString m_fileName;
  int filled = 0;
};

RunOutcome CountFill(CWnd&, FiledObject& object)
{
  ++object.filled;
  return RunOutcome::Succeeded;
}

class CFiledResultsPage : public CReportResultsPage<FiledObject, CountFill> {
public:
  CFiledResultsPage()
      : CReportResultsPage(IDD_FRAME_RESULTS, IDS_CSV_NAME, IDC_RESULT_OPEN, IDC_RESULT_EXPLORE)
  {
  }
  using CReportResultsPage::Fill;
  using CReportResultsPage::TargetFile;
};

TEST(ReportResultsPage, FillsFromAndOpensOnlyItsReportsObject)
{
  CFiledResultsPage page;
  EXPECT_EQ(page.m_flags & kPluginPageBit, kPluginPageBit);
  EXPECT_EQ(Text(page.GetTitle()), Text(LoadPluginString(IDS_CSV_NAME)));

  FiledObject report;
  report.m_fileName = L"/home/op/report.csv";
  page.Fill(report);
  EXPECT_EQ(report.filled, 1);
  EXPECT_EQ(Text(page.TargetFile(report)), L"/home/op/report.csv");

  nimq_ext::QueryObject other;
  page.Fill(other);
  EXPECT_EQ(report.filled, 1) << "another query's object fills nothing";
  EXPECT_TRUE(page.TargetFile(other).IsEmpty());
}

} // namespace
} // namespace nimq_frame_test
