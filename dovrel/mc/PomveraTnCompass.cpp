/*
 * Feeds the compass interface from one runtime component. Each attitude record passes through
 * ReadAttitude into the raw heading, roll and pitch under the heading lock, then the change event
 * wakes whoever waits for a heading. Zeroing and calibration go the other way, as operations
 * called on the component while it is online. Both construction and a reload of the machine file
 * end in OpenComms, which makes the binding once and reuses it afterwards.
 */
#include "dovrel/mc/PomveraTnCompass.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerDriver.h"
#include "dovrel/mc/RuntimeBinding.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/base/Sync.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "zentha/Geodesy.h"

#include <json/value.h>

#include <exception>

namespace mc {

// An unlisted component does not fail construction: OpenComms returns false, the compass stays
// unbound, and a later OpenComms can still bind it.
CPomveraTnCompass::CPomveraTnCompass(CXMLMachineFile& file, const std::string& componentName,
                                     DeploymentManager* manager)
    : ::CTnrCompass(file), m_componentName(componentName), m_manager(manager)
{
  // Reads the stasis energy and binds the component.
  CPomveraTnCompass::UpdateParametersFromXML(file);
}

// Binding() has released m_bindingLock before Disconnect waits for a running handler. That handler
// takes the same lock, so holding it here would deadlock.
CPomveraTnCompass::~CPomveraTnCompass()
{
  // No attitude handler runs while the compass is taken apart.
  if (RuntimeBinding* binding = Binding())
    binding->Disconnect();
}

DeploymentManager& CPomveraTnCompass::Manager() const
{
  return m_manager ? *m_manager : DeploymentManager::Instance();
}

RuntimeBinding* CPomveraTnCompass::Binding() const
{
  // The lock covers only the read of the pointer. The pointer stays usable afterwards because a
  // binding, once made, is not replaced.
  std::lock_guard<std::mutex> hold(m_bindingLock);
  return m_binding.get();
}

bool CPomveraTnCompass::OpenComms()
{
  DeploymentManager& manager = Manager();
  if (manager.GetComponentInfo(m_componentName).name.empty())
    return false;
  {
    std::lock_guard<std::mutex> hold(m_bindingLock);
    // A repeated call keeps the binding and only asks for the stream again. A record that arrives
    // during binding waits in Binding() for this lock, then finds the finished binding.
    if (!m_binding) {
      m_binding = std::make_unique<RuntimeBinding>(manager, m_componentName);
      m_binding->BindPort(kAttitudePort, [this] { ProcessAttitudeUpdated(); });
    }
  }
  manager.EnableDataStream(m_componentName, kAttitudePort, kAttitudeDownSampling);
  return true;
}

bool CPomveraTnCompass::Online() const
{
  const RuntimeBinding* binding = Binding();
  return binding && ComponentStateRunning(binding->Component());
}

bool CPomveraTnCompass::ReadAttitude(McLib::OutputPort& port, double& heading, double& roll, double& pitch)
{
  if (!port.HasData())
    return false;
  // The layout comes from the box: one that declares a field as text makes the port refuse the
  // number with an exception, which must not leave the receiver thread's handler.
  try {
    // All three fields are read before an output is written, so a refused pitch cannot leave a new
    // heading beside an old roll. A heading of -0.5 becomes about 5.783.
    const double h = geo_normalised_bearing(port.GetField<float>("heading"));
    const double r = port.GetField<float>("roll");
    const double p = port.GetField<float>("pitch");
    heading = h;
    roll = r;
    pitch = p;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void CPomveraTnCompass::ProcessAttitudeUpdated()
{
  RuntimeBinding* binding = Binding();
  McLib::OutputPort* port = binding ? binding->Port() : nullptr;
  // The receiver thread is the only one that stores the port's records, so the three fields come
  // from the record that raised the signal.
  double heading = 0.0, roll = 0.0, pitch = 0.0;
  if (!port || !ReadAttitude(*port, heading, roll, pitch))
    return;
  {
    // One hold of the lock stores all three values together. GetRoll and GetPitch lock separately,
    // so a pair of calls may span two records.
    CSingleLock lock(&HeadingLock(), TRUE);
    ExchangeRawHeading(heading);
    m_roll = roll;
    m_pitch = pitch;
  }
  // The values are stored even for a compass that is unused or disabled; only the wake-up is held
  // back.
  if (InUse() && Enabled())
    if (HANDLE event = ChangeEvent())
      ::SetEvent(event);
}

double CPomveraTnCompass::GetRoll() const
{
  CSingleLock lock(&HeadingLock(), TRUE);
  return m_roll;
}

double CPomveraTnCompass::GetPitch() const
{
  CSingleLock lock(&HeadingLock(), TRUE);
  return m_pitch;
}

bool CPomveraTnCompass::ResetHeading()
{
  RuntimeBinding* binding = Binding();
  if (!binding || !Online())
    return false;
  return binding->Component().CallOperation("resetHeading", Json::Value(Json::objectValue));
}

void CPomveraTnCompass::StartCalibration()
{
  RuntimeBinding* binding = Binding();
  if (!binding || !Online())
    return;
  // The flag is raised only once the component has accepted the operation.
  if (binding->Component().CallOperation("startCalibration", Json::Value(Json::objectValue)))
    m_calibrating.store(true);
}

void CPomveraTnCompass::StopCalibration()
{
  RuntimeBinding* binding = Binding();
  if (!binding || !Online())
    return;
  Json::Value result;
  // A failed call or a result that is no object leaves the calibration flag and the old energy as
  // they were, so the stop can be tried again.
  if (!binding->Component().CallOperationWithResult("stopCalibration", Json::Value(Json::objectValue), result) ||
      !result.isObject())
    return;
  const Json::Value& energy = result["stasis_energy"];
  m_calibrating.store(false);
  // A missing or non-numeric energy is stored as 0.
  m_stasisEnergy.store(energy.isNumeric() ? energy.asDouble() : 0.0);
}

void CPomveraTnCompass::SetZero()
{
  if (!ResetHeading())
    return;
  {
    CSingleLock lock(&HeadingLock(), TRUE);
    // The raw heading becomes 0 without waiting for the next attitude record, and before the base
    // class zeroes.
    ExchangeRawHeading(0.0);
  }
  CHeadingSensor::SetZero();
}

void CPomveraTnCompass::UpdateParametersFromXML(CXMLMachineFile& file)
{
  ::CTnrCompass::UpdateParametersFromXML(file);
  XMLImuCompass record;
  file.ExtractRecord(record, 0);
  m_stasisEnergy.store(record.StasisEnergy);
  OpenComms();
}

void CPomveraTnCompass::BuildXML(CXMLMachineFile& file)
{
  ::CTnrCompass::BuildXML(file);
  XMLImuCompass record;
  // The stored record is read first so that its other fields survive the change of the energy.
  file.ExtractRecord(record, 0);
  record.StasisEnergy = m_stasisEnergy.load();
  // A record that cannot be modified is replaced: every record at 0 removed, then a new one.
  if (file.ModifyRecord(record, 0))
    return;
  while (file.RemoveRecord(record, 0)) {
  }
  file.CreateRecord(record);
}

} // namespace mc
