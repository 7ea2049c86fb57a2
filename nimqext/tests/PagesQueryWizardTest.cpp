// TarvelloQueryWizard::Run as the program calls it: the host's controller has loaded a plug-in
// library whose query has real host pages; a script works the chooser, the message box and the
// wizard while their modal loops run on the headless screen. The plug-in is built by
// tests/xvfb/CMakeLists.txt, which names its folder to this program.
#ifdef NIMQ_WIZARD_PLUGIN_DIR
#include "nimqext/tests/PagesTestSupport.h"

#include "nimqext/HostFiles.h"
#include "nimqext/TarvelloQueryWizard.h"
#include "platform/com/Guid.h"
#include "platform/gui/CommDlg.h"
#include "project/QJ3File.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
std::vector<std::string> g_wizardEvents;
}

// What the test plug-in reports (its query's activation).
extern "C" __attribute__((visibility("default"))) void NimqWizardTestEvent(const char* event)
{
  g_wizardEvents.emplace_back(event);
}

namespace {

using namespace nimq_ext;

constexpr std::int64_t kSavedStart = 1714550400; // 2024-05-01 08:00:00 UTC

std::wstring WindowText(HWND window)
{
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// Every text of a window's children, joined by '|'.
std::wstring ChildTexts(HWND window)
{
  std::wstring all;
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    all += WindowText(child) + L"|";
  return all;
}

class QueryWizardRun : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    platform::gui::ResetInputState();
    g_wizardEvents.clear();
    std::error_code error;
    m_startFolder = std::filesystem::current_path(error);
    QueryController& controller = QueryController::Get();
    ASSERT_TRUE(controller.Init(CString(NIMQ_WIZARD_PLUGIN_DIR).GetString(),
                                (config.Path() / "nimqext_config.xml").wstring()));
    ASSERT_EQ(controller.Queries().size(), 1u);
  }
  void TearDown() override
  {
    QueryController& controller = QueryController::Get();
    controller.SetProject(nullptr);
    controller.SetActiveQuery(nullptr);
    controller.Done();
    pagestest::Pump();
    // A file dialog makes the chosen file's folder the current one, as the desktop's does; the
    // test's folder goes after it, so the folder the test began in is made current again.
    if (!m_startFolder.empty()) {
      std::error_code error;
      std::filesystem::current_path(m_startFolder, error);
    }
  }
  // Runs the wizard with the script's steps working its windows.
  INT_PTR RunWith(std::initializer_list<std::function<void()>> steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = TarvelloQueryWizard::Run(nullptr);
    script.Stop();
    EXPECT_FALSE(script.GaveUp()) << "a window was left up";
    return result;
  }

  testsupport::TempFolder config{"nimqext-wizard-run"};
  std::filesystem::path m_startFolder;
};

