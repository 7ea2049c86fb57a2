/*
 * Places a trencher's boom pivot from the position of the main antenna. The offsets copied from
 * the machine record are subtracted from that position in the attached component's frame, and the
 * result is stored there as the pivot. Points, slopes and sensors are asked of the attached
 * component, which is held by plain pointer and not deleted here.
 */
#include "dovrel/implements/SlideComponent.h"

#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoPoint.h"

SlideComponent::SlideComponent(XMLTrencher& record, ImplementComponent* attachTo) : m_attachedTo(attachTo)
{
  CopyOffsets(record);
}

SlideComponent::~SlideComponent() = default;

ImplementComponent* SlideComponent::CreateInstance(XMLTrencher& record, ImplementComponent* attachTo)
{
  return new SlideComponent(record, attachTo);
}

CString SlideComponent::Identifier()
{
  return StaticIdentifier();
}

void SlideComponent::CopyOffsets(const XMLTrencher& record)
{
  m_slideAngle = record.BoomSlideAngle;
  m_offsetAhead = record.MainOffsetAhead;
  m_offsetRight = record.MainOffsetRight;
  m_offsetAbove = record.MainOffsetAbove;
}

void SlideComponent::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLTrencher record;
  // Without a record the earlier offsets stay, while the pivot below still takes its OffsetRight
  // from the local record as it stands.
  if (file.ExtractRecord(record, 0))
    CopyOffsets(record);
  if (!m_attachedTo)
    return;
  // The attached component reads the file first, so nothing it reads can replace the pivot set
  // after it.
  m_attachedTo->UpdateParametersFromXML(file);
  CGeoPoint pivot(0.0, record.OffsetRight, 0.0);
  m_attachedTo->SetPOI(POIs().BoomPivot, pivot);
}

void SlideComponent::PropogatePose(CGeoPoint& position, double heading, const CString& name)
{
  if (!m_attachedTo)
    return;
  if (name != POIs().MainAntenna) {
    m_attachedTo->PropogatePose(position, heading, name);
    return;
  }
  CGeoPoint local = position;
  // Works on a copy, so the caller's position stays in grid coordinates.
  local.GridUntransform(m_attachedTo->Trans());
  // An antenna 5.0 ahead in this frame, with an ahead offset of 2.0, puts the pivot 3.0 ahead.
  CGeoPoint pivot(local.Northing() - m_offsetAhead, local.Easting() - m_offsetRight,
                  local.Elevation() - m_offsetAbove);
  m_attachedTo->SetPOI(POIs().BoomPivot, pivot);
}

bool SlideComponent::GetPOI(CGeoPoint& point, const CString& name, POI_Frame frame)
{
  return m_attachedTo && m_attachedTo->GetPOI(point, name, frame);
}

bool SlideComponent::SetPositionSensor(CPositionSensor* sensor)
{
  return m_attachedTo && m_attachedTo->SetPositionSensor(sensor);
}

OrientationSensor* SlideComponent::GetBodyOrientation()
{
  return m_attachedTo ? m_attachedTo->GetBodyOrientation() : nullptr;
}

bool SlideComponent::GetCrossSlope(double& slope)
{
  return m_attachedTo && m_attachedTo->GetCrossSlope(slope);
}

bool SlideComponent::GetMainSlope(double& slope)
{
  return m_attachedTo && m_attachedTo->GetMainSlope(slope);
}
