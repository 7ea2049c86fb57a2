// The work of the surface comparisons of the project document: the current TIN or plane is
// compared with a surface read from a TN3, PL3 or RD3 file or with another TIN, plane or
// alignment of the project; the cut/fill model between them is written to the hand-over file
// that the cut/fill document reads. Nothing here changes the project.
#pragma once

#include "platform/base/String.h"
#include "tessam/TinTypes.h"

#include <cstdint>
#include <vector>

class CGeoSurface;
class CProgressCtrl;
class CQJ3File;

namespace velmora::commands {

// Enabling rules of the comparison menu items.
bool CanCompareTinWithProject(const CQJ3File& project);   // triangles, and another TIN, a plane or an alignment
bool CanComparePlaneWithProject(const CQJ3File& project); // a current plane, and another plane, a TIN or an alignment

// The hand-over file of the cut/fill document: "~cf1.cf3" in the user's temporary folder.
CString CutFillHandOverPath();

// How a comparison ended.
enum class ComparisonOutcome {
  Written,               // the model was written to the hand-over file: open the cut/fill document
  WriteFailed,           // the model could not be written: nothing more, no message
  NoOverlap,             // "Surfaces do not overlap ! No comparison possible."
  PlanesWithoutBoundary, // "At least one of the plane surfaces must have a boundary ..."
  Unreadable,            // the comparison file did not read: nothing more, no message
  NoDesign,              // there is no current TIN or plane to compare
};

// Builds the cut/fill model of design against other and writes it to handOverPath (result code
// in writeError). In plane mode, two planes of which neither has a boundary give
// PlanesWithoutBoundary instead of NoOverlap.
ComparisonOutcome CompareSurfaces(CGeoSurface& design, CGeoSurface& other, bool planeMode,
                                  const wchar_t* handOverPath, geotin_Error* writeError, CProgressCtrl* progress);

// Compares the current TIN (planeMode false) or plane (true) with the surface of a file.
ComparisonOutcome CompareWithSurfaceFile(CQJ3File& project, bool planeMode, const wchar_t* path,
                                         const wchar_t* handOverPath, geotin_Error* writeError,
                                         CProgressCtrl* progress);

// The surfaces the current TIN or plane can be compared with, by project index and in project
// order: the TINs (all but the current one when comparing a TIN), the planes (all but the current
// one when comparing a plane) and the alignments that are useful surfaces.
struct ComparisonCandidates {
  std::vector<std::uint16_t> tins;
  std::vector<std::uint16_t> planes;
  std::vector<std::uint16_t> alignments;
};
ComparisonCandidates ComparisonCandidatesOf(const CQJ3File& project, bool planeMode);

// The lists of the choice: 0 TINs, 1 planes, 2 alignments.
enum ComparisonList { kCompareTins = 0, kComparePlanes = 1, kCompareAlignments = 2 };

// Compares the current TIN or plane with the chosen entry of one of the candidate lists.
ComparisonOutcome CompareWithProjectSurface(CQJ3File& project, bool planeMode, const ComparisonCandidates& candidates,
                                            int list, int index, const wchar_t* handOverPath,
                                            geotin_Error* writeError, CProgressCtrl* progress);

} // namespace velmora::commands
