// The decisions of the GNSS status buttons, made from a copy of a button's state taken under its
// lock: the face colour and whether a warning stands, the warning text, the radio-link icon and
// the value texts. The buttons (GPSElevationControlButton.h, GPSButtonFamily.h) draw what these
// functions decide; tests check the decisions as tables without any window.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "zentha/GeoTypes.h"

#include <climits>

class CQuantityUnits;

// Which GNSS button draws: the elevation button (and the precision-GNSS button, which keeps its
// rendering) or one of the family members with rules of their own.
enum class GPSButtonKind { Elevation, Autonomous, DGPS, Drill, DumpTruck, SnowGroomer };

// Bits of the receiver driver's position fix code that the buttons test.
inline constexpr unsigned short GPSFIX_SATELLITES = 0x02;
inline constexpr unsigned short GPSFIX_CORRECTIONS = 0x04;
inline constexpr unsigned short GPSFIX_RADIO_LINK = 0x08;
inline constexpr unsigned short GPSFIX_INITIALISED = 0x10;

// The no-count value of the dump truck's haul count.
inline constexpr int GPS_NO_HAUL_COUNT = INT_MAX;

// What the site's coordinate transformation answered when the state was copied.
struct GPSTransformationState {
  bool calibrated = true;
  bool geoidNamed = false; // a geoid file name is configured
  bool geoidSet = false;
  bool projectionNamed = false; // a projection name is configured
  bool projectionSet = false;
};

// Everything a GNSS button's render reads, copied in one piece.
struct GPSButtonState {
  // Shared sensor-button state.
  bool comms = false;
  bool displayAuto = false;
  bool autoOn = false;
  bool autoBad = false;
  bool withinDesignArea = false;
  bool withinAvoidanceArea = false;
  bool dogboneCalibrated = true;
  bool secondarySensorsOnline = true;
  bool controllerConnected = true;
  bool komatsuConnected = true;
  bool liebherrConnected = true;
  double slopeOffset = 0.0;
  bool siteClientActive = false;
  bool siteClientConnected = false;
  bool siteClientMail = false;
  bool relativePositionValid = true;
  bool large = false;
  bool wide = false;
  // The GNSS button's own state.
  double setCut = GEO_UNSET;
  double cut = GEO_UNSET;
  geo_nee nez{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double inclination = GEO_UNSET;
  double thirdAttitude = GEO_UNSET;
  double azimuth = GEO_UNSET;
  double fourthAttitude = GEO_UNSET;
  bool initialised = true;
  bool headingValid = true;
  bool positionDataValid = false;
  bool ebriskInLine = false;
  bool mastlessNotSet = false;
  bool mastless = false;
  bool lowPrecisions = false;
  bool configuringGPS = false;
  bool razorivReady = true;
  bool razorivBodyReady = true;
  bool withinLocalizationLimits = true;
  bool insideBeam = true;
  bool insideBeamAllowed = false;
  unsigned short positionFix = 0;
  int linkCorrectionAge = 0;
  int haulCount = GPS_NO_HAUL_COUNT;
  bool positionAcceptable = false;
  // Members' additions: the snow groomer's heading state and the custom value of key 0 (the
  // drill's total drilled depth, the snow groomer's second cut).
  bool headingInitialising = false;
  double customValue0 = GEO_UNSET;
  GPSTransformationState transformation;

  bool AllNEZSet() const { return nez.north != GEO_UNSET && nez.east != GEO_UNSET && nez.elev != GEO_UNSET; }
  bool CutValid() const { return cut != GEO_UNSET; }
};

// Kinds that stop counting the cut while the driver does not accept the position.
bool GPSHidesCutWhileNotAcceptable(GPSButtonKind kind);

// The render's working copy: the state with the cut made unset where the kind says so.
GPSButtonState GPSRenderCopy(GPSButtonKind kind, const GPSButtonState& state);

// Which colour case a render found.
enum class GPSColourCase { Fault, LowPrecision, OutsideLimits, Normal };

struct GPSFaceDecision {
  GPSColourCase colourCase = GPSColourCase::Normal;
  COLORREF colour = 0;
  // For the three fault cases always true (the warning start is set when the flag was clear);
  // for the normal case the warning flag computed afresh.
  bool warning = false;
};

inline constexpr COLORREF GPS_RED = RGB(255, 0, 0);
inline constexpr COLORREF GPS_AMBER = RGB(255, 200, 0);
inline constexpr COLORREF GPS_ORANGE = RGB(255, 128, 0);
inline constexpr COLORREF GPS_GREEN = RGB(153, 255, 0);
inline constexpr COLORREF GPS_BLUE = RGB(0, 128, 255);

// The face colour and warning of a render copy; `normal` is the button's NormalButtonColor.
GPSFaceDecision DecideGPSFace(GPSButtonKind kind, const GPSButtonState& copy, COLORREF normal);

// The string id of the warning text a render copy shows (first matching entry of the kind's
// list); 0 when none applies.
UINT GPSWarningTextID(GPSButtonKind kind, const GPSButtonState& copy);

// The warning flag and start after a render's colour decision at tick `now`.
void ApplyGPSWarning(const GPSFaceDecision& face, DWORD now, bool& warningFlag, DWORD& warningStart);

// The radio-link icon: drawn or not in this render (blinking), and crossed out.
struct GPSRadioIcon {
  bool draw = true;
  bool cross = false;
};
// Decides the icon at tick `now` and moves the blink start as the blinking needs.
GPSRadioIcon DecideGPSRadioIcon(bool comms, int linkCorrectionAge, DWORD now, DWORD& blinkStart);

// Value texts, in the user's units.
// "+" or "-" and the absolute set cut; the unit system's text of the unset value when unset.
CString GPSSetCutText(const CQuantityUnits& units, double setCut);
// The unsigned cut of the kind's rules (the snow groomer shows the negated cut); empty when the
// kind hides it in this render.
CString GPSCutText(GPSButtonKind kind, const CQuantityUnits& units, const GPSButtonState& copy, bool warning);
// The signed slope offset as a grade with one decimal; empty inside +-0.000873 rad.
CString GPSSlopeText(const CQuantityUnits& units, double slopeOffset);
// The dump truck's haul text: the "Haul:" label directly followed by the count; empty without a
// count. The label is passed in (a string of the resource chain).
CString GPSHaulText(const CString& label, int haulCount);

// The receiver icon's bitmap id of the elevation button and the members that keep its icon
// choice: mastless not set, then mastless, then the Ebrisk receiver, else the plain receiver.
UINT SelectGPSReceiverIcon(bool large, bool mastlessNotSet, bool mastless, bool ebriskInLine);

// The precision-GNSS button's receiver icon: the corner-of-transmitter icon, else while a
// transmitter's beam is active the inside- or outside-beam icon of transmitters 1 to 4 (any
// other id: the beam-active icon), else the beam-not-active icon.
UINT SelectPzGPSIcon(bool large, bool cornerOfTx, bool sorvikActive, bool insideBeam, int txID);

// The precision-GNSS button's normal face: blue at a transmitter's corner or while a beam is
// active, else the GNSS green.
COLORREF PzGPSNormalColor(bool cornerOfTx, bool sorvikActive);
