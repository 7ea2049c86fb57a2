// CValveAdvancedDlg: "Advanced Valve Settings", the electrical settings of a controller's valve
// outputs (valve type, output direction, drive frequency, level, dither frequency, current and
// percentage), written as one record to both outputs after the operator confirms them, and for a
// joystick interface the two joystick nulls, typed or dialled with the knob and sent as they
// change. Its "More" button opens the control box's advanced settings dialog.
//
// UI thread only. The valve interface and the more dialog belong to the creator.
#pragma once

#include "dovrel/dialogs/ValveDialogParts.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"

#include <array>

class CKnobEmuButtonDlg;
class CValveAdvancedMoreDlg;
class VU21BitmapButton;

class CValveAdvancedDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15048;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kValveType = 15327, kOutput = 15326, kFrequency = 15299, kLevel = 15259;
  static constexpr UINT kDither = 15260, kCurrent = 15283, kPercentage = 15275;
  static constexpr UINT kElevNull = 15637, kTiltNull = 15638, kElevNullSet = 15052, kTiltNullSet = 15053;
  static constexpr UINT kMore = 15062;
  static constexpr UINT kOutputLabel = 16230, kFrequencyLabel = 16054, kLevelLabel = 16143;
  static constexpr UINT kDitherLabel = 16167, kCurrentLabel = 16052, kPercentageLabel = 16051;
  static constexpr UINT kElevNullLabel = 16149, kTiltNullLabel = 16150;
  static constexpr int kNullLow = 35, kNullHigh = 65;
  // The combos in the order of their settings.
  enum Combo : int { VALVE_TYPE = 0, OUTPUT, FREQUENCY, LEVEL, DITHER, CURRENT, PERCENTAGE, COMBO_COUNT };
  enum Null : int { ELEV_NULL = 0, TILT_NULL = 1, NULL_NONE = 2 };

  CValveAdvancedDlg(CValveControlInterface* valves, int unused, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CValveAdvancedDlg() override;

  void SetMoreDialog(CValveAdvancedMoreDlg* more) { m_more = more; }
  void SetTickSource(std::function<DWORD()> ticks) { m_pace.SetTickSource(std::move(ticks)); }
  void SetKnobSendInterval(DWORD ms) { m_pace.SetInterval(ms); }

  int ActiveNull() const { return m_null; }
  VU21ComboBox& ComboBox(int combo) { return m_combos[static_cast<size_t>(combo)]; }
  VU21BitmapButton* Button(UINT id) const { return sensordlg::FindButton(m_buttons, id); }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnValveTypeChosen();
  afx_msg void OnElevNullSet() { Toggle(ELEV_NULL); }
  afx_msg void OnTiltNullSet() { Toggle(TILT_NULL); }
  afx_msg void OnChangeElevNull() { OnChange(ELEV_NULL); }
  afx_msg void OnChangeTiltNull() { OnChange(TILT_NULL); }
  afx_msg void OnMore();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  void FillCombos();
  void ReadSettings();
  void ApplyVisibility();
  ValveSettings Selected();
  WORD ReadNull(int null);
  void SendNull(int null, WORD value);
  void SendShown(int null);
  void Toggle(int null);
  void NullsOff();
  void OnChange(int null);

  CValveControlInterface* m_valves;
  CValveAdvancedMoreDlg* m_more = nullptr;
  std::array<VU21ComboBox, COMBO_COUNT> m_combos;
  std::array<CIntegerEdit, 2> m_nulls;
  ValveSettings m_onEntry{};
  std::array<WORD, 2> m_nullsOnEntry{valvedlg::kNoValue, valvedlg::kNoValue};
  std::array<WORD, 2> m_lastSent{valvedlg::kNoValue, valvedlg::kNoValue};
  std::array<VU21BitmapButton*, 3> m_buttons{};
  COLORREF m_normalFace = 0;
  int m_null = NULL_NONE;
  // Set while the dialog writes its own texts (and until it has opened): the change handlers
  // then send nothing.
  bool m_writing = true;
  valvedlg::KnobSteps m_steps;
  valvedlg::KnobPace m_pace;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
};
