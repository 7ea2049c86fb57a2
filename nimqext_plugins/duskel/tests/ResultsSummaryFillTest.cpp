// The results page's template filled after a run, on the window layer's headless screen: the
// outcome line, and after success the file, duration and position counts with the short
// statistics group, or the tall one with the reasons for drops when positions were dropped.
#include "nimqext_plugins/duskel/ResultsSummaryFill.h"

#include "nimqext_plugins/common/tests/PluginPages.h"
#include "nimqext_plugins/duskel/DuskelQueryObject.h"
#include "nimqext_plugins/duskel/resources/DuskelResources.h"
#include "testsupport/HostedDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using CSummaryDlg = plugintest::CPageInFrame<IDD_RESULTS_SUMMARY>;
using plugintest::ItemTextOf;

namespace {

// Reads the control's own style bit, not whether it is seen on screen, so the answer does not
// depend on the page or its frame being shown. An id with no control on the page counts as not
// visible.
bool Visible(CWnd& page, int id)
{
  CWnd* control = page.GetDlgItem(id);
  return control && (control->GetStyle() & WS_VISIBLE) != 0;
}

class ResultsSummaryFill : public ::testing::Test {
protected:
  // The fixture's members are built before this runs, but a page is opened only by Page() in the
  // test bodies, so the headless screen is in place before the first page window is made.
  void SetUp() override { platform::gui::UseHeadlessDisplay(800, 600); }

  // The check here is an EXPECT because GoogleTest's ASSERT macros return without a value and need
  // a void function. The tests therefore repeat it as ASSERT_NE, which stops them before they use
  // a page without a window.
  CSummaryDlg* Page()
  {
    CSummaryDlg* page = dialogs.Open({});
    EXPECT_NE(page->m_hWnd, nullptr);
    return page;
  }

  testsupport::HostedDialogs<CSummaryDlg> dialogs{plugintest::PumpPageMessages};
  gra_rpt::DuskelQueryObject object;
};

// The lines that appear together after a successful run and stay hidden otherwise. The status line
// is left out because it has a text for each outcome, and the two group boxes because only one of
// them shows, depending on the drops.
const std::vector<int> kStatisticsLines = {IDC_RESULT_GROUP,    IDC_RESULT_FILE,     IDC_RESULT_DURATION,
                                           IDC_TOTAL_POSITIONS, IDC_VALID_POSITIONS, IDC_DROPPED_POSITIONS};

} // namespace

TEST_F(ResultsSummaryFill, SuccessWithoutDropsShowsTheShortStatistics)
{
  CSummaryDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  // The template starts with these lines hidden, so finding them visible later proves that the
  // fill showed them.
  for (int id : kStatisticsLines)
    EXPECT_FALSE(Visible(*page, id)) << id;
  object.m_fileName = L"/home/op/grading.csv";
  // The fraction of a second is cut, not rounded: 75.5 s counts as 75 s, which is 1 minute and 15
  // seconds.
  object.m_elapsedTime = 75.5f;
  // No query runs here, so the counts are written straight into the object through the reference
  // its const accessor returns.
  gra_rpt::GradingTotals& totals = const_cast<gra_rpt::GradingTotals&>(object.Totals());
  totals.totalPositions = 40;
  totals.validPositions = 40;

  EXPECT_EQ(gra_rpt::FillResultsSummary(*page, object), gra_rpt::RunOutcome::Succeeded);
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS), L"Query completed successfully.");
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_FILE), L"/home/op/grading.csv");
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_DURATION), L"Query duration: 1m, 15s");
  EXPECT_EQ(ItemTextOf(*page, IDC_TOTAL_POSITIONS), L"Total Positions:  40");
  EXPECT_EQ(ItemTextOf(*page, IDC_VALID_POSITIONS), L"Valid Positions:  40");
  EXPECT_EQ(ItemTextOf(*page, IDC_DROPPED_POSITIONS), L"Dropped Positions:  0");
  for (int id : kStatisticsLines)
    EXPECT_TRUE(Visible(*page, id)) << id;
  EXPECT_TRUE(Visible(*page, IDC_STATISTICS_SHORT_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_STATISTICS_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_DROP_REASONS_LABEL));
  EXPECT_FALSE(Visible(*page, IDC_DROP_REASONS));
}

