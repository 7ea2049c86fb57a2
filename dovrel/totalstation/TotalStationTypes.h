// The records and small enumerations every total station shares: one measurement of the
// instrument (TS_Measurement) with its validity bits, the instrument's unit and mode codes,
// the markers of values not yet known, and the string-table texts the stations show.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

// Validity bits of TS_Measurement::flags.
constexpr DWORD TS_DISTANCE_VALID = 0x1;
constexpr DWORD TS_HANGLE_VALID = 0x100;
constexpr DWORD TS_VANGLE_VALID = 0x200;
constexpr DWORD TS_ANGLES_VALID = TS_HANGLE_VALID | TS_VANGLE_VALID;
constexpr DWORD TS_STATUS_VALID = 0x40000;

// An integer that has no value yet (reflector type, battery status, no remote unit ...).
constexpr int TS_INT_UNSET = 0x7fffffff;
// The US survey foot in metres.
constexpr double TS_FOOT = 0.3048006096012192;

struct TS_Measurement {
  bool modelFlag = false;
  double horizontalAngle = 0.0; // radians
  double verticalAngle = 0.0;   // zenith angle, radians
  double slopeDistance = 0.0;   // metres
  DWORD flags = 0;
  int status = 0;    // the instrument's status character ('0' .. '3')
  int target = 0;    // '*', 't' or '?'
  DWORD time = 0;    // tick count when the measurement arrived
  int angleUnit = 0; // 0 degrees, 1 gon, 2 mil
  int distanceUnit = 0; // 0 metres, 1 a foot unit
  double modelValue1 = 0.0;
  double modelValue2 = 0.0;
  unsigned char modeTag = 0; // the station class's mode, copied into every measurement it makes

  bool HasDistance() const { return (flags & TS_DISTANCE_VALID) != 0; }
  bool HasAngles() const { return (flags & TS_ANGLES_VALID) == TS_ANGLES_VALID; }
};

// How angle texts of the instrument are read.
enum TS_AngleUnits : int { TS_ANGLE_DDDMMSS = 0, TS_ANGLE_GON = 1 };

// The distance-measurement level; the base's default is 4.
enum TS_EDMLevel : int { TS_EDM_LEVEL_1 = 1, TS_EDM_LEVEL_2 = 2, TS_EDM_LEVEL_3 = 3, TS_EDM_LEVEL_4 = 4 };

// The status of a quick-lock request.
enum TS_QuickLockReturn : int {
  TS_QUICKLOCK_DONE = 0,
  TS_QUICKLOCK_RETRY = 1,
  TS_QUICKLOCK_RUNNING = 2,
  TS_QUICKLOCK_NONE = 3,
  TS_QUICKLOCK_STOPPED = 6,
};

// The robotic station's automatic-tracking modes, as their characters.
enum TS_AutoTrackMode : char {
  TS_AUTOTRACK_NONE = 0,
  TS_AUTOTRACK_OFF = '0',
  TS_AUTOTRACK_SEARCH = '1',
  TS_AUTOTRACK_SEARCHING = '2',
  TS_AUTOTRACK_LOST = '3',
};

enum TS_TiltMode : char { TS_TILT_OFF = '1', TS_TILT_SINGLE = '2', TS_TILT_DUAL = '3' };
enum TS_ZeroVertical : int { TS_ZERO_VERTICAL_ZENITH = 0, TS_ZERO_VERTICAL_HORIZON = 1 };
enum TS_DistUnits : int { TS_DIST_METRES = 0, TS_DIST_FEET = 1 };
enum TS_SearchMode : char { TS_SEARCH_SPIRAL = '1', TS_SEARCH_OTHER = '2' };

// Texts of the library's string table the stations show.
namespace tsstrings {
constexpr UINT kConfigureRadioMenu = 15181; // "Configure LPS radio..."
constexpr UINT kConfigureRadioImage = 15082;
constexpr UINT kConnected = 15201;           // "Connected !"
constexpr UINT kNoResponse = 15224;          // "No response from TotalStation"
constexpr UINT kHalvexManual = 15327;        // "Halvex Legacy Manual"
constexpr UINT kNotResponding = 15364;       // "Total Station is not responding ..."
constexpr UINT kMeasurementFailed = 15369;   // "Total-Station measurement failed ! ..."
constexpr UINT kNotConnected = 15616;        // "Not connected"
constexpr UINT kSearchingForPrism = 15769;   // "Searching for prism..."
constexpr UINT kHalvexRobotic = 15977;       // "Halvex Legacy Robotic"
constexpr UINT kTotalStation = 15981;        // "Total Station"
constexpr UINT kTrackingOK = 15986;          // "Tracking OK"
} // namespace tsstrings
