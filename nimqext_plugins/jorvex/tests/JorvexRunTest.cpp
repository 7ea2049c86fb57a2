// The machine status report run by the host: the plug-in module loaded by path through the
// host's controller, its query object given a saved query, connected to a site database of the
// test's own and run on the host's run thread. Two machines log positions with flag words
// chosen per record: a dozer seen through its implement tips and a roller through its primary
// point, standing still past the idle trigger. The written file is compared byte for byte with
// the fixture, and the results page's Open and Explore go to the shell's opener.
#include "nimqext/tests/PagesTestSupport.h"
#include "nimqext/tests/SiteCluster.h"

#include "TimelineTestSupport.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryImpl.h"
#include "nimbrel/tests/OffsetMachine.h"
#include "nimqext/MXML.h"
#include "nimqext/QueryController.h"
#include "nimqext_plugins/common/TextConversion.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"
#include "nimqext_plugins/common/tests/ShellOpenerRecord.h"
#include "nimqext_plugins/jorvex/JorvexPlugin.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/HostedDialogs.h"
#include "testsupport/TempFolder.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace jorvextest;

constexpr std::int64_t kMay1 = 1714550400; // 2024-05-01 08:00:00 UTC
// A bound for a wait on the run, which ends as soon as the run does; only a broken run meets it.
constexpr std::chrono::milliseconds kRunBound{60000};
constexpr std::uint32_t kLocal = mst_rpt::kLocalPositioningA;

std::string ReadBytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The dozer (client 7) has its implement tips 1 m either side of the logged position; the roller
// (client 8) a primary point on it.
CVirtualMachine* MachineOfClient(std::uint32_t client)
{
  if (client == 7)
    return nimbreltest::NewOffsetMachine(
        {{{L"Blade", kLeft}, -1.0, 0.0, 0.0}, {{L"Blade", kRight}, 1.0, 0.0, 0.0}}, L"");
  return nimbreltest::NewOffsetMachine({{{L"", L"GPS"}, 0.0, 0.0, 0.0}}, L"GPS");
}

// The report holding its first record's hook until the test lets it go.
class HeldReport : public mst_rpt::JorvexQueryObject {
public:
  ~HeldReport() override
  {
    Release();
    EndRun();
  }
  // Lets the held hook go on (once; the destructor makes sure of it).
  void Release()
  {
    if (!m_released.exchange(true))
      m_letGo.set_value();
  }
  void OnExecute_ProcessResult(int machine, const std::vector<Nimbrel::cPointOfInterest>& points,
                               const Nimbrel::cQueryResult& result) override
  {
    if (!m_held) {
      m_held = true;
      inHook.set_value();
      released.wait_for(kRunBound);
    }
    JorvexQueryObject::OnExecute_ProcessResult(machine, points, result);
  }
  std::promise<void> inHook;

private:
  std::promise<void> m_letGo;
  std::shared_future<void> released = m_letGo.get_future().share();
  std::atomic<bool> m_released{false};
  bool m_held = false;
};

void WriteBytes(const fs::path& path, const std::string& bytes)
{
  std::ofstream(path, std::ios::binary) << bytes;
}

class JorvexRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.Made());
    ASSERT_TRUE(testsupport::PostgresEnvironment::Cluster().Running());
    db = std::make_unique<testsupport::sitedb::SiteDatabase>(testsupport::PostgresEnvironment::Cluster());
    ASSERT_TRUE(db->Ready());
    ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*db));
    ASSERT_TRUE(db->AddVersion(28, "v28"));
    ASSERT_TRUE(db->AddSite(3, "North"));
    ASSERT_TRUE(db->AddMachine(3, 12, "Dozer 12", "Dozer"));
    ASSERT_TRUE(db->AddMachine(3, 14, "W\xC3\xA4lzer 14", "Roller"));
    // The dozer drives north a metre a second, RTK fixed but for one RTK-float record (a 0.5 m
    // box), with one drift inside its 0.1 m box; precision-enhanced at the end, automatic at the
    // start.
    const double north[] = {20, 21, 22, 23, 24, 24.05, 25, 26, 27};
    for (int i = 0; i < 9; ++i) {
      std::uint32_t positioning = i == 4 ? kGnssPosition | kRtkFloat : kRtkGnss;
      if (i >= 6)
        positioning |= kPrecisionGnss;
      AddRow(12, 7, 1000 * i, 50.0, north[i], i >= 1 && i <= 3 ? mst_rpt::kAutomaticControl : 0, positioning);
    }
    // The roller on local positioning (a 0.05 m box) moves half a metre twice and then stands ten
    // seconds, drifting 2 cm and back once; automatic throughout.
    for (int i = 0; i <= 12; ++i) {
      const double east = i <= 2 ? 30.0 + 0.5 * i : (i == 7 ? 31.02 : 31.0);
      AddRow(14, 8, 100000 + 1000 * i, east, 40.0, mst_rpt::kAutomaticControl, kLocal);
    }
    ASSERT_TRUE(fs::create_directory(plugins));
    fs::copy_file(fs::path(JORVEX_MODULE), plugins / "Jorvex.so");
    nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
    ASSERT_TRUE(controller.Init(plugins.wstring(), (folder.Path() / "nimqext_config.xml").wstring()));
    query = controller.FindQuery(mst_rpt::kJorvexGuid);
    ASSERT_NE(query, nullptr);
    object = query->GetQueryObject();
    ASSERT_NE(object, nullptr);
  }
  void TearDown() override
  {
    wizards.CloseAll();
    nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
    controller.SetActiveQuery(nullptr);
    controller.Done();
  }

  void AddRow(int machine, int client, int ms, double x, double y, std::uint32_t vesk,
              std::uint32_t positioning)
  {
    testsupport::sitedb::PositionRow row;
    row.machineId = machine;
    row.clientId = client;
    row.milliseconds = ms;
    row.x = x;
    row.y = y;
    row.z = 100.0;
    row.veskFlags = static_cast<int>(vesk);
    row.logFlags = static_cast<int>(positioning);
    ASSERT_TRUE(testsupport::sitedb::AddPosition(*db, row));
  }

  // The saved query the user would load: the host's connection, both machines and the period,
  // the report's file, options and a three-second trigger; loaded into the module's object, which
  // then connects and reads the site's catalogues.
  void LoadSavedQuery(const fs::path& target)
  {
    mst_rpt::JorvexQueryObject saved;
    const std::string socket = testsupport::PostgresEnvironment::Cluster().Folder().string();
    saved.m_serverAddress = std::wstring(socket.begin(), socket.end());
    saved.m_databaseName = mst_rpt::Utf8ToWide(db->Name().c_str()).GetString();
    saved.m_siteId = 3;
    saved.m_connectionState = nimq_ext::kConnectedToSite;
    saved.m_startTime = kMay1 - 3600;
    saved.m_endTime = kMay1 + 3600;
    saved.m_formatIndex = 0;
    saved.m_fileName = CString(target.wstring().c_str());
    saved.m_exportHeadings = true;
    saved.m_exportUtc = true;
    saved.m_idleTriggerMs = 3000;
    nimq_ext::MXMLDocument document;
    nimq_ext::MXMLElement* root = document.AppendElement("SavedQuery");
    ASSERT_TRUE(saved.Serialise(root, false));
    nimq_frame_test::MemoryStream bytes;
    ASSERT_TRUE(document.Save(bytes, false));

    nimq_ext::MXMLDocument loaded;
    ASSERT_TRUE(loaded.LoadFromMemory(bytes.bytes.data(), bytes.bytes.size()));
    ASSERT_TRUE(object->Serialise(loaded.GetRootElement(), true));
    Connect(*object);
  }

  // Connected to the site, both machines selected, their machine objects the test's.
  void Connect(nimq_ext::QueryObject& o)
  {
    if (o.m_serverAddress.empty()) {
      const std::string socket = testsupport::PostgresEnvironment::Cluster().Folder().string();
      o.m_serverAddress = std::wstring(socket.begin(), socket.end());
      o.m_databaseName = mst_rpt::Utf8ToWide(db->Name().c_str()).GetString();
      o.m_siteId = 3;
      o.m_startTime = kMay1 - 3600;
      o.m_endTime = kMay1 + 3600;
    }
    ASSERT_TRUE(o.ConnectToServer()) << o.m_errorCode.load();
    ASSERT_TRUE(o.ConnectToDatabase()) << o.m_errorCode.load();
    ASSERT_TRUE(o.ConnectToSite()) << o.m_errorCode.load();
    ASSERT_TRUE(o.Configure()) << o.m_errorCode.load();
    o.SelectMachines({12, 14});
    o.SetQuerySetUpForTests([](Nimbrel::cTarvelloQuery& q) {
      q.Impl()->SetMachineLookup([](std::uint32_t client, std::int64_t) { return MachineOfClient(client); });
    });
  }

  testsupport::TempFolder folder{"jorvex-run"};
  fs::path plugins = folder.Path() / "plugins";
  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;
  nimq_ext::Query* query = nullptr;
  nimq_ext::QueryObject* object = nullptr;
  testsupport::HostedDialogs<pagestest::HostedWizard> wizards{&pagestest::Pump};
};

} // namespace

