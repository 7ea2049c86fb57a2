// The excavator's simulator, playback, position log and ASCII output.
#include "rigvane/excavators/Excavator.h"

bool CExcavator::StartSimulator()
{
  // filled by the simulator work
  return false;
}

void CExcavator::ChangePosition(CGeoPoint& position)
{
  // filled by the simulator work
  CMachine::ChangePosition(position);
}

void CExcavator::OnSimulatorPlaybackUpdate()
{
  // filled by the simulator work
  CMachine::OnSimulatorPlaybackUpdate();
}

void CExcavator::SetSimulatorHeightOffset(double offset)
{
  // filled by the simulator work
  CMachine::SetSimulatorHeightOffset(offset);
}

void CExcavator::OnDoMachineLogging(mblog_Position* record)
{
  // filled by the simulator work
  CMachine::OnDoMachineLogging(record);
}

void CExcavator::DoAsciiDataOutput()
{
  // filled by the simulator work
  CMachine::DoAsciiDataOutput();
}
