// The report run by the host: the plug-in module loaded by its path through the host's query
// controller, a saved query loaded into its object, and the run on the host's run thread against
// a site database of the test's own (one machine with its machine object, catalogues with
// non-ASCII names, positions whose operator, activity, delay and material ids change per a
// table). The written file is compared byte for byte with the fixture file; a run without
// results writes none, and the module's results page then offers no Open or Explore.
#include "FenwarTestSupport.h"
#include "nimqext/MXML.h"
#include "nimqext/QueryController.h"
#include "nimqext/WizardPage.h"
#include "nimqext/tests/SiteCluster.h"
#include "nimqext_plugins/common/tests/FrameTestText.h"
#include "nimqext_plugins/fenwar/FenwarPlugin.h"
#include "nimqext_plugins/fenwar/resources/FenwarResources.h"
#include "testsupport/TempFolder.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using nimq_frame_test::ReadFileBytes;

constexpr std::int64_t kMay1 = 1714550400; // 2024-05-01 08:00:00 UTC
// A bound for a wait on the run, which ends as soon as the run does; only a broken run meets it.
constexpr std::chrono::milliseconds kRunBound{60000};

// The dozer's positions: the time on 2024-05-01 and the ids of operator, activity, delay and
// material. Operator 4 comes back after 5; delay 0 is the site's "Unspecified"; material 3 has
// no row.
struct Position {
  const char* time;
  int op, activity, delay, material;
};
constexpr Position kPositions[] = {
    {"2024-05-01 08:00:00", 4, 7, 0, 2}, {"2024-05-01 08:00:30", 4, 7, 0, 2},
    {"2024-05-01 08:05:00", 4, 8, 0, 2}, {"2024-05-01 08:20:00", 4, 8, 9, 2},
    {"2024-05-01 08:25:00", 5, 8, 0, 2}, {"2024-05-01 08:40:00", 4, 8, 0, 3},
    {"2024-05-01 09:15:30", 4, 8, 0, 3},
};

std::string Utf8(const fs::path& path)
{
  return path.string();
}

class FenwarRun : public pagestest::PagesTest {
protected:
  void SetUp() override
  {
    pagestest::PagesTest::SetUp();
    ASSERT_TRUE(folder.Made());
    ASSERT_TRUE(testsupport::PostgresEnvironment::Cluster().Running());
    db = std::make_unique<testsupport::sitedb::SiteDatabase>(testsupport::PostgresEnvironment::Cluster());
    ASSERT_TRUE(db->Ready());
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*db));
    ASSERT_TRUE(db->AddVersion(28, "v28"));
    ASSERT_TRUE(db->AddSite(3, "Norrberget"));
    ASSERT_TRUE(db->AddMachine(3, 12, "Dozer 12", "Dozer"));
    ASSERT_TRUE(db->AddMachine(3, 14, "Grader 14", "Grader"));
    ASSERT_TRUE(db->AddMachineObjectFromFile(3, 12, 7, "2024-01-01 00:00:00",
                                             fs::path(NIMQEXT_TEST_DATA) / "PlainMachine.xml"));
    using testsupport::sitedb::Catalogue;
    for (const auto& [kind, id, name] : {std::tuple{Catalogue::Operator, 4, "\u00c5sa \u00d6berg"},
                                         std::tuple{Catalogue::Operator, 5, "\u0141ukasz \u017bak"},
                                         std::tuple{Catalogue::Activity, 7, "Planering"},
                                         std::tuple{Catalogue::Activity, 8, "Schaktning \u2013 grov"},
                                         std::tuple{Catalogue::Delay, 9, "V\u00e4ntan, br\u00e4nsle"},
                                         std::tuple{Catalogue::Material, 2, "Grus 0\u20138"}})
      ASSERT_TRUE(db->AddCatalogueRow(kind, 3, id, std::string(name)));
    for (const Position& p : kPositions) {
      testsupport::sitedb::PositionRow row;
      row.machineId = 12;
      row.clientId = 7;
      row.time = p.time;
      row.operatorId = p.op;
      row.activityId = p.activity;
      row.delayId = p.delay;
      row.materialId = p.material;
      ASSERT_TRUE(testsupport::sitedb::AddPosition(*db, row));
    }
    // The host loads the module from a plug-in folder of the test's own.
    fs::create_directories(plugins);
    fs::copy_file(fs::path(FENWAR_MODULE), plugins / "Fenwar.so");
    ASSERT_TRUE(
        nimq_ext::QueryController::Get().Init(plugins.wstring(), (folder.Path() / "config.xml").wstring()));
    loaded = nimq_ext::QueryController::Get().FindQuery(act_rpt::kFenwarGuid);
    ASSERT_NE(loaded, nullptr);
  }
  void TearDown() override
  {
    // The module's query was the active one while the wizard showed its pages.
    nimq_ext::QueryController::Get().SetActiveQuery(&query);
    pagestest::PagesTest::TearDown();
    nimq_ext::QueryController::Get().Done();
  }

  // A saved query of the report for one machine over `start` ... `end` into `target`, as the
  // wizard saves one, loaded into the module's query object, which then connects to the site.
  nimq_ext::QueryObject& LoadSavedQuery(int machine, const std::string& name, std::int64_t start,
                                        std::int64_t end, const fs::path& target)
  {
    const std::string xml =
        "<SavedQuery><QueryHostValues><Server>" + Utf8(testsupport::PostgresEnvironment::Cluster().Folder()) +
        "</Server><AuthType>0</AuthType><UserName/><Database>" + db->Name() +
        "</Database><SiteId>3</SiteId><SiteName>Norrberget</SiteName>"
        "<Machines><Machine id=\"" +
        std::to_string(machine) + "\">" + name +
        "</Machine></Machines>"
        "<StartTime>" +
        std::to_string(start) + "</StartTime><EndTime>" + std::to_string(end) +
        "</EndTime></QueryHostValues><ExportParams><FileName>" + Utf8(target) +
        "</FileName><Format>0</Format><ExportHeadings>1</ExportHeadings><ExportUTC>1</ExportUTC>"
        "</ExportParams></SavedQuery>";
    nimq_ext::QueryObject& object = *loaded->GetQueryObject();
    nimq_ext::MXMLDocument document;
    EXPECT_TRUE(document.LoadFromMemory(xml.data(), xml.size()));
    EXPECT_TRUE(document.GetRootElement() && object.Serialise(document.GetRootElement(), true)) << xml;
    EXPECT_TRUE(object.ConnectToServer()) << object.m_errorCode.load();
    EXPECT_TRUE(object.ConnectToDatabase()) << object.m_errorCode.load();
    EXPECT_TRUE(object.ConnectToSite()) << object.m_errorCode.load();
    EXPECT_TRUE(object.Configure()) << object.m_errorCode.load();
    EXPECT_EQ(object.m_machineNames, std::vector<std::wstring>{pagestest::Wide(name)});
    return object;
  }

  // The module's results page, shown in the wizard after the run.
  HWND ShowModuleResults()
  {
    nimq_ext::QueryController::Get().SetActiveQuery(loaded);
    nimq_ext::CWizardPage* page = loaded->GetWizardPages()[5];
    Open({page});
    return page->m_hWnd;
  }

  testsupport::TempFolder folder{"fenwar-run"};
  fs::path plugins = folder.Path() / "plugins";
  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
  nimq_ext::Query* loaded = nullptr;
};

