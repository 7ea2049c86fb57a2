#include "pemrin/GenericDlg.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/PemrinStrings.h"
#include "zentha/PlatformInfo.h"

namespace {

constexpr COLORREF kDefault = 0xFFFFFFFF;
constexpr UINT kPostInitMessage = WM_APP + 1; // 0x8001

} // namespace

IMPLEMENT_DYNCREATE(VU21GenericDlg, CDialog)

BEGIN_MESSAGE_MAP(VU21GenericDlg, CBitmapDialog)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOVE()
ON_MESSAGE(kPostInitMessage, &VU21GenericDlg::OnPostInit)
ON_WM_ACTIVATE()
ON_WM_CLOSE()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

VU21GenericDlg::VU21GenericDlg(UINT templateId, CWnd* parent, UINT centreControlId)
    : CBitmapDialog(templateId, parent, nullptr, 0, nullptr, nullptr), m_templateId(templateId),
      m_centreControlId(centreControlId)
{
}

VU21GenericDlg::VU21GenericDlg() = default;

VU21GenericDlg::~VU21GenericDlg()
{
  DeleteButtons();
  m_backgroundBrush.DeleteObject();
  m_numericFont.DeleteObject();
  m_dialogFont.DeleteObject();
}

COLORREF VU21GenericDlg::GetBkColor()
{
  return ::GetSysColor(COLOR_BTNFACE);
}

BOOL VU21GenericDlg::Create()
{
  return CDialog::Create(MAKEINTRESOURCE(m_templateId), nullptr);
}

BOOL VU21GenericDlg::OnInitDialog()
{
  CBitmapDialog::OnInitDialog();
  _V21CreateDialogFont(m_dialogFont);
  m_numericFont.CreatePointFont(_V21DialogFontSize(), _V21DefaultFont());
  m_backgroundBrush.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

void VU21GenericDlg::DoDataExchange(CDataExchange*) {}

// ----- Buttons --------------------------------------------------------------------------------

VU21BitmapButton* VU21GenericDlg::MakeButton(UINT id, UINT textId)
{
  const CString text = PemrinString(textId);
  return new VU21BitmapButton(this, id, text, kDefault, kDefault, kDefault, nullptr, kDefault, FALSE, false);
}

void VU21GenericDlg::MoveButtonsToBottom()
{
  if (!_isWVGADisplay() || !m_okButton || !m_okButton->m_hWnd)
    return;
  CRect dialog;
  GetWindowRect(&dialog);
  CRect ok;
  m_okButton->GetWindowRect(&ok);
  const int d = dialog.bottom - ok.bottom - 3;
  for (VU21BitmapButton* button : {m_okButton, m_cancelButton}) {
    if (!button || !button->m_hWnd)
      continue;
    CRect r;
    button->GetWindowRect(&r);
    ScreenToClient(&r);
    ::SetWindowPos(button->m_hWnd, HWND_TOP, r.left, r.top + d, r.Width(), r.Height(), 0);
    button->Rect() = CRect(r.left, r.top + d, r.right, r.bottom + d);
  }
}

void VU21GenericDlg::SetOKCancelButtons(UINT okId, UINT cancelId)
{
  delete m_okButton;
  delete m_cancelButton;
  m_okButton = MakeButton(okId, 10096);
  m_cancelButton = MakeButton(cancelId, 10022);
  MoveButtonsToBottom();
}

void VU21GenericDlg::SetOKButton(UINT okId)
{
  delete m_okButton;
  m_okButton = MakeButton(okId, 10096);
  MoveButtonsToBottom();
}

void VU21GenericDlg::SetStartCancelButtons(UINT startId, UINT cancelId)
{
  delete m_okButton;
  delete m_cancelButton;
  m_okButton = MakeButton(startId, 10135);
  m_cancelButton = MakeButton(cancelId, 10022);
  MoveButtonsToBottom();
}

void VU21GenericDlg::SetTitle(UINT titleId, CString& title)
{
  delete m_titleButton;
  m_titleButton = nullptr;
  if (GetDlgItem(static_cast<int>(titleId))) {
    m_titleButton =
        new VU21BitmapButton(this, titleId, title, RGB(255, 245, 0), kDefault, 0, nullptr, 0, TRUE, false);
    m_titleButton->EnableWindow(FALSE);
  }
  SetWindowText(title);
}

void VU21GenericDlg::DeleteButtons()
{
  delete m_okButton;
  delete m_cancelButton;
  delete m_titleButton;
  m_okButton = nullptr;
  m_cancelButton = nullptr;
  m_titleButton = nullptr;
}

// ----- Text -----------------------------------------------------------------------------------

CSize VU21GenericDlg::GetTextSize(CString text)
{
  CFont fallback;
  fallback.CreateFont(5, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, _V21DialogFont());
  CClientDC dc(this);
  HFONT current = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  CFont* old = dc.SelectObject(current ? CFont::FromHandle(current) : &fallback);
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(old);
  return size;
}

// ----- Keys and messages ----------------------------------------------------------------------

BOOL VU21GenericDlg::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    // Enter never reaches a control or the template's default button.
    if (m_okButton)
      OnOK();
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F4 &&
      (_handheldVersion() == 10 || _handheldVersion() == 18)) {
    OnClose();
    return TRUE;
  }
  return CBitmapDialog::PreTranslateMessage(pMsg);
}

void VU21GenericDlg::OnDestroy()
{
  DeleteButtons();
  m_dialogFont.DeleteObject();
  m_numericFont.DeleteObject();
  m_backgroundBrush.DeleteObject();
  CBitmapDialog::OnDestroy();
}

void VU21GenericDlg::OnPaint()
{
  CPaintDC dc(this);
}

void VU21GenericDlg::OnMove(int x, int y)
{
  CBitmapDialog::OnMove(x, y);
  if (m_centreControlId == 0)
    return;
  CWnd* parent = GetParent() ? GetParent() : m_pParentWnd;
  CWnd* control = parent ? parent->GetDlgItem(static_cast<int>(m_centreControlId)) : nullptr;
  if (!control)
    return;
  CRect r;
  control->GetWindowRect(&r);
  CRect c;
  GetClientRect(&c);
  const int left = r.left + (r.Width() - c.Width()) / 2;
  const int top = r.top + (r.Height() - c.Height()) / 2;
  CRect now;
  GetWindowRect(&now);
  // Moving there sends another WM_MOVE; once in place, nothing more is done.
  if (now.left != left || now.top != top)
    ::SetWindowPos(m_hWnd, HWND_TOP, left, top, 0, 0, SWP_NOSIZE);
}

LRESULT VU21GenericDlg::OnPostInit(WPARAM, LPARAM)
{
  return 0;
}

void VU21GenericDlg::OnActivate(UINT state, CWnd* pWndOther, BOOL minimized)
{
  CBitmapDialog::OnActivate(state, pWndOther, minimized);
}

void VU21GenericDlg::OnClose()
{
  // Closing the window runs the OK path, not Cancel.
  OnOK();
}

HBRUSH VU21GenericDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT ctlColor)
{
  return CBitmapDialog::OnCtlColor(pDC, pWnd, ctlColor);
}
