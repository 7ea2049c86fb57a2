// CNavitronic2DSensor: the 2D sensor of an outside paver controller, created by the CAN
// controllers of the Navitronic and Niveltronic systems, which feed it the controller's readings.
// It keeps its status button as the sonic tracer does, with these differences: a reading proves
// the connection; the elevation is the reading itself (the controller applies its offsets); a new
// offset is shown on the button at once; the display offset and the averaging distance are not
// shown; and thickness mode does not show the automatic state.
#pragma once

#include "dovrel/elevation2d/SonicSensor.h"

class CNavitronic2DSensor : public C2DStatusButtonSensor {
public:
  CNavitronic2DSensor(CString identifier, SensorMountPoint mount);
  // The file is not read.
  CNavitronic2DSensor(CString identifier, SensorMountPoint mount, CXMLMachineFile& file);

  static CString StaticIdentifier() { return L"Navitronic 2D"; }
  CString Identifier() const override;
  // The sensor keeps no record of its own.
  void BuildXML(CXMLMachineFile& file) override;
  UINT StringID() const override;

  // Marks the sensor connected, then stores and shows the reading.
  void NewElevation(double reading) override;
  // The raw reading, without the offset.
  double GetElevation() override;
  bool SetElevationOffset(double offset, bool flag) override;

protected:
  C2DElevationControlButton* MakeButton(CWnd* parent, UINT id) override;
  void SetButtonThicknessMode(C2DElevationControlButton& button, ElevationMode reference,
                              ThicknessAlgorithm algorithm) override;
  double OnGradeShownSet() override;
  bool ThicknessShowsAuto() override;
};
