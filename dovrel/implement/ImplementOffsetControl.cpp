#include "dovrel/implement/ImplementOffsetControl.h"

#include <cmath>

double CImplementOffsetControl::ApplySlopeOffset(double slope, double span) const
{
  switch (m_type) {
  case IMPLEMENT_OFFSET_SLOPE:
    return slope + m_slopeOffset;
  case IMPLEMENT_OFFSET_HEIGHT:
    if (span > 0.0 && m_heightOffset != 0.0)
      return m_heightOffset > 0.0 ? slope + std::atan2(m_heightOffset, span)
                                  : slope - std::atan2(-m_heightOffset, span);
    return slope;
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
