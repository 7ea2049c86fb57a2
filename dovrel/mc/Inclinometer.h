// An inclinometer or IMU running as a component of the control box's runtime, behind the same
// interface as a sensor-hub inclinometer. The attitude arrives as port records ("attitudeOutput")
// over UDP; the configuration is read and written through the inclinometer driver of the
// component's kind, which is replaced when the component's type or connection changes.
//
// Threads: the attitude handler runs on the deployment manager's UDP receiver thread and takes
// the interface lock; the status handler runs where the manager raises StatusUpdated; the
// configuration calls run on the callers' threads. The mutex guards the driver and the cached
// configuration; saves and refreshes make their blocking requests while it is held.
#pragma once

#include "dovrel/mc/RuntimeBinding.h"
#include "dovrel/vendrak/AttitudeSensor.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace mc {

class DeploymentManager;
class InclinometerDriver;

class Inclinometer : public vendrak::CInclinometerSensor {
public:
  Inclinometer(const std::string& name, DeploymentManager* manager, std::int32_t downSampling);
  ~Inclinometer() override;

  std::uint8_t GetSensorID() const override { return 0; }
  // The component's "system/capabilities"; std::out_of_range "Property not found ..." without one.
  std::uint64_t GetCaps() const override;
  const std::string& GetName() const override { return m_binding.Name(); }
  const std::string& GetType() const override { return m_binding.Type(); }
  bool IsOnline() override;
  void SetSensorInUse() override {}
  SlopeType GetPitchType() override;
  SlopeType GetRollType() override;

  // Each goes to the driver, re-reads the configuration, and saves the component's pending
  // properties when `save` is set: false when the driver refused or the save failed.
  bool SetFilterLevel(float level, bool save) override;
  bool SetOrientation(std::uint8_t orientation, bool save) override;
  bool SetWeight(std::uint16_t weight, bool save) override { return SetWeight(std::uint32_t{weight}, save); }
  bool SetWeight(std::uint32_t weight, bool save);
  bool SetPitchOffset(float offset, bool save) override;
  bool SetRollOffset(float offset, bool save) override;

  // Pending only, nothing saved; always true.
  bool SetSensorConfig(double filterLevel, unsigned orientation, double pitchOffset, double rollOffset);
  bool SetSensorConfig(double filterLevel, unsigned orientation, std::uint16_t weight);
  bool SetSensorConfig(double filterLevel, unsigned orientation);
  bool SetPitchRollOffsets(double pitchOffset, double rollOffset);
  // Reads the component's properties again, replaces the driver when needed and re-reads the
  // configuration; the refresh's result.
  bool UpdateSensorConfig();
  std::uint8_t GetNodeID() const override;

  // The hub interface's names of the same operations.
  bool SetFilterOrientationOffsets(double filterLevel, std::uint8_t orientation, double pitchOffset,
                                   double rollOffset) override
  {
    return SetSensorConfig(filterLevel, orientation, pitchOffset, rollOffset);
  }
  bool SetFilterOrientationWeight(double filterLevel, std::uint8_t orientation, std::uint16_t weight) override
  {
    return SetSensorConfig(filterLevel, orientation, weight);
  }
  bool SetFilterOrientation(double filterLevel, std::uint8_t orientation) override
  {
    return SetSensorConfig(filterLevel, orientation);
  }
  bool SetOffsets(double pitchOffset, double rollOffset) override
  {
    return SetPitchRollOffsets(pitchOffset, rollOffset);
  }
  bool SyncConfig() override { return UpdateSensorConfig(); }

  // Whether each configuration value was known at the last read.
  bool FilterLevelKnown() const { return m_filterLevelKnown.load(); }
  bool OrientationKnown() const { return m_orientationKnown.load(); }
  bool WeightKnown() const { return m_weightKnown.load(); }
  bool PitchOffsetKnown() const { return m_pitchOffsetKnown.load(); }
  bool RollOffsetKnown() const { return m_rollOffsetKnown.load(); }

private:
  // Both with the mutex held.
  void UpdateLocalConfig();
  void UpdateDriver();
  // Saves when asked, after a write the driver took.
  bool Finish(bool accepted, bool save);
  void ProcessAttitudeUpdated();
  void ProcessStatusUpdated();

  RuntimeBinding m_binding;
  bool m_lastOnline = false;
  std::unique_ptr<InclinometerDriver> m_driver;
  mutable std::mutex m_mutex;
  std::atomic<bool> m_filterLevelKnown{false};
  std::atomic<bool> m_orientationKnown{false};
  std::atomic<bool> m_weightKnown{false};
  std::atomic<bool> m_pitchOffsetKnown{false};
  std::atomic<bool> m_rollOffsetKnown{false};
};

} // namespace mc