TEST_F(JorvexRun, TheHostsRunWritesARowPerMachineAndTheResultsPageOpensIt)
{
  const fs::path target = folder.Path() / "status.csv";
  LoadSavedQuery(target);
  ASSERT_TRUE(object->Execute()) << object->m_errorCode.load();
  ASSERT_TRUE(object->WaitForRun(kRunBound));
  ASSERT_EQ(object->m_errorCode.load(), 0u) << object->TranslateErrorCode(object->m_errorCode).GetString();
  EXPECT_EQ(object->ResultsDelivered(), 22u);
  EXPECT_EQ(ReadBytes(target), ReadBytes(fs::path(JORVEX_TEST_DATA) / "MachineStatusRun.csv"));

  // The results page of the module, in a wizard over the active query.
  platform::gui::UseHeadlessDisplay(1024, 768);
  nimq_ext::QueryController::Get().SetActiveQuery(query);
  nimq_ext::CWizardPage* results = query->GetWizardPages()[5];
  pagestest::HostedWizard* wizard =
      wizards.Open([results](pagestest::HostedWizard& w) { w.AddPage(results); });
  ASSERT_NE(wizard->m_hWnd, nullptr);
  pagestest::Pump();
  const HWND page = results->m_hWnd;
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(pagestest::Text(page, IDC_RESULT_STATUS), L"Query completed successfully.");
  EXPECT_EQ(pagestest::Text(page, IDC_TOTAL_POSITIONS), L"Total Positions:  22");
  EXPECT_EQ(pagestest::Text(page, IDC_VALID_POSITIONS), L"Valid Positions:  22");
  EXPECT_EQ(pagestest::Text(page, IDC_DROPPED_POSITIONS), L"Dropped Positions:  0");
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, IDC_STATISTICS_SHORT_GROUP)));

  const plugintest::ShellOpenerRecord opener(folder.Path());
  // The opener runs on its own: each click's line is waited for before the next click.
  std::size_t clicks = 0;
  for (int id : {IDC_RESULT_OPEN, IDC_RESULT_EXPLORE}) {
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
    ASSERT_TRUE(opener.WaitForLines(++clicks)) << id;
  }
  EXPECT_EQ(opener.Opened(), target.string() + "\n" + folder.Path().string() + "\n");
}

TEST_F(JorvexRun, ARunThatCannotOpenItsFileEndsBeforeTheHostRuns)
{
  const fs::path target = folder.Path() / "missing" / "status.csv";
  LoadSavedQuery(target);
  EXPECT_FALSE(object->Execute());
  EXPECT_EQ(object->m_errorCode.load(), mst_rpt::kErrorWriteFailed);
  EXPECT_FALSE(object->IsRunning());
  EXPECT_EQ(object->ResultsDelivered(), 0u);
  EXPECT_FALSE(fs::exists(folder.Path() / "missing"));
}

TEST_F(JorvexRun, AUsersCancelLeavesTheEarlierFileWhole)
{
  const fs::path target = folder.Path() / "status.csv";
  WriteBytes(target, "earlier report");
  HeldReport report;
  report.m_formatIndex = 0;
  report.m_fileName = CString(target.wstring().c_str());
  Connect(report);
  ASSERT_TRUE(report.Execute()) << report.m_errorCode.load();
  ASSERT_EQ(report.inHook.get_future().wait_for(kRunBound), std::future_status::ready);
  EXPECT_TRUE(report.Abort()) << "from the test's thread: the user's cancel";
  report.Release();
  ASSERT_TRUE(report.WaitForRun(kRunBound));
  EXPECT_EQ(report.m_runState.load(), nimq_ext::kRunCancelled);
  EXPECT_LT(report.ResultsDelivered(), 22u);
  EXPECT_FALSE(report.WriterOpen());
  EXPECT_EQ(ReadBytes(target), "earlier report");
}

TEST_F(JorvexRun, AFileThatCannotBeFinishedEndsTheRunWithCode17AndKeepsTheEarlierFile)
{
  const fs::path target = folder.Path() / "status.csv";
  WriteBytes(target, "earlier report");
  mst_rpt::JorvexQueryObject report;
  report.m_formatIndex = 0;
  report.m_fileName = CString(target.wstring().c_str());
  report.m_exportHeadings = true;
  Connect(report);
  {
    // Room for the byte-order mark and a part of the heading row: the rows, kept in the writer's
    // buffer during the run, do not fit when it finishes the file.
    testsupport::FileSizeLimit limit(64);
    ASSERT_TRUE(report.Execute()) << report.m_errorCode.load();
    ASSERT_TRUE(report.WaitForRun(kRunBound));
  }
  EXPECT_EQ(report.m_errorCode.load(), mst_rpt::kErrorWriteFailed);
  EXPECT_EQ(report.m_runState.load(), nimq_ext::kRunIdle) << "not a user's cancel";
  EXPECT_EQ(report.ResultsDelivered(), 22u) << "the run went to its end";
  EXPECT_EQ(ReadBytes(target), "earlier report");
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"plugins", "status.csv"}))
      << "no part-written file is left beside it";
}

TEST_F(JorvexRun, ASecondRunOfTheSameQueryReportsItselfAlone)
{
  const fs::path target = folder.Path() / "status.csv";
  LoadSavedQuery(target);
  const std::string expected = ReadBytes(fs::path(JORVEX_TEST_DATA) / "MachineStatusRun.csv");
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(object->Execute()) << run << ": " << object->m_errorCode.load();
    ASSERT_TRUE(object->WaitForRun(kRunBound));
    ASSERT_EQ(object->m_errorCode.load(), 0u) << run;
    EXPECT_EQ(ReadBytes(target), expected) << run;
  }
}
