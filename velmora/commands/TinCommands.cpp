/*
 * Does the work of the TIN commands: importing from files and drawings, generating from selected
 * points, linework or triangles, reworking a TIN in place and exporting it. Functions that
 * generate a surface return it in a unique_ptr, null on failure, and leave adding it to the
 * caller; the imports add to the project themselves and then recalculate the points' surface cuts.
 * REB records are gathered by point name in a RebTinBuilder and become a TIN in one step at the
 * end of the file.
 */
#include "velmora/commands/TinCommands.h"

#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/NamedFileImport.h"

#include "project/QJ3File.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "wendlo/REBFile.h"

#include <algorithm>
#include <cmath>

namespace velmora::commands {

namespace {

// Points closer than this horizontally are one TIN point when generating.
constexpr double kUniquePointTolerance = 0.00001;
// The sagitta of the chords that stand for an arc when generating.
constexpr double kArcSagitta = 0.01;

// Adds the project's polylines of one layer to the TIN as break lines.
class BreakLineBuilder {
public:
  BreakLineBuilder(CQJ3File& project, CGeoTIN& tin) : m_project(project), m_tin(tin) {}

  void AddPolyline(std::uint16_t layer, std::uint16_t pline)
  {
    const std::uint16_t n = m_project.PLineVCount(layer, pline);
    if (n == 0)
      return;
    // The first vertex sets m_previous afresh, so no edge runs here from whatever was added
    // before.
    m_previous = m_tin.AddUniquePoint(m_project.PLineNEZ(layer, pline, 0), kUniquePointTolerance);
    for (std::uint16_t v = 1; v < n; ++v)
      AddEdge(layer, pline, static_cast<std::uint16_t>(v - 1), v);
    // A closed polyline does not repeat its first vertex: four vertices give the edges 0-1, 1-2
    // and 2-3 above and 3-0 here.
    if (n > 1 && m_project.PLineClosed(layer, pline))
      AddEdge(layer, pline, static_cast<std::uint16_t>(n - 1), 0);
  }

private:
  // The edge from vertex `from` to vertex `to`: points along its arc when `from` carries a bulge,
  // then the end vertex, each joined to the one before.
  void AddEdge(std::uint16_t layer, std::uint16_t pline, std::uint16_t from, std::uint16_t to)
  {
    CGeoArc arc;
    if (m_project.PLineBulgeAngle(layer, pline, from) != 0.0 && m_project.GetPLineBulgeArc(layer, pline, from, arc)) {
      // Points are set at whole multiples of the spacing short of the arc's end; the end vertex
      // follows below from its own coordinates. A spacing of 0.4 on a length of 1.0 gives points
      // at 0.4 and 0.8. A spacing of 0 must be kept out, as k * 0 would stay below the length and
      // the loop would run on.
      const double spacing = ArcPointSpacing(m_project.PLineBulgeRadius(layer, pline, from));
      const double length = arc.GridArcLength();
      if (spacing > 0.0)
        for (int k = 1; k * spacing < length; ++k) {
          CGeoPoint along;
          arc.GridHorzPoint(k * spacing, along);
          geo_nee p;
          along.GetGrid(p);
          JoinTo(m_tin.AddUniquePoint(p, kUniquePointTolerance));
        }
    }
    JoinTo(m_tin.AddUniquePoint(m_project.PLineNEZ(layer, pline, to), kUniquePointTolerance));
  }

  void JoinTo(std::uint32_t index)
  {
    // An index of GEOTIN_NONE breaks the chain: neither the edge to that point nor the one from it
    // is made, and joining resumes with the next pair of good points.
    if (m_previous != GEOTIN_NONE && index != GEOTIN_NONE)
      m_tin.AddUniqueSegment(m_previous, index, geotin_BreakLine);
    m_previous = index;
  }

