/*
 * Poses the drill from three points and guides it along its own axis. UpdateTrans sets the frame
 * first; UpdatePOIs then carries the points through it to the grid and derives feeder, bit and
 * tip. Heading, dip and CalcControlData all read that feeder line, so they are only as current as
 * the last UpdatePOIs. UpdateHeadInfo and ExportHeadInfo move the head's settings from and to its
 * record.
 */
#include "dovrel/implement/DrillHead.h"

#include "dovrel/implement/ExcavatorAttachment.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoNavIterator.h"
#include "tessam/GeoSurfaceIterator.h"

#include <numbers>

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;
constexpr WORD kTiltingBit = 0x0001;
constexpr WORD kExtendingBit = 0x0002;

} // namespace

CDrillHead::CDrillHead(CString name, CXMLMachineFile& file) : CImplement(name, file)
{
  m_sensorAbove = 0.0;
  m_bitmapId = 15015;
  // The points are registered before the collar is chosen as primary, so that the name already
  // exists.
  SetupPOIs();
  SetPrimaryPOI(kCollar);
}

CDrillHead::~CDrillHead() = default;

CString CDrillHead::Identifier() const
{
  return StaticIdentifier();
}

bool CDrillHead::SingleEdge()
{
  return true;
}

bool CDrillHead::SlopeFixed()
{
  return false;
}

void CDrillHead::BuildXML(CXMLMachineFile&) {}
void CDrillHead::UpdateParametersFromXML(CXMLMachineFile&) {}

bool CDrillHead::SetPrimaryPOI(CString name)
{
  return CImplement::SetPrimaryPOI(name);
}

void CDrillHead::RegisterPoints(const CGeoPoint& tip, const CGeoPoint& collar, const CGeoPoint& topOfFrame)
{
  m_pois.Set(kTip, 15265, tip, &m_trans, false, false);
  m_pois.Set(kCollar, 15263, collar, &m_trans, true, true);
  m_pois.Set(kTopOfFrame, 15264, topOfFrame, &m_trans, false, false);
}

// All three points start at the frame's origin and stay there until UpdatePOIs brings real ones.
void CDrillHead::SetupPOIs()
{
  const CGeoPoint origin(0.0, 0.0, 0.0);
  RegisterPoints(origin, origin, origin);
}

void CDrillHead::UpdatePOIs(CGeoPoint& collar, CGeoPoint& tip, CGeoPoint& topOfFrame)
{
  // The argument order differs from this method's own: tip first, then collar. All three have the
  // same type, so the compiler would not notice a swap.
  RegisterPoints(tip, collar, topOfFrame);
  // GridTransform changes a point in place, so copies are transformed and the caller's points stay
  // in the head frame.
  CGeoPoint gridTop = topOfFrame, gridCollar = collar, gridTip = tip;
  gridTop.GridTransform(m_trans);
  gridCollar.GridTransform(m_trans);
  gridTip.GridTransform(m_trans);
  // Direction matters: the feeder runs from the top down to the collar, which makes its end point
  // the collar and its grade negative when drilling downwards. The bit continues from collar to
  // tip.
  m_feeder.Set(gridTop, gridCollar);
  m_drillTip = gridTip;
  m_bit.Set(gridCollar, gridTip);
}

double CDrillHead::Heading()
{
  return m_feeder.GridAzimuth();
}

bool CDrillHead::GetHeading(double& heading)
{
  heading = Heading();
  return true;
}

double CDrillHead::DipAngle()
{
  // Measured from straight down: a horizontal feeder has grade 0 and therefore dip pi/2.
  return m_feeder.GeoidGrade() + kHalfPi;
}

bool CDrillHead::GetMainSlope(double& slope)
{
  slope = DipAngle();
  return true;
}

double CDrillHead::DesignMainfall()
{
  CGeoNavIterator* navigation = NavigationIterator();
  if (!navigation)
    return GEO_UNSET;
  const double grade = navigation->TargetLine().GeoidGrade();
  // The unset marker is tested before the addition, since adding pi/2 to it would yield an
  // ordinary-looking angle of about 1.57.
  return grade == GEO_UNSET ? GEO_UNSET : grade + kHalfPi;
}

