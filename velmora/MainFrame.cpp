#include "velmora/MainFrame.h"

#include "platform/base/Heap.h"
#include "platform/base/Registry.h"
#include "platform/gui/Dde.h"
#include "velmora/ProjectDocument.h"
#include "velmora/SettingsRecords.h"
#include "velmora/SiteReport.h"
#include "velmora/site/SendToMachinesWizard.h"
#include "velmora/StringManager.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/SiteConnectionsResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/site/TarvelloInboxDlg.h"
#include "velmora/simulation/SimulationView.h"
#include "velmora/views/CutFillPlanView.h"
#include "velmora/views/AlignmentTableFrame.h"
#include "velmora/views/PointListView.h"
#include "velmora/views/ProfileTableView.h"
#include "velmora/views/QJ3InfoView.h"
#include "velmora/views/QJ3PlanView.h"
#include "velmora/views/QJ3ProfileView.h"
#include "velmora/views/RoadProfileView.h"

namespace {

// The tool bars in the order they are created.
constexpr int kToolBarKinds[] = {1, 9, 11, 12, 17, 6, 8, 27, 19, 20};

const UINT kIndicators[] = {ID_SEPARATOR,        ID_INDICATOR_SITE_STATE, ID_INDICATOR_VPN_STATE,
                            ID_INDICATOR_VIEW_1, ID_INDICATOR_VIEW_2,     ID_INDICATOR_VIEW_3,
                            ID_INDICATOR_VIEW_4, ID_INDICATOR_VIEW_5};

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWndEx)

BEGIN_MESSAGE_MAP(CMainFrame, VeskClientManager<CMDIFrameWndEx>)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMainFrame::OnIdleUpdateCmdUI)
ON_MESSAGE(WM_DDE_EXECUTE, &CMainFrame::OnDDEExecute)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SITE_STATE, &CMainFrame::OnUpdateSiteState)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_VPN_STATE, &CMainFrame::OnUpdateVpnState)
ON_COMMAND(ID_SHOW_CLIENT_LIST, &CMainFrame::OnShowClientList)
ON_UPDATE_COMMAND_UI(ID_SHOW_CLIENT_LIST, &CMainFrame::OnUpdateShowClientList)
ON_COMMAND_RANGE(ID_SHOW_SOFTWARE_CLIENTS, ID_SHOW_HARDWARE_CLIENTS, &CMainFrame::OnShowClients)
ON_UPDATE_COMMAND_UI_RANGE(ID_SHOW_SOFTWARE_CLIENTS, ID_SHOW_HARDWARE_CLIENTS, &CMainFrame::OnUpdateShowClients)
// File > "Export to Tarvello3D clients..." and the Tarvello3D menu's item of the same text run
// the one send-to-machines wizard over the active project.
ON_COMMAND(ID_EXPORT_TO_TARVELLO_CLIENTS, &CMainFrame::OnExportToSiteClients)
ON_COMMAND(ID_EXPORT_TARVELLO_CLIENTS, &CMainFrame::OnExportToSiteClients)
ON_UPDATE_COMMAND_UI(ID_EXPORT_TO_TARVELLO_CLIENTS, &CMainFrame::OnUpdateExportToSiteClients)
ON_UPDATE_COMMAND_UI(ID_EXPORT_TARVELLO_CLIENTS, &CMainFrame::OnUpdateExportToSiteClients)
ON_COMMAND(ID_FILE_OPEN_TARVELLO_INBOX, &CMainFrame::OnOpenTarvelloInbox)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

void CMainFrame::OnExportToSiteClients()
{
  if (CQJ3File* project = ActiveProjectFile())
    RunSendToMachinesWizard(project, this);
}

void CMainFrame::OnUpdateExportToSiteClients(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(ActiveProjectFile() != nullptr);
}

