#include "velmora/site/VeskVncViewerDlg.h"

#include "velmora/SiteReport.h"
#include "velmora/StringManager.h"
#include "velmora/resources/SiteChatResource.h"

BEGIN_MESSAGE_MAP(CVeskVncViewerDlg, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CVeskVncViewerDlg::CVeskVncViewerDlg(const platform::vnc::VncViewerSettings& settings)
    : CDialog(IDD_VESK_VNC_VIEWER, nullptr), m_viewer(settings)
{
}

void CVeskVncViewerDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VNC_VIEWER, m_viewer);
}

bool CVeskVncViewerDlg::Open(const CString& title, uint32_t clientId, const CString& host, int port,
                             const CString& password)
{
  m_clientId = clientId;
  // A window made here and destroyed before Open returns must not take the object with it: the
  // caller, told there is no window, deletes it.
  m_opening = true;
  if (!Create(IDD_VESK_VNC_VIEWER, AfxGetMainWnd()) || !m_viewer.m_hWnd) {
    if (m_hWnd)
      DestroyWindow();
    m_opening = false;
    const CString text = velmora::ResourceString(IDS_VNC_NOT_REGISTERED);
    site_report::RemoteView(text);
    AfxMessageBox(text);
    return false;
  }
  m_opening = false;
  m_title = title;
  SetWindowText(title);
  ShowWindow(SW_SHOW);
  CString error;
  if (!m_viewer.Connect(host, port, password, error)) {
    CString text;
    text.Format(velmora::ResourceString(IDS_VNC_CONNECTION_FAILED), static_cast<LPCWSTR>(error));
    site_report::RemoteView(text);
    // The box's loop may end the view (the user closes it, the main window goes): the object
    // stays until the box returns and is then, without a window, the caller's to delete.
    m_opening = true;
    AfxMessageBox(text);
    m_opening = false;
    if (m_hWnd)
      PostMessage(WM_CLOSE);
    return false;
  }
  return true;
}

void CVeskVncViewerDlg::PostNcDestroy()
{
  if (!m_opening)
    delete this;
}

BOOL CVeskVncViewerDlg::PreTranslateMessage(MSG* msg)
{
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
    return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

LRESULT CVeskVncViewerDlg::WindowProc(UINT message, WPARAM w, LPARAM l)
{
  // The control's size report is a registered message.
  if (message == platform::vnc::VncScreenSizeMessage())
    return OnScreenSizeKnown(w, l);
  if (message == platform::vnc::VncLinkLostMessage())
    return OnLinkLost(w, l);
  return CDialog::WindowProc(message, w, l);
}

LRESULT CVeskVncViewerDlg::OnScreenSizeKnown(WPARAM id, LPARAM)
{
  if (id == IDC_VNC_VIEWER)
    FitToRemoteScreen();
  return 0;
}

LRESULT CVeskVncViewerDlg::OnLinkLost(WPARAM id, LPARAM)
{
  if (id != IDC_VNC_VIEWER)
    return 0;
  CString text;
  text.Format(velmora::ResourceString(IDS_VNC_CONNECTION_LOST), static_cast<LPCWSTR>(m_title));
  SetWindowText(text);
  site_report::RemoteView(text);
  return 0;
}

void CVeskVncViewerDlg::FitToRemoteScreen()
{
  const int width = m_viewer.GetWidth(), height = m_viewer.GetHeight();
  if (width <= 0 || height <= 0)
    return;
  m_viewer.MoveWindow(0, 0, width, height);
  CRect window(0, 0, width, height);
  ::AdjustWindowRectEx(&window, static_cast<DWORD>(GetStyle()), FALSE, static_cast<DWORD>(GetExStyle()));
  const int w = window.Width(), h = window.Height();
  const int left = ::GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2, top = ::GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2;
  MoveWindow(left, top, w, h);
}

void CVeskVncViewerDlg::OnDestroy()
{
  m_viewer.Disconnect();
  if (!m_title.IsEmpty())
    site_report::RemoteView(L"closed " + m_title);
  if (m_removed)
    m_removed(m_clientId);
  CDialog::OnDestroy();
}
