// The document templates on the main frame, on a headless screen: registration in table order,
// the look-up by id and classes, the project template's menus, files opened by extension in any
// letter case into the project plan view, which draws the current TIN, and further views.
#include "velmora/DocTemplates.h"

#include "platform/mfc/WinApp.h"
#include "project/MS3File.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "testsupport/WaitFor.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/views/CutFillDoc.h"
#include "velmora/views/CutFillPlanFrame.h"
#include "velmora/views/CutFillPlanView.h"
#include "velmora/views/PointListView.h"
#include "velmora/views/QJ3InfoView.h"
#include "velmora/views/QJ3PlanFrame.h"
#include "velmora/views/QJ3PlanView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using velmora::test::PumpMessages;

class TemplateApp : public CWinAppEx {
public:
  TemplateApp() : CWinAppEx(TRUE) {}
};

class DocTemplatesTest : public velmora::test::FrameFixture {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<TemplateApp>(); }
  std::vector<CDocTemplate*> Templates()
  {
    std::vector<CDocTemplate*> all;
    CDocManager* manager = AfxGetDocManager();
    for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos;)
      all.push_back(manager->GetNextDocTemplate(pos));
    return all;
  }
  static bool ColourOnScreen(const CRect& area, COLORREF colour)
  {
    platform::gui::ComposeScreen();
    HDC screen = ::GetDC(nullptr);
    int found = 0;
    for (int y = area.top; y < area.bottom && found < 20; y += 1)
      for (int x = area.left; x < area.right && found < 20; x += 1)
        found += ::GetPixel(screen, x, y) == colour;
    ::ReleaseDC(nullptr, screen);
    return found >= 20;
  }
};

} // namespace