// The chooser lists the query; while its run conditions do not hold the reason is shown and the
// chooser comes back, and leaving it ends the wizard with no active query.
TEST_F(QueryWizardRun, UnmetRunConditionShowsTheReasonAndReturnsToTheChooser)
{
  std::wstring listed, reason;
  int choosers = 0;
  const INT_PTR result = RunWith({
      [&] {
        ++choosers;
        HWND chooser = ::GetActiveWindow();
        HWND list = ::GetDlgItem(chooser, IDC_NQ_QUERY_LIST);
        wchar_t name[128] = {}, description[128] = {}, version[32] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = name;
        item.cchTextMax = 128;
        ::SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = description;
        ::SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 2;
        item.pszText = version;
        item.cchTextMax = 32;
        ::SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        listed = std::wstring(name) + L"/" + description + L"/" + version;
        ::SendMessageW(chooser, WM_COMMAND, IDOK, 0);
      },
      [&] {
        HWND box = ::GetActiveWindow();
        reason = ChildTexts(box);
        EXPECT_EQ(QueryController::Get().GetActiveQuery(), nullptr) << "not active while it cannot run";
        ::SendMessageW(box, WM_COMMAND, IDOK, 0);
      },
      [&] {
        ++choosers;
        ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
      },
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(listed, L"Wizard test query/Two host pages over the host's query object/2.1");
  EXPECT_NE(reason.find(L"This query needs an open project."), std::wstring::npos)
      << std::string(reason.begin(), reason.end());
  EXPECT_EQ(choosers, 2);
  EXPECT_EQ(g_wizardEvents, (std::vector<std::string>{"active"}));
  EXPECT_EQ(QueryController::Get().GetActiveQuery(), nullptr);
}

// A query that can run is the active query while its pages are shown in the wizard, and stops
// being active when the user leaves it.
TEST_F(QueryWizardRun, ChosenQueryIsActiveWhileItsPagesAreShown)
{
  CQJ3File project;
  QueryController::Get().SetProject(&project);
  Query* const query = QueryController::Get().Queries()[0];
  Query* activeInWizard = nullptr;
  std::wstring caption;
  int pages = 0;
  const INT_PTR result = RunWith({
      [&] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); },
      [&] {
        HWND wizard = ::GetActiveWindow();
        caption = WindowText(wizard);
        activeInWizard = QueryController::Get().GetActiveQuery();
        auto* sheet = dynamic_cast<CWizardDialog*>(CWnd::FromHandlePermanent(wizard));
        pages = sheet ? sheet->GetPageCount() : -1;
        ::SendMessageW(wizard, WM_COMMAND, ID_WIZNEXT, 0);
      },
      [&] {
        HWND wizard = ::GetActiveWindow();
        EXPECT_EQ(WindowText(wizard), L"Wizard test query - Materials");
        ::SendMessageW(wizard, WM_COMMAND, IDCANCEL, 0);
      },
  });
  EXPECT_EQ(result, IDCANCEL) << "no run was completed";
  EXPECT_EQ(caption, L"Wizard test query - Period");
  EXPECT_EQ(activeInWizard, query);
  EXPECT_EQ(QueryController::Get().Config().options.lastQueryGuid,
            platform::com::GuidToString(query->GetQueryGuid()))
      << "the next session's chooser starts on it";
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(g_wizardEvents, (std::vector<std::string>{"active"}));
  EXPECT_EQ(QueryController::Get().GetActiveQuery(), nullptr);
  EXPECT_NE(query->GetQueryObject()->m_endTime, 0) << "the period page stored its values on Next";
}

// The query keeps its pages between runs: a second run shows them again with what the first
// one stored.
TEST_F(QueryWizardRun, ASecondRunShowsThePagesAgainWithTheStoredValues)
{
  CQJ3File project;
  QueryController::Get().SetProject(&project);
  QueryObject* object = QueryController::Get().Queries()[0]->GetQueryObject();
  std::vector<std::wstring> captions;
  auto next = [&] {
    HWND wizard = ::GetActiveWindow();
    captions.push_back(WindowText(wizard));
    ::SendMessageW(wizard, WM_COMMAND, ID_WIZNEXT, 0);
  };
  auto cancel = [&] {
    captions.push_back(WindowText(::GetActiveWindow()));
    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  };
  auto choose = [] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); };
  EXPECT_EQ(RunWith({choose, next, cancel}), IDCANCEL);
  const std::int64_t end = object->m_endTime;
  ASSERT_NE(end, 0);
  object->m_endTime = end - 3600; // as a saved query would set it
  object->m_startTime = end - 7200;
  EXPECT_EQ(RunWith({choose, next, cancel}), IDCANCEL);
  EXPECT_EQ(captions,
            (std::vector<std::wstring>{L"Wizard test query - Period", L"Wizard test query - Materials",
                                       L"Wizard test query - Period", L"Wizard test query - Materials"}));
  EXPECT_EQ(object->m_endTime, end - 3600);
  EXPECT_EQ(object->m_startTime, end - 7200);
}

