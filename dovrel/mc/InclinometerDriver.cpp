#include "dovrel/mc/InclinometerDriver.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/ImuFactories.h"

#include "runtime_client/Component.h"

#include <json/value.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace mc {

template <class T> T PropertyOrThrow(const McLib::Component& component, const std::string& path)
{
  try {
    return component.GetProperty<T>(path);
  } catch (const Json::Exception&) {
    throw std::out_of_range("Property not found " + path);
  }
}

template <class T> T PropertyOr(const McLib::Component& component, const std::string& path, const T& fallback)
{
  try {
    return PropertyOrThrow<T>(component, path);
  } catch (const std::out_of_range&) {
    return fallback;
  }
}

template int PropertyOr<int>(const McLib::Component&, const std::string&, const int&);
template float PropertyOr<float>(const McLib::Component&, const std::string&, const float&);
template std::string PropertyOr<std::string>(const McLib::Component&, const std::string&, const std::string&);
template int PropertyOrThrow<int>(const McLib::Component&, const std::string&);
template float PropertyOrThrow<float>(const McLib::Component&, const std::string&);
template std::uint64_t PropertyOrThrow<std::uint64_t>(const McLib::Component&, const std::string&);

namespace {

// The part of a component name before its first "_" (all of it without one).
std::string DriverNamePrefix(const std::string& name)
{
  return name.substr(0, name.find('_'));
}

bool Accept(McLib::Component* component, const std::string& property, int value)
{
  component->SetProperty<int>(property, value);
  return true;
}

bool Accept(McLib::Component* component, const std::string& property, float value)
{
  component->SetProperty<float>(property, value);
  return true;
}

// A property that reads as 0 when missing; read from the component, so ok.
template <class T> T ReadOrZero(const McLib::Component& component, const std::string& property, bool& ok)
{
  ok = true;
  return PropertyOr<T>(component, property, T{});
}

// A property whose absence reaches the caller as std::out_of_range.
template <class T> T ReadOrThrow(const McLib::Component& component, const std::string& property, bool& ok)
{
  ok = false;
  const T value = PropertyOrThrow<T>(component, property);
  ok = true;
  return value;
}

} // namespace

namespace {

// A member of the component's status, or null when the status is no object (a hostile or
// broken status must not throw out of the status handler).
const Json::Value& StatusMember(const Json::Value& status, const char* name)
{
  return status.isObject() ? status[name] : Json::Value::nullSingleton();
}

} // namespace

bool ComponentReportsOnline(const McLib::Component& component)
{
  bool online = false;
  {
    McLib::ComponentLock hold(component);
    const Json::Value& flag = StatusMember(hold.Status(), "online");
    online = flag.isBool() && flag.asBool();
  }
  return online && component.State() == McLib::ComponentState::Running;
}

bool ComponentStateRunning(const McLib::Component& component)
{
  bool running = false;
  {
    McLib::ComponentLock hold(component);
    const Json::Value& state = StatusMember(hold.Status(), "state");
    running = state.isString() && state.asString() == "Running";
  }
  return running && component.State() == McLib::ComponentState::Running;
}

InclinometerDriver::InclinometerDriver(McLib::Component* component, std::string type, std::string connection)
    : m_component(component), m_type(std::move(type)), m_connection(std::move(connection))
{
}

int InclinometerDriver::GetNodeID() const
{
  return PropertyOr<int>(*m_component, "connection/node_id", 0);
}

bool InclinometerDriver::IsOnline() const
{
  return ComponentReportsOnline(*m_component);
}

bool InclinometerDriver::SetFilterLevel(float) { return false; }
bool InclinometerDriver::SetOrientation(unsigned char) { return false; }
bool InclinometerDriver::SetWeight(unsigned int) { return false; }
bool InclinometerDriver::SetPitchOffset(float) { return false; }
bool InclinometerDriver::SetRollOffset(float) { return false; }
bool InclinometerDriver::SetHeadingOffset(float) { return false; }

float InclinometerDriver::GetFilterLevel(bool& ok) const
{
  ok = false;
  return 0;
}

unsigned char InclinometerDriver::GetOrientation(bool& ok) const
{
  ok = false;
  return 0;
}

unsigned short InclinometerDriver::GetWeight(bool& ok) const
{
  ok = false;
  return 0;
}

float InclinometerDriver::GetPitchOffset(bool& ok) const
{
  ok = false;
  return 0;
}

float InclinometerDriver::GetRollOffset(bool& ok) const
{
  ok = false;
  return 0;
}

