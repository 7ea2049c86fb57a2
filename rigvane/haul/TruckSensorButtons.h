// The haul trucks' one sensor-button combination: the cab receiver alone, by its name, as a 3D
// elevation sensor.
#pragma once

class CPositionSensor;
class CSensorButtonList;

namespace truck_buttons {

// Replaces combination `id` of `list` (none: nothing) by the receiver's button and makes it the
// default; a truck without a receiver gets a button of no name.
void SetReceiverOnlyCombination(CSensorButtonList* list, unsigned id, const CPositionSensor* receiver);

} // namespace truck_buttons
