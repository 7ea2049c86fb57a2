// CRotaryMixer: the type's own answers.
#include "rigvane/pavers/RotaryMixer.h"
#include "dovrel/implement/Implement.h"

CRotaryMixer::CRotaryMixer(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CRotaryMixer::~CRotaryMixer() = default;

double CRotaryMixer::NormaliseSensorAngle(double angle)
{
  return CImplement::NormaliseSensorAngle(angle);
}
