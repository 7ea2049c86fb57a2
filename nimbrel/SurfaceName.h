// The name a surface keeps, as its own string rather than the copy its Name() gives: the result
// classes hand out a pointer into (or a reference to) the text that lives with the surface.
#pragma once

#include "tessam/GeoSurfaceImpl.h"

namespace Nimbrel {

inline const CString& SurfaceNameOf(CGeoSurfaceImpl& surface)
{
  // The name member is kept for derived surfaces; a member pointer taken through a derived class
  // reaches it on any surface.
  struct Access : CGeoSurfaceImpl {
    static CString CGeoSurfaceImpl::*Member() { return &Access::m_name; }
  };
  return surface.*Access::Member();
}

} // namespace Nimbrel
