// CKomatsuBoostDlg: "Valve Boost", where the operator tunes the valve boost of the control box:
// boost duration, boost amplitude, their two slopes (each typed, or dialled with the on-screen
// knob while its "Set" mode is on) and the valve direction the boost applies in. Every change
// goes to the box at once; Defaults puts the box's factory boost back; Cancel offers to take back
// the values found on entry.
//
// UI thread only. The box belongs to the creator.
#pragma once

#include "dovrel/dialogs/ValveDialogParts.h"
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"

#include <array>

class CKnobEmuButtonDlg;
class CKordel;
class VU21BitmapButton;

class CKomatsuBoostDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15030;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kDuration = 15401, kAmplitude = 15399, kAmplitudeSlope = 15400, kDurationSlope = 15402;
  static constexpr UINT kDurationSet = 15016, kAmplitudeSet = 15014, kDurationSlopeSet = 15017;
  static constexpr UINT kAmplitudeSlopeSet = 15015, kDefaults = 15029, kDirection = 15249;
  static constexpr UINT IDS_DEFAULTS = 15241, IDS_SET = 15134, IDS_VALVE_BOOST = 15920;
  static constexpr UINT IDS_SAVE_CHANGES = 15754, IDS_CAPTION = 15005;
  // The values, in the order of the Set buttons.
  enum Row : int { DURATION = 0, AMPLITUDE, DURATION_SLOPE, AMPLITUDE_SLOPE, ROW_NONE };

  // `allDirections`: the direction combo also offers "lower only" and "neither".
  CKomatsuBoostDlg(CKordel* box, bool allDirections, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CKomatsuBoostDlg() override;

  int ActiveRow() const { return m_row; }
  VU21BitmapButton* Button(UINT id) const { return sensordlg::FindButton(m_buttons, id); }
  bool Highlighted(UINT id) const;
  CKnobEmuButtonDlg* Knob() const { return m_knob; }
  VU21ComboBox& Direction() { return m_direction; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnDurationSet() { Toggle(DURATION); }
  afx_msg void OnAmplitudeSet() { Toggle(AMPLITUDE); }
  afx_msg void OnDurationSlopeSet() { Toggle(DURATION_SLOPE); }
  afx_msg void OnAmplitudeSlopeSet() { Toggle(AMPLITUDE_SLOPE); }
  afx_msg void OnChangeDuration() { OnChange(DURATION); }
  afx_msg void OnChangeAmplitude() { OnChange(AMPLITUDE); }
  afx_msg void OnChangeDurationSlope() { OnChange(DURATION_SLOPE); }
  afx_msg void OnChangeAmplitudeSlope() { OnChange(AMPLITUDE_SLOPE); }
  afx_msg void OnDefaults();
  afx_msg void OnSelchangeDirection();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  struct RowIds {
    UINT edit, set;
    int high;
  };
  static const std::array<RowIds, 4> kRows;
  WORD Read(int row);
  void Send(int row, WORD value);
  // The direction the combo shows, or nothing when no entry is selected.
  std::optional<WORD> SelectedDirection();
  void Toggle(int row);
  void OnChange(int row);

  CKordel* m_box;
  bool m_allDirections;
  std::array<CIntegerEdit, 4> m_edits;
  VU21ComboBox m_direction;
  std::array<VU21BitmapButton*, 5> m_buttons{};
  std::array<WORD, 4> m_onEntry{valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue};
  WORD m_directionOnEntry = valvedlg::kNoValue;
  COLORREF m_normalFace = 0;
  int m_row = ROW_NONE;
  // Set while the dialog writes its own texts (and until it has opened): the change handlers
  // then send nothing.
  bool m_writing = true;
  valvedlg::KnobSteps m_steps;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
};
