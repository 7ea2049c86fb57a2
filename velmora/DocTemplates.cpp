#include "velmora/DocTemplates.h"

#include "platform/base/Path.h"
#include "velmora/MainFrame.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/CutFillResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/PlanViewResource.h"
#include "velmora/resources/ProfileViewResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/simulation/SimulationFrame.h"
#include "velmora/simulation/SimulationView.h"
#include "velmora/resources/SimulationResource.h"
#include "velmora/views/CutFillDoc.h"
#include "velmora/views/CutFillPlanFrame.h"
#include "velmora/views/CutFillPlanView.h"
#include "velmora/views/AlignmentTableFrame.h"
#include "velmora/views/AlignmentTableView.h"
#include "velmora/views/PointListView.h"
#include "velmora/views/ProfileTableView.h"
#include "velmora/views/QJ3PlanFrame.h"
#include "velmora/views/QJ3PlanView.h"
#include "velmora/views/RoadProfileFrame.h"
#include "velmora/views/RoadProfileView.h"

#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(QelvMultiDocTemplate, CMultiDocTemplate)
IMPLEMENT_DYNAMIC(Qj3DocTemplate, QelvMultiDocTemplate)
IMPLEMENT_DYNAMIC(Qelv3DSimulationDocTemplate, QelvMultiDocTemplate)

namespace {

// One row of the template table: the resource id its menu, icon and document string share,
// and the classes of document, frame and view.
struct TemplateRow {
  UINT id;
  CRuntimeClass* document;
  CRuntimeClass* frame;
  CRuntimeClass* view;
};

// The rows in registration order; a row whose view is not part of the program has no classes.
// Row numbers are the kinds of view of OpenViewOfRow. The information view has no row of its
// own: its frame is made from frame resource 11 by the plan view's entity information command,
// over the plan's document.
std::vector<TemplateRow> TemplateTable()
{
  CRuntimeClass* doc = RUNTIME_CLASS(CQJ3Doc);
  CRuntimeClass* frame = RUNTIME_CLASS(CQJ3PlanFrame);
  CRuntimeClass* view = RUNTIME_CLASS(CQJ3PlanView);
  CRuntimeClass* profileFrame = RUNTIME_CLASS(CRoadProfileFrame);
  CRuntimeClass* profileView = RUNTIME_CLASS(CRoadProfileView);
  return {
      {IDR_DOC_PROJECT, doc, frame, view},  // 0 QJ3 project
      {IDR_TOOLBAR_POINTLIST, doc, RUNTIME_CLASS(CPointListFrame), RUNTIME_CLASS(CPointListView)}, // 1 point list
      {IDR_DOC_CONTROL, doc, frame, view},  // 2 GC3 control file
      {IDR_DOC_TIN, doc, frame, view},      // 3 TN3 TIN surface
      {IDR_DOC_ROAD, doc, frame, view},     // 4 RD3 alignment
      {IDR_DOC_ROAD_PROFILE, doc, profileFrame, profileView}, // 5 road profile
      {IDR_TOOLBAR_SIMULATION, doc, RUNTIME_CLASS(CSimulationFrame), RUNTIME_CLASS(CSimulationView)}, // 6 3D simulation
      {IDR_DOC_POINTS, doc, frame, view},   // 7 PT3 points
      {IDR_DOC_LINEWORK, doc, frame, view}, // 8 LN3 linework
      {IDR_DOC_PLANE, doc, frame, view},    // 9 PL3 plane surface
      {IDR_DOC_CUTFILL, RUNTIME_CLASS(C3DCutFillDoc), RUNTIME_CLASS(CCutFillPlanFrame),
       RUNTIME_CLASS(CCutFillPlanView)}, // 10 cut/fill plot
      {IDR_DOC_GRID, doc, frame, view},     // 11 GD3 grid surface
      {IDR_TOOLBAR_ALIGNMENTTABLE, doc, RUNTIME_CLASS(CAlignmentTableFrame), RUNTIME_CLASS(CAlignmentTableView)}, // 12 alignment table
      {IDR_TOOLBAR_PROFILETABLE, doc, RUNTIME_CLASS(CProfileTableFrame), RUNTIME_CLASS(CProfileTableView)}, // 13 profile table
      {IDR_DOC_MINE, doc, frame, view},     // 14 MS3 mine project
  };
}

// The menu (the menu itself or one of its pop-ups, at any depth) that holds the command, with
// the command's position there; null when none does.
CMenu* FindCommand(CMenu* menu, UINT id, int& position)
{
  if (!menu)
    return nullptr;
  const int count = static_cast<int>(menu->GetMenuItemCount());
  for (int i = 0; i < count; ++i)
    if (menu->GetMenuItemID(i) == id) {
      position = i;
      return menu;
    }
  for (int i = 0; i < count; ++i)
    if (CMenu* found = FindCommand(menu->GetSubMenu(i), id, position))
      return found;
  return nullptr;
}

bool Holds(CMenu* menu, UINT id)
{
  int position = 0;
  return FindCommand(menu, id, position) != nullptr;
}

} // namespace

