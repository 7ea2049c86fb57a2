// mc::CPomveraTnCompass: the heading of the integrated GNSS receiver with a built-in IMU when that
// receiver runs as a component of the control box's runtime, offered through the compass
// interface so that machine code and dialogs written for a compass get heading, zeroing and
// calibration from it. The component's "attitudeOutput" gives heading, roll and pitch; zeroing and
// calibration are operations of the component, and the calibration's result (the stasis energy)
// is kept in the machine file's "ImuCompass" record.
//
// The compass is bound when it is made (construction reads the machine file and opens) and stays
// bound to its component until it is destroyed; CloseComms unbinds nothing.
//
// Threads: the attitude handler runs on the deployment manager's UDP receiver thread and signals
// the change event there; the operations run on the caller's thread and block for the runtime
// call. Heading, roll and pitch sit under the heading lock; the calibration state is atomic.
#pragma once

#include "dovrel/compass/TnrCompass.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace McLib {
class OutputPort;
}

namespace mc {

class DeploymentManager;
class RuntimeBinding;

class CPomveraTnCompass : public ::CTnrCompass {
public:
  static constexpr const char* kAttitudePort = "attitudeOutput";
  // The runtime sends every 20th attitude record.
  static constexpr std::int32_t kAttitudeDownSampling = 20;

  // `manager` null: the process's deployment manager.
  CPomveraTnCompass(CXMLMachineFile& file, const std::string& componentName, DeploymentManager* manager = nullptr);
  ~CPomveraTnCompass() override;

  static CString StaticIdentifier() { return L"PomveraCompass"; }
  CString Identifier() const override { return StaticIdentifier(); }
  // The progress range of the calibration dialog.
  int GetCalibrationRange() const { return 60; }

  // Binds the component's attitude port and asks for its stream; false, nothing bound, while the
  // runtime lists no component of that name.
  bool OpenComms() override;
  // Nothing is closed: the binding stays until destruction.
  bool CloseComms() override { return true; }
  // The component runs and its status "state" says "Running".
  bool Online() const override;
  bool Calibrating() const override { return m_calibrating.load(); }
  // Each only while online: the component's calibration operations; a stop with a result ends the
  // calibration and keeps the result's "stasis_energy".
  void StartCalibration() override;
  void StopCalibration() override;
  // The component's heading reset; when it is accepted the heading becomes the zero direction.
  void SetZero() override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  void BuildXML(CXMLMachineFile& file) override;

  // One attitude record of the port: the heading normalised into [0, 2 pi), roll and pitch;
  // false, outputs untouched, while the port holds none or its layout gives a field as text.
  static bool ReadAttitude(McLib::OutputPort& port, double& heading, double& roll, double& pitch);

  double GetRoll() const;
  double GetPitch() const;
  double StasisEnergy() const { return m_stasisEnergy.load(); }
  const std::string& ComponentName() const { return m_componentName; }

private:
  bool ResetHeading();
  void ProcessAttitudeUpdated();
  DeploymentManager& Manager() const;
  // The binding once OpenComms made it, else null.
  RuntimeBinding* Binding() const;

  const std::string m_componentName;
  DeploymentManager* m_manager;
  double m_roll = 0.0;  // under the heading lock
  double m_pitch = 0.0; // under the heading lock
  std::atomic<bool> m_calibrating{false};
  std::atomic<double> m_stasisEnergy{0.0};
  mutable std::mutex m_bindingLock;
  std::unique_ptr<RuntimeBinding> m_binding; // under m_bindingLock; kept until destruction
};

} // namespace mc
