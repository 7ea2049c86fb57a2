// The dual paver's diagnostics tabs, the receiver status inside its 2D adjust dialogs and its
// "3D/2D control..." shortcut.
//
// The paver owns the tabs it hands to the diagnostics dialog until the dialog ends, and the status
// view it puts into an adjust dialog until that dialog ends (UI thread). The tabs read what the
// event thread writes under the locks that guard it: the paver tab between two event passes, the
// averaging tabs under the averaging records' lock.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/dialogs/2DElevationAdjustDlg.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSStatusDlg.h"
#include "dovrel/propulsion/Propulsion.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemvis/SensorButton.h"
#include "rigvane/dialogs/2D3DModesDlg.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/pavers/DualPaverDiagnosticsDlg.h"
#include "rigvane/pavers/PaverQuolvernDlgs.h"
#include "rigvane/views/SensorButtonList.h"

#include <memory>

namespace dual_paver_shortcuts {
namespace {

constexpr UINT kModesShortcutText = 13004;
constexpr const wchar_t* kModesShortcutName = L"2D3DControl";
constexpr const wchar_t* kModesShortcutImage = L"SHORTCUT2D3D";

// A tab goes with its window, if the dialog left one.
template <class Page> void DropPage(std::unique_ptr<Page>& page)
{
  if (page && page->GetSafeHwnd())
    page->DestroyWindow();
  page.reset();
}

} // namespace
} // namespace dual_paver_shortcuts

using namespace dual_paver_shortcuts;

struct CDualPaver::DiagnosticsDialogs {
  std::unique_ptr<CDualPaverDiagnosticsDlg> page;
  std::unique_ptr<CQuolvernDiagnosticsDlg> leftAveraging;
  std::unique_ptr<CQuolvernDiagnosticsDlg> rightAveraging;
  std::unique_ptr<CGPSStatusMainDlg> gpsStatus;

  void DropPages()
  {
    DropPage(page);
    DropPage(leftAveraging);
    DropPage(rightAveraging);
  }
  ~DiagnosticsDialogs()
  {
    DropPages();
    DropPage(gpsStatus);
  }
};

void CDualPaver::DiagnosticsDialogsDeleter::operator()(DiagnosticsDialogs* dialogs) const
{
  delete dialogs;
}

CDualPaverDiagnosticsDlg* CDualPaver::DiagnosticsPage() const
{
  return m_diagnostics ? m_diagnostics->page.get() : nullptr;
}

CQuolvernDiagnosticsDlg* CDualPaver::AveragingPage(bool left) const
{
  if (!m_diagnostics)
    return nullptr;
  return (left ? m_diagnostics->leftAveraging : m_diagnostics->rightAveraging).get();
}

CGPSStatusMainDlg* CDualPaver::AdjustStatusDialog() const
{
  return m_diagnostics ? m_diagnostics->gpsStatus.get() : nullptr;
}

// ---- Diagnostics ----

void CDualPaver::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  if (!m_diagnostics)
    m_diagnostics.reset(new DiagnosticsDialogs);
  m_diagnostics->DropPages();
  // A two-track paver, or a four-track one steered as two tracks, steers by radii: its tab shows
  // them in place of leg angles.
  const bool radius = m_twoTrack != nullptr || (m_propulsion && m_propulsion->RadiusSteering());
  m_diagnostics->page = std::make_unique<CDualPaverDiagnosticsDlg>(this, radius, parent);
  pages.push_back(m_diagnostics->page.get());
  if (AverageOnLeft()) {
    m_diagnostics->leftAveraging = std::make_unique<CQuolvernDiagnosticsDlg>(this, true, parent);
    pages.push_back(m_diagnostics->leftAveraging.get());
  }
  if (AverageOnRight()) {
    m_diagnostics->rightAveraging = std::make_unique<CQuolvernDiagnosticsDlg>(this, false, parent);
    pages.push_back(m_diagnostics->rightAveraging.get());
  }
  CMachine::GetDiagnosticPages(pages, parent);
}

void CDualPaver::EndDiagnostics()
{
  if (m_diagnostics)
    m_diagnostics->DropPages();
  CMachine::EndDiagnostics();
  // The tab's elevation-0 box may have changed the paver: saved without asking.
  SaveXML(false);
}

