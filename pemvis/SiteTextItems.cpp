/*
 * Turns an item id and a set of values into one line of text, and splits such a line into the
 * pieces a panel draws. FormatSiteTextItem chooses the line, with helpers for the longer ones; a
 * double without a value holds GEO_UNSET, and an item that has nothing to show gives an empty
 * string. Cut and fill lines carry a keyword that SplitSiteTextLine later finds and replaces with
 * an arrow, so the two must agree on it. Nothing here locks or keeps state between calls, so the
 * caller must see to it that the values don't change meanwhile.
 */
#include "pemvis/SiteTextItems.h"

#include "pemrin/QuantityUnits.h"

#include <cmath>

namespace {

constexpr const wchar_t* kOutOfDesign = L"Out of design!";

// An exact comparison is enough because unset fields are assigned GEO_UNSET itself. Test a value
// before calculating with it, since a sum or difference with GEO_UNSET may no longer equal it and
// would pass as set.
bool Set(double v)
{
  return v != GEO_UNSET;
}

// Value texts with the horizontal-distance precision as the number of decimals.
class Texts {
public:
  explicit Texts(const CQuantityUnits& units) : m_units(units), m_decimals(units.HDistPrecision()) {}
  CString H(double v) const { return Decimals<&CQuantityUnits::FormatHDistance>(v); }
  CString V(double v) const { return Decimals<&CQuantityUnits::FormatVDistance>(v); }
  CString S(double v) const { return Decimals<&CQuantityUnits::FormatStationing>(v); }
  CString G(double v) const { return Decimals<&CQuantityUnits::FormatGrade>(v); }
  // Bearings don't follow the distance precision: they pass a fixed 4.
  CString B(double v) const
  {
    wchar_t b[80] = {};
    return m_units.FormatBearing(v, b, -1, 4);
  }
  // Elevation, cut and fill, and vertical offset items stay empty when this is false.
  bool ThreeD() const { return m_units.Dimension() != 0; }

private:
  template <auto Format> CString Decimals(double v) const
  {
    // The buffer is scratch space for the formatter; the result leaves as a CString that doesn't
    // depend on it.
    wchar_t b[80] = {};
    return (m_units.*Format)(v, m_decimals, b, -1);
  }

