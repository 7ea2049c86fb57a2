#include "dovrel/propulsion/2Track.h"

#include "dovrel/propulsion/LegGeometry.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Half the width of a drawn track.
constexpr double kHalfTrackWidth = 0.15;

} // namespace

C2Track::C2Track(CXMLMachineFile& file) : CPropulsion(file)
{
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
  const Leg* chosen = leg == kLeftLeg ? &m_left : leg == kRightLeg ? &m_right : nullptr;
  if (!chosen)
    return false;
  if (legs::IsStraight(radius))
    return true;
  const double sign = radius < 0.0 ? -1.0 : 1.0;
  const double across = radius + sign * (chosen->right + lateral);
  angle = across == 0.0 ? std::numbers::pi / 2 : std::atan((chosen->ahead + ahead) / across);
  return true;
}

void C2Track::ExtractOffsetData(const std::vector<XMLOffset2D>& offsets)
{
  for (const XMLOffset2D& offset : offsets) {
    Leg* leg = offset.Name == kLeftLeg ? &m_left : offset.Name == kRightLeg ? &m_right : nullptr;
    if (leg)
      *leg = Leg{offset.Ahead, offset.Right};
  }
}

void C2Track::BuildOffsetData(std::vector<XMLOffset2D>& offsets)
{
  offsets.push_back(XMLOffset2D{kLeftLeg, m_left.ahead, m_left.right});
  offsets.push_back(XMLOffset2D{kRightLeg, m_right.ahead, m_right.right});
}

void C2Track::CreateDrawingPolys(CGeoPoint& left, CGeoPoint& right, double size)
{
  CSingleLock lock(&m_drawingLock, TRUE);
  m_leftPlan.clear();
  m_rightPlan.clear();
  m_profile.clear();

  const double length = std::max(2.0 * m_left.ahead, 1.2 * size);
  auto track = [length](std::vector<CGeoPoint>& plan, CGeoPoint& ref, double right) {
    const double n = ref.Northing(), e = ref.Easting() + right, z = ref.Elevation();
    plan = {CGeoPoint(n, e - kHalfTrackWidth, z), CGeoPoint(n, e + kHalfTrackWidth, z),
            CGeoPoint(n + length, e + kHalfTrackWidth, z), CGeoPoint(n + length, e - kHalfTrackWidth, z)};
  };
  track(m_leftPlan, left, m_left.right);
  track(m_rightPlan, right, m_right.right);

  const double straight = length - legs::kTrackHeight;
  m_profile = legs::SideOutline(left.Northing() + m_left.ahead + straight / 2, straight, left.Elevation());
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
  part.clear();
  if (index == 0)
    part = m_leftPlan;
  else if (index == 1)
    part = m_rightPlan;
  return !part.empty();
}

bool C2Track::ProfilePart(int index, std::vector<CGeoPoint>& part)
{
  CSingleLock lock(&m_drawingLock, TRUE);
  part.clear();
  if (index == 0)
    part = m_profile;
  return !part.empty();
}