// ---- Sensor adjustment ----

bool CDualPaver::GetSensorAdjustDialog(CSensorButton* button, CSensorAdjustDlg** out, CWnd* parent,
                                       unsigned dialogId)
{
  const bool made = CMachine::GetSensorAdjustDialog(button, out, parent, dialogId);
  if (!made || !out || !*out || !button || !CanDoThicknessControl())
    return made;
  auto* adjust = dynamic_cast<C2DSensorAdjustDlgBase*>(*out);
  if (!adjust)
    return made;
  CPositionSensor* primary = PrimarySensor();
  auto* receiver = dynamic_cast<CGPS*>(primary);
  if (!receiver)
    return made;
  // A button on another side than the primary receiver's shows the other antenna's receiver;
  // a receiver on both sides covers the left one itself.
  const int primaryMount = receiver->MountPosition();
  const int buttonMount = button->MountPoint();
  if (buttonMount != primaryMount &&
      !(primaryMount == SMP_IMPLEMENT_LEFT_AND_RIGHT && buttonMount == SMP_IMPLEMENT_LEFT))
    receiver = receiver->GetAuxiliaryGPS();
  if (!receiver)
    return made;
  if (!m_diagnostics)
    m_diagnostics.reset(new DiagnosticsDialogs);
  DropPage(m_diagnostics->gpsStatus);
  m_diagnostics->gpsStatus = std::make_unique<CGPSStatusMainDlg>(receiver, m_implement, adjust, 0);
  adjust->SetReceiver(receiver);
  adjust->SetStatusDlg(m_diagnostics->gpsStatus.get());
  return made;
}

void CDualPaver::EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog)
{
  CMachine::EndSensorAdjust(button, dialog);
  if (m_diagnostics)
    DropPage(m_diagnostics->gpsStatus);
}

// ---- The "3D/2D control..." shortcut ----

void CDualPaver::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
{
  CMachine::GetShortcutButtons(manager, buttons, next);
  if (next < 0 || next >= static_cast<int>(buttons.size()) || SensorFamily() != kQuolvern)
    return;
  VU21BitmapButton* button = buttons[static_cast<size_t>(next)];
  ++next;
  m_2D3DShortcutButton = button;
  if (!button)
    return;
  button->Update(kModesShortcutImage, kModesShortcutImage, TRUE);
  if (button->GetSafeHwnd()) {
    button->EnableWindow(TRUE);
    button->ShowWindow(SW_SHOW);
  }
  CString label;
  if (!label.LoadString(kModesShortcutText) || label.IsEmpty())
    label = L"3D/2D control...";
  manager.push_back(CAppShortcut(button, label, kModesShortcutName, true, true));
}

bool CDualPaver::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                         MachineShortcutAction& action)
{
  const bool handled = CMachine::OnMachineShortcutButton(button, dialogId, flag, action);
  if (!button || button != m_2D3DShortcutButton)
    return handled;
  action = MachineShortcutOpenDialog;
  return true;
}

void CDualPaver::GetShortcutDialog(VU21BitmapButton* button, VU21GenericDlg** out)
{
  if (!out)
    return;
  if (!button || button != m_2D3DShortcutButton) {
    CMachine::GetShortcutDialog(button, out);
    return;
  }
  *out = nullptr;
  if (!m_sensorButtonList)
    return;
  std::vector<unsigned> combinations;
  m_sensorButtonList->Combinations(combinations);
  auto* dialog = new C2D3DModesDlg(std::vector<int>(combinations.begin(), combinations.end()),
                                   static_cast<int>(m_currentCombination));
  if (ThicknessIsDepth())
    dialog->m_bThicknessIsDepth = true;
  *out = dialog;
}

void CDualPaver::EndShortcutDialog(VU21GenericDlg* dialog, unsigned result)
{
  if (result == IDOK)
    if (auto* modes = dynamic_cast<C2D3DModesDlg*>(dialog))
      ComboIDChange(static_cast<unsigned>(modes->m_nCombination));
  CMachine::EndShortcutDialog(dialog, result);
}
