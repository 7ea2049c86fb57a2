/*
 * Turns attachment records into buckets and cutting wheels and gives both their points, slopes and
 * control data. CreateAttachment picks a creator by the flags, and the record constructor it calls
 * copies the shared settings before its own. From then on UpdatePOI supplies the edge points of
 * the current pose, from which the bucket derives its slopes. The wheel reuses PrimaryControlData
 * and then shortens the resulting lines by its radius.
 */
#include "dovrel/implement/ExcavatorBucket.h"

#include "pemrin/XMLMachineFile.h"

namespace {

// The temporary, empty machine file a record-built attachment is constructed on.
CXMLMachineFile& EmptyFile()
{
  // One file per thread, so attachments built on different threads do not share it. It lasts until
  // its thread ends, and a reference to it must not be used after that.
  thread_local CXMLMachineFile file;
  return file;
}

UINT BucketBitmap(WORD flags)
{
  // The first match wins, so the order ranks the flags: a tilting clamshell, 0x0011, gets 15026,
  // while a plain clamshell, 0x0010, gets 15099, even with the trapezoidal bit added.
  if (flags & (CExcavatorAttachment::kRotating | CExcavatorAttachment::kTilting))
    return 15026;
  if (flags & CExcavatorAttachment::kClamshell)
    return 15099;
  if (flags & CExcavatorAttachment::kTrapezoidal)
    return 15100;
  return 15026;
}

// A grade of a line whose ends both exist; the output is untouched otherwise.
bool GradeOf(CGeoPoint& from, CGeoPoint& to, double& slope)
{
  CGeoLine line(from, to);
  const double grade = line.GeoidGrade();
  if (grade == GEO_UNSET)
    return false;
  slope = grade;
  return true;
}

} // namespace

// ---- Bucket -------------------------------------------------------------------------------------

CExcavatorBucket::CExcavatorBucket(CString name, CXMLMachineFile& file) : CExcavatorAttachment(name, file)
{
  m_sensorAbove = 0.0;
  m_bitmapId = 15026;
  m_flags = 0;
  CImplement::SetupPOIs();
  CExcavatorAttachment::SetPrimaryPOI(kMiddle);
}

CExcavatorBucket::CExcavatorBucket(const XMLExcavatorAttachment& record) : CExcavatorAttachment(L"", EmptyFile())
{
  // Must come before BucketBitmap, which reads m_flags; until this call the flags are still 0 and
  // would select the standard bitmap.
  CopyAttachmentRecord(record);
  m_baseAngle = record.BaseAngle;
  m_sideAngle = record.SideAngle;
  m_bestFit = record.ElevControlBestFit;
  m_sensorAbove = 0.0;
  m_bitmapId = BucketBitmap(m_flags);
  CImplement::SetupPOIs();
  CExcavatorAttachment::SetPrimaryPOI(kMiddle);
}

CExcavatorBucket::~CExcavatorBucket() = default;

CString CExcavatorBucket::Identifier() const
{
  return StaticIdentifier();
}

void CExcavatorBucket::BuildXML(CXMLMachineFile&) {}
void CExcavatorBucket::UpdateParametersFromXML(CXMLMachineFile&) {}

bool CExcavatorBucket::SlopeFixed()
{
  return true;
}

bool CExcavatorBucket::FixedCrossSlopeInUse()
{
  return false;
}

// Replaces the edges and the base together, so that GetMainSlope, which joins the middle of the
// edge to the base, works with points of one pose.
void CExcavatorBucket::UpdatePOI(CGeoPoint& left, CGeoPoint& middle, CGeoPoint& right, CGeoPoint& base)
{
  m_pois.Set(kRight, kRightStringId, right, &m_trans, false, true);
  m_pois.Set(kMiddle, kMiddleStringId, middle, &m_trans, false, true);
  m_pois.Set(kLeft, kLeftStringId, left, &m_trans, false, true);
  m_pois.Set(kBase, 0, base, &m_trans, false, true);
}

// PrimaryControlData intersects the surface along m_heading, so the headings must be current
// before the control data are calculated.
void CExcavatorBucket::SetHeadings(double implementHeading, double machineHeading)
{
  m_heading = implementHeading;
  m_machineHeading = machineHeading;
}

bool CExcavatorBucket::MidBase(CGeoPoint& point, bool transform)
{
  return m_pois.Get(kBase, point, transform);
}

// A true result does not prove that a grade was found: when the line has none, slope keeps the
// caller's value. The caller should therefore give it a start value, as CalcControlData does with
// 0.0.
bool CExcavatorBucket::GetMainSlope(double& slope)
{
  if (m_flags & kClamshell)
    return false;
  CGeoPoint edge, base;
  MidEdge(edge, true);
  MidBase(base, true);
  GradeOf(edge, base, slope);
  return true;
}

bool CExcavatorBucket::GetCrossSlope(double& slope)
{
  CGeoPoint left, right;
  m_pois.Get(kLeft, left, false);
  m_pois.Get(kRight, right, false);
  // Running from left to right fixes the sign of the cross slope; swapping the ends would reverse
  // it.
  GradeOf(left, right, slope);
  return true;
}

// ---- Cutting wheel ------------------------------------------------------------------------------

