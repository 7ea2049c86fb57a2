#include "dovrel/mc/SensorInstanceCache.h"

#include "dovrel/mc/DistanceSensor.h"
#include "dovrel/mc/Inclinometer.h"
#include "dovrel/mc/RotationSensor.h"
#include "dovrel/mc/SlopeSensor.h"

#include <map>
#include <mutex>

namespace mc {

namespace {

template <class T> struct SensorTable {
  std::mutex lock;
  std::map<std::string, T*> sensors;
};

} // namespace

template <class T>
T* SensorInstanceCache<T>::GetInstance(const std::string& name, DeploymentManager& manager, std::int32_t downSampling)
{
  // Made at the first request and never destroyed, nor are its sensors: machine threads may
  // still read them while the process ends.
  static SensorTable<T>* const table = new SensorTable<T>;
  std::lock_guard<std::mutex> hold(table->lock);
  T*& sensor = table->sensors[name];
  if (!sensor)
    sensor = new T(name, &manager, downSampling);
  return sensor;
}

template class SensorInstanceCache<Inclinometer>;
template class SensorInstanceCache<DistanceSensor>;
template class SensorInstanceCache<RotationSensor>;
template class SensorInstanceCache<SlopeSensor>;

} // namespace mc