float InclinometerDriver::GetHeadingOffset(bool& ok) const
{
  ok = false;
  return 0;
}

InclinometerDriver* InlinometerDriverFactory::CreateInclinometerDriver(DeploymentManager* manager,
                                                                      const std::string& name)
{
  const std::shared_ptr<McLib::Component> component = manager->GetComponent(name);
  const std::string type = component->Type();
  const std::string connection = component->Connection();
  McLib::Component* raw = component.get();
  if (connection == "canopen") {
    if (type == "acs360" || type == "kelvrun")
      return new Acs360InlinometerDriver(raw, type, connection);
    if (type == "acs80" || type == "kelvrund" || type == "pomvera")
      return new Acs80InlinometerDriver(raw, type, connection);
    if (type == "epson550")
      return new Epson550Driver(raw, type, connection);
    if (type == "yorvask")
      return new YorvaskDriver(raw, type, connection);
    return new UnknownInlinometerDriver(raw, type, connection);
  }
  if (connection == "ble") {
    if (type == "tilt")
      return new BleTiltInlinometerDriver(raw, type, connection);
    return new UnknownInlinometerDriver(raw, type, connection);
  }
  if (type == EkfEpsonInlinometerDriver::TYPE)
    return new EkfEpsonInlinometerDriver(manager, name);
  if (type == EkfEpsonSnowGroomerInlinometerDriver::TYPE)
    return new EkfEpsonSnowGroomerInlinometerDriver(manager, name);
  if (type == BucketSimulatorDriver::TYPE)
    return new BucketSimulatorDriver(manager, name);
  if (type == TrimbleAS400InlinometerDriver::TYPE)
    return new TrimbleAS400InlinometerDriver(manager, name);
  if (type == TrimbleRS400InlinometerDriver::TYPE)
    return new TrimbleRS400InlinometerDriver(manager, name);
  if (type == EkfEpsonLPSExcavatorInlinometerDriver::TYPE)
    return new EkfEpsonLPSExcavatorInlinometerDriver(manager, name);
  if (type == ProxySensorInlinometerDriver::TYPE)
    return new ProxySensorInlinometerDriver(manager, name);
  if (type == EkfMagneticHrsInlinometerDriver::TYPE)
    return new AttitudeEkfInlinometerDriver(manager, name);
  return new UnknownInlinometerDriver(manager, name);
}

void RenewInclinometerDriver(std::unique_ptr<InclinometerDriver>& driver, DeploymentManager& manager,
                             const std::string& name)
{
  const std::shared_ptr<McLib::Component> component = manager.GetComponent(name);
  if (component->Type() == driver->GetType() && component->Connection() == driver->GetConnection())
    return;
  driver.reset(InlinometerDriverFactory::CreateInclinometerDriver(&manager, name));
}

UnknownInlinometerDriver::UnknownInlinometerDriver(DeploymentManager* manager, const std::string& name)
    : InclinometerDriver(manager->GetComponent(name).get(), "", "")
{
  m_type = m_component->Type();
  m_connection = m_component->Connection();
}

bool Acs80InlinometerDriver::SetFilterLevel(float level)
{
  return Accept(m_component, Property("filter_level"), static_cast<int>(std::trunc(level)));
}

bool Acs80InlinometerDriver::SetOrientation(unsigned char orientation)
{
  return Accept(m_component, Property("orientation"), static_cast<int>(orientation));
}

bool Acs80InlinometerDriver::SetWeight(unsigned int weight)
{
  return Accept(m_component, Property("weighting"), static_cast<int>(weight));
}

bool Acs80InlinometerDriver::SetPitchOffset(float offset)
{
  return Accept(m_component, Property("x_offset"), offset);
}

bool Acs80InlinometerDriver::SetRollOffset(float offset)
{
  return Accept(m_component, Property("y_offset"), offset);
}

float Acs80InlinometerDriver::GetFilterLevel(bool& ok) const
{
  return static_cast<float>(ReadOrThrow<int>(*m_component, Property("filter_level"), ok));
}

unsigned char Acs80InlinometerDriver::GetOrientation(bool& ok) const
{
  return static_cast<unsigned char>(ReadOrThrow<int>(*m_component, Property("orientation"), ok));
}

unsigned short Acs80InlinometerDriver::GetWeight(bool& ok) const
{
  return static_cast<unsigned short>(ReadOrThrow<int>(*m_component, Property("weighting"), ok));
}

float Acs80InlinometerDriver::GetPitchOffset(bool& ok) const
{
  return ReadOrThrow<float>(*m_component, Property("x_offset"), ok);
}

