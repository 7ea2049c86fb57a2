// One runtime sensor object per component name and sensor class, kept for the life of the
// process: a runtime sensor binds ports, requests streams and connects handlers when it is made,
// so two objects for one component would do all of it twice. The first request for a name makes
// the sensor (with that request's manager and down-sampling factor); later ones get the same
// object. Lookup and insertion happen under one lock, so racing first requests make one object.
//
// Tables exist for mc::Inclinometer, mc::RotationSensor, mc::DistanceSensor and
// mc::SlopeSensor; they live in the library, so every caller shares them.
#pragma once

#include <cstdint>
#include <string>

namespace mc {

class DeploymentManager;

template <class T> class SensorInstanceCache {
public:
  SensorInstanceCache() = default;
  SensorInstanceCache(const SensorInstanceCache&) = default;
  SensorInstanceCache& operator=(const SensorInstanceCache&) { return *this; }

  static T* GetInstance(const std::string& name, DeploymentManager& manager, std::int32_t downSampling);
};

class Inclinometer;
class DistanceSensor;
class RotationSensor;
class SlopeSensor;

extern template class SensorInstanceCache<Inclinometer>;
extern template class SensorInstanceCache<DistanceSensor>;
extern template class SensorInstanceCache<RotationSensor>;
extern template class SensorInstanceCache<SlopeSensor>;

} // namespace mc
