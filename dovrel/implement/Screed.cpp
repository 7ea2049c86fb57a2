#include "dovrel/implement/Screed.h"

#include "dovrel/slope/NoSlopeSensor.h"

CScreed::CScreed(CString name, CXMLMachineFile& file) : CImplement(name, file), m_rightMainSensor(m_noMainSensor)
{
  CImplement::SetupPOIs();
}

CScreed::~CScreed() = default;

CString CScreed::Identifier() const
{
  return StaticIdentifier();
}

bool CScreed::SlopeFixed()
{
  return true;
}

void CScreed::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CImplement::UpdateParametersFromXML(file);
}

void CScreed::SetRightMainSlopeSensor(CSlopeSensor* sensor)
{
  m_rightMainSensor = sensor ? sensor : m_noMainSensor;
}