float Acs80InlinometerDriver::GetRollOffset(bool& ok) const
{
  return ReadOrThrow<float>(*m_component, Property("y_offset"), ok);
}

InclinometerDriver::SlopeType BleTiltInlinometerDriver::GetRollType() const
{
  return PropertyOr<int>(*m_component, Property("axisMode"), 0) == 1 ? vendrak::CAttitudeSensor::SlopeOne
                                                                             : vendrak::CAttitudeSensor::SlopeNone;
}

bool BleTiltInlinometerDriver::SetFilterLevel(float level)
{
  return Accept(m_component, Property("filter_level"), level);
}

bool BleTiltInlinometerDriver::SetPitchOffset(float offset)
{
  return Accept(m_component, Property("pitch_offset"), offset);
}

bool BleTiltInlinometerDriver::SetRollOffset(float offset)
{
  return Accept(m_component, Property("roll_offset"), offset);
}

float BleTiltInlinometerDriver::GetFilterLevel(bool& ok) const
{
  return ReadOrThrow<float>(*m_component, Property("filter_level"), ok);
}

float BleTiltInlinometerDriver::GetPitchOffset(bool& ok) const
{
  return ReadOrThrow<float>(*m_component, Property("pitch_offset"), ok);
}

float BleTiltInlinometerDriver::GetRollOffset(bool& ok) const
{
  return ReadOrThrow<float>(*m_component, Property("roll_offset"), ok);
}

bool Epson550Driver::SetOrientation(unsigned char orientation)
{
  return Accept(m_component, "orientation", static_cast<int>(orientation));
}

unsigned char Epson550Driver::GetOrientation(bool& ok) const
{
  return static_cast<unsigned char>(ReadOrZero<int>(*m_component, "orientation", ok));
}

bool YorvaskDriver::SetOrientation(unsigned char orientation)
{
  const std::string label = OrientationLabel(orientation);
  if (label.empty())
    return false;
  m_component->SetProperty<std::string>("orientation/value", label);
  return true;
}

unsigned char YorvaskDriver::GetOrientation(bool& ok) const
{
  ok = false;
  const std::string label =
      PropertyOr<std::string>(*m_component, "orientation/value", "label_up_x_axis_forward");
  const auto& labels = OrientationLabels();
  const auto found = labels.find(label);
  if (found == labels.end())
    return 255;
  ok = true;
  return static_cast<unsigned char>(found->second);
}

ManagedInlinometerDriver::ManagedInlinometerDriver(DeploymentManager* manager, const std::string& name)
    : InclinometerDriver(nullptr, "", ""), m_own(manager->GetComponent(name))
{
  m_component = m_own.get();
  m_type = m_own->Type();
  m_connection = m_own->Connection();
}

const std::string BucketSimulatorDriver::TYPE = "bucket_simulator";
const std::string ProxySensorInlinometerDriver::TYPE = "proxy_sensor";
const std::string TrimbleAS400InlinometerDriver::TYPE = "trimble_AS400";
const std::string TrimbleRS400InlinometerDriver::TYPE = "trimble_RS400";
const std::string EkfEpsonInlinometerDriver::TYPE = "ekf_attitude";
const std::string EkfEpsonSnowGroomerInlinometerDriver::TYPE = "angle_offset";
const std::string EkfEpsonLPSExcavatorInlinometerDriver::TYPE = "ekf_attitude_lps";
const std::string EkfMagneticHrsInlinometerDriver::TYPE = "inertio_magnetic_hrs";
const std::string EkfInlinometerDriver::TYPE = "AttitudeFrmEulerDcmEKF";
const std::string AttitudeEkfInlinometerDriver::TYPE = "ekf_attitude";

bool TrimbleAS400InlinometerDriver::SetOrientation(unsigned char orientation)
{
  return Accept(m_component, "orientation", static_cast<int>(orientation));
}

bool TrimbleAS400InlinometerDriver::SetPitchOffset(float offset)
{
  return Accept(m_component, "pitch_offset", offset);
}

unsigned char TrimbleAS400InlinometerDriver::GetOrientation(bool& ok) const
{
  return static_cast<unsigned char>(ReadOrZero<int>(*m_component, "orientation", ok));
}

float TrimbleAS400InlinometerDriver::GetPitchOffset(bool& ok) const
{
  return ReadOrZero<float>(*m_component, "pitch_offset", ok);
}

bool TrimbleRS400InlinometerDriver::SetHeadingOffset(float offset)
{
  return Accept(m_component, "rotation_offset", offset);
}

