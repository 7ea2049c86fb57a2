// The report's two pages on windows made from the plug-in's own templates, on the window layer's
// headless screen: what the configure page shows and takes back, the values typed into its idle
// edit against its Execute button, and the results page after each outcome of a run.
#include "nimqext_plugins/jorvex/ConfigurePageControls.h"
#include "nimqext_plugins/jorvex/ResultsSummaryFill.h"

#include "TimelineTestSupport.h"
#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/tests/PluginPages.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"
#include "testsupport/HostedDialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using plugintest::ItemTextOf;

namespace {

// The configure page's controls on its template, bound by the window's data exchange.
class CConfigureDlg : public plugintest::CPageInFrame<IDD_CONFIGURE_EXECUTE> {
public:
  BOOL OnInitDialog() override
  {
    // The base call comes first: it runs the data exchange, which binds the controls to the
    // template's windows through DoDataExchange. Initialise needs them bound.
    CDialog::OnInitDialog();
    controls.Initialise();
    return TRUE;
  }
  mst_rpt::ConfigurePageControls controls;
  std::function<void(CConfigureDlg&)> onInit;

protected:
  void DoDataExchange(CDataExchange* pDX) override { controls.Exchange(pDX); }
};

using CSummaryDlg = plugintest::CPageInFrame<IDD_RESULTS_SUMMARY>;

// Reads the control's own style bit instead of asking IsWindowVisible, which would also depend on
// every parent window being shown. An id the page does not have reads as not visible.
bool Visible(CWnd& page, int id)
{
  CWnd* control = page.GetDlgItem(id);
  return control && (control->GetStyle() & WS_VISIBLE) != 0;
}

bool Enabled(CWnd& page, int id)
{
  CWnd* control = page.GetDlgItem(id);
  return control && control->IsWindowEnabled();
}

// A user's click on a check box.
void Click(CWnd& page, int id)
{
  // BM_CLICK is sent, not posted, so the box has toggled and its parent has been notified by the
  // time this returns.
  if (CWnd* box = page.GetDlgItem(id))
    box->SendMessage(BM_CLICK, 0, 0);
}

// Each test gets a fresh query object, filled as if the user had set it up. The tests change it
// freely to pose as other queries or as a finished run; no run is started and no database is
// needed.
class JorvexPages : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The headless screen must be chosen before a test opens a page, as the page's windows are
    // made on it.
    platform::gui::UseHeadlessDisplay(800, 600);
    source.m_formatIndex = 0;
    source.m_fileName = L"/home/op/status.csv";
    source.m_exportHeadings = true;
    source.m_exportUtc = true;
    source.m_idleTriggerMs = 90500;
  }

  template <class Dlg> Dlg* Open(testsupport::HostedDialogs<Dlg>& hosted)
  {
    Dlg* page = hosted.Open({});
    // ASSERT_NE cannot be used in a function that returns a value, so this only records the
    // failure. Each test therefore asserts the window again before it uses the page.
    EXPECT_NE(page->m_hWnd, nullptr);
    return page;
  }

  testsupport::HostedDialogs<CConfigureDlg> configure{plugintest::PumpPageMessages};
  testsupport::HostedDialogs<CSummaryDlg> summary{plugintest::PumpPageMessages};
  mst_rpt::JorvexQueryObject source;
};

// What a successful run shows in every case. The two statistics groups and the drop reasons are
// left out, since they depend on whether records were dropped.
const std::vector<int> kSuccessControls = {IDC_RESULT_GROUP,    IDC_RESULT_FILE_LABEL, IDC_RESULT_FILE,
                                           IDC_RESULT_OPEN,     IDC_RESULT_EXPLORE,    IDC_RESULT_DURATION,
                                           IDC_TOTAL_POSITIONS, IDC_VALID_POSITIONS,   IDC_DROPPED_POSITIONS};

} // namespace

