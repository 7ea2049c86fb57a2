// The report's own pages in the host's wizard on the window layer's headless screen, driven with
// real clicks: the export settings taken from the file dialog and the boxes into the query
// object and shown again from it, and the results page after runs with and without records or
// with a failure, its Open and Explore buttons recorded through the shell's opener.
#include "nimqext_plugins/fenwar/ExportSettingsDlg.h"
#include "nimqext_plugins/fenwar/ResultsSummaryDlg.h"

#include "FenwarTestSupport.h"
#include "nimqext/resources/NimqextResource.h"
#include "nimqext_plugins/common/XmlExport.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/fenwar/resources/FenwarResources.h"
#include "nimqext_plugins/fenwar/tests/data/FenwarTestFormats.h"
#include "platform/gui/CommDlg.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace act_rpt;
using namespace fenwartest;
using nimq_frame_test::Text;
using pagestest::Click;

namespace {

// Drives the report's pages through the controls of a hosted wizard and compares those controls
// with the fields of one FenwarQueryObject. The fixture makes that object anew for each test and
// reaches it through Report(); what a page is to show has to be in the object before the page
// opens. The export-settings tests put a lambda in place of the file dialog, so a click on Browse
// returns a prepared path. The results tests call RunHooks first and open the page afterwards,
// because the page shows the state that the run left behind.
bool Checked(HWND page, int id)
{
  // Comparing with BST_CHECKED rather than testing for non-zero keeps an indeterminate box from
  // counting as checked.
  return ::IsDlgButtonChecked(page, id) == BST_CHECKED;
}

bool ControlEnabled(HWND page, int id)
{
  return ::IsWindowEnabled(::GetDlgItem(page, id)) != FALSE;
}

// Reads the control's own WS_VISIBLE bit. IsWindowVisible would also require the parent windows to
// be visible, so its answer would depend on the state of the wizard around the page.
bool ControlShown(HWND page, int id)
{
  return (::GetWindowLongW(::GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

class FenwarPages : public pagestest::PagesTest {
protected:
  void SetUp() override
  {
    // The base goes first, since the lines below build on the `query` that it provides.
    pagestest::PagesTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without its
    // folder.
    ASSERT_TRUE(folder.Made());
    query.object = std::make_unique<FenwarQueryObject>();
    FillCatalogues(Report());
  }
  // The cast is unchecked. It holds because SetUp puts a FenwarQueryObject into query.object and
  // no test here replaces it.
  FenwarQueryObject& Report() { return static_cast<FenwarQueryObject&>(*query.object); }
  // The wizard of a host page and `page`, moved on to `page` with Next.
  pagestest::HostedWizard& OpenAtSecond(nimq_ext::CWizardPage& page)
  {
    // The host page takes index 0, so `page` is entered with Next and can be left again with Back,
    // which is how a test makes it store its values.
    pagestest::HostedWizard& wizard = Open({&Make<nimq_ext::CWPMaterialSelectDlg>(), &page});
    Click(wizard.Button(ID_WIZNEXT));
    // An ASSERT cannot stand here: it returns without a value, and this function has to return the
    // wizard.
    EXPECT_EQ(wizard.GetActiveIndex(), 1);
    return wizard;
  }

  testsupport::TempFolder folder{"fenwar-pages"};
};

} // namespace

TEST_F(FenwarPages, BrowseAndBoxesGoIntoTheQueryObject)
{
  CWPExportSettingsDlg& page = Make<CWPExportSettingsDlg>();
  // Holds a copy of each request, so the requests can be checked after the chooser has returned.
  std::vector<SaveFileRequest> asked;
  // The capital extension is deliberate: it has to match the format's "csv" without regard to case
  // and yet keep its spelling in the shown path.
  const std::wstring chosen = (folder.Path() / "Shift Report.CSV").wstring();
  // The lambda refers to locals of this test, so it may run only while the body does; here the two
  // Browse clicks call it.
  page.SetFileChooser([&](const SaveFileRequest& request, CString& path) {
    asked.push_back(request);
    path = chosen.c_str();
    return true;
  });
  pagestest::HostedWizard& wizard = OpenAtSecond(page);
  ASSERT_NE(page.m_hWnd, nullptr);
  EXPECT_TRUE(wizard.Shown(IDC_NQ_WIZ_EXECUTE));
  EXPECT_FALSE(wizard.Enabled(IDC_NQ_WIZ_EXECUTE)) << "no file yet";
  EXPECT_FALSE(wizard.Enabled(IDC_NQ_WIZ_SAVE_QUERY));
  // With no format chosen the headings box is enabled; choosing an XML format is what turns it
  // off.
  EXPECT_TRUE(ControlEnabled(page.m_hWnd, IDC_EXPORT_HEADINGS));

  Click(::GetDlgItem(page.m_hWnd, IDC_BROWSE));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(Text(asked[0].filter), L"Csv files (*.csv)|*.csv|");
  EXPECT_EQ(Text(asked[0].defaultExtension), L"csv");
  EXPECT_TRUE(asked[0].initialName.IsEmpty());
  EXPECT_EQ(asked[0].flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
  EXPECT_EQ(asked[0].parent, &wizard);
  EXPECT_EQ(pagestest::Text(page.m_hWnd, IDC_TARGET_FILE), chosen) << "the extension matched ignoring case";
  EXPECT_EQ(page.FormatIndex(), 0);
  EXPECT_TRUE(wizard.Enabled(IDC_NQ_WIZ_EXECUTE));
  EXPECT_TRUE(wizard.Enabled(IDC_NQ_WIZ_SAVE_QUERY));
  EXPECT_TRUE(ControlEnabled(page.m_hWnd, IDC_EXPORT_HEADINGS));

  // Only one of the two boxes is clicked, so a mix-up of the headings and UTC flags would show
  // both here and in the stored values below.
  Click(::GetDlgItem(page.m_hWnd, IDC_EXPORT_HEADINGS));
  ASSERT_TRUE(Checked(page.m_hWnd, IDC_EXPORT_HEADINGS));
  EXPECT_FALSE(Checked(page.m_hWnd, IDC_EXPORT_UTC));
  // Leaving the page stores its values.
  Click(wizard.Button(ID_WIZBACK));
  ASSERT_EQ(wizard.GetActiveIndex(), 0);
  EXPECT_EQ(Text(Report().m_fileName), chosen);
  EXPECT_EQ(Report().m_formatIndex, 0);
  EXPECT_TRUE(Report().m_exportHeadings);
  EXPECT_FALSE(Report().m_exportUtc);

  // A second Browse starts from the chosen file, with its extension as the default.
  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_EQ(wizard.GetActiveIndex(), 1);
  Click(::GetDlgItem(page.m_hWnd, IDC_BROWSE));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(Text(asked[1].initialName), chosen);
  // The default now follows the chosen file's own spelling, "CSV", whereas the first request took
  // "csv" from the format.
  EXPECT_EQ(Text(asked[1].defaultExtension), L"CSV");

  page.ResetState();
  EXPECT_EQ(pagestest::Text(page.m_hWnd, IDC_TARGET_FILE), L"");
  EXPECT_EQ(page.FormatIndex(), -1);
  EXPECT_FALSE(Checked(page.m_hWnd, IDC_EXPORT_HEADINGS));
  EXPECT_FALSE(Checked(page.m_hWnd, IDC_EXPORT_UTC));
}

// The format index follows the extension of each chosen file: "activities.XML" gives index 1 and
// turns the box off, then "activities.csv" gives index 0 and turns it on again.
TEST_F(FenwarPages, TheHeadingsBoxIsOffWhileAnXmlFormatIsChosen)
{
  // A second, XML format offered besides the report's own.
  Report().m_formats.push_back(new ExportFormat_xml(
      {IDS_TEST_XML_NAME, IDS_TEST_XML_DESCRIPTION, IDS_TEST_XML_FILTER, IDS_TEST_XML_EXTENSIONS},
      {IDS_TEST_XML_ROOT, IDS_TEST_XML_RECORD}));
  ASSERT_EQ(Text(Report().m_formats[1]->Extensions()), L"xml");
  CWPExportSettingsDlg& page = Make<CWPExportSettingsDlg>();
  // Handed out in order, one for each Browse click. A further click would read past the end, so
  // another click needs another answer.
  std::vector<std::wstring> answers = {L"/home/op/activities.XML", L"/home/op/activities.csv"};
  std::size_t answered = 0;
  page.SetFileChooser([&](const SaveFileRequest&, CString& path) {
    path = answers[answered++].c_str();
    return true;
  });
  OpenAtSecond(page);
  Click(::GetDlgItem(page.m_hWnd, IDC_BROWSE));
  ASSERT_EQ(answered, 1u);
  EXPECT_EQ(page.FormatIndex(), 1) << "the first format holding the extension";
  EXPECT_FALSE(ControlEnabled(page.m_hWnd, IDC_EXPORT_HEADINGS));
  Click(::GetDlgItem(page.m_hWnd, IDC_BROWSE));
  ASSERT_EQ(answered, 2u);
  EXPECT_EQ(page.FormatIndex(), 0);
  EXPECT_TRUE(ControlEnabled(page.m_hWnd, IDC_EXPORT_HEADINGS));
}

TEST_F(FenwarPages, ALoadedQueryShowsItsFileAndFlags)
{
  struct Case {
    const char* name;
    int format;
    bool headings;
    bool utc;
    const wchar_t* shown;
    bool executable;
  };
  // The two cases hold opposite flags, so each box is seen both on and off. In the second the
  // object does hold a file name, but with format -1 the page shows an empty path and Execute
  // stays disabled.
  const Case cases[] = {
      {"a chosen format and file", 0, true, false, L"/home/op/activities.csv", true},
      {"no format: the file is not taken; the headings box is enabled", -1, false, true, L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report().m_formatIndex = c.format;
    Report().m_fileName = L"/home/op/activities.csv";
    Report().m_exportHeadings = c.headings;
    Report().m_exportUtc = c.utc;
    // Each case needs a page that has no window yet, since the waiting load is part of what is
    // checked.
    CWPExportSettingsDlg& page = Make<CWPExportSettingsDlg>();
    // A load before the page has its window waits for it.
    ASSERT_TRUE(page.Serialise(true));
    // Bit 0x2 marks the load as still waiting; Serialise reports success all the same.
    EXPECT_EQ(page.m_flags & 0x2u, 0x2u);
    pagestest::HostedWizard& wizard = OpenAtSecond(page);
    ASSERT_NE(page.m_hWnd, nullptr);
    // Once the window exists the waiting load has been carried out, and bits 0x1 and 0x2 are both
    // clear.
    EXPECT_EQ(page.m_flags & 0x3u, 0u);
    EXPECT_EQ(pagestest::Text(page.m_hWnd, IDC_TARGET_FILE), c.shown);
    EXPECT_EQ(Checked(page.m_hWnd, IDC_EXPORT_HEADINGS), c.headings);
    EXPECT_EQ(Checked(page.m_hWnd, IDC_EXPORT_UTC), c.utc);
    EXPECT_TRUE(ControlEnabled(page.m_hWnd, IDC_EXPORT_HEADINGS));
    EXPECT_EQ(wizard.Enabled(IDC_NQ_WIZ_EXECUTE), c.executable);
    EXPECT_EQ(pagestest::Text(page.m_hWnd, IDC_EXPORT_HINT),
              L"Please choose the target file to export the data to, then click 'Execute' to start...");
  }
}

// The shell's opener replaced by a script that records its argument.
class FenwarResultsPage : public FenwarPages {
protected:
  void SetUp() override
  {
    // The base has to come first: the recorder is built on the folder that it checks.
    FenwarPages::SetUp();
    opener = std::make_unique<OpenerRecord>(folder.Path());
  }
  void TearDown() override
  {
    // Ends the recorder before the base's teardown. Left to the member's destructor, it would last
    // until after TearDown.
    opener.reset();
    FenwarPages::TearDown();
  }
  // The results page shown after the object's run.
  HWND ShowResults()
  {
    CWPResultsSummaryDlg& page = Make<CWPResultsSummaryDlg>();
    // The page is the only one, so it is active at once. The run must therefore be over before
    // ShowResults is called.
    pagestest::HostedWizard& wizard = Open({&page});
    EXPECT_TRUE(wizard.Shown(ID_WIZFINISH) || wizard.Enabled(ID_WIZFINISH));
    return page.m_hWnd;
  }

  std::unique_ptr<OpenerRecord> opener;
};

TEST_F(FenwarResultsPage, ARunWithRecordsShowsItsCountsAndOpensItsFile)
{
  const std::filesystem::path target = folder.Path() / "activities.csv";
  MakeReady(Report(), target);
  // Set by hand, so the text does not depend on the real time taken: 75.5 seconds are 60 + 15.5,
  // shown as "1m, 15s" with the fraction dropped.
  Report().m_elapsedTime = 75.5f;
  RunHooks(Report(), ExampleResults());
  ASSERT_EQ(Report().m_errorCode.load(), 0u);
  HWND page = ShowResults();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(pagestest::Text(page, IDC_RESULT_STATUS), L"Query completed successfully.");
  EXPECT_EQ(pagestest::Text(page, IDC_RESULT_FILE), target.wstring());
  EXPECT_EQ(pagestest::Text(page, IDC_RESULT_DURATION), L"Query duration: 1m, 15s");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_RECORDS), L"Total Records:  5");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_EVENTS), L"Total Events:  3");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_OPERATORS), L"Total Operators:  2");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_ACTIVITIES), L"Total Activities:  2");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_DELAYS), L"Total Delays:  2");
  for (int id : {IDC_RESULT_GROUP, IDC_RESULT_FILE, IDC_RESULT_OPEN, IDC_RESULT_EXPLORE, IDC_STATISTICS_GROUP,
                 IDC_TOTAL_RECORDS, IDC_TOTAL_DELAYS})
    EXPECT_TRUE(ControlShown(page, id)) << id;

  Click(::GetDlgItem(page, IDC_RESULT_OPEN));
  // Waiting for the first line before the next click fixes the order of the two recorded lines,
  // which the comparison below relies on.
  ASSERT_TRUE(opener->WaitForLines(1));
  Click(::GetDlgItem(page, IDC_RESULT_EXPLORE));
  ASSERT_TRUE(opener->WaitForLines(2));
  // Open passes on the file itself, Explore the folder that holds it.
  EXPECT_EQ(opener->Opened(), target.string() + "\n" + folder.Path().string() + "\n");
}

