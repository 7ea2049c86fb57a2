// The box's own slope sensors (blade cross slope, body main slope, blade main slope from the IMU)
// and its rotation sensor as ordinary sensors of the machine model. They own no connection: they
// forward offsets and gains to the driver and take their values from its packet handling.
#pragma once

#include "dovrel/implement/RotationSensor.h"
#include "dovrel/slope/SlopeSensor.h"

class CKordel;

class CKordelSlopeSensor : public CSlopeSensor {
public:
  CKordelSlopeSensor(CKordel* driver, CString name, SlopeSensorAxis axis);
  CKordelSlopeSensor(CKordel* driver, CString name, SlopeSensorAxis axis, CXMLMachineFile& file);

  static CString StaticIdentifier();
  CString Identifier() const override;
  CommsState GetDriverCommsState() const;
  bool SetOffset(double radians) override;
  double GetOffset(bool query) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CSensorButton* GetButton(CWnd* parent, UINT id, bool second) override;
  bool InUse() override;
  bool SetSlopeValveGain(unsigned short gain) override;
  unsigned short SlopeValveGain() override;
  bool CanSetValveGain() override { return true; }
  void SetSlopeMode(bool keepButtonMode) override;
  // IMU augmentation and the IMU status word of the box (bit 3 connected, high byte the state).
  void SetIMUStatus(bool augmentation, unsigned int status);
  void SetIMUEnhanced(bool enhanced);
  bool IMUEnhanced() const { return m_imuEnhanced.load(); }

  static CString AxisName(int axis);
  static CString MountPointName(int mount);

protected:
  void SetButtonParameters(CSlopeControlButton* button) override;

private:
  CKordel* m_driver;
  std::atomic<bool> m_imuEnhanced{false};
  std::atomic<unsigned short> m_gain{0};
};

class CKordelRotationSensor : public CRotationSensor {
public:
  explicit CKordelRotationSensor(CKordel* driver);
  CKordelRotationSensor(CKordel* driver, CXMLMachineFile& file);

  bool GetRotation(double& radians) override;
  bool SetRotationSensorOffset(double radians) override;
  bool GetRotationSensorOffset(double& radians) override;

private:
  CKordel* m_driver;
};
