// The generic export run by the host's run thread against a site database of the test's own: the
// files of the three formats with headings compared byte for byte with the fixture's, the XML one
// read back with the platform's DOM, the counts of a run whose filter the host already applied,
// and the results page's Open and Explore recorded through the shell's opener.
#include "HoltremSite.h"

#include "nimqext_plugins/common/TargetFilePage.h"
#include "nimqext_plugins/common/tests/PluginPages.h"
#include "nimqext_plugins/common/tests/ShellOpenerRecord.h"
#include "nimqext_plugins/holtrem/HoltremResultsFill.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"
#include "testsupport/HostedDialogs.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace holtremtest;
namespace fs = std::filesystem;

namespace {

class HoltremRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.Made());
    ASSERT_TRUE(testsupport::PostgresEnvironment::Cluster().Running());
    site = std::make_unique<HoltremSite>();
    ASSERT_TRUE(site->Ready());
  }
  // The export of RunFields() with headings and UTC times into `file` of format `format`.
  void Prepare(MetricQueryObject& object, const fs::path& file, int format)
  {
    site->Prepare(object);
    HoltremSite::Connect(object);
    object.SelectMachines({12, 14});
    object.m_fileName = WidePath(file);
    object.m_formatIndex = format;
    object.m_exportHeadings = true;
    object.m_exportUtc = true;
    object.m_selectedFields = RunFields();
  }
  void Run(MetricQueryObject& object)
  {
    ASSERT_TRUE(object.Execute()) << object.m_errorCode.load();
    ASSERT_TRUE(object.WaitForRun(kRunBound));
    ASSERT_EQ(object.m_errorCode.load(), 0u) << object.TranslateErrorCode(object.m_errorCode).GetString();
  }

  testsupport::TempFolder folder{"holtrem-run"};
  std::unique_ptr<HoltremSite> site;
};

} // namespace

TEST_F(HoltremRun, EachFormatWritesTheFixturesFile)
{
  struct FormatCase {
    int format;
    const char* file;
  };
  for (const FormatCase& c :
       {FormatCase{gen_exp::kFormatCsv, "HoltremRun.csv"}, FormatCase{gen_exp::kFormatTxt, "HoltremRun.txt"},
        FormatCase{gen_exp::kFormatXml, "HoltremRun.xml"}}) {
    MetricQueryObject object;
    Prepare(object, folder.Path() / c.file, c.format);
    Run(object);
    EXPECT_EQ(object.ResultsDelivered(), 5u) << c.file;
    EXPECT_EQ(ReadAll(folder.Path() / c.file), Golden(c.file)) << c.file;
    const gen_exp::ExportStatistics& s = object.Statistics();
    EXPECT_EQ(s.totalMachines, 2) << c.file;
    EXPECT_EQ(s.exportedMachines, 2) << c.file;
    EXPECT_EQ(s.totalRecords, 5) << c.file;
    EXPECT_EQ(s.exportedRecords, 5) << c.file;
    EXPECT_EQ(s.droppedRecords, 0) << c.file;
  }

  // The XML file names its attributes after the fields (flag names made XML names).
  const XmlReadBack back = ReadXml(folder.Path() / "HoltremRun.xml");
  ASSERT_TRUE(back.loaded);
  EXPECT_EQ(back.root, L"Holtrem");
  EXPECT_EQ(back.elementNames, std::vector<std::wstring>(5, L"Record"));
  ASSERT_EQ(back.records.size(), 5u);
  const XmlAttributes second = {{L"MachineName", L"Dozer \u00c5"},
                                {L"MachineType", L"Dozer"},
                                {L"Date", L"05/01/24"},
                                {L"Time", L"08:00:01"},
                                {L"TimeDelta", L"1.250"},
                                {L"OperatorName", L""},
                                {L"ActivityName", L""},
                                {L"MaterialName", L"Kies \u2013 grob"},
                                {L"DelayName", L"Pause, kurz"},
                                {L"Heading", L"180.0000"},
                                {L"Roll", L"-2.000000"},
                                {L"RawSensorX", L"1001.250"},
                                {L"RawSensorY", L"2000.500"},
                                {L"RawSensorZ", L"100.250"},
                                {L"PrimaryPoiX", L"1001.250"},
                                {L"PrimaryPoiY", L"2002.500"},
                                {L"PrimaryPoiZ", L"99.250"},
                                {L"Angle1", L"0.000000"},
                                {L"Automatic_control", L"0"},
                                {L"Reversing", L"0"},
                                {L"RTK_fixed", L"0"}};
  EXPECT_EQ(back.records[1], second);
  EXPECT_EQ(back.records[4][0], (std::pair<std::wstring, std::wstring>{L"MachineName", L"Grader \u00d8"}));
}

