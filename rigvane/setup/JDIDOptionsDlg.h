// CJDIDOptionsDlg: the machine options page of the setup wizard for a dozer guided through its
// maker's tractor integration (a mastless dozer on the Kordel box, "Orvan Squared" sensors).
//
// The operator picks the dozer model and the measuring method and arms three switches (edit
// dimensions, reset to defaults, edit calibrations), which start off each time the page's
// window is made. Leaving the page, either way, sets the machine file up for this configuration
// (machine parameters, the body receiver, the mastless dozer and Razoriv records). Next, for a
// new machine or after a reset was confirmed (or asked for by a model change), writes the chosen
// model's factory dimensions into the Razoriv, propulsion, mastless dozer and implement records.
//
// No machine family of the program offers the page yet; it is made by its run-time class.
#pragma once

#include "pemrin/ComboBox.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <array>

class VU21BitmapButton;
struct XMLMastlessDozer;

// The factory dimensions of one dozer model, metres, in the order of the dimension sheet.
struct JDModelDimensions {
  const wchar_t* model;
  std::array<double, 30> q; // q[0] is the sheet's first dimension
};

class CJDIDOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CJDIDOptionsDlg)
public:
  static constexpr UINT IDD = 13153;
  // Controls.
  static constexpr UINT kModelCombo = 13352;
  static constexpr UINT kPowerPitchCombo = 13304;
  static constexpr UINT kMeasureMethodCombo = 14883;
  static constexpr UINT kEditDimensions = 14844;
  static constexpr UINT kResetToDefaults = 13101;
  static constexpr UINT kEditCalibrations = 14845;
  // Labels (control ids).
  static constexpr UINT kModelLabel = 13673;
  static constexpr UINT kBladeTypeLabel = 13153;
  static constexpr UINT kEditDimensionsLabel = 13380;
  static constexpr UINT kResetLabel = 14349;
  static constexpr UINT kEditCalibrationsLabel = 14488;
  static constexpr UINT kMeasureMethodLabel = 14358;
  static constexpr UINT kPowerPitchLabel = 14472;

  // The face colours of a switch that is off and on.
  static constexpr COLORREF kOff = RGB(255, 0, 0);
  static constexpr COLORREF kOn = RGB(0, 255, 0);

  CJDIDOptionsDlg();
  ~CJDIDOptionsDlg() override;

  // The models the page offers, in combo order (each text ends in an inch sign).
  static const std::array<JDModelDimensions, 4>& ModelTable();
  // The model's row, or null for a model the page does not offer.
  static const JDModelDimensions* Dimensions(const CString& model);
  // The model read when the file has none.
  static const wchar_t* DefaultModel();
  // The body receiver's heading offset for a dozer model, radians: pi/2 for the 650K and 700K
  // models, pi for the 850L models, 0 for any other.
  static double HeadingOffset(const CString& model);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

  bool EditDimensions() const { return m_editDimensions; }
  bool ResetToDefaults() const { return m_resetToDefaults; }
  bool EditCalibrations() const { return m_editCalibrations; }
  const CString& StoredModel() const { return m_storedModel; }
  // The switch buttons (null before the window exists).
  VU21BitmapButton* EditDimensionsButton() const { return m_editDimensionsButton; }
  VU21BitmapButton* ResetButton() const { return m_resetButton; }
  VU21BitmapButton* EditCalibrationsButton() const { return m_editCalibrationsButton; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnEditDimensions();
  afx_msg void OnResetToDefaults();
  afx_msg void OnEditCalibrations();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void Toggle(bool& value, VU21BitmapButton* button);
  static void ShowSwitch(VU21BitmapButton* button, bool on);
  void DeleteButtons();
  // The selected model's text; the first model when nothing is selected.
  CString SelectedModel();
  // Razoriv, propulsion, mastless dozer (in memory) and implement take the model's dimensions.
  void WriteDimensions(const JDModelDimensions& row, XMLMastlessDozer& dozer);

  VU21ComboBox m_modelCombo;
  VU21ComboBox m_powerPitchCombo;
  VU21ComboBox m_measureMethodCombo;
  CString m_storedModel;
  bool m_editDimensions = false;
  bool m_resetToDefaults = false;
  bool m_editCalibrations = false;
  VU21BitmapButton* m_editDimensionsButton = nullptr;
  VU21BitmapButton* m_resetButton = nullptr;
  VU21BitmapButton* m_editCalibrationsButton = nullptr;
  std::array<double, 30> m_q{};
};
