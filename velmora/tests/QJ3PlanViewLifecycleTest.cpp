// The project plan view's life cycle on a headless screen over an as-built client view of the
// test's own (a worker and a small surface cache in the test folder): the render objects made at
// initial update and released at tear-down, the background colour's key, the render-mode and
// as-built layer commands and their menu states, the redraw requests of the render cache and the
// site client, the switch of the remote updates between documents, the intake of as-built cells
// and workers posting to a view that is being destroyed.
#include "velmora/views/QJ3PlanView.h"

#include "AsBuiltClientView/AsBuiltIOServiceThread.h"
#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientView/Initialize.h"
#include "AsBuiltClientView/RenderCache.h"
#include "AsBuiltClientView/SurfaceUpdaterRemote.h"
#include "AsBuiltClientView/TarvelloClient.h"
#include "AsBuiltClientView/tests/support/RenderCacheFixtures.h"
#include "AsBuiltClientViewOrvan/RenderCacheConfigureorvan.h"
#include "AsBuiltCore/Initialize.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"
#include "velmora/AsBuiltProjectHandle.h"
#include "velmora/DocTemplates.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/VeskClientManager.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/tests/AsBuiltStackFixture.h"
#include "velmora/tests/PlanViewFixture.h"
#include "velmora/views/QJ3PlanFrame.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

using velmora::test::PumpMessages;

// Runs fn on the worker and waits for it.
template <typename Fn> auto OnLifecycleWorker(boost::asio::io_context& worker, Fn fn) -> decltype(fn())
{
  std::packaged_task<decltype(fn())()> task(std::move(fn));
  auto result = task.get_future();
  boost::asio::post(worker, [&task] { task(); });
  return result.get();
}

class QJ3PlanViewLifecycleTest : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    static std::once_flag once;
    std::call_once(once, [] {
      asbuilt_core::Initialize();
      asbuilt_client_view::Initialize();
    });
    PlanViewFixture::SetUp();
    stack.Open(Folder() / "asbuilt", nullptr);
  }
  void TearDown() override
  {
    PlanViewFixture::TearDown(); // the documents close their views and as-built projects
    stack.Close();
    EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, nullptr);
  }
  // The document's as-built project tells its listeners of changes through the worker, and the
  // view takes the notice from its queue: it checks the render mode against the modes the
  // project now offers, so a notice still on its way would undo a mode a test set by hand. The
  // view is answered once the notices of the opening are in.
  CQJ3PlanView* Open(const fs::path& file)
  {
    CQJ3PlanView* view = PlanViewFixture::Open(file);
    TakeProjectNotices();
    return view;
  }
  CQJ3PlanView* Open(CQJ3File& project, const char* name)
  {
    CQJ3PlanView* view = PlanViewFixture::Open(project, name);
    TakeProjectNotices();
    return view;
  }
  void TakeProjectNotices()
  {
    OnLifecycleWorker(worker, [] {});
    PumpMessages();
  }
  static std::shared_ptr<asbuilt_client_view::ClientView::Project> ProjectOf(CQJ3PlanView* view)
  {
    CQJ3Doc* doc = view->GetDocument();
    return doc && doc->m_asBuiltProject ? doc->m_asBuiltProject->project : nullptr;
  }
  // Gives the document's as-built project site layers of the names.
  static void GiveSiteLayers(CQJ3PlanView* view, std::initializer_list<const wchar_t*> names)
  {
    auto project = ProjectOf(view);
    ASSERT_NE(project, nullptr);
    std::lock_guard lock(project->lock);
    for (const wchar_t* name : names)
      project->siteLayers[name] = {0.5, {}, 3};
  }
  // A project over the fixture's TIN (elevation 10) with a grid of 4 x 4 one-metre cells from
  // (10, 10), site identifier 7, whose cell (1, 1) holds 12 m, count 2 and change 0.5 stored now.
  CQJ3PlanView* OpenGridProject()
  {
    CQJ3File project;
    project.AddTin(velmora::test::SquareTin(0, 0, 100, 10), 0xFFFF, 0x100, 0, 0);
    project.SetCurrentTinIndex(0);
    auto* grid = new CGeoZGrid;
    grid->SetGrid(10.0, 10.0, 0.0, 1.0, 4, 4);
    const float stored = 12.0f, change = 0.5f;
    const std::uint32_t flags = 0, count = 2;
    grid->SetValue(1, 1, &stored, &flags, &count, nullptr, &change); // stored now
    project.AddGrid(grid, 0xFFFF, 0x100, 0, 7, nullptr);
    project.SetCurrentGridIndex(0);
    return Open(project, "grid.qj3");
  }
  std::string ColorKeyOf(CQJ3PlanView* view)
  {
    auto project = ProjectOf(view);
    return project ? project->GetConfig()["RenderCache"]["ColorKey"].asString() : std::string();
  }

  velmora::test::AsBuiltStackFixture stack;
  boost::asio::io_context& worker = stack.worker;
  std::shared_ptr<asbuilt_client_view::ClientView>& clientView = stack.clientView;
};

