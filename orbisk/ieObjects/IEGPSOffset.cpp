#include "orbisk/ieObjects/IEGPSOffset.h"

#include "orbisk/ieObjects/IEOwnedPointer.h"
#include "orbisk/ieObjects/IETSRawData.h"

CIEGPSOffset::~CIEGPSOffset()
{
  delete m_pData;
}

void CIEGPSOffset::SetTSRawData(const CIETSRawData* data)
{
  IECopyIntoOwned(m_pData, data);
}

void CIEGPSOffset::copyCommonData(CIEObject* target) const
{
  if (!target)
    return;
  IIEGPSRawDataInterface::copyCommonData(target);
  if (auto* offset = dynamic_cast<CIEGPSOffset*>(target); offset && offset != this) {
    offset->SetHI(m_dHI);
    offset->SetHR(m_dHR);
    offset->SetTSRawData(m_pData);
  }
}

CIEObject* CIEAzimuthDistanceGPSOffset::clone() const
{
  auto* copy = new CIEAzimuthDistanceGPSOffset;
  copyCommonData(copy);
  return copy;
}

CIEObject* CIEPTLGPSOffset::clone() const
{
  auto* copy = new CIEPTLGPSOffset;
  copyCommonData(copy);
  copy->SetRefPoint1(m_sRefPoint1);
  copy->SetRefPoint2(m_sRefPoint2);
  return copy;
}
