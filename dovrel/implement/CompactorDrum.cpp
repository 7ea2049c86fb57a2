#include "dovrel/implement/CompactorDrum.h"

CCompactorDrum::CCompactorDrum(CString name, CXMLMachineFile& file) : CImplement(name, file)
{
  m_bitmapId = 15009;
  // The base's flag follows the drum's answer, so that BladeControlEnabled, which reads the flag,
  // never reports blade control on a drum either.
  m_canDoBladeControl = false;
  UpdateParametersFromXML(file);
}

CCompactorDrum::~CCompactorDrum() = default;

CString CCompactorDrum::Identifier() const
{
  return StaticIdentifier();
}

void CCompactorDrum::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CImplement::UpdateParametersFromXML(file);
  SetupPOIs();
}

bool CCompactorDrum::EndMenuRequest(UINT, int, bool&)
{
  return false;
}

bool CCompactorDrum::SlopeFixed()
{
  return false;
}

bool CCompactorDrum::CanDoBladeControl()
{
  return false;
}

double CCompactorDrum::DrumRadius()
{
  return m_drumRadius;
}

void CCompactorDrum::GetContactPoint(CGeoPoint& point)
{
  point = m_contactPoint;
}
