#include "dovrel/mc/DrAttitude.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerDriver.h"

#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"

namespace mc {

namespace {

constexpr const char* kBodyAttitudeEkf = "body_attitude_ekf";
constexpr std::int32_t kDrDownSampling = 25;

// Whether the runtime lists a component of that name.
bool Deployed(DeploymentManager& manager, const std::string& name)
{
  return !manager.GetComponentInfo(name).name.empty();
}

} // namespace

CDrAttitude::CDrAttitude(const std::string& name, DeploymentManager* manager) : m_name(name), m_manager(manager) {}

CDrAttitude::~CDrAttitude()
{
  m_connection.disconnect();
  m_handler.Close();
}

DeploymentManager& CDrAttitude::Manager() const
{
  return m_manager ? *m_manager : DeploymentManager::Instance();
}

bool CDrAttitude::OpenComms()
{
  DeploymentManager& manager = Manager();
  std::shared_ptr<McLib::Component> component = manager.GetComponent(m_name);
  {
    std::lock_guard<std::mutex> hold(m_referenceLock);
    m_component = component;
    m_ekf = manager.GetComponent(kBodyAttitudeEkf);
  }
  if (!Deployed(manager, kBodyAttitudeEkf) || !Deployed(manager, m_name))
    return false;
  McLib::OutputPort* port = component->OutputPort("attitudeOutput");
  m_connection = port->ConnectUpdated(m_handler.Wrap([this, port] { ProcessAttitudeUpdated(*port); }));
  manager.EnableDataStream(m_name, "attitudeOutput", kDrDownSampling);
  return true;
}

void CDrAttitude::UpdateParametersFromXML(CXMLMachineFile&)
{
  OpenComms();
}

bool CDrAttitude::Online() const
{
  std::shared_ptr<McLib::Component> ekf;
  {
    std::lock_guard<std::mutex> hold(m_referenceLock);
    ekf = m_ekf;
  }
  return ekf && ComponentStateRunning(*ekf);
}

double CDrAttitude::GetRoll() const
{
  CSingleLock lock(&HeadingLock(), TRUE);
  return m_roll;
}

double CDrAttitude::GetPitch() const
{
  CSingleLock lock(&HeadingLock(), TRUE);
  return m_pitch;
}

void CDrAttitude::ProcessAttitudeUpdated(McLib::OutputPort& port)
{
  if (!port.HasData())
    return;
  const double heading = port.GetField<float>("heading");
  const double roll = port.GetField<float>("roll");
  const double pitch = port.GetField<float>("pitch");
  CSingleLock lock(&HeadingLock(), TRUE);
  ExchangeRawHeading(heading);
  m_roll = roll;
  m_pitch = pitch;
}

} // namespace mc
