// The machine's view texts: short ready-formatted strings beside the machine (edge elevations,
// cut and fill, station and offsets to the steering line, cross slope, design surface, operator
// and the navigation target), refreshed by the event thread after each position, and the lists
// of them that the operator picked for each text area. Every quantity goes through the unit
// system, so the texts follow the user's units and precision.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/QuantityUnits.h"
#include "rigvane/machine/MachineSiteLink.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoSurface.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"

#include <bitset>
#include <cmath>
#include <iterator>

namespace {

// Prefixes: the cross slope falls to the left or to the right; fill above, cut below; the side of
// the steering line; the front offset's letter.
constexpr wchar_t kFallsLeft = L'\u2199';
constexpr wchar_t kFallsRight = L'\u2198';
constexpr wchar_t kFill = L'\u25B2';
constexpr wchar_t kCut = L'\u25BC';
constexpr wchar_t kLineLeft = L'\u25C4';
constexpr wchar_t kLineRight = L'\u25BA';
constexpr wchar_t kFrontLetter = L'F';

constexpr const wchar_t* kUnknown = L"?";
constexpr const wchar_t* kInvalid = L" ?";
constexpr int kTextBuffer = 80;
constexpr int kNavigationGradeDecimals = 2;
constexpr int kBearingPrecision = 3;

// Flag-word bits of the text areas.
enum TextBit : int {
  BIT_POI_ELEVATION = 0,
  BIT_OFFSET = 2,
  BIT_CUT_FILL_LEFT = 3,
  BIT_CUT_FILL_RIGHT = 4,
  BIT_CUT_FILL_MID = 5,
  BIT_STATION = 6,
  BIT_ELEV_LEFT = 7,
  BIT_ELEV_RIGHT = 8,
  BIT_ELEV_MID = 9,
  BIT_LEFT_TO_TX = 10,
  BIT_RIGHT_TO_TX = 11,
  BIT_STEER_OFFSET = 12,
  BIT_CROSS_SLOPE = 13,
  BIT_CUT = 14,
  BIT_FRONT_OFFSET = 15,
  BIT_SURFACE = 16,
  BIT_OPERATOR = 17,
};

struct ListedText {
  int bit;
  CMachine::MachineTextSlot slot;
};

// The text areas and their texts in the order they are listed.
constexpr ListedText kLeftArea[] = {
    {BIT_STATION, CMachine::TEXT_STATION},
    {BIT_OFFSET, CMachine::TEXT_OFFSET},
    {BIT_FRONT_OFFSET, CMachine::TEXT_FRONT_OFFSET},
    {BIT_STEER_OFFSET, CMachine::TEXT_STEER_OFFSET},
    {BIT_LEFT_TO_TX, CMachine::TEXT_LEFT_TO_TX},
    {BIT_CUT_FILL_LEFT, CMachine::TEXT_CUT_FILL_LEFT},
    {BIT_POI_ELEVATION, CMachine::TEXT_POI_ELEVATION},
    {BIT_ELEV_LEFT, CMachine::TEXT_ELEV_LEFT},
    {BIT_CROSS_SLOPE, CMachine::TEXT_CROSS_SLOPE},
    {BIT_SURFACE, CMachine::TEXT_SURFACE},
    {BIT_OPERATOR, CMachine::TEXT_OPERATOR},
};
constexpr ListedText kMiddleArea[] = {
    {BIT_STATION, CMachine::TEXT_STATION},
    {BIT_OFFSET, CMachine::TEXT_OFFSET},
    {BIT_FRONT_OFFSET, CMachine::TEXT_FRONT_OFFSET},
    {BIT_STEER_OFFSET, CMachine::TEXT_STEER_OFFSET},
    {BIT_CUT, CMachine::TEXT_CUT},
    {BIT_CUT_FILL_MID, CMachine::TEXT_CUT_FILL_MID},
    {BIT_POI_ELEVATION, CMachine::TEXT_POI_ELEVATION},
    {BIT_ELEV_MID, CMachine::TEXT_ELEV_MID},
    {BIT_CROSS_SLOPE, CMachine::TEXT_CROSS_SLOPE},
};
constexpr ListedText kRightArea[] = {
    {BIT_STATION, CMachine::TEXT_STATION},
    {BIT_OFFSET, CMachine::TEXT_OFFSET},
    {BIT_FRONT_OFFSET, CMachine::TEXT_FRONT_OFFSET},
    {BIT_STEER_OFFSET, CMachine::TEXT_STEER_OFFSET},
    {BIT_RIGHT_TO_TX, CMachine::TEXT_RIGHT_TO_TX},
    {BIT_CUT_FILL_RIGHT, CMachine::TEXT_CUT_FILL_RIGHT},
    {BIT_POI_ELEVATION, CMachine::TEXT_POI_ELEVATION},
    {BIT_ELEV_RIGHT, CMachine::TEXT_ELEV_RIGHT},
    {BIT_CROSS_SLOPE, CMachine::TEXT_CROSS_SLOPE},
};
constexpr ListedText kTextViewArea[] = {
    {BIT_CUT, CMachine::TEXT_CUT},
    {BIT_POI_ELEVATION, CMachine::TEXT_POI_ELEVATION},
    {BIT_STATION, CMachine::TEXT_STATION},
    {BIT_OFFSET, CMachine::TEXT_OFFSET},
    {BIT_CROSS_SLOPE, CMachine::TEXT_CROSS_SLOPE},
};

// The text area with a flag word of its own (sources 0-9), and the area 12 that only receives
// the navigation texts.
constexpr int kFlagWordCount = 10;
constexpr int kTextViewSource = 9;
constexpr int kNavigationOnlySource = 12;

// "%c%s": a one-character prefix and a text.
CString Prefixed(wchar_t prefix, const wchar_t* text)
{
  CString out;
  out.Format(L"%c%s", prefix, text);
  return out;
}

} // namespace