std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Save Query on the query's own page writes the query's values (not the password) to the file
// the user names, which becomes the first recent saved query; the next run offers it, and taking
// it loads its values into the object before the pages show them.
TEST_F(QueryWizardRun, SavedQueryIsWrittenOfferedAndLoadedIntoThePages)
{
  CQJ3File project;
  QueryController::Get().SetProject(&project);
  QueryObject* object = QueryController::Get().Queries()[0]->GetQueryObject();
  object->m_startTime = kSavedStart;
  object->m_endTime = kSavedStart + 5400;
  object->m_password = L"pw-not-for-files";
  const std::filesystem::path file = config.Path() / "morning.xml";
  auto next = [] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, ID_WIZNEXT, 0); };
  auto cancel = [] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); };
  auto choose = [] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); };
  HWND wizard = nullptr;
  EXPECT_EQ(RunWith({choose, next, next,
                     [&] {
                       wizard = ::GetActiveWindow();
                       EXPECT_EQ(WindowText(wizard), L"Wizard test query - Save");
                       ::SendMessageW(wizard, WM_COMMAND, MAKEWPARAM(IDC_NQ_WIZ_SAVE_QUERY, BN_CLICKED),
                                      reinterpret_cast<LPARAM>(::GetDlgItem(wizard, IDC_NQ_WIZ_SAVE_QUERY)));
                     },
                     [&] {
                       HWND dialog = ::GetActiveWindow();
                       EXPECT_NE(dialog, wizard) << "the file dialog is up";
                       ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, file.wstring().c_str());
                       ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                     },
                     cancel}),
            IDCANCEL);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadFile(file).find("pw-not-for-files"), std::string::npos);
  ASSERT_FALSE(QueryController::Get().RecentSavedQueries().empty());
  EXPECT_EQ(QueryController::Get().RecentSavedQueries()[0], file.wstring());

  object->m_startTime = 0;
  object->m_endTime = 0;
  std::vector<std::wstring> offered;
  std::int64_t shownEnd = -1;
  EXPECT_EQ(RunWith({[&] {
                       HWND chooser = ::GetActiveWindow();
                       offered = pagestest::ListTexts(chooser, IDC_NQ_SAVED_LIST);
                       ::SendDlgItemMessageW(chooser, IDC_NQ_SAVED_LIST, LB_SETCURSEL, 0, 0);
                       ::SendMessageW(chooser, WM_COMMAND, IDOK, 0);
                     },
                     [&] {
                       shownEnd = object->m_endTime; // loaded before the pages came
                       next();
                     },
                     cancel}),
            IDCANCEL);
  EXPECT_EQ(offered, (std::vector<std::wstring>{file.wstring()}));
  EXPECT_EQ(shownEnd, kSavedStart + 5400);
  EXPECT_EQ(object->m_startTime, kSavedStart) << "the period page showed and stored the saved period";
  EXPECT_EQ(object->m_endTime, kSavedStart + 5400);
}

// A saved query of a report that is not loaded, or a file that does not read, is refused with
// its reason and the chooser comes back.
TEST_F(QueryWizardRun, SavedQueryOfNoLoadedQueryIsRefused)
{
  CQJ3File project;
  QueryController::Get().SetProject(&project);
  pagestest::TestQuery other; // a GUID no loaded plug-in has
  const std::filesystem::path foreign = config.Path() / "foreign.xml", broken = config.Path() / "broken.xml";
  std::string error;
  ASSERT_TRUE(SaveQueryFile(foreign.wstring(), other, *other.GetQueryObject(), error)) << error;
  {
    std::ofstream(broken) << "<not a saved query";
  }
  QueryController::Get().AddRecentSavedQuery(broken.wstring());
  QueryController::Get().AddRecentSavedQuery(foreign.wstring());
  std::vector<std::wstring> said;
  auto pick = [](int index) {
    return [index] {
      HWND chooser = ::GetActiveWindow();
      ::SendDlgItemMessageW(chooser, IDC_NQ_SAVED_LIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      ::SendMessageW(chooser, WM_COMMAND, IDOK, 0);
    };
  };
  auto answer = [&] {
    said.push_back(ChildTexts(::GetActiveWindow()));
    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(RunWith({pick(0), answer, pick(1), answer,
                     [] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0); }}),
            IDCANCEL);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find(L"belongs to a report that is not loaded"), std::wstring::npos)
      << std::string(said[0].begin(), said[0].end());
  EXPECT_NE(said[1].find(L"could not be read"), std::wstring::npos)
      << std::string(said[1].begin(), said[1].end());
  EXPECT_EQ(g_wizardEvents, std::vector<std::string>{}) << "no query was made active";
  EXPECT_EQ(QueryController::Get().GetActiveQuery(), nullptr);
}

} // namespace

#endif // NIMQ_WIZARD_PLUGIN_DIR
