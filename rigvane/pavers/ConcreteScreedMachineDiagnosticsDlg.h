// CConcreteScreedMachineDiagnosticsDlg: the concrete screed machine's tab of the machine
// diagnostics dialog, a reduced form of the dual paver's. Ten times a second it shows the screed's
// two side elevations, the design slopes under the primary position sensor and the orientation of
// the two screed sides; its check box switches the elevation-0-when-velocity-0 flag.
//
// UI thread only. The screed's values are the event thread's: they are read between two of its
// passes (under the machine's event-processing lock). The machine outlives the tab.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <string>

class CConcreteScreedMachine;

class CConcreteScreedMachineDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13019;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;

  static constexpr UINT kLeftElevation = 13652;
  static constexpr UINT kRightElevation = 13860;
  static constexpr UINT kLeftDesignFirst = 13589;
  static constexpr UINT kLeftDesignSecond = 13591;
  static constexpr UINT kRightDesignFirst = 13590;
  static constexpr UINT kRightDesignSecond = 13592;
  static constexpr UINT kLeftPitch = 13837;
  static constexpr UINT kLeftRoll = 13909;
  static constexpr UINT kLeftBearing = 13700;
  static constexpr UINT kRightPitch = 13838;
  static constexpr UINT kRightRoll = 13910;
  static constexpr UINT kRightBearing = 13701;
  static constexpr UINT kElevation0WhenVelocity0 = 13240;

  CConcreteScreedMachineDiagnosticsDlg(CConcreteScreedMachine* machine, VU21GenericDlg* parent);
  ~CConcreteScreedMachineDiagnosticsDlg() override;

  // The machine type's display name.
  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  // One tick of the refresh timer: the values read and shown.
  void Tick();

  CVerticalDistanceEdit m_leftElevation;
  CVerticalDistanceEdit m_rightElevation;
  CPercentGradeEdit m_leftDesignFirst;
  CPercentGradeEdit m_leftDesignSecond;
  CPercentGradeEdit m_rightDesignFirst;  // always unset
  CPercentGradeEdit m_rightDesignSecond; // always unset
  CPercentGradeEdit m_leftPitch;
  CPercentGradeEdit m_leftRoll;
  CBearingEdit m_leftBearing;
  CPercentGradeEdit m_rightPitch;
  CPercentGradeEdit m_rightRoll;
  CBearingEdit m_rightBearing;
  VU21CheckBox m_elevation0WhenVelocity0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnElevation0WhenVelocity0();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CConcreteScreedMachine* m_machine;
};
