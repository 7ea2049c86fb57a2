/*
 * Answers both reverse-switch questions from two flags that are set from outside, so nothing here
 * polls a device or works out a direction.
 */
#include "dovrel/propulsion/AsphaltCompactorReverseSwitch.h"

CAsphaltCompactorReverseSwitch::CAsphaltCompactorReverseSwitch(CXMLMachineFile& file) : CReverseSwitch(file) {}

CAsphaltCompactorReverseSwitch::~CAsphaltCompactorReverseSwitch() = default;

CString CAsphaltCompactorReverseSwitch::Identifier() const
{
  return StaticIdentifier();
}

bool CAsphaltCompactorReverseSwitch::ReverseSwitchInstalled()
{
  return m_installed;
}

bool CAsphaltCompactorReverseSwitch::ReverseSwitchEnabled()
{
  return m_enabled;
}