using fenwartest::OpenerRecord;

bool Shown(HWND page, int id)
{
  return (::GetWindowLongW(::GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

} // namespace

TEST_F(FenwarRun, TheHostsRunWritesTheEventsAndTheSummaryOfTheLoggedChanges)
{
  const fs::path target = folder.Path() / "Aktiviteter maj.csv";
  nimq_ext::QueryObject& object = LoadSavedQuery(12, "Dozer 12", kMay1 - 3600, kMay1 + 7200, target);
  ASSERT_TRUE(object.Execute()) << object.m_errorCode.load();
  ASSERT_TRUE(object.WaitForRun(kRunBound));
  ASSERT_EQ(object.m_errorCode.load(), 0u)
      << nimq_frame_test::Text(object.TranslateErrorCode(object.m_errorCode));
  EXPECT_EQ(object.ResultsDelivered(), std::size(kPositions));
  EXPECT_EQ(ReadFileBytes(target), ReadFileBytes(fs::path(FENWAR_TEST_DATA) / "ActivitiesOfDozer12.csv"));

  HWND page = ShowModuleResults();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(pagestest::Text(page, IDC_RESULT_STATUS), L"Query completed successfully.");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_RECORDS), L"Total Records:  7");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_EVENTS), L"Total Events:  5");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_OPERATORS), L"Total Operators:  2");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_ACTIVITIES), L"Total Activities:  2");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_DELAYS), L"Total Delays:  2");
  ASSERT_TRUE(Shown(page, IDC_RESULT_OPEN));
  ASSERT_TRUE(Shown(page, IDC_RESULT_EXPLORE));
  OpenerRecord opener(folder.Path());
  pagestest::Click(::GetDlgItem(page, IDC_RESULT_OPEN));
  ASSERT_TRUE(opener.WaitForLines(1));
  pagestest::Click(::GetDlgItem(page, IDC_RESULT_EXPLORE));
  ASSERT_TRUE(opener.WaitForLines(2));
  EXPECT_EQ(opener.Opened(), target.string() + "\n" + folder.Path().string() + "\n");
}

TEST_F(FenwarRun, ARunWithoutResultsWritesNoFileAndOffersNoLinks)
{
  const fs::path target = folder.Path() / "activities.csv";
  // The grader logged nothing.
  nimq_ext::QueryObject& object = LoadSavedQuery(14, "Grader 14", kMay1 - 3600, kMay1 + 7200, target);
  ASSERT_TRUE(object.Execute()) << object.m_errorCode.load();
  ASSERT_TRUE(object.WaitForRun(kRunBound));
  ASSERT_EQ(object.m_errorCode.load(), 0u);
  EXPECT_EQ(object.ResultsDelivered(), 0u);
  EXPECT_FALSE(fs::exists(target));

  HWND page = ShowModuleResults();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(pagestest::Text(page, IDC_RESULT_STATUS), L"Query completed successfully.");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_RECORDS), L"Total Records:  0");
  EXPECT_TRUE(Shown(page, IDC_TOTAL_RECORDS));
  EXPECT_FALSE(Shown(page, IDC_RESULT_OPEN));
  EXPECT_FALSE(Shown(page, IDC_RESULT_EXPLORE));
}
