/*
 * Builds a one-button combination and installs it in a button list as the default.
 */
#include "rigvane/haul/TruckSensorButtons.h"

#include "dovrel/sensor/PositionSensor.h"
#include "rigvane/views/SensorButtonList.h"

#include <vector>

namespace truck_buttons {

void SetReceiverOnlyCombination(CSensorButtonList* list, unsigned id, const CPositionSensor* receiver)
{
  if (!list)
    return;
  SensorButtonID button;
  button.identifier = receiver ? receiver->Name() : CString();
  button.mountPoint = SMP_IMPLEMENT_LEFT;
  button.is3D = true;
  std::vector<SensorButtonID> buttons{button};
  // The id's old combination goes first, and the id becomes the default only after its new one is
  // added.
  list->RemoveButtonCombination(id);
  list->AddButtonCombination(id, buttons);
  list->SetDefaultCombination(id);
}

} // namespace truck_buttons
