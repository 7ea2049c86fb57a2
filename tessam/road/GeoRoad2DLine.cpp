#include "tessam/road/GeoRoad2DLine.h"

#include <algorithm>

void CGeoRoad2DLine::Append(double north, double east)
{
  // Room for at least 100 more vertices whenever the array is full.
  if (vertices.size() == vertices.capacity())
    vertices.reserve(vertices.capacity() + std::max<std::size_t>(100, vertices.capacity() / 2));
  CGeoClipPt p;
  p.north = north;
  p.east = east;
  vertices.push_back(p);
}
