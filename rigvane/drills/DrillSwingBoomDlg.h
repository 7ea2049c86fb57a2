// CDrillSwingBoomDlg ("Drill Boom Rotation"): the setup page for a rig whose boom swings. It
// takes where the boom pivot sits ahead of the swing pivot (the sideways offset is kept but not
// shown), the swing sensor's node (only "?" is offered) and the swing sensor's rotation offset,
// zeroed from the live swing reading. While the page is shown its timer refreshes the live
// reading (one wrap into -180..180 degrees); the zero button shows only while there is a reading.
//
// The live reading is a seam: this system has no source for it, so by default there is none and
// the read-out stays blank; a source returns the boom's swing in radians or GEO_UNSET.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "rigvane/setup/RigvanePage.h"

#include <functional>

class VU21BitmapButton;

class CDrillSwingBoomDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CDrillSwingBoomDlg)
public:
  static constexpr UINT IDD = 13209;
  static constexpr UINT kAhead = 14824, kRight = 14823, kSensor = 13381, kRotation = 14825,
                        kRightLabel = 14502, kAheadLabel = 14489, kSensorLabel = 14617,
                        kRotationLabel = 14826, kZero = 13168;
  static constexpr UINT_PTR kTimer = 27;
  static constexpr UINT kTimerPeriodMs = 100;

  CDrillSwingBoomDlg();
  ~CDrillSwingBoomDlg() override;

  // The live swing reading (radians, GEO_UNSET for none); none by default.
  void SetSwingSource(std::function<double()> source) { m_source = std::move(source); }
  // The timer's period (tests send the ticks themselves).
  void SetTimerPeriod(UINT ms) { m_timerPeriod = ms; }
  // One wrap each way: above pi less 2 pi, then below -pi plus 2 pi; GEO_UNSET unchanged.
  static double NormaliseSwing(double angle);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  double RotationOffset() const { return m_rotationOffset; }
  bool TimerRunning() const { return m_timerRunning; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnZero();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  class COneDecimalEdit : public CSignedAngleDegreesEdit {
  public:
    COneDecimalEdit() { m_precision = 1; }
  };
  double Reading() const;
  void ShowZero(bool shown);

  CLengthEdit m_ahead, m_right;
  VU21ComboBox m_sensor;
  COneDecimalEdit m_rotation;
  VU21BitmapButton* m_zero = nullptr;
  double m_rotationOffset = 0.0;
  std::function<double()> m_source;
  UINT m_timerPeriod = kTimerPeriodMs;
  bool m_timerRunning = false;
};
