// The machine's diagnostics pages and shortcut buttons. The diagnostics sheet gathers the pages of
// the controller interfaces, the implement and the position sensors; the shortcut bar gets the
// machine's audible-guidance button, which switches the audible grade guidance on and off and
// shows its state.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/GenericDlg.h"
#include "rigvane/machine/MachineMenuTypes.h"

namespace {

constexpr UINT kAudibleGuidanceText = 14078;
constexpr const wchar_t* kAudibleGuidanceKey = L"Enable/Disable Audible Guidance";
constexpr const wchar_t* kGuidanceOnImage = L"AGENABLED";
constexpr const wchar_t* kGuidanceOffImage = L"AGDISABLED";

CAudibleGuidance* ReporterGuidance()
{
  CAudioReporter* reporter = CAudioReporter::Instance();
  return reporter ? reporter->AudibleGuidance() : nullptr;
}

// Both states of the button show the image of the guidance's state.
void ShowGuidanceState(VU21BitmapButton& button, bool enabled)
{
  const wchar_t* image = enabled ? kGuidanceOnImage : kGuidanceOffImage;
  button.Update(image, image, TRUE);
}

} // namespace

void CMachine::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  for (CControlInterface* controller : m_controlInterfaces)
    controller->GetDiagnosticPages(pages, parent);
  m_implement->GetDiagnosticPages(pages, parent);
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->GetDiagnosticPages(pages, parent);
}

void CMachine::EndDiagnostics()
{
  for (CPositionSensor* sensor : m_positionSensors)
    sensor->EndDiagnostics();
  for (CControlInterface* controller : m_controlInterfaces)
    controller->EndDiagnostics();
  m_implement->EndDiagnostics();
}

void CMachine::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons,
                                  int& next)
{
  if (next < 0 || next >= static_cast<int>(buttons.size()) || !CanDoAudibleGuidance())
    return;
  VU21BitmapButton* button = buttons[static_cast<size_t>(next)];
  if (!button)
    return;
  m_audibleGuidanceButton = button;
  ++next;
  CAudibleGuidance* guidance = ReporterGuidance();
  ShowGuidanceState(*button, guidance && guidance->Enabled());
  if (button->GetSafeHwnd()) {
    button->EnableWindow(TRUE);
    button->ShowWindow(SW_SHOW);
  }
  CString description;
  description.LoadString(kAudibleGuidanceText);
  manager.push_back(CAppShortcut(button, description, kAudibleGuidanceKey, true, true));
}

bool CMachine::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                       MachineShortcutAction& action)
{
  dialogId = 0;
  flag = false;
  action = MachineShortcutNothing;
  if (!button || button != m_audibleGuidanceButton || !CanDoAudibleGuidance())
    return false;
  CAudibleGuidance* guidance = ReporterGuidance();
  if (guidance) {
    guidance->Enable(!guidance->Enabled());
    // The image follows the state the guidance took (it stays off without a sound device).
    ShowGuidanceState(*button, guidance->Enabled());
  }
  SaveXML(true);
  return true;
}

void CMachine::GetShortcutDialog(VU21BitmapButton*, VU21GenericDlg** out)
{
  if (out)
    *out = nullptr;
}

void CMachine::EndShortcutDialog(VU21GenericDlg* dialog, unsigned)
{
  delete dialog;
}

int CMachine::GetShortcutMenuIDs(VU21BitmapButton*, int, std::vector<MenuTree>&)
{
  return 0;
}