// Initial update makes the three render objects on the document's as-built project and gives the
// configuration the background's key; "Background color..." confirmed keys the chosen colour.
TEST_F(QJ3PlanViewLifecycleTest, InitialUpdateMakesTheRenderObjectsAndTheBackgroundGivesTheColourKey)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(ProjectOf(view), nullptr);
  EXPECT_NE(view->m_renderCache, nullptr);
  EXPECT_NE(view->m_renderCacheRender, nullptr);
  ASSERT_NE(view->m_renderConfigure, nullptr);
  EXPECT_EQ(view->m_renderConfigure->project, ProjectOf(view));
  EXPECT_EQ(view->RenderMode(), 0);
  const COLORREF start = view->BackgroundColor();
  char key[16] = {};
  std::snprintf(key, sizeof(key), "%02X%02X%02XFF", GetRValue(start), GetGValue(start), GetBValue(start));
  EXPECT_EQ(ColorKeyOf(view), key);

  // The colour dialog starts at the view's colour and is confirmed as it stands.
  view->SetBackgroundColor(RGB(1, 2, 3));
  const std::uint64_t requested = view->RequestedChange();
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); }});
  Command(view, ID_BACKGROUND_COLOR);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(view->BackgroundColor(), RGB(1, 2, 3));
  EXPECT_EQ(ColorKeyOf(view), "010203FF");
  EXPECT_GT(view->RequestedChange(), requested);

  view->ApplyBackgroundColor(RGB(255, 255, 255));
  EXPECT_EQ(ColorKeyOf(view), "FFFFFFFF");
}

// Render modes: the command hands the mode to the configuration; the update handlers check the
// current mode, and "Configure render modes..." stays disabled and does nothing at mode none.
TEST_F(QJ3PlanViewLifecycleTest, RenderModeCommandsAndConfigureDoNothingAtModeNone)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->m_renderConfigure, nullptr);
  EXPECT_EQ(Update(view, ID_RENDER_MODE_FIRST).checked, 1);
  EXPECT_EQ(Update(view, ID_RENDER_MODE_FIRST + 2).checked, 0);
  EXPECT_TRUE(Update(view, ID_RENDER_MODE_FIRST + 2).enabled);
  EXPECT_FALSE(Update(view, ID_CONFIGURE_RENDER_MODES).enabled);
  // At mode none the options dialog does not open: no modal loop starts, nothing waits.
  Command(view, ID_CONFIGURE_RENDER_MODES);
  EXPECT_EQ(view->RenderMode(), 0);

  Command(view, ID_RENDER_MODE_FIRST + 2);
  EXPECT_EQ(view->RenderMode(), 2);
  EXPECT_EQ(Update(view, ID_RENDER_MODE_FIRST + 2).checked, 1);
  EXPECT_EQ(Update(view, ID_RENDER_MODE_FIRST).checked, 0);
  EXPECT_TRUE(Update(view, ID_CONFIGURE_RENDER_MODES).enabled);

  // A mode the configuration refuses is logged and leaves mode none.
  view->m_renderConfigure->renderMode = 9;
  Command(view, ID_RENDER_CONFIGURATION_CHANGED);
  EXPECT_EQ(view->RenderMode(), 0);
}

