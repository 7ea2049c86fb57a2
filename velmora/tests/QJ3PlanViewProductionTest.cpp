// The plan view following its document's dozer production run: its registration with the
// production, the changed cells it redraws in the production's colours, the progress bar it
// moves and deletes, the results it shows and opens at the end, the dozers and time it draws
// while a run goes, and a whole run on the worker thread that leaves the blade's line in the
// cut colour.
#include "velmora/views/QJ3PlanView.h"

#include "platform/mfc/WinApp.h"
#include "project/QJ3File.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"
#include "velmora/AppSettings.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"
#include "velmora/dialogs/ColourPicker.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerProduction.h"
#include "velmora/production/DozerPushGrid.h"
#include "velmora/resources/DozerProductionResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/tests/PlanViewFixture.h"
#include "zentha/DrawingHelpers.h"

#include "PushGridFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace qj3planviewproductiontest {

namespace fs = std::filesystem;
using velmora::test::PumpMessages;

// The flags of a cut cell and of a fill cell (the blade's bits 0x1 and 0x2).
constexpr std::uint32_t kCutFlags = 3, kFillFlags = 5;

std::string ReadFile(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A gate the worker waits at, and the sign that it got there; the test thread keeps handling
// the worker's sends while it waits for the sign.
struct Gate {
  void Arrive()
  {
    std::unique_lock lock(m);
    arrived = true;
    cv.wait(lock, [this] { return open; });
  }
  bool Arrived()
  {
    std::lock_guard lock(m);
    return arrived;
  }
  void Open()
  {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
  std::mutex m;
  std::condition_variable cv;
  bool arrived = false;
  bool open = false;
};

// A plan view over a project whose current grid is a flat 40 m x 40 m pad of 1 m cells at
// 10 m; its document's production has the pad as its push grid, one dozer with a 4 m blade and
// positions 2 m apart (each one shown) that drive it 20 m eastwards along north 20 at 9.5 m
// within the first of two 40-minute periods of a one-hour run. The results go to the test folder; the shell's
// opener records.
class ProductionViewTest : public velmora::test::PlanViewFixture {
protected:
  void SetUp() override
  {
    PlanViewFixture::SetUp();
    opened = Folder() / "opened.txt";
    const fs::path opener = Folder() / "opener";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << opened.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    ::setenv("VELMORA_SHELL_OPENER", opener.c_str(), 1);

    CQJ3File project;
    auto* pad = new CGeoZGrid(pushgridtest::FlatGrid(40, 40, 1.0, 10.0f));
    pad->SetType(geogrid_MultiColorElevations);
    pad->SetBaseValue(0.0);
    pad->SetColorInterval(1.0);
    project.AddGrid(pad, 0xFFFF, 0x100, 0, 0, nullptr);
    project.SetCurrentGridIndex(0);
    view = Open(project, "pad.qj3");
    ASSERT_NE(view, nullptr);
    doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->m_pDozerProduction, nullptr);
    production = doc->m_pDozerProduction;

    DozerDimensions d;
    settings.AddDozer(d);
    d.dimensions = {0.0, 2.0, 2.0, 2.0, 2.0, 2.0};
    d.description = L"D10 east";
    settings.UpdateDozer(d);
    machine = d.number;
    query.m_startTime = SYSTEMTIME{};
    query.m_startTime.wYear = 2026, query.m_startTime.wMonth = 1, query.m_startTime.wDay = 1;
    query.m_timeLength = 1;
    query.m_timeInterval = 40;
    query.m_dataSource = CQueryAction::kDatabase;
    query.m_swellFactor = -1.0;
    query.m_rehandleTolerance = 0.1; // a 0.5 m cut makes a node a cut node
    query.m_workDirectory = Wide(Folder());
    query.m_updateStartDate = false;
    query.m_updateStartModel = false;
    query.m_useGridNameAsDirectory = false;
    query.UpdateEndTime();
    production->m_pSettings = &settings;
    production->m_pDocument = doc;
    const std::int64_t start = dozerproduction::LocalMilliseconds(query.m_startTime);
    for (int k = 0; k <= 10; ++k) {
      tDozerData r;
      r.machineId = machine;
      r.time = start + 1000 * (k + 1);
      r.easting = r.loadedEasting = 10.0 + 2 * k;
      r.northing = r.loadedNorthing = 20.0;
      r.elevation = r.loadedElevation = 9.5;
      r.statusBits = kPositionValid;
      r.heading = std::numbers::pi / 2;
      positions.push_back(r);
    }
    production->m_positionSource = [this](CDozerProduction& p, const CQueryAction& q, std::int64_t,
                                          std::int64_t) {
      p.m_allPositions = positions;
      return p.CreateDozers({machine}, q.m_rehandleTolerance);
    };
    ASSERT_TRUE(production->AddProductionGrid(L"Pad", *doc->Project(), query));
    Tick(view);
  }
  void TearDown() override
  {
    gate.Open(); // a test that stopped early leaves no worker waiting
    if (production)
      production->CancelAndWait();
    ::unsetenv("VELMORA_SHELL_OPENER");
    PlanViewFixture::TearDown();
  }

  CDozerPushGrid& PushGrid() { return *production->m_pushGrids[0]; }
  // The frame buffer's colour at the centre of a cell of the pad.
  COLORREF CellPixel(int column, int row)
  {
    int x = 0, y = 0;
    EXPECT_TRUE(view->WorldToWindow(column + 0.5, row + 0.5, x, y));
    return view->FrameBufferDC().GetPixel(x, y) & 0xFFFFFF;
  }
  COLORREF Colour(CDozerProductionColors::Colour c) const { return production->m_colours[c] & 0xFFFFFF; }
  // Handles this thread's messages until `done` holds (the bound only ends a broken run).
  template <class F> void PumpUntil(F done)
  {
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          PumpMessages();
          return done();
        },
        std::chrono::seconds(20), std::chrono::milliseconds(1)));
  }
  // Answers the results dialog when it comes: its caption and results text are recorded and it
  // is closed with OK.
  void ExpectResultsDialog(testsupport::ModalScript& script)
  {
    script.Run({[this] {
      wchar_t text[256] = {};
      HWND dialog = ::GetActiveWindow();
      ::GetWindowTextW(dialog, text, 256);
      caption = text;
      ::GetDlgItemTextW(dialog, IDC_DPR_RESULTS, text, 256);
      resultsShown = text;
      ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
  }

  CQJ3PlanView* view = nullptr;
  CQJ3Doc* doc = nullptr;
  CDozerProduction* production = nullptr;
  CAppSettings settings;
  int machine = 0;
  CQueryAction query;
  CMineInfo mine;
  std::vector<tDozerData> positions;
  fs::path opened;
  std::wstring caption, resultsShown;
  Gate gate;
};

// A plan view registers its window with the production once its initial update has run and
// removes it when it is destroyed; a second view of the same document registers beside it.
TEST_F(ProductionViewTest, AViewRegistersOnInitialUpdateAndUnregistersWhenDestroyed)
{
  EXPECT_EQ(production->m_views.Count(), 1);
  CDocTemplate* planTemplate = doc->GetDocTemplate();
  ASSERT_NE(planTemplate, nullptr);
  CFrameWnd* frame = planTemplate->CreateNewFrame(doc, nullptr);
  ASSERT_NE(frame, nullptr);
  planTemplate->InitialUpdateFrame(frame, doc, TRUE);
  PumpMessages();
  auto* second = dynamic_cast<CQJ3PlanView*>(frame->GetActiveView());
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, view);
  const HWND secondWindow = second->m_hWnd;
  EXPECT_EQ(production->m_views.Count(), 2);
  // Each window is told apart: a send marks both, and each one's cells are its own.
  production->m_views.NotifyViews(dozerproduction::CancelledMessage(), 0);
  EXPECT_TRUE(production->m_views.IsNotified(secondWindow));
  EXPECT_TRUE(production->m_views.IsNotified(view->m_hWnd));
  frame->DestroyWindow();
  PumpMessages();
  EXPECT_EQ(production->m_views.Count(), 1);
  EXPECT_FALSE(production->m_views.IsNotified(secondWindow)) << "the destroyed window is listed no more";
  EXPECT_TRUE(production->m_views.IsNotified(view->m_hWnd)) << "the remaining window is the first view's";
}

// With two plan views of the document the end of a completed run is shown once, by the view
// activated last; both views let go of their copies of the run.
TEST_F(ProductionViewTest, TwoViewsOfTheDocumentShowTheResultsOnce)
{
  CDocTemplate* planTemplate = doc->GetDocTemplate();
  ASSERT_NE(planTemplate, nullptr);
  CFrameWnd* frame = planTemplate->CreateNewFrame(doc, nullptr);
  ASSERT_NE(frame, nullptr);
  planTemplate->InitialUpdateFrame(frame, doc, TRUE);
  PumpMessages();
  auto* second = dynamic_cast<CQJ3PlanView*>(frame->GetActiveView());
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(CQJ3PlanView::s_lastActivePlanView, second);
  production->m_views.NotifyViews(dozerproduction::LumbrakdMessage(), 1);
  ASSERT_NE(view->ProductionGridCopy(), nullptr);
  ASSERT_NE(second->ProductionGridCopy(), nullptr);

  int dialogs = 0;
  {
    testsupport::ModalScript script(50, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      ++dialogs;
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
    }});
    production->m_views.NotifyViews(dozerproduction::CompletedMessage(), 1);
    script.Stop();
    EXPECT_FALSE(script.GaveUp()) << "a second results dialog came";
  }
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(view->ProductionGridCopy(), nullptr);
  EXPECT_EQ(second->ProductionGridCopy(), nullptr);
  frame->DestroyWindow();
  PumpMessages();
}

