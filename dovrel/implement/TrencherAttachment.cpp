#include "dovrel/implement/TrencherAttachment.h"

#include "dovrel/implement/SlopeSimulator.h"
#include "pemrin/XMLMachineFile.h"
#include "zentha/Geodesy.h"

#include <numbers>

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
  const CGeoPoint middle(0.0, 0.0, -m_radius);
  CGeoLine toLeft(middle, geo_normalised_bearing(-std::numbers::pi / 2), Width() / 2, 0.0);
  CGeoLine toRight(middle, geo_normalised_bearing(std::numbers::pi / 2), Width() / 2, 0.0);
  m_pois.Set(kMiddle, kMiddleStringId, middle, &m_trans, true, true);
  m_pois.Set(kLeft, kLeftStringId, toLeft.EndPt(), &m_trans, false, true);
  m_pois.Set(kRight, kRightStringId, toRight.EndPt(), &m_trans, false, true);
  m_pois.Set(L"CuttingWheelFront", 15319, CGeoPoint(m_radius, 0.0, 0.0), &m_trans, false, false);
  m_pois.Set(L"CuttingWheelRear", 15704, CGeoPoint(-m_radius, 0.0, 0.0), &m_trans, false, false);
}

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
  if (it == registry.end() || !it->second)
    it = registry.begin();
  if (it == registry.end() || !it->second)
    return nullptr;
  return it->second(component, name, file);
}
