// The tow scraper's choice of bowl: its cab sub-menu, the machine text, the points of interest
// of the two bowls, and the setup-wizard pages with the communications defaults they hand new
// receiver records.
#include "rigvane/graders/TowScraper.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/sensor/MenuTree.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/machine/PointOfInterestName.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/setup/SorvikReceiverDlg.h"

namespace tow_scraper_menus {

namespace {

// The machine text's centre area, where the selected bowl is shown.
constexpr int kSelectedBowlTextSource = 1;

// Point names the guidance selection shows as the edge they mean.
constexpr const wchar_t* kRightFromLeft = L"Right from Left";
constexpr const wchar_t* kLeftFromRight = L"Left from Right";
constexpr const wchar_t* kImplementRight = L"Implement Right";
constexpr const wchar_t* kImplementLeft = L"Implement Left";
constexpr const wchar_t* kImplementLeftAndRight = L"Implement Left and Right";
constexpr const wchar_t* kAugmentedGPS = L"HalvexAugmentedGPS";

// Titles and pictures of the pages.
constexpr UINT kFrontAntennaTitle = 13461;    // "Front Scraper GPS Antenna"
constexpr UINT kRearAntennaTitle = 13842;     // "Rear Scraper GPS Antenna"
constexpr UINT kFrontCommsTitle = 14152;      // "Front GPS Comms Config"
constexpr UINT kFrontPrecisionsTitle = 14153; // "Front GPS Precisions"
constexpr UINT kRearCommsTitle = 14195;       // "Rear GPS Comms Config"
constexpr UINT kRearPrecisionsTitle = 14196;  // "Rear GPS Precisions"
constexpr UINT kRadioTitle = 13484;           // "GPS radio configuration"
constexpr UINT kLPSRadioTitle = 14177;        // "LPS Radio Configuration"
constexpr UINT kBowlPicture = 13295;
constexpr UINT kLeftAntennaPicture = 13296;
constexpr UINT kRightAntennaPicture = 13297;
// "Inside (2)" with the entered value stored negated, and stored as entered.
constexpr int kInsideNegated = 3;
constexpr int kInsideAsEntered = 2;

// The UDP ports of a receiver on the machine network: its data port and both ends of its link.
constexpr int kReceiverPort = 8002;
constexpr int kLinkPort = 423;

MenuTree Item(unsigned id, const CString& text, bool ticked)
{
  MenuTree item;
  item.commandId = id;
  item.text = text;
  item.ticked = ticked;
  return item;
}

// An antenna page with the settings both of the tow scraper's antenna pages share.
CGPSImplementDlg* AntennaPage(const CString& sensorId)
{
  auto* page = new CGPSImplementDlg();
  page->m_gpsType = sensorId;
  page->m_behindLabel = L"Behind (3)";
  page->m_behindNegated = true;
  page->m_insideSign = kInsideNegated;
  page->m_implementType = CScraper::StaticIdentifier();
  page->m_slantAbove = true;
  return page;
}

// The comms and precisions pages of receiver `name` (titles 0: the pages' own); `secondary`: a
// new record starts from the second receiver's defaults.
void AddReceiverPages(std::vector<CRigvanePage*>& pages, const CString& name, const CString& sensorId,
                      UINT commsTitle, UINT precisionsTitle, bool secondary)
{
  auto* comms = new CGPSCommsDlg();
  comms->m_gpsName = name;
  comms->m_gpsType = sensorId;
  comms->m_secondary = secondary;
  if (commsTitle)
    comms->m_titleID = commsTitle;
  pages.push_back(comms);
  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = name;
  precisions->m_gpsType = sensorId;
  if (precisionsTitle)
    precisions->m_titleID = precisionsTitle;
  pages.push_back(precisions);
}

DWORD Address(const CString& text)
{
  return gnss_page::AddressValue(text).value_or(0);
}

} // namespace

} // namespace tow_scraper_menus

using namespace tow_scraper_menus;

// ---- Cab menu ----

int CTowScraper::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_firstMenuId = static_cast<unsigned>(CMachine::GetControlMenuIDs(firstId, menus));
  if (!m_rearScraper)
    return static_cast<int>(m_firstMenuId + 1);
  MenuTree node;
  node.text = ResourceText(kScraperMenuId, L"Scraper");
  node.bitmapId = kScraperMenuImage;
  node.children.push_back(Item(m_firstMenuId, ResourceText(kFrontTextId, L"Front"), !m_rearSelected));
  node.children.push_back(Item(m_firstMenuId + 1, ResourceText(kRearTextId, L"Rear"), m_rearSelected));
  menus.push_back(std::move(node));
  return static_cast<int>(m_firstMenuId + 2);
}

