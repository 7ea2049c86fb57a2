/*
 * Turns a copied button state into what one render shows: the face colour and warning flag, the
 * warning text, the icon ids and the value texts. GPSRenderCopy has to run first, because the cut
 * it may unset is read by the face, text and cut rules. Colour and text are decided separately,
 * the colour by DecideGPSFace and the text by an ordered list per kind, so a new condition needs
 * an entry in both to get both. No state is kept here between renders: the warning flag, its start
 * tick and the blink start belong to the caller and are moved through references.
 */
#include "pemvis/GPSButtonState.h"

#include "pemrin/QuantityUnits.h"
#include "pemvis/GPSButtonStrings.h"

#include <cmath>
#include <cstddef>

namespace {

// The fault case every GNSS button shares: no link to the receiver, the receiver being
// configured, a position the driver does not accept, or the slope sensors offline.
bool CommonFault(const GPSButtonState& s)
{
  // A freshly constructed state has comms and positionAcceptable false, so it counts as a fault
  // for each kind until the setters have reported otherwise.
  return !s.comms || s.configuringGPS || !s.positionAcceptable || !s.secondarySensorsOnline;
}

// Each kind starts from the common fault and may add conditions of its own; kinds without
// additions leave the switch and share the last return.
bool Fault(GPSButtonKind kind, const GPSButtonState& s)
{
  switch (kind) {
  case GPSButtonKind::Elevation:
    // razorivBodyReady turns the face red here, while razorivReady is not tested: it acts only on
    // the warning text and on whether the cut is shown.
    return CommonFault(s) || !s.dogboneCalibrated || !s.controllerConnected || !s.komatsuConnected ||
           !s.liebherrConnected || !s.razorivBodyReady || !s.initialised || !s.headingValid;
  case GPSButtonKind::DGPS:
    return CommonFault(s) || !s.dogboneCalibrated || !s.controllerConnected || !s.komatsuConnected;
  case GPSButtonKind::SnowGroomer:
    return CommonFault(s) || s.headingInitialising;
  case GPSButtonKind::Autonomous:
  case GPSButtonKind::Drill:
  case GPSButtonKind::DumpTruck:
    break;
  }
  return CommonFault(s);
}

// The warning of the normal case, computed afresh at every render.
bool NormalCaseWarning(GPSButtonKind kind, const GPSButtonState& s)
{
  const GPSTransformationState& t = s.transformation;
  switch (kind) {
  case GPSButtonKind::Elevation: {
    // A geoid is missed only when one is named: with no file name configured, geoidSet being false
    // is no warning.
    bool w = !t.calibrated || (t.geoidNamed && !t.geoidSet);
    if (!s.AllNEZSet())
      w = w || (t.projectionNamed && !t.projectionSet) || !s.CutValid() || !s.withinDesignArea;
    return w;
  }
  case GPSButtonKind::Drill:
    // The drill does not look at the cut, so an unset cut alone raises no warning for it.
    return !t.calibrated || (!s.AllNEZSet() && !s.withinDesignArea);
  case GPSButtonKind::DumpTruck:
    return !t.calibrated;
  case GPSButtonKind::Autonomous:
  case GPSButtonKind::DGPS:
  case GPSButtonKind::SnowGroomer:
    break;
  }
  // With all three coordinates set, neither the cut nor the design area matters. Example:
  // calibrated, coordinates unset and cut unset gives a warning even inside the design area.
  return !t.calibrated || (!s.AllNEZSet() && (!s.CutValid() || !s.withinDesignArea));
}

bool Lacks(const GPSButtonState& s, unsigned short bit)
{
  // Meant for a single bit: a fix of 0x06 has satellites (0x02) and corrections (0x04) but lacks
  // the radio link (0x08). With several bits it would be true only when none of them is set.
  return (s.positionFix & bit) == 0;
}

// One entry of a warning list: the string id of its text when its condition holds, else 0.
using WarningEntry = UINT (*)(const GPSButtonState&);

// The id must not be 0, since FirstWarning takes 0 as "condition does not hold" and moves on to
// the next entry.
UINT If(bool condition, UINT id)
{
  return condition ? id : 0;
}

UINT NoComms(const GPSButtonState& s)
{
  return If(!s.comms, IDS_GPS_RECEIVER_NOT_CONNECTED);
}
UINT Avoidance(const GPSButtonState& s)
{
  return If(s.withinAvoidanceArea, IDS_GPS_AVOIDANCE_AREA);
}
UINT NoController(const GPSButtonState& s)
{
  return If(!s.controllerConnected, IDS_GPS_CONTROLLER_NOT_CONNECTED);
}
UINT NoLiebherr(const GPSButtonState& s)
{
  return If(!s.liebherrConnected, IDS_GPS_LIEBHERR_NOT_CONNECTED);
}
UINT NoKomatsu(const GPSButtonState& s)
{
  return If(!s.komatsuConnected, IDS_GPS_KOMATSU_NOT_CONNECTED);
}
UINT SlopeOffline(const GPSButtonState& s)
{
  return If(!s.secondarySensorsOnline, IDS_GPS_SLOPE_SENSOR_OFFLINE);
}
UINT Dogbone(const GPSButtonState& s)
{
  return If(!s.dogboneCalibrated, IDS_GPS_DOGBONE_NOT_CALIBRATED);
}
UINT Configuring(const GPSButtonState& s)
{
  return If(s.configuringGPS, IDS_GPS_CONFIGURING);
}
UINT NoSatellites(const GPSButtonState& s)
{
  // Tests the bit whether or not the position is accepted; the elevation list goes through the
  // NotAccepted wrapper instead.
  return If(Lacks(s, GPSFIX_SATELLITES), IDS_GPS_WAITING_SATELLITES);
}
// "Waiting for radio link..." once the corrections are 10 s old or more, else the receiver is
// still initialising its fix.
UINT NoRadioLink(const GPSButtonState& s)
{
  if (!Lacks(s, GPSFIX_RADIO_LINK))
    return 0;
  return s.linkCorrectionAge >= 10 ? IDS_GPS_WAITING_RADIO_LINK : IDS_GPS_WAITING_TO_INITIALIZE;
}
UINT NotInitialisedFix(const GPSButtonState& s)
{
  return If(Lacks(s, GPSFIX_INITIALISED), IDS_GPS_INITIALIZING);
}
// The elevation button looks at the fix bits only while the position is not accepted.
UINT NoSatellitesNotAccepted(const GPSButtonState& s)
{
  return s.positionAcceptable ? 0 : NoSatellites(s);
}
UINT NoRadioLinkNotAccepted(const GPSButtonState& s)
{
  return s.positionAcceptable ? 0 : NoRadioLink(s);
}
UINT NotInitialisedFixNotAccepted(const GPSButtonState& s)
{
  return s.positionAcceptable ? 0 : NotInitialisedFix(s);
}
UINT NoCorrectionsNotAccepted(const GPSButtonState& s)
{
  // Both conditions are needed: an accepted position without corrections gives no text here.
  return If(Lacks(s, GPSFIX_CORRECTIONS) && !s.positionAcceptable, IDS_GPS_WAITING_CORRECTIONS);
}
UINT NoCorrectionsLink(const GPSButtonState& s)
{
  // Tests the same bit as the entry above, but regardless of acceptance and with the radio-link
  // text.
  return If(Lacks(s, GPSFIX_CORRECTIONS), IDS_GPS_WAITING_RADIO_LINK);
}
UINT Projection(const GPSButtonState& s)
{
  return If(s.transformation.projectionNamed && !s.transformation.projectionSet,
            IDS_GPS_PROJECTION_NOT_FOUND);
}
UINT NoLocalization(const GPSButtonState& s)
{
  return If(!s.transformation.calibrated, IDS_GPS_NO_LOCALIZATION);
}
UINT Geoid(const GPSButtonState& s)
{
  return If(s.transformation.geoidNamed && !s.transformation.geoidSet, IDS_GPS_GEOID_NOT_FOUND);
}
UINT OutsideLimits(const GPSButtonState& s)
{
  return If(!s.withinLocalizationLimits, IDS_GPS_OUTSIDE_LOCALIZATION_LIMITS);
}
UINT OutOfDesign(const GPSButtonState& s)
{
  return If(!s.withinDesignArea, IDS_GPS_OUT_OF_DESIGN_AREA);
}
UINT OutOfDesignOrNoCut(const GPSButtonState& s)
{
  // GPSRenderCopy unsets the cut of the kinds that hide it while the position is not accepted. For
  // those kinds this entry therefore also matches when the position is refused and no earlier
  // entry has explained it.
  return If(!s.withinDesignArea || !s.CutValid(), IDS_GPS_OUT_OF_DESIGN_AREA);
}
UINT RazorivNotReady(const GPSButtonState& s)
{
  return If(!s.razorivReady, IDS_SYSTEM_NOT_READY);
}
UINT RazorivBodyNotReady(const GPSButtonState& s)
{
  return If(!s.razorivBodyReady, IDS_SYSTEM_NOT_READY);
}
UINT NotInitialised(const GPSButtonState& s)
{
  return If(!s.initialised, IDS_SYSTEM_INITIALIZING);
}
UINT NoHeading(const GPSButtonState& s)
{
  return If(!s.headingValid, IDS_GPS_ROTATE_TO_INITIALIZE_HEADING);
}
UINT HeadingInitialising(const GPSButtonState& s)
{
  return If(s.headingInitialising, IDS_GPS_HEADING_INITIALIZING);
}
UINT LowPrecisions(const GPSButtonState& s)
{
  return If(s.lowPrecisions, IDS_GPS_LOW_PRECISIONS);
}
// The dump truck's short texts.
UINT NoLocalizationShort(const GPSButtonState& s)
{
  return If(!s.transformation.calibrated, IDS_GPS_NO_LOCALIZATION_SHORT);
}
UINT NoReceiverShort(const GPSButtonState& s)
{
  return If(!s.comms, IDS_GPS_NO_RECEIVER_SHORT);
}
UINT NoSatelliteShort(const GPSButtonState& s)
{
  return If(Lacks(s, GPSFIX_SATELLITES), IDS_GPS_NO_SATELLITE_SHORT);
}

// The order is the priority, as only the first match is shown: with no receiver link and no
// localization, the text is the one for the link. Avoidance stands second but takes no part in
// DecideGPSFace, so by itself it gives a text id without changing the face or raising the warning
// flag.
constexpr WarningEntry kElevationList[] = {NoComms,
                                           Avoidance,
                                           NoController,
                                           NoLiebherr,
                                           NoKomatsu,
                                           SlopeOffline,
                                           Dogbone,
                                           Configuring,
                                           NoSatellitesNotAccepted,
                                           NoRadioLinkNotAccepted,
                                           NotInitialisedFixNotAccepted,
                                           Projection,
                                           NoLocalization,
                                           Geoid,
                                           OutsideLimits,
                                           OutOfDesignOrNoCut,
                                           RazorivNotReady,
                                           RazorivBodyNotReady,
                                           NotInitialised,
                                           NoHeading,
                                           LowPrecisions};
// Uses OutOfDesign without the cut test, so an unset cut selects no text for this kind.
constexpr WarningEntry kAutonomousList[] = {
    NoComms,        Avoidance,     SlopeOffline, Configuring,  NoSatellites, NoCorrectionsNotAccepted,
    NoLocalization, OutsideLimits, OutOfDesign,  LowPrecisions};
constexpr WarningEntry kDGPSList[] = {NoComms,           Avoidance,      NoController,  NoKomatsu,
                                      SlopeOffline,      Dogbone,        Configuring,   NoSatellites,
                                      NoCorrectionsLink, NoLocalization, OutsideLimits, OutOfDesignOrNoCut,
                                      RazorivNotReady,   LowPrecisions};
constexpr WarningEntry kDrillList[] = {NoComms,      Avoidance,    SlopeOffline,      Configuring,
                                       NoSatellites, NoRadioLink,  NotInitialisedFix, NoLocalization,
                                       OutOfDesign,  LowPrecisions};
// Localization comes before the receiver here, unlike in the other lists: with both missing, the
// localization text wins.
constexpr WarningEntry kDumpTruckList[] = {NoLocalizationShort, OutsideLimits, NoReceiverShort,
                                           NoSatelliteShort, Avoidance};
constexpr WarningEntry kSnowGroomerList[] = {
    NoComms,           Avoidance,      SlopeOffline,  Configuring,        NoSatellites,        NoRadioLink,
    NotInitialisedFix, NoLocalization, OutsideLimits, OutOfDesignOrNoCut, HeadingInitialising, LowPrecisions};

// Taking the list by reference to an array lets N be deduced, so a list can grow without a length
// to keep in step. Entries after the first match are not evaluated.
template <std::size_t N> UINT FirstWarning(const WarningEntry (&list)[N], const GPSButtonState& s)
{
  for (WarningEntry entry : list)
    if (UINT id = entry(s))
      return id;
  return 0;
}

CString FormatV(const CQuantityUnits& units, double value, int decimals)
{
  // Zeroed, so that the result is an empty text if the formatting writes nothing.
  wchar_t buffer[80] = {};
  units.FormatVDistance(value, decimals, buffer, -1);
  return buffer;
}

} // namespace