// The host's query already leaves out the records that miss a required flag or carry an excluded
// one: the export counts only what it was handed, and drops none.
TEST_F(HoltremRun, TheHostsFilterComesBeforeTheExportsCounts)
{
  MetricQueryObject object;
  Prepare(object, folder.Path() / "fixed.csv", gen_exp::kFormatCsv);
  object.m_exportHeadings = false;
  object.m_selectedFields = {gen_exp::kFieldTime, gen_exp::kFieldTimeDelta};
  object.m_requiredFlags[1] = 0x80000;
  object.m_excludedFlags[0] = 0x8000;
  Run(object);
  EXPECT_EQ(object.ResultsDelivered(), 1u);
  EXPECT_EQ(ReadAll(folder.Path() / "fixed.csv"), std::string(kBom) + "08:00:00,0.000\r\n");
  const gen_exp::ExportStatistics& s = object.Statistics();
  EXPECT_EQ(s.totalMachines, 1) << "the second machine handed over nothing";
  EXPECT_EQ(s.totalRecords, 1);
  EXPECT_EQ(s.droppedRecords, 0);

  // A second run of the same object with the filter gone reports itself alone.
  object.m_requiredFlags[1] = 0;
  object.m_excludedFlags[0] = 0;
  Run(object);
  EXPECT_EQ(object.Statistics().totalRecords, 5);
  EXPECT_EQ(object.Statistics().totalMachines, 2);
  EXPECT_EQ(ReadAll(folder.Path() / "fixed.csv"),
            std::string(kBom) +
                "08:00:00,0.000\r\n08:00:01,1.250\r\n08:00:03,1.750\r\n08:00:02,0.000\r\n08:00:04,1.500\r\n");
}

TEST_F(HoltremRun, AFileThatCannotBeWrittenEndsTheRunWithCode17)
{
  MetricQueryObject object;
  Prepare(object, folder.Path() / "missing" / "x.csv", gen_exp::kFormatCsv);
  ASSERT_TRUE(object.Execute()) << object.m_errorCode.load();
  ASSERT_TRUE(object.WaitForRun(kRunBound));
  EXPECT_EQ(object.m_errorCode.load(), gen_exp::kErrorWriteFailed);
  EXPECT_EQ(object.m_runState.load(), nimq_ext::kRunIdle) << "not a user's cancel";
  EXPECT_EQ(object.ResultsDelivered(), 1u) << "the run ended at its first record";
  EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

// The results page of the run, and its links through the shell's opener (replaced by a script
// that records its argument).
TEST_F(HoltremRun, TheResultsPageOpensTheFileAndExploresItsFolder)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  const plugintest::ShellOpenerRecord opened(folder.Path());

  MetricQueryObject object;
  const fs::path file = folder.Path() / "export.csv";
  Prepare(object, file, gen_exp::kFormatCsv);
  Run(object);
  testsupport::HostedDialogs<plugintest::CPageInFrame<IDD_RESULTS_SUMMARY>> dialogs{
      plugintest::PumpPageMessages};
  auto* page = dialogs.Open({});
  ASSERT_NE(page->m_hWnd, nullptr);
  ASSERT_EQ(gen_exp::FillResultsSummary(*page, object), gen_exp::RunOutcome::Succeeded);
  EXPECT_EQ(plugintest::ItemTextOf(*page, IDC_EXPORTED_RECORDS), L"Exported Records:  5");
  ASSERT_TRUE(page->GetDlgItem(IDC_RESULT_OPEN)->IsWindowVisible());
  // What the page's Open and Explore do with the object's file; the opener runs on its own, so
  // each request is awaited before the next.
  ASSERT_TRUE(gen_exp::OpenTargetFile(object.m_fileName));
  ASSERT_TRUE(opened.WaitForLines(1));
  ASSERT_TRUE(gen_exp::ExploreTargetFolder(object.m_fileName));
  ASSERT_TRUE(opened.WaitForLines(2));
  EXPECT_EQ(opened.Opened(), file.string() + "\n" + folder.Path().string() + "\n");
}

// Reading the site's catalogues rebuilds the field list from the filter of the moment.
TEST_F(HoltremRun, ConfigureRebuildsTheFieldList)
{
  MetricQueryObject object;
  site->Prepare(object);
  object.m_excludedFlags[0] = 0x400 | 0x8000;
  object.m_excludedFlags[1] = 0x80000;
  EXPECT_EQ(object.Fields().Count(), 32u) << "as the object was made";
  HoltremSite::Connect(object);
  ASSERT_EQ(object.Fields().Count(), 29u);
  EXPECT_STREQ(object.Fields().GetName(24).GetString(), L"Elevation hold");
  EXPECT_STREQ(object.Fields().GetName(28).GetString(), L"Heading from two antennas");
}
