#include "pemrin/V21MessageBox.h"

#include "pemrin/MessageBoxIds.h"
#include "pemrin/PemrinStrings.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/WinApp.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr UINT kTextOk = 10096;
constexpr UINT kTextYes = 10150;
constexpr UINT kTextNo = 10085;
constexpr UINT kTextCancel = 10022;
constexpr COLORREF kDefaultColour = 0xFFFFFFFF;
constexpr COLORREF kSeeThrough = 0xFFFFFF;

// The window class of dialogs, message boxes among them.
constexpr const wchar_t* kDialogClass = L"#32770";

} // namespace

// ----- Auto-close timer -----------------------------------------------------------------------

CAutoCloseTimer::CAutoCloseTimer(const CString& title, DWORD timeout, bool ownWindowOnly, DWORD lookAgain)
    : m_title(title), m_timeout(timeout), m_lookAgain(lookAgain), m_threadId(::GetCurrentThreadId()),
      m_ownWindowOnly(ownWindowOnly)
{
  // The box does not exist yet: any dialog of the thread that is already up is not it.
  if (!m_ownWindowOnly && m_timeout != kNoTimeout)
    ::EnumThreadWindows(
        m_threadId,
        [](HWND wnd, LPARAM lParam) -> BOOL {
          reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(wnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&m_before));
  if (m_timeout != kNoTimeout)
    m_thread = std::thread(&CAutoCloseTimer::Run, this);
}

CAutoCloseTimer::~CAutoCloseTimer()
{
  Stop();
}

void CAutoCloseTimer::SetWindow(HWND box)
{
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = box;
  }
  m_wake.notify_all();
}

void CAutoCloseTimer::Stop()
{
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable())
    m_thread.join();
}

void CAutoCloseTimer::Run()
{
  std::unique_lock<std::mutex> lock(m_lock);
  if (m_wake.wait_for(lock, std::chrono::milliseconds(m_timeout), [this] { return m_stop; }))
    return;
  // A box that closes only its own window waits for the window should the time be up first.
  if (m_ownWindowOnly)
    m_wake.wait(lock, [this] { return m_stop || m_window != nullptr; });
  if (m_stop)
    return;
  HWND target = m_window;
  // A box not up yet when the time is up is closed once it is there: it is looked for again
  // until it comes up, its window is named or the timer is stopped.
  while (!target && !m_stop) {
    // The search reads the window manager; the timer's own lock is not held meanwhile.
    lock.unlock();
    target = FindBox();
    lock.lock();
    if (target)
      break;
    m_waiting = true;
    m_wake.wait_for(lock, std::chrono::milliseconds(m_lookAgain),
                    [this] { return m_stop || m_window != nullptr; });
    target = m_window;
  }
  m_waiting = false;
  // A box answered meanwhile is not closed after its time (posting does not wait).
  if (target && !m_stop)
    ::PostMessageW(target, WM_CLOSE, 0, 0);
}

