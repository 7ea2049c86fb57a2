/*
 * Matches track legs to offset records by name, hands out copies of drawn parts and builds the
 * side outline of a track.
 */
#include "dovrel/propulsion/LegGeometry.h"

#include "pemrin/machinefile/XMLGeometryRecords.h"

namespace legs {

LegOffset* FindLeg(std::span<const NamedLeg> legs, const CString& name)
{
  for (const NamedLeg& named : legs)
    if (name == named.name)
      return named.leg;
  return nullptr;
}

void ReadLegs(std::span<const NamedLeg> legs, const std::vector<XMLOffset2D>& offsets)
{
  // When two records carry the same leg name, the later one wins.
  for (const XMLOffset2D& offset : offsets)
    if (LegOffset* leg = FindLeg(legs, offset.Name))
      *leg = LegOffset{offset.Ahead, offset.Right};
}

void WriteLegs(std::span<const NamedLeg> legs, std::vector<XMLOffset2D>& offsets)
{
  for (const NamedLeg& named : legs)
    offsets.push_back(XMLOffset2D{named.name, named.leg->ahead, named.leg->right});
}

bool CopyPart(std::span<const std::vector<CGeoPoint>> parts, int index, std::vector<CGeoPoint>& part)
{
  // Cleared first, so a rejected index cannot leave the points of an earlier call in the caller's
  // vector.
  part.clear();
  if (index >= 0 && static_cast<std::size_t>(index) < parts.size())
    part = parts[static_cast<std::size_t>(index)];
  return !part.empty();
}

std::vector<CGeoPoint> SideOutline(double front, double straight, double ground)
{
  // With front 1, straight 3 and ground 0 the end radius is 0.27 and the rear lies at -2; the
  // first rounded vertex is then at northing -2.135 and height about 0.036.
  constexpr double kEndRadius = kTrackHeight / 2;
  constexpr double kDegree = std::numbers::pi / 180.0;
  const double rear = front - straight;
  const double centre = ground + kEndRadius;
  std::vector<CGeoPoint> outline;
  outline.push_back(CGeoPoint(front, 0.0, ground));
  outline.push_back(CGeoPoint(rear, 0.0, ground));
  // Angles 0 and 180 are left out because the ground and top runs already place those vertices.
  for (int a = 30; a <= 150; a += 30)
    outline.push_back(CGeoPoint(rear - kEndRadius * std::sin(a * kDegree), 0.0,
                                centre - kEndRadius * std::cos(a * kDegree)));
  outline.push_back(CGeoPoint(rear, 0.0, ground + kTrackHeight));
  outline.push_back(CGeoPoint(front, 0.0, ground + kTrackHeight));
  for (int a = 30; a <= 150; a += 30)
    outline.push_back(CGeoPoint(front + kEndRadius * std::sin(a * kDegree), 0.0,
                                centre + kEndRadius * std::cos(a * kDegree)));
  return outline;
}

} // namespace legs
