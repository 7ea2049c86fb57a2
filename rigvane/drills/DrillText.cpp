// CDrillMachine: the machine text that guides the operator to a hole. The lines a view lists
// depend on the text area: the section-view areas add the cross-slope line and the head's name
// as their option bits ask; the text view (9) and the navigation text (12) list the target,
// direction, angle, depth (or the horizontal distance to a 2D target) and the collar and bottom
// offsets, the text view from the bottom up and without the horizontal distance.
#include "rigvane/drills/DrillMachine.h"

#include "dovrel/implement/DrillHead.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/QuantityUnits.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoPlane.h"

#include <cmath>

namespace drill_text {

constexpr wchar_t kWest = 0x25C4;
constexpr wchar_t kEast = 0x25BA;
constexpr wchar_t kSouth = 0x25BC;
constexpr wchar_t kNorth = 0x25B2;
constexpr const wchar_t* kUnknown = L" ?";

CString HDistance(double value)
{
  wchar_t buffer[65] = {};
  const CQuantityUnits* units = CQuantityUnits::Instance();
  if (!units)
    return CString();
  return units->FormatHDistance(value, units->DistancePrecision(), buffer, 65);
}

} // namespace drill_text

namespace drill_text {

constexpr double kHalfPi = 1.57079632679489661923;
constexpr int kBuffer = 65;
constexpr int kBearingPrecision = 3;

// The line turned about its start by -azimuth: its grid deltas become offsets across (east) and
// along (north) that azimuth.
CGeoLine Turned(CGeoLine line, double azimuth)
{
  geo_nee origin{};
  line.StartPt().GetGrid(origin);
  CGeo7PTrans turn(origin, 0.0, 0.0, -azimuth, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
  line.GridTransform(turn);
  return line;
}

} // namespace drill_text

void CDrillMachine::SetMachineText(MachineTextSlot slot, const CString& text)
{
  std::lock_guard hold(m_machineTextLock);
  m_machineTexts[slot] = text;
}

void CDrillMachine::UpdateNavigationLines(DrillTextLines& t)
{
  using namespace drill_text;
  SetTargetOffsetLines(CGeoLine(), CGeoLine());
  CQuantityUnits* units = CQuantityUnits::Instance();
  CGeoNavIterator* navigation = PrimaryNavigationIterator();
  if (!m_head || !units || !navigation || !TextTargetAvailable())
    return;
  wchar_t buffer[kBuffer] = {};
  CString text;
  text.Format(L"Target : %s", navigation->TargetDescription().GetString());
  SetMachineText(TEXT_NAV_TARGET, text);
  CGeoPoint collar = m_head->Collar();
  const double feederAzimuth = m_head->Heading();
  CGeoLine target = navigation->TargetLine();
  if (target.EndPt().Ok3DGrid()) {
    // A hole with a designed line.
    const double azimuth = target.GridAzimuth();
    const double dip = target.GeoidGrade() + kHalfPi;
    t.direction.Format(L"  Direction : %s",
                       units->FormatBearing(azimuth, buffer, kBuffer, kBearingPrecision));
    t.angle.Format(L"  Angle : %s", units->FormatDegreesGrade(dip, 1, buffer, kBuffer));
    t.depth.Format(L"  Depth : %s", units->FormatVDistance(target.GridSlopeDistance(), 2, buffer, kBuffer));
    // Where the designed line meets the level of the collar.
    CGeoPoint designCollar;
    CGeoNavIterator level;
    CGeoPlane plane;
    geo_nee at{};
    collar.GetGrid(at);
    plane.SetFlatPlane(at);
    level.SetTargetPlane(plane);
    if (CGeoSurfaceIterator* surface = level.TargetPlane()) {
      double main = GEO_UNSET, cross = GEO_UNSET;
      surface->Intersection(target.StartPt(), azimuth, dip, 0.0, designCollar, main, cross,
                            geosurf_AlongAxis);
    }
    const CGeoLine collarLine = Turned(CGeoLine(collar, designCollar), feederAzimuth);
    CGeoLine surfaceLine = m_head->GetSurfaceIntersectAtPPOI();
    const CGeoLine bottomLine = Turned(CGeoLine(surfaceLine.EndPt(), target.EndPt()), feederAzimuth);
    CGeoLine c = collarLine, b = bottomLine;
    t.collarLabel = L"Collar:";
    t.collarOffsets = OffsetsText(c.GridDeltaEast(), c.GridDeltaNorth());
    t.bottomLabel = L"Bottom:";
    t.bottomOffsets = OffsetsText(b.GridDeltaEast(), b.GridDeltaNorth());
    const double dz = m_head->GetLastCalcDz();
    if (dz == GEO_UNSET)
      text = L"Depth to go : ?";
    else
      text.Format(L"Depth to go : %s",
                  units->FormatVDistance(std::fabs(dz), units->VDistPrecision(), buffer, kBuffer));
    // The depth to go stands in the cut line.
    SetMachineText(TEXT_CUT, text);
    SetTargetOffsetLines(collarLine, bottomLine);
    SetDesignCollar(designCollar);
    return;
  }
  // A point to drill at, without a designed line: an earlier hole's line values go.
  t.angle.Empty();
  t.depth.Empty();
  t.bottomLabel.Empty();
  t.bottomOffsets.Empty();
  CGeoPoint poi;
  GetPointOfInterest(m_poiImplement[1], m_poiName[1], poi, true);
  double distance = GEO_UNSET, bearing = GEO_UNSET;
  navigation->CalcGridDeltas(poi, &distance, &bearing, nullptr, nullptr, nullptr, GEO_UNSET, nullptr, nullptr,
                             nullptr);
  t.direction.Format(L"  Direction : %s", units->FormatBearing(bearing, buffer, kBuffer, kBearingPrecision));
  text.Format(L"  H.Dist : %s", units->FormatHDistance(distance, units->HDistPrecision(), buffer, kBuffer));
  SetMachineText(TEXT_NAV_HDIST, text);
  const CGeoLine collarLine = Turned(CGeoLine(collar, navigation->TargetPt()), Bearing());
  CGeoLine c = collarLine;
  t.collarLabel = L"Collar:";
  t.collarOffsets = OffsetsText(c.GridDeltaEast(), c.GridDeltaNorth());
  SetTargetOffsetLines(collarLine, CGeoLine());
}

CString CDrillMachine::OffsetsText(double east, double north)
{
  CString text;
  text.Format(L"  %c%s %c%s", east < 0.0 ? drill_text::kWest : drill_text::kEast,
              drill_text::HDistance(std::fabs(east)).GetString(),
              north < 0.0 ? drill_text::kSouth : drill_text::kNorth,
              drill_text::HDistance(std::fabs(north)).GetString());
  return text;
}

bool CDrillMachine::TextTargetAvailable()
{
  CGeoNavIterator* navigation = PrimaryNavigationIterator();
  CGeoPoint position;
  CGeoPoint poi;
  return navigation && navigation->TargetPt().Ok2DGrid() && m_primarySensor->GetPosition(position) &&
         GetPointOfInterest(m_poiImplement[1], m_poiName[1], poi, true);
}

bool CDrillMachine::TextTargetHasPlane()
{
  CGeoNavIterator* navigation = PrimaryNavigationIterator();
  return navigation && navigation->TargetPlane();
}

void CDrillMachine::GetMachineText(std::vector<CString*>& lines, ContextSource source)
{
  const bool available = TextTargetAvailable();
  lines.clear();
  if (!available)
    CMachine::GetMachineText(lines, source);
  std::lock_guard hold(m_machineTextLock);
  DrillTextLines& t = m_textLines;
  const int type = static_cast<int>(source);
  if (type >= 0 && type <= 2) {
    const DWORD flags = m_contextMenuFlags[type];
    if (flags & kCrossSlopeTextBit)
      lines.push_back(&t.crossSlope);
    if (flags & kHeadNameTextBit)
      lines.push_back(&t.headName);
    return;
  }
  if (!available || (type != 9 && type != 12))
    return;
  const bool plane = TextTargetHasPlane();
  CString* target = &m_machineTexts[TEXT_NAV_TARGET];
  if (type == 12) {
    lines.push_back(target);
    lines.push_back(&t.direction);
    if (plane) {
      lines.push_back(&t.angle);
      lines.push_back(&t.depth);
    } else {
      lines.push_back(&m_machineTexts[TEXT_NAV_HDIST]);
    }
    lines.push_back(&t.collarLabel);
    lines.push_back(&t.collarOffsets);
    if (plane) {
      lines.push_back(&t.bottomLabel);
      lines.push_back(&t.bottomOffsets);
    }
    return;
  }
  if (plane) {
    lines.push_back(&t.bottomOffsets);
    lines.push_back(&t.bottomLabel);
  }
  lines.push_back(&t.collarOffsets);
  lines.push_back(&t.collarLabel);
  if (plane) {
    lines.push_back(&t.depth);
    lines.push_back(&t.angle);
  }
  lines.push_back(&t.direction);
  lines.push_back(target);
}

void CDrillMachine::DoMachineTextUpdate(bool hide)
{
  CMachine::DoMachineTextUpdate(hide);
  // The guidance to the hole is worked out without the text lock (it asks the head and the
  // sensors), then stored under it.
  DrillTextLines guidance = TextLines();
  if (!hide)
    UpdateNavigationLines(guidance);
  std::lock_guard hold(m_machineTextLock);
  DrillTextLines& t = m_textLines;
  if (!hide)
    t = guidance;
  if (hide) {
    t.angle.Empty();
    t.direction.Empty();
    t.depth.Empty();
    t.spare[0].Empty();
    t.spare[1].Empty();
    for (int slot = 0; slot < TEXT_SLOT_COUNT; ++slot)
      if (slot != TEXT_NAV_TARGET)
        m_machineTexts[slot].Empty();
    t.collarOffsets = drill_text::kUnknown;
    t.bottomOffsets = drill_text::kUnknown;
    return;
  }
  CString reason;
  if (!m_primarySensor->PositionDataValid(reason, true)) {
    for (CString* line : {&t.angle, &t.direction, &t.depth, &t.collarOffsets, &t.bottomOffsets,
                          &t.collarLabel, &t.bottomLabel})
      *line = drill_text::kUnknown;
    for (MachineTextSlot slot : {TEXT_NAV_HDIST, TEXT_NAV_VDIST, TEXT_NAV_GRADIENT})
      m_machineTexts[slot] = drill_text::kUnknown;
  }
  t.headName = m_head ? m_head->HeadName() : CString();
  t.spare[0] = L"?";
  t.spare[1] = L"?";
}
