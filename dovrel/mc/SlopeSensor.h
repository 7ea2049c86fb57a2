// A slope taken from the pitch of an attitude component of the control box's runtime
// ("attitudeOutput"), behind the slope sensor interface. An inclinometer driver of the
// component's kind says whether it is online; the sensor's own offset is added to each valid
// pitch. Records with an invalid pitch change nothing.
#pragma once

#include "dovrel/mc/RuntimeBinding.h"
#include "dovrel/slope/SlopeSensor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace mc {

class DeploymentManager;
class InclinometerDriver;

class SlopeSensor : public CSlopeSensor {
public:
  SlopeSensor(const std::string& name, DeploymentManager* manager, std::int32_t downSampling);
  ~SlopeSensor() override;

  bool SetOffset(double offset) override;
  // The own offset; the flag is not used.
  double GetOffset(bool flag) override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // 2 while the driver says online, else 0.
  virtual CommsState GetCommsState();

  // Reads the component's properties again and replaces the driver when needed; the refresh's
  // result.
  bool UpdateSensorConfig();
  void UpdateLocalConfig() {}

private:
  // With the mutex held.
  void UpdateDriver();
  void ProcessAttitudeUpdated();
  void ProcessStatusUpdated();

  RuntimeBinding m_binding;
  std::unique_ptr<InclinometerDriver> m_driver; // under m_mutex
  std::mutex m_mutex;
  std::atomic<double> m_offset;
};

} // namespace mc