bool GPSHidesCutWhileNotAcceptable(GPSButtonKind kind)
{
  return kind != GPSButtonKind::Autonomous && kind != GPSButtonKind::DumpTruck;
}

GPSButtonState GPSRenderCopy(GPSButtonKind kind, const GPSButtonState& state)
{
  GPSButtonState copy = state;
  // Red is already certain in this case, as CommonFault tests positionAcceptable. What the unset
  // cut changes is the warning text, the cut text and the arrow.
  if (!copy.positionAcceptable && GPSHidesCutWhileNotAcceptable(kind))
    copy.cut = GEO_UNSET;
  return copy;
}

GPSFaceDecision DecideGPSFace(GPSButtonKind kind, const GPSButtonState& s, COLORREF normal)
{
  // The order of the tests is the order of severity: a red fault hides low precision and exceeded
  // limits.
  if (Fault(kind, s))
    return {GPSColourCase::Fault, GPS_RED, true};
  // The dump truck has no amber case and the drill no orange one. A drill outside the localization
  // limits thus goes on to the normal colour and its own warning rules.
  const bool hasAmber = kind != GPSButtonKind::DumpTruck;
  const bool hasOrange = kind != GPSButtonKind::Drill;
  const bool amber = hasAmber && s.lowPrecisions;
  const bool orange = hasOrange && !s.withinLocalizationLimits;
  // The snow groomer tests the localization limits before the precision.
  if (kind == GPSButtonKind::SnowGroomer && orange)
    return {GPSColourCase::OutsideLimits, GPS_ORANGE, true};
  // When both conditions hold, amber wins here; the snow groomer has already returned orange
  // above.
  if (amber)
    return {GPSColourCase::LowPrecision, GPS_AMBER, true};
  if (orange)
    return {GPSColourCase::OutsideLimits, GPS_ORANGE, true};
  // The only return whose warning can be false.
  return {GPSColourCase::Normal, normal, NormalCaseWarning(kind, s)};
}

