// The work of the project document's alignment commands, beneath their dialogs: each takes the
// project and the values a dialog returns, so that the commands can be run and checked without a
// window. The document's handlers add the dialogs, the view updates and the undo checkpoints.
#pragma once

#include "platform/base/String.h"
#include "tessam/TinTypes.h"

#include <cstdint>
#include <memory>

class CGeoRoad;
class CGeoTIN;
class CQJ3File;
enum georoad_Error : int;

namespace velmora::commands {

// --- When the commands are enabled ---
// The project has a current alignment (its index is not 0xFFFF).
bool HasCurrentAlignment(const CQJ3File& project);
// The current alignment has horizontal elements.
bool CurrentAlignmentHasCenterline(const CQJ3File& project);
// ... and its surface entry is visible.
bool CurrentAlignmentVisibleWithCenterline(const CQJ3File& project);
// The current alignment has horizontal elements, template applications, templates and vertical
// elements.
bool CanGenerateTinFromAlignment(const CQJ3File& project);

// --- Alignments... ---
// The working list and its write-back are the surface lists' (SurfaceEntryCopies and
// ReplaceSurfaces with geosurf_Road).

// --- Options... ---
// What the plan and profile pages of the alignment options show.
struct AlignmentViewOptions {
  bool featureLines = false;
  bool stationLines = false;
  bool horizontalTransitions = false;
  bool verticalTransitionsPlan = false;
  bool verticalTransitionsProfile = false;
  bool verticalTransitionLabels = false;
  bool tangentLines = false;
  double stationInterval = 0.0; // metres
  int exaggeration = 1;         // the profile's default vertical exaggeration
};
AlignmentViewOptions ReadAlignmentViewOptions(std::uint32_t planFlags, std::uint32_t profileFlags,
                                              double stationInterval, double profileScale);
// Writes the options' bits into the two flag words (other bits kept).
void WriteAlignmentViewOptions(const AlignmentViewOptions& options, std::uint32_t& planFlags,
                               std::uint32_t& profileFlags);
// The exaggeration the profile page lets the user leave with.
bool IsValidExaggeration(int exaggeration);
// Gives the interval to every alignment of the project (each keeps at least 0.1).
void SetStationIntervalOfAll(CQJ3File& project, double interval);

// --- Templates... ---
// A working copy of the current alignment when it exists and has vertical elements, else null.
std::unique_ptr<CGeoRoad> CopyCurrentAlignmentForTemplates(CQJ3File& project);
// Adds every template of the project's library to `scratch`.
void CopyTemplateLibrary(const CQJ3File& project, CGeoRoad& scratch);
// The current alignment takes the edited copy (index kept).
void ApplyEditedAlignment(CQJ3File& project, CGeoRoad& edited);
// The project's library becomes the templates of `scratch`, in order.
void ReplaceTemplateLibrary(CQJ3File& project, CGeoRoad& scratch);

// --- Reverse alignment stationing ---
// Moves the point of beginning of the current alignment to its other end; false without one.
bool ReverseAlignmentStationing(CQJ3File& project);

// --- Generate TIN from 3D alignment ---
struct AlignmentTinSettings {
  bool regularInterval = true;    // sample at the interval, else only where necessary
  double samplingInterval = 3.048;
  double chordSeparation = 0.001;
  double startStation = GEO_UNSET; // the road's own limits when unset
  double endStation = GEO_UNSET;
};
// Samples the current alignment into a new TIN named after it, adds it to the project (visible,
// without layer) and makes it current, then recomputes the point cuts. False, adding nothing,
// when the project has no current alignment or the sampling gives no triangles.
bool AddTinFromCurrentAlignment(CQJ3File& project, const AlignmentTinSettings& settings,
                                geotin_ProgressCallback progress, void* data);

// --- Generate polyline(s) ---
enum class AlignmentLines {
  CurrentCenterline,
  VisibleCenterlines,
  CurrentFeatures,
  VisibleFeatures,
};
// Adds polylines along the alignments' plan lines (sampled within `separation`) to the layer, at
// elevation 0: the centre line only, or every feature line, of the current alignment or of each
// visible alignment with horizontal elements. The number of polylines added.
int PolylinesFromAlignments(CQJ3File& project, AlignmentLines which, std::uint16_t layer, double separation);

// --- Convert polyline(s) to alignment ---
enum class AlignmentConversion {
  Added,
  NothingSelected,
  NotContiguous, // "Alignment is not contiguous. Cannot continue with alignment creation !"
};
// Chains the selected polylines (in selection order, ends within `tolerance`) into a new
// alignment named `name`, walking each polyline's vertices and joining touching ends at their
// midpoint, with a vertical point at every vertex and at the end of each polyline; adds it
// visible and without layer, makes it current and recomputes the point cuts.
AlignmentConversion ConvertSelectedPolylinesToAlignment(CQJ3File& project, const CString& name, double tolerance,
                                                        double stationInterval);

// --- Export current alignment to an RD3 file ---
// Writes a copy of the current alignment named `title` to `path`; false without a current
// alignment or when the writer fails (its code in `error`).
bool ExportCurrentAlignmentRD3(CQJ3File& project, const wchar_t* path, const CString& title, georoad_Error* error);

} // namespace velmora::commands
