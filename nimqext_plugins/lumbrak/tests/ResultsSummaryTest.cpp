// The results page after a run: the reasons for drops in their order and wording, and the page's
// template filled on the window layer's headless screen (the outcome line; after success the
// duration and counts, with the reasons only when positions were dropped).
#include "nimqext_plugins/lumbrak/ResultsSummaryFill.h"

#include "GridTestSupport.h"
#include "nimqext_plugins/common/tests/PluginPages.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "nimqext_plugins/lumbrak/resources/LumbrakResources.h"
#include "testsupport/HostedDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace grd_upd;
using CSummaryDlg = plugintest::CPageInFrame<IDD_RESULTS_SUMMARY>;
using gridtest::EdgeAt;
using gridtest::kCreated;
using plugintest::ItemTextOf;

namespace {

// Reads the control's own style bit, which stays independent of whether the page around it is
// showing. An id with no control on the page counts as not visible, so an EXPECT_FALSE on this
// also holds for a missing control.
bool Visible(CWnd& page, int id)
{
  CWnd* control = page.GetDlgItem(id);
  return control && (control->GetStyle() & WS_VISIBLE) != 0;
}

// The order matters: the duration comes first, and the skipped-cells test pairs the entries from
// index 1 on with its list of expected texts.
const std::vector<int> kSuccessLines = {IDC_RESULT_DURATION, IDC_TOTAL_POSITIONS,   IDC_VALID_POSITIONS,
                                        IDC_UPDATED_CELLS,   IDC_DROPPED_POSITIONS, IDC_DROPPED_CELLS};

// Records go straight into the object without a run or a database, so each test sets the elapsed
// time, run state or error code that the page is to report. The object keeps a pointer to the
// grid's adapter; declared after the grid, it is destroyed before it.
class ResultsSummary : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    object.SetGrid(&grid.adapter);
  }
  CSummaryDlg* Page()
  {
    // A new page per call, so text and visibility left by an earlier fill can't satisfy a later
    // check.
    CSummaryDlg* page = dialogs.Open({});
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_NE(page->m_hWnd, nullptr);
    return page;
  }
  void Feed(const Nimbrel::cQueryResult& r) { ProcessGridRecord(r, object); }

  testsupport::HostedDialogs<CSummaryDlg> dialogs{plugintest::PumpPageMessages};
  gridtest::TestGrid grid;
  LumbrakQueryObject object;
};

} // namespace

TEST(DropReasons, AreNamedInTheirOrderAndWordedByTheRequiredFlags)
{
  // Two mirrored filters over the same flags: a reason bit alone doesn't say whether the flag was
  // missing or unwanted, so the same bit must read "Not Fixed" under one and "Fixed" under the
  // other.
  FlagFilter required;
  required.required[0] = kAsBuiltRecording | kReversing;
  required.required[1] = kRtkFixed;
  FlagFilter excluded;
  excluded.excluded[0] = kAsBuiltRecording | kReversing;
  excluded.excluded[1] = kRtkFixed;
  // Higher, lower and outdated share one place in the text, and the first of them that is set
  // wins. So 0x7FF, which sets the nine reason bits along with the unused 0x8 and 0x80, gives only
  // seven phrases.
  const struct {
    std::uint32_t reasons;
    // A reference, so the filters above must outlive the table.
    const FlagFilter& filter;
    const wchar_t* text;
  } cases[] = {
      {0, required, L""},
      {kDropElevationHigher | kDropElevationLower | kDropOutdated, required, L"Elev Higher"},
      {kDropElevationLower | kDropOutdated, required, L"Elev Lower"},
      {kDropOutdated, required, L"Outdated"},
      {kDropRtkFixed, required, L"Not Fixed"},
      {kDropRtkFixed, excluded, L"Fixed"},
      {kDropAsBuilt, required, L"As-Built Disabled"},
      {kDropAsBuilt, excluded, L"As-Built Enabled"},
      {kDropReversing, required, L"NOT Reversing"},
      {kDropReversing, excluded, L"Reversing"},
      {0x7FF, required,
       L"Elev Higher, Not Fixed, As-Built Disabled, NOT Reversing, Invalid POI's, Outside Perimeter, "
       L"Distance Too "
       L"Large"},
      {kDropDistanceTooLarge | kDropOutsidePerimeter | kDropInvalidPoints | kDropOutdated, excluded,
       L"Outdated, Invalid POI's, Outside Perimeter, Distance Too Large"},
      {0x8 | 0x80 | 0x800, required, L""}, // bits no reason has
  };
  for (const auto& c : cases)
    EXPECT_STREQ(DropReasonsText(c.reasons, c.filter).GetString(), c.text) << std::hex << c.reasons;
}