// The view showing a completed run's results is closed while its dialog is up (its frame goes in
// the dialog's loop): once the dialog is gone nothing touches the closed view, and the view left
// has let go of its copies of the run.
TEST_F(ProductionViewTest, AViewClosedWhileItsResultsAreShownIsNotTouchedAfter)
{
  CDocTemplate* planTemplate = doc->GetDocTemplate();
  ASSERT_NE(planTemplate, nullptr);
  CFrameWnd* frame = planTemplate->CreateNewFrame(doc, nullptr);
  ASSERT_NE(frame, nullptr);
  planTemplate->InitialUpdateFrame(frame, doc, TRUE);
  PumpMessages();
  auto* second = dynamic_cast<CQJ3PlanView*>(frame->GetActiveView());
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(CQJ3PlanView::s_lastActivePlanView, second);
  const HWND secondWindow = second->m_hWnd;
  production->m_views.NotifyViews(dozerproduction::LumbrakdMessage(), 1);

  bool closedUnderTheDialog = false;
  {
    testsupport::ModalScript script(50, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      const HWND dialog = ::GetActiveWindow();
      frame->DestroyWindow();
      closedUnderTheDialog = !::IsWindow(secondWindow);
      if (::IsWindow(dialog))
        ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    production->m_views.NotifyViews(dozerproduction::CompletedMessage(), 1);
    script.Stop();
    EXPECT_FALSE(script.GaveUp());
  }
  EXPECT_TRUE(closedUnderTheDialog);
  EXPECT_EQ(view->ProductionGridCopy(), nullptr);
  PumpMessages();
}

// Changed cells are taken from the view's list and painted in the production's colours of
// their flags; the cells around them keep the grid's own colours; the list is emptied and the
// view counts as caught up. A run's start puts the whole content back into the view.
TEST_F(ProductionViewTest, ChangedCellsAreRedrawnInTheProductionColoursAndTheListEmptied)
{
  const COLORREF before = CellPixel(7, 5);
  ASSERT_NE(before, Colour(CDozerProductionColors::kCut));
  ASSERT_NE(before, Colour(CDozerProductionColors::kFill));
  const struct {
    int column, row;
    std::uint32_t flags;
    CDozerProductionColors::Colour colour;
  } cells[] = {{5, 5, kCutFlags, CDozerProductionColors::kCut},
               {6, 5, kFillFlags, CDozerProductionColors::kFill},
               {0, 39, kCutFlags, CDozerProductionColors::kCut}};
  for (const auto& c : cells) {
    ASSERT_TRUE(PushGrid().SetValue(c.column, c.row, nullptr, &c.flags, nullptr, nullptr, nullptr));
    PushGrid().AddChangedCell(c.column, c.row);
  }
  // A flagged cell that is not handed over stays as it was drawn.
  ASSERT_TRUE(PushGrid().SetValue(7, 5, nullptr, &kCutFlags, nullptr, nullptr, nullptr));
  ASSERT_TRUE(production->m_views.PushChangedCells(PushGrid()));
  production->m_views.NotifyViews(dozerproduction::LumbrakdMessage(), 0);

  for (const auto& c : cells)
    EXPECT_EQ(CellPixel(c.column, c.row), Colour(c.colour)) << c.column << "," << c.row;
  EXPECT_EQ(CellPixel(7, 5), before);
  CGridCellDirtyList* list = production->m_views.FindChangedCells(view->m_hWnd);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->m_cells.GetSize(), 0);
  EXPECT_FALSE(production->m_views.IsNotified(view->m_hWnd));
  EXPECT_NE(production->m_views.LastCaughtUp(), 0u);
  ASSERT_NE(view->ProductionGridCopy(), nullptr);
  EXPECT_EQ(view->ProductionGridCopy()->GridFlags(6, 5), kFillFlags);

  // The run's start: the view's zoom goes back to the content's extents.
  view->ZoomToExtents(static_cast<int>(qj3hint_AllContent));
  const double fitted = view->Scale();
  const geo_nee centre = view->Centre();
  view->SetView(geo_nee{5, 5, 0}, fitted * 8, 0);
  production->m_views.NotifyViews(dozerproduction::LumbrakdMessage(), 1);
  EXPECT_DOUBLE_EQ(view->Scale(), fitted);
  EXPECT_DOUBLE_EQ(view->Centre().east, centre.east);
  EXPECT_DOUBLE_EQ(view->Centre().north, centre.north);
}

