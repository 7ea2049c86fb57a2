// A surface handle that holds a caller's surface for the time of one operation and gives it back
// (detaches it) afterwards, so the handle never deletes what it does not own.
#pragma once

#include "tessam/GeoSurface.h"

class CBorrowedSurface {
public:
  CBorrowedSurface(CGeoSurfaceImpl* child, geosurf_SurfaceType type) : m_surface(child, type) {}
  ~CBorrowedSurface() { m_surface.Set(nullptr, geosurf_None); }
  CBorrowedSurface(const CBorrowedSurface&) = delete;
  CBorrowedSurface& operator=(const CBorrowedSurface&) = delete;
  CGeoSurface* operator->() { return &m_surface; }
  CGeoSurface* get() { return &m_surface; }

private:
  CGeoSurface m_surface;
};
