/*
 * Works out the angle that one of three legs needs for a turning radius, from the leg's offsets,
 * the operator's offsets and the caller's shifts. LegAngle keeps its result per leg before any
 * cross-track reduction, so the kept angles can differ from the returned one. Legs() gives the
 * record code, SetLeg and LegAngle pointers to the same members.
 */
#include "dovrel/propulsion/3Track.h"

#include "dovrel/propulsion/LegGeometry.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"

#include <cmath>

C3Track::C3Track(CXMLMachineFile& file) : CPropulsion(file)
{
  CPropulsion::UpdateParametersFromXML(file);
}

C3Track::~C3Track() = default;

CString C3Track::Identifier() const
{
  return StaticIdentifier();
}

UINT C3Track::StringID() const
{
  return kStringId;
}

double C3Track::SoftWandDefault()
{
  return m_frontLeft.ahead;
}

bool C3Track::LegAngle(CString leg, double radius, double& angle, double lateral, double ahead)
{
  angle = 0.0;
  const Leg* chosen = legs::FindLeg(Legs(), leg);
  if (!chosen)
    return false;
  // Read once, so that the across, along and bend values below come from one set of offsets.
  const OperatorOffsets offsets = ReadOffsets();
  const double across = chosen->right + offsets.additional + lateral + m_additionalLateral;
  // For a leg at 6, an operator offset of 2 and a caller's ahead of 0.5, with no additional
  // offset, this is 6 - 1.5 = 4.5.
  const double along = chosen->ahead - (offsets.ahead - ahead - m_additionalAhead);
  const double bend = legs::SteerOffsetBend(offsets.ahead, radius);
  if (!legs::IsStraight(radius)) {
    // The distance is made non-negative, so the turn's sign enters once, at the negation below.
    // With across 3 and no bend, radius 50 gives 47 and -50 gives 53.
    const double d = std::fabs(radius - across - std::fabs(bend));
    angle = legs::AngleOver(along, d);
    if (radius < 0.0)
      angle = -angle;
  }
  // FindLeg returns a pointer to the member itself, so comparing addresses tells the legs apart. A
  // straight run stores 0 here, and the rear left leg leaves the other two angles alone.
  if (chosen == &m_rearLeft) {
    m_rearLeftAngle = angle;
  } else if (chosen == &m_frontLeft) {
    m_frontLeftAngle = angle;
    m_rightAngle = 0.0;
  } else {
    m_rightAngle = angle;
    m_frontLeftAngle = 0.0;
  }
  // The kept angles are the turning ones; the caller gets only the turning direction.
  if (m_crossTrackOnly)
    angle = legs::CrossTrackOnlyAngle(angle);
  return true;
}

void C3Track::ExtractOffsetData(const std::vector<XMLOffset2D>& offsets)
{
  legs::ReadLegs(Legs(), offsets);
}

void C3Track::BuildOffsetData(std::vector<XMLOffset2D>& offsets)
{
  legs::WriteLegs(Legs(), offsets);
}

bool C3Track::SetLeg(const CString& name, const Leg& leg)
{
  Leg* found = legs::FindLeg(Legs(), name);
  if (!found)
    return false;
  *found = leg;
  return true;
}
