// The excavator's setup page list and the choices of its options page.
//
// PlanSetupPages says which pages the setup wizard shows for an excavator, in order, from the
// position sensor, its mount point and the wizard's choices; CExcavator::GetSetupPages makes the
// pages of that plan. The options
// page offers the control interface "None" and records the excluding triples below.
#pragma once

#include "pemrin/SensorMountPoint.h"
#include "platform/base/String.h"

#include <array>
#include <vector>

class CMachineOptionsDlg;

namespace excavator_setup {

enum class PageKind {
  GPSComms,             // the receiver's comms page
  LPSComms,             // the total station's comms page
  AntennaMounts,        // antennas (or prism) in plan
  AntennaHeights,       // antenna type and heights, boom pivot height
  IMUMounts,
  LPSAntennaOffsets,
  BoomAndSensors,       // frame and sensors
  Stick,
  BucketSensorMounting, // hitch
  Buckets,              // attachments
  LPSRadio,             // the total station's radio page (a second comms page)
  LPSPrecision,
  GPSPrecisions,
  GNSSRadio,
  AudibleGuidance,
};

const wchar_t* PageKindName(PageKind kind);

// What the page list depends on besides the sensor: whether the wizard shows an options page,
// and its position input and sensor input.
struct WizardChoices {
  bool withOptionsPage = false;
  CString positionInput;
  CString sensorInput;
};

// The sensor identifier's kind: a GNSS receiver when it holds the receiver identifier, a total
// station when it holds the total-station identifier (both may hold).
bool IsGNSS(const CString& sensorId);
bool IsTotalStation(const CString& sensorId);
// True for the position inputs of the sensor hub and the control boxes.
bool IsHubOrControlBoxInput(const CString& positionInput);

std::vector<PageKind> PlanSetupPages(const CString& sensorId, SensorMountPoint mountPoint,
                                     const WizardChoices& choices);

// (position input, control interface, sensor input): with that position input chosen, the control
// interface and the sensor input are not offered; an empty text names nothing.
struct ExcludedTriple {
  const wchar_t* positionInput;
  const wchar_t* controlInterface;
  const wchar_t* sensorInput;
};
inline constexpr std::size_t kExcludedTriples = 10;
const std::array<ExcludedTriple, kExcludedTriples>& ExcludedTriples();
// The further triple of a total-station machine (identifier alone or followed by "+").
inline constexpr ExcludedTriple kTotalStationTriple{L"Dostrel-SLR4", L"Farnook Engcon", L""};
bool AddsTotalStationTriple(const CString& sensorId);

// Fills an options page: the control interface "None" and the triples, in this order.
void FillOptionsPage(CMachineOptionsDlg& page, const CString& sensorId);

} // namespace excavator_setup
