// CRotationSensor: the base of sensors that measure an implement's rotation relative to the
// machine (a rotating blade, for instance), delivered by a rotation controller or, in simulator
// mode, pushed by a simulator. CNoRotationSensor stands in where a machine has none, so that its
// owners never hold a null sensor.
//
// The controller's thread writes the rotation; the machine reads it on its event thread. The
// rotation and the controller pointer sit under the sensor's lock; the offset and the flags are
// atomics. GetRotation asks the controller's comms state after releasing the lock.
#pragma once

#include "dovrel/sensor/CommsState.h"
#include "platform/base/Sync.h"

#include <atomic>

class CRotationControlInterface;
class CXMLMachineFile;

class CRotationSensor {
public:
  CRotationSensor() = default;
  // The file is not read: rotation sensors keep nothing in the machine file.
  explicit CRotationSensor(CXMLMachineFile& file);
  virtual ~CRotationSensor() = default;
  CRotationSensor(const CRotationSensor&) = delete;
  CRotationSensor& operator=(const CRotationSensor&) = delete;

  // Stores `rotation` (radians) when it differs from the stored one.
  virtual void NewRotation(double rotation);
  // Writes the rotation less the offset; the result is the valid flag, except that outside
  // simulator mode a missing or unconnected controller makes it false.
  virtual bool GetRotation(double& rotation);
  virtual void SetControlInterface(CRotationControlInterface* controller);
  virtual void SetSimulatorMode(bool on);
  virtual void BuildXML(CXMLMachineFile& file);
  virtual bool SetRotationSensorOffset(double offset);
  // Writes the offset; the result is the valid flag.
  virtual bool GetRotationSensorOffset(double& offset);
  virtual void SetRotationValid(bool valid);
  virtual bool RotationValid();

  // The controller's comms state, COMMS_DISCONNECTED without one.
  CommsState GetCommsState();

protected:
  CRotationControlInterface* Controller();
  // For sensors that judge validity themselves: the stored rotation (under the lock), the offset
  // and the simulator flag.
  double StoredRotation()
  {
    CSingleLock hold(&m_lock, TRUE);
    return m_rotation;
  }
  double StoredOffset() const { return m_offset.load(); }
  bool InSimulatorMode() const { return m_simulatorMode.load(); }

private:
  std::atomic<double> m_offset{0.0};
  CRotationControlInterface* m_controller = nullptr; // under m_lock
  double m_rotation = 0.0;                           // under m_lock
  std::atomic<bool> m_valid{false};
  std::atomic<bool> m_simulatorMode{false};
  CCriticalSection m_lock;
};

class CNoRotationSensor : public CRotationSensor {
public:
  CNoRotationSensor() = default;
  explicit CNoRotationSensor(CXMLMachineFile& file);

  // Ignored: the stand-in has no controller and no rotation.
  void NewRotation(double rotation) override;
  // Writes the no-value marker 2e-308; false.
  bool GetRotation(double& rotation) override;
  void SetControlInterface(CRotationControlInterface* controller) override;
  void BuildXML(CXMLMachineFile& file) override;
  // Nothing to open or close: false.
  virtual bool OpenComms();
  virtual bool CloseComms();

  // Always COMMS_DISCONNECTED.
  CommsState GetCommsState() { return COMMS_DISCONNECTED; }
};
