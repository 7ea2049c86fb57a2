/*
 * Ties the page's window messages to the derived class: opening fills the edits, starts the timer
 * and refreshes at once, and later ticks and edit changes go to Refresh and ApplySetting.
 */
#include "dovrel/machine_controllers/PowerCurberPage.h"

BEGIN_MESSAGE_MAP(CPowerCurberPage, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
// The edits' ids lie in this range; the handler takes only the eight settings.
ON_CONTROL_RANGE(EN_CHANGE, 15455, 15877, &CPowerCurberPage::OnEditChange)
END_MESSAGE_MAP()

CPowerCurberPage::CPowerCurberPage(UINT templateId, VU21GenericDlg* owner) : VU21TabDialog(templateId, owner) {}

CPowerCurberPage::~CPowerCurberPage() = default;

BOOL CPowerCurberPage::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // Setting an edit's text raises EN_CHANGE; without this flag, loading would write the settings
  // back, the track length rounded to three decimals.
  m_filling = true;
  LoadSettings();
  m_filling = false;
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  Refresh();
  return TRUE;
}

void CPowerCurberPage::OnDestroy()
{
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}

void CPowerCurberPage::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CPowerCurberPage::OnEditChange(UINT id)
{
  if (!m_filling)
    ApplySetting(id);
}
