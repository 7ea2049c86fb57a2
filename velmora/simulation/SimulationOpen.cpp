/*
 * Translates a project's surfaces into the combined index that the 3D view uses, and opens that
 * view on a target. Both lookups end in ToIndex, so a missing surface comes out as -1.
 */
#include "velmora/simulation/SimulationOpen.h"

#include "velmora/simulation/SimulationView.h"

#include "project/QJ3File.h"
#include "tessam/GeoSurface.h"
#include "velmora/VelmoraApp.h"

namespace simulation {

namespace {

// Widened as it stands, the unsigned "none" mark would become a positive number and pass for an
// index.
int ToIndex(std::uint16_t entry)
{
  return entry == qjfile_None16 ? -1 : static_cast<int>(entry);
}

} // namespace

int CurrentSurfaceIndex(const CQJ3File& project, int kind)
{
  return ToIndex(project.ChildSurfaceIndex(kind, project.CurrentSurfaceIndex(kind)));
}

int SurfaceIndexForClient(const CQJ3File& project, const CString& designSurface)
{
  // The first kind with a match decides: a name borne by both a TIN and a plane gives the TIN.
  if (!designSurface.IsEmpty()) {
    if (const std::uint16_t tin = project.FindTin(designSurface); tin != qjfile_None16)
      return ToIndex(project.ChildSurfaceIndex(geosurf_TIN, tin));
    if (const std::uint16_t road = project.FindAlignment(designSurface); road != qjfile_None16)
      return ToIndex(project.ChildSurfaceIndex(geosurf_Road, road));
    if (const std::uint16_t plane = project.FindPlane(designSurface); plane != qjfile_None16)
      return ToIndex(project.ChildSurfaceIndex(geosurf_Plane, plane));
  }
  return CurrentSurfaceIndex(project, geosurf_TIN);
}

CSimulationView* OpenSimulationView(const ViewTarget& target)
{
  CMyVelmoraApp* app = GetTheApp();
  auto* view = app ? dynamic_cast<CSimulationView*>(app->OpenView(kSimulationViewKind, 0, nullptr)) : nullptr;
  if (view)
    view->SetViewTarget(target);
  return view;
}

} // namespace simulation
