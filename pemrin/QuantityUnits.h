// CQuantityUnits: the unit system of the suite. It holds the user's unit choices and turns
// quantities in internal units (metres, square metres, cubic metres, radians; a grade travels as
// its slope angle) into display and edit texts in those units, and typed texts back. It also
// holds the supervisor lock store and the supervisor password.
//
// One process-wide instance (Instance/DestroyInstance) is read from and written to the units
// record of the site-parameters file; code that needs settings of its own takes a private copy
// with LocalInstance and changes only that.
//
// Text operations write into a caller's buffer and return it: at most 65 characters including
// the terminator. A length of -1 means the buffer holds any result; a larger length counts as 65;
// otherwise the text is cut to length - 1 characters, the rest of the first length characters is
// zeroed and the last is the terminator. An unset value (GEO_UNSET) gives an empty text
// (latitudes and longitudes: "N/A"); a distance, area or volume beyond 1e10 gives "Too large".
// Numbers are written and read with '.' as decimal point whatever the process locale is.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"
#include "zentha/GeoTypes.h"

#include <locale.h>

#include <array>
#include <map>
#include <vector>

class CXMLSiteFile;

enum units_HorizontalDistance : int {
  hdist_Meters = 0,
  hdist_USSurveyFeet = 1,
  hdist_IntFeet = 2,
  hdist_FeetInches = 3
};
enum units_VerticalDistance : int {
  vdist_Meters = 0,
  vdist_USSurveyFeet = 1,
  vdist_IntFeet = 2,
  vdist_FeetInches = 3
};
// Decimals of a distance or grade; for feet and inches the fraction of an inch.
enum units_Precision : int { prec_0dp = 0, prec_1dp = 1, prec_2dp = 2, prec_3dp = 3, prec_4dp = 4 };
enum units_Length : int {
  length_Meters = 0,
  length_Feet = 1,
  length_Inches = 2,
  length_Centimeters = 3,
  length_FeetInches = 4
};
enum units_VerticalCircle : int { vcircle_ZeroAtZenith = 0, vcircle_ZeroLevel = 1 };
enum units_Angles : int { angles_DMS = 0, angles_Gons = 1, angles_Degrees = 2 };
enum units_Bearings : int {
  bearings_DMS = 0,
  bearings_Quadrant = 1,
  bearings_Gons = 2,
  bearings_Degrees = 3
};
enum units_Grade : int { grade_Percent = 0, grade_RunRise = 1, grade_RiseRun = 2, grade_PerMille = 3 };
// Plain distance, or stations of 100, 10 or 1000 units.
enum units_Stationing : int {
  stationing_Plain = 0,
  stationing_100 = 1,
  stationing_10 = 2,
  stationing_1000 = 3
};
enum units_Area : int { area_SquareMeters = 0, area_SquareFeet = 1, area_Acres = 2, area_Hectares = 3 };
enum units_Volume : int { volume_CubicMeters = 0, volume_CubicYards = 1 };
enum units_Coords : int { coords_NEE = 0, coords_ENE = 1, coords_XYZ = 2, coords_XYZSouthAzimuth = 3 };
enum units_Dimension : int { dimension_2D = 0, dimension_3D = 1 };
// Which distance a quantity is; any other value is no distance.
enum units_Type : int { type_HorizontalDistance = 0, type_VerticalDistance = 1 };

class CQuantityUnits {
public:
  // --- Lifetime ---
  // The process-wide instance, created with the defaults on the first call; null only when it
  // cannot be allocated.
  static CQuantityUnits* Instance();
  // As Instance(), but a newly created instance reads the units record of the site file.
  static CQuantityUnits* Instance(CXMLSiteFile& file);
  static void DestroyInstance();
  // A private instance with the defaults and the unit choices of the process-wide instance.
  static CQuantityUnits* LocalInstance();
  // p is null or a pointer returned by LocalInstance.
  static void DestroyLocalInstance(CQuantityUnits* p);

