#include "velmora/MainFrame.h"

#include "platform/base/Registry.h"
#include "velmora/SettingsRecords.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

namespace {

// The tool bars in the order they are created.
constexpr int kToolBarKinds[] = {1, 9, 11, 12, 17, 6, 8, 27, 19, 20};

const UINT kIndicators[] = {ID_SEPARATOR,        ID_INDICATOR_SITE_STATE, ID_INDICATOR_VPN_STATE,
                            ID_INDICATOR_VIEW_1, ID_INDICATOR_VIEW_2,     ID_INDICATOR_VIEW_3,
                            ID_INDICATOR_VIEW_4, ID_INDICATOR_VIEW_5};

} // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWndEx)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWndEx)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMainFrame::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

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

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
  return CMDIFrameWndEx::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
  if (CMDIFrameWndEx::OnCreate(lpcs) == -1)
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
  RecalcLayout();
  return 0;
}

CMFCToolBar* CMainFrame::ToolBar(int kind) const
{
  const auto it = m_toolBars.find(kind);
  return it == m_toolBars.end() ? nullptr : it->second.get();
}

void CMainFrame::OnDestroy()
{
  SaveWindowPlacement();
  CMDIFrameWndEx::OnDestroy();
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

const CString& CMainFrame::GetActiveDocumentKey() const
{
  static const CString empty;
  static CString key;
  CMDIChildWnd* child = MDIGetActive();
  CDocument* document = child ? child->GetActiveDocument() : nullptr;
  if (!document)
    return empty;
  key = document->GetPathName();
  return key;
}

int CMainFrame::ActiveViewKind()
{
  CMDIChildWnd* child = MDIGetActive();
  if (!child)
    return kindNone;
  CView* view = child->GetActiveView();
  if (!view || !view->GetDocument())
    return 0;
  // The project views are not part of the program yet: every view is of the plain kind.
  return kindNone;
}

void CMainFrame::ShowToolBarOfKind(int kind)
{
  if (kind == m_currentKind)
    return;
  CMFCToolBar* current = ToolBar(m_currentKind);
  CMFCToolBar* next = ToolBar(kind);
  if (!next)
    return;
  if (current)
    ShowControlBar(current, FALSE, FALSE);
  DockPane(next);
  m_currentKind = kind;
  ShowControlBar(next, TRUE, FALSE);
}

LRESULT CMainFrame::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
  const int kind = ActiveViewKind();
  if (kind != 0)
    ShowToolBarOfKind(kind);
  return CMDIFrameWndEx::OnIdleUpdateCmdUI(wParam, lParam);
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
  CMDIFrameWndEx::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  CMDIChildWnd* child = MDIGetActive();
  if (child && child != static_cast<CWnd*>(this) && pPopupMenu)
    child->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pPopupMenu->GetSafeHmenu()),
                       MAKELPARAM(nIndex, bSysMenu));
}