TEST_F(FenwarResultsPage, WithoutRecordsOrAfterAFailureNothingIsOffered)
{
  struct Case {
    const char* name;
    bool fails;
    const wchar_t* status;
    bool statistics;
  };
  const Case cases[] = {
      {"a run without records", false, L"Query completed successfully.", true},
      {"a run whose file could not be written", true, L"Failed to write to target file.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder "missing" is not created, so the file in it cannot be created either.
    const std::filesystem::path target =
        folder.Path() / (c.fails ? "missing/activities.csv" : "activities.csv");
    MakeReady(Report(), target);
    // Both cases share the fixture's one query object, so the error code is put back before each
    // run.
    Report().m_errorCode = 0;
    // The failing case needs records: the file is opened at the first event, so a run without
    // records would not meet the bad path.
    RunHooks(Report(), c.fails ? ExampleResults() : std::vector<Nimbrel::cQueryResult>{});
    HWND page = ShowResults();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(pagestest::Text(page, IDC_RESULT_STATUS), c.status);
    EXPECT_FALSE(ControlShown(page, IDC_RESULT_OPEN));
    EXPECT_FALSE(ControlShown(page, IDC_RESULT_EXPLORE));
    // An empty run still counts as a success and shows its statistics with zeros; a failed one
    // hides the statistics and the file box.
    EXPECT_EQ(ControlShown(page, IDC_TOTAL_RECORDS), c.statistics);
    EXPECT_EQ(ControlShown(page, IDC_RESULT_FILE), c.statistics);
    if (c.statistics) {
      EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_RECORDS), L"Total Records:  0");
    }
    EXPECT_FALSE(std::filesystem::exists(target));
  }
  // Nothing was clicked, so this checks that showing a page does not open anything by itself.
  EXPECT_EQ(opener->Opened(), "");
}