float TrimbleRS400InlinometerDriver::GetHeadingOffset(bool& ok) const
{
  return ReadOrZero<float>(*m_component, "rotation_offset", ok);
}

EkfEpsonInlinometerDriver::EkfEpsonInlinometerDriver(DeploymentManager* manager, const std::string& name)
    : EkfEpsonInlinometerDriver(manager, name, "_attitude")
{
}

EkfEpsonInlinometerDriver::EkfEpsonInlinometerDriver(DeploymentManager* manager, const std::string& name,
                                                     const char* attitudeSuffix)
    : ManagedInlinometerDriver(manager, name), m_attitudeName(DriverNamePrefix(name) + attitudeSuffix),
      m_imuName(DriverNamePrefix(name) + "_imu"), m_attitude(manager->GetComponent(m_attitudeName)),
      m_imu(manager->GetComponent(m_imuName))
{
}

bool EkfEpsonInlinometerDriver::IsOnline() const
{
  return ComponentStateRunning(*m_attitude);
}

bool EkfEpsonInlinometerDriver::SetOrientation(unsigned char orientation)
{
  return Accept(m_imu.get(), "orientation", static_cast<int>(orientation));
}

unsigned char EkfEpsonInlinometerDriver::GetOrientation(bool& ok) const
{
  return static_cast<unsigned char>(ReadOrZero<int>(*m_imu, "orientation", ok));
}

EkfEpsonSnowGroomerInlinometerDriver::EkfEpsonSnowGroomerInlinometerDriver(DeploymentManager* manager,
                                                                           const std::string& name)
    : EkfEpsonInlinometerDriver(manager, name, "_attitude_ekf")
{
}

EkfEpsonLPSExcavatorInlinometerDriver::EkfEpsonLPSExcavatorInlinometerDriver(DeploymentManager* manager,
                                                                             const std::string& name)
    : ManagedInlinometerDriver(manager, name), m_offset(manager->GetComponent(name + "_imu_offset"))
{
}

bool EkfEpsonLPSExcavatorInlinometerDriver::IsOnline() const
{
  return ComponentStateRunning(*m_own);
}

bool EkfEpsonLPSExcavatorInlinometerDriver::SetPitchOffset(float offset)
{
  return Accept(m_offset.get(), "pitch", offset);
}

bool EkfEpsonLPSExcavatorInlinometerDriver::SetRollOffset(float offset)
{
  return Accept(m_offset.get(), "roll", offset);
}

float EkfEpsonLPSExcavatorInlinometerDriver::GetPitchOffset(bool& ok) const
{
  return ReadOrZero<float>(*m_offset, "pitch", ok);
}

float EkfEpsonLPSExcavatorInlinometerDriver::GetRollOffset(bool& ok) const
{
  return ReadOrZero<float>(*m_offset, "roll", ok);
}

EkfMagneticHrsInlinometerDriver::EkfMagneticHrsInlinometerDriver(DeploymentManager* manager,
                                                                 const std::string& name)
    : EkfEpsonLPSExcavatorInlinometerDriver(manager, name), m_imu(manager->GetComponent(name + "_imu"))
{
}

bool EkfMagneticHrsInlinometerDriver::SetOrientation(unsigned char orientation)
{
  return Accept(m_imu.get(), "orientation/value", static_cast<int>(orientation));
}

unsigned char EkfMagneticHrsInlinometerDriver::GetOrientation(bool& ok) const
{
  return static_cast<unsigned char>(ReadOrZero<int>(*m_imu, "orientation/value", ok));
}

EkfInlinometerDriver::EkfInlinometerDriver(DeploymentManager* manager, const std::string& name)
    : ManagedInlinometerDriver(manager, name), m_manager(manager)
{
}

bool EkfInlinometerDriver::IsOnline() const
{
  return ComponentStateRunning(*m_own);
}

bool EkfInlinometerDriver::SetOrientation(unsigned char orientation)
{
  return Accept(m_manager->GetComponent("bucketEbrisk").get(), "orientation", static_cast<int>(orientation));
}

unsigned char EkfInlinometerDriver::GetOrientation(bool& ok) const
{
  const std::shared_ptr<McLib::Component> sensor = m_manager->GetComponent("bucketEbrisk");
  return static_cast<unsigned char>(ReadOrThrow<int>(*sensor, "orientation", ok));
}

bool AttitudeEkfInlinometerDriver::IsOnline() const
{
  return ComponentStateRunning(*m_own);
}

} // namespace mc
