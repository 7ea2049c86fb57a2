// CSnowGroomer: the type's own answers.
#include "dovrel/implement/Implement.h"
#include "rigvane/smallmachines/SnowGroomer.h"

CSnowGroomer::CSnowGroomer(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CSnowGroomer::~CSnowGroomer() = default;

double CSnowGroomer::NormaliseSensorAngle(double angle) { return CImplement::NormaliseSensorAngle(angle); }

bool CSnowGroomer::BodyLeftPOI(CGeoPoint& point, bool grid) { return Implement()->LeftEdge(point, grid, false); }

bool CSnowGroomer::BodyRightPOI(CGeoPoint& point, bool grid) { return Implement()->RightEdge(point, grid, false); }