  CQJ3File& m_project;
  CGeoTIN& m_tin;
  std::uint32_t m_previous = GEOTIN_NONE;
};

// The corners of the listed triangles, three per triangle, in order.
std::vector<geo_nee> TriangleCorners(CGeoTIN& tin, const std::vector<std::uint32_t>& triangles)
{
  // Shared corners are repeated: two triangles with a common side give six entries for four
  // points. CreateTriangles takes them in this form, so the order must stay three by three. The
  // numbers must be valid, as nothing is checked here.
  std::vector<geo_nee> corners;
  corners.reserve(triangles.size() * 3);
  for (std::uint32_t t : triangles) {
    const geotin_Triangle* triangle = tin.NthTriangle(t);
    for (std::uint32_t point : triangle->point)
      corners.push_back(tin.NthPoint(point)->nee);
  }
  return corners;
}

// The position of the project's first TIN of that name, kNoIndex when none.
std::uint16_t TinNamed(const CQJ3File& project, const CString& name, bool ignoreCase)
{
  for (std::uint16_t i = 0; i < project.NumberOfTins(); ++i) {
    const CString other = project.Tin(i)->Name();
    if ((ignoreCase ? other.CompareNoCase(name.GetString()) : other.Compare(name.GetString())) == 0)
      return i;
  }
  return kNoIndex;
}

} // namespace

bool HasCurrentTin(const CQJ3File& project)
{
  return project.CurrentTin() != nullptr;
}

bool CurrentTinHasTriangles(const CQJ3File& project)
{
  const CGeoTIN* tin = project.CurrentTin();
  return tin && tin->NumberOfTriangles() != 0;
}

bool CurrentTinHasSelectedTriangles(const CQJ3File& project)
{
  CGeoTIN* tin = project.CurrentTin();
  return tin && !tin->SelectedTriangles().empty();
}

bool HasSelectedPointsOrLinework(const CQJ3File& project)
{
  return project.TotalNumberSelectedPLines() != 0 || project.TotalNumberSelectedPoints() != 0;
}

int ImportTinFiles(CQJ3File& project, const std::vector<CString>& paths, geotin_Error* error,
                   const NameClashQuestion& ask, const TinFileUnread& unread)
{
  geotin_Error failure = geotin_NoError; // the code of the file that did not read
  CString overwritten;                   // the name of the TIN last overwritten in place
  const NameClashQuestion askAndNote = [&ask, &overwritten](const CString& name) {
    // Without a question to ask, a name clash is answered with Skip, so no TIN of the project is
    // overwritten unasked.
    const NameClashAnswer answer = ask ? ask(name) : NameClashAnswer::Skip;
    if (answer == NameClashAnswer::Overwrite)
      overwritten = name;
    return answer;
  };
  const NamedImportTally tally = ImportNamedFiles<CGeoTIN>(
      project, paths, askAndNote,
      [error, &failure](const CString& path) -> std::unique_ptr<CGeoTIN> {
        auto tin = std::make_unique<CGeoTIN>();
        // The reader and the unread callback share this code. It is reset before each read, so a
        // file is not reported with the code of an earlier one.
        failure = geotin_NoError;
        if (!tin->Read(path.GetString(), &failure)) {
          // Written for a failed read alone: after several failures it holds the last one, and a
          // good file does not clear it. The caller must set it beforehand.
          if (error)
            *error = failure;
          return nullptr;
        }
        return tin;
      },
      [&project](const CString& name) -> CGeoTIN* {
        // Names are compared with case here, while ImportDrawingTins ignores case.
        const std::uint16_t existing = TinNamed(project, name, false);
        return existing == kNoIndex ? nullptr : project.Tin(existing);
      },
      [&project](std::unique_ptr<CGeoTIN> tin) {
        project.AddTin(tin.release(), kNoLayer, kVisibleSurface, 0, 0);
      },
      // A file that does not read is told and the files after it are still read.
      [&unread, &failure](const CString& path) {
        if (unread)
          unread(path, failure);
      });
  // A file that did not read, or a Stop, before any TIN was taken leaves the current TIN current.
  if (tally.added + tally.replaced == 0)
    return 0;
  // The last TIN added becomes current; with none added, the one last overwritten in place does,
  // not whichever TIN happens to be the project's last.
  project.SetCurrentTinIndex(tally.added > 0 ? static_cast<std::uint16_t>(project.NumberOfTins() - 1)
                                             : TinNamed(project, overwritten, false));
  project.RecalcPointSurfaceCuts(nullptr);
  return tally.added + tally.replaced;
}

bool ImportTinFile(CQJ3File& project, const wchar_t* path, geotin_Error* error)
{
  auto tin = std::make_unique<CGeoTIN>();
  // A failed read returns before the project is touched, and the unique_ptr frees the half-read
  // TIN.
  if (!tin->Read(path, error))
    return false;
  AddCurrentTin(project, tin.release());
  project.RecalcPointSurfaceCuts(nullptr);
  return true;
}

int ImportDrawingTins(CQJ3File& project, const CQJ3File& drawing, const TinReplaceQuestion& replace)
{
  const std::uint16_t before = project.NumberOfTins();
  int taken = 0;
  for (std::uint16_t d = 0; d < drawing.NumberOfTins(); ++d) {
    CGeoTIN* imported = drawing.Tin(d);
    if (!imported)
      continue;
    const CString name = imported->Name();
    // The search also covers TINs added earlier in this loop: a drawing with "Hill" and "HILL"
    // adds the first and asks about the second.
    const std::uint16_t existing = TinNamed(project, name, true);
    if (existing == kNoIndex) {
      project.AddTin(new CGeoTIN(*imported), kNoLayer, kVisibleSurface, 0, 0);
      ++taken;
      continue;
    }
    CGeoTIN* old = project.Tin(existing);
    const TinReplacement question{name, old->NumberOfTriangles(), old->NumberOfPoints(),
                                  imported->NumberOfTriangles(), imported->NumberOfPoints()};
    if (replace && replace(question)) {
      *old = *imported;
      // The assignment goes through the pointer and past the project, so the project is marked as
      // changed here.
      project.SetModifiedFlag(1);
      ++taken;
    }
  }
  // The first TIN added becomes current, unlike in ImportTinFiles, where the last does. With 3
  // TINs before, that is position 3, counted from 0. Replacements alone leave the current index as
  // it was.
  if (project.NumberOfTins() > before)
    project.SetCurrentTinIndex(before);
  project.RecalcPointSurfaceCuts(nullptr);
  return taken;
}

double ArcPointSpacing(double radius)
{
  // Half the chord whose sagitta is kArcSagitta, from r² = h² + (r - s)². A radius of 10 gives the
  // root of 0.1999, about 0.447. A radius below 0.005 gives 0, and AddEdge then sets no points
  // along the arc and joins its ends directly.
  const double square = 2.0 * radius * kArcSagitta - kArcSagitta * kArcSagitta;
  return square > 0.0 ? std::sqrt(square) : 0.0;
}

std::unique_ptr<CGeoTIN> TinFromSelectedPointsAndLinework(CQJ3File& project, std::uint16_t tinFlags,
                                                          double minAngle, double maxArea, geotin_Error* error)
{
  // The convex hull flag is set whatever the caller passes.
  const std::uint16_t flags = static_cast<std::uint16_t>(tinFlags | CGeoTIN::kConvexHull);
  auto tin = std::make_unique<CGeoTIN>();
  {
    // The scratch project holds just the copied selection, so the loops below can take whole
    // layers without testing for it. Its block ends before Triangulate, which frees the copies
    // first.
    CQJ3File scratch;
    scratch.CopySelectedPoints(project, nullptr);
    scratch.CopySelectedPLines(project, nullptr);
    for (std::uint16_t layer = 0; layer < scratch.NumberOfLayers(); ++layer) {
      const std::uint32_t points = scratch.NumberOfPoints(layer, 1);
      for (std::uint32_t p = 0; p < points; ++p)
        tin->AddUniquePoint(scratch.PointNEZ(layer, p), kUniquePointTolerance);
      const std::uint16_t plines = scratch.NumberOfPLines(layer, 0);
      // A new builder for each polyline keeps their chains apart. A vertex within the tolerance of
      // a point already in the TIN shares that point, which ties the break lines to the measured
      // points.
      for (std::uint16_t l = 0; l < plines; ++l)
        BreakLineBuilder(scratch, *tin).AddPolyline(layer, l);
    }
  }
  if (!tin->Triangulate(flags, minAngle, maxArea, error))
    return nullptr;
  return tin;
}

std::unique_ptr<CGeoTIN> TinFromSelectedTriangles(CGeoTIN& source, geotin_Error* error)
{
  const qelv_lib::tlVector<std::uint32_t>& selected = source.SelectedTriangles();
  // The selection holds triangle numbers. The range is tested before NthTriangle, so a number past
  // the end is not looked up.
  std::vector<std::uint32_t> triangles;
  // Only live triangles go over: a deleted triangle is no longer the TIN's.
  for (std::uint32_t t : selected)
    if (t < source.NumberOfTriangles() && !(source.NthTriangle(t)->flags & GEOTIN_TRI_DELETED))
      triangles.push_back(t);
  // Null here comes without a code in `error`, unlike a failed build below; a caller that tells
  // the two apart must set `error` beforehand.
  if (triangles.empty())
    return nullptr;
  const std::vector<geo_nee> corners = TriangleCorners(source, triangles);
  auto tin = std::make_unique<CGeoTIN>();
  if (!tin->CreateTriangles(static_cast<std::uint32_t>(triangles.size()), corners.data(), nullptr, nullptr, error,
                            0.0))
    return nullptr;
  return tin;
}

void DeleteTrianglesWithLongSides(CGeoTIN& tin, double maximum)
{
  tin.DeleteTrianglesWithLongSides(maximum);
  // Removing triangles moves the outline, so the boundaries are renewed after the deletion, not
  // before.
  tin.UpdateAllBoundaries();
}

bool ConsolidateTinPoints(CGeoTIN& tin, double tolerance, CProgressCtrl* progress)
{
  // The TIN is rebuilt from the corners of its live triangles, so a point that belongs to none of
  // them is not carried over.
  std::vector<std::uint32_t> live;
  for (std::uint32_t t = 0; t < tin.NumberOfTriangles(); ++t) {
    const geotin_Triangle* triangle = tin.NthTriangle(t);
    if (!(triangle->flags & GEOTIN_TRI_DELETED) && triangle->point[0] != GEOTIN_NONE)
      live.push_back(t);
  }
  const std::vector<geo_nee> corners = TriangleCorners(tin, live);
  // Built as a separate object, so that a failure leaves the caller's TIN as it was.
  CGeoTIN rebuilt;
  if (!rebuilt.CreateTriangles(static_cast<std::uint32_t>(live.size()), corners.data(), tolerance, progress))
    return false;
  // The assignment replaces the whole TIN, name included, so the old name is handed over first.
  rebuilt.SetName(tin.Name());
  tin = rebuilt;
  return true;
}

void TransformTin(CGeoTIN& tin, CGeo7PTrans& transformation)
{
  tin.GridTransform(transformation);
}

void RebTinBuilder::AddPoint(const CString& name, double east, double north, double elevation)
{
  // The number is taken before the coordinates go in, so the first point is 0. A repeated name
  // moves to the later point; triangles already added keep the earlier number.
  m_index[name] = static_cast<int>(PointCount());
  m_coordinates.insert(m_coordinates.end(), {east, north, elevation});
}

bool RebTinBuilder::Find(const CString& name, int& index) const
{
  const auto found = m_index.find(name);
  if (found == m_index.end())
    return false;
  index = found->second;
  return true;
}

void RebTinBuilder::AddTriangle(const CString& a, const CString& b, const CString& c)
{
  // Names are resolved at once, so points must be added before the triangles that use them. One
  // unknown corner drops the whole triangle.
  int i = 0, j = 0, k = 0;
  if (Find(a, i) && Find(b, j) && Find(c, k))
    m_triangles.insert(m_triangles.end(), {i, j, k});
  else
    ++m_dropped;
}

void RebTinBuilder::AddBreakLine(const CString& a, const CString& b)
{
  // Follows the same rule as AddTriangle, and adds to the same count of dropped records.
  int i = 0, j = 0;
  if (Find(a, i) && Find(b, j))
    m_segments.insert(m_segments.end(), {i, j});
  else
    ++m_dropped;
}

std::unique_ptr<CGeoTIN> RebTinBuilder::Build(const CString& name, geotin_Error* error) const
{
  // Points without a triangle are no surface.
  if (TriangleCount() == 0)
    return nullptr;
  auto tin = std::make_unique<CGeoTIN>();
  tin->SetName(name);
  // The arrays are flat: three coordinates a point, three indices a triangle, two a break line.
  // Four points and two triangles make 12 coordinates and 6 indices.
  if (!tin->SetTINData(m_coordinates.data(), static_cast<std::uint32_t>(PointCount()), m_triangles.data(),
                       static_cast<std::uint32_t>(TriangleCount()), m_segments.data(),
                       static_cast<std::uint32_t>(BreakLineCount()), nullptr, nullptr, error))
    return nullptr;
  return tin;
}

std::unique_ptr<CGeoTIN> ReadRebTinFile(const wchar_t* path, const CString& name,
                                        const std::function<void(int)>& progress, geotin_Error* error,
                                        RebReadReport* report)
{
  CREBFile reb;
  int estimate = 0;
  if (!reb.Open(path) || !reb.StartLoad(estimate))
    return nullptr;
  // Set before any record is read, so a null result can be told apart: a file that did not open,
  // or one that opened but gave no surface.
  if (report)
    report->opened = true;
  RebTinBuilder builder;
  rebfile_EntityType type{};
  long long read = 0;
  while (reb.LoadNextEntity(type)) {
    geo_nee point{};
    CString a, b, c;
    if (type == rebfile_Point && reb.GetPointEntity(point, a))
      builder.AddPoint(a, point.east, point.north, point.elev);
    else if (type == rebfile_Triangle && reb.GetTriangleEntity(a, b, c))
      builder.AddTriangle(a, b, c);
    else if (type == rebfile_Breakline && reb.GetBreaklineEntity(a, b))
      builder.AddBreakLine(a, b);
    // Records of other kinds, or whose data could not be fetched, count here too, but not as
    // dropped. With an estimate of 200, 50 records show 25 per cent; 250 would give 125 and are
    // held at 100.
    ++read;
    // The estimate counts 50 bytes a record, so longer records end short of 100 per cent.
    if (progress && estimate > 0)
      progress(static_cast<int>(std::min<long long>(read * 100 / estimate, 100)));
  }
  // Filled before the build, so the dropped records are reported even when Build returns null.
  if (report) {
    report->dropped = builder.DroppedCount();
    report->endedEarly = reb.EndedEarly();
  }
  reb.Close();
  return builder.Build(name, error);
}

namespace {

// Ties an option to its bit through a member pointer. Reading and applying both walk the one
// table, so a new switch needs a single row and the two directions cannot drift apart.
struct DisplaySwitch {
  bool TinDisplayOptions::*option;
  std::uint32_t bit;
};
constexpr DisplaySwitch kDisplaySwitches[] = {
    {&TinDisplayOptions::showContours, 0x100000},  {&TinDisplayOptions::showEdges, 0x200000},
    {&TinDisplayOptions::showElevations, 0x800000}, {&TinDisplayOptions::useColors, 0x1000000},
    {&TinDisplayOptions::showBoundaries, 0x2000000},
};

} // namespace

TinDisplayOptions TinDisplayOptionsOf(std::uint32_t planDrawFlags, double contourInterval)
{
  TinDisplayOptions options;
  for (const DisplaySwitch& s : kDisplaySwitches)
    options.*s.option = (planDrawFlags & s.bit) != 0;
  options.contourInterval = contourInterval;
  return options;
}

void ApplyTinDisplayOptions(const TinDisplayOptions& options, std::uint32_t& planDrawFlags, double& contourInterval)
{
  // Bits outside the table keep their state: 0x300001 with edges as the sole option on becomes
  // 0x200001.
  for (const DisplaySwitch& s : kDisplaySwitches)
    planDrawFlags = options.*s.option ? (planDrawFlags | s.bit) : (planDrawFlags & ~s.bit);
  contourInterval = options.contourInterval;
}

bool ExportTinToFile(const CGeoTIN& tin, const wchar_t* path, const CString& title, geotin_Error* error)
{
  // The title goes on a copy, so the export does not rename the project's TIN.
  CGeoTIN copy(tin);
  copy.SetName(title);
  return copy.Write(path, error) != 0;
}

} // namespace velmora::commands
