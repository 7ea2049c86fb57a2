/*
 * Places a digging wheel at the end of the trencher's component chain, finds where it meets the
 * design and keeps its radius in the machine file. PropogatePose has to run before CalcControlData
 * in a cycle: it sets m_trans, which carries the wheel's points into the grid. CalcControlData
 * then stores the elevation error, the design slopes and the contact point, and moves the edge
 * points to that contact. The factory at the end turns a type name into an attachment through one
 * static registry.
 */
#include "dovrel/implement/TrencherAttachment.h"

#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/implement/SlopeSimulator.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "tessam/GeoSurfaceIterator.h"
#include "pemrin/XMLMachineFile.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <numbers>

// The record's radius is taken whether or not ExtractRecord finds a record, so the member default
// of 1.0 does not outlast construction. SetupPOIs resolves to this class's version here, as no
// derived part exists yet.
TrencherAttachment::TrencherAttachment(ImplementComponent* component, CString name, CXMLMachineFile& file)
    : CImplement(name, file), m_component(component)
{
  m_bitmapId = 15096;
  XMLTrencher record;
  file.ExtractRecord(record, 0, nullptr);
  m_radius = record.WheelRadius;
  SetupPOIs();
}

TrencherAttachment::~TrencherAttachment()
{
  // The implement must let go of the adapter before the delete, or m_crossSensor would point at a
  // freed object while the base destructor runs.
  if (m_crossSensor == m_adapter)
    SetCrossSlopeSensor(nullptr);
  delete m_adapter;
}

CString TrencherAttachment::Identifier() const
{
  return StaticIdentifier();
}

bool TrencherAttachment::SlopeFixed()
{
  return false;
}

bool TrencherAttachment::SingleEdge()
{
  return false;
}

void TrencherAttachment::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CImplement::UpdateParametersFromXML(file);
  XMLTrencher record;
  if (file.ExtractRecord(record, 0, nullptr))
    m_radius = record.WheelRadius;
  SetupPOIs();
}

void TrencherAttachment::BuildXML(CXMLMachineFile& file)
{
  CImplement::BuildXML(file);
  XMLTrencher record;
  file.ExtractRecord(record, 0, nullptr);
  record.WheelRadius = m_radius;
  file.ModifyRecord(record, true, 0, nullptr);
}

void TrencherAttachment::SetupPOIs()
{
  UpdatePOIs(0.0, -m_radius);
  m_pois.Set(L"CuttingWheelFront", 15319, CGeoPoint(m_radius, 0.0, 0.0), &m_trans, false, false);
  m_pois.Set(L"CuttingWheelRear", 15704, CGeoPoint(-m_radius, 0.0, 0.0), &m_trans, false, false);
}

void TrencherAttachment::UpdatePOIs(double ahead, double up)
{
  SetEdgePOIsAround(ahead, up);
}

bool TrencherAttachment::EdgeSelectionSteers() const
{
  return true;
}

void TrencherAttachment::PropogatePose(CGeoPoint& position, double heading, const CString& name)
{
  if (!m_component)
    return;
  m_component->PropogatePose(position, heading, name);
  CGeoPoint attach;
  m_component->GetPOI(attach, POIs().ImplementAttachPoint, ImplementComponent::FRAME_GRID);
  double cross = 0.0;
  if (!m_component->GetCrossSlope(cross) || cross == GEO_UNSET)
    cross = 0.0;
  // The heading given to this method turns the chain only: UpdateTrans ignores the argument and
  // builds the wheel's frame on m_heading.
  UpdateTrans(attach, CString(), 0.0, cross, false, heading, 0.0);
}

void TrencherAttachment::UpdateTrans(CGeoPoint& point, CString, double, double crossSlope, bool, double, double)
{
  // With an orientation adapter the chain's cross slope stands: the adapter reads the same
  // orientation the chain was posed from.
  double cs = crossSlope;
  CSlopeSensor* sensor = m_crossSensor;
  double slope = 0.0;
  if (!m_adapter && sensor->InUse() && sensor->GetSlope(slope) && slope != GEO_UNSET)
    cs = slope;
  // Puts the edge points back straight below the hub, undoing the move CalcControlData made in the
  // previous cycle. The frame then gets no main slope, which TangentPoint relies on when it
  // measures its angle from the vertical.
  SetupPOIs();
  m_trans.Set(m_origin, 0.0, cs, m_heading, point.Easting(), point.Northing(), point.Elevation(), 1.0, 0.0, 0.0);
}

// Takes the slope as an angle in radians and goes one radius from the hub, square to the design.
// With radius 1.0 and slope 0.1 the point lies 0.0998 ahead of the hub and 0.995 below it; with
// slope -0.1 it lies as far behind.
CGeoPoint TrencherAttachment::TangentPoint(double slope)
{
  return CGeoPoint(m_radius * std::sin(slope), m_elevControlOffset.load(), -m_radius * std::cos(std::fabs(slope)));
}

double TrencherAttachment::SlopeBelow(CGeoSurfaceIterator* design, const wchar_t* name)
{
  CGeoPoint point, surface;
  m_pois.Get(name, point, true);
  double main = GEO_UNSET, cross = GEO_UNSET;
  design->Intersection(point, m_heading, surface, main, cross);
  return main;
}

