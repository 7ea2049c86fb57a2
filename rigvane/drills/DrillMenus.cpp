// CDrillMachine: the cab menus. The control menu offers the hole selection (automatic target
// switching and the proximity setting), the steer indication with an alignment in 3D, the
// sensors' and controllers' entries and the drilling options; the context menus the view focus
// (body or attachment) and the text options of the section-view areas.
//
// Ids from the control base n (the first after the head's entries): n the steer indication,
// n + 6 and n + 7 the hole selection, the sensors and controllers from n + 8, so that no two
// entries share an id; the drilling options take the next free id after them.
#include "rigvane/drills/DrillMachine.h"

#include "dovrel/implement/DrillHead.h"
#include "dovrel/sensor/ControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/PositionSensor.h"
#include "rigvane/drills/DrillingOptionsDlg.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLTransitionRecords.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"

#include <algorithm>

namespace drill_menus {

constexpr int kHoleAutomatic = 6;
constexpr int kHoleProximity = 7;
constexpr int kFirstSensorEntry = 8;
constexpr int kFeederEntries = 8;
constexpr UINT kHoleSelectionIcon = 14865;
constexpr UINT kSteerIndicationIcon = 13292;
// Offsets from the context base c.
constexpr int kFocusBody = 0;
constexpr int kFocusAttachment = 1;
constexpr int kAttachmentName = 2;
constexpr int kCrossSlope = 4;

// String `id` of the string table, `builtIn` when the table has none.
CString Text(UINT id, const wchar_t* builtIn)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = builtIn;
  return text;
}

MenuTree Entry(int id, const CString& text, UINT icon = 0, bool ticked = false)
{
  return MenuEntry(id, text, icon, ticked);
}

CString HDistance(double value)
{
  wchar_t buffer[65] = {};
  const CQuantityUnits* units = CQuantityUnits::Instance();
  if (!units)
    return CString();
  return units->FormatHDistance(value, 1, buffer, 65);
}

bool HasCurrentAlignment()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site && site->m_pProject && site->m_pProject->CurrentAlignment();
}

bool IsProfileSource(int s) { return s >= 3 && s <= 5; }
bool IsPlanSource(int s) { return (s >= 6 && s <= 8) || s == 12; }
bool IsSectionSource(int s) { return s >= 0 && s <= 2; }

} // namespace drill_menus

int CDrillMachine::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  using namespace drill_menus;
  m_menuIds[0] = m_menuIds[1] = m_menuIds[2] = 0;
  const int n = m_implement->GetControlMenuIDs(firstId, menus);
  m_menuIds[0] = static_cast<UINT>(n);

  MenuTree holes = Entry(0, Text(14893, L"Hole selection"), kHoleSelectionIcon);
  holes.children.push_back(Entry(n + kHoleAutomatic, Text(14892, L"Automatic"), 0, AutoDesignTargetPtSwitchingEnabled()));
  holes.children.push_back(MenuTree{});
  double proximity = 0.0;
  {
    std::lock_guard hold(m_asBuiltLock);
    if (m_transitionSettings)
      proximity = m_transitionSettings->MinTargetPointSwitchProximity;
  }
  CString proximityText;
  proximityText.Format(L"%s (%s)...", Text(14891, L"Proximity").GetString(), HDistance(proximity).GetString());
  holes.children.push_back(Entry(n + kHoleProximity, proximityText));
  menus.push_back(std::move(holes));
  menus.push_back(MenuTree{});

  m_steerIndicationId = 0;
  if (HasCurrentAlignment() && !In2DMode()) {
    m_steerIndicationId = n;
    menus.push_back(Entry(n, Text(14029, L"Steer indication..."), kSteerIndicationIcon));
  }
  int next = n + kFirstSensorEntry;
  for (CPositionSensor* sensor : m_positionSensors)
    next = sensor->GetControlMenuIDs(next, menus);
  menus.push_back(MenuTree{});
  for (CControlInterface* controller : m_controlInterfaces)
    next = controller->GetControlMenuIDs(next, menus);
  m_menuIds[3] = static_cast<UINT>(next);
  menus.push_back(Entry(next, L"Drilling Options"));
  return next + 1;
}

int CDrillMachine::GetToolMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuIds[0] = m_menuIds[1] = m_menuIds[2] = 0;
  return CMachine::GetToolMenuIDs(firstId, menus);
}

int CDrillMachine::GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus)
{
  using namespace drill_menus;
  m_menuIds[0] = m_menuIds[1] = m_menuIds[2] = 0;
  const int s = static_cast<int>(source);
  double focus = GEO_UNSET;
  if (IsProfileSource(s))
    focus = m_drill.ProfileViewFocusDistFromBoomPivot;
  else if (IsPlanSource(s))
    focus = m_drill.PlanViewFocusDistFromBoomPivot;
  const bool focusSet = focus != GEO_UNSET;
  const CString focusText = HDistance(focusSet ? focus : 0.0);

  const int c = CMachine::GetContextMenuIDs(source, firstId, menus);
  m_contextSource = source;
  m_menuIds[1] = static_cast<UINT>(c);
  if (IsProfileSource(s) || IsPlanSource(s)) {
    CString body;
    body.Format(Text(13437, L"Focus body (%s)").GetString(), focusText.GetString());
    menus.push_back(Entry(c + kFocusBody, body, 0, focusSet));
    menus.push_back(Entry(c + kFocusAttachment, Text(13424, L"Focus Attachment"), 0, !focusSet));
    return c + kFocusAttachment + 1;
  }
  if (IsSectionSource(s)) {
    const DWORD flags = m_contextMenuFlags[s];
    menus.push_back(Entry(c + kAttachmentName, Text(13961, L"Attachment name"), 0, (flags & kHeadNameTextBit) != 0));
    menus.push_back(Entry(c + kCrossSlope, Text(13962, L"Cross-slope"), 0, (flags & kCrossSlopeTextBit) != 0));
    return c + kCrossSlope + 1;
  }
  return c + 1;
}

int CDrillMachine::AddFeederSubmenus(MenuTree& parent, int id)
{
  const int base = static_cast<int>(m_menuIds[0]) + drill_menus::kFeederEntries;
  int index = 0;
  for (const XMLDrillHead& head : m_drill.Heads) {
    parent.children.push_back(drill_menus::Entry(base + index, head.Name, 0, head.Name == m_drill.CurrentHead));
    ++index;
  }
  if (!m_drill.Heads.empty())
    parent.children.push_back(MenuTree{});
  return static_cast<int>(m_drill.Heads.size()) + id + 1;
}

bool CDrillMachine::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId,
                                unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  if (m_menuIds[3] == 0 || id != m_menuIds[3])
    return false;
  m_drillingOptionsDlg.reset();
  m_drillingOptionsDlg = std::make_unique<CDrillingOptionsDlg>();
  if (dialogOut)
    *dialogOut = m_drillingOptionsDlg.get();
  return true;
}