TEST_F(ResultsSummaryFill, DroppedPositionsShowTheTallGroupWithTheirReasons)
{
  CSummaryDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  gra_rpt::GradingTotals& totals = const_cast<gra_rpt::GradingTotals&>(object.Totals());
  totals.totalPositions = 40;
  totals.validPositions = 37;
  totals.droppedPositions = 3;
  // Two reason bits are set so that the text must join two entries with a comma.
  totals.dropReasons = gra_rpt::kDropInvalidPoints | gra_rpt::kDropDistanceTooLarge;

  // Drops do not make a run fail: with 3 of 40 positions dropped the outcome is still Succeeded.
  EXPECT_EQ(gra_rpt::FillResultsSummary(*page, object), gra_rpt::RunOutcome::Succeeded);
  EXPECT_EQ(ItemTextOf(*page, IDC_DROPPED_POSITIONS), L"Dropped Positions:  3");
  EXPECT_TRUE(Visible(*page, IDC_STATISTICS_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_STATISTICS_SHORT_GROUP));
  EXPECT_TRUE(Visible(*page, IDC_DROP_REASONS_LABEL));
  EXPECT_TRUE(Visible(*page, IDC_DROP_REASONS));
  EXPECT_EQ(ItemTextOf(*page, IDC_DROP_REASONS), L"Invalid POI's, Distance Too Large");

  // The page shown again after a run that failed: nothing of the earlier success stays.
  object.m_errorCode = 18;
  // The same page is filled again with the drop counts still at 3, so the error code alone decides
  // that the statistics are hidden.
  EXPECT_EQ(gra_rpt::FillResultsSummary(*page, object), gra_rpt::RunOutcome::Failed);
  for (int id : kStatisticsLines)
    EXPECT_FALSE(Visible(*page, id)) << id;
  for (int id : {IDC_STATISTICS_GROUP, IDC_STATISTICS_SHORT_GROUP, IDC_DROP_REASONS_LABEL, IDC_DROP_REASONS})
    EXPECT_FALSE(Visible(*page, id)) << id;
  object.m_errorCode = 0;
}

TEST_F(ResultsSummaryFill, FailureAndCancelChangeOnlyTheStatusLine)
{
  struct OutcomeCase {
    int runState;
    unsigned code;
    gra_rpt::RunOutcome outcome;
    const wchar_t* status;
  };
  // A non-zero code with run state 0 is a failure and picks the message; run state 2 with code 0
  // is a cancelled run.
  const OutcomeCase cases[] = {
      {0, 18, gra_rpt::RunOutcome::Failed, L"Failed to write to target file."},
      {0, 17, gra_rpt::RunOutcome::Failed, L"Couldn't find reference surface in current project file."},
      {2, 0, gra_rpt::RunOutcome::Cancelled, L"Query was cancelled at user's request."},
  };
  for (const OutcomeCase& c : cases) {
    // Each case opens a new page but shares the fixture's object, so both the run state and the
    // code are set every time and nothing carries over from the case before.
    CSummaryDlg* page = Page();
    ASSERT_NE(page->m_hWnd, nullptr);
    object.m_runState = c.runState;
    object.m_errorCode = c.code;
    EXPECT_EQ(gra_rpt::FillResultsSummary(*page, object), c.outcome) << c.code;
    EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS), c.status) << c.code;
    for (int id : kStatisticsLines)
      EXPECT_FALSE(Visible(*page, id)) << c.code << " " << id;
    EXPECT_FALSE(Visible(*page, IDC_STATISTICS_GROUP));
    EXPECT_FALSE(Visible(*page, IDC_DROP_REASONS));
  }
  object.m_runState = 0;
}
