// CGeoNavIterator: what a machine is guided to. It holds a target point with a description, a
// target line, a target plane with an evaluator over it, and the names of the alignment, surface
// and pattern the target comes from, and answers, for a machine position, the deltas to the
// target point (distance, bearing, vertical difference, slope distance, grade) and along the
// target line (station, offset, divergence from the heading).
//
// Every setter and CalcGridDeltas hold the object's lock, so a guidance thread and the user
// interface can share one target; the accessors return the members without locking.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPoint.h"

class CGeoSurface;
class CGeoSurfaceIterator;

class CGeoNavIterator {
public:
  // Settings of the evaluator made over a usable target plane.
  static constexpr std::uint32_t kPlaneReassessmentInterval = 0xFFFFFFFF;
  static constexpr double kPlaneTolerance = 0.0001;

  CGeoNavIterator();
  CGeoNavIterator(CGeoPoint& target, const wchar_t* description);
  ~CGeoNavIterator();
  CGeoNavIterator(const CGeoNavIterator&) = delete;
  CGeoNavIterator& operator=(const CGeoNavIterator&) = delete;

  // A copy of the point; the description empty for null.
  void SetTargetPt(CGeoPoint& target, const wchar_t* description);
  void SetTargetLine(CGeoLine& line);
  // A copy of the plane; an evaluator over it when it is usable, none otherwise.
  void SetTargetPlane(CGeoPlane& plane);
  void SetTargetReferences(const wchar_t* surface, const wchar_t* alignment, const wchar_t* pattern);

  CGeoPoint& TargetPt() { return m_targetPt; }
  CGeoLine& TargetLine() { return m_targetLine; }
  // The evaluator over the target plane; null when no usable plane is set.
  CGeoSurfaceIterator* TargetPlane() { return m_planeIterator; }
  const CString& TargetDescription() const { return m_targetDescription; }
  const CString& AlignmentReference() const { return m_alignmentReference; }
  const CString& SurfaceReference() const { return m_surfaceReference; }
  const CString& PatternReference() const { return m_patternReference; }

  // Deltas from the position to the target point; with a target line whose start is set in 3D
  // and a heading that is set, also the station and offset along it and the divergence of the
  // heading from the bearing to the target. Null outputs are skipped; outputs not computed are
  // left as they were.
  void CalcGridDeltas(CGeoPoint& position, double* distance, double* bearing, double* verticalDifference,
                      double* slopeDistance, double* grade, double heading, double* offset, double* station,
                      double* divergence);

private:
  // Deletes the evaluator and the handle, leaving the target plane member to this object.
  void ReleasePlaneEvaluator();

  CGeoPoint m_targetPt;
  CGeoLine m_targetLine;
  CGeoPlane m_targetPlane;
  CString m_targetDescription;
  CString m_alignmentReference;
  CString m_surfaceReference;
  CString m_patternReference;
  CGeoSurface* m_planeSurface = nullptr;
  CGeoSurfaceIterator* m_planeIterator = nullptr;
  CCriticalSection m_lock;
};
