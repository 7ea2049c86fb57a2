// The machine's menus: the control menu, its end, the tool menu, the setup menu and the context
// menus of the guidance screen's text areas. Each is built by asking the implement, the position
// sensors and the controller interfaces for their items in a fixed order and adding the machine's
// own; command ids are handed out at run time (each contributor takes ids from the first free one
// it is given and returns the next free one) and the ids of the machine's own items are
// remembered, so that a machine family recognises a chosen command in its MenuRequest. Choosing a
// command comes back through MenuRequest and EndMenuRequest, which are passed on to the same
// contributors. The predicates the menus and views ask (compass, total-station path, dual
// calibrations) are here too.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/machine/MachineSiteLink.h"
#include "rigvane/views/SensorButtonList.h"

#include <algorithm>
#include <tuple>

namespace {

// String ids of the texts of the machine's own items.
constexpr UINT kControlOutputText = 13297;
constexpr UINT kSurfaceControlText = 14890;
constexpr UINT kSteerIndicationText = 14029;
constexpr UINT kLightBarsText = 14486;
constexpr UINT kCalibrateText = 13202;
constexpr UINT k3D2DControlText = 13004;
constexpr UINT kPositionCheckText = 13663;
constexpr UINT kFirmwareText = 14898;
constexpr UINT kDisplayText = 13661;
constexpr UINT kTransparentText = 13666;
constexpr UINT kMachineImageText = 13660;
constexpr UINT kCrossHairText = 13655;
constexpr UINT kTotalStationPathText = 14410;
constexpr UINT kShowCutText = 13964;
constexpr UINT kShowElevText = 13981;
constexpr UINT kDistanceToTXText = 13978;

// Icons of the machine's own items.
constexpr UINT kSurfaceControlIcon = 14864;
constexpr UINT kSteerIndicationIcon = 13292;
constexpr UINT kLightBarsIcon = 13429;
constexpr UINT kCalibrateIcon = 13157;
constexpr UINT kAlignmentIcon = 13280;
constexpr UINT k3D2DControlIcon = 13000;
constexpr UINT kPositionCheckIcon = 13266;
constexpr UINT kFirmwareIcon = 14873;
constexpr UINT kDisplayTextIcon = 13294;

// "3D/2D control..." sits this far above the control menu end's first id.
constexpr int k3D2DControlOffset = 2;
// The firmware item sits this far above the position check's id.
constexpr int kFirmwareIdOffset = 100;
// Every context menu takes this many ids from its first one.
constexpr int kContextIdCount = 21;

CString MenuText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

MenuTree Separator()
{
  return MenuTree{};
}

MenuTree Item(int id, const CString& text, UINT icon)
{
  MenuTree item;
  item.commandId = static_cast<UINT>(id);
  item.text = text;
  item.bitmapId = icon;
  return item;
}

// The largest command id in the items and their submenus (0 for none).
int LargestId(const std::vector<MenuTree>& items)
{
  int largest = 0;
  for (const MenuTree& item : items)
    largest = std::max({largest, static_cast<int>(item.commandId), LargestId(item.children)});
  return largest;
}

// Which text areas a display-text item is offered for.
enum SourceSet : unsigned {
  LeftAreas = 1u << 0 | 1u << 3 | 1u << 6,
  MidAreas = 1u << 1 | 1u << 4 | 1u << 7,
  RightAreas = 1u << 2 | 1u << 5 | 1u << 8,
  TextView = 1u << 9,
  ViewAreas = LeftAreas | MidAreas | RightAreas,
  AllAreas = ViewAreas | TextView,
};

// What else an item needs to be offered.
enum class ItemCondition { Always, DistanceToTransmitter, OperatorName, Softwand };

// One display-text item: the areas it is offered for, its id offset, its label (and the label of
// a single-edged implement, 0 for none), the flag bit that ticks it and its condition.
struct DisplayTextItem {
  unsigned sources;
  int offset;
  UINT label;
  UINT singleEdgeLabel;
  int bit;
  ItemCondition condition;
};

// In menu order: the rows of an area's own items come first, the common ones last.
constexpr DisplayTextItem kDisplayTextItems[] = {
    {LeftAreas, 8, 13970, kShowElevText, 7, ItemCondition::Always}, // "Elev. left edge"
    {LeftAreas, 3, 13965, kShowCutText, 3, ItemCondition::Always},  // "Cut/fill left edge"
    {LeftAreas, 10, 13969, kDistanceToTXText, 10, ItemCondition::DistanceToTransmitter}, // "Left edge to TX"
    {LeftAreas, 16, 13345, 0, 16, ItemCondition::Always},                                // "Surface name"
    {LeftAreas, 17, 13731, 0, 17, ItemCondition::OperatorName},                          // "Operator name"
    {LeftAreas, 12, 13980, 0, 12, ItemCondition::Always},                                // "Steering offset"
    {MidAreas, 12, 13980, 0, 12, ItemCondition::Always},                                 // "Steering offset"
    {MidAreas, 20, 14879, kShowElevText, 9, ItemCondition::Always},                      // "Elev. mid edge"
    {MidAreas, 19, 14876, kShowCutText, 5, ItemCondition::Always},                       // "Cut/fill middle"
    {RightAreas, 12, 13980, 0, 12, ItemCondition::Always},                               // "Steering offset"
    {RightAreas, 9, 13974, kShowElevText, 8, ItemCondition::Always},                     // "Elev. right edge"
    {RightAreas, 4, 13966, kShowCutText, 4, ItemCondition::Always}, // "Cut/fill right edge"
    {RightAreas, 11, 13973, kDistanceToTXText, 11,
     ItemCondition::DistanceToTransmitter},                     // "Right edge to TX"
    {TextView, 14, kShowCutText, 0, 14, ItemCondition::Always}, // "Show cut"
    {ViewAreas, 15, 13968, 0, 15, ItemCondition::Softwand},     // "Front Offset to line"
    {AllAreas, 5, 13979, 0, 2, ItemCondition::Always},          // "Offset to line"
    {AllAreas, 6, 13976, 0, 6, ItemCondition::Always},          // "Stationing"
    {AllAreas, 13, 13962, 0, 13, ItemCondition::Always},        // "Cross-slope"
};

// The items of the head in 2D mode (areas 0-5 only).
constexpr int k2DOperatorNameRow = 4;
constexpr int k2DCrossSlopeRow = 17;
constexpr unsigned k2DAreas = 0x3Fu;

// Plan-view items and their flag bits.
constexpr int kTransparentOffset = 0;
constexpr int kCrossHairOffset = 1;
constexpr int kTotalStationPathOffset = 18;
constexpr DWORD kRenderTransparent = 1u << 0;
constexpr DWORD kRenderCrossHair = 1u << 1;
constexpr unsigned kPlanAreas = 1u << 6 | 1u << 7 | 1u << 8;

} // namespace

