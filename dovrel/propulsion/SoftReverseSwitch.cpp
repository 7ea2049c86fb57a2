/*
 * Keeps the reversing state as a flag in memory that a menu command flips. GetControlMenuIDs has
 * to run before MenuRequest, because it records the id that MenuRequest and EndMenuRequest compare
 * commands with.
 */
#include "dovrel/propulsion/SoftReverseSwitch.h"

#include "dovrel/sensor/MenuTree.h"

CSoftReverseSwitch::CSoftReverseSwitch(CXMLMachineFile& file) : CReverseSwitch(file) {}

CSoftReverseSwitch::~CSoftReverseSwitch() = default;

CString CSoftReverseSwitch::Identifier() const
{
  return StaticIdentifier();
}

bool CSoftReverseSwitch::ReverseSwitchInstalled()
{
  return true;
}

bool CSoftReverseSwitch::ReverseSwitchEnabled()
{
  return m_state;
}

int CSoftReverseSwitch::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuId = firstId;
  MenuTree entry;
  entry.commandId = static_cast<UINT>(firstId);
  entry.text.LoadString(kMenuTextId);
  // The tick copies the state at this moment, so a later toggle does not alter this entry.
  entry.ticked = m_state;
  menus.push_back(entry);
  return firstId + 1;
}

bool CSoftReverseSwitch::MenuRequest(UINT command, CWnd**, CWnd*, UINT, UINT&)
{
  if (static_cast<int>(command) != m_menuId)
    return false;
  m_state = !m_state;
  return true;
}

bool CSoftReverseSwitch::EndMenuRequest(UINT command, int, bool&)
{
  return static_cast<int>(command) == m_menuId;
}
