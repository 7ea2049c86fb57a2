/*
 * Bucket parameters come in through UpdateBucketParam and go back out through ExportBucketInfo.
 * UpdateTrans poses the bucket, and CalcControlData then compares the primary point with the
 * design surface, storing the error and passing it to the controller. The two tilt routines stand
 * apart from that path: they use the sensor offsets taken from the record and write only to their
 * output arguments.
 */
#include "dovrel/implement/LoaderBucket.h"

#include "dovrel/implement/BladeControlDlg.h"
#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "morvath/GeoMatrix.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoSurfaceIterator.h"

#include <cmath>
#include <numbers>

namespace {

// Seven degrees in radians, the margin both tilt routines keep from the attitudes in which an
// angle can no longer be told from the readings.
constexpr double kSevenDegrees = 0.12217304763960307;
constexpr WORD kTiltFlag = 0x0001;
constexpr WORD kDualAxisFlag = 0x0002;

} // namespace

CLoaderBucket::CLoaderBucket(CString name, CXMLMachineFile& file) : CImplement(name, file)
{
  m_sensorAbove = 0.0;
  m_bitmapId = 15062;
  m_bestFit = false;
  m_bladeControlEnabled = true;
  CImplement::SetupPOIs();
}

CLoaderBucket::~CLoaderBucket()
{
  // The dialog was constructed with a pointer to this bucket, so it must not outlive it.
  DeleteControlMenuDialog();
}

CString CLoaderBucket::Identifier() const
{
  return StaticIdentifier();
}

bool CLoaderBucket::SlopeFixed()
{
  return true;
}

bool CLoaderBucket::IllustrationLRSwap()
{
  return true;
}

void CLoaderBucket::UpdateBucketParam(const XMLWheelLoaderBucket& record)
{
  m_bucketName = record.Name;
  m_tiltSensor = record.TiltSensor;
  SetWidth(record.Width);
  SetLength(record.Length);
  m_tiltLength = record.TiltPivotOffset;
  // Flags 0x0003 gives a tilt bucket with a dual-axis sensor, 0x0001 a tilt bucket with a
  // single-axis one.
  m_tiltBucket = (record.Flags & kTiltFlag) != 0;
  m_dualAxis = (record.Flags & kDualAxisFlag) != 0;
  m_sensorRotationOffset = record.SensorRotationOffset;
  m_baseAngle = record.BaseAngle;
  m_tiltRollOffset = record.TiltBucketSensorRollOffset;
  m_tiltPitchOffset = record.TiltBucketSensorPitchOffset;
}

void CLoaderBucket::ExportBucketInfo(XMLWheelLoaderBucket& record)
{
  record.Name = m_bucketName;
  record.TiltSensor = m_tiltSensor;
  record.Width = Width();
  record.Length = Length();
  record.TiltPivotOffset = m_tiltLength;
  // Only the two known bits are rebuilt, the rest stay as the caller had them: 0x0007 exported
  // from a single-axis tilt bucket becomes 0x0004, then 0x0005.
  WORD flags = record.Flags & ~(kTiltFlag | kDualAxisFlag);
  if (m_tiltBucket)
    flags |= kTiltFlag;
  if (m_dualAxis)
    flags |= kDualAxisFlag;
  record.Flags = flags;
  record.SensorRotationOffset = m_sensorRotationOffset;
  record.BaseAngle = m_baseAngle;
  record.TiltBucketSensorRollOffset = m_tiltRollOffset;
  record.TiltBucketSensorPitchOffset = m_tiltPitchOffset;
}

void CLoaderBucket::SetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  m_rightSidePrimary = false;
  SetNamedAntennaOffsets(offsets, kMainAntenna, kAuxAntenna);
}

void CLoaderBucket::GetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  GetNamedAntennaOffsets(offsets, kMainAntenna, kAuxAntenna);
}

// For a width of 3.0 the left edge gives -1.5 and the right edge 1.5. A name that is neither left
// nor right gives offset 0.0, and the base class still receives it unchanged.
bool CLoaderBucket::SetPrimaryPOI(CString name)
{
  if (name == kLeft)
    m_elevControlOffset = -Width() / 2;
  else if (name == kRight)
    m_elevControlOffset = Width() / 2;
  else
    m_elevControlOffset = 0.0;
  return CImplement::SetPrimaryPOI(name);
}

void CLoaderBucket::SetElevControlOffsetFromMidPoint(double offset)
{
  SelectEdgeOfOffset(offset);
}

void CLoaderBucket::SetLeftEdgeAsPrimary(PointOfInterestType type)
{
  // The side is coded -1 for left, 0 for middle and 1 for right.
  SetEdgeAsPrimary(-1, type);
}

void CLoaderBucket::SetMidEdgeAsPrimary(PointOfInterestType type)
{
  SetEdgeAsPrimary(0, type);
}

void CLoaderBucket::SetRightEdgeAsPrimary(PointOfInterestType type)
{
  SetEdgeAsPrimary(1, type);
}

void CLoaderBucket::UpdateTrans(CGeoPoint& position, CString, double a, double b, bool, double c, double)
{
  SetPoseTrans(position, a, b, c);
}

