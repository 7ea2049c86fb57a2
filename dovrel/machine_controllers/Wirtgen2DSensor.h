// CWirtgen2DSensor: a 2D elevation sensor whose readings come over a Wirtgen machine network
// rather than from a device of its own. The network interface makes two of them and hands each
// received elevation reading (the raw 16-bit number, unscaled) to NewElevation on its receive
// thread. The sensor shows itself on the Wirtgen cab button and offers the standard 2D elevation
// adjust dialog; the system handles it as a sonic sensor.
//
// Threads: the button and the elevation are touched only under the sensor's lock (the base's),
// and every reading wakes the owner through the change event.
#pragma once

#include "dovrel/elevation2d/SonicSensor.h"

class CWirtgen2DSensor : public C2DStatusButtonSensor {
public:
  static constexpr UINT IDS_WIRTGEN_2D_SENSOR = 16042;

  CWirtgen2DSensor(CString identifier, SensorMountPoint mount);
  // The file is not read.
  CWirtgen2DSensor(CString identifier, SensorMountPoint mount, CXMLMachineFile& file);

  static CString StaticIdentifier() { return L"Sonic Sensor"; }
  CString Identifier() const override;
  // The sensor keeps no record of its own.
  void BuildXML(CXMLMachineFile& file) override;
  UINT StringID() const override;

  // A fresh button shows the automatic state, the set value and the connection only.
  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  // Marks the sensor connected, then stores the reading and shows it (no value while the position
  // is not valid).
  void NewElevation(double reading) override;
  // The stored reading, read under the lock.
  double GetElevation() override;
  bool SetElevationOffset(double offset, bool flag) override;

protected:
  C2DElevationControlButton* MakeButton(CWnd* parent, UINT id) override;
  void SetButtonThicknessMode(C2DElevationControlButton& button, ElevationMode reference,
                              ThicknessAlgorithm algorithm) override;
  double OnGradeShownSet() override;
  bool ThicknessShowsAuto() override;
};
