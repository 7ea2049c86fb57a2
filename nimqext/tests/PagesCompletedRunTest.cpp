// TarvelloQueryWizard::Run from the chooser to Done over a site database of the test's own: the
// tests' plug-in built as a running query (connection, one machine, period, run, results) is
// loaded by the host's controller, and a script works every page while the modal loops run.
#if defined(NIMQ_RUN_PLUGIN_DIR)
#include "nimqext/tests/PagesSiteSupport.h"
#include "nimqext/tests/PagesTestSupport.h"
#include "nimqext/tests/SiteCluster.h"

#include "nimqext/TarvelloQueryWizard.h"
#include "project/QJ3File.h"
#include "testsupport/ModalScript.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/TempFolder.h"
#include "testsupport/ZoneGuard.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <filesystem>
#include <string>

namespace {

using namespace nimq_ext;
using pagestest::Choose;
using pagestest::SetPicker;
using pagestest::Wide;

// The wizard's current page.
HWND CurrentPage()
{
  return reinterpret_cast<HWND>(::SendMessageW(::GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
}

void Command(HWND window, int id, int code)
{
  ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, code),
                 reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
}

class CompletedRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    platform::gui::ResetInputState();
    db = pagestest::MakeRunSite({6, "West", 31, "Paver 31", 4}, {300, 1300});
    ASSERT_TRUE(db);
    testsupport::PostgresCluster& cluster = testsupport::PostgresEnvironment::Cluster();
    QueryController& controller = QueryController::Get();
    ASSERT_TRUE(controller.Init(CString(NIMQ_RUN_PLUGIN_DIR).GetString(),
                                (config.Path() / "nimqext_config.xml").wstring()));
    ASSERT_EQ(controller.Queries().size(), 1u);
    controller.SetServerAddressList({Wide(cluster.Folder().string())}, 0);
    controller.SetProject(&project); // the query runs only with a project
  }
  void TearDown() override
  {
    QueryController& controller = QueryController::Get();
    controller.SetServerAddressList({}, -1);
    controller.SetProject(nullptr);
    controller.SetActiveQuery(nullptr);
    controller.Done();
    pagestest::Pump();
  }

  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
  CQJ3File project;
  testsupport::TempFolder config{"nimqext-completed-run"};
};

// Connect, one machine, the morning of 2024-05-01, Execute: the run reads the machine's two
// positions, the wizard goes on to the results by itself, and Done ends Run with IDOK.
TEST_F(CompletedRun, AFinishedRunEndsTheWizardWithOk)
{
  testsupport::ZoneGuard zone("UTC0");
  QueryObject* object = QueryController::Get().Queries()[0]->GetQueryObject();
  std::wstring resultsCaption;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({
      [] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); },
      [&] {
        HWND page = CurrentPage();
        Command(page, IDC_NQ_CONNECT, BN_CLICKED);

        Choose(page, IDC_NQ_DATABASE, Wide(db->Name()));
        Choose(page, IDC_NQ_SITE, L"West");
        EXPECT_EQ(object->m_connectionState, kConnectedToSite);
        ::SendMessageW(::GetActiveWindow(), PSM_PRESSBUTTON, PSBTN_NEXT, 0);
      },
      [&] {
        HWND page = CurrentPage();
        ::SendDlgItemMessageW(page, IDC_NQ_LIST1_AVAILABLE, LB_SETSEL, TRUE, 0);
        Command(page, IDC_NQ_LIST1_AVAILABLE, LBN_SELCHANGE);
        Command(page, IDC_NQ_LIST1_ADD, BN_CLICKED);
        ::SendMessageW(::GetActiveWindow(), PSM_PRESSBUTTON, PSBTN_NEXT, 0);
      },
      [&] {
        HWND page = CurrentPage();
        SetPicker(page, IDC_NQ_START_DATE, 2024, 5, 1, 0, 0);
        SetPicker(page, IDC_NQ_START_TIME, 2024, 5, 1, 7, 0);
        SetPicker(page, IDC_NQ_END_DATE, 2024, 5, 1, 0, 0);
        SetPicker(page, IDC_NQ_END_TIME, 2024, 5, 1, 9, 0);
        ::SendMessageW(::GetActiveWindow(), PSM_PRESSBUTTON, PSBTN_NEXT, 0);
      },
      [&] {
        // The run goes on its own thread; the status page moves on when it has ended.
        HWND wizard = ::GetActiveWindow();
        EXPECT_TRUE(pagestest::PumpUntil([&] {
          wchar_t caption[128] = {};
          ::GetWindowTextW(wizard, caption, 128);
          resultsCaption = caption;
          return resultsCaption == L"Run test query - Results";
        }));
        ::SendMessageW(wizard, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
      },
  });
  const INT_PTR result = TarvelloQueryWizard::Run(nullptr);
  script.Stop();
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(resultsCaption, L"Run test query - Results");
  EXPECT_EQ(object->m_machineNames, (std::vector<std::wstring>{L"Paver 31"}));
  EXPECT_EQ(object->m_startTime, 1714546800); // 2024-05-01 07:00 UTC
  EXPECT_EQ(object->m_endTime, 1714554000);
  EXPECT_EQ(object->ResultsDelivered(), 2u);
  EXPECT_EQ(object->m_errorCode.load(), 0u);
  EXPECT_EQ(QueryController::Get().GetActiveQuery(), nullptr);
}

} // namespace

#endif // NIMQ_RUN_PLUGIN_DIR