TEST(JorvexIdleTrigger, SecondsOnThePageMillisecondsInTheQuery)
{
  // Converting a double that is NaN or outside the target's range to an unsigned integer is
  // undefined in C++, so the limits are applied before the conversion: negative and NaN become 0,
  // and 1e12 seconds becomes the largest 32-bit value. In between the fraction is cut, so 0.0019 s
  // is 1.9 ms and gives 1.
  struct Case {
    double seconds;
    std::uint32_t ms;
  } cases[] = {
      {0.0, 0},
      {1.5, 1500},
      {0.0019, 1},
      {90.5, 90500},
      {-3.0, 0},
      {std::nan(""), 0},
      {4294967.295, 4294967295u},
      {1e12, 4294967295u},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mst_rpt::IdleTriggerMilliseconds(c.seconds), c.ms) << c.seconds;
  EXPECT_EQ(mst_rpt::IdleTriggerSeconds(90500), 90.5);
}

TEST_F(JorvexPages, LoadShowsTheQueryAndSaveTakesItBack)
{
  CConfigureDlg* page = Open(configure);
  ASSERT_NE(page->m_hWnd, nullptr);
  mst_rpt::ConfigurePageControls& c = page->controls;
  // Load fills the page from the query: 90500 ms appears as seconds with three decimals, and the
  // Execute button is allowed because there is both a file and a valid trigger.
  c.Load(*page, source);
  EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), L"/home/op/status.csv");
  EXPECT_EQ(ItemTextOf(*page, IDC_IDLE_TRIGGER), L"90.500");
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_EXPORT_HEADINGS), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_EXPORT_UTC), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(Enabled(*page, IDC_EXPORT_HEADINGS));
  EXPECT_TRUE(c.ExecuteEnabled(*page));

  // The user types a trigger and clears the UTC box.
  page->SetDlgItemText(IDC_IDLE_TRIGGER, L"12.3456");
  Click(*page, IDC_EXPORT_UTC);
  // A new query object receives the values, so nothing checked below can be left over from the
  // source. The typed 12.3456 s is 12345.6 ms and is stored as 12345.
  mst_rpt::JorvexQueryObject target;
  c.Save(*page, target);
  EXPECT_EQ(target.m_formatIndex, 0);
  EXPECT_STREQ(target.m_fileName.GetString(), L"/home/op/status.csv");
  EXPECT_TRUE(target.m_exportHeadings);
  EXPECT_FALSE(target.m_exportUtc);
  EXPECT_EQ(target.m_idleTriggerMs, 12345u) << "seconds x 1000, truncated";
}

TEST_F(JorvexPages, ResetAndALoadWithoutAFormatClearTheFile)
{
  CConfigureDlg* page = Open(configure);
  ASSERT_NE(page->m_hWnd, nullptr);
  mst_rpt::ConfigurePageControls& c = page->controls;
  c.Load(*page, source);
  // Reset takes only the trigger from the query. The file and both boxes are cleared although the
  // source still has them set, and the format index goes to -1, meaning none chosen.
  c.Reset(*page, source);
  EXPECT_EQ(c.m_formatIndex, -1);
  EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), L"");
  EXPECT_EQ(ItemTextOf(*page, IDC_IDLE_TRIGGER), L"90.500") << "the edit shows the query's trigger";
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_EXPORT_HEADINGS), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_EXPORT_UTC), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_FALSE(c.ExecuteEnabled(*page)) << "no target file";

  // A query loaded without a format: no file shown, its options shown, the headings box
  // enabled.
  source.m_formatIndex = -1;
  // Headings stay on while UTC goes off, so the check boxes show that each option is loaded from
  // its own field. The file name is still in the query, but without a format it is not shown.
  source.m_exportUtc = false;
  // The box is disabled by hand first; otherwise finding it enabled after Load would prove
  // nothing.
  page->GetDlgItem(IDC_EXPORT_HEADINGS)->EnableWindow(FALSE);
  c.Load(*page, source);
  EXPECT_EQ(ItemTextOf(*page, IDC_TARGET_FILE), L"");
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_EXPORT_HEADINGS), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(page->IsDlgButtonChecked(IDC_EXPORT_UTC), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_TRUE(Enabled(*page, IDC_EXPORT_HEADINGS));
}

