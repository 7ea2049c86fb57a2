// The mastless dozer's cab menus, grade-control shortcut buttons, start-up dialogs and machine
// texts.
#include "rigvane/dozers/MastlessDozer.h"

#include "rigvane/setup/YalbrinBladeWearPages.h"
#include "rigvane/setup/YalbrinCalibrationDlg.h"

// filled by the cab work
void CMastlessDozer::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
{
  CBullDozer::GetShortcutButtons(manager, buttons, next);
}

// filled by the cab work
bool CMastlessDozer::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                             MachineShortcutAction& action)
{
  return CBullDozer::OnMachineShortcutButton(button, dialogId, flag, action);
}

// filled by the cab work
int CMastlessDozer::GetShortcutMenuIDs(VU21BitmapButton* button, int firstId, std::vector<MenuTree>& menus)
{
  return CBullDozer::GetShortcutMenuIDs(button, firstId, menus);
}

// filled by the cab work
bool CMastlessDozer::ShortcutsChanged()
{
  const bool changed = m_shortcutsChanged;
  m_shortcutsChanged = false;
  return changed;
}

// filled by the cab work
int CMastlessDozer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  return CBullDozer::GetControlMenuIDs(firstId, menus);
}

// filled by the cab work
int CMastlessDozer::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  return CBullDozer::GetContextMenuIDs(source, firstId, menus);
}

// filled by the cab work
int CMastlessDozer::GetCalibrateSubMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  return CBullDozer::GetCalibrateSubMenuIDs(firstId, menus);
}

// filled by the cab work
bool CMastlessDozer::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  return CBullDozer::MenuRequest(id, dialogOut, parent, dialogId, result);
}

// filled by the cab work
bool CMastlessDozer::EndMenuRequest(unsigned id, int result, bool& save)
{
  return CBullDozer::EndMenuRequest(id, result, save);
}

// filled by the cab work
bool CMastlessDozer::InitialDialogRequest(CWnd** dialogOut, CWnd* parent)
{
  return CBullDozer::InitialDialogRequest(dialogOut, parent);
}

// filled by the cab work
bool CMastlessDozer::EndInitialDialogRequest(int result) { return CBullDozer::EndInitialDialogRequest(result); }

// filled by the cab work
bool CMastlessDozer::AfterStartupDialogRequest(CWnd** dialogOut, CWnd* parent)
{
  return CBullDozer::AfterStartupDialogRequest(dialogOut, parent);
}

// filled by the cab work
bool CMastlessDozer::EndAfterStartupDialogRequest(int result)
{
  return CBullDozer::EndAfterStartupDialogRequest(result);
}

// filled by the cab work
void CMastlessDozer::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  CBullDozer::GetMachineText(out, source);
}

// filled by the cab work
void CMastlessDozer::DoMachineTextUpdate(bool clear) { CBullDozer::DoMachineTextUpdate(clear); }

// filled by the cab work
void CMastlessDozer::UpdateVAVOButton(VU21BitmapButton*, const CString&, bool) {}

// filled by the cab work
CYalbrinCalibrationDlg* CMastlessDozer::OpenCalibrationDlg(bool, CWnd*, UINT) { return nullptr; }

// filled by the cab work
void CMastlessDozer::EndCalibrationDlg(bool, CWnd*) {}

// filled by the cab work
bool CMastlessDozer::AskBladeWear(CWnd*) { return false; }

// filled by the cab work
CMastlessCalibrationWizard* CMastlessDozer::BuildBladeWearWizard() { return nullptr; }

// filled by the cab work
void CMastlessDozer::ApplyBladeWearPages(CPositionSensor*) {}

// filled by the cab work
void CMastlessDozer::ReleaseBladeWearWizard() {}

// filled by the cab work
void CMastlessDozer::ReleaseCabDialogs()
{
  delete m_calibrationDlg;
  m_calibrationDlg = nullptr;
  delete m_leftWearPage;
  m_leftWearPage = nullptr;
  delete m_rightWearPage;
  m_rightWearPage = nullptr;
  delete m_boltsPage;
  m_boltsPage = nullptr;
}
