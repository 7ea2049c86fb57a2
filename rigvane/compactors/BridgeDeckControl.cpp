// The bridge-deck finisher's steps of each position update (event thread): the heading of its
// simulator, the slopes, the steering and the control data, and the deck points' errors and the
// grid position the Gomaco G+ receives.
#include "rigvane/compactors/BridgeDeck.h"

#include "dovrel/implement/Screed.h"
#include "dovrel/machine_controllers/GomacoGPlus.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/sensor/PositionSensor.h"
#include "tessam/GeoSurfaceIterator.h"

#include <numbers>

void CBridgeDeck::EventOccurred(HANDLE event)
{
  if (event != m_deckPositionEvent) {
    CMachine::EventOccurred(event);
    return;
  }
  // Only the primary station signals this event (the others are made silent).
  PositionChangeEventOccurred();
  HandleSwitches();
}

void CBridgeDeck::CalcHeading(double minimumMove)
{
  CMachine::CalcHeading(minimumMove);
  // The finisher travels at right angles to its body.
  if (SimulatorActive()) {
    const double quarter = std::numbers::pi / 2.0;
    m_primarySensor->SetSimHeading(Bearing() + (m_primarySensor->SimReversing() ? -quarter : quarter));
  }
}

void CBridgeDeck::CalcMainCrossSlope(CGeoPoint& point)
{
  CMachine::CalcMainCrossSlope(point);
  if (!m_screed)
    return;
  double slope = 0.0;
  if (m_screed->GetCrossSlope(slope))
    m_crossSlope = slope;
  slope = 0.0;
  if (m_screed->GetMainSlope(slope))
    m_mainSlope = slope;
  if (HasGPlus()) {
    m_controller->SetOutOfDesign(IMPLEMENT_CONTROL_LEFT, !m_screed->LeftInDesign());
    m_controller->SetOutOfDesign(IMPLEMENT_CONTROL_RIGHT, !m_screed->RightInDesign());
  }
  m_screed->SetStatus(m_primarySensor, false);
  m_screed->SetStatus(m_primarySensor, true);
}

void CBridgeDeck::CalcSteering(CGeoPoint& point)
{
  CMachine::CalcSteering(point);
  if (!m_tracks)
    return;
  if (m_tracks->IsCrossTrackOnly()) {
    const double exit = m_tracks->TransitionExitCurrentLength();
    m_tracks->SetControlPointStart(exit);
    m_tracks->SetControlPointLength(m_tracks->TransitionExitRatio() * exit);
  } else if (HasGPlus()) {
    m_tracks->SetControlPointStart(m_controller->ControlPointStart());
    m_tracks->SetControlPointLength(m_controller->ControlPointLength());
  }
  m_tracks->ChangeXTrackLegAngles(m_bodyCrossTrack, 0.0, 0.0, 0.0);
  m_tracks->SendControlData();
}

bool CBridgeDeck::CalcControlData()
{
  if (!m_screed)
    return false;
  CGeoSurfaceIterator* design = &m_primarySensor->ElevationIterator();
  if (In2DMode())
    return m_screed->CalcControlData(design);
  if (!m_screed->CalcControlData(design))
    return false;
  if (m_primarySensor->PositionDataValid(true))
    m_screed->SendControlData();
  if (HasGPlus())
    CalcExtraDataGPlus();
  return true;
}

double CBridgeDeck::DeckPointError(double designElevation, double pointElevation, double appliedOffset,
                                   double screedLength, double pointY)
{
  const double share = screedLength == 0.0 ? 0.0 : appliedOffset * pointY / screedLength;
  return designElevation - pointElevation + share;
}

void CBridgeDeck::CalcExtraDataGPlus()
{
  if (!HasGPlus() || !m_screed || !m_primarySensor->PositionDataValid(true))
    return;
  CGeoPoint middle;
  m_screed->MidEdge(middle, false);
  const double bearing = Bearing();
  const double length = m_screed->Length();
  const double applied = m_screed->GetMainOffsetControl().GetAppliedElevationOffset(length);
  CGeoSurfaceIterator& design = m_primarySensor->ElevationIterator();
  double crossTrack = kUnset;
  for (int i = 0; i < kBridgeDeckPoints; ++i) {
    const double x = m_controller->BrideDeckX(i);
    const double y = m_controller->BrideDeckY(i);
    if (x == 0.0 && y == 0.0)
      continue; // not configured: the controller keeps its last error for it
    CGeoPoint p;
    p.SetGrid(middle.Northing() + y, middle.Easting() + x, middle.Elevation());
    p.GridTransform(m_screed->Trans());
    CGeoPoint hit;
    double along = 0.0, across = 0.0;
    design.Intersection(p, bearing, hit, along, across);
    // Off the design there is no error to send: the design's unset elevation would go out as an
    // error of the whole height.
    if (!hit.Ok3DGrid())
      continue;
    double station = 0.0, cross = 0.0;
    // A point whose cross-track cannot be worked out goes with the last one found.
    if (m_tracks && m_tracks->StationAndCrossTrack(p, bearing, station, cross))
      crossTrack = cross;
    m_controller->SetBridgeDeckError(i, DeckPointError(hit.Elevation(), p.Elevation(), applied, length, y),
                                     crossTrack);
  }
  CGeoPoint position;
  if (m_primarySensor->GetPosition(position))
    m_controller->SetNEE(position.Northing(), position.Easting(), position.Elevation());
}
