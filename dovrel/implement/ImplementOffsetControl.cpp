/*
 * Adjusts a design slope by the stored offset and reports the elevation that offset adds, both
 * chosen by the control type. Slopes are angles in radians, as the tangent and arctangent calls
 * require. Assignment and comparison go field by field, so neither is one atomic step over the
 * whole object.
 */
#include "dovrel/implement/ImplementOffsetControl.h"

#include <cmath>

CImplementOffsetControl& CImplementOffsetControl::operator=(const CImplementOffsetControl& other)
{
  m_type = other.m_type.load();
  m_slopeOffset = other.m_slopeOffset.load();
  m_heightOffset = other.m_heightOffset.load();
  m_fixedOffset = other.m_fixedOffset.load();
  m_baseElevationOffset = other.m_baseElevationOffset.load();
  return *this;
}

double CImplementOffsetControl::ApplySlopeOffset(double slope, double span) const
{
  switch (m_type) {
  case IMPLEMENT_OFFSET_SLOPE:
    return slope + m_slopeOffset;
  case IMPLEMENT_OFFSET_HEIGHT: {
    const double height = m_heightOffset;
    // A slope of 0.02 with height 0.1 over span 4.0 gives 0.02 + atan(0.025), about 0.045; a zero
    // or negative span leaves the slope unchanged.
    if (span > 0.0 && height != 0.0)
      return height > 0.0 ? slope + std::atan2(height, span) : slope - std::atan2(-height, span);
    return slope;
  }
  case IMPLEMENT_OFFSET_FIXED:
    return m_fixedOffset;
  default:
    return slope;
  }
}

double CImplementOffsetControl::GetAppliedElevationOffset(double span) const
{
  switch (m_type) {
  case IMPLEMENT_OFFSET_SLOPE:
    return std::tan(m_slopeOffset) * span;
  case IMPLEMENT_OFFSET_HEIGHT:
    return m_heightOffset;
  default:
    return 0.0;
  }
}

bool CImplementOffsetControl::operator==(const CImplementOffsetControl& other) const
{
  return m_type == other.m_type && m_slopeOffset == other.m_slopeOffset &&
         m_heightOffset == other.m_heightOffset && m_fixedOffset == other.m_fixedOffset;
}
