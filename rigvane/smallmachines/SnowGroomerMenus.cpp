// CSnowGroomer: the control menu's record form and the three shortcut buttons (data output,
// winch anchor, snow height at the body or the blade).
#include "rigvane/smallmachines/SnowGroomer.h"

#include "dovrel/implements/SnowPlough.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "rigvane/machine/MachineMenuTypes.h"

namespace snowgroomer_menus {

constexpr UINT kPowerGisOutput = 13772;
constexpr UINT kCenter = 13244;
constexpr UINT kLeftAndRightEdge = 13569;
constexpr UINT kDudozActive = 13951;
constexpr UINT kAnchorOnOff = 14341;
constexpr UINT kSnowHeightBodyBlade = 14375;
// The context items run from the context base g to g + 10.
constexpr unsigned kContextItems = 10;

constexpr const wchar_t* kOutputActive = L"ARENAACTIVE";
constexpr const wchar_t* kOutputNotActive = L"ARENANOTACTIVE";
constexpr const wchar_t* kAnchorOn = L"ANCHORON";
constexpr const wchar_t* kAnchorOff = L"ANCHOROFF";
constexpr const wchar_t* kAtBlade = L"SNOW_HEIGHT_AT_BLADE";
constexpr const wchar_t* kAtBody = L"SNOW_HEIGHT_AT_BODY";

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

void Show(VU21BitmapButton& button, const wchar_t* image)
{
  button.Update(image, image, TRUE);
  if (button.GetSafeHwnd()) {
    button.EnableWindow(TRUE);
    button.ShowWindow(SW_SHOW);
  }
}

} // namespace snowgroomer_menus

using namespace snowgroomer_menus;

int CSnowGroomer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int base = CMachine::GetControlMenuIDs(firstId, menus);
  m_controlMenuBase = static_cast<unsigned>(base);
  const bool twoEdges = m_twoEdgeOutput.load();
  MenuTree output;
  output.commandId = static_cast<UINT>(base);
  output.text = Text(kPowerGisOutput);
  output.bitmapId = kMenuIconId;
  MenuTree centre;
  centre.commandId = static_cast<UINT>(base);
  centre.text = Text(kCenter);
  centre.ticked = !twoEdges;
  MenuTree edges;
  edges.commandId = static_cast<UINT>(base + 1);
  edges.text = Text(kLeftAndRightEdge);
  edges.ticked = twoEdges;
  output.children = {centre, edges};
  menus.push_back(output);
  return base + 2;
}

bool CSnowGroomer::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (m_controlMenuBase != 0 && id == m_controlMenuBase) {
    m_twoEdgeOutput.store(false);
    return true;
  }
  if (m_controlMenuBase != 0 && id == m_controlMenuBase + 1) {
    m_twoEdgeOutput.store(true);
    return true;
  }
  const unsigned d = id - static_cast<unsigned>(m_contextBaseId);
  if (m_contextBaseId == 0 || d > kContextItems)
    return CMachine::EndMenuRequest(id, result, save);
  return true;
}

void CSnowGroomer::GetShortcutButtons(CAppShortcutMgr& manager, std::vector<VU21BitmapButton*>& buttons, int& next)
{
  CMachine::GetShortcutButtons(manager, buttons, next);
  const auto take = [&]() -> VU21BitmapButton* {
    if (next < 0 || next >= static_cast<int>(buttons.size()))
      return nullptr;
    return buttons[static_cast<size_t>(next++)];
  };
  if (next >= static_cast<int>(buttons.size()) || m_controlInterfaceName.IsEmpty())
    return;
  if ((m_dataOutputButton = take()) != nullptr) {
    Show(*m_dataOutputButton, m_dataOutputOn.load() ? kOutputActive : kOutputNotActive);
    manager.push_back(CAppShortcut(m_dataOutputButton, Text(kDudozActive), L"Dudoz output", true, true));
  }
  if ((m_anchorButton = take()) == nullptr)
    return;
  Show(*m_anchorButton, IsAnchored() ? kAnchorOn : kAnchorOff);
  manager.push_back(CAppShortcut(m_anchorButton, Text(kAnchorOnOff), L"Snow anchor", true, true));
  if ((m_snowHeightButton = take()) == nullptr)
    return;
  Show(*m_snowHeightButton, m_bladeCenterPrimary ? kAtBlade : kAtBody);
  manager.push_back(CAppShortcut(m_snowHeightButton, Text(kSnowHeightBodyBlade), L"Snow height POI", true, true));
}

bool CSnowGroomer::OnMachineShortcutButton(VU21BitmapButton* button, unsigned& message, bool& flag,
                                           MachineShortcutAction& action)
{
  if (CMachine::OnMachineShortcutButton(button, message, flag, action))
    return true;
  if (!button)
    return false;
  if (button == m_dataOutputButton) {
    const bool on = !m_dataOutputOn.load();
    m_dataOutputOn.store(on);
    Show(*button, on ? kOutputActive : kOutputNotActive);
    message = on ? kMsgOutputOn : kMsgOutputOff;
    return true;
  }
  if (button == m_anchorButton) {
    if (IsAnchored()) {
      SetAnchorPoint(CGeoPoint());
      Show(*button, kAnchorOff);
      message = kMsgAnchorReleased;
    } else {
      CGeoPoint edge;
      if (m_blade) {
        CSingleLock hold(&m_machineLock, TRUE);
        m_blade->LeftEdge(edge, true, false);
      }
      SetAnchorPoint(edge);
      Show(*button, kAnchorOn);
      message = kMsgAnchorSet;
    }
    return true;
  }
  if (button == m_snowHeightButton && m_blade && m_body) {
    TurnOffLightBars();
    CSingleLock hold(&m_machineLock, TRUE);
    const bool toBody = m_bladeCenterPrimary;
    m_bladeCenterPrimary = !toBody;
    for (PointOfInterestType type : {static_cast<PointOfInterestType>(0), static_cast<PointOfInterestType>(1)}) {
      if (toBody)
        SetBodyCenterAsPrimary(type);
      else
        SetBladeCenterAsPrimary(type);
    }
    (toBody ? m_blade : m_body)->RemoveLightBars();
    SetupLightBars();
    Show(*button, toBody ? kAtBody : kAtBlade);
    message = toBody ? kMsgSnowHeightAtBody : kMsgSnowHeightAtBlade;
    return true;
  }
  return false;
}