TEST_F(ResultsSummary, SkippedCellsWithoutDroppedPositionsShowTheShortGroupAndNoReasons)
{
  // Every cell holds newer data: the run's cells are skipped as outdated, no position dropped.
  const float z = 3.0f;
  // Ten minutes after creation, while the last record fed comes at six seconds, so the cells are
  // newer than every record.
  const std::uint64_t later = kCreated + 600000;
  for (int column = 0; column < gridtest::kCells; ++column)
    for (int row = 0; row < gridtest::kCells; ++row)
      grid.grid->SetValue(column, row, &z, nullptr, nullptr, &later, nullptr);
  for (int i = 0; i <= 6; ++i)
    Feed(EdgeAt(kCreated + 1000u * i, 2.0 + i, 20.0));
  // Without skipped cells the checks below would prove nothing about them.
  ASSERT_GT(object.Statistics().droppedCells, 0);
  ASSERT_EQ(object.Statistics().dropReasons, kDropOutdated);
  // 75.9 seconds must read 1m, 15s: the fraction is cut off, as rounding would give 16.
  object.m_elapsedTime = 75.9f;

  CSummaryDlg* page = Page();
  EXPECT_EQ(FillResultsSummary(*page, object), RunOutcome::Succeeded);
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS), L"Grid update completed successfully.");
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_DURATION), L"Build duration: 1m, 15s");
  const std::wstring dropped = L"Dropped cells:  " + std::to_wstring(object.Statistics().droppedCells);
  const std::vector<std::wstring> lines = {L"Total Positions:  7", L"Valid Positions:  7",
                                           L"Updated cells:  0", L"Dropped Positions:  0", dropped};
  // Index 0, the duration, was checked above, hence the shift by one between the two lists.
  for (std::size_t i = 1; i < kSuccessLines.size(); ++i)
    EXPECT_EQ(ItemTextOf(*page, kSuccessLines[i]), lines[i - 1]);
  for (int id : kSuccessLines)
    EXPECT_TRUE(Visible(*page, id)) << id;
  // The group follows the dropped positions, not the cells: cells were dropped and a reason is
  // recorded, yet the short group shows.
  EXPECT_TRUE(Visible(*page, IDC_STATISTICS_SHORT_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_STATISTICS_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_DROP_REASONS_LABEL));
  EXPECT_FALSE(Visible(*page, IDC_DROP_REASONS));
  EXPECT_EQ(ItemTextOf(*page, IDC_DROP_REASONS), L"");
}

TEST_F(ResultsSummary, DroppedPositionsShowTheTallGroupWithTheirReasons)
{
  FlagFilter filter;
  filter.excluded[1] = kRtkFixed;
  object.SetFilter(filter);
  for (int i = 0; i <= 6; ++i)
    Feed(EdgeAt(kCreated + 1000u * i, 2.0 + i, 20.0));
  // Seven records pass the filter; this one fails it by carrying the excluded flag, and the next
  // fails on its points. That makes nine in total and two dropped.
  Feed(EdgeAt(kCreated + 8000, 9.0, 20.0, 5.0, 0, kRtkFixed));
  Feed(gridtest::PrimaryRecord(kCreated + 9000, {0.0, 1.0, 2.0}));
  // 3725 = 3600 + 2 * 60 + 5, shown as 1h, 2m, 5s.
  object.m_elapsedTime = 3725.0f;

  CSummaryDlg* page = Page();
  EXPECT_EQ(FillResultsSummary(*page, object), RunOutcome::Succeeded);
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_DURATION), L"Build duration: 1h, 2m, 5s");
  EXPECT_EQ(ItemTextOf(*page, IDC_TOTAL_POSITIONS), L"Total Positions:  9");
  EXPECT_EQ(ItemTextOf(*page, IDC_DROPPED_POSITIONS), L"Dropped Positions:  2");
  EXPECT_EQ(ItemTextOf(*page, IDC_UPDATED_CELLS),
            L"Updated cells:  " + std::to_wstring(object.Statistics().updatedCells));
  EXPECT_TRUE(Visible(*page, IDC_STATISTICS_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_STATISTICS_SHORT_GROUP));
  EXPECT_TRUE(Visible(*page, IDC_DROP_REASONS_LABEL));
  EXPECT_TRUE(Visible(*page, IDC_DROP_REASONS));
  EXPECT_EQ(ItemTextOf(*page, IDC_DROP_REASONS), L"Fixed, Invalid POI's");

  // Shown again after a run that was cancelled: the statistics go, the status line says so.
  object.m_runState = 2;
  // The same page is filled again on purpose: the lines and group the first fill made visible must
  // be hidden by the second.
  EXPECT_EQ(FillResultsSummary(*page, object), RunOutcome::Cancelled);
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS), L"Grid update was cancelled at user's request.");
  for (int id : kSuccessLines)
    EXPECT_FALSE(Visible(*page, id)) << id;
  EXPECT_FALSE(Visible(*page, IDC_STATISTICS_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_DROP_REASONS));
  object.m_runState = 0;
}

