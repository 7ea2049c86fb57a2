/*
 * Measures how far one leg's control point is from the design surface and sends slopes and
 * elevation to the machine's controller. The setters choose the side, the offsets and what may be
 * sent. CalcControlData stores the design slopes, the elevation error and m_withinDesignArea;
 * SendControlData reads them, so it has to run afterwards. It prefers a locked main slope and the
 * depth control error over the design values.
 */
#include "dovrel/implement/HydraulicLeg.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "tessam/GeoSurfaceIterator.h"

CHydraulicLeg::CHydraulicLeg(CString name, CXMLMachineFile& file) : CImplement(name, file)
{
  SetupPOIs();
}

CHydraulicLeg::~CHydraulicLeg() = default;

CString CHydraulicLeg::Identifier() const
{
  return StaticIdentifier();
}

bool CHydraulicLeg::SlopeFixed()
{
  return true;
}

bool CHydraulicLeg::SingleEdge()
{
  return true;
}

int CHydraulicLeg::GetControlMenuIDs(int firstId, std::vector<MenuTree>&)
{
  // No entry is added, so the id is handed back unused for the next menu.
  return firstId;
}

bool CHydraulicLeg::MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&)
{
  return false;
}

bool CHydraulicLeg::EndMenuRequest(UINT, int, bool&)
{
  return false;
}

void CHydraulicLeg::SetElevationIsFront(bool front, bool alsoRear, bool rearNotAllowed)
{
  m_elevationIsFront = front;
  m_alsoRear = alsoRear;
  // The argument forbids the rear while the member allows it, hence the negation.
  m_rearAllowed = !rearNotAllowed;
}

void CHydraulicLeg::SetLegIsOnLeft(bool left)
{
  m_legOnLeft = left;
}

void CHydraulicLeg::SetSendControlElevation(bool send)
{
  m_sendElevation = send;
}

void CHydraulicLeg::SetSendControlSlopes(bool send)
{
  m_sendSlopes = send;
}

void CHydraulicLeg::SetAdditionalOffsets(double ahead, double right, double above)
{
  m_additionalAhead = ahead;
  m_additionalRight = right;
  m_additionalAbove = above;
  // The control point is computed from these offsets and would keep its old place without this
  // call.
  SetupPOIs();
}

void CHydraulicLeg::SetupPOIs()
{
  // The offsets lead from the control point to the sensor, so the way back is their negated sum:
  // 0.3 additional and 1.2 sensor ahead put the point at -1.5.
  const CGeoPoint point(-(m_additionalAhead + m_sensorAhead), -(m_additionalRight + m_sensorRight),
                        -(m_additionalAbove + m_sensorAbove));
  m_pois.Set(kMiddle, kMiddleStringId, point, &m_trans, true, true);
}

void CHydraulicLeg::SetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  // Entries with other names are skipped. Without a "Body" entry the present offsets stay, and
  // with several the last one counts.
  for (const XMLOffset3D& offset : offsets)
    if (offset.Name == L"Body") {
      m_sensorAbove = offset.Above;
      m_sensorAhead = offset.Ahead;
      m_sensorRight = offset.Right;
    }
}

void CHydraulicLeg::GetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  XMLOffset3D body;
  body.Name = L"Body";
  body.Above = m_sensorAbove;
  body.Ahead = m_sensorAhead;
  body.Right = m_sensorRight;
  // Appended, so entries already in the list are kept.
  offsets.push_back(body);
}

ImplementControlPosition CHydraulicLeg::Side() const
{
  return m_legOnLeft ? IMPLEMENT_CONTROL_LEFT : IMPLEMENT_CONTROL_RIGHT;
}

bool CHydraulicLeg::SetCrossSlope(double target)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(target))
    return false;
  // Switched-off sending is not a failure: the result is still true, provided that a controller is
  // connected and the target can be sent.
  if (m_sendSlopes)
    controller->SetImplementCrossSlope(Side(), m_crossOffset.ApplySlopeOffset(target, Width()),
                                       m_crossSlopeAsSetpoint);
  return true;
}

bool CHydraulicLeg::SetMainSlope(double target)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(target))
    return false;
  if (m_sendSlopes)
    controller->SetImplementMainSlope(Side(), m_mainOffset.ApplySlopeOffset(target, Length()),
                                      m_mainSlopeSendFlag);
  return true;
}

bool CHydraulicLeg::SetElevation(double error)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(error))
    return false;
  // Front control replaces the leg's own side; the rear gets the same error only when it is both
  // requested and allowed.
  if (m_elevationIsFront) {
    controller->SetImplementElevation(IMPLEMENT_CONTROL_FRONT, error, m_elevationSendFlag);
    if (m_rearAllowed && m_alsoRear)
      controller->SetImplementElevation(IMPLEMENT_CONTROL_REAR, error, m_elevationSendFlag);
  } else {
    controller->SetImplementElevation(Side(), error, m_elevationSendFlag);
  }
  return true;
}

bool CHydraulicLeg::CalcControlData(CGeoSurfaceIterator* iterator)
{
  CGeoPoint primary, surface;
  GetPrimaryPOI(primary, true);
  double main = GEO_UNSET, cross = GEO_UNSET;
  iterator->Intersection(primary, m_heading, surface, main, cross);
  // A miss is tried once more with extrapolation, so a point beyond the surface's edge can still
  // count as within the design area. The iterator belongs to the caller, so its former setting is
  // put back afterwards.
  if (surface.Elevation() == GEO_UNSET) {
    const bool extrapolating = iterator->IsExtrapolationBeyondSurfaceExtentsEnabled();
    iterator->EnableExtrapolationBeyondSurfaceExtents(true);
    main = cross = GEO_UNSET;
    iterator->Intersection(primary, m_heading, surface, main, cross);
    iterator->EnableExtrapolationBeyondSurfaceExtents(extrapolating);
  }
  m_designMainSlope = main;
  m_designCrossSlope = cross;
  m_withinDesignArea = surface.Elevation() != GEO_UNSET;
  // A vertical difference, positive when the surface lies above the point: 101.2 against 101.0
  // gives 0.2.
  StoreElevationError(m_withinDesignArea ? surface.Elevation() - primary.Elevation() : GEO_UNSET);
  return m_withinDesignArea;
}

bool CHydraulicLeg::SendControlData()
{
  double m = 0.0, ignored = 0.0;
  const bool mainLocked = m_mainSensor->LockedSlope(m, false);
  const bool crossLocked = m_crossSensor->LockedSlope(ignored, false);
  bool ok = (crossLocked || m_withinDesignArea) ? SetCrossSlope(m_designCrossSlope) : false;
  // The send stands to the left of && so that it takes place even when an earlier one failed; with
  // the operands swapped, a failed cross slope would suppress the main slope.
  if (mainLocked)
    ok = SetMainSlope(m) && ok;
  else if (m_withinDesignArea)
    ok = SetMainSlope(m_designMainSlope) && ok;
  else
    ok = false;
  if (m_sendElevation) {
    // Depth control comes first and does not need the design surface. Without it, a missing
    // surface makes the result false, while front control with the rear forbidden sends no
    // elevation and leaves the result as it was.
    if (m_depthControlActive)
      ok = SetElevation(m_depthElevationError) && ok;
    else if (!m_withinDesignArea)
      ok = false;
    else if (!(m_elevationIsFront && !m_rearAllowed))
      ok = SetElevation(ElevationError()) && ok;
    // Sent regardless of the results so far, as long as there is a controller.
    if (CImplementControlInterface* controller = Controller())
      controller->SendSecondaryElevationData();
  }
  return ok;
}
