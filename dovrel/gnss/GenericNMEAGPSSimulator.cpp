#include "dovrel/gnss/GenericNMEAGPSSimulator.h"

#include "pemvis/GPSElevationControlButton.h"

CGenericNMEAGPSSimulator::CGenericNMEAGPSSimulator(CString name, CXMLMachineFile& file, HANDLE positionEvent,
                                                   CGeoPoint& initialPos,
                                                   std::vector<CPositionSensorSimulator*> simulators,
                                                   bool machinePlayback, ButtonFactory buttonFactory,
                                                   const GPSSimulatorSeams& seams)
    : CGPS(name, file, positionEvent, buttonFactory),
      CGPSSimulator(DeferThread{}, name, file, positionEvent, initialPos, std::move(simulators), machinePlayback,
                    buttonFactory, {}, seams),
      CGenericNMEAGPS(name, file, positionEvent, buttonFactory)
{
  // The whole object is built: the simulation thread may start now.
  ReleaseSimulationThread();
  CGenericNMEAGPSSimulator::OpenSensorComms(true);
  SetGPSCommsState(COMMS_CONNECTED);
}

CGenericNMEAGPSSimulator::~CGenericNMEAGPSSimulator()
{
  m_bUserCancelled.store(true);
  // Before any part of the object goes: the thread calls into all of them.
  StopSimulationThread();
  CGenericNMEAGPS::CloseComms();
  StopThreads();
  { std::lock_guard open(OpenConfigureLock()); }
}

void CGenericNMEAGPSSimulator::ShowConnected(CGPSElevationControlButton& b, WORD fix, bool acceptable)
{
  ShowSimulatedConnection(b, fix, acceptable);
}

bool CGenericNMEAGPSSimulator::OpenSensorComms(bool first)
{
  CGPSSimulator::OpenSensorComms(first);
  std::lock_guard open(OpenConfigureLock());
  SetGPSCommsState(COMMS_CONNECTED);
  SetPosFix(3);
  const WORD fix = PosFix();
  const bool acceptable = CheckAcceptablePositionQuality();
  WithStatusButton([&](CGPSElevationControlButton& b) { ShowConnected(b, fix, acceptable); });
  return true;
}

CSensorButton* CGenericNMEAGPSSimulator::GetButton(CWnd* parent, UINT id)
{
  CSensorButton* button = CGenericNMEAGPS::GetButton(parent, id);
  if (GetCommsState() == COMMS_CONNECTED) {
    const WORD fix = PosFix();
    const bool acceptable = CheckAcceptablePositionQuality();
    WithStatusButton([&](CGPSElevationControlButton& b) { ShowConnected(b, fix, acceptable); });
  }
  return button;
}

bool CGenericNMEAGPSSimulator::KeyPressed(unsigned char key)
{
  CGPSSimulator::KeyPressed(key);
  return false;
}