UINT CMachine::ControlMenuLabelStringID()
{
  return kControlOutputText;
}

bool CMachine::SensorsInMenus()
{
  return !(In2DMode() && !CanDoThicknessControl());
}

void CMachine::ForgetMenuIds()
{
  m_alignmentCalibrateId = 0;
  m_controlMenuEndBaseId = 0;
  m_positionCheckId = 0;
  m_contextBaseId = 0;
}

int CMachine::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  ForgetMenuIds();
  int n = m_implement->GetControlMenuIDs(firstId, menus);

  m_surfaceControlId = 0;
  if (CanDoAutomaticSurfaceSwitching() && !In2DMode()) {
    m_surfaceControlId = n;
    menus.push_back(Item(n++, MenuText(kSurfaceControlText), kSurfaceControlIcon));
  }

  m_steerIndicationId = 0;
  CSiteParameters* site = CSiteParameters::Instance();
  const bool hasAlignment = site && site->m_pProject && site->m_pProject->CurrentAlignment();
  if (hasAlignment && !(SlopeProfilesOnly() && In2DMode()) && SensorsInMenus()) {
    m_steerIndicationId = n;
    menus.push_back(Item(n++, MenuText(kSteerIndicationText), kSteerIndicationIcon));
  }

  if (SensorsInMenus())
    for (CPositionSensor* sensor : m_positionSensors)
      n = sensor->GetControlMenuIDs(n, menus);

  m_lightBarsId = 0;
  if (CanDoLightBars()) {
    m_lightBarsId = n;
    menus.push_back(Item(n++, MenuText(kLightBarsText), kLightBarsIcon));
  }
  menus.push_back(Separator());
  if (NoCalibrateMenu())
    return n + 1;

  // With a second receiver the controllers' calibrations are gathered for the calibrate submenu.
  const bool holdCalibrations = m_secondarySensor->Installed();
  std::vector<MenuTree> held;
  for (CControlInterface* controller : m_controlInterfaces)
    n = controller->GetControlMenuIDs(n, holdCalibrations ? held : menus);
  menus.push_back(Separator());

  MenuTree dual;
  m_alignmentCalibrateId = GetDualCalibrateSubMenus(n, dual);
  n = m_alignmentCalibrateId;
  if (ShowDualCalibrations()) {
    // Ids that contributors return out of order are not detected: the largest one seen counts.
    n = std::max({n, LargestId(held), LargestId(dual.children)});
    MenuTree head = Item(0, MenuText(kCalibrateText), kCalibrateIcon);
    for (MenuTree& item : held) {
      if (item.groupText.IsEmpty())
        head.children.push_back(std::move(item));
      else
        menus.push_back(std::move(item));
    }
    for (MenuTree& item : dual.children)
      head.children.push_back(std::move(item));
    head.children.push_back(Item(m_alignmentCalibrateId, L"Alignment", kAlignmentIcon));
    menus.push_back(std::move(head));
  }
  menus.push_back(Separator());
  return n + 1;
}