  const CQuantityUnits& m_units;
  int m_decimals;
};

CString Line(const wchar_t* label, const CString& value)
{
  return CString(label) + L": " + value;
}

// "Cut: " or "Fill: " and the absolute value; "Out of design!" without a value when east is
// known; empty otherwise.
CString CutFillPart(const Texts& t, double value, double east)
{
  // The keyword carries the sign, so the number is shown without one: -0.35 becomes a fill of
  // 0.35. Zero counts as a cut.
  if (Set(value))
    return CString(value >= 0 ? SITETEXT_CUT_KEYWORD : SITETEXT_FILL_KEYWORD) + t.V(std::fabs(value));
  return Set(east) ? CString(kOutOfDesign) : CString();
}

// With bothCutFills off, the surface value stands alone. With it on, a cutFill of 0.2 and a
// surfaceCutFill of -0.1 give "Cut: 0.20 (Fill: 0.10)" at two decimals. If cutFill and east are
// both unset, the whole line is empty, even when the surface value is known.
CString BothCutFills(const SiteTextValues& v, const Texts& t)
{
  const CString surface = CutFillPart(t, v.surfaceCutFill, v.east);
  if (!v.bothCutFills)
    return surface;
  const CString first = CutFillPart(t, v.cutFill, v.east);
  if (first.IsEmpty())
    return CString();
  // Without a surface part there is nothing to put in brackets: the line keeps its first part.
  if (surface.IsEmpty())
    return first;
  return first + L" (" + surface + L")";
}

// Both parts must occur, in either order, and upper and lower case matter.
bool IsPzGPS(const CString& sensor)
{
  return sensor.Find(L"pz") >= 0 && sensor.Find(L"GPS") >= 0;
}

// Only a value above the limit counts: with a limit of 0.05, an RMS of 0.05 passes and 0.06 warns.
// Without a limit or a sensor text there is no warning.
bool LowPrecision(const SiteTextValues& v)
{
  return v.lowPrecisionWarning && !v.positionSensorText.IsEmpty() && Set(v.maxHorizontalRMS) &&
         v.maxHorizontalRMS < v.horizontalRMS;
}

CString TiltCompassText(int state)
{
  switch (state) {
  case 1:
    return L"Tilt calibration req.";
  case 2:
    return L"Tilt over";
  case 3:
    return L"Magnetic interference";
  case 4:
    return L"Magnetic field too strong";
  default:
    return CString();
  }
}

// The first condition that holds wins: for a total station, a lost prism comes before tilt, and
// tilt before battery. For other sensors a poor position shows the sensor's own text. The tilt
// compass is heard only when nothing else has been said, the reverse of SensorStatus, where it
// replaces the text.
CString SensorWarning(const SiteTextValues& v)
{
  CString text;
  if (v.totalStationInformation) {
    if (v.trackingStatus == 3)
      text = L"Waiting for prism...";
    else if (v.trackingStatus == 2)
      text = L"Searching for prism...";
    else if (v.tiltOver)
      text = L"Tilt over";
    else if (v.batteryLow)
      text = L"Battery low";
  } else if (v.positionQualityGood) {
    if (v.usepzGPS && !v.positionSensorText.IsEmpty() && !IsPzGPS(v.positionSensorText))
      text = L"No pzGPS!";
    else if (LowPrecision(v))
      text = L"Low precisions...";
  } else {
    text = v.positionSensorText;
  }
  if (text.IsEmpty())
    text = TiltCompassText(v.tiltCompassState);
  return text;
}

CString TrackingText(int status)
{
  switch (status) {
  case 0:
  case 10:
    return L"Connected";
  case 1:
    return L"Tracking";
  case 2:
    return L"Searching for prism...";
  case 3:
    return L"Waiting for prism...";
  case 4:
    return L"Turning";
  case SITETEXT_NONE:
    return L"Disconnected";
  // A status without a wording shows its number, so 7 reads "7".
  default: {
    CString text;
    text.Format(L"%i", status);
    return text;
  }
  }
}

// Unlike SensorWarning, this also reports normal states, and for a total station it puts tilt and
// battery ahead of tracking. That branch returns early, so the tilt compass applies only to the
// other sensors.
CString SensorStatus(const SiteTextValues& v)
{
  if (v.totalStationInformation) {
    if (v.tiltOver)
      return L"Tilt over";
    if (v.batteryLow)
      return L"Battery low";
    return TrackingText(v.trackingStatus);
  }
  CString text;
  if (!v.positionQualityGood)
    text = v.positionSensorText;
  else if (v.usepzGPS && !v.positionSensorText.IsEmpty())
    text = IsPzGPS(v.positionSensorText) ? L"pzGPS" : L"No pzGPS!";
  else if (LowPrecision(v))
    text = L"Low precisions...";
  else
    text = v.positionSensorText.IsEmpty() ? CString(L"Disconnected") : v.positionSensorText;
  const CString tilt = TiltCompassText(v.tiltCompassState);
  return tilt.IsEmpty() ? text : tilt;
}

// In these modes the station is shown as it is and the "Go up" and "Go down" line is left out.
// ResetNavigation sets mode 0, so this is the case until a hook picks another.
bool PlainGuidance(int mode)
{
  return mode == 0 || mode == 5;
}

CString StationLine(const SiteTextValues& v, const Texts& t)
{
  if (!Set(v.station))
    return CString();
  if (PlainGuidance(v.guidanceMode))
    return Line(L"Sta", t.S(v.station));
  // Both distances must be known before they are added. A station of 100 with 2.5 along the line
  // is formatted as 102.5, followed by the target's description in brackets if there is one.
  if (!Set(v.alongLineDistance))
    return CString();
  CString text = Line(L"Sta", t.S(v.station + v.alongLineDistance));
  if (!v.targetDescription.IsEmpty())
    text += L"(" + v.targetDescription + L")";
  return text;
}

// The sign moves into the label: a crossDistance of -1.2 reads "Go Right" with 1.2. Zero takes the
// positive label.
CString SignedLine(const wchar_t* positive, const wchar_t* negative, double value, const Texts& t)
{
  return Line(value >= 0 ? positive : negative, t.H(std::fabs(value)));
}

} // namespace