// The as-built layer items: 33238 is "None", 33238 + k the k-th site layer name in the set's
// order; items past the names and past 33246 are disabled; the check follows the current layer.
TEST_F(QJ3PlanViewLifecycleTest, AsBuiltLayerItemsChooseTheNamesInOrder)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  GiveSiteLayers(view, {L"passes", L"lifts"});
  struct Case {
    UINT id;
    BOOL enabled;
    int checkedAtStart;
  } cases[] = {
      {ID_ASBUILT_LAYER_FIRST, TRUE, 1},       {ID_ASBUILT_LAYER_FIRST + 1, TRUE, 0},
      {ID_ASBUILT_LAYER_FIRST + 2, TRUE, 0},   {ID_ASBUILT_LAYER_FIRST + 3, FALSE, -1},
      {ID_ASBUILT_LAYER_FIRST + 9, FALSE, -1},
  };
  for (const Case& c : cases) {
    const velmora::test::RecordedCmdUI ui = Update(view, c.id);
    EXPECT_EQ(ui.enabled, c.enabled) << c.id;
    EXPECT_EQ(ui.checked, c.checkedAtStart) << c.id;
  }
  auto project = ProjectOf(view);
  Command(view, ID_ASBUILT_LAYER_FIRST + 2); // "passes" after "lifts"
  EXPECT_EQ(project->GetCurrentAsBuiltLayer().name, L"passes");
  EXPECT_EQ(Update(view, ID_ASBUILT_LAYER_FIRST + 2).checked, 1);
  EXPECT_EQ(Update(view, ID_ASBUILT_LAYER_FIRST).checked, 0);
  Command(view, ID_ASBUILT_LAYER_FIRST + 5); // disabled: dropped
  EXPECT_EQ(project->GetCurrentAsBuiltLayer().name, L"passes");
  Command(view, ID_ASBUILT_LAYER_FIRST + 1);
  Command(view, ID_ASBUILT_LAYER_FIRST);
  EXPECT_EQ(project->GetCurrentAsBuiltLayer().kind, 1);
  EXPECT_EQ(Update(view, ID_ASBUILT_LAYER_FIRST).checked, 1);
}

// The check mark goes to the item whose name is the current layer's, whatever its kind: a
// template layer standing in under a site layer's name checks that name, one of another name
// checks nothing, and "None" only the empty name.
TEST_F(QJ3PlanViewLifecycleTest, TheCheckedLayerItemIsTheOneOfTheCurrentLayersName)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  GiveSiteLayers(view, {L"passes", L"lifts"}); // items: None, lifts, passes
  struct Case {
    const wchar_t* what;
    const wchar_t* chosen;   // a site layer
    const wchar_t* standing; // a template layer
    int checked[3];
  } cases[] = {
      {L"no layer", L"", L"", {1, 0, 0}},
      {L"site layer lifts", L"lifts", L"", {0, 1, 0}},
      {L"template named as the site's passes", L"", L"passes", {0, 0, 1}},
      {L"template of its own name", L"", L"compaction", {0, 0, 0}},
  };
  auto project = ProjectOf(view);
  for (const Case& c : cases) {
    {
      std::lock_guard lock(project->lock);
      project->chosenLayer = c.chosen;
      project->templateLayer = c.standing;
    }
    for (UINT k = 0; k < 3; ++k)
      EXPECT_EQ(Update(view, ID_ASBUILT_LAYER_FIRST + k).checked, c.checked[k]) << c.what << " item " << k;
  }
}