// The templates of the design files are registered once, the project's first; each is found by
// its id and classes, and not with other classes.
TEST_F(DocTemplatesTest, TemplatesAreRegisteredOnceAndFoundByIdAndClasses)
{
  const std::vector<CDocTemplate*> all = Templates();
  ASSERT_EQ(all.size(), 15u);
  EXPECT_NE(dynamic_cast<Qj3DocTemplate*>(all[0]), nullptr);
  // The point list's template (second), the road profile's and the 3D simulation's (after the
  // alignment file's) and the alignment and vertical-elements tables' (before the mine project's)
  // only open a view: no file type.
  const wchar_t* extensions[] = {L".qj3", nullptr, L".gc3", L".tn3", L".rd3", nullptr, nullptr, L".pt3",
                                 L".ln3", L".pl3", L".cf3", L".gd3", nullptr, nullptr, L".ms3"};
  for (size_t i = 0; i < all.size(); ++i) {
    CString ext;
    if (!extensions[i]) {
      all[i]->GetDocString(ext, CDocTemplate::filterExt);
      EXPECT_TRUE(ext.IsEmpty()) << i;
      continue;
    }
    ASSERT_TRUE(all[i]->GetDocString(ext, CDocTemplate::filterExt));
    EXPECT_EQ(ext, extensions[i]);
  }
  RegisterDocTemplates();
  EXPECT_EQ(Templates().size(), 15u);
  CRuntimeClass* doc = RUNTIME_CLASS(CQJ3Doc);
  CRuntimeClass* fr = RUNTIME_CLASS(CQJ3PlanFrame);
  CRuntimeClass* view = RUNTIME_CLASS(CQJ3PlanView);
  EXPECT_EQ(FindDocTemplate(9, doc, fr, view), all[0]);
  EXPECT_EQ(FindDocTemplate(20, doc, fr, view), all[14]);
  EXPECT_EQ(FindDocTemplate(9, doc, fr, RUNTIME_CLASS(CView)), nullptr);
  EXPECT_EQ(FindDocTemplateOfRow(14), all[14]);
  // The cut/fill plot, its own document, frame and view, between the plane and grid files.
  EXPECT_EQ(FindDocTemplate(6, RUNTIME_CLASS(C3DCutFillDoc), RUNTIME_CLASS(CCutFillPlanFrame),
                            RUNTIME_CLASS(CCutFillPlanView)),
            all[10]);
  EXPECT_EQ(FindDocTemplateOfRow(10), all[10]);
  CString newName;
  ASSERT_TRUE(all[10]->GetDocString(newName, CDocTemplate::fileNewName));
  EXPECT_EQ(newName, L"Cut/fill plot (*.cf3)") << "File > New offers the plot";
  EXPECT_EQ(FindDocTemplateOfRow(13), all[13]);
  EXPECT_EQ(FindDocTemplateOfRow(12), all[12]);
  EXPECT_EQ(FindDocTemplateOfRow(1), all[1]);
  EXPECT_EQ(FindDocTemplate(12, doc, RUNTIME_CLASS(CPointListFrame), RUNTIME_CLASS(CPointListView)), all[1]);
  EXPECT_EQ(FindDocTemplate(12, doc, fr, view), nullptr) << "id 12 is the point list's, with its classes";
  EXPECT_EQ(FindDocTemplateOfRow(5), all[5]);
  // The 3D simulation's template: its Motion menu gains the site-mode items after playback.
  ASSERT_EQ(FindDocTemplateOfRow(6), all[6]);
  ASSERT_NE(dynamic_cast<Qelv3DSimulationDocTemplate*>(all[6]), nullptr);
  CMenu* motion = CMenu::FromHandle(all[6]->m_hMenuShared)->GetSubMenu(3);
  ASSERT_NE(motion, nullptr);
  const UINT motionIds[] = {33003, 33002, 0, 33005, 33006};
  ASSERT_EQ(motion->GetMenuItemCount(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(motion->GetMenuItemID(i), motionIds[i]) << i;
  CString monitor;
  motion->GetMenuString(3, monitor, MF_BYPOSITION);
  EXPECT_EQ(monitor, L"Monitor machines via Tarvello3D");
  motion->GetMenuString(4, monitor, MF_BYPOSITION);
  EXPECT_EQ(monitor, L"Stop monitoring");
}

// The project template's menu: the cameras and client list at the end of the Tarvello3D menu,
// then the database query and the "AsBuilt" pop-up (render modes, as-built layers, "Configure
// render modes..."); the in-box and export items before their Frellon neighbours.
TEST_F(DocTemplatesTest, ProjectMenuGainsTheSiteEntries)
{
  CMenu* menu = CMenu::FromHandle(Templates()[0]->m_hMenuShared);
  ASSERT_NE(menu, nullptr);
  CMenu* site = menu->GetSubMenu(10);
  ASSERT_NE(site, nullptr);
  const int n = static_cast<int>(site->GetMenuItemCount());
  ASSERT_GE(n, 7);
  CString text;
  site->GetMenuString(n - 6, text, MF_BYPOSITION);
  EXPECT_EQ(text, L"Site cameras");
  site->GetMenuString(n - 5, text, MF_BYPOSITION);
  EXPECT_EQ(text, L"Tarvello3D client list");
  ASSERT_NE(site->GetSubMenu(n - 5), nullptr);
  EXPECT_EQ(site->GetSubMenu(n - 5)->GetMenuItemID(0), static_cast<UINT>(ID_SHOW_CLIENT_LIST));
  EXPECT_EQ(site->GetMenuItemID(n - 3), static_cast<UINT>(ID_TARVELLO_DATABASE_QUERY));
  EXPECT_EQ(site->GetMenuItemID(n - 2), 0u); // a separator
  site->GetMenuString(n - 1, text, MF_BYPOSITION);
  EXPECT_EQ(text, L"AsBuilt");
  CMenu* asBuilt = site->GetSubMenu(n - 1);
  ASSERT_NE(asBuilt, nullptr);
  ASSERT_EQ(asBuilt->GetMenuItemCount(), 3u);
  asBuilt->GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, L"Render Mode");
  asBuilt->GetMenuString(1, text, MF_BYPOSITION);
  EXPECT_EQ(text, L"AsBuilt Layer");
  EXPECT_NE(asBuilt->GetSubMenu(0), nullptr);
  EXPECT_NE(asBuilt->GetSubMenu(1), nullptr);
  EXPECT_EQ(asBuilt->GetMenuItemID(2), 33236u);
  CMenu* file = menu->GetSubMenu(0);
  for (int i = 0; i + 1 < static_cast<int>(file->GetMenuItemCount()); ++i) {
    if (file->GetMenuItemID(i + 1) == ID_FILE_OPEN_HANDHELD) {
      EXPECT_EQ(file->GetMenuItemID(i), static_cast<UINT>(ID_FILE_OPEN_TARVELLO_INBOX));
    }
    if (file->GetMenuItemID(i + 1) == ID_FILE_EXPORT_HANDHELD) {
      EXPECT_EQ(file->GetMenuItemID(i), static_cast<UINT>(ID_EXPORT_TO_TARVELLO_CLIENTS));
    }
  }
}

// A file opens by its extension in any letter case into the project document and the plan
// view, maximised in its frame, which draws the current TIN's edges in the TIN's colour; a
// further view of the active document opens from its row; rows whose views are not part of the
// program open nothing.
TEST_F(DocTemplatesTest, FilesOpenIntoThePlanViewWhichDrawsTheCurrentTin)
{
  const fs::path mine = WriteTinProject("SITE.QJ3");
  // As at the program's start, the first document opens before the main window shows.
  frame->ShowWindow(SW_HIDE);
  CDocument* opened = AfxGetDocManager()->OpenDocumentFile(Wide(mine));
  frame->ShowWindow(SW_SHOW);
  PumpMessages();
  ASSERT_NE(opened, nullptr);
  auto* doc = dynamic_cast<CQJ3Doc*>(opened);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->FileType(), L"QJ3");
  EXPECT_EQ(doc->GetDocTemplate(), Templates()[0]);
  POSITION pos = doc->GetFirstViewPosition();
  auto* view = dynamic_cast<CQJ3PlanView*>(doc->GetNextView(pos));
  ASSERT_NE(view, nullptr);
  CMDIChildWnd* child = frame->MDIGetActive();
  ASSERT_NE(child, nullptr);
  auto* planFrame = dynamic_cast<CQJ3PlanFrame*>(child);
  ASSERT_NE(planFrame, nullptr);
  EXPECT_TRUE(planFrame->ActivatedOnce());
  EXPECT_TRUE(child->IsZoomed()) << "the first activation maximises the frame";
  PumpMessages();
  CRect area;
  view->GetWindowRect(&area);
  ASSERT_GT(area.Width(), 100);
  const COLORREF edges = doc->ProjectFile().CurrentTin()->TriangleColor() & 0xFFFFFF;
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        PumpMessages();
        return ColourOnScreen(area, edges);
      },
      20s, 5ms))
      << "the TIN's edges were not drawn";
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindProject);
  ASSERT_NE(frame->ToolBar(CMainFrame::kindProject), nullptr);
  EXPECT_TRUE(frame->ToolBar(CMainFrame::kindProject)->IsWindowVisible()) << "tool bar 9 shows";
  {
    CRect bar, client;
    frame->ToolBar(CMainFrame::kindProject)->GetWindowRect(&bar);
    view->GetWindowRect(&client);
    EXPECT_GT(bar.Height(), 10);
    EXPECT_LE(bar.bottom, client.top) << "the tool bar lies above the plan";
  }
  EXPECT_FALSE(frame->ToolBar(CMainFrame::kindNone)->IsWindowVisible());

  CView* list = OpenViewOfRow(1, 0, nullptr);
  EXPECT_NE(dynamic_cast<CPointListView*>(list), nullptr);
  CView* second = OpenViewOfRow(0, 0, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetDocument(), doc);
  EXPECT_EQ(doc->GetViewCount(), 3);

  // The mine template takes ".MS3" whatever the letter case.
  const fs::path ms3 = Folder() / "Pit.Ms3";
  CMS3File pit;
  pit.SetName(L"Pit");
  ASSERT_TRUE(pit.Write(Wide(ms3), nullptr));
  auto* mineDoc = dynamic_cast<CQJ3Doc*>(AfxGetDocManager()->OpenDocumentFile(Wide(ms3)));
  ASSERT_NE(mineDoc, nullptr);
  EXPECT_EQ(mineDoc->FileType(), L"MS3");
  EXPECT_EQ(mineDoc->GetDocTemplate(), Templates()[14]);
  PumpMessages();
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindMine) << "a mine project shows tool bar 20";
  EXPECT_TRUE(frame->ToolBar(CMainFrame::kindMine)->IsWindowVisible());
  EXPECT_FALSE(frame->ToolBar(CMainFrame::kindProject)->IsWindowVisible());
}