// The bar the run made takes each stage's text and percentage through the view; the end of a
// cancelled run deletes it and shows nothing and opens nothing.
TEST_F(ProductionViewTest, ProgressMovesTheBarAndACancelledEndDeletesItWithoutResults)
{
  production->m_positionSource = [](CDozerProduction&, const CQueryAction&, std::int64_t, std::int64_t) {
    return false; // the run ends at its load, leaving the bar it made
  };
  ASSERT_TRUE(production->StartCalculation(&query, &mine));
  PumpUntil([&] { return !production->ReapFinishedWorker(true) && !production->Worker(); });
  CProgressBar* bar = production->ProgressBar();
  ASSERT_NE(bar, nullptr);
  const struct {
    int step;
    int position;
  } steps[] = {{1, 25}, {2, 50}, {4, 100}};
  production->SetStatus(L"Calculating Volumes", 4);
  EXPECT_STREQ(bar->Label().GetString(), L"Calculating Volumes");
  EXPECT_EQ(bar->GetPos(), 0) << "a stage starts at 0";
  for (const auto& s : steps) {
    production->SetStep(s.step);
    EXPECT_EQ(bar->GetPos(), s.position) << "step " << s.step;
  }

  bool dialogShown = false;
  {
    testsupport::ModalScript script(50, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      dialogShown = true;
      ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
    }});
    production->m_views.NotifyViews(dozerproduction::CompletedMessage(), 0);
    script.Stop();
  }
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(production->ProgressBar(), nullptr);
  EXPECT_FALSE(fs::exists(opened));
}