void CMainFrame::OnOpenTarvelloInbox()
{
  CTarvelloInboxDlg dialog(dynamic_cast<CQJ3Doc*>(ActiveChildDocument()), CString(), this);
  dialog.DoModal();
}
CMainFrame::~CMainFrame() = default;

bool CMainFrame::ShowClientVncViewer(uint32_t clientId)
{
  return VeskClientManagerBase::ShowClientVncViewer(clientId);
}

bool CMainFrame::RemoveVncViewer(uint32_t clientId)
{
  return VeskClientManagerBase::RemoveVncViewer(clientId);
}

CMainFrame* GetMainFrame()
{
  CWinThread* thread = AfxGetThread();
  CWnd* main = thread ? thread->GetMainWnd() : nullptr;
  return dynamic_cast<CMainFrame*>(main);
}

CString IpToText(uint32_t address)
{
  CString text;
  text.Format(L"%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
              address & 0xFF);
  return text;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
  return CMDIFrameWndEx::PreCreateWindow(cs);
}

void CMainFrame::SetConnectionStatusText(const CString& text, const CString&)
{
  if (m_wndStatusBar.GetSafeHwnd())
    m_wndStatusBar.SetPaneText(0, text);
  site_report::Status(text);
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
  return CMDIFrameWndEx::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
  if (VeskClientManager<CMDIFrameWndEx>::OnCreate(lpcs) == -1)
    return -1;
  if (!m_wndMenuBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                     CBRS_SIZE_DYNAMIC))
    return -1;
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 8))
    return -1;
  for (int kind : kToolBarKinds) {
    auto bar = std::make_shared<CMFCToolBar>();
    if (!bar->CreateEx(this, TBSTYLE_FLAT, WS_CHILD | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY,
                       CRect(1, 1, 1, 1), AFX_IDW_TOOLBAR) ||
        !bar->LoadToolBar(static_cast<UINT>(kind)))
      return -1;
    m_toolBars[kind] = bar;
  }
  m_currentKind = kindProject;
  DockPane(&m_wndMenuBar);
  ShowControlBar(m_toolBars[kindProject].get(), TRUE, FALSE);
  DockPane(m_toolBars[kindProject].get());
  // The site connections pane, docked at the bottom or floating as it was left.
  if (!m_connectionsPane.Create(this, velmora::ResourceString(IDS_CONNECTIONS_PANE_CAPTION), this))
    return -1;
  m_connectionsPane.PlaceAsStored();
  RecalcLayout();
  return 0;
}

CMFCToolBar* CMainFrame::ToolBar(int kind) const
{
  const auto it = m_toolBars.find(kind);
  return it == m_toolBars.end() ? nullptr : it->second.get();
}

void CMainFrame::OnClose()
{
  m_connectionsPane.SaveState();
  CMDIFrameWndEx::OnClose();
}

void CMainFrame::OnShowClientList()
{
  const bool visible = m_connectionsPane.IsVisible() != FALSE;
  m_connectionsPane.ShowPane(!visible, FALSE, !visible);
  RecalcLayout();
}

void CMainFrame::OnUpdateShowClientList(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_connectionsPane.IsVisible() ? 1 : 0);
}

uint8_t* CMainFrame::ClientSwitch(UINT id)
{
  VeskConnectionsLayout& layout = m_connectionsPane.List().Layout();
  switch (id) {
  case ID_SHOW_SOFTWARE_CLIENTS: return &layout.showSoftwareClients;
  case ID_SHOW_MACHINE_CLIENTS: return &layout.showMachineClients;
  case ID_SHOW_HARDWARE_CLIENTS: return &layout.showHardwareClients;
  default: return nullptr;
  }
}

void CMainFrame::OnShowClients(UINT id)
{
  uint8_t* shown = ClientSwitch(id);
  if (!shown)
    return;
  *shown = *shown ? 0 : 1;
  // As a client-list notification: the records, the windows and the callbacks follow.
  OnClientListUpdated(0, 0);
}