void SiteTextValues::ResetNavigation()
{
  // A navigation value missing from this list would keep its last figure when the hook has none,
  // so a new one must be added here. The sensor text, position quality, tilt compass state and
  // display flags are not cleared.
  for (double* d : {&surfaceElevation,
                    &surfaceCutFill,
                    &surfaceGrade,
                    &targetGrade,
                    &verticalOffset,
                    &station,
                    &offset,
                    &unshownValue,
                    &alongLineDistance,
                    &crossDistance,
                    &cutFill,
                    &distance,
                    &azimuth,
                    &deltaNorth,
                    &deltaEast,
                    &sidewaysDistance,
                    &inOutDistance,
                    &requiredBearing,
                    &tsSidewaysDistance,
                    &tsInOutDistance,
                    &targetNorth,
                    &targetEast,
                    &targetElevation,
                    &north,
                    &east,
                    &elevation,
                    &horizontalRMS,
                    &verticalRMS})
    *d = GEO_UNSET;
  pointName.Empty();
  furtherText1.Empty();
  furtherText2.Empty();
  targetDescription.Empty();
  guidanceMode = 0;
}

// Ids without a case give an empty string, which the panel skips, so an unknown id in a
// configuration does no harm to the layout.
CString FormatSiteTextItem(const SiteTextValues& v, SiteTextItemID id, const CQuantityUnits& units)
{
  const Texts t(units);
  switch (id) {
  case 0:
    return v.pointName.IsEmpty() ? CString() : L"Pt.: " + v.pointName;
  case 1:
    return t.ThreeD() && Set(v.targetElevation) ? Line(L"T.Elev", t.H(v.targetElevation)) : CString();
  case 2:
    return StationLine(v, t);
  case 3:
    if (Set(v.targetGrade))
      return Line(L"T.Grade", t.G(v.targetGrade));
    // The target is known and so is the position, yet there is no grade: only then does the line
    // say so instead of staying empty.
    return Set(v.east) && Set(v.targetEast) ? CString(kOutOfDesign) : CString();
  case 4:
    return Set(v.requiredBearing) ? Line(L"Req.bearing", t.B(v.requiredBearing)) : CString();
  case 5:
    return t.ThreeD() && Set(v.verticalOffset) ? Line(L"V.Offset", t.V(v.verticalOffset)) : CString();
  case 6:
    return t.ThreeD() ? BothCutFills(v, t) : CString();
  case 7:
    if (!t.ThreeD())
      return CString();
    if (Set(v.surfaceCutFill))
      return Line(L"Surf Elev", t.V(v.surfaceElevation));
    return Set(v.east) ? CString(kOutOfDesign) : CString();
  case 8:
    return t.ThreeD() && Set(v.elevation) ? Line(L"Elev", t.H(v.elevation)) : CString();
  case 9:
    // Shows the bare station in any guidance mode, where item 2 may add the distance along the
    // line.
    return Set(v.station) ? Line(L"Sta", t.S(v.station)) : CString();
  case 10:
    return Set(v.surfaceGrade) ? Line(L"Surf Grade", t.G(v.surfaceGrade)) : CString();
  case 11:
    return Set(v.offset) ? Line(L"Offset", t.H(v.offset)) : CString();
  case 12:
    // Without a sensor text there is no source to vouch for the figure, so it is left out; VRMS
    // follows the same rule.
    return Set(v.horizontalRMS) && !v.positionSensorText.IsEmpty() ? Line(L"HRMS", t.H(v.horizontalRMS))
                                                                   : CString();
  case 13:
    return Set(v.verticalRMS) && !v.positionSensorText.IsEmpty() ? Line(L"VRMS", t.H(v.verticalRMS))
                                                                 : CString();
  case 14:
    return t.ThreeD() ? CutFillPart(t, v.cutFill, v.east) : CString();
  case 15:
    return Set(v.deltaEast) ? Line(L"dE", t.H(v.deltaEast)) : CString();
  case 16:
    return Set(v.deltaNorth) ? Line(L"dN", t.H(v.deltaNorth)) : CString();
  case 17:
    return Set(v.distance) ? Line(L"Dist", t.H(v.distance)) : CString();
  case 18:
    return Set(v.azimuth) ? Line(L"Az", t.B(v.azimuth)) : CString();
  case 19:
    if (PlainGuidance(v.guidanceMode) || !Set(v.alongLineDistance))
      return CString();
    return SignedLine(L"Go up", L"Go down", v.alongLineDistance, t);
  case 20:
    return Set(v.crossDistance) ? SignedLine(L"Go Left", L"Go Right", v.crossDistance, t) : CString();
  case 21: {
    // Total stations have distances of their own; the flag chooses between the two sources here
    // and in item 22.
    const double inOut = v.totalStationInformation ? v.tsInOutDistance : v.inOutDistance;
    return Set(inOut) ? SignedLine(L"In", L"Out", inOut, t) : CString();
  }
  case 22: {
    const double inOut = v.totalStationInformation ? v.tsInOutDistance : v.inOutDistance;
    const double sideways = v.totalStationInformation ? v.tsSidewaysDistance : v.sidewaysDistance;
    return Set(inOut) ? SignedLine(L"Right", L"Left", sideways, t) : CString();
  }
  case 23:
    // Both grades are tested first, because a difference with an unset one would print as a real
    // grade.
    return Set(v.targetGrade) && Set(v.surfaceGrade) ? Line(L"dGrade", t.G(v.targetGrade - v.surfaceGrade))
                                                     : CString();
  case SITETEXT_SENSOR_WARNING:
    return SensorWarning(v);
  case 25:
    return Set(v.equipmentHeight) ? Line(L"PoleHt", t.H(v.equipmentHeight)) : CString();
  case 26: {
    if (v.slaughterCount == SITETEXT_NONE)
      return CString();
    CString text;
    text.Format(L"Slaughtered : %i", v.slaughterCount);
    return text;
  }
  case SITETEXT_SENSOR_STATUS:
    return SensorStatus(v);
  case 28:
    return Set(v.targetEast) ? Line(L"T.East", t.H(v.targetEast)) : CString();
  case 29:
    return Set(v.targetNorth) ? Line(L"T.North", t.H(v.targetNorth)) : CString();
  case 30:
    // The distance still to go sideways is taken off the offset and the sign dropped: 3 less 4.5
    // shows 1.5.
    return Set(v.offset) && Set(v.crossDistance)
               ? Line(L"T.Offset", t.H(std::fabs(v.offset - v.crossDistance)))
               : CString();
  case 31:
    return Set(v.east) ? Line(L"East", t.H(v.east)) : CString();
  case 32:
    return Set(v.north) ? Line(L"North", t.H(v.north)) : CString();
  case 33:
    // Passed on unchanged, so a cut or fill keyword inside the message is drawn as an arrow too.
    return v.customMessage;
  default:
    return CString();
  }
}