UINT GPSWarningTextID(GPSButtonKind kind, const GPSButtonState& s)
{
  switch (kind) {
  case GPSButtonKind::Elevation:
    return FirstWarning(kElevationList, s);
  case GPSButtonKind::Autonomous:
    return FirstWarning(kAutonomousList, s);
  case GPSButtonKind::DGPS:
    return FirstWarning(kDGPSList, s);
  case GPSButtonKind::Drill:
    return FirstWarning(kDrillList, s);
  case GPSButtonKind::DumpTruck:
    return FirstWarning(kDumpTruckList, s);
  case GPSButtonKind::SnowGroomer:
    return FirstWarning(kSnowGroomerList, s);
  }
  // There is no default label: a kind added to the enum without a case above ends here and has no
  // text.
  return 0;
}

void ApplyGPSWarning(const GPSFaceDecision& face, DWORD now, bool& warningFlag, DWORD& warningStart)
{
  // The normal case sets or clears the flag but leaves the start tick alone.
  if (face.colourCase == GPSColourCase::Normal) {
    warningFlag = face.warning;
    return;
  }
  // The start moves only when the flag was clear. Example: a fault first seen at tick 5000 sets
  // 5000, and a render at 5500 keeps it, so the turns of text and picture are not restarted by
  // each render.
  if (!warningFlag)
    warningStart = now;
  warningFlag = true;
}