QelvMultiDocTemplate::QelvMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                           CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CDocument* QelvMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
  if (!lpszPathName)
    return CMultiDocTemplate::OpenDocumentFile(nullptr, bMakeVisible);
  if (!IsDesignFile(lpszPathName)) {
    AfxMessageBox(NotDesignFileMessage(lpszPathName), MB_ICONEXCLAMATION | MB_OK);
    return nullptr;
  }
  return CMultiDocTemplate::OpenDocumentFile(FullDocumentPath(lpszPathName), bMakeVisible);
}

CDocTemplate::Confidence QelvMultiDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
  if (!lpszPathName)
    return CMultiDocTemplate::MatchDocType(lpszPathName, rpDocMatch);
  return CMultiDocTemplate::MatchDocType(FullDocumentPath(lpszPathName), rpDocMatch);
}

namespace {

// The design-file extensions (".qj3") of the registered templates with their filter names.
std::vector<std::pair<CString, CString>> DesignFileTypes()
{
  std::vector<std::pair<CString, CString>> types;
  CDocManager* manager = AfxGetDocManager();
  for (POSITION pos = manager ? manager->GetFirstDocTemplatePosition() : nullptr; pos;) {
    CDocTemplate* t = manager->GetNextDocTemplate(pos);
    CString extension, name;
    if (t && t->GetDocString(extension, CDocTemplate::filterExt) && !extension.IsEmpty()) {
      t->GetDocString(name, CDocTemplate::filterName);
      types.emplace_back(extension, name);
    }
  }
  return types;
}

bool EndsWithNoCase(const CString& text, const CString& ending)
{
  return text.GetLength() > ending.GetLength() && text.Right(ending.GetLength()).CompareNoCase(ending) == 0;
}

} // namespace

bool IsDesignFile(LPCTSTR path)
{
  const CString name = path ? path : L"";
  for (const auto& [extension, filterName] : DesignFileTypes())
    if (EndsWithNoCase(name, extension))
      return true;
  return false;
}

CString FullDocumentPath(LPCTSTR path)
{
  wchar_t full[MAX_PATH * 4] = {};
  const DWORD n = ::GetFullPathNameW(path, MAX_PATH * 4, full, nullptr);
  return n > 0 && n < MAX_PATH * 4 ? CString(full) : CString(path);
}

CString NotDesignFileMessage(LPCTSTR path)
{
  CString types;
  for (const auto& [extension, filterName] : DesignFileTypes()) {
    if (!types.IsEmpty())
      types += L", ";
    types += filterName.IsEmpty() ? extension : filterName;
  }
  CString text;
  text.Format(velmora::ResourceString(IDS_OPEN_NOT_DESIGN_FILE), path ? path : L"",
              static_cast<LPCWSTR>(types));
  const CString name = path ? path : L"";
  if (EndsWithNoCase(name, L".dxf") || EndsWithNoCase(name, L".dwg"))
    text += L"\n\n" + velmora::ResourceString(IDS_OPEN_DRAWING_HINT);
  return text;
}

Qj3DocTemplate::Qj3DocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                               CRuntimeClass* pViewClass)
    : QelvMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
  BuildMenus();
}

