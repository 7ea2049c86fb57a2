/*
 * Gives the pages of the calibration wizard one shared way to change the sheet and their own
 * controls: buttons, page moves and title on the sheet, and the indicator, item visibility and
 * stacking on the page. The helpers keep no state of their own. Those that act on the sheet first
 * test for its window, so without one they do nothing to it.
 */
#include "rigvane/calibration/AutoCalibrateBladeWizard.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/StringEdit.h"
#include "platform/gui/PropSheet.h"

CAutoCalibrateBladeWizard::CAutoCalibrateBladeWizard() = default;

CAutoCalibrateBladeWizard::~CAutoCalibrateBladeWizard() = default;

namespace valve_calibration {

const wchar_t* const kSheetTitle = L"Blade Valve Auto Calibration";
const wchar_t* const kUnrecognisedCommandText =
    L"The Blade Valve Automatic Calibration has failed because the GPS did not recognize an auto calibration "
    L"command.\r\nPlease check the GPS firmware version supports auto calibration.\r\nEnsure Auto is OFF then exit "
    L"the calibration routine";
const wchar_t* const kCancelledText = L"Ensure Auto switch is OFF then press Finish to exit.";

void PostWizardButtons(CPropertySheet* sheet, DWORD flags)
{
  // Posted rather than sent: the message waits in the queue instead of running inside the handler
  // that asked for it.
  if (sheet && sheet->m_hWnd)
    ::PostMessageW(sheet->m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

LRESULT MoveTo(CPropertySheet* sheet, int page)
{
  if (sheet && sheet->m_hWnd)
    sheet->SetActivePage(page);
  return -1;
}

void SetSheetTitle(CPropertySheet* sheet)
{
  if (sheet && sheet->m_hWnd)
    sheet->SetTitle(kSheetTitle);
}

bool AutoControlOn(const CGPS* gps)
{
  return gps && gps->AutoStatus();
}

void ShowIndicator(CDescriptionEdit& indicator, bool on)
{
  indicator.SetValue(on ? L"ON" : L"OFF");
  // Redraws the indicator in its status colour.
  if (indicator.m_hWnd)
    indicator.OverrideColor(on ? kOnColour : kOffColour, kIndicatorBackground, true);
}

void ShowItem(CWnd& page, UINT id, bool show)
{
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Raise(CWnd& control)
{
  // The flags make the zero position and size ignored, so just the stacking order changes and
  // activation stays put.
  if (control.m_hWnd)
    control.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace valve_calibration