void CMainFrame::OnUpdateShowClients(CCmdUI* pCmdUI)
{
  const uint8_t* shown = ClientSwitch(pCmdUI->m_nID);
  pCmdUI->Enable(m_connectionsPane.IsVisible());
  pCmdUI->SetCheck(shown && *shown ? 1 : 0);
}

void CMainFrame::OnDestroy()
{
  SaveWindowPlacement();
  HangUpRasConnection(true);
  CMDIFrameWndEx::OnDestroy();
}

void CMainFrame::OnUpdateSiteState(CCmdUI* pCmdUI)
{
  static CString text;
  int& cached = SiteStatePaneCache();
  // 5 is also the cache's "read again": the text is taken anew then, so a state that went to 5
  // meanwhile does not keep an earlier state's text.
  if (cached != SiteState() || cached == 5) {
    cached = SiteState();
    text = TarvelloStateText(cached);
  }
  pCmdUI->SetText(text);
  pCmdUI->Enable(cached != 5);
}

void CMainFrame::OnUpdateVpnState(CCmdUI* pCmdUI)
{
  static int cached = 7;
  static CString text;
  const int state = ActiveVpnState();
  if (cached != state) {
    cached = state;
    text = VpnStateText(state);
  }
  pCmdUI->SetText(text);
  pCmdUI->Enable(cached != 7);
}

LRESULT CMainFrame::OnDDEExecute(WPARAM wParam, LPARAM lParam)
{
  UINT_PTR unused = 0;
  HGLOBAL commands = nullptr;
  ::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, reinterpret_cast<PUINT_PTR>(&commands));
  const auto* text = static_cast<const wchar_t*>(::GlobalLock(commands));
  if (!text)
    return 0;
  constexpr size_t kLimit = 520;
  size_t length = 0;
  while (length < kLimit && text[length])
    ++length;
  if (length >= kLimit) {
    ::GlobalUnlock(commands);
    return 0;
  }
  CString command(text, static_cast<int>(length));
  ::GlobalUnlock(commands);
  ::PostMessageW(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(m_hWnd),
                 ::ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, 0x8000, reinterpret_cast<UINT_PTR>(commands)));
  if (IsWindowEnabled())
    AfxGetApp()->OnDDECommand(command.GetBuffer());
  return 0;
}

void CMainFrame::SaveWindowPlacement()
{
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(&placement))
    return;
  CString keyName;
  keyName.Format(velmora::ResourceString(IDS_KEY_FORMAT), static_cast<LPCWSTR>(velmora::ResourceString(IDS_SETTINGS_ROOT)),
                 static_cast<LPCWSTR>(velmora::ResourceString(IDS_SETTINGS_PRODUCT)));
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return;
  // The placement as stored: eleven 32-bit little-endian numbers, 44 bytes.
  std::vector<BYTE> bytes;
  using namespace velmora::bytes;
  PutU32(bytes, 44);
  PutU32(bytes, placement.flags);
  PutU32(bytes, placement.showCmd);
  for (LONG v : {placement.ptMinPosition.x, placement.ptMinPosition.y, placement.ptMaxPosition.x,
                 placement.ptMaxPosition.y, placement.rcNormalPosition.left, placement.rcNormalPosition.top,
                 placement.rcNormalPosition.right, placement.rcNormalPosition.bottom})
    PutI32(bytes, v);
  ::RegSetValueExW(key, velmora::ResourceString(IDS_REG_WINDOW_PLACEMENT), 0, REG_BINARY, bytes.data(),
                   static_cast<DWORD>(bytes.size()));
  ::RegCloseKey(key);
}

CDocument* CMainFrame::ActiveChildDocument() const
{
  CMDIChildWnd* child = MDIGetActive();
  return child ? child->GetActiveDocument() : nullptr;
}

IProjectDocument* ActiveProjectDocument()
{
  CMainFrame* frame = GetMainFrame();
  return frame ? dynamic_cast<IProjectDocument*>(frame->ActiveChildDocument()) : nullptr;
}

