/*
 * Turns the offsets of two legs into a leg angle for a turning radius and into outlines for
 * drawing. Legs() pairs the record names with pointers to the members, and the reading, writing
 * and angle code all go through it. CreateDrawingPolys fills the outlines and the part getters
 * copy them out, both under m_drawingLock, so a view never copies a half-rebuilt outline.
 */
#include "dovrel/propulsion/2Track.h"

#include "dovrel/propulsion/LegGeometry.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"

#include <algorithm>

namespace {

// Half the width of a drawn track.
constexpr double kHalfTrackWidth = 0.15;

} // namespace

C2Track::C2Track(CXMLMachineFile& file) : CPropulsion(file)
{
  // Runs in this body, where the legs already hold their defaults and virtual calls reach this
  // class's overrides; during the base constructor neither is true yet.
  CPropulsion::UpdateParametersFromXML(file);
}

C2Track::~C2Track() = default;

CString C2Track::Identifier() const
{
  return StaticIdentifier();
}

UINT C2Track::StringID() const
{
  return kStringId;
}

bool C2Track::AzimuthAtCrossTrackPoint()
{
  return false;
}

double C2Track::SoftWandDefault()
{
  return 2.0 * m_left.ahead;
}

bool C2Track::LegAngle(CString leg, double radius, double& angle, double lateral, double ahead)
{
  angle = 0.0;
  const Leg* chosen = legs::FindLeg(Legs(), leg);
  if (!chosen)
    return false;
  if (legs::IsStraight(radius))
    return true;
  const double sign = radius < 0.0 ? -1.0 : 1.0;
  // The offset is added with the radius's own sign: with right plus lateral at 3, a radius of 20
  // becomes 23 and -20 becomes -23.
  angle = legs::AngleOver(chosen->ahead + ahead, radius + sign * (chosen->right + lateral));
  return true;
}

void C2Track::ExtractOffsetData(const std::vector<XMLOffset2D>& offsets)
{
  legs::ReadLegs(Legs(), offsets);
}

void C2Track::BuildOffsetData(std::vector<XMLOffset2D>& offsets)
{
  legs::WriteLegs(Legs(), offsets);
}

void C2Track::CreateDrawingPolys(CGeoPoint& left, CGeoPoint& right, double size)
{
  CSingleLock lock(&m_drawingLock, TRUE);

  // With the leg 1.5 ahead, a size of 2 keeps the length at 3.0 (1.2 * 2 is only 2.4), while a
  // size of 5 gives 6.0.
  const double length = std::max(2.0 * m_left.ahead, 1.2 * size);
  auto track = [length](std::vector<CGeoPoint>& plan, CGeoPoint& ref, double right) {
    const double n = ref.Northing(), e = ref.Easting() + right, z = ref.Elevation();
    plan = {CGeoPoint(n, e - kHalfTrackWidth, z), CGeoPoint(n, e + kHalfTrackWidth, z),
            CGeoPoint(n + length, e + kHalfTrackWidth, z), CGeoPoint(n + length, e - kHalfTrackWidth, z)};
  };
  track(m_plan[0], left, m_left.right);
  track(m_plan[1], right, m_right.right);

  const double straight = length - legs::kTrackHeight;
  // One outline serves both tracks, placed from the left leg and the left reference point alone.
  m_profile[0] = legs::SideOutline(left.Northing() + m_left.ahead + straight / 2, straight, left.Elevation());
}

int C2Track::NumberOfPlanParts()
{
  return 2;
}

int C2Track::NumberOfProfileParts()
{
  return 1;
}

bool C2Track::PlanPart(int index, std::vector<CGeoPoint>& part)
{
  CSingleLock lock(&m_drawingLock, TRUE);
  return legs::CopyPart(m_plan, index, part);
}

bool C2Track::ProfilePart(int index, std::vector<CGeoPoint>& part)
{
  CSingleLock lock(&m_drawingLock, TRUE);
  return legs::CopyPart(m_profile, index, part);
}
