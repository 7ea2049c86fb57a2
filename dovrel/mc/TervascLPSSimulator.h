// CTervascLPSSimulator: stands in for the runtime-driven robotic total station reached over the
// long-link radio when a machine positioned by a total station runs its simulator. To the machine
// and the user interface it is that station (identifier "TotalStation", the station's machine-file
// record, tool menu and diagnostics pages, the total-station button); its positions come from the
// simulated prism of the shared station simulation: the sensor point itself, driven by the
// simulation keys along the heading over the design surface, or a played-back position log. Every
// move also yields a plausible instrument station and the angles and distance it would measure.
//
// Only the simulator built at (0, 0, 0) drives itself (an update thread ticking every 100 ms
// while fast positioning is on, polling each second otherwise); the machine's other simulators
// follow it. The update thread is stopped cooperatively, with the station's bounded join.
#pragma once

#include "dovrel/mc/LPS.h"
#include "dovrel/totalstation/StationSimulatorCore.h"

#include <functional>

// What a machine's simulated stations are made with, so that a test paces them: the clock their
// update thread waits on (the system's when null) and the draws of their elevation noise (rand()
// when empty). Both are in place before the update thread starts.
struct TervascSimulatorSeams {
  const CStationClock* Clock = nullptr;
  std::function<int()> Random;
};

class CTervascLPSSimulator : public CStationSimulatorCore<mc::CLPS> {
public:
  // The sixth argument is not used.
  CTervascLPSSimulator(CString name, CXMLMachineFile& file, HANDLE positionEvent, CGeoPoint& initialPos,
                       std::vector<CPositionSensorSimulator*> simulators, CString second,
                       const TervascSimulatorSeams& seams = {});
  ~CTervascLPSSimulator() override;
  CTervascLPSSimulator(const CTervascLPSSimulator&) = delete;
  CTervascLPSSimulator& operator=(const CTervascLPSSimulator&) = delete;

  // The draws of the elevation noise (rand() by default); set before the simulator moves.
  void SetNoiseSource(std::function<int()> random) { m_random = std::move(random); }

  bool KeyPressed(unsigned char key) override;
  void EndDiagnostics() override {}
  bool SetReflectorlessMode(bool) override { return true; }
  bool TakeReflectorlessMeasurement() override { return true; }
  bool PositionDataValid(CString&, bool) override { return true; }
  using CPositionSensor::PositionDataValid;

protected:
  // For a class deriving from this one, whose answers the update thread may call: nothing opens
  // until that class's constructor calls OpenSensorComms(true) at its end, and its destructor
  // closes first.
  struct DeferOpen {};
  CTervascLPSSimulator(DeferOpen, CString name, CXMLMachineFile& file, HANDLE positionEvent, CGeoPoint& initialPos,
                       std::vector<CPositionSensorSimulator*> simulators);

  bool DrivesItself() override { return m_bZeroInitialPosition; }
  int Noise() override;

private:
  std::function<int()> m_random;
};