  // Copies the unit choices, the pop-ups flag, the unit restriction, the use-bearings flag and
  // the bearing offset; not the password, the supervisor flags, the locks or the texts.
  CQuantityUnits& operator=(const CQuantityUnits& other);
  CQuantityUnits(const CQuantityUnits&) = delete;

  // --- Installation settings of the supervisor password ---
  // The initial supervisor password of a new instance: the mining edition's default when the
  // application name is "Trelvask" (case-blind), else the standard default. Both are settings
  // of the installation; SetDefaultSupervisorPasswords replaces them (null keeps a value).
  static void SetDefaultSupervisorPasswords(const wchar_t* standard, const wchar_t* mining);
  static CString DefaultSupervisorPassword(const wchar_t* applicationName);

  // --- Persistence ---
  // Writes the units record into the site file (modify, else remove and create).
  void BuildXML(CXMLSiteFile& file);
  // The registry writer: no key path is ever set, so it writes nothing.
  void Save();

  // --- Choices ---
  units_HorizontalDistance HorizontalDistance() const { return m_horizontalDistance; }
  void SetHorizontalDistance(units_HorizontalDistance v) { m_horizontalDistance = v; }
  units_Precision DistancePrecision() const { return m_distancePrecision; }
  void SetDistancePrecision(units_Precision v) { m_distancePrecision = v; }
  units_VerticalDistance VerticalDistance() const { return m_verticalDistance; }
  void SetVerticalDistance(units_VerticalDistance v) { m_verticalDistance = v; }
  units_Angles Angles() const { return m_angles; }
  void SetAngles(units_Angles v) { m_angles = v; }
  units_Bearings Bearings() const { return m_bearings; }
  void SetBearings(units_Bearings v) { m_bearings = v; }
  units_Length Length() const { return m_length; }
  void SetLength(units_Length v) { m_length = v; }
  units_VerticalCircle VerticalCircle() const { return m_verticalCircle; }
  units_Grade Grade() const { return m_grade; }
  void SetGrade(units_Grade v) { m_grade = v; }
  units_Precision GradePrecision() const { return m_gradePrecision; }
  void SetGradePrecision(units_Precision v) { m_gradePrecision = v; }
  units_Stationing Stationing() const { return m_stationing; }
  void SetStationing(units_Stationing v) { m_stationing = v; }
  units_Area Area() const { return m_area; }
  void SetArea(units_Area v) { m_area = v; }
  units_Volume Volume() const { return m_volume; }
  void SetVolume(units_Volume v) { m_volume = v; }
  units_Coords Coords() const { return m_coords; }
  void SetCoords(units_Coords v) { m_coords = v; }
  units_Dimension Dimension() const { return m_dimension; }
  void SetDimension(units_Dimension v) { m_dimension = v; }
  int UnitRestriction() const { return m_unitRestriction ? 1 : 0; }
  void SetUnitRestriction(bool v) { m_unitRestriction = v; }
  int UseBearing() const { return m_useBearings ? 1 : 0; }
  void SetUseBearings(int v) { m_useBearings = v == 1; }
  double BearingOffset() const { return m_bearingOffset; }
  void SetBearingOffset(double v) { m_bearingOffset = v; }
  int PopUpsEnabled() const { return m_popUpsEnabled; }
  void EnablePopUps(int v) { m_popUpsEnabled = v; }

  // String ids of the names of the entries of each choice (0 for an index outside the table).
  UINT HorizontalDistanceString(int index) const;
  UINT VerticalDistanceString(int index) const;
  UINT DistancePrecisionString(int index) const;
  UINT GradePrecisionString(int index) const;
  UINT LengthString(int index) const;
  UINT AngleString(int index) const;
  UINT BearingsString(int index) const;
  UINT GradeString(int index) const;
  UINT StationingString(int index) const;
  UINT AreaString(int index) const;
  UINT VolumeString(int index) const;
  UINT CoordString(int index) const;
  UINT DimensionString(int index) const;

