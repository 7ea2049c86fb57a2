// The lines of the site text panel: the navigation values a machine view supplies before each
// render, the panel's display flags and sensor states, and the text of each kind of line made
// from them in the user's units. CSiteTextButton (SiteTextButton.h) keeps one SiteTextValues
// under its lock and draws these texts; tests check them as tables.
#pragma once

#include "platform/base/String.h"
#include "zentha/GeoTypes.h"

#include <climits>
#include <vector>

class CQuantityUnits;

// The kind of a line: 0 to 33; any other value gives an empty line.
using SiteTextItemID = int;
inline constexpr int SITETEXT_ITEM_COUNT = 34;
inline constexpr SiteTextItemID SITETEXT_SENSOR_WARNING = 24;
inline constexpr SiteTextItemID SITETEXT_SENSOR_STATUS = 27;

// The no-value of the int states (tracking status, slaughter count, item size).
inline constexpr int SITETEXT_NONE = INT_MAX;

struct SiteTextValues {
  // Navigation values: reset before every render, then filled by the machine's hook.
  double surfaceElevation = GEO_UNSET;
  double surfaceCutFill = GEO_UNSET;
  double surfaceGrade = GEO_UNSET;
  double targetGrade = GEO_UNSET;
  double verticalOffset = GEO_UNSET;
  double station = GEO_UNSET;
  double offset = GEO_UNSET;
  double unshownValue = GEO_UNSET;
  double alongLineDistance = GEO_UNSET;
  double crossDistance = GEO_UNSET;
  double cutFill = GEO_UNSET;
  double distance = GEO_UNSET;
  double azimuth = GEO_UNSET;
  double deltaNorth = GEO_UNSET;
  double deltaEast = GEO_UNSET;
  double sidewaysDistance = GEO_UNSET;
  double inOutDistance = GEO_UNSET;
  double requiredBearing = GEO_UNSET;
  double tsSidewaysDistance = GEO_UNSET;
  double tsInOutDistance = GEO_UNSET;
  double targetNorth = GEO_UNSET;
  double targetEast = GEO_UNSET;
  double targetElevation = GEO_UNSET;
  double north = GEO_UNSET;
  double east = GEO_UNSET;
  double elevation = GEO_UNSET;
  CString pointName;
  CString furtherText1;
  CString furtherText2;
  CString targetDescription;
  int guidanceMode = 0;
  double horizontalRMS = GEO_UNSET;
  double verticalRMS = GEO_UNSET;
  // Kept across renders.
  CString positionSensorText;
  int tiltCompassState = 0; // 1 tilt calibration required, 2 tilt over, 3 magnetic interference,
                            // 4 magnetic field too strong
  bool positionQualityGood = true;
  double previousHorizontalRMS = GEO_UNSET;
  double previousVerticalRMS = GEO_UNSET;
  // Display flags.
  bool totalStationInformation = false;
  bool lowPrecisionWarning = true;
  bool lowQualityPositionWarning = false;
  bool daylightInformation = false;
  bool bothCutFills = false;
  bool usepzGPS = false;
  double maxHorizontalRMS = GEO_UNSET;
  double maxVerticalRMS = GEO_UNSET;
  // Sensor states the setters write.
  int trackingStatus = SITETEXT_NONE;
  bool batteryLow = false;
  bool tiltOver = false;
  int slaughterCount = SITETEXT_NONE;
  double equipmentHeight = GEO_UNSET;
  CString customMessage;

  // Sets the navigation values back to unset, the texts to empty and the guidance mode to 0.
  void ResetNavigation();
};

// The text of one line; elevation lines are empty unless the unit system is 3D.
CString FormatSiteTextItem(const SiteTextValues& values, SiteTextItemID id, const CQuantityUnits& units);

// The size class of an item size in tenths of a point: 0 up to 100, 1 up to 125, 2 up to 150,
// 3 up to 200, 4 above.
int SiteTextSizeClass(int size);

// The keywords the drawing replaces by arrows.
inline constexpr const wchar_t* SITETEXT_FILL_KEYWORD = L"Fill: ";
inline constexpr const wchar_t* SITETEXT_CUT_KEYWORD = L"Cut: ";

// One piece of a line as drawn: a text run, or the fill or cut arrow.
struct SiteTextPiece {
  enum Kind { Text, FillArrow, CutArrow } kind = Text;
  CString text;
};
// Splits a line at its cut and fill keywords: the part before a keyword, the arrow in place of
// everything up to and including the first ": " after it, and so on; then the rest.
std::vector<SiteTextPiece> SplitSiteTextLine(const CString& line);