// The plan frame fills the as-built pop-ups: the modes the configuration offers, and "None" with
// the first nine of twelve layer names.
TEST_F(QJ3PlanViewLifecycleTest, TheFrameListsNoneAndTheFirstNineOfTwelveLayers)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  auto project = ProjectOf(view);
  {
    std::lock_guard lock(project->lock);
    for (int i = 0; i < 12; ++i)
      project->siteLayers[std::wstring(L"layer") + wchar_t(L'a' + i)] = {0.5, {}, 3};
  }
  CMenu layers;
  ASSERT_TRUE(layers.CreatePopupMenu());
  layers.AppendMenu(MF_STRING, 1, L"stale");
  CQJ3PlanFrame::FillAsBuiltLayerMenu(&layers, view->GetDocument());
  ASSERT_EQ(layers.GetMenuItemCount(), 10u);
  CString text;
  layers.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, L"None");
  EXPECT_EQ(layers.GetMenuItemID(0), static_cast<UINT>(ID_ASBUILT_LAYER_FIRST));
  layers.GetMenuString(9, text, MF_BYPOSITION);
  EXPECT_EQ(text, L"layeri");
  EXPECT_EQ(layers.GetMenuItemID(9), static_cast<UINT>(ID_ASBUILT_LAYER_FIRST + 9));

  CMenu modes;
  ASSERT_TRUE(modes.CreatePopupMenu());
  CQJ3PlanFrame::FillRenderModeMenu(&modes, view);
  ASSERT_EQ(modes.GetMenuItemCount(), static_cast<UINT>(view->m_renderConfigure->availableModes.size()));
  modes.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, L"None");
  EXPECT_EQ(modes.GetMenuItemID(0), static_cast<UINT>(ID_RENDER_MODE_FIRST));
  CQJ3PlanFrame::FillRenderModeMenu(&modes, nullptr);
  EXPECT_EQ(modes.GetMenuItemCount(), 0u);
}

// A new tile posted as 33237 is one redraw; the site client's messages redraw only the view of
// the active document.
TEST_F(QJ3PlanViewLifecycleTest, RenderCacheAndSiteMessagesAskForRedraws)
{
  CQJ3PlanView* first = Open(WriteTinProject("first.qj3"));
  CQJ3PlanView* second = Open(WriteTinProject("second.qj3"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->SendMessage(WM_TIMER, 1, 0);
  const std::uint64_t passes = first->DrawPasses();
  first->PostMessage(WM_COMMAND, ID_RENDER_CACHE_UPDATED, 0);
  PumpMessages();
  first->SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(first->DrawPasses(), passes + 1);

  // The second document's frame is the active one.
  const UINT messages[] = {WM_VESK_SERVER_CONNECTED, WM_VESK_SERVER_DISCONNECTED,
                           WM_VESK_MACHINE_POSITION_UPDATED, WM_VESK_CLIENT_LIST_UPDATED};
  for (UINT message : messages) {
    const std::uint64_t a = first->RequestedChange(), b = second->RequestedChange();
    first->SendMessage(message, 0, 0);
    second->SendMessage(message, 0, 0);
    EXPECT_EQ(first->RequestedChange(), a) << message;
    EXPECT_EQ(second->RequestedChange(), b + 1) << message;
  }
}

// The view registers with the main frame's site-client manager at initial update and leaves it
// when destroyed; the last plan view gone leaves no last active view.
TEST_F(QJ3PlanViewLifecycleTest, TheWindowRegistersWithTheSiteClientAndLeavesAtTearDown)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  const HWND window = view->GetSafeHwnd();
  EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, view);
  auto notified = [&] {
    // A broadcast of the manager reaches the interested windows: a redraw request of the view.
    const std::uint64_t before = view->RequestedChange();
    frame->SendMessage(WM_VESK_MACHINE_POSITION_UPDATED, 0, 0);
    PumpMessages();
    return view->RequestedChange() > before;
  };
  EXPECT_TRUE(notified());
  std::weak_ptr<asbuilt_client_view::RenderCache> cache = view->m_renderCache;
  view->GetParentFrame()->SendMessage(WM_CLOSE);
  PumpMessages();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_TRUE(cache.expired() || cache.lock()->Idle());
  EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, nullptr);
  frame->SendMessage(WM_VESK_MACHINE_POSITION_UPDATED, 0, 0); // no window left to reach
  PumpMessages();
}

