// The excavator's cab menus, shortcut buttons, simulator keys and joysticks.
#include "rigvane/excavators/Excavator.h"

#include "platform/mfc/Afx.h"

int CExcavator::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // filled by the cab work
  return CMachine::GetControlMenuIDs(firstId, menus);
}

int CExcavator::GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>& menus)
{
  // filled by the cab work
  return CMachine::GetControlMenuIDsEnd(firstId, menus);
}

int CExcavator::GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // filled by the cab work
  return CMachine::GetToolMenuIDs(firstId, menus);
}

int CExcavator::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  // filled by the cab work
  return CMachine::GetContextMenuIDs(source, firstId, menus);
}

int CExcavator::GetShortcutMenuIDs(VU21BitmapButton* button, int firstId, std::vector<MenuTree>& menus)
{
  // filled by the cab work
  return CMachine::GetShortcutMenuIDs(button, firstId, menus);
}

int CExcavator::AddBucketSubmenus(MenuTree&, int id)
{
  // filled by the cab work
  return id;
}

bool CExcavator::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  // filled by the cab work
  return CMachine::MenuRequest(id, dialogOut, parent, dialogId, result);
}

bool CExcavator::EndMenuRequest(unsigned id, int result, bool& save)
{
  // filled by the cab work
  return CMachine::EndMenuRequest(id, result, save);
}

void CExcavator::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
{
  // filled by the cab work
  CMachine::GetShortcutButtons(manager, buttons, next);
}

bool CExcavator::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& dialogId, bool& flag,
                                         MachineShortcutAction& action)
{
  // filled by the cab work
  return CMachine::OnMachineShortcutButton(button, dialogId, flag, action);
}

bool CExcavator::KeyPressed(unsigned char key)
{
  // filled by the cab work
  return CMachine::KeyPressed(key);
}

void CExcavator::Joy1Moved(JOYINFO& info)
{
  // filled by the cab work
  CMachine::Joy1Moved(info);
}

void CExcavator::Joy2Moved(JOYINFO& info)
{
  // filled by the cab work
  CMachine::Joy2Moved(info);
}

void CExcavator::DeleteCabDialogs()
{
  // filled by the cab work
}
