// CMastlessSlopeAdjustDlg: the operator's slope page of a mastless dozer blade. It shows the
// live cross slope of the cutting edge, locks the blade to a fixed cross slope and sets that
// slope, and sets the slope valve gain (on the control box's valve interface when there is one,
// otherwise on the blade slope sensor when that can take one; without either there is no gain
// and its controls are hidden). A button opens the read-only view of the inertial sensors'
// calibrated values when a receiver is set. One "Set" button per value makes it editable and
// knob-driven; a knob turned quickly in gain mode updates the edit at every step but sends the
// gain only after a pause of more than a second, and the last gain of a quick turn when the mode
// ends or the dialog closes. A change of the lock alone counts as a change at OK and Cancel.
//
// UI thread only: a 100 ms timer reads the blade sensor. The knob's pause is measured on a tick
// source that tests replace.
#pragma once

class CQuantityUnits;

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/dialogs/SlopeControlDlg.h"
#include "pemrin/CheckBox.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"

#include <array>
#include <functional>

class CGPS;
class CKnobEmuButtonDlg;
class CSlopeSensor;
class CValveControlInterface;
class VU21BitmapButton;

class CMastlessSlopeAdjustDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15115;
  static constexpr UINT kLocked = 15175, kGain = 15898, kCross = 15371, kFixed = 15533;
  static constexpr UINT kGainSet = 15109, kFixedSet = 15121, kEbrisk = 15019;
  static constexpr UINT kCrossLabel = 16017, kGainLabel = 16315, kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kTimer = 69;
  static constexpr UINT kTimerMs = 100;
  static constexpr WORD kNoGain = 0xFFFF;
  static constexpr int kMaxGain = 350;
  // A knob step this long after the previous one sends the gain (ms).
  static constexpr DWORD kSendPause = 1000;
  enum Mode : int { MODE_GAIN = 0, MODE_FIXED = 1, MODE_NONE = 2 };

  // `sensor1` is the blade's cross-slope sensor; all five and the four angles are passed on to
  // the calibrated-values view. Nothing is owned.
  CMastlessSlopeAdjustDlg(CSlopeSensor* sensor1, CSlopeSensor* sensor2, CSlopeSensor* sensor3, CSlopeSensor* sensor4,
                          CSlopeSensor* sensor5, CImplement* implement, double angle1, double angle2, double angle3,
                          double angle4, CWnd* parent, UINT centreControlId);
  ~CMastlessSlopeAdjustDlg() override;

  void SetValveControlInterface(CValveControlInterface* valves) { m_valves = valves; }
  void SetGPS(CGPS* receiver) { m_receiver = receiver; }
  void HideFrameSensor(bool hide) { m_hideFrame = hide; }
  void SetTickSource(std::function<DWORD()> ticks) { m_ticks = std::move(ticks); }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // For the tests.
  Mode ActiveMode() const { return m_mode; }
  int ShownGain() const { return m_gain.m_value; }
  double ShownFixed() const { return m_fixed.m_value; }
  double ShownCross() const { return m_cross.m_value; }
  VU21BitmapButton* Button(UINT id) const;
  CKnobEmuButtonDlg* Knob() const { return m_knob; }
  void Tick() { OnTimer(kTimer); }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnGainSet();
  afx_msg void OnFixedSet();
  afx_msg void OnGainChanged();
  afx_msg void OnFixedChanged();
  afx_msg void OnCalibratedValues();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  WORD GainSourceValue();
  void SendGain(WORD gain);
  void ToggleMode(Mode mode);
  void EndMode();
  // The OK steps; false when the locked slope has no value (the dialog stays open).
  bool Finish();
  // True when the gain, the fixed slope and the lock are as they were at opening.
  bool Unchanged();
  // Sends a gain the knob changed without sending it yet (the steps came too fast).
  void SendPendingGain();
  void Show(CQuantityEdit& edit);
  DWORD Now() const;

  std::array<CSlopeSensor*, 5> m_sensors;
  std::array<double, 4> m_angles;
  CQuantityUnits* m_units; // this dialog's own units, let go with it
  VU21CheckBox m_lockedBox;
  CIntegerEdit m_gain;
  CSlopeControlGradeEdit m_cross, m_fixed;
  std::array<VU21BitmapButton*, 3> m_buttons{};
  Mode m_mode = MODE_NONE;
  int m_lastKnobCount = 2147483647;
  DWORD m_lastStep = 0;
  WORD m_openingGain = kNoGain;
  double m_openingFixed = 0.0;
  bool m_openingLocked = false;
  // A knob-set gain not sent yet.
  bool m_gainPending = false;
  bool m_hideFrame = false;
  CGPS* m_receiver = nullptr;
  CValveControlInterface* m_valves = nullptr;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
  std::function<DWORD()> m_ticks;
  bool m_writing = false;
};
