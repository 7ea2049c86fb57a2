// The receiver-to-simulator swap shared by the machine classes that carry one receiver of their
// own (the generic elevation, custom and agricultural form machines).
#include "rigvane/machine/Machine.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "pemrin/XMLMachineFile.h"

#include <vector>

CGPSSimulator* CMachine::ReplaceReceiverWithSimulator(CPositionSensor*& receiver, const CString& name,
                                                      CXMLMachineFile& document, const GPSSimulatorSeams& seams)
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete receiver;
  receiver = nullptr;

  CGeoPoint start(0.0, 0.0, 0.0);
  auto* simulator = new CGPSSimulator(name, document, m_positionEvent, start, std::vector<CPositionSensorSimulator*>{},
                                      false, CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
  receiver = simulator;
  m_primarySensor = simulator;
  m_positionSensors.push_back(simulator);
  return simulator;
}
