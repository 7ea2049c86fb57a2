/*
 * The mold is steered through a single exit point of zero width, to which all edge queries
 * resolve. CalcControlData compares that point with the design and only stores the slopes and the
 * elevation error; SendControlData afterwards passes them to the controller, so it must run
 * second. The two constructor flags decide which sides take the elevation and which take a
 * correction for the cross-slope error instead.
 */
#include "dovrel/implement/Mold.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/Wnd.h"
#include "tessam/GeoSurfaceIterator.h"

#include <cmath>

namespace {

const auto kLeftSide = static_cast<ImplementControlPosition>(0);
const auto kRightSide = static_cast<ImplementControlPosition>(1);
// The two front positions receive nothing but the elevation from SendCorrection.
const auto kLeftFront = static_cast<ImplementControlPosition>(3);
const auto kRightFront = static_cast<ImplementControlPosition>(4);

} // namespace

CMold::CMold(CString name, CXMLMachineFile& file, bool bothSides, bool firstSideOnly)
    : CImplement(name, file), m_bothSides(bothSides), m_firstSideOnly(firstSideOnly)
{
  m_bitmapId = 15013;
  CMold::SetupPOIs();
  SetWidth(0.0);
}

CMold::~CMold()
{
  DeleteDialog();
}

CString CMold::Identifier() const
{
  return StaticIdentifier();
}

bool CMold::SlopeFixed()
{
  return true;
}

bool CMold::SingleEdge()
{
  return true;
}

void CMold::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CImplement::UpdateParametersFromXML(file);
  // These settings come after the base class has read its record, so they override whatever it
  // loaded.
  SetWidth(0.0);
  m_lockElevationOffsets = false;
  m_bladeControlEnabled = false;
  m_bestFit = false;
}

void CMold::SetupPOIs()
{
  // The antenna offsets and the additional offsets add up and are negated to lead from the antenna
  // to the exit point: 2.0 and 0.5 ahead give northing -2.5.
  const CGeoPoint exit(-(m_additionalAhead + m_sensorAhead), -(m_additionalRight + m_sensorRight),
                       -(m_additionalAbove + m_sensorAbove));
  m_pois.Set(kMiddle, kExitPointStringId, exit, &m_trans, true, true);
}

void CMold::SetInclinometer(CAPSInclinometer*) {}

void CMold::SetAdditionalOffsets(double ahead, double right, double above)
{
  m_additionalAhead = ahead;
  m_additionalRight = right;
  m_additionalAbove = above;
  SetupPOIs();
}

void CMold::SetCrossSlopeDistance(double distance)
{
  m_crossSlopeDistance = distance;
}

bool CMold::MidEdge(CGeoPoint& point, bool transform)
{
  return GetPrimaryPOI(point, transform);
}

bool CMold::LeftEdge(CGeoPoint& point, bool transform, bool)
{
  return GetPrimaryPOI(point, transform);
}

bool CMold::LeftEdgeFromRight(CGeoPoint& point, bool transform)
{
  return GetPrimaryPOI(point, transform);
}

bool CMold::RightEdge(CGeoPoint& point, bool transform, bool)
{
  return GetPrimaryPOI(point, transform);
}

bool CMold::RightEdgeFromLeft(CGeoPoint& point, bool transform)
{
  return GetPrimaryPOI(point, transform);
}

void CMold::SetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  // If several entries carry the mold's name the last one wins; if none does, the offsets stay as
  // they are.
  for (const XMLOffset3D& offset : offsets)
    if (offset.Name == StaticIdentifier()) {
      m_sensorAbove = offset.Above;
      m_sensorAhead = offset.Ahead;
      m_sensorRight = offset.Right;
    }
}

void CMold::GetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  XMLOffset3D offset;
  offset.Name = StaticIdentifier();
  offset.StringID = 0;
  offset.Above = m_sensorAbove;
  offset.Ahead = m_sensorAhead;
  offset.Right = m_sensorRight;
  offsets.push_back(offset);
}

bool CMold::CalcControlData(CGeoSurfaceIterator* iterator)
{
  CGeoPoint point;
  m_pois.GetPrimary(point, true);
  CGeoPoint surface;
  double designMain = GEO_UNSET, designCross = GEO_UNSET;
  iterator->Intersection(point, m_machineHeading, surface, designMain, designCross);
  m_designMainSlope = designMain;
  m_designCrossSlope = designCross;
  const bool within = surface.Elevation() != GEO_UNSET;
  // Design minus actual: surface 50.30 and exit point 50.25 give 0.05, so a positive error means
  // the mold is too low. Without a surface the unset marker is stored.
  StoreElevationError(within ? surface.Elevation() - point.Elevation() : GEO_UNSET);
  m_withinDesignArea = within;
  return within;
}

bool CMold::SetCrossSlope(double slope)
{
  // Stored before the connection check, so the value is kept even when nothing can be sent.
  m_designCrossSlope = slope;
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(slope))
    return false;
  const double v = m_crossOffset.ApplySlopeOffset(slope, Width());
  controller->SetImplementCrossSlope(kLeftSide, v, m_crossSlopeAsSetpoint);
  controller->SetImplementCrossSlope(kRightSide, v, m_crossSlopeAsSetpoint);
  // The correction gets the slope with the operator offset already applied, so it works towards
  // the same target that was just sent.
  SendCorrection(controller, v);
  return true;
}

