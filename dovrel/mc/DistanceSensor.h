// A distance measured by a component of the control box's runtime ("distanceOutput"), behind
// the sensor hub's distance sensor interface. The handlers are virtual so that a sensor built on
// this one (the sonic ST sensor) receives the port and status calls through its overrides.
//
// The distance is stored by the UDP receiver thread and read by any thread as one atomic double.
#pragma once

#include "dovrel/mc/RuntimeBinding.h"
#include "dovrel/vendrak/DistanceSensor.h"

#include <cstdint>
#include <string>

namespace mc {

class DeploymentManager;

class DistanceSensor : public vendrak::CDistanceSensor {
public:
  DistanceSensor(const std::string& name, DeploymentManager* manager, std::int32_t downSampling);
  ~DistanceSensor() override;

  std::uint8_t GetSensorID() const override { return 0; }
  // The component's "system/capabilities"; std::out_of_range "Property not found ..." without one.
  std::uint64_t GetCaps() const override;
  const std::string& GetName() const override { return m_binding.Name(); }
  const std::string& GetType() const override { return m_binding.Type(); }
  // The component says "online" and runs.
  bool IsOnline() override;
  void SetSensorInUse() override {}
  std::uint8_t GetNodeID() const override;

protected:
  // For a derived sensor: nothing is bound until it calls Bind at the end of its constructor,
  // so no handler reaches it half made.
  struct Deferred {};
  DistanceSensor(const std::string& name, DeploymentManager* manager, std::int32_t downSampling, Deferred);
  void Bind(std::int32_t downSampling);

  virtual void ProcessStatusUpdated();
  virtual void ProcessDistanceUpdated();
  // Reads the port's "distance" into the sensor; false when the port holds no record.
  bool ReadDistance();
  // Derived sensors call it first in their destructors, before their own members go.
  void Unbind() { m_binding.Disconnect(); }
  RuntimeBinding& Binding() { return m_binding; }

private:
  RuntimeBinding m_binding;
};

} // namespace mc
