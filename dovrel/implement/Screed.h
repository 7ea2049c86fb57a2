// CScreed: a paver screed implement, here as far as the cutting head builds on it: its
// secondary main-slope offset, a right main-slope sensor, the single-position-sensor mode, the
// option its blade control dialog shows and the flag that titles its slope control dialog
// "Paver Control". Its per-side control is the screed's own subsystem's and is not built here:
// until then it controls as the base implement does.
#pragma once

#include "dovrel/implement/Implement.h"

class CScreed : public CImplement {
public:
  CScreed(CString name, CXMLMachineFile& file);
  ~CScreed() override;

  static CString StaticIdentifier() { return L"Screed"; }
  CString Identifier() const override;
  bool SlopeFixed() override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  void SetSinglePositionSensorControl(bool single) { m_singlePositionSensorControl = single; }
  bool SinglePositionSensorControl() const { return m_singlePositionSensorControl; }
  // Null selects the implement's own "None" main sensor.
  void SetRightMainSlopeSensor(CSlopeSensor* sensor);
  CSlopeSensor* RightMainSlopeSensor() const { return m_rightMainSensor; }
  bool OptionFlag() const { return m_optionFlag; }
  void SetOptionFlag(bool on) { m_optionFlag = on; }
  bool PaverControlTitle() const { return m_paverControlTitle; }
  void SetPaverControlTitle(bool on) { m_paverControlTitle = on; }

protected:
  CSlopeSensor* m_rightMainSensor;
  bool m_singlePositionSensorControl = false;
  bool m_optionFlag = true;
  bool m_paverControlTitle = false;
  bool m_crossSlopeFromImplement = false;
  double m_rightAdditionalOffset = 0.0;
};