static_assert(CMachine::TEXT_SLOT_COUNT <= 36, "every text has its slot among the machine's text strings");

// ---- Refreshing the texts ----

void CMachine::DoMachineTextUpdate(bool clear)
{
  std::lock_guard hold(m_machineTextLock);
  CString* texts = m_machineTexts;
  if (clear) {
    for (int slot = 0; slot < TEXT_SLOT_COUNT; ++slot)
      if (slot != TEXT_FRONT_OFFSET && slot != TEXT_LEFT_TO_TX && slot != TEXT_RIGHT_TO_TX)
        texts[slot].Empty();
    return;
  }

  CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[kTextBuffer];

  // The cross slope shows an arrow only beyond half a step of the grade display's last digit.
  auto crossSlopeText = [&](double slope) {
    if (!units || slope == GEO_UNSET)
      return CString();
    const CString grade =
        units->FormatGrade(std::fabs(slope), units->GradientPrecision(), buffer, kTextBuffer);
    const double threshold = units->GradeToRadians(0.5 / std::pow(10.0, units->GradientPrecision()));
    if (slope > threshold)
      return Prefixed(kFallsLeft, grade);
    if (slope < -threshold)
      return Prefixed(kFallsRight, grade);
    return grade;
  };
  // The operator as the connected machine-side site client names it; "?" without one.
  CMachineSiteLink* site = CMachineSiteLink::Instance();
  const CString operatorText = site && site->SiteConnected() ? site->OperatorName() : CString(kUnknown);

  if (In2DMode()) {
    double slope = GEO_UNSET;
    if (!m_implement->GetCrossSlope(slope))
      slope = GEO_UNSET;
    texts[TEXT_CROSS_SLOPE] = crossSlopeText(slope);
    texts[TEXT_OPERATOR] = operatorText;
    return;
  }

  // A vertical difference with its fill or cut arrow.
  auto verticalText = [&](double difference) {
    const wchar_t* distance =
        units ? units->FormatVDistance(std::fabs(difference), units->VDistPrecision(), buffer, kTextBuffer)
              : L"";
    return Prefixed(difference < 0.0 ? kCut : kFill, distance);
  };
  auto zText = [&](CGeoPoint& point) {
    CString out;
    if (units)
      units->FormatZOrdinate(point.Grid(), out, 0, 1);
    return out;
  };
  std::bitset<TEXT_SLOT_COUNT> written;
  auto write = [&](MachineTextSlot slot, const CString& text) {
    texts[slot] = text;
    written.set(slot);
  };

  // 1. The primary point of interest.
  CGeoPoint poi;
  if (!GetPointOfInterest(m_poiImplement[1], m_poiName[1], poi, true))
    PrimaryPointOfInterest(POI_TYPE_GUIDANCE, poi, true);
  CString x, y;
  const CString z = zText(poi);
  if (units) {
    units->FormatXOrdinate(poi.Grid(), x, 0, 1);
    units->FormatYOrdinate(poi.Grid(), y, 0, 1);
  }
  write(TEXT_POI_ELEVATION, z);
  CString position;
  position.Format(L"%s,%s,%s", x.GetString(), y.GetString(), z.GetString());
  write(TEXT_POSITION, position);

  // 2. The edge points, and the slope between the outer two.
  CGeoPoint left = poi, right = poi, middle = poi;
  double slope = m_crossSlope;
  if (m_implement->Identifier() != CNoImplement::StaticIdentifier()) {
    m_implement->LeftEdge(left, true, false);
    m_implement->RightEdge(right, true, false);
    m_implement->MidEdge(middle, true);
    slope = ImplementSlope(left, right);
  }
  write(TEXT_ELEV_LEFT, zText(left));
  write(TEXT_ELEV_RIGHT, zText(right));
  write(TEXT_ELEV_MID, zText(middle));

  // 3-5. Cross slope, design surface, operator.
  write(TEXT_CROSS_SLOPE, crossSlopeText(slope));
  CGeoSurfaceIterator* elevation = PrimaryElevationIterator();
  CGeoSurface* surface = elevation ? elevation->Surface() : nullptr;
  texts[TEXT_SURFACE] = surface ? surface->Name() : CString(kUnknown);
  texts[TEXT_OPERATOR] = operatorText;

  // 6. The implement's last computed elevation difference.
  const double dz = m_implement->GetLastCalcDz();
  if (dz == GEO_UNSET) {
    CString cut;
    cut.Format(13432u, kUnknown); // "Cut : %s"
    write(TEXT_CUT, cut);
  } else {
    write(TEXT_CUT, verticalText(dz));
  }

  // 7. Cut/fill at each edge: the edge's line to the design surface, else what stands in for it.
  const bool singleEdge = m_implement->SingleEdge();
  auto edgeText = [&](CGeoLine& toSurface, int side) {
    if (toSurface.EndPt().Elevation() != GEO_UNSET) {
      const bool below = toSurface.EndPt().Elevation() < toSurface.StartPt().Elevation();
      const wchar_t* distance = units ? units->FormatVDistance(toSurface.GridSlopeDistance(),
                                                               units->VDistPrecision(), buffer, kTextBuffer)
                                      : L"";
      return Prefixed(below ? kCut : kFill, distance);
    }
    if (singleEdge) {
      if (dz != GEO_UNSET)
        return verticalText(dz);
    } else if (side != 0) {
      const double sideCutFill = side < 0 ? LeftCutFill() : RightCutFill();
      if (sideCutFill != GEO_UNSET)
        return verticalText(sideCutFill);
    }
    return CString(kUnknown);
  };
  write(TEXT_CUT_FILL_LEFT, edgeText(m_implement->GetSurfaceIntersectAtLeftEdge(), -1));
  write(TEXT_CUT_FILL_MID, edgeText(m_implement->GetSurfaceIntersectAtMidEdge(), 0));
  write(TEXT_CUT_FILL_RIGHT, edgeText(m_implement->GetSurfaceIntersectAtRightEdge(), 1));

  // 8. Station and offsets along the steering alignment.
  const double station = Stationing();
  const double bodyOffset = BodyCrossTrack();
  if (station == GEO_UNSET && bodyOffset == GEO_UNSET) {
    write(TEXT_STATION, kInvalid);
    write(TEXT_OFFSET, kInvalid);
    write(TEXT_STEER_OFFSET, kInvalid);
  } else if (CGeoRoadIterator* steering = PrimarySteeringIterator();
             steering && steering->Surface() && steering->Surface()->NumberHorizontalElements() > 0) {
    write(TEXT_STATION,
          units ? CString(units->FormatStationing(station, units->HDistPrecision(), buffer, kTextBuffer))
                : CString());
    auto sideText = [&](double offset, bool front) {
      if (offset == GEO_UNSET)
        return CString();
      const wchar_t arrow = offset > 0.0 ? kLineLeft : kLineRight;
      const CString distance = units ? CString(units->FormatVDistance(
                                           std::fabs(offset), units->VDistPrecision(), buffer, kTextBuffer))
                                     : CString();
      CString out;
      if (front)
        out.Format(L"%c%c%s", arrow, kFrontLetter, distance.GetString());
      else
        out.Format(L"%c%s", arrow, distance.GetString());
      return out;
    };
    write(TEXT_OFFSET, sideText(bodyOffset, false));
    texts[TEXT_FRONT_OFFSET] = sideText(FrontCrossTrack(), true);
    const double steerOffset = m_propulsion->AdditionalSteerOffset();
    const CString distance =
        units ? CString(units->FormatHDistance(std::fabs(steerOffset), units->HDistPrecision(), buffer,
                                               kTextBuffer))
              : CString();
    CString steer;
    steer.Format(steerOffset >= 0.0 ? L"(+ %s)" : L"(- %s)", distance.GetString());
    write(TEXT_STEER_OFFSET, steer);
  }

  // 9. The navigation target, seen from the primary point of interest.
  m_primaryNavTargetDeltas = CGeoLine();
  m_secondaryNavTargetDeltas = CGeoLine();
  CGeoNavIterator* navigation = PrimaryNavigationIterator();
  CGeoPoint sensorPosition, q;
  if (navigation && navigation->TargetPt().Ok2DGrid() && m_primarySensor->GetPosition(sensorPosition) &&
      PrimaryPointOfInterest(q, true)) {
    double distance = GEO_UNSET, bearing = GEO_UNSET, vertical = GEO_UNSET, grade = GEO_UNSET;
    navigation->CalcGridDeltas(q, &distance, &bearing, &vertical, nullptr, &grade, GEO_UNSET, nullptr,
                               nullptr, nullptr);
    // The target in the machine frame: origin q, north ahead along the machine's bearing.
    CGeoPoint& target = navigation->TargetPt();
    const double dNorth = target.Northing() - q.Northing();
    const double dEast = target.Easting() - q.Easting();
    const double dElevation = target.Elevation() != GEO_UNSET && q.Elevation() != GEO_UNSET
                                  ? target.Elevation() - q.Elevation()
                                  : GEO_UNSET;
    const double machineBearing = Bearing();
    const double turn = machineBearing == GEO_UNSET ? 0.0 : machineBearing;
    const double c = std::cos(turn), s = std::sin(turn);
    m_primaryNavTargetDeltas = CGeoLine(
        CGeoPoint(0.0, 0.0, 0.0), CGeoPoint(dNorth * c + dEast * s, dEast * c - dNorth * s, dElevation));
    CString text;
    text.Format(13452u, navigation->TargetDescription().GetString()); // "Target : %s"
    write(TEXT_NAV_TARGET, text);
    const CString bearingText =
        units ? CString(units->FormatBearing(bearing, buffer, kTextBuffer, kBearingPrecision)) : CString();
    text.Format(13429u, bearingText.GetString()); // "Brng : %s"
    write(TEXT_NAV_BEARING, text);
    const CString hText =
        units ? CString(units->FormatHDistance(distance, units->HDistPrecision(), buffer, kTextBuffer))
              : CString();
    text.Format(13440u, hText.GetString()); // "H.Dist : %s"
    write(TEXT_NAV_HDIST, text);
    const CString vText =
        units ? CString(units->FormatVDistance(vertical, units->VDistPrecision(), buffer, kTextBuffer))
              : CString();
    text.Format(13456u, vText.GetString()); // "V.Dist : %s"
    write(TEXT_NAV_VDIST, text);
    const CString gText =
        units ? CString(units->FormatGrade(grade, kNavigationGradeDecimals, buffer, kTextBuffer)) : CString();
    text.Format(13439u, gText.GetString()); // "Gradient : %s"
    write(TEXT_NAV_GRADIENT, text);
  }

  // 10. The texts stand only on a valid position and, where a slope is in play, a valid slope.
  CString reason;
  bool valid = m_primarySensor->PositionDataValid(reason, true);
  if (valid) {
    const bool noSlope = !Slope3DOnLeft() && !Slope3DOnRight() && !Slope2DOnLeft() && !Slope2DOnRight();
    CSlopeSensor* crossSensor = m_implement->CrossSlopeSensor();
    valid = noSlope || m_sensorInput == L"None" || !crossSensor || !crossSensor->InUse() ||
            crossSensor->SlopeValid();
  }
  if (!valid) {
    written.set(TEXT_LEFT_TO_TX);
    written.set(TEXT_RIGHT_TO_TX);
    for (int slot = 0; slot < TEXT_SLOT_COUNT; ++slot)
      if (written.test(slot))
        texts[slot] = kInvalid;
  }
}

