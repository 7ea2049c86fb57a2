// VeskMachinePositionSubscriber: what outside code implements to receive every site record a
// machine sends (CMachine::AddVeskMachinePositionSubscriber). The machine calls it on its event
// thread with its subscriber lock held, so a callback must not add or remove subscribers; the
// machine keeps the pointer only and never deletes it.
#pragma once

#include "vesk/data/VeskMachinePosition.h"

class CMachine;

class VeskMachinePositionSubscriber {
public:
  VeskMachinePositionSubscriber() = default;
  VeskMachinePositionSubscriber(const VeskMachinePositionSubscriber&) = default;
  VeskMachinePositionSubscriber& operator=(const VeskMachinePositionSubscriber&) = default;
  virtual ~VeskMachinePositionSubscriber() = default;

  virtual void OnVeskMachinePosition(const qelv_vesk::VeskMachinePosition& record, CMachine* machine) = 0;
};
