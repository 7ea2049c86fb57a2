// CSideShiftValveDlg: "Side Shift Valve", where the operator tunes the side-shift valves of an
// implement that the controller shifts sideways -- the left and right gains and offsets, the
// side-shift deadband and the automatic side shift -- and calibrates the direction in which the
// implement shifts from two positions of a position sensor, so that the sideways movement can be
// read (CalibrationXTrackError) while the gains are tuned. Values are sent as they change; knob
// steps close together send with a later step or when the row is left. Cancel offers to take
// back the values found on entry.
//
// Whoever creates it adapts it before it opens: HideDeadband, SetIsPlus1 (the controller numbers
// the side-shift locations the other way round) and SetIsKordel (the control box, whose valve
// control mode the dialog switches explicitly). UI thread only; the interfaces and the sensor
// belong to the creator.
#pragma once

#include "dovrel/dialogs/ValveDialogParts.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "tessam/GeoPoint.h"

#include <array>

class CKnobEmuButtonDlg;
class CPositionSensor;
class CQuantityUnits;
class CSteeringControlInterface;
class VU21BitmapButton;

class CSideShiftValveDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15083;
  static constexpr UINT kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kLeftGain = 15898, kRightGain = 15904, kLeftOffset = 15906, kRightOffset = 15907;
  static constexpr UINT kDeadband = 15471;
  static constexpr UINT kLeftGainSet = 15142, kRightGainSet = 15144, kLeftOffsetSet = 15147, kRightOffsetSet = 15148;
  static constexpr UINT kCalibrate = 15019, kAuto = 16398, kAutoLabel = 16399;
  static constexpr UINT_PTR kTimer = 60;
  static constexpr UINT kTimerMs = 100;
  static constexpr int kMax = 999;
  // The calibrated direction while there is none (more than 2 pi).
  static constexpr double kNotCalibrated = 7.0;
  static constexpr double kNoValue = 2e-308;
  enum Mode : int { MODE_NONE = 0, LEFT_GAIN, RIGHT_GAIN, LEFT_OFFSET, RIGHT_OFFSET };

  CSideShiftValveDlg(CValveControlInterface* valves, CSteeringControlInterface* steering,
                     CPositionSensor* sensor, CWnd* parent = nullptr, UINT centreControlId = 0);
  ~CSideShiftValveDlg() override;

  // The deadband field is not shown (read when the dialog opens).
  void HideDeadband() { m_hideDeadband = true; }
  // The controller numbers the side-shift locations the other way round.
  void SetIsPlus1() { m_isPlus1 = true; }
  // The controller is the control box, whose valve control mode is switched explicitly.
  void SetIsKordel() { m_isKordel = true; }
  // The signed cross-track distance (metres) of the blade from its calibrated line of travel, as
  // the dialog's timer last computed it; 2e-308 while there is none. Kept after the dialog closes.
  double CalibrationXTrackError() const { return m_xTrackError; }

  void SetTickSource(std::function<DWORD()> ticks) { m_pace.SetTickSource(std::move(ticks)); }
  void SetKnobSendInterval(DWORD ms) { m_pace.SetInterval(ms); }
  int ActiveMode() const { return m_mode; }
  double CalibratedAzimuth() const { return m_azimuth; }
  const CString& AutoText() const { return m_autoText; }
  COLORREF AutoFace() const { return m_autoFace; }
  VU21BitmapButton* Button(UINT id) const { return sensordlg::FindButton(m_buttons, id); }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLeftGainSet() { Toggle(LEFT_GAIN); }
  afx_msg void OnRightGainSet() { Toggle(RIGHT_GAIN); }
  afx_msg void OnLeftOffsetSet() { Toggle(LEFT_OFFSET); }
  afx_msg void OnRightOffsetSet() { Toggle(RIGHT_OFFSET); }
  afx_msg void OnChangeLeftGain() { OnChange(LEFT_GAIN); }
  afx_msg void OnChangeRightGain() { OnChange(RIGHT_GAIN); }
  afx_msg void OnChangeLeftOffset() { OnChange(LEFT_OFFSET); }
  afx_msg void OnChangeRightOffset() { OnChange(RIGHT_OFFSET); }
  afx_msg void OnChangeDeadband();
  afx_msg void OnCalibrate();
  afx_msg void OnAuto();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  static bool IsGain(int mode) { return mode == LEFT_GAIN || mode == RIGHT_GAIN; }
  static ValveLocation Side(int mode) { return mode == LEFT_GAIN || mode == LEFT_OFFSET ? VALVE_LEFT : VALVE_RIGHT; }
  CIntegerEdit& Edit(int mode) { return m_edits[static_cast<size_t>(mode - 1)]; }
  WORD Read(int mode);
  void Send(int mode, WORD value);
  void SendShown(int mode);
  void Toggle(int mode);
  void ModesOff();
  void OnChange(int mode);
  void UpdateAuto();
  void UpdateXTrackError();
  bool Calibrated();
  // The present position, when the sensor gives a valid one.
  bool Position(CGeoPoint& out);

  CValveControlInterface* m_valves;
  CSteeringControlInterface* m_steering;
  CPositionSensor* m_sensor;
  bool m_hideDeadband = false;
  bool m_isPlus1 = false;
  bool m_isKordel = false;
  CQuantityUnits* m_units;
  // Left gain, right gain, left offset, right offset.
  std::array<CIntegerEdit, 4> m_edits;
  CHorizontalDistanceEdit m_deadband;
  std::array<WORD, 4> m_onEntry{valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue};
  std::array<WORD, 4> m_lastSent{valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue, valvedlg::kNoValue};
  double m_deadbandOnEntry = 0.0;
  // The deadband on entry as the controller gave it (millimetres).
  WORD m_deadbandRawOnEntry = 0;
  bool m_autoOnEntry = false;
  CString m_autoText;
  COLORREF m_autoFace = 0;
  std::array<VU21BitmapButton*, 6> m_buttons{};
  COLORREF m_normalFace = 0;
  int m_mode = MODE_NONE;
  // Set while the dialog writes its own texts (and until it has opened): the change handlers
  // then send nothing.
  bool m_writing = true;
  valvedlg::KnobSteps m_steps;
  valvedlg::KnobPace m_pace;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
  CGeoPoint m_reference{0.0, 0.0, 0.0};
  double m_azimuth = kNotCalibrated;
  double m_xTrackError = kNoValue;
};