// ---- Listing the texts of a text area ----

void CMachine::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  out.clear();
  const int area = static_cast<int>(source);
  if (area == kTextViewSource || area == kNavigationOnlySource) {
    CGeoNavIterator* navigation = PrimaryNavigationIterator();
    CGeoPoint sensorPosition, q;
    if (navigation && navigation->TargetPt().Ok2DGrid() && m_primarySensor->GetPosition(sensorPosition) &&
        PrimaryPointOfInterest(q, true)) {
      for (MachineTextSlot slot :
           {TEXT_NAV_TARGET, TEXT_NAV_BEARING, TEXT_NAV_HDIST, TEXT_NAV_VDIST, TEXT_NAV_GRADIENT})
        out.push_back(&m_machineTexts[slot]);
    }
  }
  if (area < 0 || area >= kFlagWordCount)
    return;

  const ListedText* begin = nullptr;
  const ListedText* end = nullptr;
  switch (area) {
  case 0:
  case 3:
  case 6:
    begin = std::begin(kLeftArea), end = std::end(kLeftArea);
    break;
  case 1:
  case 4:
  case 7:
    begin = std::begin(kMiddleArea), end = std::end(kMiddleArea);
    break;
  case 2:
  case 5:
  case 8:
    begin = std::begin(kRightArea), end = std::end(kRightArea);
    break;
  default:
    begin = std::begin(kTextViewArea), end = std::end(kTextViewArea);
    break;
  }
  const DWORD flags = m_contextMenuFlags[area];
  for (const ListedText* text = begin; text != end; ++text) {
    if (!(flags & (DWORD{1} << text->bit)))
      continue;
    if (text->bit == BIT_FRONT_OFFSET && !UsesSoftwand())
      continue;
    out.push_back(&m_machineTexts[text->slot]);
  }
}

CString CMachine::MachineTextCopy(MachineTextSlot slot)
{
  std::lock_guard hold(m_machineTextLock);
  return slot >= 0 && slot < TEXT_SLOT_COUNT ? m_machineTexts[slot] : CString();
}

void CMachine::GetMachineTextCopies(std::vector<CString>& out, ContextSource source)
{
  out.clear();
  std::lock_guard hold(m_machineTextLock);
  std::vector<CString*> texts;
  GetMachineText(texts, source);
  for (CString* text : texts)
    out.push_back(*text);
}