bool CTowScraper::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId,
                              unsigned& result)
{
  if (id == m_firstMenuId || id == m_firstMenuId + 1) {
    SelectScraper(id == m_firstMenuId + 1);
    if (dialogOut)
      *dialogOut = nullptr;
    return true;
  }
  if (id == m_firstMenuId + 2)
    return true;
  return CMachine::MenuRequest(id, dialogOut, parent, dialogId, result);
}

bool CTowScraper::EndMenuRequest(unsigned id, int result, bool& save)
{
  // The machine holds no window of its own for these ids: nothing is left to delete.
  if (id == m_firstMenuId || id == m_firstMenuId + 1 || id == m_firstMenuId + 2)
    return true;
  return CMachine::EndMenuRequest(id, result, save);
}

void CTowScraper::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  CMachine::GetMachineText(out, source);
  if (static_cast<int>(source) == kSelectedBowlTextSource)
    out.push_back(&m_selectedScraperText);
}

// ---- Points of interest ----

bool CTowScraper::GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point,
                                     bool grid)
{
  if (!implement.IsEmpty()) {
    if (m_rearScraper && implement.Find(L"Rear") >= 0)
      return m_rearScraper->GetPOI(name, point, grid);
    if (implement.Find(L"Front") >= 0 && m_frontScraper)
      return m_frontScraper->GetPOI(name, point, grid);
  }
  if (name.IsEmpty() && m_frontScraper) {
    // No name means the selected bowl's primary point. (A bowl has no point of the empty name:
    // asking the rear bowl for one would leave the rear without a primary point.)
    CScraper* selected = m_rearSelected && m_rearScraper ? m_rearScraper : m_frontScraper;
    return selected->GetPrimaryPOI(point, grid);
  }
  return CMachine::GetPointOfInterest(implement, name, point, grid);
}

CGeoPoint CTowScraper::CalculatePOIPosition(const CString& implement, const CString& name)
{
  if (!(m_rearSelected && m_rearScraper))
    return CMachine::CalculatePOIPosition(implement, name);
  CGeoPoint point;
  for (CScraper* scraper : {m_frontScraper, m_rearScraper})
    if (scraper && scraper->Name() == implement) {
      scraper->GetPOI(name, point, true);
      break;
    }
  return point;
}

CPositionSensor* CTowScraper::GetPositionSensorForPOI(const CString& implement, const CString&)
{
  if (m_rearScraper && m_rearSensor && implement == m_rearScraper->Name())
    return m_rearSensor;
  return m_primarySensor;
}

CImplement* CTowScraper::GetImplement(CPositionSensor* sensor)
{
  if (sensor && m_rearScraper && sensor->MountedOn() == m_rearScraper->Name())
    return m_rearScraper;
  return m_implement;
}

CString CTowScraper::GetPrimaryPOIName()
{
  return Implement()->GetPrimaryPOIName();
}

void CTowScraper::GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section)
{
  CImplement* selected = Implement();
  for (CGeoPoint* point : {&plan, &profile, &section})
    if (!selected->MidEdge(*point, true))
      m_primarySensor->GetPosition(*point);
}

PointOfInterestName CTowScraper::GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list)
{
  if (!m_rearScraper || !m_frontScraper)
    return CMachine::GetPOINames(type, list);
  list.clear();
  const auto add = [&list](CImplement& scraper, const CString& implementName) {
    std::vector<CString> names;
    scraper.GetPOINames(names);
    for (const CString& name : names)
      list.push_back({implementName, name});
  };
  const int kind = static_cast<int>(type);
  if (kind == POI_TYPE_DISPLAY) {
    add(*m_frontScraper, kFrontName);
    add(*m_rearScraper, kRearName);
  } else {
    CImplement* selected = Implement();
    add(*selected, selected->Identifier());
  }
  for (const auto& body : m_bodyPOIs)
    list.push_back({CString(), body.first});
  if (kind == POI_TYPE_DISPLAY || kind == POI_TYPE_LOG)
    return {m_poiImplement[kind], m_poiName[kind]};
  PointOfInterestName selection{m_poiImplement[1], m_poiName[1]};
  if (selection.poiName == kRightFromLeft)
    selection.poiName = kImplementRight;
  else if (selection.poiName == kLeftFromRight)
    selection.poiName = kImplementLeft;
  return selection;
}

// ---- Setup pages ----

