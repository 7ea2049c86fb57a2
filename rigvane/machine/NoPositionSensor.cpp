#include "rigvane/machine/NoPositionSensor.h"

// Only the base destructor runs: the null sensor has no link, thread or state of its own.
CNoPositionSensor::~CNoPositionSensor() = default;
