// The receiver and its swap for a simulator, shared by the machine classes that carry one receiver
// of their own (the generic elevation, custom and agricultural form machines, the compactor and
// the rollers).
#include "rigvane/machine/Machine.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/machine/NoPositionSensor.h"

#include <vector>

CPositionSensor* CMachine::CreateOwnReceiver(CXMLMachineFile& file, const CString& name)
{
  XMLGPS record;
  record.Name = name;
  record.Type.Empty();
  file.ExtractRecord(record);
  file.ModifyRecord(record);

  auto* receiver = new CGPS(name, file, m_positionEvent);
  m_positionSensors.push_back(receiver);
  m_primarySensor = receiver;
  return receiver;
}

CGPSSimulator* CMachine::ReplaceReceiverWithSimulator(CPositionSensor*& receiver, const CString& name,
                                                      CXMLMachineFile& document,
                                                      const GPSSimulatorSeams& seams, bool playback)
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  delete receiver;
  receiver = nullptr;

  CGeoPoint start(0.0, 0.0, 0.0);
  auto* simulator =
      new CGPSSimulator(name, document, m_positionEvent, start, std::vector<CPositionSensorSimulator*>{},
                        playback, CGPS::ButtonFactory{}, CGPS::AdjustmentDlgFactory{}, seams);
  receiver = simulator;
  m_primarySensor = simulator;
  m_positionSensors.push_back(simulator);
  return simulator;
}

CGPSSimulator* CMachine::StartReceiverSimulator(CPositionSensor*& receiver, const CString& fallbackName,
                                                const GPSSimulatorSeams& seams, bool playback)
{
  if (receiver)
    receiver->CloseComms();
  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  const CString name = receiver ? receiver->Name() : fallbackName;
  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CGPSSimulator* simulator = ReplaceReceiverWithSimulator(receiver, name, document, seams, playback);
  simulator->OpenComms(true);
  return simulator;
}
