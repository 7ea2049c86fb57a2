/*
 * Turns one measured antenna height into the matching slant, vertical and phase-centre distances,
 * and moves positions between phase centre and ground. The two setters compute from the stored
 * geometry, so SetGeometry has to come first, and the height must be set again after the geometry
 * changes.
 */
#include "dovrel/gnss/GNSSAntenna.h"

#include <cmath>

CGNSSAntenna::CGNSSAntenna()
{
  // Radius and offsets are still zero here, so all three distances become 2.0.
  SetSlopeDist(2.0);
}

CGNSSAntenna::~CGNSSAntenna() = default;

void CGNSSAntenna::operator=(const CGNSSAntenna& other)
{
  m_slopeDist = other.m_slopeDist;
  m_vertDist = other.m_vertDist;
  m_apcDist = other.m_apcDist;
  m_radius = other.m_radius;
  m_twinBaseline = other.m_twinBaseline;
  m_vOffset = other.m_vOffset;
  m_vOffsetBase = other.m_vOffsetBase;
  m_orientationOffset = other.m_orientationOffset;
  m_pitchOffset = other.m_pitchOffset;
}

bool CGNSSAntenna::IsDualAntenna()
{
  return false;
}

bool CGNSSAntenna::IsSorvikCombo() const
{
  return false;
}

bool CGNSSAntenna::CanMeasureSlant() const
{
  return true;
}

bool CGNSSAntenna::HasRimToMeasureTo() const
{
  return true;
}

bool CGNSSAntenna::HasOnlyOneInternalBattery() const
{
  return false;
}

void CGNSSAntenna::RadioPreferences(XMLGNSSRadio&) {}

bool CGNSSAntenna::HasComPortRestriction(int& port)
{
  port = -1;
  return false;
}

bool CGNSSAntenna::IsIntegratedAntennaAndGPS()
{
  return false;
}

bool CGNSSAntenna::IsIntegratedAntennaAndGPSAndPZ()
{
  return false;
}

bool CGNSSAntenna::HasIntegratedTiltFunction()
{
  return false;
}

void CGNSSAntenna::SetGeometry(double radius, double vOffset, double vOffsetBase, double twinBaseline)
{
  m_radius = radius;
  m_vOffset = vOffset;
  m_vOffsetBase = vOffsetBase;
  m_twinBaseline = twinBaseline;
}

void CGNSSAntenna::SetSlopeDist(double slope)
{
  m_slopeDist = slope;
  m_slant = 1;
  // Cleared before the early return, so an unset slant leaves no old vertical distance behind.
  m_vertDist = GEO_UNSET;
  if (slope == GEO_UNSET) {
    m_apcDist = GEO_UNSET;
    return;
  }
  // Not longer than the radius: no right triangle to solve, the distance is its own height.
  const double height = slope > m_radius ? std::sqrt(slope * slope - m_radius * m_radius) : slope;
  // With radius 0.6, slant 1.0, m_vOffset 0.05 and m_vOffsetBase 0.1, the height is 0.8, the phase
  // centre 0.85 and the vertical distance 0.75.
  m_apcDist = height + m_vOffset;
  m_vertDist = m_apcDist - m_vOffsetBase;
}

void CGNSSAntenna::SetVertDist(double vertical)
{
  m_vertDist = vertical;
  m_slant = 0;
  m_slopeDist = GEO_UNSET;
  if (vertical == GEO_UNSET) {
    m_apcDist = GEO_UNSET;
    return;
  }
  m_apcDist = vertical + m_vOffsetBase;
  // The reverse of the slant case: vertical 0.75 gives phase centre 0.85, rise 0.8 and slant 1.0
  // with the same geometry.
  const double rise = m_apcDist - m_vOffset;
  m_slopeDist = std::sqrt(m_radius * m_radius + rise * rise);
}

void CGNSSAntenna::APCToGround(geo_llh& position) const
{
  // Unset is an ordinary tiny number, so without the test an unset height minus 0.85 would become
  // -0.85 and pass for a real one.
  if (m_apcDist != GEO_UNSET && position.height != GEO_UNSET)
    position.height -= m_apcDist;
}

void CGNSSAntenna::GroundToAPC(geo_llh& position) const
{
  if (m_apcDist != GEO_UNSET && position.height != GEO_UNSET)
    position.height += m_apcDist;
}
