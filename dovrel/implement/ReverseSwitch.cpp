#include "dovrel/implement/ReverseSwitch.h"

#include "pemrin/XMLMachineFile.h"

CReverseSwitch::CReverseSwitch(CXMLMachineFile&) {}

CReverseSwitch::CReverseSwitch(const CReverseSwitch&) = default;

CReverseSwitch& CReverseSwitch::operator=(const CReverseSwitch&) = default;

CReverseSwitch::~CReverseSwitch() = default;

bool CReverseSwitch::ReverseSwitchInstalled()
{
  return false;
}

bool CReverseSwitch::ReverseSwitchEnabled()
{
  return false;
}

bool CReverseSwitch::PositionSensorReversing()
{
  return false;
}

void CReverseSwitch::BuildXML(CXMLMachineFile& file)
{
  WriteRecord(file, 0);
}

void CReverseSwitch::WriteRecord(CXMLMachineFile& file, int comPort)
{
  XMLReverseSwitch record;
  record.Type = Identifier();
  record.ComPort = comPort;
  if (!file.ModifyRecord(record, false, 0)) {
    while (file.RemoveRecord(record, 0)) {
    }
    file.CreateRecord(record);
  }
}

void CReverseSwitch::UpdateParametersFromXML(CXMLMachineFile&) {}

int CReverseSwitch::GetControlMenuIDs(int firstId, std::vector<MenuTree>&)
{
  return firstId;
}

bool CReverseSwitch::MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&)
{
  return false;
}

bool CReverseSwitch::EndMenuRequest(UINT, int, bool&)
{
  return false;
}

void CReverseSwitch::Reset() {}