void CTowScraper::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                SensorMountPoint mountPoint, CMachineOptionsDlg*)
{
  pages.clear();
  const bool twoAntennas = mountPoint == SMP_IMPLEMENT_LEFT_AND_RIGHT;
  const bool twoReceivers = mountPoint == SMP_UNUSED_14;

  CGPSImplementDlg* first = AntennaPage(sensorId);
  first->m_titleID = kStringId;
  first->m_gpsName = kFrontName;
  first->m_implementName = kFrontName;
  first->m_bitmapID = kBowlPicture;
  first->m_hideWidth = false;
  first->m_mountedOn = kFrontName;
  first->m_antennaName = kFrontName;
  if (twoAntennas) {
    first->m_mountedOn = kImplementLeftAndRight;
    first->m_antennaName = kImplementLeft;
    first->m_bitmapID = kLeftAntennaPicture;
    first->m_insideSign = kInsideAsEntered;
    first->m_listSecondAntennas = true;
  } else if (twoReceivers) {
    first->m_titleID = kFrontAntennaTitle;
    first->m_listSecondAntennas = true;
  }
  pages.push_back(first);
  const CString mount = first->m_mountedOn;

  // The second antenna: on the same receiver (mount point 7) or the rear receiver's.
  auto* second = AntennaPage(sensorId);
  second->m_titleID = kRearAntennaTitle;
  second->m_secondaryComms = true;
  second->m_radioSourceName = mount;
  if (twoAntennas) {
    second->m_titleID = kStringId;
    second->m_mountedOn = kImplementLeftAndRight;
    second->m_antennaName = kImplementRight;
    second->m_gpsName = kFrontName;
    second->m_implementName = kFrontName;
    second->m_bitmapID = kRightAntennaPicture;
    second->m_firstAntenna = false;
    second->m_hideWidth = true;
    second->m_listSecondAntennas = true;
  } else {
    second->m_mountedOn = kRearName;
    second->m_antennaName = kRearName;
    second->m_gpsName = kRearName;
    second->m_implementName = kRearName;
    second->m_bitmapID = kBowlPicture;
    second->m_hideWidth = false;
    if (twoReceivers)
      second->m_listSecondAntennas = true;
  }

  const bool gnss = sensorId == CGPS::StaticIdentifier() || sensorId == CpzGPS::StaticIdentifier() ||
                    sensorId == kAugmentedGPS;
  if (gnss) {
    AddReceiverPages(pages, mount, sensorId, twoReceivers ? kFrontCommsTitle : 0,
                     twoReceivers ? kFrontPrecisionsTitle : 0, false);
    auto* radio = new CGNSSRadioDlg();
    radio->m_gpsName = kFrontName;
    radio->m_gpsType = sensorId;
    radio->m_implementName = kFrontName;
    radio->m_titleID = kRadioTitle;
    pages.push_back(radio);
    if (sensorId == CpzGPS::StaticIdentifier()) {
      auto* laser = new CSorvikReceiverDlg();
      laser->m_name = mount;
      laser->m_receiverType = sensorId;
      pages.push_back(laser);
      first->m_titleID = kStringId;
    }
    if (twoAntennas) {
      pages.push_back(second);
    } else if (twoReceivers) {
      pages.push_back(second);
      AddReceiverPages(pages, kRearName, sensorId, kRearCommsTitle, kRearPrecisionsTitle, true);
    } else {
      delete second;
    }
  } else {
    // A total station on the front bowl: its page and its radio link.
    delete second;
    first->m_totalStation = true;
    auto* radio = new CLPSCommsDlg();
    radio->m_primaryName = mount;
    radio->m_primaryType = sensorId;
    radio->m_primaryMount = kFrontName;
    radio->m_singleStation = true;
    radio->m_titleId = kLPSRadioTitle;
    pages.push_back(radio);
  }
  SetWizardCommsDefaults();
}

void CTowScraper::SetWizardCommsDefaults()
{
  XMLComms& primary = CRigvanePage::m_primaryCommsDefault;
  XMLComms& secondary = CRigvanePage::m_secondaryCommsDefault;
  const DWORD listen = Address(machine_network::ListenAddress());
  primary.IPAddress = Address(machine_network::FirstReceiverAddress());
  secondary.IPAddress = Address(machine_network::SecondReceiverAddress());
  for (XMLComms* comms : {&primary, &secondary}) {
    comms->ConnectionType = L"UDP";
    comms->Port = kReceiverPort;
    comms->ListenIPAddress = listen;
    comms->ListenPort = kLinkPort;
    comms->DestinationIPAddress = comms->IPAddress;
    comms->DestinationPort = kLinkPort;
  }
  primary.Password = machine_network::DevicePassword();
}