// Rounds up to the next of five sizes and gives its index: 101 gives 1, and 151 gives 3. Anything
// above 200 gives 4, so 300 is drawn at 250. The limits must match kSizeClasses, and the result
// must stay within 0 to 4, because it indexes the panel's font arrays.
int SiteTextSizeClass(int size)
{
  if (size <= 100)
    return 0;
  if (size <= 125)
    return 1;
  if (size <= 150)
    return 2;
  if (size <= 200)
    return 3;
  return 4;
}

// Takes the nearest keyword from the front, again and again, until none is left. "Cut: 0.20 (Fill:
// 0.10)" becomes a cut arrow, "0.20 (", a fill arrow and "0.10)". An empty line gives no pieces.
std::vector<SiteTextPiece> SplitSiteTextLine(const CString& line)
{
  std::vector<SiteTextPiece> pieces;
  CString rest = line;
  for (;;) {
    const int fill = rest.Find(SITETEXT_FILL_KEYWORD);
    const int cut = rest.Find(SITETEXT_CUT_KEYWORD);
    if (fill < 0 && cut < 0)
      break;
    // Find gives -1 for a missing keyword, which would look like the earlier position, so absence
    // is checked before the two are compared.
    const bool fillFirst = cut < 0 || (fill >= 0 && fill < cut);
    const int at = fillFirst ? fill : cut;
    if (at > 0)
      pieces.push_back({SiteTextPiece::Text, rest.Left(at)});
    pieces.push_back({fillFirst ? SiteTextPiece::FillArrow : SiteTextPiece::CutArrow, CString()});
    // The search starts at the keyword, so a colon in the text before it is not taken for the
    // keyword's own. Cutting just past it shortens the rest on each pass, which ends the loop.
    const int colon = rest.Find(L": ", at);
    rest = rest.Mid(colon + 2);
  }
  if (!rest.IsEmpty())
    pieces.push_back({SiteTextPiece::Text, rest});
  return pieces;
}
