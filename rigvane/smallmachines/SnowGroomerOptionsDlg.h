// CSnowGroomerOptionsDlg: the snow groomer's options page. The common three choices (position
// input, control output, sensor input), the body tilt sensor chosen from the sensor hub's tilt
// sensors ("acs360" and "acs80"), and the serial port and send period of the groomer's ASCII
// output. It keeps the tilt offset record "TiltSensor" and writes the port and period into the
// ASCII output record when left. The groomer's wizard shows no options page; the class is made
// by its runtime class.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <memory>

class VU21BitmapButton;

class CSnowGroomerOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CSnowGroomerOptionsDlg)

public:
  static constexpr UINT IDD = 13174;
  static constexpr UINT kTitle = 13707;
  static constexpr UINT kTiltSensor = 13381, kTiltSensorLabel = 14686, kConfigure = 13185;
  static constexpr UINT kPort = 13365, kPortLabel = 14534, kDataRate = 13858, kDataRateLabel = 14547;
  static constexpr UINT kPositionInputLabel = 14533, kControlOutputLabel = 14261, kSensorInputLabel = 14625;
  static constexpr UINT kCaption = 13616, kNullValue = 13713;
  // The shortest send period, s.
  static constexpr double kMinimumRate = 0.5;

  CSnowGroomerOptionsDlg();
  ~CSnowGroomerOptionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  // ---- For the tests ----
  VU21ComboBox& TiltSensorList() { return m_tiltSensor; }
  VU21BitmapButton* ConfigureButton() const { return m_configure.get(); }
  const XMLInclinometer& Inclinometer() const { return m_inclinometer; }
  double DataRate() const { return m_dataRate.m_value; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnDestroy();
  afx_msg void OnDataRateChanged();
  afx_msg void OnSensorInputChosen();
  afx_msg void OnTiltSensorChosen();
  afx_msg void OnTiltSensorDropDown();
  afx_msg void OnConfigure();
  DECLARE_MESSAGE_MAP()

private:
  // Refills the tilt-sensor list: `fromRecord` selects the record's node, else the selection.
  void FillTiltSensors(bool fromRecord);
  void ShowTiltSensor(bool show);
  void ShowConfigure(bool show);
  CString SelectedSensorInput();
  void SelectedChoices();

  VU21ComboBox m_tiltSensor, m_port;
  CRealEdit m_dataRate;
  std::unique_ptr<VU21BitmapButton> m_configure;
  XMLInclinometer m_inclinometer;
  double m_pitchOffset = 0.0;
  double m_rollOffset = 0.0;
  bool m_correcting = false;
};
