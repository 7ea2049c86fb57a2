// A rotation angle (of a cab or boom, say) measured by a component of the control box's runtime
// ("angleOutput"), behind the rotation sensor interface machine control already uses. The
// sensor's own offset is added as each angle arrives; the base's offset stays 0. Valid follows
// the records (true on each) and the component's online state (at each status refresh).
#pragma once

#include "dovrel/implement/RotationSensor.h"
#include "dovrel/mc/RuntimeBinding.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace mc {

class DeploymentManager;

class RotationSensor : public CRotationSensor {
public:
  RotationSensor(const std::string& name, DeploymentManager* manager, std::int32_t downSampling);
  ~RotationSensor() override;

  // Rotation less the base offset; whether in simulator mode or valid.
  bool GetRotation(double& rotation) override;
  void BuildXML(CXMLMachineFile& file) override;
  // The base offset goes to 0; the own offset takes the value.
  bool SetRotationSensorOffset(double offset) override;
  bool GetRotationSensorOffset(double& offset) override;
  // 2 while the component is online, else 0.
  CommsState GetCommsState();
  void UpdateParametersFromXML(CXMLMachineFile& file);

  const std::string& GetName() const { return m_binding.Name(); }
  const std::string& GetType() const { return m_binding.Type(); }
  std::uint8_t GetNodeID() const { return m_binding.NodeID(); }
  bool IsOnline() const { return m_binding.IsOnline(); }

private:
  void ProcessRotationUpdated();
  void ProcessStatusUpdated();

  RuntimeBinding m_binding;
  std::atomic<double> m_offset;
};

} // namespace mc
