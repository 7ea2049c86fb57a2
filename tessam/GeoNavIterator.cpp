/*
 * Keeps the guidance target and turns a machine position into deltas to it. The setters copy what
 * they are given under m_lock and CalcGridDeltas takes the same lock, so a calculation does not
 * meet a half-changed target. SetTargetPlane also builds a CGeoSurface handle and a
 * CGeoSurfaceIterator over m_targetPlane, which are torn down before that plane changes.
 */
#include "tessam/GeoNavIterator.h"

#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "zentha/GeoTypes.h"

CGeoNavIterator::CGeoNavIterator() = default;

CGeoNavIterator::CGeoNavIterator(CGeoPoint& target, const wchar_t* description)
{
  SetTargetPt(target, description);
}

CGeoNavIterator::~CGeoNavIterator()
{
  ReleasePlaneEvaluator();
}

// The iterator was made on m_planeSurface, so it goes first. Both pointers end null, which makes a
// second call harmless.
void CGeoNavIterator::ReleasePlaneEvaluator()
{
  delete m_planeIterator;
  m_planeIterator = nullptr;
  if (m_planeSurface) {
    // The handle's child is the plane member, which this object owns.
    m_planeSurface->Set(nullptr, geosurf_None);
    delete m_planeSurface;
    m_planeSurface = nullptr;
  }
}

void CGeoNavIterator::SetTargetPt(CGeoPoint& target, const wchar_t* description)
{
  CSingleLock lock(&m_lock, TRUE);
  m_targetPt = target;
  m_targetDescription = description ? CString(description) : CString();
}

void CGeoNavIterator::SetTargetLine(CGeoLine& line)
{
  CSingleLock lock(&m_lock, TRUE);
  m_targetLine = line;
}

// Deletes the evaluator handed out earlier by TargetPlane(), so callers must fetch the pointer
// again afterwards.
void CGeoNavIterator::SetTargetPlane(CGeoPlane& plane)
{
  CSingleLock lock(&m_lock, TRUE);
  // The evaluator goes before the plane it reads changes.
  ReleasePlaneEvaluator();
  if (&plane != &m_targetPlane)
    m_targetPlane = plane;
  if (!m_targetPlane.IsAUsefulSurface())
    return;
  m_planeSurface = new CGeoSurface;
  m_planeSurface->Set(&m_targetPlane, geosurf_Plane);
  m_planeIterator =
      new CGeoSurfaceIterator(m_planeSurface, 0.0, kPlaneReassessmentInterval, kPlaneTolerance, false, false);
}

void CGeoNavIterator::SetTargetReferences(const wchar_t* surface, const wchar_t* alignment, const wchar_t* pattern)
{
  CSingleLock lock(&m_lock, TRUE);
  m_surfaceReference = surface ? CString(surface) : CString();
  m_alignmentReference = alignment ? CString(alignment) : CString();
  m_patternReference = pattern ? CString(pattern) : CString();
}

void CGeoNavIterator::CalcGridDeltas(CGeoPoint& position, double* distance, double* bearing,
                                     double* verticalDifference, double* slopeDistance, double* grade, double heading,
                                     double* offset, double* station, double* divergence)
{
  CSingleLock lock(&m_lock, TRUE);
  // Runs from the machine to the target, which sets the direction of the bearing.
  CGeoLine toTarget(position, m_targetPt);
  if (distance)
    *distance = toTarget.GridHDistance();
  if (bearing)
    *bearing = toTarget.GridAzimuth();
  if (verticalDifference)
    *verticalDifference = toTarget.GeoidVDistance();
  if (slopeDistance)
    *slopeDistance = toTarget.GridSlopeDistance();
  if (grade)
    *grade = toTarget.GeoidGrade();
  if (!m_targetLine.StartPt().Ok3DGrid() || heading == GEO_UNSET)
    return;
  // CGeoLine caches derived values behind non-const getters, so even reading m_targetLine needs
  // the lock.
  if (station)
    *station = m_targetLine.GridStation(position);
  if (offset)
    *offset = m_targetLine.GridOffset(position);
  if (divergence)
    *divergence = toTarget.GridDivergence(heading);
}
