// CTotalStationSimulator: stands in for a robotic total station when a machine runs in
// simulation. No instrument is attached and nothing is sent: a simulated prism moves over the
// design surface (driven by keys or a back-and-forth course) and its positions reach the sensor
// framework as tracked positions; the station set-up is made plausible so that the station can be
// drawn and the target HVD shown; a recorded position log can be played back. It reports itself
// connected once built.
//
// Threads: the update thread runs the simulation steps (every 100 ms while tracking, 1000 ms idle
// waits otherwise) or the playback; the UI thread runs the keys and the settings. The simulated
// pose is guarded by the simulation lock, which LockAndReadNEZ takes too, and the button by the
// button lock.
#pragma once

#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/StationSimulatorCore.h"

#include <random>

class CTotalStationSimulator : public CStationSimulatorCore<CHalvexRoboticTS> {
public:
  CTotalStationSimulator(CString name, CXMLMachineFile& file, void* wakeEvent, CGeoPoint& start,
                         std::vector<CPositionSensorSimulator*> twins, CString modelIdentifier);
  ~CTotalStationSimulator() override;
  CTotalStationSimulator& operator=(const CTotalStationSimulator& other);

  static CString StaticIdentifier() { return kTotalStationIdentifier; }
  CString Identifier() const override { return StaticIdentifier(); }

  bool IsMireloTS() override { return m_bSisterBrand.load(); }
  // The sister brand's protocol mode; the constructor turns it on for the sister brand's
  // Obelvan and Nostrabel models and the Wendrast series.
  void SetSisterBrandMode(bool on) { m_bSisterBrand.store(on); }
  // Whether the simulator runs its own update thread (set before opening).
  void SetOwnThread(bool on) { m_bOwnThread.store(on); }

  // --- Total-station overrides ---
  bool KeyPressed(unsigned char key) override;
  bool Simulator() override { return true; }
  bool PositionDataValid(CString& message, bool flag) override;
  using CPositionSensor::PositionDataValid;
  SENSOR_SETPRISMCONSTANT_Error SetPrismConstant(double constant, bool apply) override;
  bool SetReflectorType(int type, double constant, bool apply) override;
  bool CanReflectorless() override { return true; }
  bool SetReflectorlessMode(bool on) override;
  bool SetInstrumentHeight(double, double) override { return true; }
  bool SetEDMLevel(TS_EDMLevel) override { return true; }
  using CHalvexRoboticTS::SetEDMLevel;
  bool ChangeToSingleMeasurement() override { return true; }
  bool SetAutoTrackingMode(TS_AutoTrackMode, int) override { return true; }
  bool CanChooseSearchRC() override { return false; }
  bool CanSetSearchWaitTime() override { return true; }
  bool CanChangeReflectorType() override { return false; }
  bool WriteString(const char*, unsigned long) override { return true; }
  unsigned long GetSendCommandTimeout() override { return 30000; }
  UINT GetSurveyMenuFlags() override;

protected:
  bool DrivesItself() override { return m_bOwnThread.load(); }
  int Noise() override { return static_cast<int>(m_noise()); }

private:
  std::atomic<bool> m_bSisterBrand{false};
  std::atomic<bool> m_bOwnThread{true};
  std::minstd_rand m_noise{20240305u};
};