TEST(JorvexHeadings, EveryFormatButOneWritingXmlTakesHeadings)
{
  // The format's extensions are a comma-separated list compared entry by entry without regard to
  // case: "xmlx" is not xml, while "csv, XML" contains it and so takes no headings.
  for (const auto& [extensions, takes] : std::vector<std::pair<const wchar_t*, bool>>{{L"csv", true},
                                                                                      {L"txt", true},
                                                                                      {L"", true},
                                                                                      {L"xmlx", true},
                                                                                      {L"xml", false},
                                                                                      {L"csv, XML", false}})
    EXPECT_EQ(mst_rpt::FormatTakesHeadings(extensions), takes) << extensions;
}

TEST_F(JorvexPages, ExecuteFollowsTheTypedTrigger)
{
  CConfigureDlg* page = Open(configure);
  ASSERT_NE(page->m_hWnd, nullptr);
  mst_rpt::ConfigurePageControls& c = page->controls;
  c.Load(*page, source);
  // The file is loaded and stays, so the trigger alone decides. Zero is allowed and only negative
  // values are refused. The final 5 shows that a refusal does not stick once the text is valid
  // again.
  struct Case {
    const wchar_t* typed;
    bool enabled;
  } cases[] = {{L"0", true},     {L"0.001", true}, {L"600", true},
               {L"-0.5", false}, {L"-1", false},   {L"5", true}};
  for (const Case& k : cases) {
    // The edit is read afresh at each question; the typed value counts without a Save.
    page->SetDlgItemText(IDC_IDLE_TRIGGER, k.typed);
    EXPECT_EQ(c.ExecuteEnabled(*page), k.enabled) << k.typed;
  }
}

TEST_F(JorvexPages, ASuccessfulRunShowsTheShortStatisticsOrTheDropsWithTheirReasons)
{
  CSummaryDlg* page = Open(summary);
  ASSERT_NE(page->m_hWnd, nullptr);
  // The template starts with these controls hidden, so their being visible later is the work of
  // FillResultsSummary.
  for (int id : kSuccessControls)
    EXPECT_FALSE(Visible(*page, id)) << id;
  // 75.5 seconds are shown as 1m, 15s: the half second is cut off.
  source.m_elapsedTime = 75.5f;
  for (int i = 0; i < 3; ++i) {
    const Nimbrel::cQueryResult r = jorvextest::PrimaryAt(1000 * (i + 1), 0.0);
    // Records are handed straight to the method that receives them during a run, so the statistics
    // fill up without one. All three are valid, the first included, though it only starts the time
    // line.
    source.OnExecute_ProcessResult(0, r.pointsOfInterest, r);
  }
  EXPECT_EQ(mst_rpt::FillResultsSummary(*page, source), mst_rpt::RunOutcome::Succeeded);
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS), L"Query completed successfully.");
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_FILE), L"/home/op/status.csv");
  EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_DURATION), L"Query duration: 1m, 15s");
  EXPECT_EQ(ItemTextOf(*page, IDC_TOTAL_POSITIONS), L"Total Positions:  3");
  EXPECT_EQ(ItemTextOf(*page, IDC_VALID_POSITIONS), L"Valid Positions:  3");
  EXPECT_EQ(ItemTextOf(*page, IDC_DROPPED_POSITIONS), L"Dropped Positions:  0");
  for (int id : kSuccessControls)
    EXPECT_TRUE(Visible(*page, id)) << id;
  EXPECT_TRUE(Visible(*page, IDC_STATISTICS_SHORT_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_STATISTICS_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_DROP_REASONS));

  const Nimbrel::cQueryResult dropped = jorvextest::NoPoint(5000);
  // The counts go on from the earlier three records, giving five in total. Filling the same page
  // again must also hide the short group, as the long one with the reasons takes its place.
  source.OnExecute_ProcessResult(0, dropped.pointsOfInterest, dropped);
  source.OnExecute_ProcessResult(0, dropped.pointsOfInterest, dropped);
  EXPECT_EQ(mst_rpt::FillResultsSummary(*page, source), mst_rpt::RunOutcome::Succeeded);
  EXPECT_EQ(ItemTextOf(*page, IDC_TOTAL_POSITIONS), L"Total Positions:  5");
  EXPECT_EQ(ItemTextOf(*page, IDC_DROPPED_POSITIONS), L"Dropped Positions:  2");
  EXPECT_TRUE(Visible(*page, IDC_STATISTICS_GROUP));
  EXPECT_FALSE(Visible(*page, IDC_STATISTICS_SHORT_GROUP));
  EXPECT_TRUE(Visible(*page, IDC_DROP_REASONS_LABEL));
  EXPECT_TRUE(Visible(*page, IDC_DROP_REASONS));
  // Two drops for the same reason give its text once, because reasons are kept as bits and not as
  // a list.
  EXPECT_EQ(ItemTextOf(*page, IDC_DROP_REASONS), L"Invalid POI's");
  EXPECT_EQ(ItemTextOf(*page, IDC_STATISTICS_GROUP), L"Export Statistics");
  EXPECT_EQ(ItemTextOf(*page, IDC_STATISTICS_SHORT_GROUP), L"Query Statistics");
}

