#include "dovrel/mc/Inclinometer.h"

#include "dovrel/mc/DeploymentManager.h"
#include "dovrel/mc/InclinometerDriver.h"

#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "zentha/Geodesy.h"

#include <cmath>
#include <stdexcept>

namespace mc {

namespace {

// One configuration value from the driver: stored with its known flag, or, when the driver's
// component lacks the property, the flag cleared and the stored value kept.
template <class Get, class Store>
void ReadSetting(std::atomic<bool>& known, Get get, Store store)
{
  try {
    bool ok = false;
    const auto value = get(ok);
    known.store(ok);
    store(value);
  } catch (const std::out_of_range&) {
    known.store(false);
  }
}

} // namespace

Inclinometer::Inclinometer(const std::string& name, DeploymentManager* manager, std::int32_t downSampling)
    : m_binding(*manager, name)
{
  m_driver.reset(InlinometerDriverFactory::CreateInclinometerDriver(manager, name));
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    UpdateLocalConfig();
  }
  m_binding.BindPort("attitudeOutput", [this] { ProcessAttitudeUpdated(); });
  m_binding.BindStatus([this] { ProcessStatusUpdated(); });
  m_binding.Stream(downSampling);
}

Inclinometer::~Inclinometer()
{
  m_binding.Disconnect();
}

std::uint64_t Inclinometer::GetCaps() const
{
  return m_binding.Caps();
}

bool Inclinometer::IsOnline()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_driver->IsOnline();
}

vendrak::CAttitudeSensor::SlopeType Inclinometer::GetPitchType()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_driver->GetPitchType();
}

vendrak::CAttitudeSensor::SlopeType Inclinometer::GetRollType()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_driver->GetRollType();
}

bool Inclinometer::Finish(bool accepted, bool save)
{
  UpdateLocalConfig();
  if (!accepted)
    return false;
  return !save || m_binding.Component().SaveProperties();
}

bool Inclinometer::SetFilterLevel(float level, bool save)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return Finish(m_driver->SetFilterLevel(level), save);
}

bool Inclinometer::SetOrientation(std::uint8_t orientation, bool save)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return Finish(m_driver->SetOrientation(orientation), save);
}

bool Inclinometer::SetWeight(std::uint32_t weight, bool save)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return Finish(m_driver->SetWeight(weight), save);
}

bool Inclinometer::SetPitchOffset(float offset, bool save)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return Finish(m_driver->SetPitchOffset(offset), save);
}

bool Inclinometer::SetRollOffset(float offset, bool save)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return Finish(m_driver->SetRollOffset(offset), save);
}

bool Inclinometer::SetSensorConfig(double filterLevel, unsigned orientation, double pitchOffset, double rollOffset)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  m_driver->SetFilterLevel(static_cast<float>(filterLevel));
  m_driver->SetOrientation(static_cast<unsigned char>(orientation));
  m_driver->SetPitchOffset(static_cast<float>(pitchOffset));
  m_driver->SetRollOffset(static_cast<float>(rollOffset));
  UpdateLocalConfig();
  return true;
}

bool Inclinometer::SetSensorConfig(double filterLevel, unsigned orientation, std::uint16_t weight)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  m_driver->SetFilterLevel(static_cast<float>(filterLevel));
  m_driver->SetOrientation(static_cast<unsigned char>(orientation));
  m_driver->SetWeight(weight);
  UpdateLocalConfig();
  return true;
}

bool Inclinometer::SetSensorConfig(double filterLevel, unsigned orientation)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  m_driver->SetFilterLevel(static_cast<float>(filterLevel));
  m_driver->SetOrientation(static_cast<unsigned char>(orientation));
  UpdateLocalConfig();
  return true;
}

bool Inclinometer::SetPitchRollOffsets(double pitchOffset, double rollOffset)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  m_driver->SetPitchOffset(static_cast<float>(pitchOffset));
  m_driver->SetRollOffset(static_cast<float>(rollOffset));
  UpdateLocalConfig();
  return true;
}

bool Inclinometer::UpdateSensorConfig()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  const bool refreshed = m_binding.Component().Load();
  UpdateDriver();
  UpdateLocalConfig();
  return refreshed;
}

std::uint8_t Inclinometer::GetNodeID() const
{
  // Under the mutex: a status refresh may replace the driver meanwhile.
  std::lock_guard<std::mutex> hold(m_mutex);
  return static_cast<std::uint8_t>(m_driver->GetNodeID());
}

void Inclinometer::UpdateLocalConfig()
{
  m_serialNumber.store(
      static_cast<std::uint32_t>(PropertyOr<int>(m_binding.Component(), "connection/serial", 0)));
  const InclinometerDriver& driver = *m_driver;
  ReadSetting(m_filterLevelKnown, [&](bool& ok) { return driver.GetFilterLevel(ok); },
              [&](float value) { m_filterLevel.store(value); });
  ReadSetting(m_weightKnown, [&](bool& ok) { return driver.GetWeight(ok); },
              [&](unsigned short value) { m_weight.store(value); });
  ReadSetting(m_orientationKnown, [&](bool& ok) { return driver.GetOrientation(ok); },
              [&](unsigned char value) { m_orientation.store(value); });
  ReadSetting(m_pitchOffsetKnown, [&](bool& ok) { return driver.GetPitchOffset(ok); },
              [&](float value) { m_pitchOffset.store(value); });
  ReadSetting(m_rollOffsetKnown, [&](bool& ok) { return driver.GetRollOffset(ok); },
              [&](float value) { m_rollOffset.store(value); });
}

void Inclinometer::UpdateDriver()
{
  RenewInclinometerDriver(m_driver, m_binding.Manager(), m_binding.Name());
}

void Inclinometer::ProcessAttitudeUpdated()
{
  McLib::OutputPort& port = *m_binding.Port();
  if (!port.HasData())
    return;
  {
    std::lock_guard hold(InterfaceLock());
    SetLastTimestamp(port.GetField<unsigned long long>("timestamp"));
    // Read wide, so that the no-value marker and the out-of-range markers pass normalisation as they are.
    const float heading = static_cast<float>(geo_normalised_bearing(port.GetField<double>("heading")));
    const float pitch = port.GetField<float>("pitch");
    const float roll = port.GetField<float>("roll");
    const int headingType = port.GetField<int>("status.heading_type");
    const bool pitchValid = port.GetField<bool>("status.pitch_valid");
    const bool rollValid = port.GetField<bool>("status.roll_valid");
    const float headingSigma = port.GetField<float>("heading_sigma");
    const float pitchSigma = port.GetField<float>("pitch_sigma");
    const float rollSigma = port.GetField<float>("roll_sigma");
    // A value that is not a number or is infinite is not valid, whatever the record's flags say.
    StoreAttitudeFields(heading, pitch, roll, std::isfinite(heading) ? headingType : 0,
                        pitchValid && std::isfinite(pitch), rollValid && std::isfinite(roll), headingSigma,
                        pitchSigma, rollSigma);
  }
  NotifyData();
}

void Inclinometer::ProcessStatusUpdated()
{
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    UpdateDriver();
  }
  const bool online = IsOnline();
  if (online == m_lastOnline)
    return;
  m_lastOnline = online;
  NotifyOnline(online);
}

} // namespace mc
