// Two slope sensors without hardware of their own: CSlopeSimulator, always connected and valid,
// whose slope is whatever was last pushed; SlopeFromOrientationAdapter, which answers with the
// main or cross slope of an orientation source according to its axis.
#pragma once

#include "dovrel/slope/SlopeSensor.h"

class OrientationSensor;

class CSlopeSimulator : public CSlopeSensor {
public:
  CSlopeSimulator(CString name, SlopeSensorAxis axis);
  CSlopeSimulator(CString name, SlopeSensorAxis axis, CXMLMachineFile& file);

  // A new value is stored and signals the slope change event; the same value does nothing.
  void NewSlope(double slope) override;
  bool GetSlope(double& slope) override;
  bool SlopeValid() override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CSensorButton* GetButton(CWnd* parent, UINT id, bool second) override;
  // Always connected.
  CommsState GetCommsState() const { return COMMS_CONNECTED; }
};

class SlopeFromOrientationAdapter : public CSlopeSensor {
public:
  SlopeFromOrientationAdapter(OrientationSensor* sensor, CString& name, SlopeSensorAxis axis);

  static CString StaticIdentifier() { return L"SlopeFromOrientationAdapter"; }
  CString Identifier() const override;
  // The source's main slope on the main axis, its cross slope on the cross axis; false otherwise.
  bool GetSlope(double& slope) override;

private:
  OrientationSensor* m_orientation;
};