TEST_F(ResultsSummary, AFailedRunShowsTheHostsTextForItsCodeOnly)
{
  for (unsigned code : {13u, 14u, 2u}) {
    CSummaryDlg* page = Page();
    object.m_errorCode = code;
    EXPECT_EQ(FillResultsSummary(*page, object), RunOutcome::Failed);
    // The qualified call takes the base class's text, bypassing any override in the plug-in's
    // object.
    EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS),
              std::wstring(object.nimq_ext::QueryObject::TranslateErrorCode(code).GetString()));
    // Two empty strings would also compare equal above, so the text must be shown to exist.
    EXPECT_FALSE(ItemTextOf(*page, IDC_RESULT_STATUS).empty());
    for (int id : kSuccessLines)
      EXPECT_FALSE(Visible(*page, id)) << code << " " << id;
    EXPECT_FALSE(Visible(*page, IDC_STATISTICS_SHORT_GROUP));
  }
  object.m_errorCode = 0;
}

// With RTK fixed required a float record is dropped and the reason reads "Not Fixed"; with it
// excluded a fixed record is dropped and the reason reads "Fixed".
TEST_F(ResultsSummary, TheRtkReasonIsWordedByTheRunsFilter)
{
  const struct {
    bool required;
    std::uint32_t positioning; // of the record dropped
    const wchar_t* reason;
  } cases[] = {{true, 0x40001, L"Not Fixed"}, {false, 0x80001, L"Fixed"}};
  for (const auto& c : cases) {
    // A new grid and object for each case start the counts at zero, so exactly one dropped
    // position is expected both times.
    gridtest::TestGrid fresh;
    LumbrakQueryObject o;
    o.SetGrid(&fresh.adapter);
    // The conditional below picks the array to write to, so one statement sets the flag as either
    // required or excluded.
    FlagFilter filter;
    (c.required ? filter.required : filter.excluded)[1] = kRtkFixed;
    o.SetFilter(filter);
    // The opposite of the case's own value: the four records fed first pass, and only the fifth is
    // dropped.
    const std::uint32_t passing = c.required ? 0x80001u : 0x40001u;
    for (int i = 0; i <= 3; ++i)
      ProcessGridRecord(EdgeAt(kCreated + 1000u * i, 2.0 + i, 20.0, 5.0, 0, passing), o);
    // The returned result pins the drop to the RTK check, before the page's wording is looked at.
    EXPECT_EQ(ProcessGridRecord(EdgeAt(kCreated + 5000, 6.0, 20.0, 5.0, 0, c.positioning), o),
              kFailedRtkFixed);
    CSummaryDlg* page = Page();
    EXPECT_EQ(FillResultsSummary(*page, o), RunOutcome::Succeeded);
    EXPECT_EQ(ItemTextOf(*page, IDC_DROPPED_POSITIONS), L"Dropped Positions:  1");
    EXPECT_EQ(ItemTextOf(*page, IDC_DROP_REASONS), c.reason);
    o.SetGrid(nullptr);
  }
}