bool TrencherAttachment::CalcControlData(CGeoSurfaceIterator* design)
{
  CImplement::CalcMainFallSlopeElev(design);
  const double sF = SlopeBelow(design, L"CuttingWheelFront");
  const double sR = SlopeBelow(design, L"CuttingWheelRear");
  const CGeoPoint frontLocal = TangentPoint(sF);
  CGeoPoint contact = frontLocal;
  contact.GridTransform(m_trans);
  CGeoPoint g;
  double main = GEO_UNSET, cross = GEO_UNSET;
  design->Intersection(contact, m_heading, g, main, cross);
  bool valid = g.Elevation() != GEO_UNSET;
  double dz = valid ? g.Elevation() - contact.Elevation() : GEO_UNSET;
  CGeoPoint followed = frontLocal;
  // Equal slopes give the same tangent point, so the rear candidate is worked out only when the
  // two differ by more than the tolerance.
  if (std::fabs(sF - sR) > kSlopeTolerance) {
    const CGeoPoint rearLocal = TangentPoint(sR);
    CGeoPoint rear = rearLocal, gr;
    rear.GridTransform(m_trans);
    double mainR = GEO_UNSET, crossR = GEO_UNSET;
    design->Intersection(rear, m_heading, gr, mainR, crossR);
    if (gr.Elevation() != GEO_UNSET) {
      const double d = gr.Elevation() - rear.Elevation();
      // The larger error wins: with -0.05 at the front and -0.02 at the rear, the rear is
      // followed. A tie keeps the front, and a front that missed the design loses to any rear that
      // found it. When both miss, GEO_UNSET is stored as the error.
      if (!valid || d > dz) {
        dz = d;
        main = mainR;
        cross = crossR;
        contact = rear;
        followed = rearLocal;
        valid = true;
      }
    }
  }
  // The edge points follow the candidate that gives the elevation error.
  UpdatePOIs(followed.Northing(), followed.Elevation());
  m_designMainSlope = main;
  m_designCrossSlope = cross;
  m_contactPoint = contact;
  StoreElevationError(dz);
  CSlopeSensor* sensor = m_crossSensor;
  if (sensor != m_noCrossSensor)
    sensor->SetDesignSlope(cross);
  m_withinDesignArea = valid;
  return valid;
}

void TrencherAttachment::SetElevControlOffsetFromMidPoint(double offset)
{
  SelectEdgeOfOffset(offset);
}

// The old adapter is detached before it is deleted. The new one becomes the cross-slope sensor
// even if another was selected, and from then on UpdateTrans keeps the chain's cross slope.
void TrencherAttachment::SetOrientationSensor(OrientationSensor* sensor)
{
  if (!sensor)
    return;
  const bool current = m_crossSensor == m_adapter;
  if (current)
    SetCrossSlopeSensor(nullptr);
  delete m_adapter;
  CString name = L"OrientationAdapter";
  m_adapter = new SlopeFromOrientationAdapter(sensor, name, SLOPE_AXIS_CROSS);
  SetCrossSlopeSensor(m_adapter);
}

double TrencherAttachment::Radius()
{
  return m_radius;
}

void TrencherAttachment::SetRadius(double radius)
{
  m_radius = radius;
  SetupPOIs();
}

void TrencherAttachment::GetContactPoint(CGeoPoint& point)
{
  point = m_contactPoint;
}

CuttingWheel::CuttingWheel(ImplementComponent* component, CString name, CXMLMachineFile& file)
    : TrencherAttachment(component, name, file)
{
  // Reads the file again because the base constructor does not call
  // CImplement::UpdateParametersFromXML; this call reaches it.
  CuttingWheel::UpdateParametersFromXML(file);
}

CuttingWheel::~CuttingWheel() = default;

CString CuttingWheel::Identifier() const
{
  return StaticIdentifier();
}

void CuttingWheel::BuildXML(CXMLMachineFile& file)
{
  TrencherAttachment::BuildXML(file);
}

void CuttingWheel::UpdateParametersFromXML(CXMLMachineFile& file)
{
  TrencherAttachment::UpdateParametersFromXML(file);
}

// Built on the first call, so a registration made during another module's static initialisation
// still finds a finished map. Names are ordered by Compare, which is case-sensitive.
std::map<CString, AttachmentFactory::Creator, AttachmentFactory::Less>& AttachmentFactory::Registry()
{
  // The cutting wheel registers itself as the library loads: the registry is made with it.
  static std::map<CString, Creator, Less> registry{
      {CuttingWheel::StaticIdentifier(),
       [](ImplementComponent* component, CString name, CXMLMachineFile& file) -> TrencherAttachment* {
         return new CuttingWheel(component, name, file);
       }},
  };
  return registry;
}

void AttachmentFactory::AddType(const CString& type, Creator creator)
{
  Registry()[type] = std::move(creator);
}

void AttachmentFactory::RemoveType(const CString& type)
{
  Registry().erase(type);
}

TrencherAttachment* AttachmentFactory::CreateAttachment(const CString& type, ImplementComponent* component,
                                                        CString name, CXMLMachineFile& file)
{
  auto& registry = Registry();
  auto it = registry.find(type);
  if (it == registry.end())
    it = registry.find(L"StandardTrencher");
  // The last resort is the lowest name in Compare order, not the earliest registration: asking for
  // an unknown "Drum" when only CuttingWheel is registered gives a CuttingWheel. A type registered
  // with an empty creator comes straight here, without trying StandardTrencher.
  if (it == registry.end() || !it->second)
    it = registry.begin();
  if (it == registry.end() || !it->second)
    return nullptr;
  return it->second(component, name, file);
}
