/*
 * Adds two cab-menu entries to a screed and handles the requests for them. GetControlMenuIDs fixes
 * the ids, MenuRequest opens and configures the blade control dialog, and EndMenuRequest collects
 * its result. The dialog stays owned by the implement between the last two.
 */
#include "dovrel/implement/CuttingHead.h"

#include "dovrel/implement/BladeControlDlg.h"
#include "dovrel/sensor/MenuTree.h"

CCuttingHead::CCuttingHead(CString name, CXMLMachineFile& file) : CScreed(name, file)
{
  m_designCrossSlope = 0.0;
  m_bitmapId = 15097;
  m_crossSlopeFromImplement = true;
  m_rightAdditionalOffset = 0.0;
  // Runs after the assignments above, so anything it sets takes precedence over them.
  CScreed::UpdateParametersFromXML(file);
}

CCuttingHead::~CCuttingHead() = default;

CString CCuttingHead::Identifier() const
{
  return StaticIdentifier();
}

bool CCuttingHead::SlopeFixed()
{
  return false;
}

int CCuttingHead::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  AddBladeControlEntry(firstId, menus, 15234, false);
  MenuTree slope;
  slope.commandId = static_cast<UINT>(firstId + 1);
  slope.text.LoadString(15525);
  slope.bitmapId = 15087;
  menus.push_back(slope);
  // With firstId 100 the entries use 100 and 101, and the base continues at 103.
  return CImplement::GetControlMenuIDs(firstId + 3, menus);
}

bool CCuttingHead::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra)
{
  if (static_cast<int>(id) == m_controlMenuId) {
    // The show flags and the option state are set before the dialog is handed out, because its
    // OnInitDialog reads them.
    CBladeControlDlg* opened = OpenBladeControlDialog(parent, style, 3);
    opened->SetShowOffChoice(!m_singlePositionSensorControl);
    opened->SetShowLockCheck(!m_singlePositionSensorControl);
    opened->SetShowOptionCheck(true);
    opened->SetOptionCheckState(m_optionFlag);
    if (dialog)
      *dialog = opened;
    return true;
  }
  // The slope entry counts as handled but opens nothing, so `dialog` is left as the caller passed
  // it.
  if (static_cast<int>(id) == m_controlMenuId + 1)
    return true;
  return CImplement::MenuRequest(id, dialog, parent, style, extra);
}

bool CCuttingHead::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (static_cast<int>(id) == m_controlMenuId) {
    // The option state must be read before CloseBladeControlDialog deletes the dialog.
    if (result == IDOK)
      if (auto* dialog = dynamic_cast<CBladeControlDlg*>(m_controlMenuDialog))
        m_optionFlag = dialog->OptionCheckState();
    CloseBladeControlDialog(result, changed);
    return true;
  }
  return static_cast<int>(id) == m_controlMenuId + 1;
}
