// The results page's template filled after a run, on the window layer's headless screen: the
// outcome line; after success the file, duration, machine and record counts, the Open and Explore
// links when something was exported, and the reasons for drops in their order.
#include "nimqext_plugins/holtrem/HoltremResultsFill.h"

#include "nimqext_plugins/common/tests/PluginPages.h"
#include "nimqext_plugins/holtrem/HoltremQueryObject.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"
#include "testsupport/HostedDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gen_exp;
using CSummaryDlg = plugintest::CPageInFrame<IDD_RESULTS_SUMMARY>;
using plugintest::ItemTextOf;

namespace {

// Reads the control's own WS_VISIBLE style, so the answer does not depend on whether the page or
// its frame is shown. An id the page does not have also gives false, so only an expectation of
// true proves that the control exists.
bool Visible(CWnd& page, int id)
{
  CWnd* control = page.GetDlgItem(id);
  return control && (control->GetStyle() & WS_VISIBLE) != 0;
}

// A query object whose last run left these statistics.
class RunObject : public HoltremQueryObject {
public:
  // Statistics() hands out a read-only reference; casting the const away lets a test set the
  // counts in place, without a run, where FillResultsSummary then finds them.
  ExportStatistics& Stats() { return const_cast<ExportStatistics&>(Statistics()); }
};

// GoogleTest makes a new fixture for each test, so no statistics, run state or open page carries
// over from one to the next.
class HoltremResultsFill : public ::testing::Test {
protected:
  // The headless display has to be chosen before Page() creates a window.
  void SetUp() override { platform::gui::UseHeadlessDisplay(800, 600); }
  CSummaryDlg* Page()
  {
    // The check here cannot be fatal, because ASSERT macros need a function returning void;
    // callers therefore assert the window handle again before using the page.
    CSummaryDlg* page = dialogs.Open({});
    EXPECT_NE(page->m_hWnd, nullptr);
    return page;
  }
  testsupport::HostedDialogs<CSummaryDlg> dialogs{plugintest::PumpPageMessages};
  RunObject object;
};

// Lines whose visibility follows the outcome alone. The links and the drop reasons are left out
// because they also depend on the counts.
const std::vector<int> kSuccessLines = {IDC_RESULT_GROUP,     IDC_RESULT_FILE,       IDC_RESULT_DURATION,
                                        IDC_TOTAL_MACHINES,   IDC_EXPORTED_MACHINES, IDC_TOTAL_RECORDS,
                                        IDC_EXPORTED_RECORDS, IDC_DROPPED_RECORDS};

} // namespace

TEST_F(HoltremResultsFill, ACancelOrAnErrorShowsTheStatusLineOnly)
{
  CSummaryDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  // A file name and exported records are present, so the links stay hidden because of the outcome
  // and not for want of data.
  object.m_fileName = L"/data/out.csv";
  object.Stats().exportedRecords = 4;
  // Cancellation and an error code are set together: the cancellation decides the outcome, and the
  // error shows only once the run state is idle again.
  object.m_runState = nimq_ext::kRunCancelled;
  object.m_errorCode = kErrorWriteFailed;
  EXPECT_EQ(FillResultsSummary(*page, object), RunOutcome::Cancelled);
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS), L"Export was cancelled at user's request.");
  object.m_runState = nimq_ext::kRunIdle;
  EXPECT_EQ(FillResultsSummary(*page, object), RunOutcome::Failed);
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS), L"Failed to write to target file.");
  for (int id : kSuccessLines)
    EXPECT_FALSE(Visible(*page, id)) << id;
  for (int id : {IDC_RESULT_OPEN, IDC_RESULT_EXPLORE, IDC_DROP_REASONS_LABEL, IDC_DROP_REASONS})
    EXPECT_FALSE(Visible(*page, id)) << id;
}

