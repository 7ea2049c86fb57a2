/*
 * Adds steering diagnostics and the cab menu to the shared CAN controller. A menu edit takes three
 * calls: GetControlMenuIDs fixes the first id, MenuRequest opens the keypad for an id, and
 * EndMenuRequest with that id takes the result. Both entries use the one m_keypad pointer.
 */
#include "dovrel/machine_controllers/NavitronicCAN.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/NavitronicCANDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/NumericKeypad.h"

CNavitronicCAN::CNavitronicCAN(CXMLMachineFile&, NavitronicCANSensorMounting mounting)
    : CNavitronicCANBase(L"NavitronicCAN Slope Sensor", mounting, true)
{
}

void CNavitronicCAN::GetPacketCounts(int& elevation, int& steering, int& stationing, int& status,
                                     int& extensions, int& slopes, int& controllerStatus)
{
  using namespace navitronic_can;
  elevation = m_core.SentCount(FRAME_ELEVATION);
  steering = m_core.SentCount(FRAME_STEERING);
  stationing = m_core.SentCount(FRAME_STATIONING);
  status = m_core.SentCount(FRAME_STATUS);
  // Received counts go by slot, in the order 0x1C3, 0x2C3, 0x3C3.
  extensions = m_core.ReceivedCount(0);
  slopes = m_core.ReceivedCount(1);
  controllerStatus = m_core.ReceivedCount(2);
}

int CNavitronicCAN::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // Kept because the later menu calls carry only an id to compare with it.
  m_menuId = firstId;
  MenuTree offset;
  offset.commandId = static_cast<UINT>(firstId);
  offset.text.LoadString(IDS_SET_STEERING_OFFSET);
  menus.push_back(offset);
  if (m_core.DualpzGPS())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId + 1)));
  // With firstId 100 this returns 102 even when the time-out entry is left out, so later menus
  // keep their ids.
  return firstId + 2;
}

bool CNavitronicCAN::MenuRequest(UINT id, CWnd** dialog, CWnd*, UINT, UINT&)
{
  const UINT first = static_cast<UINT>(m_menuId.load());
  CWnd* opened = nullptr;
  if (id == first)
    opened = controller_menus::OpenIntegerKeypad(m_keypad, nullptr, m_core.SteeringOffset());
  else if (id == first + 1)
    opened = OpenTimeoutKeypad();
  else
    return false;
  if (dialog)
    *dialog = opened;
  return true;
}

bool CNavitronicCAN::EndMenuRequest(UINT id, int result, bool& changed)
{
  const UINT first = static_cast<UINT>(m_menuId.load());
  if (id == first) {
    // Nothing is sent at once: the offset goes out with the next stationing frame.
    int offset = m_core.SteeringOffset();
    if (controller_menus::CloseIntegerKeypad(m_keypad, result, -32767, 32767, offset)) {
      m_core.SetSteeringOffset(offset);
      // Only ever set here, not cleared, so the caller must initialise it.
      changed = true;
    }
    // True means the id belongs to this menu, even if the offset stayed as it was.
    return true;
  }
  if (id == first + 1) {
    if (EndTimeoutKeypad(result))
      changed = true;
    return true;
  }
  return false;
}

void CNavitronicCAN::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // m_page tracks a single page, so the previous one must end before the pointer is overwritten.
  EndDiagnostics();
  m_page = new CNavitronicCANDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}
