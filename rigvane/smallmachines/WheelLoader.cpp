// CWheelLoader: the type's own answers.
#include "rigvane/smallmachines/WheelLoader.h"
#include "dovrel/implement/Implement.h"

CWheelLoader::CWheelLoader(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CWheelLoader::~CWheelLoader() = default;

double CWheelLoader::NormaliseSensorAngle(double angle)
{
  return CImplement::NormaliseSensorAngle(angle);
}
