// CSnowGroomerBoomDlg: the setup page of the snow groomer's three tilt sensors (body, boom,
// blade), chosen from the inclinometers the control box's sensor hub reports, and of the boom's
// length, pivot height and pivot ahead. The lists, their refill, placements and configure buttons
// are the boom machines' shared page (CBoomSensorsPage); this page edits the groomer record,
// reading it whenever it refills and writing it when left.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/smallmachines/BoomSensorsPage.h"

namespace snowgroomer_boom {

// Placement ids (string ids of the placement names) of the wizard's sensor placement map.
inline constexpr UINT kBodyPlacement = 13169, kBoomPlacement = 13176, kBladePlacement = 13140;
using boom_sensors::kNotOnHub;
using boom_sensors::kOnHub;
using boom_sensors::PlainNode;

} // namespace snowgroomer_boom

class CSnowGroomerBoomDlg : public CBoomSensorsPage {
public:
  static constexpr UINT IDD = 13210;
  static constexpr UINT kBladeList = kToolList, kBladeConfigure = kToolConfigure;
  static constexpr UINT kBoomLength = 13515, kPivotHeight = 13521, kPivotAhead = 14824;
  static constexpr UINT kTitle = 14208;
  static constexpr int kBitmap = 14826;

  CSnowGroomerBoomDlg();

  BOOL OnInitDialog() override;

  virtual void ConfigureBladeSensor() { ConfigureToolSensor(); }
  virtual void OnBladeSensorSelected() { OnToolSensorSelected(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void ReloadRecord() override;
  XMLInclinometer& SensorRecord(Slot slot) override;
  std::vector<Measure> Measures() override;
  void WriteRecord(bool anySensor) override;

private:
  XMLSnowGroomer m_groomer;
  CLengthEdit m_boomLength, m_pivotHeight, m_pivotAhead;
};