TEST_F(JorvexPages, AFailedOrCancelledRunChangesOnlyTheStatusLine)
{
  // The run state is looked at before the error code, so a cancelled run that also has code 17 is
  // still reported as cancelled. The text for 13 is fetched from the base class by a qualified
  // call, which skips the report's override: codes the report has no text of its own for must read
  // as the host words them.
  struct Case {
    int runState;
    unsigned code;
    mst_rpt::RunOutcome outcome;
    std::wstring status;
  } cases[] = {
      {0, 17, mst_rpt::RunOutcome::Failed, L"Failed to write to target file."},
      {0, 13, mst_rpt::RunOutcome::Failed,
       std::wstring(source.nimq_ext::QueryObject::TranslateErrorCode(13).GetString())},
      {2, 0, mst_rpt::RunOutcome::Cancelled, L"Query was cancelled at user's request."},
      {2, 17, mst_rpt::RunOutcome::Cancelled, L"Query was cancelled at user's request."},
  };
  CSummaryDlg* page = Open(summary);
  ASSERT_NE(page->m_hWnd, nullptr);
  const Nimbrel::cQueryResult dropped = jorvextest::NoPoint(5000);
  // One dropped record makes the success shown before each case bring up the long group and the
  // reasons, so there is something to hide when the failure is filled in.
  source.OnExecute_ProcessResult(0, dropped.pointsOfInterest, dropped);
  for (const Case& c : cases) {
    // After a success shown on the same page, nothing of it stays.
    source.m_runState = 0;
    source.m_errorCode = 0;
    ASSERT_EQ(mst_rpt::FillResultsSummary(*page, source), mst_rpt::RunOutcome::Succeeded);
    source.m_runState = c.runState;
    source.m_errorCode = c.code;
    EXPECT_EQ(mst_rpt::FillResultsSummary(*page, source), c.outcome) << c.code;
    EXPECT_EQ(ItemTextOf(*page, IDC_RESULT_STATUS), c.status) << c.code;
    for (int id : kSuccessControls)
      EXPECT_FALSE(Visible(*page, id)) << c.code << " " << id;
    for (int id :
         {IDC_STATISTICS_GROUP, IDC_STATISTICS_SHORT_GROUP, IDC_DROP_REASONS_LABEL, IDC_DROP_REASONS})
      EXPECT_FALSE(Visible(*page, id)) << c.code << " " << id;
  }
  // The last case leaves the state at 2; the object lives on until the fixture is destroyed and
  // goes with state 0.
  source.m_runState = 0;
}

TEST(JorvexDropReasons, ReasonsByBit)
{
  EXPECT_STREQ(mst_rpt::DropReasonsText(0).GetString(), L"");
  EXPECT_STREQ(mst_rpt::DropReasonsText(mst_rpt::kDropInvalidPoints).GetString(), L"Invalid POI's");
  // Neither bit of 0x6 is the invalid-points bit, so bits without a known text add nothing, not
  // even a placeholder.
  EXPECT_STREQ(mst_rpt::DropReasonsText(0x6).GetString(), L"") << "no other reason is known";
}
