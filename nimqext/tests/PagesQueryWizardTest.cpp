// TarvelloQueryWizard::Run as the program calls it: the host's controller has loaded a plug-in
// library whose query has real host pages; a script works the chooser, the message box and the
// wizard while their modal loops run on the headless screen. The plug-in is built by
// tests/xvfb/CMakeLists.txt, which names its folder to this program.
#ifdef NIMQ_WIZARD_PLUGIN_DIR
#include "nimqext/tests/PagesTestSupport.h"

#include "nimqext/TarvelloQueryWizard.h"
#include "project/QJ3File.h"
#include "testsupport/ModalScript.h"
#include "testsupport/TempFolder.h"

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
  EXPECT_EQ(pages, 2);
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

} // namespace

#endif // NIMQ_WIZARD_PLUGIN_DIR
