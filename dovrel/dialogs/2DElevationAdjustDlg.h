// The adjust dialogs of a two-dimensional elevation sensor (a laser receiver, a sonic tracer, the
// 2D sensors of outside controllers):
//
//   C2DElevationAdjustDlg     "Adjust elevation": match the sensor to the present implement
//                             height, dial the elevation set-point, tune the raise and lower
//                             valve gains of the sensor's side; Cancel offers to take it back.
//   C2DThicknessCalibrateDlg  "Sensor Calibration": take a reading, enter the measured thickness
//                             of the laid layer and hand both to the sensor; tune the gains and
//                             the averaging length.
//
// Both stand on C2DSensorAdjustDlgBase, which holds what they share: the sensor, the three knob
// modes (lower gain, raise gain and the dialog's own value) with their "Set" buttons, the gain
// edits and the on-screen knob. UI thread only; both act on the sensor at once.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"

#include <array>
#include <memory>

class C2DElevationSensor;
class CGPS;
class CKnobEmuButtonDlg;
class CQuantityUnits;
class VU21BitmapButton;
namespace Survey {
class CStateMachine;
}

class C2DSensorAdjustDlgBase : public CSensorAdjustDlg {
public:
  static constexpr UINT kValueEdit = 15521;
  static constexpr UINT kLowerGainEdit = 15898;
  static constexpr UINT kRaiseGainEdit = 15743;
  static constexpr UINT kLiveEdit = 15495;
  static constexpr UINT kSecondEdit = 15507;
  static constexpr UINT kLowerGainSet = 15109;
  static constexpr UINT kRaiseGainSet = 15115;
  static constexpr UINT kValueSet = 15106;
  static constexpr UINT kZero = 15122;
  static constexpr UINT kMatch = 15059;
  static constexpr UINT kInfo = 15050;
  static constexpr UINT kAuxInfo = 15051;
  static constexpr UINT kLowerGainLabel = 16078;
  static constexpr UINT kRaiseGainLabel = 16235;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT_PTR kLiveTimer = 70;
  static constexpr UINT kLiveTimerMs = 100;
  static constexpr WORD kNoGain = 0xFFFF;
  static constexpr int kMaxGain = 350;

  enum KnobMode : int { MODE_LOWER_GAIN = 0, MODE_RAISE_GAIN = 1, MODE_VALUE = 2, MODE_NONE = 3 };

  int KnobMode() const { return m_mode; }
  CKnobEmuButtonDlg* Knob() const { return m_knob; }
  double KnobStep() const { return m_knobStep; }
  VU21BitmapButton* Button(UINT id) const;
  bool Highlighted(UINT id) const;
  // The GNSS receiver whose status the info button shows, when the machine gives one together
  // with its status dialog (not owned; null otherwise).
  CGPS* Receiver() const { return m_receiver; }
  void SetReceiver(CGPS* receiver) { m_receiver = receiver; }

protected:
  C2DSensorAdjustDlgBase(C2DElevationSensor* sensor, CImplement* implement, UINT templateId, CWnd* parent,
                         UINT centreControlId);
  ~C2DSensorAdjustDlgBase() override;

  void DoDataExchange(CDataExchange* pDX) override;
  // The buttons, the gains on entry, the knob step and the knob (hidden), the live timer.
  void InitCommon(UINT valueSetText);
  // Switches `mode` on, or off when it is on; the others go off.
  void ToggleMode(int mode);
  void AllModesOff();
  // Dials the dialog's own value by `delta` knob counts.
  virtual void KnobValue(int delta) = 0;
  // The value the live edit shows on every timer tick.
  virtual double LiveValue() = 0;
  void Redisplay(CQuantityEdit& edit);
  // Reads the typed text of the value edit; false while the dialog itself writes it.
  bool ReadTypedValue();
  void Show(UINT id, bool show);
  void ShowKnobBeside(UINT editId);
  void ReadGainEdits();

