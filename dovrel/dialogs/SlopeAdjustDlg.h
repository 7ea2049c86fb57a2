// CSlopeAdjustDlg: "Adjust Slope", where the operator matches the machine's slope sensors to
// reality. For the cross, main and a third (blade, or right-hand main) slope sensor it shows the
// live slope in percent grade and lets the operator type or dial the true value, from which the
// sensor works out its offset; it also edits the slope valve gain, the rotation (or receiver
// heading) offset and the locked cross slope. Cancel offers to take every change back.
//
// Threads: the dialog's update thread only waits on the implement's change event and the
// dialog's stop event and posts kNewDataMessage; every sensor call runs on the UI thread. The
// thread has ended before the dialog frees anything.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "pemrin/AngleEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"

#include <thread>

class CGPS;
class CKnobEmuButtonDlg;
class CPositionSensor;
class CQuantityUnits;
class CRotationSensor;
class CSlopeSensor;
class CTotalStation;
class CValveControlInterface;
class VU21BitmapButton;

// A percent-grade edit whose typed text the dialog reads itself.
class CSlopeAdjustGradeEdit : public CPercentGradeEdit {
public:
  double Parse(const wchar_t* text) { return ParseText(text); }
};

// A signed-degrees edit with a settable precision whose typed text the dialog reads itself.
class CSlopeAdjustDegreesEdit : public CSignedAngleDegreesEdit {
public:
  double Parse(const wchar_t* text) { return ParseText(text); }
  void SetDecimals(int decimals) { m_precision = decimals; }
};

class CSlopeAdjustDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15042;
  // Controls.
  static constexpr UINT kGainEdit = 15898;
  static constexpr UINT kCrossEdit = 15371;
  static constexpr UINT kMainEdit = 15677;
  static constexpr UINT kBladeEdit = 15366;
  static constexpr UINT kFixedEdit = 15533;
  static constexpr UINT kRotationEdit = 15370;
  static constexpr UINT kLockedCheck = 15175;
  static constexpr UINT kGainLabel = 16013;
  static constexpr UINT kCrossLabel = 16014;
  static constexpr UINT kMainLabel = 16165;
  static constexpr UINT kBladeLabel = 16015;
  static constexpr UINT kRotationLabel = 16016;
  static constexpr UINT kFixedLabel = 16017;
  static constexpr UINT kGainSet = 15109;
  static constexpr UINT kCrossSet = 15099;
  static constexpr UINT kMainSet = 15112;
  static constexpr UINT kBladeSet = 15097;
  static constexpr UINT kFixedSet = 15121;
  static constexpr UINT kRotationSet = 15119;
  static constexpr UINT kSurvey = 15127;
  static constexpr UINT kInfo = 15050;
  static constexpr UINT kAuxInfo = 15051;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  // Posted by the update thread when new sensor data may be there.
  static constexpr UINT kNewDataMessage = 0x8320;
  static constexpr DWORD kDefaultUpdateTimeoutMs = 300;
  // While the knob turns, the valve gain reaches the valves only after a pause this long since
  // the previous knob step (0: every step).
  static constexpr DWORD kDefaultGainPauseMs = 1000;
  // The receiver's body slope takes this pause between its two settings.
  static constexpr DWORD kDefaultBodySlopePauseMs = 100;
  static constexpr unsigned short kNoGain = 0xFFFF;
  static constexpr int kMaxGain = 350;

  enum KnobMode : int {
    KNOB_GAIN = 0,
    KNOB_CROSS = 1,
    KNOB_MAIN = 2,
    KNOB_BLADE = 3,
    KNOB_FIXED = 4,
    KNOB_ROTATION = 5,
    KNOB_NONE = 6,
  };

  CSlopeAdjustDlg(CSlopeSensor* cross, CSlopeSensor* main, CSlopeSensor* blade, CRotationSensor* rotation,
                  CImplement* implement, bool showSurvey, CWnd* parent, UINT centreControlId);
  ~CSlopeAdjustDlg() override;

  // Set before the dialog opens.
  void SetAllowSlopeSet(bool cross, bool main, bool blade);
  void SetValveControlInterface(CValveControlInterface* valves) { m_valves = valves; }
  void SetGPS(CGPS* gps, CSensorStatusDlg* status);
  void SetAuxGPS(CGPS* gps, CSensorStatusDlg* status);
  // The total station whose status dialog the info button opens when no GNSS receiver was given.
  void SetTotalstation(CTotalStation* station, CSensorStatusDlg* status);
  void SetMainAndBladeAreLeftAndRight(bool on) { m_leftAndRight = on; }
  void HideLockedSlope() { m_hideLocked = true; }
  void SetEdgeCrossSlope(bool on) { m_edgeCrossSlope = on; }
  void SetNoValveGain(bool on) { m_noValveGain = on; }
  void SetNoRotation(bool on) { m_noRotation = on; }
  void SetGPSHeadingOffset(bool on) { m_gpsHeadingOffset = on; }
  void SetBodyOffsets(bool on) { m_bodyOffsets = on; }
  // The waits of the dialog (tests shorten them).
  void SetUpdateTimeout(DWORD ms) { m_updateTimeoutMs = ms; }
  void SetGainPause(DWORD ms) { m_gainPauseMs = ms; }
  void SetBodySlopePause(DWORD ms) { m_bodySlopePauseMs = ms; }

  // The cross slope square to the main axis of a plane whose slope is `trueSlope` along the
  // direction `rotation` off the main axis and `mainSlope` along it.
  static double True2PerpSlope(double trueSlope, double mainSlope, double rotation);

  int KnobMode() const { return m_knobMode; }
  double FixedSlope() const { return m_fixed.m_value; }
  bool Locked() const { return m_locked; }
  CKnobEmuButtonDlg* Knob() const { return m_knob; }
  bool UpdateThreadRunning() const { return m_updateThread.joinable(); }
  // The button made in code over the template control `id`, if any.
  VU21BitmapButton* Button(UINT id) const;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnKnob(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNewData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnGainSet() { ToggleMode(KNOB_GAIN); }
  afx_msg void OnCrossSet() { ToggleMode(KNOB_CROSS); }
  afx_msg void OnMainSet() { ToggleMode(KNOB_MAIN); }
  afx_msg void OnBladeSet() { ToggleMode(KNOB_BLADE); }
  afx_msg void OnFixedSet() { ToggleMode(KNOB_FIXED); }
  afx_msg void OnRotationSet() { ToggleMode(KNOB_ROTATION); }
  afx_msg void OnChangeGain();
  afx_msg void OnChangeCross();
  afx_msg void OnChangeMain();
  afx_msg void OnChangeBlade();
  afx_msg void OnChangeFixed();
  afx_msg void OnChangeRotation();
  afx_msg void OnSurvey();
  afx_msg void OnInfo();
  afx_msg void OnAuxInfo();
  DECLARE_MESSAGE_MAP()

private:
  struct Row {
    UINT edit;
    UINT set;
  };
  static Row RowOf(int mode);
  CQuantityEdit* EditOf(int mode);
  void ToggleMode(int mode);
  void EndMode();
  void EnterMode(int mode);
  void ShowKnobBeside(UINT editId);
  void HideKnob();
  void EndKnob();
  void Redisplay(CQuantityEdit& edit);
  // Reads the typed text of a slope or angle edit into its value; false while the dialog
  // itself writes the edit.
  template <class Edit> void ReadTyped(Edit& edit);
  void ReadTypedGain();
  void SendGain(int gain);
  unsigned short PresentGain();
  bool EdgeLineSlope(double& slope);
  void ShowData();
  void StopUpdateThread();
  void Show(UINT id, bool show);
  void Highlight(UINT id, bool on);
  void StopAndCancelCalibration();
  bool InfoButton(CPositionSensor* sensor, CSensorStatusDlg* status);
  void Save() { UpdateData(TRUE); }

  CSlopeSensor* m_crossSensor;
  CSlopeSensor* m_mainSensor;
  CSlopeSensor* m_bladeSensor;
  CRotationSensor* m_rotationSensor;
  bool m_showSurvey;
  bool m_allowCross = true, m_allowMain = true, m_allowBlade = true;
  bool m_leftAndRight = false;
  bool m_hideLocked = false;
  CValveControlInterface* m_valves = nullptr;
  CGPS* m_gps = nullptr;
  CGPS* m_auxGps = nullptr;
  CTotalStation* m_station = nullptr;
  bool m_edgeCrossSlope = false;
  bool m_noValveGain = false;
  bool m_noRotation = false;
  bool m_gpsHeadingOffset = false;
  bool m_bodyOffsets = false;
  bool m_locked = false;
  int m_knobMode = KNOB_NONE;
  int m_lastKnobCount = 2147483647;
  DWORD m_lastKnobTime = 0;
  // The gain last sent to the valves (INT_MAX: none yet).
  int m_sentGain = 2147483647;
  // Values on entry.
  double m_entryFixed = 2e-308;
  double m_entryCross = 0.0, m_entryMain = 0.0, m_entryBlade = 0.0;
  double m_entryRotation = 0.0;
  double m_entryYaw = 2e-308;
  unsigned short m_entryGain = kNoGain;

  DWORD m_updateTimeoutMs = kDefaultUpdateTimeoutMs;
  DWORD m_gainPauseMs = kDefaultGainPauseMs;
  DWORD m_bodySlopePauseMs = kDefaultBodySlopePauseMs;
  HANDLE m_stopEvent = nullptr;
  std::thread m_updateThread;
  CKnobEmuButtonDlg* m_knob = nullptr;
  HWND m_knobWindow = nullptr;
  VU21BitmapButton* m_buttons[9] = {};
  COLORREF m_normalFace = 0;
  bool m_writing = false;

  CQuantityUnits* m_units;
  CIntegerEdit m_gain;
  CSlopeAdjustGradeEdit m_cross;
  CSlopeAdjustGradeEdit m_main;
  CSlopeAdjustGradeEdit m_blade;
  CSlopeAdjustGradeEdit m_fixed;
  CSlopeAdjustDegreesEdit m_rotation;
};
