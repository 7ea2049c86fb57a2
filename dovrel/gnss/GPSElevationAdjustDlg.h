// CGPSElevationAdjustDlg: the "Adjust elevation" dialog of a GNSS receiver on an implement. It
// shows the live elevations of the implement's edges (or of its single point), shifts the
// elevation set point (the receiver's additional elevation offset) with the knob, by typing, by
// zeroing or by matching a static observation, tunes the two elevation valve gains, and opens
// the status dialogs of the main and of an auxiliary receiver. Every change goes to the receiver
// at once; Cancel offers to put back the values the dialog opened with.
//
// CNoGPSElevationAdjustDlg runs only the receiver's status dialog when shown modally, and
// CNoGPSElevationAdjustDualDlg is the "Position Info" form without the set-point controls.
//
// UI thread only; the receiver's positions arrive as posted window messages.
#pragma once

#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"

#include <array>

class CGPS;
class CKnobEmuButtonDlg;
class VU21BitmapButton;

class CGPSElevationAdjustDlg : public CSensorAdjustDlg {
public:
  static constexpr UINT IDD = 15011;
  enum : UINT {
    kTitle = 15139, kLowerGainLabel = 16078, kRaiseGainLabel = 16235, kRightLabel = 16060, kLeftLabel = 16058,
    kSetPointLabel = 16061, kSetPoint = 15521, kLowerGain = 15898, kRaiseGain = 15743, kLeft = 15495,
    kRight = 15507, kSetLowerGain = 15109, kSetRaiseGain = 15115, kSetSetPoint = 15106, kZero = 15122,
    kMatch = 15059, kInfo = 15050, kAuxInfo = 15051, kOk = 15074, kCancel = 15020,
  };
  static constexpr WORD kNoGain = 0xFFFF;
  static constexpr int kMaxGain = 350;
  static constexpr int kNoKnobCount = 0x7FFFFFFF;
  // The face of the "Set" button whose value the knob changes.
  static constexpr COLORREF kSelectedFace = RGB(255, 0, 0);

  CGPSElevationAdjustDlg(CGPS* gps, CGPS* auxGps, CImplement* implement, CWnd* parent, UINT flags);
  ~CGPSElevationAdjustDlg() override;

  // Connects the main receiver if needed and runs its status dialog; 2 without one or when the
  // connection was abandoned.
  int LaunchStatusDlg() override;
  // The receiver's offset now less the one it had when the dialog opened.
  double OffsetDelta() override;
  // The same for the auxiliary receiver and its status dialog.
  virtual int LaunchAuxStatusDlg();

  BOOL OnInitDialog() override;

  bool Matched() const { return m_bMatched; }
  bool LowerGainActive() const { return m_bLowerGainActive; }
  bool RaiseGainActive() const { return m_bRaiseGainActive; }
  bool SetPointActive() const { return m_bSetPointActive; }
  double KnobStep() const { return m_dKnobStep; }
  CKnobEmuButtonDlg* Knob() const { return m_pKnobEmulator; }
  VU21BitmapButton* Button(UINT id) const;
  double ShownSetPoint() const { return m_editSetPoint.m_value; }
  int ShownLowerGain() const { return m_editLowerGain.m_value; }
  int ShownRaiseGain() const { return m_editRaiseGain.m_value; }
  double ShownLeft() const { return m_editLeftElevation.m_value; }
  double ShownRight() const { return m_editRightElevation.m_value; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg LRESULT OnPositionUpdate(WPARAM, LPARAM);
  afx_msg LRESULT OnRotaryKnobLeft(WPARAM wParam, LPARAM);
  afx_msg void OnButtonOk();
  afx_msg void OnButtonCancel();
  afx_msg void OnButtonSetLowerGain();
  afx_msg void OnButtonSetRaiseGain();
  afx_msg void OnButtonSetExtra();
  afx_msg void OnChangeEditLowerValveGain();
  afx_msg void OnChangeEditRaiseValveGain();
  afx_msg void OnChangeEditExtraOffset();
  afx_msg void OnButtonMatch();
  afx_msg void OnButtonSetZero();
  afx_msg void OnButtonInfo();
  afx_msg void OnButtonInfoAux();
  DECLARE_MESSAGE_MAP()

  // Which knob target a Set button chooses.
  enum Target { LOWER_GAIN, RAISE_GAIN, SET_POINT };
  void ToggleTarget(Target target);
  void TypedGain(Target target);
  // The status launch of `gps` with `dlg`: `connect` opens a receiver that is not connected,
  // `fast` starts its fast positioning.
  int Launch(CGPS* gps, CSensorStatusDlg* dlg, bool openFlag, bool fast);
  void Show(UINT id, bool show);
  void Redisplay(CQuantityEdit& edit);
  void GiveSetPoint(double offset);
  void EndControls();

  CStatic m_labelLowerGain, m_labelRaiseGain, m_labelRightElevation, m_labelLeftElevation;
  CVerticalDistanceEdit m_editSetPoint;
  CIntegerEdit m_editLowerGain;
  CIntegerEdit m_editRaiseGain;
  CVerticalDistanceEdit m_editLeftElevation;
  CVerticalDistanceEdit m_editRightElevation;
  bool m_bMatched = false;
  CGPS* m_pGPS;
  CGPS* m_pAuxGPS;
  VU21BitmapButton* m_pSetLowerGainButton = nullptr;
  VU21BitmapButton* m_pSetRaiseGainButton = nullptr;
  VU21BitmapButton* m_pSetPointButton = nullptr;
  VU21BitmapButton* m_pZeroButton = nullptr;
  VU21BitmapButton* m_pMatchButton = nullptr;
  VU21BitmapButton* m_pInfoButton = nullptr;
  VU21BitmapButton* m_pAuxInfoButton = nullptr;
  bool m_bLowerGainActive = false;
  bool m_bRaiseGainActive = false;
  bool m_bSetPointActive = false;
  double m_dKnobStep = 0.001;
  double m_dOpeningOffset = 0.0;
  WORD m_nOpeningLowerGain = kNoGain;
  WORD m_nOpeningRaiseGain = kNoGain;
  int m_nLastKnobCount = kNoKnobCount;
  CKnobEmuButtonDlg* m_pKnobEmulator = nullptr;
  HWND m_knobWindow = nullptr;
  bool m_writing = false;
  bool m_attached = false;
};

// Runs the receiver's status dialog instead of the adjust dialog.
class CNoGPSElevationAdjustDlg : public CGPSElevationAdjustDlg {
public:
  using CGPSElevationAdjustDlg::CGPSElevationAdjustDlg;
  INT_PTR DoModal() override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

// "Position Info": edge elevations, valve gains and the status buttons only.
class CNoGPSElevationAdjustDualDlg : public CGPSElevationAdjustDlg {
public:
  using CGPSElevationAdjustDlg::CGPSElevationAdjustDlg;
  BOOL OnInitDialog() override;
};