const CString& CMainFrame::GetActiveDocumentKey() const
{
  static const CString empty;
  static CString key;
  CDocument* document = ActiveChildDocument();
  if (!document)
    return empty;
  key = document->GetPathName();
  return key;
}

int CMainFrame::ActiveViewKind()
{
  CMDIChildWnd* child = MDIGetActive();
  if (!child) {
    DisconnectFromServer();
    return kindNone;
  }
  CView* view = child->GetActiveView();
  if (!view || !view->GetDocument())
    return 0;
  // The alignment table and vertical-elements windows are one kind each whichever of their panes
  // is active (the alignment window's drawing pane is a plan view too, so they are told first).
  if (dynamic_cast<CAlignmentTableFrame*>(child))
    return kindAlignmentTable;
  if (dynamic_cast<CProfileTableFrame*>(child))
    return kindProfileTable;
  // The project plan view (a mine project's own kind), the project profile, the point list, the
  // information view, the road profile, the cut/fill plot; the other project views are not in
  // the program yet and count as the plain kind.
  if (dynamic_cast<CQJ3PlanView*>(view)) {
    const auto* doc = dynamic_cast<const CQJ3Doc*>(view->GetDocument());
    return doc && doc->FileType().CompareNoCase(L"MS3") == 0 ? kindMine : kindProject;
  }
  if (dynamic_cast<CQJ3ProfileView*>(view))
    return kindProfile;
  if (dynamic_cast<CPointListView*>(view))
    return kindPointList;
  if (dynamic_cast<CQJ3InfoView*>(view))
    return kindInfo;
  if (dynamic_cast<CRoadProfileView*>(view))
    return kindProfile;
  if (dynamic_cast<CCutFillPlanView*>(view))
    return kindCutFill;
  if (dynamic_cast<CSimulationView*>(view))
    return kindSimulation;
  return kindNone;
}

void CMainFrame::ShowToolBarOfKind(int kind)
{
  CMFCToolBar* current = ToolBar(m_currentKind);
  CMFCToolBar* next = ToolBar(kind);
  if (!next)
    return;
  if (kind == m_currentKind && next->IsWindowVisible()) {
    // A bar laid out while the frame was still hidden (the first document opens before the main
    // window shows) has no room yet: the layout is made again once.
    CRect bar;
    next->GetWindowRect(&bar);
    if (bar.Height() <= 0)
      RecalcLayout();
    return;
  }
  if (current == next)
    current = nullptr;
  if (current)
    ShowControlBar(current, FALSE, FALSE);
  DockPane(next);
  m_currentKind = kind;
  ShowControlBar(next, TRUE, FALSE);
}

void CMainFrame::RestoreNoDocumentMenu()
{
  if (MDIGetActive() || !m_hMenuDefault || ::GetMenu(m_hWnd) == m_hMenuDefault || !m_hWndMDIClient)
    return;
  ::SendMessageW(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(m_hMenuDefault),
                 reinterpret_cast<LPARAM>(GetWindowMenuPopup(m_hMenuDefault)));
}

LRESULT CMainFrame::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
  RestoreNoDocumentMenu();
  const int kind = ActiveViewKind();
  if (kind != 0)
    ShowToolBarOfKind(kind);
  return CMDIFrameWndEx::OnIdleUpdateCmdUI(wParam, lParam);
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
  // The active child fills its own pop-ups first; the frame's update then sets every item's state
  // along the whole command route (the child, its view and document, this frame, the application).
  // In the other order the child's update, whose route ends before this frame, disabled the
  // commands this frame handles (the site connection's among them).
  CMDIChildWnd* child = MDIGetActive();
  if (child && child != static_cast<CWnd*>(this) && pPopupMenu)
    child->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pPopupMenu->GetSafeHmenu()),
                       MAKELPARAM(nIndex, bSysMenu));
  CMDIFrameWndEx::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}
