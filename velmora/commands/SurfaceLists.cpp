/*
 * Gives a dialog detached copies of the project's surfaces of one kind and later puts the edited
 * list in their place. The copies are new objects, so a cancelled edit just drops them. Writing
 * back first makes no surface current and lets the caller release it, then empties the project's
 * list, moves the surfaces over and sets the current index last.
 */
#include "velmora/commands/SurfaceLists.h"

#include "velmora/commands/CommandSupport.h"

#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"

namespace velmora::commands {

namespace {

// The casts trust `kind`, which must be the surface's real type; SurfaceEntryCopies checks that
// first. The caller owns the result, null for a kind not handled here.
CGeoSurfaceImpl* CopyOf(geosurf_SurfaceType kind, CGeoSurfaceImpl& surface)
{
  switch (kind) {
  case geosurf_TIN:
    return new CGeoTIN(static_cast<CGeoTIN&>(surface));
  case geosurf_Plane:
    return new CGeoPlane(static_cast<CGeoPlane&>(surface));
  case geosurf_Grid:
    return new CGeoZGrid(static_cast<CGeoZGrid&>(surface));
  case geosurf_Road: {
    auto* road = new CGeoRoad();
    *road = static_cast<CGeoRoad&>(surface);
    return road;
  }
  default:
    return nullptr;
  }
}

std::uint16_t CountOf(const CQJ3File& project, geosurf_SurfaceType kind)
{
  return project.NumberOfSurfaces(kind);
}

} // namespace

SurfaceEntries SurfaceEntryCopies(const CQJ3File& project, geosurf_SurfaceType kind)
{
  SurfaceEntries copies;
  for (CQJ3Surface* entry : project.Surfaces()) {
    if (!entry || entry->Type() != kind || !entry->Child())
      continue;
    CGeoSurfaceImpl* copy = CopyOf(kind, *entry->Child());
    if (!copy)
      continue;
    auto working = std::make_unique<CQJ3Surface>(&project, copy, kind);
    working->SetLayer(entry->Layer());
    working->SetFlags(entry->Flags());
    working->SetCreationTime(entry->CreationTime());
    working->SetId(entry->Id());
    copies.push_back(std::move(working));
  }
  return copies;
}

bool ReplaceSurfaces(CQJ3File& project, geosurf_SurfaceType kind, SurfaceEntries& entries, int selected,
                     ListVisibility visibility, const std::function<void()>& currentCleared)
{
  const std::uint16_t before = project.CurrentSurfaceIndex(kind);
  project.SetCurrentSurfaceIndex(kNoIndex, kind);
  if (currentCleared)
    currentCleared();
  // Position 0 is removed until none is left. A refused removal leaves the count as it was, so
  // without the break the loop would not end.
  while (CountOf(project, kind) != 0)
    if (!project.RemoveSurface(project.ChildSurfaceIndex(kind, 0)))
      break;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    CQJ3Surface& entry = *entries[i];
    CGeoSurfaceImpl* surface = entry.Child();
    if (!surface)
      continue;
    std::uint16_t flags = entry.Flags();
    if (visibility == ListVisibility::OnlySelectedVisible)
      flags = static_cast<int>(i) == selected ? kVisibleSurface : kHiddenSurface;
    // The entry lets go of its surface before the project takes it; otherwise clearing the entries
    // would delete a surface the project now owns.
    entry.Set(nullptr, geosurf_None);
    project.AddSurface(kind, surface, entry.Layer(), flags, entry.CreationTime(), entry.Id());
  }
  entries.clear();
  const std::uint16_t after = selected < 0 ? kNoIndex : static_cast<std::uint16_t>(selected);
  project.SetCurrentSurfaceIndex(after, kind);
  if (project.CurrentSurfaceIndex(kind) == before)
    return false;
  project.RecalcPointSurfaceCuts(nullptr);
  return true;
}

} // namespace velmora::commands
