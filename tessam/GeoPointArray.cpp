#include "tessam/GeoPointArray.h"

#include <algorithm>

CGeoPointArray& CGeoPointArray::operator=(const CGeoPointArray& other)
{
  if (this != &other) {
    std::vector<CGeoPoint>::operator=(other);
    m_extentsDirty = other.m_extentsDirty;
    m_minEasting = other.m_minEasting;
    m_minNorthing = other.m_minNorthing;
    m_minElevation = other.m_minElevation;
    m_maxEasting = other.m_maxEasting;
    m_maxNorthing = other.m_maxNorthing;
    m_maxElevation = other.m_maxElevation;
  }
  return *this;
}

CGeoPointArray& CGeoPointArray::operator=(const std::vector<CGeoPoint>& points)
{
  if (static_cast<const std::vector<CGeoPoint>*>(this) != &points) {
    std::vector<CGeoPoint>::operator=(points);
    m_extentsDirty = true;
  }
  return *this;
}

void CGeoPointArray::Copy(const CGeoPointArray& other)
{
  if (this != &other) {
    std::vector<CGeoPoint>::operator=(other);
    m_extentsDirty = true;
  }
}

void CGeoPointArray::resize(unsigned int count)
{
  std::vector<CGeoPoint>::resize(count, CGeoPoint());
  m_extentsDirty = true;
}

void CGeoPointArray::clear()
{
  std::vector<CGeoPoint>::clear();
  m_extentsDirty = true;
}

void CGeoPointArray::push_back(const CGeoPoint& point)
{
  std::vector<CGeoPoint>::push_back(point);
  m_extentsDirty = true;
}

void CGeoPointArray::GridTransform(CGeo7PTrans& transformation)
{
  for (CGeoPoint& p : static_cast<std::vector<CGeoPoint>&>(*this))
    p.GridTransform(transformation);
  m_extentsDirty = true;
}

CGeoPoint& CGeoPointArray::GetAt(int i)
{
  m_extentsDirty = true;
  return at(static_cast<size_type>(i));
}

CGeoPoint& CGeoPointArray::operator[](int i)
{
  return GetAt(i);
}

void CGeoPointArray::SetAt(int i, const CGeoPoint& point)
{
  at(static_cast<size_type>(i)) = point;
  m_extentsDirty = true;
}

void CGeoPointArray::InsertAt(int i, const CGeoPoint& point)
{
  insert(begin() + i, point);
  m_extentsDirty = true;
}

void CGeoPointArray::RemoveAt(int start, int count)
{
  erase(begin() + start, begin() + start + count);
  m_extentsDirty = true;
}

CGeoPointArray::Extents CGeoPointArray::ComputeExtents(const std::vector<CGeoPoint>& points)
{
  Extents e;
  for (const CGeoPoint& constPoint : points) {
    CGeoPoint p = constPoint; // reading may cache a derived form; work on a copy
    if (p.Ok2DGrid()) {
      e.maxEasting = std::max(e.maxEasting, p.Easting());
      e.minEasting = std::min(e.minEasting, p.Easting());
      e.maxNorthing = std::max(e.maxNorthing, p.Northing());
      e.minNorthing = std::min(e.minNorthing, p.Northing());
    }
    if (p.Ok3DGrid()) {
      e.maxElevation = std::max(e.maxElevation, p.Elevation());
      e.minElevation = std::min(e.minElevation, p.Elevation());
    }
  }
  return e;
}

void CGeoPointArray::RecomputeExtents()
{
  const Extents e = ComputeExtents(*this);
  m_minEasting = e.minEasting;
  m_minNorthing = e.minNorthing;
  m_minElevation = e.minElevation;
  m_maxEasting = e.maxEasting;
  m_maxNorthing = e.maxNorthing;
  m_maxElevation = e.maxElevation;
  m_extentsDirty = false;
}

#define TESSAM_EXTENT_READER(name, field)                                                                    \
  double CGeoPointArray::name()                                                                              \
  {                                                                                                          \
    if (m_extentsDirty)                                                                                      \
      RecomputeExtents();                                                                                    \
    return field;                                                                                            \
  }
TESSAM_EXTENT_READER(MinEasting, m_minEasting)
TESSAM_EXTENT_READER(MinNorthing, m_minNorthing)
TESSAM_EXTENT_READER(MinElevation, m_minElevation)
TESSAM_EXTENT_READER(MaxEasting, m_maxEasting)
TESSAM_EXTENT_READER(MaxNorthing, m_maxNorthing)
TESSAM_EXTENT_READER(MaxElevation, m_maxElevation)
#undef TESSAM_EXTENT_READER

CGeoPoint& CGeoPointArray::Centroid(CGeoPoint& out) const
{
  out.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  const Extents e = ComputeExtents(*this);
  if (e.maxEasting != kEmptyMax && e.maxNorthing != kEmptyMax && e.maxElevation != kEmptyMax)
    out.SetGrid((e.maxNorthing + e.minNorthing) * 0.5, (e.maxEasting + e.minEasting) * 0.5,
                (e.maxElevation + e.minElevation) * 0.5);
  return out;
}
