#include "pemrin/CheckBox.h"

#include "pemrin/ControlBinding.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"

namespace {

bool LockedIn(const CQuantityUnits* units, HWND dialog, UINT id)
{
  return units && units->IsDialogCtrlLocked(dialog, id);
}

bool LockdownOn(const CQuantityUnits* units)
{
  return units && units->SupervisorDialogLockdownActive();
}

// The colours of a control outside lock set-up: grey text when `grey`, on the button face.
HBRUSH ButtonFaceColours(CDC* pDC, bool grey)
{
  if (grey)
    pDC->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
  pDC->SetBkColor(::GetSysColor(COLOR_BTNFACE));
  return ::GetSysColorBrush(COLOR_BTNFACE);
}

} // namespace

// ----- Check box ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VU21CheckBox, CButton)

BEGIN_MESSAGE_MAP(VU21CheckBox, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

VU21CheckBox::VU21CheckBox() : m_pUnits(CQuantityUnits::Instance())
{
  m_brRed.CreateSolidBrush(m_clrRed);
}

VU21CheckBox::~VU21CheckBox()
{
  m_brRed.DeleteObject();
}

void VU21CheckBox::EnableWindow(BOOL bEnable)
{
  CWnd::EnableWindow(bEnable);
}

void VU21CheckBox::Refresh()
{
  if (m_hWnd)
    InvalidateRect(nullptr, TRUE);
}

bool VU21CheckBox::IsLocked() const
{
  return LockedIn(m_pUnits, m_hDialog, static_cast<UINT>(m_nCtrlID));
}

bool VU21CheckBox::OnVerifyLButtonDown(UINT, CPoint)
{
  if (LockdownOn(m_pUnits)) {
    control_binding::ToggleLock(*m_pUnits, m_hDialog, m_nCtrlID);
    Refresh();
    return false;
  }
  return (m_pUnits && m_pUnits->SupervisorModeActive()) || !IsLocked();
}

void VU21CheckBox::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (OnVerifyLButtonDown(nFlags, point))
    Default();
}

// The release completes the toggle only when the press went through.
void VU21CheckBox::OnLButtonUp(UINT, CPoint)
{
  if (!LockdownOn(m_pUnits) && ((m_pUnits && m_pUnits->SupervisorModeActive()) || !IsLocked()))
    Default();
}

HBRUSH VU21CheckBox::CtlColor(CDC* pDC, UINT)
{
  const bool locked = IsLocked();
  if (LockdownOn(m_pUnits) && locked) {
    pDC->SetBkColor(m_clrRed);
    return static_cast<HBRUSH>(m_brRed.GetSafeHandle());
  }
  return ButtonFaceColours(pDC, locked && !(m_pUnits && m_pUnits->SupervisorModeActive()));
}

void DDX_V21CheckBoxControl(CDataExchange* pDX, int nIDC, VU21CheckBox& rControl)
{
  control_binding::Exchange(pDX, nIDC, rControl);
}

// ----- Radio button ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VU21RadioButton, CButton)

BEGIN_MESSAGE_MAP(VU21RadioButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

VU21RadioButton::VU21RadioButton() : m_pUnits(CQuantityUnits::Instance())
{
  m_brLock.CreateSolidBrush(m_clrLock);
}

VU21RadioButton::~VU21RadioButton()
{
  m_brLock.DeleteObject();
}

void VU21RadioButton::Refresh()
{
  if (m_hWnd)
    InvalidateRect(nullptr, TRUE);
}

void VU21RadioButton::EnableWindow(BOOL bEnable)
{
  CWnd::EnableWindow(bEnable);
}

bool VU21RadioButton::IsLocked() const
{
  return LockedIn(m_pUnits, m_hDialog, m_nCtrlID);
}

// Outside lock set-up a locked radio button takes no click, whoever is logged on.
bool VU21RadioButton::OnVerifyLButtonDown(UINT, CPoint)
{
  if (!LockdownOn(m_pUnits))
    return !IsLocked();
  control_binding::ToggleLock(*m_pUnits, m_hDialog, static_cast<int>(m_nCtrlID));
  Refresh();
  return false;
}

void VU21RadioButton::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (OnVerifyLButtonDown(nFlags, point))
    Default();
}

HBRUSH VU21RadioButton::CtlColor(CDC* pDC, UINT)
{
  const bool locked = IsLocked();
  if (LockdownOn(m_pUnits) && locked) {
    pDC->SetBkColor(m_clrLock);
    return static_cast<HBRUSH>(m_brLock.GetSafeHandle());
  }
  return ButtonFaceColours(pDC, locked);
}

void DDX_V21RadioButtonControl(CDataExchange* pDX, int nIDC, VU21RadioButton& rControl)
{
  control_binding::Exchange(pDX, nIDC, rControl);
}
