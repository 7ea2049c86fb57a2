/*
 * Each pose passes through UpdateTrans, which feeds the cross slope to the drum's own sensor,
 * resets the middle point and sets the frame. SetCuttingEdge then places the edge points around
 * the drum centre, so it belongs after UpdateTrans in every cycle.
 */
#include "dovrel/implement/MixerDrum.h"

#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "zentha/Geodesy.h"

#include <numbers>

CMixerDrum::CMixerDrum(CString name, CXMLMachineFile& file) : CImplement(name, file)
{
  m_bitmapId = 15085;
  // Virtual calls made by the base constructor cannot reach this class, so the radius has to be
  // read here.
  CMixerDrum::UpdateParametersFromXML(file);
  m_ownCrossSensor = new CSlopeSensor(L"Fake", SLOPE_AXIS_CROSS);
  m_ownCrossSensor->SetSlopeValid(true);
  SetCrossSlopeSensor(m_ownCrossSensor);
}

CMixerDrum::~CMixerDrum()
{
  // Detached before deletion, so the base class is not left with a dangling pointer. A different
  // sensor set in the meantime is left in place.
  if (m_crossSensor == m_ownCrossSensor)
    SetCrossSlopeSensor(nullptr);
  delete m_ownCrossSensor;
}

CString CMixerDrum::Identifier() const
{
  return StaticIdentifier();
}

bool CMixerDrum::SingleEdge()
{
  return true;
}

bool CMixerDrum::SlopeFixed()
{
  return false;
}

bool CMixerDrum::IllustrationLRSwap()
{
  return true;
}

double CMixerDrum::DrumRadius()
{
  return m_radius;
}

void CMixerDrum::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CImplement::UpdateParametersFromXML(file);
  XMLRotaryMixer record;
  // Without a record the radius keeps its present value.
  if (file.ExtractRecord(record, 0))
    m_radius = record.DrumRadius;
  SetupPOIs();
}

void CMixerDrum::BuildXML(CXMLMachineFile& file)
{
  CImplement::BuildXML(file);
  XMLRotaryMixer record;
  // Reading the existing record first is what preserves its other fields when it is written back.
  file.ExtractRecord(record, 0);
  record.DrumRadius = m_radius;
  file.ModifyRecord(record, true, 0);
}

void CMixerDrum::SetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  SetNamedAntennaOffsets(offsets, kMainAntenna, kAuxAntenna);
}

void CMixerDrum::GetAntennaOffsets(std::vector<XMLOffset3D>& offsets)
{
  GetNamedAntennaOffsets(offsets, kMainAntenna, kAuxAntenna);
}

void CMixerDrum::UpdateTrans(CGeoPoint& position, CString, double, double b, bool, double, double)
{
  if (m_ownCrossSensor)
    m_ownCrossSensor->NewSlope(b);
  SetupPOIs();
  m_trans.Set(m_origin, 0.0, b, m_machineHeading, position.Easting(), position.Northing(), position.Elevation(), 1.0,
              0.0, 0.0);
}

void CMixerDrum::SetupPOIs()
{
  // The offsets lead from the point to the antenna, so they are negated to lead back: 1.0 ahead,
  // 0.5 right and 3.0 above give northing -1.0, easting -0.5 and elevation -3.0.
  const CGeoPoint middle(-m_sensorAhead, -m_sensorRight, -m_sensorAbove);
  m_pois.Set(kMiddle, kMiddleStringId, middle, &m_trans, true, true);
}

void CMixerDrum::UpdatePOIs(double northing, double elevation)
{
  SetEdgePOIsAround(northing, elevation);
}

bool CMixerDrum::EdgeSelectionSteers() const
{
  return true;
}

void CMixerDrum::SetElevControlOffsetFromMidPoint(double offset)
{
  SelectEdgeOfOffset(offset);
}
