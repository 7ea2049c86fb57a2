// CMastlessBladeCalibrateDlg: the calibration of a mastless dozer's inertial sensors. The
// operator sets the blade's cross slope, main slope and heading and the body's heading; each
// value goes to the GNSS receiver that runs the blade and body sensors, which updates its sensor
// offsets from it. While no value is being set the two slope edits show the blade's live slopes
// from the receiver's raw inertial data (no value unless the blade system is ready).
//
// One "Set" button per value makes that value editable and knob-driven until it is pressed
// again or another Set button is pressed; the slope values run the receiver's slope or pitch
// calibration while their mode is on. OK stops and cancels both calibrations whatever the mode
// and reads the offsets back; Cancel keeps what was sent (nothing is undone) but ends a running
// calibration, so the receiver is never left calibrating after the dialog closed.
//
// UI thread only: a 100 ms timer reads the receiver's copy of the records; the receiver
// commands are sent from the UI thread with the receiver's own time-outs.
#pragma once

#include "dovrel/dialogs/InclinometerDlgParts.h"
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/dialogs/SlopeControlDlg.h"

#include <array>

class CGPS;
class CKnobEmuButtonDlg;
class CQuantityUnits;
class VU21BitmapButton;

class CMastlessBladeCalibrateDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15067;
  static constexpr UINT kCross = 15371, kMain = 15366, kBladeHeading = 15365, kBodyHeading = 15383;
  static constexpr UINT kCrossSet = 15098, kMainSet = 15097, kBladeHeadingSet = 15096, kBodyHeadingSet = 15100;
  static constexpr UINT kSetText = 15130, kTitleText = 15884;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kTimer = 70;
  static constexpr UINT kTimerMs = 100;
  // The blade record's status of a ready system: only then are its slopes shown.
  static constexpr int kReadyStatus = 2;
  enum Mode : int { MODE_CROSS = 0, MODE_MAIN = 1, MODE_BLADE_HEADING = 2, MODE_BODY_HEADING = 3, MODE_NONE = 4 };

  // Neither the receiver nor the implement is owned; without a receiver the dialog shows no
  // values and sends nothing.
  CMastlessBladeCalibrateDlg(CGPS* receiver, CImplement* implement, CWnd* parent, UINT centreControlId = 0);
  ~CMastlessBladeCalibrateDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // For the tests.
  Mode ActiveMode() const { return m_mode; }
  double Shown(Mode mode) const;
  VU21BitmapButton* Button(UINT id) const;
  CKnobEmuButtonDlg* Knob() const { return m_knob; }
  void Tick() { OnTimer(kTimer); }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnCrossSet();
  afx_msg void OnMainSet();
  afx_msg void OnBladeHeadingSet();
  afx_msg void OnBodyHeadingSet();
  afx_msg void OnCrossChanged();
  afx_msg void OnMainChanged();
  afx_msg void OnBladeHeadingChanged();
  afx_msg void OnBodyHeadingChanged();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CQuantityEdit& EditOf(Mode mode);
  double& ValueOf(Mode mode);
  // Reads a typed text into the mode's value, then passes it on when that mode is active.
  void Typed(Mode mode);
  // Hands the mode's value to the receiver and marks the dialog changed.
  void PassOn(Mode mode);
  void ToggleMode(Mode mode);
  // Ends the active mode (TurnActiveButtonOff): the knob hidden, the buttons normal, a running
  // calibration stopped, every edit read-only. The mode itself is left to the caller.
  void EndMode();
  // OK's read-back of every offset, with the held headings sent again.
  void ReadBackOffsets();
  void Show(CQuantityEdit& edit);

  CGPS* m_receiver;
  CQuantityUnits* m_units; // this dialog's own units, let go with it
  CSlopeControlGradeEdit m_cross, m_main;
  inclinometerdlg::CalibrationAngleEdit m_bladeHeading, m_bodyHeading;
  std::array<VU21BitmapButton*, 4> m_buttons{};
  Mode m_mode = MODE_NONE;
  int m_lastKnobCount = 2147483647;
  DWORD m_lastStep = 0;
  // The offsets found at opening (2e-308: not known).
  double m_slopeOffset = 2e-308, m_pitchOffset = 2e-308, m_yawOffset = 2e-308, m_bodyYawOffset = 2e-308;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
  bool m_writing = false;
};