int CMachine::GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>& menus)
{
  m_controlMenuEndBaseId = firstId;
  if (!m_sensorButtonList || !m_sensorButtonList->Any2DCombinations())
    return firstId + 1;
  menus.push_back(Separator());
  menus.push_back(Item(firstId + k3D2DControlOffset, MenuText(k3D2DControlText), k3D2DControlIcon));
  return firstId + k3D2DControlOffset + 1;
}

int CMachine::GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  ForgetMenuIds();
  int n = m_implement->GetToolMenuIDs(firstId, menus);
  if (SensorsInMenus())
    for (CPositionSensor* sensor : m_positionSensors)
      n = sensor->GetToolMenuIDs(n, menus);
  menus.push_back(Separator());
  for (CControlInterface* controller : m_controlInterfaces)
    n = controller->GetToolMenuIDs(n, menus);
  menus.push_back(Separator());

  m_positionCheckId = n;
  if (SensorsInMenus())
    menus.push_back(Item(n, MenuText(kPositionCheckText), kPositionCheckIcon));

  CString firmware;
  int major = 0;
  int minor = 0;
  CQuantityUnits* units = CQuantityUnits::Instance();
  if (units && units->SupervisorModeActive() && RequiredFirmware(firmware, major, minor) &&
      (PositionInput() == L"Pindlow" || m_sensorInput == L"Pindlow")) {
    const int firmwareId = m_positionCheckId + kFirmwareIdOffset;
    menus.push_back(Item(firmwareId, MenuText(kFirmwareText), kFirmwareIcon));
    return firmwareId + 1;
  }
  return n + 1;
}

int CMachine::GetSetupMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  int n = m_implement->GetSetupMenuIDs(firstId, menus);
  for (CPositionSensor* sensor : m_positionSensors)
    n = sensor->GetSetupMenuIDs(n, menus);
  return n;
}

bool CMachine::OperatorNameAvailable()
{
  // The operator name comes from the machine-side site client while it is connected.
  CMachineSiteLink* site = CMachineSiteLink::Instance();
  return site && site->SiteConnected();
}

