// CDrillMachine: the machine text that guides the operator to a hole. The lines a view lists
// depend on the text area: the section-view areas add the cross-slope line and the head's name
// as their option bits ask; the text view (9) and the navigation text (12) list the target,
// direction, angle, depth (or the horizontal distance to a 2D target) and the collar and bottom
// offsets, the text view from the bottom up and without the horizontal distance.
#include "rigvane/drills/DrillMachine.h"

#include "dovrel/implement/DrillHead.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/QuantityUnits.h"
#include "tessam/GeoNavIterator.h"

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

CString CDrillMachine::OffsetsText(double east, double north)
{
  CString text;
  text.Format(L"  %c%s %c%s", east < 0.0 ? drill_text::kWest : drill_text::kEast,
              drill_text::HDistance(std::fabs(east)).GetString(), north < 0.0 ? drill_text::kSouth : drill_text::kNorth,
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
  std::lock_guard hold(m_machineTextLock);
  DrillTextLines& t = m_textLines;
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
  // The guidance to the hole (target, direction, angle, depth and the offsets) comes with the
  // drilling dialogs; until then the lines keep what they hold.
  CString reason;
  if (!m_primarySensor->PositionDataValid(reason, true)) {
    for (CString* line :
         {&t.angle, &t.direction, &t.depth, &t.collarOffsets, &t.bottomOffsets, &t.collarLabel, &t.bottomLabel})
      *line = drill_text::kUnknown;
    for (MachineTextSlot slot : {TEXT_NAV_HDIST, TEXT_NAV_VDIST, TEXT_NAV_GRADIENT})
      m_machineTexts[slot] = drill_text::kUnknown;
  }
  t.headName = m_head ? m_head->HeadName() : CString();
  t.spare[0] = L"?";
  t.spare[1] = L"?";
}
