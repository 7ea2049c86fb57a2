// CpzGPSDiagnosticsDlg: the diagnostics page of a laser-augmented receiver (template 15033, tab
// "pzGPS"). On each of the receiver's 10 Hz position messages it shows the beam values, either as
// the receiver's last position-with-beam message has them or as the driver holds them, with the
// receiver's height and the machine attitude; it lets the operator set the receiver's beam gain
// and time correlation, the variable-gain settings and the event-marker clock synchronisation.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"

class CpzGPS;

class CpzGPSDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr int kTemplate = 15033;
  enum : int {
    kTransmitter = 15711, kCode = 15706, kGain = 15704, kAngle = 15701, kPosHeight = 15728, kHeightA = 15553,
    kHeightB = 15710, kBias = 15702, kLength = 15705, kTCor = 15714, kFixedGain = 15964, kVariableGain = 15989,
    kGainAtZero = 15707, kGainStep = 15708, kVelocityStep = 15715, kFilterTerm = 15703, kApplyBias = 15207,
    kSyncClock = 15208, kReceiverView = 15217, kLegacyAttitude = 15238, kHeading = 15709, kPitch = 15712,
    kRoll = 15713, kApply = 15008,
  };

  CpzGPSDiagnosticsDlg(CpzGPS* receiver, VU21GenericDlg* parent);
  ~CpzGPSDiagnosticsDlg() override;

  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  int OnSetActive() override;

  int m_nGainMode = 0; // 0 fixed gain, 1 variable gain
  CIntegerEdit m_transmitter;
  CIntegerEdit m_code;
  CIntegerEdit m_gain;
  CVerticalAngleEdit m_angle;
  CVerticalDistanceEdit m_posHeight;
  CVerticalDistanceEdit m_heightA;
  CVerticalDistanceEdit m_heightB;
  CVerticalDistanceEdit m_bias;
  CIntegerEdit m_length;
  CRealEdit m_tcor;
  CIntegerEdit m_gainAtZero;
  CIntegerEdit m_gainStep;
  CRealEdit m_velocityStep;
  CRealEdit m_filterTerm;
  CBearingEdit m_heading;
  CGradeEdit m_pitch;
  CGradeEdit m_roll;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnNewPosition(WPARAM, LPARAM);
  afx_msg void OnGainMode();
  afx_msg void OnApply();
  afx_msg void OnSyncClock();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void AskReceiver();
  // The receiver's answers and the settings the page edits (not the clock check box).
  void ShowSettings();
  void ReadAttitude();
  void EnableByGainMode();

  CpzGPS* m_pReceiver;
};
