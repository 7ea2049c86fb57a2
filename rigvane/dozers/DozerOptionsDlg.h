// CDozerOptionsDlg: the dozer's options page of the machine setup wizard: the position input, the
// control output and the sensor input (the three choices of CMachineOptionsDlg, whose lists and
// rules the machine fills). Besides the base behaviour the page gives a dozer its default choices
// (a new dozer: "Kordel", "Kordel", "Orvan Squared"; an existing one without choices: "Generic"
// and the slope system its "Blade Cross" sensor names), keeps the sensor hub's record and the
// blade inclinometer's record in step with the chosen sensor input, and writes the "TiltSensor"
// pitch and roll offsets back for a hub dozer. A hidden tilt-sensor picker lists the hub's
// inclinometers; its "CONFIGURE" button takes the chosen node into the inclinometer record.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <memory>

class VU21BitmapButton;

class CDozerOptionsDlg : public CMachineOptionsDlg {
public:
  static constexpr UINT IDD = 13087;
  static constexpr UINT kDefaultTitle = 14124; // "Bulldozer Options"
  // Controls of the page's own.
  static constexpr UINT kConfigure = 13185;
  static constexpr UINT kTiltSensor = 13381;
  static constexpr UINT kTiltSensorLabel = 14617;
  static constexpr UINT kBladeTypeLabel = 14177;
  static constexpr UINT kBladeType = 13303;
  static constexpr UINT kPowerPitchLabel = 14178;
  static constexpr UINT kPowerPitch = 13304;
  // The labels of the three choices.
  static constexpr UINT kPositionInputLabel = 14533;
  static constexpr UINT kControlOutputLabel = 14261;
  static constexpr UINT kSensorInputLabel = 14625;
  // The name of the tilt offsets' record.
  static constexpr const wchar_t* kTiltOffsetName = L"TiltSensor";

  CDozerOptionsDlg();
  ~CDozerOptionsDlg() override;

  // Set before the page is shown: the sheet's title while the page is active, and the
  // implement's name (the page does not read it).
  UINT m_titleId = kDefaultTitle;
  CString m_implementName;

  void SaveSelections() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  // ---- State, for the tests ----
  const XMLInclinometer& Inclinometer() const { return m_inclinometer; }
  double PitchOffset() const { return m_pitchOffset; }
  double RollOffset() const { return m_rollOffset; }
  VU21ComboBox& TiltSensorPicker() { return m_tiltSensor; }
  VU21BitmapButton* ConfigureButton() const { return m_configure.get(); }

  // The picker's handling, reached only from code while the picker stays hidden: its drop-down
  // and its selection end.
  afx_msg void OnTiltSensorDropDown();
  afx_msg void OnTiltSensorSelected();

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSensorInputChosen();
  afx_msg void OnConfigure();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The sensor input's consequences: the wizard's choice, the hub's record and connection for
  // "Vendrak", and the picker, its label and "CONFIGURE" hidden.
  void SensorInputChanged();
  // Refills the picker keeping the inclinometer record's node (`keepRecordNode`) or the current
  // selection.
  void FillTiltSensorPicker(bool keepRecordNode);
  void ShowConfigure(bool show);
  CString SelectedSensorInput();

  VU21ComboBox m_tiltSensor;
  std::unique_ptr<VU21BitmapButton> m_configure;
  XMLInclinometer m_inclinometer;
  double m_pitchOffset = 0.0;
  double m_rollOffset = 0.0;
};
