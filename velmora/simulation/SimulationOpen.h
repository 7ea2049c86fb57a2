// How the program opens the 3D simulation view: the view targets its commands build (the
// current TIN, alignment or plane; a site client's machine), and the opening itself through the
// application's opener of the 3D simulation kind, which activates the project's existing view
// or makes one, then applies the target.
#pragma once

#include "velmora/simulation/ViewTarget.h"

#include "platform/base/String.h"

class CQJ3File;
class CSimulationView;

namespace simulation {

// The kind of view (row of the template table) of the 3D simulation.
inline constexpr int kSimulationViewKind = 6;

// The combined-list index of the project's current surface of a kind (geosurf_TIN,
// geosurf_Plane, geosurf_Road); -1 when there is none.
int CurrentSurfaceIndex(const CQJ3File& project, int kind);
// The surface to show a site client's machine on: the project surface named like the client's
// design surface, searched among TINs, then roads, then planes; otherwise the current TIN's.
int SurfaceIndexForClient(const CQJ3File& project, const CString& designSurface);

// Opens (or activates) the active project's 3D simulation view and applies the target; the
// view, or null when none could be opened.
CSimulationView* OpenSimulationView(const ViewTarget& target);

} // namespace simulation