HWND CAutoCloseTimer::FindBox() const
{
  struct Search {
    const CAutoCloseTimer* timer;
    HWND found;
  } search{this, nullptr};
  ::EnumThreadWindows(
      m_threadId,
      [](HWND wnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        const std::vector<HWND>& before = s->timer->m_before;
        if (std::find(before.begin(), before.end(), wnd) != before.end())
          return TRUE;
        wchar_t className[16] = {};
        ::GetClassNameW(wnd, className, 16);
        if (CString(className) != kDialogClass)
          return TRUE;
        const int length = ::GetWindowTextLengthW(wnd);
        CString title;
        ::GetWindowTextW(wnd, title.GetBuffer(length + 1), length + 1);
        title.ReleaseBuffer();
        if (title != s->timer->m_title)
          return TRUE;
        s->found = wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// ----- The framework's box --------------------------------------------------------------------

namespace {

// The title the framework's box takes, by which the timer finds it.
CString ApplicationTitle()
{
  return platform::mfc::DefaultMessageBoxCaption();
}

} // namespace

int V21MessageBoxB(UINT, UINT textId, UINT type, CWnd*, DWORD timeout, UINT)
{
  CAutoCloseTimer timer(ApplicationTitle(), timeout);
  const int result = AfxMessageBox(PemrinString(textId), type, static_cast<UINT>(-1));
  timer.Stop();
  return result;
}

int V21MessageBox(LPCWSTR, LPCWSTR text, UINT type, CWnd*, DWORD timeout, UINT)
{
  CAutoCloseTimer timer(ApplicationTitle(), timeout);
  const int result = AfxMessageBox(text ? text : L"", type, 0);
  timer.Stop();
  return result;
}

// ----- The control set's box ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(VU21MessageBox, VU21GenericDlg)
ON_BN_CLICKED(IDC_MESSAGE_YESOK, &VU21MessageBox::OnButtYesok)
ON_BN_CLICKED(IDC_MESSAGE_NO, &VU21MessageBox::OnButtNo)
ON_BN_CLICKED(IDC_MESSAGE_CANCEL, &VU21MessageBox::OnButtCancel)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

VU21MessageBox::VU21MessageBox(CString caption, CString text, UINT type, CWnd* parent, DWORD timeout,
                               UINT centreControlId)
    : VU21GenericDlg(IDD_MESSAGE_BOX, parent, centreControlId), m_caption(std::move(caption)),
      m_text(std::move(text)), m_type(type), m_pTimer(new CAutoCloseTimer(m_caption, timeout, true))
{
}

VU21MessageBox::VU21MessageBox(CString text, CWnd*, UINT)
    : VU21MessageBox(L"Error", std::move(text), MB_OK, nullptr, CAutoCloseTimer::kNoTimeout, 0)
{
  DoModal();
}

VU21MessageBox::~VU21MessageBox()
{
  m_pTimer->Stop();
  delete m_pTimer;
}

void VU21MessageBox::OverrideButtonText(CString okOrYes, CString cancel, CString no)
{
  m_okOverride = std::move(okOrYes);
  m_cancelOverride = std::move(cancel);
  m_noOverride = std::move(no);
}

VU21BitmapButton* VU21MessageBox::MakeButton(UINT id, const CString& text)
{
  return new VU21BitmapButton(this, id, text, kDefaultColour, kDefaultColour, kDefaultColour, nullptr,
                              kDefaultColour, 0, false);
}

BOOL VU21MessageBox::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  m_pTimer->SetWindow(m_hWnd);

  // The icon, or without one the text centred across the box.
  const UINT icon = m_type & 0xF0;
  if (CWnd* textCtrl = GetDlgItem(IDC_MESSAGE_TEXT); icon == 0 && textCtrl) {
    CRect r;
    textCtrl->GetWindowRect(&r);
    ScreenToClient(&r);
    CRect client;
    GetClientRect(&client);
    const int left = (client.Width() - r.Width()) / 2;
    textCtrl->MoveWindow(left, r.top, r.Width(), r.Height());
  } else if (icon != 0) {
    CClientDC dc(this);
    m_iconDC.CreateCompatibleDC(&dc);
    if (CWnd* place = GetDlgItem(IDC_MESSAGE_ICON)) {
      place->GetWindowRect(&m_iconRect);
      ScreenToClient(&m_iconRect);
    }
    UINT bitmap = 0;
    switch (icon) {
    case MB_ICONHAND:
      bitmap = IDB_ICON_STOP;
      break;
    case MB_ICONQUESTION:
      bitmap = IDB_ICON_QUESTION;
      break;
    case MB_ICONEXCLAMATION:
      bitmap = IDB_ICON_EXCLAMATION;
      break;
    case MB_ICONASTERISK:
      bitmap = IDB_ICON_INFORMATION;
      break;
    default:
      break;
    }
    if (bitmap != 0 && m_icon.LoadBitmap(bitmap)) {
      m_iconDCPrevious = ::SelectObject(m_iconDC.GetSafeHdc(), m_icon.GetSafeHandle());
      m_iconLoaded = true;
    }
  }

  // Button texts: an override of OK or Yes replaces both.
  CString ok = PemrinString(kTextOk), yes = PemrinString(kTextYes);
  CString no = PemrinString(kTextNo), cancel = PemrinString(kTextCancel);
  if (!m_okOverride.IsEmpty())
    ok = yes = m_okOverride;
  if (!m_noOverride.IsEmpty())
    no = m_noOverride;
  if (!m_cancelOverride.IsEmpty())
    cancel = m_cancelOverride;

  switch (ButtonSet()) {
  case MB_OKCANCEL:
    m_pYesOk = MakeButton(IDC_MESSAGE_YESOK, ok);
    m_pCancel = MakeButton(IDC_MESSAGE_CANCEL, cancel);
    break;
  case MB_YESNOCANCEL:
    m_pYesOk = MakeButton(IDC_MESSAGE_YESOK, yes);
    m_pNo = MakeButton(IDC_MESSAGE_NO, no);
    m_pCancel = MakeButton(IDC_MESSAGE_CANCEL, cancel);
    break;
  case MB_YESNO:
    m_pYesOk = MakeButton(IDC_MESSAGE_YESOK, yes);
    m_pNo = MakeButton(IDC_MESSAGE_NO, no);
    // Yes and No at the outer places, nothing between them.
    if (CWnd* right = GetDlgItem(IDC_MESSAGE_CANCEL)) {
      CRect r;
      right->GetWindowRect(&r);
      ScreenToClient(&r);
      m_pNo->MoveWindow(&r);
    }
    break;
  case MB_RETRYCANCEL:
    m_pCancel = MakeButton(IDC_MESSAGE_CANCEL, cancel);
    break;
  default:
    m_pYesOk = MakeButton(IDC_MESSAGE_YESOK, ok);
    break;
  }

  // On a wide VGA screen the buttons sit at the bottom of the box.
  if (_isWVGADisplay() && m_pYesOk) {
    CRect box, button;
    GetWindowRect(&box);
    m_pYesOk->GetWindowRect(&button);
    const int down = box.bottom - button.bottom - 3;
    for (VU21BitmapButton* b : {m_pYesOk, m_pCancel, m_pNo}) {
      if (!b)
        continue;
      CRect r;
      b->GetWindowRect(&r);
      ScreenToClient(&r);
      r.OffsetRect(0, down);
      b->MoveWindow(&r);
    }
  }

  SetWindowText(m_caption);
  SetDlgItemText(IDC_MESSAGE_TEXT, m_text);
  ::MessageBeep(icon);
  SetForegroundWindow();
  // The box itself takes the keys (its buttons take no focus), so Enter and Escape reach it.
  SetFocus();
  return FALSE;
}

void VU21MessageBox::OnButtYesok()
{
  const UINT set = ButtonSet();
  EndDialog(set == MB_YESNOCANCEL || set == MB_YESNO ? IDYES : IDOK);
}

void VU21MessageBox::OnButtNo()
{
  EndDialog(IDNO);
}

void VU21MessageBox::OnButtCancel()
{
  EndDialog(IDCANCEL);
}

// Enter answers as the OK or Yes button; Escape cancels where there is a Cancel button, says No
// in a Yes/No box, and does nothing otherwise. Neither reaches the dialog's own key handling.
BOOL VU21MessageBox::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    OnButtYesok();
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    const UINT set = ButtonSet();
    if (set == MB_OKCANCEL || set == MB_YESNOCANCEL)
      OnButtCancel();
    else if (set == MB_YESNO)
      OnButtNo();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void VU21MessageBox::OnPaint()
{
  CPaintDC dc(this);
  if (!m_iconLoaded)
    return;
  BITMAP info{};
  m_icon.GetBitmap(&info);
  if (_checkForHighResolution() == 1.0)
    _transparentblt(dc.GetSafeHdc(), m_iconRect.left, m_iconRect.top, info.bmWidth, info.bmHeight,
                    m_iconDC.GetSafeHdc(), 0, 0, info.bmWidth, info.bmHeight, kSeeThrough);
  else
    _transparentblt(dc.GetSafeHdc(), m_iconRect.left, m_iconRect.top, m_iconRect.Width(), m_iconRect.Height(),
                    m_iconDC.GetSafeHdc(), 0, 0, info.bmWidth, info.bmHeight, kSeeThrough);
}

void VU21MessageBox::OnDestroy()
{
  for (VU21BitmapButton** b : {&m_pYesOk, &m_pNo, &m_pCancel}) {
    delete *b;
    *b = nullptr;
  }
  if (CWnd* parent = GetParent())
    parent->UpdateWindow();
  if (m_iconDC.GetSafeHdc()) {
    if (m_iconDCPrevious)
      ::SelectObject(m_iconDC.GetSafeHdc(), m_iconDCPrevious);
    m_iconDC.DeleteDC();
  }
  m_icon.DeleteObject();
  m_iconLoaded = false;
  VU21GenericDlg::OnDestroy();
}