TEST_F(HoltremResultsFill, ASuccessShowsTheCountsAndLinksOnlyWithAnExportedRecord)
{
  CSummaryDlg* page = Page();
  ASSERT_NE(page->m_hWnd, nullptr);
  object.m_fileName = L"/data/out.csv";
  // 3725.9 s is 3600 + 2 * 60 + 5.9; the fraction is cut off, not rounded, which gives 5s.
  object.m_elapsedTime = 3725.9f;
  // A reference into the object, so the later assignments to it change what the second fill reads.
  ExportStatistics& s = object.Stats();
  s.totalMachines = 3;
  s.exportedMachines = 2;
  s.totalRecords = 120;
  s.exportedRecords = 120;
  EXPECT_EQ(FillResultsSummary(*page, object), RunOutcome::Succeeded);
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS), L"Export completed successfully.");
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_FILE), L"/data/out.csv");
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_DURATION), L"Export duration: 1h, 2m, 5s");
  EXPECT_EQ(ItemTextOf(*page, IDC_TOTAL_MACHINES), L"Total Machines:  3");
  EXPECT_EQ(ItemTextOf(*page, IDC_EXPORTED_MACHINES), L"Exported Machines:  2");
  EXPECT_EQ(ItemTextOf(*page, IDC_TOTAL_RECORDS), L"Total Records:  120");
  EXPECT_EQ(ItemTextOf(*page, IDC_EXPORTED_RECORDS), L"Exported Records:  120");
  EXPECT_EQ(ItemTextOf(*page, IDC_DROPPED_RECORDS), L"Dropped Records:  0");
  for (int id : kSuccessLines)
    EXPECT_TRUE(Visible(*page, id)) << id;
  EXPECT_TRUE(Visible(*page, IDC_RESULT_OPEN));
  EXPECT_TRUE(Visible(*page, IDC_RESULT_EXPLORE));
  EXPECT_FALSE(Visible(*page, IDC_DROP_REASONS));

  // A run that exported nothing: no file to open, and the page filled again hides the links.
  s = ExportStatistics();
  s.totalRecords = 5;
  s.droppedRecords = 5;
  s.filteredByArea = true;
  // Less than a whole second is worded as "< 1s" instead of a zero duration.
  object.m_elapsedTime = 0.4f;
  EXPECT_EQ(FillResultsSummary(*page, object), RunOutcome::Succeeded);
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_DURATION), L"Export duration: < 1s");
  EXPECT_FALSE(Visible(*page, IDC_RESULT_OPEN));
  EXPECT_FALSE(Visible(*page, IDC_RESULT_EXPLORE));
  EXPECT_TRUE(Visible(*page, IDC_DROP_REASONS_LABEL));
  EXPECT_TRUE(Visible(*page, IDC_DROP_REASONS));
  EXPECT_EQ(ItemTextOf(*page, IDC_DROP_REASONS), L"Filtered by TIN region OR poly-line area(s)");
}

TEST_F(HoltremResultsFill, TheReasonsForDropsInTheirOrder)
{
  struct Case {
    // Each pair is two separate flag words, and a bit's name depends on its word: 0x8000 is
    // Reversing in the first and Heading from two antennas in the second.
    std::uint32_t excluded[2], missing[2];
    bool byArea;
    const wchar_t* text;
  };
  // Excluded flags come first, then missing ones, then the area. Names run through the first word
  // before the second, and each flag section ends with a blank line even when nothing follows. A
  // nonzero word is enough for the heading, as the last case shows.
  const Case cases[] = {
      {{0, 0}, {0, 0}, false, L""},
      {{0x8000, 0x80000}, {0, 0}, false, L"Contains excluded flags:\r\nReversing, RTK fixed\r\n\r\n"},
      {{0, 0},
       {0x400 | 0x1000, 0x1},
       true,
       L"Missing required flags:\r\nAutomatic control, Steering control, GNSS position\r\n\r\n"
       L"Filtered by TIN region OR poly-line area(s)"},
      {{0x800, 0},
       {0, 0x8000},
       true,
       L"Contains excluded flags:\r\nElevation hold\r\n\r\nMissing required flags:\r\nHeading from two "
       L"antennas\r\n"
       L"\r\nFiltered by TIN region OR poly-line area(s)"},
      // Bits the host's table does not name add no name.
      {{0x1, 0}, {0, 0}, false, L"Contains excluded flags:\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    ExportStatistics s;
    s.excludedFlags[0] = c.excluded[0];
    s.excludedFlags[1] = c.excluded[1];
    s.missingFlags[0] = c.missing[0];
    s.missingFlags[1] = c.missing[1];
    s.filteredByArea = c.byArea;
    EXPECT_STREQ(DropReasonsText(s).GetString(), c.text);
  }
}
