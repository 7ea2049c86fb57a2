/*
 * Answers the propulsion interface with fixed values: an identifier, a string number, no record
 * and a yes to each heading.
 */
#include "dovrel/propulsion/NoPropulsion.h"

CNoPropulsion::CNoPropulsion(CXMLMachineFile& file) : CPropulsion(file) {}

CNoPropulsion::~CNoPropulsion() = default;

CString CNoPropulsion::Identifier() const
{
  return StaticIdentifier();
}

UINT CNoPropulsion::StringID() const
{
  return kStringId;
}

void CNoPropulsion::BuildXML(CXMLMachineFile&) {}

bool CNoPropulsion::ChangeHeading(double)
{
  return true;
}
