// The dump truck's cab menu: the material entry with one child per site material, and the
// Load or Dump command; and its points of interest for the views.
#include "rigvane/haul/DumpTruck.h"

#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/ControlFonts.h"
#include "platform/mfc/GdiObject.h"
#include "rigvane/haul/TruckSensorButtons.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/views/SensorButtonList.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteLists.h"
#include "zentha/PlatformInfo.h"

namespace {

// Shared by the material entry and the Load or Dump command.
constexpr UINT kCabMenuIconId = 13235;
constexpr UINT kNoMaterialId = 13700; // "<No material>"
constexpr UINT kDumpId = 13374;       // "Dump"
constexpr UINT kLoadId = 13596;       // "Load"

CString Text(UINT id, const wchar_t* fallback)
{
  return CDumpTruck::ResourceText(id, fallback);
}

// The names of the site client's materials in list order, taken under the client's list lock.
std::vector<CString> MaterialNames(CSiteMachineClient& client)
{
  std::vector<CString> names;
  qelv_vesk::CVeskListsLock lock(&client);
  if (qelv_vesk::CVeskMaterials* list = client.Materials())
    for (const auto& [id, entry] : *list)
      if (entry)
        names.emplace_back(entry->GetName().c_str());
  return names;
}

} // namespace

// An absent string and an empty one both give the fallback, so a menu entry is not left blank by a
// missing resource.
CString CDumpTruck::ResourceText(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

bool CDumpTruck::GetControlMenuFont(CFont& font)
{
  // Point sizes in tenths: 22 points at the default font size, 44 otherwise.
  font.DeleteObject();
  font.CreatePointFont(_isDefaultFontSize() ? 220 : 440, _V21MenuFont());
  return true;
}

// Command ids are handed out in a fixed layout that MenuRequest decodes: the first for Load or
// Dump, the next for no material, then one per material. With a first id of 500 and three
// materials, 500 is the event, 501 no material, 502 to 504 the materials, and 505 is returned as
// the next free id.
int CDumpTruck::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuBaseId = static_cast<unsigned>(firstId);
  const CString noMaterial = Text(kNoMaterialId, L"<No material>");
  CSiteMachineClient* client = CSiteMachineClient::Instance();
  const CString current = client ? client->MachineMaterial() : CString();

  MenuTree material;
  // The parent entry has the same command as its "no material" child.
  material.commandId = m_menuBaseId + 1;
  material.text = current.IsEmpty() ? noMaterial : current;
  material.bitmapId = kCabMenuIconId;
  MenuTree none;
  none.commandId = m_menuBaseId + 1;
  none.text = noMaterial;
  none.ticked = current.IsEmpty();
  material.children.push_back(none);
  UINT highest = m_menuBaseId + 1;
  if (client) {
    UINT command = m_menuBaseId + 2;
    for (const CString& name : MaterialNames(*client)) {
      MenuTree child;
      child.commandId = command;
      child.text = name;
      // Matched by name, so two materials with the same name would both be ticked.
      child.ticked = name == current;
      material.children.push_back(child);
      highest = command++;
    }
  }
  menus.push_back(material);

  MenuTree event;
  event.commandId = m_menuBaseId;
  // Offers the event that is due next, the opposite of the present state.
  event.text = IsLoaded() ? Text(kDumpId, L"Dump") : Text(kLoadId, L"Load");
  event.bitmapId = kCabMenuIconId;
  menus.push_back(event);
  return static_cast<int>(highest) + 1;
}

bool CDumpTruck::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  // The base class goes first; the ids below are looked at only if it does not take the request.
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  if (id == m_menuBaseId) {
    // Sent without force, so the duplicate rule applies to the menu too. The request counts as
    // handled even if the event is refused.
    if (IsLoaded())
      SendEventLoadOff(false, false);
    else
      SendEventLoadOn(false, false);
    return true;
  }
  CSiteMachineClient* client = CSiteMachineClient::Instance();
  if (!client || id < m_menuBaseId + 1)
    return false;
  if (id == m_menuBaseId + 1)
    return client->SetMachineMaterial(CString());
  // The names are read again here, so a position in the list must still mean the same material as
  // when the menu was built.
  const std::vector<CString> names = MaterialNames(*client);
  // With a base id of 500, command 503 gives 2, which picks names[1].
  const size_t n = id - (m_menuBaseId + 1); // 1 for the first material
  if (n < 1 || n > names.size())
    return false;
  return client->SetMachineMaterial(names[n - 1]);
}

bool CDumpTruck::EndMenuRequest(unsigned id, int result, bool& save)
{
  // The base class's answer is not used; the request is reported as ended in every case.
  CMachine::EndMenuRequest(id, result, save);
  return true;
}

void CDumpTruck::PopulateSensorButtonList()
{
  m_defaultCombination = kElevationOnlyCombination;
  m_currentCombination = kElevationOnlyCombination;
  truck_buttons::SetReceiverOnlyCombination(m_sensorButtonList, kElevationOnlyCombination, m_gnss);
}

PointOfInterestName CDumpTruck::DefaultPOIName()
{
  PointOfInterestName name;
  name.poiName = L"Primary";
  return name;
}

// The truck has one point for all three views.
void CDumpTruck::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  CGeoPoint point;
  PrimaryPointOfInterest(point, true);
  plan = point;
  profile = point;
  section = point;
}
