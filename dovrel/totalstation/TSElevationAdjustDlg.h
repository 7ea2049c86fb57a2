// CTSElevationAdjustDlg: the "Adjust elevation" dialog a total station hands out as its
// adjustment dialog. The operator shifts the elevation of the machine's control point by an
// offset (dialled with the on-screen knob, typed, zeroed or matched against a control
// observation) and, where the station drives the elevation valves, sets the lower and raise valve
// gains; the left and right edge elevations follow the station's new-position messages. Cancel
// offers to take the offset and the gains back to what they were when the dialog opened.
//
// The station's status page (given by the station through SetStatusDlg) opens from the info
// button, after connecting the station first when it is not connected.
//
// UI thread only; the station's messages arrive as posted window messages.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"

#include <array>

class CKnobEmuButtonDlg;
class CTotalStation;
class VU21BitmapButton;

class CTSElevationAdjustDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15011;
  static constexpr UINT kOffsetEdit = 15521;
  static constexpr UINT kLowerGainEdit = 15898;
  static constexpr UINT kRaiseGainEdit = 15743;
  static constexpr UINT kLeftEdit = 15495;
  static constexpr UINT kRightEdit = 15507;
  static constexpr UINT kLowerGainSet = 15109;
  static constexpr UINT kRaiseGainSet = 15115;
  static constexpr UINT kOffsetSet = 15106;
  static constexpr UINT kZero = 15122;
  static constexpr UINT kMatch = 15059;
  static constexpr UINT kInfo = 15050;
  static constexpr UINT kAuxInfo = 15051;
  static constexpr UINT kLeftLabel = 16058;
  static constexpr UINT kRightLabel = 16060;
  static constexpr UINT kOffsetLabel = 16061;
  static constexpr UINT kLowerGainLabel = 16078;
  static constexpr UINT kRaiseGainLabel = 16235;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr WORD kNoGain = 0xFFFF;
  static constexpr int kMaxGain = 350;
  // An integer edit without a value.
  static constexpr int kNoValue = 0x7FFFFFFF;
  // The face of the "Set" button whose value the knob changes.
  static constexpr COLORREF kSelectedFace = RGB(255, 0, 0);

  // What the knob changes.
  enum KnobTarget : int { TARGET_NONE = 0, TARGET_LOWER_GAIN, TARGET_RAISE_GAIN, TARGET_OFFSET };

  CTSElevationAdjustDlg(CTotalStation* station, CImplement* implement, CWnd* parent, UINT flag);
  ~CTSElevationAdjustDlg() override;

  // The station's offset now less the offset it had when the dialog opened.
  double OffsetDelta() override;
  // Shows the status page (connecting the station first when it is not connected); 2 when the
  // connection was cancelled or there is no status page.
  int LaunchStatusDlg() override;

  int Target() const;
  CKnobEmuButtonDlg* Knob() const { return m_knob; }
  double KnobStep() const { return m_knobStep; }
  VU21BitmapButton* Button(UINT id) const;
  bool Selected(UINT id) const;
  double LeftElevation() const { return m_left.m_value; }
  double RightElevation() const { return m_right.m_value; }
  double ShownOffset() const { return m_offset.m_value; }

  BOOL OnInitDialog() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg LRESULT OnNewPosition(WPARAM, LPARAM);
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM);
  afx_msg void OnLowerGainSet() { SelectTarget(TARGET_LOWER_GAIN); }
  afx_msg void OnRaiseGainSet() { SelectTarget(TARGET_RAISE_GAIN); }
  afx_msg void OnOffsetSet() { SelectTarget(TARGET_OFFSET); }
  afx_msg void OnZero();
  afx_msg void OnMatch();
  afx_msg void OnInfo() { LaunchStatusDlg(); }
  afx_msg void OnChangeLowerGain() { OnChangeGain(TARGET_LOWER_GAIN); }
  afx_msg void OnChangeRaiseGain() { OnChangeGain(TARGET_RAISE_GAIN); }
  afx_msg void OnChangeOffset();
  DECLARE_MESSAGE_MAP()

private:
  // Selects `target`, or deselects it when it is the current one.
  void SelectTarget(int target);
  void OnChangeGain(int target);
  void GiveGain(int target, int value);
  void GiveOffset(double offset);
  void Show(UINT id, bool show);
  void Redisplay(CQuantityEdit& edit);
  CIntegerEdit& GainEdit(int target) { return target == TARGET_LOWER_GAIN ? m_lowerGain : m_raiseGain; }
  void EndControls();

  CVerticalDistanceEdit m_offset;
  CIntegerEdit m_lowerGain;
  CIntegerEdit m_raiseGain;
  CVerticalDistanceEdit m_left;
  CVerticalDistanceEdit m_right;
  CTotalStation* m_station;
  // Lower-gain Set, raise-gain Set, offset Set, Zero, status, Match.
  std::array<VU21BitmapButton*, 6> m_buttons{};
  bool m_targetLower = false;
  bool m_targetRaise = false;
  bool m_targetOffset = false;
  double m_knobStep = 0.001;
  int m_lastKnobCount = kNoValue;
  DWORD m_lastKnobTime = 0;
  double m_startOffset = 0.0;
  WORD m_startLower = kNoGain;
  WORD m_startRaise = kNoGain;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
  COLORREF m_normalFace = 0;
  bool m_writing = false;
  bool m_attached = false;
};