// Workers posting 33237 and 33768 while the view is destroyed: the posts to the gone window are
// dropped, nothing is reached through a freed view. Every post is drained before the test ends.
TEST_F(QJ3PlanViewLifecycleTest, WorkersPostingToAViewBeingDestroyedAreDropped)
{
  CQJ3PlanView* view = Open(WriteTinProject("site.qj3"));
  ASSERT_NE(view, nullptr);
  const HWND window = view->GetSafeHwnd();
  constexpr int kPosts = 400;
  std::atomic<int> posted{0};
  std::thread poster([&] {
    for (int i = 0; i < kPosts; ++i) {
      ::PostMessageW(window, WM_COMMAND, (i % 2) ? ID_RENDER_CACHE_UPDATED : ID_RENDER_CONFIGURATION_CHANGED,
                     0);
      posted.store(i + 1);
    }
  });
  while (posted.load() < kPosts / 4)
    std::this_thread::yield();
  view->GetParentFrame()->SendMessage(WM_CLOSE); // while the worker goes on posting
  poster.join();
  PumpMessages();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_EQ(posted.load(), kPosts);
}

// Activation moves the remote updates: between two views of one document nothing changes; to
// another document's view the old project's updates go off and the new one's on.
TEST_F(QJ3PlanViewLifecycleTest, ActivationMovesTheRemoteUpdatesBetweenDocuments)
{
  boost::asio::io_context idle; // the site client never connects: its calls wait in this queue
  asbuilt_client_view::TarvelloClient site(idle, nullptr);
  CQJ3PlanView* first = Open(WriteTinProject("first.qj3"));
  CQJ3PlanView* second = Open(WriteTinProject("second.qj3"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto updaterOf = [&](CQJ3PlanView* view) {
    auto project = ProjectOf(view);
    auto updater =
        std::make_shared<asbuilt_client_view::SurfaceUpdaterRemote>(clientView->asBuiltLayers, site, nullptr);
    std::lock_guard lock(project->lock);
    project->remoteUpdater = updater;
    return updater;
  };
  auto a = updaterOf(first), b = updaterOf(second);
  auto enabled = [&](const std::shared_ptr<asbuilt_client_view::SurfaceUpdaterRemote>& updater) {
    return OnLifecycleWorker(worker, [&] { return updater->Enabled(); });
  };
  // The second view is the last active one; a second view of the first document.
  CMultiDocTemplate* plan = FindDocTemplateOfRow(0);
  ASSERT_NE(plan, nullptr);
  CFrameWnd* more = plan->CreateNewFrame(first->GetDocument(), nullptr);
  ASSERT_NE(more, nullptr);
  plan->InitialUpdateFrame(more, first->GetDocument(), TRUE);
  PumpMessages();
  auto* firstAgain = dynamic_cast<CQJ3PlanView*>(more->GetActiveView());
  ASSERT_NE(firstAgain, nullptr);
  EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, firstAgain);
  EXPECT_FALSE(enabled(b));
  EXPECT_TRUE(enabled(a));

  // Between the first document's two views: no switch.
  OnLifecycleWorker(worker, [&] { b->SetEnabled(true); });
  frame->MDIActivate(first->GetParentFrame());
  PumpMessages();
  EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, first);
  EXPECT_TRUE(enabled(a));
  EXPECT_TRUE(enabled(b));

  frame->MDIActivate(second->GetParentFrame());
  PumpMessages();
  EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, second);
  EXPECT_FALSE(enabled(a));
  EXPECT_TRUE(enabled(b));
  AfxGetDocManager()->CloseAllDocuments(TRUE);
  PumpMessages();
  OnLifecycleWorker(worker, [&] {
    a->SetEnabled(false);
    b->SetEnabled(false);
  });
  a.reset();
  b.reset();
  OnLifecycleWorker(worker, [] {});
}