void CDrillHead::UpdateTrans(CGeoPoint& position, CString, double mainSlope, double secondSlope, bool, double c,
                             double)
{
  SetPoseTrans(position, mainSlope, secondSlope, c);
}

bool CDrillHead::CalcControlData(CGeoSurfaceIterator* iterator)
{
  CGeoPoint p, s;
  GetPrimaryPOI(p, true);
  // Both slopes start as unset and are stored below even when no surface is met.
  double main = GEO_UNSET, cross = GEO_UNSET;
  iterator->Intersection(p, m_feeder.GridAzimuth(), m_feeder.GeoidGrade() + kHalfPi, 0.0, s, main, cross,
                         geosurf_AlongAxis);
  m_designMainSlope = main;
  m_designCrossSlope = cross;
  // A missing elevation on the intersection point is what tells that the axis misses the design
  // surface.
  m_withinDesignArea = s.Elevation() != GEO_UNSET;
  if (!m_withinDesignArea) {
    // Line and error are cleared so that guidance does not go on showing the last hit.
    m_primaryLine.Set(CGeoPoint(), CGeoPoint());
    StoreElevationError(GEO_UNSET);
    return false;
  }
  m_primaryLine.Set(p, s);
  const double d = m_primaryLine.GridSlopeDistance();
  // The distance is taken along the axis and signed by height: a collar 12 above the surface along
  // a vertical feeder gives -12, one below it a positive value.
  StoreElevationError(p.Elevation() < s.Elevation() ? d : -d);
  return true;
}

void CDrillHead::CalcTiltHeadPitchAndRoll(double bodyRoll, double sensorPitch, double sensorRoll, double pitchOffset,
                                          double rollOffset, double& pitch, double& roll)
{
  CExcavatorAttachment::SolvePitchAndRoll(bodyRoll, sensorPitch, sensorRoll, pitchOffset, rollOffset, pitch, roll,
                                          nullptr);
}

void CDrillHead::UpdateHeadInfo(const XMLDrillHead& record)
{
  m_headName = record.Name;
  m_tiltSensor = record.TiltSensor;
  m_headHeightAbovePivot = record.HeadPivotToTopOfFrame;
  m_pivotToTip = record.HeadPivotToTip;
  // The names cross over here: the record's TiltPivotOffset is the member's length, and its
  // TiltPivotOffsetX is the member's offset. ExportHeadInfo has to keep the same pairing.
  m_tiltPivotLength = record.TiltPivotOffset;
  m_tiltPivotOffset = record.TiltPivotOffsetX;
  m_tilting = (record.Flags & kTiltingBit) != 0;
  m_extending = (record.Flags & kExtendingBit) != 0;
  m_tiltPivotRotationOffset = record.TiltPivotRotationOffset;
  m_shaftX = record.ShaftOffsetX;
  m_shaftY = record.ShaftOffsetY;
  m_extendingSensor = record.DistanceSensor;
  m_extendingOffset = record.ExtendingOffset;
}

void CDrillHead::ExportHeadInfo(XMLDrillHead& record)
{
  record.Name = m_headName;
  record.TiltSensor = m_tiltSensor;
  record.HeadPivotToTopOfFrame = m_headHeightAbovePivot;
  record.HeadPivotToTip = m_pivotToTip;
  record.TiltPivotOffset = m_tiltPivotLength;
  record.TiltPivotOffsetX = m_tiltPivotOffset;
  // Clears just the two bits kept here and preserves the others in the record: flags 0x0005 with
  // tilting off and extending on become 0x0006.
  WORD flags = record.Flags & static_cast<WORD>(~(kTiltingBit | kExtendingBit));
  if (m_tilting)
    flags |= kTiltingBit;
  if (m_extending)
    flags |= kExtendingBit;
  record.Flags = flags;
  record.TiltPivotRotationOffset = m_tiltPivotRotationOffset;
  record.ShaftOffsetX = m_shaftX;
  record.ShaftOffsetY = m_shaftY;
  record.DistanceSensor = m_extendingSensor;
  record.ExtendingOffset = m_extendingOffset;
}
