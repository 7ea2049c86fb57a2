// CSkidSteerOptionsDlg: the skid steer's options page. The common three choices (position input,
// control output, sensor input) and the model: a wheeled skid steer or a compact track loader,
// which decides the propulsion the machine file names ("4Track" for the wheeled, "2Track" for the
// track loader). A model other than the one the page first showed asks the wizard to rebuild the
// pages behind it.
#pragma once

#include "pemrin/ComboBox.h"
#include "rigvane/setup/MachineOptionsDlg.h"

class CSkidSteerOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CSkidSteerOptionsDlg)

public:
  static constexpr UINT IDD = 13239;
  static constexpr UINT kModel = 13352;
  static constexpr UINT kPositionInputLabel = 14533, kControlOutputLabel = 14261, kSensorInputLabel = 14625,
                        kModelLabel = 14469;
  static constexpr UINT kTitle = 14534;       // "Skid Steer Options"
  static constexpr UINT kWheeledText = 14536; // "Skid Steer (Wheeled)"
  static constexpr UINT kTrackedText = 14537; // "Compact Track Loader"

  CSkidSteerOptionsDlg();
  ~CSkidSteerOptionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;
  // The base's answer, or a model other than the one first shown.
  bool ReloadRequired() override;

  // The model index a propulsion identifier selects: 1 for "2Track", else 0; and back.
  static int ModelOfPropulsion(const CString& identifier);
  static CString PropulsionOfModel(int model);

  // ---- For the tests ----
  VU21ComboBox& ModelCombo() { return m_model; }
  int InitialModel() const { return m_initialModel; }
  int CurrentModel() const { return m_currentModel; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The selected position and sensor inputs into the wizard's choices, the model into the
  // current model index (the control output the base keeps current).
  void ReadSkidSteerChoices();
  // The internal name of the sensor-input combo's item (its own list's or a control output's).
  CString SensorInputOfItem(int item);
  // The control output's entry (when its first flag is set) as one more sensor input.
  void AddControlOutputAsSensorInput();

  VU21ComboBox m_model;
  int m_initialModel = -1;
  int m_currentModel = -1;
};
