// CDrillMachine: the simulator start and the sensor button list. The receiver is replaced by a
// GNSS simulator made from the machine's own file, turned to the antenna pair's bearing and
// placed about the boom pivot; the rig's angles then come from the simulator keys.
#include "rigvane/drills/DrillMachine.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSElevationAdjustDlg.h"
#include "pemvis/SensorButton.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/GPSButtonFamily.h"
#include "rigvane/excavators/ExcavatorTextRules.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/views/SensorButtonList.h"

#include <algorithm>

void CDrillMachine::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  m_simulatorSeams = std::make_shared<GPSSimulatorSeams>(seams);
}

bool CDrillMachine::StartSimulator()
{
  // A rig positioned through the hub has no receiver to replace.
  if (!m_gps)
    return false;
  m_gps->CloseComms();
  if (CGPS* aux = m_gps->GetAuxiliaryGPS())
    aux->CloseComms();

  CXMLMachineFile document;
  document.NewDocument();
  BuildXML(document);

  // The event thread reads the sensors between its wake-ups: the swap happens within none.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  CPositionSensor* old = m_gps;
  const CString name = old->Name();
  CGeoPoint start(0.0, 0.0, 0.0);
  const GPSSimulatorSeams seams = m_simulatorSeams ? *m_simulatorSeams : GPSSimulatorSeams{};
  auto* simulator = new CGPSSimulator(
      name, document, m_positionEvent, start, std::vector<CPositionSensorSimulator*>{}, SimulatorInPlaybackMode(),
      [](CRedUruvoformation* transformation, CWnd* parent, UINT id) -> CGPSElevationControlButton* {
        return new CDrillGPSButton(transformation, parent, id);
      },
      CGPS::AdjustmentDlgFactory{}, seams);
  simulator->SetOstrevelOrientationOffset(ExcavatorSimulatorAntennaBearing(m_mainAntennaOffset, m_auxAntennaOffset));
  simulator->SetOffsetToCentreOfRotation(-m_mainAntennaOffset.y, -m_mainAntennaOffset.x, -m_mainAntennaOffset.z);

  for (CPositionSensor* sensor : m_positionSensors)
    if (sensor != old && sensor != static_cast<CPositionSensor*>(m_noPositionSensor))
      delete sensor;
  m_positionSensors.clear();
  m_positionSensors.push_back(simulator);
  if (m_secondarySensor == old)
    m_secondarySensor = m_noPositionSensor;
  m_primarySensor = simulator;
  m_gps = simulator;
  delete old;
  simulator->OpenComms(true);
  return true;
}

void CDrillMachine::PopulateSensorButtonList()
{
  if (!m_sensorButtonList || !m_gps)
    return;
  SensorButtonID receiver;
  receiver.identifier = m_gps->Name();
  receiver.mountPoint = static_cast<SensorMountPoint>(m_gps->MountPosition());
  receiver.enabled = true;
  receiver.is3D = true;
  std::vector<SensorButtonID> buttons{receiver};
  m_sensorButtonList->AddButtonCombination(kReceiverCombination, buttons);
  m_currentCombination = kReceiverCombination;
}

void CDrillMachine::EndSensorAdjust(CSensorButton* button, CSensorAdjustDlg* dialog)
{
  if (SimulatorActive() && dialog && button && m_gps && dialog->Changed() &&
      button->Identifier() == CGPS::StaticIdentifier()) {
    auto* adjust = dynamic_cast<CGPSElevationAdjustDlg*>(dialog);
    if (adjust && adjust->Matched())
      m_gps->SetElevationOffset(-(m_drill.MainOffsetAbove + m_drill.BoomPivotHeightAboveTracks));
  }
  CMachine::EndSensorAdjust(button, dialog);
}