// The view's text of the run's time: day/month/year and the time of day, none up to 1970.
TEST(ProductionViewTime, TheTimeIsShownAfter1970Only)
{
  const std::int64_t day = 86400000;
  const struct {
    std::int64_t ms;
    const wchar_t* text;
  } cases[] = {{0, L""},
               {365 * day - 1, L""}, // 31/12/1970 23:59:59.999
               {-day, L""},
               {365 * day, L"01/01/1971 00:00:00"},
               {20454 * day + 3723000, L"01/01/2026 01:02:03"},
               {20454 * day + 58 * day + 86399000, L"28/02/2026 23:59:59"}};
  for (const auto& c : cases)
    EXPECT_STREQ(CQJ3PlanView::ProductionTimeText(c.ms).GetString(), c.text) << c.ms;
}

// A whole run on the worker: while it goes, a shown position draws the dozer's outline and the
// time over the view and a drawing pass shows the run's grid in place of the pad; at its end the
// results dialog shows the results folder, the folder is opened, the bar is gone, the run's grid
// holds the cells the blade cut as cut and the view draws the project's pad again.
TEST_F(ProductionViewTest, AWholeRunEndsWithTheResultsShownOpenedAndTheLineInTheCutColour)
{
  production->m_showPositions = true;
  production->m_slowMotion = true;
  production->m_pause = 1;
  std::atomic<int> pauses{0};
  production->m_pauseFor = [&](int) {
    if (++pauses == 5) // the dozer is 10 m into its line
      gate.Arrive();
  };
  const COLORREF pad = CellPixel(20, 20);
  ASSERT_NE(pad, Colour(CDozerProductionColors::kCut));
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  ExpectResultsDialog(script);
  ASSERT_TRUE(production->StartCalculation(&query, &mine));
  PumpUntil([&] { return gate.Arrived(); });

  // The worker waits in its pause: the view draws what it took in the last messages.
  ASSERT_EQ(view->DozerOutlines().size(), 1u);
  const std::vector<CQJ3PlanView::DozerOutline> outlines = view->DozerOutlines();
  const CString time = CQJ3PlanView::ProductionTimeText(production->m_currentTime.load());
  EXPECT_FALSE(time.IsEmpty());
  CRect client;
  view->GetClientRect(&client);
  const int width = client.Width(), height = client.Height();
  ASSERT_GE(height, 100);
  CDC& frame = view->FrameBufferDC();
  CDC paint;
  ASSERT_TRUE(paint.CreateCompatibleDC(&frame));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&frame, width + 1, height + 1));
  CBitmap* old = paint.SelectObject(&bitmap);
  view->OnDraw(&paint);
  const COLORREF outline = _complementarycolor(view->BackgroundColor()) & 0xFFFFFF;
  int x = 0, y = 0;
  const geo_nee& corner = outlines[0].corners[0];
  ASSERT_TRUE(view->WorldToWindow(corner.east, corner.north, x, y));
  int lit = 0;
  for (int j = y - 1; j <= y + 1; ++j)
    for (int i = x - 1; i <= x + 1; ++i)
      lit += (paint.GetPixel(i, j) & 0xFFFFFF) == outline;
  EXPECT_GT(lit, 0) << "the dozer's outline at its left front corner";
  int text = 0, box = 0;
  for (int j = height - 35; j < height - 15; ++j)
    for (int i = 10; i < 170; ++i) {
      const COLORREF c = paint.GetPixel(i, j) & 0xFFFFFF;
      text += c == outline;
      box += c == (view->BackgroundColor() & 0xFFFFFF);
    }
  EXPECT_GT(text, 20) << "the time is written";
  EXPECT_GT(box, 20 * 160 / 2) << "over a box of the background";
  paint.SelectObject(old);
  // A drawing pass now shows the run's grid: the cut cells behind the dozer.
  view->SetView(view->Centre(), view->Scale(), view->Rotation());
  Tick(view);
  EXPECT_EQ(CellPixel(11, 20), Colour(CDozerProductionColors::kCut));
  EXPECT_TRUE(production->ReapFinishedWorker(true)) << "still running";

  gate.Open();
  PumpUntil([&] { return production->m_finished && script.Done(); });
  EXPECT_EQ(caption, L"Dozer Production Completed");
  const CString folder = production->ResultsFolderText();
  EXPECT_EQ(resultsShown, std::wstring(folder.GetString()));
  const std::string expectedOpen = CStringA(folder).GetString() + std::string("\n");
  EXPECT_TRUE(
      testsupport::WaitFor([&] { return ReadFile(opened) == expectedOpen; }, std::chrono::seconds(20)))
      << ReadFile(opened);
  EXPECT_EQ(production->ProgressBar(), nullptr);
  // The run's grid keeps the blade's line as cut; the view, drawn anew at the end, shows the
  // project's own pad again in place of the run's grid (from its next drawing pass).
  Tick(view);
  for (int column = 12; column <= 28; column += 4) {
    EXPECT_EQ(PushGrid().GridFlags(column, 20) & 0xF, kCutFlags) << "column " << column;
    EXPECT_EQ(CellPixel(column, 20), pad) << "column " << column;
  }
  EXPECT_NE(PushGrid().GridFlags(20, 35) & 0xF, kCutFlags) << "away from the blade";
  EXPECT_EQ(CellPixel(20, 35), pad) << "away from the blade";
}