CExcavatorCuttingWheel::CExcavatorCuttingWheel(CString name, CXMLMachineFile& file)
    : CExcavatorAttachment(name, file)
{
  m_sensorAbove = 0.0;
  m_bitmapId = 16405;
  m_flags = 0;
  CImplement::SetupPOIs();
  CExcavatorAttachment::SetPrimaryPOI(kMiddle);
}

CExcavatorCuttingWheel::CExcavatorCuttingWheel(const XMLExcavatorAttachment& record)
    : CExcavatorAttachment(L"", EmptyFile())
{
  CopyAttachmentRecord(record);
  // The record holds the diameter, while the control data need the radius: 1.2 becomes 0.6.
  m_cuttingRadius = record.WheelDiameter * 0.5;
  m_sensorAbove = 0.0;
  m_bitmapId = 16405;
  // A call from a constructor reaches no override below this class, and this class declares none,
  // so the inherited version runs.
  SetupPOIs();
  CExcavatorAttachment::SetPrimaryPOI(kMiddle);
}

CExcavatorCuttingWheel::~CExcavatorCuttingWheel() = default;

CString CExcavatorCuttingWheel::Identifier() const
{
  return StaticIdentifier();
}

void CExcavatorCuttingWheel::BuildXML(CXMLMachineFile&) {}
void CExcavatorCuttingWheel::UpdateParametersFromXML(CXMLMachineFile&) {}

bool CExcavatorCuttingWheel::SlopeFixed()
{
  return true;
}

void CExcavatorCuttingWheel::UpdatePOI(CGeoPoint& left, CGeoPoint& middle, CGeoPoint& right)
{
  m_pois.Set(kRight, kRightStringId, right, &m_trans, false, true);
  m_pois.Set(kMiddle, kMiddleStringId, middle, &m_trans, false, true);
  m_pois.Set(kLeft, kLeftStringId, left, &m_trans, false, true);
}

bool CExcavatorCuttingWheel::CalcControlData(CGeoSurfaceIterator* iterator)
{
  CGeoPoint primary, surface;
  bool inside = false;
  const bool within = PrimaryControlData(iterator, primary, surface, inside);
  // Best fit and a missed surface both end here, before the lines are shortened.
  if (!inside)
    return within;
  const double r = m_cuttingRadius;
  const auto moveStart = [r](CGeoLine& line) {
    // A line without a usable grid course in three dimensions has no direction to move along and
    // is left as it is.
    if (!line.Ok3DGrid())
      return;
    CGeoPoint start;
    line.GridSlopePoint(r, start);
    // The end is copied out before Set rewrites the line; only the start moves.
    CGeoPoint end = line.EndPt();
    line.Set(start, end);
  };
  moveStart(m_primaryLine);
  moveStart(m_leftLine);
  moveStart(m_midLine);
  moveStart(m_rightLine);
  // PrimaryControlData stored the error for the unshortened line, so it is measured again, and
  // only after the line has moved. A primary point 2.0 from the surface with a radius of 0.5 ends
  // with an error of size 1.5.
  StoreElevationError(SignedDistance(m_primaryLine.StartPt(), m_primaryLine.EndPt()));
  return within;
}

// ---- Factory ------------------------------------------------------------------------------------

std::map<WORD, ExcavatorAttachmentFactory::Creator>& ExcavatorAttachmentFactory::Registry()
{
  // Built on the first call, so AddType finds the two standard creators in place even when it is
  // called while other static objects are being initialized.
  static std::map<WORD, Creator> registry{
      {0, [](const XMLExcavatorAttachment& record) -> CExcavatorAttachment* { return new CExcavatorBucket(record); }},
      {CExcavatorAttachment::kCuttingWheel,
       [](const XMLExcavatorAttachment& record) -> CExcavatorAttachment* {
         return new CExcavatorCuttingWheel(record);
       }},
  };
  return registry;
}

void ExcavatorAttachmentFactory::AddType(WORD flags, Creator creator)
{
  // Overwrites an existing entry, so registering 0 also replaces the creator that unknown flags
  // fall back on.
  Registry()[flags] = std::move(creator);
}

CExcavatorAttachment* ExcavatorAttachmentFactory::CreateAttachment(const XMLExcavatorAttachment& record)
{
  auto& registry = Registry();
  // The exact word comes first, so a creator registered with sensor bits takes precedence over the
  // reduced word. For example, 0x0882 is not registered at the start; without 0x0802 it becomes
  // 0x0080 and gives a wheel.
  auto it = registry.find(record.Flags);
  // The sensor bits say how the tilt and rotation sensors read, not what the attachment is: a
  // wheel edited from a tilting or rotating bucket keeps them and is still a wheel.
  if (it == registry.end())
    it = registry.find(static_cast<WORD>(record.Flags & ~(CExcavatorAttachment::kDualAxisTiltSensor |
                                                          CExcavatorAttachment::kRotationInverted)));
  // A tilting bucket, 0x0001, arrives here. It keeps its own flags, because the creator receives
  // the unchanged record.
  if (it == registry.end())
    it = registry.find(0);
  // AddType accepts an empty function, and calling one would throw, so it counts as having no
  // creator.
  if (it == registry.end() || !it->second)
    return nullptr;
  return it->second(record);
}
