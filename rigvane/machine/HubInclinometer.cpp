#include "rigvane/machine/HubInclinometer.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"

#include <cstdint>

vendrak::CInclinometerSensor* HubInclinometer(const XMLInclinometer& record, double pitchOffset, double rollOffset)
{
  // The factory answers null for a record without a bus node (0 or the "no node yet" marker).
  vendrak::CInclinometerSensor* sensor = vendrak::CSensorFactory::Instance().GetInclinometerSensorByNodeID(record, true);
  if (sensor)
    sensor->SetFilterOrientationOffsets(record.FilterLevel, static_cast<std::uint8_t>(record.Orientation), pitchOffset,
                                        rollOffset);
  return sensor;
}
