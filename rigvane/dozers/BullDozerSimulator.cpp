// The dozer's simulator start.
#include "rigvane/dozers/BullDozer.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/DozerBlade.h"
#include "pemrin/XMLMachineFile.h"

// Filled by the simulator start work. Until then: the plain GNSS simulator in place of the
// dozer's own sensor, at the blade's middle edge; false (nothing simulated) for a dozer without a
// sensor of its own.
bool CBullDozer::StartSimulator()
{
  if (!m_positionSensor || !m_blade)
    return false;
  m_primarySensor->CloseComms();

  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);
  const CString name = m_positionSensor->Name();
  CGeoPoint start;
  m_blade->MidEdge(start, true);

  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  m_blade->SetCrossSlopeSensor(nullptr);
  m_blade->SetMainSlopeSensor(nullptr);
  CGPSSimulator* simulator = ReplaceReceiverWithSimulator(m_positionSensor, name, document, *m_simulatorSeams);
  if (start.Ok3DGrid())
    simulator->SetSimPosition(start);
  simulator->OpenComms(true);
  simulator->UpdateDisplayAuto(m_controlInterfaceName != L"None");
  return true;
}
