/*
 * Decides which setup pages a trencher gets in the wizard, and in what order, and creates them.
 * GetSetupPages collects the user's choices, PlanSetupPages turns them into a list of page kinds,
 * and MakePage builds the dialog for a kind. The dimension, boom, antenna height and antenna mount
 * pages name the machine-file settings they edit, and OfferedPages drops a page whose settings are
 * all fixed by the model or taken by an earlier page. The remaining pages depend on the sensor
 * type, the mount point and the position input instead.
 */
#include "rigvane/trenchers/TrencherPages.h"

#include "dovrel/implement/TrencherAttachment.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/trenchers/Trencher.h"
#include "rigvane/trenchers/TrencherModels.h"
#include "rigvane/trenchers/TrencherOptionsDlg.h"
#include "rigvane/trenchers/TrencherPagesBoom.h"
#include "rigvane/trenchers/TrencherPagesDimensions.h"
#include "rigvane/trenchers/TrencherPagesHeights.h"
#include "rigvane/trenchers/TrencherPagesMounts.h"

#include <initializer_list>

namespace trencher_pages {

namespace {

// Ids are compared as whole strings, so this prefix has to agree with the one the models use for
// their fixed settings.
const wchar_t* const kRoot = L"HalvexMachinery/Machine/";
// The receiver on the body that a machine with antennas on the body and the boom has besides
// its main one, and what its record is mounted on.
const wchar_t* const kBody = L"Body";

void Fill(SettingIds& ids, std::initializer_list<const wchar_t*> paths)
{
  ids.clear();
  for (const wchar_t* path : paths)
    ids.insert(CString(kRoot) + path);
}

void Add(SettingIds& ids, std::initializer_list<const wchar_t*> paths)
{
  for (const wchar_t* path : paths)
    ids.insert(CString(kRoot) + path);
}

} // namespace

// The same settings for each mount point. The legs' Right offsets are here and their Ahead offsets
// on the boom page, so a model that fixes one pair still leaves the other to be edited.
void DimensionsSettingIds(SensorMountPoint, SettingIds& ids)
{
  Fill(ids, {L"Propulsion/TrackLength", L"Propulsion/TrackWidth", L"Propulsion/Offset2D[Name = \"Left Leg\"]/Right",
             L"Propulsion/Offset2D[Name = \"Right Leg\"]/Right", L"Implement/Width"});
}

void BoomSettingIds(SensorMountPoint, SettingIds& ids)
{
  Fill(ids, {L"Trencher/BoomLength", L"Trencher/PivotHeight", L"Trencher/WheelRadius", L"Trencher/BoomSlopeAtZero",
             L"Propulsion/Offset2D[Name = \"Left Leg\"]/Ahead", L"Propulsion/Offset2D[Name = \"Right Leg\"]/Ahead",
             L"Dimensions/Width", L"Dimensions/Length", L"Dimensions/Height"});
}

void AntennaHeightsSettingIds(SensorMountPoint mountPoint, SettingIds& ids)
{
  Fill(ids, {L"PositionSensor/Name", L"PositionSensor/Type", L"PositionSensor/MountedOn",
             L"PositionSensor/GNSSAntenna[*]/Name", L"PositionSensor/GNSSAntenna[*]/Type", L"Trencher/MainOffsetAbove",
             L"Trencher/AuxOffsetAbove"});
  // Antennas on the boom have all four horizontal offsets here, which leaves nothing for the
  // mounts page. For body and boom just MainOffsetAhead is here and AntennaMountsSettingIds lists
  // the other three, so no offset belongs to both pages.
  if (mountPoint == SMP_BOOM)
    Add(ids, {L"Trencher/MainOffsetRight", L"Trencher/AuxOffsetRight", L"Trencher/MainOffsetAhead",
              L"Trencher/AuxOffsetAhead"});
  else if (mountPoint == SMP_BODY_AND_BOOM)
    Add(ids, {L"Trencher/MainOffsetAhead"});
}

void AntennaMountsSettingIds(SensorMountPoint mountPoint, SettingIds& ids)
{
  ids.clear();
  switch (mountPoint) {
  case SMP_BODY:
    Add(ids, {L"Trencher/MainOffsetAhead", L"Trencher/MainOffsetRight"});
    break;
  case SMP_BODY_AND_BOOM:
    Add(ids, {L"Trencher/MainOffsetRight", L"Trencher/AuxOffsetAhead", L"Trencher/AuxOffsetRight"});
    break;
  case SMP_BODY_FRONT_AND_REAR:
    Add(ids, {L"Trencher/MainOffsetAhead", L"Trencher/MainOffsetRight", L"Trencher/AuxOffsetAhead",
              L"Trencher/AuxOffsetRight"});
    break;
  default:
    break; // the page edits nothing there and is not offered
  }
}

// The fixed set is taken by value because it grows: a page's remaining ids are added to it, so a
// later page cannot count them again. With fixed {C} and pages {A, B}, {B}, {C} the answer is
// true, false, false.
std::vector<bool> OfferedPages(const std::vector<SettingIds>& pageIds, SettingIds fixed)
{
  std::vector<bool> offered;
  offered.reserve(pageIds.size());
  for (const SettingIds& ids : pageIds) {
    SettingIds remaining;
    for (const CString& id : ids)
      if (!fixed.count(id))
        remaining.insert(id);
    offered.push_back(!remaining.empty());
    fixed.insert(remaining.begin(), remaining.end());
  }
  return offered;
}

bool PageIsBuilt(PageKind)
{
  return true;
}

const wchar_t* PageKindName(PageKind kind)
{
  switch (kind) {
  case PageKind::Dimensions: return L"Dimensions";
  case PageKind::Boom: return L"Boom";
  case PageKind::LongRangeLink: return L"LongRangeLink";
  case PageKind::AntennaHeights: return L"AntennaHeights";
  case PageKind::AntennaMounts: return L"AntennaMounts";
  case PageKind::GNSSRadio: return L"GNSSRadio";
  case PageKind::GPSPrecisions: return L"GPSPrecisions";
  case PageKind::GPSComms: return L"GPSComms";
  case PageKind::AuxGPSPrecisions: return L"AuxGPSPrecisions";
  case PageKind::AuxGPSComms: return L"AuxGPSComms";
  }
  return L"?";
}

SetupPlan PlanSetupPages(const CString& sensorType, SensorMountPoint mountPoint, const WizardChoices& choices)
{
  SetupPlan plan;
  plan.cuttingWheel = choices.attachmentType == CuttingWheel::StaticIdentifier();
  // Either condition is enough; MakePage applies the result to the body and the boom selector
  // alike.
  plan.hideOrientationSelectors =
      choices.sensorInput == L"None" || choices.model == Tesmec885RSConfiguration::StaticIdentifier();

  SettingIds fixed;
  // With no model the fixed set stays empty, and of the four pages just the mounts page can drop
  // out, where its mount point gives it no ids.
  if (!choices.model.IsEmpty())
    TrencherModelList::GetFixedSettingIdsForModel(choices.model, fixed);
  // The order matters twice: earlier pages claim settings first, and offered is read by the same
  // positions 0 to 3 below.
  std::vector<SettingIds> ids(4);
  DimensionsSettingIds(mountPoint, ids[0]);
  BoomSettingIds(mountPoint, ids[1]);
  AntennaHeightsSettingIds(mountPoint, ids[2]);
  AntennaMountsSettingIds(mountPoint, ids[3]);
  const std::vector<bool> offered = OfferedPages(ids, std::move(fixed));

  const bool station = sensorType == CTotalStation::StaticIdentifier();
  auto& pages = plan.pages;
  if (offered[0])
    pages.push_back(PageKind::Dimensions);
  if (offered[1])
    pages.push_back(PageKind::Boom);
  if (station)
    pages.push_back(PageKind::LongRangeLink);
  if (offered[2])
    pages.push_back(PageKind::AntennaHeights);
  if (offered[3])
    pages.push_back(PageKind::AntennaMounts);
  if (!station) {
    // With an options page the communication pages need the Generic position input; without one
    // they are always included. For SMP_BODY_AND_BOOM with no model and no options page the plan
    // has nine pages: the four settings pages, one radio page, and two each for precisions and
    // communication. Another position input on an options page makes it seven.
    const bool comms = !choices.withOptionsPage || choices.positionInput == L"Generic";
    pages.push_back(PageKind::GNSSRadio);
    pages.push_back(PageKind::GPSPrecisions);
    if (comms)
      pages.push_back(PageKind::GPSComms);
    if (mountPoint == SMP_BODY_AND_BOOM) {
      pages.push_back(PageKind::AuxGPSPrecisions);
      if (comms)
        pages.push_back(PageKind::AuxGPSComms);
    }
  }
  return plan;
}

namespace {

// The page is allocated with new and not deleted here; the pointer reaches the caller through the
// vector of GetSetupPages.
CRigvanePage* MakePage(PageKind kind, const CString& sensorType, SensorMountPoint mountPoint,
                       const WizardChoices& choices, const SetupPlan& plan)
{
  // The main receiver's name for the pages below; the second receiver goes by kBody instead.
  const CString sensor = IdentifierFromSensorMountPoint(mountPoint);
  switch (kind) {
  case PageKind::Dimensions:
    return new CTrencherDimensionsDlg();
  case PageKind::Boom: {
    auto* page = new CTrencherDlg();
    page->m_mountPoint = mountPoint;
    return page;
  }
  case PageKind::AntennaHeights: {
    auto* page = new CTrencherGPSAntennaHeights();
    page->m_hideBodySelector = plan.hideOrientationSelectors;
    page->m_hideBoomSelector = plan.hideOrientationSelectors;
    page->m_cuttingWheel = plan.cuttingWheel;
    page->m_sensorId = sensor;
    page->m_mountPoint = mountPoint;
    page->m_totalStation = sensorType == CTotalStation::StaticIdentifier();
    return page;
  }
  case PageKind::AntennaMounts: {
    auto* page = new CTrencherGPSAntennaMounts();
    page->m_attachmentType = choices.attachmentType;
    page->m_mountPoint = mountPoint;
    page->m_cuttingWheel = plan.cuttingWheel;
    return page;
  }
  case PageKind::LongRangeLink: {
    auto* page = new CLPSCommsLRBtDlg();
    page->m_mainAux = true;
    return page;
  }
  case PageKind::GNSSRadio: {
    auto* page = new CGNSSRadioDlg();
    page->m_gpsName = sensor;
    page->m_gpsType = sensorType;
    page->m_implementName = kBody;
    // One radio page serves both receivers: the body's is added to it, whereas precisions and
    // communication get a second page.
    if (mountPoint == SMP_BODY_AND_BOOM)
      page->AddGPSRecord(kBody, sensorType, kBody);
    return page;
  }
  case PageKind::GPSPrecisions:
  case PageKind::AuxGPSPrecisions: {
    auto* page = new CGPSPrecisionsDlg();
    // The same dialog class serves both receivers; the auxiliary kind points it at the body's
    // receiver and gives it another title.
    const bool aux = kind == PageKind::AuxGPSPrecisions;
    page->m_gpsName = aux ? CString(kBody) : sensor;
    page->m_gpsType = sensorType;
    if (aux)
      page->m_titleID = kAuxPrecisionsTitle;
    return page;
  }
  case PageKind::GPSComms:
  case PageKind::AuxGPSComms: {
    auto* page = new CGPSCommsDlg();
    const bool aux = kind == PageKind::AuxGPSComms;
    page->m_gpsName = aux ? CString(kBody) : sensor;
    page->m_gpsType = sensorType;
    if (aux) {
      page->m_secondary = true;
      page->m_titleID = kAuxCommsTitle;
    }
    return page;
  }
  default:
    // GetSetupPages leaves a null out of its list, so callers do not meet one there.
    return nullptr; // a page this library does not have
  }
}

} // namespace

} // namespace trencher_pages

void CTrencher::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorType,
                              SensorMountPoint mountPoint, CMachineOptionsDlg* options)
{
  using namespace trencher_pages;
  pages.clear();
  WizardChoices choices;
  choices.withOptionsPage = options != nullptr;
  // These two are static members of CRigvanePage, so they can be read without an options page too.
  choices.positionInput = CRigvanePage::m_positionInput;
  choices.sensorInput = CRigvanePage::m_sensorInput;
  // The model and attachment come from the trencher's own options page; any other chooses neither.
  if (const auto* own = dynamic_cast<const CTrencherOptionsDlg*>(options)) {
    // A null options fails the cast as well; both choices then stay empty and PlanSetupPages fixes
    // no settings.
    choices.model = own->m_modelName;
    choices.attachmentType = own->m_attachmentType;
  }
  const SetupPlan plan = PlanSetupPages(sensorType, mountPoint, choices);
  for (PageKind kind : plan.pages)
    if (CRigvanePage* page = PageIsBuilt(kind) ? MakePage(kind, sensorType, mountPoint, choices, plan) : nullptr)
      pages.push_back(page);
}