// Closing a document's only plan view while another document's view is the last active one
// keeps that one: the next activation, in a third document, turns the other document's updates
// off, so one document has them on at a time.
TEST_F(QJ3PlanViewLifecycleTest, ClosingAnotherDocumentsOnlyViewKeepsTheRemoteUpdatesOnOneDocument)
{
  boost::asio::io_context idle; // the site client never connects: its calls wait in this queue
  asbuilt_client_view::TarvelloClient site(idle, nullptr);
  CQJ3PlanView* first = Open(WriteTinProject("first.qj3"));
  CQJ3PlanView* second = Open(WriteTinProject("second.qj3"));
  CQJ3PlanView* third = Open(WriteTinProject("third.qj3"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(third, nullptr);
  auto updaterOf = [&](CQJ3PlanView* view) {
    auto project = ProjectOf(view);
    auto updater =
        std::make_shared<asbuilt_client_view::SurfaceUpdaterRemote>(clientView->asBuiltLayers, site, nullptr);
    std::lock_guard lock(project->lock);
    project->remoteUpdater = updater;
    return updater;
  };
  auto b = updaterOf(second), c = updaterOf(third);
  auto enabled = [&](const std::shared_ptr<asbuilt_client_view::SurfaceUpdaterRemote>& updater) {
    return OnLifecycleWorker(worker, [&] { return updater->Enabled(); });
  };
  frame->MDIActivate(second->GetParentFrame());
  PumpMessages();
  ASSERT_EQ(CQJ3PlanView::s_lastActivePlanView, second);
  ASSERT_TRUE(enabled(b));
  ASSERT_FALSE(enabled(c));

  // The first document's only view closes; the second's stays the last active one.
  first->GetParentFrame()->SendMessage(WM_CLOSE);
  PumpMessages();
  EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, second);
  frame->MDIActivate(third->GetParentFrame());
  PumpMessages();
  EXPECT_EQ(CQJ3PlanView::s_lastActivePlanView, third);
  EXPECT_TRUE(enabled(c));
  EXPECT_FALSE(enabled(b)) << "the second document kept its remote updates beside the third's";

  AfxGetDocManager()->CloseAllDocuments(TRUE);
  PumpMessages();
  OnLifecycleWorker(worker, [&] {
    b->SetEnabled(false);
    c->SetEnabled(false);
  });
  b.reset();
  c.reset();
  OnLifecycleWorker(worker, [] {});
}

} // namespace