  // --- Derived values ---
  int HDistPrecision() const;
  int VDistPrecision() const;
  int GradientPrecision() const;
  int LengthPrecision() const;
  // Inch-fraction denominator of the distance precision: 0, 2, 4, 8, and 16 for any other.
  int DistancePrecisionDenominator() const;
  int QuantityPrecision(units_Type type) const;
  bool NortherlyOrdinateFirst() const;
  double NortherlyDirection() const;
  // A locale for callers that format or parse numbers independently of the user's settings.
  locale_t GetEnglishLocale() const { return m_englishLocale; }
  ULONG GetEnglishLocaleId() const { return 3081; }

  // --- Conversions (GEO_UNSET passes unchanged; a unit outside its table gives GEO_UNSET) ---
  double HDistanceToMetres(double x) const;
  double MetresToHDistance(double m) const;
  double VDistanceToMetres(double x) const;
  double MetresToVDistance(double m) const;
  double LengthToMetres(double x) const;
  double MetresToLength(double m) const;
  double AngleToRadians(double x) const;
  double RadiansToAngle(double r) const;
  double BearingToRadians(double x) const;
  double RadiansToBearing(double r) const;
  double AreaToSquareMetres(double x) const;
  double SquareMetresToArea(double a) const;
  double VolumeToCubicMetres(double x) const;
  double CubicMetresToVolume(double v) const;
  // Slope angle to a grade value in the current grade unit and back.
  double RadiansToGrade(double slope) const;
  double GradeToRadians(double g) const;
  // The smallest vertical step the current display shows, in metres.
  double VDistanceResolution() const;
  // x rounded to n decimals (n may be negative), halves away from zero.
  static double RoundToDecimal(double x, short n);

