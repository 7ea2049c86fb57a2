// CRotaryMixer: the type's own answers.
#include "dovrel/implement/Implement.h"
#include "rigvane/pavers/RotaryMixer.h"

CRotaryMixer::CRotaryMixer(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CRotaryMixer::~CRotaryMixer() = default;

double CRotaryMixer::NormaliseSensorAngle(double angle) { return CImplement::NormaliseSensorAngle(angle); }
