/*
 * Names the wheeled propulsion by text and string id, leaving construction to CPropulsion.
 */
#include "dovrel/propulsion/Wheels.h"

CWheels::CWheels(CXMLMachineFile& file) : CPropulsion(file) {}

CWheels::~CWheels() = default;

CString CWheels::Identifier() const
{
  return StaticIdentifier();
}

UINT CWheels::StringID() const
{
  return kStringId;
}
