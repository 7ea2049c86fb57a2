// CRangePole: the type's own answers.
#include "rigvane/smallmachines/RangePole.h"
#include "zentha/PlatformInfo.h"

CRangePole::CRangePole(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CRangePole::~CRangePole() = default;

bool CRangePole::PlatformOK() const
{
  return _handheldVersion() == kRangePoleHandheld;
}