int CMachine::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  m_alignmentCalibrateId = 0;
  m_controlMenuEndBaseId = 0;
  m_positionCheckId = 0;
  m_contextSource = source;
  m_contextBaseId = firstId;
  const int b = firstId;
  DWORD* flags = GetContextMenuFlags(source);
  const unsigned area = source >= 0 && source < 32 ? 1u << source : 0u;

  auto offered = [this](const DisplayTextItem& row) {
    switch (row.condition) {
    case ItemCondition::DistanceToTransmitter:
      return CanDisplayDistanceToTransmitter();
    case ItemCondition::OperatorName:
      return OperatorNameAvailable();
    case ItemCondition::Softwand:
      return UsesSoftwand();
    case ItemCondition::Always:
      break;
    }
    return true;
  };
  auto item = [&](const DisplayTextItem& row) {
    CString label = MenuText(row.label);
    if (row.singleEdgeLabel && m_implement->SingleEdge())
      label.Format(L"%s %s", static_cast<const wchar_t*>(MenuText(row.singleEdgeLabel)),
                   static_cast<const wchar_t*>(MenuText(m_implement->GetPrimaryPOIStringID())));
    MenuTree entry = Item(b + row.offset, label, 0);
    entry.ticked = (*flags & (1u << row.bit)) != 0;
    return entry;
  };

  if (flags) {
    MenuTree head = Item(0, MenuText(kDisplayText), kDisplayTextIcon);
    if (!In2DMode()) {
      for (const DisplayTextItem& row : kDisplayTextItems)
        if ((row.sources & area) && offered(row))
          head.children.push_back(item(row));
      menus.push_back(std::move(head));
    } else if (area & k2DAreas) {
      for (int row : {k2DOperatorNameRow, k2DCrossSlopeRow})
        if (offered(kDisplayTextItems[row]))
          head.children.push_back(item(kDisplayTextItems[row]));
      menus.push_back(std::move(head));
    }
  }

  if (area & kPlanAreas) {
    const DWORD render = *RenderFlags();
    const CString group = MenuText(kMachineImageText);
    for (auto [offset, label, bit] : {std::tuple{kTransparentOffset, kTransparentText, kRenderTransparent},
                                      std::tuple{kCrossHairOffset, kCrossHairText, kRenderCrossHair}}) {
      MenuTree entry = Item(b + offset, MenuText(label), 0);
      entry.ticked = (render & bit) != 0;
      entry.groupText = group;
      entry.groupBitmapId = MenuIconID();
      menus.push_back(std::move(entry));
    }
    if (ShowTSInPlan()) {
      MenuTree entry = Item(b + kTotalStationPathOffset, MenuText(kTotalStationPathText), 0);
      entry.ticked = m_showTotalStationPath;
      menus.push_back(std::move(entry));
    }
  }
  return b + kContextIdCount;
}

bool CMachine::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (m_implement->MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  if (SensorsInMenus())
    for (CPositionSensor* sensor : m_positionSensors)
      if (sensor->MenuRequest(id, dialogOut, parent, dialogId, result))
        return true;
  for (CControlInterface* controller : m_controlInterfaces)
    if (controller->MenuRequest(id, dialogOut, parent, dialogId, result))
      return true;
  return false;
}

bool CMachine::EndMenuRequest(unsigned id, int result, bool& save)
{
  // One save flag for all: whoever changed a setting sets it, and the machine file is written
  // once when the request is over.
  save = false;
  bool handled = m_implement->EndMenuRequest(id, result, save);
  if (!handled && SensorsInMenus())
    for (CPositionSensor* sensor : m_positionSensors)
      if ((handled = sensor->EndMenuRequest(id, result, save)))
        break;
  if (!handled)
    for (CControlInterface* controller : m_controlInterfaces)
      if ((handled = controller->EndMenuRequest(id, result, save)))
        break;
  if (save)
    SaveXML(true);
  return handled;
}

UINT CMachine::GetSurveyMenuFlags()
{
  UINT flags = 0;
  for (CPositionSensor* sensor : m_positionSensors)
    flags |= sensor->GetSurveyMenuFlags();
  return flags;
}

UINT CMachine::GetSetupMenuFlags()
{
  UINT flags = 0;
  for (CPositionSensor* sensor : m_positionSensors)
    flags |= sensor->GetSetupMenuFlags();
  return flags;
}

DWORD* CMachine::GetContextMenuFlags(ContextSource source)
{
  if (source < 0 || source >= kContextFlagWords)
    return nullptr;
  return &m_contextMenuFlags[source];
}

bool CMachine::SorvikUsed()
{
  return std::any_of(m_positionSensors.begin(), m_positionSensors.end(),
                     [](CPositionSensor* sensor) { return sensor->IsSorvikSensor(); });
}

bool CMachine::ShowTSInPlan()
{
  return m_primarySensor->Identifier() == CTotalStation::StaticIdentifier();
}

bool CMachine::AllowPrismSearch()
{
  return m_primarySensor->Identifier() == CTotalStation::StaticIdentifier();
}

bool CMachine::AllowGradeArrows()
{
  return false;
}

bool CMachine::HasCompass()
{
  return m_headingSensor != nullptr;
}

bool CMachine::ShowCompass()
{
  return In2DMode() && m_headingSensor && m_headingSensor->InUse() && m_headingSensor->Enabled() &&
         m_headingSensor->Online();
}

bool CMachine::ShowDualCalibrations()
{
  if (m_secondarySensor->Installed())
    return true;
  // A total station with the dual-sensor input on a two-sided mount: implement left and right,
  // dual curber or dual sensors.
  const int mount = static_cast<int>(m_currentMountPoint);
  return m_controlSystemName == CTotalStation::StaticIdentifier() && PositionInput() == L"Dostrel-Teskar" &&
         (mount == 7 || mount == 12 || mount == 13);
}
