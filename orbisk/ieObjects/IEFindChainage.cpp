#include "orbisk/ieObjects/IEFindChainage.h"

#include "orbisk/ieObjects/IEFixedValues.h"

void CIEFindChainage::SetData(EFCDataType type, double value)
{
  IEFixedValues::Set(m_values, type, value);
  if (type == FC_CUT)
    m_cutUsed = true;
}

double CIEFindChainage::GetData(EFCDataType type) const
{
  return IEFixedValues::Get(m_values, type);
}

CIEFindChainageReport::~CIEFindChainageReport()
{
  for (CIEFindChainage* record : m_records)
    delete record;
}

CIEFindChainage* CIEFindChainageReport::GetFindChainageAt(int index) const
{
  return IEFixedValues::EntryAt(m_records, index);
}
