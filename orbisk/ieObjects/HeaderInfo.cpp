/*
 * Grows an axis-aligned box one position at a time and turns its size into drawing defaults. The
 * defined flag governs the results: until UpdateBorders has set it, the size methods return 0.2 or
 * leave the caller's outputs alone, whatever the borders hold. Dash and symbol sizes both go
 * through CalcMaxDiff and its -1 marker, while the text size reads the borders directly.
 */
#include "orbisk/ieObjects/HeaderInfo.h"

#include <algorithm>
#include <cmath>

namespace {
// The extent along one axis, 0 when either border lies beyond 1e10.
double Extent(double low, double high)
{
  // Both tests are strict, so a border of exactly 1e10, an infinity or a NaN also makes the extent
  // 0.
  return std::fabs(low) < 1e10 && std::fabs(high) < 1e10 ? std::fabs(low - high) : 0.0;
}
} // namespace

void CHeaderInfo::reset()
{
  m_bMinMaxDefined = false;
  m_nValue = 0;
  m_dValues[0] = 0.0;
  m_dValues[1] = 0.0;
  m_dValues[2] = 1.0;
}

void CHeaderInfo::clone(const CHeaderInfo& other)
{
  if (&other == this)
    return;
  m_Borders[0] = other.m_Borders[0];
  m_Borders[1] = other.m_Borders[1];
  m_bMinMaxDefined = other.m_bMinMaxDefined;
  m_nValue = other.m_nValue;
  m_dValues[0] = other.m_dValues[0];
}

void CHeaderInfo::UpdateBorders(const CIEPosition3D& p)
{
  CIEPosition3D& low = m_Borders[BORDER_MIN];
  CIEPosition3D& high = m_Borders[BORDER_MAX];
  if (!m_bMinMaxDefined) {
    low = p;
    high = p;
    m_bMinMaxDefined = true;
  }
  low.x = std::min(low.x, p.x);
  low.y = std::min(low.y, p.y);
  low.z = std::min(low.z, p.z);
  high.x = std::max(high.x, p.x);
  high.y = std::max(high.y, p.y);
  high.z = std::max(high.z, p.z);
}

double CHeaderInfo::CalcMaxDiff() const
{
  if (!m_bMinMaxDefined)
    return -1.0;
  const CIEPosition3D& low = m_Borders[BORDER_MIN];
  const CIEPosition3D& high = m_Borders[BORDER_MAX];
  return std::max(Extent(low.x, high.x), Extent(low.y, high.y));
}

double CHeaderInfo::CalcAutoTextSize() const
{
  if (!m_bMinMaxDefined)
    return 0.2;
  const CIEPosition3D& low = m_Borders[BORDER_MIN];
  const CIEPosition3D& high = m_Borders[BORDER_MAX];
  return (std::fabs(high.y - low.y) + std::fabs(high.x - low.x)) / 100.0;
}

void CHeaderInfo::CalcAutoDashSize(double& dash, double& gap, double& dot) const
{
  double d = CalcMaxDiff();
  // The exact comparison is enough: a defined extent is never negative, so -1 can only mean
  // undefined.
  if (d == -1.0)
    return;
  // An extent of 10 gives dash 0.5, gap 0.333 and dot -0.167; from 20 upward the dash stays at 1.
  d = std::min(d * 0.05, 1.0);
  dash = d;
  gap = 2.0 * d / 3.0;
  dot = -d / 3.0;
}

void CHeaderInfo::CalcAutoSymbolSize(double& size) const
{
  const double d = CalcMaxDiff();
  if (d != -1.0)
    size = d * 0.015;
}