  afx_msg void OnDestroy();
  // Paints nothing of its own (the controls paint themselves); validates the area.
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnTitle() {}
  afx_msg void OnLowerGainSet() { OnGainSet(MODE_LOWER_GAIN); }
  afx_msg void OnRaiseGainSet() { OnGainSet(MODE_RAISE_GAIN); }
  afx_msg void OnChangeLowerGain() { OnChangeGain(MODE_LOWER_GAIN); }
  afx_msg void OnChangeRaiseGain() { OnChangeGain(MODE_RAISE_GAIN); }
  afx_msg void OnInfo();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  virtual void OnGainSet(int mode) { ToggleMode(mode); }
  void OnChangeGain(int mode);
  DECLARE_MESSAGE_MAP()

  C2DElevationSensor* m_sensor;
  CGPS* m_receiver = nullptr;
  int m_mode = MODE_NONE;
  double m_knobStep = 0.001;
  WORD m_lowerOnEntry = kNoGain;
  WORD m_raiseOnEntry = kNoGain;
  int m_lastKnobCount = 2147483647;
  DWORD m_lastKnobTime = 0;
  bool m_writing = false;
  CQuantityUnits* m_units;
  CVerticalDistanceEdit m_value;
  CIntegerEdit m_lowerGain;
  CIntegerEdit m_raiseGain;
  CVerticalDistanceEdit m_live;
  CVerticalDistanceEdit m_second;
  // Lower-gain Set, raise-gain Set, value Set, Zero, Match, info, aux info.
  std::array<VU21BitmapButton*, 7> m_buttons{};
  COLORREF m_normalFace = 0;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
};

class C2DElevationAdjustDlg : public C2DSensorAdjustDlgBase {
public:
  static constexpr UINT IDD = 15011;
  static constexpr UINT_PTR kSearchTimer = 69;
  static constexpr UINT kSearchTimerMs = 100;
  static constexpr UINT kLeftLabel = 16058;
  static constexpr UINT kRightLabel = 16060;
  static constexpr UINT kSetpointLabel = 16061;

  C2DElevationAdjustDlg(C2DElevationSensor* sensor, CImplement* implement, CWnd* parent,
                        UINT centreControlId);
  ~C2DElevationAdjustDlg() override;

  // Hides the gain controls (set by the creator before the dialog opens).
  void SetHideGains(bool hide) { m_hideGains = hide; }
  double SetpointValue() const { return m_value.m_value; }
  // True while the beam search that Match started runs.
  bool Searching() const;

  BOOL OnInitDialog() override;

protected:
  void OnOK() override;
  void OnCancel() override;
  void KnobValue(int delta) override;
  double LiveValue() override;
  afx_msg void OnValueSet() { ToggleMode(MODE_VALUE); }
  afx_msg void OnChangeSetpoint();
  afx_msg void OnZero();
  afx_msg void OnMatch();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void StopSearch();

  bool m_hideGains = false;
  std::unique_ptr<Survey::CStateMachine> m_search;
  double m_setpointOnEntry = 0.0;
};

class C2DThicknessCalibrateDlg : public C2DSensorAdjustDlgBase {
public:
  static constexpr UINT IDD = 15112;
  static constexpr UINT kThicknessLabel = 16406;
  static constexpr UINT kCalLabel = 16408;
  static constexpr UINT kAveragingLabel = 16407;

  C2DThicknessCalibrateDlg(C2DElevationSensor* sensor, CImplement* implement, CWnd* parent,
                           UINT centreControlId);

  bool CalibrationHeld() const { return m_calibrationReading != 2e-308; }
  double MeasuredThickness() const { return m_measured; }

  BOOL OnInitDialog() override;

protected:
  void OnOK() override;
  void OnCancel() override;
  void KnobValue(int delta) override;
  double LiveValue() override;
  void OnGainSet(int mode) override;
  afx_msg void OnThicknessSet();
  afx_msg void OnChangeThickness();
  afx_msg void OnZero();
  afx_msg void OnMatch();
  DECLARE_MESSAGE_MAP()

private:
  double m_measured = 2e-308;
  double m_previousMeasured = 2e-308;
  double m_calibrationReading = 2e-308;
};