// The cross-slope error over the lever arm, as an elevation correction at the front of the
// side(s) that do not take the elevation itself.
void CMold::SendCorrection(CImplementControlInterface* controller, double v)
{
  const double d = m_crossSlopeDistance;
  double measured = 0.0;
  // No lever arm or no usable measured slope means no correction. The caller still reports
  // success, because the slopes have already gone out.
  if (d == GEO_UNSET || d == 0.0 || !GetCrossSlope(measured) || !Sendable(measured))
    return;
  // The height that the angle error makes over the lever arm: target 0.03, measured 0.01 and
  // distance 2.0 give about 0.04.
  const double e = std::tan(v - measured) * d;
  // When the left side carries the elevation, the right is corrected by e; otherwise the left is
  // corrected by -e, which tilts the mold the same way. With m_bothSides both sides already take
  // the elevation from SetElevation, so only the front position gets the correction.
  if (m_firstSideOnly) {
    if (!m_bothSides)
      controller->SetImplementElevation(kRightSide, e, m_elevationSendFlag);
    controller->SetImplementElevation(kRightFront, e, m_elevationSendFlag);
  } else {
    if (!m_bothSides)
      controller->SetImplementElevation(kLeftSide, -e, m_elevationSendFlag);
    controller->SetImplementElevation(kLeftFront, -e, m_elevationSendFlag);
  }
}

bool CMold::SetMainSlope(double slope)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(slope))
    return false;
  const double v = m_mainOffset.ApplySlopeOffset(slope, Length());
  controller->SetImplementMainSlope(kLeftSide, v, m_mainSlopeSendFlag);
  controller->SetImplementMainSlope(kRightSide, v, m_mainSlopeSendFlag);
  return true;
}

bool CMold::SetElevation(double elevation)
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !Sendable(elevation))
    return false;
  // Both sides take the elevation with m_bothSides; otherwise the left alone with m_firstSideOnly,
  // and the right alone without it.
  if (m_bothSides || m_firstSideOnly)
    controller->SetImplementElevation(kLeftSide, elevation, m_elevationSendFlag);
  if (m_bothSides || !m_firstSideOnly)
    controller->SetImplementElevation(kRightSide, elevation, m_elevationSendFlag);
  return true;
}

bool CMold::SendControlData()
{
  double lockedMain = 0.0, lockedCross = 0.0;
  const bool mainLocked = m_mainSensor->LockedSlope(lockedMain, false);
  const bool crossLocked = m_crossSensor->LockedSlope(lockedCross, false);
  const bool within = m_withinDesignArea;
  // A cross slope may be sent outside the design area only while it is locked.
  bool ok = (crossLocked || within) && SetCrossSlope(m_designCrossSlope);
  if (mainLocked)
    ok = SetMainSlope(lockedMain) && ok;
  else if (within)
    ok = SetMainSlope(m_designMainSlope) && ok;
  else
    ok = false;
  // Depth control takes precedence over the design error and does not need the point to lie within
  // the design.
  if (m_depthControlActive)
    ok = SetElevation(m_depthElevationError) && ok;
  else if (within)
    ok = SetElevation(ElevationError()) && ok;
  else
    ok = false;
  // Comes after the setters, so that this cycle's elevations are already with the controller, and
  // runs even if one of them failed.
  if (CImplementControlInterface* controller = Controller())
    controller->SendElevationData();
  return ok;
}

int CMold::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_controlMenuId = firstId;
  MenuTree entry;
  entry.commandId = static_cast<UINT>(firstId);
  entry.text.LoadString(kMenuTextId);
  entry.bitmapId = kMenuBitmapId;
  menus.push_back(entry);
  // One id is used up, so a first id of 100 returns 101 as the next free one.
  return firstId + 1;
}

bool CMold::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT&)
{
  if (static_cast<int>(id) != m_controlMenuId || !m_dialogMaker)
    return false;
  // The previous dialog is deleted before the pointer is overwritten, otherwise it would leak.
  DeleteDialog();
  m_slopeControlDialog = m_dialogMaker(*this, parent, style);
  if (dialog)
    *dialog = m_slopeControlDialog;
  // The maker may return null; the caller then gets a null dialog and false.
  return m_slopeControlDialog != nullptr;
}

bool CMold::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (static_cast<int>(id) != m_controlMenuId)
    return false;
  // Closing with no dialog open still counts as handled. The flag is only ever raised here, so a
  // change noted earlier by the caller survives a cancel.
  if (m_slopeControlDialog) {
    DeleteDialog();
    if (result == 1) // OK
      changed = true;
  }
  return true;
}

void CMold::DeleteDialog()
{
  delete m_slopeControlDialog;
  // Cleared so that a later call, such as the one in the destructor, deletes null, which does
  // nothing.
  m_slopeControlDialog = nullptr;
}
