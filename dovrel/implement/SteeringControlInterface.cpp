#include "dovrel/implement/SteeringControlInterface.h"

void CSteeringControlInterface::SetSteeringStopped(bool) {}
void CSteeringControlInterface::SetReversing(bool) {}

double CSteeringControlInterface::ControlPointStart()
{
  return 0.0;
}

void CSteeringControlInterface::SetControlPointStart(double) {}

double CSteeringControlInterface::ControlPointLength()
{
  return 0.0;
}

void CSteeringControlInterface::SetControlPointLength(double) {}

bool CSteeringControlInterface::SingleSideSteering()
{
  return false;
}

bool CSteeringControlInterface::CanDoSteerinGain()
{
  return false;
}

double CSteeringControlInterface::SteeringGainFront()
{
  return 1.0;
}

double CSteeringControlInterface::SteeringGainRear()
{
  return 1.0;
}

double CSteeringControlInterface::CrossTrackGainFront()
{
  return 1.0;
}

double CSteeringControlInterface::CrossTrackGainRear()
{
  return 1.0;
}

double CSteeringControlInterface::CrossTrackRadiusGainFront()
{
  return 1.0;
}

double CSteeringControlInterface::CrossTrackRadiusGainRear()
{
  return 1.0;
}

void CSteeringControlInterface::SetSteeringGainFront(double) {}
void CSteeringControlInterface::SetSteeringGainRear(double) {}
void CSteeringControlInterface::SetCrossTrackGainFront(double) {}
void CSteeringControlInterface::SetCrossTrackGainRear(double) {}
void CSteeringControlInterface::SetCrossTrackRadiusGainFront(double) {}
void CSteeringControlInterface::SetCrossTrackRadiusGainRear(double) {}

double CSteeringControlInterface::SteeringWorkingWindow()
{
  return 0.1;
}

int CSteeringControlInterface::SteeringWorkingWindowTimeout()
{
  return 0;
}

void CSteeringControlInterface::SetSteeringWorkingWindowEnabled(bool) {}

bool CSteeringControlInterface::SteeringWorkingWindowEnabled()
{
  return false;
}

bool CSteeringControlInterface::AllowSteeringGainSet()
{
  return false;
}
