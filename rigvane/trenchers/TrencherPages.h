// The trencher's setup page list.
//
// Each of the four trencher pages (dimensions, boom, antenna heights, antenna mounts) names the
// machine-file settings it edits by their element paths from the root, an Offset2D entry chosen
// by its name (`.../Offset2D[Name = "Left Leg"]/Ahead`). A trencher model fixes some of those
// settings; the wizard offers a page only when some of its settings are neither fixed by the
// model nor claimed by an earlier page, so that no setting is edited twice and a fixed one never.
//
// PlanSetupPages says which pages the wizard shows, in order, from the position sensor, its mount
// point and the wizard's choices; CTrencher::GetSetupPages makes the pages of that plan that this
// library has (PageIsBuilt) and leaves the others out.
#pragma once

#include "pemrin/SensorMountPoint.h"
#include "platform/base/String.h"

#include <set>
#include <vector>

namespace trencher_pages {

using SettingIds = std::set<CString>;

// The settings each trencher page edits (the set is emptied first).
void DimensionsSettingIds(SensorMountPoint mountPoint, SettingIds& ids);
void BoomSettingIds(SensorMountPoint mountPoint, SettingIds& ids);
void AntennaHeightsSettingIds(SensorMountPoint mountPoint, SettingIds& ids);
void AntennaMountsSettingIds(SensorMountPoint mountPoint, SettingIds& ids);

// For each page's settings, in page order: whether the page is offered. `fixed` starts as the
// model's fixed settings; an offered page's remaining settings join it, so a later page that
// edits only those is not offered.
std::vector<bool> OfferedPages(const std::vector<SettingIds>& pageIds, SettingIds fixed);

enum class PageKind {
  Dimensions,     // tracks, legs and implement width
  Boom,           // chain, pivot and wheel
  LongRangeLink,  // the total stations over the long-range link, labelled Main, Aux and Idle
  AntennaHeights, // antenna types and heights, orientation sensors
  AntennaMounts,  // antennas in plan
  GNSSRadio,      // for the sensor, and for mount point 16 also for "Body"
  GPSPrecisions,
  GPSComms,
  AuxGPSPrecisions, // mount point 16: the "Body" receiver's
  AuxGPSComms,      // mount point 16: the "Body" receiver's, marked auxiliary
};

// False for the pages whose classes this library does not have yet.
bool PageIsBuilt(PageKind kind);
const wchar_t* PageKindName(PageKind kind);

// What the page list depends on besides the sensor: whether the wizard shows an options page,
// the model and attachment type chosen on a trencher options page (empty without one), and the
// wizard's position input and sensor input.
struct WizardChoices {
  bool withOptionsPage = false;
  CString model;
  CString attachmentType;
  CString positionInput;
  CString sensorInput;
};

struct SetupPlan {
  std::vector<PageKind> pages;
  bool cuttingWheel = false;             // the attachment type chosen is the cutting wheel
  bool hideOrientationSelectors = false; // the heights page hides its body and boom selectors
};

SetupPlan PlanSetupPages(const CString& sensorType, SensorMountPoint mountPoint, const WizardChoices& choices);

// The title strings of the "Body" receiver's precisions and comms pages at mount point 16.
inline constexpr unsigned kAuxPrecisionsTitle = 14435; // "GPS Precisions (Aux Antenna)"
inline constexpr unsigned kAuxCommsTitle = 14436;      // "(Aux) GPS Comms Configuration"

} // namespace trencher_pages
