// The work of the surface list commands (TIN surfaces, planes, grid surfaces, alignments) beneath their
// dialogs: working copies of the project's entries of one kind for the dialog to edit, and the
// project's surfaces of that kind replaced by the edited list when the dialog ends with OK.
#pragma once

#include "tessam/GeoSurfaceImpl.h"

#include <functional>
#include <memory>
#include <vector>

class CQJ3File;
class CQJ3Surface;

namespace velmora::commands {

// A working entry of a surface list: owns its copy of the surface until the list is written back.
using SurfaceEntries = std::vector<std::unique_ptr<CQJ3Surface>>;

// For every entry of the kind, in list order, a new entry with the entry's layer, flags, creation
// time and id holding a copy of its surface.
SurfaceEntries SurfaceEntryCopies(const CQJ3File& project, geosurf_SurfaceType kind);

// How the entries' visibility is written back: as edited, or (grids) the selected entry visible
// and every other one hidden.
enum class ListVisibility { AsEdited, OnlySelectedVisible };

// Writes the edited list back: the current surface of the kind is set to none and
// currentCleared runs (the views let go of it); every surface of the kind is removed; each
// working entry is added in order and gives its surface up to the project; the current index
// becomes `selected` (-1: none). When it differs from the one before, the points' surface cuts
// are recalculated and the result is true. The entries are emptied.
bool ReplaceSurfaces(CQJ3File& project, geosurf_SurfaceType kind, SurfaceEntries& entries, int selected,
                     ListVisibility visibility, const std::function<void()>& currentCleared = {});

} // namespace velmora::commands