// The information view in a child frame of its own shows tool bar 11 while it is active; the
// plan view, active again, brings back tool bar 9.
TEST_F(DocTemplatesTest, TheInformationViewShowsItsOwnToolBarAndThePlanViewItsAgain)
{
  CDocument* doc = AfxGetDocManager()->OpenDocumentFile(Wide(WriteTinProject("site.qj3")));
  ASSERT_NE(doc, nullptr);
  PumpMessages();
  CMDIChildWnd* plan = frame->MDIGetActive();
  ASSERT_NE(plan, nullptr);
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  ASSERT_EQ(frame->CurrentViewKind(), CMainFrame::kindProject);

  // As a document template makes a frame: the view class and the document in the context.
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CQJ3InfoView);
  context.m_pCurrentDoc = doc;
  auto* info = new CMDIChildWndEx;
  ASSERT_TRUE(info->LoadFrame(IDR_DOC_PROJECT, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, frame, &context));
  info->InitialUpdateFrame(doc, TRUE);
  PumpMessages();
  ASSERT_EQ(frame->MDIGetActive(), info);
  ASSERT_NE(dynamic_cast<CQJ3InfoView*>(info->GetActiveView()), nullptr);
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindInfo);
  ASSERT_NE(frame->ToolBar(CMainFrame::kindInfo), nullptr);
  EXPECT_TRUE(frame->ToolBar(CMainFrame::kindInfo)->IsWindowVisible()) << "tool bar 11 shows";
  EXPECT_FALSE(frame->ToolBar(CMainFrame::kindProject)->IsWindowVisible());

  frame->MDIActivate(plan);
  PumpMessages();
  frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_EQ(frame->CurrentViewKind(), CMainFrame::kindProject);
  EXPECT_TRUE(frame->ToolBar(CMainFrame::kindProject)->IsWindowVisible());
  EXPECT_FALSE(frame->ToolBar(CMainFrame::kindInfo)->IsWindowVisible());
}
