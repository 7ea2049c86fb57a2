// The Park Bully controller as a library user makes it: a machine that supplies the five
// operations the controller leaves open (here: they change nothing), for the tests and the fuzz
// target.
#pragma once

#include "dovrel/machine_controllers/ParkBully.h"

namespace dovreltest {

class ParkBullyMachine : public CParkBully {
public:
  using CParkBully::CParkBully;
  void SetUseSteeringControl(bool) override {}
  void SetSteeringWorkingWindow(double) override {}
  void SetSteeringWorkingWindowTimeout(int) override {}
  void SetWorkingWindowTimeout(int) override {}
  void SetUseElevationControl(bool) override {}
};

} // namespace dovreltest
