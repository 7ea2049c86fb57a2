/*
 * Compares the project's current TIN or plane with a second surface and leaves the cut/fill model
 * between them in a file. One entry point reads the second surface from disk, the other picks it
 * from the project's lists; both look up the design object and end in CompareSurfaces, whose
 * result tells the caller how it went. The candidate lists hold positions, not pointers, so they
 * must be used with the project state and the mode they were built for.
 */
#include "velmora/commands/SurfaceCompare.h"

#include "platform/base/Path.h"
#include "tessam/BorrowedSurface.h"
#include "project/QJ3File.h"
#include "tessam/GeoCutFillTIN.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"

namespace velmora::commands {

namespace {

// The type is tested before the cast, because static_cast checks nothing. A surface without a
// child answers false, as does a plane with a perimeter.
bool IsPlaneWithoutBoundary(const CGeoSurface& surface)
{
  if (surface.Type() != geosurf_Plane || !surface.Child())
    return false;
  return static_cast<CGeoPlane*>(surface.Child())->Perimeter().GetSize() == 0;
}

// The current TIN or plane of the project, with its surface kind; null when there is none.
CGeoSurfaceImpl* DesignObject(const CQJ3File& project, bool planeMode, geosurf_SurfaceType& type)
{
  // The kind follows from the mode alone, so it is set even when the result is null.
  type = planeMode ? geosurf_Plane : geosurf_TIN;
  return planeMode ? static_cast<CGeoSurfaceImpl*>(project.CurrentPlane())
                   : static_cast<CGeoSurfaceImpl*>(project.CurrentTin());
}

} // namespace

bool CanCompareTinWithProject(const CQJ3File& project)
{
  const CGeoTIN* tin = project.CurrentTin();
  // The current TIN is itself counted, so another one needs a count above 1, while a single plane
  // or alignment is enough.
  return tin && tin->NumberOfTriangles() != 0 &&
         (project.NumberOfTins() > 1 || project.NumberOfPlanes() != 0 || project.NumberOfAlignments() != 0);
}

bool CanComparePlaneWithProject(const CQJ3File& project)
{
  return project.CurrentPlane() != nullptr &&
         (project.NumberOfPlanes() > 1 || project.NumberOfTins() != 0 || project.NumberOfAlignments() != 0);
}

CString CutFillHandOverPath()
{
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  // GetTempPathW ends the folder with a backslash, so the name is appended directly.
  return CString(folder) + L"~cf1.cf3";
}

ComparisonOutcome CompareSurfaces(CGeoSurface& design, CGeoSurface& other, bool planeMode,
                                  const wchar_t* handOverPath, geotin_Error* writeError, CProgressCtrl* progress)
{
  CGeoCutFillTIN model;
  model.SetSurfaces(&design, &other, progress, false);
  // Triangles in the model are the sign of an overlap. The other outcomes write no file, so the
  // hand-over file belongs to this comparison after Written alone.
  if (model.NumberOfTriangles() != 0)
    return model.Write(handOverPath, writeError) ? ComparisonOutcome::Written : ComparisonOutcome::WriteFailed;
  if (planeMode && IsPlaneWithoutBoundary(design) && IsPlaneWithoutBoundary(other))
    return ComparisonOutcome::PlanesWithoutBoundary;
  return ComparisonOutcome::NoOverlap;
}

ComparisonOutcome CompareWithSurfaceFile(CQJ3File& project, bool planeMode, const wchar_t* path,
                                         const wchar_t* handOverPath, geotin_Error* writeError,
                                         CProgressCtrl* progress)
{
  CGeoSurface other;
  geosurf_Error readError = geosurf_NoError;
  // The file is read before the design is looked up, so a bad file gives Unreadable even without a
  // current surface. The read code stays here; writeError is not touched.
  if (!other.Read(path, &readError))
    return ComparisonOutcome::Unreadable;
  geosurf_SurfaceType type;
  CGeoSurfaceImpl* object = DesignObject(project, planeMode, type);
  if (!object)
    return ComparisonOutcome::NoDesign;
  CBorrowedSurface design(object, type);
  return CompareSurfaces(*design.get(), other, planeMode, handOverPath, writeError, progress);
}

ComparisonCandidates ComparisonCandidatesOf(const CQJ3File& project, bool planeMode)
{
  ComparisonCandidates candidates;
  const std::uint16_t currentTin = project.CurrentTinIndex();
  const std::uint16_t currentPlane = project.CurrentPlaneIndex();
  // With three TINs and TIN 1 current, comparing a TIN lists 0 and 2; comparing a plane lists 0, 1
  // and 2.
  for (std::uint16_t i = 0; i < project.NumberOfTins(); ++i)
    if (planeMode || i != currentTin)
      candidates.tins.push_back(i);
  for (std::uint16_t i = 0; i < project.NumberOfAlignments(); ++i)
    if (CGeoRoad* road = project.Alignment(i); road && road->IsAUsefulSurface())
      candidates.alignments.push_back(i);
  for (std::uint16_t i = 0; i < project.NumberOfPlanes(); ++i)
    if (!planeMode || i != currentPlane)
      candidates.planes.push_back(i);
  return candidates;
}

ComparisonOutcome CompareWithProjectSurface(CQJ3File& project, bool planeMode, const ComparisonCandidates& candidates,
                                            int list, int index, const wchar_t* handOverPath,
                                            geotin_Error* writeError, CProgressCtrl* progress)
{
  const std::vector<std::uint16_t>* chosen = list == kCompareTins     ? &candidates.tins
                                             : list == kComparePlanes ? &candidates.planes
                                                                      : &candidates.alignments;
  if (index < 0 || static_cast<std::size_t>(index) >= chosen->size())
    return ComparisonOutcome::Unreadable;
  // `index` is a row of the list, not a project position: with TINs {0, 2}, row 1 means TIN 2.
  const std::uint16_t position = (*chosen)[static_cast<std::size_t>(index)];
  CGeoSurfaceImpl* otherObject = list == kCompareTins     ? static_cast<CGeoSurfaceImpl*>(project.Tin(position))
                                 : list == kComparePlanes ? static_cast<CGeoSurfaceImpl*>(project.Plane(position))
                                                          : static_cast<CGeoSurfaceImpl*>(project.Alignment(position));
  geosurf_SurfaceType type;
  CGeoSurfaceImpl* designObject = DesignObject(project, planeMode, type);
  if (!designObject || !otherObject)
    return ComparisonOutcome::NoDesign;
  CBorrowedSurface design(designObject, type);
  // The list number doubles as the surface kind, so the values of ComparisonList must stay equal
  // to those of geosurf_SurfaceType.
  CBorrowedSurface other(otherObject, static_cast<geosurf_SurfaceType>(list));
  return CompareSurfaces(*design.get(), *other.get(), planeMode, handOverPath, writeError, progress);
}

} // namespace velmora::commands
