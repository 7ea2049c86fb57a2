// CSnowGroomer: the type's own answers.
#include "rigvane/smallmachines/SnowGroomer.h"
#include "dovrel/implement/Implement.h"

CSnowGroomer::CSnowGroomer(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CSnowGroomer::~CSnowGroomer() = default;

double CSnowGroomer::NormaliseSensorAngle(double angle)
{
  return CImplement::NormaliseSensorAngle(angle);
}

bool CSnowGroomer::BodyLeftPOI(CGeoPoint& point, bool grid)
{
  return Implement()->LeftEdge(point, grid, false);
}

bool CSnowGroomer::BodyRightPOI(CGeoPoint& point, bool grid)
{
  return Implement()->RightEdge(point, grid, false);
}
