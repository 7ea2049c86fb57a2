// The work of the project document's linework commands, beneath their dialogs: the edits of the
// selected polylines and the linework copies to and from LN3 files and drawings, each on the
// project and the values a dialog returns. The document's handlers add the dialogs, messages,
// view updates and undo checkpoints.
#pragma once

#include "platform/base/String.h"

#include <cstdint>

class CLN3File;
class CProgressCtrl;
class CQJ3File;
enum lnfile_Error : std::uint32_t;

namespace velmora::commands {

// --- When the commands are enabled ---
// At least one polyline is selected.
bool HasSelectedPolyline(const CQJ3File& project);
// Exactly one polyline is selected.
bool HasOneSelectedPolyline(const CQJ3File& project);
// Exactly one polyline is selected and it has a segment (two vertices next to each other at
// different places).
bool CanExplodeOrOffsetPolyline(const CQJ3File& project);
// More than one polyline is selected.
bool CanJoinPolylines(const CQJ3File& project);
// Exactly one polyline is selected and it is open (closed for the second).
bool CanClosePolyline(const CQJ3File& project);
bool CanUnclosePolyline(const CQJ3File& project);
// At least one polyline or one label is selected.
bool CanExportLineworkToDrawing(const CQJ3File& project);

// --- Edits of the selection ---
// Replaces the one selected polyline by one two-vertex polyline per segment; false (nothing
// done) unless exactly one polyline is selected and it has a segment.
bool ExplodeSelectedPolyline(CQJ3File& project);
// Adds a copy of the one selected polyline to its layer, moved sideways by `horizontal` (to the
// right of its direction for a positive value) and lifted by `vertical`, and makes the copy the
// only selected polyline; false (nothing done) unless exactly one polyline is selected and it
// has a segment.
bool OffsetSelectedPolyline(CQJ3File& project, double horizontal, double vertical);

enum class PolylineJoin {
  Joined,
  TooFew,        // fewer than two polylines selected
  OtherLayers,   // "All polylines must all be on same layer!"
  NotContiguous, // "Polylines are not contiguous!"
};
// The tolerance within which joined polylines must meet.
inline constexpr double kJoinTolerance = 0.001;
// Chains the selected polylines (all on the first one's layer) end to end into one new polyline,
// touching ends meeting at their midpoint, deletes them and selects the new one alone.
PolylineJoin JoinSelectedPolylines(CQJ3File& project);

// Marks the first selected polyline closed, or open (its last bulge cleared); false without a
// selected polyline.
bool CloseSelectedPolyline(CQJ3File& project);
bool UncloseSelectedPolyline(CQJ3File& project);

// --- Imports and exports ---
// Copies the linework and labels of an LN3 file that `work` has read into the project (layers
// matched by name, made when missing), then empties `work`.
void CopyLN3Content(CQJ3File& project, CLN3File& work, CProgressCtrl* progress);
// Copies every polyline of a drawing read as a project into the layer of the same name (made with
// the source layer's colour when missing), and its labels. False when the drawing holds neither.
bool ImportLineworkFromDrawing(CQJ3File& project, CQJ3File& drawing);
// Names the LN3 file and copies the project's selected polylines and labels into it.
void CopySelectedLineworkToFile(CQJ3File& project, CLN3File& file, const CString& name, CProgressCtrl* progress);
// Writes the selected polylines and labels to an LN3 file named `title`; false when the writer
// fails, its code in `error`.
bool ExportSelectedLineworkLN3(CQJ3File& project, const wchar_t* path, const CString& title, lnfile_Error* error,
                               CProgressCtrl* progress);

} // namespace velmora::commands