Qj3DocTemplate::~Qj3DocTemplate()
{
  // Pop-ups inserted into the shared menu are destroyed with it (by the base); others here.
  if (!m_menusInserted) {
    if (m_hClientListMenu)
      ::DestroyMenu(m_hClientListMenu);
    if (m_hCameraMenu)
      ::DestroyMenu(m_hCameraMenu);
  }
  if (!m_asBuiltInserted && m_hAsBuiltMenu)
    ::DestroyMenu(m_hAsBuiltMenu);
}

CMenu* Qj3DocTemplate::ClientListMenu() const
{
  return CMenu::FromHandle(m_hClientListMenu);
}

CMenu* Qj3DocTemplate::CameraMenu() const
{
  return CMenu::FromHandle(m_hCameraMenu);
}

void Qj3DocTemplate::BuildMenus()
{
  // The client list comes from its own menu resource (a pop-up holding the items); a resource
  // that does not load leaves an empty menu.
  LPCWSTR listName = MAKEINTRESOURCE(IDR_CLIENTLIST_MENU);
  if (HMENU resource = ::LoadMenuW(AfxFindResourceHandle(listName, RT_MENU), listName)) {
    m_hClientListMenu = ::GetSubMenu(resource, 0);
    if (m_hClientListMenu)
      ::RemoveMenu(resource, 0, MF_BYPOSITION); // the pop-up outlives the resource's bar
    ::DestroyMenu(resource);
  }
  if (!m_hClientListMenu)
    m_hClientListMenu = ::CreatePopupMenu();
  m_hCameraMenu = ::CreatePopupMenu(); // the known cameras are filled in by the site cameras
  CMenu* shared = CMenu::FromHandle(m_hMenuShared);
  if (!shared)
    return;
  CMenu* site = shared->GetSubMenu(10);
  if (site) {
    m_menusInserted = true;
    const auto camera = reinterpret_cast<UINT_PTR>(m_hCameraMenu);
    const auto clients = reinterpret_cast<UINT_PTR>(m_hClientListMenu);
    int position = 0;
    CMenu* before = Holds(site, ID_EXPORT_TARVELLO_CLIENTS) ? FindCommand(site, ID_PROJECT_OPTIONS, position) : nullptr;
    if (before) {
      before->InsertMenu(position, MF_BYPOSITION | MF_POPUP, camera, velmora::ResourceString(IDS_SITE_CAMERAS));
      before->InsertMenu(position + 1, MF_BYPOSITION | MF_POPUP, clients, velmora::ResourceString(IDS_CLIENT_LIST));
      before->InsertMenu(position + 2, MF_BYPOSITION | MF_SEPARATOR);
    } else {
      // Without the options item in this menu the pop-ups go at its end, so that they show.
      site->AppendMenu(MF_SEPARATOR);
      site->AppendMenu(MF_POPUP, camera, velmora::ResourceString(IDS_SITE_CAMERAS));
      site->AppendMenu(MF_POPUP, clients, velmora::ResourceString(IDS_CLIENT_LIST));
    }
  }
  if (CMenu* file = shared->GetSubMenu(0)) {
    int position = 0;
    if (CMenu* at = FindCommand(file, ID_FILE_OPEN_HANDHELD, position); at == file)
      file->InsertMenu(position, MF_BYPOSITION, ID_FILE_OPEN_TARVELLO_INBOX,
                       velmora::ResourceString(IDS_OPEN_TARVELLO_INBOX));
    if (CMenu* at = FindCommand(file, ID_FILE_EXPORT_HANDHELD, position); at == file)
      file->InsertMenu(position, MF_BYPOSITION, ID_EXPORT_TO_TARVELLO_CLIENTS,
                       velmora::ResourceString(IDS_EXPORT_TO_TARVELLO_CLIENTS));
  }
  if (site) {
    site->AppendMenu(MF_SEPARATOR);
    site->AppendMenu(MF_STRING, ID_TARVELLO_DATABASE_QUERY, velmora::ResourceString(IDS_TARVELLO_DATABASE_QUERY));
  }
  // The as-built menu (its "Render Mode" and "AsBuilt Layer" pop-ups are filled by the plan frame
  // when they open).
  LPCWSTR asBuiltName = MAKEINTRESOURCE(IDR_ASBUILT_MENU);
  if (HMENU resource = ::LoadMenuW(AfxFindResourceHandle(asBuiltName, RT_MENU), asBuiltName)) {
    m_hAsBuiltMenu = ::GetSubMenu(resource, 0);
    if (m_hAsBuiltMenu)
      ::RemoveMenu(resource, 0, MF_BYPOSITION);
    ::DestroyMenu(resource);
  }
  if (site && m_hAsBuiltMenu) {
    site->AppendMenu(MF_SEPARATOR);
    site->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(m_hAsBuiltMenu), velmora::ResourceString(IDS_ASBUILT_MENU));
    m_asBuiltInserted = true;
  }
}

