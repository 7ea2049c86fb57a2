// CWheelLoader: the type's own answers.
#include "dovrel/implement/Implement.h"
#include "rigvane/smallmachines/WheelLoader.h"

CWheelLoader::CWheelLoader(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CWheelLoader::~CWheelLoader() = default;

double CWheelLoader::NormaliseSensorAngle(double angle) { return CImplement::NormaliseSensorAngle(angle); }