// A project grid shown in the dozer productivity colours takes the colours picked in the
// production options as soon as OK is pressed, as the next run would, and Cancel leaves them.
TEST_F(ProductionViewTest, ProductionOptionsRecolourTheShownProductivityGridOnOk)
{
  CGeoZGrid* pad = doc->Project()->CurrentGrid();
  ASSERT_NE(pad, nullptr);
  pad->SetType(geogrid_DozerProductivity);
  ASSERT_TRUE(pad->SetValue(5, 5, nullptr, &kCutFlags, nullptr, nullptr, nullptr));
  view->SetView(view->Centre(), view->Scale(), view->Rotation());
  Tick(view);
  ASSERT_EQ(CellPixel(5, 5), Colour(CDozerProductionColors::kCut));

  const struct {
    const char* name;
    int button;
    COLORREF picked, shown;
  } cases[] = {{"OK", IDOK, RGB(10, 20, 30), RGB(10, 20, 30)},
               {"Cancel", IDCANCEL, RGB(90, 80, 70), RGB(10, 20, 30)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      const HWND dialog = ::GetActiveWindow();
      static_cast<CColourPicker*>(CWnd::FromHandle(::GetDlgItem(dialog, IDC_DPC_CUT)))->SetColour(c.picked);
      ::SendMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
    }});
    Command(view, ID_PRODUCTION_OPTIONS);
    script.Stop();
    ASSERT_FALSE(script.GaveUp());
    Tick(view);
    EXPECT_EQ(CellPixel(5, 5), c.shown);
    EXPECT_EQ(Colour(CDozerProductionColors::kCut), c.shown) << "the colour a run's cells are drawn in";
  }
}

