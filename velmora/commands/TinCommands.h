// The work of the project's TIN commands on the in-memory project, beneath their dialogs and
// message boxes: importing TN3 files, triangulating the selected points and linework, building
// a TIN from selected triangles, deleting long or selected triangles, consolidating duplicate
// points, the transforms of the current TIN and its TN3 export, with the commands' enabling rules.
#pragma once

#include "platform/base/String.h"
#include "tessam/TinTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CGeo7PTrans;
class CGeoTIN;
class CProgressCtrl;
class CQJ3File;

namespace velmora::commands {

// Enabling rules of the TIN menu items.
bool HasCurrentTin(const CQJ3File& project);
bool CurrentTinHasTriangles(const CQJ3File& project);
bool CurrentTinHasSelectedTriangles(const CQJ3File& project);
bool HasSelectedPointsOrLinework(const CQJ3File& project);

// The answer to "A TIN surface with name ... already exists! Overwrite?".
enum class NameClashAnswer { Overwrite, Skip, Stop };
using NameClashQuestion = std::function<NameClashAnswer(const CString& name)>;

// A TN3 file that did not read, with the reader's code.
using TinFileUnread = std::function<void(const CString& path, geotin_Error error)>;

// Reads the TN3 files in order into the project. A file whose TIN is named exactly (case counts)
// like one of the project's TINs is put in question: Overwrite replaces that TIN in place, Skip
// drops the file, Stop drops it and ends the loop. A file that does not read is handed to
// `unread` (when given), its code kept in `error`, and the loop goes on with the next file. Then,
// when a TIN was taken, the last TIN added becomes current (with none added, the one last
// overwritten) and the points' surface cuts are recalculated. Gives the number of TINs added or
// overwritten.
int ImportTinFiles(CQJ3File& project, const std::vector<CString>& paths, geotin_Error* error,
                   const NameClashQuestion& ask, const TinFileUnread& unread = nullptr);

// Reads one TN3 file into a new TIN, adds it and makes it current, and recalculates the points'
// surface cuts; no name check, so a TIN of the same name as one of the project's is added beside
// it. False (nothing added) when the file does not read.
bool ImportTinFile(CQJ3File& project, const wchar_t* path, geotin_Error* error);

// Whether a drawing's TIN replaces the project's TIN of the same name (names compared without
// case); given the name and both TINs' triangle and point counts.
struct TinReplacement {
  CString name;
  std::uint32_t existingTriangles, existingPoints, importedTriangles, importedPoints;
};
using TinReplaceQuestion = std::function<bool(const TinReplacement&)>;

// Takes the TINs of a drawing read into a project (in their order) into the project: a TIN named
// like none of the project's is added as a copy; one named like a project TIN (case ignored)
// replaces that TIN in place when the question says so, else it is skipped. When TINs were
// added the first one added becomes current; the points' surface cuts are recalculated. Gives the
// number of TINs added or replaced.
int ImportDrawingTins(CQJ3File& project, const CQJ3File& drawing, const TinReplaceQuestion& replace);

// The spacing of points put along a bulged polyline segment of radius r: the half-chord of an arc
// whose sagitta is 0.01, sqrt(2 r × 0.01 − 0.0001); 0 when no such chord exists (r below 0.005).
double ArcPointSpacing(double radius);

// Triangulates the project's selected points and selected polylines (closed ones with their
// closing edge, bulged segments as points along their arcs) into a new TIN whose polyline edges
// are break lines. The convex hull always encloses the data. Null when the triangulation fails.
std::unique_ptr<CGeoTIN> TinFromSelectedPointsAndLinework(CQJ3File& project, std::uint16_t tinFlags,
                                                          double minAngle, double maxArea, geotin_Error* error);

// A new TIN made of the TIN's selected triangles (corners shared only where north and east are
// identical); null when none is selected or the build fails.
std::unique_ptr<CGeoTIN> TinFromSelectedTriangles(CGeoTIN& source, geotin_Error* error);

// Deletes every triangle with an edge longer than maximum horizontally and rebuilds boundaries.
void DeleteTrianglesWithLongSides(CGeoTIN& tin, double maximum);

// Rebuilds the TIN from its live triangles with corners within tolerance horizontally merged into
// the first kept point (whose elevation stays); triangles that collapse are dropped. The TIN keeps
// its name and is left unchanged when the rebuild fails (false).
bool ConsolidateTinPoints(CGeoTIN& tin, double tolerance, CProgressCtrl* progress);

// Applies a transform to every point of the TIN.
void TransformTin(CGeoTIN& tin, CGeo7PTrans& transformation);

// Collects the entities of a REB triangle file as its reader hands them over (points by name,
// triangles and break lines by their points' names) and builds the TIN from them. A repeated
// point name stands for the later point from then on; a triangle or break line naming an unknown
// point is dropped.
class RebTinBuilder {
public:
  void AddPoint(const CString& name, double east, double north, double elevation);
  void AddTriangle(const CString& a, const CString& b, const CString& c);
  void AddBreakLine(const CString& a, const CString& b);
  std::size_t PointCount() const { return m_coordinates.size() / 3; }
  std::size_t TriangleCount() const { return m_triangles.size() / 3; }
  std::size_t BreakLineCount() const { return m_segments.size() / 2; }
  // Triangles and break lines left out because they name a point the file does not hold.
  std::size_t DroppedCount() const { return m_dropped; }
  // The TIN named name; null when it cannot be built or has no triangle.
  std::unique_ptr<CGeoTIN> Build(const CString& name, geotin_Error* error) const;

private:
  bool Find(const CString& name, int& index) const;
  std::vector<double> m_coordinates; // east, north, elevation
  std::vector<int> m_triangles;
  std::vector<int> m_segments;
  std::map<CString, int> m_index;
  std::size_t m_dropped = 0;
};

// What a REB read found beside its TIN: whether the file opened, and the records left out.
struct RebReadReport {
  bool opened = false;
  std::size_t dropped = 0;
  bool endedEarly = false; // the records after an empty or cut record were not read
};

// Reads a REB triangle file into a TIN named name through the builder above; `progress` (when
// set) hears the percentage of the estimated records read. Null when the file cannot be opened or
// the TIN cannot be built or has no triangle; `report` (when set) says which and counts the records
// left out.
std::unique_ptr<CGeoTIN> ReadRebTinFile(const wchar_t* path, const CString& name,
                                        const std::function<void(int)>& progress, geotin_Error* error,
                                        RebReadReport* report = nullptr);

// The TIN display switches of the plan view page, kept in the document's plan drawing flags.
struct TinDisplayOptions {
  bool showContours = false;   // bit 20
  bool showEdges = false;      // bit 21
  bool showElevations = false; // bit 23
  bool useColors = false;      // bit 24
  bool showBoundaries = false; // bit 25
  double contourInterval = 0.0;
};
// What the page starts from.
TinDisplayOptions TinDisplayOptionsOf(std::uint32_t planDrawFlags, double contourInterval);
// Writes the page's five switches and contour interval back; the other flag bits stay.
void ApplyTinDisplayOptions(const TinDisplayOptions& options, std::uint32_t& planDrawFlags, double& contourInterval);

// Writes a copy of the TIN, named title, to a TN3 file; false when writing fails.
bool ExportTinToFile(const CGeoTIN& tin, const wchar_t* path, const CString& title, geotin_Error* error);

} // namespace velmora::commands