bool CLoaderBucket::CalcControlData(CGeoSurfaceIterator* iterator)
{
  // The base calculation runs first. With best-fit elevation control its result is final, and the
  // single-point comparison below is skipped.
  bool within = CalcMainFallSlopeElev(iterator);
  if (IsBestFitElevationControl()) {
    m_withinDesignArea = within;
    return within;
  }
  CGeoPoint point;
  GetPrimaryPOI(point, true);
  CGeoPoint surface;
  double designMain = GEO_UNSET, designCross = GEO_UNSET;
  iterator->Intersection(point, m_heading, surface, designMain, designCross);
  m_designMainSlope = designMain;
  m_designCrossSlope = designCross;
  // The surface elevation doubles as the hit test: an unset value means that the point has no
  // design under it.
  within = surface.Elevation() != GEO_UNSET;
  double elevation = GEO_UNSET;
  if (within) {
    // Design minus actual, so a positive error means the point is below the design: surface 101.20
    // and point 101.05 give 0.15.
    elevation = surface.Elevation() - point.Elevation();
    CSlopeSensor* crossSensor = m_crossSensor;
    double locked = 0.0;
    // With a free cross slope outside 2D work, the design's main slope becomes the target.
    // Otherwise the cross slope found by the intersection is replaced by one converted from the
    // locked value.
    if (!crossSensor->LockedSlope(locked, false) && !m_in2D) {
      m_mainSensor->SetDesignSlope(designMain);
      SetMainSlope(designMain);
    } else {
      double rotation = 0.0;
      // A missing or unset rotation counts as 0.0, so that the unset marker never enters the slope
      // conversion.
      if (!GetRotation(rotation) || rotation == GEO_UNSET)
        rotation = 0.0;
      double main = 0.0;
      // The main slope enters the conversion only in 2D; in every other case it stays 0.0.
      if (m_in2D && !GetMainSlope(main))
        main = 0.0;
      m_designCrossSlope = Perp2TrueSlope(locked, main, rotation);
    }
  }
  // Outside the design the unset marker is stored and passed on as well, so the error of an
  // earlier point does not linger here.
  StoreElevationError(elevation);
  m_withinDesignArea = within;
  if (CImplementControlInterface* controller = Controller())
    controller->SetImplementElevation(IMPLEMENT_CONTROL_MAIN, elevation, false);
  return within;
}

int CLoaderBucket::GetControlMenuIDs(int firstId, std::vector<MenuTree>&)
{
  m_controlMenuId = firstId;
  return firstId;
}

bool CLoaderBucket::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT&)
{
  if (static_cast<int>(id) != m_controlMenuId)
    return false;
  // Any earlier dialog goes first, because m_controlMenuDialog keeps track of one only. The
  // caller's pointer refers to that same object.
  DeleteControlMenuDialog();
  auto* opened = new CBladeControlDlg(this, parent, style, true);
  m_controlMenuDialog = opened;
  if (dialog)
    *dialog = opened;
  return true;
}

bool CLoaderBucket::EndMenuRequest(UINT id, int result, bool& changed)
{
  return BladeEndMenuRequest(id, result, changed);
}

void CLoaderBucket::CalcTiltBucketPitchAndRollSingleAxis(double pitch, double roll, double a, double& outPitch)
{
  // The three gravity components have squares that sum to 1. When this one exceeds cos 7° (about
  // 0.9925), the two that feed atan2 are both small and their angle means little. At pitch 0 a
  // roll of 85° (0.9962) is refused, while 80° (0.9848) is accepted.
  if (std::fabs(std::sin(roll) * std::cos(pitch)) > std::cos(kSevenDegrees))
    return;
  // With roll 0 the arctangent is the pitch itself: a 0.30, offset 0.05 and pitch 0.10 give 0.25.
  outPitch = a + m_tiltPitchOffset - std::atan2(std::sin(pitch), std::cos(pitch) * std::cos(roll));
}

void CLoaderBucket::CalcTiltBucketPitchAndRoll(double a, double pitch, double roll, double& outPitch, double& outRoll)
{
  // Both components that carry the roll are scaled by cos(pitch), so near a vertical pitch the
  // roll is lost. A pitch of 85° (0.087) falls below sin 7° (0.122) and is refused; 80° (0.174)
  // passes.
  if (std::fabs(std::cos(pitch)) < std::sin(kSevenDegrees))
    return;
  // The sensor's gravity direction in the bucket's frame: Ry(pitch offset) Rx(roll offset) d.
  const double po = m_tiltPitchOffset, ro = m_tiltRollOffset;
  CGeoMatrix ry(3, 3), rx(3, 3), d(3, 1);
  ry.Set(0, 0, std::cos(po)), ry.Set(0, 2, std::sin(po)), ry.Set(1, 1, 1.0);
  ry.Set(2, 0, -std::sin(po)), ry.Set(2, 2, std::cos(po));
  rx.Set(0, 0, 1.0), rx.Set(1, 1, std::cos(ro)), rx.Set(1, 2, -std::sin(ro));
  rx.Set(2, 1, std::sin(ro)), rx.Set(2, 2, std::cos(ro));
  // A unit vector; pitch and roll of 0 give (0, 0, 1).
  d.Set(0, 0, std::sin(pitch)), d.Set(1, 0, -std::sin(roll) * std::cos(pitch));
  d.Set(2, 0, std::cos(roll) * std::cos(pitch));
  // Matrix order matters: the roll offset acts on the direction first, the pitch offset second.
  // With both offsets 0 the result equals d.
  CGeoMatrix g = ry;
  g *= rx;
  g *= d;
  // A ratio beyond 1 cannot be a sine or cosine, so no attitude fits the readings. For example,
  // 0.5 against cos(1.2), about 0.36, gives 1.38, and the outputs keep their previous values.
  if (std::fabs(g.Get(0, 0) / std::cos(a)) > 1.0)
    return;
  // The solution shared with the excavator's tilting attachments; the quarter turn puts the
  // pitch into the bucket's frame.
  CExcavatorAttachment::SolvePitchAndRoll(a, pitch, roll, po, ro, outPitch, outRoll, m_log);
  outPitch += std::numbers::pi / 2;
}