// The grid a run adds to the project (named after the run's end) is listed by the surface tips
// as soon as the run ends. A project that already holds a grid of that name, an earlier run's
// result over the same hours that the view lists, has it replaced by the new one: the tips then
// read the new grid, not the one taken out of the project. Twice, so that the second run takes out
// the grid the first one brought.
TEST_F(ProductionViewTest, TheSurfaceTipsListTheRunsResultInPlaceOfAnEarlierOne)
{
  const CString result = dozerproduction::ResultName(L"Pad", query.m_endTime);
  auto* earlier = new CGeoZGrid(pushgridtest::FlatGrid(40, 40, 1.0, 8.0f));
  earlier->SetName(result);
  earlier->SetType(geogrid_MultiColorElevations);
  doc->Project()->AddGrid(earlier, 0xFFFF, 0x100, 0, 0, nullptr);
  doc->UpdateAllViews(nullptr, qj3hint_Grids, nullptr);
  // Away from the blade's line, where every run leaves the pad at 10 m.
  int x = 0, y = 0;
  ASSERT_TRUE(view->WorldToWindow(20.5, 35.5, x, y));
  const auto readout = [&] {
    const auto tools = view->m_mouseState;
    view->m_mouseState = toolSurfaceTips;
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    view->m_mouseState = tools;
    return std::wstring(view->m_toolTipText.GetString());
  };
  // The elevation a readout gives for the grid of `name`, in the project's units; every line of
  // that grid's elevation is counted.
  const auto elevations = [](const std::wstring& text, const CString& name) {
    const std::wstring head = L"Grid \"" + std::wstring(name.GetString()) + L"\" : ";
    std::vector<std::wstring> found;
    for (std::size_t at = text.find(head); at != std::wstring::npos; at = text.find(head, at + 1)) {
      const std::size_t from = at + head.size();
      found.push_back(text.substr(from, text.find(L"\r\n", from) - from));
    }
    return found;
  };
  const std::wstring before = readout();
  ASSERT_EQ(elevations(before, L"Pad").size(), 1u) << before;
  const std::wstring pad = elevations(before, L"Pad")[0];
  ASSERT_EQ(elevations(before, result).size(), 1u) << "the view lists the earlier result: " << before;
  ASSERT_NE(elevations(before, result)[0], pad) << before;

  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run == 1 ? "the first run" : "the second run");
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    ExpectResultsDialog(script);
    ASSERT_TRUE(production->StartCalculation(&query, &mine));
    PumpUntil([&] { return production->m_finished && script.Done(); });
    PumpUntil([&] { return !production->ReapFinishedWorker(true) && !production->Worker(); });
    script.Stop();
    int results = 0;
    for (std::uint16_t g = 0; g < doc->Project()->NumberOfGrids(); ++g)
      results += doc->Project()->Grid(g)->Name() == result;
    ASSERT_EQ(results, 1) << "one grid of the result's name";

    // The new grid, listed once, at the pad's elevation.
    const std::wstring text = readout();
    EXPECT_EQ(elevations(text, result), std::vector<std::wstring>{pad}) << text;
  }
}

