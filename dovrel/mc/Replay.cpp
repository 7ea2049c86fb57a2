#include "dovrel/mc/Replay.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/totalstation/TotalStationTypes.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemvis/SensorButton.h"

namespace mc {

CReplay::CReplay(const CString& name, CXMLMachineFile& file, void* changeEvent, DeploymentManager* manager)
    : ::CPositionSensor(name, file, changeEvent), CSensorSystem(manager)
{
}

CReplay::~CReplay()
{
  // The connect thread runs this class's functions and binds the port handler: it ends first, so
  // that it cannot bind the handler again once it is taken off.
  ::CPositionSensor::CloseComms();
  // No port handler runs while the sensor is taken apart.
  DisconnectSensor();
}

UINT CReplay::StringID() const
{
  return tsstrings::kHalvexManual;
}

bool CReplay::OpenSensorComms(bool)
{
  DeploymentManager& manager = Deployment();
  bool connected = false;
  for (int test = 0; test < kConnectedTests && !connected; ++test)
    connected = manager.GetState() == DeploymentManager::Connected;
  if (connected) {
    manager.Load();
    if (!HasSensor(kComponent))
      OpenSensor(kComponent, "position", "");
  }
  return IsSensorOnline();
}

bool CReplay::GetPosition(CGeoPoint& out)
{
  const CSensorData record = GetPositionRecord();
  out.SetGrid(record.first[0], record.first[1], record.first[2]);
  return true;
}

void CReplay::DeleteButton()
{
  m_pLockButton.reset();
}

void CReplay::UpdateParametersFromXML(CXMLMachineFile& file, bool&)
{
  XMLExcavator excavator;
  file.ExtractRecord(excavator, 0);
}

} // namespace mc
