/*
 * Connects the Niveltronic link to the cab menu and the diagnostics page, while the frames and
 * their counters stay in m_core. GetControlMenuIDs stores the id that MenuRequest and
 * EndMenuRequest later compare against, so it has to run before them.
 */
#include "dovrel/machine_controllers/Niveltronic3D.h"

#include "dovrel/can/ControllerMenus.h"
#include "dovrel/machine_controllers/NavitronicCANDiagnosticsDlg.h"
#include "dovrel/sensor/MenuTree.h"

CNiveltronic3D::CNiveltronic3D(CXMLMachineFile&, Niveltronic3DSensorMounting mounting)
    : CNavitronicCANBase(L"Niveltronic3D Slope Sensor", mounting, false)
{
}

void CNiveltronic3D::GetPacketCounts(int& elevation, int& stationing, int& status, int& unused, int& slopes,
                                     int& controllerStatus)
{
  using namespace navitronic_can;
  elevation = m_core.SentCount(FRAME_ELEVATION);
  stationing = m_core.SentCount(FRAME_STATIONING);
  status = m_core.SentCount(FRAME_STATUS);
  unused = 0;
  // Received indices 1 and 2 are the frames 0x2C3 and 0x3C3.
  slopes = m_core.ReceivedCount(1);
  controllerStatus = m_core.ReceivedCount(2);
}

int CNiveltronic3D::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuId = firstId;
  if (m_core.DualpzGPS())
    menus.push_back(controller_menus::PzLossTimeEntry(static_cast<UINT>(firstId)));
  // The id is used up even when no entry was added: 100 always returns 101, so the ids after it do
  // not shift.
  return firstId + 1;
}

bool CNiveltronic3D::MenuRequest(UINT id, CWnd** dialog, CWnd*, UINT, UINT&)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  CWnd* opened = OpenTimeoutKeypad();
  if (dialog)
    *dialog = opened;
  return true;
}

bool CNiveltronic3D::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (id != static_cast<UINT>(m_menuId.load()))
    return false;
  // Only ever sets the flag; a change reported earlier by the caller is kept.
  if (EndTimeoutKeypad(result))
    changed = true;
  return true;
}

void CNiveltronic3D::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // m_page holds a single page, so the earlier one is ended before its pointer is overwritten.
  EndDiagnostics();
  m_page = new CNavitronicCANDiagnosticsDlg(this, sheet);
  pages.push_back(m_page);
}