// The grids a run brings into the project are an undo step of their own: Redo of a change undone
// before the run cannot take them out again, Undo takes back only them (the change before stays),
// and Redo gives them back.
TEST_F(ProductionViewTest, TheRunsResultIsAnUndoStepOfItsOwn)
{
  const CString result = dozerproduction::ResultName(L"Pad", query.m_endTime);
  CQJ3File& project = *doc->Project();
  const auto results = [&] {
    int found = 0;
    for (std::uint16_t g = 0; g < project.NumberOfGrids(); ++g)
      found += project.Grid(g)->Name() == result;
    return found;
  };
  const auto command = [&](UINT id) { doc->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); };
  // A change before the run, and a change taken and undone: its Redo waits.
  project.CreateNewLayer(L"Before", 1, nullptr, nullptr);
  doc->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  const std::uint16_t layers = project.NumberOfLayers();
  project.CreateNewLayer(L"Undone", 1, nullptr, nullptr);
  doc->PushUndoState(IDS_UNDO_EDIT_GRID, IDS_REDO_EDIT_GRID);
  command(ID_EDIT_UNDO);
  ASSERT_EQ(project.NumberOfLayers(), layers);

  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  ExpectResultsDialog(script);
  ASSERT_TRUE(production->StartCalculation(&query, &mine));
  PumpUntil([&] { return production->m_finished && script.Done(); });
  PumpUntil([&] { return !production->ReapFinishedWorker(true) && !production->Worker(); });
  script.Stop();
  ASSERT_EQ(results(), 1);

  command(ID_EDIT_REDO);
  EXPECT_EQ(results(), 1) << "Redo of the change undone before the run took the run's grid out";
  EXPECT_EQ(project.NumberOfLayers(), layers);
  command(ID_EDIT_UNDO);
  EXPECT_EQ(results(), 0) << "Undo did not take the run's grid back";
  EXPECT_EQ(project.NumberOfLayers(), layers) << "Undo took the change before the run";
  command(ID_EDIT_REDO);
  EXPECT_EQ(results(), 1) << "Redo did not give the run's grid back";
  EXPECT_TRUE(doc->IsModified());
}

} // namespace qj3planviewproductiontest