GPSRadioIcon DecideGPSRadioIcon(bool comms, int age, DWORD now, DWORD& blinkStart)
{
  GPSRadioIcon icon;
  // From age 11 on, or without comms, the icon is drawn steadily with the cross over it. Below age
  // 3 with comms it is steady and uncrossed.
  icon.cross = !comms || age > 10;
  // Blinks for ages 3 to 10. A start of 0 means that no blinking is under way. Example with age 5:
  // a render at tick 20000 finds 0, hides the icon and stores 20000; at 20300 it is still hidden,
  // at 20700 it is drawn, and at 21100 it is hidden and the period starts again from 21100.
  if (comms && age >= 3 && age <= 10) {
    // Unsigned subtraction, so the elapsed time stays right when the tick count wraps past zero.
    const DWORD t = now - blinkStart;
    icon.draw = t > 500 && t < 1000;
    if (!icon.draw && (blinkStart == 0 || t > 1000))
      blinkStart = now;
  } else {
    blinkStart = 0;
  }
  return icon;
}

CString GPSSetCutText(const CQuantityUnits& units, double setCut)
{
  // The unset value goes to the unit system as it is; formatted below, it would get a sign and
  // look like a real set cut.
  if (setCut == GEO_UNSET)
    return FormatV(units, setCut, units.HDistPrecision());
  CString text;
  // Zero counts as positive: 0 gets "+", and -0.25 gets "-" followed by the text of 0.25. The sign
  // is made here, so the number must go in as an absolute value.
  text.Format(L"%c%s", setCut >= 0 ? L'+' : L'-',
              FormatV(units, std::fabs(setCut), units.HDistPrecision()).GetString());
  // The text is made in a buffer of 33 characters.
  return text.Left(32);
}