  // --- Distance, station, area and volume texts ---
  wchar_t* FormatHDistance(double value, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatVDistance(double value, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatLength(double value, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatLengthmm(double value, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatStationing(double value, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatArea(double value, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatVolume(double value, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatHDistanceForEdit(double value, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatVDistanceForEdit(double value, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatLengthForEdit(double value, int decimals, wchar_t* buffer, int length) const;
  // Feet, inches and the inch fraction of the distance precision ('5'3½"'); width pads the feet
  // with zeros. At most count characters are written, the terminator included.
  wchar_t* FormatFeetAndInches(double metres, wchar_t* buffer, int count, int width) const;
  // The typing form of feet and inches: '5.3' or '5.3.1/2'.
  wchar_t* FormatFeetAndInchesForEdit(double metres, wchar_t* buffer, int count) const;
  const wchar_t* FormatFloatQuantity(double value, CString& out, int decimals, units_Type type,
                                     bool forEdit) const;

  // --- Angle, bearing, grade and latitude texts ---
  // precision: 3 or more degrees, minutes and seconds; 1 or 2 degrees and minutes; 0 or less
  // degrees; the decimals in gons and decimal degrees.
  wchar_t* FormatBearing(double bearing, wchar_t* buffer, int length, int precision) const;
  wchar_t* FormatHAngle(double angle, wchar_t* buffer, int length) const;
  wchar_t* FormatAngleForEdit(double bearing, wchar_t* buffer, int length) const;
  wchar_t* FormatLatitude(double latitude, wchar_t* buffer, int length) const;
  wchar_t* FormatLongitude(double longitude, wchar_t* buffer, int length) const;
  wchar_t* FormatGrade(double slope, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatPercentGrade(double slope, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatDegreesGrade(double slope, int decimals, wchar_t* buffer, int length) const;
  wchar_t* FormatGradeForEdit(double slope, int decimals, wchar_t* buffer, int length) const;
  const wchar_t* FormatLatitudeForEdit(double latitude, CString& out) const;
  const wchar_t* FormatLongitudeForEdit(double longitude, CString& out) const;

  // --- Parsing typed quantities (an empty text gives GEO_UNSET, no number reads as 0) ---
  double ParseDistance(const wchar_t* text) const;
  double ParseVDistance(const wchar_t* text) const;
  double ParseLength(const wchar_t* text) const;
  double ParseFeetAndInches(const wchar_t* text) const;
  double ParseBearing(const wchar_t* text) const;
  double ParseGrade(const wchar_t* text) const;
  // A latitude or longitude beyond 90 or 180 degrees gives GEO_UNSET.
  double ParseLatitude(const wchar_t* text) const;
  double ParseLongitude(const wchar_t* text) const;
  double ParseFloatQuantity(const wchar_t* text, units_Type type) const;
  // A distance as its edit text of `decimals` reads it back, in metres: what a user gets who
  // types the value as an edit of that precision shows it. Where the edit text holds no number
  // (an unset value, or one too large to show) the value itself.
  double HDistanceAsEdited(double value, int decimals) const;
  double VDistanceAsEdited(double value, int decimals) const;
  double LengthAsEdited(double value, int decimals) const;
  // Edits a distance of `type` on the numeric keypad, starting from its edit form; true with the
  // typed value on OK, false with the value unchanged otherwise.
  bool EditFloatQuantity(double& value, units_Type type);

  // --- Coordinate labels, ordinate texts and date texts ---
  // Labels are held in the instance and valid until its next label call.
  const wchar_t* XOrdinateLabel(bool brief);
  const wchar_t* YOrdinateLabel(bool brief);
  const wchar_t* ZOrdinateLabel(bool brief);
  const wchar_t* XDeltaLabel(bool brief);
  const wchar_t* YDeltaLabel(bool brief);
  const wchar_t* ZDeltaLabel(bool brief);
  const wchar_t* FormatXOrdinate(const geo_nee& point, CString& out, int withLetter, int display) const;
  const wchar_t* FormatYOrdinate(const geo_nee& point, CString& out, int withLetter, int display) const;
  const wchar_t* FormatZOrdinate(const geo_nee& point, CString& out, int withLetter, int display) const;
  // 'Tuesday, June 8th, 2021, 8:45AM'
  wchar_t* FormatSystemTime(SYSTEMTIME time, wchar_t* buffer, int length) const;
  // 'Tuesday, June 8th, 2021'
  wchar_t* FormatSystemDate(SYSTEMTIME time, wchar_t* buffer, int length) const;
  // '08Jun2021_084518'
  const wchar_t* FormatLogTime(SYSTEMTIME time, CString& out) const;

  // --- Supervisor lock store ---
  bool SupervisorModeActive() const { return m_supervisorMode; }
  void SetSupervisorModeActive(bool v) { m_supervisorMode = v; }
  bool SupervisorDialogLockdownActive() const { return m_dialogLockdown; }
  void SetSupervisorDialogLockdownActive(bool v) { m_dialogLockdown = v; }
  bool SupervisorButtonLockdownActive() const { return m_buttonLockdown; }
  void SetSupervisorButtonLockdownActive(bool v) { m_buttonLockdown = v; }
  bool SupervisorMenuLockdownActive() const { return m_menuLockdown; }
  void SetSupervisorMenuLockdownActive(bool v) { m_menuLockdown = v; }
  CString& SupervisorPassword() { return m_supervisorPassword; }
  void SetSupervisorPassword(const wchar_t* password) { m_supervisorPassword = password ? password : L""; }
  // The dialog locks by dialog template id; the window-handle forms of the controls resolve the
  // dialog's template id and call these.
  void LockDialogCtrlById(WORD dialogId, UINT controlId);
  void UnlockDialogCtrlById(WORD dialogId, UINT controlId);
  bool IsDialogCtrlLockedById(WORD dialogId, UINT controlId) const;
  // The window-handle forms: the window must be a VU21GenericDlg, named by its template id
  // taken as 16 bits. Any other window is ignored by lock and unlock and reads as unlocked.
  void LockDialogCtrl(HWND dialog, UINT controlId);
  void UnlockDialogCtrl(HWND dialog, UINT controlId);
  bool IsDialogCtrlLocked(HWND dialog, UINT controlId) const;
  void UnlockAllDialogCtrls();
  // Locked menu commands: ascending, without duplicates (as far as the lock calls go).
  void LockMenuItem(UINT commandId);
  void UnlockMenuItem(UINT commandId);
  bool IsMenuItemLocked(UINT commandId) const;
  void UnlockAllMenuItems();
  const std::vector<UINT>& LockedMenuItems() const { return m_lockedMenuItems; }
  const std::map<WORD, std::vector<UINT>>& LockedDialogCtrls() const { return m_dialogLocks; }

  // One entry of a unit table: the string id of the name, how many internal units one display
  // unit is, and the default number of decimals where the table has one.
  struct UnitEntry {
    UINT nameId;
    double factor;
    int decimals;
  };

protected:
  CQuantityUnits();
  explicit CQuantityUnits(CXMLSiteFile& file);
  virtual ~CQuantityUnits();

  void Initialise();
  void Uninitialise();
  void InitialiseLocaleInformation();
  void UninitialiseLocaleInformation();

private:
  friend struct QuantityUnitsRegistry;

  void ReadFromSiteFile(CXMLSiteFile& file);
  // The text operations of one distance unit, shared by the horizontal and vertical forms.
  CString DistanceText(double metres, double shown, int decimals, int unit, bool forEdit) const;
  CString StationText(double value, int decimals) const;
  CString LatitudeEditText(double angle) const;
  double ParseGeographic(const wchar_t* text, double limitDegrees) const;
  const wchar_t* SetLabel(const CString& text);

  CString m_registryKey;
  CString m_label;
  units_HorizontalDistance m_horizontalDistance = hdist_USSurveyFeet;
  units_Precision m_distancePrecision = prec_3dp;
  units_VerticalDistance m_verticalDistance = vdist_USSurveyFeet;
  units_Angles m_angles = angles_DMS;
  units_Bearings m_bearings = bearings_DMS;
  units_Length m_length = length_Feet;
  units_VerticalCircle m_verticalCircle = vcircle_ZeroAtZenith;
  units_Grade m_grade = grade_Percent;
  units_Precision m_gradePrecision = prec_3dp;
  units_Stationing m_stationing = stationing_100;
  units_Area m_area = area_SquareFeet;
  units_Volume m_volume = volume_CubicYards;
  units_Coords m_coords = coords_NEE;
  units_Dimension m_dimension = dimension_3D;
  int m_popUpsEnabled = 1;
  bool m_unitRestriction = false;
  bool m_useBearings = false;
  double m_bearingOffset = GEO_UNSET;
  CString m_overflowText;
  bool m_supervisorMode = false;
  bool m_menuLockdown = false;
  bool m_dialogLockdown = false;
  bool m_buttonLockdown = false;
  CString m_supervisorPassword;
  std::map<WORD, std::vector<UINT>> m_dialogLocks;
  std::vector<UINT> m_lockedMenuItems;

  std::array<UnitEntry, 4> m_hdistTable{};
  std::array<UnitEntry, 5> m_precisionTable{};
  std::array<UnitEntry, 4> m_vdistTable{};
  std::array<UnitEntry, 5> m_lengthTable{};
  std::array<UnitEntry, 2> m_verticalCircleTable{};
  std::array<UnitEntry, 3> m_angleTable{};
  std::array<UnitEntry, 4> m_bearingTable{};
  std::array<UnitEntry, 4> m_gradeTable{};
  std::array<UnitEntry, 4> m_stationingTable{};
  std::array<UnitEntry, 4> m_areaTable{};
  std::array<UnitEntry, 2> m_volumeTable{};
  std::array<UnitEntry, 4> m_coordTable{};
  std::array<UnitEntry, 2> m_dimensionTable{};

  locale_t m_englishLocale = nullptr;

  static CQuantityUnits* m_singleton;
};