// As-built cells into the grid of their site identifier: older than the stored value ignored,
// the same time taken, no previous value stores the no-value change; the working grid holds the
// value minus the TIN's elevation.
TEST_F(QJ3PlanViewLifecycleTest, AsBuiltCellsGoIntoTheirGridByAge)
{
  CQJ3PlanView* view = OpenGridProject();
  ASSERT_NE(view, nullptr);
  CGeoZGrid* grid = view->GetDocument()->Project()->CurrentGrid();
  ASSERT_NE(grid, nullptr);
  view->GetDocument()->UpdateAllViews(nullptr, qj3hint_Grids, nullptr); // the working grid
  constexpr float kNone = 3.4028235e38f;
  std::uint64_t t = 0; // the stored time (the grid keeps times in 10 ms steps from its creation)
  ASSERT_TRUE(grid->GetValue(1, 1, nullptr, nullptr, nullptr, &t, nullptr));
  struct Case {
    const char* what;
    CQJ3PlanView::AsBuiltCell cell;
    bool taken;
    float value;
    std::uint32_t count;
    std::uint64_t time;
    float change;
  } cases[] = {
      {"older than the stored one", {7, 1, 1, 13.0f, t - 10, 0}, false, 12.0f, 2, t, 0.5f},
      {"another site identifier", {8, 1, 1, 13.0f, t + 100, 0}, false, 12.0f, 2, t, 0.5f},
      {"outside the grid", {7, 4, 1, 13.0f, t + 100, 0}, false, 12.0f, 2, t, 0.5f},
      {"the same time", {7, 1, 1, 12.25f, t, 0}, true, 12.25f, 3, t, 0.25f},
      {"newer", {7, 1, 1, 11.25f, t + 500, 0}, true, 11.25f, 4, t + 500, -1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view->TakeAsBuiltCell(c.cell), c.taken) << c.what;
    float value = 0, change = 0;
    std::uint32_t flags = 0, count = 0;
    std::uint64_t time = 0;
    ASSERT_TRUE(grid->GetValue(1, 1, &value, &flags, &count, &time, &change)) << c.what;
    EXPECT_FLOAT_EQ(value, c.value) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_EQ(time, c.time) << c.what;
    EXPECT_FLOAT_EQ(change, c.change) << c.what;
  }
  float working = 0;
  ASSERT_TRUE(view->m_grid.GetValue(1, 1, &working, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FLOAT_EQ(working, 1.25f);

  // A cell without a previous value: count 1 and the no-value change.
  ASSERT_TRUE(view->TakeAsBuiltCell({7, 2, 3, 14.0f, t, 0}));
  float value = 0, change = 0;
  std::uint32_t count = 0;
  ASSERT_TRUE(grid->GetValue(2, 3, &value, nullptr, &count, nullptr, &change));
  EXPECT_FLOAT_EQ(value, 14.0f);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(change, kNone);
  ASSERT_TRUE(view->m_grid.GetValue(2, 3, &working, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FLOAT_EQ(working, 4.0f);
}

// One notification's cells: a batch in which a cell changed sets the project file's
// grid-changed flag; a batch of cells that are all left alone does not.
TEST_F(QJ3PlanViewLifecycleTest, ABatchOfAsBuiltCellsThatChangesAGridMarksTheProject)
{
  CQJ3PlanView* view = OpenGridProject();
  ASSERT_NE(view, nullptr);
  CQJ3File& project = *view->GetDocument()->Project();
  CGeoZGrid* grid = project.CurrentGrid();
  ASSERT_NE(grid, nullptr);
  std::uint64_t t = 0;
  ASSERT_TRUE(grid->GetValue(1, 1, nullptr, nullptr, nullptr, &t, nullptr));
  project.SetGridChanged(false);
  EXPECT_EQ(view->TakeAsBuiltCells({{7, 1, 1, 13.0f, t - 10, 0}, {8, 1, 1, 13.0f, t + 100, 0}}), 0);
  EXPECT_FALSE(project.GridChanged());
  EXPECT_EQ(view->TakeAsBuiltCells({{8, 1, 1, 13.0f, t + 100, 0}, {7, 1, 1, 12.5f, t + 100, 0}}), 1);
  EXPECT_TRUE(project.GridChanged());
  float value = 0;
  ASSERT_TRUE(grid->GetValue(1, 1, &value, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FLOAT_EQ(value, 12.5f);
}

// The render cache's content shows in the frame buffer: a cache configured with a pattern of
// cells publishes, posts 33237, and the next tick draws the pattern under the plan; each posted
// 33237 costs one drawing pass.
TEST_F(QJ3PlanViewLifecycleTest, TheRenderCachePaintsIntoTheFrameBufferOnItsRedrawRequest)
{
  asbuilt_view_test::PatternLeaf::Register();
  CQJ3File empty;
  // The worker held while the file opens, as on a loaded machine: the project's notices of the
  // opening reach the view only after it is open.
  std::promise<void> release;
  boost::asio::post(worker, [held = release.get_future().share()] { held.wait(); });
  CQJ3PlanView* view = PlanViewFixture::Open(empty, "empty.qj3");
  release.set_value();
  TakeProjectNotices();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->m_renderCache, nullptr);
  view->SendMessage(WM_TIMER, 1, 0);
  const COLORREF back = view->BackgroundColor();
  auto painted = [&] {
    int n = 0;
    for (int y = 20; y < 400; y += 37)
      for (int x = 20; x < 600; x += 41)
        n += (view->FrameBufferDC().GetPixel(x, y) & 0xFFFFFF) != back;
    return n;
  };
  EXPECT_EQ(painted(), 0);
  // The view draws its cache while a render mode is chosen; the pattern stands in for the mode's.
  view->m_renderConfigure->renderMode = asbuilt_client_view_orvan::kPassCount;
  view->m_renderCache->Configure(asbuilt_view_test::PatternDocument(1.0, 1.0));
  view->SetView(view->Centre(), view->Scale(), 0);
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        velmora::test::PumpMessages();
        view->SendMessage(WM_TIMER, 1, 0);
        return painted() > 100;
      },
      std::chrono::seconds(30)));

  // Once drawn, every posted redraw request is one pass on the next tick.
  view->SendMessage(WM_TIMER, 1, 0);
  const std::uint64_t passes = view->DrawPasses();
  for (int i = 0; i < 3; ++i)
    view->PostMessage(WM_COMMAND, ID_RENDER_CACHE_UPDATED, 0);
  velmora::test::PumpMessages();
  view->SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(view->DrawPasses(), passes + 1);
  view->m_renderConfigure->renderMode = asbuilt_client_view_orvan::kNone;
}

// The current grid is drawn from its own surface entry (a TIN before it in the file does not
// stand in for it) while no as-built layer is shown; a render mode with a chosen site layer
// hides it.
TEST_F(QJ3PlanViewLifecycleTest, TheCurrentGridShowsUntilAnAsBuiltLayerIsShown)
{
  CQJ3File project;
  project.AddTin(velmora::test::SquareTin(100, 100, 10, 3), 0xFFFF, 0x100, 0, 0);
  project.SetCurrentTinIndex(0);
  auto* grid = new CGeoZGrid;
  grid->SetGrid(0.0, 0.0, 0.0, 1.0, 10, 10);
  grid->SetType(geogrid_MultiColorElevations);
  grid->SetBaseValue(0.0);
  grid->SetColorInterval(1.0);
  const float value = 5.0f;
  for (int row = 0; row < 10; ++row)
    for (int column = 0; column < 10; ++column)
      grid->SetValue(column, row, &value, nullptr, nullptr, nullptr, nullptr);
  project.AddGrid(grid, 0xFFFF, 0x100, 0, 0, nullptr);
  project.SetCurrentGridIndex(0);
  CQJ3PlanView* view = Open(project, "tingrid.qj3");
  ASSERT_NE(view, nullptr);
  CGeoZGrid& current = *view->GetDocument()->Project()->CurrentGrid();
  const COLORREF cell = view->CellColour(5, 5, current);
  ASSERT_NE(cell, static_cast<COLORREF>(-1));
  // A fixed window: the grid's cells are 4 pixels.
  const geo_nee centre{55, 55, 0};
  view->SetView(centre, 4.0, 0);
  int x = 0, y = 0;
  view->WorldToWindow(5.5, 5.5, x, y);
  auto colourAtCell = [&] {
    // A pass whose window content is queried anew.
    std::fill(std::begin(view->m_newExtents), std::end(view->m_newExtents), 0.0);
    view->SetView(centre, 4.0, 0);
    view->SendMessage(WM_TIMER, 1, 0);
    return view->FrameBufferDC().GetPixel(x, y) & 0xFFFFFF;
  };
  EXPECT_EQ(colourAtCell(), cell);
  // An ordinary redraw of the same window paints the cells again.
  view->SetView(centre, 4.0, 0);
  view->SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(view->FrameBufferDC().GetPixel(x, y) & 0xFFFFFF, cell);

  EXPECT_FALSE(view->AsBuiltLayerShown());
  {
    // The layer the site would have given, chosen without the stack's refresh.
    auto project = ProjectOf(view);
    std::lock_guard lock(project->lock);
    project->chosenLayer = L"passes";
  }
  EXPECT_FALSE(view->AsBuiltLayerShown()) << "render mode none";
  view->m_renderConfigure->renderMode = asbuilt_client_view_orvan::kPassCount;
  EXPECT_TRUE(view->AsBuiltLayerShown());
  view->m_renderConfigure->renderMode = asbuilt_client_view_orvan::kNone;
}
