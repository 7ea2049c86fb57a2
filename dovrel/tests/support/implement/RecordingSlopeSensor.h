// A slope sensor for implement tests that keeps what the implement tells it: the design slopes,
// whether it is inside the design area, and the dynamic simulated slopes.
#pragma once

#include "dovrel/slope/SlopeSensor.h"

#include <vector>

namespace implementtest {

class RecordingSlopeSensor : public CSlopeSensor {
public:
  explicit RecordingSlopeSensor(SlopeSensorAxis axis) : CSlopeSensor(L"Recording", axis) {}

  void SetDesignSlope(double slope) override
  {
    designSlopes.push_back(slope);
    CSlopeSensor::SetDesignSlope(slope);
  }
  void SetWithinDesignArea(bool within) override { withinCalls.push_back(within); }
  void SetDynamicSimulatedSlope(double slope) override { simulatedSlopes.push_back(slope); }

  std::vector<double> designSlopes;
  std::vector<bool> withinCalls;
  std::vector<double> simulatedSlopes;
};

} // namespace implementtest
