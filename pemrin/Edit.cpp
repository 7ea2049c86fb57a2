#include "pemrin/Edit.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"

#include <algorithm>

namespace {

constexpr int kTextBufferSize = 66;
constexpr COLORREF kNoOverride = 0xFFFFFF;

} // namespace

BEGIN_MESSAGE_MAP(VU21Edit, CEdit)
ON_WM_SETFOCUS()
ON_WM_LBUTTONDOWN()
ON_WM_KILLFOCUS()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

VU21Edit::VU21Edit() : m_pUnits(CQuantityUnits::Instance())
{
  ReplaceTextBuffer(kTextBufferSize);
  m_brRed.CreateSolidBrush(m_clrRed);
  m_brWhite.CreateSolidBrush(m_clrWhite);
  m_brGrey.CreateSolidBrush(m_clrGrey);
  m_brOverrideBk.CreateSolidBrush(m_clrOverrideBk);
}

VU21Edit::~VU21Edit()
{
  m_brRed.DeleteObject();
  m_brWhite.DeleteObject();
  m_brGrey.DeleteObject();
  m_brOverrideBk.DeleteObject();
  delete[] m_pText;
}

void VU21Edit::ReplaceTextBuffer(int size)
{
  size = std::max(size, 1);
  delete[] m_pText;
  m_pText = new wchar_t[static_cast<size_t>(size)]();
  m_textSize = size;
}

void VU21Edit::SetText(const wchar_t* text, int maxChars)
{
  const int room = std::min(maxChars, m_textSize - 1);
  int n = 0;
  if (text)
    while (n < room && text[n] != L'\0')
      ++n;
  std::copy_n(text ? text : L"", n, m_pText);
  m_pText[n] = L'\0';
}

void VU21Edit::ReadWindowText(int limit)
{
  limit = std::min(limit, m_textSize);
  if (!m_hWnd || limit <= 0) {
    m_pText[0] = L'\0';
    return;
  }
  const int n = ::GetWindowTextW(m_hWnd, m_pText, limit);
  m_pText[std::clamp(n, 0, limit - 1)] = L'\0';
}

// ----- State ----------------------------------------------------------------------------------

bool VU21Edit::IsLocked() const
{
  return m_pUnits && m_pUnits->IsDialogCtrlLocked(m_hDialog, static_cast<UINT>(m_nCtrlID));
}

bool VU21Edit::PopUpsOn() const
{
  return m_pUnits && m_pUnits->PopUpsEnabled() != 0;
}

bool VU21Edit::HasOwnReadOnlyStyle() const
{
  // The read-only state the lock sets shows in the style as well; it is not the control's own.
  return m_hWnd && (GetStyle() & ES_READONLY) && !m_readOnlyByLock;
}

void VU21Edit::Show(bool bShow)
{
  ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void VU21Edit::Hide()
{
  ShowWindow(SW_HIDE);
}

void VU21Edit::Refresh()
{
  if (!m_hWnd)
    return;
  const bool own = HasOwnReadOnlyStyle();
  const bool locked = IsLocked();
  m_readOnlyByLock = locked && !own;
  SendMessage(EM_SETREADONLY, own || locked);
  InvalidateRect(nullptr, TRUE);
}

void VU21Edit::EnableWindow(BOOL bEnable)
{
  if (!m_hDialog)
    return;
  if (HWND item = ::GetDlgItem(m_hDialog, m_nCtrlID))
    ::EnableWindow(item, bEnable);
}

void VU21Edit::OverrideColor(COLORREF clrText, COLORREF clrBk, bool bOverride)
{
  const COLORREF old = m_clrOverrideBk;
  if (bOverride) {
    m_clrOverrideBk = clrBk;
    m_clrOverrideText = clrText;
  } else {
    m_clrOverrideBk = kNoOverride;
  }
  m_overrideActive = bOverride;
  if (m_clrOverrideBk != old) {
    m_brOverrideBk.DeleteObject();
    m_brOverrideBk.CreateSolidBrush(m_clrOverrideBk);
  }
  Refresh();
}

HBRUSH VU21Edit::CtlColor(CDC* pDC, UINT)
{
  if (m_overrideActive) {
    pDC->SetTextColor(m_clrOverrideText);
    pDC->SetBkColor(m_clrOverrideBk);
    return static_cast<HBRUSH>(m_brOverrideBk.GetSafeHandle());
  }
  pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  const bool locked = IsLocked();
  if (locked && m_pUnits->SupervisorDialogLockdownActive()) {
    pDC->SetBkColor(m_clrRed);
    return static_cast<HBRUSH>(m_brRed.GetSafeHandle());
  }
  if (locked || (GetStyle() & ES_READONLY) || !IsWindowEnabled()) {
    pDC->SetBkColor(m_clrGrey);
    return static_cast<HBRUSH>(m_brGrey.GetSafeHandle());
  }
  pDC->SetBkColor(m_clrWhite);
  return static_cast<HBRUSH>(m_brWhite.GetSafeHandle());
}

// ----- Clicks and focus -----------------------------------------------------------------------

bool VU21Edit::OnVerifyLButtonDown(UINT, CPoint)
{
  const bool locked = IsLocked();
  if (m_pUnits && m_pUnits->SupervisorDialogLockdownActive()) {
    // Lock set-up: the click toggles the lock; a control read-only of its own cannot be locked.
    if (!locked && HasOwnReadOnlyStyle())
      return false;
    if (locked)
      m_pUnits->UnlockDialogCtrl(m_hDialog, static_cast<UINT>(m_nCtrlID));
    else
      m_pUnits->LockDialogCtrl(m_hDialog, static_cast<UINT>(m_nCtrlID));
    Refresh(); // read-only follows the new lock state
    return false;
  }
  if (locked && !m_pUnits->SupervisorModeActive()) {
    Refresh();
    return false;
  }
  if (HasOwnReadOnlyStyle())
    return false;
  if (PopUpsOn())
    return true;
  // Typing mode: the first click only takes the focus (which selects the whole text).
  if (::GetFocus() == m_hWnd)
    Default();
  else
    SetFocus();
  return false;
}

void VU21Edit::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (OnVerifyLButtonDown(nFlags, point))
    Default();
}

void VU21Edit::OnSetFocus(CWnd* pOldWnd)
{
  if (m_hWnd && m_pUnits && !m_pUnits->PopUpsEnabled()) {
    SendMessage(EM_SETSEL, 0, -1);
    SendMessage(EM_SCROLLCARET);
  }
  CEdit::OnSetFocus(pOldWnd);
}

void VU21Edit::OnKillFocus(CWnd* pNewWnd)
{
  CEdit::OnKillFocus(pNewWnd);
}

// ----- Data exchange --------------------------------------------------------------------------

void VU21Edit::BindToDialog(CDataExchange* pDX, int nIDC, int textLimit)
{
  if (!m_hWnd) {
    HWND hWnd = pDX->PrepareEditCtrl(nIDC);
    if (!SubclassWindow(hWnd))
      AfxThrowNotSupportedException();
    if (::GetParent(m_hWnd) != pDX->m_pDlgWnd->GetSafeHwnd())
      AttachControlSite(pDX->m_pDlgWnd);
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(std::max(textLimit, 0)));
  }
  m_nCtrlID = nIDC;
  m_hDialog = pDX->m_pDlgWnd->GetSafeHwnd();
  if (!m_pUnits)
    pDX->Fail();
}