CString GPSCutText(GPSButtonKind kind, const CQuantityUnits& units, const GPSButtonState& s, bool warning)
{
  if (!s.CutValid())
    return CString();
  switch (kind) {
  case GPSButtonKind::Elevation:
    // Low precision itself raises the warning flag, so it is exempted: the cut stays readable on
    // an amber face and disappears with other warnings.
    if ((warning && !s.lowPrecisions) || !s.razorivReady || !s.razorivBodyReady)
      return CString();
    break;
  case GPSButtonKind::DGPS:
    if ((warning && !s.lowPrecisions) || !s.razorivReady)
      return CString();
    break;
  case GPSButtonKind::SnowGroomer: {
    // Stricter than the other kinds: low precision hides the cut too.
    if (warning || s.lowPrecisions)
      return CString();
    // With a second cut present the decimals are capped at 2: a precision of 3 becomes 2, a
    // precision of 1 stays 1.
    int decimals = units.HDistPrecision();
    if (s.customValue0 != GEO_UNSET && decimals > 2)
      decimals = 2;
    // Keeps its sign, turned round: a cut of 0.15 is formatted as -0.15.
    return FormatV(units, -s.cut, decimals);
  }
  case GPSButtonKind::Autonomous:
  case GPSButtonKind::Drill:
  case GPSButtonKind::DumpTruck:
    if (warning && !s.lowPrecisions)
      return CString();
    break;
  }
  // The sign is dropped here; the elevation button shows the direction with its up or down arrow.
  return FormatV(units, std::fabs(s.cut), units.HDistPrecision());
}

CString GPSSlopeText(const CQuantityUnits& units, double slopeOffset)
{
  // Both limits are exclusive: 0.0008 gives no text, while -0.001 gives "-" and the grade of
  // 0.001.
  if (slopeOffset > -0.000873 && slopeOffset < 0.000873)
    return CString();
  wchar_t buffer[80] = {};
  units.FormatGrade(std::fabs(slopeOffset), 1, buffer, -1);
  CString text;
  text.Format(L"%c%s", slopeOffset >= 0 ? L'+' : L'-', buffer);
  return text;
}

CString GPSHaulText(const CString& label, int haulCount)
{
  // Only the no-count value hides the text; a count of 0 is shown as 0.
  if (haulCount == GPS_NO_HAUL_COUNT)
    return CString();
  CString text;
  text.Format(L"%s%i", label.GetString(), haulCount);
  return text;
}

UINT SelectGPSReceiverIcon(bool large, bool mastlessNotSet, bool mastless, bool ebriskInLine)
{
  // These three icons come in one size, so `large` matters only for the plain receiver.
  if (mastlessNotSet)
    return IDB_GPS_MASTLESS_NOT_SET;
  if (mastless)
    return IDB_GPS_MASTLESS;
  if (ebriskInLine)
    return IDB_GPS_EBRISK_RECEIVER;
  return large ? IDB_GPS_RECEIVER_LARGE : IDB_GPS_RECEIVER_SMALL;
}

UINT SelectPzGPSIcon(bool large, bool cornerOfTx, bool sorvikActive, bool insideBeam, int txID)
{
  if (cornerOfTx)
    return large ? IDB_PZGPS_CORNER_LARGE : IDB_PZGPS_CORNER_SMALL;
  if (!sorvikActive)
    return large ? IDB_PZGPS_BEAM_NOT_ACTIVE_LARGE : IDB_PZGPS_BEAM_NOT_ACTIVE_SMALL;
  // Also keeps the table index txID - 1 below within 0 to 3.
  if (txID < 1 || txID > 4)
    return large ? IDB_PZGPS_BEAM_ACTIVE_LARGE : IDB_PZGPS_BEAM_ACTIVE_SMALL;
  // The first index is 0 for small and 1 for large, the second is the transmitter less one.
  // Example: large, inside, transmitter 3 gives 19531; small, outside, transmitter 1 gives 19621.
  static constexpr UINT kInside[2][4] = {{19598, 19599, 19600, 19601}, {19529, 19530, 19531, 19532}};
  static constexpr UINT kOutside[2][4] = {{19621, 19622, 19623, 19624}, {19617, 19618, 19619, 19620}};
  return (insideBeam ? kInside : kOutside)[large ? 1 : 0][txID - 1];
}

COLORREF PzGPSNormalColor(bool cornerOfTx, bool sorvikActive)
{
  return cornerOfTx || sorvikActive ? GPS_BLUE : GPS_GREEN;
}