CMenu* Qj3DocTemplate::AsBuiltMenu() const
{
  return CMenu::FromHandle(m_hAsBuiltMenu);
}

Qelv3DSimulationDocTemplate::Qelv3DSimulationDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                                         CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass)
    : QelvMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
  // The site-mode items follow the playback items of the "Motion" menu.
  CMenu* shared = CMenu::FromHandle(m_hMenuShared);
  int position = 0;
  if (CMenu* motion = FindCommand(shared, ID_SIM_PLAYBACK, position)) {
    motion->AppendMenu(MF_SEPARATOR);
    motion->AppendMenu(MF_STRING, ID_SIM_MONITOR_SITE, velmora::ResourceString(IDS_SIM_MONITOR_SITE));
    motion->AppendMenu(MF_STRING, ID_SIM_STOP_MONITORING, velmora::ResourceString(IDS_SIM_STOP_MONITORING));
  }
}

void RegisterDocTemplates()
{
  CDocManager* manager = AfxGetDocManager();
  if (manager->GetFirstDocTemplatePosition())
    return;
  const std::vector<TemplateRow> rows = TemplateTable();
  for (size_t row = 0; row < rows.size(); ++row) {
    const TemplateRow& r = rows[row];
    if (!r.view)
      continue; // its view is not part of the program
    if (row == 0)
      manager->AddDocTemplate(new Qj3DocTemplate(r.id, r.document, r.frame, r.view));
    else if (row == 6)
      manager->AddDocTemplate(new Qelv3DSimulationDocTemplate(r.id, r.document, r.frame, r.view));
    else
      manager->AddDocTemplate(new QelvMultiDocTemplate(r.id, r.document, r.frame, r.view));
  }
}

QelvMultiDocTemplate* FindDocTemplate(UINT id, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                      CRuntimeClass* pViewClass)
{
  CDocManager* manager = AfxGetDocManager();
  for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos;) {
    auto* t = dynamic_cast<QelvMultiDocTemplate*>(manager->GetNextDocTemplate(pos));
    if (t && t->m_nIDResource == id && t->m_pDocClass == pDocClass && t->m_pFrameClass == pFrameClass &&
        t->m_pViewClass == pViewClass)
      return t;
  }
  return nullptr;
}

QelvMultiDocTemplate* FindDocTemplateOfRow(int row)
{
  const std::vector<TemplateRow> rows = TemplateTable();
  if (row < 0 || row >= static_cast<int>(rows.size()) || !rows[static_cast<size_t>(row)].view)
    return nullptr;
  const TemplateRow& r = rows[static_cast<size_t>(row)];
  return FindDocTemplate(r.id, r.document, r.frame, r.view);
}

CView* OpenViewOfRow(int row, LPARAM hint, CView* sender)
{
  CMainFrame* main = GetMainFrame();
  CDocument* document = main ? main->ActiveChildDocument() : nullptr;
  QelvMultiDocTemplate* t = FindDocTemplateOfRow(row);
  if (!document || !t)
    return nullptr;
  CFrameWnd* frame = t->CreateNewFrame(document, nullptr);
  if (!frame)
    return nullptr;
  t->InitialUpdateFrame(frame, document, TRUE);
  CView* view = frame->GetActiveView();
  document->UpdateAllViews(sender, hint, nullptr);
  return view;
}
